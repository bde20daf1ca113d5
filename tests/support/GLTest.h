// A test fixture with a current headless GL context. When no context can be
// made, every test of the fixture reports itself skipped with the reason.
#pragma once

#include "HeadlessGLContext.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// One integer of GL state, as glGetIntegerv answers it.
inline GLint glInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

class GLTest : public ::testing::Test
{
protected:
    // What a fixture's tests run on: a core profile of at least this
    // version, a debug context (errors reach a message callback) or not.
    struct ContextRequest
    {
        int major = 3;
        int minor = 3;
        bool debug = false;
    };

    void SetUp() override;
    void TearDown() override;
    // The context this fixture asks for; the default suits most tests.
    virtual ContextRequest contextRequest() const { return {}; }

    // The process-wide context of the default request (made once; tests share it).
    static HeadlessGLContext& context();
    // The process-wide context of a request, made at the first ask (and then
    // current: SetUp makes the fixture's own context current every time).
    static HeadlessGLContext& context(const ContextRequest& request);

public:
    // Helpers on the current context, for fixtures and for the test classes
    // they use.
    // A texture of w x h RGBA8 texels, bottom row first, nearest filtering;
    // the caller deletes it. Empty rgba leaves the texels undefined.
    static GLuint makeTexture(int width, int height, const std::vector<unsigned char>& rgba);
    // The framebuffer's RGBA8 pixels, bottom row first, whatever pixel-store
    // values and pack buffer the context holds (they stay as they are).
    static std::vector<unsigned char> readPixels(GLuint framebuffer, int width, int height);
    // Empties GL's error queue and answers the first error, or GL_NO_ERROR.
    static GLenum drainErrors();
};
