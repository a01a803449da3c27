// The one rounding rule of the picture: a drawing coordinate becomes a whole
// pixel only when a line or pixel is drawn, to the nearest integer with halves
// going to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). And the
// fractional part that times every blink.
#pragma once

#include <cmath>

// Far-off coordinates (and NaN) are pinned a million pixels out: still well off
// the picture, but inside what an int and the surface's fixed-point path hold.
inline int Rnd(double X) {
    constexpr double Limit = 1e6;
    if (!(X > -Limit)) return static_cast<int>(-Limit);
    if (X > Limit) return static_cast<int>(Limit);
    return static_cast<int>(std::nearbyint(X));
}

// The part after the point, toward zero as the blinks were timed: Frac(-1.25) is -0.25.
inline double Frac(double X) {
    return X - std::trunc(X);
}
