/*
 * Turns a --preset argument into a look file. A bare name is looked up as name.json in the
 * program's "looks" folder and then in the installed looks folder, and the first match wins; any
 * argument with a folder separator or an extension passes through as it is. locate wraps resolve
 * with the error for an unknown bare name, names scans both folders for .json stems, and listText
 * and hint build message fragments from that list. Every filesystem call takes an error_code, so a
 * missing or unreadable folder gives no match rather than an exception.
 */
#include "ShippedLooks.h"

#include "ProgramFolder.h"
#include "ProgramInfo.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::vector<std::string> ShippedLooks::folders(const std::string& programFolder)
{
    // An empty program folder falls back to the current folder, so both entries still have a base.
    const fs::path folder = programFolder.empty() ? fs::path(".") : fs::path(programFolder);
    // lexically_normal folds the installed layout's "..", e.g. bin/../share/... into share/...,
    // without touching the disk.
    return {(folder / "looks").string(), (folder / ProgramInfo::installedLooksFolder).lexically_normal().string()};
}

bool ShippedLooks::isBareName(const std::string& nameOrPath)
{
    // "." and ".." have neither separator nor extension yet name folders, so they are excluded:
    // "neon" is bare, "neon.json" and "./neon" are not.
    return !nameOrPath.empty() && nameOrPath.find_first_of("/\\") == std::string::npos &&
           !fs::path(nameOrPath).has_extension() && nameOrPath != "." && nameOrPath != "..";
}

std::string ShippedLooks::resolve(const std::string& nameOrPath)
{
    if (!isBareName(nameOrPath))
        return nameOrPath;
    std::error_code ec;
    for (const auto& folder : folders(ProgramFolder::path()))
    {
        const fs::path candidate = fs::path(folder) / (nameOrPath + ".json");
        // A missing folder only sets ec; the loop goes on to the next folder.
        if (fs::is_regular_file(candidate, ec))
            return candidate.string();
    }
    return nameOrPath;
}

bool ShippedLooks::locate(const std::string& nameOrPath, std::string& file, std::string& error)
{
    file = resolve(nameOrPath);
    // A path always succeeds here; a bare name succeeds only when resolve changed it, which means
    // a shipped file was found.
    if (!isBareName(nameOrPath) || file != nameOrPath)
        return true;
    error = "cannot read " + nameOrPath + ": no shipped look has that name" + listText();
    std::error_code ec;
    // The current-folder file is only named in the message, never loaded.
    if (fs::is_regular_file(nameOrPath, ec))
        error += "; the file \"" + nameOrPath + "\" here loads as --preset ./" + nameOrPath;
    return false;
}

std::string ShippedLooks::loadedLine(const std::string& nameOrPath)
{
    std::error_code ec;
    fs::path file = fs::absolute(resolve(nameOrPath), ec);
    // When absolute fails, the resolved text is shown as it is.
    const std::string shown = ec ? resolve(nameOrPath) : file.lexically_normal().string();
    return isBareName(nameOrPath) ? "look " + nameOrPath + ": " + shown : "look file: " + shown;
}

std::vector<std::string> ShippedLooks::names()
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& folder : folders(ProgramFolder::path()))
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".json")
                found.push_back(it->path().stem().string());
    // A look present in both folders shows once: sorting puts equal stems together and unique
    // drops the repeat.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::string ShippedLooks::hint(const std::string& nameOrPath)
{
    std::error_code ec;
    if (isBareName(nameOrPath))
        return std::string();
    // A shipped look's file name, with no such file here.
    const fs::path path(nameOrPath);
    // Only a plain file name such as "neon.json", with no folder and no such file in the current
    // folder, gets the hint.
    if (!path.has_parent_path() && path.extension() == ".json" && !fs::exists(path, ec))
    {
        const std::vector<std::string> shipped = names();
        const std::string stem = path.stem().string();
        if (std::find(shipped.begin(), shipped.end(), stem) != shipped.end())
            return " (the shipped look " + stem + " loads by its name alone: --preset " + stem + ")";
    }
    return std::string();
}

std::string ShippedLooks::listText()
{
    std::string list;
    for (const auto& name : names())
        list += (list.empty() ? "" : ", ") + name;
    return list.empty() ? std::string() : " (shipped looks: " + list + ")";
}
