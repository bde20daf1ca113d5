// The module's one entry point: every FFGL 2.1 function code a host sends
// ends here. Nothing may throw or crash across this boundary.
#include "CFFGLPlugin.h"
#include "CFFGLPluginInfo.h"
#include "GLLoader.h"

#include <cstring>

namespace
{
// Created on first need by getPrototype and deleted on FF_DEINITIALISE. The parameter, name and
// element queries in dispatch's first switch read this one object, apart from visibility when an
// instance is given.
CFFGLPlugin* prototype = nullptr;

FFMixed result(FFUInt32 value)
{
    return ffMixedFromUInt(value);
}
FFMixed pointerResult(const void* pointer)
{
    return ffMixedFromPointer(pointer);
}

FFUInt32 floatBits(float value)
{
    // A float result travels as its bit pattern in the 32-bit field, so 1.0f goes out as
    // 0x3F800000, not as 1.
    FFUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool isTextType(FFUInt32 type)
{
    return type == FF_TYPE_TEXT || type == FF_TYPE_FILE;
}

CFFGLPlugin* makeInstance()
{
    // Null when no identity record is registered or it has no factory. A factory's failure also
    // gives null, and the instance pointer is read only after success.
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
    if (info == nullptr || info->GetFactory() == nullptr)
        return nullptr;
    CFFGLPlugin* instance = nullptr;
    if (info->GetFactory()(&instance) == FF_FAIL)
        return nullptr;
    return instance;
}

// The process-wide instance that answers parameter queries; never sees GL.
CFFGLPlugin* getPrototype()
{
    // After FF_DEINITIALISE has deleted it, the next query makes a new one.
    if (prototype == nullptr)
        prototype = makeInstance();
    return prototype;
}

void destroyPrototype()
{
    delete prototype;
    prototype = nullptr;
}

FFMixed instantiateGL(const FFGLViewportStruct* viewport)
{
    if (CFFGLPluginInfo::Registered() == nullptr || viewport == nullptr)
        return result(FF_FAIL);
    // The prototype is made first because its parameter records supply the defaults copied below.
    CFFGLPlugin* proto = getPrototype();
    if (proto == nullptr)
        return result(FF_FAIL);
    CFFGLPlugin* instance = makeInstance();
    if (instance == nullptr)
        return result(FF_FAIL);

    // The host is told these defaults; the instance starts with exactly them.
    for (FFUInt32 i = 0; i < proto->GetNumParams(); ++i)
    {
        const auto* info = proto->FindParamInfo(i);
        if (info == nullptr)
            continue;
        // Text and file parameters take their default text, every other type its float default.
        // One refused default discards the whole instance.
        const FFResult set = isTextType(info->type) ? instance->SetTextParameter(i, info->defaultText.c_str())
                                                    : instance->SetFloatParameter(i, info->defaultValue);
        if (set == FF_FAIL)
        {
            delete instance;
            return result(FF_FAIL);
        }
    }

    // GL entry points are loaded before InitGL, the first call here that uses GL; a failed load
    // frees the instance without DeInitGL.
    if (!GLLoader::loadOnce())
    {
        delete instance;
        return result(FF_FAIL);
    }

    if (instance->InitGL(viewport) != FF_SUCCESS)
    {
        // DeInitGL runs after a failed InitGL too, so a partial set-up is undone before the
        // instance is deleted.
        instance->DeInitGL();
        delete instance;
        return result(FF_FAIL);
    }
    return pointerResult(instance);
}

FFMixed parameterEvents(CFFGLPlugin& instance, GetParamEventsStruct* request)
{
    auto& records = instance.ParamInfos();
    // A two-call exchange: with a null events array the host learns how many records have pending
    // events, then calls again with an array of numEvents entries to fill.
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
        // numEvents is the array's capacity on the way in and the count filled on the way out;
        // records past the capacity keep their flags for the next call.
        if (filled >= request->numEvents)
            break;
        if (record.pendingEvents == 0)
            continue;
        request->events[filled].ParameterNumber = record.ID;
        request->events[filled].eventFlags = record.pendingEvents;
        // Clearing the flags once copied reports each pending event only once.
        record.pendingEvents = 0;
        ++filled;
    }
    request->numEvents = filled;
    return result(FF_SUCCESS);
}

FFMixed dispatch(FFUInt32 code, FFMixed input, CFFGLPlugin* instance)
{
    // Both views of the input are read up front; each case uses the one its function code carries,
    // a number or a pointer to a request.
    const FFUInt32 index = input.UIntValue;
    void* const pointer = input.PointerValue;

    // This first switch answers the codes that need no instance, most of them from the prototype;
    // any other code falls through to the checks below.
    switch (code)
    {
    case FF_GET_INFO:
    {
        const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
        return pointerResult(info != nullptr ? info->GetPluginInfo() : nullptr);
    }
    case FF_GET_EXTENDED_INFO:
    {
        const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
        return pointerResult(info != nullptr ? info->GetPluginExtendedInfo() : nullptr);
    }
    case FF_DEINITIALISE:
        destroyPrototype();
        return result(FF_SUCCESS);
    case FF_INITIALISE_V2:
        // Making the prototype is the module's only set-up here; a failure means the factory could
        // not build an effect.
        return result(getPrototype() != nullptr ? FF_SUCCESS : FF_FAIL);

    case FF_GET_NUM_PARAMETERS:
    {
        CFFGLPlugin* proto = getPrototype();
        return result(proto != nullptr ? proto->GetNumParams() : FF_FAIL);
    }
    case FF_GET_PARAMETER_NAME:
    {
        CFFGLPlugin* proto = getPrototype();
        const auto* info = proto != nullptr ? proto->FindParamInfo(index) : nullptr;
        return pointerResult(info != nullptr ? info->name : nullptr);
    }
    case FF_GET_PARAMETER_DEFAULT:
    {
        CFFGLPlugin* proto = getPrototype();
        const auto* info = proto != nullptr ? proto->FindParamInfo(index) : nullptr;
        if (info == nullptr)
            return result(FF_FAIL);
        // A text or file parameter's default is a pointer into the prototype's record, so it lasts
        // as long as the prototype does; other types return float bits.
        if (isTextType(info->type))
            return pointerResult(info->defaultText.c_str());
        return result(floatBits(info->defaultValue));
    }
    case FF_GET_PLUGIN_CAPS:
    {
        if (getPrototype() == nullptr)
            return result(FF_FAIL);
        // Any capability other than these three is answered as unsupported.
        switch (index)
        {
        case FF_CAP_SET_TIME:
        case FF_CAP_MINIMUM_INPUT_FRAMES:
        case FF_CAP_MAXIMUM_INPUT_FRAMES:
            return result(FF_SUPPORTED);
        default:
            return result(FF_UNSUPPORTED);
        }
    }
    case FF_GET_PARAMETER_TYPE:
    case FF_GET_NUM_PARAMETER_ELEMENTS:
    case FF_GET_PARAMETER_USAGE:
    {
        CFFGLPlugin* proto = getPrototype();
        const auto* info = proto != nullptr ? proto->FindParamInfo(index) : nullptr;
        if (info == nullptr)
            return result(FF_FAIL);
        // One lookup serves the three codes, and an unknown parameter number fails each of them.
        if (code == FF_GET_PARAMETER_TYPE)
            return result(info->type);
        if (code == FF_GET_NUM_PARAMETER_ELEMENTS)
            return result(static_cast<FFUInt32>(info->elements.size()));
        return result(info->usage);
    }
    case FF_GET_PLUGIN_SHORT_NAME:
    {
        CFFGLPlugin* proto = getPrototype();
        return pointerResult(proto != nullptr ? proto->GetShortName() : nullptr);
    }
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    {
        const auto* request = static_cast<const GetParameterElementNameStruct*>(pointer);
        const bool wantsName = code == FF_GET_PARAMETER_ELEMENT_NAME;
        CFFGLPlugin* proto = request != nullptr ? getPrototype() : nullptr;
        const auto* info = proto != nullptr ? proto->FindParamInfo(request->ParameterNumber) : nullptr;
        // A bad request fails in the kind of answer expected: a null name, or FF_FAIL in place of
        // a value.
        if (info == nullptr || request->ElementNumber >= info->elements.size())
            return wantsName ? pointerResult(nullptr) : result(FF_FAIL);
        const auto& element = info->elements[request->ElementNumber];
        return wantsName ? pointerResult(element.name.c_str()) : result(floatBits(element.value));
    }
    case FF_GET_RANGE:
    {
        auto* request = static_cast<GetRangeStruct*>(pointer);
        if (request == nullptr)
            return result(FF_FAIL);
        CFFGLPlugin* proto = getPrototype();
        if (proto == nullptr)
            return result(FF_FAIL);
        const auto* info = proto->FindParamInfo(request->parameterNumber);
        // An unknown parameter number still succeeds, with the range 0 to 1.
        request->min = info != nullptr ? info->minimum : 0.0f;
        request->max = info != nullptr ? info->maximum : 1.0f;
        return result(FF_SUCCESS);
    }
    case FF_GET_THUMBNAIL:
    {
        // No thumbnail is offered: the size is zeroed, so a host reading it sees an empty image,
        // and the call fails.
        if (auto* request = static_cast<GetThumbnailStruct*>(pointer))
            request->width = request->height = 0;
        return result(FF_FAIL);
    }
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
    {
        CFFGLPlugin* proto = getPrototype();
        if (proto == nullptr)
            return result(FF_FAIL);
        const auto* info = proto->FindParamInfo(index);
        // A parameter the prototype does not know has no extensions rather than a failure.
        return result(info != nullptr ? static_cast<FFUInt32>(info->fileExtensions.size()) : 0u);
    }
    case FF_GET_FILE_PARAMETER_EXTENSION:
    {
        const auto* request = static_cast<const GetFileExtensionStruct*>(pointer);
        if (request == nullptr)
            return pointerResult(nullptr);
        CFFGLPlugin* proto = getPrototype();
        const auto* info = proto != nullptr ? proto->FindParamInfo(request->ParameterNumber) : nullptr;
        if (info == nullptr || request->ExtensionNumber >= info->fileExtensions.size())
            return pointerResult(nullptr);
        return pointerResult(info->fileExtensions[request->ExtensionNumber].c_str());
    }
    case FF_GET_PARAMETER_VISIBILITY:
    {
        // This is the only parameter query here that prefers the host's instance's own record to
        // the prototype's.
        CFFGLPlugin* owner = instance != nullptr ? instance : getPrototype();
        const auto* info = owner != nullptr ? owner->FindParamInfo(index) : nullptr;
        return result(info == nullptr ? FF_FAIL : (info->visible ? 1u : 0u));
    }
    case FF_INSTANTIATE_GL:
        return instantiateGL(static_cast<const FFGLViewportStruct*>(pointer));
    default:
        break;
    }

    // Everything below works on an instance.
    switch (code)
    {
    case FF_GET_PARAMETER_DISPLAY:
    case FF_SET_PARAMETER:
    case FF_GET_PARAMETER:
    case FF_GET_INPUT_STATUS:
    case FF_PROCESS_OPENGL:
    case FF_DEINSTANTIATE_GL:
    case FF_SET_TIME:
    case FF_CONNECT:
    case FF_DISCONNECT:
    case FF_RESIZE:
    case FF_SET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_BEATINFO:
    case FF_SET_HOSTINFO:
    case FF_SET_SAMPLERATE:
    case FF_GET_PARAMETER_EVENTS:
        if (instance == nullptr)
            return result(FF_FAIL);
        break;
    // A code that neither switch knows fails here.
    default:
        return result(FF_FAIL);
    }

    switch (code)
    {
    case FF_GET_PARAMETER_DISPLAY:
        return pointerResult(instance->GetParameterDisplay(index));
    case FF_SET_PARAMETER:
    {
        const auto* request = static_cast<const SetParameterStruct*>(pointer);
        if (request == nullptr)
            return result(FF_FAIL);
        CFFGLPlugin* proto = getPrototype();
        // Whether a parameter takes text is looked up in the prototype's records; the value itself
        // is set on the host's instance.
        const auto* info = proto != nullptr ? proto->FindParamInfo(request->ParameterNumber) : nullptr;
        if (info != nullptr && isTextType(info->type))
            return result(instance->SetTextParameter(
                request->ParameterNumber, static_cast<const char*>(request->NewParameterValue.PointerValue)));
        // Any other parameter receives its float as bits in the integer field, copied out the way
        // floatBits sends them.
        float value;
        std::memcpy(&value, &request->NewParameterValue.UIntValue, sizeof value);
        return result(instance->SetFloatParameter(request->ParameterNumber, value));
    }
    case FF_GET_PARAMETER:
    {
        CFFGLPlugin* proto = getPrototype();
        const auto* info = proto != nullptr ? proto->FindParamInfo(index) : nullptr;
        if (info != nullptr && isTextType(info->type))
            return pointerResult(instance->GetTextParameter(index));
        return result(floatBits(instance->GetFloatParameter(index)));
    }
    case FF_GET_INPUT_STATUS:
        return result(instance->GetInputStatus(index));
    case FF_PROCESS_OPENGL:
    {
        auto* frame = static_cast<ProcessOpenGLStruct*>(pointer);
        if (frame == nullptr)
            return result(FF_FAIL);
        // A host that sends frames without FF_CONNECT still gets Connect called once before the
        // first frame it processes.
        if (!instance->IsConnected())
        {
            instance->Connect();
            instance->SetConnected(true);
        }
        return result(instance->ProcessOpenGL(frame));
    }
    case FF_DEINSTANTIATE_GL:
        // A connected instance is disconnected before DeInitGL and deletion; the pointer the host
        // holds is invalid once this returns.
        if (instance->IsConnected())
        {
            instance->Disconnect();
            instance->SetConnected(false);
        }
        instance->DeInitGL();
        delete instance;
        return result(FF_SUCCESS);
    case FF_SET_TIME:
    {
        const auto* time = static_cast<const double*>(pointer);
        return result(time != nullptr ? instance->SetTime(*time) : FF_FAIL);
    }
    case FF_CONNECT:
    {
        const FFResult answer = instance->Connect();
        // The flag follows only a successful Connect, so FF_PROCESS_OPENGL tries again on a later
        // frame when this one failed.
        if (answer == FF_SUCCESS)
            instance->SetConnected(true);
        return result(answer);
    }
    case FF_DISCONNECT:
    {
        const FFResult answer = instance->Disconnect();
        if (answer == FF_SUCCESS)
            instance->SetConnected(false);
        return result(answer);
    }
    case FF_RESIZE:
    {
        const auto* viewport = static_cast<const FFGLViewportStruct*>(pointer);
        return result(viewport != nullptr ? instance->Resize(viewport) : FF_FAIL);
    }
    case FF_SET_PARAMETER_ELEMENT_VALUE:
    {
        const auto* request = static_cast<const SetParameterElementValueStruct*>(pointer);
        auto* info = request != nullptr ? instance->FindParamInfo(request->ParameterNumber) : nullptr;
        if (info == nullptr || request->ElementNumber >= info->elements.size())
            return result(FF_FAIL);
        // This changes the instance's own record only; FF_GET_PARAMETER_ELEMENT_VALUE above still
        // reads the prototype's.
        info->elements[request->ElementNumber].value = request->NewParameterValue;
        return result(FF_SUCCESS);
    }
    case FF_SET_BEATINFO:
    {
        const auto* beat = static_cast<const SetBeatinfoStruct*>(pointer);
        if (beat == nullptr)
            return result(FF_FAIL);
        instance->SetBeatInfo(beat->bpm, beat->barPhase);
        return result(FF_SUCCESS);
    }
    case FF_SET_HOSTINFO:
    {
        const auto* host = static_cast<const SetHostinfoStruct*>(pointer);
        if (host == nullptr)
            return result(FF_FAIL);
        instance->SetHostInfo(host->name, host->version);
        return result(FF_SUCCESS);
    }
    case FF_SET_SAMPLERATE:
        // The rate arrives in the input's integer view, not behind a pointer.
        instance->SetSampleRate(index);
        return result(FF_SUCCESS);
    case FF_GET_PARAMETER_EVENTS:
    {
        auto* request = static_cast<GetParamEventsStruct*>(pointer);
        return request != nullptr ? parameterEvents(*instance, request) : result(FF_FAIL);
    }
    default:
        return result(FF_FAIL);
    }
}
} // namespace

// extern "C" keeps the name unmangled so a host can look it up by that name, and default
// visibility exports it from the shared library even where other symbols are hidden. The instance
// ID is the pointer that FF_INSTANTIATE_GL returned.
extern "C" __attribute__((visibility("default"))) FFMixed plugMain(FFUInt32 functionCode, FFMixed inputValue,
                                                                   FFInstanceID instanceID)
{
    return dispatch(functionCode, inputValue, static_cast<CFFGLPlugin*>(instanceID));
}
