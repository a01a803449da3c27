// Pictures are pixels of the program's own on every system; the backend adds
// only what its system does for it: decoding, scaling, text and writing a file.
#include "platform/Picture.h"

#include "platform/Backend.h"

#include <algorithm>
#include <cstring>

struct TPicture::TImpl {
    int Width = 0, Height = 0;
    bool Alpha = false;
    std::vector<std::uint32_t> Pixels; // rows packed, as Data describes
};

namespace {

std::uint32_t PixelAt(const TPicture& Picture, int X, int Y) {
    std::uint32_t Pixel;
    std::memcpy(&Pixel,
                reinterpret_cast<const unsigned char*>(Picture.Data()) +
                    static_cast<std::ptrdiff_t>(Y) * Picture.Stride() +
                    static_cast<std::ptrdiff_t>(X) * 4,
                4);
    return Pixel;
}

std::uint8_t Unpremultiply(std::uint32_t Channel, std::uint32_t Alpha) {
    return static_cast<std::uint8_t>(
        std::min<std::uint32_t>(255, (Channel * 255 + Alpha / 2) / Alpha));
}

} // namespace

TPicture::TPicture() = default;

TPicture::TPicture(int Width, int Height, bool Alpha) {
    if (Width <= 0 || Height <= 0 || Width > MaxPictureSide || Height > MaxPictureSide ||
        static_cast<std::uint64_t>(Width) * static_cast<std::uint64_t>(Height) > MaxPicturePixels)
        return;
    FImpl = std::make_unique<TImpl>();
    FImpl->Width = Width;
    FImpl->Height = Height;
    FImpl->Alpha = Alpha;
    FImpl->Pixels.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height),
                         Alpha ? 0u : 0xFF000000u);
}

TPicture::~TPicture() = default;
TPicture::TPicture(TPicture&& Other) noexcept = default;
TPicture& TPicture::operator=(TPicture&& Other) noexcept = default;

TPicture TPicture::FromPixels(const std::uint32_t* Pixels, int StrideBytes, int Width, int Height) {
    TPicture Picture(Width, Height);
    if (Picture.Empty() || Pixels == nullptr || StrideBytes < Width * 4) return Picture;
    const auto* Source = reinterpret_cast<const unsigned char*>(Pixels);
    for (int Y = 0; Y < Height; ++Y) {
        std::uint32_t* Row = Picture.FImpl->Pixels.data() + static_cast<std::ptrdiff_t>(Y) * Width;
        std::memcpy(Row, Source + static_cast<std::ptrdiff_t>(Y) * StrideBytes,
                    static_cast<std::size_t>(Width) * 4);
        for (int X = 0; X < Width; ++X)
            Row[X] |= 0xFF000000u;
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

TPixelView TPicture::View() {
    if (!FImpl) return {};
    return {FImpl->Pixels.data(), FImpl->Width, FImpl->Height, FImpl->Alpha};
}

void TPicture::Fill(TColor Color) {
    if (!FImpl) return;
    const std::uint32_t Opaque = 0xFF000000u | std::uint32_t{RedOf(Color)} << 16 |
                                 std::uint32_t{GreenOf(Color)} << 8 | BlueOf(Color);
    std::fill(FImpl->Pixels.begin(), FImpl->Pixels.end(), Opaque);
}

void TPicture::DrawPicture(const TPicture& Source, TPictureRect Dest, TScaleFilter Filter) {
    if (!FImpl || Source.Empty() || Dest.Width <= 0 || Dest.Height <= 0) return;
    Backend::DrawPicture(View(), Source, Dest, Filter);
}

void TPicture::DrawTextLine(std::string_view Text, const TFontSpec& Font, TColor Color,
                            TPictureRect Box) {
    if (!FImpl || Text.empty() || Box.Width <= 0 || Box.Height <= 0) return;
    Backend::DrawTextLine(View(), Text, Font, Color, Box);
}

bool TPicture::WritePng(const std::filesystem::path& Path) const {
    if (!FImpl) return false;
    return Backend::WritePng(*this, Path);
}

void ReleaseTextCaches() {
    Backend::ReleaseTextCaches();
}

TPicture TPicture::DecodePng(std::span<const std::uint8_t> Bytes, const TPngLimits& Limits,
                             TPngDecoder Decoder) {
    // Decoders believe the header: they would allocate any stated size and
    // inflate any amount of data. Only a file that could be what it says goes
    // in, and only its picture.
    const std::vector<std::uint8_t> Png = PngForDecoder(Bytes, Limits);
    if (Png.empty()) return TPicture();
    return Decoder ? Decoder(Png) : Backend::DecodePng(Png);
}

TColor TPicture::ReadPixel(int X, int Y) const {
    if (Empty() || X < 0 || Y < 0 || X >= Width() || Y >= Height()) return clBlack;
    const std::uint32_t Pixel = PixelAt(*this, X, Y);
    // Premultiplied channels are already the colour over black.
    return MakeColor((Pixel >> 16) & 0xFF, (Pixel >> 8) & 0xFF, Pixel & 0xFF);
}

std::vector<std::uint32_t> TPicture::StraightArgb() const {
    std::vector<std::uint32_t> Pixels;
    if (Empty()) return Pixels;
    const bool Alpha = HasAlpha();
    Pixels.reserve(static_cast<std::size_t>(Width()) * Height());
    for (int Y = 0; Y < Height(); ++Y) {
        for (int X = 0; X < Width(); ++X) {
            const std::uint32_t Pixel = PixelAt(*this, X, Y);
            const std::uint32_t A = Alpha ? Pixel >> 24 : 0xFF;
            if (A == 0) {
                Pixels.push_back(0);
                continue;
            }
            if (A == 0xFF) {
                Pixels.push_back(0xFF000000u | (Pixel & 0xFFFFFF));
                continue;
            }
            Pixels.push_back(A << 24 | std::uint32_t{Unpremultiply((Pixel >> 16) & 0xFF, A)} << 16 |
                             std::uint32_t{Unpremultiply((Pixel >> 8) & 0xFF, A)} << 8 |
                             Unpremultiply(Pixel & 0xFF, A));
        }
    }
    return Pixels;
}

TPictureRect FitProportional(int SourceWidth, int SourceHeight, int BoxWidth, int BoxHeight) {
    if (SourceWidth <= 0 || SourceHeight <= 0 || BoxWidth <= 0 || BoxHeight <= 0) return {};
    // The picture's longer side meets the box first; the other side follows
    // in whole pixels, and only if that overshoots the box does the other side
    // limit instead. So a picture within a pixel of the box's shape fills it.
    const auto Scaled = [](int Side, int Numerator, int Denominator) {
        return static_cast<int>(static_cast<std::int64_t>(Side) * Numerator / Denominator);
    };
    int W = 0;
    int H = 0;
    if (SourceWidth > SourceHeight) {
        W = BoxWidth;
        H = Scaled(BoxWidth, SourceHeight, SourceWidth);
        if (H > BoxHeight) {
            H = BoxHeight;
            W = Scaled(BoxHeight, SourceWidth, SourceHeight);
        }
    } else {
        H = BoxHeight;
        W = Scaled(BoxHeight, SourceWidth, SourceHeight);
        if (W > BoxWidth) {
            W = BoxWidth;
            H = Scaled(BoxWidth, SourceHeight, SourceWidth);
        }
    }
    return {0, 0, W, H};
}
