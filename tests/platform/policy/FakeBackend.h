// A backend of the test's own for the portable window: the system's answers
// are fields the test sets, and what the window asks of it is recorded.
#pragma once

#include "platform/Display.h"
#include "platform/EventQueue.h"
#include "platform/Keyboard.h"

#include <functional>
#include <vector>

struct TNativeWindow {
    TEventQueue* Queue = nullptr;
    // What the system delivers while the window opens (Windows sends its
    // first size change from inside CreateWindow).
    std::function<void(TEventQueue&)> OnOpen;
    // What ReadEvents pushes, once per read.
    std::function<void(TEventQueue&)> OnRead;
    int Reads = 0;
    bool Focus = true;
    std::vector<int> Held; // virtual keys the system has down
    TPadState Pads;
    TSize Points{1024, 768};
    TSize Pixels{1024, 768};
    std::vector<TSize> SizesAsked;
    int Presents = 0;
};

// The window the next OpenWindow hands out; none opens while it is null.
TNativeWindow*& NextFakeWindow();
// How many quits closing windows have handed back to the system.
int& QuitsKept();
