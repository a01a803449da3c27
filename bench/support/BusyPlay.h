// Frames of busy play, for measuring whole frames (update, draw, show) the
// same way in the browser and on the desktop: the busiest update's world run
// on frame by frame at 60 frames a second, started again from it every two
// seconds so it stays busy.
#pragma once

#include "presentation/Canvas.h"
#include "render/Scene.h"
#include "rules/Game.h"
#include "sound/Synth.h"
#include "support/Busiest25M.h"
#include "world/World.h"

class TBusyPlay {
public:
    static constexpr double Dt = 1.0 / 60;
    static constexpr int RestartFrames = 120;

    TBusyPlay() {
        TGame Setup(FReady, FSynth);
        PrepareBusiestUpdate(FReady, Setup, Dt);
        FWorld = FReady;
    }

    void Update() {
        if (++FFrame % RestartFrames == 0) FWorld = FReady;
        FGame.UpdateGame(Dt);
    }
    void Draw(TCanvas& Canvas) const { RenderFrame(Canvas, FWorld); }

private:
    TSynth FSynth;
    TWorld FReady, FWorld;
    TGame FGame{FWorld, FSynth};
    int FFrame = 0;
};
