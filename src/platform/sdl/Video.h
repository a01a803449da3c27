// Starting SDL's video for a window or the window system, shared by both.
#pragma once

// Starts the video subsystem (counted: each success needs one StopVideo).
// False, with SDL's error set, when it cannot start or when all SDL found is
// its offscreen driver without anybody asking for it: with no display (DISPLAY
// unset or naming no server) SDL falls back to windows nobody can see, and a
// game would run there unseen for ever. SDL_VIDEODRIVER=offscreen (or dummy)
// still gets them, as tests ask.
bool StartVideo();
void StopVideo();

// Does the driver show its windows to anybody? SDL's offscreen and dummy
// drivers do not: nobody can look at their windows or type into them.
bool DriverShowsWindows();
