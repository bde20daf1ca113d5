#include "RowResult.h"

#include "RowJournal.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace
{
// Findings in first-seen order, each once, with how often it came.
class Findings
{
public:
    void add(const std::string& text)
    {
        const auto found = counts.find(text);
        if (found == counts.end())
        {
            order.push_back(text);
            counts[text] = 1;
        }
        else
        {
            ++found->second;
        }
    }
    std::vector<std::string> list() const
    {
        std::vector<std::string> out;
        for (const auto& text : order)
        {
            const int count = counts.at(text);
            out.push_back(count > 1 ? text + " (" + std::to_string(count) + " times)" : text);
        }
        return out;
    }

private:
    std::vector<std::string> order;
    std::map<std::string, int> counts;
};

std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f s", seconds);
    return text;
}
} // namespace

std::string RowResult::verdictName(Verdict verdict)
{
    switch (verdict)
    {
    case Verdict::pass:
        return "pass";
    case Verdict::warning:
        return "warning";
    case Verdict::fail:
        return "fail";
    case Verdict::skip:
        return "skip";
    case Verdict::info:
        return "info";
    }
    return "fail";
}

RowResult RowResult::read(const std::string& row, const std::string& journal, const RowProcess::Ending& ending,
                          bool forTheRecord, double timeLimitSeconds)
{
    RowResult result;
    result.row = row;
    result.seconds = ending.seconds;
    Findings failures, warnings;
    bool done = false;
    std::istringstream lines(journal);
    for (std::string line; std::getline(lines, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto space = line.find(' ');
        const std::string tag = line.substr(0, space);
        const std::string text = space == std::string::npos ? "" : line.substr(space + 1);
        if (tag == RowJournal::recordTag)
        {
            const auto tab = text.find('\t');
            result.records.emplace_back(RowJournal::unescaped(text.substr(0, tab)),
                                        tab == std::string::npos ? "" : RowJournal::unescaped(text.substr(tab + 1)));
            continue;
        }
        const std::string plain = RowJournal::unescaped(text);
        if (tag == RowJournal::stepTag)
            result.lastStep = plain;
        else if (tag == RowJournal::failTag)
            failures.add(plain);
        else if (tag == RowJournal::warnTag)
            warnings.add(plain);
        else if (tag == RowJournal::skipTag)
            result.skipReason = plain;
        else if (tag == RowJournal::summaryTag)
            result.summary = plain;
        else if (tag == RowJournal::noteTag)
            result.notes.push_back(plain);
        else if (tag == RowJournal::doneTag)
            done = true;
    }

    const std::string during = result.lastStep.empty() ? "" : " during " + result.lastStep;
    switch (ending.kind)
    {
    case RowProcess::Ending::Kind::crashed:
        failures.add("crashed in " + row + " (" + ending.cause + ")" + during);
        break;
    case RowProcess::Ending::Kind::hung:
        failures.add("hung in " + row + ": no end within " + secondsText(timeLimitSeconds) + during);
        break;
    case RowProcess::Ending::Kind::unstarted:
        failures.add("the row's process could not be started: " + ending.cause);
        break;
    case RowProcess::Ending::Kind::exited:
        if (!done)
            failures.add("the process ended in " + row + " with exit code " + std::to_string(ending.exitCode) + during +
                         " (the module called exit?)");
        break;
    }

    result.failures = failures.list();
    result.warnings = warnings.list();
    if (!result.failures.empty())
        result.verdict = Verdict::fail;
    else if (!result.warnings.empty())
        result.verdict = Verdict::warning;
    else if (!result.skipReason.empty())
        result.verdict = Verdict::skip;
    else
        result.verdict = forTheRecord ? Verdict::info : Verdict::pass;
    return result;
}
