/*
 * Builds the two FFGL information structures from the constructor's arguments and registers the
 * newest record in a file-level pointer, which Registered returns. The extended structure points
 * into strings the record owns, so those texts last as long as the record. Destruction clears the
 * registration only if this record still holds it.
 */
#include "ModuleInfo.h"

#include <cstring>

namespace
{
// A single slot: each construction replaces the record held before.
const ModuleInfo* registeredInfo = nullptr;

// A source as long as the field or longer fills it without a terminating zero.
template <std::size_t N> void copyFixed(char (&field)[N], const char* source)
{
    // Zeroing first pads a short source, so "Blur" in a 16-byte field is 4 bytes followed by 12
    // zeros.
    std::memset(field, 0, N);
    if (source != nullptr)
        std::memcpy(field, source, strnlen(source, N));
}
} // namespace

ModuleInfo::ModuleInfo(FFCreateInstance createInstance, const char* uniqueID, const char* name, FFUInt32 apiMajor,
                       FFUInt32 apiMinor, FFUInt32 pluginMajor, FFUInt32 pluginMinor, FFUInt32 pluginType,
                       const char* descriptionText, const char* aboutText, ThumbnailSource thumbnailSource)
    : description(descriptionText != nullptr ? descriptionText : ""), about(aboutText != nullptr ? aboutText : ""),
      factory(createInstance), thumbnail(thumbnailSource)
{
    info.APIMajorVersion = apiMajor;
    info.APIMinorVersion = apiMinor;
    copyFixed(info.PluginUniqueID, uniqueID);
    copyFixed(info.PluginName, name);
    info.PluginType = pluginType;

    extendedInfo.PluginMajorVersion = pluginMajor;
    extendedInfo.PluginMinorVersion = pluginMinor;
    // These point into the record's own strings, which is why copying the record is deleted.
    extendedInfo.Description = description.c_str();
    extendedInfo.About = about.c_str();
    extendedInfo.FreeFrameExtendedDataSize = 0;
    extendedInfo.FreeFrameExtendedDataBlock = nullptr;

    registeredInfo = this;
}

ModuleInfo::~ModuleInfo()
{
    // Another record registered since then stays registered.
    if (registeredInfo == this)
        registeredInfo = nullptr;
}

const ModuleInfo* ModuleInfo::Registered()
{
    return registeredInfo;
}
