#include "ContextState.h"

#include "FFGLDefaultState.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

namespace
{
std::vector<GLint> integers(GLenum name, std::size_t count = 1)
{
    // Some names answer fewer values than a table lists (GL_POLYGON_MODE is
    // one value or two, front and back): the rest repeat the first.
    std::vector<GLint> values(count, -1);
    glGetIntegerv(name, values.data());
    for (std::size_t k = 1; k < count; ++k)
        if (values[k] == -1)
            values[k] = values[0];
    return values;
}

std::vector<GLint> enabled(GLenum capability)
{
    return {glIsEnabled(capability) == GL_TRUE ? 1 : 0};
}

std::vector<GLint> concatenated(std::initializer_list<std::vector<GLint>> parts)
{
    std::vector<GLint> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<GLint> onUnit(int unit, GLenum name)
{
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    std::vector<GLint> value = integers(name);
    glActiveTexture(static_cast<GLenum>(active));
    return value;
}
} // namespace

ContextState ContextState::read()
{
    ContextState s;
    auto contract = [&s](const char* name, std::vector<GLint> values, std::vector<GLint> defaults) {
        s.state.push_back({name, std::move(values), std::move(defaults)});
    };
    auto host = [&s](std::string name, std::vector<GLint> values) {
        s.state.push_back({std::move(name), std::move(values), {}});
    };

    // The FFGL default state.
    for (const auto& item : ffgldefault::items)
        contract(item.name, ffgldefault::read(item), ffgldefault::defaults(item));

    // The host's own state.
    host("draw framebuffer", integers(GL_DRAW_FRAMEBUFFER_BINDING));
    host("read framebuffer", integers(GL_READ_FRAMEBUFFER_BINDING));
    host("renderbuffer", integers(GL_RENDERBUFFER_BINDING));
    host("viewport", integers(GL_VIEWPORT, 4));
    const std::pair<const char*, GLenum> pixelStore[] = {
        {"pack swap bytes", GL_PACK_SWAP_BYTES},       {"pack LSB first", GL_PACK_LSB_FIRST},
        {"pack row length", GL_PACK_ROW_LENGTH},       {"pack image height", GL_PACK_IMAGE_HEIGHT},
        {"pack skip pixels", GL_PACK_SKIP_PIXELS},     {"pack skip rows", GL_PACK_SKIP_ROWS},
        {"pack skip images", GL_PACK_SKIP_IMAGES},     {"pack alignment", GL_PACK_ALIGNMENT},
        {"unpack swap bytes", GL_UNPACK_SWAP_BYTES},   {"unpack LSB first", GL_UNPACK_LSB_FIRST},
        {"unpack row length", GL_UNPACK_ROW_LENGTH},   {"unpack image height", GL_UNPACK_IMAGE_HEIGHT},
        {"unpack skip pixels", GL_UNPACK_SKIP_PIXELS}, {"unpack skip rows", GL_UNPACK_SKIP_ROWS},
        {"unpack skip images", GL_UNPACK_SKIP_IMAGES}, {"unpack alignment", GL_UNPACK_ALIGNMENT},
    };
    for (const auto& [name, value] : pixelStore)
        host(name, integers(value));
    host("pixel pack buffer", integers(GL_PIXEL_PACK_BUFFER_BINDING));
    host("pixel unpack buffer", integers(GL_PIXEL_UNPACK_BUFFER_BINDING));
    host("stencil test", enabled(GL_STENCIL_TEST));
    host("stencil function", concatenated({integers(GL_STENCIL_FUNC), integers(GL_STENCIL_REF),
                                           integers(GL_STENCIL_VALUE_MASK), integers(GL_STENCIL_WRITEMASK)}));
    host("depth function", integers(GL_DEPTH_FUNC));
    host("scissor box", integers(GL_SCISSOR_BOX, 4));
    host("culled faces", integers(GL_CULL_FACE_MODE));
    host("sRGB framebuffer", enabled(GL_FRAMEBUFFER_SRGB));
    host("rasterizer discard", enabled(GL_RASTERIZER_DISCARD));
    host("primitive restart", concatenated({enabled(GL_PRIMITIVE_RESTART), integers(GL_PRIMITIVE_RESTART_INDEX)}));
    host("logic op", concatenated({enabled(GL_COLOR_LOGIC_OP), integers(GL_LOGIC_OP_MODE)}));
    // Sampler objects came with OpenGL 3.3.
    if (epoxy_gl_version() >= 33 || epoxy_has_gl_extension("GL_ARB_sampler_objects"))
        host("sampler on unit 0", onUnit(0, GL_SAMPLER_BINDING));
    for (int unit = 1; unit < 4; ++unit)
        host("2D texture on unit " + std::to_string(unit), onUnit(unit, GL_TEXTURE_BINDING_2D));
    return s;
}

void ContextState::expectDefaultState(const std::string& after) const
{
    for (const auto& item : state)
    {
        if (!item.defaultValues.empty())
        {
            EXPECT_EQ(item.values, item.defaultValues) << item.name << " after " << after;
        }
    }
}

void ContextState::expectHandedBack(const ContextState& before, const std::string& after) const
{
    expectDefaultState(after);
    expectHostStateKept(before, after);
}

void ContextState::expectHostStateKept(const ContextState& before, const std::string& after) const
{
    ASSERT_EQ(state.size(), before.state.size());
    for (std::size_t k = 0; k < state.size(); ++k)
    {
        if (state[k].defaultValues.empty())
        {
            EXPECT_EQ(state[k].values, before.state[k].values) << "the host's " << state[k].name << " after " << after;
        }
    }
}
