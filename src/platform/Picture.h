// Pictures from outside the play field: a PNG decoded from memory, a blank
// picture to compose on, another picture drawn scaled into it, and a line of
// text in an installed font. The splash screen and the window icon are made of
// these. Decoding never fails loudly: bytes that are not one whole, valid PNG
// give an empty picture, and the caller carries on without it.
#pragma once

#include "base/Color.h"
#include "platform/PngCheck.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

struct TPictureRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    bool operator==(const TPictureRect&) const = default;
};

// A font of the system's font configuration, asked for by family. A family
// that is not installed falls back to the configured sans-serif face.
struct TFontSpec {
    const char* Family = "sans-serif";
    double SizePx = 12;
    bool Bold = false;
};

enum TScaleFilter : unsigned char { sfSmooth, sfNearest };

// A picture's pixels for the backend that draws into them: Width x Height,
// rows packed (Width * 4 bytes apart), in the layout TPicture::Data describes.
struct TPixelView {
    std::uint32_t* Pixels = nullptr; // null for the empty picture
    int Width = 0, Height = 0;
    bool Alpha = false; // else opaque, with 0xFF in the top byte
};

class TPicture {
public:
    // The empty picture: no pixels, nothing to draw.
    TPicture();
    // Opaque black, Width x Height, or with Alpha wholly transparent. Empty
    // where either side is not positive or the picture would be too large.
    TPicture(int Width, int Height, bool Alpha = false);
    ~TPicture();
    TPicture(TPicture&& Other) noexcept;
    TPicture& operator=(TPicture&& Other) noexcept;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // A decoder of PNG files, handed only what PngForDecoder keeps of one.
    using TPngDecoder = TPicture (*)(std::span<const std::uint8_t> CheckedPng);

    // The PNG in Bytes, or the empty picture when it cannot be decoded
    // (truncated, corrupt, not a PNG, no bytes at all, beyond Limits). The
    // system's decoder does the work unless a test hands in another, to see
    // what the decoder is given.
    static TPicture DecodePng(std::span<const std::uint8_t> Bytes, const TPngLimits& Limits = {},
                              TPngDecoder Decoder = nullptr);
    // An opaque copy of 32-bit pixels laid out as Data() describes.
    static TPicture FromPixels(const std::uint32_t* Pixels, int StrideBytes, int Width, int Height);

    bool Empty() const;
    int Width() const;
    int Height() const;
    bool HasAlpha() const;

    // Native-endian 32-bit pixels, 0xAARRGGBB with the alpha premultiplied
    // (the top byte is unused in an opaque picture), rows StrideBytes apart.
    // Null for the empty picture.
    const std::uint32_t* Data() const;
    int Stride() const;
    // The same pixels, to be written: for the backend's decoding and drawing.
    TPixelView View();

    // The colour at (X, Y) as $00BBGGRR, as if the picture lay over black.
    TColor ReadPixel(int X, int Y) const;

    // Straight (not premultiplied) 0xAARRGGBB pixels, rows packed, for a
    // window icon.
    std::vector<std::uint32_t> StraightArgb() const;

    void Fill(TColor Color);
    // Source scaled into Dest (over what is there, by its alpha); nothing
    // lands outside Dest. Either picture empty: nothing happens.
    void DrawPicture(const TPicture& Source, TPictureRect Dest, TScaleFilter Filter = sfSmooth);
    // One line of UTF-8 text at the top of Box and centred across it, clipped
    // to the box, antialiased.
    void DrawTextLine(std::string_view Text, const TFontSpec& Font, TColor Color, TPictureRect Box);

    bool WritePng(const std::filesystem::path& Path) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Neither side of a picture goes past this: about the largest canvas a
// browser makes (the page scales pictures on canvases) and cairo's largest
// surface, so a picture too long for one system is refused by all.
constexpr int MaxPictureSide = (1 << 15) - 1;

// The largest rectangle of the source's proportions that fits the box, at the
// box's top left corner; pictures smaller than the box are enlarged. The
// empty rectangle for a source with no pixels.
TPictureRect FitProportional(int SourceWidth, int SourceHeight, int BoxWidth, int BoxHeight);

// Frees the font caches that text drawing fills and that otherwise live as
// long as the process, so that a leak checker sees only true leaks. Only when
// no picture or canvas exists any more, at the very end.
void ReleaseTextCaches();
