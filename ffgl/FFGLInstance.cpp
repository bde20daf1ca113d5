/*
 * Supplies the base instance's default answers to the host's codes, which an effect overrides
 * where it does more. Most operations either succeed without acting or fail. The plug-in type
 * fixes the input count, and the viewport is kept from InitGL and Resize. Time, beat, host and
 * sample-rate values are stored for the getters. SetParameterElementValue writes into the records
 * that ParameterTable holds.
 */
#include "FFGLInstance.h"

#include <cmath>
#include <cstdint>

namespace
{
// An effect takes 1 input and a mixer 2; any other type, such as a source, takes 0.
FFInt32 inputCountFor(FFInt32 pluginType)
{
    switch (pluginType)
    {
    case FF_EFFECT:
        return 1;
    case FF_MIXER:
        return 2;
    default:
        return 0;
    }
}
} // namespace

// Both bounds come from one count, so a host sees a fixed number of inputs.
FFGLInstance::FFGLInstance(FFInt32 pluginType)
    : minInputs(inputCountFor(pluginType)), maxInputs(inputCountFor(pluginType))
{
}

FFResult FFGLInstance::InitGL(const FFGLViewportStruct* viewport)
{
    // A null viewport keeps the one already held.
    if (viewport != nullptr)
        currentViewport = *viewport;
    return FF_SUCCESS;
}

FFResult FFGLInstance::DeInitGL()
{
    return FF_SUCCESS;
}

const char* FFGLInstance::GetParameterDisplay(unsigned int)
{
    return nullptr;
}

FFResult FFGLInstance::SetFloatParameter(unsigned int, float)
{
    return FF_FAIL;
}

FFResult FFGLInstance::SetTextParameter(unsigned int, const char*)
{
    return FF_FAIL;
}

FFResult FFGLInstance::SetParameterElementValue(unsigned int index, unsigned int element, float value)
{
    ParameterInfo* info = FindParamInfo(index);
    // Bounds check: a buffer with 3 elements accepts elements 0 to 2, and element 3 fails.
    if (info == nullptr || element >= info->elements.size())
        return FF_FAIL;
    // Only a buffer turns NaN or infinity into 0; other types store the value unchanged.
    if (info->type == FF_TYPE_BUFFER && !std::isfinite(value))
        value = 0.0f;
    info->elements[element].value = value;
    return FF_SUCCESS;
}

float FFGLInstance::GetFloatParameter(unsigned int)
{
    return 0.0f;
}

char* FFGLInstance::GetTextParameter(unsigned int)
{
    // The framework answers failure as an all-ones pointer value.
    return reinterpret_cast<char*>(static_cast<std::uintptr_t>(FF_FAIL));
}

FFResult FFGLInstance::ProcessOpenGL(ProcessOpenGLStruct*)
{
    return FF_FAIL;
}

FFResult FFGLInstance::SetTime(double time)
{
    hostTime = time;
    return FF_SUCCESS;
}

void FFGLInstance::SetBeatInfo(float bpm, float phase)
{
    tempo = bpm;
    barPhase = phase;
}

void FFGLInstance::SetHostInfo(const char* name, const char* version)
{
    // A null text becomes empty, so the getters hand back a valid string.
    hostName = name != nullptr ? name : "";
    hostVersion = version != nullptr ? version : "";
}

void FFGLInstance::SetSampleRate(unsigned int rate)
{
    sampleRate = rate;
}

FFUInt32 FFGLInstance::GetInputStatus(FFUInt32 index)
{
    // With maxInputs 2, indexes 0 and 1 answer 1 and index 2 answers FF_FAIL.
    return index < static_cast<FFUInt32>(maxInputs) ? 1u : FF_FAIL;
}

const char* FFGLInstance::GetShortName()
{
    return nullptr;
}

FFResult FFGLInstance::Connect()
{
    return FF_SUCCESS;
}

FFResult FFGLInstance::Disconnect()
{
    return FF_SUCCESS;
}

FFResult FFGLInstance::Resize(const FFGLViewportStruct* viewport)
{
    if (viewport != nullptr)
        currentViewport = *viewport;
    return FF_SUCCESS;
}
