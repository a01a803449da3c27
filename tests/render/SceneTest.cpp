#include "render/Scene.h"

#include "render/Font.h"
#include "render/Strokes.h"
#include "support/RecordingCanvas.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {
// The brush is left out on purpose of comparison: Expected runs on a fresh canvas, whereas in a
// frame the brush still holds whatever earlier drawing set, so including it would reject equal
// pictures. The pen has to agree.
bool SameDrawing(const TCanvasCall& A, const TCanvasCall& B) {
    return A.Op == B.Op && A.X1 == B.X1 && A.Y1 == B.Y1 && A.X2 == B.X2 && A.Y2 == B.Y2 &&
           A.PenColor == B.PenColor && A.PenWidth == B.PenWidth && A.PixelColor == B.PixelColor;
}

// Whether the frame contains, as one unbroken run, exactly what Expected draws.
bool Draws(const TRecordingCanvas& Frame, const std::function<void(TCanvas&)>& Expected) {
    TRecordingCanvas Want;
    Expected(Want);
    // std::search finds an empty pattern at the very start of a non-empty frame, so an Expected
    // that draws nothing would pass everywhere without this test.
    if (Want.Calls.empty()) return false;
    // The match must be contiguous: a single foreign call between two expected ones makes it fail.
    // That is why texts drawn apart from each other are checked by separate calls of Draws.
    return std::search(Frame.Calls.begin(), Frame.Calls.end(), Want.Calls.begin(), Want.Calls.end(),
                       SameDrawing) != Frame.Calls.end();
}

// Each call starts from a new canvas, so a test can change the world and render again without
// seeing calls from the earlier frame.
TRecordingCanvas Render(const TWorld& W) {
    TRecordingCanvas Canvas;
    RenderFrame(Canvas, W);
    return Canvas;
}

// Sets only the fields named here; the rest keep TWorld's defaults. A test that needs a certain
// stage, time or slot has to set it itself.
TWorld Playing() {
    TWorld W;
    W.FState = gsPlaying;
    W.FPAlive = true;
    W.FPFacing = 1;
    W.FLives = 3;
    return W;
}

constexpr TColor ScoreShadow = 0x0014148C, ScoreText = 0x005F5FFF;
constexpr TColor LivesColor = 0x004BDCFF;
constexpr TColor LadderCore = 0x00FFD750, LadderEdge = 0x0082550F;
constexpr TColor PlayerBlue = 0x00FFC35F;

// RenderFrame is handed a canvas whose brush is clear and white. The first call must nevertheless
// carry a solid black brush, so both style and colour have to be set before the fill; with the old
// style kept, the previous frame could show through.
TEST(SceneTest, ClearsToSolidBlackFirstWhateverTheBrush) {
    TRecordingCanvas Canvas;
    Canvas.SetBrushStyle(bsClear); // as a rolling barrel leaves it
    Canvas.SetBrushColor(0x00FFFFFF);
    const TWorld W;
    RenderFrame(Canvas, W);
    ASSERT_FALSE(Canvas.Calls.empty());
    const TCanvasCall& First = Canvas.Calls.front();
    EXPECT_EQ(First.Op, TCanvasOp::FillRect);
    EXPECT_EQ((std::vector<int>{First.X1, First.Y1, First.X2, First.Y2}),
              (std::vector<int>{0, 0, 1024, 768}));
    EXPECT_EQ(First.BrushColor, clBlack);
    EXPECT_EQ(First.BrushStyle, bsSolid);
}

TEST(SceneTest, StatusLineNumbers) {
    TWorld W = Playing();
    W.FScore = 0;
    W.FHighScore = 12000;
    W.FLoop = 2;
    // The index counts from 0 and the height shown is 25 times the index plus one: 2 gives 75M
    // here, and 3 gives 100 M in the stage intro.
    W.FStageIdx = 2;
    // A negative count of lives must be shown as 0, not as a minus sign and a digit.
    W.FLives = -1;
    W.FBonusTimer = 0;
    const TRecordingCanvas Frame = Render(W);
    // The score is padded to at least two digits: 0 becomes 00 and 7 becomes 07, while 123456
    // further down appears in full.
    EXPECT_TRUE(Draws(
        Frame, [](TCanvas& C) { DrawTextShadow(C, u"00", 36, 18, 15, ScoreShadow, ScoreText); }));
    EXPECT_TRUE(
        Draws(Frame, [](TCanvas& C) { DrawTextCentered(C, u"HIGH 12000", 18, 12, 0x00FAC896); }));
    EXPECT_TRUE(
        Draws(Frame, [](TCanvas& C) { DrawText(C, u"L=2  75M", 814, 18, 12, 0x00FFE66E); }));
    EXPECT_TRUE(Draws(Frame, [](TCanvas& C) { DrawText(C, u"1UP 0", 36, 56, 11, LivesColor); }));
    // Box and text stand in one Expected, so the text must follow the box directly. The later
    // check with 4900 looks for the text alone.
    EXPECT_TRUE(Draws(Frame, [](TCanvas& C) {
        DrawFrameRect(C, 809, 48, 984, 82, 0x00915F0F, 0x00FFEB5F, 1);
        DrawText(C, u"BONUS 0", 821, 56, 10, 0x006EEBFF);
    }));

    W.FScore = 7;
    W.FLives = 2;
    W.FBonusTimer = 4900;
    const TRecordingCanvas Later = Render(W);
    EXPECT_TRUE(Draws(
        Later, [](TCanvas& C) { DrawTextShadow(C, u"07", 36, 18, 15, ScoreShadow, ScoreText); }));
    EXPECT_TRUE(Draws(Later, [](TCanvas& C) { DrawText(C, u"1UP 2", 36, 56, 11, LivesColor); }));
    EXPECT_TRUE(
        Draws(Later, [](TCanvas& C) { DrawText(C, u"BONUS 4900", 821, 56, 10, 0x006EEBFF); }));

    W.FScore = 123456;
    EXPECT_TRUE(Draws(Render(W), [](TCanvas& C) {
        DrawTextShadow(C, u"123456", 36, 18, 15, ScoreShadow, ScoreText);
    }));
}

TEST(SceneTest, LivesAndBonusOnlyWhileAGameIsUnderWay) {
    struct TCase {
        TGorvaldGameState State;
        bool Shown;
    };
    for (TCase C : {TCase{gsAttract, false}, TCase{gsStageIntro, true}, TCase{gsPlaying, true},
                    TCase{gsStageClear, true}, TCase{gsGameOver, false}}) {
        TWorld W = Playing();
        W.FState = C.State;
        // Any time from 1.4 on takes the attract state past its credit line, so at 5 that case
        // covers the title screen.
        W.FGameTime = 5;
        const TRecordingCanvas Frame = Render(W);
        EXPECT_EQ(Frame.HasLineIn(LivesColor), C.Shown) << int(C.State);
        EXPECT_EQ(Frame.HasLineIn(0x00FFEB5F), C.Shown) << int(C.State); // the bonus box
        EXPECT_TRUE(Frame.HasLineIn(ScoreText)) << int(C.State);         // always the score
    }
}

TEST(SceneTest, CreditLineEntersThenTheTitleScreen) {
    TWorld W;
    W.FGameTime = 0;
    // PulseColor at time 0: p = 0.75 gives 142.5, 172.5 and 191.25, halves to even.
    const TColor Pulse0 = MakeColor(142, 172, 191);
    // The entry runs on t = 1 - time / 1.4. At time 0 t is 1, which gives size 11.5 + 12 = 23.5
    // and no fall yet, hence Y 370.
    EXPECT_TRUE(Draws(Render(W), [&](TCanvas& C) {
        DrawTextCentered(C, u"\u00A9 2026 THE GORVALD TEAM", 370, 23.5, Pulse0);
    }));
    EXPECT_FALSE(Render(W).HasLineIn(0x00465AFF)); // no title yet

    // A quarter of the way in, t = 0.75: size 11.5 + 12 t = 20.5, and the fall
    // 320 (1 - t)² = 20 px, a sixteenth of the way down (a steady fall would
    // have gone a quarter, 80 px).
    W.FGameTime = 0.35;
    // Both start outside the range they are to find, so the first credit line replaces them. Top
    // ends as the highest and Foot as the lowest Y of the text.
    int Top = 1000, Foot = 0;
    for (const TLine& L : Render(W).Lines()) {
        if (std::min(L.Y1, L.Y2) < 100) continue; // the status line
        Top = std::min({Top, L.Y1, L.Y2});
        Foot = std::max({Foot, L.Y1, L.Y2});
    }
    // 370 plus the 20 px fall. The margin of 1 allows for rounding to whole pixels, and the foot
    // lies two sizes below the top because a cell is twice as high as wide.
    EXPECT_NEAR(Top, 390, 1);
    EXPECT_NEAR(Foot, 390 + 2 * 20.5, 1);

    // Just before the end t is about 0.0007, so the fall is almost the full 320 px and the size
    // almost 11.5.
    W.FGameTime = 1.399;
    const TRecordingCanvas Late = Render(W);
    const auto Credit = Late.Lines();
    int Lowest = 0;
    for (const TLine& L : Credit)
        Lowest = std::max({Lowest, L.Y1, L.Y2});
    // Near Y 690 at size 11.5: the text's foot 23 px below its top.
    EXPECT_NEAR(Lowest, 690 + 23, 1);
    EXPECT_FALSE(Late.HasLineIn(0x00465AFF));

    // The change happens at exactly 1.4: at 1.399 the title colour is still absent, here the whole
    // title screen is present.
    W.FGameTime = 1.4;
    const TRecordingCanvas Title = Render(W);
    EXPECT_TRUE(Draws(Title, [](TCanvas& C) {
        DrawTextShadowCentered(C, u"GORVALD", 215, 26, 0x001919A0, 0x00465AFF);
    }));
    EXPECT_TRUE(Draws(Title, [](TCanvas& C) {
        DrawTextCentered(C, u"JAPAN ARCADE EDITION  25M-50M-75M-100M", 295, 11, 0x00FFE16E);
    }));
    EXPECT_TRUE(Draws(Title, [](TCanvas& C) {
        DrawTextCentered(C, u"ARROWS - MOVE/CLIMB   SPACE - JUMP", 645, 11, 0x00F0C896);
    }));
    // p = 0.75 + 0.25 sin 4.2 = 0.5321...: 101.10, 122.38, 135.69.
    EXPECT_TRUE(Draws(Title, [](TCanvas& C) {
        DrawTextCentered(C, u"\u00A9 2026 THE GORVALD TEAM", 712, 11.5, MakeColor(101, 122, 136));
    }));
}

TEST(SceneTest, PromptsBlinkHiddenUpToAFractionOfThreeTenths) {
    // Frac(1.6 t) is exactly 0.3 at this time: still hidden.
    const double Edge = 0.18749999999999997;
    // Makes sure the product really rounds to 0.3 in Double arithmetic. If it did not, the check
    // below would no longer test the limit itself.
    ASSERT_EQ(Edge * 1.6, 0.3);
    struct TCase {
        double Time;
        bool Shown;
    };
    // Frac(1.6 t): 0.24, 0.40, 0.56, 0.96, 0.04, 0.20, 0.36.
    const TCase Cases[] = {{1.4, false}, {1.5, true},  {1.6, true}, {1.85, true},
                           {1.9, false}, {2.0, false}, {2.1, true}};
    for (const TCase& C : Cases) {
        TWorld W;
        W.FGameTime = C.Time;
        EXPECT_EQ(Draws(Render(W),
                        [](TCanvas& Cv) {
                            DrawTextCentered(Cv, u"PRESS ENTER OR SPACE", 430, 14, clWhite);
                        }),
                  C.Shown)
            << C.Time;
        // The same world and time are rendered again in the other state, which shows that both
        // prompts blink by the same rule.
        W.FState = gsGameOver;
        EXPECT_EQ(Draws(Render(W),
                        [](TCanvas& Cv) {
                            DrawTextCentered(Cv, u"PRESS ENTER TO PLAY AGAIN", 390, 14, clWhite);
                        }),
                  C.Shown)
            << C.Time;
    }
    TWorld W;
    // Edge lies before 1.4, where the attract state has no prompt yet, so the limit is tested on
    // the game over screen. The check by colour relies on nothing else in that frame being white.
    W.FState = gsGameOver;
    W.FGameTime = Edge;
    EXPECT_FALSE(Render(W).HasLineIn(clWhite));
    // The next Double above Edge is enough to show the prompt, so the comparison must be strictly
    // greater than 0.3.
    W.FGameTime = std::nextafter(Edge, 1.0);
    EXPECT_TRUE(Render(W).HasLineIn(clWhite));
}

TEST(SceneTest, StageIntroAndGameOverTexts) {
    TWorld W = Playing();
    W.FState = gsStageIntro;
    W.FStageIdx = 3;
    const TRecordingCanvas Intro = Render(W);
    // The two texts must come one right after the other, the question first. The height has a
    // space before the M here, unlike the 75M of the status line.
    EXPECT_TRUE(Draws(Intro, [](TCanvas& C) {
        DrawTextShadowCentered(C, u"HOW HIGH CAN YOU GET", 310, 15, 0x00965F0F, 0x00FFEB6E);
        DrawTextShadowCentered(C, u"100 M", 370, 24, 0x000F6EA0, 0x0050E6FF);
    }));

    W.FState = gsGameOver;
    EXPECT_TRUE(Draws(Render(W), [](TCanvas& C) {
        DrawTextShadowCentered(C, u"GAME OVER", 310, 24, 0x00141496, 0x005555FF);
    }));
}

// Rungs start 10 px below the current top and repeat every 14 px as long as they are more than 4
// px above the bottom. For 600 to 633 that gives 610 and 624, as 638 is past 629; for 608 to 622
// the first one, 618, is not below 618 and drops out.
TEST(SceneTest, LadderRungsHangFromTheCurrentTop) {
    struct TCase {
        double CurTop, Bottom;
        std::vector<int> Rungs;
    };
    const TCase Cases[] = {
        {608, 686, {618, 632, 646, 660, 674}}, // 688 is not below 682
        {608, 622, {}},                        // only 14 px long: rails only
        {600, 633, {610, 624}},
    };
    for (const TCase& C : Cases) {
        TWorld W = Playing();
        W.FPAlive = false;
        // The third field, the ladder's other top, is 20 px above the current one. Drawing from
        // the wrong field would shift rails and rungs by 20 px and fail every case.
        W.FLadders[3] = {true, 790, C.CurTop - 20, C.Bottom, true, C.CurTop};
        const TRecordingCanvas Frame = Render(W);
        std::vector<int> Rungs;
        std::vector<TLine> Rails;
        for (const TLine& L : Frame.Lines()) {
            if (L.Color != LadderCore) continue;
            EXPECT_EQ(L.Width, 1);
            // Level lines are rungs and the others rails. Both reach 10 px either side of the
            // ladder's X of 790.
            if (L.Y1 == L.Y2) {
                EXPECT_EQ(L.X1, 780);
                EXPECT_EQ(L.X2, 800);
                Rungs.push_back(L.Y1);
            } else {
                Rails.push_back(L);
            }
        }
        EXPECT_EQ(Rungs, C.Rungs) << C.CurTop << ".." << C.Bottom;
        const int Top = static_cast<int>(C.CurTop), Foot = static_cast<int>(C.Bottom);
        EXPECT_EQ(Rails, (std::vector<TLine>{{780, Top, 780, Foot, LadderCore, 1},
                                             {800, Top, 800, Foot, LadderCore, 1}}));
        EXPECT_TRUE(Frame.HasLineIn(LadderEdge));
    }
}

// The belt is looked at before the stage, and its direction makes no difference: +1 and -1 expect
// the same two colours. Without a belt, stage index 3 has its own pair, while 0 and 2 share
// another.
TEST(SceneTest, GirderColoursByBeltAndStage) {
    struct TCase {
        int Conveyor, Stage;
        TColor Edge, Core;
    };
    const TCase Cases[] = {
        {+1, 1, 0x008C1482, 0x00FF5FEB},
        {-1, 3, 0x008C1482, 0x00FF5FEB}, // a belt wins over the 100 M colours
        {0, 3, 0x009B5F0F, 0x00FFD755},
        {0, 0, 0x00231996, 0x005F55FF},
        {0, 2, 0x00231996, 0x005F55FF},
    };
    for (const TCase& C : Cases) {
        TWorld W = Playing();
        W.FStageIdx = C.Stage;
        W.FGirders[0] = {true, 120, 300, 400, 300, C.Conveyor, NoGap, NoGap};
        EXPECT_TRUE(Draws(Render(W),
                          [&](TCanvas& Cv) { DrawGirder(Cv, 120, 300, 400, 300, C.Edge, C.Core); }))
            << C.Conveyor << " on stage " << C.Stage;
    }
}

TEST(SceneTest, AGirderWithAHoleIsTwoLevelPieces) {
    TWorld W = Playing();
    W.FStageIdx = 3;
    // The last two fields are the hole's left and right edge. The piece before it keeps the first
    // end's Y, 300, and the piece after it the second end's Y, 320.
    W.FGirders[5] = {true, 100, 300, 500,
                     320,  0,   317, 353}; // sloping, to show the pieces are level
    const TRecordingCanvas Frame = Render(W);
    EXPECT_TRUE(Draws(Frame, [](TCanvas& C) {
        DrawGirder(C, 100, 300, 317, 300, 0x009B5F0F, 0x00FFD755);
        DrawGirder(C, 353, 320, 500, 320, 0x009B5F0F, 0x00FFD755);
    }));
    // Rules out one sloping stroke from end to end that would be drawn across the hole as well.
    EXPECT_FALSE(Draws(
        Frame, [](TCanvas& C) { DrawStroke(C, 100, 300, 500, 320, 0x009B5F0F, 0x00FFD755, 2); }));
}

TEST(SceneTest, OilDrumOnTheFirstTwoStagesOnly) {
    constexpr TColor DrumCore = 0x00FFC350;
    struct TCase {
        int Stage;
        bool Drawn;
        int Left, Top; // the drum's frame: 14 px either side of X, 34 above Y
    };
    for (TCase C : {TCase{0, true, 141, 675}, TCase{1, true, 498, 546}, TCase{2, false, 0, 0},
                    TCase{3, false, 0, 0}}) {
        TWorld W = Playing();
        W.FStageIdx = C.Stage;
        const TRecordingCanvas Frame = Render(W);
        // For stages without a drum this is the check that counts, because the frame searched for
        // below then sits at (0, 0), where no drum would stand anyway.
        EXPECT_EQ(Frame.HasLineIn(DrumCore), C.Drawn) << C.Stage;
        EXPECT_EQ(Draws(Frame,
                        [&](TCanvas& Cv) {
                            DrawFrameRect(Cv, C.Left, C.Top, C.Left + 28, C.Top + 34, 0x00A04B0F,
                                          DrumCore, 2);
                        }),
                  C.Drawn)
            << C.Stage;
    }
}

TEST(SceneTest, DeadPlayerIsNotDrawnButTheBurstIs) {
    TWorld W = Playing();
    W.FPX = 300;
    W.FPY = 400;
    W.FParticles[7] = {true, 310.5, 399.6, 0, 0, 0.5, 0x00123456};
    // Proves first that a living player does leave lines in this colour, so that their absence
    // below means something.
    EXPECT_TRUE(Render(W).HasLineIn(PlayerBlue));

    W.FPAlive = false;
    const TRecordingCanvas Frame = Render(W);
    EXPECT_FALSE(Frame.HasLineIn(PlayerBlue));
    std::vector<TPixel> Sparks;
    for (const TPixel& P : Frame.Pixels())
        if (P.Color == 0x00123456) Sparks.push_back(P);
    // One particle is two pixels side by side. X 310.5 rounds to the even 310 and the neighbour is
    // that plus 1; rounding 311.5 by itself would give 312. Y 399.6 goes to 400.
    EXPECT_EQ(Sparks, (std::vector<TPixel>{{310, 400, 0x00123456}, {311, 400, 0x00123456}}));
}

// An active hazard of Kind at rest at (X, Y), its spin 0.
THazard StillHazard(std::uint8_t Kind, double X, double Y) {
    // C++ wants designated initializers in the order of the members' declaration, so this list has
    // to follow THazard when its members move.
    return {.Active = true,
            .Kind = Kind,
            .X = X,
            .Y = Y,
            .VX = 0,
            .VY = 0,
            .Radius = 11,
            .Dir = 1,
            .OnLadder = false,
            .LadderEndY = 0,
            .Scored = false,
            .Spin = 0};
}

// The boxes of the play field, each a frame of 2 px strokes: every core line
// of its colour, corner to corner, as placed around the piece's point.
TEST(SceneTest, RivetsLiftsHammerHeadsAndTraysAreFramedBoxes) {
    struct TCase {
        const char* Name;
        std::function<void(TWorld&)> Place;
        TColor Edge, Core;
        int Left, Top, Right, Bottom;
    };
    const TCase Cases[] = {
        {"a rivet at (335, 575): 12 wide, 14 tall",
         [](TWorld& W) {
             W.FRivets[2] = {true, false, 335, 575};
         },
         0x000A82A0, 0x004BF0FF, 329, 573, 341, 587},
        {"a lift at (595, 280), 75 wide: 10 tall",
         [](TWorld& W) { W.FElevators[1] = {true, 595, 280, 75, 1, 230, 695}; }, 0x000F5F96,
         0x0041D2FF, 558, 280, 632, 290},
        {"a hammer at (175, 525): its head 16 x 8",
         [](TWorld& W) {
             W.FItems[0] = {true, 175, 525};
         },
         0x001E1E96, 0x005A6EFF, 167, 509, 183, 517},
        {"a tray at (200, 580): 26 x 12 above its foot",
         [](TWorld& W) { W.FHazards[4] = StillHazard(hkTray, 200, 580); }, 0x008C8282, 0x00F5EBE6,
         187, 566, 213, 578},
    };
    for (const TCase& C : Cases) {
        TWorld W = Playing();
        W.FPAlive = false;
        W.FStageIdx = 2; // no oil drum
        C.Place(W);
        const TRecordingCanvas Frame = Render(W);
        std::vector<TLine> Core, Edge;
        for (const TLine& L : Frame.Lines()) {
            if (L.Color == C.Core) Core.push_back(L);
            if (L.Color == C.Edge) Edge.push_back(L);
        }
        const int X1 = C.Left, Y1 = C.Top, X2 = C.Right, Y2 = C.Bottom;
        EXPECT_EQ(Core, (std::vector<TLine>{{X1, Y1, X2, Y1, C.Core, 2},
                                            {X2, Y1, X2, Y2, C.Core, 2},
                                            {X2, Y2, X1, Y2, C.Core, 2},
                                            {X1, Y2, X1, Y1, C.Core, 2}}))
            << C.Name;
        EXPECT_EQ(Edge.size(), 4u) << C.Name;
        for (const TLine& L : Edge)
            EXPECT_EQ(L.Width, 5) << C.Name;
    }
}

TEST(SceneTest, InactiveSlotsAndUnknownKindsDrawNothing) {
    TWorld W = Playing();
    W.FPAlive = false;
    W.FStageIdx = 2; // no oil drum
    // The baseline is the same world before any slot is filled. Equal counts at the end mean that
    // not even a stray MoveTo was added.
    const std::size_t Empty = Render(W).Calls.size();
    W.FLadders[0] = {false, 100, 100, 200, false, 100};
    W.FGirders[0] = {false, 100, 100, 300, 100, 0, NoGap, NoGap};
    W.FHazards[0] = StillHazard(hkBarrel, 100, 100);
    W.FHazards[0].Active = false;
    // Active, but with a kind that has no drawing: it must be passed over without a call.
    W.FHazards[1] = StillHazard(7, 100, 100);
    W.FParticles[0] = {false, 10, 10, 0, 0, 1, 0x00123456};
    W.FRivets[0] = {true, true, 335, 575}; // pulled
    EXPECT_EQ(Render(W).Calls.size(), Empty);
}

TEST(SceneTest, PlayFieldLayersInOrder) {
    TWorld W = Playing();
    // Stage 0 is needed for the oil drum, which is layer 3 of the order checked below.
    W.FStageIdx = 0;
    W.FLadders[0] = {true, 790, 608, 686, false, 608};
    W.FGirders[0] = {true, 120, 710, 904, 682, 0, NoGap, NoGap};
    W.FElevators[0] = {true, 335, 650, 75, -1, 230, 695};
    W.FRivets[0] = {true, false, 335, 575};
    W.FItems[0] = {true, 175, 525};
    W.FVelkaX = 440;
    W.FVelkaY = 125;
    W.FGorvaldX = 220;
    W.FGorvaldY = 195;
    W.FHazards[0] = StillHazard(hkSpring, 300, 400);
    W.FHazards[1] = StillHazard(hkTray, 500, 400);
    W.FPX = 225;
    W.FPY = 705;
    W.FParticles[0] = {true, 10, 40, 0, 0, 1, 0x00123456}; // inside the status line
    // One colour that only each layer uses.
    const std::map<TColor, int> Layer = {{LadderCore, 1}, {0x005F55FF, 2},  {0x00FFC350, 3},
                                         {0x0041D2FF, 4}, {0x004BF0FF, 5},  {0x005A6EFF, 6},
                                         {0x00D782FF, 7}, {0x003282F5, 8},  {0x00FF6EFF, 9},
                                         {0x00F5EBE6, 9}, {PlayerBlue, 10}, {0x00123456, 11}};
    // Takes down the layer numbers as they appear, with repeats in a row folded into one. A layer
    // that is drawn in two separate parts would show up twice and fail the comparison. Spring and
    // tray share number 9, so their order between themselves is free.
    std::vector<int> Seen;
    for (const TCanvasCall& C : Render(W).Calls) {
        const TColor Color = C.Op == TCanvasOp::SetPixel ? C.PixelColor : C.PenColor;
        // A MoveTo records a pen colour but paints nothing, so it must not count as the start of a
        // layer. Colours missing from the map, such as those of the status line, are skipped.
        if (C.Op == TCanvasOp::MoveTo || !Layer.count(Color)) continue;
        if (Seen.empty() || Seen.back() != Layer.at(Color)) Seen.push_back(Layer.at(Color));
    }
    EXPECT_EQ(Seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}
} // namespace
