// Frames as a host sends them, each call judged by the whole state before
// and after it (FFGL's default state handed back, the host's own state as
// the host left it), the GL errors it raises and what it draws: into the
// host's framebuffer (a frame that leaves it untouched fails) and within
// the host's viewport, also when it lies away from the framebuffer's
// origin (drawing outside it fails; black over inputs that are not black is
// a warning, since an effect may mean it); GL objects that grow from frame
// to frame fail. An isolated case draws with the fresh memory the module
// allocates filled with zeros and then with a pattern: a picture that
// changes with it names uninitialised memory.
#pragma once

#include "CheckRow.h"

class FramesRow : public CheckRow
{
public:
    std::string name() const override { return "frames"; }
    std::string what() const override;
    void run(CheckedModule& module, RowJournal& journal) const override;
    std::vector<IsolatedCase> isolatedCases(int inputs) const override;
    void runCase(std::size_t index, CheckedModule& module, RowJournal& journal) const override;
};
