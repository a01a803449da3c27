#include "platform/ProgramFiles.h"

#include <SDL.h>

std::filesystem::path ProgramDirectory() {
    // Needs no SDL_Init; the answer ends with a separator.
    char* Base = SDL_GetBasePath();
    if (Base == nullptr) return {};
    const std::filesystem::path Directory = std::filesystem::path(Base).parent_path();
    SDL_free(Base);
    return Directory;
}
