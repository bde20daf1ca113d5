// A resize every frame, as hosts do when a user drags a window or a layer
// changes its output: rounds of sizes from 1 x 1 to 3840 x 2160, code 23
// then a frame into a target of the new size each time. No GL error, every
// frame drawn, and the GL objects alive after the first round do not grow
// with the next ones.
#pragma once

#include "CheckRow.h"

#include <utility>
#include <vector>

class ResizeRow : public CheckRow
{
public:
    std::string name() const override { return "resize"; }
    std::string what() const override;
    void run(CheckedModule& module, RowJournal& journal) const override;

    // The sizes of one round, in order.
    static const std::vector<std::pair<int, int>>& sizes();
};
