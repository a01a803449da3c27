#include "platform/Backend.h"
#include "platform/win32/Win32.h"

namespace Backend {

std::int64_t ClockCounter() {
    LARGE_INTEGER Now;
    QueryPerformanceCounter(&Now);
    return Now.QuadPart;
}

std::int64_t ClockFrequency() {
    LARGE_INTEGER Rate;
    QueryPerformanceFrequency(&Rate);
    return Rate.QuadPart;
}

void Sleep(int Ms) {
    // A millisecond only while the timer resolution is raised, which the
    // window system does for as long as it is up (see WindowSystem.cpp).
    ::Sleep(static_cast<DWORD>(Ms));
}

} // namespace Backend
