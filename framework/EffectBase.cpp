#include "EffectBase.h"

#include <cmath>
#include <limits>

namespace
{
// The host may send any float; a hue of NaN or beyond the int range has no
// defined conversion, so it is taken as 0 or saturated.
int hueDegreesOf(float hueValue)
{
    const float degrees = hueValue * 360.0f;
    if (std::isnan(degrees))
        return 0;
    if (degrees >= 2147483520.0f)
        return std::numeric_limits<int>::max();
    if (degrees <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(degrees);
}
} // namespace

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

int EffectBase::addParameter(const juce::String& hostName, const juce::String& uniformName, FFUInt32 type,
                             float defaultValue)
{
    const int index = parameterValues.size();
    SetParamInfo(static_cast<FFUInt32>(index), hostName.toRawUTF8(), type, defaultValue);
    parameterUniformNames.add(uniformName);
    parameterValues.add(defaultValue);
    return index;
}

void EffectBase::endOptionParameter()
{
    parameterUniformNames.add({});
    parameterValues.add(0.0f);
}

void EffectBase::addColorParameter(const juce::String& hostName, const juce::String& redUniform,
                                   const juce::String& greenUniform, const juce::String& blueUniform, float defaultHue)
{
    colorGroupStarts.add(addParameter(hostName, redUniform, FF_TYPE_HUE, defaultHue));
    addParameter(hostName + "_saturation", greenUniform, FF_TYPE_SATURATION, 2.0f);
    addParameter(hostName + "_brighthness", blueUniform, FF_TYPE_BRIGHTNESS, 2.0f);
    addParameter(hostName + "_alpha", {}, FF_TYPE_ALPHA, 1.0f);
}

FFResult EffectBase::SetFloatParameter(unsigned int index, float value)
{
    if (index < static_cast<unsigned int>(parameterValues.size()))
        parameterValues.set(static_cast<int>(index), value);
    return FF_SUCCESS;
}

float EffectBase::GetFloatParameter(unsigned int index)
{
    if (index < static_cast<unsigned int>(parameterValues.size()))
        return parameterValues.getUnchecked(static_cast<int>(index));
    return 0.0f;
}

std::array<float, 3> EffectBase::hsbToRgb(int h, double saturation, double brightness)
{
    const double c = saturation * brightness;
    const double m = brightness - c;
    const double x = c * (1.0 - std::fabs(std::fmod(h / 60.0, 2.0) - 1.0));
    double r, g, b;
    if (h >= 0 && h < 60)
        r = c, g = x, b = 0.0;
    else if (h >= 60 && h < 120)
        r = x, g = c, b = 0.0;
    else if (h >= 120 && h < 180)
        r = 0.0, g = c, b = x;
    else if (h >= 180 && h < 240)
        r = 0.0, g = x, b = c;
    else if (h >= 240 && h < 300)
        r = x, g = 0.0, b = c;
    else
        r = c, g = 0.0, b = x;
    return {static_cast<float>(r + m), static_cast<float>(g + m), static_cast<float>(b + m)};
}

template <typename LocationOf> void EffectBase::uploadWalk(LocationOf locationOf)
{
    const int count = parameterUniformLocations.size();
    int j = 0;
    while (j < count)
    {
        if (colorGroupStarts.contains(j))
        {
            const auto rgb = hsbToRgb(hueDegreesOf(GetFloatParameter(static_cast<unsigned int>(j))),
                                      GetFloatParameter(static_cast<unsigned int>(j + 1)),
                                      GetFloatParameter(static_cast<unsigned int>(j + 2)));
            // A group at the very end of a short list writes only what exists.
            for (int k = 0; k < 3 && j + k < count; ++k)
                glUniform1f(locationOf(j + k), rgb[static_cast<std::size_t>(k)]);
            // The alpha member has no uniform; the conversion has no fourth component.
            if (colorGroupsIncludeAlpha && j + 3 < count)
                glUniform1f(locationOf(j + 3), 0.0f);
            j += colorGroupsIncludeAlpha ? 4 : 3;
        }
        else
        {
            glUniform1f(locationOf(j), GetFloatParameter(static_cast<unsigned int>(j)));
            ++j;
        }
    }
}

void EffectBase::uploadParameters()
{
    uploadWalk([this](int k) { return parameterUniformLocations.getUnchecked(k); });
}

void EffectBase::uploadParametersByName(const ShaderProgram& program)
{
    uploadWalk([this, &program](int k) { return program.uniformLocation(parameterUniformNames[k].toRawUTF8()); });
}

FFResult EffectBase::InitGL(const FFGLViewportStruct* viewport)
{
    // Texts for OpenGL 3.2 (GLSL 1.50) cannot place their inputs: the quad's
    // names are bound to the locations it feeds, and a colour output named
    // fragColor to draw buffer 0.
    mainShader.setAttributeLocations(
        {{"position", ScreenQuad::positionAttribute}, {"texcoord", ScreenQuad::texcoordAttribute}});
    mainShader.setFragmentOutputLocations({{"fragColor", 0}});
    if (vertexSource.isNotEmpty() && fragmentSource.isNotEmpty())
        mainShader.build(vertexSource.toRawUTF8(), fragmentSource.toRawUTF8());

    if (mainShader.name() != 0)
    {
        glUseProgram(mainShader.name());
        for (const auto& name : parameterUniformNames)
            parameterUniformLocations.add(mainShader.uniformLocation(name.toRawUTF8()));
        resolutionLocation = mainShader.uniformLocation("resolution");
        maxstLocation = mainShader.uniformLocation("maxst");
        glUniform2f(resolutionLocation, static_cast<float>(viewport->width), static_cast<float>(viewport->height));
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
        glUniform2f(resolutionLocation, static_cast<float>(viewport->width), static_cast<float>(viewport->height));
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
    quad.release();
    // The locations belonged to the program: a later InitGL looks them up anew.
    parameterUniformLocations.clearQuick();
    resolutionLocation = -1;
    maxstLocation = -1;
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
    uploadParameters();

    if (input != nullptr)
    {
        if (mainShader.name() != 0)
            glUniform2f(maxstLocation, static_cast<float>(input->Width) / static_cast<float>(input->HardwareWidth),
                        static_cast<float>(input->Height) / static_cast<float>(input->HardwareHeight));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, input->Handle);
    }

    quad.draw();
}
