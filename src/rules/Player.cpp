// The player's movement: walking, jumping, gravity and landing, conveyor
// belts, ladders, the play area's limits and the footstep rhythm.
#include "rules/Game.h"
#include "sound/Synth.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double WalkSpeed = 135;
constexpr double ClimbSpeed = 105;
constexpr double JumpSpeed = 285;
constexpr double Gravity = 720;
constexpr double BeltPush = 55;
constexpr double FallOutY = 748;
constexpr double SurfaceReach = 14;

// Getting on needs a closer aim than staying on, so the player does not
// flicker on and off at the edge of a ladder.
constexpr double LadderCatch = 12;
constexpr double LadderHold = 14;
constexpr double MountAboveBottom = 6; // Up works from a little below the foot
constexpr double MountBelowTop = 8;    // ...and no longer near the top
constexpr double MountDownReach = 10;  // Down works near the top
constexpr double MountDownStep = 6;    // and steps onto the rungs at once
constexpr double HoldMargin = 4;       // beyond either end the climb ends

constexpr double WalkAnimRate = 9;
constexpr double ClimbAnimRate = 8;
constexpr double WalkAnimMinSpeed = 10;

} // namespace

bool TGame::MovePlayer(double Dt) {
    if (FWorld.FPClimbing) {
        Climb(Dt);
        return true;
    }
    if (GetOnLadder()) return true; // climbing starts next frame
    Walk();
    FallAndLand(Dt);
    if (FWorld.FPY > FallOutY) {
        KillPlayer();
        return false;
    }
    SoundFootsteps(Dt);
    return true;
}

void TGame::Climb(double Dt) {
    FWorld.FPVX = 0;
    FWorld.FPVY = 0;
    if (FWorld.FKeyUp) FWorld.FPY -= ClimbSpeed * Dt;
    if (FWorld.FKeyDown) FWorld.FPY += ClimbSpeed * Dt;
    FWorld.FWalkAnim += ClimbAnimRate * Dt;

    for (const TLadder& L : FWorld.FLadders) {
        if (L.Active && std::abs(FWorld.FPX - L.X) < LadderHold &&
            FWorld.FPY >= L.CurTop - HoldMargin && FWorld.FPY <= L.Bottom + HoldMargin)
            return;
    }
    // Off the band: the ground steps take over and the player falls.
    FWorld.FPClimbing = false;
}

bool TGame::GetOnLadder() {
    const bool HasHammer = FWorld.FHammerTimer > 0;
    if (HasHammer || !FWorld.FPOnGround || !(FWorld.FKeyUp || FWorld.FKeyDown)) return false;
    for (const TLadder& L : FWorld.FLadders) {
        if (!L.Active || std::abs(L.X - FWorld.FPX) >= LadderCatch) continue;
        const bool Up = FWorld.FKeyUp && FWorld.FPY <= L.Bottom + MountAboveBottom &&
                        FWorld.FPY > L.CurTop + MountBelowTop;
        const bool Down =
            !Up && FWorld.FKeyDown && std::abs(FWorld.FPY - L.CurTop) < MountDownReach;
        if (!Up && !Down) continue;
        FWorld.FPX = L.X;
        FWorld.FPClimbing = true;
        FWorld.FPOnGround = false;
        if (Down) FWorld.FPY += MountDownStep;
        return true;
    }
    return false;
}

void TGame::Walk() {
    FWorld.FPVX = 0;
    if (FWorld.FKeyLeft) {
        FWorld.FPVX = -WalkSpeed;
        FWorld.FPFacing = -1;
    }
    if (FWorld.FKeyRight) {
        FWorld.FPVX = WalkSpeed;
        FWorld.FPFacing = +1;
    }

    const bool HasHammer = FWorld.FHammerTimer > 0;
    if (FWorld.FKeyJump && !FWorld.FJumpLock && FWorld.FPOnGround && !HasHammer) {
        FWorld.FJumpLock = true;
        FWorld.FPVY = -JumpSpeed;
        FWorld.FPOnGround = false;
        FSynth.CueJump();
    }

    // A belt carries only feet that stay on it; it is asked where they stand
    // before this frame's move.
    int Belt = 0;
    FWorld.FindSurface(FWorld.FPX, FWorld.FPY, SurfaceReach, Belt);
    if (FWorld.FPOnGround) FWorld.FPVX += BeltPush * Belt;
}

void TGame::FallAndLand(double Dt) {
    FWorld.FPX = std::clamp(FWorld.FPX + FWorld.FPVX * Dt, PlayLeft, PlayRight);
    const double FromY = FWorld.FPY;
    FWorld.FPVY += Gravity * Dt;
    FWorld.FPY += FWorld.FPVY * Dt;

    // Only a surface at or above the soles lands the player: never snapped down.
    const auto Lands = [&](double S) {
        return FWorld.FPVY >= 0 && S < NoSurfaceLimit && S <= FWorld.FPY;
    };
    int Belt = 0;
    double S = FWorld.FindSurface(FWorld.FPX, FWorld.FPY, SurfaceReach, Belt);
    // A fast fall in a long frame can carry the soles more than the reach
    // above them past a girder; land on the first surface they passed.
    const double Drop = FWorld.FPY - FromY;
    if (!Lands(S) && Drop > SurfaceReachAbove)
        S = FWorld.FindSurface(FWorld.FPX, FromY + SurfaceReachAbove, Drop - SurfaceReachAbove,
                               Belt);
    if (Lands(S)) {
        FWorld.FPY = S;
        FWorld.FPVY = 0;
        FWorld.FPOnGround = true;
    } else {
        FWorld.FPOnGround = false;
    }
}

void TGame::SoundFootsteps(double Dt) {
    if (!FWorld.FPOnGround || std::abs(FWorld.FPVX) <= WalkAnimMinSpeed) return;
    FWorld.FWalkAnim += WalkAnimRate * Dt;
    const double Whole = std::floor(FWorld.FWalkAnim);
    // A step at every whole count of the walk, the odd ones on the low note.
    if (FWorld.FWalkAnim - Whole < WalkAnimRate * Dt) FSynth.CueStep(std::fmod(Whole, 2.0) == 1.0);
}
