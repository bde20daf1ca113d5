/*
 * Checks ParticleSystem's GL side under a context set up by GLTest. initParticles must draw its
 * 10000 particles from the shared generator the same way the swarm's init draws from its own.
 * updateParticles must upload the first n vertex slots (three floats, 12 bytes) and attribute
 * slots (four floats, 16 bytes) into two buffers and leave its vertex array bound. The vertex
 * array feeds attributes 0 and 1, and release deletes the GL objects and marks the buffers pending
 * so the next update makes them anew.
 */
#include "GLTest.h"
#include "ParticleTestSupport.h"
#include "SharedRandom.h"

#include <cmath>
#include <cstring>

using particletest::circle;
using particletest::MotionScope;

namespace
{
// Returns the byte size GL reports for the buffer, or -1 if the query writes nothing; the array
// binding is cleared afterwards.
GLint bufferSize(GLuint buffer)
{
    GLint size = -1;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return size;
}

// True when the buffer's first n slots equal the vector's byte for byte; zero or negative n
// compares nothing.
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

// Reads one piece of state of a vertex attribute in the vertex array that is currently bound.
GLint attribute(GLuint index, GLenum name)
{
    GLint value = -1;
    glGetVertexAttribiv(index, name, &value);
    return value;
}
} // namespace

class ParticleUploadTest : public GLTest
{
protected:
    // Releases the GL objects and unbinds the vertex array before the base teardown runs.
    void TearDown() override
    {
        system.release();
        glBindVertexArray(0);
        GLTest::TearDown();
    }

    ParticleSystem system;
};

TEST_F(ParticleUploadTest, InitDrawsEachParticleFromTheGeneratorInOrder)
{
    // Speed and wobble 0: the first update neither moves a particle nor its phase.
    const MotionScope scope({0.0f, 1.0f, 0.0f, 1.0f});
    // A copy of the shared generator's state replays the draws initParticles makes.
    SharedRandom expected(SharedRandom::instance().getState());
    system.initParticles({});
    ASSERT_EQ(system.size(), 10000u);
    ASSERT_EQ(system.particleVertices.size(), 10000u);
    ASSERT_EQ(system.particleAttributes.size(), 10000u);

    for (std::size_t i = 0; i < 10000; ++i)
    {
        const float x = expected.nextFloat(), y = expected.nextFloat();
        const float spin = expected.nextFloat(), variation = expected.nextFloat();
        const auto p = system.particle(i);
        ASSERT_EQ(p.position, juce::Point<float>(x, y)) << "particle " << i;
        ASSERT_EQ(p.spin, spin) << "particle " << i;
        ASSERT_EQ(p.variation, variation) << "particle " << i;
        // The update has turned the orbit by one step.
        ASSERT_EQ(p.orbitAngle, (spin - 0.5f) + spin * 9999.9f) << "particle " << i;
        ASSERT_EQ(p.phase, std::fmod(spin * 9999.9f * 99.993126f, 1.0f)) << "particle " << i;
        ASSERT_EQ(system.particleVertices[i][2], 0.0f);
    }

    // A second init keeps every particle and draws nothing more.
    const auto state = SharedRandom::instance().getState();
    auto seventh = system.particle(7);
    seventh.position = {0.25f, 0.75f};
    system.setParticle(7, seventh);
    system.initParticles({});
    EXPECT_EQ(system.size(), 10000u);
    EXPECT_EQ(system.particle(7).position, juce::Point<float>(0.25f, 0.75f));
    EXPECT_EQ(SharedRandom::instance().getState(), state);
}

TEST_F(ParticleUploadTest, UpdateUploadsTheFirstNSlotsAndLeavesTheVertexArrayBound)
{
    const MotionScope scope({1.0f, 0.05f, 0.05f, 0.33f});
    const std::vector<ShapePath> paths{circle({0.5f, 0.5f}, 0.3f)};
    system.initParticles(paths);
    // After init the buffers exist and are no longer pending.
    ASSERT_FALSE(system.particleBuffersPending);
    ASSERT_NE(system.particleVertexArray, 0u);
    ASSERT_NE(system.particleVertexBuffer, 0u);
    ASSERT_NE(system.particleAttributeBuffer, 0u);

    struct Case
    {
        int n;
        int uploaded;
    };
    // n outside the population is held to it.
    for (const auto& c : {Case{10000, 10000}, Case{9996, 9996}, Case{2496, 2496}, Case{6, 6}, Case{0, 0},
                          Case{20000, 10000}, Case{-6, 0}})
    {
        SCOPED_TRACE(testing::Message() << "n = " << c.n);
        // Unbound first, so the binding read back proves updateParticles bound its vertex array.
        glBindVertexArray(0);
        system.updateParticles(c.n, paths);

        GLint bound = -1;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), system.particleVertexArray);
        // Each buffer is sized to exactly the uploaded slots: 10000 vertices take 120000 bytes. An
        // n of 20000 is held to 10000, and -6 to 0.
        EXPECT_EQ(bufferSize(system.particleVertexBuffer), c.uploaded * 12);
        EXPECT_EQ(bufferSize(system.particleAttributeBuffer), c.uploaded * 16);
        EXPECT_TRUE(bufferHolds(system.particleVertexBuffer, system.particleVertices, c.uploaded));
        EXPECT_TRUE(bufferHolds(system.particleAttributeBuffer, system.particleAttributes, c.uploaded));
    }
}

TEST_F(ParticleUploadTest, VertexArrayFeedsAttributeZeroAndOneFromTheTwoBuffers)
{
    system.initParticles({});
    glBindVertexArray(system.particleVertexArray);
    struct Case
    {
        GLuint index;
        GLint size;
        GLuint buffer;
    };
    for (const auto& c : {Case{0, 3, system.particleVertexBuffer}, Case{1, 4, system.particleAttributeBuffer}})
    {
        SCOPED_TRACE(testing::Message() << "attribute " << c.index);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_SIZE), c.size);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_FLOAT);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), GL_FALSE);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 0);
        EXPECT_EQ(static_cast<GLuint>(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)), c.buffer);
        // Sentinel 1, so a query that wrote nothing fails; null means the data starts at offset 0
        // of the buffer.
        void* offset = reinterpret_cast<void*>(1);
        glGetVertexAttribPointerv(c.index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
        EXPECT_EQ(offset, nullptr);
    }
    // Only attributes 0 and 1 are enabled.
    EXPECT_EQ(attribute(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_FALSE);
}

TEST_F(ParticleUploadTest, ReleaseDeletesTheObjectsAndTheNextUpdateMakesThemAnew)
{
    system.initParticles({});
    const GLuint vertexArray = system.particleVertexArray;
    const GLuint buffer = system.particleVertexBuffer;
    glBindVertexArray(0);
    // Release deletes the vertex array and buffers, zeroes the handle and marks the buffers
    // pending.
    system.release();
    EXPECT_FALSE(glIsVertexArray(vertexArray));
    EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_EQ(system.particleVertexArray, 0u);
    EXPECT_TRUE(system.particleBuffersPending);
    // A second release on objects already released is run as well.
    system.release();

    // The next update recreates the objects: 6 attribute slots of 16 bytes give 96 bytes, and
    // attribute 1 is enabled again.
    system.updateParticles(6, {});
    EXPECT_TRUE(glIsVertexArray(system.particleVertexArray));
    EXPECT_EQ(bufferSize(system.particleAttributeBuffer), 6 * 16);
    EXPECT_EQ(attribute(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
}
