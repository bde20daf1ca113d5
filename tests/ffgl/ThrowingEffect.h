// The Skeinfly effect with one operation made to throw, for the tests of
// plugMain as the exception boundary: the test program links the module's
// own dispatcher with this effect registered in place of the real one, so
// that every code can be made to meet an exception where a real call could
// (OpenCV, JUCE and the standard library throw).
#pragma once

#include "SkeinflyEffect.h"

class ThrowingEffect : public SkeinflyEffect
{
public:
    enum class Operation
    {
        none,
        construct,
        initGL,
        deInitGL,
        parameterDisplay,
        setFloat,
        getFloat,
        elementValue,
        processFrame,
        setTime,
        beatInfo,
        hostInfo,
        sampleRate,
        inputStatus,
        shortName,
        connect,
        disconnect,
        resize
    };
    struct Plan
    {
        Operation at = Operation::none;
        // For getFloat: only reads of this parameter throw; -1, any read.
        int parameter = -1;
        // Throws an int instead of a std::exception.
        bool foreign = false;
    };
    // What the next calls throw from; the test sets it.
    static Plan plan;
    // Instances alive: a call that throws must leave none behind.
    static int live;

    ThrowingEffect();
    ~ThrowingEffect() override;
    ThrowingEffect(const ThrowingEffect&) = delete;
    ThrowingEffect& operator=(const ThrowingEffect&) = delete;

    FFResult InitGL(const FFGLViewportStruct* viewport) override;
    FFResult DeInitGL() override;
    const char* GetParameterDisplay(unsigned int index) override;
    FFResult SetFloatParameter(unsigned int index, float value) override;
    float GetFloatParameter(unsigned int index) override;
    FFResult SetParameterElementValue(unsigned int index, unsigned int element, float value) override;
    FFResult ProcessOpenGL(ProcessOpenGLStruct* frame) override;
    FFResult SetTime(double time) override;
    void SetBeatInfo(float bpm, float barPhase) override;
    void SetHostInfo(const char* hostName, const char* hostVersion) override;
    void SetSampleRate(unsigned int sampleRate) override;
    FFUInt32 GetInputStatus(FFUInt32 index) override;
    const char* GetShortName() override;
    FFResult Connect() override;
    FFResult Disconnect() override;
    FFResult Resize(const FFGLViewportStruct* viewport) override;

private:
    static void throwAt(Operation operation, int parameter = -1);
};
