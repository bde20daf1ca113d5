// The particles' vertex array and buffers: what an upload puts where, and
// their release and making anew.
#include "ParticleBuffers.h"

#include "GLTest.h"
#include "ParticleTestSupport.h"

#include <cstring>

using particletest::circle;

namespace
{
// Binds the buffer only long enough to ask its size in bytes. A result of -1 means the query wrote
// nothing.
GLint bufferSize(GLuint buffer)
{
    GLint size = -1;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return size;
}

// Reads back the first n elements and compares their bytes with slots. When n is zero or less
// there is nothing to read, so it returns true.
template <typename T> bool bufferHolds(GLuint buffer, const std::vector<T>& slots, int n)
{
    if (n <= 0)
        return true;
    std::vector<T> stored(static_cast<std::size_t>(n));
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(T)), stored.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return std::memcmp(stored.data(), slots.data(), static_cast<std::size_t>(n) * sizeof(T)) == 0;
}

// Queries the currently bound vertex array. The -1 default shows when the query writes nothing.
GLint attribute(GLuint index, GLenum name)
{
    GLint value = -1;
    glGetVertexAttribiv(index, name, &value);
    return value;
}
} // namespace

class ParticleBuffersTest : public GLTest
{
protected:
    // The buffers are released and the bindings cleared before the base class's own tear-down
    // runs.
    void TearDown() override
    {
        buffers.release();
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GLTest::TearDown();
    }

    // Always uploads from the swarm's own arrays; n picks how many slots go.
    void upload(int n) { buffers.upload(swarm.particleVertices, swarm.particleAttributes, n); }

    ParticleSwarm swarm;
    ParticleBuffers buffers;
};

TEST_F(ParticleBuffersTest, UploadsTheFirstNSlots)
{
    const MotionValues defaults{1.0f, 0.05f, 0.05f, 0.33f};
    const std::vector<ShapePath> paths{circle({0.5f, 0.5f}, 0.3f)};
    swarm.init(paths, defaults);
    // After init and before any upload, the buffers report pending work.
    EXPECT_TRUE(buffers.pending());
    upload(ParticleSwarm::particleCount);
    ASSERT_FALSE(buffers.pending());
    ASSERT_NE(buffers.vertexArray(), 0u);
    ASSERT_NE(buffers.vertexBuffer(), 0u);
    ASSERT_NE(buffers.attributeBuffer(), 0u);

    struct Case
    {
        int n;
        int uploaded;
    };
    // n outside the population is held to it.
    for (const auto& c : {Case{10000, 10000}, Case{9996, 9996}, Case{2496, 2496}, Case{6, 6}, Case{0, 0},
                          Case{20000, 10000}, Case{-6, 0}})
    {
        // The cases shrink and grow the buffers in turn, so each upload must size them to its own
        // n, not keep the earlier size.
        SCOPED_TRACE(testing::Message() << "n = " << c.n);
        swarm.step(c.n, paths, defaults);
        upload(c.n);
        // Each slot takes 12 bytes for three floats of position and 16 for four floats of
        // attributes. With n = 2496 that is 29952 and 39936 bytes.
        EXPECT_EQ(bufferSize(buffers.vertexBuffer()), c.uploaded * 12);
        EXPECT_EQ(bufferSize(buffers.attributeBuffer()), c.uploaded * 16);
        EXPECT_TRUE(bufferHolds(buffers.vertexBuffer(), swarm.particleVertices, c.uploaded));
        EXPECT_TRUE(bufferHolds(buffers.attributeBuffer(), swarm.particleAttributes, c.uploaded));
    }
}

TEST_F(ParticleBuffersTest, VertexArrayFeedsAttributeZeroAndOneFromTheTwoBuffers)
{
    // Empty paths and default motion values are enough, since only the layout is checked.
    swarm.init({}, MotionValues{});
    upload(ParticleSwarm::particleCount);
    glBindVertexArray(buffers.vertexArray());
    struct Case
    {
        GLuint index;
        GLint size;
        GLuint buffer;
    };
    // Attribute 0 takes three floats from the vertex buffer and attribute 1 takes four from the
    // attribute buffer. Both are tightly packed from offset 0.
    for (const auto& c : {Case{0, 3, buffers.vertexBuffer()}, Case{1, 4, buffers.attributeBuffer()}})
    {
        SCOPED_TRACE(testing::Message() << "attribute " << c.index);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_SIZE), c.size);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_FLOAT);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), GL_FALSE);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 0);
        EXPECT_EQ(static_cast<GLuint>(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)), c.buffer);
        // The pointer starts nonzero, so a query that writes nothing fails the check.
        void* offset = reinterpret_cast<void*>(1);
        glGetVertexAttribPointerv(c.index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
        EXPECT_EQ(offset, nullptr);
    }
    // Nothing feeds attribute 2.
    EXPECT_EQ(attribute(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_FALSE);
}

TEST_F(ParticleBuffersTest, ReleaseDeletesTheObjectsAndTheNextUploadMakesThemAnew)
{
    swarm.init({}, MotionValues{});
    upload(ParticleSwarm::particleCount);
    const GLuint vertexArray = buffers.vertexArray();
    const GLuint vertexBuffer = buffers.vertexBuffer();
    const GLuint attributeBuffer = buffers.attributeBuffer();
    glBindVertexArray(0);
    buffers.release();
    // After release the names no longer exist in GL, the handles read zero and pending is set
    // again.
    EXPECT_FALSE(glIsVertexArray(vertexArray));
    EXPECT_FALSE(glIsBuffer(vertexBuffer));
    EXPECT_FALSE(glIsBuffer(attributeBuffer));
    EXPECT_EQ(buffers.vertexArray(), 0u);
    EXPECT_EQ(buffers.vertexBuffer(), 0u);
    EXPECT_EQ(buffers.attributeBuffer(), 0u);
    EXPECT_TRUE(buffers.pending());
    // A second release on empty handles must raise no GL error.
    buffers.release();
    EXPECT_EQ(drainErrors(), static_cast<GLenum>(GL_NO_ERROR));

    // The upload makes every object anew at the new size: 6 slots give 72 and 96 bytes.
    upload(6);
    EXPECT_FALSE(buffers.pending());
    EXPECT_TRUE(glIsVertexArray(buffers.vertexArray()));
    EXPECT_EQ(bufferSize(buffers.vertexBuffer()), 6 * 12);
    EXPECT_EQ(bufferSize(buffers.attributeBuffer()), 6 * 16);
    // The new vertex array has its attributes set up again.
    glBindVertexArray(buffers.vertexArray());
    EXPECT_EQ(attribute(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
    EXPECT_EQ(attribute(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
}
