/*
 * Reports render progress on standard error, choosing once, when constructed, between a bar
 * redrawn in place and sparse plain lines.
 */
#include "ProgressReporter.h"

#include <unistd.h>

#include <string>
#include <utility>

ProgressReporter::ProgressReporter(int totalFrames, bool show, std::string what)
    : total(totalFrames), name(std::move(what)), enabled(show), terminal(isatty(fileno(stderr)) != 0)
{
}

void ProgressReporter::frameDone(int framesDone, double milliseconds)
{
    // A total of 0 or less would divide by zero below.
    if (!enabled || total <= 0)
        return;
    if (terminal)
    {
        const int width = 30;
        // Example: 45 of 120 frames fills 45*30/120 = 11 of 30 cells.
        const int filled = framesDone * width / total;
        const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                                std::string(static_cast<std::size_t>(width - filled), '.');
        std::fprintf(stream, "\r[%s] %d/%d %ss  %.2f ms", bar.c_str(), framesDone, total, name.c_str(), milliseconds);
        std::fflush(stream);
        return;
    }
    // lastReported starts at -1, so the first call always prints; after that only a new tenth
    // does, 0 to 10.
    const int tenth = framesDone * 10 / total;
    if (tenth == lastReported)
        return;
    lastReported = tenth;
    std::fprintf(stream, "%s %d/%d\n", name.c_str(), framesDone, total);
}

void ProgressReporter::finish()
{
    // Only the terminal bar leaves its line open, so only it needs the closing newline.
    if (enabled && terminal && total > 0)
        std::fprintf(stream, "\n");
    std::fflush(stream);
}
