// The beats of a piece of music, found by aubio's beat tracker: the times in
// seconds at which a listener would tap, in order. A render runs it once
// over the whole sound (beats); a live host feeds it the sound as it comes,
// a hop at a time, and gets each beat as it is found. The same samples give
// the same beats either way.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class BeatTracker
{
public:
    // Empty when the sound has no beat aubio can follow (silence, a tone).
    static std::vector<double> beats(const std::vector<float>& samples, int sampleRate);

    // sampleRate above 0.
    explicit BeatTracker(int sampleRate);
    ~BeatTracker();
    BeatTracker(const BeatTracker&) = delete;
    BeatTracker& operator=(const BeatTracker&) = delete;

    // Samples hop() takes at once (about 12 ms).
    std::size_t hopSize() const { return size; }
    // The next hopSize() samples; true when a beat was found in them, at
    // lastBeat() seconds since the first sample fed. Allocates nothing.
    bool hop(const float* samples);
    double lastBeat() const { return beatAt; }

private:
    // aubio's tracker and its vectors, kept out of the header.
    struct Aubio;

    int rate;
    std::size_t size;
    std::unique_ptr<Aubio> aubio;
    unsigned previous = 0;
    double beatAt = 0.0;
};
