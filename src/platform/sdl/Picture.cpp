// Cairo decodes, scales, sets text and writes PNG files over the picture's
// own pixels: cairo's two 32-bit formats are laid out as TPicture's are (rows
// packed, premultiplied 0xAARRGGBB, or the top byte unused when opaque), so
// each call lends the pixels to cairo as an image surface for its duration.
#include "platform/Backend.h"

#include <cairo.h>
#include <cmath>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <string>

namespace {

// Pixels lent to cairo, which neither owns nor frees them. A picture cairo
// cannot make (a side past its largest) gives a surface in error, on which
// every call does nothing.
class TLentSurface {
public:
    TLentSurface(const std::uint32_t* Pixels, int Width, int Height, bool Alpha)
        : FSurface(cairo_image_surface_create_for_data(
              // Cairo writes only into a surface drawn on, never into a source.
              reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(Pixels)),
              Alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, Width, Height, Width * 4)) {}
    explicit TLentSurface(TPixelView View)
        : TLentSurface(View.Pixels, View.Width, View.Height, View.Alpha) {}
    explicit TLentSurface(const TPicture& Picture)
        : TLentSurface(Picture.Data(), Picture.Width(), Picture.Height(), Picture.HasAlpha()) {}
    ~TLentSurface() {
        // Whatever cairo still holds lands in the pixels before they go back.
        cairo_surface_finish(FSurface);
        cairo_surface_destroy(FSurface);
    }
    TLentSurface(const TLentSurface&) = delete;
    TLentSurface& operator=(const TLentSurface&) = delete;

    cairo_surface_t* Get() const { return FSurface; }
    bool Made() const { return cairo_surface_status(FSurface) == CAIRO_STATUS_SUCCESS; }

private:
    cairo_surface_t* FSurface;
};

struct TPngReader {
    std::span<const std::uint8_t> Bytes;
    std::size_t Position = 0;
};

cairo_status_t ReadPngChunk(void* Closure, unsigned char* Data, unsigned int Length) {
    auto& Reader = *static_cast<TPngReader*>(Closure);
    // Position never passes the size, so the subtraction cannot wrap, whereas a sum of Position
    // and Length could. Input that ends early fails here and reaches DecodePng as an error status.
    if (Length > Reader.Bytes.size() - Reader.Position) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(Data, Reader.Bytes.data() + Reader.Position, Length);
    Reader.Position += Length;
    return CAIRO_STATUS_SUCCESS;
}

// The decoded surface's pixels as a picture of the same format, alpha where
// the PNG has it.
TPicture PictureOf(cairo_surface_t* Decoded) {
    const bool Alpha = (cairo_surface_get_content(Decoded) & CAIRO_CONTENT_ALPHA) != 0;
    TPicture Picture(cairo_image_surface_get_width(Decoded),
                     cairo_image_surface_get_height(Decoded), Alpha);
    TPixelView Into = Picture.View();
    if (!Into.Pixels) return Picture;
    const cairo_format_t Format = cairo_image_surface_get_format(Decoded);
    if (Format == (Alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24)) {
        // Byte for byte as cairo decoded them.
        const unsigned char* Rows = cairo_image_surface_get_data(Decoded);
        const int Stride = cairo_image_surface_get_stride(Decoded);
        for (int Y = 0; Y < Into.Height; ++Y)
            std::memcpy(Into.Pixels + static_cast<std::ptrdiff_t>(Y) * Into.Width,
                        Rows + static_cast<std::ptrdiff_t>(Y) * Stride,
                        static_cast<std::size_t>(Into.Width) * 4);
        return Picture;
    }
    // Newer cairo keeps 16-bit PNGs in floating point: brought down to 8 bits.
    const TLentSurface Target(Into);
    cairo_t* Cr = cairo_create(Target.Get());
    cairo_set_source_surface(Cr, Decoded, 0, 0);
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(Cr);
    cairo_destroy(Cr);
    return Picture;
}

void SetSourceColor(cairo_t* Cr, TColor Color) {
    cairo_set_source_rgb(Cr, RedOf(Color) / 255.0, GreenOf(Color) / 255.0, BlueOf(Color) / 255.0);
}

} // namespace

TPicture Backend::DecodePng(std::span<const std::uint8_t> CheckedPng) {
    TPngReader Reader{CheckedPng};
    cairo_surface_t* Decoded = cairo_image_surface_create_from_png_stream(ReadPngChunk, &Reader);
    // Broken input gives an error surface of some status or other, never a
    // partial picture: anything but success means there is nothing to show.
    TPicture Picture;
    if (cairo_surface_status(Decoded) == CAIRO_STATUS_SUCCESS) Picture = PictureOf(Decoded);
    cairo_surface_destroy(Decoded);
    return Picture;
}

void Backend::DrawPicture(TPixelView Into, const TPicture& Source, TPictureRect Dest,
                          TScaleFilter Filter) {
    const TLentSurface Target(Into);
    const TLentSurface From(Source);
    cairo_t* Cr = cairo_create(Target.Get());
    cairo_rectangle(Cr, Dest.Left, Dest.Top, Dest.Width, Dest.Height);
    cairo_clip(Cr);
    cairo_translate(Cr, Dest.Left, Dest.Top);
    cairo_scale(Cr, static_cast<double>(Dest.Width) / Source.Width(),
                static_cast<double>(Dest.Height) / Source.Height());
    cairo_set_source_surface(Cr, From.Get(), 0, 0);
    cairo_pattern_t* Pattern = cairo_get_source(Cr);
    // Padding keeps the outermost pixels from fading into the transparent
    // surroundings when the filter reaches past the edge.
    cairo_pattern_set_extend(Pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(Pattern,
                             Filter == sfNearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(Cr);
    cairo_destroy(Cr);
}

void Backend::DrawTextLine(TPixelView Into, std::string_view Text, const TFontSpec& Font,
                           TColor Color, TPictureRect Box) {
    // The toy text API wants a terminated string; a title line is short.
    const std::string Line(Text);
    const TLentSurface Target(Into);
    cairo_t* Cr = cairo_create(Target.Get());
    cairo_rectangle(Cr, Box.Left, Box.Top, Box.Width, Box.Height);
    cairo_clip(Cr);
    cairo_select_font_face(Cr, Font.Family, CAIRO_FONT_SLANT_NORMAL,
                           Font.Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(Cr, Font.SizePx);
    cairo_font_extents_t FontExtents;
    cairo_font_extents(Cr, &FontExtents);
    cairo_text_extents_t TextExtents;
    cairo_text_extents(Cr, Line.c_str(), &TextExtents);
    // Whole-pixel pen positions keep the stems crisp, as a label's are.
    const double Advance = std::nearbyint(TextExtents.x_advance);
    const double X = Box.Left + std::floor((Box.Width - Advance) / 2);
    const double Baseline = Box.Top + std::ceil(FontExtents.ascent);
    SetSourceColor(Cr, Color);
    cairo_move_to(Cr, X, Baseline);
    cairo_show_text(Cr, Line.c_str());
    cairo_destroy(Cr);
}

bool Backend::WritePng(const TPicture& Picture, const std::filesystem::path& Path) {
    const TLentSurface Source(Picture);
    return Source.Made() &&
           cairo_surface_write_to_png(Source.Get(), Path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void Backend::ReleaseTextCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}
