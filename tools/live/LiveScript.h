// --script: commands for a window that nobody sits at (tests, demos), one a
// line, run in order, at most one per frame; "wait N" lets N frames pass.
// Blank lines and lines starting with # are skipped. "tap S" taps the tempo
// as if at S seconds of the sound, whenever the command runs: a script's
// tempo does not depend on how fast the frames come.
#pragma once

#include <deque>
#include <string>
#include <utility>

class LiveScript
{
public:
    // False with error set when the file cannot be read or a line is not a
    // command.
    bool load(const std::string& path, std::string& error);
    // The command to run on this frame ("" for none): its word and the rest.
    bool next(std::string& command, std::string& argument);
    bool finished() const { return lines.empty() && waiting == 0; }
    // Where the last command came from ("PATH line N"), for its messages.
    std::string where() const;

private:
    std::string path;
    std::deque<std::pair<int, std::string>> lines; // line number, command
    int lastLine = 0;
    int waiting = 0;
};
