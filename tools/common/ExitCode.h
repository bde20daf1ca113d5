// The renderer's exit codes, one per kind of failure, so that scripts can
// tell a typing mistake from a broken module.
#pragma once

namespace ExitCode
{
constexpr int ok = 0;
constexpr int usage = 2;    // command line: option, value, parameter or element name, output name
constexpr int input = 3;    // the input (picture, video, camera or sound) cannot be read
constexpr int output = 4;   // an output cannot be written
constexpr int module = 5;   // module: not loadable, no plugMain, wrong API or type, refuses to start
constexpr int graphics = 6; // no OpenGL context, or a frame failed
} // namespace ExitCode
