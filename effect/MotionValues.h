// The four motion values of one instance: each frame forms them from that
// instance's "Speed", "Strictness", "Wobble" and "Flyover" before its
// particles move. 1.0 each until the instance's first frame.
#pragma once

struct MotionValues
{
    float speed = 1.0f;
    float strictness = 1.0f;
    float wobble = 1.0f;
    float flyover = 1.0f;
};
