// Keyboard polling: the five flags, focus, Escape, starting a game and the
// edge lock of the jump keys.
#include "support/FormFixture.h"

#include <gtest/gtest.h>

namespace {

class KeyPolling : public TFormFixture {
protected:
    // Comparing all five flags at once also catches a key that sets a flag it should not.
    struct TFlags {
        bool Left, Right, Up, Down, Jump;
        bool operator==(const TFlags&) const = default;
    };
    TFlags Flags() const { return {W.FKeyLeft, W.FKeyRight, W.FKeyUp, W.FKeyDown, W.FKeyJump}; }

    // A game was started: StartGame leaves a fresh intro behind.
    bool Started() const { return W.FState == gsStageIntro && W.FLives == 3 && W.FScore == 0; }
};

TEST_F(KeyPolling, EachFlagFollowsEitherOfItsTwoKeys) {
    struct TRow {
        int Key;
        TFlags Expected;
    };
    const TRow Rows[] = {
        {vkLeft, {true, false, false, false, false}},
        {'A', {true, false, false, false, false}},
        {vkRight, {false, true, false, false, false}},
        {'D', {false, true, false, false, false}},
        {vkUp, {false, false, true, false, false}},
        {'W', {false, false, true, false, false}},
        {vkDown, {false, false, false, true, false}},
        {'S', {false, false, false, true, false}},
        {vkSpace, {false, false, false, false, true}},
        {vkControl, {false, false, false, false, true}},
        {vkReturn, {false, false, false, false, false}},
        {'X', {false, false, false, false, false}},
    };
    // In play no key starts a game, so Space and Enter are judged by their flags alone.
    W.FState = gsPlaying;
    for (const TRow& Row : Rows) {
        Keys.ReleaseAll();
        Keys.Press({Row.Key});
        Form.PollInput();
        EXPECT_EQ(Flags(), Row.Expected) << "key " << Row.Key;
    }
}

TEST_F(KeyPolling, AnArrowAndItsLetterActAsOneAndOppositesBothCount) {
    W.FState = gsPlaying;
    Keys.Press({vkLeft, 'A'});
    Form.PollInput();
    EXPECT_TRUE(W.FKeyLeft);
    Keys.Release({vkLeft});
    Form.PollInput();
    EXPECT_TRUE(W.FKeyLeft) << "A alone still holds it";
    Keys.Release({'A'});
    Form.PollInput();
    EXPECT_FALSE(W.FKeyLeft);

    // Neither direction cancels the other in the poll; both flags reach the world.
    Keys.Press({vkLeft, 'D'});
    Form.PollInput();
    EXPECT_TRUE(W.FKeyLeft && W.FKeyRight);
}

TEST_F(KeyPolling, WithoutFocusTheFlagsReadFalseAndNoKeyActs) {
    // Every flag starts as true, so reading false proves that the poll cleared it and did not
    // merely skip it.
    W.FKeyLeft = W.FKeyRight = W.FKeyUp = W.FKeyDown = W.FKeyJump = true;
    W.FJumpLock = true;
    Keys.Focus = false;
    Keys.Press({vkEscape, vkReturn, vkSpace, vkControl, vkLeft, 'D'});
    Form.PollInput();
    EXPECT_EQ(Flags(), (TFlags{false, false, false, false, false}));
    EXPECT_TRUE(W.FJumpLock);
    EXPECT_FALSE(Form.Closed());
    EXPECT_EQ(W.FState, gsAttract);

    // In the first pass the closed lock alone would have stopped a start. With it open, the held
    // Enter and Space are kept from starting a game by the missing focus only.
    W.FJumpLock = false;
    Form.PollInput();
    EXPECT_EQ(W.FState, gsAttract) << "no game starts without focus";
    EXPECT_FALSE(W.FJumpLock);
}

TEST_F(KeyPolling, EscapeClosesAndLeavesTheFlagsAlone) {
    W.FState = gsPlaying;
    // FKeyUp is true with Up not held, and Left is held with its flag false. Both stay as they are
    // only if the poll returns on Escape before it writes the flags.
    W.FKeyUp = true;
    W.FJumpLock = true;
    Keys.Press({vkEscape, vkLeft});
    Form.PollInput();
    EXPECT_TRUE(Form.Closed());
    EXPECT_EQ(Flags(), (TFlags{false, false, true, false, false}));
    EXPECT_TRUE(W.FJumpLock);
}

TEST_F(KeyPolling, StartKeysAndTheJumpLockByState) {
    // One poll: the state and the lock before it, the keys held during it, then the lock after it
    // and whether a game began.
    struct TRow {
        TGorvaldGameState State;
        std::initializer_list<int> Held;
        bool LockBefore;
        bool LockAfter;
        bool Starts;
    };
    const TRow Rows[] = {
        // Waiting for a start: every start key starts once, and the lock only
        // clears when no start key at all is down.
        {gsAttract, {vkReturn}, false, true, true},
        {gsAttract, {vkSpace}, false, true, true},
        {gsGameOver, {vkControl}, false, true, true},
        {gsAttract, {vkReturn}, true, true, false},
        {gsGameOver, {vkSpace}, true, true, false},
        {gsAttract, {vkLeft}, true, false, false},
        {gsGameOver, {}, true, false, false},
        // Elsewhere only the jump keys hold it; Enter does nothing.
        {gsStageIntro, {vkReturn}, true, false, false},
        {gsPlaying, {vkReturn}, true, false, false},
        {gsStageClear, {}, true, false, false},
        {gsPlaying, {vkControl}, true, true, false},
        {gsStageIntro, {vkSpace}, false, false, false},
    };
    for (const TRow& Row : Rows) {
        W.FState = Row.State;
        // One life and 900 points cannot be left by StartGame. Without them the rows that begin in
        // gsStageIntro would look like a started game, as their state already matches.
        W.FLives = 1;
        W.FScore = 900;
        W.FJumpLock = Row.LockBefore;
        Keys.ReleaseAll();
        Keys.Press(Row.Held);
        Form.PollInput();
        EXPECT_EQ(W.FJumpLock, Row.LockAfter) << "state " << int(Row.State);
        EXPECT_EQ(Started(), Row.Starts) << "state " << int(Row.State);
    }
}

TEST_F(KeyPolling, OnePressStartsOneGame) {
    Keys.Press({vkReturn});
    Frames(10, 0.01);
    ASSERT_EQ(W.FState, gsStageIntro);
    // Started in the first frame and never again: the intro has run 0.1 s.
    EXPECT_NEAR(W.FStateTimer, 1.6, 1e-9);
}

TEST_F(KeyPolling, HoldingSpaceInGameOverStartsASingleGame) {
    W.FState = gsGameOver;
    W.FScore = 4200;
    Keys.Press({vkSpace});
    Frame(0.01);
    ASSERT_TRUE(Started());

    // The game ends while Space is still down: it does not start another.
    W.FState = gsGameOver;
    // A restart would set the score to 0, so the 300 still being there shows that none of the five
    // frames began a game.
    W.FScore = 300;
    Frames(5, 0.01);
    EXPECT_EQ(W.FState, gsGameOver);
    EXPECT_EQ(W.FScore, 300);

    // The lock opens only in a poll that sees the key up. Without a frame between release and
    // press the new press would look like the old one still held.
    Keys.Release({vkSpace});
    Frame(0.01);
    Keys.Press({vkSpace});
    Frame(0.01);
    EXPECT_TRUE(Started()) << "a new press starts a new game";
}

TEST_F(KeyPolling, AStartKeyHeldThroughTheIntroDoesNotJump) {
    Keys.Press({vkSpace});
    // The press in the first frame starts the game and closes the lock. The lock has to outlast
    // the change from intro to play, or the held Space would count as a fresh jump there.
    Frames(100, 0.02); // 2 s: the 1.7 s intro, then play with Space still down
    ASSERT_EQ(W.FState, gsPlaying);
    ASSERT_TRUE(W.FPAlive);
    EXPECT_TRUE(W.FPOnGround);
    EXPECT_EQ(W.FPVY, 0.0);
    EXPECT_TRUE(W.FJumpLock);

    Keys.Release({vkSpace});
    // This frame sees no jump key and opens the lock, which the press in the next frame needs.
    Frame(0.02);
    EXPECT_FALSE(W.FJumpLock);
    Keys.Press({vkSpace});
    Frame(0.02);
    // Upward speed is negative, so a value below zero means that the jump has begun.
    EXPECT_LT(W.FPVY, 0.0) << "pressed again, the player jumps";
    EXPECT_FALSE(W.FPOnGround);
}

} // namespace
