// The stream on waveOut, under Wine with ALSA's file plugin as the device
// (tests/sound/win32/asound.conf): what the device played is read back from
// the file that GORVALD_WAVE_OUT names.
#include "sound/AudioStream.h"

#include "sound/Synth.h"
#include "support/StreamRecorder.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Where the device's output lands, as a Windows path (Wine shows the Unix
// root as drive Z:); empty when the tests run without the file device.
std::string PlayedFile() {
    const char* Unix = std::getenv("GORVALD_WAVE_OUT");
    return Unix && Unix[0] == '/' ? std::string("Z:") + Unix : std::string();
}

TEST(WaveOutStream, PrimesFourBuffersThenPlaysThemInTurnAndStopsRefilling) {
    const std::string File = PlayedFile();
    if (File.empty()) GTEST_SKIP() << "needs the file device of asound.conf (GORVALD_WAVE_OUT)";
    std::remove(File.c_str());
    TAudioStream Stream;
    TRecorder Recorder;
    Recorder.Stream = &Stream;

    Stream.InitAudio(&TRecorder::Fill, &Recorder);
    ASSERT_TRUE(Stream.IsOpen()) << "no waveOut device";
    EXPECT_EQ(Recorder.MainThreadFills, 4); // all priming happens before InitAudio returns
    ASSERT_TRUE(WaitFor([&] { return Recorder.Fills >= 40; }));
    Stream.DoneAudio();
    EXPECT_FALSE(Stream.IsOpen());

    // The reset hands the queued buffers back; none of them is refilled.
    const int FillsAtStop = Recorder.Fills;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Recorder.Fills, FillsAtStop);
    EXPECT_EQ(Recorder.WrongSize, 0);
    EXPECT_EQ(Recorder.FilledWhileClosed, 0);

    // The device played fills 1, 2, 3, ... in order, 512 samples each, with
    // nothing in between: each buffer was refilled only after it had played.
    // The reset may cut the last one short, the device may close on a little
    // silence, and the buffers still queued are dropped: at most four fills
    // go unheard.
    const std::vector<std::int16_t> Played = ReadSamples(File);
    int Heard = 0;
    std::size_t At = 0;
    while (At < Played.size() && Played[At] == Heard % 30000 + 2) {
        std::size_t Run = 0;
        while (At + Run < Played.size() && Run < 512 && Played[At + Run] == Played[At])
            ++Run;
        At += Run;
        ++Heard;
        if (Run < 512) break;
    }
    for (std::size_t Rest = At; Rest < Played.size(); ++Rest)
        ASSERT_EQ(Played[Rest], 0) << "sample " << Rest << " after fill " << Heard;
    EXPECT_GE(Heard, FillsAtStop - 4);
    EXPECT_LE(Heard, FillsAtStop);
}

TEST(WaveOutStream, DoneAudioIsSafeUnopenedAndTwice) {
    TAudioStream Unopened;
    Unopened.DoneAudio();
    EXPECT_FALSE(Unopened.IsOpen());

    TSynth Synth;
    TAudioStream Stream;
    Stream.InitAudio(Synth);
    Stream.DoneAudio();
    Stream.DoneAudio();
    EXPECT_FALSE(Stream.IsOpen());
}

TEST(WaveOutStream, OpenAndCloseOverAndOverLeavesNothingRunning) {
    if (PlayedFile().empty()) GTEST_SKIP() << "needs the file device of asound.conf";
    TRecorder Recorder;
    for (int Round = 0; Round < 20; ++Round) {
        TAudioStream Stream;
        Recorder.Stream = &Stream;
        Stream.InitAudio(&TRecorder::Fill, &Recorder);
        ASSERT_TRUE(Stream.IsOpen()) << "round " << Round;
        if (Round % 2 == 1) WaitFor([&] { return Recorder.Fills % 4 != 0; }, 200ms);
        // The destructor stops the stream like DoneAudio.
    }
    const int Fills = Recorder.Fills;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Recorder.Fills, Fills);
    EXPECT_EQ(Recorder.FilledWhileClosed, 0);
}

} // namespace
