/*
 * Saves the host's GL state, sets the state an effect expects, and restores the host's state when
 * the bracket ends. The constructor reads every non-per-unit ffgldefault item, each unit's texture
 * and sampler, and the blend colour, cull mode, depth function, scissor box, switches,
 * framebuffers and viewport. It then unbinds samplers, disables the switches and applies the
 * effect defaults. The destructor writes the saved values back, restoring the per-unit textures
 * inside its own unit loop.
 */
#include "HostStateBracket.h"

#include <cstddef>
#include <iterator>

namespace
{
// Sampler objects came with OpenGL 3.3; a 3.2 context may lack them, and then
// no host can have bound one either.
bool hasSamplerObjects()
{
    // epoxy gives the version as major times ten plus minor, so 33 is 3.3. The static caches the
    // answer from the first call's context.
    static const bool present = epoxy_gl_version() >= 33 || epoxy_has_gl_extension("GL_ARB_sampler_objects");
    return present;
}

// The texture items go with the units below: restoring a unit's texture
// binds it on whichever unit is active.
bool perUnit(const ffgldefault::Item& item)
{
    return item.setter == ffgldefault::Setter::activeTexture || item.setter == ffgldefault::Setter::texture2D;
}
} // namespace

HostStateBracket::HostStateBracket()
{
    defaultStateItems.reserve(std::size(ffgldefault::items));
    for (const auto& item : ffgldefault::items)
        defaultStateItems.push_back(perUnit(item) ? std::vector<GLint>() : ffgldefault::read(item));
    // The active unit is saved before the loop below switches units.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    const bool samplerObjects = hasSamplerObjects();
    for (int unit = 0; unit < textureUnits; ++unit)
    {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures[static_cast<std::size_t>(unit)]);
        if (samplerObjects)
            glGetIntegerv(GL_SAMPLER_BINDING, &samplers[static_cast<std::size_t>(unit)]);
    }
    glGetFloatv(GL_BLEND_COLOR, blendColour.data());
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox.data());
    for (std::size_t k = 0; k < switches.size(); ++k)
        switchesOn[k] = glIsEnabled(switches[k]);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport.data());

    // The effect samples on units of its choice, where a host's sampler
    // object would override the texture's own filtering.
    if (samplerObjects)
        for (int unit = 0; unit < textureUnits; ++unit)
            if (samplers[static_cast<std::size_t>(unit)] != 0)
                glBindSampler(static_cast<GLuint>(unit), 0);
    // The switches are turned off so the effect starts with them disabled; setEffectDefaults then
    // applies the rest.
    for (std::size_t k = 0; k < switches.size(); ++k)
        glDisable(switches[k]);
    setEffectDefaults();
}

HostStateBracket::~HostStateBracket()
{
    std::size_t k = 0;
    for (const auto& item : ffgldefault::items)
    {
        // k walks in step with the items, using the alignment kept by the constructor.
        const std::vector<GLint>& values = defaultStateItems[k++];
        if (!perUnit(item))
            ffgldefault::apply(item, values.data());
    }
    const bool samplerObjects = hasSamplerObjects();
    for (int unit = 0; unit < textureUnits; ++unit)
    {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textures[static_cast<std::size_t>(unit)]));
        if (samplerObjects)
            glBindSampler(static_cast<GLuint>(unit), static_cast<GLuint>(samplers[static_cast<std::size_t>(unit)]));
    }
    // The active unit is restored after the loop, because the loop leaves the last unit active.
    glActiveTexture(static_cast<GLenum>(activeUnit));
    glBlendColor(blendColour[0], blendColour[1], blendColour[2], blendColour[3]);
    glCullFace(static_cast<GLenum>(cullMode));
    glDepthFunc(static_cast<GLenum>(depthFunction));
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    // Only the switches that were on before are enabled again.
    for (std::size_t s = 0; s < switches.size(); ++s)
        if (switchesOn[s] == GL_TRUE)
            glEnable(switches[s]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void HostStateBracket::setEffectDefaults()
{
    ffgldefault::setAll();
    glDisable(GL_STENCIL_TEST);
    // Both alignments are set to GL's default of 4, whatever the host had.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

GLenum HostStateBracket::drainErrors()
{
    // Only the first error is returned; any later ones are read and dropped.
    GLenum first = GL_NO_ERROR;
    // A lost context answers GL_CONTEXT_LOST forever; a bound keeps the loop finite.
    for (int k = 0; k < 64; ++k)
    {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        if (first == GL_NO_ERROR)
            first = error;
    }
    return first;
}
