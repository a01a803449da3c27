// The XInput pads as the game reads them, through a stand-in for
// XInputGetState: a stick counts only past half its travel (16384 of 32768
// each way), XInput's up is positive, the d-pad and the buttons map to the
// game's controls, several pads are OR-ed, an empty slot is asked again only
// after a second.
#include "platform/win32/Pads.h"

#include <gtest/gtest.h>

namespace {

// What the stand-in reports, slot by slot; a slot without a pad answers
// ERROR_DEVICE_NOT_CONNECTED. XInputGetState has no context argument, so the
// pads the test plays are the file's.
struct TFakeSlot {
    bool Connected = false;
    XINPUT_GAMEPAD Pad{};
    int Asked = 0;
};
TFakeSlot FakeSlots[XUSER_MAX_COUNT];

DWORD WINAPI FakeGetState(DWORD Slot, XINPUT_STATE* State) {
    if (Slot >= XUSER_MAX_COUNT) return ERROR_BAD_ARGUMENTS;
    TFakeSlot& S = FakeSlots[Slot];
    ++S.Asked;
    if (!S.Connected) return ERROR_DEVICE_NOT_CONNECTED;
    *State = {};
    State->Gamepad = S.Pad;
    return ERROR_SUCCESS;
}

class Win32Pads : public testing::Test {
protected:
    void SetUp() override {
        for (TFakeSlot& S : FakeSlots)
            S = {};
    }
};

TPadState Expect(bool Left, bool Right, bool Up, bool Down, bool Jump = false, bool Start = false) {
    TPadState P;
    P.Left = Left;
    P.Right = Right;
    P.Up = Up;
    P.Down = Down;
    P.Jump = Jump;
    P.Start = Start;
    return P;
}

struct TPadCase {
    const char* What;
    SHORT LX, LY;
    WORD Buttons;
    TPadState Expected;
};

const TPadCase PadCases[] = {
    {"centred", 0, 0, 0, Expect(false, false, false, false)},
    {"resting a little off centre", -3000, 2500, 0, Expect(false, false, false, false)},
    {"within half-way each way", -16000, 16000, 0, Expect(false, false, false, false)},
    {"exactly half-way left and down", -16384, -16384, 0, Expect(false, false, false, false)},
    {"exactly half-way right and up", 16384, 16384, 0, Expect(false, false, false, false)},
    {"just past half-way left", -16385, 0, 0, Expect(true, false, false, false)},
    {"just past half-way right", 16385, 0, 0, Expect(false, true, false, false)},
    {"just past half-way up", 0, 16385, 0, Expect(false, false, true, false)},
    {"just past half-way down", 0, -16385, 0, Expect(false, false, false, true)},
    {"full left", -32768, 0, 0, Expect(true, false, false, false)},
    {"full right and down", 32767, -32768, 0, Expect(false, true, false, true)},
    {"full up and left", -32768, 32767, 0, Expect(true, false, true, false)},
    {"d-pad left", 0, 0, XINPUT_GAMEPAD_DPAD_LEFT, Expect(true, false, false, false)},
    {"d-pad right", 0, 0, XINPUT_GAMEPAD_DPAD_RIGHT, Expect(false, true, false, false)},
    {"d-pad up", 0, 0, XINPUT_GAMEPAD_DPAD_UP, Expect(false, false, true, false)},
    {"d-pad down", 0, 0, XINPUT_GAMEPAD_DPAD_DOWN, Expect(false, false, false, true)},
    {"A", 0, 0, XINPUT_GAMEPAD_A, Expect(false, false, false, false, true)},
    {"B", 0, 0, XINPUT_GAMEPAD_B, Expect(false, false, false, false, true)},
    {"Start", 0, 0, XINPUT_GAMEPAD_START, Expect(false, false, false, false, false, true)},
    {"X, Y, Back and the shoulders", 0, 0,
     XINPUT_GAMEPAD_X | XINPUT_GAMEPAD_Y | XINPUT_GAMEPAD_BACK | XINPUT_GAMEPAD_LEFT_SHOULDER |
         XINPUT_GAMEPAD_RIGHT_SHOULDER,
     Expect(false, false, false, false)},
    {"d-pad right against the stick held left", -32768, 0, XINPUT_GAMEPAD_DPAD_RIGHT,
     Expect(true, true, false, false)},
};

TEST_F(Win32Pads, MapsTheStickAndButtonsOfOnePad) {
    for (const TPadCase& Case : PadCases) {
        SCOPED_TRACE(Case.What);
        for (TFakeSlot& S : FakeSlots)
            S = {};
        FakeSlots[1].Connected = true;
        FakeSlots[1].Pad.sThumbLX = Case.LX;
        FakeSlots[1].Pad.sThumbLY = Case.LY;
        FakeSlots[1].Pad.wButtons = Case.Buttons;
        const TXInputPads Pads(&FakeGetState);
        EXPECT_EQ(Pads.State(0), Case.Expected);
        EXPECT_EQ(FakeSlots[1].Asked, 1);
    }
}

TEST_F(Win32Pads, TheRightStickAndTheTriggersMoveNothing) {
    FakeSlots[2].Connected = true;
    FakeSlots[2].Pad.sThumbRX = -32768;
    FakeSlots[2].Pad.sThumbRY = 32767;
    FakeSlots[2].Pad.bLeftTrigger = FakeSlots[2].Pad.bRightTrigger = 255;
    const TXInputPads Pads(&FakeGetState);
    EXPECT_EQ(Pads.State(0), TPadState{});
}

TEST_F(Win32Pads, OrsEveryPadAndAsksAnEmptySlotAgainOnlyAfterASecond) {
    FakeSlots[0].Connected = true;
    FakeSlots[0].Pad.sThumbLX = -20000;
    FakeSlots[3].Connected = true;
    FakeSlots[3].Pad.wButtons = XINPUT_GAMEPAD_A;
    const TXInputPads Pads(&FakeGetState);
    EXPECT_EQ(Pads.State(5000), Expect(true, false, false, false, true));
    EXPECT_EQ(FakeSlots[1].Asked, 1);

    // Slot 1 has no pad: not asked while its second runs, then asked again.
    EXPECT_EQ(Pads.State(5000 + TXInputPads::RetryMs - 1), Expect(true, false, false, false, true));
    EXPECT_EQ(FakeSlots[1].Asked, 1);
    EXPECT_EQ(FakeSlots[0].Asked, 2) << "a plugged-in pad is read every time";
    FakeSlots[1].Connected = true; // plugged in meanwhile
    FakeSlots[1].Pad.wButtons = XINPUT_GAMEPAD_DPAD_UP;
    EXPECT_EQ(Pads.State(5000 + TXInputPads::RetryMs), Expect(true, false, true, false, true));
    EXPECT_EQ(FakeSlots[1].Asked, 2);

    // Pulled out: nothing held from it, and its slot rests again.
    FakeSlots[0].Connected = false;
    EXPECT_EQ(Pads.State(7000), Expect(false, false, true, false, true));
    EXPECT_EQ(Pads.State(7001), Expect(false, false, true, false, true));
    EXPECT_EQ(FakeSlots[0].Asked, 4);
}

TEST_F(Win32Pads, NoXInputMeansNoPads) {
    const TXInputPads Pads(nullptr);
    EXPECT_EQ(Pads.State(0), TPadState{});
}

} // namespace
