#include "platform/AudioDevice.h"

#include "platform/BufferRotation.h"

#include <emscripten.h>

// The page's side is in Gorvald.js: an AudioContext at our rate and an
// AudioWorklet that plays the blocks posted to it and hands each one back
// when it has played, as a sound card hands back its buffers.
extern "C" {
int gorvald_audio_open(void* Device, int BlockSamples, int LeadSamples);
void gorvald_audio_start(std::int16_t* Staging, int Samples, int Blocks);
void gorvald_audio_close();
}

namespace {
// What the worklet has left to play when it asks for the next block: the
// next block made starts playing that much later, after the three of the
// owner's four buffers that wait. The ask goes through the page's main
// thread, which may be drawing a frame: less than a whole block left the
// worklet short now and then (see the README).
constexpr int WorkletLead = TAudioDevice::BufferSamples;
// The blocks that circulate between the page and the worklet: one on its
// way back while the other waits to be sent.
constexpr int WorkletBlocks = 2;

// The worklet pulls the owner's buffers in turn, as SDL does.
struct TStream {
    TBufferRotation Rotation;
    bool Open = false;
    // Where the next block goes; the page copies it into the block it posts.
    std::int16_t Staging[TAudioDevice::BufferSamples] = {};
};
} // namespace

// Called by the page each time the worklet has played a block. Everything
// runs on the page's one thread, so no frame of the game is ever half done
// while the synthesiser runs.
extern "C" EMSCRIPTEN_KEEPALIVE void GorvaldAudioFill(void* Stream, void*) {
    auto& S = *static_cast<TStream*>(Stream);
    if (S.Open) S.Rotation.Pull(S.Staging);
}

struct TAudioDevice::TImpl : TStream {};

TAudioDevice::TAudioDevice() : FImpl(std::make_unique<TImpl>()) {}

TAudioDevice::~TAudioDevice() {
    Close();
}

bool TAudioDevice::Open(TBuffers& Buffers, TRefill Refill, void* Context) {
    Close();
    TImpl& I = *FImpl;
    I.Open = gorvald_audio_open(static_cast<TStream*>(&I), BufferSamples, WorkletLead) != 0;
    if (!I.Open) return false;
    I.Rotation.Prime(Buffers, Refill, Context);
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
