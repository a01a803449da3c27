#include "platform/Window.h"

#include "platform/Backend.h"
#include "platform/sdl/Keys.h"
#include "platform/sdl/Pads.h"
#include "platform/sdl/PresentPath.h"
#include "platform/sdl/Video.h"
#include "platform/sdl/wayland/Faults.h"
#include "platform/sdl/wayland/OwnSurface.h"
#include "platform/sdl/wayland/Probe.h"
#include "platform/sdl/x11/Keys.h"
#include "platform/sdl/x11/OwnSurface.h"
#include "platform/sdl/x11/Probe.h"
#include "platform/sdl/x11/WindowWatch.h"
#include "presentation/NearestScaler.h"

#include <SDL.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// SDL's window with all that shows its pictures and reads its keys.
struct TNativeWindow {
    explicit TNativeWindow(TEventQueue& AQueue) : Queue(AQueue) {}

    TEventQueue& Queue;
    SDL_Window* Window = nullptr;
    // How the pictures are shown (see PresentPath.h), and the ways that were
    // given up on: a way that fails FailuresToGiveUp times in a row is left
    // for the next that can show.
    TPresentPath Path = ppTexture;
    bool GivenUp[PresentPathCount] = {};
    int FailuresInARow = 0;
    static constexpr int FailuresToGiveUp = 5;
    // The texture path: no renderer on the others.
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr; // made at the first Present, remade on a size change
    int TextureWidth = 0, TextureHeight = 0;
    // The window-surface path, and what its surface holds: a picture of this
    // size in this rectangle, so that the next needs only its changes copied.
    // Forgotten on anything that can spoil it (an exposure, a new size).
    TNearestScaler Scaler;
    struct TSurfaceContent {
        const SDL_Surface* Surface;
        int SurfaceWidth, SurfaceHeight, Width, Height;
        TRect Dest;
        bool operator==(const TSurfaceContent&) const = default;
    };
    std::optional<TSurfaceContent> SurfaceHolds;
    std::vector<SDL_Rect> UpdateRects;
    // On X11 the window's state as the server has it (x11/WindowWatch.h):
    // asked by OutputSize, and kept for the Present that follows.
    std::optional<TX11WindowWatch> X11Watch; // made with the window
    std::optional<TX11WindowState> X11StateForPresent;
    // OutputSize found nothing to show into (minimised, unmapped) since the
    // last Present: what the window shows is no longer known.
    bool OutputLostSincePresent = false;
    // The Wayland path: made with every window on Wayland that offers wl_shm.
    std::unique_ptr<TWaylandOwnSurface> WaylandSurface;
    // The depth-30 path: made when first taken.
    std::unique_ptr<TX11OwnSurface> X11Surface;
    std::optional<TPads> Pads; // only where the options asked for them
    std::uint32_t WindowId = 0;
    bool OnVisibleDriver = false;    // a driver that shows windows to anybody
    std::optional<TX11Keys> X11Keys; // made with the window
    bool Pumping = false;
    int KeysThisPump = 0;

    static int SDLCALL WatchEvent(void* Data, SDL_Event* E);
    // SDL reads the window system's events: at once, or waiting for one.
    void Pump(bool Wait);
    // Moves SDL's queue into ours.
    void TranslateEvents();
    // Picks the path; false when none can show anything.
    bool StartPresenting();
    // Shows the pictures this way from now on; false where it cannot show
    // (or was given up on), and the path stays as it was.
    bool TakePath(TPresentPath Way);
    void EndTexture();
    // Counts a present that showed nothing; after too many in a row, the
    // next way that can show.
    void CountFailedPresent();
    // What the window shows is no longer known: the next picture goes out whole.
    void SendWholeNext();
    // The window's size in pixels as SDL has it; 0 x 0 while minimised.
    TSize SdlOutputSize() const;
    // The X server's state of the window for this frame's picture.
    std::optional<TX11WindowState> X11StateForThisFrame();
    bool PresentToSurface(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                          const TRect& Dest, const TPictureChanges& Changes);
    bool PresentTexture(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                        const TRect& Dest);
    bool PresentToX11Surface(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                             const TRect& Dest, const TPictureChanges& Changes);
};

bool TNativeWindow::TakePath(TPresentPath Way) {
    if (GivenUp[Way]) return false;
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
    case ppWaylandOwnSurface:
        if (!WaylandSurface) return false;
        EndTexture();
        break;
    case ppX11OwnSurface:
        if (!X11Surface) X11Surface = TX11OwnSurface::Create(Window);
        if (!X11Surface) return false;
        EndTexture();
        break;
    }
    Path = Way;
    FailuresInARow = 0;
    SendWholeNext();
    return true;
}

void TNativeWindow::EndTexture() {
    if (Texture) SDL_DestroyTexture(Texture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    Texture = nullptr;
    Renderer = nullptr;
}

bool TNativeWindow::StartPresenting() {
    const std::optional<TPresentPath> Asked = AskedPresentPath();
    WaylandSurface = TWaylandOwnSurface::Create(Window);
    // The processor's own way of this window system.
    const TPresentPath ProcessorsWay = WaylandSurface ? ppWaylandOwnSurface : ppWindowSurface;
    if (Asked && TakePath(*Asked)) return true;
    // Asking the window system first keeps OpenGL's renderer (and with it
    // Mesa's threads and, on X11, tens of megabytes) out of the process where
    // only the processor could draw.
    const bool InSoftware =
        WaylandSurface ? !WaylandSurface->DirectRendering() : WithoutDirectRendering(Window);
    if (InSoftware && (TakePath(ProcessorsWay) || TakePath(ppX11OwnSurface))) return true;
    if (TakePath(ppTexture)) {
        // Which ends the renderer if one can start.
        if (DrawsInSoftware(Renderer) && !TakePath(ProcessorsWay)) TakePath(ppX11OwnSurface);
        return true;
    }
    return TakePath(ProcessorsWay) || TakePath(ppWindowSurface) || TakePath(ppX11OwnSurface);
}

void TNativeWindow::CountFailedPresent() {
    if (++FailuresInARow < FailuresToGiveUp) return;
    GivenUp[Path] = true;
    for (TPresentPath Way : {ppWaylandOwnSurface, ppWindowSurface, ppX11OwnSurface, ppTexture})
        if (TakePath(Way)) return;
    // None can: go on trying the last.
    GivenUp[Path] = false;
    FailuresInARow = 0;
}

void TNativeWindow::SendWholeNext() {
    SurfaceHolds.reset();
    if (WaylandSurface) WaylandSurface->SendWholeNext();
    if (X11Surface) X11Surface->SendWholeNext();
}

std::optional<TX11WindowState> TNativeWindow::X11StateForThisFrame() {
    // Asked already by OutputSize for this frame, or asked now.
    std::optional<TX11WindowState> X11 = std::exchange(X11StateForPresent, std::nullopt);
    if (!X11) X11 = X11Watch->State();
    return X11;
}

bool TNativeWindow::PresentToSurface(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                                     const TRect& Dest, const TPictureChanges& Changes) {
    std::optional<TX11WindowState> X11 = X11StateForThisFrame();
    if (X11 && !X11->Viewable) {
        SurfaceHolds.reset(); // whatever is sent now is lost
        return true;
    }
    // A new size that came before the server's answer: SDL reads it now and
    // makes the surface again, so this frame goes out at the new size. An
    // exposure or a map: this frame goes out whole.
    if (X11 && X11->Resized) Pump(false);
    if (X11 && X11->Exposed) SurfaceHolds.reset();
    // Made again by SDL only after a size change.
    SDL_Surface* Surface = SDL_GetWindowSurface(Window);
    if (Surface && X11 && (Surface->w != X11->Width || Surface->h != X11->Height)) {
        SurfaceHolds.reset();
        return true; // resized again meanwhile: the next frame
    }
    const std::optional<TSurfaceContent> Before = SurfaceHolds;
    SurfaceHolds.reset();
    if (!Surface || !SurfaceFormatUsable(Surface->format->format)) return false;
    if (SDL_MUSTLOCK(Surface) && SDL_LockSurface(Surface) != 0) return false;
    const std::uint32_t Opaque =
        Surface->format->format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0u;
    const TSurfaceContent Now{Surface, Surface->w, Surface->h, Width, Height, Dest};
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
    if (X11 && X11Watch->ExposedSincePresent() && OnlyChanges) {
        if (SDL_MUSTLOCK(Surface) && SDL_LockSurface(Surface) != 0) return false;
        Scale(TPictureChanges{});
        if (SDL_MUSTLOCK(Surface)) SDL_UnlockSurface(Surface);
        if (SDL_UpdateWindowSurface(Window) != 0) return false;
    }
    SurfaceHolds = Now;
    return true;
}

bool TNativeWindow::PresentTexture(const std::uint32_t* Pixels, int Stride, int Width, int Height,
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

bool TNativeWindow::PresentToX11Surface(const std::uint32_t* Pixels, int Stride, int Width,
                                        int Height, const TRect& Dest,
                                        const TPictureChanges& Changes) {
    const std::optional<TX11WindowState> X11 = X11StateForThisFrame();
    if (!X11 || !X11->Viewable) {
        SendWholeNext(); // whatever is sent now is lost
        return true;
    }
    if (X11->Exposed) SendWholeNext();
    return X11Surface->Present(Pixels, Stride, Width, Height, X11->Width, X11->Height, Dest,
                               Changes);
}

// SDL's pump goes on reading for as long as events arrive, each slower the
// more are queued: a key flood arriving then would hold it while the flood
// lasts. So while this window pumps, key events beyond what anyone types in a
// pass hold the flood back: what is queued goes before SDL reads it. The X
// events behind SDL's are noticed here as SDL reads them.
int SDLCALL TNativeWindow::WatchEvent(void* Data, SDL_Event* E) {
    TNativeWindow& W = *static_cast<TNativeWindow*>(Data);
    if (E->type == SDL_SYSWMEVENT) {
        W.X11Keys->Notice(*E->syswm.msg);
        W.X11Watch->Notice(*E->syswm.msg);
        return 0;
    }
    if (!W.Pumping || (E->type != SDL_KEYDOWN && E->type != SDL_KEYUP)) return 0;
    if (++W.KeysThisPump > MaxEventsPerPass) W.X11Keys->HoldBack();
    return 0;
}

void TNativeWindow::Pump(bool Wait) {
    KeysThisPump = 0;
    Pumping = true;
    if (Wait)
        SDL_WaitEvent(nullptr);
    else
        SDL_PumpEvents();
    Pumping = false;
}

void TNativeWindow::TranslateEvents() {
    SDL_Event E;
    while (SDL_PeepEvents(&E, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        switch (E.type) {
        case SDL_QUIT: // SIGINT and SIGTERM arrive as this, as does the session's end
            Queue.Push({weQuit});
            break;
        case SDL_WINDOWEVENT:
            if (E.window.windowID != WindowId) break;
            switch (E.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                Queue.Push({weClose});
                break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                // Mapped again, or the window manager's frame around it
                // changed: its exposure may come later or not at all.
                SendWholeNext();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                SendWholeNext(); // the X server needs the whole picture again
                Queue.Push({weExpose});
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                SendWholeNext();
                Queue.Push({weResize});
                break;
            default:
                break;
            }
            break;
        case SDL_RENDER_DEVICE_RESET: // the texture went with the device
            if (Texture) SDL_DestroyTexture(Texture);
            Texture = nullptr;
            Queue.Push({weExpose});
            break;
        case SDL_RENDER_TARGETS_RESET:
            Queue.Push({weExpose});
            break;
        case SDL_KEYDOWN:
            if (E.key.windowID != WindowId && E.key.windowID != 0) break;
            Queue.Push({weKeyPress, VirtualKeyFromSdl(E.key.keysym.sym)},
                       ModifiersFromSdl(E.key.keysym.mod), E.key.repeat != 0);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            if (Pads) Pads->Handle(E);
            break;
        case SDL_MOUSEBUTTONUP:
            if (E.button.windowID != WindowId || E.button.button != SDL_BUTTON_LEFT) break;
            Queue.Push({weClick});
            break;
        default:
            break;
        }
    }
}

TSize TNativeWindow::SdlOutputSize() const {
    if (SDL_GetWindowFlags(Window) & SDL_WINDOW_MINIMIZED) return {};
    TSize Size;
    if (Path != ppTexture)
        SDL_GetWindowSizeInPixels(Window, &Size.Width, &Size.Height);
    else if (SDL_GetRendererOutputSize(Renderer, &Size.Width, &Size.Height) != 0)
        return {};
    return Size;
}

TNativeWindow* Backend::OpenWindow(const TWindowOptions& Options, TEventQueue& Queue,
                                   const TEventSource&) {
    if (!StartVideo()) return nullptr;
    Uint32 Flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (Options.Resizable) Flags |= SDL_WINDOW_RESIZABLE;
    if (Options.Borderless) Flags |= SDL_WINDOW_BORDERLESS;
    if (Options.AlwaysOnTop) Flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (Options.SkipTaskbar) Flags |= SDL_WINDOW_SKIP_TASKBAR;
    auto W = std::make_unique<TNativeWindow>(Queue);
    W->Window = SDL_CreateWindow(Options.Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 Options.Width, Options.Height, Flags);
    if (W->Window && !W->StartPresenting()) {
        // 256 colours or fewer (a display of depth 8): nothing SDL has can
        // draw there, and a palette that small could not show the game's
        // colours anyway. The player is told what to change.
        if (const int Depth = X11Depth(W->Window); Depth > 0 && Depth < 16)
            SDL_SetError("the X display has %d bits a pixel, and the game needs 16 or more", Depth);
        W->EndTexture();
        W->WaylandSurface.reset();
        W->X11Surface.reset();
        SDL_DestroyWindow(W->Window);
        W->Window = nullptr;
    }
    if (!W->Window) {
        // The reason outlives the video it came from.
        const std::string Why = SDL_GetError();
        StopVideo();
        SDL_SetError("%s", Why.c_str());
        return nullptr;
    }
    W->WindowId = SDL_GetWindowID(W->Window);
    W->OnVisibleDriver = DriverShowsWindows();
    if (Options.GamePads) W->Pads.emplace();
    SDL_SetWindowMaximumSize(W->Window, MaxWindowSide, MaxWindowSide); // for window managers
    // Nothing here reads typed text; unasked for, its events only fill the queue.
    SDL_EventState(SDL_TEXTINPUT, SDL_DISABLE);
    SDL_EventState(SDL_TEXTEDITING, SDL_DISABLE);
    W->X11Keys.emplace(W->Window);
    W->X11Keys->Refresh();
    W->X11Watch.emplace(W->Window);
    SDL_AddEventWatch(&TNativeWindow::WatchEvent, W.get());
    return W.release();
}

void Backend::CloseWindow(TNativeWindow* Window) {
    if (!Window) return;
    const std::unique_ptr<TNativeWindow> W(Window);
    SDL_DelEventWatch(&TNativeWindow::WatchEvent, Window);
    W->Pads.reset();
    if (IsFullscreen(*W)) SDL_ShowCursor(SDL_ENABLE); // the pointer is not ours to keep hidden
    W->EndTexture();
    W->WaylandSurface.reset(); // its buffers before SDL's surface
    W->X11Surface.reset();
    DestroyOrHideWindow(W->Window);
    StopVideo();
}

void Backend::SetWindowIcon(TNativeWindow& Window, const std::uint32_t* Argb, int Width, int Height,
                            int Stride) {
    SDL_Surface* Icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(Argb), Width, Height, 32, Stride, SDL_PIXELFORMAT_ARGB8888);
    if (!Icon) return;
    SDL_SetWindowIcon(Window.Window, Icon); // copies the pixels
    SDL_FreeSurface(Icon);
}

void Backend::ReadEvents(TNativeWindow& Window) {
    TNativeWindow& W = Window;
    // Pumping brings the key state up to date. Key events queued beyond what
    // anyone types between two frames are a flood, in Xlib's queue or SDL's:
    // the state already holds their outcome, so they go, and neither queue
    // falls behind.
    const bool FloodQueued = W.X11Keys->HoldBackFlood();
    W.Pump(false);
    SDL_FlushEvent(SDL_SYSWMEVENT); // each was noticed as it came
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP) > MaxEventsPerPass)
        SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
    W.TranslateEvents();
    // The keys as they are now: after a flood, whose events are gone; and
    // once nothing is left to hand out, for this frame (asked of the server
    // only where some event says they may have moved).
    if (FloodQueued || W.KeysThisPump > MaxEventsPerPass)
        W.X11Keys->Refresh();
    else if (W.Queue.Empty())
        W.X11Keys->RefreshIfChanged(Backend::HasFocus(W));
}

void Backend::WaitForEvents(TNativeWindow& Window) {
    Window.Pump(true);
}

bool Backend::ConnectionLost(TNativeWindow& Window) {
    // On X11 Xlib ends the program itself when the server goes.
    return WaylandConnectionLost(Window.Window);
}

// The focus is the window system's to give. SDL 2.32 gives it to every window
// of its invisible drivers as it is made (2.26 never does), but nobody plays
// in a window nobody sees.
bool Backend::HasFocus(TNativeWindow& Window) {
    return Window.OnVisibleDriver &&
           (SDL_GetWindowFlags(Window.Window) & SDL_WINDOW_INPUT_FOCUS) != 0 &&
           !Window.X11Keys->TakenElsewhere();
}

bool Backend::KeyHeld(TNativeWindow& Window, int VirtualKey) {
    return VirtualKeyHeld(*Window.X11Keys, VirtualKey);
}

TPadState Backend::PadsHeld(TNativeWindow& Window) {
    return Window.Pads ? Window.Pads->State() : TPadState{};
}

TSize Backend::WindowSize(TNativeWindow& Window) {
    TSize Size;
    SDL_GetWindowSize(Window.Window, &Size.Width, &Size.Height);
    return Size;
}

void Backend::SetWindowSize(TNativeWindow& Window, TSize Points) {
    SDL_SetWindowSize(Window.Window, Points.Width, Points.Height);
}

TSize Backend::OutputSize(TNativeWindow& W) {
    // The state asked of the X server is kept for the Present that follows.
    TSize Size = W.SdlOutputSize();
    if (Size != TSize{} && (W.Path == ppWindowSurface || W.Path == ppX11OwnSurface)) {
        // The server's size, ahead of SDL's after a resize; none while unmapped.
        W.X11StateForPresent = W.X11Watch->State();
        if (const std::optional<TX11WindowState>& X11 = W.X11StateForPresent)
            Size = X11->Viewable ? TSize{X11->Width, X11->Height} : TSize{};
    }
    if (Size == TSize{}) W.OutputLostSincePresent = true;
    return Size;
}

void Backend::Present(TNativeWindow& Window, const std::uint32_t* Pixels, int Stride, int Width,
                      int Height, const TRect& Dest, const TPictureChanges& Changes) {
    TNativeWindow& W = Window;
    const TSize Output = W.SdlOutputSize();
    if (std::exchange(W.OutputLostSincePresent, false)) W.SendWholeNext();
    if (Output == TSize{}) {
        W.SendWholeNext(); // these changes never arrive
        return;
    }
    bool Showed = true;
    switch (W.Path) {
    case ppWindowSurface:
        Showed = W.PresentToSurface(Pixels, Stride, Width, Height, Dest, Changes);
        break;
    case ppWaylandOwnSurface:
        switch (W.WaylandSurface->Present(Pixels, Stride, Width, Height, Output.Width,
                                          Output.Height, Dest, Changes)) {
        case TWaylandOwnSurface::prShown:
            break;
        case TWaylandOwnSurface::prSkipped: // the compositor still reads them all
            return;
        case TWaylandOwnSurface::prFailed:
            // No other way can show on a connection that is gone.
            Showed = W.WaylandSurface->Disconnected();
            break;
        }
        break;
    case ppX11OwnSurface:
        Showed = W.PresentToX11Surface(Pixels, Stride, Width, Height, Dest, Changes);
        break;
    case ppTexture:
        Showed = W.PresentTexture(Pixels, Stride, Width, Height, Dest);
        break;
    }
    if (Showed) {
        W.FailuresInARow = 0;
    } else {
        W.X11Watch->Forget();
        W.CountFailedPresent();
    }
}

// Where SDL tells (minimised, or unmapped by the window manager), else where
// the window system does: X11's visibility events, Wayland's frame callbacks.
bool Backend::Visible(TNativeWindow& Window) {
    if (SDL_GetWindowFlags(Window.Window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))
        return false;
    if (Window.X11Watch->FullyObscured()) return false;
    if (Window.Path == ppWaylandOwnSurface && Window.WaylandSurface->OutOfSight()) return false;
    return true;
}

void Backend::SetFullscreen(TNativeWindow& Window, bool On) {
    // SDL keeps the windowed size and place and gives them back on leaving.
    if (SDL_SetWindowFullscreen(Window.Window, On ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    Window.SendWholeNext();
    SDL_ShowCursor(On ? SDL_DISABLE : SDL_ENABLE);
}

bool Backend::IsFullscreen(TNativeWindow& Window) {
    return (SDL_GetWindowFlags(Window.Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
           SDL_WINDOW_FULLSCREEN_DESKTOP;
}
