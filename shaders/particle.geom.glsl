#version 330 core
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
in vec4 vAttributes[];
out vec2 local;
uniform float scale;
void main()
{
    float s = 0.01 * scale;
    vec4 p = gl_in[0].gl_Position;
    local = vec2(-1.0, -1.0); gl_Position = p + vec4(-s, -s, 0.0, 0.0); EmitVertex();
    local = vec2(1.0, -1.0);  gl_Position = p + vec4(s, -s, 0.0, 0.0);  EmitVertex();
    local = vec2(-1.0, 1.0);  gl_Position = p + vec4(-s, s, 0.0, 0.0);  EmitVertex();
    local = vec2(1.0, 1.0);   gl_Position = p + vec4(s, s, 0.0, 0.0);   EmitVertex();
    EndPrimitive();
}
