// Parameters set and read from a thread with no GL context between frames,
// as a host's user interface does: they read back as set. Then two layers
// rendered at once on two threads, each with a context of its own, as hosts
// that render layers in parallel do: two instances with
// different values and different inputs, made after a global deinitialise
// so that both race to set up whatever the module shares, their values set
// every frame and their frames drawn together. No crash, no GL error, every
// frame drawn; and where the plug-in draws alike from run to run, each
// layer's picture must be the one it draws alone.
#pragma once

#include "CheckRow.h"

class ThreadsRow : public CheckRow
{
public:
    std::string name() const override { return "threads"; }
    std::string what() const override;
    void run(CheckedModule& module, RowJournal& journal) const override;
};
