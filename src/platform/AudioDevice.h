// The sound output: the default audio device, 16-bit mono PCM at 22050 Hz,
// playing the owner's four buffers of BufferSamples samples in turn: 0, 1, 2,
// 3, 0, ... One plays while three wait behind it; each one the device has
// played is refilled and goes to the back of the queue. The buffers are the
// owner's memory, so a device that queues buffers (waveOut) queues these very
// ones and a device that pulls samples (SDL) copies out of them: either way
// the sound is buffered once. The device itself is the backend's (Backend.h).
#pragma once

#include "base/SampleRate.h"

#include <cstdint>

struct TNativeAudio;

class TAudioDevice {
public:
    static constexpr int SampleRate = AudioSampleRate;
    static constexpr int BufferSamples = 512;
    static constexpr int BufferCount = 4;
    using TBuffers = std::int16_t[BufferCount][BufferSamples];

    // Writes all BufferSamples samples of Buffer, one of the owner's, and
    // answers true; false (writing nothing) once the owner is stopping, and
    // from then on the device plays only silence. Runs on the calling thread
    // while Open primes, then on a thread of the device's.
    using TRefill = bool (*)(void* Context, std::int16_t* Buffer);

    TAudioDevice() = default;
    TAudioDevice(const TAudioDevice&) = delete;
    TAudioDevice& operator=(const TAudioDevice&) = delete;
    ~TAudioDevice();

    // Opens the default output and starts it on Buffers: each is filled by
    // Refill (in order, before Open returns) and queued. Buffers must stay
    // put until Close. False, with nothing printed and nothing filled, when
    // the audio subsystem cannot start or no device opens.
    bool Open(TBuffers& Buffers, TRefill Refill, void* Context);
    bool IsOpen() const { return FNative != nullptr; }

    // While locked no refill runs; Lock waits for one that is running.
    void Lock();
    void Unlock();

    // Stops playback (waiting for a running refill; none starts from here on)
    // and closes the device. Safe when nothing is open.
    void Close();

private:
    TNativeAudio* FNative = nullptr; // null while closed
};
