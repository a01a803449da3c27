// The game pad in the real main window on a real X display (CTest runs this
// under xvfb-run): a pad plugged in on the title screen starts a game with
// Start, its stick walks the player, and pulled out while held it lets go in
// the very next frame. The window has the focus, as a player's would.
#include "app/MainWindow.h"
#include "platform/Clock.h"
#include "platform/sdl/VirtualPad.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PadPlay : public ::testing::Test {
protected:
    PadPlay() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    TPerformanceClock Clock;
    TWindow Window{TForm1::WindowOptions()};
    std::unique_ptr<TForm1> Form;

    // One pass of the message loop: the pending events, then one frame.
    void Pass() {
        TWindowEvent Event;
        while (Window.PollEvent(Event))
            if (Event.Kind == weExpose || Event.Kind == weResize) Form->Paint();
        bool Done = false;
        Form->AppIdle(Done);
    }
    // Passes until Condition holds, for up to Seconds.
    template <typename TCondition>
    bool RunUntil(TCondition Condition, double Seconds) {
        const Uint64 Deadline = SDL_GetTicks64() + static_cast<Uint64>(Seconds * 1000);
        while (SDL_GetTicks64() < Deadline) {
            Pass();
            if (Condition()) return true;
        }
        return false;
    }
    static SDL_Window* GameWindow() {
        for (Uint32 Id = 1; Id < 100; ++Id)
            if (SDL_Window* W = SDL_GetWindowFromID(Id);
                W && std::strcmp(SDL_GetWindowTitle(W), "Gorvald") == 0)
                return W;
        return nullptr;
    }
};

TEST_F(PadPlay, StartBeginsAGameTheStickWalksAndUnpluggingLetsGoAtOnce) {
    ASSERT_TRUE(Window.IsOpen()) << TWindow::LastError();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11") << "needs an X display (xvfb-run)";
    Form = std::make_unique<TForm1>(Clock, Window, Window);
    TWorld& W = Form->World();

    // Shown first, then given the focus (there is no window manager to do it).
    ASSERT_TRUE(
        RunUntil([] { return (SDL_GetWindowFlags(GameWindow()) & SDL_WINDOW_SHOWN) != 0; }, 10));
    ASSERT_TRUE(RunUntil(
        [this] {
            SDL_SetWindowInputFocus(GameWindow());
            return Window.HasFocus();
        },
        10));
    Pass();
    ASSERT_EQ(W.FState, gsAttract);

    TVirtualPad Pad; // plugged in during the title screen
    ASSERT_TRUE(Pad.Plugged()) << SDL_GetError();
    Pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    ASSERT_TRUE(RunUntil([&] { return W.FState == gsStageIntro; }, 5)) << "Start began no game";
    Pad.Button(SDL_CONTROLLER_BUTTON_START, false);
    ASSERT_TRUE(RunUntil([&] { return W.FState == gsPlaying; }, 5));

    // Nothing thrown meanwhile, so nothing ends the walk.
    for (THazard& H : W.FHazards)
        H.Active = false;
    W.FGorvaldThrowTimer = 1e9;
    const double StartX = W.FPX;
    Pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_TRUE(RunUntil([&] { return W.FPX > StartX + 30; }, 5))
        << "the stick did not walk the player right (x " << StartX << " to " << W.FPX << ")";
    EXPECT_TRUE(W.FKeyRight);

    Pad.Unplug();
    Pass();
    EXPECT_FALSE(W.FKeyRight) << "the pad pulled out still holds Right";
}

} // namespace
