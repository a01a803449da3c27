// Renders one frame of the game to a PNG, with no window, through the game's
// own RenderFrame: a stage as it is built (0 to 3 for 25 M to 100 M, the
// player on the ground with three lives) or the title screen, at a chosen game
// time, which sets every animation and blink. The README's pictures come
// from here.
//
//   render_stage STAGE|title TIME OUT.png
#include "platform/Picture.h"
#include "presentation/PixelCanvas.h"
#include "render/Scene.h"
#include "world/World.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
int Usage() {
    std::fputs("usage: render_stage STAGE|title TIME OUT.png\n"
               "  STAGE  0, 1, 2 or 3 (25 M, 50 M, 75 M, 100 M), or title\n"
               "  TIME   game time in seconds (0 or more); the title screen starts at 1.4\n",
               stderr);
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Usage();

    char* End = nullptr;
    const double Time = std::strtod(argv[2], &End);
    if (End == argv[2] || *End != '\0' || !std::isfinite(Time) || Time < 0) return Usage();

    TWorld World;
    if (std::strcmp(argv[1], "title") == 0) {
        World.FState = gsAttract;
    } else {
        const long Stage = std::strtol(argv[1], &End, 10);
        if (End == argv[1] || *End != '\0' || Stage < 0 || Stage >= StageCount) return Usage();
        World.FStageIdx = static_cast<int>(Stage);
        World.FLives = 3;
        World.BuildStage(World.FStageIdx);
        World.FState = gsPlaying;
    }
    World.FGameTime = Time;

    TPixelCanvas Canvas(PictureWidth, PictureHeight);
    RenderFrame(Canvas, World);
    const TPicture Picture =
        TPicture::FromPixels(Canvas.Data(), Canvas.Stride(), Canvas.Width(), Canvas.Height());
    if (!Picture.WritePng(argv[3])) {
        std::fprintf(stderr, "render_stage: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
