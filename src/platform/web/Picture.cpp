#include "platform/Picture.h"

#include <algorithm>
#include <cstring>
#include <string>

// The browser decodes, scales and letters pictures for us (Gorvald.js); the
// pixels themselves live here, in the layout Picture.h describes.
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

struct TPicture::TImpl {
    int Width = 0, Height = 0;
    bool Alpha = false;
    std::vector<std::uint32_t> Pixels; // rows packed: the stride is Width * 4
};

TPicture::TPicture() = default;

TPicture::TPicture(int Width, int Height) {
    if (Width <= 0 || Height <= 0 || Width > (1 << 15) || Height > (1 << 15)) return;
    FImpl = std::make_unique<TImpl>();
    FImpl->Width = Width;
    FImpl->Height = Height;
    FImpl->Pixels.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), 0);
}

TPicture::~TPicture() = default;
TPicture::TPicture(TPicture&& Other) noexcept = default;
TPicture& TPicture::operator=(TPicture&& Other) noexcept = default;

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

TPicture TPicture::FromPixels(const std::uint32_t* Pixels, int StrideBytes, int Width, int Height) {
    TPicture Picture(Width, Height);
    if (Picture.Empty() || Pixels == nullptr) return Picture;
    const auto* Source = reinterpret_cast<const unsigned char*>(Pixels);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            std::uint32_t P;
            std::memcpy(&P, Source + static_cast<std::ptrdiff_t>(Y) * StrideBytes + X * 4, 4);
            Picture.FImpl->Pixels[static_cast<std::size_t>(Y) * Width + X] = P & 0xFFFFFF;
        }
    return Picture;
}

bool TPicture::Empty() const {
    return !FImpl;
}

int TPicture::Width() const {
    return FImpl ? FImpl->Width : 0;
}

int TPicture::Height() const {
    return FImpl ? FImpl->Height : 0;
}

bool TPicture::HasAlpha() const {
    return FImpl && FImpl->Alpha;
}

const std::uint32_t* TPicture::Data() const {
    return FImpl ? FImpl->Pixels.data() : nullptr;
}

int TPicture::Stride() const {
    return FImpl ? FImpl->Width * 4 : 0;
}

void TPicture::Fill(TColor Color) {
    if (!FImpl) return;
    const std::uint32_t P = std::uint32_t{RedOf(Color)} << 16 | std::uint32_t{GreenOf(Color)} << 8 |
                            BlueOf(Color) | (FImpl->Alpha ? 0xFF000000u : 0);
    std::fill(FImpl->Pixels.begin(), FImpl->Pixels.end(), P);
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
