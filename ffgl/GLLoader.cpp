#include "GLLoader.h"

#include <epoxy/gl.h>

GLLoader::Verdict GLLoader::look()
{
    // glGetString answers null when no context is current; epoxy's own
    // version query would abort the host instead.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr)
        return {false, "no OpenGL context is current"};
    if (!epoxy_is_desktop_gl())
        return {false, std::string("this context is OpenGL ES (") + version + ")"};
    // Below 3.2 there is no GLSL 1.50 and no geometry stage: every program
    // would fail and the output stay black.
    if (epoxy_gl_version() < 32)
        return {false, std::string("this context is ") + version};
    return {true, {}};
}

const GLLoader::Verdict& GLLoader::verdict()
{
    static const Verdict first = look();
    return first;
}

bool GLLoader::loadOnce()
{
    return verdict().loaded;
}

const std::string& GLLoader::refusal()
{
    return verdict().refusal;
}
