#version 150 core
// Content mode: the picture, dimmed by "alpha" so the swarm reads over it.
// Sample mode: red 1 where the channel "type" picks exceeds "threshold"; with
// "edges" on, the channel itself, for the edge detector that follows on the CPU.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D picture;
uniform vec2 maxst;
uniform vec2 zoom;
uniform float use;
uniform float type;
uniform float threshold;
uniform float alpha;
uniform float edges;

float channel(vec4 c)
{
    float hi = max(c.r, max(c.g, c.b));
    float d = hi - min(c.r, min(c.g, c.b));
    // Option values sit at 0.05, 0.15, ... 0.75: each owns a tenth.
    int k = int(floor(clamp(type, 0.0, 0.79) * 10.0));
    if (k == 1) return c.r;
    if (k == 2) return c.g;
    if (k == 3) return c.b;
    if (k == 4) return (c.r + c.g + c.b) / 3.0;
    if (k == 5)
    {
        if (d <= 0.0) return 0.0;
        float h = hi == c.r ? (c.g - c.b) / d : hi == c.g ? 2.0 + (c.b - c.r) / d : 4.0 + (c.r - c.g) / d;
        return fract(h / 6.0);
    }
    if (k == 6) return hi > 0.0 ? d / hi : 0.0;
    if (k == 7) return c.a;
    return dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
}

void main()
{
    if (use > 0.5)
    {
        vec4 c = texture(picture, uv * maxst);
        fragColor = vec4(c.rgb * clamp(alpha, 0.0, 1.0), c.a);
    }
    else if (edges > 0.5)
    {
        // One sample covers several input texels: four filtered taps spread
        // over its footprint average them, so that fine texture does not
        // alias into edges the picture does not have.
        vec2 st = uv * zoom * maxst;
        vec2 dx = dFdx(st) * 0.25;
        vec2 dy = dFdy(st) * 0.25;
        float v = channel(texture(picture, st - dx - dy)) + channel(texture(picture, st + dx - dy)) +
                  channel(texture(picture, st - dx + dy)) + channel(texture(picture, st + dx + dy));
        fragColor = vec4(v * 0.25, 0.0, 0.0, 1.0);
    }
    else
    {
        vec4 c = texture(picture, uv * zoom * maxst);
        fragColor = vec4(channel(c) > threshold ? 1.0 : 0.0, 0.0, 0.0, 1.0);
    }
}
