// Where the 1024 x 768 play picture goes in a window of any size: as large as
// fits, its 4:3 shape kept, centred, with black bars in the rest. The picture
// is enlarged as well as reduced, never cropped or distorted.
#pragma once

#include "presentation/Rect.h"

#include <optional>

// The destination in a client area of ClientWidth x ClientHeight pixels; none
// when the area is empty (a minimised window).
std::optional<TRect> LetterboxRect(int ClientWidth, int ClientHeight);
