// The base of every effect: its parameters (values, uniform names, colour
// groups), its main program built from two texts at GL set-up, the
// full-screen quad and the content pass that draws the input through it.
// The main program's vertex text names its inputs position and texcoord (the
// quad's two attributes) and its colour output fragColor.
#pragma once

#include "FFGLInstance.h"
#include "ScreenQuad.h"
#include "ShaderProgram.h"

#include <juce_core/juce_core.h>

#include <array>

class EffectBase : public FFGLInstance
{
public:
    explicit EffectBase(FFInt32 pluginType);
    // Frees what DeInitGL has not (the context current); an instance that
    // never had GL objects (the prototype) makes no GL call and needs no
    // context.
    ~EffectBase() override;

    FFResult InitGL(const FFGLViewportStruct* viewport) override;
    // Frees the main program and the quad; harmless twice.
    FFResult DeInitGL() override;
    FFResult Resize(const FFGLViewportStruct* viewport) override;
    // Stores any float for a known index; an unknown index stores nothing
    // and still succeeds, as hosts expect.
    FFResult SetFloatParameter(unsigned int index, float value) override;
    float GetFloatParameter(unsigned int index) override;

    // Hue in degrees, saturation and brightness to red, green, blue; nothing
    // is limited, so values above 1 give components outside 0..1.
    static std::array<float, 3> hsbToRgb(int hueDegrees, double saturation, double brightness);

    // Draws the first input texture (none for a source) through the main
    // program over the whole viewport into the bound draw framebuffer.
    void drawContent(const ProcessOpenGLStruct* frame);
    // The one draw of the main program, shared by the content pass and an
    // effect's own passes: makes the main program current (when it built),
    // writes every parameter and, for an input, "maxst", binds the input's
    // texture on unit 0 and draws the full-screen quad into the bound draw
    // framebuffer. A null input (a source) draws with no picture bound.
    // Like drawContent it leaves the program and the texture bound: the
    // effect's frame hands the host its default state back once, at its end.
    void drawThroughMainProgram(const FFGLTextureStruct* input);

    // The main program: name 0 before InitGL and when it did not build. Its
    // uniform writes go to the current program, so a pass makes it current
    // first.
    const ShaderProgram& mainProgram() const { return mainShader; }
    // The viewport size of the last InitGL or Resize.
    FFUInt32 viewportWidth() const { return currentWidth; }
    FFUInt32 viewportHeight() const { return currentHeight; }

protected:
    void setShaderSources(const juce::String& vertex, const juce::String& fragment);

    // Registers a parameter and answers its ID. The host is told a standard
    // parameter's default limited to 0..1; the stored value is unlimited.
    int addParameter(const juce::String& hostName, const juce::String& uniformName, FFUInt32 type, float defaultValue);
    // Options: note nextParameterIndex(), register the option and its
    // elements with the framework, then endOptionParameter().
    int nextParameterIndex() const { return parameterValues.size(); }
    void endOptionParameter();
    // Four parameters (hue, saturation, brightness, alpha) feeding three
    // uniforms with red, green and blue.
    void addColorParameter(const juce::String& hostName, const juce::String& redUniform,
                           const juce::String& greenUniform, const juce::String& blueUniform, float defaultHue);

    // Writes every parameter to the same-named uniform of another program,
    // which the caller has made current; locations are looked up by name.
    void uploadParametersByName(const ShaderProgram& program);

    // What the registry holds, by parameter ID: the uniform each parameter
    // feeds ("" for none), the IDs that start a colour group, and (after
    // InitGL, while the main program lives) the uniforms' locations in it.
    const juce::StringArray& uniformNames() const { return parameterUniformNames; }
    const juce::Array<int>& colorGroups() const { return colorGroupStarts; }
    const juce::Array<GLint>& uniformLocations() const { return parameterUniformLocations; }
    // Whether the content pass draws an input (not for a source).
    bool usesInputTexture() const { return inputTextureUsed; }
    const ScreenQuad& screenQuad() const { return quad; }

private:
    // Writes every parameter to its uniform in the current main program.
    void uploadParameters();
    template <typename LocationOf> void uploadWalk(LocationOf locationOf);
    void releaseGLObjects();

    // A colour group spans four parameters: hue, saturation, brightness and
    // alpha (which feeds no uniform).
    static constexpr bool colorGroupsIncludeAlpha = true;
    const bool inputTextureUsed;
    juce::String vertexSource;
    juce::String fragmentSource;
    FFUInt32 currentWidth = 0;
    FFUInt32 currentHeight = 0;
    GLint resolutionLocation = -1;
    GLint maxstLocation = -1;
    juce::Array<float> parameterValues;
    juce::StringArray parameterUniformNames;
    juce::Array<GLint> parameterUniformLocations;
    juce::Array<int> colorGroupStarts;
    ShaderProgram mainShader;
    ScreenQuad quad;
};
