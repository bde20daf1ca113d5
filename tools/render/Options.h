// The renderer's command line, parsed but not yet checked against a module or
// an input: names of parameters and elements are resolved later.
#pragma once

#include <string>
#include <vector>

class Options
{
public:
    // False with error set for an unknown option, a missing or malformed value.
    bool parse(int argc, const char* const* argv, std::string& error);
    static std::string usage(const std::string& defaultPlugin);

    bool help = false;
    bool list = false;
    bool demo = false;
    bool powerOfTwo = false;
    bool quiet = false;
    std::string pluginPath;
    std::string inputPath;
    int width = 0; // 0: the input's size
    int height = 0;
    int frames = 0;                  // 0: the input's frame count (1 for a still picture)
    double fps = 0.0;                // 0: the input video's rate, else 30
    std::vector<std::string> sets;   // "NAME=VALUE"
    std::vector<std::string> events; // "NAME@FRAME[,FRAME...]"
    std::vector<std::string> ramps;  // "NAME=FROM:TO"
    std::vector<std::string> outputs;
    std::string preset; // a look file (tools/looks)
    std::string contactSheet;
    int sheetFrames = 12;
};
