/*
 * Makes the bit-reversal table and n/2 twiddle factors once; magnitudes() scatters the input into
 * work in bit-reversed order, runs in-place butterflies over spans 2, 4, ... n, and takes the
 * magnitudes of bins 0 to n/2.
 */
#include "Fft.h"

#include <cmath>

Fft::Fft(std::size_t size) : n(size), reversed(size), twiddles(size / 2), work(size)
{
    int bits = 0;
    while ((std::size_t{1} << bits) < n)
        ++bits;
    for (std::size_t i = 0; i < n; ++i)
    {
        std::size_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1u) << (bits - 1 - b);
        reversed[i] = r;
    }
    const double pi = std::acos(-1.0);
    for (std::size_t k = 0; k < n / 2; ++k)
        twiddles[k] = std::polar(1.0, -2.0 * pi * static_cast<double>(k) / static_cast<double>(n));
}

void Fft::magnitudes(const float* input, std::vector<float>& out)
{
    for (std::size_t i = 0; i < n; ++i)
        work[reversed[i]] = input[i];
    for (std::size_t span = 2; span <= n; span *= 2)
    {
        const std::size_t half = span / 2;
        const std::size_t stride = n / span;
        for (std::size_t start = 0; start < n; start += span)
            for (std::size_t k = 0; k < half; ++k)
            {
                // A stage of width span uses every (n/span)-th twiddle, so one table of
                // e^(-2πik/n) serves all stages.
                const std::complex<double> odd = twiddles[k * stride] * work[start + k + half];
                work[start + k + half] = work[start + k] - odd;
                work[start + k] += odd;
            }
    }
    out.resize(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k)
        out[k] = static_cast<float>(std::abs(work[k]));
}
