// The real window on SDL's dummy video driver (no display needed), and a
// window system that cannot start.
#include "platform/Window.h"

#include "platform/EventLoop.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

TWindowOptions Options(int Width, int Height) {
    TWindowOptions O;
    O.Title = "Gorvald";
    O.Width = Width;
    O.Height = Height;
    O.Resizable = true;
    return O;
}

TEST(Window, OpensWithItsClientSizeAndTakesPicturesOfAnySize) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    TWindow Window(Options(1024, 768));
    ASSERT_TRUE(Window.IsOpen()) << TWindow::LastError();
    EXPECT_EQ(Window.OutputSize(), (TSize{1024, 768}));

    std::vector<std::uint32_t> Picture(1024 * 768, 0x00FF8000);
    Window.Present(Picture.data(), 4096, 1024, 768, {0, 32, 1280, 992});
    // A picture of another size remakes the texture; a null one is ignored.
    Window.Present(Picture.data(), 4 * 320, 320, 200, {0, 0, 1024, 640});
    Window.Present(nullptr, 0, 1024, 768, {0, 0, 1024, 768});
    Window.SetIcon(Picture.data(), 64, 64, 4 * 64);

    TWindowEvent Event;
    while (Window.PollEvent(Event))
        EXPECT_NE(Event.Kind, weClose) << "nobody asked it to close";
    EXPECT_FALSE(Window.KeyDown(vkEscape));
}

TEST(Window, AWindowSystemThatCannotStartGivesAClosedHarmlessWindow) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    TWindow Window(Options(1024, 768));
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_FALSE(Window.IsOpen());
    EXPECT_EQ(Window.OutputSize(), (TSize{0, 0}));
    EXPECT_FALSE(Window.HasFocus());
    EXPECT_FALSE(Window.KeyDown(vkSpace));
    const std::uint32_t Pixel = 0;
    Window.Present(&Pixel, 4, 1, 1, {0, 0, 1, 1});

    // A loop over it ends at once instead of waiting for ever.
    struct : TWindowHandler {
        bool Closing = false;
        void CloseRequest() override { Closing = true; }
        bool Closed() const override { return Closing; }
    } Handler;
    RunEventLoop(Window, Handler);
    EXPECT_TRUE(Handler.Closed());
}

} // namespace
