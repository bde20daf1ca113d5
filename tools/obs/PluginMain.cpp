// The plug-in's entry points for OBS: the module's identity, its texts
// (data/locale) and the filters it registers when OBS loads it.
#include "FilterType.h"
#include "ObsPluginInfo.h"

#include <obs-module.h>

#include <exception>
#include <filesystem>
#include <system_error>

OBS_DECLARE_MODULE()
OBS_MODULE_USE_DEFAULT_LOCALE("skeinfly-obs", "en-US")

MODULE_EXPORT const char* obs_module_name(void)
{
    return "Skeinfly";
}

MODULE_EXPORT const char* obs_module_description(void)
{
    return "Skeinfly and other FFGL 2.1 effects as video filters, run in OBS's own OpenGL context";
}

bool obs_module_load(void)
{
    try
    {
        // The folder of the plug-in's own file: the module that came with
        // it lies relative to it.
        const char* binary = obs_get_module_binary_path(obs_current_module());
        std::error_code ec;
        const std::filesystem::path file = std::filesystem::absolute(binary != nullptr ? binary : "", ec);
        FilterType::registerAll(file.parent_path().string());
        return true;
    }
    catch (const std::exception& e)
    {
        blog(LOG_WARNING, "[%s] not loaded: %s", ObsPluginInfo::name, e.what());
    }
    catch (...)
    {
        blog(LOG_WARNING, "[%s] not loaded", ObsPluginInfo::name);
    }
    return false;
}
