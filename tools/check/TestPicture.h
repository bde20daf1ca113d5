// An RGBA8 picture that the checker or a test hands a plug-in as its input:
// tightly packed, bottom row first, as GL takes it.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

class TestPicture
{
public:
    using Texel = std::array<unsigned char, 4>;
    static constexpr Texel white{255, 255, 255, 255};
    static constexpr Texel black{0, 0, 0, 255};
    static constexpr Texel clear{0, 0, 0, 0};

    // Every texel ground.
    TestPicture(int width, int height, Texel ground = clear);

    // colour wherever lit(x, y) holds.
    template <typename Lit> TestPicture& paint(Lit lit, Texel colour = white)
    {
        for (int y = 0; y < pictureHeight; ++y)
            for (int x = 0; x < pictureWidth; ++x)
                if (lit(x, y))
                    set(x, y, colour);
        return *this;
    }
    // colour over x0 <= x < x1, y0 <= y < y1.
    TestPicture& box(int x0, int y0, int x1, int y1, Texel colour = white);
    void set(int x, int y, Texel colour);

    int width() const { return pictureWidth; }
    int height() const { return pictureHeight; }
    const std::vector<unsigned char>& rgba() const { return texels; }

private:
    std::size_t offset(int x, int y) const;

    int pictureWidth;
    int pictureHeight;
    std::vector<unsigned char> texels;
};
