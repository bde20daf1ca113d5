// What a VJ host's audio analysis hands an effect with one frame: the
// spectrum, which goes element by element (code 37) into every buffer
// parameter of usage FFT, and the tempo with the position in the bar
// (code 38). A host without sound sends neither; one with a tempo but no
// analysis sends the beat alone.
#pragma once

#include <vector>

struct AudioFrame
{
    std::vector<float> spectrum; // bands low to high; empty: none
    bool beat = false;           // bpm and barPhase hold the host's tempo
    float bpm = 0.0f;
    float barPhase = 0.0f; // [0, 1) over a bar of four beats
};
