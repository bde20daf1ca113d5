// Runs a program as a subprocess (no shell) and keeps its exit code and
// both output streams, for end-to-end tests of a command-line tool. Several
// runs may be started before any is waited for. A program still running
// when the test program ends is ended with it.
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
    // could not be started (127 when it could not be run) and 128 + signal
    // when a signal ended it.
    const ProgramRun& wait();
    // Whether the program still runs; once it has ended, as wait().
    bool running();
    // Asks the program to end with signal (SIGTERM, or SIGINT for a program
    // that quits cleanly on it), then as wait(): a program that does not end
    // is the test runner's timeout to catch.
    const ProgramRun& stop(int signal);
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
    // The program's end: its status (when it was collected) and its output.
    void collect(bool ended, int status);

    pid_t pid = -1;
    std::string outPath;
    std::string errPath;
};
