// The continuous sound stream: four buffers of 512 samples that take turns in
// the device's queue. InitAudio synthesises all four before the first plays;
// each buffer the device has played is refilled with the newest samples and
// queued behind the other three. So one buffer is playing, three wait behind
// it, and a cue is heard 70 to 93 ms after the game sets it. The synthesiser
// always runs 512 samples at a time. The buffers live here, in the stream;
// the device plays them in place or copies out of them, never keeps its own.
//
// No device, no sound: a stream that cannot open stays closed, silently, and
// the game plays on. The synthesiser the stream reads from must outlive it
// (create the synth first, call DoneAudio before it goes).
#pragma once

#include "platform/AudioDevice.h"

#include <atomic>
#include <cstdint>

class TSynth;

class TAudioStream {
public:
    // Writes the next Count samples; the stream always asks for BufferSamples.
    using TSampleSource = void (*)(void* Context, std::int16_t* Buffer, int Count);

    static constexpr int BufferCount = TAudioDevice::BufferCount;
    static constexpr int BufferSamples = TAudioDevice::BufferSamples;

    TAudioStream() = default;
    TAudioStream(const TAudioStream&) = delete;
    TAudioStream& operator=(const TAudioStream&) = delete;
    ~TAudioStream() { DoneAudio(); }

    // Streams the synthesiser. Does nothing if the stream is already open.
    void InitAudio(TSynth& ASynth);
    // Streams any sample source; the synthesiser's overload goes through here.
    void InitAudio(TSampleSource ASource, void* AContext);

    // Stops the stream: from the moment it begins, no buffer is refilled.
    // Safe when nothing is open, and safe twice.
    void DoneAudio();

    bool IsOpen() const { return FOpen.load(std::memory_order_relaxed); }

private:
    static bool Refill(void* Self, std::int16_t* Buffer);

    TAudioDevice FDevice;
    // Read by the device thread without a lock; cleared first when stopping.
    std::atomic<bool> FOpen{false};
    TSampleSource FSource = nullptr;
    void* FSourceContext = nullptr;
    TAudioDevice::TBuffers FBuffers = {};
};
