// Frames as a host sends them, each call judged by the whole state before
// and after it (FFGL's default state handed back, the host's own state as
// the host left it), the GL errors it raises and what it draws: into the
// host's framebuffer (a frame that leaves it untouched fails) and within
// the host's viewport (drawing outside it, or black over inputs that are
// not black, is a warning, since an effect may mean it).
#pragma once

#include "CheckRow.h"

class FramesRow : public CheckRow
{
public:
    std::string name() const override { return "frames"; }
    std::string what() const override;
    void run(CheckedModule& module, RowJournal& journal) const override;
};
