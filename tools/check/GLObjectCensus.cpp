/*
 * Counts the live GL objects of each kind by calling that kind's glIs function on every name from
 * 1 to a bound, and compares two such counts for growth. byKind is the only function that queries
 * GL.
 */
#include "GLObjectCensus.h"

#include <utility>

std::map<std::string, int> GLObjectCensus::byKind(GLuint upTo)
{
    // Samplers came with OpenGL 3.3; a 3.2 context may not have them.
    const bool samplers = epoxy_gl_version() >= 33 || epoxy_has_gl_extension("GL_ARB_sampler_objects");
    // The samplers entry is null without support, and the map then has no "samplers" key.
    const std::pair<const char*, GLboolean(GLAPIENTRY*)(GLuint)> kinds[] = {
        {"textures", glIsTexture},
        {"buffers", glIsBuffer},
        {"framebuffers", glIsFramebuffer},
        {"renderbuffers", glIsRenderbuffer},
        {"programs", glIsProgram},
        {"vertex arrays", glIsVertexArray},
        {"shaders", glIsShader},
        {"samplers", samplers ? glIsSampler : nullptr},
        {"queries", glIsQuery}};
    std::map<std::string, int> counts;
    for (const auto& [kind, alive] : kinds)
    {
        if (alive == nullptr)
            continue;
        int count = 0;
        // Name 0 is never an object, so counting starts at 1.
        for (GLuint name = 1; name <= upTo; ++name)
            count += alive(name) == GL_TRUE ? 1 : 0;
        counts[kind] = count;
    }
    return counts;
}

int GLObjectCensus::total(GLuint upTo)
{
    int live = 0;
    for (const auto& [kind, count] : byKind(upTo))
        live += count;
    return live;
}

std::string GLObjectCensus::growth(const std::map<std::string, int>& from, const std::map<std::string, int>& to)
{
    std::string text;
    for (const auto& [kind, count] : to)
    {
        const auto was = from.find(kind);
        // A kind missing from the earlier count counts from 0. A kind with fewer objects is not
        // reported.
        const int more = count - (was != from.end() ? was->second : 0);
        if (more > 0)
            text += (text.empty() ? "" : ", ") + std::to_string(more) + " " + kind;
    }
    return text;
}
