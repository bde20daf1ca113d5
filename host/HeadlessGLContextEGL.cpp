/*
 * Makes a windowless core-profile context with EGL on Mesa's surfaceless platform. create checks
 * the client extension, gets and initialises the display, and binds the OpenGL API. It then takes
 * a config or goes without one, creates the context with the requested version, profile and debug
 * flag, and makes it current. Each failure sets lastError, and once a display is stored it calls
 * destroy. makeCurrent, releaseCurrent and destroy work on the two stored handles.
 */
#include "HeadlessGLContext.h"

#include <epoxy/egl.h>

#include <cstdio>
#include <cstring>

namespace
{
std::string eglErrorText(const char* what)
{
    char code[16];
    // eglGetError reads and resets the thread's last error, so this must run right after the
    // failing call.
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

bool hasExtension(const char* list, const char* name)
{
    // A null list means the client extension query failed, which counts as not having the
    // extension.
    if (list == nullptr)
        return false;
    const std::size_t length = std::strlen(name);
    // strstr alone would also match a longer name that starts with this one, so each hit must be
    // bounded by a space or the list's ends. Looking for "A_B" in "A_B_C A_B", the first hit is
    // rejected and the second accepted.
    for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + length, name))
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    return false;
}
} // namespace

bool HeadlessGLContext::create(int major, int minor, bool debug)
{
    destroy();
    // EGL_NO_DISPLAY asks for client extensions, which exist before any display does.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
    {
        lastError = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless missing)";
        return false;
    }

    EGLDisplay dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY)
    {
        lastError = eglErrorText("eglGetPlatformDisplayEXT");
        return false;
    }
    if (!eglInitialize(dpy, nullptr, nullptr))
    {
        lastError = eglErrorText("eglInitialize");
        return false;
    }
    // The display is stored only once it is initialised. Failures before this point return without
    // calling destroy.
    display = dpy;

    if (!eglBindAPI(EGL_OPENGL_API))
    {
        lastError = eglErrorText("eglBindAPI(EGL_OPENGL_API)");
        destroy();
        return false;
    }

    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // Surfaceless contexts may also be made without a config.
    if (!eglChooseConfig(dpy, configAttributes, &config, 1, &configCount) || configCount == 0)
        config = EGL_NO_CONFIG_KHR;

    // The attributes ask for a core profile of at least major.minor, with the debug flag when
    // asked.
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        major,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        minor,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_CONTEXT_OPENGL_DEBUG,
                                        debug ? EGL_TRUE : EGL_FALSE,
                                        EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttributes);
    if (ctx == EGL_NO_CONTEXT)
    {
        lastError = eglErrorText("eglCreateContext (OpenGL core profile)");
        destroy();
        return false;
    }
    context = ctx;

    // makeCurrent has already set lastError.
    if (!makeCurrent())
    {
        destroy();
        return false;
    }
    return true;
}

bool HeadlessGLContext::makeCurrent()
{
    // Without a context it returns false and leaves lastError unchanged.
    if (context == nullptr)
        return false;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context)))
    {
        lastError = eglErrorText("eglMakeCurrent");
        return false;
    }
    return true;
}

void HeadlessGLContext::releaseCurrent()
{
    if (display != nullptr)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void HeadlessGLContext::destroy()
{
    // A null display means nothing was made or it is already destroyed, which makes a second call
    // do nothing.
    if (display == nullptr)
        return;
    // The context is released from this thread before it is destroyed.
    releaseCurrent();
    if (context != nullptr)
        eglDestroyContext(display, static_cast<EGLContext>(context));
    context = nullptr;
    // The display is shared by every context of the process; terminating it
    // here would pull it from under the others.
    display = nullptr;
}
