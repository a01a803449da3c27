#include "platform/Clock.h"

#include "platform/win32/Win32.h"

std::int64_t TPerformanceClock::Counter() {
    LARGE_INTEGER Now;
    QueryPerformanceCounter(&Now);
    return Now.QuadPart;
}

std::int64_t TPerformanceClock::Frequency() {
    LARGE_INTEGER Rate;
    QueryPerformanceFrequency(&Rate);
    return Rate.QuadPart;
}

void TPerformanceClock::Sleep(int Ms) {
    // A millisecond only while the timer resolution is raised, which the
    // window system does for as long as it is up (see WindowSystem.cpp).
    ::Sleep(static_cast<DWORD>(Ms > 0 ? Ms : 0));
}
