#include "sound/AudioStream.h"

#include "sound/Synth.h"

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
    FSource = ASource;
    FSourceContext = AContext;
    // Open primes the four buffers through Refill, which fills only an open
    // stream; a failed open synthesises nothing.
    FOpen.store(true, std::memory_order_relaxed);
    if (!FDevice.Open(FBuffers, &TAudioStream::Refill, this))
        FOpen.store(false, std::memory_order_relaxed);
}

void TAudioStream::DoneAudio() {
    if (!IsOpen()) return;
    // Cleared under the device lock, so a refill is either finished or will
    // see the stream closed: none runs once stopping has begun.
    FDevice.Lock();
    FOpen.store(false, std::memory_order_relaxed);
    FDevice.Unlock();
    FDevice.Close();
}

bool TAudioStream::Refill(void* Self, std::int16_t* Buffer) {
    auto& Stream = *static_cast<TAudioStream*>(Self);
    if (!Stream.IsOpen()) return false;
    Stream.FSource(Stream.FSourceContext, Buffer, BufferSamples);
    return true;
}
