// A vertex stage for the screen quad: the position as it is, the texture
// coordinate passed on as uv. The framework tests draw their quads with it.
#pragma once

inline const char* const quadVertexText = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texcoord;
out vec2 uv;
void main() { uv = texcoord; gl_Position = vec4(position, 1.0); }
)";
