/*
 * Checks RenderTarget, which builds a framebuffer with a texture colour attachment and a depth
 * renderbuffer at a given size and format. It reports them through accessors and an FFGL texture
 * record. create has to leave the caller's framebuffer bindings in place, with no texture or
 * renderbuffer bound. A second create without a release fails and changes nothing. release zeroes
 * every accessor, may be called twice, and lets the target be created again at another size. The
 * helpers below restore what they bind, so they do not disturb what expectCallerBindings checks.
 */
#include "RenderTarget.h"
#include "GLTest.h"

namespace
{
// Reads a level-0 property of texture, then binds texture 0, which is the state
// expectCallerBindings requires.
GLint textureLevel(GLuint texture, GLenum name)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

GLint textureParameter(GLuint texture, GLenum name)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Puts the previous draw binding back after the check, because the tests call this between create
// and expectCallerBindings.
GLenum statusOf(GLuint framebuffer)
{
    const GLint previous = glInteger(GL_DRAW_FRAMEBUFFER_BINDING);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
    return status;
}

// A released or new target reports 0 for every size and name, in the accessors and in the FFGL
// record alike.
void expectReleased(const RenderTarget& target)
{
    EXPECT_EQ(target.width(), 0u);
    EXPECT_EQ(target.height(), 0u);
    EXPECT_EQ(target.framebuffer(), 0u);
    EXPECT_EQ(target.depthBuffer(), 0u);
    EXPECT_EQ(target.texture(), 0u);
    const FFGLTextureStruct info = target.textureInfo();
    EXPECT_EQ(info.Width, 0u);
    EXPECT_EQ(info.Height, 0u);
    EXPECT_EQ(info.HardwareWidth, 0u);
    EXPECT_EQ(info.HardwareHeight, 0u);
    EXPECT_EQ(info.Handle, 0u);
}
} // namespace

// The caller's own draw and read framebuffers are bound while targets are
// made, so that create is seen to put them back.
class RenderTargetTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        // Two separate framebuffers let the draw binding and the read binding be told apart when
        // they are checked.
        glGenFramebuffers(2, callerFramebuffers);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, callerFramebuffers[0]);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, callerFramebuffers[1]);
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            // The target is released while the caller's framebuffers still exist, and only then
            // are they unbound and deleted.
            target.release();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(2, callerFramebuffers);
        }
        GLTest::TearDown();
    }

    void expectCallerBindings()
    {
        EXPECT_EQ(glInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(callerFramebuffers[0]));
        EXPECT_EQ(glInteger(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(callerFramebuffers[1]));
        // create must also leave no texture or renderbuffer bound, not just put the framebuffers
        // back.
        EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), 0);
        EXPECT_EQ(glInteger(GL_RENDERBUFFER_BINDING), 0);
    }

    GLuint callerFramebuffers[2] = {0, 0};
    RenderTarget target;
};

TEST_F(RenderTargetTest, NewTargetIsEmpty)
{
    expectReleased(target);
}

TEST_F(RenderTargetTest, CreateBuildsACompleteTargetAndKeepsTheCallersFramebuffers)
{
    // 64 x 48 also shows that the size is kept as given: 48 is not a power of two, and the
    // hardware size in the record stays 48.
    ASSERT_TRUE(target.create(64, 48, GL_RGBA8));
    expectCallerBindings();

    EXPECT_EQ(target.width(), 64u);
    EXPECT_EQ(target.height(), 48u);
    EXPECT_EQ(target.internalFormat(), static_cast<GLenum>(GL_RGBA8));
    EXPECT_TRUE(glIsFramebuffer(target.framebuffer()));
    EXPECT_TRUE(glIsRenderbuffer(target.depthBuffer()));
    EXPECT_TRUE(glIsTexture(target.texture()));
    EXPECT_EQ(statusOf(target.framebuffer()), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    EXPECT_EQ(textureLevel(target.texture(), GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(textureLevel(target.texture(), GL_TEXTURE_HEIGHT), 48);
    EXPECT_EQ(textureLevel(target.texture(), GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    EXPECT_EQ(textureParameter(target.texture(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(target.texture(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(target.texture(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(target.texture(), GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);

    GLint depthFormat = 0;
    // The renderbuffer binding is reset to 0 right after the query, because later checks expect no
    // renderbuffer bound.
    glBindRenderbuffer(GL_RENDERBUFFER, target.depthBuffer());
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &depthFormat);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(depthFormat, GL_DEPTH_COMPONENT24);

    const FFGLTextureStruct info = target.textureInfo();
    EXPECT_EQ(info.Width, 64u);
    EXPECT_EQ(info.Height, 48u);
    EXPECT_EQ(info.HardwareWidth, 64u);
    EXPECT_EQ(info.HardwareHeight, 48u);
    EXPECT_EQ(info.Handle, target.texture());
}

TEST_F(RenderTargetTest, SecondCreateFailsAndChangesNothing)
{
    ASSERT_TRUE(target.create(64, 48, GL_RGBA8));
    const GLuint framebuffer = target.framebuffer();
    const GLuint depthBuffer = target.depthBuffer();
    const GLuint texture = target.texture();

    // The failed call must neither resize the target nor swap its names.
    EXPECT_FALSE(target.create(32, 32, GL_RGBA8));
    EXPECT_EQ(target.width(), 64u);
    EXPECT_EQ(target.height(), 48u);
    EXPECT_EQ(target.framebuffer(), framebuffer);
    EXPECT_EQ(target.depthBuffer(), depthBuffer);
    EXPECT_EQ(target.texture(), texture);
    expectCallerBindings();
}

TEST_F(RenderTargetTest, ReleaseDeletesEverythingAndAllowsANewSize)
{
    ASSERT_TRUE(target.create(64, 48, GL_RGBA8));
    const GLuint framebuffer = target.framebuffer();
    const GLuint depthBuffer = target.depthBuffer();
    const GLuint texture = target.texture();

    target.release();
    expectReleased(target);
    // The old names must be gone from GL, not merely forgotten by the target.
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_FALSE(glIsRenderbuffer(depthBuffer));
    EXPECT_FALSE(glIsTexture(texture));
    // Releasing an already released target leaves it empty.
    target.release();
    expectReleased(target);

    ASSERT_TRUE(target.create(128, 96, GL_RGBA8));
    EXPECT_EQ(target.width(), 128u);
    EXPECT_EQ(target.height(), 96u);
    EXPECT_EQ(textureLevel(target.texture(), GL_TEXTURE_WIDTH), 128);
    EXPECT_EQ(textureLevel(target.texture(), GL_TEXTURE_HEIGHT), 96);
    EXPECT_EQ(statusOf(target.framebuffer()), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    expectCallerBindings();
}

TEST_F(RenderTargetTest, ZeroSizeFailsAndLeavesAReleasedTarget)
{
    // A zero size is refused before anything is left bound or allocated, so the next create at 16
    // x 16 succeeds.
    EXPECT_FALSE(target.create(0, 0, GL_RGBA8));
    expectReleased(target);
    expectCallerBindings();
    // Nothing is left over to block the next attempt.
    EXPECT_TRUE(target.create(16, 16, GL_RGBA8));
}

TEST_F(RenderTargetTest, FloatFormatGivesAFloatTexture)
{
    ASSERT_TRUE(target.create(32, 16, GL_RGBA32F));
    EXPECT_EQ(target.internalFormat(), static_cast<GLenum>(GL_RGBA32F));
    EXPECT_EQ(textureLevel(target.texture(), GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA32F);
    // The red channel's type shows that the storage really is floating point and not an 8-bit
    // format.
    EXPECT_EQ(textureLevel(target.texture(), GL_TEXTURE_RED_TYPE), GL_FLOAT);
    EXPECT_EQ(statusOf(target.framebuffer()), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    expectCallerBindings();
}
