// The parts of pictures that are the same on every system.
#include "platform/Picture.h"

#include <algorithm>
#include <cstring>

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

TPicture TPicture::DecodePng(std::span<const std::uint8_t> Bytes, const TPngLimits& Limits,
                             TPngDecoder Decoder) {
    // Decoders believe the header: they would allocate any stated size and
    // inflate any amount of data. Only a file that could be what it says goes
    // in, and only its picture.
    const std::vector<std::uint8_t> Png = PngForDecoder(Bytes, Limits);
    if (Png.empty()) return TPicture();
    return Decoder(Png);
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
