#version 150 core
// Bound before linking (GLSL 1.50 has no input locations): position to
// attribute 0, motion to 1, as the particle buffers feed them.
in vec3 position;
// heading angle, reach, moved, variation
in vec4 motion;
out vec4 vMotion;
void main()
{
    vMotion = motion;
    gl_Position = vec4(position, 1.0);
}
