/*
 * Starts a program with posix_spawn, sending its standard output to a file in the scratch folder
 * and its standard error to a pipe the test reads. err grows as readMore reads chunks, and
 * waitForLine looks through it line by line, with scanned marking where the unexamined part
 * begins. wait drains the pipe before reaping the child and reading the output file. The
 * destructor kills a child that was never waited for.
 */
#include "PipedRun.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>

extern char** environ;

PipedRun::PipedRun(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& scratchFolder, const std::vector<std::string>& environment)
    : command(program), outPath(scratchFolder + "/piped.stdout")
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
    {
        argv.push_back(const_cast<char*>(argument.c_str()));
        command += " '" + argument + "'";
    }
    argv.push_back(nullptr);
    std::vector<std::string> names;
    for (const auto& entry : environment)
        names.push_back(entry.substr(0, entry.find('=') + 1));
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
    {
        bool replaced = false;
        for (const auto& name : names)
            replaced = replaced || std::strncmp(*e, name.c_str(), name.size()) == 0;
        if (!replaced)
            env.push_back(*e);
    }
    for (const auto& entry : environment)
        env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps both pipe ends out of the program. dup2 onto descriptor 2 clears the
    // flag on that copy, which the program keeps as its standard error.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t child = -1;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), env.data()) == 0)
        pid = child;
    posix_spawn_file_actions_destroy(&actions);
    // With the write end closed here, the pipe reaches end of file once the program's copy closes,
    // and that is when readMore returns false.
    close(fds[1]);
    errPipe = fds[0];
}

PipedRun::~PipedRun()
{
    if (pid > 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (errPipe >= 0)
        close(errPipe);
}

bool PipedRun::readMore()
{
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(errPipe, buffer, sizeof buffer);
        if (got > 0)
        {
            err.append(buffer, static_cast<std::size_t>(got));
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return false;
    }
}

bool PipedRun::waitForLine(const std::string& part)
{
    if (errPipe < 0)
        return false;
    for (;;)
    {
        // Whole lines only: a line is judged once its end has come.
        for (std::size_t end = err.find('\n', scanned); end != std::string::npos; end = err.find('\n', scanned))
        {
            const bool found = err.substr(scanned, end - scanned).find(part) != std::string::npos;
            // A line without its newline stays past scanned until a later read completes it.
            scanned = end + 1;
            if (found)
                return true;
        }
        if (!readMore())
            return false;
    }
}

void PipedRun::signal(int number) const
{
    if (pid > 0)
        kill(pid, number);
}

int PipedRun::wait()
{
    while (errPipe >= 0 && readMore())
    {
    }
    int code = -1;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    // pid is cleared so the destructor neither kills nor waits again.
    pid = -1;
    std::ifstream in(outPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return code;
}
