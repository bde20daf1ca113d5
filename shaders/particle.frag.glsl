#version 330 core
in vec2 local;
out vec4 fragColor;
uniform float c1r;
uniform float c1g;
uniform float c1b;
void main()
{
    float a = max(0.0, 1.0 - dot(local, local));
    fragColor = vec4(vec3(c1r, c1g, c1b) * a, a);
}
