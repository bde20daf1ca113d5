// The particles' GL data: one vertex array feeding attribute 0 (x, y and
// the place on its path per particle) and attribute 1 (heading angle, reach,
// distance moved, variation) from two buffers. Held by name; destroying it deletes nothing,
// release() does, on the GL thread.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <vector>

class ParticleBuffers
{
public:
    // The attribute locations the vertex array feeds.
    static constexpr GLuint positionAttribute = 0;
    static constexpr GLuint motionAttribute = 1;

    ParticleBuffers() = default;
    ParticleBuffers(const ParticleBuffers&) = delete;
    ParticleBuffers& operator=(const ParticleBuffers&) = delete;

    // Replaces the buffers' contents with the first n slots of both arrays
    // (n limited to 0..the shorter array), making the vertex array and the
    // buffers first when there are none. The vertex array (when made now)
    // and the array buffer stay bound: the caller's GL bracket restores them.
    void upload(const std::vector<std::array<float, 3>>& vertices, const std::vector<std::array<float, 4>>& attributes,
                int n);
    // Binds the vertex array and draws its first n particles as points with
    // the current program.
    void draw(int n) const;
    // Deletes the vertex array and buffers; the next upload makes them anew
    // (a later InitGL may bring a new context). Harmless twice, and without
    // a GL call when there is nothing to delete.
    void release();

    // True until an upload has made the GL objects (again).
    bool pending() const { return objectsPending; }
    GLuint vertexArray() const { return vertexArrayName; }
    GLuint vertexBuffer() const { return vertexBufferName; }
    GLuint attributeBuffer() const { return attributeBufferName; }

private:
    void create();

    GLuint vertexArrayName = 0;
    GLuint vertexBufferName = 0;
    GLuint attributeBufferName = 0;
    bool objectsPending = true;
};
