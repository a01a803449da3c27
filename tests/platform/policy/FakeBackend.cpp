#include "platform/policy/FakeBackend.h"

#include "platform/Backend.h"

#include <algorithm>

TNativeWindow*& NextFakeWindow() {
    static TNativeWindow* Next = nullptr;
    return Next;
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
const char* LastError() {
    return "no fake window was set";
}
void SetWindowIcon(TNativeWindow&, const std::uint32_t*, int, int, int) {}
void ReadEvents(TNativeWindow& Window) {
    ++Window.Reads;
    if (Window.OnRead) Window.OnRead(*Window.Queue);
}
void WaitForEvents(TNativeWindow&) {}
bool ConnectionLost(const TNativeWindow&) {
    return false;
}
bool HasFocus(const TNativeWindow& Window) {
    return Window.Focus;
}
bool KeyHeld(const TNativeWindow& Window, int VirtualKey) {
    return std::find(Window.Held.begin(), Window.Held.end(), VirtualKey) != Window.Held.end();
}
TPadState PadsHeld(TNativeWindow& Window) {
    return Window.Pads;
}
TSize WindowSize(const TNativeWindow& Window) {
    return Window.Points;
}
void SetWindowSize(TNativeWindow& Window, TSize Points) {
    Window.SizesAsked.push_back(Points);
    Window.Points = Points;
}
TSize OutputSize(const TNativeWindow& Window) {
    return Window.Pixels;
}
bool Visible(const TNativeWindow&) {
    return true;
}
void Present(TNativeWindow& Window, const std::uint32_t*, int, int, int, const TRect&,
             const TPictureChanges&) {
    ++Window.Presents;
}
void SetFullscreen(TNativeWindow&, bool) {}
bool IsFullscreen(const TNativeWindow&) {
    return false;
}

} // namespace Backend
