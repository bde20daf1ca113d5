/*
 * Resets defaults around each effect frame; records and compares state only when checking.
 */
#include "LiveFrameBracket.h"

void LiveFrameBracket::beforeFrame()
{
    GLStateCheck::setDefaults();
    if (checked)
        state.record();
}

void LiveFrameBracket::afterFrame()
{
    if (checked)
        lastChanges = state.changes();
    GLStateCheck::setDefaults();
}
