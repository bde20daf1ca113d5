// The automatic gain in front of the band levels: the host's magnitudes
// scaled so that the music's recent loudness reads the same whatever the
// recording level or the host's scale. The loudness is the root mean square
// of a frame's bands, followed slowly: up within about half a second (a
// loud passage soon stops saturating every band), down over some ten
// seconds (a quiet passage stays quieter for a while, as it sounds). A
// frame far below the loudness followed (a pause, silence) leaves it as it
// is, and nothing heard yet leaves the magnitudes at 0, so an instance
// without sound draws as it did. Counted in frames, as the smoothing of
// the levels is.
#pragma once

#include <array>
#include <cstddef>

class SpectrumNormaliser
{
public:
    static constexpr std::size_t bands = 64;
    // The level the recent loudness is brought to, before "Audio gain":
    // loud bands of music reach the top of the range, quiet ones stay low.
    static constexpr float target = 0.5f;
    // The share of the gap to a frame's loudness closed each frame, rising
    // and falling (about 0.5 s and 10 s at 60 frames a second).
    static constexpr float rise = 1.0f / 30.0f;
    static constexpr float fall = 1.0f / 600.0f;
    // A frame this far below the loudness followed counts as a pause.
    static constexpr float pauseShare = 1e-3f;
    // Loudness below this is no sound at all (rounding, a host's noise floor).
    static constexpr float silence = 1e-7f;

    // One frame: the magnitudes (values that are not finite or below 0 count
    // as silence) scaled in place after the loudness has followed them.
    void normalise(std::array<float, bands>& magnitudes);
    // The loudness followed so far; 0 before anything was heard.
    float loudness() const { return followed; }

private:
    float followed = 0.0f;
};
