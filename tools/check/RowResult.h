// What one row found, as the report shows it: its verdict, the evidence of
// each failure and warning, a summary of what passed, figures for the
// record. Read from the journals of the row's body and its isolated cases
// and from how each process ended: a part whose process crashed, hung or
// ended early fails (or, for a case beyond the FFGL contract, warns),
// naming the step it was on.
//
// A failure hurts a host that keeps FFGL's rules; a warning is robustness
// beyond the contract (and fails only under --strict); a note is style.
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

    // One process of the row: its body (no case name) or an isolated case.
    struct Part
    {
        std::string caseName;
        bool beyondContract = false;
        std::string journal;
        RowProcess::Ending ending;
    };

    static RowResult read(const std::string& row, const std::vector<Part>& parts, bool forTheRecord,
                          double timeLimitSeconds);
    static RowResult read(const std::string& row, const std::string& journal, const RowProcess::Ending& ending,
                          bool forTheRecord, double timeLimitSeconds);

    // --strict: a row with warnings fails.
    void makeWarningsFail();

    // "pass", "warning", "fail", "skip", "info".
    static std::string verdictName(Verdict verdict);
    // Why a row has its verdict, in a few words ("" for a pass).
    std::string why() const;

    // The exit code with which a row's process reports an exception that
    // the checker caught in the row.
    static constexpr int exceptionExitCode = 70;

    std::string row;
    Verdict verdict = Verdict::fail;
    std::string summary;
    // Each distinct finding once, with "(N times)" when it came again.
    std::vector<std::string> failures;
    std::vector<std::string> warnings;
    std::vector<std::string> notes;
    std::string skipReason;
    // A row whose warnings failed it (--strict).
    bool failedByWarnings = false;
    std::vector<std::pair<std::string, std::string>> records;
    // The last step the row wrote down.
    std::string lastStep;
    double seconds = 0.0;
    // The module's own output in the row's process, the last lines of it,
    // for a row that crashed, hung or failed.
    std::vector<std::string> output;
};
