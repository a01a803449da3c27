#include "sound/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numbers>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double T = 1.0 / TSynth::SampleRate;
constexpr double SilenceThreshold = 0.001;
constexpr double ClipLimit = 0.95;
constexpr double OutputScale = 28000;

constexpr double HammerNotes[] = {330, 392, 440, 392, 330, 293.66, 330, 392};
constexpr double FanfareNotes[] = {392, 523.25, 659.25, 783.99, 659.25, 1046.5};
static_assert(std::size(HammerNotes) == 8);
static_assert(std::size(FanfareNotes) == 6);
static_assert(ClipLimit * OutputScale == TSynth::PeakSample);

// Samples are mixed a block at a time into a small array on the stack, one
// voice after another, each voice in a tight loop of its own with its state
// in registers. Every sample still receives its voices' terms in the mixing
// order, each computed exactly as before, so the sums agree to the last bit.
constexpr int BlockSamples = 256;

// A phase a little past 1 comes back by 1; a phase of exactly 1 stays.
void Wrap(double& Phase) {
    if (Phase > 1) Phase -= 1;
}

double Triangle(double Phase) {
    return 1 - 4 * std::abs(Phase - 0.5);
}

// +Level below half a cycle, -Level from half on, without a branch: the
// sign of Phase - 0.5 is the comparison (0.5 itself gives +0, so -Level).
double Square(double Phase, double Level) {
    return -std::copysign(Level, Phase - 0.5);
}

// A tune at eight notes a second: the phase step of the note its timer is
// on, looked up again only when the timer reaches the next eighth (the timer
// times 8 is exact, so the eighth is found without rounding).
template <std::size_t N>
class TTune {
public:
    explicit TTune(const double (&ANotes)[N]) : FNotes(ANotes) {}

    double StepAt(double Timer) {
        if (Timer >= FNextNote) {
            // Timers start at 0 and only run forwards: a signed conversion serves.
            const auto Index = static_cast<std::int64_t>(Timer * 8);
            FStep = FNotes[static_cast<std::uint64_t>(Index) % N] * T;
            FNextNote = static_cast<double>(Index + 1) / 8;
        }
        return FStep;
    }

private:
    const double (&FNotes)[N];
    double FStep = 0;
    double FNextNote = -1; // looks up the first note
};

// An envelope voice sounds from the start of a block until its envelope is at
// the threshold or below: only a cue raises it again, and none comes while
// the lock is held.

void MixJump(double* S, int Count, double& EnvField, double& FreqField, double& PhaseField) {
    double Env = EnvField, Freq = FreqField, Phase = PhaseField;
    for (int I = 0; I < Count && Env > SilenceThreshold; ++I) {
        Phase += Freq * T;
        Wrap(Phase);
        S[I] += Triangle(Phase) * Env * 0.25;
        Freq += 1150 * T;
        Env *= 0.999;
    }
    EnvField = Env;
    FreqField = Freq;
    PhaseField = Phase;
}

void MixStep(double* S, int Count, double& EnvField, double Freq, double& PhaseField) {
    // The sines go in a loop of their own, with nothing else live across
    // the calls, so one call's work overlaps the next.
    double Angle[BlockSamples], Level[BlockSamples];
    const double Step = Freq * T;
    double Env = EnvField, Phase = PhaseField;
    int Sounding = 0;
    for (; Sounding < Count && Env > SilenceThreshold; ++Sounding) {
        Phase += Step;
        Wrap(Phase);
        Angle[Sounding] = 2 * std::numbers::pi * Phase;
        Level[Sounding] = Env;
        Env *= 0.992;
    }
    EnvField = Env;
    PhaseField = Phase;
    for (int I = 0; I < Sounding; ++I)
        S[I] += std::sin(Angle[I]) * Level[I] * 0.16;
}

// Score, hammer tune and fanfare share one phase, so they go sample by sample
// together, each advancing it in turn.
struct TSharedPhase {
    double ScoreEnv, ScoreStep, Phase;
    double HammerTimer;
    double FanfareEnv, FanfareTimer;
};

// Mixes from sample I for as long as the given voices, and only they, sound;
// returns the sample where that changes.
template <bool Score, bool Hammer, bool Fanfare>
int MixSharedRun(double* S, int I, int Count, const bool* HammerOn, TSharedPhase& V) {
    double ScoreEnv = V.ScoreEnv, Phase = V.Phase, HammerTimer = V.HammerTimer;
    double FanfareEnv = V.FanfareEnv, FanfareTimer = V.FanfareTimer;
    TTune HammerTune(HammerNotes), FanfareTune(FanfareNotes);
    for (; I < Count; ++I) {
        if (HammerOn[I] != Hammer) break;
        if (Score && !(ScoreEnv > SilenceThreshold)) break;
        if (Fanfare && !(FanfareEnv > SilenceThreshold)) break;
        double Sum = S[I];
        if constexpr (Score) {
            Phase += V.ScoreStep;
            Wrap(Phase);
            Sum += Square(Phase, ScoreEnv * 0.2);
            ScoreEnv *= 0.9985;
        }
        if constexpr (Hammer) {
            HammerTimer += T;
            Phase += HammerTune.StepAt(HammerTimer);
            Wrap(Phase);
            Sum += Square(Phase, 0.13);
        }
        if constexpr (Fanfare) {
            FanfareTimer += T;
            Phase += FanfareTune.StepAt(FanfareTimer);
            Wrap(Phase);
            Sum += Triangle(Phase) * FanfareEnv * 0.22;
            FanfareEnv *= 0.9995;
        }
        S[I] = Sum;
    }
    V.ScoreEnv = ScoreEnv;
    V.Phase = Phase;
    V.HammerTimer = HammerTimer;
    V.FanfareEnv = FanfareEnv;
    V.FanfareTimer = FanfareTimer;
    return I;
}

// One run for each set of sounding voices: score 4, hammer 2, fanfare 1.
using TSharedRun = int (*)(double*, int, int, const bool*, TSharedPhase&);
constexpr auto SharedRuns = []<std::size_t... Set>(std::index_sequence<Set...>) {
    return std::array<TSharedRun, sizeof...(Set)>{
        &MixSharedRun<(Set & 4) != 0, (Set & 2) != 0, (Set & 1) != 0>...};
}
(std::make_index_sequence<8>{});

void MixSharedPhase(double* S, int Count, const bool* HammerOn, TSharedPhase& V) {
    for (int I = 0; I < Count;) {
        const int Set = (V.ScoreEnv > SilenceThreshold) * 4 + HammerOn[I] * 2 +
                        (V.FanfareEnv > SilenceThreshold);
        I = SharedRuns[Set](S, I, Count, HammerOn, V);
    }
}

// 32-bit Galois shift register with the taps $D0000001.
std::uint32_t NextNoise(std::uint32_t Seed) {
    return (Seed >> 1) ^ ((0u - (Seed & 1)) & 0xD0000001u);
}

// The noise generator steps every sample, whether or not the explosion sounds.
void MixExplosion(double* S, int Count, double& EnvField, std::uint32_t& SeedField) {
    double Env = EnvField;
    std::uint32_t Seed = SeedField;
    int I = 0;
    for (; I < Count && Env > SilenceThreshold; ++I) {
        Seed = NextNoise(Seed);
        const double Noise = (Seed & 0xFFFF) / 32768.0 - 1;
        S[I] += Noise * Env * 0.48;
        Env *= 0.9995;
    }
    for (; I < Count; ++I)
        Seed = NextNoise(Seed);
    EnvField = Env;
    SeedField = Seed;
}

// Clips and rounds to the nearest integer, halves to even. Four samples at a
// time where SSE2 is at hand: max and min clip as std::clamp does for every
// number but NaN (and no sum is NaN), and the conversion rounds in the
// current rounding mode, as nearbyint does.
void Output(const double* S, int Count, std::int16_t* Buffer) {
    int I = 0;
#if defined(__SSE2__)
    const __m128d Low = _mm_set1_pd(-ClipLimit), High = _mm_set1_pd(ClipLimit);
    const __m128d Scale = _mm_set1_pd(OutputScale);
    for (; I + 4 <= Count; I += 4) {
        const __m128d A = _mm_min_pd(_mm_max_pd(_mm_loadu_pd(S + I), Low), High);
        const __m128d B = _mm_min_pd(_mm_max_pd(_mm_loadu_pd(S + I + 2), Low), High);
        const __m128i Whole = _mm_unpacklo_epi64(_mm_cvtpd_epi32(_mm_mul_pd(A, Scale)),
                                                 _mm_cvtpd_epi32(_mm_mul_pd(B, Scale)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(Buffer + I),
                         _mm_packs_epi32(Whole, _mm_setzero_si128()));
    }
#endif
    for (; I < Count; ++I)
        Buffer[I] = static_cast<std::int16_t>(
            std::nearbyint(std::clamp(S[I], -ClipLimit, ClipLimit) * OutputScale));
}

} // namespace

void TSynth::SetHammerGate(THammerGate Gate, const void* Context) {
    std::lock_guard Lock(FAudioLock);
    FHammerGate = Gate;
    FHammerGateContext = Context;
}

void TSynth::FillAudio(std::int16_t* Buffer, int Count) {
    std::lock_guard Lock(FAudioLock);
    for (int Done = 0; Done < Count; Done += BlockSamples) {
        const int N = std::min(BlockSamples, Count - Done);
        double S[BlockSamples];
        std::fill_n(S, N, 0.0);

        // The gate is asked once per sample, all of them before the block is mixed.
        bool HammerOn[BlockSamples];
        if (FHammerGate)
            for (int I = 0; I < N; ++I)
                HammerOn[I] = FHammerGate(FHammerGateContext);
        else
            std::fill_n(HammerOn, N, false);

        MixJump(S, N, FJumpEnv, FJumpFreq, FJumpPhase);
        MixStep(S, N, FStepEnv, FStepFreq, FStepPhase);
        TSharedPhase Shared{FScoreEnv,         FScoreFreq * T, FScorePhase,
                            FHammerMusicTimer, FFanfareEnv,    FFanfareTimer};
        MixSharedPhase(S, N, HammerOn, Shared);
        FScoreEnv = Shared.ScoreEnv;
        FScorePhase = Shared.Phase;
        FHammerMusicTimer = Shared.HammerTimer;
        FFanfareEnv = Shared.FanfareEnv;
        FFanfareTimer = Shared.FanfareTimer;
        MixExplosion(S, N, FExplosionEnv, FNoiseSeed);
        Output(S, N, Buffer + Done);
    }
}

void TSynth::CueJump() {
    std::lock_guard Lock(FAudioLock);
    FJumpEnv = 0.85;
    FJumpFreq = 310;
}

void TSynth::CueStep(bool WalkAnimWholeOdd) {
    std::lock_guard Lock(FAudioLock);
    FStepEnv = 0.4;
    FStepFreq = WalkAnimWholeOdd ? 260 : 320;
}

void TSynth::CueScore() {
    std::lock_guard Lock(FAudioLock);
    FScoreEnv = 0.85;
    FScoreFreq = 880;
}

void TSynth::CueExplosion() {
    std::lock_guard Lock(FAudioLock);
    FExplosionEnv = std::min(1.0, FExplosionEnv + 0.65);
}

void TSynth::CueHammerMusicRestart() {
    std::lock_guard Lock(FAudioLock);
    FHammerMusicTimer = 0;
}

void TSynth::CueFanfare() {
    std::lock_guard Lock(FAudioLock);
    FFanfareEnv = 1.0;
    FFanfareTimer = 0;
}

TSynthCues TSynth::Cues() const {
    std::lock_guard Lock(FAudioLock);
    return {FJumpEnv,          FJumpFreq,   FJumpPhase,    FStepEnv,    FStepFreq,
            FStepPhase,        FScoreEnv,   FScoreFreq,    FScorePhase, FExplosionEnv,
            FHammerMusicTimer, FFanfareEnv, FFanfareTimer, FNoiseSeed};
}
