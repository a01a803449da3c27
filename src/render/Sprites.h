// The figures of the play field, each a fixed list of outlined strokes and
// frames with a few labels and single pixels, placed by its anchor (X, Y): the
// bottom centre of the figure, where it stands or touches the ground. Later
// parts of a figure cover earlier ones. The figures that animate by the game
// clock take GameTime (the world's FGameTime) as their last argument.
// None of them changes anything but the canvas.
#pragma once

class TCanvas;

void DrawOilDrum(TCanvas& Canvas, double X, double Y, double GameTime);

// Falling: the pose of the ape dropping off its girder, arms up and no head.
void DrawGorvald(TCanvas& Canvas, double X, double Y, bool Falling, double GameTime);

void DrawVelka(TCanvas& Canvas, double X, double Y, double GameTime);

// The player as the world holds it (FPX, FPY, FPFacing, FPClimbing,
// FPOnGround, FWalkAnim, FHammerTimer, FPVX).
struct TPlayerPose {
    double X = 0, Y = 0;
    int Facing = +1; // +1 right, -1 left
    bool Climbing = false, OnGround = true;
    double WalkAnim = 0;    // the walk and climb phase that swings the legs
    double HammerTimer = 0; // above 0: the swinging hammer in place of the arm
    double PVX = 0;         // the horizontal speed, which tells walking from standing
};

void DrawPlayer(TCanvas& Canvas, const TPlayerPose& Pose, double GameTime);

// A ladder: two rails from Top down to Bottom and a rung every 14 px.
void DrawLadder(TCanvas& Canvas, double X, double Top, double Bottom);

// A hammer lying on the stage, (X, Y) the middle of its handle.
void DrawHammer(TCanvas& Canvas, double X, double Y);

// Rolling, a ring with one spoke at angle Spin; on a ladder, seen end-on.
// Leaves the brush clear after drawing the ring.
void DrawBarrel(TCanvas& Canvas, bool Blue, double X, double Y, double Spin, bool OnLadder);

// Phase (the hazard's Spin) sets the flicker of the flame.
void DrawFireball(TCanvas& Canvas, double X, double Y, double Phase);
