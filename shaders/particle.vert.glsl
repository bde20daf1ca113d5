#version 330 core
layout(location = 0) in vec3 position;
// heading angle, reach, moved, variation
layout(location = 1) in vec4 motion;
out vec4 vMotion;
void main()
{
    vMotion = motion;
    gl_Position = vec4(position, 1.0);
}
