// A rectangle of whole pixels, as the window system takes it: Left and Top
// inside, Right and Bottom just outside.
#pragma once

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};
