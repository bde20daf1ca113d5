#include "ParticleSystem.h"

#include "SharedRandom.h"

#include "ffglex.h"

#include <algorithm>
#include <cmath>

namespace
{
// Stands in for the path of a particle that no path claims.
const ShapePath& emptyPath()
{
    static const ShapePath empty;
    return empty;
}

// fmod(x, 1) for every float (NaN for NaN and infinities), at a tenth of
// the cost of the library's fmod: the subtraction is exact.
float fractionalPart(float x)
{
    return x - std::trunc(x);
}

bool isFinite(juce::Point<float> p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The heading as an angle; a zero (or broken) heading points along +x
// rather than dividing by its zero length.
float headingAngle(juce::Point<float> heading)
{
    const float h = std::sqrt(heading.x * heading.x + heading.y * heading.y);
    if (!(h > 0.0f && std::isfinite(h)))
        return 0.0f;
    const float inverse = 1.0f / h;
    return std::atan2(heading.y * inverse, heading.x * inverse);
}

void writeSlots(const Particle& p, std::array<float, 3>& vertex, std::array<float, 4>& attribute)
{
    vertex[0] = (p.position.x - 0.5f) * 2.0f;
    vertex[1] = (p.position.y - 0.5f) * 2.0f;
    attribute = {headingAngle(p.heading), p.reach, p.moved, p.variation};
}
} // namespace

void ParticleSystem::initParticles(const std::vector<ShapePath>& paths)
{
    // Reserved once so that the per-frame update never allocates.
    particleVertices.reserve(particleCount);
    particleAttributes.reserve(particleCount);
    particles.reserve(particleCount);
    for (std::size_t i = 0; i < static_cast<std::size_t>(particleCount); ++i)
    {
        const std::array<float, 3> vertex{0.5f, 0.5f, 0.0f};
        const std::array<float, 4> attribute{0.0f, 0.0f, 0.0f, 0.0f};
        if (i < particleVertices.size())
            particleVertices[i] = vertex;
        else
            particleVertices.push_back(vertex);
        if (i < particleAttributes.size())
            particleAttributes[i] = attribute;
        else
            particleAttributes.push_back(attribute);
        if (i >= particles.size())
        {
            Particle particle;
            respawn(particle);
            particles.push_back(particle);
        }
    }
    updateParticles(particleCount, paths);
}

void ParticleSystem::updateParticles(int n, const std::vector<ShapePath>& paths)
{
    n = std::clamp(n, 0, static_cast<int>(particles.size()));
    stepParticles(n, paths);
    upload(n);
}

void ParticleSystem::stepParticles(int n, const std::vector<ShapePath>& paths)
{
    n = std::clamp(n, 0, static_cast<int>(particles.size()));
    const MotionValues motion = MotionValues::shared();
    const float count = static_cast<float>(n);
    for (int i = 0; i < n; ++i)
    {
        Particle& p = particles[static_cast<std::size_t>(i)];
        const ShapePath& path = pathFor(static_cast<float>(i) / count, paths);
        // Each particle runs along its path at its own rate, set by its spin.
        const float jitter = fractionalPart(p.spin * 99.0f) * 0.001f;
        const float rate = static_cast<float>(0.001 + static_cast<double>(jitter));
        p.phase += rate * motion.speed;
        stepParticle(i, aimOnPath(path, p.phase), motion);
    }
}

const ShapePath& ParticleSystem::pathFor(float t, const std::vector<ShapePath>& paths)
{
    // A NaN bound (every path of length 0) fails both comparisons.
    for (const auto& path : paths)
        if (path.start <= t && t <= path.start + path.weight)
            return path;
    return emptyPath();
}

juce::Point<float> ParticleSystem::aimOnPath(const ShapePath& path, float phase)
{
    const std::size_t m = path.points.size();
    if (m == 0)
        return {0.5f, 0.5f};
    float fraction = fractionalPart(phase);
    // A negative Speed runs the phase backwards; it still names a point.
    if (fraction < 0.0f)
        fraction += 1.0f;
    const float count = static_cast<float>(m);
    float u = fraction * count;
    // A NaN or infinite phase, or a fraction that rounded up to 1, must not
    // become an index outside the path.
    if (!(u >= 0.0f && u < count))
        u = 0.0f;
    // u is finite and not negative: truncation is its floor, and one more is
    // its ceiling unless u is whole.
    const auto i0 = static_cast<std::size_t>(u);
    const float lower = static_cast<float>(i0);
    std::size_t i1 = u > lower ? i0 + 1 : i0;
    if (i1 >= m)
        i1 = 0;
    const float f = u - lower;
    const auto& a = path.points[i0];
    const auto& b = path.points[i1];
    return {a.x * (1.0f - f) + b.x * f, a.y * (1.0f - f) + b.y * f};
}

void ParticleSystem::stepParticle(int index, juce::Point<float> aim, const MotionValues& motion)
{
    const auto slot = static_cast<std::size_t>(index);
    Particle& p = particles[slot];

    p.orbitAngle = (p.spin - 0.5f) + p.orbitAngle;
    // The orbit shrinks as the particle closes in: its radius is the reach
    // of the previous step.
    const float r = p.reach * motion.flyover;
    p.aimOffset = {std::cos(p.orbitAngle) * r, std::sin(p.orbitAngle) * r};

    const float ax = aim.x + p.aimOffset.x;
    const float ay = aim.y + p.aimOffset.y;
    const float dx = ax - p.position.x;
    const float dy = ay - p.position.y;
    const float distance = std::sqrt(dy * dy + dx * dx);

    p.reach = (distance - p.reach) * motion.strictness + p.reach;

    // On the aim point itself there is no direction to follow: the heading
    // keeps its value instead of turning NaN.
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

    const float my = old.y - p.position.y;
    const float mx = old.x - p.position.x;
    p.moved = std::sqrt(my * my + mx * mx);

    auto& vertex = particleVertices[slot];
    auto& attribute = particleAttributes[slot];

    // Motion values are whatever the host sent: one that is NaN or huge
    // breaks the particle. It starts afresh at once, and its slots show the
    // fresh state so that no NaN or infinity reaches the vertex data.
    if (!isFinite(p.position) || !isFinite(p.heading) || !std::isfinite(p.reach) || !std::isfinite(p.moved))
    {
        respawn(p);
        writeSlots(p, vertex, attribute);
        return;
    }

    writeSlots(p, vertex, attribute);

    // The slots keep this step's values; the fresh state shows next step.
    if (std::abs(p.position.x) > 3.0f || std::abs(p.position.y) > 3.0f)
        respawn(p);
}

void ParticleSystem::respawn(Particle& p)
{
    auto& random = SharedRandom::instance();
    p.heading = {0.0f, 0.0f};
    p.reach = 0.0f;
    p.moved = 0.0f;
    p.position.x = random.nextFloat();
    p.position.y = random.nextFloat();
    p.spin = random.nextFloat();
    p.variation = random.nextFloat();
    p.orbitAngle = p.spin * 9999.9f;
    p.phase = fractionalPart(p.orbitAngle * 99.993126f);
}

void ParticleSystem::upload(int n)
{
    const auto count = static_cast<GLsizeiptr>(n);
    if (particleBuffersPending)
    {
        glGenVertexArrays(1, &particleVertexArray);
        glGenBuffers(1, &particleVertexBuffer);
    }
    // The vertex array stays bound for the particle draw that follows.
    glBindVertexArray(particleVertexArray);
    {
        ffglex::ScopedBufferBinding binding(GL_ARRAY_BUFFER, particleVertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, count * 3 * static_cast<GLsizeiptr>(sizeof(float)), particleVertices.data(),
                     GL_STATIC_DRAW);
        if (particleBuffersPending)
        {
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
            glGenBuffers(1, &particleAttributeBuffer);
        }
    }
    {
        ffglex::ScopedBufferBinding binding(GL_ARRAY_BUFFER, particleAttributeBuffer);
        glBufferData(GL_ARRAY_BUFFER, count * 4 * static_cast<GLsizeiptr>(sizeof(float)), particleAttributes.data(),
                     GL_STATIC_DRAW);
        if (particleBuffersPending)
        {
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
    }
    particleBuffersPending = false;
}

void ParticleSystem::release()
{
    if (particleVertexArray != 0)
        glDeleteVertexArrays(1, &particleVertexArray);
    if (particleVertexBuffer != 0)
        glDeleteBuffers(1, &particleVertexBuffer);
    if (particleAttributeBuffer != 0)
        glDeleteBuffers(1, &particleAttributeBuffer);
    particleVertexArray = particleVertexBuffer = particleAttributeBuffer = 0;
    particleBuffersPending = true;
}
