// The figures of the play field, each a fixed list of outlined strokes and
// frames with a few labels and single pixels, placed by its anchor (X, Y): the
// bottom centre of the figure, where it stands or touches the ground. Later
// parts of a figure cover earlier ones. The figures that animate by the game
// clock take GameTime (the world's FGameTime) as their last argument, and the
// player also the horizontal speed PVX (FPVX) that tells walking from standing.
// None of them changes anything but the canvas.
#pragma once

class TCanvas;

void DrawOilDrum(TCanvas& Canvas, double X, double Y, double GameTime);

// Falling: the pose of the ape dropping off its girder, arms up and no head.
void DrawGorvald(TCanvas& Canvas, double X, double Y, bool Falling, double GameTime);

void DrawVelka(TCanvas& Canvas, double X, double Y, double GameTime);

// Facing: +1 right, -1 left. HammerTimer above 0 draws the swinging hammer in
// place of the arm.
void DrawPlayer(TCanvas& Canvas, int Facing, double X, double Y, bool Climbing, bool OnGround,
                double WalkAnim, double HammerTimer, double GameTime, double PVX);

// Rolling, a ring with one spoke at angle Spin; on a ladder, seen end-on.
// Leaves the brush clear after drawing the ring.
void DrawBarrel(TCanvas& Canvas, bool Blue, double X, double Y, double Spin, bool OnLadder);

// Phase (the hazard's Spin) sets the flicker of the flame.
void DrawFireball(TCanvas& Canvas, double X, double Y, double Phase);
