/*
 * Builds one GL program from a vertex and a fragment text. Each stage is compiled and attached,
 * and the program object is created at the first stage that compiles. The link then binds the
 * stored attribute and output locations and resolves the uniform map. Failures are logged through
 * debugLog: build() releases the program, while a failed link() alone keeps it and clears the map.
 */
#include "ShaderProgram.h"

#include "DebugLog.h"

#include <utility>

bool ShaderProgram::build(const char* vertexSource, const char* fragmentSource)
{
    if (vertexSource == nullptr || fragmentSource == nullptr || *vertexSource == '\0' || *fragmentSource == '\0')
        return false;
    // Short-circuit order: a vertex stage that fails skips the fragment stage and the link.
    if (compileStage(vertexSource, GL_VERTEX_SHADER) && compileStage(fragmentSource, GL_FRAGMENT_SHADER) && link())
        return true;
    release();
    return false;
}

bool ShaderProgram::compileStage(const char* source, GLenum stage)
{
    const GLuint shader = glCreateShader(stage);
    // A null length array means the text is read up to its terminating zero.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);

    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
    {
        if (program == 0)
            program = glCreateProgram();
        glAttachShader(program, shader);
        // Flagged for deletion: GL frees it together with the program.
        glDeleteShader(shader);
        return true;
    }

    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    // One byte more than the reported length, so the buffer is never empty and stays
    // zero-terminated even when GL reports no log.
    std::vector<char> log(static_cast<std::size_t>(logLength > 0 ? logLength : 0) + 1, '\0');
    glGetShaderInfoLog(shader, logLength, nullptr, log.data());
    // Hosts' logs know this one prefix for every stage.
    debugLog("Vertex Shader error: ", log.data());
    glDeleteShader(shader);
    return false;
}

void ShaderProgram::setAttributeLocations(std::vector<Location> attributes)
{
    attributeLocations = std::move(attributes);
}

void ShaderProgram::setFragmentOutputLocations(std::vector<Location> outputs)
{
    outputLocations = std::move(outputs);
}

bool ShaderProgram::link()
{
    if (program == 0)
        program = glCreateProgram();
    // Bindings take effect at the link that follows them.
    for (const auto& attribute : attributeLocations)
        glBindAttribLocation(program, attribute.location, attribute.name.c_str());
    for (const auto& output : outputLocations)
        glBindFragDataLocation(program, output.location, output.name.c_str());
    glLinkProgram(program);

    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
    {
        // At most 1023 characters are fetched, leaving the last byte zero; length tells how many
        // were written.
        char log[1024] = {};
        GLsizei length = 0;
        glGetProgramInfoLog(program, 1023, &length, log);
        debugLog("Fragment Shader error: ", std::string(log, static_cast<std::size_t>(length > 0 ? length : 0)));
        // Every slot becomes none, so writes through uniforms() are skipped until a link succeeds.
        uniformMap.forget();
        return false;
    }
    // The one time the names are looked up: a frame writes by slot.
    uniformMap.resolve(program);
    return true;
}

void ShaderProgram::setUniformNames(std::vector<std::string> names)
{
    uniformMap.setNames(std::move(names));
}

void ShaderProgram::release()
{
    uniformMap.forget();
    if (program != 0)
    {
        glDeleteProgram(program);
        program = 0;
    }
}

GLuint ShaderProgram::handle()
{
    if (program == 0)
        program = glCreateProgram();
    return program;
}

GLint ShaderProgram::uniformLocation(const char* uniform) const
{
    // Asking program 0 is a GL error; it has no uniforms either way.
    return program != 0 ? glGetUniformLocation(program, uniform) : -1;
}

void ShaderProgram::setFloat(const char* uniform, float value) const
{
    // An unknown uniform gives location -1, which glUniform ignores without an error.
    glUniform1f(uniformLocation(uniform), value);
}

void ShaderProgram::setVec2(const char* uniform, float x, float y) const
{
    glUniform2f(uniformLocation(uniform), x, y);
}
