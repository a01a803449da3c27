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

    // Speeds are whole numbers of px/s that grow with every loop.
    H->Radius = 11;
    H->VY = 0;
    switch (Kind) {
    case hkBarrel:
    case hkBlueBarrel:
        H->VX = Dir * (16 * FLoop + 79);
        break;
    case hkTray:
        H->VX = Dir * (12 * FLoop + 63);
        break;
    case hkFireball:
        H->Radius = 10;
        H->VX = Dir * (10 * FLoop + 55);
        break;
    case hkSpring:
        // A spring is always thrown rightwards, away from the ape.
        H->VX = 14 * FLoop + 111;
        H->VY = -295;
        break;
    default:
        H->VX = 0;
        break;
    }
}
