#include "platform/sdl/x11/OwnSurface.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(GORVALD_X11)

#include "presentation/NearestScaler.h"

#include <X11/Xutil.h>
#include <algorithm>
#include <bit>
#include <vector>

struct TX11OwnSurface::TImpl {
    Display* Server = nullptr;
    Window Id = 0;
    Visual* TheVisual = nullptr;
    GC Context = nullptr;
    XImage* Image = nullptr; // over Pixels
    std::vector<TPixel30> Pixels;
    int Width = 0, Height = 0;
    TNearestScaler Scaler;
    // What the window shows: a picture of this size in this rectangle, so
    // that the next needs only its changes sent.
    bool Shown = false;
    int PictureWidth = 0, PictureHeight = 0;
    TRect Dest;

    ~TImpl() {
        DropImage();
        if (Context) XFreeGC(Server, Context);
    }
    void DropImage() {
        if (!Image) return;
        Image->data = nullptr; // the pixels are ours
        XDestroyImage(Image);
        Image = nullptr;
    }
    bool MakeImage(int AWidth, int AHeight) {
        DropImage();
        Pixels.assign(static_cast<std::size_t>(AWidth) * static_cast<std::size_t>(AHeight), {0});
        Image = XCreateImage(Server, TheVisual, 30, ZPixmap, 0,
                             reinterpret_cast<char*>(Pixels.data()), static_cast<unsigned>(AWidth),
                             static_cast<unsigned>(AHeight), 32, AWidth * 4);
        const int Host = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        if (!Image || Image->bits_per_pixel != 32 || Image->byte_order != Host) {
            DropImage();
            return false;
        }
        Width = AWidth;
        Height = AHeight;
        Shown = false;
        return true;
    }
};

TX11OwnSurface::TX11OwnSurface(std::unique_ptr<TImpl> AImpl) : FImpl(std::move(AImpl)) {}
TX11OwnSurface::~TX11OwnSurface() = default;

std::unique_ptr<TX11OwnSurface> TX11OwnSurface::Create(SDL_Window* Window) {
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    if (!SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11) return nullptr;
    XWindowAttributes Attributes;
    Display* Server = Info.info.x11.display;
    if (!XGetWindowAttributes(Server, Info.info.x11.window, &Attributes)) return nullptr;
    const Visual* V = Attributes.visual;
    // SDL gives a window of depth 30 a DirectColor visual and fills its
    // colour maps with straight ramps: as TrueColor.
    if (Attributes.depth != 30 || !V || (V->c_class != TrueColor && V->c_class != DirectColor) ||
        V->red_mask != 0x3FF00000 || V->green_mask != 0x000FFC00 || V->blue_mask != 0x000003FF)
        return nullptr;
    auto I = std::make_unique<TImpl>();
    I->Server = Server;
    I->Id = Info.info.x11.window;
    I->TheVisual = Attributes.visual;
    I->Context = XCreateGC(Server, I->Id, 0, nullptr);
    if (!I->Context || !I->MakeImage(std::max(Attributes.width, 1), std::max(Attributes.height, 1)))
        return nullptr;
    return std::unique_ptr<TX11OwnSurface>(new TX11OwnSurface(std::move(I)));
}

void TX11OwnSurface::SendWholeNext() {
    FImpl->Shown = false;
}

bool TX11OwnSurface::Present(const std::uint32_t* Pixels, int Stride, int PictureWidth,
                             int PictureHeight, int Width, int Height, const TRect& Dest,
                             const TPictureChanges& Changes) {
    TImpl& I = *FImpl;
    if ((Width != I.Width || Height != I.Height) && !I.MakeImage(Width, Height)) return false;
    const bool OnlyChanges = I.Shown && PictureWidth == I.PictureWidth &&
                             PictureHeight == I.PictureHeight && Dest == I.Dest;
    I.Scaler.Scale(Pixels, Stride, PictureWidth, PictureHeight, I.Pixels.data(), Width * 4, Width,
                   Height, Dest, OnlyChanges ? Changes : TPictureChanges{});
    for (const TRect& R : I.Scaler.Written())
        XPutImage(I.Server, I.Id, I.Context, I.Image, R.Left, R.Top, R.Left, R.Top,
                  static_cast<unsigned>(R.Width()), static_cast<unsigned>(R.Height()));
    XFlush(I.Server);
    I.Shown = true;
    I.PictureWidth = PictureWidth;
    I.PictureHeight = PictureHeight;
    I.Dest = Dest;
    return true;
}

#else // no X11 in this build

struct TX11OwnSurface::TImpl {};
TX11OwnSurface::TX11OwnSurface(std::unique_ptr<TImpl> AImpl) : FImpl(std::move(AImpl)) {}
TX11OwnSurface::~TX11OwnSurface() = default;
std::unique_ptr<TX11OwnSurface> TX11OwnSurface::Create(SDL_Window*) {
    return nullptr;
}
void TX11OwnSurface::SendWholeNext() {}
bool TX11OwnSurface::Present(const std::uint32_t*, int, int, int, int, int, const TRect&,
                             const TPictureChanges&) {
    return false;
}

#endif
