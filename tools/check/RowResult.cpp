/*
 * Turns the journals that a row's processes left, and how each process ended, into one RowResult.
 * Each part's lines are sorted by tag into records, steps, findings, a skip reason, a summary and
 * notes. A part whose process crashed, hung, did not start, or exited without its done line adds a
 * finding naming where it happened and during which step. Findings merges repeated texts, and the
 * verdict follows from what was collected: failures first, then warnings, then a skip reason, then
 * pass or info.
 */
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
    // Example: adding "x", "y", "x" lists "x (2 times)" and then "y".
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
    // The text has no decimals, so 29.6 seconds shows as "30 s".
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
    // Reached only for a value that is none of the enumerators.
    return "fail";
}

std::string RowResult::why() const
{
    switch (verdict)
    {
    case Verdict::fail:
        return failedByWarnings ? "warnings, which --strict fails"
                                : "fails what a host that keeps FFGL's rules relies on";
    case Verdict::warning:
        return "robustness beyond the FFGL contract (a failure only with --strict)";
    case Verdict::skip:
        return "does not apply to this plug-in";
    case Verdict::info:
        return "figures for the record";
    case Verdict::pass:
        break;
    }
    return "";
}

void RowResult::makeWarningsFail()
{
    // Only a warning verdict changes. A row that failed on its own keeps the flag false, so why()
    // names the contract for it and not --strict.
    if (verdict != Verdict::warning)
        return;
    verdict = Verdict::fail;
    failedByWarnings = true;
}

RowResult RowResult::read(const std::string& row, const std::string& journal, const RowProcess::Ending& ending,
                          bool forTheRecord, double timeLimitSeconds)
{
    Part part;
    part.journal = journal;
    part.ending = ending;
    return read(row, std::vector<Part>{part}, forTheRecord, timeLimitSeconds);
}

RowResult RowResult::read(const std::string& row, const std::vector<Part>& parts, bool forTheRecord,
                          double timeLimitSeconds)
{
    RowResult result;
    result.row = row;
    Findings failures, warnings;
    std::string successSummary;
    for (const Part& part : parts)
    {
        result.seconds += part.ending.seconds;
        bool done = false;
        std::string lastStep;
        std::istringstream lines(part.journal);
        // Each line is a tag, a space and the escaped text; a line without a space is all tag,
        // with an empty text.
        for (std::string line; std::getline(lines, line);)
        {
            // A trailing carriage return is dropped, so tags and texts compare the same whatever
            // line endings the file has.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const auto space = line.find(' ');
            const std::string tag = line.substr(0, space);
            const std::string text = space == std::string::npos ? "" : line.substr(space + 1);
            if (tag == RowJournal::recordTag)
            {
                // A record keeps its key and value apart by the tab that record() puts between
                // them. Without a tab, the whole text is the key and the value is empty.
                const auto tab = text.find('\t');
                result.records.emplace_back(RowJournal::unescaped(text.substr(0, tab)),
                                            tab == std::string::npos ? ""
                                                                     : RowJournal::unescaped(text.substr(tab + 1)));
                continue;
            }
            // Every tag except record carries one escaped text. Only the body part's summary is
            // kept, so a case's summary never replaces it, and unknown tags are ignored.
            const std::string plain = RowJournal::unescaped(text);
            if (tag == RowJournal::stepTag)
                lastStep = plain;
            else if (tag == RowJournal::failTag)
                failures.add(plain);
            else if (tag == RowJournal::warnTag)
                warnings.add(plain);
            else if (tag == RowJournal::skipTag)
                result.skipReason = plain;
            else if (tag == RowJournal::summaryTag && part.caseName.empty())
                successSummary = plain;
            else if (tag == RowJournal::noteTag)
                result.notes.push_back(plain);
            else if (tag == RowJournal::doneTag)
                done = true;
        }
        // The body's last step is always taken, even when it is empty. A case's last step is taken
        // only when it wrote one, so a case with no steps keeps what came before it.
        if (part.caseName.empty() || !lastStep.empty())
            result.lastStep = lastStep;

        const std::string where = part.caseName.empty() ? row : row + ", case \"" + part.caseName + "\"";
        const std::string during = lastStep.empty() ? "" : " during " + lastStep;
        // A case beyond the contract warns of its ending; anything else fails.
        const std::string beyond =
            part.beyondContract ? " (beyond the FFGL contract: a host that keeps its rules never does this)" : "";
        std::string ended;
        // A crash or a hang is reported even when the done line was written; an exit counts as
        // clean only together with done.
        switch (part.ending.kind)
        {
        case RowProcess::Ending::Kind::crashed:
            ended = "crashed in " + where + " (" + part.ending.cause + ")" + during + beyond;
            break;
        case RowProcess::Ending::Kind::hung:
            ended = "hung in " + where + ": no end within " + secondsText(timeLimitSeconds) + during +
                    " (a slow GPU or a software renderer may need more: --time-limit SECONDS)";
            break;
        // A process that never started always fails, even for a case beyond the contract.
        case RowProcess::Ending::Kind::unstarted:
            failures.add("the row's process could not be started: " + part.ending.cause);
            break;
        case RowProcess::Ending::Kind::exited:
            if (done)
                break;
            // Exit code 70 is what the forked child returns when an exception left the body.
            if (part.ending.exitCode == exceptionExitCode)
                ended = "an exception ended " + where + during + " (exit code " + std::to_string(exceptionExitCode) +
                        ", the checker's own code for an exception it caught in a row)" + beyond;
            else
                ended = "the process ended in " + where + " with exit code " + std::to_string(part.ending.exitCode) +
                        during + " (the module called exit?)" + beyond;
            break;
        }
        if (!ended.empty())
        {
            // For a case beyond the contract, its ending becomes a warning; for the body and for
            // every other case, it becomes a failure.
            if (part.beyondContract)
                warnings.add(ended);
            else
                failures.add(ended);
        }
    }

    result.failures = failures.list();
    result.warnings = warnings.list();
    const auto count = [](std::size_t n, const char* one)
    { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); };
    // Example: two distinct failures and one warning give "2 failures and 1 warning", and one
    // warning alone gives "no failure; 1 warning".
    if (!result.failures.empty())
    {
        result.verdict = Verdict::fail;
        result.summary = count(result.failures.size(), "failure") +
                         (result.warnings.empty() ? "" : " and " + count(result.warnings.size(), "warning"));
    }
    else if (!result.warnings.empty())
    {
        result.verdict = Verdict::warning;
        result.summary = "no failure; " + count(result.warnings.size(), "warning");
    }
    else if (!result.skipReason.empty())
    {
        // A skip takes effect only when nothing failed or warned, and its summary stays empty.
        result.verdict = Verdict::skip;
    }
    else
    {
        // Rows marked for the record report info instead of pass, with the body's summary.
        result.verdict = forTheRecord ? Verdict::info : Verdict::pass;
        result.summary = successSummary;
    }
    return result;
}
