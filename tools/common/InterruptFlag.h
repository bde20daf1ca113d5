// Ctrl+C and SIGTERM as a request to stop: the handler only notes the
// signal, and a program's frame loop asks after each frame, so that it can
// close its videos properly (an MP4 without its index does not play). The
// handler is good for one signal: a second Ctrl+C ends the program at once,
// as a user who has lost patience expects.
#pragma once

#include <string>

class InterruptFlag
{
public:
    // Installs the handler for SIGINT and SIGTERM.
    static void install();
    static bool raised();
    // The signal that was received (0 for none).
    static int signal();
    // "SIGINT" or "SIGTERM" for messages.
    static std::string signalName();
};
