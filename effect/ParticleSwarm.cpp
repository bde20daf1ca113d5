#include "ParticleSwarm.h"

#include "ParticleMath.h"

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

// The rate at which a particle runs along its path, from its spin.
float phaseRateFor(float spin)
{
    const float jitter = particlemath::fractionalPart(spin * 99.0f) * 0.001f;
    return static_cast<float>(0.001 + static_cast<double>(jitter));
}

// ParticleSwarm::pathFor for t = 0, 1/n, 2/n, ... in turn. When the paths'
// lower and upper bounds both never decrease (as a capture makes them),
// the first path holding t never moves back as t grows, so one cursor
// finds it for all particles in a single pass; other lists are scanned.
class PathCursor
{
public:
    explicit PathCursor(const std::vector<ShapePath>& list) : paths(list), ordered(inOrder(list)) {}

    const ShapePath& at(float t)
    {
        if (!ordered)
            return ParticleSwarm::pathFor(t, paths);
        // A path that ends below t ends below every later t too.
        while (next < paths.size() && upper(next) < t)
            ++next;
        if (next < paths.size() && paths[next].start <= t)
            return paths[next];
        // Every later path starts above t as well.
        return emptyPath();
    }

private:
    float upper(std::size_t i) const { return paths[i].start + paths[i].weight; }

    bool inOrder(const std::vector<ShapePath>& list) const
    {
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            // A NaN bound fails every comparison: such lists are scanned.
            if (std::isnan(list[i].start) || std::isnan(upper(i)))
                return false;
            if (i > 0 && !(list[i - 1].start <= list[i].start && upper(i - 1) <= upper(i)))
                return false;
        }
        return true;
    }

    const std::vector<ShapePath>& paths;
    bool ordered;
    std::size_t next = 0;
};

bool isFinite(float v)
{
    return std::fabs(v) < INFINITY;
}
} // namespace

void ParticleSwarm::resize(std::size_t count)
{
    for (auto& values : fields)
        values.resize(count, 0.0f);
    for (std::size_t i = 0; i < count; ++i)
        field(phaseRate)[i] = phaseRateFor(field(spin)[i]);
}

Particle ParticleSwarm::particle(std::size_t index) const
{
    Particle p;
    p.variation = field(variation)[index];
    p.phase = field(phase)[index];
    p.aimOffset = {field(aimOffsetX)[index], field(aimOffsetY)[index]};
    p.position = {field(positionX)[index], field(positionY)[index]};
    p.heading = {field(headingX)[index], field(headingY)[index]};
    p.reach = field(reach)[index];
    p.moved = field(moved)[index];
    p.spin = field(spin)[index];
    p.orbitAngle = field(orbitAngle)[index];
    return p;
}

void ParticleSwarm::setParticle(std::size_t index, const Particle& p)
{
    field(variation)[index] = p.variation;
    field(phase)[index] = p.phase;
    field(aimOffsetX)[index] = p.aimOffset.x;
    field(aimOffsetY)[index] = p.aimOffset.y;
    field(positionX)[index] = p.position.x;
    field(positionY)[index] = p.position.y;
    field(headingX)[index] = p.heading.x;
    field(headingY)[index] = p.heading.y;
    field(reach)[index] = p.reach;
    field(moved)[index] = p.moved;
    field(spin)[index] = p.spin;
    field(orbitAngle)[index] = p.orbitAngle;
    field(phaseRate)[index] = phaseRateFor(p.spin);
}

void ParticleSwarm::init(const std::vector<ShapePath>& paths, const MotionValues& motion)
{
    // Reserved once so that the per-frame update never allocates.
    particleVertices.reserve(particleCount);
    particleAttributes.reserve(particleCount);
    for (auto& values : fields)
        values.reserve(particleCount);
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
        if (i >= size())
        {
            for (auto& values : fields)
                values.push_back(0.0f);
            respawn(i);
        }
    }
    step(particleCount, paths, motion);
}

void ParticleSwarm::step(int n, const std::vector<ShapePath>& paths, const MotionValues motion)
{
    n = std::clamp(n, 0, static_cast<int>(size()));
    const float count = static_cast<float>(n);
    PathCursor cursor(paths);
    float* const phases = field(phase);
    const float* const rates = field(phaseRate);
    const auto end = static_cast<std::size_t>(n);
    std::size_t i = 0;
#if defined(__SSE2__)
    // Two passes, so that the vector pass runs without the scalar path
    // lookups between its steps and the processor overlaps them: every
    // aim first, in particle order, then the steps four at a time.
    const std::size_t vectorEnd = end & ~static_cast<std::size_t>(3);
    float* const aimX = field(scratchX);
    float* const aimY = field(scratchY);
    const __m128 speed = _mm_set1_ps(motion.speed);
    for (std::size_t j = 0; j < vectorEnd; j += 4)
        _mm_storeu_ps(phases + j, _mm_add_ps(_mm_loadu_ps(phases + j), _mm_mul_ps(_mm_loadu_ps(rates + j), speed)));
    for (std::size_t j = 0; j < vectorEnd; ++j)
    {
        const auto aim = aimOnPath(cursor.at(static_cast<float>(j) / count), phases[j]);
        aimX[j] = aim.x;
        aimY[j] = aim.y;
    }
    for (; i < vectorEnd; i += 4)
        stepFour(i, aimX + i, aimY + i, motion);
#endif
    for (; i < end; ++i)
    {
        // Each particle runs along its path at its own rate, set by its spin.
        phases[i] += rates[i] * motion.speed;
        const auto aim = aimOnPath(cursor.at(static_cast<float>(i) / count), phases[i]);
        stepOne(i, aim.x, aim.y, motion);
    }
}

const ShapePath& ParticleSwarm::pathFor(float t, const std::vector<ShapePath>& paths)
{
    // A NaN bound (every path of length 0) fails both comparisons.
    for (const auto& path : paths)
        if (path.start <= t && t <= path.start + path.weight)
            return path;
    return emptyPath();
}

float ParticleSwarm::placeOnPath(float phase)
{
    float fraction = particlemath::fractionalPart(phase);
    // A negative Speed runs the phase backwards; it still names a place.
    if (fraction < 0.0f)
        fraction += 1.0f;
    // A NaN or infinite phase, or a fraction that rounded up to 1.
    return fraction >= 0.0f && fraction < 1.0f ? fraction : 0.0f;
}

void ParticleSwarm::writePlaces(int n)
{
    n = std::clamp(n, 0, static_cast<int>(std::min(size(), particleVertices.size())));
    const float* const phases = field(phase);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
        particleVertices[i][2] = placeOnPath(phases[i]);
}

juce::Point<float> ParticleSwarm::aimOnPath(const ShapePath& path, float phase)
{
    const std::size_t m = path.points.size();
    if (m == 0)
        return {0.5f, 0.5f};
    const float count = static_cast<float>(m);
    float u = placeOnPath(phase) * count;
    // A place just below 1 may round up to the count: it must not become an
    // index outside the path.
    if (!(u < count))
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

void ParticleSwarm::stepParticle(int index, juce::Point<float> aim, const MotionValues& motion)
{
    stepOne(static_cast<std::size_t>(index), aim.x, aim.y, motion);
}

void ParticleSwarm::stepOne(std::size_t i, float aimX, float aimY, const MotionValues& motion)
{
    const float s = field(spin)[i];
    float& angle = field(orbitAngle)[i];
    float& r0 = field(reach)[i];
    float& px = field(positionX)[i];
    float& py = field(positionY)[i];
    float& hx = field(headingX)[i];
    float& hy = field(headingY)[i];

    angle = (s - 0.5f) + angle;
    // The orbit shrinks as the particle closes in: its radius is the reach
    // of the previous step.
    const float r = r0 * motion.flyover;
    float sine, cosine;
    particlemath::sinCos(angle, sine, cosine);
    const float offsetX = cosine * r;
    const float offsetY = sine * r;
    field(aimOffsetX)[i] = offsetX;
    field(aimOffsetY)[i] = offsetY;

    const float dx = (aimX + offsetX) - px;
    const float dy = (aimY + offsetY) - py;
    const float distance = std::sqrt(dy * dy + dx * dx);

    r0 = (distance - r0) * motion.strictness + r0;

    // On the aim point itself there is no direction to follow: the heading
    // keeps its value instead of turning NaN.
    const float inverse = 1.0f / distance;
    const float ux = dx * inverse;
    const float uy = dy * inverse;
    if (isFinite(ux) && isFinite(uy))
    {
        hx = (ux - hx) * motion.strictness + hx;
        hy = (uy - hy) * motion.strictness + hy;
    }

    const float k = s * 0.1f + motion.speed;
    const float oldX = px;
    const float oldY = py;
    px += r0 * hx * motion.wobble * k;
    py += r0 * hy * motion.wobble * k;

    const float my = oldY - py;
    const float mx = oldX - px;
    field(moved)[i] = std::sqrt(my * my + mx * mx);

    // Motion values are whatever the host sent: one that is NaN or huge
    // breaks the particle. It starts afresh at once, and its slots show the
    // fresh state so that no NaN or infinity reaches the vertex data.
    if (!isFinite(px) || !isFinite(py) || !isFinite(hx) || !isFinite(hy) || !isFinite(r0) || !isFinite(field(moved)[i]))
    {
        respawn(i);
        writeSlots(i);
        return;
    }

    writeSlots(i);

    // The slots keep this step's values; the fresh state shows next step.
    if (std::fabs(px) > 3.0f || std::fabs(py) > 3.0f)
        respawn(i);
}

#if defined(__SSE2__)
void ParticleSwarm::stepFour(std::size_t i, const float* aimX, const float* aimY, const MotionValues& motion)
{
    using particlemath::detail::absolute;
    using particlemath::detail::select;
    const auto load = [&](Field f) { return _mm_loadu_ps(field(f) + i); };
    const auto store = [&](Field f, __m128 v) { _mm_storeu_ps(field(f) + i, v); };
    const __m128 infinity = _mm_set1_ps(INFINITY);
    const auto finite = [&](__m128 v) { return _mm_cmplt_ps(absolute(v), infinity); };
    const __m128 strictness = _mm_set1_ps(motion.strictness);

    const __m128 s = load(spin);
    const __m128 angle = _mm_add_ps(_mm_sub_ps(s, _mm_set1_ps(0.5f)), load(orbitAngle));
    store(orbitAngle, angle);
    const __m128 r0 = load(reach);
    const __m128 r = _mm_mul_ps(r0, _mm_set1_ps(motion.flyover));
    __m128 sine, cosine;
    particlemath::sinCos(angle, sine, cosine);
    const __m128 offsetX = _mm_mul_ps(cosine, r);
    const __m128 offsetY = _mm_mul_ps(sine, r);
    store(aimOffsetX, offsetX);
    store(aimOffsetY, offsetY);

    const __m128 px = load(positionX);
    const __m128 py = load(positionY);
    const __m128 dx = _mm_sub_ps(_mm_add_ps(_mm_loadu_ps(aimX), offsetX), px);
    const __m128 dy = _mm_sub_ps(_mm_add_ps(_mm_loadu_ps(aimY), offsetY), py);
    const __m128 distance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dy, dy), _mm_mul_ps(dx, dx)));
    const __m128 r1 = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(distance, r0), strictness), r0);

    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), distance);
    const __m128 ux = _mm_mul_ps(dx, inverse);
    const __m128 uy = _mm_mul_ps(dy, inverse);
    const __m128 steer = _mm_and_ps(finite(ux), finite(uy));
    const __m128 hx0 = load(headingX);
    const __m128 hy0 = load(headingY);
    const __m128 hx = select(steer, _mm_add_ps(_mm_mul_ps(_mm_sub_ps(ux, hx0), strictness), hx0), hx0);
    const __m128 hy = select(steer, _mm_add_ps(_mm_mul_ps(_mm_sub_ps(uy, hy0), strictness), hy0), hy0);

    const __m128 k = _mm_add_ps(_mm_mul_ps(s, _mm_set1_ps(0.1f)), _mm_set1_ps(motion.speed));
    const __m128 wobble = _mm_set1_ps(motion.wobble);
    const __m128 nx = _mm_add_ps(px, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(r1, hx), wobble), k));
    const __m128 ny = _mm_add_ps(py, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(r1, hy), wobble), k));
    const __m128 my = _mm_sub_ps(py, ny);
    const __m128 mx = _mm_sub_ps(px, nx);
    const __m128 travelled = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(my, my), _mm_mul_ps(mx, mx)));

    store(reach, r1);
    store(headingX, hx);
    store(headingY, hy);
    store(positionX, nx);
    store(positionY, ny);
    store(moved, travelled);

    // The slots: positions to clip space, z left alone; the attributes
    // transposed from four field vectors into four per-particle records.
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 two = _mm_set1_ps(2.0f);
    alignas(16) float vx[4], vy[4];
    _mm_store_ps(vx, _mm_mul_ps(_mm_sub_ps(nx, half), two));
    _mm_store_ps(vy, _mm_mul_ps(_mm_sub_ps(ny, half), two));
    for (std::size_t lane = 0; lane < 4; ++lane)
    {
        particleVertices[i + lane][0] = vx[lane];
        particleVertices[i + lane][1] = vy[lane];
    }
    __m128 a0 = particlemath::headingAngle(hx, hy);
    __m128 a1 = r1;
    __m128 a2 = travelled;
    __m128 a3 = load(variation);
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    float* attributes = particleAttributes[i].data();
    _mm_storeu_ps(attributes, a0);
    _mm_storeu_ps(attributes + 4, a1);
    _mm_storeu_ps(attributes + 8, a2);
    _mm_storeu_ps(attributes + 12, a3);

    // Broken particles and those beyond 3 respawn, in particle order, so
    // they draw from the generator exactly as one at a time would.
    const __m128 whole = _mm_and_ps(_mm_and_ps(_mm_and_ps(finite(nx), finite(ny)), _mm_and_ps(finite(hx), finite(hy))),
                                    _mm_and_ps(finite(r1), finite(travelled)));
    const __m128 three = _mm_set1_ps(3.0f);
    const __m128 away = _mm_or_ps(_mm_cmpgt_ps(absolute(nx), three), _mm_cmpgt_ps(absolute(ny), three));
    const int broken = _mm_movemask_ps(whole) ^ 0xF;
    const int respawning = broken | _mm_movemask_ps(away);
    if (respawning == 0)
        return;
    for (std::size_t lane = 0; lane < 4; ++lane)
    {
        if ((respawning >> lane & 1) == 0)
            continue;
        respawn(i + lane);
        if ((broken >> lane & 1) != 0)
            writeSlots(i + lane);
    }
}
#endif

void ParticleSwarm::writeSlots(std::size_t i)
{
    auto& vertex = particleVertices[i];
    vertex[0] = (field(positionX)[i] - 0.5f) * 2.0f;
    vertex[1] = (field(positionY)[i] - 0.5f) * 2.0f;
    particleAttributes[i] = {particlemath::headingAngle(field(headingX)[i], field(headingY)[i]), field(reach)[i],
                             field(moved)[i], field(variation)[i]};
}

void ParticleSwarm::respawn(std::size_t i)
{
    field(headingX)[i] = 0.0f;
    field(headingY)[i] = 0.0f;
    field(reach)[i] = 0.0f;
    field(moved)[i] = 0.0f;
    field(positionX)[i] = generator.nextFloat();
    field(positionY)[i] = generator.nextFloat();
    const float s = generator.nextFloat();
    field(spin)[i] = s;
    field(variation)[i] = generator.nextFloat();
    field(orbitAngle)[i] = s * 9999.9f;
    field(phase)[i] = particlemath::fractionalPart(field(orbitAngle)[i] * 99.993126f);
    field(phaseRate)[i] = phaseRateFor(s);
}
