/*
 * Holds the picture as one flat RGBA8 vector, four bytes per texel, row after row; set writes one
 * texel at offset, and box and paint write through set.
 */
#include "TestPicture.h"

#include <algorithm>

TestPicture::TestPicture(int width, int height, Texel ground) : pictureWidth(width), pictureHeight(height)
{
    // width × height × 4 bytes, worked in size_t: 96 × 72 gives 27648.
    texels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < texels.size(); i += 4)
        std::copy(ground.begin(), ground.end(), texels.begin() + static_cast<std::ptrdiff_t>(i));
}

TestPicture& TestPicture::box(int x0, int y0, int x1, int y1, Texel colour)
{
    return paint([&](int x, int y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, colour);
}

void TestPicture::set(int x, int y, Texel colour)
{
    std::copy(colour.begin(), colour.end(), texels.begin() + static_cast<std::ptrdiff_t>(offset(x, y)));
}

std::size_t TestPicture::offset(int x, int y) const
{
    // (y × width + x) × 4: with width 96, texel (2, 1) starts at byte (96 + 2) × 4 = 392.
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(pictureWidth) + static_cast<std::size_t>(x)) * 4;
}
