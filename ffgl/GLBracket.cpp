#include "GLBracket.h"

#include "FFGLDefaultState.h"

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
} // namespace

GLBracket::GLBracket()
{
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    // What a draw depends on, unit 0 active among it: the passes sample on
    // unit 0, where a sampler object would override the textures' own
    // filtering and wrapping.
    for (const auto& item : ffgldefault::items)
        if (item.setOnEntry)
            ffgldefault::set(item);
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
}

GLBracket::~GLBracket()
{
    ffgldefault::setAll();
    if (hasSamplerObjects())
        glBindSampler(0, static_cast<GLuint>(sampler));
    for (std::size_t k = 0; k < hostSwitches.size(); ++k)
        if (switchesOn[k] == GL_TRUE)
            glEnable(hostSwitches[k]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
}
