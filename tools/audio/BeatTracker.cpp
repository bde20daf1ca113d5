#include "BeatTracker.h"

#include <aubio/aubio.h>

#include <algorithm>

namespace
{
// aubio's own defaults for beat tracking at 44.1 kHz are a 1024-sample
// onset window every 512 samples; the same durations at other rates (a hop
// of about 12 ms, a power of two).
uint_t hopFor(int sampleRate)
{
    uint_t hop = 64;
    while (hop * 2 * 86 <= static_cast<uint_t>(sampleRate) * 3 / 2)
        hop *= 2;
    return hop;
}

// aubio's confidence stays 0 on a sound with no beat and rises well above
// this once it has locked on to one (about 0.5 to 4 on click tracks and drum
// patterns).
constexpr smpl_t minimumConfidence = 0.1f;
} // namespace

struct BeatTracker::Aubio
{
    aubio_tempo_t* tempo = nullptr;
    fvec_t* input = nullptr;
    fvec_t* found = nullptr;

    ~Aubio()
    {
        if (tempo != nullptr)
            del_aubio_tempo(tempo);
        if (input != nullptr)
            del_fvec(input);
        if (found != nullptr)
            del_fvec(found);
    }
};

BeatTracker::BeatTracker(int sampleRate) : rate(sampleRate), size(hopFor(sampleRate)), aubio(std::make_unique<Aubio>())
{
    const auto hop = static_cast<uint_t>(size);
    aubio->tempo = new_aubio_tempo("default", 2 * hop, hop, static_cast<uint_t>(sampleRate));
    aubio->input = new_fvec(hop);
    aubio->found = new_fvec(1);
}

BeatTracker::~BeatTracker() = default;

bool BeatTracker::hop(const float* samples)
{
    if (aubio->tempo == nullptr || aubio->input == nullptr || aubio->found == nullptr)
        return false;
    std::copy_n(samples, size, aubio->input->data);
    aubio_tempo_do(aubio->tempo, aubio->input, aubio->found);
    // A beat moves the last beat's position on. aubio's own flag misses a
    // beat that falls on the first sample of a hop or in a hop of digital
    // silence (the gaps of a click track).
    // aubio goes on placing beats at its last tempo through silence or a
    // held tone; its confidence says whether it follows a beat in the
    // sound. Before it locks on, the clock counts back from the first beat.
    const uint_t last = aubio_tempo_get_last(aubio->tempo);
    const bool beat = last != previous && aubio_tempo_get_confidence(aubio->tempo) > minimumConfidence;
    if (beat)
        beatAt = static_cast<double>(last) / rate;
    previous = last;
    return beat;
}

std::vector<double> BeatTracker::beats(const std::vector<float>& samples, int sampleRate)
{
    std::vector<double> times;
    if (sampleRate <= 0)
        return times;
    BeatTracker tracker(sampleRate);
    const std::size_t hopSize = tracker.hopSize();
    std::vector<float> hop(hopSize);
    for (std::size_t start = 0; start < samples.size(); start += hopSize)
    {
        // The last hop is padded with silence.
        const std::size_t count = std::min<std::size_t>(hopSize, samples.size() - start);
        std::fill(hop.begin(), hop.end(), 0.0f);
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(start), count, hop.begin());
        if (tracker.hop(hop.data()))
            times.push_back(tracker.lastBeat());
    }
    return times;
}
