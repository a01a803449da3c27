#include "platform/AudioDevice.h"

#include "platform/BufferRotation.h"

#include <SDL.h>
#include <algorithm>

// SDL pulls the owner's buffers in turn through a TBufferRotation.
struct TAudioDevice::TImpl {
    SDL_AudioDeviceID Device = 0; // 0 when closed
    TBufferRotation Rotation;

    static void Trampoline(void* Self, std::uint8_t* Stream, int Bytes) {
        auto& I = *static_cast<TImpl*>(Self);
        auto* Out = reinterpret_cast<std::int16_t*>(Stream);
        const int Count = Bytes / static_cast<int>(sizeof(std::int16_t));
        // SDL keeps the buffer size it was given; silence covers the
        // impossible case rather than a partial copy.
        if (Count != BufferSamples) {
            std::fill_n(Out, Count, std::int16_t{0});
            return;
        }
        I.Rotation.Pull(Out);
    }
};

TAudioDevice::TAudioDevice() : FImpl(std::make_unique<TImpl>()) {}

TAudioDevice::~TAudioDevice() {
    Close();
}

bool TAudioDevice::Open(TBuffers& Buffers, TRefill Refill, void* Context) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;

    TImpl& I = *FImpl;
    SDL_AudioSpec Want{};
    Want.freq = SampleRate;
    Want.format = AUDIO_S16SYS;
    Want.channels = 1;
    Want.samples = BufferSamples;
    Want.callback = &TImpl::Trampoline;
    Want.userdata = &I;
    SDL_AudioSpec Have{};
    // It opens paused, so priming cannot race the first callback.
    I.Device = SDL_OpenAudioDevice(nullptr, 0, &Want, &Have, 0);
    if (I.Device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    I.Rotation.Prime(Buffers, Refill, Context);
    SDL_PauseAudioDevice(I.Device, 0);
    return true;
}

bool TAudioDevice::IsOpen() const {
    return FImpl->Device != 0;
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
