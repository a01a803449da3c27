// The rules every backend's window keeps, written once above the backends:
// keys and pads only with the focus, the modifiers of a press latched while
// it is handled, one bounded queue, and the size limit. Run over a backend
// of the test's own.
#include "platform/Window.h"
#include "platform/policy/FakeBackend.h"

#include <gtest/gtest.h>

namespace {

class WindowRules : public ::testing::Test {
protected:
    WindowRules() { NextFakeWindow() = &Native; }
    ~WindowRules() override { NextFakeWindow() = nullptr; }

    TNativeWindow Native;
};

TEST_F(WindowRules, WhatTheSystemDeliversWhileTheWindowOpensIsHandedOut) {
    Native.OnOpen = [](TEventQueue& Queue) { Queue.Push({weResize}); };
    TWindow Window({});
    TWindowEvent Event;
    ASSERT_TRUE(Window.PollEvent(Event));
    EXPECT_EQ(Event.Kind, weResize);
    EXPECT_FALSE(Window.PollEvent(Event));
}

TWindowOptions WithPads() {
    TWindowOptions Options;
    Options.GamePads = true;
    return Options;
}

TEST_F(WindowRules, KeysAndPadsReadNothingWithoutTheFocus) {
    TWindow Window(WithPads());
    Native.Held = {vkLeft, vkMenu};
    Native.Pads.Jump = true;
    Native.OnRead = [](TEventQueue& Queue) { Queue.Push({weKeyPress, vkReturn}, mdAlt); };
    TWindowEvent Event;
    ASSERT_TRUE(Window.PollEvent(Event));
    EXPECT_TRUE(Window.KeyDown(vkLeft));
    EXPECT_TRUE(Window.PadState().Jump);

    Native.Focus = false;
    EXPECT_FALSE(Window.HasFocus());
    EXPECT_FALSE(Window.KeyDown(vkLeft));
    EXPECT_FALSE(Window.KeyDown(vkMenu)) << "not even a latched modifier";
    EXPECT_EQ(Window.PadState(), TPadState{});
}

TEST_F(WindowRules, AWindowThatAskedForNoPadsReadsNone) {
    Native.Pads.Start = true;
    EXPECT_EQ(TWindow({}).PadState(), TPadState{});
    EXPECT_TRUE(TWindow(WithPads()).PadState().Start);
}

// Ctrl+C in the same pass as the key that closes the splash: the end of the
// program must reach the window after it.
TEST_F(WindowRules, AQuitStillQueuedWhenTheWindowClosesGoesBackToTheSystem) {
    const int Before = QuitsKept();
    Native.OnRead = [](TEventQueue& Queue) {
        Queue.Push({weKeyPress, vkReturn});
        Queue.Push({weQuit});
    };
    {
        TWindow Window({});
        TWindowEvent Event;
        ASSERT_TRUE(Window.PollEvent(Event));
        EXPECT_EQ(Event.Kind, weKeyPress); // and the window closes on it
    }
    EXPECT_EQ(QuitsKept(), Before + 1);
    {
        TWindow Window({});
        TWindowEvent Event;
        Native.OnRead = nullptr;
        while (Window.PollEvent(Event)) {
        }
    }
    EXPECT_EQ(QuitsKept(), Before + 1) << "nothing to keep from a window whose queue was empty";
}

TEST_F(WindowRules, TheModifiersOfAPressHoldWhileItIsHandledAndNoLonger) {
    TWindow Window({});
    // Alt+Enter typed and let go before the frame read it: only its press
    // tells that Alt was down.
    Native.OnRead = [](TEventQueue& Queue) {
        Queue.Push({weKeyPress, vkReturn}, mdAlt);
        Queue.Push({weKeyPress, VirtualKeyOf('A')});
    };
    TWindowEvent Event;
    ASSERT_TRUE(Window.PollEvent(Event));
    EXPECT_EQ(Event.Key, vkReturn);
    EXPECT_TRUE(Window.KeyDown(vkMenu));
    EXPECT_FALSE(Window.KeyDown(vkControl));
    EXPECT_FALSE(Window.KeyDown(vkShift));

    ASSERT_TRUE(Window.PollEvent(Event));
    EXPECT_EQ(Event.Key, VirtualKeyOf('A'));
    EXPECT_FALSE(Window.KeyDown(vkMenu)) << "the next press had no Alt";
}

TEST_F(WindowRules, AFloodReachesTheLoopCutToOnePassAndTheSystemIsReadOnlyWhenAllIsHandedOut) {
    TWindow Window({});
    Native.OnRead = [this](TEventQueue& Queue) {
        if (Native.Reads > 1) return;
        for (int I = 0; I < 5000; ++I)
            Queue.Push({weKeyPress, VirtualKeyOf('Q')});
        Queue.Push({weClose});
    };
    TWindowEvent Event;
    int Handed = 0;
    bool Closed = false;
    while (Window.PollEvent(Event)) {
        ++Handed;
        Closed = Closed || Event.Kind == weClose;
        EXPECT_EQ(Native.Reads, 1) << "read again before the queue was empty";
    }
    EXPECT_EQ(Handed, TEventQueue::Capacity);
    EXPECT_TRUE(Closed) << "the close after the flood was lost";
    EXPECT_EQ(Native.Reads, 2);
}

TEST_F(WindowRules, AWindowPastTheSizeLimitIsShrunkAndShowsNothingMeanwhile) {
    TWindow Window({});
    Native.Points = {100000, 600};
    Native.Pixels = {100000, 600};
    Native.OnRead = [](TEventQueue& Queue) { Queue.Push({weResize}); };
    EXPECT_EQ(Window.OutputSize(), TSize{});
    const std::uint32_t Pixel = 0;
    Window.Present(&Pixel, 4, 1, 1, {0, 0, 1, 1}, {});
    EXPECT_EQ(Native.Presents, 0);

    TWindowEvent Event;
    ASSERT_TRUE(Window.PollEvent(Event));
    ASSERT_EQ(Native.SizesAsked.size(), 1u);
    EXPECT_EQ(Native.SizesAsked[0], (TSize{MaxWindowSide, 600}));
    Native.Pixels = {MaxWindowSide, 600};
    EXPECT_EQ(Window.OutputSize(), (TSize{MaxWindowSide, 600}));
    Window.Present(&Pixel, 4, 1, 1, {0, 0, 1, 1}, {});
    EXPECT_EQ(Native.Presents, 1);
    Window.Present(&Pixel, 4, 1, 1, {0, 0, 0, 0}, {});
    EXPECT_EQ(Native.Presents, 1) << "no picture for an empty destination";
}

TEST_F(WindowRules, AWindowThatDidNotOpenAsksItsLoopToStopAndAnswersNothing) {
    NextFakeWindow() = nullptr;
    TWindow Window({});
    EXPECT_FALSE(Window.IsOpen());
    TWindowEvent Event;
    ASSERT_TRUE(Window.PollEvent(Event));
    EXPECT_EQ(Event.Kind, weClose);
    EXPECT_FALSE(Window.HasFocus());
    EXPECT_EQ(Window.OutputSize(), TSize{});
}

} // namespace
