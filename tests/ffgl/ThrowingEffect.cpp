/*
 * Wraps the Skeinfly effect so that any one host-facing call can be made to throw on demand. Each
 * override first asks throwAt whether the shared static plan names its operation, then passes on
 * to SkeinflyEffect unchanged. InitGL is the one exception: it throws only after the base set-up
 * has run. The plan and the live counter are static and shared by every instance, so a test sets
 * the plan before the calls it wants to fail and reads live afterwards.
 */
#include "ThrowingEffect.h"

#include <stdexcept>

// Starts at Operation::none, which no override passes, so nothing throws until a test sets the
// plan.
ThrowingEffect::Plan ThrowingEffect::plan;
// Counts constructions that finished, minus destructions.
int ThrowingEffect::live = 0;

void ThrowingEffect::throwAt(Operation operation, int parameter)
{
    // The parameter filter applies only when plan.parameter is non-negative. With {getFloat, 2},
    // GetFloatParameter(2) throws and GetFloatParameter(1) returns. Every other operation passes
    // -1, so pairing a non-negative parameter with any other operation makes no call throw.
    if (plan.at != operation || (plan.parameter >= 0 && parameter != plan.parameter))
        return;
    // An int does not derive from std::exception, so it reaches only a catch-all handler.
    if (plan.foreign)
        throw 17;
    throw std::runtime_error("thrown on purpose");
}

ThrowingEffect::ThrowingEffect()
{
    // The throw comes before the increment, and a constructor that throws runs no destructor for
    // this class, so live is unchanged by a failed construction.
    throwAt(Operation::construct);
    ++live;
}

ThrowingEffect::~ThrowingEffect()
{
    --live;
}

FFResult ThrowingEffect::InitGL(const FFGLViewportStruct* viewport)
{
    // After the effect's own set-up, so that there is something to free.
    const FFResult answer = SkeinflyEffect::InitGL(viewport);
    throwAt(Operation::initGL);
    return answer;
}

FFResult ThrowingEffect::DeInitGL()
{
    // Throws before the base frees anything, so the effect's GL objects are still held when the
    // exception leaves.
    throwAt(Operation::deInitGL);
    return SkeinflyEffect::DeInitGL();
}

const char* ThrowingEffect::GetParameterDisplay(unsigned int index)
{
    throwAt(Operation::parameterDisplay);
    return SkeinflyEffect::GetParameterDisplay(index);
}

FFResult ThrowingEffect::SetFloatParameter(unsigned int index, float value)
{
    throwAt(Operation::setFloat);
    return SkeinflyEffect::SetFloatParameter(index, value);
}

float ThrowingEffect::GetFloatParameter(unsigned int index)
{
    // This is the only override that passes its index, so only parameter reads can be filtered by
    // index.
    throwAt(Operation::getFloat, static_cast<int>(index));
    return SkeinflyEffect::GetFloatParameter(index);
}

FFResult ThrowingEffect::ProcessOpenGL(ProcessOpenGLStruct* frame)
{
    throwAt(Operation::processFrame);
    return SkeinflyEffect::ProcessOpenGL(frame);
}

FFResult ThrowingEffect::SetTime(double time)
{
    throwAt(Operation::setTime);
    return SkeinflyEffect::SetTime(time);
}

void ThrowingEffect::SetBeatInfo(float bpm, float barPhase)
{
    throwAt(Operation::beatInfo);
    SkeinflyEffect::SetBeatInfo(bpm, barPhase);
}

FFResult ThrowingEffect::SetParameterElementValue(unsigned int index, unsigned int element, float value)
{
    throwAt(Operation::elementValue);
    return SkeinflyEffect::SetParameterElementValue(index, element, value);
}

void ThrowingEffect::SetHostInfo(const char* hostName, const char* hostVersion)
{
    throwAt(Operation::hostInfo);
    SkeinflyEffect::SetHostInfo(hostName, hostVersion);
}

void ThrowingEffect::SetSampleRate(unsigned int sampleRate)
{
    throwAt(Operation::sampleRate);
    SkeinflyEffect::SetSampleRate(sampleRate);
}

FFUInt32 ThrowingEffect::GetInputStatus(FFUInt32 index)
{
    throwAt(Operation::inputStatus);
    return SkeinflyEffect::GetInputStatus(index);
}

const char* ThrowingEffect::GetShortName()
{
    throwAt(Operation::shortName);
    return SkeinflyEffect::GetShortName();
}

FFResult ThrowingEffect::Connect()
{
    throwAt(Operation::connect);
    return SkeinflyEffect::Connect();
}

FFResult ThrowingEffect::Disconnect()
{
    throwAt(Operation::disconnect);
    return SkeinflyEffect::Disconnect();
}

FFResult ThrowingEffect::Resize(const FFGLViewportStruct* viewport)
{
    throwAt(Operation::resize);
    return SkeinflyEffect::Resize(viewport);
}
