/*
 * Hands out one function-local static MotionValues, built on first call.
 */
#include "MotionValues.h"

MotionValues& MotionValues::shared()
{
    static MotionValues values;
    return values;
}
