#include "GLLoader.h"

#include <epoxy/gl.h>

#include <cstdlib>

bool GLLoader::tryLoad()
{
    // glGetString answers null when no context is current; epoxy's own
    // version query would abort the host instead.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr || !epoxy_is_desktop_gl())
        return false;
    return epoxy_gl_version() >= 32;
}

bool GLLoader::loadOnce()
{
    static const bool loaded = tryLoad();
    return loaded;
}
