// The particle-flow effect: the outlines of the shapes in the input become
// paths and a swarm of particles flies along them over the picture.
#pragma once

#include "EffectBase.h"
#include "MotionValues.h"
#include "OutlineTracer.h"
#include "ParticleBuffers.h"
#include "ParticleSwarm.h"
#include "SamplePass.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class SkeinflyEffect : public EffectBase
{
public:
    SkeinflyEffect();
    ~SkeinflyEffect() override;

    // Builds the main and particle programs, takes the particles' first
    // step and makes their buffers. Fails when either program did not build.
    FFResult InitGL(const FFGLViewportStruct* viewport) override;
    // Frees the sample target, the particle program and the particle
    // buffers, then the base's objects; harmless twice.
    FFResult DeInitGL() override;
    FFResult ProcessOpenGL(ProcessOpenGLStruct* frame) override;

    // The number of particles a "Num particles" value activates: a multiple
    // of 6, never outside 0..particleCount whatever the host sent.
    static int activeParticleCount(float numParticles, int particleCount);
    // Binds the particle texts' inputs and output to the locations the
    // particle buffers and the framebuffer use; before the program links.
    static void placeParticleInterface(ShaderProgram& program);
    // The particles in flight for the current "Num particles".
    int activeParticles();

    // The two draws of a frame, for the frame and for tools that draw the
    // same swarm through other programs (the look tests and benchmarks).
    // Both draw with the raster state they find (in a frame, the state its
    // GLBracket sets), and neither restores what it sets: the frame's
    // bracket hands the state back.
    // The picture through the main program in its content mode.
    void drawPicture(const ProcessOpenGLStruct* frame);
    // The first n uploaded particles through program, with the effect's
    // blending and particle uniforms; width and height are the output size
    // the geometry stage sizes each particle's strip for.
    void drawParticles(const ShaderProgram& program, int n, float width, float height);

    // Read access for host-side reports and the tests: the captures run so
    // far, the outlines and paths of the last one, the particles, their GL
    // buffers, and whether the particle program linked.
    std::uint64_t captureCount() const { return capturesRun; }
    const OutlineTracer& outlines() const { return tracer; }
    const ParticleSwarm& swarm() const { return particles; }
    const ParticleBuffers& particleBuffers() const { return buffers; }
    bool particleProgramReady() const { return particleProgramLinked; }
    // The motion values the last frame formed (1.0 each before the first).
    const MotionValues& motionValues() const { return motion; }
    // Puts the particles' generator at a known state; before InitGL, so
    // that two runs fly the same swarm.
    void seedParticles(std::int64_t state) { particles.random().setState(state); }

protected:
    // For an effect that draws the particles with a program of its own
    // (the tests' cover shader): replace it after InitGL.
    ShaderProgram& particleProgram() { return particleShader; }

private:
    struct ParticleUniformBinding
    {
        juce::String uniformName;
        int parameterId;
    };

    void addParticleParameter(const juce::String& hostName, const juce::String& uniformName, float defaultValue);
    bool isOn(int parameterId);
    // Whether the current frame's parameters call for a capture; applies a
    // "Single Shape" change.
    bool captureDue();
    void buildParticleProgram();
    void releaseGLObjects();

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

    std::uint64_t capturesRun = 0;
    MotionValues motion;
    bool lastSingleShape = false;
    bool firstFrame = true;
    ShaderProgram particleShader;
    bool particleProgramLinked = false;
    std::vector<ParticleUniformBinding> particleBindings;

    SamplePass samplePass;
    OutlineTracer tracer;
    ParticleSwarm particles;
    ParticleBuffers buffers;
};
