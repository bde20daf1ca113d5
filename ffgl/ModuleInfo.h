// The identity record of a plug-in module: the two FFGL information
// structures a host reads, and the factory that makes instances.
#pragma once

#include "FFGL.h"

#include <string>

class FFGLInstance;

using FFCreateInstance = FFResult (*)(FFGLInstance** instance);

// The picture a host shows for the module in its browser (code 42): its
// natural size, and a drawing at any size into width x height words
// 0xRRGGBBAA, rows from the top. No draw: the module offers none.
struct ThumbnailSource
{
    FFUInt32 width = 0;
    FFUInt32 height = 0;
    void (*draw)(FFUInt32 width, FFUInt32 height, FFUInt32* words) = nullptr;
};

class ModuleInfo
{
public:
    ModuleInfo(FFCreateInstance createInstance, const char* uniqueID, const char* name, FFUInt32 apiMajor,
               FFUInt32 apiMinor, FFUInt32 pluginMajor, FFUInt32 pluginMinor, FFUInt32 pluginType,
               const char* description, const char* about, ThumbnailSource thumbnail = {});
    ~ModuleInfo();
    ModuleInfo(const ModuleInfo&) = delete;
    ModuleInfo& operator=(const ModuleInfo&) = delete;

    const PluginInfoStruct* GetPluginInfo() const { return &info; }
    const PluginExtendedInfoStruct* GetPluginExtendedInfo() const { return &extendedInfo; }
    FFCreateInstance GetFactory() const { return factory; }
    ThumbnailSource GetThumbnail() const { return thumbnail; }

    // The record that module load registered, or null.
    static const ModuleInfo* Registered();

private:
    PluginInfoStruct info{};
    PluginExtendedInfoStruct extendedInfo{};
    std::string description;
    std::string about;
    FFCreateInstance factory;
    ThumbnailSource thumbnail;
};
