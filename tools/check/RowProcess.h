// Runs one row in a process of its own, so that a module that crashes or
// hangs in it takes only that row down: on Linux a fork of this process
// that runs the row's body; on Windows this program started again with the
// row's arguments. Its standard output and error go to a log file; it has a
// time limit, after which it is killed.
#pragma once

#include <functional>
#include <string>
#include <vector>

class RowProcess
{
public:
    struct Ending
    {
        enum class Kind
        {
            exited,   // ended by itself; exitCode says how
            crashed,  // a signal or an exception ended it; cause names it
            hung,     // still running at the time limit, and killed
            unstarted // the system could not start it; cause says why
        };
        Kind kind = Kind::unstarted;
        int exitCode = -1;
        std::string cause;
        double seconds = 0.0;
    };

    // body: what the process runs, where it is forked (its answer is the
    // exit code); selfArguments: the arguments this program is started with
    // where it cannot fork.
    static Ending run(const std::function<int()>& body, const std::vector<std::string>& selfArguments,
                      const std::string& logPath, double timeLimitSeconds);

    // Set up in a row's process on entry: on Windows a crash ends the
    // process with its exception code instead of showing a dialog or a
    // debugger; nothing to do elsewhere.
    static void enterRow();
};
