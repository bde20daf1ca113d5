// skeinfly-live's command line.
#pragma once

#include "CommandLine.h"

#include <string>
#include <vector>

class LiveOptions
{
public:
    // run, done (help or version printed) or invalid (error set: an unknown
    // option, a missing or malformed value, or two inputs).
    CommandLine::Outcome parse(int argc, const char* const* argv, const std::string& defaultPlugin, std::string& error);

    bool demo = false;
    bool debugState = false;
    std::string pluginPath;
    std::string inputPath;
    int camera = -1; // -1: no camera
    int width = 0;   // 0: the input's size
    int height = 0;
    int monitor = 0; // full screen goes to this monitor
    std::string preset;
    std::vector<std::string> sets; // "NAME=VALUE", over the preset's values
    std::string record;
    std::string script;
    std::string snapshotFolder = ".";
    std::string audioPath;   // a sound played with the picture, handed to the effect
    bool audioInput = false; // the default sound input instead
    double bpm = 0.0;        // 0: the beats found in the sound, or taps
};
