// The one GL bracket of a plug-in entry point that binds or draws in the
// host's context. FFGL hosts promise a default state when they call a
// plug-in and expect it back (FFGLDefaultState.h lists it). Everything else
// in the context is the host's, left in whatever state its own drawing
// needs, and goes back exactly as it was.
//
// Construction notes the host's framebuffers, the sampler object on unit 0
// and the switches outside the default state that change what a draw writes,
// and sets the state every pass draws with: the default state for all that a
// draw depends on (a host that breaks its promise still gets the effect's
// own output), those switches off and no sampler object on unit 0.
// Destruction hands the context back: the default state, and the host's own
// framebuffers, sampler and switches.
#pragma once

#include <epoxy/gl.h>

#include <array>

class GLBracket
{
public:
    GLBracket();
    ~GLBracket();
    GLBracket(const GLBracket&) = delete;
    GLBracket& operator=(const GLBracket&) = delete;

    // The framebuffers the host had bound when the bracket began.
    GLuint hostDrawFramebuffer() const { return static_cast<GLuint>(drawFramebuffer); }
    GLuint hostReadFramebuffer() const { return static_cast<GLuint>(readFramebuffer); }

private:
    // Outside the default state, and each one changes or drops what a draw
    // writes: the stencil test (a host's depth-stencil buffer), sRGB encoding
    // (an sRGB framebuffer), rasterizer discard, primitive restart and
    // logical operations.
    static constexpr std::array<GLenum, 5> hostSwitches = {GL_STENCIL_TEST, GL_FRAMEBUFFER_SRGB, GL_RASTERIZER_DISCARD,
                                                           GL_PRIMITIVE_RESTART, GL_COLOR_LOGIC_OP};

    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint sampler = 0;
    std::array<GLboolean, hostSwitches.size()> switchesOn{};
};
