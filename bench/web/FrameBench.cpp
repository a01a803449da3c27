// The cost of one busiest 25 M frame in the browser: UpdateGame, RenderFrame
// and, in the build with the web backend, the copy of the picture into the
// page's canvas (TWindow::Present). The browser's clock is coarse (100 us
// without cross-origin isolation), so each sample times a batch of calls;
// the medians of 15 samples are printed per call. Built twice: FrameBench
// as the game is built (Asyncify, the backend), FrameBenchPlain without
// either, so the difference is what Asyncify costs. Driven by bench.mjs.
#include "presentation/PixelCanvas.h"
#include "render/Scene.h"
#include "rules/Game.h"
#include "sound/Synth.h"
#include "support/Busiest25M.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <emscripten.h>
#include <vector>

#if GORVALD_BENCH_PRESENT
#include "app/Presentation.h"
#include "platform/Window.h"
#include "support/BusyPlay.h"
#endif

namespace {

constexpr double Dt = 1.0 / 60;
constexpr int Samples = 15;

template <class TBody>
double MedianMicroseconds(int Batch, TBody Body) {
    std::vector<double> Times;
    for (int S = 0; S < Samples; ++S) {
        const double Start = emscripten_get_now();
        for (int I = 0; I < Batch; ++I)
            Body();
        Times.push_back((emscripten_get_now() - Start) * 1000.0 / Batch);
    }
    std::nth_element(Times.begin(), Times.begin() + Samples / 2, Times.end());
    return Times[Samples / 2];
}

} // namespace

int main() {
    TWorld Ready;
    TSynth Synth;
    {
        TGame Setup(Ready, Synth);
        PrepareBusiestUpdate(Ready, Setup, Dt);
    }
    TWorld World = Ready;
    TGame Game(World, Synth);
    const double CopyAndUpdate = MedianMicroseconds(400, [&] {
        World = Ready;
        Game.UpdateGame(Dt);
    });
    const double CopyOnly = MedianMicroseconds(400, [&] {
        World = Ready;
        __asm__ volatile("" : : "r"(&World) : "memory"); // the copy must happen
    });
    std::printf("UpdateGame busiest 25 M: %.2f us (copy of the world %.2f us taken off)\n",
                CopyAndUpdate - CopyOnly, CopyOnly);

    TWorld Frame;
    DressBusiestFrame(Frame);
    TPixelCanvas Canvas;
    RenderFrame(Canvas, Frame);
    const double Render = MedianMicroseconds(20, [&] { RenderFrame(Canvas, Frame); });
    std::printf("RenderFrame busiest 25 M: %.1f us\n", Render);

#if GORVALD_BENCH_PRESENT
    TWindowOptions Options;
    Options.Resizable = true;
    TWindow Window(Options);
    const TSize Size = Window.OutputSize();
    const TRect Dest = LetterboxRect(Size.Width, Size.Height).value_or(TRect{});
    const double Present = MedianMicroseconds(20, [&] {
        Window.Present(Canvas.Data(), Canvas.Stride(), Canvas.Width(), Canvas.Height(), Dest, {});
    });
    std::printf("Present into a %d x %d canvas: %.1f us\n", Size.Width, Size.Height, Present);

    // Whole frames of busy play, one to each animation frame of the page, as
    // the game runs them: the whole picture shown each time, then only what
    // changed. The page's phase tells bench.mjs which it is measuring.
    TBusyPlay Play;
    TPixelCanvas PlayCanvas;
    for (const bool Whole : {true, false, true, false}) {
        const char* const Name = Whole ? "whole" : "changes";
        EM_ASM({ document.body.dataset.phase = UTF8ToString($0); }, Name);
        constexpr int Frames = 150;
        double Update = 0, Draw = 0, Show = 0;
        for (int F = 0; F < Frames; ++F) {
            const double T0 = emscripten_get_now();
            Play.Update();
            const double T1 = emscripten_get_now();
            Play.Draw(PlayCanvas);
            const double T2 = emscripten_get_now();
            Window.Present(PlayCanvas.Data(), PlayCanvas.Stride(), PlayCanvas.Width(),
                           PlayCanvas.Height(), Dest,
                           Whole ? TPictureChanges{} : PlayCanvas.Changes());
            PlayCanvas.ForgetChanges();
            const double T3 = emscripten_get_now();
            Update += T1 - T0;
            Draw += T2 - T1;
            Show += T3 - T2;
            Window.WaitForEvent(); // till the next animation frame
        }
        EM_ASM({ document.body.dataset.phase = ""; });
        std::printf(
            "Busy play, %s picture shown: a frame %.0f us (update %.0f, draw %.0f, show %.0f)\n",
            Name, (Update + Draw + Show) * 1000 / Frames, Update * 1000 / Frames,
            Draw * 1000 / Frames, Show * 1000 / Frames);
    }
#endif
    return 0;
}
