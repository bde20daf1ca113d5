// Read-backs through the pack-buffer ring: the bytes they bring, which one a
// take hands out, and what the host's context keeps.
#include "PixelPackRing.h"

#include "GLTest.h"
#include "HostFramebuffer.h"

#include <cstdint>
#include <vector>

// Each test starts with a width x height framebuffer and a host pack state that differs from GL's
// defaults on every point: a bound pack buffer of its own, alignment 8 and row length 100;
// expectHostPackStateKept checks that the ring puts all three back.
class PixelPackRingTest : public GLTest
{
protected:
    // An odd width: rows of 13 bytes are packed tightly, never padded to 4.
    static constexpr int width = 13;
    static constexpr int height = 7;

    void SetUp() override
    {
        GLTest::SetUp();
        // When the base fixture skips, nothing is created here, and TearDown makes the same check
        // before it deletes anything.
        if (IsSkipped())
            return;
        ASSERT_TRUE(framebuffer.create(width, height));
        // The host's own pack buffer and an unfriendly pack state.
        glGenBuffers(1, &hostPackBuffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, hostPackBuffer);
        // 64 bytes is less than the 91 that one tightly packed 13 x 7 read of one byte per texel
        // takes.
        glBufferData(GL_PIXEL_PACK_BUFFER, 64, nullptr, GL_STREAM_READ);
        glPixelStorei(GL_PACK_ALIGNMENT, 8);
        glPixelStorei(GL_PACK_ROW_LENGTH, 100);
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            // The ring is released first, while the host's buffer and pack state are still in
            // place.
            ring.release();
            // Back to GL's defaults, so the next test's context starts from them.
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            glDeleteBuffers(1, &hostPackBuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            framebuffer.release();
        }
        GLTest::TearDown();
    }

    // Fills the framebuffer with red level red, and a brighter column x = 2.
    void paint(int red)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.framebuffer());
        // A red level of red / 255 reads back as the byte red: paint(50) gives 50 in every byte
        // but column 2.
        glClearColor(static_cast<float>(red) / 255.0f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // The scissor limits the second clear to column 2 on every row, which reads back as 255;
        // it is turned off again so that later clears cover the whole framebuffer.
        glScissor(2, 0, 1, height);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    void expectHostPackStateKept()
    {
        EXPECT_EQ(glInteger(GL_PIXEL_PACK_BUFFER_BINDING), static_cast<GLint>(hostPackBuffer));
        EXPECT_EQ(glInteger(GL_PACK_ALIGNMENT), 8);
        EXPECT_EQ(glInteger(GL_PACK_ROW_LENGTH), 100);
    }

    HostFramebuffer framebuffer;
    GLuint hostPackBuffer = 0;
    PixelPackRing ring;
};

TEST_F(PixelPackRingTest, TheNewestLandedReadWinsAndTheOlderOnesAreDropped)
{
    // More reads than slots, none taken: the oldest are superseded.
    for (std::uint32_t tag = 1; tag <= 5; ++tag)
    {
        paint(static_cast<int>(tag) * 10);
        ASSERT_TRUE(ring.queueRead(framebuffer.framebuffer(), width, height, tag));
        expectHostPackStateKept();
    }
    // takeLatest(false) does not wait, so every queued read must have landed before it is called.
    glFinish();
    {
        const PixelPackRing::Landed landed = ring.takeLatest(false);
        ASSERT_TRUE(landed);
        const PixelPackRing::Pixels& pixels = landed.pixels();
        EXPECT_EQ(pixels.tag, 5u);
        ASSERT_EQ(pixels.width, width);
        ASSERT_EQ(pixels.height, height);
        // Only tag 5's picture remains: level 50 everywhere, and 255 at index y * 13 + 2 on each
        // row, laid out tightly although the host's row length is 100.
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(width * height), 50);
        for (int y = 0; y < height; ++y)
            expected[static_cast<std::size_t>(y * width + 2)] = 255;
        EXPECT_EQ(std::vector<std::uint8_t>(pixels.bytes, pixels.bytes + width * height), expected);
    }
    expectHostPackStateKept();
    EXPECT_FALSE(ring.pending());
    // Tags 1 to 4 are all older than the read already taken.
    EXPECT_FALSE(ring.takeLatest(false)) << "an older read was handed out after a newer one";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PixelPackRingTest, AWaitingTakeHandsOutTheNewestRead)
{
    paint(30);
    ASSERT_TRUE(ring.queueRead(framebuffer.framebuffer(), width, height, 7));
    // Passing true waits for the read to land, so no glFinish is needed.
    const PixelPackRing::Landed landed = ring.takeLatest(true);
    ASSERT_TRUE(landed);
    EXPECT_EQ(landed.pixels().tag, 7u);
    // Byte 0 lies outside the bright column, so it holds the painted level 30.
    EXPECT_EQ(landed.pixels().bytes[0], 30);
}

TEST_F(PixelPackRingTest, ReleaseDeletesEveryBufferAndIsHarmlessTwice)
{
    EXPECT_FALSE(ring.queueRead(framebuffer.framebuffer(), 0, height, 1)) << "an empty read was queued";
    for (std::uint32_t tag = 1; tag <= 4; ++tag)
        ASSERT_TRUE(ring.queueRead(framebuffer.framebuffer(), width, height, tag));
    // The names are kept so that their deletion can be checked after release.
    const auto names = ring.bufferNames();
    for (const GLuint name : names)
        EXPECT_TRUE(glIsBuffer(name)) << name;
    ring.release();
    EXPECT_FALSE(ring.pending());
    for (const GLuint name : names)
        EXPECT_FALSE(glIsBuffer(name)) << name;
    ring.release();
    // And it reads again afterwards.
    paint(90);
    ASSERT_TRUE(ring.queueRead(framebuffer.framebuffer(), width, height, 2));
    const PixelPackRing::Landed landed = ring.takeLatest(true);
    ASSERT_TRUE(landed);
    // Index 12 is the last texel of the first row, outside column 2, so it holds 90.
    EXPECT_EQ(landed.pixels().bytes[width - 1], 90);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
