#include "GLStateCheck.h"

namespace
{
struct Item
{
    const char* name;
    GLenum code;
    bool isEnable;
};

// The state an effect must hand back as it found it.
const Item items[] = {
    {"GL_BLEND", GL_BLEND, true},
    {"GL_DEPTH_TEST", GL_DEPTH_TEST, true},
    {"GL_STENCIL_TEST", GL_STENCIL_TEST, true},
    {"GL_SCISSOR_TEST", GL_SCISSOR_TEST, true},
    {"GL_CULL_FACE", GL_CULL_FACE, true},
    {"GL_ACTIVE_TEXTURE", GL_ACTIVE_TEXTURE, false},
    {"GL_TEXTURE_BINDING_2D", GL_TEXTURE_BINDING_2D, false},
    {"GL_CURRENT_PROGRAM", GL_CURRENT_PROGRAM, false},
    {"GL_VERTEX_ARRAY_BINDING", GL_VERTEX_ARRAY_BINDING, false},
    {"GL_ARRAY_BUFFER_BINDING", GL_ARRAY_BUFFER_BINDING, false},
    {"GL_DRAW_FRAMEBUFFER_BINDING", GL_DRAW_FRAMEBUFFER_BINDING, false},
    {"GL_READ_FRAMEBUFFER_BINDING", GL_READ_FRAMEBUFFER_BINDING, false},
    {"GL_BLEND_SRC_RGB", GL_BLEND_SRC_RGB, false},
    {"GL_BLEND_DST_RGB", GL_BLEND_DST_RGB, false},
    {"GL_BLEND_EQUATION_RGB", GL_BLEND_EQUATION_RGB, false},
    {"GL_UNPACK_ALIGNMENT", GL_UNPACK_ALIGNMENT, false},
    {"GL_PACK_ALIGNMENT", GL_PACK_ALIGNMENT, false},
};
} // namespace

void GLStateCheck::setDefaults()
{
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

GLStateCheck::Values GLStateCheck::read()
{
    Values values;
    for (const auto& item : items)
    {
        GLint value = 0;
        if (item.isEnable)
            value = glIsEnabled(item.code) ? 1 : 0;
        else
            glGetIntegerv(item.code, &value);
        values.numbers.push_back(value);
    }
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    values.numbers.insert(values.numbers.end(), viewport, viewport + 4);
    return values;
}

void GLStateCheck::record()
{
    recorded = read();
}

std::vector<std::string> GLStateCheck::changes() const
{
    const Values now = read();
    std::vector<std::string> result;
    const std::size_t count = sizeof items / sizeof items[0];
    for (std::size_t i = 0; i < count && i < now.numbers.size() && i < recorded.numbers.size(); ++i)
        if (now.numbers[i] != recorded.numbers[i])
            result.push_back(std::string(items[i].name) + " " + std::to_string(recorded.numbers[i]) + " -> " +
                             std::to_string(now.numbers[i]));
    for (std::size_t i = count; i < now.numbers.size() && i < recorded.numbers.size(); ++i)
        if (now.numbers[i] != recorded.numbers[i])
        {
            result.push_back("GL_VIEWPORT changed");
            break;
        }
    return result;
}
