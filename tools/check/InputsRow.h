// Inputs as real hosts hand them: textures of other sizes than the
// viewport, every frame another; a picture padded into a larger texture
// (the padding must not show inside the picture; the one row and column of
// bilinear bleed at its edge that sampling with uv * maxUV gives may); a
// host viewport away from the framebuffer's origin. Then, each a case of
// its own, broken ones (InputHabits): null records and lists, too few,
// zero sizes, texture 0, a deleted name, which break the FFGL contract, so
// that a crash or a GL error with them is a warning, and the instance must
// draw as before afterwards. A source takes no input, so the row does not
// apply to it.
#pragma once

#include "CheckRow.h"

class InputsRow : public CheckRow
{
public:
    std::string name() const override { return "inputs"; }
    std::string what() const override;
    void run(CheckedModule& module, RowJournal& journal) const override;
    std::vector<IsolatedCase> isolatedCases(int inputs) const override;
    void runCase(std::size_t index, CheckedModule& module, RowJournal& journal) const override;
    bool casesShareAProcess() const override { return true; }
};
