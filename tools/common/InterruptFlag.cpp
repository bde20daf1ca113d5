#include "InterruptFlag.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t received = 0;

extern "C" void noteSignal(int number)
{
    received = number;
}
} // namespace

void InterruptFlag::install()
{
#if defined(_WIN32)
    // The C library's handler is reset to the default before it runs.
    std::signal(SIGINT, noteSignal);
    std::signal(SIGTERM, noteSignal);
#else
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes in progress go on instead of failing half-done.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

bool InterruptFlag::raised()
{
    return received != 0;
}

int InterruptFlag::signal()
{
    return received;
}

std::string InterruptFlag::signalName()
{
    switch (received)
    {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    default:
        return received == 0 ? "" : "signal " + std::to_string(received);
    }
}
