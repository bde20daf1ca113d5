// The module's one entry point: every FFGL function code a host sends
// ends here. Nothing may throw or crash across this boundary: an exception
// that OpenCV, JUCE or the standard library throws inside a call would
// unwind into the host and end its process, so plugMain catches it, logs
// one line and gives the code's failure answer.
//
// The code table at the bottom is the one place that says which codes this
// module answers, whether each needs an instance, what each answers when it
// fails, and which handler answers it; the handlers are grouped by what they
// work on.
//
// Threads: hosts that render layers on several threads call plugMain for
// different instances at the same time (calls on one instance come one at a
// time). The prototype is the only state here shared between them; an
// instance's own codes never touch it, so no frame waits on another.
#include "FFGLInstance.h"
#include "GLLoader.h"
#include "ModuleInfo.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace
{
// Made by the first code that needs it, from whichever thread asks first;
// two threads that ask at once both make one and the loser deletes its own.
// Code 2 comes when the host is done with the module's queries.
std::atomic<FFGLInstance*> prototype{nullptr};

FFMixed result(FFUInt32 value)
{
    return ffMixedFromUInt(value);
}
FFMixed pointerResult(const void* pointer)
{
    return ffMixedFromPointer(pointer);
}

bool isTextType(FFUInt32 type)
{
    return type == FF_TYPE_TEXT || type == FF_TYPE_FILE;
}

// The plug-in's name for log lines (a host's log is where a user learns why
// a call failed); a fixed field, not always terminated. Allocates nothing.
std::string_view pluginName()
{
    const ModuleInfo* info = ModuleInfo::Registered();
    const char* name = info != nullptr ? info->GetPluginInfo()->PluginName : "plug-in";
    return {name, strnlen(name, sizeof(PluginInfoStruct::PluginName))};
}

FFGLInstance* makeInstance()
{
    const ModuleInfo* info = ModuleInfo::Registered();
    if (info == nullptr || info->GetFactory() == nullptr)
        return nullptr;
    FFGLInstance* instance = nullptr;
    if (info->GetFactory()(&instance) == FF_FAIL)
        return nullptr;
    return instance;
}

// The process-wide instance that answers parameter queries; never sees GL.
FFGLInstance* getPrototype()
{
    FFGLInstance* existing = prototype.load(std::memory_order_acquire);
    if (existing != nullptr)
        return existing;
    std::unique_ptr<FFGLInstance> made(makeInstance());
    if (made == nullptr)
        return nullptr;
    if (prototype.compare_exchange_strong(existing, made.get(), std::memory_order_acq_rel))
        return made.release();
    return existing;
}

const ParameterTable::ParameterInfo* prototypeParameter(FFUInt32 index)
{
    FFGLInstance* proto = getPrototype();
    return proto != nullptr ? proto->FindParamInfo(index) : nullptr;
}

// ---- Module: identity, initialise, deinitialise, capabilities ----

FFMixed getInfo(FFUInt32 code, FFMixed, FFGLInstance*)
{
    const ModuleInfo* info = ModuleInfo::Registered();
    if (info == nullptr)
        return pointerResult(nullptr);
    return code == FF_GET_INFO ? pointerResult(info->GetPluginInfo()) : pointerResult(info->GetPluginExtendedInfo());
}

FFMixed initialise(FFUInt32, FFMixed, FFGLInstance*)
{
    return result(getPrototype() != nullptr ? FF_SUCCESS : FF_FAIL);
}

FFMixed deinitialise(FFUInt32, FFMixed, FFGLInstance*)
{
    delete prototype.exchange(nullptr, std::memory_order_acq_rel);
    return result(FF_SUCCESS);
}

// The input counts are numbers, not flags: a host hands a frame that many
// inputs (none for a source, two for a mixer).
FFMixed capability(FFUInt32, FFMixed input, FFGLInstance*)
{
    FFGLInstance* proto = getPrototype();
    if (proto == nullptr)
        return result(FF_FAIL);
    switch (input.UIntValue)
    {
    case FF_CAP_SET_TIME:
        return result(proto->SupportsTime() ? FF_SUPPORTED : FF_UNSUPPORTED);
    case FF_CAP_MINIMUM_INPUT_FRAMES:
        return result(static_cast<FFUInt32>(proto->GetMinInputs()));
    case FF_CAP_MAXIMUM_INPUT_FRAMES:
        return result(static_cast<FFUInt32>(proto->GetMaxInputs()));
    default:
        return result(FF_UNSUPPORTED);
    }
}

FFMixed shortName(FFUInt32, FFMixed, FFGLInstance*)
{
    FFGLInstance* proto = getPrototype();
    return pointerResult(proto != nullptr ? proto->GetShortName() : nullptr);
}

// Without pixels the host asks for the size; with them it gets the picture
// at the size it names, within reason (a huge size would keep the host
// waiting on a call it makes while browsing).
FFMixed thumbnail(FFUInt32, FFMixed input, FFGLInstance*)
{
    auto* request = static_cast<GetThumbnailStruct*>(input.PointerValue);
    if (request == nullptr)
        return result(FF_FAIL);
    const ModuleInfo* info = ModuleInfo::Registered();
    const ThumbnailSource source = info != nullptr ? info->GetThumbnail() : ThumbnailSource{};
    if (source.draw == nullptr)
    {
        request->width = request->height = 0;
        return result(FF_FAIL);
    }
    if (request->rgbaPixelBuffer == nullptr)
    {
        request->width = source.width;
        request->height = source.height;
        return result(FF_SUCCESS);
    }
    constexpr FFUInt32 largest = 1024;
    if (request->width == 0 || request->height == 0 || request->width > largest || request->height > largest)
        return result(FF_FAIL);
    source.draw(request->width, request->height, static_cast<FFUInt32*>(request->rgbaPixelBuffer));
    return result(FF_SUCCESS);
}

// ---- Parameter queries, answered by the prototype ----

FFMixed parameterCount(FFUInt32, FFMixed, FFGLInstance*)
{
    FFGLInstance* proto = getPrototype();
    return result(proto != nullptr ? proto->GetNumParams() : FF_FAIL);
}

FFMixed parameterName(FFUInt32, FFMixed input, FFGLInstance*)
{
    const auto* info = prototypeParameter(input.UIntValue);
    return pointerResult(info != nullptr ? info->name : nullptr);
}

FFMixed parameterDefault(FFUInt32, FFMixed input, FFGLInstance*)
{
    const auto* info = prototypeParameter(input.UIntValue);
    if (info == nullptr)
        return result(FF_FAIL);
    if (isTextType(info->type))
        return pointerResult(info->defaultText.c_str());
    return ffMixedFromFloat(info->defaultValue);
}

// Codes 15, 31 and 32: one number of the record each.
FFMixed parameterNumber(FFUInt32 code, FFMixed input, FFGLInstance*)
{
    const auto* info = prototypeParameter(input.UIntValue);
    if (info == nullptr)
        return result(FF_FAIL);
    if (code == FF_GET_PARAMETER_TYPE)
        return result(info->type);
    if (code == FF_GET_NUM_PARAMETER_ELEMENTS)
        return result(static_cast<FFUInt32>(info->elements.size()));
    return result(info->usage);
}

// Code 35 answers an address (null on failure), code 36 a float.
FFMixed parameterElement(FFUInt32 code, FFMixed input, FFGLInstance*)
{
    const auto* request = static_cast<const GetParameterElementNameStruct*>(input.PointerValue);
    const bool wantsName = code == FF_GET_PARAMETER_ELEMENT_NAME;
    const auto* info = request != nullptr ? prototypeParameter(request->ParameterNumber) : nullptr;
    if (info == nullptr || request->ElementNumber >= info->elements.size())
        return wantsName ? pointerResult(nullptr) : result(FF_FAIL);
    const auto& element = info->elements[request->ElementNumber];
    return wantsName ? pointerResult(element.name.c_str()) : ffMixedFromFloat(element.value);
}

FFMixed parameterRange(FFUInt32, FFMixed input, FFGLInstance*)
{
    auto* request = static_cast<GetRangeStruct*>(input.PointerValue);
    if (request == nullptr || getPrototype() == nullptr)
        return result(FF_FAIL);
    const auto* info = prototypeParameter(request->parameterNumber);
    request->min = info != nullptr ? info->minimum : 0.0f;
    request->max = info != nullptr ? info->maximum : 1.0f;
    return result(FF_SUCCESS);
}

FFMixed fileExtensionCount(FFUInt32, FFMixed input, FFGLInstance*)
{
    if (getPrototype() == nullptr)
        return result(FF_FAIL);
    const auto* info = prototypeParameter(input.UIntValue);
    return result(info != nullptr ? static_cast<FFUInt32>(info->fileExtensions.size()) : 0u);
}

FFMixed fileExtension(FFUInt32, FFMixed input, FFGLInstance*)
{
    const auto* request = static_cast<const GetFileExtensionStruct*>(input.PointerValue);
    const auto* info = request != nullptr ? prototypeParameter(request->ParameterNumber) : nullptr;
    if (info == nullptr || request->ExtensionNumber >= info->fileExtensions.size())
        return pointerResult(nullptr);
    return pointerResult(info->fileExtensions[request->ExtensionNumber].c_str());
}

// Codes 50 and 51: a parameter's group, from the module's records, or its
// label, from the instance's (a label may differ per instance), copied as
// the host asks: at most maxToWrite bytes and no terminating zero. An empty
// text copies nothing and succeeds: the host shows no group, or the name.
FFMixed parameterText(FFUInt32 code, FFMixed input, FFGLInstance* instance)
{
    const auto* request = static_cast<const GetParameterTextStruct*>(input.PointerValue);
    if (request == nullptr || request->stringBuffer.address == nullptr || request->stringBuffer.maxToWrite == 0)
        return result(FF_FAIL);
    const bool wantsGroup = code == FF_GET_PARAMETER_GROUP;
    FFGLInstance* owner = wantsGroup ? getPrototype() : instance;
    const auto* info = owner != nullptr ? owner->FindParamInfo(request->parameterNumber) : nullptr;
    if (info == nullptr)
        return result(FF_FAIL);
    const std::string& text = wantsGroup ? info->group : info->label;
    const std::size_t count = std::min<std::size_t>(text.size(), request->stringBuffer.maxToWrite);
    std::memcpy(request->stringBuffer.address, text.data(), count);
    return result(FF_SUCCESS);
}

// An instance's own visibility when the host names one, else the prototype's.
FFMixed parameterVisibility(FFUInt32, FFMixed input, FFGLInstance* instance)
{
    FFGLInstance* owner = instance != nullptr ? instance : getPrototype();
    const auto* info = owner != nullptr ? owner->FindParamInfo(input.UIntValue) : nullptr;
    return result(info == nullptr ? FF_FAIL : (info->visible ? 1u : 0u));
}

// ---- Instance lifecycle ----

FFMixed instantiate(FFUInt32, FFMixed input, FFGLInstance*)
{
    const auto* viewport = static_cast<const FFGLViewportStruct*>(input.PointerValue);
    if (ModuleInfo::Registered() == nullptr || viewport == nullptr)
        return result(FF_FAIL);
    FFGLInstance* proto = getPrototype();
    if (proto == nullptr)
        return result(FF_FAIL);
    // Owned here until it is handed to the host: a failure or an exception
    // on the way leaves no instance behind.
    std::unique_ptr<FFGLInstance> instance(makeInstance());
    if (instance == nullptr)
        return result(FF_FAIL);

    // The host is told these defaults; the instance starts with exactly them.
    for (FFUInt32 i = 0; i < proto->GetNumParams(); ++i)
    {
        const auto* info = proto->FindParamInfo(i);
        if (info == nullptr)
            continue;
        const FFResult set = isTextType(info->type) ? instance->SetTextParameter(i, info->defaultText.c_str())
                                                    : instance->SetFloatParameter(i, info->defaultValue);
        if (set == FF_FAIL)
            return result(FF_FAIL);
    }

    if (!GLLoader::loadOnce())
    {
        // A host reports a refused instance as a plug-in that failed.
        const std::string_view name = pluginName();
        std::fprintf(stderr, "%.*s needs OpenGL 3.2 core or later; %s\n", static_cast<int>(name.size()), name.data(),
                     GLLoader::refusal().c_str());
        return result(FF_FAIL);
    }

    // What a failed or interrupted InitGL made is freed with the context current.
    FFResult initialised = FF_FAIL;
    try
    {
        initialised = instance->InitGL(viewport);
    }
    catch (...)
    {
        instance->DeInitGL();
        throw;
    }
    if (initialised != FF_SUCCESS)
    {
        instance->DeInitGL();
        return result(FF_FAIL);
    }
    return pointerResult(instance.release());
}

// The host forgets the instance whatever happens here, so it is deleted
// even when its teardown throws.
FFMixed deinstantiate(FFUInt32, FFMixed, FFGLInstance* instance)
{
    const std::unique_ptr<FFGLInstance> owned(instance);
    if (owned->IsConnected())
    {
        owned->Disconnect();
        owned->SetConnected(false);
    }
    owned->DeInitGL();
    return result(FF_SUCCESS);
}

FFMixed connection(FFUInt32 code, FFMixed, FFGLInstance* instance)
{
    const bool connect = code == FF_CONNECT;
    const FFResult answer = connect ? instance->Connect() : instance->Disconnect();
    if (answer == FF_SUCCESS)
        instance->SetConnected(connect);
    return result(answer);
}

FFMixed resize(FFUInt32, FFMixed input, FFGLInstance* instance)
{
    const auto* viewport = static_cast<const FFGLViewportStruct*>(input.PointerValue);
    return result(viewport != nullptr ? instance->Resize(viewport) : FF_FAIL);
}

// The first frame connects the instance, as hosts that never send code 21 expect.
FFMixed processFrame(FFUInt32, FFMixed input, FFGLInstance* instance)
{
    auto* frame = static_cast<ProcessOpenGLStruct*>(input.PointerValue);
    if (frame == nullptr)
        return result(FF_FAIL);
    if (!instance->IsConnected())
    {
        instance->Connect();
        instance->SetConnected(true);
    }
    return result(instance->ProcessOpenGL(frame));
}

// ---- An instance's parameters ----

FFMixed parameterDisplay(FFUInt32, FFMixed input, FFGLInstance* instance)
{
    return pointerResult(instance->GetParameterDisplay(input.UIntValue));
}

// Codes 8 and 9 come every frame: the type is read from the instance's own
// records (made by the same constructor as the prototype's), so a frame
// never waits on the prototype nor needs it after code 2.
FFMixed setParameter(FFUInt32, FFMixed input, FFGLInstance* instance)
{
    const auto* request = static_cast<const SetParameterStruct*>(input.PointerValue);
    if (request == nullptr)
        return result(FF_FAIL);
    const auto* info = instance->FindParamInfo(request->ParameterNumber);
    if (info != nullptr && isTextType(info->type))
        return result(instance->SetTextParameter(request->ParameterNumber,
                                                 static_cast<const char*>(request->NewParameterValue.PointerValue)));
    return result(
        instance->SetFloatParameter(request->ParameterNumber, floatFromBits(request->NewParameterValue.UIntValue)));
}

FFMixed getParameter(FFUInt32, FFMixed input, FFGLInstance* instance)
{
    const FFUInt32 index = input.UIntValue;
    const auto* info = instance->FindParamInfo(index);
    if (info != nullptr && isTextType(info->type))
        return pointerResult(instance->GetTextParameter(index));
    return ffMixedFromFloat(instance->GetFloatParameter(index));
}

FFMixed setElementValue(FFUInt32, FFMixed input, FFGLInstance* instance)
{
    const auto* request = static_cast<const SetParameterElementValueStruct*>(input.PointerValue);
    if (request == nullptr)
        return result(FF_FAIL);
    return result(instance->SetParameterElementValue(request->ParameterNumber, request->ElementNumber,
                                                     request->NewParameterValue));
}

// With no event array the host asks how many parameters have events pending;
// with one, up to numEvents of them are handed over and cleared.
FFMixed parameterEvents(FFUInt32, FFMixed input, FFGLInstance* instance)
{
    auto* request = static_cast<GetParamEventsStruct*>(input.PointerValue);
    if (request == nullptr)
        return result(FF_FAIL);
    auto& records = instance->ParamInfos();
    if (request->events == nullptr)
    {
        FFUInt32 pending = 0;
        for (const auto& record : records)
            pending += record.pendingEvents != 0 ? 1u : 0u;
        request->numEvents = pending;
        return result(FF_SUCCESS);
    }
    FFUInt32 filled = 0;
    for (auto& record : records)
    {
        if (filled >= request->numEvents)
            break;
        if (record.pendingEvents == 0)
            continue;
        request->events[filled].ParameterNumber = record.ID;
        request->events[filled].eventFlags = record.pendingEvents;
        record.pendingEvents = 0;
        ++filled;
    }
    request->numEvents = filled;
    return result(FF_SUCCESS);
}

// ---- What the host tells an instance ----

FFMixed inputStatus(FFUInt32, FFMixed input, FFGLInstance* instance)
{
    return result(instance->GetInputStatus(input.UIntValue));
}

FFMixed setTime(FFUInt32, FFMixed input, FFGLInstance* instance)
{
    const auto* time = static_cast<const double*>(input.PointerValue);
    return result(time != nullptr ? instance->SetTime(*time) : FF_FAIL);
}

FFMixed setBeat(FFUInt32, FFMixed input, FFGLInstance* instance)
{
    const auto* beat = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
    if (beat == nullptr)
        return result(FF_FAIL);
    instance->SetBeatInfo(beat->bpm, beat->barPhase);
    return result(FF_SUCCESS);
}

FFMixed setHostInfo(FFUInt32, FFMixed input, FFGLInstance* instance)
{
    const auto* host = static_cast<const SetHostinfoStruct*>(input.PointerValue);
    if (host == nullptr)
        return result(FF_FAIL);
    instance->SetHostInfo(host->name, host->version);
    return result(FF_SUCCESS);
}

FFMixed setSampleRate(FFUInt32, FFMixed input, FFGLInstance* instance)
{
    instance->SetSampleRate(input.UIntValue);
    return result(FF_SUCCESS);
}

// ---- The code table ----

using Handler = FFMixed (*)(FFUInt32 code, FFMixed input, FFGLInstance* instance);

enum class Needs
{
    module,  // answered whatever instance the host passes
    instance // fails without one
};

// What a code answers when its handler throws: the failure value, or null
// for the codes whose answer is an address.
enum class Fails
{
    withFail,
    withNull
};

struct CodeEntry
{
    FFUInt32 code;
    Needs needs;
    Fails fails;
    Handler handler;
};

// Codes not listed (1, 3, 11, 12, 14, ...) fail.
// clang-format off
constexpr CodeEntry codeTable[] = {
    // code                                  needs              on exception     handler
    {FF_GET_INFO,                            Needs::module,     Fails::withNull, getInfo},
    {FF_DEINITIALISE,                        Needs::module,     Fails::withFail, deinitialise},
    {FF_GET_NUM_PARAMETERS,                  Needs::module,     Fails::withFail, parameterCount},
    {FF_GET_PARAMETER_NAME,                  Needs::module,     Fails::withNull, parameterName},
    {FF_GET_PARAMETER_DEFAULT,               Needs::module,     Fails::withFail, parameterDefault},
    {FF_GET_PARAMETER_DISPLAY,               Needs::instance,   Fails::withNull, parameterDisplay},
    {FF_SET_PARAMETER,                       Needs::instance,   Fails::withFail, setParameter},
    {FF_GET_PARAMETER,                       Needs::instance,   Fails::withFail, getParameter},
    {FF_GET_PLUGIN_CAPS,                     Needs::module,     Fails::withFail, capability},
    {FF_GET_EXTENDED_INFO,                   Needs::module,     Fails::withNull, getInfo},
    {FF_GET_PARAMETER_TYPE,                  Needs::module,     Fails::withFail, parameterNumber},
    {FF_GET_INPUT_STATUS,                    Needs::instance,   Fails::withFail, inputStatus},
    {FF_PROCESS_OPENGL,                      Needs::instance,   Fails::withFail, processFrame},
    {FF_INSTANTIATE_GL,                      Needs::module,     Fails::withFail, instantiate},
    {FF_DEINSTANTIATE_GL,                    Needs::instance,   Fails::withFail, deinstantiate},
    {FF_SET_TIME,                            Needs::instance,   Fails::withFail, setTime},
    {FF_CONNECT,                             Needs::instance,   Fails::withFail, connection},
    {FF_DISCONNECT,                          Needs::instance,   Fails::withFail, connection},
    {FF_RESIZE,                              Needs::instance,   Fails::withFail, resize},
    {FF_GET_NUM_PARAMETER_ELEMENTS,          Needs::module,     Fails::withFail, parameterNumber},
    {FF_GET_PARAMETER_USAGE,                 Needs::module,     Fails::withFail, parameterNumber},
    {FF_GET_PLUGIN_SHORT_NAME,               Needs::module,     Fails::withNull, shortName},
    {FF_INITIALISE_V2,                       Needs::module,     Fails::withFail, initialise},
    {FF_GET_PARAMETER_ELEMENT_NAME,          Needs::module,     Fails::withNull, parameterElement},
    {FF_GET_PARAMETER_ELEMENT_VALUE,         Needs::module,     Fails::withFail, parameterElement},
    {FF_SET_PARAMETER_ELEMENT_VALUE,         Needs::instance,   Fails::withFail, setElementValue},
    {FF_SET_BEATINFO,                        Needs::instance,   Fails::withFail, setBeat},
    {FF_SET_HOSTINFO,                        Needs::instance,   Fails::withFail, setHostInfo},
    {FF_SET_SAMPLERATE,                      Needs::instance,   Fails::withFail, setSampleRate},
    {FF_GET_RANGE,                           Needs::module,     Fails::withFail, parameterRange},
    {FF_GET_THUMBNAIL,                       Needs::module,     Fails::withFail, thumbnail},
    {FF_GET_NUM_FILE_PARAMETER_EXTENSIONS,   Needs::module,     Fails::withFail, fileExtensionCount},
    {FF_GET_FILE_PARAMETER_EXTENSION,        Needs::module,     Fails::withNull, fileExtension},
    {FF_GET_PARAMETER_VISIBILITY,            Needs::module,     Fails::withFail, parameterVisibility},
    {FF_GET_PARAMETER_EVENTS,                Needs::instance,   Fails::withFail, parameterEvents},
    {FF_GET_PARAMETER_GROUP,                 Needs::module,     Fails::withFail, parameterText},
    {FF_GET_PARAMETER_DISPLAY_NAME,          Needs::instance,   Fails::withFail, parameterText},
};
// clang-format on

const CodeEntry* findCode(FFUInt32 code)
{
    for (const auto& entry : codeTable)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// One line on standard error. Allocates nothing, so that it holds after
// std::bad_alloc.
void logException(FFUInt32 code, const char* what)
{
    const std::string_view name = pluginName();
    std::fprintf(stderr, "%.*s: plugMain code %u failed: %s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<unsigned>(code), what);
}
} // namespace

extern "C" FF_PLUGIN_EXPORT FFMixed plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID)
{
    auto* instance = static_cast<FFGLInstance*>(instanceID);
    const CodeEntry* entry = findCode(functionCode);
    if (entry == nullptr || (entry->needs == Needs::instance && instance == nullptr))
        return result(FF_FAIL);
    try
    {
        return entry->handler(functionCode, inputValue, instance);
    }
    catch (const std::exception& e)
    {
        logException(functionCode, e.what());
    }
    catch (...)
    {
        logException(functionCode, "an exception of unknown type");
    }
    return entry->fails == Fails::withNull ? pointerResult(nullptr) : result(FF_FAIL);
}
