#include "platform/AudioDevice.h"

#include "platform/BufferRotation.h"

#include <SDL.h>
#include <algorithm>

namespace {

// Without a sound card ALSA's default device does not open, and alsa-lib
// prints why on stderr (eight lines) before SDL gives up and the game plays
// silent. Its messages are held back while SDL starts and opens a device;
// afterwards alsa-lib reports as usual. The library is the one SDL already
// uses, found by name, so nothing links it here; without it nothing changes.
class TQuietAlsa {
public:
    TQuietAlsa() : FLibrary(SDL_LoadObject("libasound.so.2")) {
        if (FLibrary == nullptr) return;
        FSetHandler =
            reinterpret_cast<TSetHandler>(SDL_LoadFunction(FLibrary, "snd_lib_error_set_handler"));
        if (FSetHandler != nullptr) FSetHandler(&Ignore);
    }
    TQuietAlsa(const TQuietAlsa&) = delete;
    TQuietAlsa& operator=(const TQuietAlsa&) = delete;
    ~TQuietAlsa() {
        if (FSetHandler != nullptr) FSetHandler(nullptr); // alsa-lib's own again
        if (FLibrary != nullptr) SDL_UnloadObject(FLibrary);
    }

private:
    // alsa-lib's snd_lib_error_handler_t and snd_lib_error_set_handler.
    using THandler = void (*)(const char* File, int Line, const char* Function, int Error,
                              const char* Format, ...);
    using TSetHandler = int (*)(THandler);
    static void Ignore(const char*, int, const char*, int, const char*, ...) {}

    void* FLibrary;
    TSetHandler FSetHandler = nullptr;
};

} // namespace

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
    const TQuietAlsa Quiet;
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
