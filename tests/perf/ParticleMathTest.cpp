// The particle step's replacements for the C library's functions, held to
// the library's results over wide ranges, and the four-lane forms to the
// scalar ones bit for bit.
#include "ParticleMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// Floats in order as integers, so that the distance between two is the
// number of floats between them; +0 and -0 are the same place.
std::int64_t ordered(float v)
{
    // The sign bit is cleared and the magnitude negated for negative floats, so they count down
    // from zero in order and -0 (bits 0x80000000) lands on 0 with +0; the smallest positive and
    // negative denormals come out at 1 and -1, two apart.
    std::int32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits < 0 ? -static_cast<std::int64_t>(bits & 0x7fffffff) : bits;
}

std::int64_t ulps(float a, float b)
{
    // The difference is taken in 64 bits, so two values near opposite ends of the 32-bit range
    // cannot overflow.
    return std::llabs(ordered(a) - ordered(b));
}

// Dense near zero, then every magnitude up to the limit, both signs.
std::vector<float> angles(float limit)
{
    // About 1.7 times wider on each pass, from 1e-6 up to limit, with 4000 uniform draws per
    // width, so small magnitudes get as many samples as large ones.
    std::vector<float> values;
    // A fixed seed gives every run the same angles.
    std::mt19937 generator(5);
    for (float scale = 1e-6f; scale <= limit; scale *= 1.7f)
    {
        std::uniform_real_distribution<float> within(-scale, scale);
        for (int i = 0; i < 4000; ++i)
            values.push_back(within(generator));
    }
    // Exact values as well: both zeros, floats nearest multiples of pi/4, large arguments, and one
    // near the largest float.
    for (float v : {0.0f, -0.0f, 0.78539819f, 1.5707964f, 3.1415927f, 4.712389f, 6.2831855f, 9999.9f, 12345.67f, 1.0e5f,
                    3.0e7f, 1.0e8f, 2.0e8f, 3.0e38f})
    {
        values.push_back(v);
        values.push_back(-v);
    }
    return values;
}
} // namespace

TEST(ParticleMathTest, SineAndCosineStayWithinOneUlpOfTheLibrary)
{
    std::int64_t worstSine = 0;
    std::int64_t worstCosine = 0;
    for (float x : angles(1.0e6f))
    {
        float s, c;
        particlemath::sinCos(x, s, c);
        worstSine = std::max(worstSine, ulps(s, std::sin(x)));
        worstCosine = std::max(worstCosine, ulps(c, std::cos(x)));
    }
    EXPECT_LE(worstSine, 1);
    EXPECT_LE(worstCosine, 1);
}

TEST(ParticleMathTest, ArctangentStaysWithinAFewUlpsOfTheLibrary)
{
    struct Case
    {
        std::string name;
        float magnitudeLow;
        float magnitudeHigh;
    };
    // Unit headings as the step gives them, then any size.
    const Case cases[] = {{"unit vectors", 1.0f, 1.0f}, {"small", 1e-6f, 1e-2f}, {"large", 1.0f, 1e6f}};
    std::mt19937 generator(9);
    for (const auto& c : cases)
    {
        // Just inside plus and minus pi, so the expected angle stays in atan2's range.
        std::uniform_real_distribution<float> angle(-3.1415926f, 3.1415926f);
        std::uniform_real_distribution<float> magnitude(c.magnitudeLow, c.magnitudeHigh);
        std::int64_t worst = 0;
        for (int i = 0; i < 400000; ++i)
        {
            const float a = angle(generator);
            const float m = magnitude(generator);
            // Both coordinates carry the same magnitude, so the angle stays the same while the
            // sizes of x and y vary over the case's range.
            const float y = std::sin(a) * m;
            const float x = std::cos(a) * m;
            worst = std::max(worst, ulps(particlemath::atan2(y, x), std::atan2(y, x)));
        }
        // The axes and diagonals exactly.
        for (float y : {-1.0f, -0.0f, 0.0f, 1.0f})
            for (float x : {-1.0f, 0.0f, 1.0f})
                if (x != 0.0f || y != 0.0f)
                {
                    // The library gives plus or minus pi on the negative x axis by the sign of y's
                    // zero, and ordered puts those far apart, so the sign has to match exactly.
                    worst = std::max(worst, ulps(particlemath::atan2(y, x), std::atan2(y, x)));
                }
        EXPECT_LE(worst, 3) << c.name;
    }
}

TEST(ParticleMathTest, FractionalPartIsFmodByOne)
{
    // Above 8388608 (2^23) every float is a whole number, so the result is 0; negative inputs keep
    // their sign as fmod does, for example -7.75 gives -0.75.
    for (float x : {0.0f, 0.25f, 0.999999f, 1.0f, 1.5f, 12345.678f, 8388607.5f, 8388608.0f, 3.0e9f, -0.25f, -1.0f,
                    -7.75f, -8388607.5f, -3.0e38f, 1e-30f})
        EXPECT_EQ(particlemath::fractionalPart(x), std::fmod(x, 1.0f)) << x;
    // fmod of an infinity or NaN is NaN, and NaN fails EXPECT_EQ, so it is checked apart.
    for (float x : {INFINITY, -INFINITY, NAN})
        EXPECT_TRUE(std::isnan(particlemath::fractionalPart(x))) << x;
}

#if defined(__SSE2__)
TEST(ParticleMathTest, FourLaneFormsGiveTheScalarResultsBitForBit)
{
    const auto values = angles(1.0e9f);
    // A trailing group of fewer than four values is left out.
    for (std::size_t i = 0; i + 4 <= values.size(); i += 4)
    {
        // _mm_store_ps needs 16-byte alignment.
        alignas(16) float s4[4], c4[4], a4[4], h4[4];
        const __m128 x = _mm_loadu_ps(&values[i]);
        // Lane k of y takes x's lane (k + 1) % 4, the same value ys picks below.
        const __m128 y = _mm_shuffle_ps(x, x, _MM_SHUFFLE(0, 3, 2, 1));
        __m128 s, c;
        particlemath::sinCos(x, s, c);
        _mm_store_ps(s4, s);
        _mm_store_ps(c4, c);
        _mm_store_ps(a4, particlemath::atan2(y, x));
        _mm_store_ps(h4, particlemath::headingAngle(x, y));
        for (std::size_t lane = 0; lane < 4; ++lane)
        {
            const float xs = values[i + lane];
            const float ys = values[i + (lane + 1) % 4];
            float ss, cs;
            particlemath::sinCos(xs, ss, cs);
            // Comparing ordered values matches NaNs bit for bit where == would fail, while +0 and
            // -0 still count as one.
            ASSERT_EQ(ordered(s4[lane]), ordered(ss)) << "sin " << xs;
            ASSERT_EQ(ordered(c4[lane]), ordered(cs)) << "cos " << xs;
            // atan2 is compared only off the origin; headingAngle is compared for every lane, the
            // origin included.
            if (xs != 0.0f || ys != 0.0f)
            {
                ASSERT_EQ(ordered(a4[lane]), ordered(particlemath::atan2(ys, xs))) << ys << ", " << xs;
            }
            ASSERT_EQ(ordered(h4[lane]), ordered(particlemath::headingAngle(xs, ys))) << xs << ", " << ys;
        }
    }
}
#endif
