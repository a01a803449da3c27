#include "render/Font.h"

#include "presentation/Canvas.h"
#include "render/Round.h"
#include "world/World.h"

#include <iterator>

// The row number is the bit number in the glyph masks, so moving a row changes every letter that
// uses it. New strokes belong at the end, and a 16-bit mask has room for sixteen.
const std::array<TGlyphSegment, SegmentCount> SegmentTable = {{
    {0, 0, 1, 0},     // 0 top bar
    {1, 0, 1, 1},     // 1 upper right
    {1, 1, 1, 2},     // 2 lower right
    {0, 2, 1, 2},     // 3 bottom bar
    {0, 1, 0, 2},     // 4 lower left
    {0, 0, 0, 1},     // 5 upper left
    {0, 1, 1, 1},     // 6 middle bar
    {0.5, 0, 0.5, 2}, // 7 centre upright
    {0, 0, 1, 2},     // 8 diagonal down right
    {1, 0, 0, 2},     // 9 diagonal down left
    {0.5, 1, 1, 2},   // 10 half diagonal, centre to bottom right
    {0, 1, 1, 0},     // 11 middle left up to top right
    {0, 1, 1, 2},     // 12 middle left down to bottom right
}};

namespace {
struct TGlyph {
    char16_t Char;
    std::uint16_t Mask;
};

constexpr TGlyph Glyphs[] = {
    {u'!', 0x0080}, {u'-', 0x0040}, {u'0', 0x003F}, {u'1', 0x0006}, {u'2', 0x005B}, {u'3', 0x004F},
    {u'4', 0x0066}, {u'5', 0x006D}, {u'6', 0x007D}, {u'7', 0x0007}, {u'8', 0x007F}, {u'9', 0x006F},
    {u'A', 0x0077}, {u'B', 0x007F}, {u'C', 0x0039}, {u'D', 0x003F}, {u'E', 0x0079}, {u'F', 0x0071},
    {u'G', 0x007D}, {u'H', 0x0076}, {u'I', 0x0080}, {u'J', 0x001E}, {u'K', 0x1830}, {u'L', 0x0038},
    {u'M', 0x00B7}, {u'N', 0x0136}, {u'O', 0x003F}, {u'P', 0x0073}, {u'R', 0x0473}, {u'S', 0x006D},
    {u'T', 0x0081}, {u'U', 0x003E}, {u'V', 0x0222}, {u'W', 0x00BE}, {u'Y', 0x006E}, {u'Z', 0x0209},
};
static_assert(std::size(Glyphs) == 36);

// Every glyph lies in ASCII, so a flat table by code answers in one look-up.
constexpr int MaskTableSize = 128;
// Codes not listed in Glyphs stay 0, which draws as a blank of normal width; space, Q and X come
// out that way.
constexpr std::array<std::uint16_t, MaskTableSize> MaskTable = [] {
    std::array<std::uint16_t, MaskTableSize> Table{};
    for (const TGlyph& G : Glyphs)
        Table[G.Char] = G.Mask;
    return Table;
}();
static_assert(MaskTable[u'B'] == MaskTable[u'8'] && MaskTable[u'I'] == MaskTable[u'!']);

constexpr char16_t FullStop = u'.';
constexpr char16_t Copyright = u'\u00A9';
constexpr double Advance = 1.45;          // cell plus the 0.45 gap
constexpr double CopyrightAdvance = 1.55; // its octagon overhangs the cell
constexpr double Gap = 0.45;
constexpr int TextPen = 2;

struct TGlyphPoint {
    double X, Y;
};
constexpr TGlyphPoint FullStopShape[] = {{0.4, 1.8}, {0.6, 1.8}};
// The first point is repeated at the end because DrawPath doesn't close a path itself: nine points
// make eight sides.
constexpr TGlyphPoint CopyrightRing[] = {{0.2, 0}, {0.8, 0},    {1.1, 0.5},  {1.1, 1.5}, {0.8, 2},
                                         {0.2, 2}, {-0.1, 1.5}, {-0.1, 0.5}, {0.2, 0}};
constexpr TGlyphPoint CopyrightC[] = {{0.75, 0.55}, {0.3, 0.55}, {0.3, 1.45}, {0.75, 1.45}};
static_assert(std::size(CopyrightRing) == 9 && std::size(CopyrightC) == 4);

char16_t ToUpper(char16_t C) {
    return C >= u'a' && C <= u'z' ? static_cast<char16_t>(C - 32) : C;
}

template <std::size_t N>
void DrawPath(TCanvas& Canvas, const TGlyphPoint (&Path)[N], double Cx, double Y, double Size) {
    Canvas.MoveTo(Rnd(Cx + Path[0].X * Size), Rnd(Y + Path[0].Y * Size));
    for (std::size_t I = 1; I < N; ++I)
        Canvas.LineTo(Rnd(Cx + Path[I].X * Size), Rnd(Y + Path[I].Y * Size));
}
} // namespace

// Expects capitals: a small letter gives 0, as does any code past the table. char16_t is unsigned,
// so the upper bound is the only check needed.
std::uint16_t GlyphMask(char16_t C) {
    return C < MaskTableSize ? MaskTable[C] : 0;
}

double TextWidth(std::u16string_view Text, double Size) {
    if (Text.empty()) return 0;
    double Width = 0;
    for (char16_t C : Text)
        Width += (C == Copyright ? CopyrightAdvance : Advance) * Size;
    // The last character has no gap after it. Two letters at Size 10 measure 2 * 14.5 - 4.5 =
    // 24.5. Empty text returns early, or it would come out negative.
    return Width - Gap * Size;
}

void DrawText(TCanvas& Canvas, std::u16string_view Text, double X, double Y, double Size,
              TColor Color) {
    Canvas.SetPenColor(Color);
    Canvas.SetPenWidth(TextPen);
    // Cx stays unrounded and only the stroke ends are rounded, so rounding errors don't add up
    // along the line.
    double Cx = X;
    for (char16_t C : Text) {
        C = ToUpper(C);
        if (C == Copyright) {
            DrawPath(Canvas, CopyrightRing, Cx, Y, Size);
            DrawPath(Canvas, CopyrightC, Cx, Y, Size);
            Cx += CopyrightAdvance * Size;
            continue;
        }
        if (C == FullStop) {
            DrawPath(Canvas, FullStopShape, Cx, Y, Size);
        } else {
            const std::uint16_t Mask = GlyphMask(C);
            for (int I = 0; I < SegmentCount; ++I) {
                if (!(Mask & (1u << I))) continue;
                const TGlyphSegment& S = SegmentTable[I];
                Canvas.MoveTo(Rnd(Cx + S.X1 * Size), Rnd(Y + S.Y1 * Size));
                Canvas.LineTo(Rnd(Cx + S.X2 * Size), Rnd(Y + S.Y2 * Size));
            }
        }
        Cx += Advance * Size;
    }
}

void DrawTextShadow(TCanvas& Canvas, std::u16string_view Text, double X, double Y, double Size,
                    TColor ShadowColor, TColor TextColor) {
    // Both shadow copies go first, so that the text itself lies on top of them.
    DrawText(Canvas, Text, X - 1, Y, Size, ShadowColor);
    DrawText(Canvas, Text, X + 1, Y, Size, ShadowColor);
    DrawText(Canvas, Text, X, Y, Size, TextColor);
}

void DrawTextCentered(TCanvas& Canvas, std::u16string_view Text, double Y, double Size,
                      TColor Color) {
    DrawText(Canvas, Text, (PictureWidth - TextWidth(Text, Size)) / 2, Y, Size, Color);
}

void DrawTextShadowCentered(TCanvas& Canvas, std::u16string_view Text, double Y, double Size,
                            TColor ShadowColor, TColor TextColor) {
    DrawTextShadow(Canvas, Text, (PictureWidth - TextWidth(Text, Size)) / 2, Y, Size, ShadowColor,
                   TextColor);
}
