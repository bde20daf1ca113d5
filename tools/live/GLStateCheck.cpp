/*
 * Reads a fixed list of GL state into named lists of integers, keeps one reading and reports each
 * item whose values differ in a later reading. A reading always takes the FFGL default items
 * first, then the host items below, then the viewport. Because that order never changes, changes
 * can compare two readings item by item at the same positions.
 */
#include "GLStateCheck.h"

#include "FFGLDefaultState.h"
#include "HostStateBracket.h"

namespace
{
// The host's own state that an effect must hand back as it found it,
// besides the default state: the state a frame is most likely to leave
// changed and the host most likely to notice.
struct HostItem
{
    const char* name;
    GLenum code;
    bool isEnable;
};

const HostItem hostItems[] = {
    {"GL_STENCIL_TEST", GL_STENCIL_TEST, true},
    {"GL_DRAW_FRAMEBUFFER_BINDING", GL_DRAW_FRAMEBUFFER_BINDING, false},
    {"GL_READ_FRAMEBUFFER_BINDING", GL_READ_FRAMEBUFFER_BINDING, false},
    {"GL_UNPACK_ALIGNMENT", GL_UNPACK_ALIGNMENT, false},
    {"GL_PACK_ALIGNMENT", GL_PACK_ALIGNMENT, false},
};

// Joins the values with commas: a viewport reads "0,0,1280,720" and a single item gives just its
// number.
std::string text(const std::vector<GLint>& values)
{
    std::string result;
    for (std::size_t k = 0; k < values.size(); ++k)
        result += (k == 0 ? "" : ",") + std::to_string(values[k]);
    return result;
}
} // namespace

void GLStateCheck::setDefaults()
{
    HostStateBracket::setEffectDefaults();
}

GLStateCheck::Values GLStateCheck::read()
{
    Values values;
    for (const auto& item : ffgldefault::items)
        values.items.push_back({item.name, ffgldefault::read(item)});
    for (const auto& item : hostItems)
    {
        GLint value = 0;
        // An enable state comes back as 0 or 1; each of the other host items is one integer.
        if (item.isEnable)
            value = glIsEnabled(item.code) ? 1 : 0;
        else
            glGetIntegerv(item.code, &value);
        values.items.push_back({item.name, {value}});
    }
    std::vector<GLint> viewport(4, 0);
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    values.items.push_back({"GL_VIEWPORT", viewport});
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
    // Items pair up by position, which holds because read pushes the same list in the same order
    // every time.
    for (std::size_t i = 0; i < now.items.size() && i < recorded.items.size(); ++i)
        if (now.items[i].values != recorded.items[i].values)
            result.push_back(now.items[i].name + " " + text(recorded.items[i].values) + " -> " +
                             text(now.items[i].values));
    return result;
}
