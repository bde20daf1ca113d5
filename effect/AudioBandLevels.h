// The host's audio spectrum as one instance's particles show it: per band,
// the magnitude (brought to the music's recent loudness by
// SpectrumNormaliser first) times the gain, limited to 0..1, rising at once
// and falling as slowly as the smoothing asks. The gain moves the levels up
// or down from the normalised ones; frames come far more often than a
// spectrum changes its meaning, hence the smoothing. Updated once a frame.
#pragma once

#include <array>
#include <cstddef>

class AudioBandLevels
{
public:
    static constexpr std::size_t bands = 64;

    // "Audio gain" as a factor: 0.01 at 0, 1 at 0.5, 100 at 1, evenly in
    // between on a log scale (magnitudes differ by orders between hosts).
    // Values outside 0..1 are limited; NaN counts as 0.5.
    static float gainFactor(float gain);
    // The share of its last level a falling band keeps each frame for a
    // "Audio smoothing" value: 0 follows each frame, 1 keeps 0.95 (a fall
    // of about a second at 60 frames a second). NaN counts as 0.
    static float keptShare(float smoothing);

    // One frame: the host's magnitudes, band by band (values that are not
    // finite or below 0 count as silence), through gain and smoothing.
    void update(const std::array<float, bands>& magnitudes, float gain, float smoothing);
    // 0..1 per band, lowest first.
    const std::array<float, bands>& levels() const { return level; }

private:
    std::array<float, bands> level{};
};
