// An FFGL instance: the state a host drives through plugMain and the
// virtual operations its codes end in, with the framework's defaults.
#pragma once

#include "ParameterTable.h"

#include <string>

class FFGLInstance : public ParameterTable
{
public:
    explicit FFGLInstance(FFInt32 pluginType);
    ~FFGLInstance() override = default;

    virtual FFResult InitGL(const FFGLViewportStruct* viewport);
    virtual FFResult DeInitGL();
    virtual const char* GetParameterDisplay(unsigned int index);
    virtual FFResult SetFloatParameter(unsigned int index, float value);
    virtual FFResult SetTextParameter(unsigned int index, const char* value);
    // Code 37: one element of a parameter's own record. Fails for an
    // unknown parameter or element; a buffer keeps a value that is not a
    // finite number as 0, so that nothing reading it meets NaN.
    virtual FFResult SetParameterElementValue(unsigned int index, unsigned int element, float value);
    virtual float GetFloatParameter(unsigned int index);
    virtual char* GetTextParameter(unsigned int index);
    virtual FFResult ProcessOpenGL(ProcessOpenGLStruct* frame);
    virtual FFResult SetTime(double time);
    virtual void SetBeatInfo(float bpm, float barPhase);
    virtual void SetHostInfo(const char* hostName, const char* hostVersion);
    virtual void SetSampleRate(unsigned int sampleRate);
    virtual FFUInt32 GetInputStatus(FFUInt32 index);
    virtual const char* GetShortName();
    virtual FFResult Connect();
    virtual FFResult Disconnect();
    virtual FFResult Resize(const FFGLViewportStruct* viewport);

    FFInt32 GetMinInputs() const { return minInputs; }
    FFInt32 GetMaxInputs() const { return maxInputs; }
    bool SupportsTime() const { return supportsTime; }
    bool IsConnected() const { return connected; }
    void SetConnected(bool value) { connected = value; }

    float GetTempo() const { return tempo; }
    float GetBarPhase() const { return barPhase; }
    const std::string& GetHostName() const { return hostName; }
    const std::string& GetHostVersion() const { return hostVersion; }
    double GetHostTime() const { return hostTime; }
    unsigned int GetSampleRate() const { return sampleRate; }

protected:
    FFGLViewportStruct currentViewport{};

private:
    FFInt32 minInputs;
    FFInt32 maxInputs;
    bool supportsTime = true;
    bool connected = false;
    float tempo = 120.0f;
    float barPhase = 0.0f;
    std::string hostName;
    std::string hostVersion;
    double hostTime = 0.0;
    unsigned int sampleRate = 0;
};
