/*
 * Writes a row's journal as one line per event: a tag, a space and the escaped text, flushed after
 * each line so that it survives if the process dies right after. fail and warn also count their
 * calls for failures() and warnings(). escaped and unescaped are the two halves of the line format
 * that RowResult parses, and finished scans a whole journal's text for the closing line.
 */
#include "RowJournal.h"

RowJournal::RowJournal(std::FILE* out) : out(out) {}

void RowJournal::write(const char* tag, const std::string& text)
{
    writeLine(tag, escaped(text));
}

void RowJournal::writeLine(const char* tag, const std::string& escapedText)
{
    // A null stream turns every writer into a no-op, while fail and warn still count.
    if (out == nullptr)
        return;
    std::fprintf(out, "%s %s\n", tag, escapedText.c_str());
    std::fflush(out);
}

void RowJournal::step(const std::string& doing)
{
    write(stepTag, doing);
}

void RowJournal::fail(const std::string& evidence)
{
    ++failed;
    write(failTag, evidence);
}

void RowJournal::warn(const std::string& evidence)
{
    ++warned;
    write(warnTag, evidence);
}

void RowJournal::skip(const std::string& reason)
{
    write(skipTag, reason);
}

void RowJournal::summary(const std::string& text)
{
    write(summaryTag, text);
}

void RowJournal::note(const std::string& text)
{
    write(noteTag, text);
}

void RowJournal::record(const std::string& key, const std::string& value)
{
    // Key and value apart by a tab, which neither holds once escaped.
    writeLine(recordTag, escaped(key) + "\t" + escaped(value));
}

void RowJournal::done()
{
    write(doneTag, "");
}

bool RowJournal::finished(const std::string& text)
{
    const std::string line = std::string(doneTag) + " \n";
    // done() writes the tag with an empty text, so its line is "done \n". The line counts only at
    // the start of the text or right after a line break, so "step done \n" does not match.
    return text.rfind(line, 0) == 0 || text.find("\n" + line) != std::string::npos;
}

std::string RowJournal::escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

std::string RowJournal::unescaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k)
    {
        // A backslash as the last character has nothing after it and is kept as it is. Any escaped
        // character other than n, r or t comes back as itself, so a doubled backslash gives one.
        if (text[k] != '\\' || k + 1 == text.size())
        {
            out += text[k];
            continue;
        }
        const char next = text[++k];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
    }
    return out;
}
