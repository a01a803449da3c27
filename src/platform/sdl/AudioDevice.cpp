#include "platform/AudioDevice.h"

#include <SDL.h>

struct TAudioDevice::TImpl {
    SDL_AudioDeviceID Device = 0; // 0 when closed
    TCallback Callback = nullptr;
    void* Context = nullptr;

    static void Trampoline(void* Self, std::uint8_t* Stream, int Bytes) {
        auto* I = static_cast<TImpl*>(Self);
        I->Callback(I->Context, reinterpret_cast<std::int16_t*>(Stream),
                    Bytes / static_cast<int>(sizeof(std::int16_t)));
    }
};

TAudioDevice::TAudioDevice() : FImpl(std::make_unique<TImpl>()) {}

TAudioDevice::~TAudioDevice() {
    Close();
}

bool TAudioDevice::Open(TCallback Callback, void* Context) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;

    TImpl& I = *FImpl;
    I.Callback = Callback;
    I.Context = Context;
    SDL_AudioSpec Want{};
    Want.freq = SampleRate;
    Want.format = AUDIO_S16SYS;
    Want.channels = 1;
    Want.samples = BufferSamples;
    Want.callback = &TImpl::Trampoline;
    Want.userdata = &I;
    SDL_AudioSpec Have{};
    I.Device = SDL_OpenAudioDevice(nullptr, 0, &Want, &Have, 0); // opens paused
    if (I.Device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool TAudioDevice::IsOpen() const {
    return FImpl->Device != 0;
}

void TAudioDevice::Start() {
    if (FImpl->Device != 0) SDL_PauseAudioDevice(FImpl->Device, 0);
}

void TAudioDevice::Lock() {
    if (FImpl->Device != 0) SDL_LockAudioDevice(FImpl->Device);
}

void TAudioDevice::Unlock() {
    if (FImpl->Device != 0) SDL_UnlockAudioDevice(FImpl->Device);
}

void TAudioDevice::Close() {
    if (FImpl->Device == 0) return;
    SDL_CloseAudioDevice(FImpl->Device); // joins the device thread
    FImpl->Device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
