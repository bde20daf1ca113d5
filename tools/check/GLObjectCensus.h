// The GL objects alive in the current context, found by asking GL about
// every name from 1 up to a bound, kind by kind: for the checks that a long
// run, a cycle of instances or a round of resizes leaves nothing behind.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <string>

class GLObjectCensus
{
public:
    // How many names of 1..upTo are alive, by kind ("textures", "buffers",
    // "framebuffers", "renderbuffers", "programs", "vertex arrays",
    // "shaders", "samplers" where the context has them, "queries").
    static std::map<std::string, int> byKind(GLuint upTo);
    // Their sum.
    static int total(GLuint upTo);
    // What grew from one count to the other, as "5 textures, 1 buffers";
    // empty when nothing did.
    static std::string growth(const std::map<std::string, int>& from, const std::map<std::string, int>& to);
};
