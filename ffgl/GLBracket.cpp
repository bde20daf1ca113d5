#include "GLBracket.h"

#include <cstddef>

namespace
{
// Sampler objects came with OpenGL 3.3; a 3.2 context may lack them, and then
// no host can have bound one either.
bool hasSamplerObjects()
{
    static const bool present = epoxy_gl_version() >= 33 || epoxy_has_gl_extension("GL_ARB_sampler_objects");
    return present;
}

// What a draw depends on of the default state: blending, the tests, culling,
// the polygon mode and the colour writes. Set on entry too, so that a host
// that left any of it otherwise cannot change what the effect draws.
void setDrawingDefaults()
{
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
} // namespace

GLBracket::GLBracket()
{
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    // The passes sample on unit 0; a sampler object there would override
    // the textures' own filtering and wrapping.
    glActiveTexture(GL_TEXTURE0);
    if (hasSamplerObjects())
    {
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        glBindSampler(0, 0);
    }
    for (std::size_t k = 0; k < hostSwitches.size(); ++k)
    {
        switchesOn[k] = glIsEnabled(hostSwitches[k]);
        glDisable(hostSwitches[k]);
    }
    setDrawingDefaults();
}

GLBracket::~GLBracket()
{
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // With vertex array 0 bound this is its element buffer, the one the host
    // sees.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (hasSamplerObjects())
        glBindSampler(0, static_cast<GLuint>(sampler));
    setDrawingDefaults();
    glFrontFace(GL_CCW);
    glDepthMask(GL_TRUE);
    for (std::size_t k = 0; k < hostSwitches.size(); ++k)
        if (switchesOn[k] == GL_TRUE)
            glEnable(hostSwitches[k]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
}
