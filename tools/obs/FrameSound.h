// What the effect hears with one OBS frame, on the graphics thread: the
// spectrum the audio side published for the frame's time (SoundExchange)
// and the tempo with the bar position (BeatClock), as a VJ host hands them
// (AudioFrame: codes 37 and 38). The tempo is the one found in the sound
// (its latest beats, bars counted from the first beat heard) or a fixed one
// the user gave or tapped.
//
// Sound that stops (no source, a source gone or silent) leaves the swarm
// free: one silent spectrum, then no spectrum and no beat, as a host without
// sound sends neither. A frame never waits for the audio side; it
// allocates only when a new beat was found.
#pragma once

#include "AudioFrame.h"
#include "BeatClock.h"
#include "SoundExchange.h"

#include <atomic>
#include <cstdint>
#include <vector>

class FrameSound
{
public:
    struct Tempo
    {
        bool fixed = false;
        double bpm = 120.0;
        std::uint64_t firstBeat = 0; // OBS's time of a beat (a tap), 0: the first frame
    };

    // Sound older than this is no longer the frame's: the swarm runs free.
    static constexpr std::uint64_t staleAfter = 1000000000;
    // Beats found further back than this no longer set the tempo.
    static constexpr std::uint64_t beatsStaleAfter = 3000000000;

    // The frame at time (OBS's clock): false when the effect gets nothing
    // this frame. rate: the sample rate of the sound heard, 0 without.
    bool frame(const SoundExchange& exchange, const Tempo& tempo, std::uint64_t time, AudioFrame& audio, int& rate);

    // The tempo handed to the effect with the latest frame, 0 when none:
    // what the properties show (any thread).
    float shownBpm() const { return shown.load(std::memory_order_relaxed); }

private:
    double seconds(std::uint64_t time) const;
    bool detectedBeat(const SoundExchange::Moment& moment, std::uint64_t time, AudioFrame& audio);

    std::uint64_t origin = 0;
    bool hearing = false;
    SoundExchange::Moment moment;
    BeatClock clock;
    std::uint64_t clockGeneration = 0;
    std::uint64_t clockBeats = 0;
    bool clockFixed = false;
    double clockBpm = 0.0;
    std::uint64_t clockFirst = 0;
    std::vector<double> window;
    std::atomic<float> shown{0.0f};
};
