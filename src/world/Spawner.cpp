// The hazard spawner: the only way a hazard enters the world.
#include "world/World.h"

void TWorld::SpawnHazard(std::uint8_t Kind, int Dir, double X, double Y) {
    THazard* H = nullptr;
    for (THazard& Slot : FHazards) {
        if (!Slot.Active) {
            H = &Slot;
            break;
        }
    }
    // A full array drops the hazard before anything is drawn or written.
    if (!H) return;

    H->Active = true;
    H->Kind = Kind;
    H->X = X;
    H->Y = Y;
    H->Dir = Dir;
    H->OnLadder = false;
    H->Scored = false;
    // 6.28, not two pi: the starting angle stays below 6.28.
    H->Spin = FRandom.Next() * 6.28;

    H->Radius = 11;
    H->VY = 0;
    switch (Kind) {
    case hkBarrel:
    case hkBlueBarrel:
        H->VX = Dir * BarrelSpeed(FLoop);
        break;
    case hkTray:
        H->VX = Dir * TraySpeed(FLoop);
        break;
    case hkFireball:
        H->Radius = 10;
        H->VX = Dir * FireballSpeed(FLoop);
        break;
    case hkSpring:
        // A spring is always thrown rightwards, away from the ape.
        H->VX = SpringSpeed(FLoop);
        H->VY = SpringHopVY;
        break;
    default:
        H->VX = 0;
        break;
    }
}
