#include "platform/Backend.h"

extern "C" void gorvald_drop_pending_events();

// The page is the window system: it is up before the program starts and
// stays up after it.
bool Backend::StartWindowSystem() {
    return true;
}

void Backend::StopWindowSystem() {}

void Backend::DropPendingEvents() {
    gorvald_drop_pending_events();
}

void Backend::KeepQuit() {} // nothing asks a page to end

const char* Backend::LastError() {
    return "the page has no document to draw in";
}
