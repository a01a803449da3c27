// The frame: measured and clamped time, the game clock, and the order poll,
// update, draw, present, yield.
#include "presentation/PixelCanvas.h"
#include "render/Scene.h"
#include "support/FormFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class FrameLoop : public TFormFixture {
protected:
    // The stage intro counts its timer down by exactly the dt each frame gets.
    void EnterIntro() {
        // Each test compares this timer with 1.7 less the dt it expects, so the timer shows what
        // the update received, apart from what was added to FGameTime.
        W.FState = gsStageIntro;
        W.FStateTimer = 1.7;
    }
};

TEST_F(FrameLoop, FirstFrameAdvancesByTheTimeSinceCreationAtMostFiftyMs) {
    EnterIntro();
    Clock.Advance(0.03);
    Frame(0); // 30 ms after creation
    EXPECT_DOUBLE_EQ(W.FGameTime, 0.03);
    EXPECT_DOUBLE_EQ(W.FStateTimer, 1.67);

    // The fixture's form has already run its first frame, so the long start needs a second form
    // with a clock of its own. Its 2.0 s are cut to 0.05, which leaves the timer at 1.65.
    TFakeClock LateClock;
    TForm1 Late(LateClock, Keys, Display);
    Late.World().FState = gsStageIntro;
    Late.World().FStateTimer = 1.7;
    LateClock.Advance(2.0); // a slow start-up
    bool Done = true;
    Late.AppIdle(Done);
    EXPECT_EQ(Late.World().FGameTime, 0.05);
    EXPECT_DOUBLE_EQ(Late.World().FStateTimer, 1.65);
}

TEST_F(FrameLoop, AStallOfTwoSecondsAdvancesTheGameByExactlyFiftyMs) {
    // These frames put the start-up behind the form, so the two seconds are measured from the
    // previous frame and not from creation.
    Frames(3, 0.01);
    EnterIntro();
    const double Before = W.FGameTime;
    Frame(2.0);
    EXPECT_DOUBLE_EQ(W.FGameTime - Before, 0.05);
    EXPECT_DOUBLE_EQ(W.FStateTimer, 1.65);
}

TEST_F(FrameLoop, NoElapsedTimeGivesDtZero) {
    Frame(0.01);
    EnterIntro();
    const double Before = W.FGameTime;
    Frame(0);
    EXPECT_EQ(W.FGameTime, Before);
    EXPECT_EQ(W.FStateTimer, 1.7);
}

TEST_F(FrameLoop, GameTimeIsTheSumOfTheClampedFrameTimes) {
    for (const double Seconds : {0.01, 0.02, 0.3, 0.0, 0.004, 0.05, 0.051})
        Frame(Seconds);
    // 0.3 and 0.051 are each cut to 0.05, while 0.05 itself passes unchanged, so the sum is 0.234.
    EXPECT_DOUBLE_EQ(W.FGameTime, 0.01 + 0.02 + 0.05 + 0.0 + 0.004 + 0.05 + 0.05);
}

TEST_F(FrameLoop, ACounterThatRunsBackwardsCountsAsNoTime) {
    Frame(0.01);
    EnterIntro();
    const double Before = W.FGameTime;
    // The next difference is negative. Taken as it is, it would lower the game time and raise the
    // intro timer.
    Clock.Now -= 5000;
    Frame(0);
    EXPECT_EQ(W.FGameTime, Before);
    EXPECT_EQ(W.FStateTimer, 1.7);
}

TEST(FrameLoopClock, NotANumberTakesTheFiftyMsCap) {
    TDummyAudioDriver AudioDriver;
    TFakeClock Clock;
    Clock.Rate = 0; // 0/0 for a frame with no ticks, 1/0 for one with some
    TFakeKeyboard Keys;
    TFakeDisplay Display;
    TForm1 Form(Clock, Keys, Display);
    bool Done = true;
    Form.AppIdle(Done);
    EXPECT_EQ(Form.World().FGameTime, 0.05);
    // Ten ticks over a rate of zero are infinite, which takes the cap as well: 0.05 + 0.05 = 0.1.
    Clock.Now += 10;
    Form.AppIdle(Done);
    EXPECT_EQ(Form.World().FGameTime, 0.1);
}

TEST_F(FrameLoop, EveryFramePresentsOnceAndSleepsOneMs) {
    Frames(5, 0.01);
    EXPECT_EQ(Display.Shown.size(), 5u);
    EXPECT_EQ(Clock.Sleeps, 5);
    EXPECT_EQ(Clock.SleptMs, 5);
}

TEST_F(FrameLoop, TheFrameInWhichEscapeIsSeenStillUpdatesDrawsAndPresents) {
    // Left is down for one whole frame so that its flag is true. It is let go together with the
    // press of Escape, so a poll that still refreshed the flags would show false.
    Keys.Press({vkLeft});
    Frame(0.01);
    EnterIntro();
    // Drops the first frame's picture, so that Shown[0] is the one from the Escape frame.
    Display.Shown.clear();
    Keys.Release({vkLeft});
    Keys.Press({vkEscape});
    Frame(0.02);

    EXPECT_TRUE(Form.Closed());
    EXPECT_TRUE(W.FKeyLeft) << "the flags keep the previous frame's values";
    EXPECT_DOUBLE_EQ(W.FStateTimer, 1.68);
    ASSERT_EQ(Display.Shown.size(), 1u);
    EXPECT_FALSE(Display.Shown[0].AllBlack) << "the intro was drawn before presenting";
}

TEST_F(FrameLoop, TheGameRunsOnWithoutFocus) {
    Keys.Focus = false;
    EnterIntro();
    Frames(4, 0.02);
    EXPECT_DOUBLE_EQ(W.FStateTimer, 1.62);
    EXPECT_EQ(Display.Shown.size(), 4u);
}

// Out of sight: minimised, or wholly covered, as the display reports.
class UnseenFrames : public FrameLoop {
protected:
    // A game started and its intro over: play on 25 M, the bonus counting.
    void Play() {
        Keys.Press({vkReturn});
        Frame(0.01);
        Keys.ReleaseAll();
        Frames(200, 0.01);
        ASSERT_EQ(W.FState, gsPlaying);
    }
    void Hide() {
        Display.Seen = false;
        Keys.Focus = false; // a minimised window has no focus
    }
    struct THazardAt {
        bool Active;
        double X, Y;
        bool operator==(const THazardAt&) const = default;
    };
    std::vector<THazardAt> Hazards() const {
        std::vector<THazardAt> All;
        for (const THazard& H : W.FHazards)
            All.push_back({H.Active, H.Active ? H.X : 0, H.Active ? H.Y : 0});
        return All;
    }
    int ActiveHazards() const {
        int Count = 0;
        for (const THazard& H : W.FHazards)
            Count += H.Active;
        return Count;
    }
    // What the world as it stands now looks like, drawn afresh.
    std::vector<std::uint32_t> Drawn() const {
        TPixelCanvas Canvas(PictureWidth, PictureHeight);
        RenderFrame(Canvas, W);
        std::vector<std::uint32_t> Pixels;
        for (int Y = 0; Y < PictureHeight; ++Y)
            for (int X = 0; X < PictureWidth; ++X)
                Pixels.push_back(Canvas.Data()[Y * (Canvas.Stride() / 4) + X]);
        return Pixels;
    }
};

TEST_F(UnseenFrames, TheWorldGoesOnButNothingIsDrawnOrPresented) {
    Play();
    const int Bonus = W.FBonusTimer;
    const double Accum = W.FBonusAccum;
    const std::vector<THazardAt> Before = Hazards();
    const std::uint64_t Drawn = Form.FramesDrawn(), Run = Form.FrameCount();
    Display.Shown.clear();
    Hide();
    // 4.5 s at a hundred frames a second: the bonus loses 100 every 2.2 s of
    // play, so twice (or three times, if a tick was almost due).
    Frames(450, 0.01);
    ASSERT_EQ(W.FState, gsPlaying);
    const int Ticks = Accum + 4.5 >= 3 * 2.2 ? 3 : 2;
    EXPECT_EQ(W.FBonusTimer, Bonus - Ticks * 100);
    EXPECT_GT(ActiveHazards(), 0);
    EXPECT_NE(Hazards(), Before) << "the hazards stood still";
    EXPECT_NEAR(W.FGameTime, 0.01 + 200 * 0.01 + 450 * 0.01, 1e-9);
    EXPECT_EQ(Form.FrameCount() - Run, 450u);
    EXPECT_EQ(Form.FramesDrawn(), Drawn) << "drawn while nobody could see it";
    EXPECT_TRUE(Display.Shown.empty());
    Form.Paint(); // an exposure that came anyway
    EXPECT_TRUE(Display.Shown.empty());
}

TEST_F(UnseenFrames, EachPassYieldsLongerButWithinOneStep) {
    Hide();
    Clock.Sleeps = Clock.SleptMs = 0;
    Frames(10, 0.01);
    ASSERT_EQ(Clock.Sleeps, 10);
    const double Each = Clock.SleptMs / 10.0;
    EXPECT_GE(Each, 5) << "the loop spins while unseen";
    EXPECT_LE(Each, 1000 * TForm1::MaxFrameTime) << "the world would fall behind";
    Display.Seen = true;
    Clock.Sleeps = Clock.SleptMs = 0;
    Frame(0.01);
    EXPECT_EQ(Clock.SleptMs, 1);
}

// Back in sight, by the next frame or by an exposure before it: the world as
// it is now, and the whole of it.
TEST_F(UnseenFrames, TheFirstPictureBackIsTheWorldNowAndGoesOutWhole) {
    Display.KeepPicture = true;
    for (const bool ByPaint : {false, true}) {
        SCOPED_TRACE(ByPaint ? "an exposure first" : "the next frame");
        Play();
        Hide();
        Frames(300, 0.01);
        Display.Shown.clear();
        Display.Seen = true;
        if (ByPaint)
            Form.Paint();
        else
            Frame(0.01);
        ASSERT_EQ(Display.Shown.size(), 1u);
        EXPECT_EQ(Display.Shown[0].ChangedRows, -1) << "only the changes went out";
        EXPECT_TRUE(Display.Picture == Drawn()) << "the picture from before it went out of sight";
        Frame(0.01);
        ASSERT_EQ(Display.Shown.size(), 2u);
        EXPECT_NE(Display.Shown[1].ChangedRows, -1) << "whole again and again";
        W.FState = gsGameOver; // for the next round's game
        Keys.Focus = true;
    }
}

TEST_F(FrameLoop, IdleRunsFramesUntilTheFormIsGone) {
    // Starts as true, so the false read afterwards must have been written by Idle.
    bool Done = true;
    Clock.Advance(0.01);
    Form.Idle(Done);
    EXPECT_FALSE(Done);
    EXPECT_DOUBLE_EQ(W.FGameTime, 0.01);
}

TEST_F(FrameLoop, TheSoundStreamOpensOnceTheFirstPictureIsOut) {
    EXPECT_FALSE(Form.AudioOpen()) << "opened before the window shows anything";
    Frame(0.01);
    ASSERT_EQ(Display.Shown.size(), 1u);
    EXPECT_TRUE(Form.AudioOpen());
}

} // namespace
