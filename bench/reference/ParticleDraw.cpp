/*
 * Builds particle programs from the module's restored stage texts, sets up effect instances the
 * way a host does, and draws a running effect's content or particles. The usual order is
 * makeEffect with a context current, then fly to put particles in flight, then drawContent,
 * drawParticles or query. The particle draws go through the effect's own drawParticles, so any
 * program built here gets the effect's uniforms and blending. Each draw helper resets the binding
 * and blend state afterwards, so a later draw or query starts from the same state.
 */
#include "ParticleDraw.h"

#include "ScrambledText.h"
#include "ShaderBlocks.h"
#include "ShaderKey.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace particledraw
{
namespace
{
constexpr const char* flatFragment = R"(#version 330 core
out vec4 fragColor;
void main()
{
    fragColor = vec4(1.0);
}
)";

// What the module's fragment stage shades, fragments that stay dark
// discarded. Over black with the alpha blend a pixel shows the premultiplied
// colour, rounded to 8 bits: it is lit when some channel rounds to 3 or more.
std::string litFragmentText(std::string text)
{
    // The lit variant renames the module's entry point to shadeParticle and appends a new main
    // that calls it and then discards dark fragments. Without a "void main()" it returns an empty
    // text, and build then fails because it never compiles an empty stage.
    const std::string entry = "void main()";
    const auto at = text.find(entry);
    if (at == std::string::npos)
        return {};
    text.replace(at, entry.size(), "void shadeParticle()");
    // A channel is kept when channel*255 >= 2.5, so it rounds to 3 or more: 0.01 gives 2.55 and is
    // kept, 0.009 gives 2.295 and is discarded.
    return text + R"(
void main()
{
    shadeParticle();
    if (!any(greaterThanEqual(fragColor.rgb * 255.0, vec3(2.5))))
        discard;
}
)";
}

std::string quadGeometryText()
{
    // A missing or unreadable file gives an empty string, which build treats as a failed geometry
    // stage.
    std::ifstream file(SKEINFLY_QUAD_GEOMETRY_PATH);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

bool build(ShaderProgram& program, Geometry geometry, Shading shading)
{
    const auto& key = shaderkey::keyB();
    const juce::String vertex = restoreText(shaderblocks::particleVertex, shaderblocks::particleVertexLength, key);
    const std::string geometryText =
        geometry == Geometry::hull
            ? restoreText(shaderblocks::particleGeometry, shaderblocks::particleGeometryLength, key).toStdString()
            : quadGeometryText();
    const std::string moduleFragment =
        restoreText(shaderblocks::particleFragment, shaderblocks::particleFragmentLength, key).toStdString();
    const std::string fragmentText = shading == Shading::look  ? moduleFragment
                                     : shading == Shading::lit ? litFragmentText(moduleFragment)
                                                               : std::string(flatFragment);

    // Released first so that no stage of an earlier build stays attached to the rebuilt program.
    program.release();
    SkeinflyEffect::placeParticleInterface(program);
    // A stage that fails is dropped; without the geometry stage a flat
    // program would still link and draw bare points.
    bool compiled = program.compileStage(vertex.toRawUTF8(), GL_VERTEX_SHADER);
    compiled = !geometryText.empty() && program.compileStage(geometryText.c_str(), GL_GEOMETRY_SHADER) && compiled;
    compiled = !fragmentText.empty() && program.compileStage(fragmentText.c_str(), GL_FRAGMENT_SHADER) && compiled;
    return program.link() && compiled;
}

int parameterId(SkeinflyEffect& effect, const std::string& hostName)
{
    // The name is read up to its first NUL or the whole field, whichever comes first, so a name
    // that fills the field still compares correctly. The first match wins.
    for (const auto& info : effect.ParamInfos())
        if (std::string(info.name, strnlen(info.name, sizeof info.name)) == hostName)
            return static_cast<int>(info.ID);
    return -1;
}

std::unique_ptr<SkeinflyEffect> makeEffect(int width, int height, std::int64_t seed, const Settings& settings)
{
    auto effect = std::make_unique<SkeinflyEffect>();
    // Every default is set before the settings, so a setting overrides its default and everything
    // else keeps the host's start values.
    for (const auto& info : effect->ParamInfos())
        effect->SetFloatParameter(info.ID, info.defaultValue);
    for (const auto& [name, value] : settings)
    {
        const int id = parameterId(*effect, name);
        // An unknown name fails the whole instance: it is dropped before InitGL ever runs.
        if (id < 0)
            return nullptr;
        effect->SetFloatParameter(static_cast<unsigned int>(id), value);
    }
    // The seed is set before InitGL, so two instances made with the same arguments start from the
    // same generator state.
    effect->seedParticles(seed);
    const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)};
    effect->InitGL(&viewport);
    return effect;
}

int fly(SkeinflyEffect& effect, ProcessOpenGLStruct& frame, int frames)
{
    // With frames 0 nothing is processed and only the current count is returned.
    for (int k = 0; k < frames; ++k)
        effect.ProcessOpenGL(&frame);
    return effect.activeParticles();
}

void drawContent(SkeinflyEffect& effect, ProcessOpenGLStruct& frame)
{
    effect.drawPicture(&frame);
    // Unbinds the effect's program so that later GL work starts from no program.
    glUseProgram(0);
}

void drawParticles(SkeinflyEffect& effect, const ShaderProgram& program, int count, int width, int height)
{
    effect.drawParticles(program, count, static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(0);
    glUseProgram(0);
    // GL_ONE, GL_ZERO is GL's default blend function, so blending is back to its initial state.
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
}

GLuint64 query(GLenum target, const std::function<void()>& draw)
{
    // A query object keeps the target it was first used with: one per query.
    GLuint name = 0;
    // A fresh query object each call, because an object stays tied to the first target it was used
    // with.
    glGenQueries(1, &name);
    glBeginQuery(target, name);
    draw();
    glEndQuery(target);
    GLuint64 result = 0;
    // GL_QUERY_RESULT blocks until the draw's work has finished and the count is available.
    glGetQueryObjectui64v(name, GL_QUERY_RESULT, &result);
    glDeleteQueries(1, &name);
    return result;
}
} // namespace particledraw
