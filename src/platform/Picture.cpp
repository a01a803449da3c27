// The parts of pictures that are the same on every system.
#include "platform/Picture.h"

TPictureRect FitProportional(int SourceWidth, int SourceHeight, int BoxWidth, int BoxHeight) {
    if (SourceWidth <= 0 || SourceHeight <= 0 || BoxWidth <= 0 || BoxHeight <= 0) return {};
    // The picture's longer side meets the box first; the other side follows
    // in whole pixels, and only if that overshoots the box does the other side
    // limit instead. So a picture within a pixel of the box's shape fills it.
    const auto Scaled = [](int Side, int Numerator, int Denominator) {
        return static_cast<int>(static_cast<std::int64_t>(Side) * Numerator / Denominator);
    };
    int W = 0;
    int H = 0;
    if (SourceWidth > SourceHeight) {
        W = BoxWidth;
        H = Scaled(BoxWidth, SourceHeight, SourceWidth);
        if (H > BoxHeight) {
            H = BoxHeight;
            W = Scaled(BoxHeight, SourceWidth, SourceHeight);
        }
    } else {
        H = BoxHeight;
        W = Scaled(BoxHeight, SourceWidth, SourceHeight);
        if (W > BoxWidth) {
            W = BoxWidth;
            H = Scaled(BoxWidth, SourceHeight, SourceWidth);
        }
    }
    return {0, 0, W, H};
}
