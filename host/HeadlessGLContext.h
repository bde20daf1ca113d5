// An OpenGL core-profile context with no window, for the renderer, the soak,
// the fuzzer, the tests and the benchmarks. Making one is the platform's
// business: EGL on Mesa's surfaceless platform in HeadlessGLContextEGL.cpp;
// what does not depend on it is in HeadlessGLContext.cpp.
#pragma once

#include <string>

class HeadlessGLContext
{
public:
    HeadlessGLContext() = default;
    ~HeadlessGLContext();
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    // Makes a core-profile context of at least the given version current on
    // this thread; a debug context reports errors to a message callback. On
    // failure, error() says why.
    bool create(int major = 3, int minor = 3, bool debug = false);
    void destroy();
    bool makeCurrent();
    void releaseCurrent();

    bool valid() const { return context != nullptr; }
    const std::string& error() const { return lastError; }
    // "renderer, version" of the context, for reports.
    std::string description() const;

private:
    // The platform's handles: EGLDisplay and EGLContext.
    void* display = nullptr;
    void* context = nullptr;
    std::string lastError;
};
