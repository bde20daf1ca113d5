/*
 * Draws the screen quad into a 16 by 16 offscreen framebuffer with a fragment stage that writes uv
 * as red and green. It then reads the pixels to check the corner colours, and checks that the quad
 * leaves no vertex array or buffer bound and tolerates release twice.
 */
#include "ScreenQuad.h"
#include "GLTest.h"
#include "HostFramebuffer.h"
#include "QuadVertexText.h"
#include "ShaderProgram.h"

namespace
{
const char* const coordinateFragment = R"(#version 330 core
in vec2 uv;
out vec4 colour;
void main() { colour = vec4(uv, 0.0, 1.0); }
)";
} // namespace

class ScreenQuadTest : public GLTest
{
};

TEST_F(ScreenQuadTest, TextureCoordinatesRunFromBottomLeftToTopRight)
{
    constexpr int size = 16;
    HostFramebuffer target;
    ASSERT_TRUE(target.create(size, size));
    ShaderProgram program;
    ASSERT_TRUE(program.build(quadVertexText, coordinateFragment));
    ScreenQuad quad;
    ASSERT_TRUE(quad.create());

    GLint vertexArray = -1, arrayBuffer = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    // Creating the quad must leave no vertex array or array buffer bound.
    EXPECT_EQ(vertexArray, 0);
    EXPECT_EQ(arrayBuffer, 0);

    target.bind();
    glUseProgram(program.name());
    quad.draw();
    glUseProgram(0);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    EXPECT_EQ(vertexArray, 0);

    const auto pixels = readPixels(target.framebuffer(), size, size);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Pixels are row-major RGBA. Row 0 is the bottom row, as the high red and low green at
    // (size-1, 0) show.
    const auto at = [&](int x, int y, int channel)
    { return pixels[static_cast<std::size_t>((y * size + x) * 4 + channel)]; };
    // uv is sampled at pixel centres. Pixel 0 gets 0.5/16 × 255 ≈ 8 and pixel 15 gets 15.5/16 ×
    // 255 ≈ 247, hence the limits of 10 and 245.
    EXPECT_LE(at(0, 0, 0), 10);
    EXPECT_LE(at(0, 0, 1), 10);
    EXPECT_GE(at(size - 1, size - 1, 0), 245);
    EXPECT_GE(at(size - 1, size - 1, 1), 245);
    EXPECT_GE(at(size - 1, 0, 0), 245);
    EXPECT_LE(at(size - 1, 0, 1), 10);

    quad.release();
    program.release();
    target.release();
}

TEST_F(ScreenQuadTest, ReleaseIsHarmlessTwiceAndDrawAfterItDrawsNothing)
{
    ScreenQuad quad;
    ASSERT_TRUE(quad.create());
    const GLuint vertexArray = quad.vertexArray;
    const GLuint buffer = quad.vertexBuffer;
    quad.release();
    EXPECT_FALSE(glIsVertexArray(vertexArray));
    EXPECT_FALSE(glIsBuffer(buffer));
    quad.release();
    // Drawing after release draws nothing and leaves both names at 0.
    quad.draw();
    EXPECT_EQ(quad.vertexArray, 0u);
    EXPECT_EQ(quad.vertexBuffer, 0u);
}
