/*
 * Turns the latest published sound moment and the tempo setting into one frame's AudioFrame.
 * frame() reads the exchange and judges whether the spectrum is fresh. It takes the tempo either
 * from a fixed bpm and first beat, or from detected beats through detectedBeat(). Either way the
 * BeatClock is set again only when its inputs changed, as recorded in the clock fields. All times
 * are OBS nanoseconds, turned into seconds relative to origin, the first frame's time.
 */
#include "FrameSound.h"

double FrameSound::seconds(std::uint64_t time) const
{
    // The unsigned difference is cast to signed, so a time before origin gives negative seconds
    // rather than a huge positive number.
    return static_cast<double>(static_cast<std::int64_t>(time - origin)) / 1e9;
}

bool FrameSound::detectedBeat(const SoundExchange::Moment& heard, std::uint64_t time, AudioFrame& audio)
{
    const std::uint64_t count = heard.beatCount;
    // Fewer than two beats give no interval, hence no tempo.
    if (count < 2)
        return false;
    const std::uint64_t latest = heard.beats[(count - 1) % SoundExchange::beatsKept];
    // Checking time > latest first keeps the unsigned subtraction from wrapping when a beat is
    // stamped after the frame.
    if (time > latest && time - latest > beatsStaleAfter)
        return false;
    if (clockFixed || heard.generation != clockGeneration || count != clockBeats)
    {
        // The latest beats from one that begins a bar, so that the bars
        // stay where they were as beats come and go.
        std::uint64_t first = count > SoundExchange::beatsKept ? count - SoundExchange::beatsKept : 0;
        // Rounds first up to a multiple of beatsPerBar; with a bar of 4, first 13 becomes 16.
        first = (first + BeatClock::beatsPerBar - 1) / BeatClock::beatsPerBar * BeatClock::beatsPerBar;
        window.clear();
        for (std::uint64_t n = first; n < count; ++n)
            window.push_back(seconds(heard.beats[n % SoundExchange::beatsKept]));
        // On failure the clock fields stay as they were, so the next frame with these beats tries
        // again and audio.beat stays false.
        if (!clock.setBeats(window))
            return false;
        clockFixed = false;
        clockGeneration = heard.generation;
        clockBeats = count;
    }
    audio.beat = true;
    audio.bpm = clock.bpm(seconds(time));
    audio.barPhase = clock.barPhase(seconds(time));
    return true;
}

bool FrameSound::frame(const SoundExchange& exchange, const Tempo& tempo, std::uint64_t time, AudioFrame& audio,
                       int& rate)
{
    // Zero marks origin as unset; the first frame fixes it.
    if (origin == 0)
        origin = time;
    audio.beat = false;
    rate = 0;
    const bool fresh = exchange.read(time, moment) && !(time > moment.time && time - moment.time > staleAfter);
    bool any = false;
    if (fresh)
    {
        audio.spectrum.assign(moment.spectrum.begin(), moment.spectrum.end());
        rate = static_cast<int>(moment.rate);
        hearing = any = true;
    }
    else if (hearing)
    {
        // The sound stopped: the bands fall silent once.
        audio.spectrum.assign(moment.spectrum.size(), 0.0f);
        hearing = false;
        any = true;
    }
    else
        audio.spectrum.clear();

    if (tempo.fixed)
    {
        // firstBeat 0 anchors the bars at the first frame.
        const std::uint64_t first = tempo.firstBeat != 0 ? tempo.firstBeat : origin;
        if (!clockFixed || clockBpm != tempo.bpm || clockFirst != first)
        {
            clock.setTempo(tempo.bpm, seconds(first));
            clockFixed = true;
            clockBpm = tempo.bpm;
            clockFirst = first;
        }
        audio.beat = true;
        audio.bpm = clock.bpm(seconds(time));
        audio.barPhase = clock.barPhase(seconds(time));
    }
    else if (fresh)
        detectedBeat(moment, time, audio);
    // Relaxed is enough: the value is only shown, and no other data depends on it.
    shown.store(audio.beat ? audio.bpm : 0.0f, std::memory_order_relaxed);
    return any || audio.beat;
}
