#include "platform/Backend.h"
#include "platform/sdl/Video.h"

#include <SDL.h>

bool Backend::StartWindowSystem() {
    return StartVideo();
}

void Backend::StopWindowSystem() {
    StopVideo();
}

void Backend::DropPendingEvents() {
    // Pumping first moves what the system still holds into the queue.
    // A request to end the program stays: it is meant for whatever comes next.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_QUIT - 1);
    SDL_FlushEvents(SDL_QUIT + 1, SDL_LASTEVENT);
}

void Backend::KeepQuit() {
    SDL_Event Quit{};
    Quit.type = SDL_QUIT;
    SDL_PushEvent(&Quit);
}

const char* Backend::LastError() {
    return SDL_GetError();
}
