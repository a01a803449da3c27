// A world, a synthesiser and the rules wired together as the program wires
// them, with helpers that drive frames the way the frame loop does: advance the
// game clock, hand the rules the keys (which may start a game), then UpdateGame.
#pragma once

#include "rules/Game.h"
#include "sound/Synth.h"
#include "world/World.h"

#include <gtest/gtest.h>

class TGameFixture : public ::testing::Test {
protected:
    TWorld World;
    TSynth Synth;
    TGame Game{World, Synth};

    // Builds stage StageIdx of the current loop and starts play on it, as the
    // end of a stage intro does.
    void PlayStage(int StageIdx) {
        World.FStageIdx = StageIdx;
        World.BuildStage(StageIdx);
        World.FState = gsPlaying;
    }

    // Leaves the stage without hazards and stops the ape's throws, for tests
    // about something else.
    void RemoveHazards() {
        for (THazard& H : World.FHazards)
            H.Active = false;
        World.FGorvaldThrowTimer = 1e9;
    }

    // Puts the player standing still at its foot point (X, Y).
    void StandAt(double X, double Y) {
        World.FPX = X;
        World.FPY = Y;
        World.FPVX = 0;
        World.FPVY = 0;
        World.FPOnGround = true;
        World.FPClimbing = false;
    }

    // One frame: clock, keys, then the rules.
    void Frame(double Dt, const TControls& Keys = {}) {
        World.FGameTime += Dt;
        Game.TakeControls(Keys);
        Game.UpdateGame(Dt);
    }

    void Run(int Frames, double Dt, const TControls& Keys = {}) {
        for (int I = 0; I < Frames; ++I)
            Frame(Dt, Keys);
    }

    // Runs frames until Done() holds or MaxFrames have run; returns the number
    // of frames run, or -1 if Done() never held.
    template <class TDone>
    int RunUntil(TDone Done, int MaxFrames, double Dt, const TControls& Keys = {}) {
        for (int I = 0; I < MaxFrames; ++I) {
            if (Done()) return I;
            Frame(Dt, Keys);
        }
        return Done() ? MaxFrames : -1;
    }
};
