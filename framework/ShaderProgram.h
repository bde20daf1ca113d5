// One GL program object, held by name (0: none). Destroying it deletes
// nothing: the owner calls release() on the GL thread first.
#pragma once

#include "UniformMap.h"

#include <epoxy/gl.h>

#include <string>
#include <vector>

class ShaderProgram
{
public:
    // A name in the program's texts and the location it gets.
    struct Location
    {
        std::string name;
        GLuint location;
    };

    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles a vertex and a fragment text and links them. An empty text
    // fails at once without a GL call; any other failure deletes the program.
    bool build(const char* vertexSource, const char* fragmentSource);
    // Compiles one stage and attaches it; a stage that fails is logged and dropped.
    bool compileStage(const char* source, GLenum stage);
    // Links whatever is attached; a failed link keeps the program object.
    // The locations set below are bound first.
    bool link();
    // Vertex inputs and fragment outputs bound by name at every later link:
    // GLSL 1.50 texts (OpenGL 3.2) cannot place them themselves. A name the
    // texts lack is ignored; a location a text gives itself wins. Kept
    // across release().
    void setAttributeLocations(std::vector<Location> attributes);
    void setFragmentOutputLocations(std::vector<Location> outputs);
    // The uniforms the program's writers name, slot by slot: resolved at
    // every successful link, none after a failed one and after release().
    // Kept across release(), like the locations above.
    void setUniformNames(std::vector<std::string> names);
    const UniformMap& uniforms() const { return uniformMap; }
    void release();

    // The program name, creating an empty program object if there is none.
    GLuint handle();
    // The name as it stands, 0 when there is no program.
    GLuint name() const { return program; }

    // Asks GL for a uniform by name, each call: for set-up and for tools
    // that check a program, not for a frame (its writes go through uniforms()).
    GLint uniformLocation(const char* uniform) const;
    // Write into the current program; the caller makes this one current.
    void setFloat(const char* uniform, float value) const;
    void setVec2(const char* uniform, float x, float y) const;

private:
    GLuint program = 0;
    std::vector<Location> attributeLocations;
    std::vector<Location> outputLocations;
    UniformMap uniformMap;
};
