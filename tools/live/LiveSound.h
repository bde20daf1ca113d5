// What skeinfly-live hears and hands the effect with each frame, as a VJ
// host does: the spectrum of the moment (code 37), the sample rate (code 40)
// and the tempo with the bar position (code 38). The sound is a file played
// to the default output, the picture following what the listener hears
// (--audio), or the default input (--audio-input); the tempo comes from
// --bpm, from the beats found in the file, or from taps on a key. Its part of
// the panel shows the level, the tempo and a tap button.
#pragma once

#include "AudioBandAnalyser.h"
#include "AudioFrame.h"
#include "BeatClock.h"
#include "SoundInput.h"
#include "SoundOutput.h"
#include "SoundTrack.h"
#include "TapTempo.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class LiveSound
{
public:
    // --audio: the file decoded and its beats found now; false with error
    // set when it cannot be read.
    bool openFile(const std::string& path, std::string& error);
    // --audio-input: the default source, from start().
    void useInput() { listening = true; }
    // --bpm: a steady tempo from the start of the sound (or of the run).
    void setTempo(double bpm);

    // Whether the effect gets anything from the host's sound at all.
    bool active() const { return file.loaded() || listening || beat.running(); }
    // The rate of the sound analysed, 0 without one.
    int rate() const;
    // Starts playing or listening. Without a sound server, notice says so
    // and a file's time still runs with the picture, unheard.
    void start(std::string& notice);
    void stop();

    // The audio of this moment.
    const AudioFrame& frame();
    // The tempo key: each tap counts toward the tempo and places a beat.
    void tap() { tapAt(beatTime()); }
    // A tap at a time given on the sound's clock (a script's).
    void tapAt(double seconds);
    // The level meter, the tempo and the tap button, at the top of the
    // panel's window.
    void draw();

private:
    // Seconds since start on the clock the sound keeps: the output's, or
    // the steady clock's where nothing plays.
    double timeline() const;
    // Where beats are counted: the file's own time, or the timeline.
    double beatTime() const;

    SoundTrack file;
    bool listening = false;
    SoundOutput output;
    SoundInput input;
    bool playing = false;
    bool hearing = false;
    std::unique_ptr<AudioBandAnalyser> analyser;
    std::vector<float> window;
    BeatClock beat;
    TapTempo taps;
    std::string tempoSource;
    AudioFrame audio;
    float levelDb = -120.0f;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};
