/*
 * Makes the GL objects a hostile host leaves bound and deletes them again, filling each buffer
 * with bytes built from a seed so the same bytes can be made again for a comparison. create first
 * calls release, so a second create leaves no names behind, and it makes every object before it
 * reports a failed link. pixelBuffersIntact rebuilds the two pixel-buffer patterns with the same
 * sizes and seeds create used and reads the buffers back to compare.
 */
#include "HostObjects.h"

#include "InputTexture.h"

#include <cstddef>

namespace
{
// Small enough that an effect's read-back or texture creation through them
// fails outright (a GL error) instead of quietly using the host's bytes.
constexpr std::size_t packBufferSize = 256;
constexpr std::size_t unpackBufferSize = 64;

const char* const vertexText = R"(#version 150 core
in vec4 corner;
void main() { gl_Position = corner; }
)";
const char* const fragmentText = R"(#version 150 core
out vec4 colour;
void main() { colour = vec4(1.0, 0.0, 1.0, 1.0); }
)";

// Compile status is not read here; a shader that fails to compile shows up only through the link
// status create reads.
GLuint compiled(GLenum stage, const char* text)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// Binds only to upload, then unbinds, so making a buffer leaves nothing bound on that target; the
// pixel buffers are made through the copy-write target so they are not left on the pixel targets.
GLuint bufferWith(GLenum target, const std::vector<unsigned char>& bytes)
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    return name;
}
} // namespace

// Byte k is seed + 37k modulo 256; seed 11 gives 11, 48, 85, 122 and so on. 37 is odd, so over 256
// bytes no value repeats.
std::vector<unsigned char> HostObjects::pattern(std::size_t size, unsigned char seed)
{
    std::vector<unsigned char> bytes(size);
    for (std::size_t k = 0; k < size; ++k)
        bytes[k] = static_cast<unsigned char>(seed + 37 * k);
    return bytes;
}

bool HostObjects::create(std::string& why)
{
    release();
    // The seeds 11 and 97 and both sizes must match those in pixelBuffersIntact, or an untouched
    // buffer reads as changed.
    packBuffer = bufferWith(GL_COPY_WRITE_BUFFER, pattern(packBufferSize, 11));
    unpackBuffer = bufferWith(GL_COPY_WRITE_BUFFER, pattern(unpackBufferSize, 97));
    // Sixty-four bytes of 200: four RGBA texels by four rows.
    const std::vector<unsigned char> texels(4 * 4 * 4, 200);
    for (auto& texture : textures)
        texture = InputTexture::upload(4, 4, texels.data(), GL_LINEAR);

    const GLuint vertex = compiled(GL_VERTEX_SHADER, vertexText);
    const GLuint fragment = compiled(GL_FRAGMENT_SHADER, fragmentText);
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    // Link status is read here but judged only at the end, so every other object is still made,
    // and release can delete them and the program on failure.
    glGetProgramiv(program, GL_LINK_STATUS, &linked);

    // The element buffer belongs to the vertex array it is bound in.
    glGenVertexArrays(1, &vertexArray);
    // The element buffer is bound while the vertex array is bound, so the binding stays recorded
    // in the vertex array after it is unbound below.
    glBindVertexArray(vertexArray);
    arrayBuffer = bufferWith(GL_ARRAY_BUFFER, pattern(64, 5));
    glGenBuffers(1, &elementBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer);
    const std::vector<unsigned char> indices = pattern(16, 0);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size()), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    uniformBuffer = bufferWith(GL_UNIFORM_BUFFER, pattern(64, 9));

    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    // Filtering that needs mipmaps, which no texture an effect draws with has.
    glGenSamplers(1, &sampler);
    // Not bound to any unit here; a hostile state binds it to unit 0 when it is wanted.
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);

    if (linked != GL_TRUE)
    {
        why = "the host's program did not link";
        return false;
    }
    return true;
}

void HostObjects::release()
{
    // Each name goes back to 0 after deletion, which is what makes a second release do nothing.
    const auto deleteBuffer = [](GLuint& name)
    {
        if (name != 0)
            glDeleteBuffers(1, &name);
        name = 0;
    };
    deleteBuffer(packBuffer);
    deleteBuffer(unpackBuffer);
    deleteBuffer(arrayBuffer);
    deleteBuffer(elementBuffer);
    deleteBuffer(uniformBuffer);
    for (auto& texture : textures)
    {
        if (texture != 0)
            glDeleteTextures(1, &texture);
        texture = 0;
    }
    if (program != 0)
        glDeleteProgram(program);
    program = 0;
    if (vertexArray != 0)
        glDeleteVertexArrays(1, &vertexArray);
    vertexArray = 0;
    if (renderbuffer != 0)
        glDeleteRenderbuffers(1, &renderbuffer);
    renderbuffer = 0;
    if (sampler != 0)
        glDeleteSamplers(1, &sampler);
    sampler = 0;
}

// Compares only expected.size() bytes and stops at the first difference, naming its byte index.
bool HostObjects::intact(GLuint buffer, const std::vector<unsigned char>& expected, const char* what, std::string& why)
{
    std::vector<unsigned char> bytes(expected.size());
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        if (bytes[k] != expected[k])
        {
            why = std::string("the host's ") + what + " buffer changed at byte " + std::to_string(k);
            return false;
        }
    return true;
}

bool HostObjects::pixelBuffersIntact(std::string& why) const
{
    return intact(packBuffer, pattern(packBufferSize, 11), "pixel pack", why) &&
           intact(unpackBuffer, pattern(unpackBufferSize, 97), "pixel unpack", why);
}
