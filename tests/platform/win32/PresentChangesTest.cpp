// The Win32 window given the picture's changes (under Wine and a virtual X
// server): after any run of pictures sent band by band, the window shows
// pixel for pixel what one stretch of the last picture shows, at a scale of
// 1, reduced to an odd size and enlarged, while only the bands that changed
// reach the window; and after what may spoil the window (a paint, a new
// size, an icon) it shows the whole picture again with nothing said to have
// changed.
#include "platform/Window.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

constexpr int Width = 1024, Height = 768, Chunk = 16; // the play picture's

// The play picture with a pattern in which every row and every column
// differs from its neighbours, and the change words of the canvas.
struct TPicture {
    std::vector<std::uint32_t> Pixels = std::vector<std::uint32_t>(Width * Height);
    std::vector<std::uint64_t> Rows = std::vector<std::uint64_t>(Height, 0);

    TPicture() {
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X)
                At(X, Y) = (static_cast<std::uint32_t>(X) * 2654435761u ^
                            static_cast<std::uint32_t>(Y) * 40503u) &
                           0xFFFFFF;
    }
    std::uint32_t& At(int X, int Y) { return Pixels[static_cast<std::size_t>(Y * Width + X)]; }
    // The box drawn in Colour, its chunks marked; cut off at the edges.
    void Box(int X, int Y, int W, int H, std::uint32_t Colour) {
        for (int Row = std::max(Y, 0); Row < std::min(Y + H, Height); ++Row)
            for (int Column = std::max(X, 0); Column < std::min(X + W, Width); ++Column) {
                At(Column, Row) = Colour;
                Rows[static_cast<std::size_t>(Row)] |= std::uint64_t{1} << (Column / Chunk);
            }
    }
    void Present(TWindow& Window, const TRect& Dest) {
        Window.Present(Pixels.data(), Width * 4, Width, Height, Dest, {Rows.data(), Chunk, false});
        std::fill(Rows.begin(), Rows.end(), 0);
    }
};

// A top-down 32-bit DIB section of the client size, in a DC of its own.
struct TCapture {
    HDC Dc = CreateCompatibleDC(nullptr);
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
    std::uint32_t* Bits = nullptr;
    int W, H;

    TCapture(int AW, int AH) : W(AW), H(AH) {
        BITMAPINFO Info{};
        Info.bmiHeader = {sizeof Info.bmiHeader, W, -H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* Memory = nullptr;
        Bitmap = CreateDIBSection(Dc, &Info, DIB_RGB_COLORS, &Memory, nullptr, 0);
        Bits = static_cast<std::uint32_t*>(Memory);
        Old = SelectObject(Dc, Bitmap);
    }
    ~TCapture() {
        SelectObject(Dc, Old);
        DeleteObject(Bitmap);
        DeleteDC(Dc);
    }
    TCapture(const TCapture&) = delete;
    TCapture& operator=(const TCapture&) = delete;

    // What the window shows.
    void Read(HWND Window) {
        HDC WindowDc = GetDC(Window);
        BitBlt(Dc, 0, 0, W, H, WindowDc, 0, 0, SRCCOPY);
        ReleaseDC(Window, WindowDc);
        GdiFlush();
    }
    // One stretch of the whole picture, black around it, as the system does it.
    void Stretch(const TPicture& Picture, const TRect& Dest) {
        const RECT Whole{0, 0, W, H};
        FillRect(Dc, &Whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        SetStretchBltMode(Dc, COLORONCOLOR);
        BITMAPINFO Info{};
        Info.bmiHeader = {sizeof Info.bmiHeader, Width, -Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        StretchDIBits(Dc, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), 0, 0, Width, Height,
                      Picture.Pixels.data(), &Info, DIB_RGB_COLORS, SRCCOPY);
        GdiFlush();
    }
    std::uint32_t At(int X, int Y) const {
        return Bits[static_cast<std::size_t>(Y) * static_cast<std::size_t>(W) +
                    static_cast<std::size_t>(X)] &
               0xFFFFFF;
    }
};

// The pixels (within Seen, the part of the client area on the screen) where
// the window differs from the whole stretch: their count, and the first.
::testing::AssertionResult ShowsTheWholeStretch(HWND Window, const TPicture& Picture,
                                                const TRect& Dest, int W, int H,
                                                const TRect& Seen) {
    TCapture Shown(W, H), Expected(W, H);
    Shown.Read(Window);
    Expected.Stretch(Picture, Dest);
    int Wrong = 0, FirstX = -1, FirstY = -1;
    for (int Y = Seen.Top; Y < Seen.Bottom; ++Y)
        for (int X = Seen.Left; X < Seen.Right; ++X)
            if (Shown.At(X, Y) != Expected.At(X, Y) && Wrong++ == 0) {
                FirstX = X;
                FirstY = Y;
            }
    if (Wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << Wrong << " pixels differ, the first at " << FirstX << ", " << FirstY << ": shown "
           << std::hex << Shown.At(FirstX, FirstY) << ", stretched " << Expected.At(FirstX, FirstY);
}

void Drain(TWindow& Window) {
    TWindowEvent Event;
    while (Window.PollEvent(Event)) {
    }
}

struct TSizeCase {
    int W, H;
    TRect Dest;
};

// At a scale of 1, reduced to odd sizes both ways, enlarged.
constexpr TSizeCase Sizes[] = {
    {1024, 768, {0, 0, 1024, 768}},
    {1001, 801, {0, 25, 1001, 776}},
    {1920, 1080, {240, 0, 1680, 1080}},
};

TWindow& SizedTo(TWindow& Window, HWND Handle, const TSizeCase& Size) {
    SetWindowPos(Handle, HWND_TOP, 0, 0, Size.W, Size.H, SWP_SHOWWINDOW);
    Drain(Window);
    return Window;
}

TWindowOptions Borderless(const char* Title) {
    TWindowOptions O;
    O.Title = Title;
    O.Width = 320;
    O.Height = 240;
    O.Resizable = true;
    O.Borderless = true;
    return O;
}

TEST(Win32PresentChanges, BandByBandTheWindowShowsWhatOneStretchOfThePictureShows) {
    TWindow Window(Borderless("Bands"));
    ASSERT_TRUE(Window.IsOpen());
    HWND Handle = FindWindowW(L"GorvaldWindow", L"Bands");
    ASSERT_NE(Handle, nullptr);
    TPicture Picture;
    std::mt19937 Random(26);
    const auto Below = [&](int N) { return static_cast<int>(Random() % static_cast<unsigned>(N)); };
    for (const TSizeCase& Size : Sizes) {
        SCOPED_TRACE(testing::Message() << Size.W << " x " << Size.H);
        ASSERT_EQ(SizedTo(Window, Handle, Size).OutputSize(), (TSize{Size.W, Size.H}));
        // The part of the client area on the 1280 x 1024 screen.
        const TRect Seen{0, 0, std::min(Size.W, 1280), std::min(Size.H, 1024)};
        // A new size: the whole picture, though nothing is said to have changed.
        Picture.Present(Window, Size.Dest);
        ASSERT_TRUE(ShowsTheWholeStretch(Handle, Picture, Size.Dest, Size.W, Size.H, Seen));
        for (int Frame = 0; Frame < 24; ++Frame) {
            SCOPED_TRACE(Frame);
            // Single rows and columns at the edges of bands, chunks and the
            // picture, then boxes anywhere; a box now and then drawn the same.
            const std::uint32_t Colour = static_cast<std::uint32_t>(Random()) & 0xFFFFFF;
            switch (Frame % 4) {
            case 0:
                Picture.Box(Below(Width), 16 * Below(Height / 16) - Frame % 2, Below(300) + 1, 1,
                            Colour);
                break;
            case 1:
                Picture.Box(16 * Below(Width / 16) - Frame % 3 % 2, Below(Height), 1,
                            Below(200) + 1, Colour);
                break;
            case 2:
                Picture.Box(Width - 1 - Below(2), Height - 1 - Below(2), 1, 1, Colour);
                Picture.Box(0, Below(2), 1 + Below(3), 1, Colour);
                break;
            default:
                for (int Box = 1 + Below(5); Box > 0; --Box)
                    Picture.Box(Below(Width), Below(Height), 1 + Below(90), 1 + Below(90),
                                Box == 1 ? Picture.At(0, 0) : Colour);
                break;
            }
            Picture.Present(Window, Size.Dest);
            ASSERT_TRUE(ShowsTheWholeStretch(Handle, Picture, Size.Dest, Size.W, Size.H, Seen));
        }
    }
}

// The colour the window shows at (X, Y), as 0xRRGGBB.
std::uint32_t ShownAt(HWND Window, int X, int Y) {
    HDC Dc = GetDC(Window);
    const COLORREF Colour = GetPixel(Dc, X, Y);
    ReleaseDC(Window, Dc);
    return static_cast<std::uint32_t>(GetRValue(Colour)) << 16 | GetGValue(Colour) << 8 |
           GetBValue(Colour);
}

TEST(Win32PresentChanges, OnlyTheChangedBandReachesTheWindow) {
    TWindow Window(Borderless("Sent"));
    ASSERT_TRUE(Window.IsOpen());
    HWND Handle = FindWindowW(L"GorvaldWindow", L"Sent");
    ASSERT_NE(Handle, nullptr);
    const TSizeCase& Size = Sizes[0];
    ASSERT_EQ(SizedTo(Window, Handle, Size).OutputSize(), (TSize{Size.W, Size.H}));
    TPicture Picture;
    Picture.Present(Window, Size.Dest);
    // White drawn over the window behind the game's back (no paint asked),
    // then a box of the picture changed: the window shows the box, and the
    // white wherever the picture did not change.
    HDC Dc = GetDC(Handle);
    const RECT Whole{0, 0, Size.W, Size.H};
    FillRect(Dc, &Whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(Handle, Dc);
    Picture.Box(200, 300, 40, 8, 0x3366CC);
    Picture.Present(Window, Size.Dest);
    EXPECT_EQ(ShownAt(Handle, 200, 300), 0x3366CCu);
    EXPECT_EQ(ShownAt(Handle, 239, 307), 0x3366CCu);
    EXPECT_EQ(ShownAt(Handle, 600, 300), 0xFFFFFFu) << "a row of the band, past its columns";
    EXPECT_EQ(ShownAt(Handle, 210, 200), 0xFFFFFFu) << "a column of the band, above its rows";
}

TEST(Win32PresentChanges, AfterAPaintOrAnIconTheWholePictureComesAgain) {
    TWindow Window(Borderless("Spoilt"));
    ASSERT_TRUE(Window.IsOpen());
    HWND Handle = FindWindowW(L"GorvaldWindow", L"Spoilt");
    ASSERT_NE(Handle, nullptr);
    const TSizeCase& Size = Sizes[1];
    const TRect Seen{0, 0, Size.W, Size.H};
    ASSERT_EQ(SizedTo(Window, Handle, Size).OutputSize(), (TSize{Size.W, Size.H}));
    TPicture Picture;
    Picture.Present(Window, Size.Dest);
    ASSERT_TRUE(ShowsTheWholeStretch(Handle, Picture, Size.Dest, Size.W, Size.H, Seen));

    // Something else draws over the window, and the system asks for a paint.
    HDC Dc = GetDC(Handle);
    const RECT Whole{0, 0, Size.W, Size.H};
    FillRect(Dc, &Whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(Handle, Dc);
    InvalidateRect(Handle, nullptr, FALSE);
    Drain(Window);
    Picture.Present(Window, Size.Dest); // nothing changed in the picture
    EXPECT_TRUE(ShowsTheWholeStretch(Handle, Picture, Size.Dest, Size.W, Size.H, Seen))
        << "after a paint";

    // Pictures given while it is an icon are not shown, nor are their changes.
    ShowWindow(Handle, SW_MINIMIZE);
    Drain(Window);
    ASSERT_TRUE(IsIconic(Handle));
    Picture.Box(100, 100, 300, 200, 0xFF0000);
    Picture.Present(Window, Size.Dest);
    ShowWindow(Handle, SW_RESTORE);
    Drain(Window);
    ASSERT_EQ(Window.OutputSize(), (TSize{Size.W, Size.H}));
    Picture.Present(Window, Size.Dest);
    EXPECT_TRUE(ShowsTheWholeStretch(Handle, Picture, Size.Dest, Size.W, Size.H, Seen))
        << "back from an icon";
}

} // namespace
