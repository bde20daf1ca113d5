#version 330 core
// Each particle becomes one quad along its heading, in units of its head
// radius r: a capsule head stretched back by its speed, a tapering trail
// behind it, room for the soft edge and the glow.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
in vec4 vMotion[];
out vec2 local;
flat out vec4 shape; // stretch, trail length, trail width, edge softness
flat out vec4 look;  // trail strength, glow amount, glow radius, opacity
flat out vec3 headTint;
flat out vec3 tailTint;
uniform float speedfactor, totalFade, taleSize, tale, a, b, scale;
uniform float c1r, c1g, c1b, c2r, c2g, c2b, c3r, c3g, c3b;

// The colours may leave 0..1 (saturation and brightness above 1).
vec3 palette(float v)
{
    vec3 p = clamp(vec3(c1r, c1g, c1b), 0.0, 1.0);
    vec3 q = clamp(vec3(c2r, c2g, c2b), 0.0, 1.0);
    vec3 s = clamp(vec3(c3r, c3g, c3b), 0.0, 1.0);
    return v < 0.5 ? mix(p, q, v * 2.0) : mix(q, s, v * 2.0 - 1.0);
}

void main()
{
    vec4 m = vMotion[0];
    vec2 p = gl_in[0].gl_Position.xy;
    float fade = clamp(totalFade, 0.0, 1.0) * (1.0 - 0.35 * smoothstep(0.1, 0.6, m.y));
    if (any(isnan(m)) || any(isinf(m)) || any(isnan(p)) || any(isinf(p)) || !(fade > 0.0))
        return;
    float v = clamp(m.w, 0.0, 1.0);
    // A few pixels at 720 lines for Scale 0.35, varied per particle.
    float r = 0.015 * clamp(scale, 0.0, 4.0) * (0.75 + 0.5 * fract(v * 13.7));
    if (!(r > 0.0))
        return;
    float stretch = min(max(m.z, 0.0) * 100.0 * max(speedfactor, 0.0) / r, 24.0);
    float trail = clamp(tale, 0.0, 1.0) * 12.0;
    float width = clamp(taleSize, 0.0, 1.0) * 2.5;
    float soft = clamp(b, 0.0, 1.0) * 10.0;
    float glow = clamp(a, 0.0, 1.0);
    float glowRadius = 1.5 + 6.0 * glow;
    float pad = 0.5 + soft + (glow > 0.0 ? 2.0 * glowRadius : 0.0);
    float side = max(1.0, width) + pad;
    float back = stretch + trail + side;

    shape = vec4(stretch, trail, width, soft);
    look = vec4(clamp(tale * 1.25, 0.0, 1.0), glow, glowRadius, fade);
    headTint = palette(v);
    tailTint = palette(fract(v + 0.35));
    vec2 along = vec2(cos(m.x), sin(m.x)) * r;
    vec2 across = vec2(-along.y, along.x);
    for (int i = 0; i < 4; ++i)
    {
        local = vec2((i & 1) == 0 ? -back : 1.0 + pad, (i & 2) == 0 ? -side : side);
        gl_Position = vec4(p + along * local.x + across * local.y, 0.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
