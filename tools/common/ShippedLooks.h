// The looks that come with the programs, found by name relative to the
// program's own folder as the module is: `--preset neon` is looks/neon.json
// beside the program (the build folder, the Windows folder) or in the
// installed layout's looks folder (bin/../share/skeinfly/looks).
#pragma once

#include <string>
#include <vector>

class ShippedLooks
{
public:
    // The folders looked in, in order, for a program in programFolder.
    static std::vector<std::string> folders(const std::string& programFolder);
    // A path that exists, or anything that looks like a path (a folder or a
    // .json in it), is taken as it is; a bare name is the shipped look of
    // that name when there is one. Else the text unchanged, which the look's
    // loader then reports as unreadable.
    static std::string resolve(const std::string& nameOrPath);
    // The names of the shipped looks, and them as " (shipped looks: demo,
    // neon)" for messages and --help ("" when there are none).
    static std::vector<std::string> names();
    static std::string listText();
    // For a look that could not be read: "" for a path, and for a bare name
    // the names that do exist (" (shipped looks: demo, neon)").
    static std::string hint(const std::string& nameOrPath);
};
