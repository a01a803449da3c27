#include "platform/Backend.h"

#include <cmath>
#include <emscripten.h>

extern "C" void gorvald_wait(int ForEvent, int Ms);

// performance.now() in microseconds: browsers round it to a few
// microseconds or coarser, far below a frame.
std::int64_t Backend::ClockCounter() {
    return static_cast<std::int64_t>(std::llround(emscripten_get_now() * 1000.0));
}

std::int64_t Backend::ClockFrequency() {
    return 1'000'000;
}

void Backend::Sleep(int Ms) {
    // The browser's idle pass: the program waits for the next animation
    // frame, so the game runs one frame per frame the display shows, and
    // the page stays responsive in between.
    gorvald_wait(0, Ms);
}
