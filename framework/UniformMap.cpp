/*
 * Holds uniform names by slot, and on resolve() fills a parallel location vector from the linked
 * program. setNames() and forget() clear that vector, so writes by slot reach GL only after a
 * resolve.
 */
#include "UniformMap.h"

#include <map>
#include <utility>

void UniformMap::setNames(std::vector<std::string> names)
{
    uniformNames = std::move(names);
    locations.clear();
    isResolved = false;
}

void UniformMap::resolve(GLuint program)
{
    // Several slots may name one uniform (parameters that share it): GL is
    // asked once per name.
    std::map<std::string, GLint> asked;
    // Every slot starts as none; an empty name stays none without a GL query.
    locations.assign(uniformNames.size(), none);
    for (std::size_t k = 0; k < uniformNames.size(); ++k)
    {
        const std::string& name = uniformNames[k];
        if (name.empty())
            continue;
        // For names {"a", "b", "a"}, GL is asked twice and slots 0 and 2 get the same location.
        auto found = asked.find(name);
        if (found == asked.end())
            found = asked.emplace(name, glGetUniformLocation(program, name.c_str())).first;
        locations[k] = found->second;
    }
    isResolved = true;
}

void UniformMap::forget()
{
    locations.clear();
    isResolved = false;
}

void UniformMap::setFloat(std::size_t slot, float value) const
{
    const GLint at = location(slot);
    if (at != none)
        glUniform1f(at, value);
}

void UniformMap::setVec2(std::size_t slot, float x, float y) const
{
    const GLint at = location(slot);
    if (at != none)
        glUniform2f(at, x, y);
}

void UniformMap::setFloats(std::size_t slot, const float* values, GLsizei count) const
{
    const GLint at = location(slot);
    if (at != none)
        glUniform1fv(at, count, values);
}
