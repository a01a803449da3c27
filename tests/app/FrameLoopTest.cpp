// The frame: measured and clamped time, the game clock, and the order poll,
// update, draw, present, yield.
#include "support/FormFixture.h"

#include <gtest/gtest.h>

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

TEST_F(FrameLoop, IdleRunsFramesUntilTheFormIsGone) {
    // Starts as true, so the false read afterwards must have been written by Idle.
    bool Done = true;
    Clock.Advance(0.01);
    Form.Idle(Done);
    EXPECT_FALSE(Done);
    EXPECT_DOUBLE_EQ(W.FGameTime, 0.01);
}

TEST_F(FrameLoop, TheFormOpensItsSoundStream) {
    EXPECT_TRUE(Form.AudioOpen());
}

} // namespace
