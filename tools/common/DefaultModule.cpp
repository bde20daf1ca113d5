/*
 * Lists where the FFGL module is looked for when none is given (beside the program, then in the
 * installed module folder reached from the program's folder) and picks the first that exists.
 */
#include "DefaultModule.h"

#include "ProgramFolder.h"
#include "ProgramInfo.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::vector<std::string> DefaultModule::candidates(const std::string& programFolder)
{
    const fs::path folder = programFolder.empty() ? fs::path(".") : fs::path(programFolder);
    return {(folder / ProgramInfo::moduleFile).string(),
            (folder / ProgramInfo::installedModuleFolder / ProgramInfo::moduleFile).lexically_normal().string()};
}

std::string DefaultModule::path()
{
    return firstExisting(candidates(ProgramFolder::path()));
}

std::string DefaultModule::firstExisting(const std::vector<std::string>& places)
{
    for (const auto& place : places)
    {
        std::error_code ec;
        if (fs::is_regular_file(place, ec))
            return place;
    }
    // When nothing exists, the first candidate is still returned, so a load error names that
    // place.
    return places.empty() ? std::string() : places.front();
}
