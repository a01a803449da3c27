#include "platform/ProgramFiles.h"

// A page has no program file; its files live in emscripten's in-memory file
// system, which starts with only its root.
std::filesystem::path ProgramDirectory() {
    return "/";
}
