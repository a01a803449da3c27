#include "platform/sdl/PresentPath.h"

#include <SDL_opengl.h>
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
    if (Path == "wayland") return ppWaylandOwnSurface;
    if (Path == "ximage") return ppX11OwnSurface;
    return std::nullopt;
}

namespace {

// Only Text is lowered, so Word has to be lower case already: "gdi generic" is found in "GDI
// Generic". The end of Text stops the inner loop, so a tail shorter than Word never matches.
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
    // Only a backend whose name begins with opengl has a GL renderer string to test; the rest
    // count as not software.
    if (std::strncmp(Info.name, "opengl", 6) != 0) return false; // opengl, opengles2
    using TGetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto GetString = reinterpret_cast<TGetString>(SDL_GL_GetProcAddress("glGetString"));
    // A missing function or a null string, as without a current context, also counts as not
    // software.
    if (!GetString) return false;
    const char* Name = reinterpret_cast<const char*>(GetString(GL_RENDERER));
    return Name && NamesSoftwareRasteriser(Name);
}

bool SurfaceFormatUsable(Uint32 Format) {
    return Format == SDL_PIXELFORMAT_RGB888 || Format == SDL_PIXELFORMAT_ARGB8888 ||
           Format == SDL_PIXELFORMAT_RGB565;
}
