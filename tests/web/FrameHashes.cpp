// The same source built natively and for the browser: the busiest 25 M frame
// drawn, four seconds of the busiest update drawn again, and a busy run of the
// synthesiser, each printed as a 64-bit FNV-1a hash. The web test runs both
// builds and compares the lines, so neither the compiler nor the browser may
// change a pixel or a sample.
#include "presentation/PixelCanvas.h"
#include "render/Scene.h"
#include "rules/Game.h"
#include "sound/Synth.h"
#include "support/Busiest25M.h"
#include "world/World.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

namespace {

struct THash {
    std::uint64_t Value = 14695981039346656037ull;
    void Add(const void* Data, std::size_t Size) {
        const auto* Bytes = static_cast<const unsigned char*>(Data);
        for (std::size_t I = 0; I < Size; ++I) {
            Value ^= Bytes[I];
            Value *= 1099511628211ull;
        }
    }
};

// By colour, since the browser's canvas keeps its pixels in another byte
// order than the desktop's.
std::uint64_t PixelHash(const TPixelCanvas& Canvas) {
    THash Hash;
    for (int Y = 0; Y < Canvas.Height(); ++Y)
        for (int X = 0; X < Canvas.Width(); ++X) {
            const TColor Color = Canvas.ReadPixel(X, Y);
            Hash.Add(&Color, sizeof Color);
        }
    return Hash.Value;
}

// Every voice, alone and together, retriggered while it sounds, loud enough
// to clip, with the hammer tune gated on and off.
std::uint64_t SynthHash() {
    TSynth Synth;
    long Calls = 0;
    Synth.SetHammerGate(
        [](const void* Count) {
            auto& N = *const_cast<long*>(static_cast<const long*>(Count));
            return N++ % 3750 < 2500;
        },
        &Calls);
    THash Hash;
    std::vector<std::int16_t> Buffer(512);
    for (int Step = 0; Step < 400; ++Step) {
        if (Step % 9 == 0) Synth.CueJump();
        if (Step % 3 == 1) Synth.CueStep(Step % 2 == 1);
        if (Step % 11 == 4) Synth.CueScore();
        if (Step % 37 == 5) Synth.CueExplosion();
        if (Step % 53 == 20) Synth.CueFanfare();
        if (Step % 61 == 30) Synth.CueHammerMusicRestart();
        if (Step >= 250 && Step < 270) {
            Synth.CueJump();
            Synth.CueScore();
            Synth.CueExplosion();
            Synth.CueFanfare();
        }
        Synth.FillAudio(Buffer.data(), static_cast<int>(Buffer.size()));
        Hash.Add(Buffer.data(), Buffer.size() * sizeof(std::int16_t));
    }
    const TSynthVoices C = Synth.Voices();
    const double Fields[] = {C.JumpEnv,         C.JumpFreq,     C.JumpPhase,  C.StepEnv,
                             C.StepFreq,        C.StepPhase,    C.ScoreEnv,   C.ScoreFreq,
                             C.ScorePhase,      C.ExplosionEnv, C.FanfareEnv, C.FanfareTimer,
                             C.HammerMusicTimer};
    Hash.Add(Fields, sizeof Fields);
    Hash.Add(&C.NoiseSeed, sizeof C.NoiseSeed);
    return Hash.Value;
}

} // namespace

int main() {
    TPixelCanvas Canvas;
    TWorld Frame;
    DressBusiestFrame(Frame);
    RenderFrame(Canvas, Frame);
    std::printf("busiest frame %016" PRIx64 "\n", PixelHash(Canvas));

    constexpr double Dt = 1.0 / 60;
    TWorld World;
    TSynth Synth;
    TGame Game(World, Synth);
    PrepareBusiestUpdate(World, Game, Dt);
    for (int I = 0; I < 240; ++I) {
        World.FGameTime += Dt;
        Game.UpdateGame(Dt);
    }
    RenderFrame(Canvas, World);
    std::printf("after 240 updates %016" PRIx64 "\n", PixelHash(Canvas));

    std::printf("busy synthesiser %016" PRIx64 "\n", SynthHash());
    return 0;
}
