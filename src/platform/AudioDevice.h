// The sound output: the default audio device, 16-bit mono PCM at 22050 Hz,
// pulled by a callback on the device's own thread. It asks for exactly
// BufferSamples samples per call (the device may not change the format; SDL
// rebuffers internally where the hardware differs). Each backend defines
// TAudioDevice::TImpl; nothing of the system shows through this header.
#pragma once

#include <cstdint>
#include <memory>

class TAudioDevice {
public:
    // Runs on the device thread; must write all Count samples.
    using TCallback = void (*)(void* Context, std::int16_t* Samples, int Count);

    static constexpr int SampleRate = 22050;
    static constexpr int BufferSamples = 512;

    TAudioDevice();
    TAudioDevice(const TAudioDevice&) = delete;
    TAudioDevice& operator=(const TAudioDevice&) = delete;
    ~TAudioDevice();

    // Opens the default output paused, so the owner can prepare before the
    // first callback. False, with nothing printed, when the audio subsystem
    // cannot start or no device opens.
    bool Open(TCallback Callback, void* Context);
    bool IsOpen() const;

    // Lets the callbacks run.
    void Start();

    // While locked no callback runs; Lock waits for one that is running.
    void Lock();
    void Unlock();

    // Stops the callbacks (waiting for a running one) and closes the device.
    // Safe when nothing is open.
    void Close();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
