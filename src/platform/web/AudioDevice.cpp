#include "platform/Backend.h"
#include "platform/BufferRotation.h"

#include <emscripten.h>

// The page's side is in Sound.js: an AudioContext at our rate and an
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
} // namespace

// The worklet pulls the owner's buffers in turn, as SDL does.
struct TNativeAudio {
    TBufferRotation Rotation;
    bool Open = false;
    // Where the next block goes; the page copies it into the block it posts.
    std::int16_t Staging[TAudioDevice::BufferSamples] = {};
};

// Called by the page each time the worklet has played a block. Everything
// runs on the page's one thread, so no frame of the game is ever half done
// while the synthesiser runs.
extern "C" EMSCRIPTEN_KEEPALIVE void GorvaldAudioFill(void* Stream) {
    auto& S = *static_cast<TNativeAudio*>(Stream);
    if (S.Open) S.Rotation.Pull(S.Staging);
}

TNativeAudio* Backend::OpenAudio(TAudioDevice::TBuffers& Buffers, TAudioDevice::TRefill Refill,
                                 void* Context) {
    auto* Audio = new TNativeAudio;
    Audio->Open = gorvald_audio_open(Audio, TAudioDevice::BufferSamples, WorkletLead) != 0;
    if (!Audio->Open) {
        delete Audio;
        return nullptr;
    }
    Audio->Rotation.Prime(Buffers, Refill, Context);
    gorvald_audio_start(Audio->Staging, TAudioDevice::BufferSamples, WorkletBlocks);
    return Audio;
}

// One thread: no refill can run while the caller holds the "lock".
void Backend::LockAudio(TNativeAudio&) {}
void Backend::UnlockAudio(TNativeAudio&) {}

void Backend::CloseAudio(TNativeAudio* Audio) {
    if (!Audio) return;
    Audio->Open = false; // first, so no block is refilled from here on
    gorvald_audio_close();
    delete Audio;
}
