/*
 * Gives the base plug-in answers that need no work of their own. Parameter calls fail or return
 * empty, GL setup and connection calls succeed, and the time, beat, host and sample-rate values a
 * host sends are kept in fields. The input count comes from the plug-in type when it is
 * constructed.
 */
#include "CFFGLPlugin.h"

#include <cstdint>

namespace
{
// A source, or any unknown type, takes no input.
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

// The minimum and maximum are equal, so the type fixes the exact input count.
CFFGLPlugin::CFFGLPlugin(FFInt32 pluginType)
    : minInputs(inputCountFor(pluginType)), maxInputs(inputCountFor(pluginType))
{
}

FFResult CFFGLPlugin::InitGL(const FFGLViewportStruct* viewport)
{
    // A null viewport keeps the one stored before.
    if (viewport != nullptr)
        currentViewport = *viewport;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::DeInitGL()
{
    return FF_SUCCESS;
}

const char* CFFGLPlugin::GetParameterDisplay(unsigned int)
{
    return nullptr;
}

FFResult CFFGLPlugin::SetFloatParameter(unsigned int, float)
{
    return FF_FAIL;
}

FFResult CFFGLPlugin::SetTextParameter(unsigned int, const char*)
{
    return FF_FAIL;
}

float CFFGLPlugin::GetFloatParameter(unsigned int)
{
    return 0.0f;
}

char* CFFGLPlugin::GetTextParameter(unsigned int)
{
    // The framework answers failure as an all-ones pointer value.
    return reinterpret_cast<char*>(static_cast<std::uintptr_t>(FF_FAIL));
}

FFResult CFFGLPlugin::ProcessOpenGL(ProcessOpenGLStruct*)
{
    return FF_FAIL;
}

FFResult CFFGLPlugin::SetTime(double time)
{
    hostTime = time;
    return FF_SUCCESS;
}

void CFFGLPlugin::SetBeatInfo(float bpm, float phase)
{
    tempo = bpm;
    barPhase = phase;
}

void CFFGLPlugin::SetHostInfo(const char* name, const char* version)
{
    // Null texts are stored as empty strings.
    hostName = name != nullptr ? name : "";
    hostVersion = version != nullptr ? version : "";
}

void CFFGLPlugin::SetSampleRate(unsigned int rate)
{
    sampleRate = rate;
}

FFUInt32 CFFGLPlugin::GetInputStatus(FFUInt32 index)
{
    // An effect answers 1 for index 0 and FF_FAIL from 1 up, and a source fails every index.
    return index < static_cast<FFUInt32>(maxInputs) ? 1u : FF_FAIL;
}

const char* CFFGLPlugin::GetShortName()
{
    return nullptr;
}

FFResult CFFGLPlugin::Connect()
{
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Disconnect()
{
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Resize(const FFGLViewportStruct* viewport)
{
    if (viewport != nullptr)
        currentViewport = *viewport;
    return FF_SUCCESS;
}
