// The locations of one program's uniforms, resolved once when the program
// links: slot k holds the location of the k-th name the program was given,
// or none when the program declares no active uniform of that name (an empty
// name included). Writes go by slot, so a frame makes no name look-up and no
// location query; a write to none is skipped, not sent.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <string>
#include <vector>

class UniformMap
{
public:
    static constexpr GLint none = -1;

    // The names, slot by slot. Kept across links and releases: each link
    // resolves them anew.
    void setNames(std::vector<std::string> names);
    const std::vector<std::string>& names() const { return uniformNames; }

    // Asks the linked program once for each distinct name.
    void resolve(GLuint program);
    // Every slot none: the program did not link, or is gone.
    void forget();

    // none for a slot beyond the names, or before the program linked.
    GLint location(std::size_t slot) const { return slot < locations.size() ? locations[slot] : none; }
    // Whether the program linked with these names resolved.
    bool resolved() const { return isResolved; }

    // Writes into the current program, which must be this map's.
    void setFloat(std::size_t slot, float value) const;
    void setVec2(std::size_t slot, float x, float y) const;
    // An array of count floats, from its first element (the slot's name
    // without an index).
    void setFloats(std::size_t slot, const float* values, GLsizei count) const;

private:
    std::vector<std::string> uniformNames;
    std::vector<GLint> locations;
    bool isResolved = false;
};
