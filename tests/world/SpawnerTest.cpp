/*
 * Checks what a newly spawned hazard holds and which slot it gets. Each test spawns into a fresh
 * world, then reads the hazard array and, where it matters, the count of random draws. Slots are
 * reused, so a full array and flags left over from an earlier hazard are covered too.
 */
#include "world/World.h"

#include <gtest/gtest.h>

namespace {

TEST(SpawnHazard, KindsGetTheirRadiusAndLoopSpeeds) {
    // The speeds grow by a fixed step per loop: a barrel has 95 plus 16 for each loop after the
    // first, so 159 in loop 5; trays step by 12, fireballs by 10 and springs by 14. A spring's VX
    // is positive even with Dir -1, and its VY does not change with the loop.
    struct {
        THazardKind Kind;
        int Loop, Dir;
        double Radius, VX, VY;
    } const Cases[] = {
        {hkBarrel, 1, -1, 11, -95, 0},    {hkBlueBarrel, 2, +1, 11, 111, 0},
        {hkBarrel, 5, +1, 11, 159, 0},    {hkTray, 1, +1, 11, 75, 0},
        {hkTray, 3, -1, 11, -99, 0},      {hkFireball, 1, -1, 10, -65, 0},
        {hkFireball, 5, +1, 10, 105, 0},  {hkSpring, 1, -1, 11, 125, -295},
        {hkSpring, 3, +1, 11, 153, -295},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << int(Case.Kind) << " loop " << Case.Loop);
        TWorld World;
        World.FLoop = Case.Loop;
        World.SpawnHazard(Case.Kind, Case.Dir, 300, 200);
        const THazard& H = World.FHazards[0];
        EXPECT_TRUE(H.Active);
        EXPECT_EQ(H.Kind, Case.Kind);
        EXPECT_EQ(H.X, 300);
        EXPECT_EQ(H.Y, 200);
        EXPECT_EQ(H.Dir, Case.Dir);
        EXPECT_EQ(H.Radius, Case.Radius);
        EXPECT_EQ(H.VX, Case.VX);
        EXPECT_EQ(H.VY, Case.VY);
        EXPECT_FALSE(H.OnLadder);
        EXPECT_FALSE(H.Scored);
        EXPECT_FALSE(World.FHazards[1].Active);
    }
}

TEST(SpawnHazard, SpinIsOneDrawTimesSixPointTwoEight) {
    struct TCase {
        double Draw, Spin;
    };
    // 0.9999999 * 6.28 = 6.279999372, so even a draw just below 1 keeps the spin under 6.28.
    for (const TCase C : {TCase{0.0, 0.0}, TCase{0.5, 3.14}, TCase{0.9999999, 6.279999372}}) {
        TWorld World;
        World.FRandom.Queue(&C.Draw, 1);
        World.SpawnHazard(hkBarrel, +1, 0, 0);
        EXPECT_EQ(World.FRandom.Draws(), 1u);
        EXPECT_NEAR(World.FHazards[0].Spin, C.Spin, 1e-12) << C.Draw;
        EXPECT_LT(World.FHazards[0].Spin, 6.28);
    }
}

TEST(SpawnHazard, AFullArrayChangesNothingAndDrawsNothing) {
    TWorld World;
    for (int I = 0; I < MaxHazards; ++I)
        World.SpawnHazard(hkFireball, -1, I, 100);
    // A copy to compare with: X equals the slot number in each entry, so an overwritten slot would
    // show.
    const auto Before = World.FHazards;
    const auto Draws = World.FRandom.Draws();
    World.SpawnHazard(hkSpring, +1, 999, 999);
    EXPECT_EQ(World.FRandom.Draws(), Draws);
    for (int I = 0; I < MaxHazards; ++I) {
        EXPECT_EQ(World.FHazards[I].X, Before[I].X);
        EXPECT_EQ(World.FHazards[I].Kind, Before[I].Kind);
    }
}

TEST(SpawnHazard, TakesTheLowestFreeSlotAndClearsTheOldLadderState) {
    TWorld World;
    for (int I = 0; I < 8; ++I)
        World.SpawnHazard(hkBarrel, +1, I, 100);
    World.FHazards[4].Active = false;
    // Leftovers of the slot's last hazard, set by hand. Without clearing, the new tray would start
    // as if on a ladder and already scored.
    World.FHazards[4].OnLadder = true;
    World.FHazards[4].Scored = true;
    World.FHazards[6].Active = false;
    World.SpawnHazard(hkTray, -1, 42, 455);
    EXPECT_TRUE(World.FHazards[4].Active);
    EXPECT_EQ(World.FHazards[4].Kind, hkTray);
    EXPECT_EQ(World.FHazards[4].X, 42);
    EXPECT_FALSE(World.FHazards[4].OnLadder);
    EXPECT_FALSE(World.FHazards[4].Scored);
    EXPECT_FALSE(World.FHazards[6].Active);
}

} // namespace
