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
constexpr double LeftLimit = 130, RightLimit = 894;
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
    if (W.FPClimbing) {
        W.FPVX = 0;
        W.FPVY = 0;
        if (W.FKeyUp) W.FPY -= ClimbSpeed * Dt;
        if (W.FKeyDown) W.FPY += ClimbSpeed * Dt;
        W.FWalkAnim += ClimbAnimRate * Dt;

        bool OnLadder = false;
        for (const TLadder& L : W.FLadders) {
            if (L.Active && std::abs(W.FPX - L.X) < LadderHold && W.FPY >= L.CurTop - HoldMargin &&
                W.FPY <= L.Bottom + HoldMargin) {
                OnLadder = true;
                break;
            }
        }
        // Off the band: the ground branch takes over and the player falls.
        if (!OnLadder) W.FPClimbing = false;
        return true;
    }

    const bool HasHammer = W.FHammerTimer > 0;
    if (!HasHammer && W.FPOnGround && (W.FKeyUp || W.FKeyDown)) {
        for (const TLadder& L : W.FLadders) {
            if (!L.Active || std::abs(L.X - W.FPX) >= LadderCatch) continue;
            const bool Up = W.FKeyUp && W.FPY <= L.Bottom + MountAboveBottom &&
                            W.FPY > L.CurTop + MountBelowTop;
            const bool Down = !Up && W.FKeyDown && std::abs(W.FPY - L.CurTop) < MountDownReach;
            if (!Up && !Down) continue;
            W.FPX = L.X;
            W.FPClimbing = true;
            W.FPOnGround = false;
            if (Down) W.FPY += MountDownStep;
            return true; // climbing starts next frame
        }
    }

    W.FPVX = 0;
    if (W.FKeyLeft) {
        W.FPVX = -WalkSpeed;
        W.FPFacing = -1;
    }
    if (W.FKeyRight) {
        W.FPVX = WalkSpeed;
        W.FPFacing = +1;
    }

    if (W.FKeyJump && !W.FJumpLock && W.FPOnGround && !HasHammer) {
        W.FJumpLock = true;
        W.FPVY = -JumpSpeed;
        W.FPOnGround = false;
        FSynth.CueJump();
    }

    int Belt = 0;
    W.FindSurface(W.FPX, W.FPY, SurfaceReach, Belt);
    if (W.FPOnGround) W.FPVX += BeltPush * Belt;

    W.FPX = std::clamp(W.FPX + W.FPVX * Dt, LeftLimit, RightLimit);
    const double FromY = W.FPY;
    W.FPVY += Gravity * Dt;
    W.FPY += W.FPVY * Dt;

    // Only a surface at or above the soles lands the player: never snapped down.
    const auto Lands = [&](double S) { return W.FPVY >= 0 && S < NoSurfaceLimit && S <= W.FPY; };
    double S = W.FindSurface(W.FPX, W.FPY, SurfaceReach, Belt);
    // A fast fall in a long frame can carry the soles more than the reach
    // above them past a girder; land on the first surface they passed.
    const double Drop = W.FPY - FromY;
    if (!Lands(S) && Drop > SurfaceReachAbove)
        S = W.FindSurface(W.FPX, FromY + SurfaceReachAbove, Drop - SurfaceReachAbove, Belt);
    if (Lands(S)) {
        W.FPY = S;
        W.FPVY = 0;
        W.FPOnGround = true;
    } else {
        W.FPOnGround = false;
    }

    if (W.FPY > FallOutY) {
        KillPlayer();
        return false;
    }

    if (W.FPOnGround && std::abs(W.FPVX) > WalkAnimMinSpeed) {
        W.FWalkAnim += WalkAnimRate * Dt;
        const double Whole = std::floor(W.FWalkAnim);
        if (W.FWalkAnim - Whole < WalkAnimRate * Dt) FSynth.CueStep(std::fmod(Whole, 2.0) == 1.0);
    }
    return true;
}
