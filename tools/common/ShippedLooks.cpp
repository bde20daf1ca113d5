#include "ShippedLooks.h"

#include "ProgramFolder.h"
#include "ProgramInfo.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::vector<std::string> ShippedLooks::folders(const std::string& programFolder)
{
    const fs::path folder = programFolder.empty() ? fs::path(".") : fs::path(programFolder);
    return {(folder / "looks").string(), (folder / ProgramInfo::installedLooksFolder).lexically_normal().string()};
}

std::string ShippedLooks::resolve(const std::string& nameOrPath)
{
    std::error_code ec;
    if (nameOrPath.empty() || fs::exists(nameOrPath, ec) || nameOrPath.find_first_of("/\\") != std::string::npos ||
        fs::path(nameOrPath).has_extension())
        return nameOrPath;
    for (const auto& folder : folders(ProgramFolder::path()))
    {
        const fs::path candidate = fs::path(folder) / (nameOrPath + ".json");
        if (fs::is_regular_file(candidate, ec))
            return candidate.string();
    }
    return nameOrPath;
}

std::vector<std::string> ShippedLooks::names()
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& folder : folders(ProgramFolder::path()))
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".json")
                found.push_back(it->path().stem().string());
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::string ShippedLooks::hint(const std::string& nameOrPath)
{
    if (resolve(nameOrPath) != nameOrPath || nameOrPath.find_first_of("/\\") != std::string::npos ||
        fs::path(nameOrPath).has_extension())
        return std::string();
    return listText();
}

std::string ShippedLooks::listText()
{
    std::string list;
    for (const auto& name : names())
        list += (list.empty() ? "" : ", ") + name;
    return list.empty() ? std::string() : " (shipped looks: " + list + ")";
}
