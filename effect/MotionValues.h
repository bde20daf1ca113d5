// The four motion values, shared by every instance in the process: each
// frame writes them from its own parameters before its particles move.
#pragma once

struct MotionValues
{
    float speed = 1.0f;
    float strictness = 1.0f;
    float wobble = 1.0f;
    float flyover = 1.0f;

    static MotionValues& shared();
};
