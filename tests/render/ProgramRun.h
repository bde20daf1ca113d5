// Runs a program as a subprocess (no shell) and keeps its exit code and
// both output streams, for end-to-end tests of a command-line tool. Several
// runs may be started before any is waited for.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ProgramRun
{
public:
    // Starts program with arguments; its output goes to files named after
    // tag in scratchFolder. It runs in workingFolder ("": this process's).
    ProgramRun(const std::string& program, const std::vector<std::string>& arguments, const std::string& scratchFolder,
               const std::string& tag = "run", const std::string& workingFolder = "");
    // Waits for the program and reads its output; exitCode is -1 when it
    // could not be started and 128 + signal when a signal ended it.
    const ProgramRun& wait();
    // Asks the program to end with signal (SIGTERM, or SIGINT for a program
    // that quits cleanly on it), and ends it (SIGKILL) if it has not within
    // seconds; then as wait().
    const ProgramRun& stop(int signal, int seconds);
    // The full path of an executable named name in a folder of the PATH,
    // empty when there is none: a run starts its program by path, not
    // through a shell's search.
    static std::string onPath(const std::string& name);

    int exitCode = -1;
    std::string out;
    std::string err;
    // The command line, for failure messages.
    std::string command;

private:
    pid_t pid = -1;
    std::string outPath;
    std::string errPath;
};
