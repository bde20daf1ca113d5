// The bracket around a host's calls into an effect when the GL context
// belongs to another program: a filter inside OBS Studio runs the effect in
// OBS's own context, and OBS remembers what it last bound and set (program,
// textures per unit, samplers, culling, blending, framebuffer) and skips the
// calls it believes redundant. Whatever an effect leaves changed there makes
// OBS draw with the wrong state and log GL errors.
//
// Construction reads the host's state: every item of the FFGL default state,
// the textures and sampler objects of the first textureUnits units, and the
// state outside the default that an effect may change (blend colour, cull
// mode, depth function, stencil and scissor tests with the scissor box,
// sRGB writes and the other switches a draw depends on, both framebuffer
// bindings, the viewport, the pixel-store values and pixel buffers). It then
// sets what FFGL promises an effect (setEffectDefaults). Destruction puts
// every saved value back.
#pragma once

#include "FFGLDefaultState.h"
#include "ScopedBindings.h"

#include <epoxy/gl.h>

#include <array>
#include <vector>

class HostStateBracket
{
public:
    // OBS binds textures on up to 8 units (GS_MAX_TEXTURES).
    static constexpr int textureUnits = 8;

    HostStateBracket();
    ~HostStateBracket();
    HostStateBracket(const HostStateBracket&) = delete;
    HostStateBracket& operator=(const HostStateBracket&) = delete;

    // The draw framebuffer bound when the bracket began: the host's target.
    GLuint hostDrawFramebuffer() const { return static_cast<GLuint>(drawFramebuffer); }
    // Takes the GL errors pending now, the effect's, which the host would
    // otherwise take for its own (OBS checks after each of its calls);
    // answers the first, GL_NO_ERROR when there is none.
    static GLenum drainErrors();

    // What every host here sets before code 17: the FFGL default state, no
    // stencil test and the pixel-store alignments at GL's default of 4.
    static void setEffectDefaults();

private:
    // Outside the default state, and each changes or drops what a draw writes.
    static constexpr std::array<GLenum, 6> switches = {GL_STENCIL_TEST,      GL_FRAMEBUFFER_SRGB, GL_RASTERIZER_DISCARD,
                                                       GL_PRIMITIVE_RESTART, GL_COLOR_LOGIC_OP,   GL_DEPTH_CLAMP};

    const ffglex::ScopedPixelStore pixelStore;
    std::vector<std::vector<GLint>> defaultStateItems;
    GLint activeUnit = GL_TEXTURE0;
    std::array<GLint, textureUnits> textures{};
    std::array<GLint, textureUnits> samplers{};
    std::array<GLfloat, 4> blendColour{};
    GLint cullMode = GL_BACK;
    GLint depthFunction = GL_LESS;
    std::array<GLint, 4> scissorBox{};
    std::array<GLboolean, switches.size()> switchesOn{};
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    std::array<GLint, 4> viewport{};
};
