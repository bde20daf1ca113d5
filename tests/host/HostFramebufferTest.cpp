// The framebuffer every host here draws into: the state a module finds, the
// attachments asked for, and that release takes every GL object with it.
#include "HostFramebuffer.h"
#include "GLTest.h"

#include <array>
#include <string>

namespace
{
// Reads one property of whatever is attached at the given point of the bound GL_FRAMEBUFFER; value
// starts at 0, so a query that fails reads as 0, which is also the value of GL_NONE.
GLint attached(GLenum attachment, GLenum property)
{
    GLint value = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, property, &value);
    return value;
}

// The draw and read bindings are checked separately: both must name the target, and the viewport
// must cover exactly width by height from the origin.
void expectBoundWithViewport(const HostFramebuffer& target, int width, int height)
{
    EXPECT_EQ(glInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(target.framebuffer()));
    EXPECT_EQ(glInteger(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(target.framebuffer()));
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, width, height}));
}
} // namespace

using HostFramebufferTest = GLTest;

TEST_F(HostFramebufferTest, IsBoundWithItsViewportAndTheAttachmentsAskedFor)
{
    // The same checks run twice, once colour-only and once with depth-stencil, each on a fresh
    // HostFramebuffer.
    for (const bool withDepthStencil : {false, true})
    {
        SCOPED_TRACE(withDepthStencil ? "with depth-stencil" : "colour only");
        HostFramebuffer target;
        ASSERT_TRUE(target.create(48, 32, withDepthStencil));
        EXPECT_EQ(target.status(), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        expectBoundWithViewport(target, 48, 32);
        // create() leaves no texture or renderbuffer bound, so a module starts from zero bindings.
        EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), 0);
        EXPECT_EQ(glInteger(GL_RENDERBUFFER_BINDING), 0);

        EXPECT_EQ(attached(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
                  static_cast<GLint>(target.texture()));
        EXPECT_EQ(target.depthStencil() != 0, withDepthStencil);
        // Both depth and stencil points report GL_RENDERBUFFER with depth-stencil, GL_NONE
        // without.
        const GLint depthType = withDepthStencil ? GL_RENDERBUFFER : GL_NONE;
        EXPECT_EQ(attached(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), depthType);
        EXPECT_EQ(attached(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), depthType);
        if (withDepthStencil)
        {
            // Depth and stencil sizes are 24 and 8 bits.
            EXPECT_EQ(attached(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE), 24);
            EXPECT_EQ(attached(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE), 8);
        }

        // Whatever a module left behind, bind() gives the next frame the
        // host's state again.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // A wrong viewport and the default framebuffer stand for what a module left bound.
        glViewport(1, 2, 3, 4);
        target.bind();
        expectBoundWithViewport(target, 48, 32);

        // The default framebuffer is bound before release, as ModuleGLTest's TearDown also does.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        target.release();
    }
}

TEST_F(HostFramebufferTest, ReleaseDeletesEveryObjectAndIsHarmlessTwice)
{
    HostFramebuffer target;
    // Releasing a target that was never created must do nothing harmful.
    target.release();
    // An empty framebuffer is incomplete: its objects exist all the same.
    for (const int size : {16, 0})
    {
        SCOPED_TRACE("size " + std::to_string(size));
        // Size 16 creates a complete framebuffer; size 0 makes create() return false and leaves it
        // incomplete, yet release must still delete its objects.
        EXPECT_EQ(target.create(size, size, true), size != 0);
        EXPECT_EQ(target.status() == GL_FRAMEBUFFER_COMPLETE, size != 0);
        const GLuint framebuffer = target.framebuffer();
        const GLuint texture = target.texture();
        const GLuint depthStencil = target.depthStencil();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        target.release();
        // Each saved name must no longer be a GL object once released.
        EXPECT_FALSE(glIsFramebuffer(framebuffer));
        EXPECT_FALSE(glIsTexture(texture));
        EXPECT_FALSE(glIsRenderbuffer(depthStencil));
        // The OR is 0 only when all three names were reset to 0, which makes the second release
        // below a no-op.
        EXPECT_EQ(target.framebuffer() | target.texture() | target.depthStencil(), 0u);
        target.release();
    }
}
