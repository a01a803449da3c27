#include "platform/Clock.h"

#include "platform/Backend.h"

std::int64_t TPerformanceClock::Counter() {
    return Backend::ClockCounter();
}

std::int64_t TPerformanceClock::Frequency() {
    return Backend::ClockFrequency();
}

void TPerformanceClock::Sleep(int Ms) {
    Backend::Sleep(Ms > 0 ? Ms : 0);
}
