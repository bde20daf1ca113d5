/*
 * Owns the particles' GL names: upload creates the vertex array and both buffers while pending,
 * then refills them. draw binds the array and draws points, and release deletes what exists and
 * marks the objects pending, so the next upload rebuilds them.
 */
#include "ParticleBuffers.h"

#include <algorithm>

void ParticleBuffers::create()
{
    glGenVertexArrays(1, &vertexArrayName);
    glGenBuffers(1, &vertexBufferName);
    glGenBuffers(1, &attributeBufferName);
    glBindVertexArray(vertexArrayName);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBufferName);
    glEnableVertexAttribArray(positionAttribute);
    // Each attribute pointer records the buffer bound at this call, so the vertex array keeps both
    // sources without rebinding in draw.
    glVertexAttribPointer(positionAttribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, attributeBufferName);
    glEnableVertexAttribArray(motionAttribute);
    glVertexAttribPointer(motionAttribute, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    objectsPending = false;
}

void ParticleBuffers::upload(const std::vector<std::array<float, 3>>& vertices,
                             const std::vector<std::array<float, 4>>& attributes, int n)
{
    // Clamping keeps glBufferData from reading past either array; a negative n uploads empty
    // buffers.
    n = std::clamp(n, 0, static_cast<int>(std::min(vertices.size(), attributes.size())));
    if (pending())
        create();
    const auto count = static_cast<GLsizeiptr>(n);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBufferName);
    glBufferData(GL_ARRAY_BUFFER, count * 3 * static_cast<GLsizeiptr>(sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, attributeBufferName);
    glBufferData(GL_ARRAY_BUFFER, count * 4 * static_cast<GLsizeiptr>(sizeof(float)), attributes.data(),
                 GL_STATIC_DRAW);
}

void ParticleBuffers::draw(int n) const
{
    glBindVertexArray(vertexArrayName);
    glDrawArrays(GL_POINTS, 0, n);
}

void ParticleBuffers::release()
{
    if (vertexArrayName != 0)
        glDeleteVertexArrays(1, &vertexArrayName);
    if (vertexBufferName != 0)
        glDeleteBuffers(1, &vertexBufferName);
    if (attributeBufferName != 0)
        glDeleteBuffers(1, &attributeBufferName);
    // Zeroed names let a second release skip every delete call.
    vertexArrayName = vertexBufferName = attributeBufferName = 0;
    objectsPending = true;
}
