/*
 * Every call goes through get(), whose statics make the context once.
 */
#include "SharedGLContext.h"

HeadlessGLContext& SharedGLContext::get()
{
    static HeadlessGLContext instance;
    // Runs once, failed or not; callers check valid() instead.
    static const bool created = instance.create(3, 3);
    (void)created;
    return instance;
}

bool SharedGLContext::makeCurrent()
{
    return get().valid() && get().makeCurrent();
}

std::string SharedGLContext::unavailable()
{
    return "no headless OpenGL context: " + get().error();
}
