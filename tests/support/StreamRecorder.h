// What the stream tests of every backend share: a wait for a condition with a
// time limit, a sample source that numbers its fills and notes how it was
// called, and reading back raw 16-bit samples that a device wrote to a file.
#pragma once

#include "sound/AudioStream.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

template <class TCondition>
bool WaitFor(TCondition Condition,
             std::chrono::milliseconds Limit = std::chrono::milliseconds(10000)) {
    const auto Deadline = std::chrono::steady_clock::now() + Limit;
    while (!Condition()) {
        if (std::chrono::steady_clock::now() > Deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A sample source that fills its n-th buffer with the value n + 1 and notes
// how it was called.
struct TRecorder {
    const TAudioStream* Stream = nullptr;
    std::thread::id MainThread = std::this_thread::get_id();
    std::atomic<int> Fills{0};
    std::atomic<int> MainThreadFills{0};
    std::atomic<int> WrongSize{0};
    std::atomic<int> FilledWhileClosed{0};

    static void Fill(void* Self, std::int16_t* Buffer, int Count) {
        auto& R = *static_cast<TRecorder*>(Self);
        const int Number = R.Fills.fetch_add(1) + 1;
        if (Count != TAudioStream::BufferSamples) R.WrongSize++;
        if (std::this_thread::get_id() == R.MainThread) {
            R.MainThreadFills++;
        } else if (!R.Stream->IsOpen()) {
            R.FilledWhileClosed++;
        }
        for (int I = 0; I < Count; ++I)
            Buffer[I] = static_cast<std::int16_t>(Number % 30000 + 1);
    }
};

inline std::vector<std::int16_t> ReadSamples(const std::string& File) {
    std::ifstream In(File, std::ios::binary);
    std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), {});
    std::vector<std::int16_t> Samples(Bytes.size() / 2);
    std::memcpy(Samples.data(), Bytes.data(), Samples.size() * 2);
    return Samples;
}
