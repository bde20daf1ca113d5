// Inputs as real hosts hand them: textures of other sizes than the
// viewport, every frame another; a picture padded into a larger texture
// (the padding must not show); and broken ones (InputHabits): null records
// and lists, too few, zero sizes, texture 0, a deleted name. Nothing may
// crash or raise a GL error, and the instance draws as before afterwards.
// A source takes no input, so the row does not apply to it.
#pragma once

#include "CheckRow.h"

class InputsRow : public CheckRow
{
public:
    std::string name() const override { return "inputs"; }
    std::string what() const override;
    void run(CheckedModule& module, RowJournal& journal) const override;
};
