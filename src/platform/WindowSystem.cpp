#include "platform/WindowSystem.h"

#include "platform/Backend.h"

TWindowSystem::TWindowSystem() : FStarted(Backend::StartWindowSystem()) {}

TWindowSystem::~TWindowSystem() {
    if (FStarted) Backend::StopWindowSystem();
}

void TWindowSystem::DropPendingEvents() {
    Backend::DropPendingEvents();
}
