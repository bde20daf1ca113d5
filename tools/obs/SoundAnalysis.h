// What the filter makes of the sound on OBS's audio side, packet by packet:
// the channels mixed down, the beats found as they come (BeatTracker) and
// the spectrum of the latest 40 ms (AudioBandAnalyser), published as one
// moment to a SoundExchange after each packet. Everything is made in
// start(); a packet allocates nothing and takes no lock.
#pragma once

#include "AudioBandAnalyser.h"
#include "BeatTracker.h"
#include "SoundExchange.h"

#include <cstdint>
#include <memory>
#include <vector>

class SoundAnalysis
{
public:
    // A new sound at rate with channels channels, for the exchange's
    // current generation.
    void start(int rate, std::size_t channels, const SoundExchange& exchange);
    // One packet: frames samples in each channel's plane (a null plane
    // counts as absent), the first at timestamp (OBS's clock, ns); muted
    // sound counts as silence.
    void hear(const float* const* planes, std::uint32_t frames, std::uint64_t timestamp, bool muted,
              SoundExchange& exchange);

private:
    int rate = 0;
    std::size_t channels = 0;
    std::unique_ptr<AudioBandAnalyser> analyser;
    std::unique_ptr<BeatTracker> tracker;
    std::vector<float> recent; // the latest window, a ring from next
    std::size_t next = 0;
    std::vector<float> window;
    std::vector<float> spectrum;
    std::vector<float> hop;
    std::size_t hopFill = 0;
    std::uint64_t origin = 0; // OBS's time of the first sample the tracker took
    bool started = false;
    SoundExchange::Moment moment;
};
