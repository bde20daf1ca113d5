// Progress on standard error: a bar redrawn in place on a terminal, a plain
// line every tenth of the render otherwise (logs, pipes, tests).
#pragma once

#include <cstdio>

class ProgressReporter
{
public:
    ProgressReporter(int totalFrames, bool show);
    void frameDone(int framesDone, double milliseconds);
    void finish();

private:
    std::FILE* stream = stderr;
    int total = 0;
    bool enabled = true;
    bool terminal = false;
    int lastReported = -1;
};
