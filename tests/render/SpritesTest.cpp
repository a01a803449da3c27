/*
 * Draws one figure at a time at a fixed place and checks the recorded lines, ellipses and pixels
 * against coordinates worked out by hand. Strokes are recorded as an edge line followed by a core
 * line on top, so in a full list of lines the cores of strokes have the odd indexes, and CoreLines
 * picks them by colour and width. Many checks go by index and thus fix the order of drawing too:
 * moving a part within a figure means changing the indexes here. Times and angles are chosen where
 * the sines take simple values such as 0, 1 or -1.
 */
#include "render/Sprites.h"

#include "support/RecordingCanvas.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {
using std::numbers::pi;

// The core colours the tests pick figures' parts by.
constexpr TColor PlayerBlue = 0x00FFC35F;
// Shared by the body frame, the cap, the arm and the hammer's head, so the colour alone does not
// tell these apart; the tests go by position in the list.
constexpr TColor PlayerRed = 0x005555FF;
constexpr TColor Handle = 0x005AE1FF;
constexpr TColor Fur = 0x003282F5;
constexpr TColor Skin = 0x0082B9EB;
constexpr TColor HelpPink = 0x00E6AAFF;

// Keeps the order of drawing, on which the indexes used by the tests depend. The width is compared
// as well, since a colour may be used at more than one width.
std::vector<TLine> CoreLines(const TRecordingCanvas& Canvas, TColor Color, int Width) {
    std::vector<TLine> Result;
    for (const TLine& L : Canvas.Lines())
        if (L.Color == Color && L.Width == Width) Result.push_back(L);
    return Result;
}

// The player in Pose, standing at (100, 200).
TRecordingCanvas Player(TPlayerPose Pose, double GameTime = 0) {
    // Overwrites whatever place the caller's pose had, so the cases below only name the fields
    // that matter to them.
    Pose.X = 100;
    Pose.Y = 200;
    TRecordingCanvas Canvas;
    DrawPlayer(Canvas, Pose, GameTime);
    return Canvas;
}

TEST(PlayerSpriteTest, FeetByPose) {
    struct TCase {
        const char* Name;
        TPlayerPose Pose;
        int LeftFoot, RightFoot;
    };
    // Each foot is set off from X by the same amount to its own side: 4 standing, 8 climbing and
    // 10 in the air, even with a WalkAnim of 1.234. Walking swings 6 px about 4, giving 10 at pi /
    // 4 and -2 at -pi / 4, where the feet have changed sides. A speed of 10 still counts as
    // standing, 11 as walking, and climbing wins over being off the ground.
    const TCase Cases[] = {
        {"standing", {}, 96, 104},
        {"standing at exactly 10 px/s", {.WalkAnim = pi / 4, .PVX = -10}, 96, 104},
        {"walking", {.WalkAnim = pi / 4, .PVX = 11}, 90, 110},
        {"in the air", {.OnGround = false, .WalkAnim = 1.234}, 90, 110},
        {"climbing, even off the ground",
         {.Climbing = true, .OnGround = false, .WalkAnim = pi / 4},
         92,
         108},
        {"legs crossing", {.WalkAnim = -pi / 4, .PVX = 50}, 102, 98},
    };
    for (const TCase& C : Cases) {
        const std::vector<TLine> Legs = CoreLines(Player(C.Pose), PlayerBlue, 2);
        // Stops the test here if a leg is missing, because the indexing below would otherwise read
        // past the end.
        ASSERT_EQ(Legs.size(), 2u) << C.Name;
        EXPECT_EQ(Legs[0], (TLine{97, 189, C.LeftFoot, 200, PlayerBlue, 2})) << C.Name;
        EXPECT_EQ(Legs[1], (TLine{103, 189, C.RightFoot, 200, PlayerBlue, 2})) << C.Name;
    }
}

TEST(PlayerSpriteTest, CapAndArmLeadInTheFacingDirection) {
    struct TCase {
        TPlayerPose Pose;
        int CapEnd, ArmEnd;
    };
    // The cap's line starts at X - 6 both ways and only its right end moves, to X + 10 or X + 2.
    // The arm is mirrored instead: 7 px to either side on the ground.
    const TCase Cases[] = {
        {{.Facing = 1}, 110, 107},
        {{.Facing = -1}, 102, 93},
        {{.Facing = 1, .OnGround = false}, 110, 110}, // in the air the arm reaches 10 px out
        {{.Facing = -1, .OnGround = false}, 102, 90},
    };
    for (const TCase& C : Cases) {
        const std::vector<TLine> Red = CoreLines(Player(C.Pose), PlayerRed, 2);
        // The body frame's four edges, then the cap at Y - 31, then the arm.
        ASSERT_EQ(Red.size(), 6u);
        EXPECT_EQ(Red[4], (TLine{94, 169, C.CapEnd, 169, PlayerRed, 2}));
        EXPECT_EQ(Red[5], (TLine{100, 180, C.ArmEnd, 186, PlayerRed, 2}));
    }
}

TEST(PlayerSpriteTest, HammerOnlyWhileTimeIsLeft) {
    const TRecordingCanvas NoTime = Player({.HammerTimer = 0});
    EXPECT_FALSE(NoTime.HasLineIn(Handle));
    EXPECT_EQ(CoreLines(NoTime, PlayerRed, 2).back(), (TLine{100, 180, 107, 186, PlayerRed, 2}));

    // Any time above 0 counts, however small. At 3 pi / 40 the sine of 20 t is -1, so the hammer
    // is held overhead.
    const TRecordingCanvas Holding = Player({.HammerTimer = 1e-6}, 3 * pi / 40);
    EXPECT_TRUE(Holding.HasLineIn(Handle));
    // Four body edges and the cap make five, and the head's frame adds four. An arm drawn as well
    // would make it ten.
    EXPECT_EQ(CoreLines(Holding, PlayerRed, 2).size(), 5u + 4u); // no arm; the head frame
}

TEST(PlayerSpriteTest, HammerStrikesInFrontThenRisesOverhead) {
    struct TCase {
        int Facing;
        double GameTime;
        int Hx, Hy;
    };
    // Struck down, the handle ends 24 px in front and 14 above the feet; raised, it ends straight
    // above the player, 44 px up, whichever way he faces. A sine of exactly 0 counts as raised.
    const TCase Cases[] = {
        {1, pi / 40, 124, 186}, // sin(20 t) = 1: struck down in front
        {-1, pi / 40, 76, 186},
        {-1, 3 * pi / 40, 100, 156}, // sin(20 t) = -1: raised above the head
        {1, 0, 100, 156},            // sin 0 is not above 0
    };
    for (const TCase& C : Cases) {
        const TRecordingCanvas Canvas = Player({.Facing = C.Facing, .HammerTimer = 3}, C.GameTime);
        const std::vector<TLine> HandleLine = CoreLines(Canvas, Handle, 2);
        ASSERT_EQ(HandleLine.size(), 1u);
        EXPECT_EQ(HandleLine[0], (TLine{100, 182, C.Hx, C.Hy, Handle, 2}));
        // The head: a 14 px frame around the end of the handle.
        const std::vector<TLine> Head = CoreLines(Canvas, PlayerRed, 2);
        // Indexes 0 to 4 are the body frame and the cap, so 5 is the top edge of the head.
        EXPECT_EQ(Head[5], (TLine{C.Hx - 7, C.Hy - 7, C.Hx + 7, C.Hy - 7, PlayerRed, 2}));
    }
}

TEST(BarrelSpriteTest, RingThenSpokeAtTheSpinAngle) {
    struct TCase {
        double Spin;
        TLine Spoke;
    };
    const TCase Cases[] = {
        {0, {92, 189, 108, 189, clWhite, 1}},       // level
        {pi / 2, {100, 181, 100, 197, clWhite, 1}}, // upright
    };
    for (const TCase& C : Cases) {
        TRecordingCanvas Canvas;
        DrawBarrel(Canvas, false, 100, 200, C.Spin, false);
        const std::vector<TCanvasCall> Rings = Canvas.Only(TCanvasOp::Ellipse);
        ASSERT_EQ(Rings.size(), 2u);
        // Both rings have the same box, 22 px across with its foot at Y, so the centre is at (100,
        // 189). The wide ring comes first and the narrow one on top leaves its rim visible.
        for (const TCanvasCall& R : Rings) {
            EXPECT_EQ((std::vector<int>{R.X1, R.Y1, R.X2, R.Y2}),
                      (std::vector<int>{89, 178, 111, 200}));
            EXPECT_EQ(R.BrushStyle, bsClear);
        }
        EXPECT_EQ(Rings[0].PenColor, 0x000F509Bu);
        EXPECT_EQ(Rings[0].PenWidth, 4);
        EXPECT_EQ(Rings[1].PenColor, 0x0041B4FFu);
        EXPECT_EQ(Rings[1].PenWidth, 2);
        // The spoke is the last line drawn and reaches 8 px from the centre each way.
        EXPECT_EQ(Canvas.Lines().back(), C.Spoke);
        EXPECT_EQ(Canvas.BrushStyle, bsClear); // left clear for the next one
    }
}

TEST(BarrelSpriteTest, BlueDiffersOnlyInColour) {
    TRecordingCanvas Plain, Blue;
    // Broken coordinates and an odd angle bring rounding into play, so the two kinds must also
    // round alike.
    DrawBarrel(Plain, false, 300.4, 120.6, 1.1, false);
    DrawBarrel(Blue, true, 300.4, 120.6, 1.1, false);
    ASSERT_EQ(Plain.Calls.size(), Blue.Calls.size());
    for (std::size_t I = 0; I < Plain.Calls.size(); ++I) {
        const TCanvasCall &P = Plain.Calls[I], &B = Blue.Calls[I];
        EXPECT_EQ((std::vector<int>{P.X1, P.Y1, P.X2, P.Y2, P.PenWidth}),
                  (std::vector<int>{B.X1, B.Y1, B.X2, B.Y2, B.PenWidth}));
    }
    EXPECT_EQ(Blue.Only(TCanvasOp::Ellipse)[0].PenColor, 0x00AF5514u);
    EXPECT_EQ(Blue.Only(TCanvasOp::Ellipse)[1].PenColor, 0x00FFDC5Fu);
}

TEST(BarrelSpriteTest, OnALadderSeenEndOn) {
    TRecordingCanvas Canvas;
    DrawBarrel(Canvas, false, 100, 200, 0.7, true);
    EXPECT_TRUE(Canvas.Only(TCanvasOp::Ellipse).empty());
    const std::vector<TLine> L = Canvas.Lines();
    // The frame's four edges and the two upright bands, each as edge and core. The cores have odd
    // indexes: 1 is the frame's top, 9 and 11 are the bands 6 px either side of X.
    ASSERT_EQ(L.size(), 8u + 4u);
    EXPECT_EQ(L[1], (TLine{87, 184, 113, 184, 0x0041B4FF, 2})); // frame top
    EXPECT_EQ(L[9], (TLine{94, 184, 94, 198, clWhite, 1}));
    EXPECT_EQ(L[11], (TLine{106, 184, 106, 198, clWhite, 1}));
}

TEST(FireballSpriteTest, ClosedFlameAndTwoEyes) {
    TRecordingCanvas Canvas;
    DrawFireball(Canvas, 100, 200, pi / 4); // flicker 3 px
    const std::vector<TLine> L = Canvas.Lines();
    ASSERT_EQ(L.size(), 12u);
    // Steps through the cores of the six sides; I - 1 is the edge line beneath. The remainder
    // takes the last side, 11, on to 1, so the outline has to close.
    for (std::size_t I = 1; I < L.size(); I += 2) {
        EXPECT_EQ(L[I - 1].Color, 0x000A1EAFu);
        const TLine& Next = L[(I + 2) % L.size()];
        EXPECT_EQ(L[I].X2, Next.X1); // each side starts where the last one ended
        EXPECT_EQ(L[I].Y2, Next.Y1);
    }
    // These two sides have different core colours, which is why the loop above compares only the
    // colour of the edges.
    EXPECT_EQ(L[1], (TLine{91, 196, 89, 189, 0x00286EFF, 2}));
    EXPECT_EQ(L[3], (TLine{89, 189, 97, 176, 0x003CC8FF, 2}));
    EXPECT_EQ(Canvas.Pixels(), (std::vector<TPixel>{{97, 189, clWhite}, {103, 189, clWhite}}));
}

TEST(OilDrumSpriteTest, FlameTipsAndLabelAtTimeZero) {
    TRecordingCanvas Canvas;
    DrawOilDrum(Canvas, 155, 709, 0);
    const std::vector<TLine> L = Canvas.Lines();
    // Frame 8, bands 4, then OIL (O 6, I 1, L 3 segments), then the four flame strokes.
    ASSERT_EQ(L.size(), 8u + 4u + 10u + 8u);
    EXPECT_EQ(L[12], (TLine{145, 688, 150, 688, clWhite, 2})); // top bar of O at X - 10
    EXPECT_EQ(L[23].Y2, 659);                                  // first tip at Y - 50
    EXPECT_EQ(L[27].Y2, 657);                                  // second tip at Y - 52
}

TEST(GorvaldSpriteTest, StandingHasHeadEyesAndHandsAtRest) {
    TRecordingCanvas Canvas;
    DrawGorvald(Canvas, 220, 195, false, 0);
    const std::vector<TLine> FurLines3 = CoreLines(Canvas, Fur, 3);
    ASSERT_EQ(FurLines3.size(), 6u);
    // Indexes 3 and 5 are the outer parts of the arms, mirrored about X 220: from 42 px out to the
    // hands 20 px out.
    EXPECT_EQ(FurLines3[3], (TLine{178, 159, 200, 153, Fur, 3})); // hands at Y - 42
    EXPECT_EQ(FurLines3[5], (TLine{262, 159, 240, 153, Fur, 3}));
    EXPECT_TRUE(Canvas.HasLineIn(Skin));
    EXPECT_EQ(Canvas.Pixels(), (std::vector<TPixel>{{214, 125, clWhite}, {226, 125, clWhite}}));
}

TEST(GorvaldSpriteTest, FallingHasNoHead) {
    TRecordingCanvas Canvas;
    DrawGorvald(Canvas, 220, 195, true, 0.3);
    EXPECT_FALSE(Canvas.HasLineIn(Skin)); // no chest, no face
    EXPECT_TRUE(Canvas.Pixels().empty()); // no eyes
    const std::vector<TLine> L = Canvas.Lines();
    ASSERT_EQ(L.size(), 8u + 8u + 2u + 2u);
    // Starts below everything drawn, so the smallest Y found is the figure's highest point.
    int Top = 1000;
    for (const TLine& Line : L)
        Top = std::min({Top, Line.Y1, Line.Y2});
    EXPECT_EQ(Top, 123); // the raised hands at Y - 72, nothing of a head above
}

TEST(VelkaSpriteTest, HandsAtRestAndHelpBlinks) {
    TRecordingCanvas Canvas;
    DrawVelka(Canvas, 440, 125, 0);
    // These arms are one pixel wide, unlike the strokes of width 2 and 3 in the other figures.
    const std::vector<TLine> Arms = CoreLines(Canvas, 0x00E1AFFF, 1);
    ASSERT_EQ(Arms.size(), 2u);
    EXPECT_EQ(Arms[0].Y2, 99); // Y - 26
    EXPECT_EQ(Arms[1].Y2, 99);

    struct TCase {
        double GameTime;
        bool Shown;
    };
    // Frac(1.2 t) must be above 0.45: at 0.375 s it is one step below, at the
    // next Double one step above.
    const double Edge = 0.375, JustAfter = std::nextafter(Edge, 1.0);
    // The two products must lie on either side of 0.45, otherwise the cases built on Edge and
    // JustAfter would not test the limit.
    ASSERT_LT(1.2 * Edge, 0.45);
    ASSERT_GT(1.2 * JustAfter, 0.45);
    // Frac(1.2 t) is 0.96 at 0.8, wraps round to 0.008 at 0.84 and is 0.452 at 1.21, so the word
    // is hidden at the start of each cycle and shown at its end.
    for (TCase C : {TCase{0, false}, TCase{Edge, false}, TCase{JustAfter, true}, TCase{0.8, true},
                    TCase{0.84, false}, TCase{1.21, true}}) {
        TRecordingCanvas Blink;
        DrawVelka(Blink, 440, 125, C.GameTime);
        EXPECT_EQ(Blink.HasLineIn(HelpPink), C.Shown) << C.GameTime;
    }
}
} // namespace
