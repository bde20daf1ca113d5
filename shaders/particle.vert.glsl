#version 150 core
// Bound before linking (GLSL 1.50 has no input locations): position to
// attribute 0, motion to 1, as the particle buffers feed them.
// x, y in clip space; the place along the particle's path
in vec3 position;
// heading angle, reach, moved, variation
in vec4 motion;
out vec4 vMotion;
out float vPlace;
void main()
{
    vMotion = motion;
    vPlace = position.z;
    gl_Position = vec4(position.xy, 0.0, 1.0);
}
