// The identity record of a plug-in module: the two FFGL information
// structures a host reads, and the factory that makes instances.
#pragma once

#include "FFGL.h"

#include <string>

class FFGLInstance;

using FFCreateInstance = FFResult (*)(FFGLInstance** instance);

class ModuleInfo
{
public:
    ModuleInfo(FFCreateInstance createInstance, const char* uniqueID, const char* name, FFUInt32 apiMajor,
               FFUInt32 apiMinor, FFUInt32 pluginMajor, FFUInt32 pluginMinor, FFUInt32 pluginType,
               const char* description, const char* about);
    ~ModuleInfo();
    ModuleInfo(const ModuleInfo&) = delete;
    ModuleInfo& operator=(const ModuleInfo&) = delete;

    const PluginInfoStruct* GetPluginInfo() const { return &info; }
    const PluginExtendedInfoStruct* GetPluginExtendedInfo() const { return &extendedInfo; }
    FFCreateInstance GetFactory() const { return factory; }

    // The record that module load registered, or null.
    static const ModuleInfo* Registered();

private:
    PluginInfoStruct info{};
    PluginExtendedInfoStruct extendedInfo{};
    std::string description;
    std::string about;
    FFCreateInstance factory;
};
