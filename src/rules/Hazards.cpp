// What makes the stage move and bite: the sliding tops of moving ladders, the
// lifts that travel without end, the ape's throws, and every hazard with its
// own way of moving, the hammer that smashes it, the points for jumping it and
// the contact that kills.
#include "rules/Game.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double LadderTravel = 52;    // how far below Top a moving top reaches
constexpr double LadderRate = 1.4;     // rad per second of game time
constexpr double SpinRate = 7;         // rad/s
constexpr double HammerHeadAhead = 24; // the swung head, ahead of the player
constexpr double HammerLift = 16;      // head above the soles
constexpr double HammerSwing = 12;     // px up and down
constexpr double HammerSwingRate = 20; // rad/s
constexpr double SmashDistance = 28;
constexpr int SmashBurstCount = 18;
constexpr TColor SmashBurstColor = 0x0046DCFF;
constexpr int SmashPoints = 500;
constexpr int JumpOverPoints = 100;

constexpr double BodyLift = 10;       // a hazard's body centre above its foot point
constexpr double PlayerBodyLift = 12; // the player's, for contact
constexpr double ContactMargin = 5;
constexpr double JumpOverWidth = 16;
constexpr double JumpOverHigh = 75; // the window above the hazard's foot point
constexpr double JumpOverLow = 12;

constexpr double BarrelGravity = 580;
constexpr double BarrelReach = 16;
constexpr double LadderZoneX = 5;
constexpr double LadderZoneY = 8;
constexpr double LadderChance = 0.028;
// The stage's oil drum takes a barrel that reaches its mouth, from the drum's
// foot point: lower than this above it, left of this right of it. A blue one
// comes out as a fireball beside the drum.
constexpr double OilDrumMouthAbove = 24, OilDrumMouthRight = 30;
constexpr double OilFireRight = 40, OilFireAbove = 3;
// Below the picture nothing can catch a falling barrel any more.
constexpr double PictureBottom = PictureHeight;

constexpr double TrayReach = 16;

constexpr double FireballReach = 18;
constexpr double FireballMinX = 195;
constexpr double FireballMaxX = 879;
constexpr double FireballBob = 2.5;

constexpr double SpringGravity = 680;
constexpr double SpringFloor = 215;
constexpr double SpringFloorEndX = 620;

constexpr double BlueBarrelShare = 0.25;
constexpr double SpringThrowLift = 10;

bool Found(double Surface) {
    return Surface < NoSurfaceLimit;
}

// Whether a point DX, DY away lies closer than Reach; squared, since a frame
// asks this twice for every hazard.
bool Within(double DX, double DY, double Reach) {
    return DX * DX + DY * DY < Reach * Reach;
}

// Every loop makes things faster (the hazards' own speeds are the world's),
// and the ape throw more often.
double BarrelLadderSpeed(int Loop) {
    return 14 * Loop + 101;
}
double LiftSpeed(int Loop) {
    return 10 * Loop + 55;
}
double ThrowInterval(int Loop) {
    return std::max(3 - 0.25 * (Loop - 1), 1.6);
}

// What movement did with a hazard: it goes on to the jump-over and contact
// tests (also when it has just left play), or it left through the oil drum,
// which skips them.
enum TMoveResult { mrGoOn, mrTakenByOilDrum };

TMoveResult MoveBarrel(TWorld& W, THazard& H, double R, double Dt) {
    if (H.OnLadder) {
        H.Y += BarrelLadderSpeed(W.FLoop) * Dt;
        if (H.Y >= H.LadderEndY) {
            H.Y = H.LadderEndY;
            H.OnLadder = false;
            H.Dir = -H.Dir;
            H.VX = H.Dir * R;
        }
        return mrGoOn;
    }

    int Conveyor;
    H.X += H.VX * Dt;
    const double Surface = W.FindSurface(H.X, H.Y, BarrelReach, Conveyor);
    if (Found(Surface)) {
        H.Y = Surface;
        H.VY = 0;
        // A barrel judges a ladder by its top as built, not where a moving top
        // is now. The draw is made in every frame spent in a ladder's zone, so
        // the chance of taking a ladder grows with the frame rate.
        for (const TLadder& L : W.FLadders) {
            if (!L.Active || std::abs(H.X - L.X) >= LadderZoneX ||
                std::abs(H.Y - L.Top) >= LadderZoneY)
                continue;
            if (W.FRandom.Next() < LadderChance) {
                H.OnLadder = true;
                H.LadderEndY = L.Bottom;
                break;
            }
        }
    } else {
        H.VY += BarrelGravity * Dt;
        H.Y += H.VY * Dt;
        const double Landing = W.FindSurface(H.X, H.Y, BarrelReach, Conveyor);
        if (Found(Landing)) {
            H.Y = Landing;
            H.VY = 0;
            H.Dir = -H.Dir;
            H.VX = H.Dir * R;
        }
    }

    const TStageTraits& Stage = W.StageTraits();
    if (Stage.OilDrum && H.Y > Stage.OilDrumY - OilDrumMouthAbove &&
        H.X < Stage.OilDrumX + OilDrumMouthRight) {
        if (H.Kind == hkBlueBarrel)
            W.SpawnHazard(hkFireball, +1, Stage.OilDrumX + OilFireRight,
                          Stage.OilDrumY - OilFireAbove);
        H.Active = false;
        return mrTakenByOilDrum;
    }
    // A barrel that missed every girder (a fast one overshooting an end) would
    // otherwise fall for ever and hold its slot.
    if (H.Y > PictureBottom) H.Active = false;
    return mrGoOn;
}

void MoveTray(TWorld& W, THazard& H, double Dt) {
    // The ground is asked for before the move: a tray leaves where its girder
    // ended under it, not one step later.
    int Belt;
    const double Surface = W.FindSurface(H.X, H.Y, TrayReach, Belt);
    if (Belt != 0) H.Dir = Belt;
    H.X += H.Dir * TraySpeed(W.FLoop) * Dt;
    if (Found(Surface))
        H.Y = Surface;
    else
        H.Active = false;
    if (H.X < PlayLeft || H.X > PlayRight) H.Active = false;
}

void MoveFireball(TWorld& W, THazard& H, double Dt) {
    int Conveyor;
    H.X += H.VX * Dt;
    const double Surface = W.FindSurface(H.X, H.Y, FireballReach, Conveyor);
    if (Found(Surface) && H.X >= FireballMinX && H.X <= FireballMaxX) {
        H.Y = Surface + FireballBob * std::sin(H.Spin);
    } else {
        // Turn back: one step away from where the frame began, the other way.
        H.VX = -H.VX;
        H.Dir = -H.Dir;
        H.X += 2 * H.VX * Dt;
    }
}

void MoveSpring(THazard& H, double Dt) {
    H.X += H.VX * Dt;
    H.VY += SpringGravity * Dt;
    H.Y += H.VY * Dt;
    if (H.X < SpringFloorEndX && H.Y >= SpringFloor && H.VY > 0) {
        H.Y = SpringFloor;
        H.VY = SpringHopVY;
    }
    if (H.Y > PictureBottom) H.Active = false;
}

} // namespace

void TGame::MoveLadders() {
    const double Phase = std::sin(LadderRate * FWorld.FGameTime) * 0.5 + 0.5;
    for (TLadder& L : FWorld.FLadders)
        if (L.Active && L.Moving) L.CurTop = L.Top + Phase * LadderTravel;
}

void TGame::MoveLifts(double Dt) {
    const double Step = LiftSpeed(FWorld.FLoop) * Dt;
    for (TElevator& E : FWorld.FElevators) {
        if (!E.Active) continue;
        E.Y += E.Dir * Step;
        if (E.Y < E.YTop) E.Y = E.YBottom;
        if (E.Y > E.YBottom) E.Y = E.YTop;
    }
}

void TGame::Throw(double Dt) {
    const TThrowKind Throws = FWorld.StageTraits().Throws;
    if (Throws == tkNothing) return;

    FWorld.FGorvaldThrowTimer -= Dt;
    if (FWorld.FGorvaldThrowTimer > 0) return;
    FWorld.FGorvaldThrowTimer = ThrowInterval(FWorld.FLoop);

    const double X = FWorld.FGorvaldX + ThrowOffsetX;
    if (Throws == tkBarrels) {
        const bool Blue = FWorld.FRandom.Next() < BlueBarrelShare;
        FWorld.SpawnHazard(Blue ? hkBlueBarrel : hkBarrel, +1, X, FWorld.FGorvaldY);
    } else {
        FWorld.SpawnHazard(hkSpring, +1, X, FWorld.FGorvaldY - SpringThrowLift);
    }
}

void TGame::MoveHazards(double Dt) {
    const double R = BarrelSpeed(FWorld.FLoop);
    const double HeadX = FWorld.FPX + HammerHeadAhead * FWorld.FPFacing;
    const double HeadY =
        FWorld.FPY - HammerLift + HammerSwing * std::sin(HammerSwingRate * FWorld.FGameTime);
    const bool Hammer = FWorld.FHammerTimer > 0;

    for (THazard& H : FWorld.FHazards) {
        if (!H.Active) continue;
        H.Spin += SpinRate * Dt;

        if (Hammer && Within(H.X - HeadX, H.Y - BodyLift - HeadY, SmashDistance)) {
            SpawnBurst(SmashBurstCount, SmashBurstColor, H.X, H.Y - BodyLift);
            H.Active = false;
            AddScore(SmashPoints);
            continue;
        }

        switch (H.Kind) {
        case hkBarrel:
        case hkBlueBarrel:
            if (MoveBarrel(FWorld, H, R, Dt) == mrTakenByOilDrum) continue;
            break;
        case hkTray:
            MoveTray(FWorld, H, Dt);
            break;
        case hkFireball:
            MoveFireball(FWorld, H, Dt);
            break;
        case hkSpring:
            MoveSpring(H, Dt);
            break;
        }

        // A hazard that left play just now is still where it was: it can be
        // jumped over and can touch the player in this frame.
        if (!FWorld.FPOnGround && !H.Scored && std::abs(FWorld.FPX - H.X) < JumpOverWidth &&
            FWorld.FPY > H.Y - JumpOverHigh && FWorld.FPY < H.Y - JumpOverLow) {
            H.Scored = true;
            AddScore(JumpOverPoints);
        }

        if (Within(FWorld.FPX - H.X, (FWorld.FPY - PlayerBodyLift) - (H.Y - BodyLift),
                   H.Radius + ContactMargin)) {
            KillPlayer();
            return;
        }
    }
}
