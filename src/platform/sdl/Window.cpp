#include "platform/Window.h"

#include "platform/sdl/NearestScaler.h"
#include "platform/sdl/Pads.h"
#include "platform/sdl/PresentPath.h"
#include "platform/sdl/Video.h"
#include "platform/sdl/WaylandBuffers.h"
#include "platform/sdl/WaylandFaults.h"
#include "platform/sdl/X11Image.h"
#include "platform/sdl/X11Keys.h"
#include "platform/sdl/X11WindowWatch.h"

#include <SDL.h>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The window system's key codes of each virtual key; a virtual key may have
// two (both Enter keys, left and right Shift). Letters, digits and F1 to F12
// follow as ranges. The physical key of each code is looked up through the
// current layout, so 'A' is where the layout puts A.
struct TKeyName {
    int VirtualKey;
    SDL_Keycode Key;
};
constexpr TKeyName KeyNames[] = {
    {vkBack, SDLK_BACKSPACE},  {vkTab, SDLK_TAB},       {vkReturn, SDLK_RETURN},
    {vkReturn, SDLK_KP_ENTER}, {vkShift, SDLK_LSHIFT},  {vkShift, SDLK_RSHIFT},
    {vkControl, SDLK_LCTRL},   {vkControl, SDLK_RCTRL}, {vkMenu, SDLK_LALT},
    {vkMenu, SDLK_RALT},       {vkEscape, SDLK_ESCAPE}, {vkSpace, SDLK_SPACE},
    {vkLeft, SDLK_LEFT},       {vkUp, SDLK_UP},         {vkRight, SDLK_RIGHT},
    {vkDown, SDLK_DOWN},
};
struct TKeyRange {
    int FirstVirtualKey;
    SDL_Keycode First, Last;
};
constexpr TKeyRange KeyRanges[] = {
    {'A', SDLK_a, SDLK_z},
    {'0', SDLK_0, SDLK_9},
    {vkF1, SDLK_F1, SDLK_F12},
};

int VirtualKeyFromSdl(SDL_Keycode Key) {
    for (const TKeyName& Name : KeyNames)
        if (Name.Key == Key) return Name.VirtualKey;
    for (const TKeyRange& Range : KeyRanges)
        if (Key >= Range.First && Key <= Range.Last)
            return Range.FirstVirtualKey + (Key - Range.First);
    return vkNone;
}

// Where the key sits on a US keyboard: the fallback for layouts that have no
// such key at all (a letter on a Cyrillic layout, say).
SDL_Scancode UsScancodeOf(SDL_Keycode Key) {
    if (Key >= SDLK_a && Key <= SDLK_z)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (Key - SDLK_a));
    if (Key == SDLK_0) return SDL_SCANCODE_0;
    if (Key >= SDLK_1 && Key <= SDLK_9)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (Key - SDLK_1));
    return SDL_SCANCODE_UNKNOWN;
}

bool Held(const Uint8* State, SDL_Keycode Key) {
    SDL_Scancode Code = SDL_GetScancodeFromKey(Key);
    if (Code == SDL_SCANCODE_UNKNOWN) Code = UsScancodeOf(Key);
    return Code != SDL_SCANCODE_UNKNOWN && State[Code] != 0;
}

// Calls Each(Key) for each key code of the virtual key.
template <typename TEach>
void ForEachKeyOf(int VirtualKey, TEach&& Each) {
    for (const TKeyName& Name : KeyNames)
        if (Name.VirtualKey == VirtualKey) Each(Name.Key);
    for (const TKeyRange& Range : KeyRanges) {
        const int Offset = VirtualKey - Range.FirstVirtualKey;
        if (Offset >= 0 && Offset <= Range.Last - Range.First) Each(Range.First + Offset);
    }
}

// X allows 32767 a side, but a picture of that size outgrows the X request
// that would carry it and xcb aborts the program: a larger window is shrunk
// back.
bool Oversize(int Width, int Height) {
    return Width > MaxWindowSide || Height > MaxWindowSide;
}

} // namespace

struct TWindow::TImpl {
    SDL_Window* Window = nullptr;
    // How the pictures are shown (see PresentPath.h), and the ways that were
    // found unable to: a way that fails FailuresToGiveUp times in a row is
    // left for the next that can show.
    TPresentPath Path = ppTexture;
    bool Unable[PresentPathCount] = {};
    int FailuresInARow = 0;
    static constexpr int FailuresToGiveUp = 5;
    // The texture path: no renderer on the others.
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr; // made at the first Present, remade on a size change
    int TextureWidth = 0, TextureHeight = 0;
    // The window-surface path, and what its surface shows: a picture of this
    // size in this rectangle, so that the next needs only its changes copied.
    // Forgotten on anything that can spoil it (an exposure, a new size).
    TNearestScaler Scaler;
    struct TShown {
        const SDL_Surface* Surface;
        int SurfaceWidth, SurfaceHeight, Width, Height;
        TRect Dest;
        bool operator==(const TShown&) const = default;
    };
    std::optional<TShown> Shown;
    std::vector<SDL_Rect> UpdateRects;
    // On X11 the window's state as the server has it (X11WindowWatch.h):
    // read by OutputSize, and kept for the Present that follows.
    mutable std::optional<TX11WindowWatch> X11Window; // made with the window
    mutable std::optional<TX11WindowState> AskedX11;
    // Set when a frame found nothing to show into (minimised, unmapped):
    // what the window shows is no longer known.
    mutable bool Unseen = false;
    // The Wayland path: made with every window on Wayland that offers wl_shm.
    std::unique_ptr<TWaylandBuffers> Wayland;
    // The depth-30 path: made when first taken.
    std::unique_ptr<TX11Image> X11Image;
    std::optional<TPads> Pads; // only where the options asked for them
    std::uint32_t WindowId = 0;
    bool VideoStarted = false;
    bool Seen = false; // on a driver that shows windows to anybody
    // Shift, Ctrl and Alt as they were at the key press last handed out,
    // until the next poll: a quick chord can be over before it is handled.
    Uint16 PressModifiers = KMOD_NONE;
    std::optional<TX11Keys> X11Keys; // made with the window
    bool Pumping = false;
    int KeysThisPump = 0;

    static int SDLCALL WatchKeyFlood(void* Data, SDL_Event* E);
    // SDL reads the window system's events: at once, or waiting for one.
    void Pump(bool Wait);
    // Picks the path; false when none can show anything.
    bool StartPresenting();
    bool Begin(TPresentPath Way);
    void EndTexture();
    // Counts a present that showed nothing; after too many in a row, the
    // next way that can show.
    void Failed();
    void ForgetShown();
    // The window's size in pixels as SDL has it; 0 x 0 while minimised or oversize.
    TSize SdlOutputSize() const;
    bool PresentToSurface(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                          const TRect& Dest, const TPictureChanges& Changes);
    bool PresentTexture(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                        const TRect& Dest);
};

bool TWindow::TImpl::Begin(TPresentPath Way) {
    if (Unable[Way]) return false;
    switch (Way) {
    case ppTexture:
        // No vertical sync: a frame runs whenever the loop is idle.
        if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, 0);
        if (!Renderer) return false;
        break;
    case ppWindowSurface:
        if (!SurfaceFormatUsable(SDL_GetWindowPixelFormat(Window))) return false;
        EndTexture();
        // Otherwise SDL would send the window surface through a renderer of
        // its own, on the same software rasteriser.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        break;
    case ppWaylandBuffers:
        if (!Wayland) return false;
        EndTexture();
        break;
    case ppX11Image:
        if (!X11Image) X11Image = TX11Image::Create(Window);
        if (!X11Image) return false;
        EndTexture();
        break;
    }
    Path = Way;
    FailuresInARow = 0;
    ForgetShown();
    return true;
}

void TWindow::TImpl::EndTexture() {
    if (Texture) SDL_DestroyTexture(Texture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    Texture = nullptr;
    Renderer = nullptr;
}

bool TWindow::TImpl::StartPresenting() {
    const std::optional<TPresentPath> Asked = AskedPresentPath();
    Wayland = TWaylandBuffers::Create(Window);
    // The processor's own way of this window system.
    const TPresentPath Own = Wayland ? ppWaylandBuffers : ppWindowSurface;
    if (Asked && Begin(*Asked)) return true;
    // Asking the window system first keeps OpenGL's renderer (and with it
    // Mesa's threads and, on X11, tens of megabytes) out of the process where
    // only the processor could draw.
    const bool InSoftware = Wayland ? !Wayland->DirectRendering() : WithoutDirectRendering(Window);
    if (InSoftware && (Begin(Own) || Begin(ppX11Image))) return true;
    if (Begin(ppTexture)) {
        // Which ends the renderer if one can start.
        if (DrawsInSoftware(Renderer) && !Begin(Own)) Begin(ppX11Image);
        return true;
    }
    return Begin(Own) || Begin(ppWindowSurface) || Begin(ppX11Image);
}

void TWindow::TImpl::Failed() {
    if (++FailuresInARow < FailuresToGiveUp) return;
    Unable[Path] = true;
    for (TPresentPath Way : {ppWaylandBuffers, ppWindowSurface, ppX11Image, ppTexture})
        if (Begin(Way)) return;
    // None can: go on trying the last.
    Unable[Path] = false;
    FailuresInARow = 0;
}

void TWindow::TImpl::ForgetShown() {
    Shown.reset();
    if (Wayland) Wayland->ForgetShown();
    if (X11Image) X11Image->ForgetShown();
}

bool TWindow::TImpl::PresentToSurface(const std::uint32_t* Pixels, int Stride, int Width,
                                      int Height, const TRect& Dest,
                                      const TPictureChanges& Changes) {
    // The X server's state, asked for this frame.
    std::optional<TX11WindowState> X11 = std::exchange(AskedX11, std::nullopt);
    if (!X11) X11 = X11Window->State();
    if (X11 && !X11->Viewable) {
        Shown.reset(); // whatever is sent now is lost
        return true;
    }
    // A new size that came before the server's answer: SDL reads it now and
    // makes the surface again, so this frame goes out at the new size. An
    // exposure or a map: this frame goes out whole.
    if (X11 && X11->Resized) Pump(false);
    if (X11 && X11->Exposed) Shown.reset();
    // Made again by SDL only after a size change.
    SDL_Surface* Surface = SDL_GetWindowSurface(Window);
    if (Surface && X11 && (Surface->w != X11->Width || Surface->h != X11->Height)) {
        Shown.reset();
        return true; // resized again meanwhile: the next frame
    }
    const std::optional<TShown> Before = Shown;
    Shown.reset();
    if (!Surface || !SurfaceFormatUsable(Surface->format->format)) return false;
    if (SDL_MUSTLOCK(Surface) && SDL_LockSurface(Surface) != 0) return false;
    const std::uint32_t Opaque =
        Surface->format->format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0u;
    const TShown Now{Surface, Surface->w, Surface->h, Width, Height, Dest};
    const bool OnlyChanges = Before == Now;
    const auto Scale = [&](const TPictureChanges& Which) {
        if (Surface->format->format == SDL_PIXELFORMAT_RGB565)
            Scaler.Scale(Pixels, Stride, Width, Height,
                         static_cast<std::uint16_t*>(Surface->pixels), Surface->pitch, Surface->w,
                         Surface->h, Dest, Which);
        else
            Scaler.Scale(Pixels, Stride, Width, Height,
                         static_cast<std::uint32_t*>(Surface->pixels), Surface->pitch, Surface->w,
                         Surface->h, Dest, Opaque, Which);
    };
    Scale(OnlyChanges ? Changes : TPictureChanges{});
    if (SDL_MUSTLOCK(Surface)) SDL_UnlockSurface(Surface);
    // Only the rows and columns written go to the X server.
    UpdateRects.reserve(TNearestScaler::MostWritten(Surface->h)); // once for each size
    UpdateRects.clear();
    for (const TRect& R : Scaler.Written())
        UpdateRects.push_back({R.Left, R.Top, R.Width(), R.Height()});
    if (!UpdateRects.empty() &&
        SDL_UpdateWindowSurfaceRects(Window, UpdateRects.data(),
                                     static_cast<int>(UpdateRects.size())) != 0)
        return false;
    // SDL waits for the X server to take the picture: an exposure it made
    // before that (a window manager's frame growing around a restored window)
    // has arrived by now, and the whole picture goes out at once.
    if (X11 && X11Window->ExposedSincePresent() && OnlyChanges) {
        if (SDL_MUSTLOCK(Surface) && SDL_LockSurface(Surface) != 0) return false;
        Scale(TPictureChanges{});
        if (SDL_MUSTLOCK(Surface)) SDL_UnlockSurface(Surface);
        if (SDL_UpdateWindowSurface(Window) != 0) return false;
    }
    Shown = Now;
    return true;
}

bool TWindow::TImpl::PresentTexture(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                                    const TRect& Dest) {
    if (!Texture || Width != TextureWidth || Height != TextureHeight) {
        if (Texture) SDL_DestroyTexture(Texture);
        // RGB888 is the same 32-bit xRGB layout as the pictures we draw: no conversion.
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    Width, Height);
        if (!Texture) return false;
        SDL_SetTextureScaleMode(Texture, SDL_ScaleModeNearest);
        TextureWidth = Width;
        TextureHeight = Height;
    }
    if (SDL_UpdateTexture(Texture, nullptr, Pixels, Stride) != 0) return false;
    // Bars and picture are composed in the back buffer and shown together.
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    const SDL_Rect Target{Dest.Left, Dest.Top, Dest.Width(), Dest.Height()};
    const bool Copied = SDL_RenderCopy(Renderer, Texture, nullptr, &Target) == 0;
    SDL_RenderPresent(Renderer);
    return Copied;
}

// SDL's pump goes on reading for as long as events arrive, each slower the
// more are queued: a key flood arriving then would hold it while the flood
// lasts. So while this window pumps, key events beyond what anyone types in a
// pass hold the flood back: what is queued goes before SDL reads it.
int SDLCALL TWindow::TImpl::WatchKeyFlood(void* Data, SDL_Event* E) {
    TImpl& I = *static_cast<TImpl*>(Data);
    if (E->type == SDL_SYSWMEVENT) {
        I.X11Keys->Notice(*E->syswm.msg);
        I.X11Window->Notice(*E->syswm.msg);
        return 0;
    }
    if (!I.Pumping || (E->type != SDL_KEYDOWN && E->type != SDL_KEYUP)) return 0;
    if (++I.KeysThisPump > MaxEventsPerPass) I.X11Keys->HoldBack();
    return 0;
}

void TWindow::TImpl::Pump(bool Wait) {
    KeysThisPump = 0;
    Pumping = true;
    if (Wait)
        SDL_WaitEvent(nullptr);
    else
        SDL_PumpEvents();
    Pumping = false;
}

TWindow::TWindow(const TWindowOptions& AOptions) : FImpl(std::make_unique<TImpl>()) {
    TImpl& I = *FImpl;
    if (!StartVideo()) return;
    I.VideoStarted = true;

    Uint32 Flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (AOptions.Resizable) Flags |= SDL_WINDOW_RESIZABLE;
    if (AOptions.Borderless) Flags |= SDL_WINDOW_BORDERLESS;
    if (AOptions.AlwaysOnTop) Flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (AOptions.SkipTaskbar) Flags |= SDL_WINDOW_SKIP_TASKBAR;
    I.Window = SDL_CreateWindow(AOptions.Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                AOptions.Width, AOptions.Height, Flags);
    if (!I.Window) return;
    if (!I.StartPresenting()) {
        // 256 colours or fewer (a display of depth 8): nothing SDL has can
        // draw there, and a palette that small could not show the game's
        // colours anyway. The player is told what to change.
        if (const int Depth = X11Depth(I.Window); Depth > 0 && Depth < 16)
            SDL_SetError("the X display has %d bits a pixel, and the game needs 16 or more", Depth);
        SDL_DestroyWindow(I.Window);
        I.Window = nullptr;
        return;
    }
    I.WindowId = SDL_GetWindowID(I.Window);
    I.Seen = DriverShowsWindows();
    if (AOptions.GamePads) I.Pads.emplace();
    SDL_SetWindowMaximumSize(I.Window, MaxWindowSide, MaxWindowSide); // for window managers
    // Nothing here reads typed text; unasked for, its events only fill the queue.
    SDL_EventState(SDL_TEXTINPUT, SDL_DISABLE);
    SDL_EventState(SDL_TEXTEDITING, SDL_DISABLE);
    I.X11Keys.emplace(I.Window);
    I.X11Keys->Refresh();
    I.X11Window.emplace(I.Window);
    SDL_AddEventWatch(&TImpl::WatchKeyFlood, &I);
}

TWindow::~TWindow() {
    TImpl& I = *FImpl;
    if (I.X11Keys) SDL_DelEventWatch(&TImpl::WatchKeyFlood, &I);
    I.Pads.reset();
    if (IsFullscreen()) SDL_ShowCursor(SDL_ENABLE); // the pointer is not ours to keep hidden
    I.EndTexture();
    I.Wayland.reset(); // its buffers before SDL's surface
    I.X11Image.reset();
    if (I.Window) DestroyOrHideWindow(I.Window);
    if (I.VideoStarted) StopVideo();
}

const char* TWindow::LastError() {
    return SDL_GetError();
}

void TWindow::SetIcon(const std::uint32_t* Argb, int Width, int Height, int Stride) {
    TImpl& I = *FImpl;
    if (!I.Window || !Argb || Width <= 0 || Height <= 0) return;
    SDL_Surface* Icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(Argb), Width, Height, 32, Stride, SDL_PIXELFORMAT_ARGB8888);
    if (!Icon) return;
    SDL_SetWindowIcon(I.Window, Icon); // copies the pixels
    SDL_FreeSurface(Icon);
}

bool TWindow::PollEvent(TWindowEvent& Event) {
    TImpl& I = *FImpl;
    if (!I.Window) { // nothing will ever come: ask whoever loops on us to stop
        Event = {weClose};
        return true;
    }
    I.PressModifiers = KMOD_NONE;
    // Pumping brings the key state up to date. Key events queued beyond what
    // anyone types between two frames are a flood: the state already holds
    // their outcome, so they go, and the queue never falls behind.
    const bool FloodQueued = I.X11Keys->HoldBackFlood();
    I.Pump(false);
    SDL_FlushEvent(SDL_SYSWMEVENT); // each was noticed as it came
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP) > MaxEventsPerPass)
        SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
    if (FloodQueued || I.KeysThisPump > MaxEventsPerPass) I.X11Keys->Refresh();
    SDL_Event E;
    while (SDL_PeepEvents(&E, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        switch (E.type) {
        case SDL_QUIT: // SIGINT and SIGTERM arrive as this, as does the session's end
            Event = {weQuit};
            return true;
        case SDL_WINDOWEVENT:
            if (E.window.windowID != I.WindowId) break;
            switch (E.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                Event = {weClose};
                return true;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                // Mapped again, or the window manager's frame around it
                // changed: its exposure may come later or not at all.
                I.ForgetShown();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                I.ForgetShown(); // the X server needs the whole picture again
                Event = {weExpose};
                return true;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // Without a window manager nothing enforces the maximum.
                if (Oversize(E.window.data1, E.window.data2))
                    SDL_SetWindowSize(I.Window, std::min(E.window.data1, MaxWindowSide),
                                      std::min(E.window.data2, MaxWindowSide));
                I.ForgetShown();
                Event = {weResize};
                return true;
            default:
                break;
            }
            break;
        case SDL_RENDER_DEVICE_RESET: // the texture went with the device
            if (I.Texture) SDL_DestroyTexture(I.Texture);
            I.Texture = nullptr;
            Event = {weExpose};
            return true;
        case SDL_RENDER_TARGETS_RESET:
            Event = {weExpose};
            return true;
        case SDL_KEYDOWN:
            if (E.key.windowID != I.WindowId && E.key.windowID != 0) break;
            Event = {weKeyPress, VirtualKeyFromSdl(E.key.keysym.sym)};
            I.PressModifiers = E.key.keysym.mod;
            return true;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            if (I.Pads) I.Pads->Handle(E);
            break;
        case SDL_MOUSEBUTTONUP:
            if (E.button.windowID != I.WindowId || E.button.button != SDL_BUTTON_LEFT) break;
            Event = {weClick};
            return true;
        default:
            break;
        }
    }
    // The queue is empty: the keys as they are now, for this frame (asked
    // of the server only where some event says they may have moved).
    I.X11Keys->RefreshIfChanged(HasFocus());
    return false;
}

void TWindow::WaitForEvent() {
    TImpl& I = *FImpl;
    if (I.Window) I.Pump(true);
}

TSize TWindow::TImpl::SdlOutputSize() const {
    if (!Window || (SDL_GetWindowFlags(Window) & SDL_WINDOW_MINIMIZED)) return {};
    TSize Size;
    if (Path != ppTexture)
        SDL_GetWindowSizeInPixels(Window, &Size.Width, &Size.Height);
    else if (SDL_GetRendererOutputSize(Renderer, &Size.Width, &Size.Height) != 0)
        return {};
    int Width = 0, Height = 0;
    SDL_GetWindowSize(Window, &Width, &Height);
    if (Oversize(Width, Height) || Oversize(Size.Width, Size.Height)) return {};
    return Size;
}

TSize TWindow::OutputSize() const {
    const TImpl& I = *FImpl;
    TSize Size = I.SdlOutputSize();
    if (Size != TSize{} && (I.Path == ppWindowSurface || I.Path == ppX11Image)) {
        // The server's size, ahead of SDL's after a resize; none while unmapped.
        I.AskedX11 = I.X11Window->State();
        if (const std::optional<TX11WindowState>& X11 = I.AskedX11) {
            if (!X11->Viewable)
                Size = {};
            else if (!Oversize(X11->Width, X11->Height))
                Size = {X11->Width, X11->Height};
        }
    }
    if (Size == TSize{}) I.Unseen = true;
    return Size;
}

void TWindow::Present(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                      const TRect& Dest, const TPictureChanges& Changes) {
    TImpl& I = *FImpl;
    const TSize Output = I.SdlOutputSize();
    if (std::exchange(I.Unseen, false)) I.ForgetShown();
    if (!I.Window || !Pixels || Width <= 0 || Height <= 0 || Output == TSize{}) {
        I.ForgetShown(); // these changes never arrive
        return;
    }
    bool Showed = true;
    switch (I.Path) {
    case ppWindowSurface:
        Showed = I.PresentToSurface(Pixels, Stride, Width, Height, Dest, Changes);
        break;
    case ppWaylandBuffers:
        switch (I.Wayland->Present(Pixels, Stride, Width, Height, Output.Width, Output.Height, Dest,
                                   Changes)) {
        case TWaylandBuffers::prShown:
            break;
        case TWaylandBuffers::prSkipped: // the compositor still reads them all
            return;
        case TWaylandBuffers::prFailed:
            // No other way can show on a connection that is gone.
            Showed = I.Wayland->Disconnected();
            break;
        }
        break;
    case ppX11Image: {
        // As for the window surface: the server's own state, asked for this frame.
        std::optional<TX11WindowState> X11 = std::exchange(I.AskedX11, std::nullopt);
        if (!X11) X11 = I.X11Window->State();
        if (!X11 || !X11->Viewable) {
            I.ForgetShown(); // whatever is sent now is lost
            return;
        }
        if (X11->Exposed) I.ForgetShown();
        Showed = I.X11Image->Present(Pixels, Stride, Width, Height, X11->Width, X11->Height, Dest,
                                     Changes);
        break;
    }
    case ppTexture:
        Showed = I.PresentTexture(Pixels, Stride, Width, Height, Dest);
        break;
    }
    if (Showed) {
        I.FailuresInARow = 0;
    } else {
        if (I.X11Window) I.X11Window->Forget();
        I.Failed();
    }
}

// Where SDL tells (minimised, or unmapped by the window manager), else where
// the window system does: X11's visibility events, Wayland's frame callbacks.
bool TWindow::Visible() const {
    const TImpl& I = *FImpl;
    if (!I.Window || (SDL_GetWindowFlags(I.Window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)))
        return false;
    if (I.X11Window && I.X11Window->FullyObscured()) return false;
    if (I.Path == ppWaylandBuffers && I.Wayland->OutOfSight()) return false;
    return true;
}

// The focus is the window system's to give. SDL 2.32 gives it to every window
// of its invisible drivers as it is made (2.26 never does), but nobody plays
// in a window nobody sees.
bool TWindow::HasFocus() const {
    const TImpl& I = *FImpl;
    return I.Window && I.Seen && (SDL_GetWindowFlags(I.Window) & SDL_WINDOW_INPUT_FOCUS) != 0 &&
           !I.X11Keys->TakenElsewhere();
}

bool TWindow::KeyDown(int VirtualKey) const {
    const TImpl& I = *FImpl;
    if (!I.Window) return false;
    const Uint16 Modifier = VirtualKey == vkMenu      ? KMOD_ALT
                            : VirtualKey == vkControl ? KMOD_CTRL
                            : VirtualKey == vkShift   ? KMOD_SHIFT
                                                      : KMOD_NONE;
    if ((I.PressModifiers & Modifier) != 0) return true;
    // The X server's keys where it knows any of them, else SDL's state.
    std::optional<bool> X11Down;
    ForEachKeyOf(VirtualKey, [&](SDL_Keycode Key) {
        if (const std::optional<bool> X11Held = I.X11Keys->Held(Key))
            X11Down = X11Down.value_or(false) || *X11Held;
    });
    if (X11Down) return *X11Down;
    const Uint8* State = SDL_GetKeyboardState(nullptr);
    bool Down = false;
    ForEachKeyOf(VirtualKey, [&](SDL_Keycode Key) { Down = Down || Held(State, Key); });
    return Down;
}

bool TWindow::IsOpen() const {
    return FImpl->Window != nullptr;
}

bool TWindow::ConnectionLost() const {
    // On X11 Xlib ends the program itself when the server goes.
    return WaylandConnectionLost(FImpl->Window);
}

void TWindow::SetFullscreen(bool On) {
    // SDL keeps the windowed size and place and gives them back on leaving.
    if (!FImpl->Window ||
        SDL_SetWindowFullscreen(FImpl->Window, On ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return;
    FImpl->ForgetShown();
    SDL_ShowCursor(On ? SDL_DISABLE : SDL_ENABLE);
}

bool TWindow::IsFullscreen() const {
    return FImpl->Window && (SDL_GetWindowFlags(FImpl->Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                                SDL_WINDOW_FULLSCREEN_DESKTOP;
}

TPadState TWindow::PadState() const {
    const TImpl& I = *FImpl;
    if (!I.Pads || !HasFocus()) return {};
    return I.Pads->State();
}
