#include "platform/PictureBuffer.h"

#include <string>

// The browser decodes, scales and letters pictures for us (Gorvald.js); the
// pixels themselves are ours (PictureBuffer.h).
extern "C" {
int gorvald_png_decode(const std::uint8_t* Bytes, int Length);
void gorvald_png_info(int Handle, int* Info);
void gorvald_png_take(int Handle, std::uint32_t* Dest, int Stride);
void gorvald_picture_draw(std::uint32_t* Dest, int DestStride, int DestWidth, int DestHeight,
                          int DestOpaque, const std::uint32_t* Source, int SourceStride,
                          int SourceWidth, int SourceHeight, int SourceOpaque, int Left, int Top,
                          int Width, int Height, int Nearest);
void gorvald_picture_text(std::uint32_t* Dest, int Stride, int Width, int Height, int Opaque,
                          const char* Text, const char* Family, double SizePx, int Bold,
                          unsigned Color, int Left, int Top, int BoxWidth, int BoxHeight);
}

TPicture TPicture::DecodeCheckedPng(std::span<const std::uint8_t> Png) {
    TPicture Picture;
    const int Handle = gorvald_png_decode(Png.data(), static_cast<int>(Png.size()));
    if (Handle == 0) return Picture;
    int Info[3] = {0, 0, 0};
    gorvald_png_info(Handle, Info);
    TPicture Decoded(Info[0], Info[1]);
    if (Decoded.Empty()) {
        gorvald_png_take(Handle, nullptr, 0);
        return Picture;
    }
    Decoded.FImpl->Alpha = Info[2] == 0;
    gorvald_png_take(Handle, Decoded.FImpl->Pixels.data(), Decoded.Stride());
    return Decoded;
}

void TPicture::DrawPicture(const TPicture& Source, TPictureRect Dest, TScaleFilter Filter) {
    if (!FImpl || Source.Empty() || Dest.Width <= 0 || Dest.Height <= 0) return;
    gorvald_picture_draw(FImpl->Pixels.data(), Stride(), Width(), Height(), !FImpl->Alpha,
                         Source.Data(), Source.Stride(), Source.Width(), Source.Height(),
                         !Source.HasAlpha(), Dest.Left, Dest.Top, Dest.Width, Dest.Height,
                         Filter == sfNearest);
}

void TPicture::DrawTextLine(std::string_view Text, const TFontSpec& Font, TColor Color,
                            TPictureRect Box) {
    if (!FImpl || Text.empty() || Box.Width <= 0 || Box.Height <= 0) return;
    const std::string Line(Text);
    gorvald_picture_text(FImpl->Pixels.data(), Stride(), Width(), Height(), !FImpl->Alpha,
                         Line.c_str(), Font.Family, Font.SizePx, Font.Bold, Color, Box.Left,
                         Box.Top, Box.Width, Box.Height);
}

bool TPicture::WritePng(const std::filesystem::path&) const {
    return false; // the page has no files to write to
}

void ReleaseTextCaches() {}
