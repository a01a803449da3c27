#include "platform/AudioDevice.h"

#include <emscripten.h>

// The page's side is in Gorvald.js: an AudioContext at our rate and an
// AudioWorklet that plays the blocks posted to it and hands each one back
// when it has played, as a sound card hands back its buffers.
extern "C" {
int gorvald_audio_open(void* Device);
void gorvald_audio_start(std::int16_t* Staging, int Samples, int Blocks);
void gorvald_audio_close();
}

namespace {
// Blocks in the worklet: one playing, one waiting behind it, so a refill has a
// whole block's time to arrive while the page's main thread draws a frame.
constexpr int WorkletBlocks = 2;

struct TStream {
    TAudioDevice::TCallback Callback = nullptr;
    void* Context = nullptr;
    bool Open = false;
    // Where the callback writes; the page copies it into the block it posts.
    std::int16_t Staging[TAudioDevice::BufferSamples] = {};
};
} // namespace

// Called by the page each time the worklet has played a block. Everything
// runs on the page's one thread, so no frame of the game is ever half done
// while the synthesiser runs.
extern "C" EMSCRIPTEN_KEEPALIVE void GorvaldAudioFill(void* Stream, void*) {
    auto& S = *static_cast<TStream*>(Stream);
    if (S.Open) S.Callback(S.Context, S.Staging, TAudioDevice::BufferSamples);
}

struct TAudioDevice::TImpl : TStream {};

TAudioDevice::TAudioDevice() : FImpl(std::make_unique<TImpl>()) {}

TAudioDevice::~TAudioDevice() {
    Close();
}

bool TAudioDevice::Open(TCallback Callback, void* Context) {
    Close();
    TImpl& I = *FImpl;
    I.Callback = Callback;
    I.Context = Context;
    I.Open = gorvald_audio_open(static_cast<TStream*>(&I)) != 0;
    return I.Open;
}

bool TAudioDevice::IsOpen() const {
    return FImpl->Open;
}

void TAudioDevice::Start() {
    if (FImpl->Open) gorvald_audio_start(FImpl->Staging, BufferSamples, WorkletBlocks);
}

// One thread: no callback can run while the caller holds the "lock".
void TAudioDevice::Lock() {}
void TAudioDevice::Unlock() {}

void TAudioDevice::Close() {
    if (!FImpl->Open) return;
    FImpl->Open = false; // first, so no block is refilled from here on
    gorvald_audio_close();
}
