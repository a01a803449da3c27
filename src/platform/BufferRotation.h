// How a device that pulls samples (SDL's callback, the page's audio worklet)
// plays the owner's four buffers in turn: each pull hands out the next buffer
// and first refills the one handed out before it, which has now been played.
// So one buffer plays while three wait, as in a queue of four.
#pragma once

#include "platform/AudioDevice.h"

#include <algorithm>
#include <cstdint>

struct TBufferRotation {
    TAudioDevice::TBuffers* Buffers = nullptr;
    TAudioDevice::TRefill Refill = nullptr;
    void* Context = nullptr;
    int Next = 0;         // the filled buffer that is handed out next
    int Playing = -1;     // the buffer the device has been playing, none at first
    bool Stopped = false; // the owner said stop: silence from here on

    // Takes the owner's buffers and fills each of them, in order.
    void Prime(TAudioDevice::TBuffers& ABuffers, TAudioDevice::TRefill ARefill, void* AContext) {
        *this = {&ABuffers, ARefill, AContext};
        for (auto& Buffer : ABuffers)
            if (!Refill(Context, Buffer)) Stopped = true;
    }

    // Writes the next BufferSamples samples to Out.
    void Pull(std::int16_t* Out) {
        if (!Stopped && Playing >= 0) Stopped = !Refill(Context, (*Buffers)[Playing]);
        if (Stopped) {
            std::fill_n(Out, TAudioDevice::BufferSamples, std::int16_t{0});
            return;
        }
        std::copy_n((*Buffers)[Next], TAudioDevice::BufferSamples, Out);
        Playing = Next;
        Next = (Next + 1) % TAudioDevice::BufferCount;
    }
};
