/*
 * Parses a path into its folder, the file-name text before and after one frame-number slot, and
 * the slot's zero padding. pathFor writes a frame's path from those parts, and matches reads a
 * number back from a directory entry by writing it again and comparing. parse must run first, and
 * each call resets the earlier result.
 */
#include "NumberedPattern.h"

#include <cctype>

bool NumberedPattern::parse(const std::string& path, std::string& error)
{
    original = path;
    hasSlot = false;
    width = 1;
    // Only '/' splits off the folder, so folder keeps its trailing slash and pathFor can join it
    // straight to the name.
    const auto slash = path.find_last_of('/');
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (folder.find('%') != std::string::npos)
    {
        error = "\"" + path + "\": a '%' may only stand in the file name, as %d or %0Nd";
        return false;
    }

    std::size_t slotStart = 0;
    std::size_t slotEnd = 0;
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        std::size_t end = i;
        int slotWidth = 1;
        if (name[i] == '%')
        {
            // Accepted: %d and %0Nd with N from 1 to 9; anything else is refused.
            std::size_t j = i + 1;
            // "img_%04d.png" gives width 4, with end just past the 'd'. Testing j + 2 < size first
            // keeps name[j + 2] in range.
            if (j + 2 < name.size() && name[j] == '0' && name[j + 1] >= '1' && name[j + 1] <= '9' && name[j + 2] == 'd')
            {
                slotWidth = name[j + 1] - '0';
                end = j + 3;
            }
            else if (j < name.size() && name[j] == 'd')
            {
                end = j + 1;
            }
            else
            {
                error = "\"" + path + "\": only %d, %0Nd (N 1 to 9) or a run of '#' may mark the frame number";
                return false;
            }
        }
        else if (name[i] == '#')
        {
            end = i;
            while (end < name.size() && name[end] == '#')
                ++end;
            slotWidth = static_cast<int>(end - i);
            if (slotWidth > 9)
            {
                error = "\"" + path + "\": at most 9 '#' may mark the frame number";
                return false;
            }
        }
        else
        {
            continue;
        }
        if (hasSlot)
        {
            error = "\"" + path + "\": more than one frame-number slot";
            return false;
        }
        hasSlot = true;
        width = slotWidth;
        slotStart = i;
        slotEnd = end;
        // The loop's ++i then resumes right after the slot, so the slot's own characters are not
        // scanned again.
        i = end - 1;
    }
    namePrefix = hasSlot ? name.substr(0, slotStart) : name;
    nameSuffix = hasSlot ? name.substr(slotEnd) : std::string();
    return true;
}

std::string NumberedPattern::pathFor(long number) const
{
    if (!hasSlot)
        return original;
    // Negative numbers are written as 0. Padding only lengthens, so 7 at width 4 is "0007" while
    // 12345 stays "12345".
    std::string digits = std::to_string(number < 0 ? 0 : number);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return folder + namePrefix + digits + nameSuffix;
}

std::string NumberedPattern::directory() const
{
    return folder.empty() ? std::string(".") : folder;
}

bool NumberedPattern::matches(const std::string& fileName, long& number) const
{
    // The name must be longer than prefix plus suffix, so at least one character stands in the
    // slot.
    if (!hasSlot || fileName.size() <= namePrefix.size() + nameSuffix.size() ||
        fileName.compare(0, namePrefix.size(), namePrefix) != 0 ||
        fileName.compare(fileName.size() - nameSuffix.size(), nameSuffix.size(), nameSuffix) != 0)
        return false;
    const std::string digits =
        fileName.substr(namePrefix.size(), fileName.size() - namePrefix.size() - nameSuffix.size());
    // Nine digits at most keep stol within range even where long is 32 bits.
    if (digits.size() > 9)
        return false;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    const long value = std::stol(digits);
    // Only the exact spelling this pattern would write counts ("7" is not
    // frame 7 of "####", "0007" is not frame 7 of "%d").
    if (pathFor(value) != folder + fileName)
        return false;
    number = value;
    return true;
}
