// The renderer's command line, parsed but not yet checked against a module or
// an input: names of parameters and elements are resolved later.
#pragma once

#include "CommandLine.h"

#include <string>
#include <vector>

class Options
{
public:
    // run, done (help or version printed) or invalid (error set: an unknown
    // option, a missing or malformed value, two inputs).
    CommandLine::Outcome parse(int argc, const char* const* argv, const std::string& defaultPlugin, std::string& error);

    bool list = false;
    bool json = false; // --list as JSON
    bool demo = false;
    bool powerOfTwo = false;
    bool quiet = false;   // errors only
    bool verbose = false; // the summary in FFGL's terms
    std::string pluginPath;
    std::string inputPath;
    std::string secondInputPath; // a mixer's second input
    int width = 0;               // 0: the input's size
    int height = 0;
    int frames = 0;                  // 0: the input's frame count (a still picture: 1, or the sound's length)
    double fps = 0.0;                // 0: the input video's rate, else 30
    double preroll = -1.0;           // seconds run before the first written frame; -1: the default
    std::vector<std::string> sets;   // "NAME=VALUE"
    std::vector<std::string> events; // "NAME@FRAME[,FRAME...]"
    std::vector<std::string> ramps;  // "NAME=FROM:TO"
    std::vector<std::string> outputs;
    std::string preset;    // a look file (tools/looks)
    std::string audioPath; // a sound: spectrum and beats to the effect, muxed into videos; "none": no sound
                           // ("": a video input's own sound)
    double bpm = 0.0;      // 0: the tempo found in the sound, if any
    std::string contactSheet;
    int sheetFrames = 12;

    // Skeinfly's swarm starts in the middle of the picture and needs a few
    // seconds to find the outlines: a render of one frame, or of a picture
    // to music, runs this long first, unless --preroll says otherwise.
    static constexpr double defaultPreroll = 3.0;
    // The swarm settles by frames, not by seconds: the pre-roll runs at
    // this many effect frames a second, whatever the output's rate.
    static constexpr double prerollRate = 30.0;
    // Frames of pre-roll: --preroll's seconds for any module; without it,
    // the default for Skeinfly (skeinfly) when the render writes one frame
    // or a still picture with a sound (stillToSound), else none.
    int prerollFrames(int renderFrames, bool skeinfly, bool stillToSound) const;
    // Whether --audio none asked for no sound at all.
    bool withoutSound() const { return audioPath == "none"; }
};
