// What this process writes to standard error while an instance lives, held
// in a temporary file instead of reaching the terminal: a module's log lines
// go there, through C stdio or straight to descriptor 2.
#pragma once

#include <cstdio>
#include <string>

class CapturedStderr
{
public:
    CapturedStderr();
    // Puts standard error back.
    ~CapturedStderr();
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    // Everything written so far.
    std::string text() const;

private:
    std::FILE* file = nullptr;
    int savedDescriptor = -1;
};
