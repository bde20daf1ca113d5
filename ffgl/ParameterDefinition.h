// One parameter as an effect defines it: everything a host is told about it
// and the uniform its value feeds. An effect lists its parameters as a table
// of these, in ID order; the host's records (ParameterTable) and the
// instance's values and uniform writes (EffectBase) are both made from it.
// Plain constants, so that an effect's table can be a constexpr array.
#pragma once

#include "FFGL.h"

#include <cstddef>

// One named choice of an option parameter and the value a host sets for it.
struct OptionElement
{
    const char* name;
    float value;
};

// Who writes a parameter's uniform.
enum class UniformWriter
{
    // The parameter walk, into every program the effect uploads its
    // parameters to (a colour group as red, green and blue).
    parameterWalk,
    // The effect itself, into the program it chooses; the walk leaves it out.
    effect,
};

struct ParameterDefinition
{
    // The whole host name; a host is told its first 16 bytes. Hosts store
    // compositions by it, so it never changes once published.
    const char* name;
    // What a host that knows labels shows instead of the name; "" shows the
    // name.
    const char* label;
    // The section a host files the parameter under; consecutive parameters
    // of one group form one section, so the table's order decides.
    const char* group;
    FFUInt32 type;
    // A host is told a standard parameter's default limited to 0..1; the
    // instance's own value starts unlimited (an option's at 0.0, until the
    // host applies the default it was told).
    float defaultValue;
    // "" feeds no uniform.
    const char* uniform = "";
    UniformWriter writer = UniformWriter::parameterWalk;
    // An option's elements, in element order. A buffer has elementCount
    // elements and no names (elements null).
    const OptionElement* elements = nullptr;
    std::size_t elementCount = 0;
    // The top of the range a host is told (the bottom is 0). A parameter
    // whose meaningful values reach past 1 says so here, so that its default
    // lies inside the range every host checks values against.
    float maximum = 1.0f;
    // What a buffer's elements carry (FF_USAGE_FFT: the host's spectrum).
    FFUInt32 usage = FF_USAGE_STANDARD;
};
