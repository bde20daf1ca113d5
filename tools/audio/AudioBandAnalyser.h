// The spectrum a VJ host hands an effect each frame: 64 bands from low to
// high, spaced evenly on a log scale from 40 Hz to 16 kHz (or just below half
// the sample rate, when that is lower), from a Hann-windowed FFT of about
// 40 ms of sound. Each band holds the largest amplitude in it, scaled so that
// a full-scale sine reads about 1 in its band. The low bands are narrower
// than two of the FFT's bins; they read the spectrum between the bins too
// (Goertzel's recurrence at five points across the band), so that a bass
// note lands in its own band. Pure arithmetic on the samples: the same sound
// gives the same bands on every run.
#pragma once

#include "Fft.h"

#include <vector>

class AudioBandAnalyser
{
public:
    static constexpr int bands = 64;
    static constexpr double lowest = 40.0;
    static constexpr double highest = 16000.0;

    explicit AudioBandAnalyser(int sampleRate);

    // Samples the FFT takes at once.
    int windowSize() const { return static_cast<int>(fft.size()); }
    // Band b covers edge(b) to edge(b + 1) Hz, b = 0 .. bands - 1.
    double edge(int band) const;
    // The bands of windowSize() samples at window.
    void analyse(const float* window, std::vector<float>& out);
    // The bands of the window centred on seconds into samples; sound before
    // the start or after the end counts as silence.
    void at(const std::vector<float>& samples, double seconds, std::vector<float>& out);

private:
    struct Band
    {
        int first = 0; // FFT bins whose centres lie in the band: first .. last
        int last = -1;
        std::vector<double> probes; // more frequencies to read, in bins
    };
    // The windowed samples' amplitude at a frequency in bins.
    double amplitudeAt(double bin) const;

    int rate;
    double top;
    Fft fft;
    std::vector<float> hann;
    std::vector<float> windowed;
    std::vector<float> window;
    std::vector<float> magnitudes;
    std::vector<Band> layout;
    float scale = 0.0f;
};
