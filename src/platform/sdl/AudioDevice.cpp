#include "platform/AudioDevice.h"

#include <SDL.h>
#include <algorithm>

// SDL pulls: each callback hands out the next of the owner's buffers and
// refills the one handed out before it, which the device has now played. So
// one buffer is playing while three wait, as in a queue of four.
struct TAudioDevice::TImpl {
    SDL_AudioDeviceID Device = 0; // 0 when closed
    TBuffers* Buffers = nullptr;
    TRefill Refill = nullptr;
    void* Context = nullptr;
    int Next = 0;         // the filled buffer that is handed out next
    int Playing = -1;     // the buffer the device has been playing, none at first
    bool Stopped = false; // the owner said stop: silence from here on

    static void Trampoline(void* Self, std::uint8_t* Stream, int Bytes) {
        auto& I = *static_cast<TImpl*>(Self);
        auto* Out = reinterpret_cast<std::int16_t*>(Stream);
        const int Count = Bytes / static_cast<int>(sizeof(std::int16_t));
        // SDL keeps the buffer size it was given; silence covers the
        // impossible case rather than a partial copy.
        // The buffer handed out last time has been played: it gets the newest
        // samples and goes to the back of the queue.
        if (!I.Stopped && Count == BufferSamples && I.Playing >= 0)
            I.Stopped = !I.Refill(I.Context, (*I.Buffers)[I.Playing]);
        if (I.Stopped || Count != BufferSamples) {
            std::fill_n(Out, Count, std::int16_t{0});
            return;
        }
        std::copy_n((*I.Buffers)[I.Next], BufferSamples, Out);
        I.Playing = I.Next;
        I.Next = (I.Next + 1) % BufferCount;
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
    I.Buffers = &Buffers;
    I.Refill = Refill;
    I.Context = Context;
    I.Next = 0;
    I.Playing = -1;
    I.Stopped = false;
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
    for (auto& Buffer : Buffers)
        if (!Refill(Context, Buffer)) I.Stopped = true;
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
