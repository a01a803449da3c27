// The synthesiser's exact output, pinned as hashes of samples and of the cue
// fields, and held sample for sample to the plain sample-by-sample loop below,
// which made the hashes: for a long, busy script of cues, and for a sum that
// lands all but exactly on a half step, where the faster mixing has to take
// its careful way. Any change to the arithmetic of a voice, its order or its
// rounding moves some sample by a step or some field by a bit and breaks a
// hash. A change of sound is made in both: the plain loop then gives the new
// hashes.
#include "sound/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The synthesiser as the sound is defined: every voice, sample by sample, in
// the mixing order, with the cue table's assignments. Slow and plain.
class TPlainSynth {
public:
    void SetHammerGate(TSynth::THammerGate Gate, const void* Context) {
        FGate = Gate;
        FContext = Context;
    }

    void FillAudio(std::int16_t* Buffer, int Count) {
        constexpr double T = 1.0 / TSynth::SampleRate;
        constexpr double Silence = 0.001;
        constexpr double HammerNotes[] = {330, 392, 440, 392, 330, 293.66, 330, 392};
        constexpr double FanfareNotes[] = {392, 523.25, 659.25, 783.99, 659.25, 1046.5};
        const auto Wrap = [](double& Phase) {
            if (Phase > 1) Phase -= 1;
        };
        const auto Triangle = [](double Phase) { return 1 - 4 * std::abs(Phase - 0.5); };
        const auto NoteOf = [](const auto& Notes, double Timer) {
            return Notes[static_cast<std::size_t>(std::floor(Timer * 8)) % std::size(Notes)];
        };
        TSynthVoices& V = FVoices;
        for (int I = 0; I < Count; ++I) {
            double S = 0.0;
            V.NoiseSeed = V.NoiseSeed & 1 ? (V.NoiseSeed >> 1) ^ 0xD0000001u : V.NoiseSeed >> 1;
            const double Noise = (V.NoiseSeed & 0xFFFF) / 32768.0 - 1;
            if (V.JumpEnv > Silence) {
                V.JumpPhase += V.JumpFreq * T;
                Wrap(V.JumpPhase);
                S += Triangle(V.JumpPhase) * V.JumpEnv * 0.25;
                V.JumpFreq += 1150 * T;
                V.JumpEnv *= 0.999;
            }
            if (V.StepEnv > Silence) {
                V.StepPhase += V.StepFreq * T;
                Wrap(V.StepPhase);
                S += std::sin(2 * std::numbers::pi * V.StepPhase) * V.StepEnv * 0.16;
                V.StepEnv *= 0.992;
            }
            if (V.ScoreEnv > Silence) {
                V.ScorePhase += V.ScoreFreq * T;
                Wrap(V.ScorePhase);
                S += V.ScorePhase < 0.5 ? V.ScoreEnv * 0.2 : V.ScoreEnv * -0.2;
                V.ScoreEnv *= 0.9985;
            }
            if (FGate && FGate(FContext)) {
                V.HammerMusicTimer += T;
                V.ScorePhase += NoteOf(HammerNotes, V.HammerMusicTimer) * T;
                Wrap(V.ScorePhase);
                S += V.ScorePhase < 0.5 ? 0.13 : -0.13;
            }
            if (V.FanfareEnv > Silence) {
                V.FanfareTimer += T;
                V.ScorePhase += NoteOf(FanfareNotes, V.FanfareTimer) * T;
                Wrap(V.ScorePhase);
                S += Triangle(V.ScorePhase) * V.FanfareEnv * 0.22;
                V.FanfareEnv *= 0.9995;
            }
            if (V.ExplosionEnv > Silence) {
                S += Noise * V.ExplosionEnv * 0.48;
                V.ExplosionEnv *= 0.9995;
            }
            S = std::clamp(S, -0.95, 0.95);
            Buffer[I] = static_cast<std::int16_t>(std::nearbyint(S * 28000));
        }
    }

    void CueJump() {
        FVoices.JumpEnv = 0.85;
        FVoices.JumpFreq = 310;
    }
    void CueStep(bool LowNote) {
        FVoices.StepEnv = 0.4;
        FVoices.StepFreq = LowNote ? 260 : 320;
    }
    void CueScore() {
        FVoices.ScoreEnv = 0.85;
        FVoices.ScoreFreq = 880;
    }
    void CueExplosion() { FVoices.ExplosionEnv = std::min(1.0, FVoices.ExplosionEnv + 0.65); }
    void CueHammerMusicRestart() { FVoices.HammerMusicTimer = 0; }
    void CueFanfare() {
        FVoices.FanfareEnv = 1.0;
        FVoices.FanfareTimer = 0;
    }
    TSynthVoices Voices() const { return FVoices; }

private:
    TSynthVoices FVoices;
    TSynth::THammerGate FGate = nullptr;
    const void* FContext = nullptr;
};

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
    std::vector<std::int16_t> All;
};

// The hash of the cue fields, bit for bit.
template <class TSynthLike>
std::uint64_t CueHashOf(const TSynthLike& Synth) {
    const TSynthVoices C = Synth.Voices();
    const double Fields[] = {C.JumpEnv,         C.JumpFreq,     C.JumpPhase,  C.StepEnv,
                             C.StepFreq,        C.StepPhase,    C.ScoreEnv,   C.ScoreFreq,
                             C.ScorePhase,      C.ExplosionEnv, C.FanfareEnv, C.FanfareTimer,
                             C.HammerMusicTimer};
    THash Cues;
    Cues.Add(Fields, sizeof Fields);
    Cues.Add(&C.NoiseSeed, sizeof C.NoiseSeed);
    return Cues.Value;
}

// Where two runs' samples first differ; empty when they are the same.
std::string FirstDifference(const std::vector<std::int16_t>& Fast,
                            const std::vector<std::int16_t>& Plain) {
    if (Fast.size() != Plain.size()) return "different lengths";
    const auto [F, P] = std::mismatch(Fast.begin(), Fast.end(), Plain.begin());
    if (F == Fast.end()) return {};
    return "sample " + std::to_string(F - Fast.begin()) + ": " + std::to_string(*F) +
           ", the plain loop " + std::to_string(*P);
}

// About 7.5 s of sound: every voice, alone and together, retriggered while it
// sounds, bursts piling up to the cap, the fanfare over the hammer tune and a
// score blip, and buffers of odd sizes as well as the usual 512.
template <class TSynthLike>
TGolden PlayScript() {
    TSynthLike Synth;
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
        G.All.insert(G.All.end(), Buffer.begin(), Buffer.begin() + Count);
        for (int I = 0; I < Count; ++I) {
            G.Top += Buffer[I] == TSynth::PeakSample;
            G.Bottom += Buffer[I] == -TSynth::PeakSample;
        }
    }
    G.SampleHash = Samples.Value;
    G.CueHash = CueHashOf(Synth);
    G.GateCalls = Gate.Calls;
    return G;
}

TEST(SynthGolden, ABusyScriptGivesTheSameSamplesBitForBit) {
    const TGolden G = PlayScript<TSynth>();
    const TGolden Plain = PlayScript<TPlainSynth>();
    EXPECT_EQ(FirstDifference(G.All, Plain.All), "");
    EXPECT_EQ(G.CueHash, Plain.CueHash) << "the cue fields end as the plain loop leaves them";
    EXPECT_EQ(G.Samples, 164480);
    EXPECT_EQ(G.GateCalls, G.Samples); // once per sample, no more, no less
    EXPECT_EQ(Plain.GateCalls, G.Samples);
    EXPECT_GT(G.Top, 0); // the script does reach the clip
    EXPECT_GT(G.Bottom, 0);
    // Today's sound, as the plain loop makes it.
    EXPECT_EQ(Plain.SampleHash, 0xd3101841611b459bull);
    EXPECT_EQ(Plain.CueHash, 0x43b8efc5f6f71753ull);
    EXPECT_EQ(G.SampleHash, Plain.SampleHash);
}

// The noise value 2^-8 at full explosion level makes 2^-8 x 0.48 x 28000,
// a hair under 52.5: the rounding is decided in the last bits of the sum.
template <class TSynthLike>
void HalfStepCase(const char* Name) {
    SCOPED_TRACE(Name);
    for (const int Count : {512, 1}) {
        TSynthLike Synth;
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

TEST(SynthGolden, ASumOnAHalfStepRoundsAsThePlainLoopDoes) {
    HalfStepCase<TPlainSynth>("the plain loop");
    HalfStepCase<TSynth>("the synthesiser");
}

} // namespace
