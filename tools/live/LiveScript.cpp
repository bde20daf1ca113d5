/*
 * Reads a script file whole and checks every line up front, so a bad line fails before any frame
 * runs. Afterwards next hands out one command per call and counts down waits in between. Each kept
 * line carries its number in the file, for where.
 */
#include "LiveScript.h"

#include <fstream>
#include <set>

namespace
{
std::string trim(const std::string& text)
{
    // Spaces, tabs and carriage returns go, so a file with CRLF line endings reads the same.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

const std::set<std::string> commands = {"set",           "event", "wait", "snapshot",    "save-look", "load-look",
                                        "reinstantiate", "pause", "quit", "window-shot", "key",       "tap"};

// A time in seconds, 0 or more, as "tap" takes it.
bool isSeconds(const std::string& text)
{
    // Digits with at most one dot, but not the dot alone: "12", "1.5", ".5" and "3." pass, while
    // "1.2.3" and "-1" do not. At most 12 characters keeps the later stod within range.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos ||
        text.find('.') != text.rfind('.') || text == ".")
        return false;
    return text.size() <= 12;
}
} // namespace

bool LiveScript::load(const std::string& scriptPath, std::string& error)
{
    path = scriptPath;
    std::ifstream file(path);
    if (!file)
    {
        error = "cannot read the script " + path;
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(file, line);)
    {
        ++number;
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        // The word ends at the first space; a line without a space is all word, as "quit" is.
        const std::string word = line.substr(0, line.find(' '));
        if (commands.count(word) == 0)
        {
            error = path + " line " + std::to_string(number) + ": unknown command \"" + word + "\"";
            return false;
        }
        if (word == "wait")
        {
            const std::string count = trim(line.substr(word.size()));
            // At most six digits, so the stoi in next cannot overflow.
            if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos || count.size() > 6)
            {
                error = path + " line " + std::to_string(number) + ": wait wants a number of frames";
                return false;
            }
        }
        if (word == "tap" && !isSeconds(trim(line.substr(word.size()))))
        {
            error = path + " line " + std::to_string(number) + ": tap wants a time in seconds";
            return false;
        }
        lines.emplace_back(number, line);
    }
    return true;
}

bool LiveScript::next(std::string& command, std::string& argument)
{
    if (waiting > 0)
    {
        --waiting;
        return false;
    }
    if (lines.empty())
        return false;
    // Copies the pair before pop_front destroys the element it came from.
    const auto [number, line] = lines.front();
    lines.pop_front();
    lastLine = number;
    const auto space = line.find(' ');
    command = line.substr(0, space);
    argument = space == std::string::npos ? std::string() : trim(line.substr(space + 1));
    if (command == "wait")
    {
        // The frame that reads the wait line runs nothing, and then that many more frames pass:
        // after "wait 2" the next command runs on the third frame after the one that read the
        // wait.
        waiting = std::stoi(argument);
        return false;
    }
    return true;
}

std::string LiveScript::where() const
{
    return path + " line " + std::to_string(lastLine);
}
