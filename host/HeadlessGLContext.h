// An OpenGL core-profile context with no window: EGL on Mesa's surfaceless
// platform. Used by the tests, the benchmarks and the offline renderer.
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
    // this thread. On failure, error() says why.
    bool create(int major = 3, int minor = 3);
    void destroy();
    bool makeCurrent();
    void releaseCurrent();

    bool valid() const { return context != nullptr; }
    const std::string& error() const { return lastError; }
    // "renderer, version" of the context, for reports.
    std::string description() const;

private:
    void* display = nullptr;
    void* context = nullptr;
    std::string lastError;
};
