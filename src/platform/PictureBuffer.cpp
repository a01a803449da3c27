#include "platform/PictureBuffer.h"

#include <algorithm>
#include <cstring>

TPicture::TPicture() = default;

TPicture::TPicture(int Width, int Height) {
    if (Width <= 0 || Height <= 0 || Width > MaxPictureSide || Height > MaxPictureSide ||
        static_cast<std::uint64_t>(Width) * static_cast<std::uint64_t>(Height) > MaxPicturePixels)
        return;
    FImpl = std::make_unique<TImpl>();
    FImpl->Width = Width;
    FImpl->Height = Height;
    FImpl->Pixels.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height),
                         0xFF000000u);
}

TPicture::~TPicture() = default;
TPicture::TPicture(TPicture&& Other) noexcept = default;
TPicture& TPicture::operator=(TPicture&& Other) noexcept = default;

TPicture TPicture::FromPixels(const std::uint32_t* Pixels, int StrideBytes, int Width, int Height) {
    TPicture Picture(Width, Height);
    if (Picture.Empty() || Pixels == nullptr || StrideBytes < Width * 4) return Picture;
    const auto* Source = reinterpret_cast<const unsigned char*>(Pixels);
    for (int Y = 0; Y < Height; ++Y) {
        std::uint32_t* Row = Picture.FImpl->Pixels.data() + static_cast<std::ptrdiff_t>(Y) * Width;
        std::memcpy(Row, Source + static_cast<std::ptrdiff_t>(Y) * StrideBytes,
                    static_cast<std::size_t>(Width) * 4);
        for (int X = 0; X < Width; ++X)
            Row[X] |= 0xFF000000u;
    }
    return Picture;
}

bool TPicture::Empty() const {
    return !FImpl;
}

int TPicture::Width() const {
    return FImpl ? FImpl->Width : 0;
}

int TPicture::Height() const {
    return FImpl ? FImpl->Height : 0;
}

bool TPicture::HasAlpha() const {
    return FImpl && FImpl->Alpha;
}

const std::uint32_t* TPicture::Data() const {
    return FImpl ? FImpl->Pixels.data() : nullptr;
}

int TPicture::Stride() const {
    return FImpl ? FImpl->Width * 4 : 0;
}

void TPicture::Fill(TColor Color) {
    if (!FImpl) return;
    const std::uint32_t Opaque = 0xFF000000u | std::uint32_t{RedOf(Color)} << 16 |
                                 std::uint32_t{GreenOf(Color)} << 8 | BlueOf(Color);
    std::fill(FImpl->Pixels.begin(), FImpl->Pixels.end(), Opaque);
}
