#include "app/Presentation.h"

#include "render/Round.h"
#include "world/World.h"

#include <algorithm>

std::optional<TRect> LetterboxRect(int ClientWidth, int ClientHeight) {
    if (ClientWidth <= 0 || ClientHeight <= 0) return std::nullopt;
    const double W = ClientWidth, H = ClientHeight;
    const double Scale = std::min(W / PictureWidth, H / PictureHeight);
    const double Dw = PictureWidth * Scale, Dh = PictureHeight * Scale;
    const double Ox = (W - Dw) / 2, Oy = (H - Dh) / 2;
    // Each side on its own, halves to even as the picture rounds: 1027 wide
    // gives 2..1026, width 1024.
    return TRect{Rnd(Ox), Rnd(Oy), Rnd(Ox + Dw), Rnd(Oy + Dh)};
}
