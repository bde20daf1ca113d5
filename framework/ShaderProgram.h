// One GL program object, held by name (0: none). Destroying it deletes
// nothing: the owner calls release() on the GL thread first.
#pragma once

#include <epoxy/gl.h>

class ShaderProgram
{
public:
    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles a vertex and a fragment text and links them. An empty text
    // fails at once without a GL call; any other failure deletes the program.
    bool build(const char* vertexSource, const char* fragmentSource);
    // Compiles one stage and attaches it; a stage that fails is logged and dropped.
    bool compileStage(const char* source, GLenum stage);
    // Links whatever is attached; a failed link keeps the program object.
    bool link();
    void release();

    // The program name, creating an empty program object if there is none.
    GLuint handle();
    // The name as it stands, 0 when there is no program.
    GLuint name() const { return program; }

    GLint uniformLocation(const char* uniform) const;
    // Write into the current program; the caller makes this one current.
    void setFloat(const char* uniform, float value) const;
    void setVec2(const char* uniform, float x, float y) const;

private:
    GLuint program = 0;
};
