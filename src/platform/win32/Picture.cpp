#include "platform/Backend.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <cmath>
#include <objbase.h>
#include <wincodec.h>

// PNG in and out through the Windows Imaging Component and text through GDI,
// over the program's own pixels (Picture.h): both are part of every Windows,
// so the program needs no library beside it.

namespace {

template <class T>
void Release(T*& Object) {
    if (Object) Object->Release();
    Object = nullptr;
}

// COM for the calling thread, for as long as one decode or encode takes; a
// thread that has COM already keeps its own.
class TComScope {
public:
    TComScope() : FResult(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~TComScope() {
        if (SUCCEEDED(FResult)) CoUninitialize();
    }
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;

private:
    HRESULT FResult;
};

IWICImagingFactory* CreateFactory() {
    IWICImagingFactory* Factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&Factory))))
        return nullptr;
    return Factory;
}

bool FormatHasAlpha(IWICImagingFactory* Factory, const WICPixelFormatGUID& Format) {
    IWICComponentInfo* Info = nullptr;
    IWICPixelFormatInfo2* FormatInfo = nullptr;
    BOOL Transparent = FALSE;
    if (SUCCEEDED(Factory->CreateComponentInfo(Format, &Info)) &&
        SUCCEEDED(Info->QueryInterface(IID_PPV_ARGS(&FormatInfo))))
        FormatInfo->SupportsTransparency(&Transparent);
    Release(FormatInfo);
    Release(Info);
    return Transparent != FALSE;
}

std::uint32_t OpaqueOf(TColor Color) {
    return 0xFF000000u | std::uint32_t{RedOf(Color)} << 16 | std::uint32_t{GreenOf(Color)} << 8 |
           BlueOf(Color);
}

// Source over destination, both premultiplied.
std::uint32_t Over(std::uint32_t Source, std::uint32_t Destination) {
    const std::uint32_t Keep = 255 - (Source >> 24);
    if (Keep == 0) return Source;
    std::uint32_t Result = 0;
    for (int Shift = 0; Shift < 32; Shift += 8) {
        const std::uint32_t S = (Source >> Shift) & 0xFF;
        const std::uint32_t D = (Destination >> Shift) & 0xFF;
        Result |= std::min<std::uint32_t>(255, S + (D * Keep + 127) / 255) << Shift;
    }
    return Result;
}

} // namespace

namespace Backend {

TPicture DecodePng(std::span<const std::uint8_t> Png) {
    TPicture Picture;
    // Handed only the picture's chunks of a file whose structure was checked
    // (WIC inflates compressed text whatever its size).
    TComScope Com;
    IWICImagingFactory* Factory = CreateFactory();
    IWICStream* Stream = nullptr;
    IWICBitmapDecoder* Decoder = nullptr;
    IWICBitmapFrameDecode* Frame = nullptr;
    IWICBitmapSource* Converted = nullptr;
    GUID Container{};
    WICPixelFormatGUID SourceFormat{};
    UINT Width = 0, Height = 0;
    // Any failure on the way (truncation, a bad checksum, a bad stream) leaves
    // the picture empty: nothing to show, never a partial picture.
    const bool Decoded =
        Factory && SUCCEEDED(Factory->CreateStream(&Stream)) &&
        SUCCEEDED(Stream->InitializeFromMemory(const_cast<BYTE*>(Png.data()),
                                               static_cast<DWORD>(Png.size()))) &&
        SUCCEEDED(Factory->CreateDecoderFromStream(Stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                                   &Decoder)) &&
        SUCCEEDED(Decoder->GetContainerFormat(&Container)) &&
        IsEqualGUID(Container, GUID_ContainerFormatPng) &&
        SUCCEEDED(Decoder->GetFrame(0, &Frame)) && SUCCEEDED(Frame->GetSize(&Width, &Height)) &&
        Width > 0 && Height > 0 && std::uint64_t{Width} * Height <= MaxPicturePixels &&
        SUCCEEDED(Frame->GetPixelFormat(&SourceFormat)) &&
        SUCCEEDED(WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, Frame, &Converted));
    if (Decoded) {
        TPicture Copy(static_cast<int>(Width), static_cast<int>(Height),
                      FormatHasAlpha(Factory, SourceFormat));
        const TPixelView Into = Copy.View();
        const UINT Bytes = Width * Height * 4;
        if (Into.Pixels && SUCCEEDED(Converted->CopyPixels(nullptr, Width * 4, Bytes,
                                                           reinterpret_cast<BYTE*>(Into.Pixels)))) {
            if (!Into.Alpha)
                for (std::uint32_t* Pixel = Into.Pixels; Pixel != Into.Pixels + Width * Height;
                     ++Pixel)
                    *Pixel |= 0xFF000000u;
            Picture = std::move(Copy);
        }
    }
    Release(Converted);
    Release(Frame);
    Release(Decoder);
    Release(Stream);
    Release(Factory);
    return Picture;
}

void DrawPicture(TPixelView Into, const TPicture& Source, TPictureRect Dest, TScaleFilter Filter) {
    const int SourceWidth = Source.Width(), SourceHeight = Source.Height();
    const std::uint32_t* SourcePixels = Source.Data(); // rows packed
    const int X0 = std::max(0, Dest.Left), X1 = std::min(Into.Width, Dest.Left + Dest.Width);
    const int Y0 = std::max(0, Dest.Top), Y1 = std::min(Into.Height, Dest.Top + Dest.Height);
    const double ScaleX = static_cast<double>(SourceWidth) / Dest.Width;
    const double ScaleY = static_cast<double>(SourceHeight) / Dest.Height;
    const auto At = [&](int X, int Y) {
        X = std::clamp(X, 0, SourceWidth - 1); // the edge pixels pad outwards
        Y = std::clamp(Y, 0, SourceHeight - 1);
        return SourcePixels[static_cast<std::size_t>(Y) * SourceWidth + X];
    };
    for (int Y = Y0; Y < Y1; ++Y) {
        for (int X = X0; X < X1; ++X) {
            // The source area under this pixel's square.
            const double Left = (X - Dest.Left) * ScaleX, Right = Left + ScaleX;
            const double Top = (Y - Dest.Top) * ScaleY, Bottom = Top + ScaleY;
            std::uint32_t Pixel;
            if (Filter == sfNearest) {
                Pixel =
                    At(static_cast<int>((Left + Right) / 2), static_cast<int>((Top + Bottom) / 2));
            } else if (ScaleX > 1 || ScaleY > 1) {
                // Reduced: the average of the source pixels whose centres lie
                // under the square (at least the nearest one), so nothing
                // flickers in or out as the nearest filter would.
                const int SX0 = static_cast<int>(std::ceil(Left - 0.5));
                const int SX1 = std::max(SX0 + 1, static_cast<int>(std::ceil(Right - 0.5)));
                const int SY0 = static_cast<int>(std::ceil(Top - 0.5));
                const int SY1 = std::max(SY0 + 1, static_cast<int>(std::ceil(Bottom - 0.5)));
                std::uint32_t Sum[4] = {};
                for (int SY = SY0; SY < SY1; ++SY)
                    for (int SX = SX0; SX < SX1; ++SX) {
                        const std::uint32_t P = At(SX, SY);
                        for (int C = 0; C < 4; ++C)
                            Sum[C] += (P >> (8 * C)) & 0xFF;
                    }
                const std::uint32_t Count = static_cast<std::uint32_t>((SX1 - SX0) * (SY1 - SY0));
                Pixel = 0;
                for (int C = 0; C < 4; ++C)
                    Pixel |= ((Sum[C] + Count / 2) / Count) << (8 * C);
            } else {
                // Enlarged: bilinear between the four nearest source pixels.
                const double FX = (Left + Right) / 2 - 0.5, FY = (Top + Bottom) / 2 - 0.5;
                const int IX = static_cast<int>(std::floor(FX)),
                          IY = static_cast<int>(std::floor(FY));
                const double WX = FX - IX, WY = FY - IY;
                const std::uint32_t P00 = At(IX, IY), P10 = At(IX + 1, IY);
                const std::uint32_t P01 = At(IX, IY + 1), P11 = At(IX + 1, IY + 1);
                Pixel = 0;
                for (int C = 0; C < 4; ++C) {
                    const auto Ch = [C](std::uint32_t P) { return double((P >> (8 * C)) & 0xFF); };
                    const double V = (Ch(P00) * (1 - WX) + Ch(P10) * WX) * (1 - WY) +
                                     (Ch(P01) * (1 - WX) + Ch(P11) * WX) * WY;
                    Pixel |= static_cast<std::uint32_t>(std::lround(V)) << (8 * C);
                }
            }
            std::uint32_t& Target = Into.Pixels[static_cast<std::size_t>(Y) * Into.Width + X];
            Target = Source.HasAlpha() ? Over(Pixel, Target) : (Pixel | 0xFF000000u);
        }
    }
}

void DrawTextLine(TPixelView Into, std::string_view Text, const TFontSpec& Font, TColor Color,
                  TPictureRect Box) {
    const std::wstring Line = WideFromUtf8(Text);
    if (Line.empty()) return;

    // The line is set white on black in a scratch picture of the box's size;
    // its grey levels are then the coverage of the colour laid on ours.
    HDC Dc = CreateCompatibleDC(nullptr);
    if (!Dc) return;
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof Info.bmiHeader;
    Info.bmiHeader.biWidth = Box.Width;
    Info.bmiHeader.biHeight = -Box.Height;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    void* Bits = nullptr;
    HBITMAP Scratch = CreateDIBSection(Dc, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    if (!Scratch) {
        DeleteDC(Dc);
        return;
    }
    HGDIOBJ OldBitmap = SelectObject(Dc, Scratch);

    const std::wstring Family = WideFromUtf8(Font.Family ? Font.Family : "");
    const auto MakeFont = [&Font](const wchar_t* Face, BYTE PitchAndFamily) {
        // A negative height asks for the em size, as a font size in pixels does.
        return CreateFontW(-static_cast<int>(std::lround(Font.SizePx)), 0, 0, 0,
                           Font.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, PitchAndFamily,
                           Face);
    };
    HFONT Face = MakeFont(Family.c_str(), DEFAULT_PITCH | FF_SWISS);
    HGDIOBJ OldFont = Face ? SelectObject(Dc, Face) : nullptr;
    // A family that is not installed: the font mapper's own sans face rather
    // than whatever it would substitute.
    wchar_t Chosen[LF_FACESIZE] = {};
    if (Face && GetTextFaceW(Dc, LF_FACESIZE, Chosen) > 0 &&
        _wcsicmp(Chosen, Family.c_str()) != 0) {
        HFONT Sans = MakeFont(L"", VARIABLE_PITCH | FF_SWISS);
        if (Sans) {
            SelectObject(Dc, Sans);
            DeleteObject(Face);
            Face = Sans;
        }
    }

    SIZE Extent{};
    TEXTMETRICW Metrics{};
    GetTextExtentPoint32W(Dc, Line.c_str(), static_cast<int>(Line.size()), &Extent);
    GetTextMetricsW(Dc, &Metrics);
    SetBkMode(Dc, TRANSPARENT);
    SetTextColor(Dc, RGB(255, 255, 255));
    SetTextAlign(Dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    // Centred on whole pixels, the top of the line's cell at the box's top.
    const int X = static_cast<int>(std::floor((Box.Width - Extent.cx) / 2.0));
    TextOutW(Dc, X, 0, Line.c_str(), static_cast<int>(Line.size()));
    GdiFlush();

    const auto* Coverage = static_cast<const std::uint32_t*>(Bits);
    const std::uint32_t Ink = OpaqueOf(Color);
    for (int Y = 0; Y < Box.Height; ++Y) {
        const int TY = Box.Top + Y;
        if (TY < 0 || TY >= Into.Height) continue;
        for (int BX = 0; BX < Box.Width; ++BX) {
            const int TX = Box.Left + BX;
            if (TX < 0 || TX >= Into.Width) continue;
            const std::uint32_t A =
                (Coverage[static_cast<std::size_t>(Y) * Box.Width + BX] >> 8) & 0xFF;
            if (A == 0) continue;
            std::uint32_t Source = A << 24;
            for (int Shift = 0; Shift < 24; Shift += 8)
                Source |= ((((Ink >> Shift) & 0xFF) * A + 127) / 255) << Shift;
            std::uint32_t& Target = Into.Pixels[static_cast<std::size_t>(TY) * Into.Width + TX];
            Target = Over(Source, Target);
        }
    }

    if (OldFont) SelectObject(Dc, OldFont);
    if (Face) DeleteObject(Face);
    SelectObject(Dc, OldBitmap);
    DeleteObject(Scratch);
    DeleteDC(Dc);
}

bool WritePng(const TPicture& Picture, const std::filesystem::path& Path) {
    // The encoder takes straight alpha; an opaque picture stays opaque.
    const std::vector<std::uint32_t> Straight = Picture.StraightArgb();
    const UINT W = static_cast<UINT>(Picture.Width()), H = static_cast<UINT>(Picture.Height());
    TComScope Com;
    IWICImagingFactory* Factory = CreateFactory();
    IWICStream* Stream = nullptr;
    IWICBitmapEncoder* Encoder = nullptr;
    IWICBitmapFrameEncode* Frame = nullptr;
    WICPixelFormatGUID Format = GUID_WICPixelFormat32bppBGRA;
    const bool Written =
        Factory && SUCCEEDED(Factory->CreateStream(&Stream)) &&
        SUCCEEDED(Stream->InitializeFromFilename(Path.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(Factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &Encoder)) &&
        SUCCEEDED(Encoder->Initialize(Stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(Encoder->CreateNewFrame(&Frame, nullptr)) &&
        SUCCEEDED(Frame->Initialize(nullptr)) && SUCCEEDED(Frame->SetSize(W, H)) &&
        SUCCEEDED(Frame->SetPixelFormat(&Format)) &&
        IsEqualGUID(Format, GUID_WICPixelFormat32bppBGRA) &&
        SUCCEEDED(Frame->WritePixels(
            H, W * 4, static_cast<UINT>(Straight.size() * 4),
            reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(Straight.data())))) &&
        SUCCEEDED(Frame->Commit()) && SUCCEEDED(Encoder->Commit());
    Release(Frame);
    Release(Encoder);
    Release(Stream);
    Release(Factory);
    return Written;
}

void ReleaseTextCaches() {
    // GDI keeps no cache of ours: every font is made and freed with its line.
}

} // namespace Backend
