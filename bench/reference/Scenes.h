// The pictures, paths and swarms that the benchmarks and the performance
// tests share, so that both look at the same realistic run.
#pragma once

#include "InputTexture.h"
#include "Particle.h"
#include "ParticleSwarm.h"
#include "ShapePath.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace scenes
{
// Some hundreds of filled circles and rectangles and a few lines of text,
// white on black (RGBA, top row first), some overlapping, some with holes:
// outlines of many sizes.
cv::Mat busyPicture(int width, int height);

// Makes input the busy picture as a host's input texture (context current)
// with this filter. Its rows go up as busyPicture holds them, top row first:
// upside down to GL, which the benchmarks and the allocation test do not
// mind.
void busyInput(InputTexture& input, int width, int height, GLenum filter);

// The busy picture's sample as the sample pass makes it at this viewport
// size and "Sample scale": every lit texel 255, bottom row first, padded
// with zeros up to the multiple of 16.
std::vector<std::uint8_t> busySample(int viewportWidth, int viewportHeight, float sampleScale, int& sampleWidth,
                                     int& sampleHeight);

// Four outlines (three ellipses and a rectangle) of 1000 points each, a
// quarter of the particles on each: a simple picture.
std::vector<ShapePath> fewShapes();

// The paths that a capture of the busy picture at 1920 x 1080 and "Sample
// scale" 0.25 makes: hundreds of outlines.
std::vector<ShapePath> busyShapes();

// count particles as ParticleSwarm::init makes them, from a generator with this seed.
std::vector<Particle> freshSwarm(std::size_t count, std::int64_t seed);

// Makes swarm hold exactly these particles, their slots at the start values
// until the first step writes them.
void load(ParticleSwarm& swarm, const std::vector<Particle>& particles);
} // namespace scenes
