#include "SkeinflyThumbnail.h"

#include "HsbColour.h"
#include "SkeinflyParameters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
using Colour = std::array<float, 3>;
constexpr float twoPi = 6.28318530717958647692f;

// Light added up per pixel, then written out once.
class Canvas
{
public:
    Canvas(FFUInt32 w, FFUInt32 h) : w(static_cast<int>(w)), h(static_cast<int>(h)), light(std::size_t{w} * h) {}

    int width() const { return w; }
    int height() const { return h; }

    // A soft disc at (x, y) in pixels, its colour added with the coverage.
    void disc(float x, float y, float radius, const Colour& colour, float strength)
    {
        const float reach = radius + 1.0f;
        const int x0 = std::max(0, static_cast<int>(std::floor(x - reach)));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(x + reach)));
        const int y0 = std::max(0, static_cast<int>(std::floor(y - reach)));
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(y + reach)));
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px)
            {
                const float d = std::hypot(static_cast<float>(px) + 0.5f - x, static_cast<float>(py) + 0.5f - y);
                const float cover = std::clamp(radius + 0.5f - d, 0.0f, 1.0f) * strength;
                if (cover > 0.0f)
                    add(px, py, colour, cover);
            }
    }

    void add(int px, int py, const Colour& colour, float amount)
    {
        auto& pixel = light[static_cast<std::size_t>(py) * static_cast<std::size_t>(w) + static_cast<std::size_t>(px)];
        for (std::size_t c = 0; c < 3; ++c)
            pixel[c] += colour[c] * amount;
    }

    void write(FFUInt32* words) const
    {
        for (std::size_t k = 0; k < light.size(); ++k)
        {
            FFUInt32 word = 0xFFu;
            for (std::size_t c = 0; c < 3; ++c)
            {
                const float v = std::clamp(light[k][c], 0.0f, 1.0f);
                word |= static_cast<FFUInt32>(std::lround(v * 255.0f)) << (24 - 8 * c);
            }
            words[k] = word;
        }
    }

private:
    int w;
    int h;
    std::vector<Colour> light;
};

// A closed outline in picture units (x across the width, y down the height).
struct Shape
{
    float centreX, centreY, radius;
    // Lobes of the blob: r = radius (1 + a sin(k t) + b cos(m t)).
    float lobeA, lobeB;
    int lobesA, lobesB;

    float radiusAt(float t) const
    {
        return radius * (1.0f + lobeA * std::sin(static_cast<float>(lobesA) * t) +
                         lobeB * std::cos(static_cast<float>(lobesB) * t));
    }
};

// Hue, saturation and brightness of a colour group at their defaults, as
// the particle program sees them: converted unlimited, then clipped.
Colour defaultColour(SkeinflyParameter hue)
{
    const auto& table = skeinflyparameters::table;
    const auto at = skeinflyparameters::idOf(hue);
    return HsbColour::drawn(table[at].definition.defaultValue, table[at + 1].definition.defaultValue,
                            table[at + 2].definition.defaultValue);
}

Colour mixed(const Colour& a, const Colour& b, float t)
{
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// A fixed sequence in [0, 1): the particles vary the same way every time.
float scatter(std::uint32_t n)
{
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return static_cast<float>(n >> 8) / 16777216.0f;
}
} // namespace

void SkeinflyThumbnail::draw(FFUInt32 w, FFUInt32 h, FFUInt32* words)
{
    Canvas canvas(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Lengths scale with the height, positions with each side.
    const float unit = fh / 120.0f;
    const Shape shapes[] = {
        {0.36f, 0.57f, 0.28f, 0.16f, 0.06f, 3, 5},
        {0.79f, 0.29f, 0.15f, 0.08f, 0.0f, 4, 1},
    };
    const auto point = [&](const Shape& s, float t, float grow)
    {
        const float r = s.radiusAt(t) * grow * fh;
        return std::array<float, 2>{s.centreX * fw + r * std::cos(t), s.centreY * fh - r * std::sin(t)};
    };

    // The input under the swarm: the shapes' insides, dimmed as "Content
    // Alpha" dims the picture.
    const float dim =
        skeinflyparameters::table[skeinflyparameters::idOf(SkeinflyParameter::contentAlpha)].definition.defaultValue;
    const Colour background{0.03f, 0.03f, 0.07f};
    for (int py = 0; py < canvas.height(); ++py)
        for (int px = 0; px < canvas.width(); ++px)
        {
            canvas.add(px, py, background, 1.0f);
            for (const auto& s : shapes)
            {
                const float dx = (static_cast<float>(px) + 0.5f - s.centreX * fw) / fh;
                const float dy = (s.centreY * fh - static_cast<float>(py) - 0.5f) / fh;
                const float t = std::atan2(dy, dx);
                const float edge = s.radiusAt(t) - std::hypot(dx, dy);
                const float inside = std::clamp(edge * fh + 0.5f, 0.0f, 1.0f);
                canvas.add(px, py, {0.55f * dim, 0.6f * dim, 0.8f * dim}, inside);
            }
        }

    // The particles: spread over both outlines, each a hot head with a
    // tapering trail behind it, coloured from the palette by its variation
    // as the particle program colours them.
    const Colour palette[] = {defaultColour(SkeinflyParameter::color1), defaultColour(SkeinflyParameter::color2),
                              defaultColour(SkeinflyParameter::color3)};
    const Colour white{1.0f, 1.0f, 1.0f};
    constexpr int particles = 84;
    constexpr int trailSteps = 16;
    for (int i = 0; i < particles; ++i)
    {
        const auto n = static_cast<std::uint32_t>(i);
        // Two in three on the large shape, in turn around it.
        const Shape& s = shapes[i % 3 == 2 ? 1 : 0];
        const float t = twoPi * (static_cast<float>(i / 3) + scatter(n)) / static_cast<float>(particles / 3);
        // Most close on the outline, a few still flying in from further out.
        const float stray = scatter(n + 1000u);
        const float grow = 1.0f + (stray > 0.85f ? 0.9f : 0.12f) * (stray - 0.5f);
        const float v = scatter(n + 2000u);
        const Colour tint =
            v < 0.5f ? mixed(palette[0], palette[1], v * 2.0f) : mixed(palette[1], palette[2], v * 2.0f - 1.0f);
        const float radius = unit * (1.0f + 0.8f * scatter(n + 3000u));
        const float trail = 0.18f + 0.25f * scatter(n + 4000u);
        for (int step = trailSteps; step >= 1; --step)
        {
            const float back = static_cast<float>(step) / static_cast<float>(trailSteps);
            const auto at = point(s, t - trail * back, grow);
            canvas.disc(at[0], at[1], radius * (1.0f - 0.75f * back), tint, 0.3f * (1.0f - back));
        }
        const auto head = point(s, t, grow);
        canvas.disc(head[0], head[1], radius, tint, 1.0f);
        canvas.disc(head[0], head[1], radius * 0.5f, white, 0.45f);
    }
    canvas.write(words);
}
