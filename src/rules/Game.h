// The game rules: the state machine with its timers, scoring, lives and loops,
// and the playing steps (player, hazards, lifts, ladders, pickups, rivets,
// particles) that UpdateGame runs in their fixed order. The rules change the
// world and start sound cues; they never draw.
#pragma once

#include "base/Color.h"

class TSynth;
struct TWorld;

class TGame {
public:
    // Also wires the synthesiser's hammer-tune gate to this world.
    TGame(TWorld& AWorld, TSynth& ASynth);

    // Advances the game by Dt seconds (0 to 0.05).
    void UpdateGame(double Dt);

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
    bool MovePlayer(double Dt);           // Player.cpp
    void PickUpHammers();                 // Pickups.cpp
    bool PullRivets();                    // Pickups.cpp; true while any rivet was in place
    bool TestStageClear(bool RivetsLeft); // Flow.cpp
    void Throw(double Dt);                // Hazards.cpp
    bool MoveHazards(double Dt);          // Hazards.cpp
    void MoveParticles(double Dt);        // Pickups.cpp; runs in every state

    TWorld& W;
    TSynth& FSynth;
};
