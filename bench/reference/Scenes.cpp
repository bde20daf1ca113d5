/*
 * Makes the test inputs the benchmarks and tests share, all deterministic. busyPicture draws a
 * fixed random arrangement of circles, rectangles and text scaled to the width. busySample turns
 * that picture into the thresholded grey sample a read-back would deliver, and busyShapes traces
 * that sample into outline paths. fewShapes gives four hand-made paths that split the particles
 * into quarters. freshSwarm makes a seeded swarm and load installs one into a ParticleSwarm.
 * busyInput uploads the picture as an input texture.
 */
#include "Scenes.h"

#include "ReferenceParticles.h"

#include "OutlineTracer.h"
#include "ParticleRandom.h"
#include "SamplePass.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace scenes
{
cv::Mat busyPicture(int width, int height)
{
    cv::Mat picture(height, width, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    // A fixed seed, so every call at a given size draws the same picture.
    cv::RNG rng(20240607);
    const cv::Scalar white(255, 255, 255, 255);
    const cv::Scalar black(0, 0, 0, 255);
    // Sizes scale with width against 1920: at 1280 the scale is about 0.667, so a drawn radius of
    // 30 becomes 20 + 1 = 21. The + 1 keeps each size at least 1 at small scales.
    const double scale = width / 1920.0;
    for (int i = 0; i < 250; ++i)
    {
        const cv::Point centre(rng.uniform(0, width), rng.uniform(0, height));
        const int radius = static_cast<int>(rng.uniform(4, 40) * scale) + 1;
        cv::circle(picture, centre, radius, white, cv::FILLED);
        // Every fifth circle (i = 0, 5, 10, ...) gets a black centre half its radius, giving it an
        // inner outline.
        if (i % 5 == 0)
            cv::circle(picture, centre, radius / 2, black, cv::FILLED);
    }
    for (int i = 0; i < 150; ++i)
    {
        const cv::Point corner(rng.uniform(0, width), rng.uniform(0, height));
        const cv::Size size(static_cast<int>(rng.uniform(6, 90) * scale) + 1,
                            static_cast<int>(rng.uniform(6, 90) * scale) + 1);
        cv::rectangle(picture, cv::Rect(corner, size), white, cv::FILLED);
    }
    for (int line = 0; line < 8; ++line)
        cv::putText(picture, "Skeinfly traces every outline",
                    cv::Point(static_cast<int>(40 * scale), static_cast<int>((120 + line * 120) * scale)),
                    cv::FONT_HERSHEY_DUPLEX, 2.5 * scale, white, static_cast<int>(6 * scale) + 1);
    return picture;
}

std::vector<std::uint8_t> busySample(int viewportWidth, int viewportHeight, float sampleScale, int& sampleWidth,
                                     int& sampleHeight)
{
    // sampleSize sets the sample's dimensions. The buffer below is that size, and any cell the
    // resized picture does not cover stays 0.
    SamplePass::sampleSize(static_cast<FFUInt32>(viewportWidth), static_cast<FFUInt32>(viewportHeight), sampleScale,
                           sampleWidth, sampleHeight);
    cv::Mat grey;
    cv::cvtColor(busyPicture(viewportWidth, viewportHeight), grey, cv::COLOR_RGBA2GRAY);
    // The read-back delivers the bottom row first.
    cv::flip(grey, grey, 0);
    cv::Mat small;
    // Nearest-neighbour resizing keeps pixels at their source values before the threshold: 1920 x
    // 1080 at 0.25 becomes 480 x 270.
    cv::resize(grey, small,
               cv::Size(static_cast<int>(static_cast<float>(viewportWidth) * sampleScale),
                        static_cast<int>(static_cast<float>(viewportHeight) * sampleScale)),
               0, 0, cv::INTER_NEAREST);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(sampleWidth * sampleHeight), 0);
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x)
            bytes[static_cast<std::size_t>(y * sampleWidth + x)] = small.at<std::uint8_t>(y, x) > 127 ? 255 : 0;
    return bytes;
}

namespace
{
// About 1000 points along an ellipse, as a capture resamples every outline.
ShapePath ellipse(juce::Point<float> centre, float rx, float ry)
{
    ShapePath path;
    for (int i = 0; i < 1000; ++i)
    {
        const float angle = 6.2831853f * static_cast<float>(i) / 1000.0f;
        path.points.push_back(centre + juce::Point<float>(std::cos(angle) * rx, std::sin(angle) * ry));
    }
    return path;
}

ShapePath rectangle(juce::Rectangle<float> area)
{
    // Walks the corners in the order bottom-left, bottom-right, top-right, top-left. Each side
    // gets 250 points starting at its corner, without repeating the next corner, for 1000 points
    // in all.
    const juce::Point<float> corners[] = {area.getBottomLeft(), area.getBottomRight(), area.getTopRight(),
                                          area.getTopLeft()};
    ShapePath path;
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < 250; ++i)
            path.points.push_back(corners[side] +
                                  (corners[(side + 1) % 4] - corners[side]) * (static_cast<float>(i) / 250.0f));
    return path;
}
} // namespace

std::vector<ShapePath> fewShapes()
{
    std::vector<ShapePath> paths{ellipse({0.3f, 0.6f}, 0.2f, 0.25f), ellipse({0.75f, 0.7f}, 0.1f, 0.1f),
                                 rectangle({0.5f, 0.1f, 0.4f, 0.3f}), ellipse({0.2f, 0.2f}, 0.05f, 0.08f)};
    // Starts run 0, 0.25, 0.5 and 0.75 with weight 0.25 each, covering 0..1 for pathFor.
    float running = 0.0f;
    for (auto& path : paths)
    {
        path.start = running;
        path.weight = 0.25f;
        running += path.weight;
    }
    return paths;
}

std::vector<ShapePath> busyShapes()
{
    int width = 0;
    int height = 0;
    // Always traced from a 1920 x 1080 sample at scale 0.25, whatever size the caller draws at.
    const auto sample = busySample(1920, 1080, 0.25f, width, height);
    OutlineTracer tracer;
    tracer.traceImage(sample.data(), width, height, false);
    return tracer.shapePaths();
}

std::vector<Particle> freshSwarm(std::size_t count, std::int64_t seed)
{
    // Each particle takes its respawn draws in order, so the same seed and count give the same
    // swarm.
    ParticleRandom random(seed);
    std::vector<Particle> swarm(count);
    // A new particle is a respawned one: the same draws in the same order.
    for (auto& p : swarm)
        ReferenceParticles::respawn(p, random);
    return swarm;
}
void load(ParticleSwarm& swarm, const std::vector<Particle>& particles)
{
    swarm.resize(particles.size());
    // The slots are reset to the same start values ReferenceParticles uses, before each particle
    // is set.
    swarm.particleVertices.assign(particles.size(), {0.5f, 0.5f, 0.0f});
    swarm.particleAttributes.assign(particles.size(), {0.0f, 0.0f, 0.0f, 0.0f});
    for (std::size_t i = 0; i < particles.size(); ++i)
        swarm.setParticle(i, particles[i]);
}

void busyInput(InputTexture& input, int width, int height, GLenum filter)
{
    const cv::Mat picture = busyPicture(width, height);
    // The picture's four-channel bytes, rows as drawn, go to the texture with the given filter.
    input.create(width, height, picture.data, filter);
}
} // namespace scenes
