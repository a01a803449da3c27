/*
 * Checks the synthesiser through its public face: a cue sets a voice going, FillAudio renders
 * samples and moves the voices on, and Voices gives the state in between. Pitch is read in two
 * ways, from the step of the shared score phase or from zero crossings in the samples, since only
 * some voices use that phase. Rendering is the only clock, so a Render whose result is dropped is
 * a way to let time pass, and the order of cues and renders within a test matters.
 */
#include "sound/Synth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr double Rate = TSynth::SampleRate;

std::vector<std::int16_t> Render(TSynth& Synth, int Count) {
    std::vector<std::int16_t> Samples(Count);
    Synth.FillAudio(Samples.data(), Count);
    return Samples;
}

bool AllZero(const std::vector<std::int16_t>& Samples) {
    return std::all_of(Samples.begin(), Samples.end(), [](std::int16_t S) { return S == 0; });
}

// An open gate for the first Remaining samples, closed after.
struct TCountedGate {
    std::atomic<std::int64_t> Remaining{std::int64_t{1} << 40}; // long is 32 bits on Windows
    static bool IsOpen(const void* Self) {
        auto& Gate = *const_cast<TCountedGate*>(static_cast<const TCountedGate*>(Self));
        // fetch_sub returns the value before the subtraction, so 300 gives exactly 300 open
        // samples, provided the gate is asked once per sample. It goes on counting below zero, so
        // a closed gate opens again only when Remaining is set anew.
        return Gate.Remaining.fetch_sub(1) > 0;
    }
};

// The pitch of the shared score phase, sample by sample: how far one sample
// moves it, in Hz.
std::vector<double> SharedPhasePitches(TSynth& Synth, int Count) {
    std::vector<double> Pitches;
    std::int16_t Sample;
    double Before = Synth.Voices().ScorePhase;
    for (int I = 0; I < Count; ++I) {
        Synth.FillAudio(&Sample, 1);
        const double After = Synth.Voices().ScorePhase;
        double Step = After - Before;
        // A negative step is a wrap: from 0.99 to 0.005 is -0.985, plus 1 is 0.015, or 330.75 Hz.
        if (Step < 0) Step += 1;
        Pitches.push_back(Step * Rate);
        Before = After;
    }
    return Pitches;
}

// Upward zero crossings, interpolated, turned into a mean frequency.
double MeasuredPitch(const std::vector<std::int16_t>& Samples) {
    // A rise from -100 at sample 9 to 300 at sample 10 crosses zero at 9.25. N crossings enclose N
    // - 1 periods, so fewer than two give no pitch and return 0.
    std::vector<double> Crossings;
    for (std::size_t I = 1; I < Samples.size(); ++I)
        if (Samples[I - 1] < 0 && Samples[I] >= 0)
            Crossings.push_back(I - 1.0 + -Samples[I - 1] / double(Samples[I] - Samples[I - 1]));
    if (Crossings.size() < 2) return 0;
    return (Crossings.size() - 1) * Rate / (Crossings.back() - Crossings.front());
}

TEST(SynthNoise, FollowsTheShiftRegisterFromTheCreationSeed) {
    TSynth Synth;
    EXPECT_EQ(Synth.Voices().NoiseSeed, 0x13579BDFu);
    Synth.CueExplosion();
    Synth.CueExplosion(); // capped at 1.0, so a sample is noise x 0.48 x 28000
    // The creation seed is odd: shifted right it is $09ABCDEF, then xor $D0000001 gives $D9ABCDEE.
    // That one is even, so the next is the plain shift.
    const std::uint32_t Seeds[] = {0xD9ABCDEE, 0x6CD5E6F7, 0xE66AF37A};
    // 0.60882568359375, 0.804412841796875, 0.90216064453125, each times
    // 13440 and the envelope's decay so far, rounded.
    const std::int16_t Samples[] = {8183, 10806, 12113};
    for (int I = 0; I < 3; ++I) {
        std::int16_t Sample;
        Synth.FillAudio(&Sample, 1);
        EXPECT_EQ(Synth.Voices().NoiseSeed, Seeds[I]) << "step " << I;
        EXPECT_EQ(Sample, Samples[I]) << "step " << I;
    }
}

TEST(SynthQuiet, WritesExactZerosButStillAdvancesTheNoise) {
    TSynth Synth;
    EXPECT_TRUE(AllZero(Render(Synth, 2)));
    std::int16_t Sample;
    Synth.FillAudio(&Sample, 1);
    // Two silent samples and a third end on the third seed of the test above, so silence uses up
    // noise just as sound does.
    EXPECT_EQ(Synth.Voices().NoiseSeed, 0xE66AF37Au);
    EXPECT_TRUE(AllZero(Render(Synth, 512)));
}

TEST(SynthQuiet, NonPositiveCountWritesNothing) {
    TSynth Synth;
    Synth.CueExplosion();
    std::int16_t Sentinel[4] = {7, 7, 7, 7};
    Synth.FillAudio(Sentinel, 0);
    Synth.FillAudio(Sentinel, -3);
    EXPECT_TRUE(std::all_of(std::begin(Sentinel), std::end(Sentinel),
                            [](std::int16_t S) { return S == 7; }));
    EXPECT_EQ(Synth.Voices().NoiseSeed, 0x13579BDFu);
}

TEST(SynthMix, FirstJumpSampleUsesAdvancedPhaseAndUndecayedEnvelope) {
    // Phase 310/22050 after the advance: triangle -0.94376..., x 0.85 x 0.25.
    TSynth Synth;
    Synth.CueJump();
    std::int16_t Sample;
    Synth.FillAudio(&Sample, 1);
    // -0.94376 x 0.2125 x 28000 is -5615.4. Decaying the envelope before its use would give -5610.
    EXPECT_EQ(Sample, -5615);
}

TEST(SynthMix, EverythingAtOnceClipsFlatAtTheLimit) {
    TSynth Synth;
    TCountedGate Gate;
    Synth.SetHammerGate(&TCountedGate::IsOpen, &Gate);
    int Top = 0, Bottom = 0, Beyond = 0;
    for (int Buffer = 0; Buffer < 200; ++Buffer) {
        Synth.CueJump();
        Synth.CueStep(Buffer % 2 == 1);
        Synth.CueScore();
        Synth.CueFanfare();
        Synth.CueExplosion();
        for (std::int16_t S : Render(Synth, 512)) {
            // The limit is 0.95 x 28000 = 26600. Cueing again before every buffer keeps the voices
            // loud enough to reach it.
            Top += S == 26600;
            Bottom += S == -26600;
            Beyond += S > 26600 || S < -26600;
        }
    }
    EXPECT_EQ(Beyond, 0);
    EXPECT_GT(Top, 0);
    EXPECT_GT(Bottom, 0);
}

struct TVoiceCase {
    const char* Name;
    void (*Cue)(TSynth&);
    double TSynthVoices::*Env;
    int Length; // samples from the cue until the envelope is 0.001 or below
};

class SynthVoiceLength : public testing::TestWithParam<TVoiceCase> {};

TEST_P(SynthVoiceLength, SoundsForItsStatedLengthThenFallsSilent) {
    const TVoiceCase& Case = GetParam();
    TSynth Synth;
    Case.Cue(Synth);
    std::int16_t Sample;
    int Sounding = 0;
    // The limit ends the loop should an envelope not decay; the length check then fails.
    while (Synth.Voices().*Case.Env > 0.001 && Sounding < 100000) {
        Synth.FillAudio(&Sample, 1);
        ++Sounding;
    }
    // The step voice, for example, starts at 0.4 and is multiplied by 0.992 a sample, reaching
    // 0.001 after about 746.
    EXPECT_NEAR(Sounding, Case.Length, 5);
    EXPECT_TRUE(AllZero(Render(Synth, 2048)));
}

INSTANTIATE_TEST_SUITE_P(
    Voices, SynthVoiceLength,
    testing::Values(
        TVoiceCase{"Jump", [](TSynth& S) { S.CueJump(); }, &TSynthVoices::JumpEnv, 6740},
        TVoiceCase{"Step", [](TSynth& S) { S.CueStep(false); }, &TSynthVoices::StepEnv, 746},
        TVoiceCase{"Score", [](TSynth& S) { S.CueScore(); }, &TSynthVoices::ScoreEnv, 4490},
        TVoiceCase{"Fanfare", [](TSynth& S) { S.CueFanfare(); }, &TSynthVoices::FanfareEnv, 13810},
        TVoiceCase{"Explosion",
                   [](TSynth& S) {
                       // Two cues reach the cap of 1.0; one alone would start at 0.65 and end
                       // sooner.
                       S.CueExplosion();
                       S.CueExplosion();
                   },
                   &TSynthVoices::ExplosionEnv, 13810}),
    [](const auto& Info) { return Info.param.Name; });

TEST(SynthJump, PitchRisesToAbout662HzAndARestartKeepsThePhase) {
    TSynth Synth;
    Synth.CueJump();
    const auto Start = Render(Synth, 1102); // the first 0.05 s
    // The pitch rises evenly, so its mean over 0.05 s is the pitch at 0.025 s, 338.75 Hz.
    EXPECT_NEAR(MeasuredPitch(Start), 310 + 1150 * 0.025, 4);
    Render(Synth, 6740 - 1102);
    EXPECT_NEAR(Synth.Voices().JumpFreq, 662, 1.5);

    Synth.CueJump();
    const TSynthVoices Before = Synth.Voices();
    Synth.CueJump();
    const TSynthVoices After = Synth.Voices();
    EXPECT_EQ(After.JumpEnv, 0.85);
    EXPECT_EQ(After.JumpFreq, 310);
    EXPECT_EQ(After.JumpPhase, Before.JumpPhase);
}

TEST(SynthStep, AlternatesBetween320And260Hz) {
    TSynth Synth;
    for (bool Odd : {false, true, false, true}) {
        Synth.CueStep(Odd);
        // 746 samples is the length of a step, so each is measured after the one before has died
        // away.
        EXPECT_NEAR(MeasuredPitch(Render(Synth, 746)), Odd ? 260 : 320, 3) << Odd;
    }
}

TEST(SynthFanfare, PlaysFiveNotesThenTheSixthFromFiveEighthsOfASecond) {
    TSynth Synth;
    Synth.CueFanfare();
    const std::vector<double> Pitches = SharedPhasePitches(Synth, 14000);
    // An eighth of a second is 2756.25 samples, so whole steps of 2756 slip by a quarter sample a
    // note; the margin of 5 covers that.
    const double Notes[] = {392, 523.25, 659.25, 783.99, 659.25};
    for (int Note = 0; Note < 5; ++Note) {
        // Well inside each eighth of a second.
        for (int I = Note * 2756 + 5; I < (Note + 1) * 2756 - 5; ++I)
            ASSERT_NEAR(Pitches[I], Notes[Note], 1e-6) << "note " << Note << " sample " << I;
    }
    // 0.625 s is sample 13781.25: the sixth note starts within a sample of it.
    const auto Sixth =
        std::find_if(Pitches.begin(), Pitches.end(), [](double P) { return P > 1000; });
    ASSERT_NE(Sixth, Pitches.end());
    EXPECT_NEAR(Sixth - Pitches.begin(), 13781, 1);
    EXPECT_NEAR(*Sixth, 1046.5, 1e-6);
    // It sounds only until the envelope dies, and nothing follows it.
    const auto Last =
        std::find_if(Pitches.rbegin(), Pitches.rend(), [](double P) { return P > 0; });
    // Counted from the front, this is the number of samples up to and including the last one that
    // moved the phase, so the sixth note lasts only about 29 samples.
    EXPECT_NEAR(Pitches.rend() - Last, 13810, 5);
    EXPECT_NEAR(*Last, 1046.5, 1e-6);
}

TEST(SynthFanfare, ASecondFanfareStartsAgainFromItsFirstNote) {
    TSynth Synth;
    Synth.CueFanfare();
    SharedPhasePitches(Synth, 3 * 2756); // into the fourth note
    Synth.CueFanfare();
    const std::vector<double> Pitches = SharedPhasePitches(Synth, 2 * 2756);
    for (int I = 5; I < 2756 - 5; ++I)
        ASSERT_NEAR(Pitches[I], 392, 1e-6) << "sample " << I;
    EXPECT_NEAR(Pitches[2756 + 1378], 523.25, 1e-6);
}

TEST(SynthHammerMusic, LoopsItsTuneOnceASecond) {
    TSynth Synth;
    TCountedGate Gate;
    Synth.SetHammerGate(&TCountedGate::IsOpen, &Gate);
    Synth.CueHammerMusicRestart();
    const std::vector<double> Pitches = SharedPhasePitches(Synth, 2 * 22050 + 100);
    const double Tune[] = {330, 392, 440, 392, 330, 293.66, 330, 392};
    for (int Second = 0; Second < 2; ++Second)
        for (int Note = 0; Note < 8; ++Note) {
            // Note 2 of the second pass is read at sample 28940, or 1.3125 s; times 8 is 10.5, and
            // 10 modulo 8 notes is 2, so 440 Hz.
            const int Middle = Second * 22050 + Note * 2756 + 1378;
            EXPECT_NEAR(Pitches[Middle], Tune[Note], 1e-6) << Second << "s note " << Note;
        }
}

TEST(SynthHammerMusic, StopsAtTheSampleTheGateClosesAndResumesWhereItWas) {
    TSynth Synth;
    TCountedGate Gate;
    Gate.Remaining = 300;
    Synth.SetHammerGate(&TCountedGate::IsOpen, &Gate);
    const auto Samples = Render(Synth, 512);
    for (int I = 0; I < 300; ++I)
        ASSERT_EQ(std::abs(Samples[I]), 3640) << I; // the fixed level 0.13 x 28000
    EXPECT_TRUE(AllZero({Samples.begin() + 300, Samples.end()}));
    const double Timer = Synth.Voices().HammerMusicTimer;
    EXPECT_NEAR(Timer, 300 / Rate, 1e-9);

    Render(Synth, 512);
    // A closed gate leaves the timer as it was, which is what lets the tune resume in mid-note.
    EXPECT_EQ(Synth.Voices().HammerMusicTimer, Timer);

    Gate.Remaining = std::int64_t{1} << 40;
    // With the 300 samples before, 3000 have sounded, past the 2756.25 of the first note.
    Render(Synth, 3000 - 300); // into the second note
    EXPECT_NEAR(SharedPhasePitches(Synth, 1)[0], 392, 1e-6);

    Synth.CueHammerMusicRestart();
    EXPECT_EQ(Synth.Voices().HammerMusicTimer, 0);
    EXPECT_NEAR(SharedPhasePitches(Synth, 1)[0], 330, 1e-6);
}

TEST(SynthHammerMusic, WithoutAGateItNeverPlays) {
    TSynth Synth;
    Synth.CueHammerMusicRestart();
    EXPECT_TRUE(AllZero(Render(Synth, 512)));
}

TEST(SynthHammerMusic, AScoreBlipAndTheTuneShiftEachOthersPitch) {
    TSynth Synth;
    TCountedGate Gate;
    Synth.SetHammerGate(&TCountedGate::IsOpen, &Gate);
    Synth.CueScore();
    // Both advance the one phase: 880 + 330 Hz while the blip lasts.
    const std::vector<double> Pitches = SharedPhasePitches(Synth, 6000);
    // The blip lasts about 4490 samples, so the first two reads fall inside it and the last after
    // it, in the third note of the tune.
    EXPECT_NEAR(Pitches[10], 1210, 1e-6);
    EXPECT_NEAR(Pitches[4000], 880 + 392, 1e-6); // the second note
    EXPECT_NEAR(Pitches[5900], 440, 1e-6);       // the blip is over
}

TEST(SynthExplosion, CuesAddUpToACapOfOne) {
    TSynth Synth;
    Synth.CueExplosion();
    EXPECT_DOUBLE_EQ(Synth.Voices().ExplosionEnv, 0.65);
    Synth.CueExplosion();
    EXPECT_EQ(Synth.Voices().ExplosionEnv, 1.0);
    Render(Synth, 9000); // decays to about 0.011
    Synth.CueExplosion();
    // The cue adds 0.65 to what is left instead of resetting it.
    EXPECT_NEAR(Synth.Voices().ExplosionEnv, 0.661, 0.001);
}

} // namespace
