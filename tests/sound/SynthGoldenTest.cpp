// The synthesiser's exact output, pinned as hashes of samples and of the cue
// fields, taken from the plain sample-by-sample loop: for a long, busy script
// of cues, and for a sum that lands all but exactly on a half step, where the
// faster mixing has to take its careful way. Any change to the arithmetic of
// a voice, its order or its rounding moves some sample by a step or some
// field by a bit and breaks a hash.
#include "sound/Synth.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

struct THash {
    std::uint64_t Value = 14695981039346656037ull; // 64-bit FNV-1a
    void Add(const void* Data, std::size_t Size) {
        const auto* Bytes = static_cast<const unsigned char*>(Data);
        for (std::size_t I = 0; I < Size; ++I) {
            Value ^= Bytes[I];
            Value *= 1099511628211ull;
        }
    }
};

// Open for 2500 samples, closed for 1250, and so on: the tune stops and
// resumes inside buffers, and only a gate asked once per sample keeps step.
struct TRhythmGate {
    long Calls = 0;
    static bool IsOpen(const void* Self) {
        auto& Gate = *const_cast<TRhythmGate*>(static_cast<const TRhythmGate*>(Self));
        return Gate.Calls++ % 3750 < 2500;
    }
};

struct TGolden {
    std::uint64_t SampleHash, CueHash;
    long Samples, GateCalls;
    int Top, Bottom; // samples clipped at +-26600
};

// About 7.5 s of sound: every voice, alone and together, retriggered while it
// sounds, bursts piling up to the cap, the fanfare over the hammer tune and a
// score blip, and buffers of odd sizes as well as the usual 512.
TGolden PlayScript() {
    TSynth Synth;
    TRhythmGate Gate;
    Synth.SetHammerGate(&TRhythmGate::IsOpen, &Gate);
    THash Samples;
    TGolden G{};
    std::vector<std::int16_t> Buffer(700);
    const int Counts[] = {512, 512, 1, 511, 512, 7, 700, 512, 333, 512};
    for (int Step = 0; Step < 400; ++Step) {
        if (Step % 9 == 0) Synth.CueJump();
        if (Step % 3 == 1) Synth.CueStep(Step % 2 == 1);
        if (Step % 11 == 4) Synth.CueScore();
        if (Step % 37 == 5 || Step % 37 == 6) Synth.CueExplosion();
        if (Step % 53 == 20) Synth.CueFanfare();
        if (Step % 61 == 30) Synth.CueHammerMusicRestart();
        if (Step >= 250 && Step < 270) {
            // Everything at once, loud enough to clip.
            Synth.CueJump();
            Synth.CueStep(Step % 2 == 0);
            Synth.CueScore();
            Synth.CueExplosion();
            Synth.CueFanfare();
        }
        const int Count = Counts[Step % std::size(Counts)];
        Synth.FillAudio(Buffer.data(), Count);
        Samples.Add(Buffer.data(), sizeof(std::int16_t) * Count);
        G.Samples += Count;
        for (int I = 0; I < Count; ++I) {
            G.Top += Buffer[I] == TSynth::PeakSample;
            G.Bottom += Buffer[I] == -TSynth::PeakSample;
        }
    }
    const TSynthVoices C = Synth.Voices();
    const double Fields[] = {C.JumpEnv,         C.JumpFreq,     C.JumpPhase,  C.StepEnv,
                             C.StepFreq,        C.StepPhase,    C.ScoreEnv,   C.ScoreFreq,
                             C.ScorePhase,      C.ExplosionEnv, C.FanfareEnv, C.FanfareTimer,
                             C.HammerMusicTimer};
    THash Cues;
    Cues.Add(Fields, sizeof Fields);
    Cues.Add(&C.NoiseSeed, sizeof C.NoiseSeed);
    G.SampleHash = Samples.Value;
    G.CueHash = Cues.Value;
    G.GateCalls = Gate.Calls;
    return G;
}

TEST(SynthGolden, ABusyScriptGivesTheSameSamplesBitForBit) {
    const TGolden G = PlayScript();
    EXPECT_EQ(G.Samples, 164480);
    EXPECT_EQ(G.GateCalls, G.Samples); // once per sample, no more, no less
    EXPECT_GT(G.Top, 0);               // the script does reach the clip
    EXPECT_GT(G.Bottom, 0);
    EXPECT_EQ(G.SampleHash, 0xd3101841611b459bull);
    EXPECT_EQ(G.CueHash, 0x43b8efc5f6f71753ull);
}

// The noise value 2^-8 at full explosion level makes 2^-8 x 0.48 x 28000,
// a hair under 52.5: the rounding is decided in the last bits of the sum.
TEST(SynthGolden, ASumOnAHalfStepRoundsAsThePlainLoopDoes) {
    for (const int Count : {512, 1}) {
        TSynth Synth;
        std::vector<std::int16_t> Silence(33810);
        Synth.FillAudio(Silence.data(), 33810); // the noise then stands at $B76D8080 next
        Synth.CueExplosion();
        Synth.CueExplosion();
        std::vector<std::int16_t> Samples(Count);
        Synth.FillAudio(Samples.data(), Count);
        EXPECT_EQ(Samples[0], 52) << Count;
        if (Count == 1) {
            EXPECT_EQ(Synth.Voices().NoiseSeed, 0xB76D8080u);
            continue;
        }
        EXPECT_EQ(Samples[1], 6743);
        EXPECT_EQ(Samples[2], -3344);
        EXPECT_EQ(Samples[3], 5039);
        // ... and the voices carry on from where they stood.
        Synth.CueStep(true);
        Synth.CueJump();
        Samples.resize(1024);
        Synth.FillAudio(Samples.data() + 512, 512);
        THash Hash;
        Hash.Add(Samples.data(), sizeof(std::int16_t) * Samples.size());
        EXPECT_EQ(Hash.Value, 0xf956347a6b5421b0ull);
    }
}

} // namespace
