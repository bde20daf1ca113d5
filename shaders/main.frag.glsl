#version 330 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D picture;
uniform vec2 maxst;
uniform vec2 zoom;
uniform float use;
uniform float type;
uniform float threshold;
uniform float alpha;

float channel(vec4 c)
{
    int k = int(floor(type * 10.0));
    if (k == 1) return c.r;
    if (k == 2) return c.g;
    if (k == 3) return c.b;
    if (k == 4) return (c.r + c.g + c.b) / 3.0;
    if (k == 7) return c.a;
    return dot(c.rgb, vec3(0.299, 0.587, 0.114));
}

void main()
{
    if (use > 0.5)
    {
        vec4 c = texture(picture, uv * maxst);
        fragColor = vec4(c.rgb * alpha, 1.0);
    }
    else
    {
        vec4 c = texture(picture, uv * zoom * maxst);
        fragColor = vec4(channel(c) > threshold ? 1.0 : 0.0, 0.0, 0.0, 1.0);
    }
}
