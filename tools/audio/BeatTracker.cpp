#include "BeatTracker.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <memory>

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

struct TempoFreer
{
    void operator()(aubio_tempo_t* t) const { del_aubio_tempo(t); }
};
struct VectorFreer
{
    void operator()(fvec_t* v) const { del_fvec(v); }
};
} // namespace

std::vector<double> BeatTracker::beats(const std::vector<float>& samples, int sampleRate)
{
    std::vector<double> times;
    if (sampleRate <= 0)
        return times;
    const uint_t hopSize = hopFor(sampleRate);
    std::unique_ptr<aubio_tempo_t, TempoFreer> tempo(
        new_aubio_tempo("default", 2 * hopSize, hopSize, static_cast<uint_t>(sampleRate)));
    std::unique_ptr<fvec_t, VectorFreer> hop(new_fvec(hopSize));
    std::unique_ptr<fvec_t, VectorFreer> found(new_fvec(1));
    if (!tempo || !hop || !found)
        return times;
    uint_t previous = 0;
    for (std::size_t start = 0; start < samples.size(); start += hopSize)
    {
        const std::size_t count = std::min<std::size_t>(hopSize, samples.size() - start);
        std::fill(hop->data, hop->data + hopSize, 0.0f);
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(start), count, hop->data);
        aubio_tempo_do(tempo.get(), hop.get(), found.get());
        // A beat moves the last beat's position on. aubio's own flag misses a
        // beat that falls on the first sample of a hop or in a hop of digital
        // silence (the gaps of a click track).
        // aubio goes on placing beats at its last tempo through silence or a
        // held tone; its confidence says whether it follows a beat in the
        // sound. Before it locks on, the clock counts back from the first beat.
        const uint_t last = aubio_tempo_get_last(tempo.get());
        if (last != previous && aubio_tempo_get_confidence(tempo.get()) > minimumConfidence)
            times.push_back(static_cast<double>(last) / sampleRate);
        previous = last;
    }
    return times;
}
