#include "platform/WindowSystem.h"

#include <SDL.h>

TWindowSystem::TWindowSystem() {
    // As for a window: only Windows reads this, and only before video starts.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    FStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

TWindowSystem::~TWindowSystem() {
    if (FStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TWindowSystem::DropPendingEvents() {
    // Pumping first moves what the system still holds into the queue.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
