/*
 * Steps the particles the straightforward way, one at a time. step assigns each of the first n
 * particles a path by its index fraction and advances its phase along that path. stepParticle then
 * steers the particle toward the aimed point plus an orbiting offset, eases reach and heading by
 * strictness, and moves it. Each particle's state lives in particles, and the draw slots for the
 * same index live in vertices and attributes, which stepParticle rewrites every step. A non-finite
 * result, or a position beyond 3 on either axis, triggers a respawn from the shared random
 * generator.
 */
#include "ReferenceParticles.h"

#include <cmath>

namespace
{
// Returns the first path whose closed range [start, start + weight] holds t, so at a shared
// boundary the earlier path wins. With four paths of weight 0.25, t = 0.25 belongs to the first.
// When no path matches, it returns a static empty path, which aimOnPath maps to the centre.
const ShapePath& pathFor(float t, const std::vector<ShapePath>& paths)
{
    static const ShapePath empty;
    for (const auto& path : paths)
        if (path.start <= t && t <= path.start + path.weight)
            return path;
    return empty;
}

juce::Point<float> aimOnPath(const ShapePath& path, float phase)
{
    const std::size_t m = path.points.size();
    if (m == 0)
        return {0.5f, 0.5f};
    // The phase wraps into [0, 1): 1.3 becomes 0.3, and -0.25 becomes 0.75.
    float fraction = std::fmod(phase, 1.0f);
    if (fraction < 0.0f)
        fraction += 1.0f;
    const float count = static_cast<float>(m);
    float u = fraction * count;
    // Resets u to 0 when rounding makes fraction*count reach count, or when the phase is NaN.
    if (!(u >= 0.0f && u < count))
        u = 0.0f;
    const float lower = std::floor(u);
    const auto i0 = static_cast<std::size_t>(lower);
    auto i1 = static_cast<std::size_t>(std::ceil(u));
    // The last point interpolates toward the first, closing the outline. With m = 4 and fraction
    // 0.3, u = 1.2, so i0 = 1, i1 = 2 and f = 0.2.
    if (i1 >= m)
        i1 = 0;
    const float f = u - lower;
    const auto& a = path.points[i0];
    const auto& b = path.points[i1];
    return {a.x * (1.0f - f) + b.x * f, a.y * (1.0f - f) + b.y * f};
}

float headingAngle(juce::Point<float> heading)
{
    const float h = std::sqrt(heading.x * heading.x + heading.y * heading.y);
    // A zero, NaN or infinite heading length gives angle 0.
    if (!(h > 0.0f && std::isfinite(h)))
        return 0.0f;
    const float inverse = 1.0f / h;
    return std::atan2(heading.y * inverse, heading.x * inverse);
}

bool isFinite(juce::Point<float> p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}
} // namespace

void ReferenceParticles::respawn(Particle& p, ParticleRandom& random)
{
    p.heading = {0.0f, 0.0f};
    p.reach = 0.0f;
    p.moved = 0.0f;
    p.position.x = random.nextFloat();
    p.position.y = random.nextFloat();
    p.spin = random.nextFloat();
    p.variation = random.nextFloat();
    // The orbit angle and phase are derived from spin alone, so a respawn consumes exactly four
    // draws.
    p.orbitAngle = p.spin * 9999.9f;
    p.phase = std::fmod(p.orbitAngle * 99.993126f, 1.0f);
}

namespace
{
void writeSlots(const Particle& p, std::array<float, 3>& vertex, std::array<float, 4>& attribute)
{
    // Maps position from 0..1 to clip space -1..1: 0.5 becomes 0 and 0.75 becomes 0.5. The third
    // vertex value is left as it was.
    vertex[0] = (p.position.x - 0.5f) * 2.0f;
    vertex[1] = (p.position.y - 0.5f) * 2.0f;
    attribute = {headingAngle(p.heading), p.reach, p.moved, p.variation};
}
} // namespace

// The slots keep these start values until a particle's first step writes them.
ReferenceParticles::ReferenceParticles(std::size_t count)
    : particles(count), vertices(count, {0.5f, 0.5f, 0.0f}), attributes(count, {0.0f, 0.0f, 0.0f, 0.0f})
{
}

void ReferenceParticles::step(int n, const std::vector<ShapePath>& paths, const MotionValues& motion,
                              ParticleRandom& random)
{
    const float count = static_cast<float>(n);
    for (int i = 0; i < n; ++i)
    {
        Particle& p = particles[static_cast<std::size_t>(i)];
        // The index fraction i/n picks the path, so the paths' start and weight ranges divide the
        // particles among them.
        const ShapePath& path = pathFor(static_cast<float>(i) / count, paths);
        // The rate is 0.001 plus a spin-derived amount below 0.001, which keeps it between 0.001
        // and 0.002 before speed scales it.
        const float jitter = std::fmod(p.spin * 99.0f, 1.0f) * 0.001f;
        const float rate = static_cast<float>(0.001 + static_cast<double>(jitter));
        p.phase += rate * motion.speed;
        stepParticle(static_cast<std::size_t>(i), aimOnPath(path, p.phase), motion, random);
    }
}

void ReferenceParticles::stepParticle(std::size_t index, juce::Point<float> aim, const MotionValues& motion,
                                      ParticleRandom& random)
{
    Particle& p = particles[index];
    // The orbit advances by spin - 0.5 radians each step, and the aim offset circles the path
    // point at radius reach*flyover.
    p.orbitAngle = (p.spin - 0.5f) + p.orbitAngle;
    const float r = p.reach * motion.flyover;
    p.aimOffset = {std::cos(p.orbitAngle) * r, std::sin(p.orbitAngle) * r};

    const float ax = aim.x + p.aimOffset.x;
    const float ay = aim.y + p.aimOffset.y;
    const float dx = ax - p.position.x;
    const float dy = ay - p.position.y;
    const float distance = std::sqrt(dy * dy + dx * dx);

    // Reach eases toward the distance: strictness 1 sets it to the distance, 0 leaves it
    // unchanged.
    p.reach = (distance - p.reach) * motion.strictness + p.reach;

    // A zero distance makes the unit vector non-finite, and the heading then keeps its previous
    // value.
    const float inverse = 1.0f / distance;
    const float ux = dx * inverse;
    const float uy = dy * inverse;
    if (std::isfinite(ux) && std::isfinite(uy))
    {
        p.heading.x = (ux - p.heading.x) * motion.strictness + p.heading.x;
        p.heading.y = (uy - p.heading.y) * motion.strictness + p.heading.y;
    }

    const float k = p.spin * 0.1f + motion.speed;
    const juce::Point<float> old = p.position;
    p.position.x += p.reach * p.heading.x * motion.wobble * k;
    p.position.y += p.reach * p.heading.y * motion.wobble * k;

    // moved is the length of this step's displacement.
    const float my = old.y - p.position.y;
    const float mx = old.x - p.position.x;
    p.moved = std::sqrt(my * my + mx * mx);

    if (!isFinite(p.position) || !isFinite(p.heading) || !std::isfinite(p.reach) || !std::isfinite(p.moved))
    {
        respawn(p, random);
        writeSlots(p, vertices[index], attributes[index]);
        return;
    }
    // The slots are written before the range check, so a particle past 3 is drawn once at that
    // position. Its respawned values reach the slots only at its next step.
    writeSlots(p, vertices[index], attributes[index]);
    if (std::abs(p.position.x) > 3.0f || std::abs(p.position.y) > 3.0f)
        respawn(p, random);
}
