#include "app/Presentation.h"

#include "render/Scene.h"

#include <algorithm>
#include <cmath>

std::optional<TRect> LetterboxRect(int ClientWidth, int ClientHeight) {
    if (ClientWidth <= 0 || ClientHeight <= 0) return std::nullopt;
    const double W = ClientWidth, H = ClientHeight;
    const double Scale = std::min(W / PictureWidth, H / PictureHeight);
    const double Dw = PictureWidth * Scale, Dh = PictureHeight * Scale;
    const double Ox = (W - Dw) / 2, Oy = (H - Dh) / 2;
    // Each side on its own, halves to even: 1027 wide gives 2..1026, width 1024.
    const auto Rnd = [](double X) { return static_cast<int>(std::nearbyint(X)); };
    return TRect{Rnd(Ox), Rnd(Oy), Rnd(Ox + Dw), Rnd(Oy + Dh)};
}
