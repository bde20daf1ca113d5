/*
 * Converts a colour group's member values to and from OBS's swatch integer, with red in the low
 * byte and alpha in bits 24 to 31. encode and decode take the colour through DrawnColour and
 * spread alpha linearly over its parameter's range. toSpread and fromSpread are the earlier
 * mapping. There each of hue, saturation and value is normalised to 0..1 within its range and
 * converted with the HSV helpers here.
 */
#include "PickerColour.h"

#include "DrawnColour.h"

#include <algorithm>
#include <cmath>

namespace
{
float toUnit(const LoadedModule::Parameter& p, float value)
{
    const float span = p.maximum - p.minimum;
    // A zero span gives 0 instead of dividing by zero, and values outside the range clamp; for a
    // range 0..360, 90 gives 0.25.
    return span != 0.0f ? std::clamp((value - p.minimum) / span, 0.0f, 1.0f) : 0.0f;
}

float fromUnit(const LoadedModule::Parameter& p, float unit)
{
    return p.minimum + unit * (p.maximum - p.minimum);
}

int byte(float unit)
{
    // The value is rounded to nearest, not truncated: 0.5 gives 127.5, which becomes 128.
    return static_cast<int>(std::lround(std::clamp(unit, 0.0f, 1.0f) * 255.0f));
}

float channel(std::int64_t colour, int shift)
{
    // Extracts one byte as 0..1: for 0x80FF0000, shift 16 gives 255, so 1.0, and shift 24 gives
    // 128/255, about 0.502.
    return static_cast<float>((colour >> shift) & 0xff) / 255.0f;
}

// Hue, saturation and value in 0..1 to red, green and blue in 0..1, and
// back: how the earlier pickers read.
std::array<float, 3> rgbOf(float h, float s, float v)
{
    // A hue of 1 wraps to 0, so the top of the hue range stays red instead of landing in a seventh
    // sector.
    const float sector = (h >= 1.0f ? 0.0f : h) * 6.0f;
    const int k = static_cast<int>(std::floor(sector)) % 6;
    const float f = sector - std::floor(sector);
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    // For h 0.5, s 1, v 1: sector 3, f 0, p 0, q 1, so case 3 gives (0, 1, 1).
    switch (k)
    {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

std::array<float, 3> hsvOf(float r, float g, float b)
{
    const float high = std::max({r, g, b}), low = std::min({r, g, b}), d = high - low;
    float h = 0.0f;
    // A grey (d 0) has no hue, so h stays 0.
    if (d > 0.0f)
    {
        if (high == r)
            h = (g - b) / d;
        else if (high == g)
            h = 2.0f + (b - r) / d;
        else
            h = 4.0f + (r - g) / d;
        h /= 6.0f;
        if (h < 0.0f)
            h += 1.0f;
    }
    // For (0, 1, 1): high 1, low 0, d 1, green is highest, so h = (2 + 1)/6 = 0.5, s 1, v 1, the
    // reverse of rgbOf's example.
    return {h, high > 0.0f ? d / high : 0.0f, high};
}
} // namespace

std::int64_t PickerColour::encode(const std::vector<LoadedModule::Parameter>& parameters, std::size_t first,
                                  std::size_t length, const std::array<float, 4>& values)
{
    // The first three values go to DrawnColour in their own ranges, not normalised.
    const auto rgb = DrawnColour::drawn({values[0], values[1], values[2]});
    // A group without an alpha member encodes fully opaque.
    const int alpha = length == 4 ? byte(toUnit(parameters[first + 3], values[3])) : 255;
    return static_cast<std::int64_t>(byte(rgb[0])) | static_cast<std::int64_t>(byte(rgb[1])) << 8 |
           static_cast<std::int64_t>(byte(rgb[2])) << 16 | static_cast<std::int64_t>(alpha) << 24;
}

std::array<float, 4> PickerColour::decode(const std::vector<LoadedModule::Parameter>& parameters, std::size_t first,
                                          std::size_t length, std::int64_t colour, const std::array<float, 4>& current)
{
    // current lets DrawnColour keep members that the picked colour does not decide.
    const auto members = DrawnColour::members({channel(colour, 0), channel(colour, 8), channel(colour, 16)},
                                              {current[0], current[1], current[2]});
    std::array<float, 4> values{};
    for (std::size_t k = 0; k < 3; ++k)
    {
        const auto& p = parameters[first + k];
        // The bounds are ordered first because std::clamp needs low not above high, even for a
        // range whose maximum is below its minimum.
        values[k] = std::clamp(members[k], std::min(p.minimum, p.maximum), std::max(p.minimum, p.maximum));
    }
    // For a group of three the alpha slot is 1.0, which encode ignores for that length.
    values[3] = length == 4 ? fromUnit(parameters[first + 3], channel(colour, 24)) : 1.0f;
    return values;
}

std::int64_t PickerColour::toSpread(const std::vector<LoadedModule::Parameter>& parameters, std::size_t first,
                                    std::size_t length, const std::array<float, 4>& values)
{
    const auto rgb = rgbOf(toUnit(parameters[first], values[0]), toUnit(parameters[first + 1], values[1]),
                           toUnit(parameters[first + 2], values[2]));
    const int alpha = length == 4 ? byte(toUnit(parameters[first + 3], values[3])) : 255;
    return static_cast<std::int64_t>(byte(rgb[0])) | static_cast<std::int64_t>(byte(rgb[1])) << 8 |
           static_cast<std::int64_t>(byte(rgb[2])) << 16 | static_cast<std::int64_t>(alpha) << 24;
}

std::array<float, 4> PickerColour::fromSpread(const std::vector<LoadedModule::Parameter>& parameters, std::size_t first,
                                              std::size_t length, std::int64_t colour)
{
    const auto hsv = hsvOf(channel(colour, 0), channel(colour, 8), channel(colour, 16));
    std::array<float, 4> values{};
    // No clamp is needed: hsvOf returns 0..1 components, so fromUnit lands inside each range.
    for (std::size_t k = 0; k < 3; ++k)
        values[k] = fromUnit(parameters[first + k], hsv[k]);
    values[3] = length == 4 ? fromUnit(parameters[first + 3], channel(colour, 24)) : 1.0f;
    return values;
}
