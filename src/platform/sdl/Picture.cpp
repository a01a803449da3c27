#include "platform/Picture.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <string>

struct TPicture::TImpl {
    cairo_surface_t* Surface = nullptr;

    explicit TImpl(cairo_surface_t* ASurface) : Surface(ASurface) {}
    ~TImpl() { cairo_surface_destroy(Surface); }
    TImpl(const TImpl&) = delete;
    TImpl& operator=(const TImpl&) = delete;
};

namespace {

struct TPngReader {
    std::span<const std::uint8_t> Bytes;
    std::size_t Position = 0;
};

cairo_status_t ReadPngChunk(void* Closure, unsigned char* Data, unsigned int Length) {
    auto& Reader = *static_cast<TPngReader*>(Closure);
    if (Length > Reader.Bytes.size() - Reader.Position) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(Data, Reader.Bytes.data() + Reader.Position, Length);
    Reader.Position += Length;
    return CAIRO_STATUS_SUCCESS;
}

void SetSourceColor(cairo_t* Cr, TColor Color) {
    cairo_set_source_rgb(Cr, RedOf(Color) / 255.0, GreenOf(Color) / 255.0, BlueOf(Color) / 255.0);
}

} // namespace

TPicture::TPicture() = default;

TPicture::TPicture(int Width, int Height) {
    if (Width <= 0 || Height <= 0) return;
    cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
    if (cairo_surface_status(Surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(Surface);
        return;
    }
    FImpl = std::make_unique<TImpl>(Surface);
    Fill(clBlack);
}

TPicture::~TPicture() = default;
TPicture::TPicture(TPicture&& Other) noexcept = default;
TPicture& TPicture::operator=(TPicture&& Other) noexcept = default;

TPicture TPicture::DecodeCheckedPng(std::span<const std::uint8_t> Png) {
    TPicture Picture;
    TPngReader Reader{Png};
    cairo_surface_t* Surface = cairo_image_surface_create_from_png_stream(ReadPngChunk, &Reader);
    // Broken input gives an error surface of some status or other, never a
    // partial picture: anything but success means there is nothing to show.
    if (cairo_surface_status(Surface) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_width(Surface) <= 0 ||
        cairo_image_surface_get_height(Surface) <= 0) {
        cairo_surface_destroy(Surface);
        return Picture;
    }
    Picture.FImpl = std::make_unique<TImpl>(Surface);
    return Picture;
}

TPicture TPicture::FromPixels(const std::uint32_t* Pixels, int StrideBytes, int Width, int Height) {
    TPicture Picture(Width, Height);
    if (Picture.Empty() || Pixels == nullptr) return Picture;
    cairo_surface_t* Surface = Picture.FImpl->Surface;
    cairo_surface_flush(Surface);
    auto* Target = cairo_image_surface_get_data(Surface);
    const int TargetStride = cairo_image_surface_get_stride(Surface);
    const auto* Source = reinterpret_cast<const unsigned char*>(Pixels);
    for (int Y = 0; Y < Height; ++Y)
        std::memcpy(Target + static_cast<std::ptrdiff_t>(Y) * TargetStride,
                    Source + static_cast<std::ptrdiff_t>(Y) * StrideBytes,
                    static_cast<std::size_t>(Width) * 4);
    cairo_surface_mark_dirty(Surface);
    return Picture;
}

bool TPicture::Empty() const {
    return !FImpl;
}

int TPicture::Width() const {
    return FImpl ? cairo_image_surface_get_width(FImpl->Surface) : 0;
}

int TPicture::Height() const {
    return FImpl ? cairo_image_surface_get_height(FImpl->Surface) : 0;
}

bool TPicture::HasAlpha() const {
    return FImpl && cairo_image_surface_get_format(FImpl->Surface) == CAIRO_FORMAT_ARGB32;
}

const std::uint32_t* TPicture::Data() const {
    if (!FImpl) return nullptr;
    cairo_surface_flush(FImpl->Surface);
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(FImpl->Surface));
}

int TPicture::Stride() const {
    return FImpl ? cairo_image_surface_get_stride(FImpl->Surface) : 0;
}

void TPicture::Fill(TColor Color) {
    if (!FImpl) return;
    cairo_t* Cr = cairo_create(FImpl->Surface);
    SetSourceColor(Cr, Color);
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(Cr);
    cairo_destroy(Cr);
}

void TPicture::DrawPicture(const TPicture& Source, TPictureRect Dest, TScaleFilter Filter) {
    if (!FImpl || Source.Empty() || Dest.Width <= 0 || Dest.Height <= 0) return;
    cairo_t* Cr = cairo_create(FImpl->Surface);
    cairo_rectangle(Cr, Dest.Left, Dest.Top, Dest.Width, Dest.Height);
    cairo_clip(Cr);
    cairo_translate(Cr, Dest.Left, Dest.Top);
    cairo_scale(Cr, static_cast<double>(Dest.Width) / Source.Width(),
                static_cast<double>(Dest.Height) / Source.Height());
    cairo_set_source_surface(Cr, Source.FImpl->Surface, 0, 0);
    cairo_pattern_t* Pattern = cairo_get_source(Cr);
    // Padding keeps the outermost pixels from fading into the transparent
    // surroundings when the filter reaches past the edge.
    cairo_pattern_set_extend(Pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(Pattern,
                             Filter == sfNearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(Cr);
    cairo_destroy(Cr);
}

void TPicture::DrawTextLine(std::string_view Text, const TFontSpec& Font, TColor Color,
                            TPictureRect Box) {
    if (!FImpl || Text.empty() || Box.Width <= 0 || Box.Height <= 0) return;
    // The toy text API wants a terminated string; a title line is short.
    const std::string Line(Text);
    cairo_t* Cr = cairo_create(FImpl->Surface);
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

bool TPicture::WritePng(const std::filesystem::path& Path) const {
    return FImpl &&
           cairo_surface_write_to_png(FImpl->Surface, Path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void ReleaseTextCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}
