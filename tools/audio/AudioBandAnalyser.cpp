/*
 * The constructor builds the Hann window, the amplitude scale and each band's bin range and probe
 * points once; analyse() windows the samples, takes FFT magnitudes and keeps each band's largest
 * value, and at() cuts a centred, zero-padded window from a longer buffer for it.
 */
#include "AudioBandAnalyser.h"

#include <algorithm>
#include <cmath>

namespace
{
// About 40 ms: enough for 40 Hz to show, short enough that a drum hit stays
// within a frame or two.
std::size_t windowFor(int sampleRate)
{
    std::size_t size = 256;
    // The smallest power of two from 256 covering 1/24 s: at 44100 Hz that is 1837.5 samples, so
    // 2048.
    while (static_cast<double>(size) < sampleRate / 24.0)
        size *= 2;
    return size;
}
} // namespace

AudioBandAnalyser::AudioBandAnalyser(int sampleRate)
    : rate(sampleRate), top(std::min(highest, 0.45 * sampleRate)), fft(windowFor(sampleRate))
{
    const std::size_t n = fft.size();
    const double pi = std::acos(-1.0);
    hann.resize(n);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        hann[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) / static_cast<double>(n)));
        sum += hann[i];
    }
    // A sine of amplitude A peaks at A * sum / 2 in its bin.
    scale = static_cast<float>(2.0 / sum);
    windowed.resize(n);
    window.resize(n);

    const double binHz = static_cast<double>(rate) / static_cast<double>(n);
    for (int b = 0; b < bands; ++b)
    {
        Band band;
        const double low = edge(b) / binHz;
        const double high = edge(b + 1) / binHz;
        // Bins with centres in [low, high); a band inside one gap between bins, say 1.2 to 1.8,
        // gets first 2 and last 1, so no bins.
        band.first = static_cast<int>(std::ceil(low));
        band.last = static_cast<int>(std::ceil(high)) - 1;
        // Bands under two bins wide get probes at both edges, the quarter points and the middle.
        if (high - low < 2.0)
            for (int p = 0; p < 5; ++p)
                band.probes.push_back(low + (high - low) * p / 4.0);
        layout.push_back(band);
    }
}

double AudioBandAnalyser::edge(int band) const
{
    // edge(0) is lowest and edge(bands) is top; every band spans the same frequency ratio.
    return lowest * std::pow(top / lowest, static_cast<double>(band) / bands);
}

void AudioBandAnalyser::analyse(const float* samples, std::vector<float>& out)
{
    const std::size_t n = fft.size();
    for (std::size_t i = 0; i < n; ++i)
        windowed[i] = samples[i] * hann[i];
    fft.magnitudes(windowed.data(), magnitudes);
    out.resize(bands);
    for (int b = 0; b < bands; ++b)
    {
        const Band& band = layout[static_cast<std::size_t>(b)];
        float value = 0.0f;
        for (int k = band.first; k <= band.last; ++k)
            value = std::max(value, magnitudes[static_cast<std::size_t>(k)]);
        for (const double bin : band.probes)
            value = std::max(value, static_cast<float>(amplitudeAt(bin)));
        out[static_cast<std::size_t>(b)] = value * scale;
    }
}

double AudioBandAnalyser::amplitudeAt(double bin) const
{
    // Goertzel at a fractional bin: after the last sample the two states give the squared
    // magnitude; the max guards rounding below zero.
    const double coefficient = 2.0 * std::cos(2.0 * std::acos(-1.0) * bin / static_cast<double>(fft.size()));
    double previous = 0.0;
    double beforeThat = 0.0;
    for (const float sample : windowed)
    {
        const double next = sample + coefficient * previous - beforeThat;
        beforeThat = previous;
        previous = next;
    }
    return std::sqrt(
        std::max(0.0, previous * previous + beforeThat * beforeThat - coefficient * previous * beforeThat));
}

void AudioBandAnalyser::at(const std::vector<float>& samples, double seconds, std::vector<float>& out)
{
    const auto n = static_cast<long long>(fft.size());
    const long long start = std::llround(seconds * rate) - n / 2;
    const auto count = static_cast<long long>(samples.size());
    for (long long i = 0; i < n; ++i)
    {
        const long long s = start + i;
        window[static_cast<std::size_t>(i)] = s >= 0 && s < count ? samples[static_cast<std::size_t>(s)] : 0.0f;
    }
    analyse(window.data(), out);
}
