// The particle-flow effect: the outlines of the shapes in the input become
// paths and a swarm of particles flies along them over the picture.
#pragma once

#include "EffectBase.h"
#include "OutlineTracer.h"
#include "ParticleBuffers.h"
#include "ParticleSwarm.h"
#include "SamplePass.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

struct ParticleUniformBinding
{
    juce::String uniformName;
    int parameterId;
};

class SkeinflyEffect : public EffectBase
{
public:
    SkeinflyEffect();
    ~SkeinflyEffect() override;

    // Builds the main and particle programs, takes the particles' first
    // step and makes their buffers.
    FFResult InitGL(const FFGLViewportStruct* viewport) override;
    // Frees the sample target, the particle program and the particle
    // buffers, then the base's objects; harmless twice.
    FFResult DeInitGL() override;
    FFResult ProcessOpenGL(ProcessOpenGLStruct* frame) override;
    FFResult Resize(const FFGLViewportStruct* viewport) override;

    // The number of particles a "Num particles" value activates: a multiple
    // of 6, never outside 0..particleCount whatever the host sent.
    static int activeParticleCount(float numParticles, int particleCount);

    // Whether the current frame's parameters call for a capture; applies a
    // "Single Shape" change.
    bool captureDue();

    void buildParticleProgram();
    void uploadParticleUniforms();

    // IDs the pipeline reads.
    static constexpr int speedParam = 0;
    static constexpr int strictnessParam = 1;
    static constexpr int wobbleParam = 2;
    static constexpr int flyoverParam = 3;
    int scaleParam = -1;
    int numParticlesParam = -1;
    int sampleChannelParam = -1;
    int sampleScaleParam = -1;
    int autoUpdateParam = -1;
    int updateParam = -1;
    int singleShapeParam = -1;
    int blendParam = -1;

    // Captures run so far; lets a host-side report and the tests see them.
    std::uint64_t captureCount = 0;
    bool lastSingleShape = false;
    bool firstFrame = true;
    ShaderProgram particleProgram;
    bool particleProgramReady = false;
    std::vector<ParticleUniformBinding> particleBindings;

    SamplePass samplePass;
    OutlineTracer tracer;
    ParticleSwarm particles;
    ParticleBuffers buffers;

private:
    void addParticleParameter(const juce::String& hostName, const juce::String& uniformName, float defaultValue);
    bool isOn(int parameterId);
    void releaseGLObjects();
};
