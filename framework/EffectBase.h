// The base of every effect: its parameters (one table of definitions,
// registered with the host's records, and the instance's values), its main
// program built from two texts at GL set-up, the full-screen quad and the
// content pass that draws the input through it.
// The main program's vertex text names its inputs position and texcoord (the
// quad's two attributes) and its colour output fragColor.
#pragma once

#include "FFGLInstance.h"
#include "ScreenQuad.h"
#include "ShaderProgram.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>
#include <vector>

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
    // Stores any finite float for a known index, unlimited; NaN and the
    // infinities store nothing, nor does an unknown index, and both still
    // succeed, as hosts expect.
    FFResult SetFloatParameter(unsigned int index, float value) override;
    float GetFloatParameter(unsigned int index) override;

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

    // Writes one of the effect's pass uniforms (setPassUniforms) into the
    // main program, which the caller has made current; skipped when the
    // program does not declare it.
    void setPassUniform(std::size_t pass, float value) const;
    void setPassUniform(std::size_t pass, float x, float y) const;

    // The main program: name 0 before InitGL and when it did not build. Its
    // uniform writes go to the current program, so a pass makes it current
    // first.
    const ShaderProgram& mainProgram() const { return mainShader; }
    // The viewport size of the last InitGL or Resize.
    FFUInt32 viewportWidth() const { return currentWidth; }
    FFUInt32 viewportHeight() const { return currentHeight; }

protected:
    void setShaderSources(const juce::String& vertex, const juce::String& fragment);

    // Registers the next parameter from its row of the effect's table and
    // answers its ID: the host's record, and the instance's value, which
    // starts at the unlimited default (an option's at 0.0, until the host
    // applies the default it was told).
    FFUInt32 addParameter(const ParameterDefinition& definition);
    std::size_t parameterCount() const { return parameterValues.size(); }
    // The value of a parameter by its ID (an effect's own enumeration) as
    // the effect uses it: the host's last value limited to the range the
    // host was told; on when strictly above 0.5.
    template <typename Id> float parameter(Id id) { return usedValue(static_cast<unsigned int>(id)); }
    float usedValue(unsigned int index);
    template <typename Id> bool isOn(Id id) { return parameter(id) > 0.5f; }

    // The uniform each parameter feeds, by ID ("" for none): the first slots
    // of every program the parameters reach, so that slot j is parameter j
    // in each of them. A program's own uniforms follow at parameterCount().
    std::vector<std::string> parameterUniformNames() const;
    // The main program's uniforms that the effect's passes write themselves
    // (setPassUniform), besides the parameters, "resolution" and "maxst".
    // Set before InitGL.
    void setPassUniforms(std::vector<std::string> names);
    // Writes every parameter that the walk writes to its slot in program,
    // which the caller has made current (a colour group as red, green and
    // blue). Nothing is written before the main program has linked.
    void uploadParameters(const ShaderProgram& program);

    // What the registry holds, by parameter ID: the IDs that start a colour
    // group, and the main program's location of each parameter's uniform
    // (empty while it has not linked).
    std::vector<int> colorGroups() const;
    std::vector<GLint> uniformLocations() const;
    // Whether the content pass draws an input (not for a source).
    bool usesInputTexture() const { return inputTextureUsed; }
    const ScreenQuad& screenQuad() const { return quad; }

private:
    void releaseGLObjects();
    // The main program's own slots, after the parameters'.
    std::size_t resolutionSlot() const { return parameterCount(); }
    std::size_t maxstSlot() const { return parameterCount() + 1; }
    std::size_t passSlot(std::size_t pass) const { return parameterCount() + 2 + pass; }

    // A colour group spans four parameters: hue, saturation, brightness and
    // alpha (which feeds no uniform).
    static constexpr bool colorGroupsIncludeAlpha = true;
    const bool inputTextureUsed;
    juce::String vertexSource;
    juce::String fragmentSource;
    FFUInt32 currentWidth = 0;
    FFUInt32 currentHeight = 0;
    std::vector<float> parameterValues;
    std::vector<std::string> passUniformNames;
    ShaderProgram mainShader;
    ScreenQuad quad;
};
