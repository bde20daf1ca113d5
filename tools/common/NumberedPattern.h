// A file name with a frame-number slot: "img_%04d.png", "img_%d.png" or
// "img_####.png". The slot is filled by code, never by a printf-style call,
// so no user text is ever used as a format.
#pragma once

#include <string>

class NumberedPattern
{
public:
    // False with error set when the path holds a '%' that is not one accepted
    // slot, or more than one slot. A path without a slot parses as plain.
    bool parse(const std::string& path, std::string& error);
    bool numbered() const { return hasSlot; }
    const std::string& path() const { return original; }

    // The path for one frame number.
    std::string pathFor(long number) const;
    // The folder that holds the frames ("." for a bare name).
    std::string directory() const;
    // True when fileName (no folder) is this pattern's name for some number.
    bool matches(const std::string& fileName, long& number) const;

private:
    std::string original;
    std::string folder;     // with its trailing '/', or empty
    std::string namePrefix; // file name before the slot
    std::string nameSuffix; // file name after the slot
    int width = 1;          // zero padding of the number
    bool hasSlot = false;
};
