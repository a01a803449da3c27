#include "platform/Backend.h"
#include "platform/BufferRotation.h"

#include <SDL.h>
#include <algorithm>
#include <memory>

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
struct TNativeAudio {
    SDL_AudioDeviceID Device = 0;
    TBufferRotation Rotation;

    static void Trampoline(void* Self, std::uint8_t* Stream, int Bytes) {
        auto& A = *static_cast<TNativeAudio*>(Self);
        auto* Out = reinterpret_cast<std::int16_t*>(Stream);
        const int Count = Bytes / static_cast<int>(sizeof(std::int16_t));
        // SDL keeps the buffer size it was given; silence covers the
        // impossible case rather than a partial copy.
        if (Count != TAudioDevice::BufferSamples) {
            std::fill_n(Out, Count, std::int16_t{0});
            return;
        }
        A.Rotation.Pull(Out);
    }
};

TNativeAudio* Backend::OpenAudio(TAudioDevice::TBuffers& Buffers, TAudioDevice::TRefill Refill,
                                 void* Context) {
    const TQuietAlsa Quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;

    auto Audio = std::make_unique<TNativeAudio>();
    SDL_AudioSpec Want{};
    Want.freq = TAudioDevice::SampleRate;
    Want.format = AUDIO_S16SYS;
    Want.channels = 1;
    Want.samples = TAudioDevice::BufferSamples;
    Want.callback = &TNativeAudio::Trampoline;
    Want.userdata = Audio.get();
    SDL_AudioSpec Have{};
    // It opens paused, so priming cannot race the first callback.
    Audio->Device = SDL_OpenAudioDevice(nullptr, 0, &Want, &Have, 0);
    if (Audio->Device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Audio->Rotation.Prime(Buffers, Refill, Context);
    SDL_PauseAudioDevice(Audio->Device, 0);
    return Audio.release();
}

void Backend::LockAudio(TNativeAudio& Audio) {
    SDL_LockAudioDevice(Audio.Device);
}

void Backend::UnlockAudio(TNativeAudio& Audio) {
    SDL_UnlockAudioDevice(Audio.Device);
}

void Backend::CloseAudio(TNativeAudio* Audio) {
    if (!Audio) return;
    SDL_CloseAudioDevice(Audio->Device); // joins the device thread
    delete Audio;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
