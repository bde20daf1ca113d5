// An FFGL 2.1 effect whose parameters carry the habits of modules written
// elsewhere, for the hosts' rule on names and values: an option whose
// elements are named "1" to "5" and valued 0 to 4 under a reported range of
// 0 to 1, a number whose range is 0 to 0.2 with a default outside it, and
// labels (code 51) that differ from the host names. It draws nothing and
// writes each value a host sets ("8 INDEX VALUE", one a line) to the file
// PASSTHROUGH_LOG names.
#include "FFGL.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// One row per parameter; its position in the table is the parameter number a host sends, and every
// answer in dispatch, from name to range to default, is read from that row.
struct Parameter
{
    // A fixed 16-byte field, zero-padded by the aggregate initialiser; FF_GET_PARAMETER_NAME hands
    // out a pointer to it.
    char name[16];
    const char* label; // "" shows the name
    FFUInt32 type;
    // The default is not held inside minimum..maximum: Speed defaults to 0.5 while FF_GET_RANGE
    // reports 0 to 0.2.
    float defaultValue;
    float minimum;
    float maximum;
};

// Mode has to stay first, because the element queries and the element count test for parameter
// number 0 directly.
const Parameter parameters[] = {
    {"Mode", "", FF_TYPE_OPTION, 0.0f, 0.0f, 1.0f},
    {"Speed", "", FF_TYPE_STANDARD, 0.5f, 0.0f, 0.2f},
    {"Num dots", "Dot count", FF_TYPE_STANDARD, 0.25f, 0.0f, 1.0f},
    {"Reset", "Start again", FF_TYPE_EVENT, 0.0f, 0.0f, 1.0f},
    {"Mirror", "", FF_TYPE_BOOLEAN, 0.0f, 0.0f, 1.0f},
};
// The count comes from the table, so adding a row widens every bounds check and Instance::values
// along with it.
constexpr FFUInt32 parameterCount = sizeof parameters / sizeof parameters[0];
const char* const modeNames[] = {"1", "2", "3", "4", "5"};
// This count must match modeNames; an element's value is its element number, so "1" is 0 and "5"
// is 4.
constexpr FFUInt32 modeCount = 5;

PluginInfoStruct info = {2, 1, {'T', 'n', 'a', 'm'}, {'N', 'a', 'm', 'e', 'd'}, FF_EFFECT};
PluginExtendedInfoStruct extendedInfo = {1, 0,      "Parameters named as other modules name them", "Skeinfly tests",
                                         0, nullptr};

struct Instance
{
    // Zeroed here, then overwritten with each row's default by FF_INSTANTIATE_GL.
    float values[parameterCount] = {};
};

FFMixed fromUInt(FFUInt32 value)
{
    return ffMixedFromUInt(value);
}

void logValue(FFUInt32 index, float value)
{
    // With no log named, set values are kept but not written anywhere.
    const char* path = std::getenv("PASSTHROUGH_LOG");
    if (path == nullptr)
        return;
    // The file is opened in append mode and closed again on every call, so lines from several
    // instances and runs build up in order.
    if (std::FILE* log = std::fopen(path, "a"))
    {
        // Nine significant digits are enough to carry a float exactly; Speed set to 0.1f prints as
        // "8 1 0.100000001".
        std::fprintf(log, "8 %u %.9g\n", index, static_cast<double>(value));
        std::fclose(log);
    }
}

// Code 51 as FFGL 2.2 asks: at most maxToWrite bytes, no terminating zero.
FFMixed label(const GetParameterTextStruct* request)
{
    if (request == nullptr || request->parameterNumber >= parameterCount || request->stringBuffer.address == nullptr)
        return fromUInt(FF_FAIL);
    const char* text = parameters[request->parameterNumber].label;
    const std::size_t length = std::strlen(text);
    // At most maxToWrite bytes are copied: "Dot count" into a 4-byte buffer leaves "Dot ". An
    // empty label copies nothing and still succeeds.
    std::memcpy(request->stringBuffer.address, text,
                length < request->stringBuffer.maxToWrite ? length : request->stringBuffer.maxToWrite);
    return fromUInt(FF_SUCCESS);
}

FFMixed dispatch(FFUInt32 code, FFMixed input, FFInstanceID id)
{
    auto* instance = static_cast<Instance*>(id);
    // Read for every code, but it only means something for codes that carry a number; the codes
    // that pass a struct use PointerValue.
    const FFUInt32 index = input.UIntValue;
    const bool known = index < parameterCount;
    switch (code)
    {
    case FF_GET_INFO:
        return ffMixedFromPointer(&info);
    case FF_GET_EXTENDED_INFO:
        return ffMixedFromPointer(&extendedInfo);
    case FF_INITIALISE_V2:
    case FF_DEINITIALISE:
        return fromUInt(FF_SUCCESS);
    case FF_GET_NUM_PARAMETERS:
        return fromUInt(parameterCount);
    case FF_GET_PARAMETER_NAME:
        return ffMixedFromPointer(known ? parameters[index].name : nullptr);
    case FF_GET_PARAMETER_DEFAULT:
        return known ? ffMixedFromFloat(parameters[index].defaultValue) : fromUInt(FF_FAIL);
    case FF_GET_PARAMETER_TYPE:
        return fromUInt(known ? parameters[index].type : FF_FAIL);
    case FF_GET_NUM_PARAMETER_ELEMENTS:
        // Mode has five elements, and every other parameter has one.
        return fromUInt(!known ? FF_FAIL : index == 0 ? modeCount : 1u);
    case FF_GET_PARAMETER_USAGE:
        return fromUInt(known ? FFUInt32{FF_USAGE_STANDARD} : FF_FAIL);
    case FF_GET_PARAMETER_VISIBILITY:
        return fromUInt(known ? 1u : FF_FAIL);
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    {
        const auto* request = static_cast<const GetParameterElementNameStruct*>(input.PointerValue);
        // Only parameter 0 has named elements; any other request gets a null name or FF_FAIL.
        const bool found = request != nullptr && request->ParameterNumber == 0 && request->ElementNumber < modeCount;
        if (code == FF_GET_PARAMETER_ELEMENT_NAME)
            return ffMixedFromPointer(found ? modeNames[request->ElementNumber] : nullptr);
        // Element 4 ("5") yields 4.0, although the range reported for Mode ends at 1.
        return found ? ffMixedFromFloat(static_cast<float>(request->ElementNumber)) : fromUInt(FF_FAIL);
    }
    case FF_GET_RANGE:
    {
        auto* range = static_cast<GetRangeStruct*>(input.PointerValue);
        if (range == nullptr || range->parameterNumber >= parameterCount)
            return fromUInt(FF_FAIL);
        range->min = parameters[range->parameterNumber].minimum;
        range->max = parameters[range->parameterNumber].maximum;
        return fromUInt(FF_SUCCESS);
    }
    case FF_GET_PARAMETER_GROUP:
        return fromUInt(FF_SUCCESS);
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
        return fromUInt(0);
    case FF_GET_PLUGIN_CAPS:
        // Only the input-frame limits are claimed; FF_SET_TIME is not, yet it is still answered
        // with success further down.
        return fromUInt(index == FF_CAP_MINIMUM_INPUT_FRAMES || index == FF_CAP_MAXIMUM_INPUT_FRAMES ? FF_SUPPORTED
                                                                                                     : FF_UNSUPPORTED);
    case FF_INSTANTIATE_GL:
    {
        // The host holds this instance through its instance id until FF_DEINSTANTIATE_GL deletes
        // it.
        auto* made = new Instance;
        for (FFUInt32 i = 0; i < parameterCount; ++i)
            made->values[i] = parameters[i].defaultValue;
        return ffMixedFromPointer(made);
    }
    default:
        break;
    }

    // Every code from here on needs an instance; a null id fails before the instance is touched.
    if (instance == nullptr)
        return fromUInt(FF_FAIL);
    switch (code)
    {
    case FF_DEINSTANTIATE_GL:
        delete instance;
        return fromUInt(FF_SUCCESS);
    case FF_PROCESS_OPENGL:
        // Draws nothing and only checks that a frame record came with the call.
        return fromUInt(input.PointerValue != nullptr ? FF_SUCCESS : FF_FAIL);
    case FF_SET_PARAMETER:
    {
        const auto* request = static_cast<const SetParameterStruct*>(input.PointerValue);
        if (request == nullptr || request->ParameterNumber >= parameterCount)
            return fromUInt(FF_FAIL);
        // The value is kept and logged exactly as sent, with no clamping to the range, so a test
        // sees what a host really hands over.
        const float value = floatFromBits(request->NewParameterValue.UIntValue);
        instance->values[request->ParameterNumber] = value;
        logValue(request->ParameterNumber, value);
        return fromUInt(FF_SUCCESS);
    }
    case FF_GET_PARAMETER:
        return known ? ffMixedFromFloat(instance->values[index]) : fromUInt(FF_FAIL);
    case FF_GET_PARAMETER_DISPLAY_NAME:
        // Labels come from the table alone, but they are only answered once an instance exists.
        return label(static_cast<const GetParameterTextStruct*>(input.PointerValue));
    case FF_GET_INPUT_STATUS:
        return fromUInt(index == 0 ? 1u : FF_FAIL);
    case FF_SET_TIME:
    case FF_CONNECT:
    case FF_DISCONNECT:
    case FF_RESIZE:
    case FF_SET_BEATINFO:
    case FF_SET_HOSTINFO:
    case FF_SET_SAMPLERATE:
        // These calls are accepted and have no effect.
        return fromUInt(FF_SUCCESS);
    case FF_GET_PARAMETER_DISPLAY:
        return ffMixedFromPointer(nullptr);
    case FF_GET_PARAMETER_EVENTS:
    {
        auto* request = static_cast<GetParamEventsStruct*>(input.PointerValue);
        if (request != nullptr)
            request->numEvents = 0;
        return fromUInt(FF_SUCCESS);
    }
    default:
        return fromUInt(FF_FAIL);
    }
}
} // namespace

extern "C" FF_PLUGIN_EXPORT FFMixed plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID)
{
    return dispatch(functionCode, inputValue, instanceID);
}
