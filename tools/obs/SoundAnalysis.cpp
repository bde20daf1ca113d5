/*
 * Feeds each OBS audio packet to beat tracking and spectrum analysis and publishes the result.
 * start() sizes every buffer from the analyser's window and the tracker's hop. It must run first:
 * hear() returns at once while analyser is null. hear() mixes the channels into one stream, which
 * fills a ring of the latest window and a hop buffer. Each full hop goes to the tracker, and a
 * beat it reports is stored in the moment's beat ring as an OBS time.
 */
#include "SoundAnalysis.h"

#include <algorithm>

namespace
{
std::uint64_t nanoseconds(double seconds)
{
    // Adding 0.5 rounds to nearest for non-negative seconds: 1.5e-9 s gives 2 ns.
    return static_cast<std::uint64_t>(seconds * 1e9 + 0.5);
}
} // namespace

void SoundAnalysis::start(int sampleRate, std::size_t channelCount, const SoundExchange& exchange)
{
    rate = sampleRate;
    channels = channelCount;
    analyser = std::make_unique<AudioBandAnalyser>(rate);
    tracker = std::make_unique<BeatTracker>(rate);
    recent.assign(static_cast<std::size_t>(analyser->windowSize()), 0.0f);
    window.assign(recent.size(), 0.0f);
    spectrum.assign(AudioBandAnalyser::bands, 0.0f);
    hop.assign(tracker->hopSize(), 0.0f);
    next = 0;
    hopFill = 0;
    started = false;
    moment = {};
    moment.rate = rate;
    // The moment carries the exchange's generation, against which FrameSound checks its beats.
    moment.generation = exchange.generation();
}

void SoundAnalysis::hear(const float* const* planes, std::uint32_t frames, std::uint64_t timestamp, bool muted,
                         SoundExchange& exchange)
{
    if (analyser == nullptr || frames == 0)
        return;
    if (!started)
    {
        // origin is the first packet's timestamp; tracker beat times are added to it.
        origin = timestamp;
        started = true;
    }
    std::size_t present = 0;
    for (std::size_t c = 0; c < channels; ++c)
        present += planes[c] != nullptr;
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        // The channels mixed down, as the analysers take one.
        float sample = 0.0f;
        if (!muted && present > 0)
        {
            for (std::size_t c = 0; c < channels; ++c)
                if (planes[c] != nullptr)
                    sample += planes[c][i];
            // Dividing by present channels, not all of them, keeps a missing plane from lowering
            // the level: 0.4 and a null plane mix to 0.4.
            sample /= static_cast<float>(present);
        }
        recent[next] = sample;
        next = next + 1 == recent.size() ? 0 : next + 1;
        hop[hopFill++] = sample;
        if (hopFill == hop.size())
        {
            hopFill = 0;
            if (tracker->hop(hop.data()))
            {
                // beatCount keeps growing while the index wraps, so once beatsKept beats are
                // stored each new one overwrites the oldest.
                moment.beats[moment.beatCount % SoundExchange::beatsKept] = origin + nanoseconds(tracker->lastBeat());
                ++moment.beatCount;
            }
        }
    }
    // These two copies unroll the ring, oldest sample first, which sits at next; with four slots
    // and next 1, window is recent[1..3] then recent[0].
    std::copy(recent.begin() + static_cast<std::ptrdiff_t>(next), recent.end(), window.begin());
    std::copy(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(next),
              window.begin() + static_cast<std::ptrdiff_t>(recent.size() - next));
    analyser->analyse(window.data(), spectrum);
    std::copy(spectrum.begin(), spectrum.end(), moment.spectrum.begin());
    // The moment is stamped at the packet's end: 480 frames at 48000 Hz add 10 ms.
    moment.time = timestamp + nanoseconds(static_cast<double>(frames) / rate);
    exchange.publish(moment);
}
