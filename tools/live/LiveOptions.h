// skeinfly-live's command line.
#pragma once

#include <string>

class LiveOptions
{
public:
    // False with error set for an unknown option, a missing or malformed
    // value, or two inputs.
    bool parse(int argc, const char* const* argv, std::string& error);
    static std::string usage(const std::string& defaultPlugin);

    bool help = false;
    bool demo = false;
    bool debugState = false;
    std::string pluginPath;
    std::string inputPath;
    int camera = -1; // -1: no camera
    int width = 0;   // 0: the input's size
    int height = 0;
    int monitor = 0; // full screen goes to this monitor
    std::string preset;
    std::string record;
    std::string script;
    std::string snapshotFolder = ".";
};
