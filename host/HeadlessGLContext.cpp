/*
 * Holds what does not depend on the platform: the destructor calls destroy, and description asks
 * whatever context is current for its renderer and version.
 */
#include "HeadlessGLContext.h"

#include <epoxy/gl.h>

HeadlessGLContext::~HeadlessGLContext()
{
    destroy();
}

std::string HeadlessGLContext::description() const
{
    if (context == nullptr)
        return "no context";
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(renderer != nullptr ? renderer : "?") + ", " + (version != nullptr ? version : "?");
}
