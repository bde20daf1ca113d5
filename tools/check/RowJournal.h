// What a row writes down as it runs, one line at a time and flushed at
// once, so that the process that started the row still knows what it was
// doing when it crashed or hung: the step it is on, the evidence of each
// failure and warning, what passed, and figures for the record. The
// starting process reads the lines back (RowResult).
#pragma once

#include <cstdio>
#include <string>

class RowJournal
{
public:
    // Writes to out, which the journal does not own; null writes nothing
    // (a row run only for its counts).
    explicit RowJournal(std::FILE* out);
    RowJournal(const RowJournal&) = delete;
    RowJournal& operator=(const RowJournal&) = delete;

    // What the row does now; a crash or a hang is reported as during it.
    void step(const std::string& doing);
    // The evidence of a failure or a warning, one finding each.
    void fail(const std::string& evidence);
    void warn(const std::string& evidence);
    // The row does not apply to this plug-in, and why.
    void skip(const std::string& reason);
    // What the row tried and found in order, in a few words, for the report
    // line of a row that passed.
    void summary(const std::string& text);
    // A finding that is neither a failure nor a warning, shown with the row.
    void note(const std::string& text);
    // A measured figure, for the record.
    void record(const std::string& key, const std::string& value);
    // The row has run to its end.
    void done();
    // Whether a journal's text holds the line done() writes.
    static bool finished(const std::string& text);

    int failures() const { return failed; }
    int warnings() const { return warned; }

    // The tags of the lines, as RowResult reads them.
    static constexpr const char* stepTag = "step";
    static constexpr const char* failTag = "fail";
    static constexpr const char* warnTag = "warn";
    static constexpr const char* skipTag = "skip";
    static constexpr const char* summaryTag = "summary";
    static constexpr const char* noteTag = "note";
    static constexpr const char* recordTag = "record";
    static constexpr const char* doneTag = "done";

    // A line's text with its line breaks and backslashes escaped, and back.
    static std::string escaped(const std::string& text);
    static std::string unescaped(const std::string& text);

private:
    void write(const char* tag, const std::string& text);
    void writeLine(const char* tag, const std::string& escapedText);

    std::FILE* out;
    int failed = 0;
    int warned = 0;
};
