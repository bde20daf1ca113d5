// The host's beat as one instance follows it: the bar position of code 38,
// frame by frame, turned into the bars, beats and half beats that began
// since the previous frame, and a pulse that falls over each beat. A bar is
// taken as four beats, as hosts assume. Many hosts never send the beat; then,
// and once a host has stopped sending it, nothing begins and the pulse is 0:
// the swarm runs free.
#pragma once

#include <cstdint>

class BeatFollower
{
public:
    static constexpr int beatsPerBar = 4;
    // Frames without a message after which the host counts as silent: hosts
    // that send the beat send it every frame, so a second's worth means the
    // beat has stopped, not that a message was late.
    static constexpr int framesToSilence = 60;

    // One message. One whose tempo is not a finite number above 0, or whose
    // phase is not finite, is ignored; a phase outside [0, 1) counts by its
    // fractional part. Only the phase is counted, so a change of tempo
    // mid-bar moves nothing by itself.
    void hear(float bpm, float barPhase);
    // The next frame: what began since the previous one is what the messages
    // heard in between passed. Going back (a host that corrects its phase
    // by a little) begins nothing, nor does going forward again to where the
    // follower had already been.
    void nextFrame();

    // Whether a new unit of a bar divided into unitsPerBar (1: the bar, 4:
    // a beat, 8: a half beat) began between the previous frame and this one.
    bool began(int unitsPerBar) const;
    // 1 as a beat begins, falling to 0 as it ends, where the latest message
    // placed it; 0 while silent.
    float pulse() const;
    bool following() const { return active; }

private:
    bool active = false;
    bool heardSinceFrame = false;
    int quietFrames = 0;
    // Bars counted at each wrap of the phase, and the phase of the latest
    // message: their sum is the position in bars since following began.
    std::int64_t bars = 0;
    double phase = 0.0;
    // The furthest position any frame reached, and the last frame's step.
    double reached = 0.0;
    double stepFrom = 0.0;
    double stepTo = 0.0;
};
