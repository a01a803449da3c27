#include "platform/policy/FakeBackend.h"

#include "platform/Backend.h"

#include <algorithm>

TNativeWindow*& NextFakeWindow() {
    static TNativeWindow* Next = nullptr;
    return Next;
}

int& QuitsKept() {
    static int Kept = 0;
    return Kept;
}

namespace Backend {

TNativeWindow* OpenWindow(const TWindowOptions&, TEventQueue& Queue, const TEventSource&) {
    TNativeWindow* Window = NextFakeWindow();
    if (!Window) return nullptr;
    Window->Queue = &Queue;
    if (Window->OnOpen) Window->OnOpen(Queue);
    return Window;
}
void CloseWindow(TNativeWindow*) {}
void KeepQuit() {
    ++QuitsKept();
}
const char* LastError() {
    return "no fake window was set";
}
void SetWindowIcon(TNativeWindow&, const std::uint32_t*, int, int, int) {}
void ReadEvents(TNativeWindow& Window) {
    ++Window.Reads;
    if (Window.OnRead) Window.OnRead(*Window.Queue);
}
void WaitForEvents(TNativeWindow&) {}
bool ConnectionLost(TNativeWindow&) {
    return false;
}
bool HasFocus(TNativeWindow& Window) {
    return Window.Focus;
}
bool KeyHeld(TNativeWindow& Window, int VirtualKey) {
    return std::find(Window.Held.begin(), Window.Held.end(), VirtualKey) != Window.Held.end();
}
TPadState PadsHeld(TNativeWindow& Window) {
    return Window.Pads;
}
TSize WindowSize(TNativeWindow& Window) {
    return Window.Points;
}
void SetWindowSize(TNativeWindow& Window, TSize Points) {
    Window.SizesAsked.push_back(Points);
    Window.Points = Points;
}
TSize OutputSize(TNativeWindow& Window) {
    return Window.Pixels;
}
bool Visible(TNativeWindow&) {
    return true;
}
void Present(TNativeWindow& Window, const std::uint32_t*, int, int, int, const TRect&,
             const TPictureChanges&) {
    ++Window.Presents;
}
void SetFullscreen(TNativeWindow&, bool) {}
bool IsFullscreen(TNativeWindow&) {
    return false;
}

} // namespace Backend
