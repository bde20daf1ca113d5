// The kinds of filter the plug-in offers OBS. "Skeinfly" runs the module
// that came with the plug-in (FilterModuleFile), opened once when OBS loads
// the plug-in so that its parameter table gives every new filter its
// defaults; "FFGL effect" runs any FFGL 2.1 effect module that its file
// property names. OBS calls the registered functions; each leads to an
// EffectFilter, and no exception crosses one: a failure is logged and the
// picture passes through.
#pragma once

#include "HostedModule.h"

#include <memory>
#include <string>

class FilterType
{
public:
    // The settings ids, which OBS keeps in saved scenes.
    static constexpr const char* skeinflyId = "skeinfly_filter";
    static constexpr const char* anyModuleId = "ffgl_effect_filter";

    // Registers both kinds; pluginFolder is where the plug-in's file lies.
    static void registerAll(const std::string& pluginFolder);

    // Whether the filter's module comes from its file property.
    bool moduleFromProperty = false;
    // The module of a "Skeinfly" filter, or why there is none.
    std::shared_ptr<const HostedModule> module;
    std::string moduleError;
};
