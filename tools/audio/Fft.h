// A radix-2 fast Fourier transform of real samples, of one power-of-two size
// fixed at construction: tables made once, no allocation per call, the same
// arithmetic in the same order on every run.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

class Fft
{
public:
    // size: a power of two, 2 or more.
    explicit Fft(std::size_t size);

    std::size_t size() const { return n; }
    // |X[k]| for k = 0 .. size/2 of the size samples at input.
    void magnitudes(const float* input, std::vector<float>& out);

private:
    std::size_t n;
    std::vector<std::size_t> reversed;
    std::vector<std::complex<double>> twiddles;
    std::vector<std::complex<double>> work;
};
