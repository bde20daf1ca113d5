#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 attributes;
out vec4 vAttributes;
void main()
{
    vAttributes = attributes;
    gl_Position = vec4(position, 1.0);
}
