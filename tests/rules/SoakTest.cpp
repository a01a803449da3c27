// A long seeded soak of the real rules: random keys held for random times at
// random frame rates, across every stage and many loops. Now and then the
// driver plays a cheat (a jump to another stage or loop at an intro, a hop to
// the captive, a rivet or a hammer) so that clears, loop changes and the fast
// hazards of late loops all come round. After every frame the whole world is
// checked: numbers finite and near the picture, the state machine taking only
// its own transitions, lives and score moving only as the rules allow.
#include "support/ActiveCount.h"
#include "support/GameFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

namespace {

// Counted in simulated time, the sum of the frame lengths drawn by ChooseDt. They average about
// 0.025 s, so a seed runs for some 48,600 frames.
constexpr double SoakSeconds = 1200; // per seed
// How far beyond the picture's edges anything may be seen in flight. A barrel
// of loop 14 (303 px/s) that overshoots the right end of the 25 M girder at
// y 270 is some 400 px right of the picture when it drops out of the bottom;
// sparks fly up to 180 px from a burst that may itself lie below the picture.
constexpr double ReachX = 450, ReachY = 60;
// Used on both axes for particles: a burst at the 60 px limit below the picture plus 180 px of
// flight makes 240, just inside it.
constexpr double SparkReach = 250;

// What a frame may change about the game as a whole.
struct TSnapshot {
    TGorvaldGameState State;
    bool Alive;
    int Lives, Score, HighScore, NextExtraLife, StageIdx, Loop;
    double WalkAnim;
    int Girders, Ladders, Lifts;
    bool CaptiveReached, RivetsLeft;
};

bool Finite(double V) {
    return std::isfinite(V);
}

// The bounds are strict, and NaN or infinity fails at once. With the defaults X may lie between
// -450 and 1474 and Y between -60 and 828.
bool Near(double X, double Y, double RX = ReachX, double RY = ReachY) {
    return Finite(X) && Finite(Y) && X > -RX && X < 1024 + RX && Y > -RY && Y < 768 + RY;
}

// Drives the fixture's World through Frame with random Keys. Rng serves the driver alone; the
// world has its own FRandom, so the driver's choices take no numbers from the game's sequence.
class SoakTest : public TGameFixture {
protected:
    std::mt19937_64 Rng;
    TControls Keys;
    double KeysLeft = 0;

    double Uniform() { return std::uniform_real_distribution<double>(0, 1)(Rng); }
    int Pick(int N) { return static_cast<int>(Uniform() * N); }

    // Copies the values out, because Frame changes World in place and CheckStep needs both sides
    // of the step. Reaching the captive and rivets left are worked out here so that a clear can be
    // judged later.
    TSnapshot Take() const {
        const TWorld& W = World;
        bool RivetsLeft = false;
        for (const TRivet& R : W.FRivets)
            RivetsLeft |= R.Active && !R.Removed;
        // Filled by position, so the order must match the fields of TSnapshot; two swapped ints
        // would still compile.
        return {W.FState,
                W.FPAlive,
                W.FLives,
                W.FScore,
                W.FHighScore,
                W.FNextExtraLife,
                W.FStageIdx,
                W.FLoop,
                W.FWalkAnim,
                ActiveCount(W.FGirders),
                ActiveCount(W.FLadders),
                ActiveCount(W.FElevators),
                std::hypot(W.FPX - W.FVelkaX, W.FPY - W.FVelkaY) < 34,
                RivetsLeft};
    }

    // Short taps and long holds; the jump key also starts the next game.
    void ChooseKeys(double Dt) {
        KeysLeft -= Dt;
        if (KeysLeft > 0) return;
        // Each choice holds for 0.05 to 0.85 s. The keys are drawn independently, so opposite
        // directions can be down together, Left with Right in about 16% of the draws.
        KeysLeft = 0.05 + Uniform() * 0.8;
        Keys.Left = Uniform() < 0.35;
        Keys.Right = Uniform() < 0.45;
        Keys.Up = Uniform() < 0.35;
        Keys.Down = Uniform() < 0.2;
        Keys.Jump = Uniform() < 0.3;
    }

    double ChooseDt() {
        const double R = Uniform();
        // A frame of no length still goes through every check but does not move the soak's clock
        // on.
        if (R < 0.01) return 0;
        if (R < 0.2) return 0.05; // a slow machine: the clamp
        return 0.004 + Uniform() * 0.03;
    }

    // Leaves the player standing at rest. Both flags are set together because CheckWorld rejects a
    // player who climbs and stands at once.
    void Teleport(double X, double Y) {
        World.FPX = X;
        World.FPY = Y;
        World.FPVX = World.FPVY = 0;
        World.FPClimbing = false;
        World.FPOnGround = true;
    }

    // Runs after both snapshots and all checks of a frame, so its edits first show in the next
    // Before and are never taken for a step of the rules. Before serves only to tell a fresh intro
    // from one already running.
    void Cheat(const TSnapshot& Before) {
        TWorld& W = World;
        // A new intro: now and then make it another stage of another loop.
        if (W.FState == gsStageIntro && Before.State != gsStageIntro && Uniform() < 0.5) {
            W.FStageIdx = Pick(4);
            // Loops 1 to 4 come up most; the wide draw reaches 14. A rewrite gives loop 8 or later
            // with chance 0.3 x 7/14 = 0.15, which is what the MaxLoop check at the end of Soak
            // leans on.
            W.FLoop = 1 + (Uniform() < 0.7 ? Pick(4) : Pick(14));
        }
        if (W.FState != gsPlaying || !W.FPAlive || Uniform() > 1.0 / 400) return;
        const double Goal = Uniform();
        // Stage 3 is won by rivets and not by reaching the captive, so there a Goal below 0.4
        // falls through to the rivet branch, making it 70% likely.
        if (Goal < 0.4 && W.FStageIdx < 3) {
            Teleport(W.FVelkaX, W.FVelkaY);
        } else if (Goal < 0.7) {
            for (const TRivet& R : W.FRivets)
                if (R.Active && !R.Removed) {
                    Teleport(R.X, R.Y);
                    break;
                }
        } else {
            for (const TItem& I : W.FItems)
                if (I.Active) {
                    Teleport(I.X, I.Y + 14);
                    break;
                }
        }
    }

    // Checks one moment by itself and returns the broken rules in one string, empty when there are
    // none. Many tests have the form !(in range) because a NaN fails each comparison and so is
    // reported too.
    std::string CheckWorld() const {
        const TWorld& W = World;
        std::ostringstream Out;
        const auto State = static_cast<TGorvaldGameState>(W.FState);

        if (W.FStageIdx < 0 || W.FStageIdx > 3) Out << "stage " << W.FStageIdx << "; ";
        if (W.FLoop < 1) Out << "loop " << W.FLoop << "; ";
        if (W.FLives < 0) Out << "lives " << W.FLives << "; ";
        // The life in play is counted in FLives, so zero is a fault while the player is alive in
        // play, though not in other states.
        if (State == gsPlaying && W.FPAlive && W.FLives < 1) Out << "playing with no life; ";
        if (W.FScore < 0 || W.FHighScore < W.FScore || W.FHighScore < 12000)
            Out << "score " << W.FScore << " high " << W.FHighScore << "; ";
        if (W.FBonusTimer < 0 || W.FBonusTimer > 8000 || W.FBonusTimer % 100 != 0)
            Out << "bonus " << W.FBonusTimer << "; ";
        if (State == gsPlaying && W.FPAlive && W.FBonusTimer == 0) Out << "alive at bonus 0; ";
        if (!(W.FBonusAccum >= 0 && W.FBonusAccum < 2.2)) Out << "bonus clock " << W.FBonusAccum;
        if (!(W.FHammerTimer >= 0 && W.FHammerTimer <= 9.5)) Out << "hammer " << W.FHammerTimer;
        // The 1.8 for play matters only to a dead player, as the test below skips a living one.
        // Attract and game over have no real limit.
        const double Limit = State == gsStageIntro   ? 1.7
                             : State == gsStageClear ? 2.4
                             : State == gsPlaying    ? 1.8
                                                     : 1e9;
        if (!(W.FStateTimer <= Limit) && !(State == gsPlaying && W.FPAlive))
            Out << "state timer " << W.FStateTimer << "; ";
        // Only stages 0 and 2 are held to this. The timer may dip under zero by less than 0.05 s,
        // the longest frame ChooseDt gives.
        if ((W.FStageIdx == 0 || W.FStageIdx == 2) && State == gsPlaying &&
            !(W.FGorvaldThrowTimer > -0.05 && W.FGorvaldThrowTimer <= 3.0))
            Out << "throw timer " << W.FGorvaldThrowTimer << "; ";

        if (State == gsPlaying && W.FPAlive) {
            if (!(W.FPX >= 130 && W.FPX <= 894 && W.FPY > 0 && W.FPY <= 748))
                Out << "player at " << W.FPX << "," << W.FPY << "; ";
        } else if (!Near(W.FPX, W.FPY)) {
            Out << "dead player at " << W.FPX << "," << W.FPY << "; ";
        }
        if (!Finite(W.FPVX) || !Finite(W.FPVY) || std::abs(W.FPVX) > 200 || std::abs(W.FPVY) > 2000)
            Out << "player speed " << W.FPVX << "," << W.FPVY << "; ";
        if (W.FPClimbing && W.FPOnGround) Out << "climbing and standing; ";

        for (int I = 0; I < MaxHazards; ++I) {
            const THazard& H = W.FHazards[I];
            if (!H.Active) continue;
            if (!Near(H.X, H.Y) || !Finite(H.VX) || !Finite(H.VY) || !Finite(H.Spin) ||
                std::abs(H.VX) > 1000 || std::abs(H.VY) > 2000 || H.Kind > hkSpring ||
                (H.Dir != 1 && H.Dir != -1) || (H.Radius != 10 && H.Radius != 11))
                Out << "hazard " << I << " kind " << int(H.Kind) << " at " << H.X << "," << H.Y
                    << " v " << H.VX << "," << H.VY << "; ";
            if (H.OnLadder && !(H.Y <= H.LadderEndY)) Out << "hazard " << I << " past ladder; ";
        }
        for (int I = 0; I < MaxElevators; ++I) {
            const TElevator& E = W.FElevators[I];
            if (E.Active && !(E.Y >= E.YTop && E.Y <= E.YBottom))
                Out << "lift " << I << " at " << E.Y << "; ";
        }
        for (int I = 0; I < MaxLadders; ++I) {
            const TLadder& L = W.FLadders[I];
            // A fixed ladder has no allowance, so CurTop must equal Top exactly; a moving one may
            // sink by up to 52 px.
            if (L.Active && !(L.CurTop >= L.Top && L.CurTop <= L.Top + (L.Moving ? 52 : 0)))
                Out << "ladder " << I << " top " << L.CurTop << "; ";
        }
        for (int I = 0; I < MaxGirders; ++I) {
            const TGirder& G = W.FGirders[I];
            if (G.Active && G.GapLeft > 0 && !(G.GapRight - G.GapLeft == 36 && G.GapLeft < 1024))
                Out << "girder " << I << " hole " << G.GapLeft << ".." << G.GapRight << "; ";
        }
        for (int I = 0; I < MaxParticles; ++I) {
            const TParticle& P = W.FParticles[I];
            if (P.Active &&
                !(Near(P.X, P.Y, SparkReach, SparkReach) && P.Life > 0 && P.Life <= 0.8))
                Out << "particle " << I << " at " << P.X << "," << P.Y << "; ";
        }
        return Out.str();
    }

    std::string CheckStep(const TSnapshot& B, const TSnapshot& A) const {
        std::ostringstream Out;
        const bool Started =
            (B.State == gsAttract || B.State == gsGameOver) && A.State == gsStageIntro;
        bool Allowed = A.State == B.State;
        switch (B.State) {
        case gsAttract:
        case gsGameOver:
            Allowed |= Started;
            break;
        case gsStageIntro:
            Allowed |= A.State == gsPlaying && A.Alive;
            break;
        case gsPlaying:
            if (B.Alive) {
                // Won is read after the frame, so the clear must come while the player is still
                // within 34 px of the captive, or with the last rivet gone.
                const bool Won = B.StageIdx == 3 ? !A.RivetsLeft : A.CaptiveReached;
                Allowed |= A.State == gsStageClear && A.Alive && Won;
                if (A.State == gsPlaying && !A.Alive && A.Lives < 0) Allowed = false;
            } else {
                // Plain assignment, not |=, drops the default: dead to alive within gsPlaying
                // keeps the state equal but is refused. The way out depends on the lives left,
                // zero leading to game over and more to an intro.
                Allowed = (A.State == gsPlaying && !A.Alive) ||
                          (A.State == gsStageIntro && B.Lives > 0) ||
                          (A.State == gsGameOver && B.Lives == 0);
            }
            break;
        case gsStageClear: {
            const bool NextStage = B.StageIdx < 3 ? A.StageIdx == B.StageIdx + 1 && A.Loop == B.Loop
                                                  : A.StageIdx == 0 && A.Loop == B.Loop + 1;
            Allowed |= A.State == gsStageIntro && NextStage;
            break;
        }
        }
        if (!Allowed)
            Out << "state " << int(B.State) << (B.Alive ? "" : " dead") << " -> " << int(A.State)
                << (A.Alive ? "" : " dead") << "; ";
        if (A.State != gsStageIntro && !Started && (A.StageIdx != B.StageIdx || A.Loop != B.Loop))
            Out << "stage or loop changed outside an intro; ";

        if (Started) {
            if (A.Lives != 3 || A.Score != 0 || A.NextExtraLife != 7000 || A.StageIdx != 0 ||
                A.Loop != 1)
                Out << "new game starts with lives " << A.Lives << " score " << A.Score << "; ";
        } else {
            // Every extra life moves the threshold on by 7000; a death takes one.
            const bool Died = B.State == gsPlaying && B.Alive && !A.Alive;
            // From 7000 to 21000 makes Extra 2, so with a death in the same frame 3 lives become
            // 4. The remainder is tested too, because division alone would turn a move of 3000
            // into 0 extra.
            const int Extra = (A.NextExtraLife - B.NextExtraLife) / 7000;
            if ((A.NextExtraLife - B.NextExtraLife) % 7000 != 0 || Extra < 0 ||
                A.Lives != B.Lives + Extra - (Died ? 1 : 0))
                Out << "lives " << B.Lives << " -> " << A.Lives << " with extra " << Extra
                    << (Died ? " and a death" : "") << "; ";
            if (A.Score < B.Score) Out << "score fell " << B.Score << " -> " << A.Score << "; ";
            // Catches a life given too early: a threshold of 14000 needs a score of at least 7000.
            if (A.NextExtraLife > A.Score + 7000)
                Out << "extra life threshold " << A.NextExtraLife << " ahead of " << A.Score;
        }
        if (A.HighScore < B.HighScore) Out << "high score fell; ";
        if (A.WalkAnim < B.WalkAnim) Out << "walk phase went back; ";
        // Nothing builds or removes layout pieces during play.
        if (B.State == gsPlaying && A.State == gsPlaying &&
            (A.Girders != B.Girders || A.Ladders != B.Ladders || A.Lifts != B.Lifts))
            Out << "layout changed during play; ";
        return Out.str();
    }

    void Soak(std::uint64_t Seed) {
        // The seed goes in after the new world, since the assignment replaces FRandom as well.
        World = TWorld();
        World.FRandom.Seed(Seed);
        Rng.seed(Seed);
        // Forces a fresh draw on the first frame, so no key carries over from the seed before.
        KeysLeft = 0;

        int Frames = 0, Clears = 0, Deaths = 0, Games = 0, MaxLoop = 1;
        bool StagesSeen[4] = {};
        for (double T = 0; T < SoakSeconds; ++Frames) {
            const double Dt = ChooseDt();
            T += Dt;
            ChooseKeys(Dt);
            const TSnapshot Before = Take();
            Frame(Dt, Keys);
            const TSnapshot After = Take();

            const std::string Fault = CheckStep(Before, After) + CheckWorld();
            if (!Fault.empty()) {
                ADD_FAILURE() << "seed " << Seed << ", frame " << Frames << " at " << T
                              << " s: " << Fault;
                return;
            }
            Clears += Before.State == gsPlaying && After.State == gsStageClear;
            Deaths += Before.Alive && !After.Alive && After.State == gsPlaying;
            // The first start from gsAttract is not counted, so one here means a game was played
            // to its end and another begun.
            Games += After.State == gsStageIntro && Before.State == gsGameOver;
            if (After.State == gsPlaying) StagesSeen[After.StageIdx] = true;
            MaxLoop = std::max(MaxLoop, After.Loop);
            Cheat(Before);
        }
        // The soak is worth little unless it went everywhere.
        EXPECT_GT(Clears, 10) << "seed " << Seed;
        EXPECT_GT(Deaths, 15) << "seed " << Seed;
        EXPECT_GE(Games, 1) << "seed " << Seed;
        EXPECT_GE(MaxLoop, 8) << "seed " << Seed;
        for (int S = 0; S < 4; ++S)
            EXPECT_TRUE(StagesSeen[S]) << "stage " << S << " never played, seed " << Seed;
    }
};

TEST_F(SoakTest, RandomPlayKeepsTheWorldSound) {
    for (const std::uint64_t Seed : {20240611u, 7u, 1234567u})
        Soak(Seed);
}

} // namespace
