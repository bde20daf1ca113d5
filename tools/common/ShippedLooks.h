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
    // A bare name (no folder, no extension) is the shipped look of that
    // name and never a file of the current folder, so that a look saved
    // there cannot take a shipped look's place unseen; anything else (a
    // folder in it, an extension) is a file path, taken as it is. A name no
    // shipped look has comes back unchanged, which the look's loader then
    // reports as unreadable.
    static std::string resolve(const std::string& nameOrPath);
    static bool isBareName(const std::string& nameOrPath);
    // resolve() for loading: false with error set ("cannot read neonn: no
    // shipped look has that name (shipped looks: demo, neon)") for a bare
    // name that no shipped look has, even when a file of that name lies in
    // the current folder (the message then says how to load it).
    static bool locate(const std::string& nameOrPath, std::string& file, std::string& error);
    // The one line that says which file a look came from: "look neon:
    // /usr/share/skeinfly/looks/neon.json" or "look file: /home/me/x.json".
    static std::string loadedLine(const std::string& nameOrPath);
    // The names of the shipped looks, and them as " (shipped looks: demo,
    // neon)" for messages and --help ("" when there are none).
    static std::vector<std::string> names();
    static std::string listText();
    // For a look file that could not be read: for a shipped look's file
    // name that is no file here ("neon.json"), that the name alone loads
    // the shipped look; else "".
    static std::string hint(const std::string& nameOrPath);
};
