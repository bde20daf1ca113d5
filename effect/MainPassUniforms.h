// The main program's uniforms that the effect's two passes through it write
// themselves (EffectBase::setPassUniform), besides the parameters and the
// base's "resolution" and "maxst": the mode ("use": 1 draws the picture, 0
// the sample), the sample channel ("type"), the scale from the output to
// the pass's target ("zoom") and whether the sample keeps the channel's
// levels for edge detection ("edges") instead of comparing them.
#pragma once

#include <cstddef>
#include <iterator>

namespace mainpass
{
enum Uniform : std::size_t
{
    use,
    type,
    zoom,
    edges,
};

// By Uniform, in its order.
inline constexpr const char* names[] = {"use", "type", "zoom", "edges"};
static_assert(std::size(names) == edges + 1, "every pass uniform has its name");
} // namespace mainpass
