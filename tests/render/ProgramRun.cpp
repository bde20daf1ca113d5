/*
 * Starts a program with fork and execve, sends its standard output and error to files named after
 * the tag, and keeps its pid. wait, running and stop all end in collect. collect records the exit
 * code, clears the pid and reads both files, so out and err are filled only once the program has
 * been reaped. Several instances can therefore run at once.
 */
#include "ProgramRun.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace
{
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

ProgramRun::ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& scratchFolder, const std::string& tag, const std::string& workingFolder)
    : command(program), outPath(scratchFolder + "/" + tag + ".stdout"), errPath(scratchFolder + "/" + tag + ".stderr")
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
    {
        argv.push_back(const_cast<char*>(argument.c_str()));
        command += " '" + argument + "'";
    }
    argv.push_back(nullptr);

    // Everything the child needs is made before the fork: between fork and
    // exec a threaded program may only make system calls.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0)
    {
        // The program ends with the test that started it, however the test
        // ends (a crash, the test runner's kill after its timeout).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent ended before the prctl call, no death signal would ever come, so the child
        // gives up. The parent's pid is read before the fork for this check.
        if (getppid() != parent)
            _exit(127);
        // Files rather than pipes: nothing can block however much is written.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // Any failure here, or of execve, exits 127, the code the header gives for a program that
        // could not be run.
        if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
            (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0))
            _exit(127);
        execve(program.c_str(), argv.data(), environ);
        _exit(127);
    }
    // A failed fork leaves pid at -1, so wait returns at once with exitCode still -1.
    if (child > 0)
        pid = child;
}

bool ProgramRun::running()
{
    if (pid <= 0)
        return false;
    int status = 0;
    const pid_t answer = waitpid(pid, &status, WNOHANG);
    if (answer == 0)
        return true;
    // A failing waitpid (answer -1) still collects, leaving exitCode as it was.
    collect(answer == pid, status);
    return false;
}

const ProgramRun& ProgramRun::stop(int signal)
{
    if (pid > 0)
        kill(pid, signal);
    return wait();
}

const ProgramRun& ProgramRun::wait()
{
    if (pid <= 0)
        return *this;
    int status = 0;
    const bool ended = waitpid(pid, &status, 0) == pid;
    collect(ended, status);
    return *this;
}

void ProgramRun::collect(bool ended, int status)
{
    if (ended && WIFEXITED(status))
        exitCode = WEXITSTATUS(status);
    else if (ended && WIFSIGNALED(status))
        exitCode = 128 + WTERMSIG(status);
    pid = -1;
    out = slurp(outPath);
    err = slurp(errPath);
}

std::string ProgramRun::onPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // With no PATH there are no folders to search; empty entries are skipped below.
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
    {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}
