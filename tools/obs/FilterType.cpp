/*
 * The C callbacks OBS calls for both filter kinds, each running one EffectFilter call inside
 * guardedCall so that an exception is logged instead of reaching OBS. The FilterType given to
 * registerType travels as the kind's type data. create reads it back from the source. defaults,
 * and a properties call made without an instance, get it directly. freeType deletes it.
 * registerAll opens the bundled module before registering, so that its table can serve defaults
 * and properties. The other kind starts with no module and takes it from its file property.
 */
#include "FilterType.h"

#include "EffectFilter.h"
#include "FilterModuleFile.h"
#include "GuardedCall.h"
#include "ModuleShelf.h"

#include <obs-module.h>

namespace
{
const FilterType& typeOf(obs_source_t* source)
{
    // The type data is the FilterType pointer that registerType stored in info.type_data, so this
    // cast holds only for sources of the kinds registered here.
    return *static_cast<const FilterType*>(obs_source_get_type_data(source));
}

EffectFilter* filterOf(void* data)
{
    return static_cast<EffectFilter*>(data);
}

const char* skeinflyName(void*)
{
    return obs_module_text("SkeinflyFilter");
}

const char* anyModuleName(void*)
{
    return obs_module_text("FFGLEffectFilter");
}

void* create(obs_data_t* settings, obs_source_t* source)
{
    EffectFilter* filter = nullptr;
    // A constructor that throws leaves filter null, and create then returns null.
    guardedCall("creating the filter", [&] { filter = new EffectFilter(source, typeOf(source), settings); });
    return filter;
}

void destroy(void* data)
{
    guardedCall("removing the filter", [&] { delete filterOf(data); });
}

void update(void* data, obs_data_t* settings)
{
    guardedCall("updating the filter", [&] { filterOf(data)->update(settings); });
}

void defaults(void* typeData, obs_data_t* settings)
{
    guardedCall("setting the defaults",
                [&] { EffectFilter::defaults(*static_cast<const FilterType*>(typeData), settings); });
}

obs_properties_t* properties(void* data, void* typeData)
{
    obs_properties_t* made = nullptr;
    guardedCall("listing the properties",
                [&]
                {
                    // Without an instance (data null) the properties come from the type alone.
                    made = data != nullptr ? filterOf(data)->properties()
                                           : EffectFilter::properties(*static_cast<const FilterType*>(typeData));
                });
    return made;
}

void render(void* data, gs_effect_t*)
{
    // A frame that fails shows the picture unchanged.
    if (!guardedCall("drawing a frame", [&] { filterOf(data)->render(); }))
        guardedCall("passing the picture through", [&] { filterOf(data)->passThrough(); });
}

void freeType(void* typeData)
{
    guardedCall("unloading", [&] { delete static_cast<FilterType*>(typeData); });
}

void registerType(const char* id, const char* (*name)(void*), FilterType* type)
{
    obs_source_info info = {};
    info.id = id;
    info.type = OBS_SOURCE_TYPE_FILTER;
    // Not OBS_SOURCE_SRGB: bytes pass through as they are (FilterFrame).
    info.output_flags = OBS_SOURCE_VIDEO;
    info.get_name = name;
    info.create = create;
    info.destroy = destroy;
    info.update = update;
    info.get_defaults2 = defaults;
    info.get_properties2 = properties;
    info.video_render = render;
    // From here the FilterType belongs to the registered kind, and freeType deletes it.
    info.type_data = type;
    info.free_type_data = freeType;
    obs_register_source(&info);
}
} // namespace

void FilterType::registerAll(const std::string& pluginFolder)
{
    auto skeinfly = std::make_unique<FilterType>();
    const std::string path = FilterModuleFile::path(pluginFolder);
    // A module that fails to open leaves module null with moduleError set; the kind is registered
    // either way, carrying that error.
    skeinfly->module = ModuleShelf::open(path, skeinfly->moduleError);
    if (skeinfly->module)
        blog(LOG_INFO, "[skeinfly-obs] effect module %s", path.c_str());
    // release() hands ownership to the registered type, so the unique_ptr must not delete it here.
    registerType(skeinflyId, skeinflyName, skeinfly.release());

    auto anyModule = std::make_unique<FilterType>();
    anyModule->moduleFromProperty = true;
    registerType(anyModuleId, anyModuleName, anyModule.release());
}
