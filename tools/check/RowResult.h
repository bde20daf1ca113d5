// What one row found, as the report shows it: its verdict, the evidence of
// each failure and warning, a summary of what passed, figures for the
// record. Read from the row's journal and from how its process ended: a row
// whose process crashed, hung or ended early fails, naming the step it was
// on.
#pragma once

#include "RowProcess.h"

#include <string>
#include <utility>
#include <vector>

class RowResult
{
public:
    enum class Verdict
    {
        pass,
        warning,
        fail,
        skip, // the row does not apply to this plug-in
        info, // figures for the record
    };

    static RowResult read(const std::string& row, const std::string& journal, const RowProcess::Ending& ending,
                          bool forTheRecord, double timeLimitSeconds);

    // "pass", "warning", "fail", "skip", "info".
    static std::string verdictName(Verdict verdict);

    std::string row;
    Verdict verdict = Verdict::fail;
    std::string summary;
    // Each distinct finding once, with "(N times)" when it came again.
    std::vector<std::string> failures;
    std::vector<std::string> warnings;
    std::vector<std::string> notes;
    std::string skipReason;
    std::vector<std::pair<std::string, std::string>> records;
    // The last step the row wrote down.
    std::string lastStep;
    double seconds = 0.0;
    // The module's own output in the row's process, the last lines of it,
    // for a row that crashed, hung or failed.
    std::vector<std::string> output;
};
