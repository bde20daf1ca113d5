/*
 * Collects each row's RowResult in the order added and renders the results in one of two forms.
 * The text form is a header naming the module from its identity values, one aligned line per row
 * and a tally. The JSON form is one document holding every finding. The exit code depends only on
 * the verdicts and on strict.
 */
#include "CheckReport.h"

#include "CheckOptions.h"
#include "ProgramInfo.h"
#include "RowBody.h"
#include "RowTable.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace
{
// Joins at most shown items with "; " and counts the rest: five items with shown 3 give "a; b; c;
// and 2 more (--json lists them all)".
std::string joined(const std::vector<std::string>& items, std::size_t shown)
{
    std::string text;
    for (std::size_t k = 0; k < items.size() && k < shown; ++k)
        text += (k == 0 ? "" : "; ") + items[k];
    if (items.size() > shown)
        text += "; and " + std::to_string(items.size() - shown) + " more (--json lists them all)";
    return text;
}

// rfind at position 0 tests for a prefix. These prefixes mark a row whose process crashed, hung or
// ended early, the case where its last output line is added.
bool endedAbnormally(const RowResult& result)
{
    for (const auto& failure : result.failures)
        if (failure.rfind("crashed in ", 0) == 0 || failure.rfind("hung in ", 0) == 0 ||
            failure.rfind("the process ended in ", 0) == 0)
            return true;
    return false;
}

// The findings of a row that failed or warned, each kind named, and why the
// row has its verdict.
std::string evidence(const RowResult& result)
{
    switch (result.verdict)
    {
    case RowResult::Verdict::fail:
    case RowResult::Verdict::warning:
    {
        std::string text;
        if (!result.failures.empty())
        {
            // Failures come first, then warnings, then the verdict and result.why() in brackets.
            text = joined(result.failures, CheckReport::findingsPerLine);
            if (endedAbnormally(result) && !result.output.empty())
                text += "; its last output: " + result.output.back();
        }
        if (!result.warnings.empty())
            text += (text.empty() ? "" : "; warnings: ") + joined(result.warnings, CheckReport::findingsPerLine);
        return text + " [" + RowResult::verdictName(result.verdict) + ": " + result.why() + "]";
    }
    case RowResult::Verdict::skip:
        return result.skipReason;
    case RowResult::Verdict::info:
    {
        std::vector<std::string> figures;
        for (const auto& [key, value] : result.records)
            figures.push_back(key + ": " + value);
        // An info row shows every one of its records, none cut.
        return joined(figures, figures.size());
    }
    case RowResult::Verdict::pass:
        break;
    }
    // A pass shows its summary followed by its notes.
    std::string text = result.summary;
    for (const auto& note : result.notes)
        text += (text.empty() ? "" : "; ") + note;
    return text;
}

std::string value(const std::map<std::string, std::string>& identity, const char* key)
{
    const auto found = identity.find(key);
    // The header and the JSON read "?" wherever an identity value is missing.
    return found != identity.end() ? found->second : "?";
}
} // namespace

CheckReport::CheckReport(std::string modulePath, std::map<std::string, std::string> identity, bool strict)
    : modulePath(std::move(modulePath)), identity(std::move(identity)), strict(strict)
{
}

void CheckReport::add(const RowResult& result)
{
    results.push_back(result);
}

int CheckReport::exitCode() const
{
    // One failing row, or with strict one warning row, is enough for exit code 1.
    for (const auto& result : results)
        if (result.verdict == RowResult::Verdict::fail || (strict && result.verdict == RowResult::Verdict::warning))
            return CheckExit::failed;
    return CheckExit::passed;
}

std::string CheckReport::header() const
{
    return "skeinfly-check " + std::string(ProgramInfo::version) + ": " + modulePath + "\n\"" +
           value(identity, RowBody::nameKey) + "\" (" + value(identity, RowBody::identifierKey) + "), an FFGL " +
           value(identity, RowBody::apiKey) + " " + value(identity, RowBody::kindKey) + ", on " +
           value(identity, RowBody::contextKey) + "\n\n";
}

std::string CheckReport::line(const RowResult& result) const
{
    // The width covers every table row and this row, so columns line up across lines and a name
    // outside the table still fits; the verdict takes 9 columns.
    std::size_t width = 0;
    for (const CheckRow* row : RowTable::rows())
        width = std::max(width, row->name().size());
    width = std::max(width, result.row.size());
    const std::string verdict = RowResult::verdictName(result.verdict);
    return verdict + std::string(9 - verdict.size(), ' ') + result.row +
           std::string(width + 2 - result.row.size(), ' ') + evidence(result) + "\n";
}

std::string CheckReport::footer() const
{
    int passed = 0, failed = 0, warned = 0, skipped = 0;
    for (const auto& result : results)
    {
        // An info row counts as passed.
        passed += result.verdict == RowResult::Verdict::pass || result.verdict == RowResult::Verdict::info ? 1 : 0;
        failed += result.verdict == RowResult::Verdict::fail ? 1 : 0;
        warned += result.verdict == RowResult::Verdict::warning ? 1 : 0;
        skipped += result.verdict == RowResult::Verdict::skip ? 1 : 0;
    }
    return "\n" + std::to_string(results.size()) + (results.size() == 1 ? " row: " : " rows: ") +
           std::to_string(passed) + " passed, " + std::to_string(failed) + " failed, " + std::to_string(warned) +
           " with warnings, " + std::to_string(skipped) + " skipped\n" +
           "fail: hurts a host that keeps FFGL's rules (exit code 1); warning: robustness beyond the contract "
           "(exit code 1 only with --strict); note: style\n";
}

std::string CheckReport::text() const
{
    std::string text = header();
    for (const auto& result : results)
        text += line(result);
    return text + footer();
}

std::string CheckReport::json() const
{
    // ordered_json keeps the keys in the order they are set here.
    nlohmann::ordered_json document;
    document["checker"] = std::string("skeinfly-check ") + ProgramInfo::version;
    document["module"] = modulePath;
    document["name"] = value(identity, RowBody::nameKey);
    document["identifier"] = value(identity, RowBody::identifierKey);
    document["kind"] = value(identity, RowBody::kindKey);
    document["api"] = value(identity, RowBody::apiKey);
    document["context"] = value(identity, RowBody::contextKey);
    document["strict"] = strict;
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const auto& result : results)
    {
        nlohmann::ordered_json row;
        row["row"] = result.row;
        row["verdict"] = RowResult::verdictName(result.verdict);
        row["why"] = result.why();
        row["summary"] = result.summary;
        row["failures"] = result.failures;
        row["warnings"] = result.warnings;
        row["notes"] = result.notes;
        // "skipped" appears only for a row with a skip reason.
        if (!result.skipReason.empty())
            row["skipped"] = result.skipReason;
        nlohmann::ordered_json records = nlohmann::ordered_json::object();
        for (const auto& [key, figure] : result.records)
            records[key] = figure;
        row["record"] = records;
        row["last step"] = result.lastStep;
        row["seconds"] = result.seconds;
        row["output"] = result.output;
        rows.push_back(row);
    }
    document["rows"] = rows;
    // The document carries the same exit code the text form implies.
    document["exit code"] = exitCode();
    return document.dump(2) + "\n";
}
