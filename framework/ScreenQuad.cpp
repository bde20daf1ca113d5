#include "ScreenQuad.h"

#include "ScopedBindings.h"

#include <cstdint>

namespace
{
// Each vertex is u, v, x, y, z.
constexpr float quadVertices[6][5] = {
    // u     v     x      y     z
    {0.0f, 1.0f, -1.0f, 1.0f, 0.0f},  // top left
    {1.0f, 1.0f, 1.0f, 1.0f, 0.0f},   // top right
    {0.0f, 0.0f, -1.0f, -1.0f, 0.0f}, // bottom left
    {0.0f, 0.0f, -1.0f, -1.0f, 0.0f}, // bottom left
    {1.0f, 1.0f, 1.0f, 1.0f, 0.0f},   // top right
    {1.0f, 0.0f, 1.0f, -1.0f, 0.0f},  // bottom right
};
static_assert(sizeof quadVertices == 120, "six vertices of five floats");

constexpr GLsizei stride = 5 * sizeof(float);
const void* byteOffset(std::uintptr_t offset)
{
    return reinterpret_cast<const void*>(offset);
}
} // namespace

bool ScreenQuad::create()
{
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    if (vertexArray == 0 || vertexBuffer == 0)
    {
        release();
        return false;
    }

    ffglex::ScopedVAOBinding vaoBinding(vertexArray);
    ffglex::ScopedBufferBinding bufferBinding(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quadVertices, quadVertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(positionAttribute);
    glVertexAttribPointer(positionAttribute, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(2 * sizeof(float)));
    glEnableVertexAttribArray(texcoordAttribute);
    glVertexAttribPointer(texcoordAttribute, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(0));
    // The buffer binding is undone before the vertex array's (reverse order).
    return true;
}

void ScreenQuad::draw() const
{
    if (vertexArray == 0 || vertexBuffer == 0)
        return;
    ffglex::ScopedVAOBinding vaoBinding(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void ScreenQuad::release()
{
    if (vertexBuffer != 0)
        glDeleteBuffers(1, &vertexBuffer);
    vertexBuffer = 0;
    if (vertexArray != 0)
        glDeleteVertexArrays(1, &vertexArray);
    vertexArray = 0;
}
