// FFGL 2.1 types, function codes and records as a host passes them, with
// the 2.2 additions a module may answer (parameter groups and labels).
// Layouts follow the standard: unsigned 32-bit fields with the platform's
// natural alignment, so a pointer or 64-bit value after a 32-bit field sits
// at offset 8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// How a module marks plugMain, its one export.
#if defined(_WIN32)
#define FF_PLUGIN_EXPORT __declspec(dllexport)
#else
#define FF_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

using FFUInt32 = std::uint32_t;
using FFUInt64 = std::uint64_t;
using FFInt32 = std::int32_t;
using FFResult = FFUInt32;
using FFInstanceID = void*;

// The 64-bit value that goes in and out of plugMain: a number in the low
// half or a pointer.
union FFMixed
{
    FFUInt32 UIntValue;
    void* PointerValue;
};
static_assert(sizeof(FFMixed) == 8, "FFMixed must be a 64-bit value");

constexpr FFResult FF_SUCCESS = 0;
constexpr FFResult FF_FAIL = 0xFFFFFFFFu;
constexpr FFUInt32 FF_SUPPORTED = 1;
constexpr FFUInt32 FF_UNSUPPORTED = 0;

enum FFFunctionCode : FFUInt32
{
    FF_GET_INFO = 0,
    FF_INITIALISE = 1,
    FF_DEINITIALISE = 2,
    FF_PROCESS_FRAME = 3,
    FF_GET_NUM_PARAMETERS = 4,
    FF_GET_PARAMETER_NAME = 5,
    FF_GET_PARAMETER_DEFAULT = 6,
    FF_GET_PARAMETER_DISPLAY = 7,
    FF_SET_PARAMETER = 8,
    FF_GET_PARAMETER = 9,
    FF_GET_PLUGIN_CAPS = 10,
    FF_GET_EXTENDED_INFO = 13,
    FF_GET_PARAMETER_TYPE = 15,
    FF_GET_INPUT_STATUS = 16,
    FF_PROCESS_OPENGL = 17,
    FF_INSTANTIATE_GL = 18,
    FF_DEINSTANTIATE_GL = 19,
    FF_SET_TIME = 20,
    FF_CONNECT = 21,
    FF_DISCONNECT = 22,
    FF_RESIZE = 23,
    FF_GET_NUM_PARAMETER_ELEMENTS = 31,
    FF_GET_PARAMETER_USAGE = 32,
    FF_GET_PLUGIN_SHORT_NAME = 33,
    FF_INITIALISE_V2 = 34,
    FF_GET_PARAMETER_ELEMENT_NAME = 35,
    FF_GET_PARAMETER_ELEMENT_VALUE = 36,
    FF_SET_PARAMETER_ELEMENT_VALUE = 37,
    FF_SET_BEATINFO = 38,
    FF_SET_HOSTINFO = 39,
    FF_SET_SAMPLERATE = 40,
    FF_GET_RANGE = 41,
    FF_GET_THUMBNAIL = 42,
    FF_GET_NUM_FILE_PARAMETER_EXTENSIONS = 43,
    FF_GET_FILE_PARAMETER_EXTENSION = 44,
    FF_GET_PARAMETER_VISIBILITY = 45,
    FF_GET_PARAMETER_EVENTS = 46,
    // Separators a host draws between an option's elements: how many, and
    // the element each stands before; then a capability the host turns on.
    FF_GET_NUM_ELEMENT_SEPARATORS = 47,
    FF_GET_SEPARATOR_ELEMENT_INDEX = 48,
    FF_ENABLE_PLUGIN_CAP = 49,
    FF_GET_PARAMETER_GROUP = 50,
    FF_GET_PARAMETER_DISPLAY_NAME = 51,
};

// Capability numbers of code 10.
enum FFCapability : FFUInt32
{
    FF_CAP_SET_TIME = 5,
    FF_CAP_MINIMUM_INPUT_FRAMES = 10,
    FF_CAP_MAXIMUM_INPUT_FRAMES = 11,
};

enum FFPluginType : FFUInt32
{
    FF_EFFECT = 0,
    FF_SOURCE = 1,
    FF_MIXER = 2,
};

enum FFParameterType : FFUInt32
{
    FF_TYPE_BOOLEAN = 0,
    FF_TYPE_EVENT = 1,
    // One channel of a colour, 0 to 1 unless the range says otherwise.
    FF_TYPE_RED = 2,
    FF_TYPE_GREEN = 3,
    FF_TYPE_BLUE = 4,
    // A position on the picture, 0 to 1 across it.
    FF_TYPE_XPOS = 5,
    FF_TYPE_YPOS = 6,
    FF_TYPE_STANDARD = 10,
    FF_TYPE_OPTION = 11,
    FF_TYPE_BUFFER = 12,
    // A whole number within its range; the host sends it as a float.
    FF_TYPE_INTEGER = 13,
    FF_TYPE_FILE = 14,
    FF_TYPE_TEXT = 100,
    FF_TYPE_HUE = 200,
    FF_TYPE_SATURATION = 201,
    FF_TYPE_BRIGHTNESS = 202,
    FF_TYPE_ALPHA = 203,
};

// Code 32: what a parameter's elements carry. A buffer of usage FFT holds
// the host's audio spectrum, one magnitude per element, low to high.
constexpr FFUInt32 FF_USAGE_STANDARD = 0;
constexpr FFUInt32 FF_USAGE_FFT = 1;

struct FFGLViewportStruct
{
    FFUInt32 x, y, width, height;
};

struct FFGLTextureStruct
{
    FFUInt32 Width, Height;
    FFUInt32 HardwareWidth, HardwareHeight;
    FFUInt32 Handle;
};

struct ProcessOpenGLStruct
{
    FFUInt32 numInputTextures;
    FFGLTextureStruct** inputTextures;
    FFUInt32 HostFBO;
};

struct PluginInfoStruct
{
    FFUInt32 APIMajorVersion;
    FFUInt32 APIMinorVersion;
    char PluginUniqueID[4];
    char PluginName[16];
    FFUInt32 PluginType;
};

struct PluginExtendedInfoStruct
{
    FFUInt32 PluginMajorVersion;
    FFUInt32 PluginMinorVersion;
    const char* Description;
    const char* About;
    FFUInt32 FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
};

struct SetParameterStruct
{
    FFUInt32 ParameterNumber;
    FFMixed NewParameterValue;
};

struct GetParameterElementNameStruct
{
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
};

struct GetParameterElementValueStruct
{
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
};

struct SetParameterElementValueStruct
{
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
    float NewParameterValue;
};

struct SetBeatinfoStruct
{
    float bpm;
    float barPhase;
};

struct SetHostinfoStruct
{
    const char* name;
    const char* version;
};

// Where codes 50 and 51 copy a text: at most maxToWrite bytes to address,
// with no terminating zero (the host clears its buffer first).
struct StringBufferStruct
{
    char* address;
    FFUInt32 maxToWrite;
};

struct GetParameterTextStruct
{
    FFUInt32 parameterNumber;
    StringBufferStruct stringBuffer;
};

struct GetRangeStruct
{
    FFUInt32 parameterNumber;
    float min;
    float max;
};

struct GetThumbnailStruct
{
    FFUInt32 width;
    FFUInt32 height;
    void* rgbaPixelBuffer;
};

struct GetFileExtensionStruct
{
    FFUInt32 ParameterNumber;
    FFUInt32 ExtensionNumber;
};

struct ParamEventStruct
{
    FFUInt32 ParameterNumber;
    FFUInt64 eventFlags;
};

struct GetParamEventsStruct
{
    FFUInt32 numEvents;
    ParamEventStruct* events;
};

// The offsets a host relies on.
static_assert(offsetof(ProcessOpenGLStruct, inputTextures) == 8, "frame record layout");
static_assert(offsetof(ProcessOpenGLStruct, HostFBO) == 16, "frame record layout");
static_assert(offsetof(SetParameterStruct, NewParameterValue) == 8, "set parameter layout");
static_assert(offsetof(SetParameterElementValueStruct, NewParameterValue) == 8, "element value layout");
static_assert(offsetof(GetThumbnailStruct, rgbaPixelBuffer) == 8, "thumbnail layout");
static_assert(offsetof(ParamEventStruct, eventFlags) == 8, "event layout");
static_assert(offsetof(GetParameterTextStruct, stringBuffer) == 8, "parameter text layout");
static_assert(offsetof(StringBufferStruct, maxToWrite) == 8, "string buffer layout");
static_assert(offsetof(GetParamEventsStruct, events) == 8, "events layout");
static_assert(offsetof(PluginInfoStruct, PluginName) == 12, "info layout");
static_assert(offsetof(PluginInfoStruct, PluginType) == 28, "info layout");
static_assert(offsetof(PluginExtendedInfoStruct, Description) == 8, "extended info layout");

// The one symbol a plug-in module exports.
using FFPlugMainFunc = FFMixed (*)(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);

inline FFMixed ffMixedFromUInt(FFUInt32 value)
{
    FFMixed m;
    m.PointerValue = nullptr;
    m.UIntValue = value;
    return m;
}

inline FFMixed ffMixedFromPointer(const void* pointer)
{
    FFMixed m;
    m.PointerValue = const_cast<void*>(pointer);
    return m;
}

// Floats cross plugMain as their 32 bits in UIntValue (parameter values,
// defaults, element values); both sides convert through these.
inline FFUInt32 floatToBits(float value)
{
    FFUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float floatFromBits(FFUInt32 bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline FFMixed ffMixedFromFloat(float value)
{
    return ffMixedFromUInt(floatToBits(value));
}
