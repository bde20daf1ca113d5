// The elementary functions of the particle step in forms that are cheap and
// vectorise: sine and cosine with the argument reduced in double precision,
// a bounded-error arctangent, and the fractional part. Each has a scalar and
// a four-lane SSE2 form that do the same operations in the same order, so a
// particle moves the same whichever form steps it. All stay within a few
// units in the last place of the C library's results.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace particlemath
{
// Above this the reduction below loses exactness (k * halfPiHigh needs k
// below 2^28); such angles go to the C library.
constexpr float reductionLimit = 1.0e8f;

// x - trunc(x): fmod(x, 1) for every float, NaN for NaN and infinities.
// Below 2^23 the conversion to int truncates; above, every float is whole.
inline float fractionalPart(float x)
{
    if (std::fabs(x) < 8388608.0f)
        return x - static_cast<float>(static_cast<std::int32_t>(x));
    return x - x;
}

namespace detail
{
// 2/pi; pi/2 as its leading 25 bits and the rest, so that k * halfPiHigh is
// exact for every k below 2^28 and the reduced angle is good to about 2^-60.
constexpr double twoOverPi = 6.36619772367581382433e-01;
constexpr double halfPiHigh = 1.57079631090164184570e+00;
constexpr double halfPiLow = 1.58932547735281966916e-08;
// Adding and subtracting 1.5 * 2^52 rounds to the nearest integer and leaves
// that integer in the low bits of the sum.
constexpr double roundingShift = 6755399441055744.0;

// Minimax polynomials on [-pi/4, pi/4] in z = r^2 with errors near 2^-58,
// so that the float nearest the result is almost always the float nearest
// the true value, as the C library's correctly rounded sinf and cosf give:
// particles then move as they would with those, bit for bit but rarely.
constexpr double s1 = -1.66666666666666324348e-01;
constexpr double s2 = 8.33333333332248946124e-03;
constexpr double s3 = -1.98412698298579493134e-04;
constexpr double s4 = 2.75573137070700676789e-06;
constexpr double s5 = -2.50507602534068634195e-08;
constexpr double s6 = 1.58969099521155010221e-10;
constexpr double c1 = 4.16666666666666019037e-02;
constexpr double c2 = -1.38888888888741095749e-03;
constexpr double c3 = 2.48015872894767294178e-05;
constexpr double c4 = -2.75573143513906633035e-07;
constexpr double c5 = 2.08757232129817482790e-09;
constexpr double c6 = -1.13596475577881948265e-11;

// atan on [-tan(pi/8), tan(pi/8)] (odd, in z = x^2), after reducing the
// ratio with atan(q) = pi/4 + atan((q - 1) / (q + 1)).
constexpr float a0 = 8.05374449538e-2f;
constexpr float a1 = -1.38776856032e-1f;
constexpr float a2 = 1.99777106478e-1f;
constexpr float a3 = -3.33329491539e-1f;
constexpr float tanPi8 = 0.4142135623730950f;
// pi/4, pi/2 and pi as the nearest float and what that misses.
constexpr float pio4High = 0.785398185253143310546875f;
constexpr float pio4Low = -2.18556950009312141e-8f;
constexpr float pio2High = 1.57079637050628662109375f;
constexpr float pio2Low = -4.37113900018624283e-8f;
constexpr float piHigh = 3.1415927410125732421875f;
constexpr float piLow = -8.74227800037248566e-8f;

inline double sinKernel(double r, double z)
{
    return r + (r * z) * (s1 + z * (s2 + z * (s3 + z * (s4 + z * (s5 + z * s6)))));
}

inline double cosKernel(double z)
{
    return (1.0 - 0.5 * z) + (z * z) * (c1 + z * (c2 + z * (c3 + z * (c4 + z * (c5 + z * c6)))));
}
} // namespace detail

// sin(x) and cos(x) of a float.
inline void sinCos(float x, float& sine, float& cosine)
{
    using namespace detail;
    if (!(std::fabs(x) <= reductionLimit))
    {
        sine = std::sin(x);
        cosine = std::cos(x);
        return;
    }
    const double xd = x;
    const double shifted = xd * twoOverPi + roundingShift;
    const double k = shifted - roundingShift;
    std::uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const auto quadrant = static_cast<unsigned>(bits) & 3u;
    const double r = (xd - k * halfPiHigh) - k * halfPiLow;
    const double z = r * r;
    const double s = sinKernel(r, z);
    const double c = cosKernel(z);
    const double sr = (quadrant & 1u) != 0 ? c : s;
    const double cr = (quadrant & 1u) != 0 ? s : c;
    sine = static_cast<float>((quadrant & 2u) != 0 ? -sr : sr);
    cosine = static_cast<float>(((quadrant + 1u) & 2u) != 0 ? -cr : cr);
}

// atan2(y, x) for a finite vector other than (0, 0).
inline float atan2(float y, float x)
{
    using namespace detail;
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    const bool swap = ay > ax;
    const float q = swap ? ax / ay : ay / ax;
    const bool big = q > tanPi8;
    const float v = big ? (q - 1.0f) / (q + 1.0f) : q;
    const float z = v * v;
    const float p = (((a0 * z + a1) * z + a2) * z + a3) * z * v + v;
    float t = big ? pio4High + (p + pio4Low) : p;
    if (swap)
        t = (pio2High - t) + pio2Low;
    if (x < 0.0f)
        t = (piHigh - t) + piLow;
    return std::copysign(t, y);
}

// The angle of a heading; 0 for a zero or broken heading, which has none.
inline float headingAngle(float hx, float hy)
{
    const float h = std::sqrt(hx * hx + hy * hy);
    if (!(h > 0.0f && h < INFINITY))
        return 0.0f;
    const float inverse = 1.0f / h;
    return atan2(hy * inverse, hx * inverse);
}

#if defined(__SSE2__)
namespace detail
{
inline __m128 select(__m128 mask, __m128 yes, __m128 no)
{
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

inline __m128d select(__m128d mask, __m128d yes, __m128d no)
{
    return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
}

inline __m128 absolute(__m128 v)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

// Two lanes of sinCos in double.
inline void sinCos2(__m128d x, __m128d& sine, __m128d& cosine)
{
    const __m128d shift = _mm_set1_pd(roundingShift);
    const __m128d shifted = _mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(twoOverPi)), shift);
    const __m128d k = _mm_sub_pd(shifted, shift);
    const __m128d r =
        _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(k, _mm_set1_pd(halfPiHigh))), _mm_mul_pd(k, _mm_set1_pd(halfPiLow)));
    const __m128d z = _mm_mul_pd(r, r);
    const auto term = [&](double c, __m128d rest) { return _mm_add_pd(_mm_set1_pd(c), _mm_mul_pd(z, rest)); };
    const __m128d sinePoly = term(s1, term(s2, term(s3, term(s4, term(s5, _mm_set1_pd(s6))))));
    const __m128d s = _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(r, z), sinePoly));
    const __m128d cosinePoly = term(c1, term(c2, term(c3, term(c4, term(c5, _mm_set1_pd(c6))))));
    const __m128d c = _mm_add_pd(_mm_sub_pd(_mm_set1_pd(1.0), _mm_mul_pd(_mm_set1_pd(0.5), z)),
                                 _mm_mul_pd(_mm_mul_pd(z, z), cosinePoly));

    // The quadrant sits in the low bits of each lane's low 32-bit word.
    const __m128i quadrant = _mm_castpd_si128(shifted);
    const __m128i one = _mm_set_epi32(0, 1, 0, 1);
    const __m128i odd32 = _mm_cmpeq_epi32(_mm_and_si128(quadrant, one), one);
    const __m128d odd = _mm_castsi128_pd(_mm_shuffle_epi32(odd32, _MM_SHUFFLE(2, 2, 0, 0)));
    const __m128i two = _mm_set_epi32(0, 2, 0, 2);
    const __m128d sineSign = _mm_castsi128_pd(_mm_slli_epi64(_mm_and_si128(quadrant, two), 62));
    const __m128d cosineSign = _mm_castsi128_pd(_mm_slli_epi64(_mm_and_si128(_mm_add_epi32(quadrant, one), two), 62));
    sine = _mm_xor_pd(select(odd, c, s), sineSign);
    cosine = _mm_xor_pd(select(odd, s, c), cosineSign);
}
} // namespace detail

// Four lanes of sinCos.
inline void sinCos(__m128 x, __m128& sine, __m128& cosine)
{
    using namespace detail;
    const __m128 inRange = _mm_cmple_ps(absolute(x), _mm_set1_ps(reductionLimit));
    __m128d sineLow, cosineLow, sineHigh, cosineHigh;
    sinCos2(_mm_cvtps_pd(x), sineLow, cosineLow);
    sinCos2(_mm_cvtps_pd(_mm_movehl_ps(x, x)), sineHigh, cosineHigh);
    sine = _mm_movelh_ps(_mm_cvtpd_ps(sineLow), _mm_cvtpd_ps(sineHigh));
    cosine = _mm_movelh_ps(_mm_cvtpd_ps(cosineLow), _mm_cvtpd_ps(cosineHigh));
    if (_mm_movemask_ps(inRange) != 0xF)
    {
        alignas(16) float lanes[4], s[4], c[4];
        _mm_store_ps(lanes, x);
        _mm_store_ps(s, sine);
        _mm_store_ps(c, cosine);
        for (int i = 0; i < 4; ++i)
            if (!(std::fabs(lanes[i]) <= reductionLimit))
                sinCos(lanes[i], s[i], c[i]);
        sine = _mm_load_ps(s);
        cosine = _mm_load_ps(c);
    }
}

// Four lanes of atan2.
inline __m128 atan2(__m128 y, __m128 x)
{
    using namespace detail;
    const __m128 zero = _mm_setzero_ps();
    const __m128 ax = absolute(x);
    const __m128 ay = absolute(y);
    const __m128 swap = _mm_cmpgt_ps(ay, ax);
    const __m128 q = _mm_div_ps(select(swap, ax, ay), select(swap, ay, ax));
    const __m128 big = _mm_cmpgt_ps(q, _mm_set1_ps(tanPi8));
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 v = select(big, _mm_div_ps(_mm_sub_ps(q, one), _mm_add_ps(q, one)), q);
    const __m128 z = _mm_mul_ps(v, v);
    __m128 p = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(a0), z), _mm_set1_ps(a1));
    p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(a2));
    p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(a3));
    p = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(p, z), v), v);
    __m128 t = select(big, _mm_add_ps(_mm_set1_ps(pio4High), _mm_add_ps(p, _mm_set1_ps(pio4Low))), p);
    t = select(swap, _mm_add_ps(_mm_sub_ps(_mm_set1_ps(pio2High), t), _mm_set1_ps(pio2Low)), t);
    t = select(_mm_cmplt_ps(x, zero), _mm_add_ps(_mm_sub_ps(_mm_set1_ps(piHigh), t), _mm_set1_ps(piLow)), t);
    return _mm_or_ps(t, _mm_and_ps(y, _mm_set1_ps(-0.0f)));
}

// Four lanes of headingAngle.
inline __m128 headingAngle(__m128 hx, __m128 hy)
{
    const __m128 h = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(hx, hx), _mm_mul_ps(hy, hy)));
    const __m128 valid = _mm_and_ps(_mm_cmpgt_ps(h, _mm_setzero_ps()), _mm_cmplt_ps(h, _mm_set1_ps(INFINITY)));
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), h);
    return _mm_and_ps(valid, atan2(_mm_mul_ps(hy, inverse), _mm_mul_ps(hx, inverse)));
}
#endif
} // namespace particlemath
