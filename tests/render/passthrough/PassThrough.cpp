// A minimal FFGL 2.1 effect for the renderer's tests: it answers the codes a
// host sends and copies its input texture unchanged into the host's
// framebuffer. Compile definitions make variants that a host must reject:
// PASSTHROUGH_API_MAJOR/MINOR report another API version, PASSTHROUGH_REFUSE
// refuses every instantiation, PASSTHROUGH_NO_ENTRY exports no plugMain,
// PASSTHROUGH_FAIL_FRAMES fails every frame and leaves blending on, as a
// broken effect might. PASSTHROUGH_AUDIO adds a buffer parameter of usage
// FFT and writes every instance call a host makes, one line each, to the
// file PASSTHROUGH_LOG names, so that a test sees what a host sends and in
// which order. PASSTHROUGH_MARK_ORIGIN also paints the 8 x 8 texels
// at GL's origin (the bottom-left corner) magenta, so that a host can tell
// which way up it hands the picture over and takes the output back.
#include "FFGL.h"

#include <epoxy/gl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef PASSTHROUGH_API_MAJOR
#define PASSTHROUGH_API_MAJOR 2
#endif
#ifndef PASSTHROUGH_API_MINOR
#define PASSTHROUGH_API_MINOR 1
#endif

namespace
{
// One option parameter, so that a host's parameter handling has something to
// work on; "Vertical" turns the picture upside down, the default keeps it.
#ifdef PASSTHROUGH_AUDIO
// Then a buffer for the host's spectrum, of 64 elements unless
// PASSTHROUGH_SPECTRUM_ELEMENTS says otherwise.
#ifndef PASSTHROUGH_SPECTRUM_ELEMENTS
#define PASSTHROUGH_SPECTRUM_ELEMENTS 64
#endif
constexpr FFUInt32 parameterCount = 2;
constexpr FFUInt32 spectrumElements = PASSTHROUGH_SPECTRUM_ELEMENTS;
const char spectrumName[16] = {'S', 'p', 'e', 'c', 't', 'r', 'u', 'm'};
#else
constexpr FFUInt32 parameterCount = 1;
#endif
const char parameterName[16] = {'F', 'l', 'i', 'p'};
const char* const elementNames[] = {"None", "Vertical"};
const float elementValues[] = {0.0f, 1.0f};

PluginInfoStruct info = {PASSTHROUGH_API_MAJOR,
                         PASSTHROUGH_API_MINOR,
                         {'T', 'p', 'a', 's'},
                         {'P', 'a', 's', 's', '-', 't', 'h', 'r', 'o', 'u', 'g', 'h'},
                         FF_EFFECT};
PluginExtendedInfoStruct extendedInfo = {1, 0, "Copies its input unchanged", "Skeinfly tests", 0, nullptr};

struct Instance
{
    float flip = 0.0f;
    GLuint readFramebuffer = 0;
};

FFMixed fromUInt(FFUInt32 value)
{
    return ffMixedFromUInt(value);
}

// One line for a call a host made to an instance (PASSTHROUGH_AUDIO only).
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void record([[maybe_unused]] const char* format, ...)
{
#ifdef PASSTHROUGH_AUDIO
    static std::FILE* log = nullptr;
    if (log == nullptr)
    {
        const char* path = std::getenv("PASSTHROUGH_LOG");
        if (path == nullptr || (log = std::fopen(path, "a")) == nullptr)
            return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(log, format, arguments);
    va_end(arguments);
    std::fputc('\n', log);
    std::fflush(log);
#endif
}

// An instance call in the words of the log: the code and what it carries.
void recordCall(FFUInt32 code, FFMixed input)
{
    switch (code)
    {
    case FF_SET_PARAMETER:
        if (const auto* r = static_cast<const SetParameterStruct*>(input.PointerValue))
            record("8 %u %.9g", r->ParameterNumber, static_cast<double>(floatFromBits(r->NewParameterValue.UIntValue)));
        return;
    case FF_SET_TIME:
        if (const auto* seconds = static_cast<const double*>(input.PointerValue))
            record("20 %.9g", *seconds);
        return;
    case FF_SET_PARAMETER_ELEMENT_VALUE:
        if (const auto* r = static_cast<const SetParameterElementValueStruct*>(input.PointerValue))
            record("37 %u %u %.9g", r->ParameterNumber, r->ElementNumber, static_cast<double>(r->NewParameterValue));
        return;
    case FF_SET_BEATINFO:
        if (const auto* r = static_cast<const SetBeatinfoStruct*>(input.PointerValue))
            record("38 %.9g %.9g", static_cast<double>(r->bpm), static_cast<double>(r->barPhase));
        return;
    case FF_SET_SAMPLERATE:
        record("40 %u", input.UIntValue);
        return;
    default:
        record("%u", code);
        return;
    }
}

FFMixed instantiate(const FFGLViewportStruct* viewport)
{
#ifdef PASSTHROUGH_REFUSE
    (void)viewport;
    return fromUInt(FF_FAIL);
#else
    if (viewport == nullptr)
        return fromUInt(FF_FAIL);
    auto* instance = new Instance;
    glGenFramebuffers(1, &instance->readFramebuffer);
    return ffMixedFromPointer(instance);
#endif
}

FFMixed process(Instance* instance, const ProcessOpenGLStruct* frame)
{
    if (frame == nullptr || frame->numInputTextures < 1 || frame->inputTextures[0] == nullptr)
        return fromUInt(FF_FAIL);
#ifdef PASSTHROUGH_FAIL_FRAMES
    (void)instance;
    glEnable(GL_BLEND);
    return fromUInt(FF_FAIL);
#endif
    const FFGLTextureStruct& input = *frame->inputTextures[0];
    // The host has set the viewport to the output area before the call.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, instance->readFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, input.Handle, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame->HostFBO);
    const bool flip = instance->flip > 0.5f;
    const GLint top = flip ? viewport[1] : viewport[1] + viewport[3];
    const GLint bottom = flip ? viewport[1] + viewport[3] : viewport[1];
    const bool sameSize =
        static_cast<GLint>(input.Width) == viewport[2] && static_cast<GLint>(input.Height) == viewport[3];
    // Only the picture's own width x height texels are copied: the rest of a
    // larger hardware texture is padding.
    glBlitFramebuffer(0, 0, static_cast<GLint>(input.Width), static_cast<GLint>(input.Height), viewport[0], bottom,
                      viewport[0] + viewport[2], top, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, frame->HostFBO);
#ifdef PASSTHROUGH_MARK_ORIGIN
    GLfloat clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport[0], viewport[1], 8, 8);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
#endif
    return fromUInt(FF_SUCCESS);
}

FFMixed dispatch(FFUInt32 code, FFMixed input, FFInstanceID id)
{
    auto* instance = static_cast<Instance*>(id);
    const FFUInt32 index = input.UIntValue;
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
#ifdef PASSTHROUGH_AUDIO
        if (index == 1)
            return ffMixedFromPointer(spectrumName);
#endif
        return ffMixedFromPointer(index < parameterCount ? parameterName : nullptr);
    case FF_GET_PARAMETER_DEFAULT:
        return index < parameterCount ? ffMixedFromFloat(0.0f) : fromUInt(FF_FAIL);
#ifdef PASSTHROUGH_AUDIO
    case FF_GET_PARAMETER_TYPE:
        return fromUInt(index == 1 ? FFUInt32{FF_TYPE_BUFFER} : index == 0 ? FFUInt32{FF_TYPE_OPTION} : FF_FAIL);
    case FF_GET_NUM_PARAMETER_ELEMENTS:
        return fromUInt(index == 1 ? spectrumElements : index == 0 ? 2u : FF_FAIL);
    case FF_GET_PARAMETER_USAGE:
        return fromUInt(index == 1 ? FF_USAGE_FFT : index == 0 ? FF_USAGE_STANDARD : FF_FAIL);
#else
    case FF_GET_PARAMETER_TYPE:
        return fromUInt(index < parameterCount ? FFUInt32{FF_TYPE_OPTION} : FF_FAIL);
    case FF_GET_NUM_PARAMETER_ELEMENTS:
        return fromUInt(index < parameterCount ? 2u : FF_FAIL);
    case FF_GET_PARAMETER_USAGE:
        return fromUInt(index < parameterCount ? FF_USAGE_STANDARD : FF_FAIL);
#endif
    case FF_GET_PARAMETER_VISIBILITY:
        return fromUInt(index < parameterCount ? 1u : FF_FAIL);
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    {
        const auto* request = static_cast<const GetParameterElementNameStruct*>(input.PointerValue);
        const bool found =
            request != nullptr && request->ParameterNumber < parameterCount && request->ElementNumber < 2;
        if (code == FF_GET_PARAMETER_ELEMENT_NAME)
            return ffMixedFromPointer(found ? elementNames[request->ElementNumber] : nullptr);
        return found ? ffMixedFromFloat(elementValues[request->ElementNumber]) : fromUInt(FF_FAIL);
    }
    case FF_GET_RANGE:
    {
        auto* range = static_cast<GetRangeStruct*>(input.PointerValue);
        if (range == nullptr)
            return fromUInt(FF_FAIL);
        range->min = 0.0f;
        range->max = 1.0f;
        return fromUInt(FF_SUCCESS);
    }
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
        return fromUInt(0);
    case FF_GET_PLUGIN_CAPS:
        return fromUInt(index == FF_CAP_SET_TIME || index == FF_CAP_MINIMUM_INPUT_FRAMES ||
                                index == FF_CAP_MAXIMUM_INPUT_FRAMES
                            ? FF_SUPPORTED
                            : FF_UNSUPPORTED);
    case FF_INSTANTIATE_GL:
        record("18");
        return instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
    default:
        break;
    }

    // Everything below works on an instance.
    if (instance == nullptr)
        return fromUInt(FF_FAIL);
    recordCall(code, input);
    switch (code)
    {
    case FF_DEINSTANTIATE_GL:
        glDeleteFramebuffers(1, &instance->readFramebuffer);
        delete instance;
        return fromUInt(FF_SUCCESS);
    case FF_PROCESS_OPENGL:
        return process(instance, static_cast<const ProcessOpenGLStruct*>(input.PointerValue));
    case FF_SET_PARAMETER:
    {
        const auto* request = static_cast<const SetParameterStruct*>(input.PointerValue);
        if (request == nullptr)
            return fromUInt(FF_FAIL);
        if (request->ParameterNumber == 0)
            instance->flip = floatFromBits(request->NewParameterValue.UIntValue);
        return fromUInt(FF_SUCCESS);
    }
    case FF_GET_PARAMETER:
        return index == 0 ? ffMixedFromFloat(instance->flip) : fromUInt(FF_FAIL);
    case FF_GET_INPUT_STATUS:
        return fromUInt(index == 0 ? 1u : FF_FAIL);
    case FF_SET_TIME:
        return fromUInt(input.PointerValue != nullptr ? FF_SUCCESS : FF_FAIL);
    case FF_CONNECT:
    case FF_DISCONNECT:
    case FF_RESIZE:
    case FF_SET_BEATINFO:
    case FF_SET_HOSTINFO:
    case FF_SET_SAMPLERATE:
        return fromUInt(FF_SUCCESS);
#ifdef PASSTHROUGH_AUDIO
    case FF_SET_PARAMETER_ELEMENT_VALUE:
    {
        const auto* request = static_cast<const SetParameterElementValueStruct*>(input.PointerValue);
        return fromUInt(request != nullptr && request->ParameterNumber == 1 && request->ElementNumber < spectrumElements
                            ? FF_SUCCESS
                            : FF_FAIL);
    }
#endif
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

#ifdef PASSTHROUGH_NO_ENTRY
#define PASSTHROUGH_ENTRY_NAME notPlugMain
#else
#define PASSTHROUGH_ENTRY_NAME plugMain
#endif

extern "C" FF_PLUGIN_EXPORT FFMixed PASSTHROUGH_ENTRY_NAME(FFUInt32 functionCode, FFMixed inputValue,
                                                           FFInstanceID instanceID)
{
    return dispatch(functionCode, inputValue, instanceID);
}
