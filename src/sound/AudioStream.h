// The continuous sound stream: four buffers of 512 samples that take turns,
// as a sound card's queue would. InitAudio synthesises all four before the
// device starts. Each device callback hands out the next buffer and refills
// the one handed out before it, which the device has now played; so one buffer
// is playing, three wait behind it, and a cue is heard 70 to 93 ms after the
// game sets it. The synthesiser always runs 512 samples at a time.
//
// Callback mode rather than pushing into a queue: the refill happens on the
// device's own schedule, exactly one buffer per buffer played, with no thread
// or timer of ours to keep the queue topped up.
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

    static constexpr int BufferCount = 4;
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
    static void Refill(void* Self, std::int16_t* Out, int Count);

    TAudioDevice FDevice;
    // Read by the device thread without a lock; cleared first when stopping.
    std::atomic<bool> FOpen{false};
    TSampleSource FSource = nullptr;
    void* FSourceContext = nullptr;
    int FNext = 0;     // the filled buffer that is handed out next
    int FPlaying = -1; // the buffer the device has been playing, none at first
    std::int16_t FBuffers[BufferCount][BufferSamples] = {};
};
