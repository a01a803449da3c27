#include "platform/WindowSystem.h"

#include "platform/sdl/Video.h"

#include <SDL.h>

TWindowSystem::TWindowSystem() {
    FStarted = StartVideo();
}

TWindowSystem::~TWindowSystem() {
    if (FStarted) StopVideo();
}

void TWindowSystem::DropPendingEvents() {
    // Pumping first moves what the system still holds into the queue.
    // A request to end the program stays: it is meant for whatever comes next.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_QUIT - 1);
    SDL_FlushEvents(SDL_QUIT + 1, SDL_LASTEVENT);
}
