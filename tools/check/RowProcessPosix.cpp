/*
 * Runs a row on POSIX by forking. The child moves into its own process group, sends its output to
 * the log and exits with the body's answer. Meanwhile the parent polls every 5 ms until the child
 * ends or the time limit passes. The wait status decides the ending: a signal makes it crashed,
 * and a normal exit gives its code. selfArguments is unused here.
 */
#include "RowProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
std::string signalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV, a bad memory access";
    case SIGBUS:
        return "SIGBUS, a bad memory access";
    case SIGABRT:
        return "SIGABRT, aborted";
    case SIGFPE:
        return "SIGFPE, an arithmetic fault";
    case SIGILL:
        return "SIGILL, an illegal instruction";
    case SIGTRAP:
        return "SIGTRAP";
    case SIGKILL:
        return "SIGKILL";
    default:
        return "signal " + std::to_string(signal);
    }
}
} // namespace

RowProcess::Ending RowProcess::run(const std::function<int()>& body, const std::vector<std::string>&,
                                   const std::string& logPath, double timeLimitSeconds)
{
    Ending ending;
    // Flushing before the fork keeps buffered output from being written once by each process.
    std::fflush(nullptr);
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
    {
        ending.cause = std::string("fork failed: ") + std::strerror(errno);
        return ending;
    }
    if (child == 0)
    {
        // A group of its own, so that whatever it starts is killed with it.
        setpgid(0, 0);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0)
        {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            close(log);
        }
        // 70: an exception left the row (RowResult::exceptionExitCode); its
        // text goes to the row's log.
        int code = 70;
        try
        {
            code = body();
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "skeinfly-check: an exception left the row: %s\n", e.what());
        }
        catch (...)
        {
            std::fprintf(stderr, "skeinfly-check: an exception of an unknown type left the row\n");
        }
        std::fflush(nullptr);
        // No exit handlers: the module's and the drivers' static teardown
        // belong to no row.
        _exit(code);
    }
    // The parent sets the group too, so the group exists before either side goes on, whichever of
    // the two runs first.
    setpgid(child, child);

    const auto elapsed = [&]
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(); };
    int status = 0;
    for (;;)
    {
        // With WNOHANG the wait returns at once, with 0 while the child still runs, so the loop
        // can check the clock between tries.
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
        {
            ending.cause = std::string("waitpid failed: ") + std::strerror(errno);
            return ending;
        }
        if (elapsed() > timeLimitSeconds)
        {
            // The group is killed first, to take with it any processes the row started. The child
            // is killed by its own id as well, and the blocking wait then reaps it.
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ending.kind = Ending::Kind::hung;
            ending.seconds = elapsed();
            return ending;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Whatever the row started outside its own process ends with it.
    kill(-child, SIGKILL);
    ending.seconds = elapsed();
    // A child that left through _exit(70) after catching an exception counts as exited here;
    // RowResult tells that case apart by its code.
    if (WIFSIGNALED(status))
    {
        ending.kind = Ending::Kind::crashed;
        ending.cause = signalName(WTERMSIG(status));
    }
    else
    {
        ending.kind = Ending::Kind::exited;
        ending.exitCode = WEXITSTATUS(status);
    }
    return ending;
}

void RowProcess::enterRow() {}
