// The beats of a piece of music, found by aubio's beat tracker: the times in
// seconds at which a listener would tap, in order. Run once over the whole
// sound before a render; the same samples give the same beats.
#pragma once

#include <vector>

class BeatTracker
{
public:
    // Empty when the sound has no beat aubio can follow (silence, a tone).
    static std::vector<double> beats(const std::vector<float>& samples, int sampleRate);
};
