#include "platform/AudioDevice.h"

#include <algorithm>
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

// The worklet pulls, as SDL does: each block it asks for is the next of the
// owner's buffers, and the one handed out before it, now played, is refilled.
struct TStream {
    TAudioDevice::TBuffers* Buffers = nullptr;
    TAudioDevice::TRefill Refill = nullptr;
    void* Context = nullptr;
    bool Open = false;
    bool Stopped = false; // the owner said stop: silence from here on
    int Next = 0;         // the filled buffer that is handed out next
    int Playing = -1;     // the buffer the page has been playing, none at first
    // Where the next block goes; the page copies it into the block it posts.
    std::int16_t Staging[TAudioDevice::BufferSamples] = {};
};
} // namespace

// Called by the page each time the worklet has played a block. Everything
// runs on the page's one thread, so no frame of the game is ever half done
// while the synthesiser runs.
extern "C" EMSCRIPTEN_KEEPALIVE void GorvaldAudioFill(void* Stream, void*) {
    auto& S = *static_cast<TStream*>(Stream);
    if (!S.Open) return;
    if (!S.Stopped && S.Playing >= 0) S.Stopped = !S.Refill(S.Context, (*S.Buffers)[S.Playing]);
    if (S.Stopped) {
        std::fill_n(S.Staging, TAudioDevice::BufferSamples, std::int16_t{0});
        return;
    }
    std::copy_n((*S.Buffers)[S.Next], TAudioDevice::BufferSamples, S.Staging);
    S.Playing = S.Next;
    S.Next = (S.Next + 1) % TAudioDevice::BufferCount;
}

struct TAudioDevice::TImpl : TStream {};

TAudioDevice::TAudioDevice() : FImpl(std::make_unique<TImpl>()) {}

TAudioDevice::~TAudioDevice() {
    Close();
}

bool TAudioDevice::Open(TBuffers& Buffers, TRefill Refill, void* Context) {
    Close();
    TImpl& I = *FImpl;
    I.Buffers = &Buffers;
    I.Refill = Refill;
    I.Context = Context;
    I.Next = 0;
    I.Playing = -1;
    I.Stopped = false;
    I.Open = gorvald_audio_open(static_cast<TStream*>(&I)) != 0;
    if (!I.Open) return false;
    for (auto& Buffer : Buffers)
        if (!Refill(Context, Buffer)) I.Stopped = true;
    gorvald_audio_start(I.Staging, BufferSamples, WorkletBlocks);
    return true;
}

bool TAudioDevice::IsOpen() const {
    return FImpl->Open;
}

// One thread: no refill can run while the caller holds the "lock".
void TAudioDevice::Lock() {}
void TAudioDevice::Unlock() {}

void TAudioDevice::Close() {
    if (!FImpl->Open) return;
    FImpl->Open = false; // first, so no block is refilled from here on
    gorvald_audio_close();
}
