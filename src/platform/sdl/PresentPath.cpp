#include "platform/sdl/PresentPath.h"

#include <SDL_opengl.h>
#include <SDL_syswm.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

std::optional<TPresentPath> AskedPresentPath() {
    const char* Asked = std::getenv("GORVALD_PRESENT");
    if (!Asked) return std::nullopt;
    const std::string_view Path(Asked);
    if (Path == "texture") return ppTexture;
    if (Path == "surface") return ppWindowSurface;
    if (Path == "wayland") return ppWaylandBuffers;
    if (Path == "ximage") return ppX11Image;
    return std::nullopt;
}

#if defined(SDL_VIDEO_DRIVER_X11) && defined(GORVALD_X11)
namespace {

struct TX11Window {
    Display* Server;
    Window Id;
};

// The X display and window behind an SDL window; none on other systems.
std::optional<TX11Window> X11WindowOf(SDL_Window* Window) {
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    if (!SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return TX11Window{Info.info.x11.display, Info.info.x11.window};
}

} // namespace
#endif

bool WithoutDirectRendering(SDL_Window* Window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(GORVALD_X11)
    const std::optional<TX11Window> X = X11WindowOf(Window);
    if (!X) return false;
    int Opcode = 0, Event = 0, Error = 0;
    return !XQueryExtension(X->Server, "DRI3", &Opcode, &Event, &Error) &&
           !XQueryExtension(X->Server, "DRI2", &Opcode, &Event, &Error);
#else
    (void)Window;
    return false;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11) && defined(GORVALD_X11)
namespace {

struct TQueuedOf {
    Window Of;
    bool Exposed = false, Resized = false;
};

// Notes what waits for the window, taking nothing from the queue.
Bool NoteQueued(Display*, XEvent* Event, XPointer Data) {
    auto& Q = *reinterpret_cast<TQueuedOf*>(Data);
    if (Event->xany.window != Q.Of) return False;
    if (Event->type == Expose || Event->type == MapNotify) Q.Exposed = true;
    if (Event->type == ConfigureNotify) Q.Resized = true;
    return False;
}

TQueuedOf QueuedOf(Display* Server, Window Of) {
    TQueuedOf Q{Of};
    if (XQLength(Server) == 0) return Q;
    XEvent Unused;
    XCheckIfEvent(Server, &Unused, NoteQueued, reinterpret_cast<XPointer>(&Q));
    return Q;
}

} // namespace
#endif

std::optional<TX11WindowState> AskX11Window(SDL_Window* Window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(GORVALD_X11)
    const std::optional<TX11Window> X = X11WindowOf(Window);
    XWindowAttributes Attributes;
    if (!X || !XGetWindowAttributes(X->Server, X->Id, &Attributes)) return std::nullopt;
    const TQueuedOf Q = QueuedOf(X->Server, X->Id);
    return TX11WindowState{Attributes.map_state == IsViewable, Attributes.width, Attributes.height,
                           Q.Exposed, Q.Resized};
#else
    (void)Window;
    return std::nullopt;
#endif
}

int X11Depth(SDL_Window* Window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(GORVALD_X11)
    const std::optional<TX11Window> X = X11WindowOf(Window);
    XWindowAttributes Attributes;
    if (!X || !XGetWindowAttributes(X->Server, X->Id, &Attributes)) return 0;
    return Attributes.depth;
#else
    (void)Window;
    return 0;
#endif
}

bool X11ExposureQueued(SDL_Window* Window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(GORVALD_X11)
    const std::optional<TX11Window> X = X11WindowOf(Window);
    return X && QueuedOf(X->Server, X->Id).Exposed;
#else
    (void)Window;
    return false;
#endif
}

namespace {

bool Contains(const char* Text, const char* Word) {
    const std::size_t Length = std::strlen(Word);
    for (; *Text; ++Text) {
        std::size_t I = 0;
        while (I < Length && Text[I] &&
               std::tolower(static_cast<unsigned char>(Text[I])) == Word[I])
            ++I;
        if (I == Length) return true;
    }
    return false;
}

} // namespace

bool NamesSoftwareRasteriser(const char* RendererName) {
    // Mesa's rasterisers, Microsoft's and Apple's: lower case here.
    for (const char* Software : {"llvmpipe", "softpipe", "swrast", "software", "gdi generic"})
        if (Contains(RendererName, Software)) return true;
    return false;
}

bool DrawsInSoftware(SDL_Renderer* Renderer) {
    SDL_RendererInfo Info;
    if (SDL_GetRendererInfo(Renderer, &Info) != 0) return false;
    if (Info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (std::strncmp(Info.name, "opengl", 6) != 0) return false; // opengl, opengles2
    using TGetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto GetString = reinterpret_cast<TGetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!GetString) return false;
    const char* Name = reinterpret_cast<const char*>(GetString(GL_RENDERER));
    return Name && NamesSoftwareRasteriser(Name);
}

bool SurfaceFormatUsable(Uint32 Format) {
    return Format == SDL_PIXELFORMAT_RGB888 || Format == SDL_PIXELFORMAT_ARGB8888 ||
           Format == SDL_PIXELFORMAT_RGB565;
}
