#include "SkeinflyEffect.h"

#include "GLBracket.h"
#include "MainPassUniforms.h"
#include "ScrambledText.h"
#include "ShaderBlocks.h"
#include "ShaderKey.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace
{
// An input record whose texture GL knows: a host may hand a deleted name, and
// binding one is an error in the host's context. Name 0 (no texture) and odd
// sizes draw harmlessly.
bool usableInput(const FFGLTextureStruct* input)
{
    return input != nullptr && (input->Handle == 0 || glIsTexture(input->Handle) == GL_TRUE);
}

// A value formed in double and rounded to float, as the motion values are.
float scaled(float value, double factor)
{
    return static_cast<float>(static_cast<double>(value) * factor);
}
} // namespace

SkeinflyEffect::SkeinflyEffect() : EffectBase(FF_EFFECT)
{
    for (const auto& row : skeinflyparameters::table)
        addParameter(row.definition);
    setPassUniforms({std::begin(mainpass::names), std::end(mainpass::names)});

    const juce::String fragment =
        restoreText(shaderblocks::mainFragment, shaderblocks::mainFragmentLength, shaderkey::keyA());
    const juce::String vertex =
        restoreText(shaderblocks::mainVertex, shaderblocks::mainVertexLength, shaderkey::keyA());
    setShaderSources(vertex, fragment);
}

// The host's code 19 calls DeInitGL first, which leaves nothing here; an
// instance deleted without it frees what is left (the context current). The
// prototype never had a GL object, so this makes no GL call for it.
SkeinflyEffect::~SkeinflyEffect()
{
    releaseGLObjects();
}

FFResult SkeinflyEffect::DeInitGL()
{
    releaseGLObjects();
    return EffectBase::DeInitGL();
}

void SkeinflyEffect::releaseGLObjects()
{
    // Each release calls GL only for objects that exist.
    samplePass.release();
    particleShader.release();
    particleProgramLinked = false;
    buffers.release();
}

int SkeinflyEffect::activeParticleCount(float numParticles, int particleCount)
{
    const float c = static_cast<float>(particleCount);
    const float groups = numParticles * c / 6.0f;
    // NaN and values beyond the population give no particle or all of them;
    // the limit comes before the conversion, which is undefined for huge values.
    if (!(groups > 0.0f))
        return 0;
    return std::min(6 * static_cast<int>(std::min(groups, c)), particleCount);
}

int SkeinflyEffect::beatUpdateUnits(float beatUpdate)
{
    // By element of "Beat update", in its order.
    constexpr int units[] = {0, 1, 4, 8};
    static_assert(std::size(units) == std::size(skeinflyparameters::beatUpdates), "every element has its units");
    std::size_t nearest = 0;
    for (std::size_t k = 1; k < std::size(units); ++k)
        if (std::fabs(beatUpdate - skeinflyparameters::beatUpdates[k].value) <
            std::fabs(beatUpdate - skeinflyparameters::beatUpdates[nearest].value))
            nearest = k;
    return units[nearest];
}

void SkeinflyEffect::SetBeatInfo(float bpm, float barPhase)
{
    EffectBase::SetBeatInfo(bpm, barPhase);
    beatFollower.hear(bpm, barPhase);
}

void SkeinflyEffect::hearSpectrum()
{
    std::array<float, AudioBandLevels::bands> magnitudes{};
    if (const auto* info = FindParamInfo(skeinflyparameters::idOf(SkeinflyParameter::audioSpectrum)))
        for (std::size_t k = 0; k < magnitudes.size() && k < info->elements.size(); ++k)
            magnitudes[k] = info->elements[k].value;
    // Hosts and recordings differ by orders in level: the music's recent
    // loudness is brought to one level first, "Audio gain" works from there.
    loudness.normalise(magnitudes);
    spectrumLevels.update(magnitudes, value(SkeinflyParameter::audioGain), value(SkeinflyParameter::audioSmoothing));
}

bool SkeinflyEffect::captureDue()
{
    const bool onBeat = beatFollower.began(beatUpdateUnits(value(SkeinflyParameter::beatUpdate)));
    const bool triggered = isOn(SkeinflyParameter::update) || isOn(SkeinflyParameter::autoUpdate) || onBeat;
    const bool single = isOn(SkeinflyParameter::singleShape);
    const bool edges = isOn(SkeinflyParameter::outlineSource);
    // A change of outline mode or source shows at once, as the outlines it
    // asks for are of another kind.
    if (single != lastSingleShape || edges != lastEdges)
    {
        lastSingleShape = single;
        lastEdges = edges;
        return true;
    }
    return triggered || firstFrame;
}

void SkeinflyEffect::traceLandedSample()
{
    // Until its first sample is traced an instance has no outlines at all
    // and its swarm would gather in the middle: that one sample is worth a
    // wait. Every later one is picked up once the GPU has made it.
    const std::optional<SamplePass::Sample> sample = samplePass.takeSample(!sampleTraced);
    if (!sample)
        return;
    // A still picture under "Auto update" comes back unchanged frame after
    // frame; its outlines are the ones the swarm already follows.
    if (sampleTraced && !sample->changed && sample->tag == tracedTag)
        return;
    const CaptureRequest request = CaptureRequest::fromTag(sample->tag);
    const SamplePass::Image& image = sample->image;
    if (request.edges)
        tracer.traceEdges(image.bytes, image.width, image.height, request.threshold, request.singleShape);
    else
        tracer.traceImage(image.bytes, image.width, image.height, request.singleShape);
    tracedTag = sample->tag;
    sampleTraced = true;
    ++tracesRun;
}

void SkeinflyEffect::placeParticleInterface(ShaderProgram& program)
{
    // GLSL 1.50 texts cannot place their inputs: the names go to the
    // locations the particle buffers feed.
    program.setAttributeLocations(
        {{"position", ParticleBuffers::positionAttribute}, {"motion", ParticleBuffers::motionAttribute}});
    program.setFragmentOutputLocations({{"fragColor", 0}});
    // Slot j is parameter j (the particle look and the walk's uniforms), then
    // the draw's own.
    std::vector<std::string> names;
    for (const auto& row : skeinflyparameters::table)
        names.emplace_back(row.definition.uniform);
    names.emplace_back("scale");
    names.emplace_back("resolution");
    names.emplace_back("pulse");
    names.emplace_back("spectrum");
    program.setUniformNames(std::move(names));
}

void SkeinflyEffect::buildParticleProgram()
{
    const auto& key = shaderkey::keyB();
    const juce::String vertex = restoreText(shaderblocks::particleVertex, shaderblocks::particleVertexLength, key);
    const juce::String geometry =
        restoreText(shaderblocks::particleGeometry, shaderblocks::particleGeometryLength, key);
    const juce::String fragment =
        restoreText(shaderblocks::particleFragment, shaderblocks::particleFragmentLength, key);

    particleShader.release();
    placeParticleInterface(particleShader);
    particleShader.compileStage(vertex.toRawUTF8(), GL_VERTEX_SHADER);
    particleShader.compileStage(geometry.toRawUTF8(), GL_GEOMETRY_SHADER);
    particleShader.compileStage(fragment.toRawUTF8(), GL_FRAGMENT_SHADER);
    particleProgramLinked = particleShader.link();
}

int SkeinflyEffect::activeParticles()
{
    return activeParticleCount(value(SkeinflyParameter::numParticles),
                               static_cast<int>(particles.particleVertices.size()));
}

void SkeinflyEffect::drawPicture(const ProcessOpenGLStruct* frame)
{
    // A main program that failed to build is not replaced by an empty one:
    // making an unlinked program current is an error in the host's context.
    if (mainProgram().name() != 0)
    {
        glUseProgram(mainProgram().name());
        setPassUniform(mainpass::use, 1.0f);
        setPassUniform(mainpass::zoom, 1.0f, 1.0f);
    }
    drawContent(frame);
}

void SkeinflyEffect::drawParticles(const ShaderProgram& program, int n, float width, float height)
{
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    if (isOn(SkeinflyParameter::blend))
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program.name());
    const UniformMap& uniforms = program.uniforms();
    // The particle look, which reaches this program alone, then every
    // parameter the walk writes.
    for (const auto& row : skeinflyparameters::table)
        if (row.definition.writer == UniformWriter::effect)
            uniforms.setFloat(skeinflyparameters::idOf(row.id), value(row.id));
    uploadParameters(program);
    // The walk left "Num particles" in "scale"; the particles are drawn at "Scale".
    uniforms.setFloat(particleScaleSlot, value(SkeinflyParameter::scale));
    // The geometry stage sizes each particle's strip in pixels.
    uniforms.setVec2(particleResolutionSlot, width, height);
    uniforms.setFloat(particlePulseSlot, pulseNow);
    const auto& levels = spectrumLevels.levels();
    uniforms.setFloats(particleSpectrumSlot, levels.data(), static_cast<GLsizei>(levels.size()));
    buffers.draw(n);
}

FFResult SkeinflyEffect::InitGL(const FFGLViewportStruct* viewport)
{
    const GLBracket bracket;
    EffectBase::InitGL(viewport);
    buildParticleProgram();
    // The first step of the whole population, and the buffers made with it.
    particles.init(tracer.shapePaths(), motion);
    buffers.upload(particles.particleVertices, particles.particleAttributes, ParticleSwarm::particleCount);
    // Without either program every frame would be black: the host hears of
    // it now (the compile or link log says why), not as a dark picture.
    return mainProgram().name() != 0 && particleProgramLinked ? FF_SUCCESS : FF_FAIL;
}

FFResult SkeinflyEffect::ProcessOpenGL(ProcessOpenGLStruct* frame)
{
    // Without an input picture there is nothing to trace or show.
    if (frame == nullptr || frame->numInputTextures == 0 || frame->inputTextures == nullptr ||
        !usableInput(frame->inputTextures[0]))
        return FF_FAIL;

    const FFGLTextureStruct& input = *frame->inputTextures[0];

    // This instance's motion values, from its own parameters.
    motion.speed = scaled(value(SkeinflyParameter::speed), 5.0);
    motion.strictness = scaled(value(SkeinflyParameter::strictness), 0.5);
    motion.wobble = scaled(value(SkeinflyParameter::wobble), 0.5);
    motion.flyover = scaled(value(SkeinflyParameter::flyover), 3.0);
    // The beat and the sound as they stand for this frame.
    beatFollower.nextFrame();
    hearSpectrum();
    const float pulseAmount = value(SkeinflyParameter::beatPulse);
    pulseNow = pulseAmount > 0.0f ? std::min(pulseAmount, 1.0f) * beatFollower.pulse() : 0.0f;
    const bool capture = captureDue();

    // The frame's one GL bracket: it sets the state the passes draw with and
    // hands the host its context back when the frame ends.
    const GLBracket bracket;

    // The capture: the sample pass into its own target and its read-back
    // queued, tagged with the outline mode and source it is to be traced in.
    if (capture)
    {
        samplePass.render(*this, input, value(SkeinflyParameter::sampleScale), value(SkeinflyParameter::sampleChannel),
                          lastEdges);
        samplePass.queueReadBack(CaptureRequest(lastSingleShape, lastEdges, value(SkeinflyParameter::threshold)).tag());
        ++capturesRun;
    }
    traceLandedSample();

    // The picture, into the framebuffer the host bound.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, bracket.hostDrawFramebuffer());
    drawPicture(frame);

    // The particles, moved along the paths and drawn over the picture.
    const int n = activeParticles();
    particles.step(n, tracer.shapePaths(), motion);
    particles.writePlaces(n);
    buffers.upload(particles.particleVertices, particles.particleAttributes, n);
    if (particleProgramLinked)
        drawParticles(particleShader, n, static_cast<float>(viewportWidth()), static_cast<float>(viewportHeight()));

    firstFrame = false;
    return FF_SUCCESS;
}
