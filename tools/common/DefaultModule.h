// The module a host program loads when --plugin names none: the one that
// came with the program, found relative to the program's own folder, never
// through a path compiled in. Beside the program (the build folder, and on
// Windows the installed folder too) or in the installed layout's module
// folder (bin/../lib/skeinfly).
#pragma once

#include <string>
#include <vector>

class DefaultModule
{
public:
    // The places looked at, in order, for a program in programFolder.
    static std::vector<std::string> candidates(const std::string& programFolder);
    // The first candidate that exists, else the first one (which the
    // loader's error then names).
    static std::string path();
    // The first of places that is a file, else the first place.
    static std::string firstExisting(const std::vector<std::string>& places);
};
