#include "HeadlessGLContext.h"

#include <epoxy/gl.h>
#include <epoxy/wgl.h>

#include <cstdio>

// A statically linked libepoxy routes wglMakeCurrent through a wrapper that
// switches to per-thread dispatch tables on its second call, and those are
// set up only by epoxy's DllMain, which a static build never runs. The
// system's own entry point makes the context current; epoxy resolves GL entry
// points lazily against whatever context is current, as it does on EGL.
#undef wglMakeCurrent

namespace
{
constexpr const char* windowClassName = "SkeinflyHeadlessGL";

std::string lastErrorText(const char* what)
{
    char code[32];
    std::snprintf(code, sizeof code, " failed (error %lu)", static_cast<unsigned long>(GetLastError()));
    return std::string(what) + code;
}

bool registerWindowClass()
{
    static const bool registered = []
    {
        WNDCLASSA windowClass{};
        // Each window keeps its own device context for the life of the window.
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = windowClassName;
        return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}
} // namespace

// WGL needs a window with a pixel format even when nothing is ever shown:
// the window is never made visible, and the effect draws into framebuffer
// objects only. wglCreateContextAttribsARB is an extension, reached through a
// legacy context that is made current once and then deleted.
bool HeadlessGLContext::create(int major, int minor, bool debug)
{
    destroy();
    if (!registerWindowClass())
    {
        lastError = lastErrorText("RegisterClass");
        return false;
    }
    HWND window = CreateWindowA(windowClassName, "Skeinfly", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr)
    {
        lastError = lastErrorText("CreateWindow");
        return false;
    }
    display = window;
    HDC dc = GetDC(window);

    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 24;
    format.cStencilBits = 8;
    format.iLayerType = PFD_MAIN_PLANE;
    const int formatIndex = ChoosePixelFormat(dc, &format);
    if (formatIndex == 0 || !SetPixelFormat(dc, formatIndex, &format))
    {
        lastError = lastErrorText("SetPixelFormat");
        destroy();
        return false;
    }

    HGLRC legacy = wglCreateContext(dc);
    if (legacy == nullptr || !wglMakeCurrent(dc, legacy))
    {
        lastError = lastErrorText("wglCreateContext");
        if (legacy != nullptr)
            wglDeleteContext(legacy);
        destroy();
        return false;
    }
    if (!epoxy_has_wgl_extension(dc, "WGL_ARB_create_context_profile"))
    {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(legacy);
        lastError = "WGL has no core profile (WGL_ARB_create_context_profile missing)";
        destroy();
        return false;
    }
    const int attributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB,
                              major,
                              WGL_CONTEXT_MINOR_VERSION_ARB,
                              minor,
                              WGL_CONTEXT_PROFILE_MASK_ARB,
                              WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
                              WGL_CONTEXT_FLAGS_ARB,
                              debug ? WGL_CONTEXT_DEBUG_BIT_ARB : 0,
                              0};
    HGLRC core = wglCreateContextAttribsARB(dc, nullptr, attributes);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    if (core == nullptr)
    {
        lastError = lastErrorText("wglCreateContextAttribsARB (OpenGL core profile)");
        destroy();
        return false;
    }
    context = core;
    if (!makeCurrent())
    {
        destroy();
        return false;
    }
    return true;
}

bool HeadlessGLContext::makeCurrent()
{
    if (context == nullptr)
        return false;
    if (!wglMakeCurrent(GetDC(static_cast<HWND>(display)), static_cast<HGLRC>(context)))
    {
        lastError = lastErrorText("wglMakeCurrent");
        return false;
    }
    return true;
}

void HeadlessGLContext::releaseCurrent()
{
    if (context != nullptr)
        wglMakeCurrent(nullptr, nullptr);
}

void HeadlessGLContext::destroy()
{
    releaseCurrent();
    if (context != nullptr)
        wglDeleteContext(static_cast<HGLRC>(context));
    context = nullptr;
    if (display != nullptr)
        DestroyWindow(static_cast<HWND>(display));
    display = nullptr;
}
