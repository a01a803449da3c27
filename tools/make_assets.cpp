// Makes the pictures the program ships with, from the game's own strokes,
// segment font and figures: the splash picture (splash.png, 1672 x 941, a
// title scene) and the application icon in the sizes of the desktop's icon
// theme (icon-16.png to icon-256.png, the ape). Both are opaque. The same
// icons also go into gorvald.ico for the Windows program's resources.
//
//   make_assets OUTPUT_DIR      (the project keeps them in assets/)
#include "platform/Picture.h"
#include "presentation/PixelCanvas.h"
#include "platform/PngCheck.h"
#include "platform/ProgramFiles.h"
#include "render/Font.h"
#include "render/Sprites.h"
#include "render/Strokes.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Draws the game's figures k times larger: every coordinate and pen width
// is multiplied by a whole number, so shapes keep their exact proportions and
// a single pixel becomes a k x k square.
class TScaledCanvas final : public TCanvas {
public:
    TScaledCanvas(TCanvas& ATarget, int AScale) : FTarget(ATarget), FScale(AScale) {}

    void SetPenColor(TColor Color) override { FTarget.SetPenColor(Color); }
    void SetPenWidth(int Width) override { FTarget.SetPenWidth(Width * FScale); }
    void SetBrushColor(TColor Color) override {
        FBrushColor = Color;
        FTarget.SetBrushColor(Color);
    }
    void SetBrushStyle(TBrushStyle Style) override { FTarget.SetBrushStyle(Style); }
    void MoveTo(int X, int Y) override { FTarget.MoveTo(X * FScale, Y * FScale); }
    void LineTo(int X, int Y) override { FTarget.LineTo(X * FScale, Y * FScale); }
    void Ellipse(int X1, int Y1, int X2, int Y2) override {
        FTarget.Ellipse(X1 * FScale, Y1 * FScale, X2 * FScale, Y2 * FScale);
    }
    void FillRect(int X1, int Y1, int X2, int Y2) override {
        FTarget.FillRect(X1 * FScale, Y1 * FScale, X2 * FScale, Y2 * FScale);
    }
    void SetPixel(int X, int Y, TColor Color) override {
        FTarget.SetBrushColor(Color);
        FTarget.FillRect(X * FScale, Y * FScale, (X + 1) * FScale, (Y + 1) * FScale);
        FTarget.SetBrushColor(FBrushColor);
    }

private:
    TCanvas& FTarget;
    int FScale;
    TColor FBrushColor = clWhite;
};

constexpr TColor GirderEdge = 0x00231996, GirderCore = 0x005F55FF;

struct TGirderSpan {
    double X1, Y1, X2, Y2;

    double YAt(double X) const { return Y1 + (Y2 - Y1) * (X - X1) / (X2 - X1); }
};

// The title scene, in play-field pixels on a 836 x 470 stage: the name at the
// top, then girders and ladders climbing to the captive, the ape throwing
// barrels, and the player with a hammer at the foot. The strip below the
// floor stays black for the title line the splash writes over it.
void DrawTitleScene(TCanvas& Canvas) {
    constexpr double StageWidth = 836;
    // A moment at which the captive's "HELP!" is showing.
    constexpr double GameTime = 0.5;

    // The player's hammer struck down in front.
    constexpr double SwingTime = 0.1;

    const std::u16string_view Name = u"GORVALD";
    constexpr double NameSize = 26;
    DrawTextShadow(Canvas, Name, (StageWidth - TextWidth(Name, NameSize)) / 2, 18, NameSize,
                   0x001919A0, 0x00465AFF);

    const TGirderSpan Top{330, 116, 470, 116};
    const TGirderSpan Ape{40, 170, 700, 184};
    const TGirderSpan Second{136, 260, 796, 246};
    const TGirderSpan Third{40, 330, 700, 344};
    const TGirderSpan Floor{0, 404, 836, 404};

    DrawLadder(Canvas, 440, Top.Y1, Ape.YAt(440));
    DrawLadder(Canvas, 640, Ape.YAt(640), Second.YAt(640));
    DrawLadder(Canvas, 210, Second.YAt(210), Third.YAt(210));
    DrawLadder(Canvas, 640, Third.YAt(640), Floor.Y1);

    for (const TGirderSpan& G : {Top, Ape, Second, Third, Floor})
        DrawGirder(Canvas, G.X1, G.Y1, G.X2, G.Y2, GirderEdge, GirderCore);

    DrawOilDrum(Canvas, 62, Floor.Y1, GameTime);
    DrawVelka(Canvas, 400, Top.Y1, GameTime);
    DrawBarrel(Canvas, false, 62, Ape.YAt(62), 0, true);
    DrawBarrel(Canvas, false, 62, Ape.YAt(62) - 14, 0, true);
    DrawGorvald(Canvas, 130, Ape.YAt(130), false, GameTime);
    DrawBarrel(Canvas, false, 330, Ape.YAt(330), 0.7, false);
    DrawBarrel(Canvas, false, 520, Second.YAt(520), 2.1, false);
    DrawBarrel(Canvas, true, 300, Third.YAt(300), 1.2, false);
    DrawBarrel(Canvas, false, 640, Second.YAt(640) - 24, 0, true);
    DrawHammer(Canvas, 740, Second.YAt(740) - 11);
    DrawFireball(Canvas, 520, Third.YAt(520), 0.8);
    DrawPlayer(Canvas, {.X = 300, .Y = Floor.Y1, .HammerTimer = 5}, SwingTime);
}

// The ape standing, arms out, on a 128 x 128 field.
void DrawIconScene(TCanvas& Canvas) {
    DrawGorvald(Canvas, 64, 104, false, 0);
}

TPicture Snapshot(TPixelCanvas& Canvas) {
    return TPicture::FromPixels(Canvas.Data(), Canvas.Stride(), Canvas.Width(), Canvas.Height());
}

bool Write(const TPicture& Picture, const std::filesystem::path& Path) {
    if (Picture.WritePng(Path)) {
        std::printf("%s\n", Path.c_str());
        return true;
    }
    std::fprintf(stderr, "make_assets: cannot write %s\n", Path.c_str());
    return false;
}

bool MakeSplash(const std::filesystem::path& Directory) {
    constexpr int Scale = 2;
    TPixelCanvas Canvas(1672, 941);
    Canvas.SetBrushColor(clBlack);
    Canvas.FillRect(0, 0, Canvas.Width(), Canvas.Height());
    TScaledCanvas Scaled(Canvas, Scale);
    DrawTitleScene(Scaled);
    return Write(Snapshot(Canvas), Directory / "splash.png");
}

using TBytes = std::vector<std::uint8_t>;

void PutLittle(TBytes& Out, std::uint32_t Value, int Bytes) {
    for (int I = 0; I < Bytes; ++I)
        Out.push_back(static_cast<std::uint8_t>(Value >> (8 * I)));
}

// One icon image as Windows stores it in an .ico: a 32-bit bottom-up DIB
// whose header states twice the height (the colour rows, then a 1-bit AND
// mask, all zero here: the icon is opaque, and its alpha is 255 throughout).
TBytes IconDib(const TPicture& Icon) {
    const int Size = Icon.Width();
    const int MaskStride = (Size + 31) / 32 * 4;
    TBytes Out;
    PutLittle(Out, 40, 4); // BITMAPINFOHEADER
    PutLittle(Out, static_cast<std::uint32_t>(Size), 4);
    PutLittle(Out, static_cast<std::uint32_t>(2 * Size), 4);
    PutLittle(Out, 1, 2);  // planes
    PutLittle(Out, 32, 2); // bits per pixel
    PutLittle(Out, 0, 4);  // BI_RGB
    PutLittle(Out, static_cast<std::uint32_t>(Size * Size * 4 + MaskStride * Size), 4);
    PutLittle(Out, 0, 4);
    PutLittle(Out, 0, 4);
    PutLittle(Out, 0, 4);
    PutLittle(Out, 0, 4);
    const std::vector<std::uint32_t> Argb = Icon.StraightArgb();
    for (int Y = Size - 1; Y >= 0; --Y)
        for (int X = 0; X < Size; ++X)
            PutLittle(Out, Argb[static_cast<std::size_t>(Y * Size + X)] | 0xFF000000u, 4);
    Out.insert(Out.end(), static_cast<std::size_t>(MaskStride * Size), 0);
    return Out;
}

// The .ico: a directory of entries, then each image. The 256 px one stays a
// PNG (Windows reads PNG entries since Vista, and a DIB that large would be
// 256 KB); the others are DIBs, which every reader of icons understands.
bool WriteIco(const std::vector<TPicture>& Icons, const TBytes& Png256,
              const std::filesystem::path& Path) {
    std::vector<TBytes> Images;
    for (const TPicture& Icon : Icons)
        Images.push_back(Icon.Width() == 256 ? Png256 : IconDib(Icon));
    TBytes Out;
    PutLittle(Out, 0, 2); // reserved
    PutLittle(Out, 1, 2); // an icon, not a cursor
    PutLittle(Out, static_cast<std::uint32_t>(Images.size()), 2);
    std::uint32_t Offset = static_cast<std::uint32_t>(6 + 16 * Images.size());
    for (std::size_t I = 0; I < Images.size(); ++I) {
        const int Size = Icons[I].Width();
        PutLittle(Out, Size >= 256 ? 0 : static_cast<std::uint32_t>(Size), 1); // 0 means 256
        PutLittle(Out, Size >= 256 ? 0 : static_cast<std::uint32_t>(Size), 1);
        PutLittle(Out, 0, 1); // no palette
        PutLittle(Out, 0, 1);
        PutLittle(Out, 1, 2);  // planes
        PutLittle(Out, 32, 2); // bits per pixel
        PutLittle(Out, static_cast<std::uint32_t>(Images[I].size()), 4);
        PutLittle(Out, Offset, 4);
        Offset += static_cast<std::uint32_t>(Images[I].size());
    }
    for (const TBytes& Image : Images)
        Out.insert(Out.end(), Image.begin(), Image.end());

    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    File.write(reinterpret_cast<const char*>(Out.data()), static_cast<std::streamsize>(Out.size()));
    if (!File.flush()) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", Path.c_str());
        return false;
    }
    std::printf("%s\n", Path.c_str());
    return true;
}

bool MakeIcons(const std::filesystem::path& Directory) {
    // Drawn once large and reduced smoothly, so the small sizes come out
    // antialiased rather than as a blur of aliased steps.
    constexpr int Field = 128;
    constexpr int Scale = 8;
    TPixelCanvas Canvas(Field * Scale, Field * Scale);
    Canvas.SetBrushColor(clBlack);
    Canvas.FillRect(0, 0, Canvas.Width(), Canvas.Height());
    TScaledCanvas Scaled(Canvas, Scale);
    DrawIconScene(Scaled);
    const TPicture Master = Snapshot(Canvas);

    bool Ok = true;
    std::vector<TPicture> Icons;
    for (int Size : {16, 32, 48, 64, 128, 256}) {
        TPicture Icon(Size, Size);
        Icon.DrawPicture(Master, {0, 0, Size, Size});
        Ok = Write(Icon, Directory / ("icon-" + std::to_string(Size) + ".png")) && Ok;
        Icons.push_back(std::move(Icon));
    }
    const auto Png256 = ReadRegularFile(Directory / "icon-256.png", MaxPictureFileBytes);
    return Ok && Png256 && WriteIco(Icons, *Png256, Directory / "gorvald.ico");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_assets OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path Directory = argv[1];
    std::error_code Error;
    std::filesystem::create_directories(Directory, Error);
    const bool Ok = MakeSplash(Directory) && MakeIcons(Directory);
    return Ok ? 0 : 1;
}
