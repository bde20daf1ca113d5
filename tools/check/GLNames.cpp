/*
 * Turns a GLenum into its symbol for reports. Zero gets the name the caller passes, texture units
 * are worked out from GL_TEXTURE0, other values are looked up in a table built by stringizing each
 * constant, and anything else prints as hex.
 */
#include "GLNames.h"

#include <cstdio>
#include <utility>

namespace
{
// Expands to {GL_X, "GL_X"}, so each name in the table is spelled from the very constant it stands
// beside.
#define NAMED(value)                                                                                                   \
    {                                                                                                                  \
        value, #value                                                                                                  \
    }
// clang-format off
const std::pair<GLenum, const char*> names[] = {
    NAMED(GL_ONE),
    NAMED(GL_SRC_COLOR), NAMED(GL_ONE_MINUS_SRC_COLOR), NAMED(GL_SRC_ALPHA), NAMED(GL_ONE_MINUS_SRC_ALPHA),
    NAMED(GL_DST_ALPHA), NAMED(GL_ONE_MINUS_DST_ALPHA), NAMED(GL_DST_COLOR), NAMED(GL_ONE_MINUS_DST_COLOR),
    NAMED(GL_SRC_ALPHA_SATURATE), NAMED(GL_CONSTANT_COLOR), NAMED(GL_ONE_MINUS_CONSTANT_COLOR),
    NAMED(GL_CONSTANT_ALPHA), NAMED(GL_ONE_MINUS_CONSTANT_ALPHA),
    NAMED(GL_FUNC_ADD), NAMED(GL_FUNC_SUBTRACT), NAMED(GL_FUNC_REVERSE_SUBTRACT), NAMED(GL_MIN), NAMED(GL_MAX),
    NAMED(GL_NEVER), NAMED(GL_LESS), NAMED(GL_EQUAL), NAMED(GL_LEQUAL), NAMED(GL_GREATER), NAMED(GL_NOTEQUAL),
    NAMED(GL_GEQUAL), NAMED(GL_ALWAYS),
    NAMED(GL_KEEP), NAMED(GL_REPLACE), NAMED(GL_INCR), NAMED(GL_DECR), NAMED(GL_INVERT), NAMED(GL_INCR_WRAP),
    NAMED(GL_DECR_WRAP),
    NAMED(GL_FRONT), NAMED(GL_BACK), NAMED(GL_FRONT_AND_BACK), NAMED(GL_CW), NAMED(GL_CCW),
    NAMED(GL_POINT), NAMED(GL_LINE), NAMED(GL_FILL),
    NAMED(GL_CLEAR), NAMED(GL_AND), NAMED(GL_COPY), NAMED(GL_NOOP), NAMED(GL_XOR), NAMED(GL_OR), NAMED(GL_SET),
    NAMED(GL_COPY_INVERTED), NAMED(GL_EQUIV), NAMED(GL_NAND), NAMED(GL_NOR),
    NAMED(GL_NEAREST), NAMED(GL_LINEAR), NAMED(GL_NEAREST_MIPMAP_NEAREST), NAMED(GL_LINEAR_MIPMAP_NEAREST),
    NAMED(GL_NEAREST_MIPMAP_LINEAR), NAMED(GL_LINEAR_MIPMAP_LINEAR),
    NAMED(GL_REPEAT), NAMED(GL_CLAMP_TO_EDGE), NAMED(GL_CLAMP_TO_BORDER), NAMED(GL_MIRRORED_REPEAT),
    NAMED(GL_RED), NAMED(GL_GREEN), NAMED(GL_BLUE), NAMED(GL_ALPHA), NAMED(GL_RGBA), NAMED(GL_RGBA8), NAMED(GL_RGB8),
    NAMED(GL_SRGB8_ALPHA8), NAMED(GL_RGBA16F), NAMED(GL_RGBA32F), NAMED(GL_DEPTH24_STENCIL8),
    NAMED(GL_COMPARE_REF_TO_TEXTURE),
    NAMED(GL_TEXTURE), NAMED(GL_RENDERBUFFER), NAMED(GL_FRAMEBUFFER_DEFAULT),
    NAMED(GL_COLOR_ATTACHMENT0), NAMED(GL_COLOR_ATTACHMENT1), NAMED(GL_COLOR_ATTACHMENT2), NAMED(GL_COLOR_ATTACHMENT3),
    NAMED(GL_FIRST_VERTEX_CONVENTION), NAMED(GL_LAST_VERTEX_CONVENTION), NAMED(GL_LOWER_LEFT), NAMED(GL_UPPER_LEFT),
    NAMED(GL_DONT_CARE), NAMED(GL_FASTEST), NAMED(GL_NICEST), NAMED(GL_FIXED_ONLY),
};
// clang-format on
#undef NAMED
} // namespace

std::string GLNames::of(GLenum value, const char* zero)
{
    // GL_NONE and GL_ZERO are both 0, so only the caller knows which state is meant. The table
    // holds neither of them.
    if (value == 0)
        return zero;
    // Units 0 to 31 come from arithmetic rather than the table. For example, GL_TEXTURE0 + 5 gives
    // "GL_TEXTURE5".
    if (value >= GL_TEXTURE0 && value < GL_TEXTURE0 + 32)
        return "GL_TEXTURE" + std::to_string(value - GL_TEXTURE0);
    // A linear search in which the first entry with the value wins.
    for (const auto& [known, name] : names)
        if (known == value)
            return name;
    // Room for "0x", up to eight hex digits and the terminator. %04X pads to at least four digits,
    // so 0x12 prints as "0x0012".
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}
