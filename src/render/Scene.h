// One complete frame of the 1024 x 768 play picture: cleared to black, the
// status line, then the screen of the game state. Reads the world, changes
// nothing, keeps nothing between frames.
#pragma once

class TCanvas;
struct TWorld;

void RenderFrame(TCanvas& Canvas, const TWorld& World);
