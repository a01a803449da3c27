// The fullscreen keys (F11, Alt+Enter) and the game pads as the main window
// takes them: one toggle per press, Alt+Enter never a start, Escape still
// closing; the pad OR-ed with the keys, its Start a start key under the same
// lock, and nothing of it without the focus.
#include "platform/EventLoop.h"
#include "support/FormFixture.h"

#include <gtest/gtest.h>

namespace {

class FullscreenKeys : public TFormFixture {
protected:
    // A key press as the message loop delivers it: the key is down, then its event comes.
    void Tap(std::initializer_list<int> Held, int Key) {
        Keys.Press(Held);
        Form.KeyPress(Key);
    }
    bool Started() const { return W.FState == gsStageIntro && W.FLives == 3; }
};

// The two ways to toggle: the keys held and the key pressed last.
struct TFullscreenKey {
    std::initializer_list<int> Held;
    int Key;
};
const TFullscreenKey FullscreenKeyRows[] = {{{vkF11}, vkF11}, {{vkMenu, vkReturn}, vkReturn}};

TEST_F(FullscreenKeys, EachOfTheTwoKeysTogglesOncePerPress) {
    for (const TFullscreenKey& Row : FullscreenKeyRows) {
        Display.FullscreenCalls.clear();
        Tap(Row.Held, Row.Key);
        Form.KeyPress(Row.Key); // the key's auto-repeat
        Frame(0.01);
        Form.KeyPress(Row.Key);
        EXPECT_EQ(Display.FullscreenCalls, (std::vector<bool>{true})) << "key " << Row.Key;

        Keys.ReleaseAll();
        Frame(0.01);
        Tap(Row.Held, Row.Key);
        EXPECT_EQ(Display.FullscreenCalls, (std::vector<bool>{true, false})) << "key " << Row.Key;
        Keys.ReleaseAll();
        Frame(0.01);
    }
}

// Where the key events come several to a frame (Windows), a release told
// between two frames lets the next press toggle again before any frame; a
// repeat still does not, nor does the release of another key.
TEST_F(FullscreenKeys, PressesBetweenTwoFramesEachToggleOnce) {
    for (const TFullscreenKey& Row : FullscreenKeyRows) {
        Display.FullscreenCalls.clear();
        for (int Press = 0; Press < 3; ++Press) {
            Tap(Row.Held, Row.Key);
            Form.KeyPress(Row.Key); // its auto-repeat
            Keys.ReleaseAll();
            Form.KeyRelease(Row.Key);
        }
        EXPECT_EQ(Display.FullscreenCalls, (std::vector<bool>{true, false, true}))
            << "key " << Row.Key;
        Frame(0.01);
    }

    Display.FullscreenCalls.clear();
    Tap({vkF11}, vkF11);
    Keys.Press({vkSpace});
    Keys.Release({vkSpace});
    Form.KeyRelease(vkSpace);
    Keys.Press({vkReturn});
    Keys.Release({vkReturn});
    Form.KeyRelease(vkReturn);
    Form.KeyPress(vkF11); // F11 still held: a repeat
    EXPECT_EQ(Display.FullscreenCalls, (std::vector<bool>{true}));
}

// The same through the message loop, as the Windows backend queues them:
// each key's event comes with the key state as it was then, and all of them
// before the next frame. Then the window is closed.
class TTypedKeys final : public TEventSource {
public:
    struct TStroke {
        TWindowEvent Event;
        bool Down;
    };
    TFakeKeyboard& Keys;
    std::vector<TStroke> Strokes;
    std::size_t Next = 0;

    explicit TTypedKeys(TFakeKeyboard& AKeys) : Keys(AKeys) {}

    bool PollEvent(TWindowEvent& Event) override {
        if (Next == Strokes.size()) {
            Event = {weClose};
            return true;
        }
        const TStroke& S = Strokes[Next++];
        if (S.Down)
            Keys.Press({S.Event.Key});
        else
            Keys.Release({S.Event.Key});
        Event = S.Event;
        return true;
    }
    void WaitForEvent() override { ADD_FAILURE() << "waited with events pending"; }
};

TEST_F(FullscreenKeys, TwoChordsBetweenFramesThroughTheMessageLoopToggleTwice) {
    for (const TFullscreenKey& Row : FullscreenKeyRows) {
        Display.FullscreenCalls.clear();
        Keys.ReleaseAll();
        TTypedKeys Typed(Keys);
        for (const int Key : Row.Held)
            if (Key != Row.Key) Typed.Strokes.push_back({{weKeyPress, Key}, true});
        for (int Chord = 0; Chord < 2; ++Chord) {
            Typed.Strokes.push_back({{weKeyPress, Row.Key}, true});
            Typed.Strokes.push_back({{weKeyPress, Row.Key}, true}); // its auto-repeat
            Typed.Strokes.push_back({{weKeyRelease, Row.Key}, false});
        }
        TForm1 Window{Clock, Keys, Display};
        RunEventLoop(Typed, Window);
        EXPECT_EQ(Typed.Next, Typed.Strokes.size());
        EXPECT_EQ(Display.FullscreenCalls, (std::vector<bool>{true, false})) << "key " << Row.Key;
    }
}

TEST_F(FullscreenKeys, OtherKeysAndEnterWithoutAltLeaveTheWindowAlone) {
    for (int Key :
         std::initializer_list<int>{vkReturn, vkSpace, vkEscape, vkMenu, vkF1 + 9, vkF1 + 11}) {
        Keys.ReleaseAll();
        Tap({Key}, Key);
    }
    EXPECT_TRUE(Display.FullscreenCalls.empty());
}

TEST_F(FullscreenKeys, AltEnterNeverStartsAGameEvenWhenAltGoesFirst) {
    Tap({vkMenu, vkReturn}, vkReturn);
    Frames(3, 0.01);
    EXPECT_EQ(W.FState, gsAttract);
    Keys.Release({vkMenu}); // Enter still held from the chord
    Frames(3, 0.01);
    EXPECT_EQ(W.FState, gsAttract);
    EXPECT_FALSE(W.FJumpLock);

    Keys.Release({vkReturn});
    Frame(0.01);
    Tap({vkReturn}, vkReturn); // a plain Enter starts, as before
    Frame(0.01);
    EXPECT_TRUE(Started());
}

// The held keys can run ahead of the key events: a frame may see Alt and
// Enter down before the chord's key press has been handled.
TEST_F(FullscreenKeys, AltEnterSeenHeldBeforeItsPressStartsNothing) {
    Keys.Press({vkMenu, vkReturn});
    Frames(3, 0.01);
    EXPECT_EQ(W.FState, gsAttract);
    Form.KeyPress(vkReturn);
    EXPECT_EQ(Display.FullscreenCalls, (std::vector<bool>{true}));
    Keys.ReleaseAll();
    Frame(0.01);
    EXPECT_EQ(W.FState, gsAttract);
}

TEST_F(FullscreenKeys, EscapeStillClosesWhileFullscreen) {
    Tap({vkF11}, vkF11);
    ASSERT_TRUE(Display.IsFullscreen());
    Keys.ReleaseAll();
    Keys.Press({vkEscape});
    Frame(0.01);
    EXPECT_TRUE(Form.Closed());
}

class PadControls : public TFormFixture {
protected:
    struct TFlags {
        bool Left, Right, Up, Down, Jump;
        bool operator==(const TFlags&) const = default;
    };
    TFlags Flags() const { return {W.FKeyLeft, W.FKeyRight, W.FKeyUp, W.FKeyDown, W.FKeyJump}; }
    static TPadState Pad(bool TPadState::*Member) {
        TPadState State;
        State.*Member = true;
        return State;
    }
    bool Started() const { return W.FState == gsStageIntro && W.FLives == 3 && W.FScore == 0; }
};

TEST_F(PadControls, EachFlagIsThePadOrItsKeys) {
    struct TRow {
        TPadState Pad;
        std::initializer_list<int> Held;
        TFlags Expected;
    };
    const TRow Rows[] = {
        {Pad(&TPadState::Left), {}, {true, false, false, false, false}},
        {Pad(&TPadState::Right), {}, {false, true, false, false, false}},
        {Pad(&TPadState::Up), {}, {false, false, true, false, false}},
        {Pad(&TPadState::Down), {}, {false, false, false, true, false}},
        {Pad(&TPadState::Jump), {}, {false, false, false, false, true}},
        {Pad(&TPadState::Start), {}, {false, false, false, false, false}},
        {Pad(&TPadState::Left), {vkRight}, {true, true, false, false, false}},
        {Pad(&TPadState::Left), {'A'}, {true, false, false, false, false}},
        {{}, {vkUp, vkSpace}, {false, false, true, false, true}},
        {{}, {}, {false, false, false, false, false}},
    };
    W.FState = gsPlaying;
    for (const TRow& Row : Rows) {
        Keys.ReleaseAll();
        Keys.Press(Row.Held);
        Keys.Pad = Row.Pad;
        Form.PollInput();
        EXPECT_EQ(Flags(), Row.Expected);
    }
}

TEST_F(PadControls, StartAndJumpStartOneGameAndTheLockHoldsThroughTheIntro) {
    for (bool TPadState::*Button : {&TPadState::Start, &TPadState::Jump}) {
        W.FState = gsGameOver;
        W.FScore = 700;
        W.FJumpLock = false;
        Keys.Pad = Pad(Button);
        Frame(0.01);
        ASSERT_TRUE(Started());
        W.FState = gsGameOver; // over again while still held: no second game
        W.FScore = 700;
        Frames(3, 0.01);
        EXPECT_EQ(W.FScore, 700);
        Keys.Pad = {};
        Frame(0.01);
        EXPECT_FALSE(W.FJumpLock);
    }

    // Jump held from the start through the intro does not jump at once.
    W.FState = gsAttract;
    Keys.Pad = Pad(&TPadState::Jump);
    Frames(100, 0.02);
    ASSERT_EQ(W.FState, gsPlaying);
    EXPECT_TRUE(W.FPOnGround);
    EXPECT_TRUE(W.FJumpLock);
    Keys.Pad = {};
    Frame(0.02);
    Keys.Pad = Pad(&TPadState::Jump);
    Frame(0.02);
    EXPECT_LT(W.FPVY, 0.0) << "pressed again, the player jumps";
}

TEST_F(PadControls, WithoutFocusThePadDoesNothing) {
    Keys.Focus = false;
    Keys.Pad = {true, true, true, true, true, true};
    Frames(3, 0.01);
    EXPECT_EQ(Flags(), (TFlags{false, false, false, false, false}));
    EXPECT_EQ(W.FState, gsAttract);
}

} // namespace
