// Who this plug-in is, as hosts see it. The one place these values live.
#pragma once

#include "FFGL.h"

namespace identity
{
constexpr const char* uniqueID = "QSfw";
constexpr const char* name = "Skeinfly";
constexpr FFUInt32 apiMajor = 2;
constexpr FFUInt32 apiMinor = 1;
constexpr FFUInt32 pluginMajor = 1;
constexpr FFUInt32 pluginMinor = 1;
constexpr FFUInt32 type = FF_EFFECT;
constexpr const char* description = "";
constexpr const char* about = "Tesselwerk";
} // namespace identity
