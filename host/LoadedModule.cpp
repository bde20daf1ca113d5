/*
 * Wraps a module's single entry point. load opens the file through ModuleLibrary and looks up
 * plugMain. Every other method packs its arguments into an FFMixed or a request record and goes
 * through call, so the module must be loaded first. Module-level queries pass a null instance, and
 * per-instance calls pass the handle that instantiate returned. parameters builds the table from
 * module-level codes, and readLabels then fills its labels from an instance.
 */
#include "LoadedModule.h"

#include <cstring>

LoadedModule::~LoadedModule()
{
    unload();
}

bool LoadedModule::load(const std::string& path)
{
    // Unloads any earlier module first, so load may be called again.
    unload();
    if (!library.open(path))
    {
        lastError = "cannot load " + path + ": " + library.error();
        return false;
    }
    plugMain = reinterpret_cast<FFPlugMainFunc>(library.symbol("plugMain"));
    if (plugMain == nullptr)
    {
        lastError = path + " is not an FFGL plug-in: it has no plugMain";
        // Closing here keeps loaded() false, since plugMain stays null.
        library.close();
        return false;
    }
    return true;
}

void LoadedModule::unload()
{
    library.close();
    plugMain = nullptr;
}

FFMixed LoadedModule::call(FFUInt32 code, FFMixed input, FFInstanceID instance) const
{
    // plugMain must be set, so this is only valid between a successful load and unload.
    return plugMain(code, input, instance);
}

FFUInt32 LoadedModule::callUInt(FFUInt32 code, FFUInt32 input, FFInstanceID instance) const
{
    // Both helpers read the answer as an unsigned value: a code such as FF_SUCCESS or FF_FAIL, or
    // a float's bits.
    return call(code, ffMixedFromUInt(input), instance).UIntValue;
}

FFUInt32 LoadedModule::callPointer(FFUInt32 code, const void* input, FFInstanceID instance) const
{
    return call(code, ffMixedFromPointer(input), instance).UIntValue;
}

const PluginInfoStruct* LoadedModule::info() const
{
    return static_cast<const PluginInfoStruct*>(call(FF_GET_INFO).PointerValue);
}

const PluginExtendedInfoStruct* LoadedModule::extendedInfo() const
{
    return static_cast<const PluginExtendedInfoStruct*>(call(FF_GET_EXTENDED_INFO).PointerValue);
}

std::string LoadedModule::typeName(FFUInt32 type)
{
    switch (type)
    {
    case FF_TYPE_BOOLEAN:
        return "boolean";
    case FF_TYPE_EVENT:
        return "event";
    case FF_TYPE_RED:
        return "red";
    case FF_TYPE_GREEN:
        return "green";
    case FF_TYPE_BLUE:
        return "blue";
    case FF_TYPE_XPOS:
        return "x";
    case FF_TYPE_YPOS:
        return "y";
    case FF_TYPE_INTEGER:
        return "integer";
    case FF_TYPE_STANDARD:
        return "standard";
    case FF_TYPE_OPTION:
        return "option";
    case FF_TYPE_BUFFER:
        return "buffer";
    case FF_TYPE_FILE:
        return "file";
    case FF_TYPE_TEXT:
        return "text";
    case FF_TYPE_HUE:
        return "hue";
    case FF_TYPE_SATURATION:
        return "saturation";
    case FF_TYPE_BRIGHTNESS:
        return "brightness";
    case FF_TYPE_ALPHA:
        return "alpha";
    default:
        // Unknown codes come back as their number, for example "type 99".
        return "type " + std::to_string(type);
    }
}

std::string LoadedModule::usageName(FFUInt32 usage)
{
    switch (usage)
    {
    case FF_USAGE_STANDARD:
        return "standard";
    case FF_USAGE_FFT:
        return "fft";
    default:
        return "usage " + std::to_string(usage);
    }
}

std::string LoadedModule::pluginTypeName(FFUInt32 type)
{
    switch (type)
    {
    case FF_EFFECT:
        return "effect";
    case FF_SOURCE:
        return "source";
    case FF_MIXER:
        return "mixer";
    default:
        return "type " + std::to_string(type);
    }
}

std::string LoadedModule::fieldText(const char* field, std::size_t width)
{
    // strnlen stops at width, so a field that fills all its bytes without a terminating zero is
    // read whole and no further.
    return std::string(field, strnlen(field, width));
}

std::vector<LoadedModule::Parameter> LoadedModule::parameters() const
{
    std::vector<Parameter> result;
    const FFUInt32 count = callUInt(FF_GET_NUM_PARAMETERS);
    // A module that fails the count gives an empty table.
    if (count == FF_FAIL)
        return result;
    for (FFUInt32 i = 0; i < count; ++i)
    {
        Parameter p;
        p.index = i;
        if (const auto* name = static_cast<const char*>(call(FF_GET_PARAMETER_NAME, ffMixedFromUInt(i)).PointerValue))
            p.name = fieldText(name, 16);
        // The default arrives as the float's bit pattern in the unsigned answer.
        p.defaultValue = floatFromBits(callUInt(FF_GET_PARAMETER_DEFAULT, i));
        p.type = callUInt(FF_GET_PARAMETER_TYPE, i);
        const FFUInt32 elements = callUInt(FF_GET_NUM_PARAMETER_ELEMENTS, i);
        // A failed count becomes 0, so an option parameter then gets no elements.
        p.elementCount = elements != FF_FAIL ? elements : 0;
        const FFUInt32 usage = callUInt(FF_GET_PARAMETER_USAGE, i);
        p.usage = usage != FF_FAIL ? usage : FF_USAGE_STANDARD;
        if (p.type == FF_TYPE_OPTION)
        {
            for (FFUInt32 e = 0; e < p.elementCount; ++e)
            {
                GetParameterElementNameStruct request{i, e};
                const auto* name = static_cast<const char*>(
                    call(FF_GET_PARAMETER_ELEMENT_NAME, ffMixedFromPointer(&request)).PointerValue);
                const float value = floatFromBits(callPointer(FF_GET_PARAMETER_ELEMENT_VALUE, &request));
                // A choice that has no name keeps its value under an empty string.
                p.elements.emplace_back(name != nullptr ? name : "", value);
            }
        }
        // The range starts at 0 to 1 and stays there when the module answers anything but
        // FF_SUCCESS.
        GetRangeStruct range{i, 0.0f, 1.0f};
        if (callPointer(FF_GET_RANGE, &range) == FF_SUCCESS)
        {
            p.minimum = range.min;
            p.maximum = range.max;
        }
        // Null instance: the answer comes from the module's own records.
        p.visible = callUInt(FF_GET_PARAMETER_VISIBILITY, i) != 0;
        p.group = parameterText(FF_GET_PARAMETER_GROUP, i, nullptr);
        result.push_back(std::move(p));
    }
    return result;
}

std::string LoadedModule::parameterText(FFUInt32 code, FFUInt32 index, FFInstanceID instance) const
{
    // Cleared first: the module writes no terminating zero.
    char text[256] = {};
    // The module may copy at most 255 bytes, so the last byte of text stays zero.
    GetParameterTextStruct request{index, {text, sizeof text - 1}};
    if (callPointer(code, &request, instance) != FF_SUCCESS)
        return "";
    return fieldText(text, sizeof text);
}

void LoadedModule::readLabels(FFInstanceID instance, std::vector<Parameter>& parameters) const
{
    for (auto& p : parameters)
        p.label = parameterText(FF_GET_PARAMETER_DISPLAY_NAME, p.index, instance);
}

bool LoadedModule::thumbnailSize(FFUInt32& width, FFUInt32& height) const
{
    GetThumbnailStruct request{0, 0, nullptr};
    // Asked with a null buffer, the module answers only the size; a zero width or height counts as
    // no thumbnail.
    if (callPointer(FF_GET_THUMBNAIL, &request) != FF_SUCCESS || request.width == 0 || request.height == 0)
        return false;
    width = request.width;
    height = request.height;
    return true;
}

std::vector<FFUInt32> LoadedModule::thumbnail(FFUInt32 width, FFUInt32 height) const
{
    // The size is computed in std::size_t; a zero width or height gives an empty vector, and the
    // module is then not called.
    std::vector<FFUInt32> words(static_cast<std::size_t>(width) * height);
    GetThumbnailStruct request{width, height, words.data()};
    if (words.empty() || callPointer(FF_GET_THUMBNAIL, &request) != FF_SUCCESS)
        return {};
    return words;
}

FFUInt32 LoadedModule::initialise() const
{
    return callUInt(FF_INITIALISE_V2);
}

FFUInt32 LoadedModule::deinitialise() const
{
    return callUInt(FF_DEINITIALISE);
}

FFUInt32 LoadedModule::capability(FFUInt32 capability) const
{
    return callUInt(FF_GET_PLUGIN_CAPS, capability);
}

FFInstanceID LoadedModule::instantiate(FFUInt32 width, FFUInt32 height) const
{
    // The viewport starts at the origin; only its size comes from the caller.
    FFGLViewportStruct viewport{0, 0, width, height};
    const FFMixed answer = call(FF_INSTANTIATE_GL, ffMixedFromPointer(&viewport));
    // Either form of refusal gives null: FF_FAIL in the answer, or a null pointer.
    if (answer.UIntValue == FF_FAIL || answer.PointerValue == nullptr)
        return nullptr;
    return answer.PointerValue;
}

FFUInt32 LoadedModule::deinstantiate(FFInstanceID instance) const
{
    return callUInt(FF_DEINSTANTIATE_GL, 0, instance);
}

FFUInt32 LoadedModule::setParameter(FFInstanceID instance, FFUInt32 index, float value) const
{
    SetParameterStruct request{};
    request.ParameterNumber = index;
    request.NewParameterValue = ffMixedFromFloat(value);
    return callPointer(FF_SET_PARAMETER, &request, instance);
}

float LoadedModule::getParameter(FFInstanceID instance, FFUInt32 index) const
{
    return floatFromBits(callUInt(FF_GET_PARAMETER, index, instance));
}

FFUInt32 LoadedModule::setTime(FFInstanceID instance, double seconds) const
{
    // The time travels as a pointer to this function's own double, read during the call.
    return callPointer(FF_SET_TIME, &seconds, instance);
}

FFUInt32 LoadedModule::setElement(FFInstanceID instance, FFUInt32 index, FFUInt32 element, float value) const
{
    SetParameterElementValueStruct request{index, element, value};
    return callPointer(FF_SET_PARAMETER_ELEMENT_VALUE, &request, instance);
}

FFUInt32 LoadedModule::setBeat(FFInstanceID instance, float bpm, float barPhase) const
{
    SetBeatinfoStruct request{bpm, barPhase};
    return callPointer(FF_SET_BEATINFO, &request, instance);
}

FFUInt32 LoadedModule::setSampleRate(FFInstanceID instance, FFUInt32 hertz) const
{
    return callUInt(FF_SET_SAMPLERATE, hertz, instance);
}

FFUInt32 LoadedModule::setHostInfo(FFInstanceID instance, const char* name, const char* version) const
{
    SetHostinfoStruct request{name, version};
    return callPointer(FF_SET_HOSTINFO, &request, instance);
}

FFUInt32 LoadedModule::resize(FFInstanceID instance, FFUInt32 width, FFUInt32 height) const
{
    FFGLViewportStruct viewport{0, 0, width, height};
    return callPointer(FF_RESIZE, &viewport, instance);
}

FFUInt32 LoadedModule::processFrame(FFInstanceID instance, const FFGLTextureStruct& input,
                                    FFUInt32 hostFramebuffer) const
{
    // The module gets a pointer to a local copy, valid only while the call lasts.
    FFGLTextureStruct texture = input;
    FFGLTextureStruct* textures[] = {&texture};
    ProcessOpenGLStruct frame{1, textures, hostFramebuffer};
    return callPointer(FF_PROCESS_OPENGL, &frame, instance);
}

FFUInt32 LoadedModule::processFrame(FFInstanceID instance, const std::vector<FFGLTextureStruct>& inputs,
                                    FFUInt32 hostFramebuffer) const
{
    std::vector<FFGLTextureStruct> textures = inputs;
    std::vector<FFGLTextureStruct*> pointers;
    // The pointers are taken after textures is fully built, so no reallocation moves what they
    // point at.
    for (auto& texture : textures)
        pointers.push_back(&texture);
    // No inputs, as for a source, send a count of 0 with a null array.
    ProcessOpenGLStruct frame{static_cast<FFUInt32>(pointers.size()), pointers.empty() ? nullptr : pointers.data(),
                              hostFramebuffer};
    return callPointer(FF_PROCESS_OPENGL, &frame, instance);
}
