/*
 * Opens one desktop window through SDL, turns SDL's events and keyboard state into the program's
 * own, and draws finished pictures into it. The constructor takes video, window and renderer in
 * that order; if one fails, FWindow stays null, and the methods that need the window or renderer
 * test for it first. PollEvent and KeyDown use the two key mappings, one for each direction.
 * Present keeps FTexture between frames and PollEvent drops it when the render device is reset, so
 * a null texture is a normal state.
 */
#include "platform/Window.h"

#include <SDL.h>

namespace {

// The key codes of the window system that make up one virtual key; the
// physical key of each is looked up through the current layout, so 'A' is
// where the layout puts A.
struct TKeyCodes {
    SDL_Keycode First = SDLK_UNKNOWN, Second = SDLK_UNKNOWN;
};

// A slot left out stays SDLK_UNKNOWN, which Held reads as not pressed. Keys with a left and right
// twin, and Return with the keypad's Enter, fill both slots, so either one counts in KeyDown.
TKeyCodes KeyCodesOf(int VirtualKey) {
    switch (VirtualKey) {
    case vkBack:
        return {SDLK_BACKSPACE};
    case vkTab:
        return {SDLK_TAB};
    case vkReturn:
        return {SDLK_RETURN, SDLK_KP_ENTER};
    case vkShift:
        return {SDLK_LSHIFT, SDLK_RSHIFT};
    case vkControl:
        return {SDLK_LCTRL, SDLK_RCTRL};
    case vkMenu:
        return {SDLK_LALT, SDLK_RALT};
    case vkEscape:
        return {SDLK_ESCAPE};
    case vkSpace:
        return {SDLK_SPACE};
    case vkLeft:
        return {SDLK_LEFT};
    case vkUp:
        return {SDLK_UP};
    case vkRight:
        return {SDLK_RIGHT};
    case vkDown:
        return {SDLK_DOWN};
    default:
        break;
    }
    // Letters run in sequence on both sides, so the offset carries over: 'C' is 'A' + 2 and gives
    // SDLK_a + 2, which is SDLK_c.
    if (VirtualKey >= 'A' && VirtualKey <= 'Z') return {SDLK_a + (VirtualKey - 'A')};
    if (VirtualKey >= '0' && VirtualKey <= '9') return {SDLK_0 + (VirtualKey - '0')};
    // The upper bound is exclusive: offsets 0 to 11 give F1 to F12. SDL's code for F13 does not
    // follow F12 directly, so a wider range would give wrong keys.
    if (VirtualKey >= vkF1 && VirtualKey < vkF1 + 12) return {SDLK_F1 + (VirtualKey - vkF1)};
    return {};
}

// Where the key sits on a US keyboard: the fallback for layouts that have no
// such key at all (a letter on a Cyrillic layout, say).
SDL_Scancode UsScancodeOf(SDL_Keycode Key) {
    if (Key >= SDLK_a && Key <= SDLK_z)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (Key - SDLK_a));
    // Scan codes put 0 after 9 while key codes put it before 1, so 0 cannot share the offset used
    // for 1 to 9.
    if (Key == SDLK_0) return SDL_SCANCODE_0;
    if (Key >= SDLK_1 && Key <= SDLK_9)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (Key - SDLK_1));
    return SDL_SCANCODE_UNKNOWN;
}

// State is indexed by scan code, not key code, so the key is translated first; the US position is
// tried only when the current layout lacks the key.
bool Held(const Uint8* State, SDL_Keycode Key) {
    if (Key == SDLK_UNKNOWN) return false;
    SDL_Scancode Code = SDL_GetScancodeFromKey(Key);
    if (Code == SDL_SCANCODE_UNKNOWN) Code = UsScancodeOf(Key);
    return Code != SDL_SCANCODE_UNKNOWN && State[Code] != 0;
}

// The reverse of KeyCodesOf: left and right twins fold into one virtual key. A key outside the
// mapping gives vkNone, and PollEvent still reports its press.
int VirtualKeyFromSdl(SDL_Keycode Key) {
    switch (Key) {
    case SDLK_BACKSPACE:
        return vkBack;
    case SDLK_TAB:
        return vkTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return vkReturn;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return vkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return vkControl;
    case SDLK_LALT:
    case SDLK_RALT:
        return vkMenu;
    case SDLK_ESCAPE:
        return vkEscape;
    case SDLK_SPACE:
        return vkSpace;
    case SDLK_LEFT:
        return vkLeft;
    case SDLK_UP:
        return vkUp;
    case SDLK_RIGHT:
        return vkRight;
    case SDLK_DOWN:
        return vkDown;
    default:
        break;
    }
    if (Key >= SDLK_a && Key <= SDLK_z) return 'A' + (Key - SDLK_a);
    if (Key >= SDLK_0 && Key <= SDLK_9) return '0' + (Key - SDLK_0);
    if (Key >= SDLK_F1 && Key <= SDLK_F12) return vkF1 + (Key - SDLK_F1);
    return vkNone;
}

} // namespace

TWindow::TWindow(const TWindowOptions& AOptions) {
    // Only Windows reads this; it must be set before video starts.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    // SDL counts starts and stops of a subsystem, so FVideoStarted is set only on success and the
    // destructor gives back just what was taken.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    FVideoStarted = true;

    Uint32 Flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (AOptions.Resizable) Flags |= SDL_WINDOW_RESIZABLE;
    if (AOptions.Borderless) Flags |= SDL_WINDOW_BORDERLESS;
    if (AOptions.AlwaysOnTop) Flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (AOptions.SkipTaskbar) Flags |= SDL_WINDOW_SKIP_TASKBAR;
    FWindow = SDL_CreateWindow(AOptions.Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               AOptions.Width, AOptions.Height, Flags);
    // No vertical sync: a frame runs whenever the loop is idle.
    if (FWindow) FRenderer = SDL_CreateRenderer(FWindow, -1, 0);
    // A null FRenderer covers both failures, window and renderer. The window is destroyed too, so
    // that a null FWindow alone means opening failed.
    if (!FRenderer) {
        if (FWindow) SDL_DestroyWindow(FWindow);
        FWindow = nullptr;
        return;
    }
    FWindowId = SDL_GetWindowID(FWindow);
}

TWindow::~TWindow() {
    // Users go before what they use: destroying the renderer also frees its textures, which would
    // leave FTexture dangling if it came second.
    if (FTexture) SDL_DestroyTexture(FTexture);
    if (FRenderer) SDL_DestroyRenderer(FRenderer);
    if (FWindow) SDL_DestroyWindow(FWindow);
    if (FVideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const char* TWindow::LastError() {
    return SDL_GetError();
}

void TWindow::SetIcon(const std::uint32_t* Argb, int Width, int Height, int Stride) {
    if (!FWindow || !Argb || Width <= 0 || Height <= 0) return;
    // The surface borrows the caller's pixels, hence the const_cast, and freeing it leaves them
    // alone.
    SDL_Surface* Icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(Argb), Width, Height, 32, Stride, SDL_PIXELFORMAT_ARGB8888);
    if (!Icon) return;
    SDL_SetWindowIcon(FWindow, Icon); // copies the pixels
    SDL_FreeSurface(Icon);
}

bool TWindow::PollEvent(TWindowEvent& Event) {
    if (!FWindow) { // nothing will ever come: ask whoever loops on us to stop
        Event = {weClose};
        return true;
    }
    SDL_Event E;
    // Events of no interest are skipped within one call, so false means the queue is empty; Event
    // is then left unchanged.
    while (SDL_PollEvent(&E)) {
        switch (E.type) {
        case SDL_QUIT:
            Event = {weClose};
            return true;
        case SDL_WINDOWEVENT:
            if (E.window.windowID != FWindowId) break;
            switch (E.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                Event = {weClose};
                return true;
            case SDL_WINDOWEVENT_EXPOSED:
                Event = {weExpose};
                return true;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                Event = {weResize};
                return true;
            default:
                break;
            }
            break;
        case SDL_RENDER_DEVICE_RESET: // the texture went with the device
            if (FTexture) SDL_DestroyTexture(FTexture);
            FTexture = nullptr;
            Event = {weExpose};
            return true;
        // Unlike a device reset, this leaves a streaming texture usable, so redrawing is enough.
        case SDL_RENDER_TARGETS_RESET:
            Event = {weExpose};
            return true;
        case SDL_KEYDOWN:
            // SDL gives window 0 when no window has the keyboard focus; such presses are accepted
            // as ours.
            if (E.key.windowID != FWindowId && E.key.windowID != 0) break;
            Event = {weKeyPress, VirtualKeyFromSdl(E.key.keysym.sym)};
            return true;
        case SDL_MOUSEBUTTONUP:
            if (E.button.windowID != FWindowId || E.button.button != SDL_BUTTON_LEFT) break;
            Event = {weClick};
            return true;
        default:
            break;
        }
    }
    return false;
}

void TWindow::WaitForEvent() {
    // With a null argument SDL leaves the event in the queue, so the next PollEvent still receives
    // it.
    if (FWindow) SDL_WaitEvent(nullptr);
}

TSize TWindow::OutputSize() const {
    if (!FRenderer || (SDL_GetWindowFlags(FWindow) & SDL_WINDOW_MINIMIZED)) return {};
    TSize Size;
    if (SDL_GetRendererOutputSize(FRenderer, &Size.Width, &Size.Height) != 0) return {};
    return Size;
}

void TWindow::Present(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                      const TRect& Dest) {
    if (!FRenderer || !Pixels || Width <= 0 || Height <= 0) return;
    // The texture is reused while the picture size stays the same; Dest may change freely, since
    // scaling happens in the copy.
    if (!FTexture || Width != FTextureWidth || Height != FTextureHeight) {
        if (FTexture) SDL_DestroyTexture(FTexture);
        // RGB888 is the same 32-bit xRGB layout as the pictures we draw: no conversion.
        FTexture = SDL_CreateTexture(FRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     Width, Height);
        // The stored size is not touched here; the null FTexture makes the next call try again.
        if (!FTexture) return;
        SDL_SetTextureScaleMode(FTexture, SDL_ScaleModeNearest);
        FTextureWidth = Width;
        FTextureHeight = Height;
    }
    SDL_UpdateTexture(FTexture, nullptr, Pixels, Stride);
    // Bars and picture are composed in the back buffer and shown together.
    SDL_SetRenderDrawColor(FRenderer, 0, 0, 0, 255);
    SDL_RenderClear(FRenderer);
    // Right and Bottom lie just outside, so plain differences give the size: {0, 60, 1280, 1020}
    // becomes x 0, y 60, 1280 wide, 960 high.
    const SDL_Rect Target{Dest.Left, Dest.Top, Dest.Width(), Dest.Height()};
    SDL_RenderCopy(FRenderer, FTexture, nullptr, &Target);
    SDL_RenderPresent(FRenderer);
}

bool TWindow::HasFocus() const {
    return FWindow && (SDL_GetWindowFlags(FWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool TWindow::KeyDown(int VirtualKey) const {
    if (!FWindow) return false;
    // This array belongs to SDL and changes as events are pumped, so the answer is only as fresh
    // as the last PollEvent or WaitForEvent.
    const Uint8* State = SDL_GetKeyboardState(nullptr);
    const TKeyCodes Codes = KeyCodesOf(VirtualKey);
    return Held(State, Codes.First) || Held(State, Codes.Second);
}
