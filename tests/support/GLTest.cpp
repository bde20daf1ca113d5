/*
 * Supplies GoogleTest fixtures with a current headless context, either the shared default or one
 * per distinct version and debug request, and checks the error queue around each test. The static
 * helpers upload RGBA textures, read framebuffers back and drain errors on whatever context is
 * current.
 */
#include "GLTest.h"

#include "InputTexture.h"
#include "ScopedBindings.h"
#include "SharedGLContext.h"

#include <map>
#include <memory>
#include <tuple>

HeadlessGLContext& GLTest::context()
{
    return SharedGLContext::get();
}

// The default request is the program's shared context (the benchmarks use
// it too); a debug or older context is made once per program beside it.
HeadlessGLContext& GLTest::context(const ContextRequest& request)
{
    // A default-constructed request holds the default fields to compare against.
    const ContextRequest standard;
    if (request.major == standard.major && request.minor == standard.minor && request.debug == standard.debug)
        return SharedGLContext::get();
    // Keyed by major, minor and debug; each context is made on first request and lives until the
    // program exits.
    static std::map<std::tuple<int, int, bool>, std::unique_ptr<HeadlessGLContext>> made;
    auto& slot = made[{request.major, request.minor, request.debug}];
    if (!slot)
    {
        slot = std::make_unique<HeadlessGLContext>();
        // The result of create is not checked here; SetUp sees a failed context through valid()
        // and skips.
        slot->create(request.major, request.minor, request.debug);
    }
    return *slot;
}

void GLTest::SetUp()
{
    HeadlessGLContext& own = context(contextRequest());
    // Making the context current on each SetUp matters because another fixture may have left a
    // different context current.
    if (!own.valid() || !own.makeCurrent())
        GTEST_SKIP() << "no headless OpenGL context: " << own.error();
    // Clears errors left from earlier work so they are not blamed on this test.
    drainErrors();
}

void GLTest::TearDown()
{
    // A skipped test's invalid context has no queue worth checking.
    if (context(contextRequest()).valid())
    {
        EXPECT_EQ(drainErrors(), static_cast<GLenum>(GL_NO_ERROR)) << "the test left a GL error behind";
    }
}

GLuint GLTest::makeTexture(int width, int height, const std::vector<unsigned char>& rgba)
{
    // An empty vector becomes a null pointer, so GL allocates the texels without filling them.
    return InputTexture::upload(width, height, rgba.empty() ? nullptr : rgba.data(), GL_NEAREST);
}

std::vector<unsigned char> GLTest::readPixels(GLuint framebuffer, int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    GLint previous = 0;
    // The read binding is saved and restored at the end, so the caller's binding survives.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    {
        const ffglex::ScopedPixelStore pixelStore;
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return pixels;
}

GLenum GLTest::drainErrors()
{
    GLenum first = GL_NO_ERROR;
    // Every queued error is read so the queue ends empty, but only the first is answered.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        if (first == GL_NO_ERROR)
            first = e;
    return first;
}
