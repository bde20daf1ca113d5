// Progress on standard error: a bar redrawn in place on a terminal, a plain
// line every tenth of the render otherwise (logs, pipes, tests). The
// pre-roll before the first written frame shows its own.
#pragma once

#include <cstdio>
#include <string>

class ProgressReporter
{
public:
    // what: the frames' name in the lines, "frame" or "pre-roll frame".
    ProgressReporter(int totalFrames, bool show, std::string what = "frame");
    void frameDone(int framesDone, double milliseconds);
    void finish();

private:
    std::FILE* stream = stderr;
    int total = 0;
    std::string name;
    bool enabled = true;
    bool terminal = false;
    int lastReported = -1;
};
