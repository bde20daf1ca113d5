#version 150 core
// Each particle becomes one triangle strip along its heading, in units of its
// head radius r (x along the heading, y across): a capsule head stretched back
// by its speed, a tapering trail behind it, and around both a margin for the
// soft edge and the glow.
//
// The strip follows that shape instead of bounding it: shading is most of a
// particle's cost on a software rasteriser, and most of a bounding box lies
// where the fragment stage's result stays below one level of 8-bit output.
// The strip is a ladder, pairs (x, -h), (x, +h) at two to four stations of
// falling x, around octagons that circumscribe the head front, the trail
// start and the trail end (grown by the margin where the result still
// reaches one level), cut to the box the particle used to be drawn in so
// that nothing shows that did not show before. Inside the strip, local is
// the same affine function of the screen position as before, so every pixel
// drawn shades as it did.
//
// Fewer triangles can cost less than a closer fit: a triangle shades whole
// blocks of pixels along its edges, and an edge inside the strip has its
// blocks shaded twice. So each particle takes the cheapest of a few strips
// (a rectangle, with cut corners or a tapering back) under that cost, with
// its pixel size known from the viewport.
layout(points) in;
layout(triangle_strip, max_vertices = 12) out;
in vec4 vMotion[];
in float vPlace[];
out vec2 local;
flat out vec4 shape; // stretch, trail length, trail width, edge softness
flat out vec4 look;  // trail strength, glow amount, glow radius, opacity
flat out vec3 headTint;
flat out vec3 tailTint;
uniform float speedfactor, totalFade, taleSize, tale, a, b, scale;
uniform float c1r, c1g, c1b, c2r, c2g, c2b, c3r, c3g, c3b;
// The music: "Audio amount", the spectrum's levels (0..1, lowest band first)
// and the beat's pulse (0..1). At 0 each leaves the particle as it was.
uniform float audioAmount, pulse;
uniform float spectrum[64];
// The viewport in pixels. Without it the pixel size is unknown, and so is
// the fragment stage's anti-aliasing width: the particle gets the whole box.
uniform vec2 resolution;

// An octagon circumscribing a circle of radius R has its upper vertices at
// (+-R, tan(22.5 degrees) R) and (+-tan(22.5 degrees) R, R).
const float octagon = 0.41421356;
// Shading runs on blocks of pixels (4 x 4 on llvmpipe, 2 x 2 on most GPUs):
// a triangle shades every block its edges touch, so each edge shared inside
// the strip costs about this many fragments per pixel of its length, and
// each further pair of triangles some more.
const float sharedEdgeCost = 3.0;
const float trianglePairCost = 16.0;

vec2 centre, along, across;
vec4 shapeOut, lookOut;
vec3 headOut, tailOut;
float side, back, front;
// The side each station starts on (+1: -h first), and the cut's progress.
float flip;
bool started;
int crossings;

// The colours may leave 0..1 (saturation and brightness above 1).
vec3 palette(float v)
{
    vec3 p = clamp(vec3(c1r, c1g, c1b), 0.0, 1.0);
    vec3 q = clamp(vec3(c2r, c2g, c2b), 0.0, 1.0);
    vec3 s = clamp(vec3(c3r, c3g, c3b), 0.0, 1.0);
    return v < 0.5 ? mix(p, q, v * 2.0) : mix(q, s, v * 2.0 - 1.0);
}

// The level of the band at a place along a path. The bands spread over the
// path by octaves (band 0 at its start, band 63 at its end, each octave an
// equal share), as the ear hears them: music's busy low and middle bands
// then take most of the outline instead of its first tenth.
float heardAt(float place)
{
    float band = exp2(6.0 * clamp(place, 0.0, 1.0)) - 1.0;
    int low = clamp(int(band), 0, 63);
    return mix(spectrum[low], spectrum[min(low + 1, 63)], clamp(band - float(low), 0.0, 1.0));
}

// Outputs are undefined after EmitVertex: every vertex writes all of them.
void corner(vec2 at)
{
    local = at;
    shape = shapeOut;
    look = lookOut;
    headTint = headOut;
    tailTint = tailOut;
    gl_Position = vec4(centre + along * at.x + across * at.y, 0.0, 1.0);
    EmitVertex();
}

void station(float x, float h)
{
    corner(vec2(x, -flip * h));
    corner(vec2(x, flip * h));
}

// The height at x on the segment from p to q (p.x >= x >= q.x).
float between(vec2 p, vec2 q, float x)
{
    return p.x > q.x ? mix(q.y, p.y, (x - q.x) / (p.x - q.x)) : max(p.y, q.y);
}

// One piece of the ladder, from station p to station q (p.x >= q.x), cut to
// the box: x in [-back, front], heights at most side, with a station where
// the height crosses side (a rising-then-falling outline crosses it at most
// twice, so no strip exceeds six stations).
void segment(vec2 p, vec2 q)
{
    float x0 = min(p.x, front), x1 = max(q.x, -back);
    if (x0 < x1)
        return;
    float h0 = between(p, q, x0), h1 = between(p, q, x1);
    if (!started)
    {
        station(x0, min(h0, side));
        started = true;
    }
    if ((h0 - side) * (h1 - side) < 0.0 && crossings < 2)
    {
        station(x0 + (x1 - x0) * (side - h0) / (h1 - h0), side);
        ++crossings;
    }
    if (x1 < x0)
        station(x1, min(h1, side));
}

// The length in pixels of a vector in local units.
float pixels(vec2 v, vec2 halfSize)
{
    return length(halfSize * (along * v.x + across * v.y));
}

void main()
{
    vec4 m = vMotion[0];
    vec2 p = gl_in[0].gl_Position.xy;
    float fade = clamp(totalFade, 0.0, 1.0) * (1.0 - 0.35 * smoothstep(0.1, 0.6, m.y));
    // The sound: a particle shows its band's level, dimmer and smaller where
    // its band is quiet, so that the outlines become a spectrum.
    float sound = clamp(audioAmount, 0.0, 1.0);
    float heard = 1.0;
    if (sound > 0.0)
    {
        heard = mix(1.0, heardAt(vPlace[0]), sound);
        fade *= heard;
    }
    if (any(isnan(m)) || any(isinf(m)) || any(isnan(p)) || any(isinf(p)) || !(fade > 0.0))
        return;
    float v = clamp(m.w, 0.0, 1.0);
    // A few pixels at 720 lines for Scale 0.35, varied per particle.
    float r = 0.015 * clamp(scale, 0.0, 4.0) * (0.75 + 0.5 * fract(v * 13.7));
    if (sound > 0.0)
        r *= 0.5 + 0.5 * heard;
    // The beat: the whole swarm swells and whitens as each beat begins.
    float beat = clamp(pulse, 0.0, 1.0);
    if (beat > 0.0)
        r *= 1.0 + 0.8 * beat;
    if (!(r > 0.0))
        return;
    float stretch = min(max(m.z, 0.0) * 100.0 * max(speedfactor, 0.0) / r, 24.0);
    float trail = clamp(tale, 0.0, 1.0) * 12.0;
    float width = clamp(taleSize, 0.0, 1.0) * 2.5;
    float soft = clamp(b, 0.0, 1.0) * 10.0;
    float glow = clamp(a, 0.0, 1.0);
    float glowRadius = 1.5 + 6.0 * glow;
    // The box the particle used to be drawn in; nothing is drawn outside it.
    float pad = 0.5 + soft + (glow > 0.0 ? 2.0 * glowRadius : 0.0);
    side = max(1.0, width) + pad;
    back = stretch + trail + side;
    front = 1.0 + pad;

    shapeOut = vec4(stretch, trail, width, soft);
    lookOut = vec4(clamp(tale * 1.25, 0.0, 1.0), glow, glowRadius, fade);
    headOut = palette(v);
    tailOut = palette(fract(v + 0.35));
    if (beat > 0.0)
    {
        headOut = mix(headOut, vec3(1.0), 0.5 * beat);
        tailOut = mix(tailOut, vec3(1.0), 0.5 * beat);
    }
    vec2 heading = vec2(cos(m.x), sin(m.x));
    centre = p;
    along = heading * r;
    across = vec2(-along.y, along.x);
    started = false;
    crossings = 0;
    flip = 1.0;

    if (!(resolution.x > 0.0 && resolution.y > 0.0))
    {
        station(front, side);
        station(-back, side);
        EndPrimitive();
        return;
    }

    // The fragment stage softens edges over max(soft, |fwidth(local)|): one
    // pixel step in local units, known here from the pixel size in clip units.
    vec2 pixel = 2.0 / resolution;
    vec2 slant = abs(heading);
    float pixelStep = length(vec2(slant.x * pixel.x + slant.y * pixel.y, slant.y * pixel.x + slant.x * pixel.y)) / r;
    float edge = max(soft, 1.001 * pixelStep);
    // Beyond every edge the glow alone is left, fade * glow * 0.45 *
    // exp(-2 (d / glowRadius)^2) at distance d: under one level (1/255) past
    // the distance solved here, and everywhere when the log is not positive.
    float level = 0.45 * glow * fade * 255.0;
    float glowMargin = level > 1.0 ? 1.001 * glowRadius * sqrt(0.5 * log(level)) : 0.0;
    // A margin wider than the box covers it anyway.
    float margin = min(max(edge, glowMargin), front + back);

    // Without glow the trail ends where its strength, tale * 1.25 * fade *
    // (1 - s)^1.5, falls below one level; its half-width there is
    // width * (1 - s).
    float tailEnd = stretch + trail;
    float endRadius = margin;
    if (glow == 0.0)
    {
        float strength = lookOut.x * fade * 255.0;
        float kept = strength > 1.0 ? 1.0 - pow(strength, -2.0 / 3.0) : 0.0;
        tailEnd = stretch + trail * kept;
        endRadius = margin + width * (1.0 - kept);
    }

    // What the margin must hold: octagons of radius R around the head front
    // (0, 0) and the trail start (-stretch, 0), and of radius endRadius
    // around the trail end. The simplest strip holding them is a rectangle
    // from x = R back to xEnd, R to either side.
    float R = max(1.0, width) + margin;
    float xEnd = min(-stretch - R, -tailEnd - endRadius);
    vec2 head0 = vec2(R, R), head1 = head0, tail0 = vec2(xEnd, R), tail1 = tail0;

    // Each of the other strips adds a station and a pair of triangles to cut
    // area off the rectangle; it is taken where the area saved outweighs the
    // blocks that the further shared edges shade twice.
    vec2 halfSize = 0.5 * resolution;
    float area = r * r * halfSize.x * halfSize.y;
    float rung = pixels(vec2(0.0, 2.0 * R), halfSize);
    float cornerEdges = sharedEdgeCost * (rung + pixels(vec2((1.0 - octagon) * R, (1.0 + octagon) * R), halfSize));
    float cornerArea = (1.0 - octagon) * (1.0 - octagon) * R * R * area;
    // The head front with its corners cut: the front octagon itself.
    if (cornerArea > cornerEdges + trianglePairCost)
    {
        head0 = vec2(R, octagon * R);
        head1 = vec2(octagon * R, R);
    }
    // The back, either with its corners cut (an octagon of radius R as far
    // back as it still holds both trail octagons) or tapering from the top
    // of the trail start along the steepest line that keeps the trail end's
    // octagon under it.
    float centreBack = min(-stretch, -tailEnd + R - endRadius);
    vec2 top = vec2(-stretch - octagon * R, R);
    vec2 end0 = vec2(-tailEnd - octagon * endRadius, endRadius);
    vec2 end1 = vec2(-tailEnd - endRadius, octagon * endRadius);
    // The trail start's own octagon falls by 1 per unit behind its top; the
    // trail end's vertices matter where they lie behind the top.
    float fall = 1.0;
    if (end0.x < top.x)
        fall = min(fall, (R - end0.y) / (top.x - end0.x));
    if (end1.x < top.x)
        fall = min(fall, (R - end1.y) / (top.x - end1.x));
    // The taper cuts a triangle off either side of the rectangle's back.
    float taperArea = (top.x - xEnd) * fall * (top.x - xEnd) * area;
    float taperCost = sharedEdgeCost * rung + trianglePairCost - taperArea;
    float cornersCost = cornerEdges + trianglePairCost - cornerArea;
    if (taperCost < min(cornersCost, 0.0))
    {
        tail0 = top;
        tail1 = vec2(xEnd, R - fall * (top.x - xEnd));
    }
    else if (cornersCost < 0.0)
    {
        tail0 = vec2(centreBack - octagon * R, R);
        tail1 = vec2(centreBack - R, octagon * R);
    }

    // Each step of the ladder is split along a diagonal from one side to the
    // other; of the two ways round, take the one whose diagonals lie nearer
    // the pixel axes: a slanting edge crosses more blocks per pixel of length.
    vec2 down = halfSize * (along * (xEnd - R) - across * 2.0 * R);
    vec2 up = halfSize * (along * (xEnd - R) + across * 2.0 * R);
    flip = abs(down.x) + abs(down.y) <= abs(up.x) + abs(up.y) ? 1.0 : -1.0;
    segment(head0, head1);
    segment(head1, tail0);
    segment(tail0, tail1);
    EndPrimitive();
}
