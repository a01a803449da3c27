#include "sound/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// GCC would pair neighbouring voice fields into vector registers for the few
// stores after a loop and then shuffle them inside it, costing a tenth of the
// mixing time; the loops that gain from vectors get them all the same.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize")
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

// Samples are mixed a block at a time into a small array on the stack, the
// voices in tight loops with their state in registers. Every state field
// comes out exactly as from the plain sample-by-sample loop, and so does
// every output sample: the terms are added in the mixing order, and the one
// shortcut, a quicker sine, is used only where it cannot change a sample.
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

// 32-bit Galois shift register with the taps $D0000001.
std::uint32_t NextNoise(std::uint32_t Seed) {
    return (Seed >> 1) ^ ((0u - (Seed & 1)) & 0xD0000001u);
}

// std::bit_cast, which emscripten's standard library (the web build) lacks;
// the copy compiles to a register move.
template <class To, class From>
To BitCast(const From& Value) {
    static_assert(sizeof(To) == sizeof(From));
    To Result;
    std::memcpy(&Result, &Value, sizeof Result);
    return Result;
}

// sin(X) for 0 <= X <= 2 pi within 1e-15 of std::sin (3.3e-16 at worst over
// 3 x 10^8 angles), several times quicker in a loop the compiler vectorises:
// X less the nearest multiple of pi (in two parts, the first subtraction
// exact), into the odd Taylor polynomial to R^21 (its remainder below 2e-18
// for |R| <= pi/2), the sign flipped for odd multiples.
double QuickSine(double X) {
    constexpr double PiHigh = 3.1415926218032836914; // 25 bits: Q * PiHigh is exact
    constexpr double PiLow = 3.1786509547106558959e-08;
    constexpr double Shift = 6755399441055744.0; // 1.5 x 2^52: rounds to a whole number
    constexpr double C3 = -1.0 / 6, C5 = 1.0 / 120, C7 = -1.0 / 5040, C9 = 1.0 / 362880,
                     C11 = -1.0 / 39916800, C13 = 1.0 / 6227020800, C15 = -1.0 / 1307674368000,
                     C17 = 1.0 / 355687428096000, C19 = -1.0 / 121645100408832000,
                     C21 = 1.0 / 51090942171709440000.0;
    const double Shifted = X * std::numbers::inv_pi + Shift; // the multiple in the low bits
    const double Q = Shifted - Shift;
    const double R = (X - Q * PiHigh) - Q * PiLow;
    const double R2 = R * R;
    const double R4 = R2 * R2, R8 = R4 * R4;
    const double Odd = (C3 + R2 * C5) + R4 * (C7 + R2 * C9) +
                       R8 * ((C11 + R2 * C13) + R4 * (C15 + R2 * C17) + R8 * (C19 + R2 * C21));
    const std::uint64_t Flip = BitCast<std::uint64_t>(Shifted) << 63;
    return BitCast<double>(BitCast<std::uint64_t>(R + R * R2 * Odd) ^ Flip);
}

// The quick sine moves the step voice's term by at most 0.064 x 1e-15 and a
// sample's sum by a few roundings more: its scaled value by less than 1e-10
// of an output step. A value farther than this (ample) tolerance from a half
// step rounds to the very sample std::sin gives; a block with one nearer is
// mixed again with std::sin.
constexpr double RoundingTolerance = 1e-9;

// The step voice's terms, written into S (0 where it is silent). The sines
// go in a loop of their own, with little else live across them.
template <bool Exact>
void MixStep(double* S, int Count, TSynthVoices& V) {
    double Angle[BlockSamples], Level[BlockSamples];
    const double Step = V.StepFreq * T;
    double Env = V.StepEnv, Phase = V.StepPhase;
    int Sounding = 0;
    // An envelope voice sounds from the start of a block until its envelope
    // is at the threshold or below: only a cue raises it again, and none
    // comes while the lock is held.
    for (; Sounding < Count && Env > SilenceThreshold; ++Sounding) {
        Phase += Step;
        Wrap(Phase);
        Angle[Sounding] = 2 * std::numbers::pi * Phase;
        Level[Sounding] = Env;
        Env *= 0.992;
    }
    V.StepEnv = Env;
    V.StepPhase = Phase;
    for (int I = 0; I < Sounding; ++I)
        S[I] = (Exact ? std::sin(Angle[I]) : QuickSine(Angle[I])) * Level[I] * 0.16;
    std::fill(S + Sounding, S + Count, 0.0);
}

// The voices of a run, one bit each.
constexpr unsigned vJump = 1, vScore = 2, vHammer = 4, vFanfare = 8, vExplosion = 16;
constexpr unsigned VoiceSets = 32;
static_assert(VoiceSets == 2 * vExplosion);

// Mixes the voices of the set into S from sample I for as long as they, and
// only they, sound; returns the sample where that changes. S already holds
// the step voice; the jump comes first in the mix, and the first two terms of
// a sum may change places without changing a bit.
template <unsigned Set>
int MixRun(double* S, int I, int Count, const bool* HammerOn, TSynthVoices& V) {
    constexpr bool Jump = Set & vJump, Score = Set & vScore, Hammer = Set & vHammer;
    constexpr bool Fanfare = Set & vFanfare, Explosion = Set & vExplosion;
    double JumpEnv = V.JumpEnv, JumpFreq = V.JumpFreq, JumpPhase = V.JumpPhase;
    const double ScoreStep = V.ScoreFreq * T;
    double ScoreEnv = V.ScoreEnv, Phase = V.ScorePhase, HammerTimer = V.HammerMusicTimer;
    double FanfareEnv = V.FanfareEnv, FanfareTimer = V.FanfareTimer;
    double ExplosionEnv = V.ExplosionEnv;
    std::uint32_t Seed = V.NoiseSeed;
    TTune HammerTune(HammerNotes);
    TTune FanfareTune(FanfareNotes); // apart: each declaration deduces its own N
    for (; I < Count; ++I) {
        if (HammerOn[I] != Hammer) break;
        if (Jump && !(JumpEnv > SilenceThreshold)) break;
        if (Score && !(ScoreEnv > SilenceThreshold)) break;
        if (Fanfare && !(FanfareEnv > SilenceThreshold)) break;
        if (Explosion && !(ExplosionEnv > SilenceThreshold)) break;

        // The noise steps every sample, whether or not the explosion sounds.
        Seed = NextNoise(Seed);
        double Sum = S[I];
        if constexpr (Jump) {
            JumpPhase += JumpFreq * T;
            Wrap(JumpPhase);
            Sum = Triangle(JumpPhase) * JumpEnv * 0.25 + Sum;
            JumpFreq += 1150 * T;
            JumpEnv *= 0.999;
        }
        if constexpr (Score) {
            Phase += ScoreStep;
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
        if constexpr (Explosion) {
            const double Noise = (Seed & 0xFFFF) / 32768.0 - 1;
            Sum += Noise * ExplosionEnv * 0.48;
            ExplosionEnv *= 0.9995;
        }
        S[I] = Sum;
    }
    V.JumpEnv = JumpEnv;
    V.JumpFreq = JumpFreq;
    V.JumpPhase = JumpPhase;
    V.ScoreEnv = ScoreEnv;
    V.ScorePhase = Phase;
    V.HammerMusicTimer = HammerTimer;
    V.FanfareEnv = FanfareEnv;
    V.FanfareTimer = FanfareTimer;
    V.ExplosionEnv = ExplosionEnv;
    V.NoiseSeed = Seed;
    return I;
}

using TRun = int (*)(double*, int, int, const bool*, TSynthVoices&);

template <std::size_t... Set>
constexpr std::array<TRun, sizeof...(Set)> MakeRuns(std::index_sequence<Set...>) {
    return {&MixRun<Set>...};
}
constexpr auto Runs = MakeRuns(std::make_index_sequence<VoiceSets>{});

template <bool Exact>
void MixBlock(double* S, int Count, const bool* HammerOn, TSynthVoices& V) {
    MixStep<Exact>(S, Count, V);
    for (int I = 0; I < Count;) {
        const unsigned Set = (V.JumpEnv > SilenceThreshold ? vJump : 0u) |
                             (V.ScoreEnv > SilenceThreshold ? vScore : 0u) |
                             (HammerOn[I] ? vHammer : 0u) |
                             (V.FanfareEnv > SilenceThreshold ? vFanfare : 0u) |
                             (V.ExplosionEnv > SilenceThreshold ? vExplosion : 0u);
        I = Runs[Set](S, I, Count, HammerOn, V);
    }
}

// Clips and rounds to the nearest integer, halves to even; false when a
// sample lay within Tolerance of a half step. Four samples at a time where
// SSE2 is at hand: max and min clip as std::clamp does for every number but
// NaN (and no sum is NaN), and the conversion rounds in the current rounding
// mode, as nearbyint does.
bool Output(const double* S, int Count, std::int16_t* Buffer, double Tolerance) {
    const double Edge = 0.5 - Tolerance;
    bool Clear = true;
    int I = 0;
#if defined(__SSE2__)
    const __m128d Low = _mm_set1_pd(-ClipLimit), High = _mm_set1_pd(ClipLimit);
    const __m128d Scale = _mm_set1_pd(OutputScale), Near = _mm_set1_pd(Edge);
    const __m128d Magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    __m128d Unclear = _mm_setzero_pd();
    for (; I + 4 <= Count; I += 4) {
        const __m128d A = _mm_mul_pd(_mm_min_pd(_mm_max_pd(_mm_loadu_pd(S + I), Low), High), Scale);
        const __m128d B =
            _mm_mul_pd(_mm_min_pd(_mm_max_pd(_mm_loadu_pd(S + I + 2), Low), High), Scale);
        const __m128i WholeA = _mm_cvtpd_epi32(A), WholeB = _mm_cvtpd_epi32(B);
        const __m128d OffA = _mm_and_pd(_mm_sub_pd(A, _mm_cvtepi32_pd(WholeA)), Magnitude);
        const __m128d OffB = _mm_and_pd(_mm_sub_pd(B, _mm_cvtepi32_pd(WholeB)), Magnitude);
        Unclear = _mm_or_pd(Unclear, _mm_or_pd(_mm_cmpge_pd(OffA, Near), _mm_cmpge_pd(OffB, Near)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(Buffer + I),
                         _mm_packs_epi32(_mm_unpacklo_epi64(WholeA, WholeB), _mm_setzero_si128()));
    }
    Clear = _mm_movemask_pd(Unclear) == 0;
#endif
    for (; I < Count; ++I) {
        const double Scaled = std::clamp(S[I], -ClipLimit, ClipLimit) * OutputScale;
        const double Whole = std::nearbyint(Scaled);
        Clear = Clear && std::abs(Scaled - Whole) < Edge;
        Buffer[I] = static_cast<std::int16_t>(Whole);
    }
    return Clear;
}

} // namespace

void TSynth::SetHammerGate(THammerGate Gate, const void* Context) {
    std::lock_guard Lock(FAudioLock);
    FHammerGate = Gate;
    FHammerGateContext = Context;
}

void TSynth::FillAudio(std::int16_t* Buffer, int Count) {
    std::lock_guard Lock(FAudioLock);
    // A copy for the call, so that it stays in registers and a block can be
    // mixed again from where it began.
    TSynthVoices V = FVoices;
    for (int Done = 0; Done < Count; Done += BlockSamples) {
        const int N = std::min(BlockSamples, Count - Done);

        // The gate is asked once per sample, all of them before the block is mixed.
        bool HammerOn[BlockSamples];
        if (FHammerGate)
            for (int I = 0; I < N; ++I)
                HammerOn[I] = FHammerGate(FHammerGateContext);
        else
            std::fill_n(HammerOn, N, false);

        double S[BlockSamples];
        TSynthVoices Next = V;
        MixBlock<false>(S, N, HammerOn, Next);
        if (!Output(S, N, Buffer + Done, RoundingTolerance)) {
            Next = V;
            MixBlock<true>(S, N, HammerOn, Next);
            Output(S, N, Buffer + Done, 0);
        }
        V = Next;
    }
    FVoices = V;
}

void TSynth::CueJump() {
    std::lock_guard Lock(FAudioLock);
    FVoices.JumpEnv = 0.85;
    FVoices.JumpFreq = 310;
}

void TSynth::CueStep(bool LowNote) {
    std::lock_guard Lock(FAudioLock);
    FVoices.StepEnv = 0.4;
    FVoices.StepFreq = LowNote ? 260 : 320;
}

void TSynth::CueScore() {
    std::lock_guard Lock(FAudioLock);
    FVoices.ScoreEnv = 0.85;
    FVoices.ScoreFreq = 880;
}

void TSynth::CueExplosion() {
    std::lock_guard Lock(FAudioLock);
    FVoices.ExplosionEnv = std::min(1.0, FVoices.ExplosionEnv + 0.65);
}

void TSynth::CueHammerMusicRestart() {
    std::lock_guard Lock(FAudioLock);
    FVoices.HammerMusicTimer = 0;
}

void TSynth::CueFanfare() {
    std::lock_guard Lock(FAudioLock);
    FVoices.FanfareEnv = 1.0;
    FVoices.FanfareTimer = 0;
}

TSynthVoices TSynth::Voices() const {
    std::lock_guard Lock(FAudioLock);
    return FVoices;
}
