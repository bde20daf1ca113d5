/*
 * Finds the FFGL module's file: a non-empty environment variable wins outright; otherwise
 * DefaultModule picks the first existing one of three paths built from the plug-in's folder.
 */
#include "FilterModuleFile.h"

#include "DefaultModule.h"
#include "ObsPluginInfo.h"
#include "ProgramInfo.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

std::vector<std::string> FilterModuleFile::candidates(const std::string& pluginFolder)
{
    // An empty folder is taken as the working directory.
    const fs::path folder = pluginFolder.empty() ? fs::path(".") : fs::path(pluginFolder);
    return {(folder / ProgramInfo::moduleFile).string(),
            (folder / ".." / ProgramInfo::moduleFile).lexically_normal().string(),
            (folder / ObsPluginInfo::installedModuleFolder / ProgramInfo::moduleFile).lexically_normal().string()};
}

std::string FilterModuleFile::path(const std::string& pluginFolder)
{
    const char* named = std::getenv(environmentVariable);
    if (named != nullptr && *named != '\0')
        return named;
    return DefaultModule::firstExisting(candidates(pluginFolder));
}
