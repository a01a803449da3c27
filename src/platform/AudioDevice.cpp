/*
 * Plays 16-bit mono sound on the default output, SDL pulling samples from the owner's callback
 * once Start unpauses what Open set up; while FDevice is 0, the other public calls do nothing.
 */
#include "platform/AudioDevice.h"

#include <SDL.h>

bool TAudioDevice::Open(TCallback Callback, void* Context) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;

    FCallback = Callback;
    FContext = Context;
    SDL_AudioSpec Want{};
    Want.freq = SampleRate;
    Want.format = AUDIO_S16SYS;
    Want.channels = 1;
    Want.samples = BufferSamples;
    Want.callback = &TAudioDevice::Trampoline;
    Want.userdata = this;
    SDL_AudioSpec Have{};
    // No format changes are allowed, so SDL converts for the hardware and Have needs no check.
    FDevice = SDL_OpenAudioDevice(nullptr, 0, &Want, &Have, 0); // opens paused
    if (FDevice == 0) {
        // Close returns early while FDevice is 0, so the subsystem reference is given back here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void TAudioDevice::Start() {
    if (FDevice != 0) SDL_PauseAudioDevice(FDevice, 0);
}

void TAudioDevice::Lock() {
    if (FDevice != 0) SDL_LockAudioDevice(FDevice);
}

void TAudioDevice::Unlock() {
    if (FDevice != 0) SDL_UnlockAudioDevice(FDevice);
}

void TAudioDevice::Close() {
    if (FDevice == 0) return;
    SDL_CloseAudioDevice(FDevice); // joins the device thread
    FDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void TAudioDevice::Trampoline(void* Self, std::uint8_t* Stream, int Bytes) {
    auto* Device = static_cast<TAudioDevice*>(Self);
    // SDL counts bytes, the callback samples: 1024 bytes make 512.
    Device->FCallback(Device->FContext, reinterpret_cast<std::int16_t*>(Stream),
                      Bytes / static_cast<int>(sizeof(std::int16_t)));
}
