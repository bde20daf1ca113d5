// Runs a program as a subprocess with its standard error on a pipe that the
// test reads line by line, so that a test can act at a known point of the
// run (the first frame written) instead of after a guessed delay. Standard
// output goes to a file, so that nothing blocks however much is written.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class PipedRun
{
public:
    // environment: extra "NAME=VALUE" entries over this process's own.
    PipedRun(const std::string& program, const std::vector<std::string>& arguments, const std::string& scratchFolder,
             const std::vector<std::string>& environment = {});
    ~PipedRun();
    PipedRun(const PipedRun&) = delete;
    PipedRun& operator=(const PipedRun&) = delete;

    bool started() const { return pid > 0; }
    // Reads standard error until a line that holds part; false when the
    // program closed it (it ended) first.
    bool waitForLine(const std::string& part);
    void signal(int number) const;
    // Reads the rest of standard error and waits for the program: its exit
    // code, 128 + signal when a signal ended it.
    int wait();

    // Standard error read so far, and standard output once waited for.
    std::string err;
    std::string out;
    std::string command;

private:
    bool readMore();

    pid_t pid = -1;
    int errPipe = -1;
    std::string outPath;
    std::size_t scanned = 0;
};
