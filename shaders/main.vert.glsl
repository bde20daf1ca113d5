#version 150 core
// GLSL 1.50 cannot place vertex inputs itself: the effect binds position to
// attribute 0 and texcoord to 1 (the full-screen quad's layout) before linking.
in vec3 position;
in vec2 texcoord;
out vec2 uv;
void main()
{
    uv = texcoord;
    gl_Position = vec4(position, 1.0);
}
