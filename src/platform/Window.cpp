#include "platform/Window.h"

#include "platform/Backend.h"

#include <algorithm>
#include <utility>

namespace {

bool Oversize(TSize Size) {
    return Size.Width > MaxWindowSide || Size.Height > MaxWindowSide;
}

} // namespace

TWindow::TWindow(const TWindowOptions& AOptions)
    : FNative(Backend::OpenWindow(AOptions, FQueue, *this)), FGamePads(AOptions.GamePads) {}

TWindow::~TWindow() {
    if (FQueue.Holds(weQuit)) Backend::KeepQuit();
    Backend::CloseWindow(FNative);
}

bool TWindow::IsOpen() const {
    return FNative != nullptr;
}

bool TWindow::ConnectionLost() const {
    return FNative && Backend::ConnectionLost(*FNative);
}

const char* TWindow::LastError() {
    return Backend::LastError();
}

void TWindow::SetIcon(const std::uint32_t* Argb, int Width, int Height, int Stride) {
    if (FNative && Argb && Width > 0 && Height > 0 && Stride >= Width * 4)
        Backend::SetWindowIcon(*FNative, Argb, Width, Height, Stride);
}

bool TWindow::PollEvent(TWindowEvent& Event) {
    if (!FNative) { // nothing will ever come: ask whoever loops on us to stop
        Event = {weClose};
        return true;
    }
    FPressModifiers = 0;
    if (FQueue.Empty()) Backend::ReadEvents(*FNative);
    if (!FQueue.Pop(Event, FPressModifiers)) return false;
    // Without a window manager nothing holds a window within the limit.
    if (Event.Kind == weResize) {
        const TSize Size = Backend::WindowSize(*FNative);
        if (Oversize(Size))
            Backend::SetWindowSize(*FNative, {std::min(Size.Width, MaxWindowSide),
                                              std::min(Size.Height, MaxWindowSide)});
    }
    return true;
}

void TWindow::WaitForEvent() {
    if (FNative && FQueue.Empty()) Backend::WaitForEvents(*FNative);
}

TSize TWindow::OutputSize() const {
    if (!FNative) return {};
    // In pixels, which are never fewer than the points the limit counts.
    const TSize Size = Backend::OutputSize(*FNative);
    return Oversize(Size) ? TSize{} : Size;
}

bool TWindow::Visible() const {
    return FNative && Backend::Visible(*FNative);
}

void TWindow::Present(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                      const TRect& Dest, const TPictureChanges& Changes) {
    if (!FNative || !Pixels || Width <= 0 || Height <= 0 || Stride < Width * 4 ||
        Dest.Width() <= 0 || Dest.Height() <= 0)
        return;
    // Its picture would outgrow what a window system carries in one piece.
    // The window is given a size within the limit, after which every backend
    // sends its picture whole.
    if (Oversize(Backend::WindowSize(*FNative))) return;
    Backend::Present(*FNative, Pixels, Stride, Width, Height, Dest, Changes);
}

bool TWindow::HasFocus() const {
    return FNative && Backend::HasFocus(*FNative);
}

// Nobody plays in a window that lacks the focus: the key state of the
// desktop belongs to whoever has it.
bool TWindow::KeyDown(int VirtualKey) const {
    if (!HasFocus()) return false;
    return (FPressModifiers & ModifierOf(VirtualKey)) != 0 ||
           Backend::KeyHeld(*FNative, VirtualKey);
}

TPadState TWindow::PadState() const {
    return FGamePads && HasFocus() ? Backend::PadsHeld(*FNative) : TPadState{};
}

void TWindow::SetFullscreen(bool On) {
    if (FNative) Backend::SetFullscreen(*FNative, On);
}

bool TWindow::IsFullscreen() const {
    return FNative && Backend::IsFullscreen(*FNative);
}
