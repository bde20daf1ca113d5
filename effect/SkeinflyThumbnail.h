// The picture a host shows for Skeinfly in its browser: two traced shapes
// dimmed as the effect dims its input, and a swarm of particles with their
// trails running along the outlines in the colours of the parameters'
// defaults. Drawn on the CPU at any size, the same every time; no GL, no
// state, so a host may ask on any thread before it makes an instance.
#pragma once

#include "FFGL.h"

class SkeinflyThumbnail
{
public:
    // The size a host is offered.
    static constexpr FFUInt32 width = 160;
    static constexpr FFUInt32 height = 120;

    // Fills width x height words 0xRRGGBBAA (red the most significant byte),
    // rows from the top, opaque.
    static void draw(FFUInt32 width, FFUInt32 height, FFUInt32* words);
};
