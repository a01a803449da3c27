#include "platform/Backend.h"

#include <string>

// The browser decodes, scales and letters pictures for us (Pictures.js);
// the pixels themselves are the program's (Picture.h).
extern "C" {
int gorvald_png_decode(const std::uint8_t* Bytes, int Length);
void gorvald_png_info(int Handle, int* Width, int* Height, int* Opaque);
void gorvald_png_take(int Handle, std::uint32_t* Dest, int Stride);
void gorvald_picture_draw(std::uint32_t* Dest, int DestStride, int DestWidth, int DestHeight,
                          int DestOpaque, const std::uint32_t* Source, int SourceStride,
                          int SourceWidth, int SourceHeight, int SourceOpaque, int Left, int Top,
                          int Width, int Height, int Nearest);
void gorvald_picture_text(std::uint32_t* Dest, int Stride, int Width, int Height, int Opaque,
                          const char* Text, const char* Family, double SizePx, int Bold,
                          unsigned Color, int Left, int Top, int BoxWidth, int BoxHeight);
}

TPicture Backend::DecodePng(std::span<const std::uint8_t> CheckedPng) {
    const int Handle = gorvald_png_decode(CheckedPng.data(), static_cast<int>(CheckedPng.size()));
    if (Handle == 0) return TPicture();
    int Width = 0, Height = 0, Opaque = 0;
    gorvald_png_info(Handle, &Width, &Height, &Opaque);
    TPicture Decoded(Width, Height, Opaque == 0);
    const TPixelView View = Decoded.View();
    // An empty picture takes nothing; the page lets go of the pixels all the same.
    gorvald_png_take(Handle, View.Pixels, View.Width * 4);
    return Decoded;
}

void Backend::DrawPicture(TPixelView Into, const TPicture& Source, TPictureRect Dest,
                          TScaleFilter Filter) {
    gorvald_picture_draw(Into.Pixels, Into.Width * 4, Into.Width, Into.Height, !Into.Alpha,
                         Source.Data(), Source.Stride(), Source.Width(), Source.Height(),
                         !Source.HasAlpha(), Dest.Left, Dest.Top, Dest.Width, Dest.Height,
                         Filter == sfNearest);
}

void Backend::DrawTextLine(TPixelView Into, std::string_view Text, const TFontSpec& Font,
                           TColor Color, TPictureRect Box) {
    const std::string Line(Text);
    gorvald_picture_text(Into.Pixels, Into.Width * 4, Into.Width, Into.Height, !Into.Alpha,
                         Line.c_str(), Font.Family, Font.SizePx, Font.Bold, Color, Box.Left,
                         Box.Top, Box.Width, Box.Height);
}

bool Backend::WritePng(const TPicture&, const std::filesystem::path&) {
    return false; // the page has no files to write to
}

void Backend::ReleaseTextCaches() {}
