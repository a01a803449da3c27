// The game rules: the state machine with its timers, scoring, lives and loops,
// and the playing steps (player, hazards, lifts, ladders, pickups, rivets,
// particles) that UpdateGame runs in their fixed order. The rules change the
// world and start sound cues; they never draw.
#pragma once

#include "base/Color.h"

class TSynth;
struct TWorld;

// The controls as sampled at the start of a frame: the five play keys, and a
// key that only starts a game.
struct TControls {
    bool Left = false, Right = false, Up = false, Down = false, Jump = false;
    bool Start = false;
};

class TGame {
public:
    // Also wires the synthesiser's hammer-tune gate to this world.
    TGame(TWorld& AWorld, TSynth& ASynth);

    // Advances the game by Dt seconds (0 to 0.05).
    void UpdateGame(double Dt);

    // Takes the frame's controls into the world. On the title and game-over
    // screens a start key (Start or Jump) begins a game: one press, one game.
    void TakeControls(const TControls& Controls);
    // Every control let go, as when the window loses the focus; the lock of a
    // start or jump press stays.
    void DropControls();

    void StartGame();
    void BeginStageIntro();
    void AddScore(int Points);
    void KillPlayer();
    void SpawnBurst(int Count, TColor Color, double X, double Y);

private:
    // The playing steps, in the order UpdateGame runs them. Those returning bool
    // return false when they ended the frame's update (a death or a clear).
    bool CountDownBonus(double Dt);       // Flow.cpp
    void CountDownHammer(double Dt);      // Pickups.cpp
    void MoveLadders();                   // Hazards.cpp
    void MoveLifts(double Dt);            // Hazards.cpp
    bool MovePlayer(double Dt);           // Player.cpp, in the steps below
    void PickUpHammers();                 // Pickups.cpp
    bool PullRivets();                    // Pickups.cpp; true while any rivet was in place
    bool TestStageClear(bool RivetsLeft); // Flow.cpp
    void Throw(double Dt);                // Hazards.cpp
    void MoveHazards(double Dt);          // Hazards.cpp
    void MoveParticles(double Dt);        // Pickups.cpp; runs in every state

    // The player's movement (Player.cpp): on a ladder, or getting on one
    // (true when it did), or else walking and jumping, then falling and
    // landing, with the footsteps heard after.
    void Climb(double Dt);
    bool GetOnLadder();
    void Walk();
    void FallAndLand(double Dt);
    void SoundFootsteps(double Dt);

    TWorld& FWorld;
    TSynth& FSynth;
};
