// The automatic gain in front of the band levels: the host's magnitudes
// scaled so that the music's recent loudness reads the same whatever the
// recording level or the host's scale. The loudness is the root mean square
// of the bands, averaged (as power) over about the last two seconds, so a
// beat's swell shows while the level of a song does not. A sudden jump far
// above it (a song starting loud after a quiet intro) is caught up with
// within a few frames instead, so that every band does not sit at the top
// for seconds. A frame far below the loudness followed (a pause, silence)
// leaves it as it is, and nothing heard yet leaves the magnitudes at 0, so
// an instance without sound draws as it did. Counted in frames, as the
// smoothing of the levels is.
#pragma once

#include <array>
#include <cstddef>

class SpectrumNormaliser
{
public:
    static constexpr std::size_t bands = 64;
    // The level the recent loudness is brought to, before "Audio gain".
    static constexpr float target = 0.5f;
    // The share of the gap to a frame's power closed each frame: about two
    // seconds at 60 frames a second.
    static constexpr float follow = 1.0f / 120.0f;
    // A frame this many times the power followed is a new, louder passage,
    // followed at this faster share.
    static constexpr float jump = 20.0f;
    static constexpr float catchUp = 1.0f / 10.0f;
    // A frame this far below the power followed counts as a pause.
    static constexpr float pauseShare = 1e-6f;
    // Loudness below this is no sound at all (rounding, a host's noise floor).
    static constexpr float silence = 1e-7f;
    // A level this far above a full-scale sine (1, +60 dB) is no sound but a
    // broken value, and counts as 0: one 1e38 from a host would otherwise set
    // a loudness that every later passage counts as a pause, and the swarm
    // would stay dark.
    static constexpr float loudest = 1000.0f;

    // One frame: the magnitudes (values that are not finite or below 0 count
    // as silence) scaled in place after the loudness has followed them.
    void normalise(std::array<float, bands>& magnitudes);
    // The loudness followed so far (a root mean square); 0 before anything
    // was heard.
    float loudness() const;

private:
    double power = 0.0;
};
