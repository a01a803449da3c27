// The game's one pseudo-random source: uniform Doubles in [0, 1).
// The program seeds it from the clock once; tests and benchmarks seed it with a
// fixed number, or queue the exact values the next draws must return.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

class TRandom {
public:
    explicit TRandom(std::uint64_t ASeed = 1) { Seed(ASeed); }

    void Seed(std::uint64_t ASeed) {
        FState = ASeed;
        FQueued = nullptr;
        FQueuedLeft = 0;
    }

    // Seeds from the performance clock, so every run differs.
    void Randomize() {
        Seed(static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    }

    // The next Count draws return Values[0..Count) in order (test seam).
    // The array must outlive those draws.
    void Queue(const double* Values, std::size_t Count) {
        FQueued = Values;
        FQueuedLeft = Count;
    }

    // How many numbers have been drawn since construction (lets tests prove
    // that a call drew nothing).
    std::uint64_t Draws() const { return FDraws; }

    double Next() {
        ++FDraws;
        if (FQueuedLeft > 0) {
            --FQueuedLeft;
            return *FQueued++;
        }
        // splitmix64: tiny, fast, and good enough for a game
        std::uint64_t Z = (FState += 0x9E3779B97F4A7C15ull);
        Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
        Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
        Z ^= Z >> 31;
        return static_cast<double>(Z >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t FState = 0;
    std::uint64_t FDraws = 0;
    const double* FQueued = nullptr;
    std::size_t FQueuedLeft = 0;
};
