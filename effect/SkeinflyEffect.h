// The particle-flow effect: the outlines of the shapes in the input become
// paths and a swarm of particles flies along them over the picture.
#pragma once

#include "AudioBandLevels.h"
#include "BeatFollower.h"
#include "CaptureRequest.h"
#include "EffectBase.h"
#include "MotionValues.h"
#include "OutlineTracer.h"
#include "ParticleBuffers.h"
#include "ParticleSwarm.h"
#include "SamplePass.h"
#include "SkeinflyParameters.h"
#include "SpectrumNormaliser.h"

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
    // Code 38: the host's tempo and bar position, which "Beat update" and
    // "Beat pulse" follow.
    void SetBeatInfo(float bpm, float barPhase) override;

    // The number of particles a "Num particles" value activates: a multiple
    // of 6, never outside 0..particleCount whatever the host sent.
    static int activeParticleCount(float numParticles, int particleCount);
    // The units of a bar on whose start a "Beat update" value renews the
    // outlines: 0 (off), 1 (every bar), 4 (every beat) or 8 (every half
    // beat); the element nearest the value counts, NaN is off.
    static int beatUpdateUnits(float beatUpdate);
    // Binds the particle texts' inputs and output to the locations the
    // particle buffers and the framebuffer use, and names the uniforms the
    // particle draw writes; before the program links.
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
    // far (sample passes drawn and queued), the samples traced, the outlines
    // and paths of the last trace, the sample pass, the particles, their GL
    // buffers, and whether the particle program linked.
    std::uint64_t captureCount() const { return capturesRun; }
    std::uint64_t traceCount() const { return tracesRun; }
    const SamplePass& sampling() const { return samplePass; }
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
    bool isOn(SkeinflyParameter id) { return EffectBase::isOn(id); }
    float value(SkeinflyParameter id) { return parameter(id); }
    // Whether the current frame's parameters or the beat call for a
    // capture; applies a "Single Shape" or "Outline source" change.
    bool captureDue();
    // The host's spectrum as the instance holds it, into the levels.
    void hearSpectrum();
    // Traces the newest sample that has come back, unless it is the picture
    // (and outline mode) traced last.
    void traceLandedSample();
    void buildParticleProgram();
    void releaseGLObjects();

    // The particle program's own uniforms, after the parameters' slots.
    static constexpr std::size_t particleScaleSlot = skeinflyparameters::count;
    static constexpr std::size_t particleResolutionSlot = skeinflyparameters::count + 1;
    static constexpr std::size_t particlePulseSlot = skeinflyparameters::count + 2;
    static constexpr std::size_t particleSpectrumSlot = skeinflyparameters::count + 3;

    std::uint64_t capturesRun = 0;
    std::uint64_t tracesRun = 0;
    bool sampleTraced = false;
    // The request the outlines were last traced for (CaptureRequest::tag).
    std::uint32_t tracedTag = 0;
    MotionValues motion;
    BeatFollower beatFollower;
    SpectrumNormaliser loudness;
    AudioBandLevels spectrumLevels;
    // "Beat pulse" times the beat's pulse, for this frame's particles.
    float pulseNow = 0.0f;
    bool lastSingleShape = false;
    // "Outline source" is "Edges", as last applied.
    bool lastEdges = false;
    bool firstFrame = true;
    ShaderProgram particleShader;
    bool particleProgramLinked = false;

    SamplePass samplePass;
    OutlineTracer tracer;
    ParticleSwarm particles;
    ParticleBuffers buffers;
};
