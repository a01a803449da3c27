// The world: all data of a game in progress, as plain fields and fixed-capacity
// arrays of plain records. Every record begins with Active; a new entry takes the
// lowest free slot, a full array drops it, and every user walks from index 0 up.
//
// Units: Double pixels of the 1024 x 768 play picture, origin top left, y down.
// A body's position is its foot point (horizontal centre, the line it stands on).
// Speeds in px/s, times in s, angles in radians. Nothing here allocates.
//
// The world also holds what the rules and the renderer read from the frame loop:
// the game clock and the sampled key flags. The three fields the audio thread
// reads are TRelaxed atomics.
#pragma once

#include "base/Color.h"
#include "world/Random.h"

#include <array>
#include <atomic>
#include <cstdint>

enum TGorvaldGameState : std::uint8_t {
    gsAttract,    // title screen, waits for a start key
    gsStageIntro, // the stage is built when it ends
    gsPlaying,    // also the pause after a death (FPAlive False)
    gsStageClear, // the pause after a clear
    gsGameOver,   // waits for a start key
};

enum THazardKind : std::uint8_t {
    hkBarrel,
    hkBlueBarrel,
    hkTray,
    hkFireball,
    hkSpring,
};

// A field shared with the audio thread: every load and store is one relaxed
// atomic access, so the reader may see a value late but never torn.
template <class T>
class TRelaxed {
public:
    TRelaxed(T AValue = T{}) noexcept : FValue(AValue) {}
    TRelaxed(const TRelaxed& Other) noexcept : FValue(static_cast<T>(Other)) {}
    TRelaxed& operator=(const TRelaxed& Other) noexcept { return *this = static_cast<T>(Other); }
    TRelaxed& operator=(T AValue) noexcept {
        FValue.store(AValue, std::memory_order_relaxed);
        return *this;
    }
    operator T() const noexcept { return FValue.load(std::memory_order_relaxed); }

private:
    std::atomic<T> FValue;
    static_assert(std::atomic<T>::is_always_lock_free);
};

// The stage layouts, 0..3, shown as 25 M .. 100 M.
constexpr int StageCount = 4;

// What the ape throws on a stage.
enum TThrowKind : std::uint8_t {
    tkNothing,
    tkBarrels, // some of them blue
    tkSprings,
};

// The colours of a stage's plain girders (belts have their own).
enum TGirderTheme : std::uint8_t {
    gtRed,
    gtBlue,
};

// What sets a stage apart beyond where its pieces lie, for the rules and the
// renderer to ask instead of knowing stages by number.
struct TStageTraits {
    TThrowKind Throws;
    bool Rivets;  // won by pulling every rivet, not by reaching the captive
    bool OilDrum; // an oil drum stands at OilDrumX, OilDrumY (its foot)
    double OilDrumX, OilDrumY;
    TGirderTheme Girders;
};

// The play picture, in the units above.
constexpr int PictureWidth = 1024;
constexpr int PictureHeight = 768;

// How far above a body's feet FindSurface still finds a surface: a body that
// sank past one within a frame finds it again. The player's landing after a
// long fall counts on this same reach.
constexpr double SurfaceReachAbove = 10;

// The speeds of the hazards in px/s: whole numbers that grow with every loop.
constexpr double BarrelSpeed(int Loop) {
    return 16 * Loop + 79;
}
constexpr double TraySpeed(int Loop) {
    return 12 * Loop + 63;
}
constexpr double FireballSpeed(int Loop) {
    return 10 * Loop + 55;
}
constexpr double SpringSpeed(int Loop) { // always rightwards
    return 14 * Loop + 111;
}
// A spring leaves the ape's hands, and every floor it lands on, hopping at this.
constexpr double SpringHopVY = -295;

// Where a throw leaves the ape: its hands, right of its foot point. The first
// barrel of 25 M starts there like every later one.
constexpr double ThrowOffsetX = 42;

// The play area's sides: the player stops at them, a tray leaves there.
constexpr double PlayLeft = 130, PlayRight = 894;

// The sentinel of FindSurface: no surface. Callers compare with NoSurfaceLimit.
constexpr double NoSurface = 1e9;
constexpr double NoSurfaceLimit = 1e8;
// GapLeft/GapRight of a girder without a hole (any GapLeft <= 0 means no hole).
constexpr double NoGap = -1;

struct TGirder {
    bool Active;
    double X1, Y1; // left end; X1 < X2 in every layout
    double X2, Y2;
    int Conveyor;             // 0 plain, +1 belt carries right, -1 left
    double GapLeft, GapRight; // open interval of the one hole, or NoGap
};

struct TLadder {
    bool Active;
    double X;
    double Top, Bottom; // Top as built; barrels decide by it
    bool Moving;        // the upper end slides
    double CurTop;      // upper end now: players climb and the ladder is drawn from here
};

struct TElevator {
    bool Active;
    double X, Y; // centre, surface y (platform top)
    double Width;
    int Dir;              // -1 rises, +1 sinks; never changes
    double YTop, YBottom; // travel: wraps to the other end
};

struct THazard {
    bool Active;
    std::uint8_t Kind; // THazardKind
    double X, Y;       // foot point; collision centre is 10 px above
    double VX, VY;
    double Radius;
    int Dir;
    bool OnLadder;     // a barrel going down a ladder
    double LadderEndY; // where that descent ends; meaningful only while OnLadder
    bool Scored;       // already paid for being jumped over
    double Spin;
};

struct TItem { // a hammer lying on the stage
    bool Active;
    double X, Y;
};

struct TRivet {
    bool Active;
    bool Removed;
    double X, Y;
};

struct TParticle {
    bool Active;
    double X, Y;
    double VX, VY;
    double Life;
    TColor Color;
};

constexpr int MaxGirders = 24;
constexpr int MaxLadders = 24;
constexpr int MaxElevators = 8;
constexpr int MaxHazards = 30;
constexpr int MaxItems = 6;
constexpr int MaxRivets = 8;
constexpr int MaxParticles = 100;

struct TWorld {
    // Game: values as at program start.
    TRelaxed<TGorvaldGameState> FState = gsAttract;
    double FStateTimer = 0; // time left in the intro, death pause or clear pause
    int FLoop = 1;
    int FStageIdx = 0; // 0..3 shown as 25 M .. 100 M
    int FScore = 0;
    int FHighScore = 12000;
    int FNextExtraLife = 0;
    int FLives = 0;
    int FBonusTimer = 0;    // bonus points still to be won
    double FBonusAccum = 0; // play time since the last bonus tick

    // Player.
    double FPX = 0, FPY = 0;
    double FPVX = 0, FPVY = 0;
    int FPFacing = 0;
    bool FPOnGround = false;
    bool FPClimbing = false;
    TRelaxed<bool> FPAlive = false;
    TRelaxed<double> FHammerTimer = 0.0;
    double FWalkAnim = 0; // walk and climb phase; nothing resets it

    // Ape and captive.
    double FGorvaldX = 0, FGorvaldY = 0;
    double FGorvaldThrowTimer = 0;
    bool FGorvaldFalling = false;
    double FGorvaldFallY = 0;
    double FVelkaX = 0, FVelkaY = 0;

    std::array<TGirder, MaxGirders> FGirders{};
    std::array<TLadder, MaxLadders> FLadders{};
    std::array<TElevator, MaxElevators> FElevators{};
    std::array<THazard, MaxHazards> FHazards{};
    std::array<TItem, MaxItems> FItems{};
    std::array<TRivet, MaxRivets> FRivets{};
    std::array<TParticle, MaxParticles> FParticles{};

    // From the frame loop: the sum of all clamped frame times, driving every
    // animation and blink; and the controls as sampled at the start of the frame.
    double FGameTime = 0;
    bool FKeyLeft = false, FKeyRight = false, FKeyUp = false, FKeyDown = false;
    bool FKeyJump = false;
    bool FJumpLock = false; // a jump-key press already used; cleared once released

    TRandom FRandom;

    // The height shown for the current stage: 25, 50, 75 or 100.
    int StageMeters() const { return 25 * (FStageIdx + 1); }
    // The traits of the current stage; a number outside the layouts has none
    // (no throws, no rivets, no oil drum, red girders).
    const TStageTraits& StageTraits() const;

    // Stage construction: empties every array, resets player, bonus and ape and
    // places layout StageIdx (0..3; any other number places nothing).
    void BuildStage(int StageIdx);

    // Surface queries: pure functions of the world.
    static double GirderYAt(const TGirder& Girder, double X);
    // The highest girder or lift surface from Y - SurfaceReachAbove to
    // Y + MaxDrop at X, or NoSurface. Conveyor gets the girder's belt direction
    // (0 for a lift or none).
    double FindSurface(double X, double Y, double MaxDrop, int& Conveyor) const;

    // The only way a hazard enters the world; dropped silently when full.
    void SpawnHazard(std::uint8_t Kind, int Dir, double X, double Y);

    void AddGirder(double X1, double Y1, double X2, double Y2, int Conveyor);
    void AddLadder(double X, double Top, double Bottom, bool Moving);
    void AddElevator(double X, double Y, double Width, double YTop, double YBottom, int Dir);
};
