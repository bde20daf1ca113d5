#include "GLTest.h"

#include "InputTexture.h"
#include "SharedGLContext.h"

HeadlessGLContext& GLTest::context()
{
    return SharedGLContext::get();
}

void GLTest::SetUp()
{
    if (!SharedGLContext::makeCurrent())
        GTEST_SKIP() << SharedGLContext::unavailable();
    drainErrors();
}

void GLTest::TearDown()
{
    if (context().valid())
    {
        EXPECT_EQ(drainErrors(), static_cast<GLenum>(GL_NO_ERROR)) << "the test left a GL error behind";
    }
}

GLuint GLTest::makeTexture(int width, int height, const std::vector<unsigned char>& rgba)
{
    return InputTexture::upload(width, height, rgba.empty() ? nullptr : rgba.data(), GL_NEAREST);
}

std::vector<unsigned char> GLTest::readPixels(GLuint framebuffer, int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return pixels;
}

GLenum GLTest::drainErrors()
{
    GLenum first = GL_NO_ERROR;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        if (first == GL_NO_ERROR)
            first = e;
    return first;
}
