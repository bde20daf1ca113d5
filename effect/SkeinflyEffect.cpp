#include "SkeinflyEffect.h"

#include "GLBracket.h"
#include "ScrambledText.h"
#include "ShaderBlocks.h"
#include "ShaderKey.h"

#include <algorithm>
#include <cmath>

namespace
{
struct OptionElement
{
    const char* name;
    float value;
};

constexpr OptionElement sampleChannels[] = {
    {"Luminance", 0.05f}, {"Red", 0.15f}, {"Green", 0.25f},       {"Blue", 0.35f},
    {"Intensity", 0.45f}, {"Hue", 0.55f}, {"Saturtation", 0.65f}, {"Alpha", 0.75f},
};

constexpr OptionElement blendModes[] = {
    {"Alpha", 0.0f},
    {"Add", 1.0f},
};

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
    // clang-format off
    //            host name        uniform      type                default
    addParameter("Speed",          "offset",    FF_TYPE_STANDARD,   0.2f);
    addParameter("Strictness",     "offset",    FF_TYPE_STANDARD,   0.1f);
    addParameter("Wobble",         "offset",    FF_TYPE_STANDARD,   0.1f);
    addParameter("Flyover",        "offset",    FF_TYPE_STANDARD,   0.11f);
    scaleParam =
    addParameter("Scale",          "scale",     FF_TYPE_STANDARD,   0.35f);
    numParticlesParam =
    addParameter("Num particles",  "scale",     FF_TYPE_STANDARD,   0.25f);

    sampleChannelParam = nextParameterIndex();
    SetOptionParamInfo(static_cast<FFUInt32>(sampleChannelParam), "Sample channel",
                       static_cast<FFUInt32>(std::size(sampleChannels)), 0.05f);
    for (FFUInt32 k = 0; k < std::size(sampleChannels); ++k)
        SetParamElementInfo(static_cast<FFUInt32>(sampleChannelParam), k, sampleChannels[k].name,
                            sampleChannels[k].value);
    endOptionParameter();

    addParameter("Threshold",      "threshold", FF_TYPE_STANDARD,   0.5f);
    sampleScaleParam =
    addParameter("Sample scale",   "",          FF_TYPE_STANDARD,   0.25f);
    autoUpdateParam =
    addParameter("Auto update",    "",          FF_TYPE_BOOLEAN,    0.0f);
    updateParam =
    addParameter("update",         "",          FF_TYPE_EVENT,      0.0f);
    singleShapeParam =
    addParameter("Single Shape",   "offset",    FF_TYPE_BOOLEAN,    0.0f);

    //                    host name     uniform        default
    addParticleParameter("speedfactor", "speedfactor", 0.02f);
    addParticleParameter("totalFade",   "totalFade",   1.0f);
    addParticleParameter("Tale Size",   "taleSize",    0.3f);
    addParticleParameter("Tale",        "tale",        0.8f);
    addParticleParameter("Blur A",      "a",           0.0f);
    addParticleParameter("Blur B",      "b",           0.06f);

    blendParam = nextParameterIndex();
    SetOptionParamInfo(static_cast<FFUInt32>(blendParam), "Blend", static_cast<FFUInt32>(std::size(blendModes)),
                       0.0f);
    for (FFUInt32 k = 0; k < std::size(blendModes); ++k)
        SetParamElementInfo(static_cast<FFUInt32>(blendParam), k, blendModes[k].name, blendModes[k].value);
    endOptionParameter();

    addColorParameter("Color 1", "c1r", "c1g", "c1b", 0.123f);
    addColorParameter("Color 2", "c2r", "c2g", "c2b", 0.234f);
    addColorParameter("Color 3", "c3r", "c3g", "c3b", 0.345f);

    addParameter("Content Alpha", "alpha", FF_TYPE_STANDARD, 0.25f);
    // clang-format on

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

void SkeinflyEffect::addParticleParameter(const juce::String& hostName, const juce::String& uniformName,
                                          float defaultValue)
{
    const int id = addParameter(hostName, {}, FF_TYPE_STANDARD, defaultValue);
    particleBindings.push_back({uniformName, id});
}

bool SkeinflyEffect::isOn(int parameterId)
{
    return GetFloatParameter(static_cast<unsigned int>(parameterId)) > 0.5f;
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

bool SkeinflyEffect::captureDue()
{
    const bool triggered = isOn(updateParam) || isOn(autoUpdateParam);
    const bool single = isOn(singleShapeParam);
    if (single != lastSingleShape)
    {
        lastSingleShape = single;
        return true;
    }
    return triggered || firstFrame;
}

void SkeinflyEffect::placeParticleInterface(ShaderProgram& program)
{
    // GLSL 1.50 texts cannot place their inputs: the names go to the
    // locations the particle buffers feed.
    program.setAttributeLocations(
        {{"position", ParticleBuffers::positionAttribute}, {"motion", ParticleBuffers::motionAttribute}});
    program.setFragmentOutputLocations({{"fragColor", 0}});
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
    return activeParticleCount(GetFloatParameter(static_cast<unsigned int>(numParticlesParam)),
                               static_cast<int>(particles.particleVertices.size()));
}

void SkeinflyEffect::drawPicture(const ProcessOpenGLStruct* frame)
{
    // A main program that failed to build is not replaced by an empty one:
    // making an unlinked program current is an error in the host's context.
    if (mainProgram().name() != 0)
    {
        glUseProgram(mainProgram().name());
        mainProgram().setFloat("use", 1.0f);
        mainProgram().setVec2("zoom", 1.0f, 1.0f);
    }
    drawContent(frame);
}

void SkeinflyEffect::drawParticles(const ShaderProgram& program, int n, float width, float height)
{
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    if (isOn(blendParam))
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program.name());
    for (const auto& binding : particleBindings)
        program.setFloat(binding.uniformName.toRawUTF8(),
                         GetFloatParameter(static_cast<unsigned int>(binding.parameterId)));
    uploadParametersByName(program);
    program.setFloat("scale", GetFloatParameter(static_cast<unsigned int>(scaleParam)));
    // The geometry stage sizes each particle's strip in pixels.
    program.setVec2("resolution", width, height);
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
    motion.speed = scaled(GetFloatParameter(speedParam), 5.0);
    motion.strictness = scaled(GetFloatParameter(strictnessParam), 0.5);
    motion.wobble = scaled(GetFloatParameter(wobbleParam), 0.5);
    motion.flyover = scaled(GetFloatParameter(flyoverParam), 3.0);
    const bool capture = captureDue();

    // The frame's one GL bracket: it sets the state the passes draw with and
    // hands the host its context back when the frame ends.
    const GLBracket bracket;

    // The capture: the sample pass into its own target, read back and traced.
    if (capture)
    {
        samplePass.render(*this, input, GetFloatParameter(static_cast<unsigned int>(sampleScaleParam)),
                          GetFloatParameter(static_cast<unsigned int>(sampleChannelParam)));
        const SamplePass::Image sample = samplePass.readBack();
        tracer.traceImage(sample.bytes, sample.width, sample.height, lastSingleShape);
        ++capturesRun;
    }

    // The picture, into the framebuffer the host bound.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, bracket.hostDrawFramebuffer());
    drawPicture(frame);

    // The particles, moved along the paths and drawn over the picture.
    const int n = activeParticles();
    particles.step(n, tracer.shapePaths(), motion);
    buffers.upload(particles.particleVertices, particles.particleAttributes, n);
    if (particleProgramLinked)
        drawParticles(particleShader, n, static_cast<float>(viewportWidth()), static_cast<float>(viewportHeight()));

    firstFrame = false;
    return FF_SUCCESS;
}
