// GL objects a host has of its own and leaves bound when it calls an effect:
// buffers on the pixel pack and unpack targets holding known bytes, textures,
// a program, a vertex array with its array and element buffers, a uniform
// buffer, a renderbuffer and a sampler object. Made before the effect's
// calls, so that any GL error in making them is the host's own.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <string>
#include <vector>

class HostObjects
{
public:
    HostObjects() = default;
    ~HostObjects() = default;
    HostObjects(const HostObjects&) = delete;
    HostObjects& operator=(const HostObjects&) = delete;

    // Context current; false with why when something could not be made.
    bool create(std::string& why);
    // Deletes them (context current); harmless twice.
    void release();

    // Whether both pixel buffers still hold their bytes; why names the first
    // difference. Reads them through the copy-read target, which no row uses.
    bool pixelBuffersIntact(std::string& why) const;

    GLuint packBuffer = 0;
    GLuint unpackBuffer = 0;
    std::array<GLuint, 4> textures{};
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint arrayBuffer = 0;
    GLuint elementBuffer = 0;
    GLuint uniformBuffer = 0;
    GLuint renderbuffer = 0;
    GLuint sampler = 0;

private:
    static std::vector<unsigned char> pattern(std::size_t size, unsigned char seed);
    static bool intact(GLuint buffer, const std::vector<unsigned char>& expected, const char* what, std::string& why);
};
