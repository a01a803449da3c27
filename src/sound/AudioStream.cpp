#include "sound/AudioStream.h"

#include "sound/Synth.h"

#include <algorithm>

namespace {

void FillFromSynth(void* Synth, std::int16_t* Buffer, int Count) {
    static_cast<TSynth*>(Synth)->FillAudio(Buffer, Count);
}

} // namespace

void TAudioStream::InitAudio(TSynth& ASynth) {
    InitAudio(&FillFromSynth, &ASynth);
}

void TAudioStream::InitAudio(TSampleSource ASource, void* AContext) {
    if (IsOpen()) return;
    // The device opens paused, so priming cannot race the first callback,
    // and a failed open synthesises nothing.
    if (!FDevice.Open(&TAudioStream::Refill, this)) return;
    FSource = ASource;
    FSourceContext = AContext;
    FNext = 0;
    FPlaying = -1;
    for (auto& Buffer : FBuffers)
        FSource(FSourceContext, Buffer, BufferSamples);
    FOpen.store(true, std::memory_order_relaxed);
    FDevice.Start();
}

void TAudioStream::DoneAudio() {
    if (!IsOpen()) return;
    // Cleared under the device lock, so a callback is either finished or will
    // see the stream closed: none refills once stopping has begun.
    FDevice.Lock();
    FOpen.store(false, std::memory_order_relaxed);
    FDevice.Unlock();
    FDevice.Close();
}

void TAudioStream::Refill(void* Self, std::int16_t* Out, int Count) {
    auto& Stream = *static_cast<TAudioStream*>(Self);
    // The device never changes the buffer size; silence covers the impossible
    // case rather than a partial copy.
    if (!Stream.IsOpen() || Count != BufferSamples) {
        std::fill_n(Out, Count, std::int16_t{0});
        return;
    }
    // The buffer handed out last time has been played: it gets the newest
    // samples and goes to the back of the queue.
    if (Stream.FPlaying >= 0)
        Stream.FSource(Stream.FSourceContext, Stream.FBuffers[Stream.FPlaying], BufferSamples);
    std::copy_n(Stream.FBuffers[Stream.FNext], BufferSamples, Out);
    Stream.FPlaying = Stream.FNext;
    Stream.FNext = (Stream.FNext + 1) % BufferCount;
}
