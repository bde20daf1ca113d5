// A source of the tests' own making that plays a sound the test knows
// through OBS (obs_source_output_audio), as a microphone or a media source
// hands OBS its audio: packets of 10 ms at OBS's clock, on a thread of its
// own, the sound looped, stereo at 48 kHz. It is public, so that OBS lists
// it among its sources as it lists a user's.
#pragma once

#include <obs.h>

#include <string>
#include <vector>

class TestSoundSource
{
public:
    static constexpr const char* id = "skeinfly_test_sound";
    static constexpr int rate = 48000;

    // Once, after obs_startup.
    static void registerType();
    // A new public source named name playing samples (mono, at rate) from
    // now on (the caller owns the reference).
    static obs_source_t* create(const std::string& name, const std::vector<float>& samples);
    // Stops sending: the source stays but falls silent.
    static void hush(obs_source_t* source);
};
