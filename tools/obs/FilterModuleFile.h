// Which FFGL module the "Skeinfly" filter loads: the one named by the
// environment variable SKEINFLY_FFGL_MODULE when it is set, else the one that
// came with the plug-in, found relative to the plug-in's own file, never
// through a path compiled in: beside it (a per-user install puts both in
// plugins/skeinfly-obs/bin/64bit/), one folder up (the build folder, where
// the plug-in lies in obs-plugins/), or in the installed layout's module
// folder (lib/x86_64-linux-gnu/obs-plugins/../../skeinfly/).
#pragma once

#include <string>
#include <vector>

class FilterModuleFile
{
public:
    static constexpr const char* environmentVariable = "SKEINFLY_FFGL_MODULE";

    // The places looked at, in order, for a plug-in in pluginFolder.
    static std::vector<std::string> candidates(const std::string& pluginFolder);
    // The variable's value when set and not empty; else the first candidate
    // that exists, else the first one (which the loader's error then names).
    static std::string path(const std::string& pluginFolder);
};
