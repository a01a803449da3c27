#include "sound/AudioStream.h"

#include "sound/Synth.h"
#include "support/StreamRecorder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// SDL reads these when its audio subsystem starts, which the stream does itself.
// The disk driver needs a file: SDL 2.32 opens nothing but a regular file or a
// pipe there (not /dev/null).
void UseDriver(const char* Driver, const std::string& File = {}) {
    setenv("SDL_AUDIODRIVER", Driver, 1);
    if (File.empty())
        unsetenv("SDL_DISKAUDIOFILE");
    else
        setenv("SDL_DISKAUDIOFILE", File.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1); // the disk driver runs flat out
}

TEST(AudioStream, PrimesFourBuffersThenHandsThemOutInTurn) {
    const std::string File = testing::TempDir() + "gorvald-stream-order.raw";
    UseDriver("disk", File);
    TAudioStream Stream;
    TRecorder Recorder;
    Recorder.Stream = &Stream;

    Stream.InitAudio(&TRecorder::Fill, &Recorder);
    ASSERT_TRUE(Stream.IsOpen());
    EXPECT_GE(Recorder.Fills, 4);
    EXPECT_EQ(Recorder.MainThreadFills, 4); // all priming happens before InitAudio returns
    ASSERT_TRUE(WaitFor([&] { return Recorder.Fills >= 40; }));
    Stream.DoneAudio();
    EXPECT_FALSE(Stream.IsOpen());

    const int FillsAtStop = Recorder.Fills;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(Recorder.Fills, FillsAtStop);
    EXPECT_EQ(Recorder.WrongSize, 0);
    EXPECT_EQ(Recorder.FilledWhileClosed, 0);

    // The device got buffers 1, 2, 3, ... in order, 512 samples each, each
    // refilled once the device had played it: the last one handed out waits
    // for a callback that met the stop, so three more fills than buffers played.
    // Before them SDL may play silence while the device is still paused;
    // after them comes the silence of a callback that met the stop.
    const std::vector<std::int16_t> Played = ReadSamples(File);
    ASSERT_EQ(Played.size() % 512, 0u);
    const int Blocks = int(Played.size() / 512);
    int Block = 0;
    while (Block < Blocks && Played[Block * 512] == 0)
        ++Block;
    int Handed = 0;
    for (; Block < Blocks && Played[Block * 512] != 0; ++Block, ++Handed)
        for (int I = 0; I < 512; ++I)
            ASSERT_EQ(Played[Block * 512 + I], (Handed + 1) % 30000 + 1) << "buffer " << Handed;
    EXPECT_GE(Handed, 36);
    EXPECT_EQ(Recorder.Fills, Handed + 3);
    for (std::size_t I = Block * 512; I < Played.size(); ++I)
        ASSERT_EQ(Played[I], 0) << I;
    std::remove(File.c_str());
}

TEST(AudioStream, WithoutADeviceStaysClosedAndSynthesisesNothing) {
    UseDriver("no-such-driver");
    TSynth Synth;
    TAudioStream Stream;
    Stream.InitAudio(Synth);
    EXPECT_FALSE(Stream.IsOpen());
    EXPECT_EQ(Synth.Voices().NoiseSeed, 0x13579BDFu); // FillAudio never ran
    Synth.CueJump();                                  // the game goes on writing cues
    Stream.DoneAudio();
    Stream.DoneAudio();
    EXPECT_FALSE(Stream.IsOpen());
}

TEST(AudioStream, DoneAudioIsSafeUnopenedAndTwice) {
    TAudioStream Unopened;
    Unopened.DoneAudio();
    EXPECT_FALSE(Unopened.IsOpen());

    UseDriver("dummy");
    TSynth Synth;
    TAudioStream Stream;
    Stream.InitAudio(Synth);
    ASSERT_TRUE(Stream.IsOpen());
    Stream.DoneAudio();
    Stream.DoneAudio();
    EXPECT_FALSE(Stream.IsOpen());
}

// A closed or open hammer gate that counts the samples synthesised.
struct TRaceGate {
    std::atomic<bool> Open{false};
    mutable std::atomic<long> Reads{0};
    static bool IsOpen(const void* Self) {
        auto& Gate = *static_cast<const TRaceGate*>(Self);
        Gate.Reads.fetch_add(1, std::memory_order_relaxed);
        return Gate.Open.load(std::memory_order_relaxed);
    }
};

TEST(AudioStream, StreamsTheSynthesiserFromSilence) {
    const std::string File = testing::TempDir() + "gorvald-stream-synth.raw";
    UseDriver("disk", File);
    TSynth Synth;
    TRaceGate Gate;
    Synth.SetHammerGate(&TRaceGate::IsOpen, &Gate);
    TAudioStream Stream;
    Stream.InitAudio(Synth);
    ASSERT_TRUE(Stream.IsOpen());
    EXPECT_GE(Gate.Reads, 2048); // primed before InitAudio returned
    Synth.CueExplosion();
    Synth.CueExplosion();
    // The cue is in the next refill, which plays after the three queued ahead.
    const long AtCue = Gate.Reads;
    ASSERT_TRUE(WaitFor([&] { return Gate.Reads >= AtCue + 10 * 512; }));
    Stream.DoneAudio();

    // The 2048 primed samples are silence; the explosion follows them.
    const std::vector<std::int16_t> Played = ReadSamples(File);
    ASSERT_GE(Played.size(), 4096u);
    for (int I = 0; I < 2048; ++I)
        ASSERT_EQ(Played[I], 0) << I;
    EXPECT_NE(std::find_if(Played.begin(), Played.end(), [](std::int16_t S) { return S != 0; }),
              Played.end());
    std::remove(File.c_str());
}

// For ThreadSanitizer: the game thread cues while the device thread fills.
TEST(AudioStream, CuesRaceFillsSafely) {
    const std::string File = testing::TempDir() + "gorvald-stream-race.raw";
    UseDriver("disk", File);
    TSynth Synth;
    TRaceGate Gate;
    Synth.SetHammerGate(&TRaceGate::IsOpen, &Gate);
    TAudioStream Stream;
    Stream.InitAudio(Synth);
    ASSERT_TRUE(Stream.IsOpen());
    const auto Deadline = std::chrono::steady_clock::now() + 5s;
    for (int Round = 0; Gate.Reads < 200 * 512 && std::chrono::steady_clock::now() < Deadline;
         ++Round) {
        Synth.CueJump();
        Synth.CueStep(Round % 2 == 1);
        Synth.CueScore();
        Synth.CueExplosion();
        Synth.CueHammerMusicRestart();
        Synth.CueFanfare();
        Gate.Open = Round % 3 != 0;
        std::this_thread::yield();
    }
    Stream.DoneAudio();
    EXPECT_GE(Gate.Reads, 200 * 512);
    EXPECT_EQ(Gate.Reads % 512, 0); // only whole buffers were synthesised
    EXPECT_LE(Synth.Voices().ExplosionEnv, 1.0);
    std::remove(File.c_str());
}

} // namespace
