// Time for the frame loop: a monotonic 64-bit tick counter with its rate, and
// a way to give up the processor for a moment. The game reads time only
// through TClock, so a test can hold the counter still or jump it forward.
#pragma once

#include <cstdint>

class TClock {
public:
    virtual ~TClock() = default;

    // Ticks since some fixed moment; never goes backwards.
    virtual std::int64_t Counter() = 0;
    // Ticks per second, constant for the life of the program.
    virtual std::int64_t Frequency() = 0;
    // Yields the processor for about Ms milliseconds.
    virtual void Sleep(int Ms) = 0;
};

// The system's high-resolution performance counter.
class TPerformanceClock final : public TClock {
public:
    std::int64_t Counter() override;
    std::int64_t Frequency() override;
    void Sleep(int Ms) override;
};
