// Stand-ins for the platform's clock, keyboard and display, so the main window
// runs frames with no window at all: the clock moves only when told, keys are
// held and released by hand, and every presented picture is recorded.
#pragma once

#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Keyboard.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

class TFakeClock final : public TClock {
public:
    std::int64_t Now = 1'000'000;
    std::int64_t Rate = 1'000'000; // ticks per second
    int Sleeps = 0;
    int SleptMs = 0;

    void Advance(double Seconds) { Now += static_cast<std::int64_t>(Seconds * Rate); }

    std::int64_t Counter() override { return Now; }
    std::int64_t Frequency() override { return Rate; }
    void Sleep(int Ms) override {
        ++Sleeps;
        SleptMs += Ms;
    }
};

class TFakeKeyboard final : public TKeyboard {
public:
    bool Focus = true;
    TPadState Pad; // what the pads hold, whatever the focus (the form applies it)

    void Press(std::initializer_list<int> Keys) {
        for (int Key : Keys)
            FDown.at(Key) = true;
    }
    void Release(std::initializer_list<int> Keys) {
        for (int Key : Keys)
            FDown.at(Key) = false;
    }
    void ReleaseAll() { FDown.fill(false); }

    TPadState PadState() const override { return Pad; }
    bool HasFocus() const override { return Focus; }
    bool KeyDown(int VirtualKey) const override {
        return VirtualKey >= 0 && VirtualKey < static_cast<int>(FDown.size()) && FDown[VirtualKey];
    }

private:
    std::array<bool, 256> FDown{};
};

class TFakeDisplay final : public TDisplay {
public:
    struct TShown {
        TRect Dest;
        int Width, Height, Stride;
        bool AllBlack;
        int ChangedRows; // rows with any change; -1 for the whole picture
    };

    TSize Size{1024, 768};
    bool Seen = true; // what Visible reports: false while "minimised"
    std::vector<TShown> Shown;
    // The pixels of the last picture, kept only when asked for (a copy a frame).
    bool KeepPicture = false;
    std::vector<std::uint32_t> Picture;
    std::vector<bool> FullscreenCalls; // the argument of every SetFullscreen

    void SetFullscreen(bool On) override { FullscreenCalls.push_back(On); }
    bool IsFullscreen() const override {
        return !FullscreenCalls.empty() && FullscreenCalls.back();
    }

    TSize OutputSize() const override { return Size; }
    bool Visible() const override { return Seen; }
    void Present(const std::uint32_t* Pixels, int Stride, int Width, int Height, const TRect& Dest,
                 const TPictureChanges& Changes) override {
        bool AllBlack = true;
        for (int Y = 0; Y < Height && AllBlack; ++Y) {
            const auto* Row = reinterpret_cast<const std::uint32_t*>(
                reinterpret_cast<const std::uint8_t*>(Pixels) +
                static_cast<std::ptrdiff_t>(Y) * Stride);
            for (int X = 0; X < Width; ++X)
                if ((Row[X] & 0xFFFFFF) != 0) {
                    AllBlack = false;
                    break;
                }
        }
        int ChangedRows = Changes.Rows ? 0 : -1;
        for (int Y = 0; Changes.Rows && Y < Height; ++Y)
            ChangedRows += Changes.Rows[Y] != 0;
        Shown.push_back({Dest, Width, Height, Stride, AllBlack, ChangedRows});
        if (KeepPicture) {
            Picture.resize(static_cast<std::size_t>(Width) * Height);
            for (int Y = 0; Y < Height; ++Y)
                for (int X = 0; X < Width; ++X)
                    Picture[static_cast<std::size_t>(Y) * Width + X] =
                        Pixels[static_cast<std::ptrdiff_t>(Y) * (Stride / 4) + X];
        }
    }
};
