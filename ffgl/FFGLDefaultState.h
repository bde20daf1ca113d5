// The default state an FFGL host promises whenever it calls a plug-in, and
// that the plug-in hands back: program 0, vertex array 0, no array, element
// or uniform buffer, GL_TEXTURE0 active with no texture bound, blending off
// with GL_FUNC_ADD and GL_ONE, GL_ZERO, polygon mode fill, culling off with
// counter-clockwise front faces, depth and scissor tests off, colour and
// depth writes on. One table, read by both sides: the plug-in's GL bracket
// sets it, and the hosts' checks (skeinfly-live --debug-state, the tests'
// ContextState) read it back and compare. Everything else in a context is
// the host's own.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <vector>

namespace ffgldefault
{
// Which GL call sets an item (and so how it is read back).
enum class Setter
{
    program,
    vertexArray,
    buffer, // target: the binding point
    activeTexture,
    texture2D,  // on unit 0, the active unit of the default state
    capability, // target: the capability, off in the default state
    blendEquation,
    blendFunction,
    polygonMode,
    frontFace,
    colourMask,
    depthMask,
};

struct Item
{
    const char* name;
    Setter setter;
    GLenum target;
    // The glGetIntegerv names that read it back, one value each; a single
    // name with more values (polygon mode, colour mask) answers them all.
    std::array<GLenum, 4> queries;
    std::size_t valueCount;
    std::array<GLint, 4> values;
    // Whether the plug-in's bracket sets it on entry too: what a draw writes
    // depends on it (the passes also bind their textures on unit 0), so a
    // host that breaks its promise still gets the effect's own output.
    bool setOnEntry;
};

// In the order the bracket sets them: the vertex array before the element
// buffer (that binding belongs to the bound vertex array), the active unit
// before the unit's texture.
// clang-format off
inline constexpr Item items[] = {
    //  name                  setter                 target                      queries                                                                     count  values                                            on entry
    {"program",              Setter::program,       0,                          {GL_CURRENT_PROGRAM},                                                            1, {0},                                                false},
    {"vertex array",         Setter::vertexArray,   0,                          {GL_VERTEX_ARRAY_BINDING},                                                       1, {0},                                                false},
    {"array buffer",         Setter::buffer,        GL_ARRAY_BUFFER,            {GL_ARRAY_BUFFER_BINDING},                                                       1, {0},                                                false},
    {"element buffer",       Setter::buffer,        GL_ELEMENT_ARRAY_BUFFER,    {GL_ELEMENT_ARRAY_BUFFER_BINDING},                                               1, {0},                                                false},
    {"uniform buffer",       Setter::buffer,        GL_UNIFORM_BUFFER,          {GL_UNIFORM_BUFFER_BINDING},                                                     1, {0},                                                false},
    {"active texture unit",  Setter::activeTexture, 0,                          {GL_ACTIVE_TEXTURE},                                                             1, {GL_TEXTURE0},                                      true},
    {"2D texture on unit 0", Setter::texture2D,     0,                          {GL_TEXTURE_BINDING_2D},                                                         1, {0},                                                false},
    {"blending",             Setter::capability,    GL_BLEND,                   {},                                                                              1, {0},                                                true},
    {"blend equations",      Setter::blendEquation, 0,                          {GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA},                                2, {GL_FUNC_ADD, GL_FUNC_ADD},                         true},
    {"blend functions",      Setter::blendFunction, 0,                          {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA},    4, {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO},                 true},
    {"polygon mode",         Setter::polygonMode,   0,                          {GL_POLYGON_MODE},                                                               2, {GL_FILL, GL_FILL},                                 true},
    {"face culling",         Setter::capability,    GL_CULL_FACE,               {},                                                                              1, {0},                                                true},
    {"front face",           Setter::frontFace,     0,                          {GL_FRONT_FACE},                                                                 1, {GL_CCW},                                           false},
    {"depth test",           Setter::capability,    GL_DEPTH_TEST,              {},                                                                              1, {0},                                                true},
    {"scissor test",         Setter::capability,    GL_SCISSOR_TEST,            {},                                                                              1, {0},                                                true},
    {"colour writes",        Setter::colourMask,    0,                          {GL_COLOR_WRITEMASK},                                                            4, {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE},               true},
    {"depth writes",         Setter::depthMask,     0,                          {GL_DEPTH_WRITEMASK},                                                            1, {GL_TRUE},                                          false},
};
// clang-format on

// The item's default.
inline std::vector<GLint> defaults(const Item& item)
{
    return {item.values.begin(), item.values.begin() + static_cast<std::ptrdiff_t>(item.valueCount)};
}

// Sets one item to values, valueCount of them as read() answers them: the
// default, or a host's own values put back after an effect's call.
inline void apply(const Item& item, const GLint* v)
{
    switch (item.setter)
    {
    case Setter::program:
        glUseProgram(static_cast<GLuint>(v[0]));
        break;
    case Setter::vertexArray:
        glBindVertexArray(static_cast<GLuint>(v[0]));
        break;
    case Setter::buffer:
        glBindBuffer(item.target, static_cast<GLuint>(v[0]));
        break;
    case Setter::activeTexture:
        glActiveTexture(static_cast<GLenum>(v[0]));
        break;
    case Setter::texture2D:
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(v[0]));
        break;
    case Setter::capability:
        if (v[0] != 0)
            glEnable(item.target);
        else
            glDisable(item.target);
        break;
    case Setter::blendEquation:
        glBlendEquationSeparate(static_cast<GLenum>(v[0]), static_cast<GLenum>(v[1]));
        break;
    case Setter::blendFunction:
        glBlendFuncSeparate(static_cast<GLenum>(v[0]), static_cast<GLenum>(v[1]), static_cast<GLenum>(v[2]),
                            static_cast<GLenum>(v[3]));
        break;
    case Setter::polygonMode:
        glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(v[0]));
        break;
    case Setter::frontFace:
        glFrontFace(static_cast<GLenum>(v[0]));
        break;
    case Setter::colourMask:
        glColorMask(static_cast<GLboolean>(v[0]), static_cast<GLboolean>(v[1]), static_cast<GLboolean>(v[2]),
                    static_cast<GLboolean>(v[3]));
        break;
    case Setter::depthMask:
        glDepthMask(static_cast<GLboolean>(v[0]));
        break;
    }
}

// Sets one item to its default.
inline void set(const Item& item)
{
    apply(item, item.values.data());
}

// Sets every item, in table order.
inline void setAll()
{
    for (const auto& item : items)
        set(item);
}

// Reads one item back from the current context. The texture of unit 0 is
// read with unit 0 active, and the active unit is put back.
inline std::vector<GLint> read(const Item& item)
{
    std::vector<GLint> values(item.valueCount, -1);
    if (item.setter == Setter::capability)
    {
        values[0] = glIsEnabled(item.target) == GL_TRUE ? 1 : 0;
        return values;
    }
    GLint active = GL_TEXTURE0;
    if (item.setter == Setter::texture2D)
    {
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glActiveTexture(GL_TEXTURE0);
    }
    if (item.queries[1] == 0)
    {
        glGetIntegerv(item.queries[0], values.data());
        // A context may answer fewer values than the item holds (the polygon
        // mode is one value or two, front and back): the rest repeat the first.
        for (std::size_t k = 1; k < values.size(); ++k)
            if (values[k] == -1)
                values[k] = values[0];
    }
    else
    {
        for (std::size_t k = 0; k < item.valueCount; ++k)
            glGetIntegerv(item.queries[k], &values[k]);
    }
    if (item.setter == Setter::texture2D)
        glActiveTexture(static_cast<GLenum>(active));
    return values;
}
} // namespace ffgldefault
