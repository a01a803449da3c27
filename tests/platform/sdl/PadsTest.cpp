// The game pads on SDL's virtual joysticks: the buttons and stick of each
// control, pads plugged in before and during play, several pads together, a
// pad pulled out while held, and the window's focus rule.
#include "platform/sdl/Pads.h"

#include "platform/Window.h"
#include "platform/sdl/VirtualPad.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace {

class Pads : public ::testing::Test {
protected:
    // Held for the whole test, so the virtual pads outlive any TPads.
    Pads() { SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER); }
    ~Pads() override { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }

    // What the window's event polling does: pump, then hand over the events.
    static void Pump(TPads& P) {
        SDL_Event Event;
        while (SDL_PollEvent(&Event))
            P.Handle(Event);
    }
};

TPadState Only(bool TPadState::*Member) {
    TPadState State;
    State.*Member = true;
    return State;
}

TEST_F(Pads, EachButtonAndTheStickPastHalfWayGiveTheirControl) {
    TPads P;
    TVirtualPad Pad;
    ASSERT_TRUE(Pad.Plugged()) << SDL_GetError();
    Pump(P);

    struct TButtonRow {
        SDL_GameControllerButton Button;
        TPadState Expected;
    };
    const TButtonRow Buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Only(&TPadState::Left)},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Only(&TPadState::Right)},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Only(&TPadState::Up)},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Only(&TPadState::Down)},
        {SDL_CONTROLLER_BUTTON_A, Only(&TPadState::Jump)}, // south
        {SDL_CONTROLLER_BUTTON_B, Only(&TPadState::Jump)}, // east
        {SDL_CONTROLLER_BUTTON_START, Only(&TPadState::Start)},
        {SDL_CONTROLLER_BUTTON_X, {}},
        {SDL_CONTROLLER_BUTTON_Y, {}},
        {SDL_CONTROLLER_BUTTON_BACK, {}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {}},
    };
    for (const TButtonRow& Row : Buttons) {
        Pad.Button(Row.Button, true);
        Pump(P);
        EXPECT_EQ(P.State(), Row.Expected) << "button " << Row.Button;
        Pad.Button(Row.Button, false);
        Pump(P);
        EXPECT_EQ(P.State(), TPadState{}) << "button " << Row.Button << " let go";
    }

    // Half of the stick's travel is 16384; only past it is a direction.
    struct TAxisRow {
        SDL_GameControllerAxis Axis;
        Sint16 Value;
        TPadState Expected;
    };
    const TAxisRow Axes[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -16385, Only(&TPadState::Left)},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, Only(&TPadState::Left)},
        {SDL_CONTROLLER_AXIS_LEFTX, -16384, {}},
        {SDL_CONTROLLER_AXIS_LEFTX, 16384, {}},
        {SDL_CONTROLLER_AXIS_LEFTX, 16385, Only(&TPadState::Right)},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, Only(&TPadState::Right)},
        {SDL_CONTROLLER_AXIS_LEFTY, -16385, Only(&TPadState::Up)}, // up is negative
        {SDL_CONTROLLER_AXIS_LEFTY, 16385, Only(&TPadState::Down)},
        {SDL_CONTROLLER_AXIS_LEFTY, 9000, {}},
        {SDL_CONTROLLER_AXIS_RIGHTX, -32768, {}}, // the right stick does nothing
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, {}},
    };
    for (const TAxisRow& Row : Axes) {
        Pad.Axis(Row.Axis, Row.Value);
        Pump(P);
        EXPECT_EQ(P.State(), Row.Expected) << "axis " << Row.Axis << " at " << Row.Value;
        Pad.Axis(Row.Axis, 0);
        Pump(P);
    }
}

TEST_F(Pads, APadPluggedBeforeOrDuringPlayIsReadAndSeveralAreOredTogether) {
    TVirtualPad Before;
    ASSERT_TRUE(Before.Plugged()) << SDL_GetError();
    Before.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    TPads P; // finds the pad already there, even with its plug event gone
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Pump(P);
    EXPECT_EQ(P.State(), Only(&TPadState::Left));

    TVirtualPad During;
    ASSERT_TRUE(During.Plugged()) << SDL_GetError();
    During.Button(SDL_CONTROLLER_BUTTON_A, true);
    Pump(P);
    TPadState Both = Only(&TPadState::Left);
    Both.Jump = true;
    EXPECT_EQ(P.State(), Both);
}

TEST_F(Pads, APadPulledOutWhileHeldLetsGoAtOnce) {
    TPads P;
    TVirtualPad Pad;
    ASSERT_TRUE(Pad.Plugged()) << SDL_GetError();
    Pump(P);
    Pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    Pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Pump(P);
    ASSERT_TRUE(P.State().Jump && P.State().Right);

    Pad.Unplug();
    EXPECT_EQ(P.State(), TPadState{}) << "before its unplug event is handled";
    Pump(P);
    EXPECT_EQ(P.State(), TPadState{});

    TVirtualPad Again; // and a pad plugged in later still counts
    ASSERT_TRUE(Again.Plugged());
    Again.Button(SDL_CONTROLLER_BUTTON_START, true);
    Pump(P);
    EXPECT_EQ(P.State(), Only(&TPadState::Start));
}

TEST_F(Pads, NoPadReadsAsNothingHeld) {
    TPads P;
    Pump(P);
    EXPECT_EQ(P.State(), TPadState{});
}

TEST_F(Pads, TheWindowReadsNothingWithoutTheFocusOrWithoutAskingForPads) {
    setenv("SDL_VIDEODRIVER", "dummy", 1); // its windows never have the focus
    TVirtualPad Pad;
    ASSERT_TRUE(Pad.Plugged()) << SDL_GetError();
    Pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    Pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);

    for (bool AskForPads : {true, false}) {
        TWindowOptions Options;
        Options.Width = 320;
        Options.Height = 240;
        Options.GamePads = AskForPads;
        TWindow Window(Options);
        ASSERT_TRUE(Window.IsOpen()) << TWindow::LastError();
        TWindowEvent Event;
        while (Window.PollEvent(Event)) {
        }
        ASSERT_FALSE(Window.HasFocus());
        EXPECT_EQ(Window.PadState(), TPadState{}) << "pads asked for: " << AskForPads;
    }

    // The same pad read straight, as a focused window reads it.
    TPads P;
    Pump(P);
    EXPECT_TRUE(P.State().Jump && P.State().Up);
}

} // namespace
