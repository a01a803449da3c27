#include "platform/WindowSystem.h"

extern "C" void gorvald_drop_pending_events();

// The page is the window system: it is up before the program starts and
// stays up after it.
TWindowSystem::TWindowSystem() {
    FStarted = true;
}

TWindowSystem::~TWindowSystem() = default;

void TWindowSystem::DropPendingEvents() {
    gorvald_drop_pending_events();
}
