/*
 * Pins down how a surface is found under a point: the height of a sloping girder, the reach beyond
 * its ends, holes, the vertical window, and which surface wins when several qualify. Most tests
 * write girders and lifts straight into the world's slots and ask through the fixture's Find,
 * which also leaves the belt direction in Conveyor. The last two use built stages instead.
 */
#include "world/World.h"

#include <gtest/gtest.h>

namespace {

// The bottom girder of 25 M.
constexpr TGirder Bottom25 = {true, 120, 710, 904, 682, 0, NoGap, NoGap};

// The girder rises 28 px over 784: halfway, at 512, that is 710 - 14 = 696. At 114, 6 px before
// the left end, the same slope gives about 710.21.
TEST(GirderYAt, FollowsTheLineAndContinuesBeyondTheEnds) {
    struct {
        double X, Y;
    } const Cases[] = {{120, 710}, {904, 682}, {512, 696}, {114, 710 + 28.0 * 6 / 784}};
    for (const auto& Case : Cases)
        EXPECT_NEAR(TWorld::GirderYAt(Bottom25, Case.X), Case.Y, 1e-9) << Case.X;
}

TEST(GirderYAt, AVerticalGirderIsLevelAtY1) {
    // The ends are 0.0005 px apart, not equal, so a test for exactly zero width would not do:
    // dividing by that width would put X 250 millions of pixels away.
    const TGirder Upright = {true, 300, 400, 300.0005, 600, 0, NoGap, NoGap};
    EXPECT_EQ(TWorld::GirderYAt(Upright, 300), 400);
    EXPECT_EQ(TWorld::GirderYAt(Upright, 250), 400);
}

class FindSurfaceTest : public ::testing::Test {
protected:
    TWorld World;
    // Starts at 99, which is no belt direction, so a search that fails to write its result is
    // noticed.
    int Conveyor = 99;

    double Find(double X, double Y, double MaxDrop = 14) {
        return World.FindSurface(X, Y, MaxDrop, Conveyor);
    }
};

TEST_F(FindSurfaceTest, NothingActiveMeansNoSurfaceAndNoBelt) {
    World.FGirders[0] = Bottom25;
    World.FGirders[0].Active = false; // a stale slot must stay invisible
    // Placed at 4 px below the point, where it would be found if it were active.
    World.FElevators[0] = {false, 512, 700, 75, 1, 230, 695};
    EXPECT_EQ(Find(512, 696), NoSurface);
    EXPECT_EQ(Conveyor, 0);
}

TEST_F(FindSurfaceTest, GirderEndsReachSixPixels) {
    World.FGirders[0] = Bottom25;
    EXPECT_NEAR(Find(114, 706), 710 + 28.0 * 6 / 784, 1e-9);
    EXPECT_EQ(Find(113.9, 706), NoSurface);
    EXPECT_NEAR(Find(910, 680), 682 - 28.0 * 6 / 784, 1e-9);
    EXPECT_EQ(Find(910.1, 680), NoSurface);
}

TEST_F(FindSurfaceTest, TheHoleIsAnOpenInterval) {
    // The hole is 18 px to each side of 335; its edges at 317 and 353 still carry.
    World.FGirders[0] = {true, 145, 575, 879, 575, 0, 317, 353};
    EXPECT_EQ(Find(335, 575), NoSurface);
    EXPECT_EQ(Find(317.01, 575), NoSurface);
    EXPECT_EQ(Find(317, 575), 575);
    EXPECT_EQ(Find(353, 575), 575);
    // Any GapLeft not above 0 is no hole, whatever GapRight says.
    World.FGirders[0].GapLeft = 0;
    EXPECT_EQ(Find(335, 575), 575);
}

TEST_F(FindSurfaceTest, WindowRunsFromTenAboveToMaxDropBelowInclusive) {
    World.FGirders[0] = {true, 100, 500, 900, 500, 0, NoGap, NoGap};
    struct {
        double Y, MaxDrop;
        bool Found;
    } const Cases[] = {
        {510, 14, true},    // exactly 10 above
        {510.5, 14, false}, // 10.5 above
        {486, 14, true},    // exactly MaxDrop below
        {485.9, 14, false}, // further down
        {484, 16, true},    {482, 18, true}, {481.9, 18, false},
    };
    // The girder lies at 500, so 484 + 16 and 482 + 18 just reach it, while 481.9 would need a
    // MaxDrop of 18.1.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Y << " / " << Case.MaxDrop);
        EXPECT_EQ(Find(500, Case.Y, Case.MaxDrop) == 500, Case.Found);
    }
}

TEST_F(FindSurfaceTest, HigherBeatsNearer) {
    World.FGirders[0] = {true, 100, 405, 900, 405, -1, NoGap, NoGap}; // 5 below
    World.FGirders[1] = {true, 100, 392, 900, 392, +1, NoGap, NoGap}; // 8 above
    // The smallest Y in the window wins, though 405 is only 5 away and 392 is 8 away; the belt
    // comes from the winner.
    EXPECT_EQ(Find(500, 400), 392);
    EXPECT_EQ(Conveyor, +1);
}

TEST_F(FindSurfaceTest, TiesGoToTheLowerSlotAndToAGirderOverALift) {
    // The opposite belts tell which girder won the tie, and a lift winning it would leave 0.
    World.FGirders[3] = {true, 100, 400, 900, 400, -1, NoGap, NoGap};
    World.FGirders[7] = {true, 100, 400, 900, 400, +1, NoGap, NoGap};
    World.FElevators[0] = {true, 500, 400, 75, -1, 230, 695};
    EXPECT_EQ(Find(500, 400), 400);
    EXPECT_EQ(Conveyor, -1);
    // A lift strictly higher wins and brings no belt.
    World.FElevators[1] = {true, 500, 399, 75, -1, 230, 695};
    EXPECT_EQ(Find(500, 400), 399);
    EXPECT_EQ(Conveyor, 0);
}

TEST_F(FindSurfaceTest, ALiftCarriesFourPixelsBeyondItsPlatform) {
    World.FElevators[2] = {true, 335, 420, 75, -1, 230, 695};
    struct {
        double X;
        bool Found;
    } const Cases[] = {{293.5, true}, {376.5, true}, {293.4, false}, {376.6, false}, {335, true}};
    for (const auto& Case : Cases) {
        Conveyor = 99;
        EXPECT_EQ(Find(Case.X, 420) == 420, Case.Found) << Case.X;
        EXPECT_EQ(Conveyor, 0);
    }
}

TEST_F(FindSurfaceTest, BeltsOfTheSecondStageAndTheGapBetweenThem) {
    World.BuildStage(1);
    EXPECT_EQ(Find(300, 580), 580);
    EXPECT_EQ(Conveyor, +1);
    EXPECT_EQ(Find(700, 580), 580);
    EXPECT_EQ(Conveyor, -1);
    EXPECT_EQ(Find(600, 455), 455);
    EXPECT_EQ(Conveyor, -1);
    EXPECT_EQ(Find(200, 705), 705);
    EXPECT_EQ(Conveyor, 0);
    // The call before left 0, so without this the check after the gap would pass even if nothing
    // were written.
    Conveyor = 99;
    EXPECT_EQ(Find(512, 580), NoSurface);
    EXPECT_EQ(Conveyor, 0);
}

TEST_F(FindSurfaceTest, SeesLiftsWhereTheyAreNow) {
    World.BuildStage(2);
    World.FElevators[0].Y = 600;
    EXPECT_EQ(Find(335, 598), 600);
    // The lift at 600 is now 50 px above the point, far outside the 10 px allowed upwards.
    EXPECT_EQ(Find(335, 650), NoSurface);
}

} // namespace
