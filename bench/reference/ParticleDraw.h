// The particle draw of a running effect, repeated with another particle
// program on the very same swarm: the module's geometry stage (a strip along
// each particle's shape) or the bounding quad it replaced (kept as
// tests/shaders/fixtures/particle-quad.geom.glsl), shaded as the effect
// shades or in one flat colour. The look tests and the benchmarks compare
// the two with it.
#pragma once

#include "FFGL.h"
#include "ShaderProgram.h"
#include "SkeinflyEffect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace particledraw
{
enum class Geometry
{
    hull,
    quad
};

enum class Shading
{
    look, // the module's fragment stage
    lit,  // the same, keeping only fragments that show over black (some
          // channel at 3/255 or more): under an occlusion query, the pixels
          // that each particle lights, however the particles overlap
    flat  // opaque white wherever a fragment is shaded
};

// Builds program (released first) from the module's particle vertex text,
// the chosen geometry stage and fragment stage. False when it does not link;
// a missing fixture file also fails.
bool build(ShaderProgram& program, Geometry geometry, Shading shading = Shading::look);

// Host parameter settings by host name ("Blur A", "Blend", ...).
using Settings = std::vector<std::pair<std::string, float>>;

// The ID of the host parameter of that name, -1 when there is none.
int parameterId(SkeinflyEffect& effect, const std::string& hostName);

// An instance set up as a host sets it up: every default, then settings,
// then InitGL at this size (context current). The shared generator is put at
// seed first, so two instances made alike fly the same swarm.
std::unique_ptr<SkeinflyEffect> makeEffect(int width, int height, std::int64_t seed, const Settings& settings);

// Flies the swarm frames frames through ProcessOpenGL (the first captures)
// into the bound framebuffer. Answers the number of particles in flight.
int fly(SkeinflyEffect& effect, ProcessOpenGLStruct& frame, int frames);

// The content pass alone, as the effect draws it into the bound framebuffer.
void drawContent(SkeinflyEffect& effect, ProcessOpenGLStruct& frame);

// Draws the first count uploaded particles with program as the effect draws
// its own: its uniform values, "Blend", and the viewport size (0 by 0 as a
// program that was never told it). Leaves the default state.
void drawParticles(SkeinflyEffect& effect, const ShaderProgram& program, int count, int width, int height);

// What one query of target (GL_SAMPLES_PASSED, GL_PRIMITIVES_GENERATED, ...)
// counts over the GL work of draw, waiting for the result.
GLuint64 query(GLenum target, const std::function<void()>& draw);
} // namespace particledraw
