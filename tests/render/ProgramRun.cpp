#include "ProgramRun.h"

#include <signal.h>
#include <spawn.h>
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

    // Files rather than pipes: nothing can block however much is written.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t child = -1;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        pid = child;
    posix_spawn_file_actions_destroy(&actions);
}

const ProgramRun& ProgramRun::stop(int signal, int seconds)
{
    if (pid <= 0)
        return *this;
    kill(pid, signal);
    int status = 0;
    pid_t ended = 0;
    for (int k = 0; k < seconds * 10 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++k)
        usleep(100000);
    if (ended == 0)
    {
        kill(pid, SIGKILL);
        ended = waitpid(pid, &status, 0);
    }
    if (ended == pid)
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    pid = -1;
    out = slurp(outPath);
    err = slurp(errPath);
    return *this;
}

const ProgramRun& ProgramRun::wait()
{
    if (pid <= 0)
        return *this;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid)
    {
        if (WIFEXITED(status))
            exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            exitCode = 128 + WTERMSIG(status);
    }
    pid = -1;
    out = slurp(outPath);
    err = slurp(errPath);
    return *this;
}

std::string ProgramRun::onPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
    {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}
