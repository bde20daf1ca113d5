// A test fixture with a current headless GL context. When no context can be
// made, every test of the fixture reports itself skipped with the reason.
#pragma once

#include "HeadlessGLContext.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

class GLTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The process-wide context (made once; tests share it).
    static HeadlessGLContext& context();

    // A texture of w x h RGBA8 texels, bottom row first, nearest filtering;
    // the caller deletes it. Empty rgba leaves the texels undefined.
    static GLuint makeTexture(int width, int height, const std::vector<unsigned char>& rgba);
    // The framebuffer's RGBA8 pixels, bottom row first.
    static std::vector<unsigned char> readPixels(GLuint framebuffer, int width, int height);
    // Empties GL's error queue and answers the first error, or GL_NO_ERROR.
    static GLenum drainErrors();
};
