#include "EffectBase.h"

#include "HsbColour.h"

#include <algorithm>
#include <cmath>

EffectBase::EffectBase(FFInt32 pluginType) : FFGLInstance(pluginType), inputTextureUsed(GetMaxInputs() != 0) {}

EffectBase::~EffectBase()
{
    releaseGLObjects();
}

void EffectBase::setShaderSources(const juce::String& vertex, const juce::String& fragment)
{
    vertexSource = vertex;
    fragmentSource = fragment;
}

FFUInt32 EffectBase::addParameter(const ParameterDefinition& definition)
{
    const FFUInt32 id = addParameterRecord(definition);
    parameterValues.push_back(definition.type == FF_TYPE_OPTION ? 0.0f : definition.defaultValue);
    return id;
}

std::vector<std::string> EffectBase::parameterUniformNames() const
{
    std::vector<std::string> names;
    for (const auto& definition : parameterDefinitions())
        names.emplace_back(definition.uniform != nullptr ? definition.uniform : "");
    return names;
}

void EffectBase::setPassUniforms(std::vector<std::string> names)
{
    passUniformNames = std::move(names);
}

std::vector<int> EffectBase::colorGroups() const
{
    std::vector<int> starts;
    const auto& definitions = parameterDefinitions();
    for (std::size_t j = 0; j < definitions.size(); ++j)
        if (definitions[j].type == FF_TYPE_HUE)
            starts.push_back(static_cast<int>(j));
    return starts;
}

std::vector<GLint> EffectBase::uniformLocations() const
{
    std::vector<GLint> locations;
    if (mainShader.uniforms().resolved())
        for (std::size_t j = 0; j < parameterCount(); ++j)
            locations.push_back(mainShader.uniforms().location(j));
    return locations;
}

// A host may send any float and reads back what it sent: FFGL asks for no
// limit, and a host that keeps its own value for a control must find it
// again. A value that is no finite number leaves the parameter as it was,
// since one would poison everything computed from it; the effect limits a
// value to its range where it uses it (usedValue).
FFResult EffectBase::SetFloatParameter(unsigned int index, float value)
{
    if (index >= parameterValues.size() || !std::isfinite(value))
        return FF_SUCCESS;
    parameterValues[index] = value;
    return FF_SUCCESS;
}

float EffectBase::usedValue(unsigned int index)
{
    const float value = GetFloatParameter(index);
    if (const ParameterInfo* info = FindParamInfo(index))
        return std::clamp(value, info->minimum, info->maximum);
    return value;
}

float EffectBase::GetFloatParameter(unsigned int index)
{
    if (index < parameterValues.size())
        return parameterValues[index];
    return 0.0f;
}

void EffectBase::uploadParameters(const ShaderProgram& program)
{
    // The walk counts on the main program's resolved map: before it links,
    // no program hears of the parameters.
    if (!mainShader.uniforms().resolved())
        return;
    const auto& definitions = parameterDefinitions();
    const UniformMap& uniforms = program.uniforms();
    // A write to a uniform the program does not declare is skipped by the
    // map; so is one that the effect writes itself.
    const auto write = [&](std::size_t slot, float value)
    {
        if (definitions[slot].writer == UniformWriter::parameterWalk)
            uniforms.setFloat(slot, value);
    };
    const std::size_t count = definitions.size();
    std::size_t j = 0;
    while (j < count)
    {
        if (definitions[j].type == FF_TYPE_HUE)
        {
            const auto rgb = HsbColour::toRgb(HsbColour::hueDegrees(usedValue(static_cast<unsigned int>(j))),
                                              usedValue(static_cast<unsigned int>(j + 1)),
                                              usedValue(static_cast<unsigned int>(j + 2)));
            // A group at the very end of a short list writes only what exists.
            for (std::size_t k = 0; k < 3 && j + k < count; ++k)
                write(j + k, rgb[k]);
            // The alpha member has no uniform; the conversion has no fourth component.
            if (colorGroupsIncludeAlpha && j + 3 < count)
                write(j + 3, 0.0f);
            j += colorGroupsIncludeAlpha ? 4 : 3;
        }
        else
        {
            write(j, usedValue(static_cast<unsigned int>(j)));
            ++j;
        }
    }
}

FFResult EffectBase::InitGL(const FFGLViewportStruct* viewport)
{
    // Texts for OpenGL 3.2 (GLSL 1.50) cannot place their inputs: the quad's
    // names are bound to the locations it feeds, and a colour output named
    // fragColor to draw buffer 0.
    mainShader.setAttributeLocations(
        {{"position", ScreenQuad::positionAttribute}, {"texcoord", ScreenQuad::texcoordAttribute}});
    mainShader.setFragmentOutputLocations({{"fragColor", 0}});
    // Slot j is parameter j; the base's own uniforms and the effect's pass
    // uniforms follow.
    std::vector<std::string> uniformNames = parameterUniformNames();
    uniformNames.emplace_back("resolution");
    uniformNames.emplace_back("maxst");
    uniformNames.insert(uniformNames.end(), passUniformNames.begin(), passUniformNames.end());
    mainShader.setUniformNames(std::move(uniformNames));
    if (vertexSource.isNotEmpty() && fragmentSource.isNotEmpty())
        mainShader.build(vertexSource.toRawUTF8(), fragmentSource.toRawUTF8());

    if (mainShader.name() != 0)
    {
        glUseProgram(mainShader.name());
        mainShader.uniforms().setVec2(resolutionSlot(), static_cast<float>(viewport->width),
                                      static_cast<float>(viewport->height));
        glUseProgram(0);
    }

    quad.create();
    currentWidth = viewport->width;
    currentHeight = viewport->height;
    return FF_SUCCESS;
}

FFResult EffectBase::Resize(const FFGLViewportStruct* viewport)
{
    // Without a program there is nothing to write, and a uniform write with
    // no current program is a GL error in the host's context.
    if (mainShader.name() != 0)
    {
        glUseProgram(mainShader.name());
        mainShader.uniforms().setVec2(resolutionSlot(), static_cast<float>(viewport->width),
                                      static_cast<float>(viewport->height));
        glUseProgram(0);
    }
    currentWidth = viewport->width;
    currentHeight = viewport->height;
    return FF_SUCCESS;
}

FFResult EffectBase::DeInitGL()
{
    releaseGLObjects();
    return FF_SUCCESS;
}

void EffectBase::releaseGLObjects()
{
    // Each release calls GL only for an object that exists.
    mainShader.release();
    // The program's uniform map is forgotten with it: a later InitGL
    // resolves it anew.
    quad.release();
}

void EffectBase::drawContent(const ProcessOpenGLStruct* frame)
{
    const FFGLTextureStruct* input = nullptr;
    if (inputTextureUsed && frame != nullptr && frame->numInputTextures > 0 && frame->inputTextures != nullptr)
        input = frame->inputTextures[0];
    drawThroughMainProgram(input);
}

void EffectBase::drawThroughMainProgram(const FFGLTextureStruct* input)
{
    if (mainShader.name() != 0)
        glUseProgram(mainShader.name());
    uploadParameters(mainShader);

    if (input != nullptr)
    {
        if (mainShader.name() != 0)
            mainShader.uniforms().setVec2(
                maxstSlot(), static_cast<float>(input->Width) / static_cast<float>(input->HardwareWidth),
                static_cast<float>(input->Height) / static_cast<float>(input->HardwareHeight));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, input->Handle);
    }

    quad.draw();
}

void EffectBase::setPassUniform(std::size_t pass, float value) const
{
    mainShader.uniforms().setFloat(passSlot(pass), value);
}

void EffectBase::setPassUniform(std::size_t pass, float x, float y) const
{
    mainShader.uniforms().setVec2(passSlot(pass), x, y);
}
