/*
 * Walks the parameter table a module answers and writes to the journal what a host building its
 * controls would trip on. The count comes from code 4; then each parameter the checked module
 * gathered is taken in turn: its name through readName, its type, the part that depends on the
 * type, then option elements and file extensions. A journal step is named before each part, and
 * only the names seen so far and the number of option parameters carry from one parameter to the
 * next.
 */
#include "ParametersRow.h"

#include "CheckedModule.h"
#include "ModuleText.h"
#include "RowJournal.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace
{
// A host reads a parameter name from a 16-byte field.
constexpr std::size_t nameLimit = 16;
// Far past any name a host shows; enough to see where a longer one ends.
constexpr std::size_t readLimit = 256;
// A sane parameter count; hosts build a control for each.
constexpr FFUInt32 countLimit = 4096;

// True only for the seventeen type constants listed; run tests FF_FAIL before calling it, so the
// two cases are reported apart.
bool knownType(FFUInt32 type)
{
    switch (type)
    {
    case FF_TYPE_BOOLEAN:
    case FF_TYPE_EVENT:
    case FF_TYPE_RED:
    case FF_TYPE_GREEN:
    case FF_TYPE_BLUE:
    case FF_TYPE_XPOS:
    case FF_TYPE_YPOS:
    case FF_TYPE_INTEGER:
    case FF_TYPE_STANDARD:
    case FF_TYPE_OPTION:
    case FF_TYPE_BUFFER:
    case FF_TYPE_FILE:
    case FF_TYPE_TEXT:
    case FF_TYPE_HUE:
    case FF_TYPE_SATURATION:
    case FF_TYPE_BRIGHTNESS:
    case FF_TYPE_ALPHA:
        return true;
    default:
        return false;
    }
}

std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// The name as code 5 gives it. The field is 16 bytes and needs no zero when
// the name fills it, so a zero within them ends the name; without one, the
// bytes after the field decide: printable characters up to a zero are a
// longer name, which a host cuts or, copying up to the zero, overruns its
// 16-byte field with.
struct NameAnswer
{
    std::string name;
    bool longer = false;
    std::string whole; // the longer name
};

// "Gain" and a zero return at once; a 20-byte printable name and a zero give name as its first 16
// bytes, with longer set and whole holding all 20.
NameAnswer readName(const char* address)
{
    NameAnswer answer;
    bool terminated = false;
    const std::string field = ModuleText::read(address, nameLimit, terminated);
    answer.name = field;
    if (terminated)
        return answer;
    // Read again from the start, not from byte 16, so rest holds the field too and its size
    // compares with nameLimit directly.
    const std::string rest = ModuleText::read(address, readLimit, terminated);
    // A zero at byte 16 gives rest of exactly 16 bytes, a name that fills the field and is not
    // longer; with no zero in 256 bytes or a byte a host cannot show, name stays the bare field.
    if (terminated && rest.size() > nameLimit && ModuleText::printable(rest))
    {
        answer.longer = true;
        answer.whole = rest;
    }
    return answer;
}
} // namespace

std::string ParametersRow::what() const
{
    return "the parameter table: names printable (past 16 bytes a warning), known types, finite ranges with the "
           "defaults inside, option elements named with finite values, extensions within their buffers";
}

void ParametersRow::run(CheckedModule& checked, RowJournal& journal) const
{
    const LoadedModule& module = checked.module();
    journal.step("code 4 (parameter count)");
    // The count is only judged here and reported in the summary; the loop below walks
    // checked.parameters() and does not use it.
    const FFUInt32 count = module.callUInt(FF_GET_NUM_PARAMETERS);
    if (count == FF_FAIL)
    {
        journal.fail("code 4 (parameter count) answered FF_FAIL");
        return;
    }
    if (count > countLimit)
    {
        journal.fail("code 4 says there are " + std::to_string(count) + " parameters");
        return;
    }
    // Names seen so far, for the duplicate warning; options counts option parameters for the
    // summary.
    std::set<std::string> names;
    int options = 0;
    for (const auto& p : checked.parameters())
    {
        const std::string which = "parameter " + std::to_string(p.index);
        journal.step(which + ": its name (code 5)");
        // A null pointer fails this parameter and skips to the next one, so its type and range go
        // unchecked.
        const auto* address =
            static_cast<const char*>(module.call(FF_GET_PARAMETER_NAME, ffMixedFromUInt(p.index)).PointerValue);
        if (address == nullptr)
        {
            journal.fail(which + " has no name (code 5 answered null)");
            continue;
        }
        const NameAnswer name = readName(address);
        const std::string named = which + " " + ModuleText::quoted(name.name);
        // FFGL 2 hosts take the name whole; a host of FFGL 1's 16-byte
        // field cuts it, or, copying up to the zero, overruns the field.
        if (name.longer)
            journal.warn(which + "'s name " + ModuleText::quoted(name.whole) + " is " +
                         std::to_string(name.whole.size()) +
                         " bytes long: legal in FFGL 2, but a host that reads FFGL 1's 16 bytes shows " +
                         ModuleText::quoted(name.whole.substr(0, nameLimit)) + " or overruns its field");
        // Only the 16-byte field is judged here; a longer tail was already judged printable in
        // readName, which set longer only then.
        if (name.name.empty())
            journal.fail(which + " has an empty name");
        else if (!ModuleText::printable(name.name))
            journal.fail(named + " holds characters a host cannot show");
        // A longer name is keyed whole, so two names alike in their first 16 bytes but apart after
        // them count as different; an empty name is inserted too, so a second empty one also
        // warns.
        if (!names.insert(name.longer ? name.whole : name.name).second)
            journal.warn(named + " has the name of an earlier parameter; hosts that keep values by name mix them");

        journal.step(named + ": its type, range and default");
        // FF_FAIL and unknown types end this parameter here, so the checks below only see the
        // seventeen known types.
        if (p.type == FF_FAIL)
        {
            journal.fail(named + " has no type (code 15 answered FF_FAIL)");
            continue;
        }
        if (!knownType(p.type))
        {
            journal.warn(named + " has type " + std::to_string(p.type) + ", which this checker does not know");
            continue;
        }
        // Exactly one of these three branches runs; the option and file checks after them come on
        // top, so an option is also range-checked and a file also has its default text read.
        if (p.type == FF_TYPE_BUFFER)
        {
            // A buffer's values are its elements, which the host sends.
            if (p.elementCount == 0 || p.elementCount == FF_FAIL)
                journal.fail(named + " is a buffer with no elements (code 31)");
            if (p.usage != FF_USAGE_STANDARD && p.usage != FF_USAGE_FFT)
                journal.warn(named + " has usage " + std::to_string(p.usage) + ", which this checker does not know");
        }
        else if (p.type == FF_TYPE_TEXT || p.type == FF_TYPE_FILE)
        {
            const auto* text =
                static_cast<const char*>(module.call(FF_GET_PARAMETER_DEFAULT, ffMixedFromUInt(p.index)).PointerValue);
            bool terminated = true;
            // terminated starts true so a null default text passes; only a non-null text with no
            // zero in its first 65536 bytes fails.
            if (text != nullptr)
                ModuleText::read(text, 65536, terminated);
            if (!terminated)
                journal.fail(named + "'s default text runs on past 64 KiB with no terminating zero");
        }
        else
        {
            // The isfinite guard leaves a NaN or infinite default to the range check below; 2.5
            // fails here, 3.0 passes.
            if (p.type == FF_TYPE_INTEGER && std::isfinite(p.defaultValue) &&
                p.defaultValue != std::round(p.defaultValue))
                journal.fail(named + " is an integer with the default " + number(p.defaultValue) +
                             " (code 6), no whole number");
            // A bad range skips the default check: with 0 to 0 only the range is reported, since
            // minimum >= maximum.
            if (!std::isfinite(p.minimum) || !std::isfinite(p.maximum) || p.minimum >= p.maximum)
                journal.fail(named + " has the range " + number(p.minimum) + " to " + number(p.maximum) +
                             " (code 41); a host's slider needs a finite range from a lower to a higher value");
            // An option's default is an element's value, whatever the range.
            else if (!std::isfinite(p.defaultValue) ||
                     (p.type != FF_TYPE_OPTION && (p.defaultValue < p.minimum || p.defaultValue > p.maximum)))
                journal.fail(named + " has the default " + number(p.defaultValue) + " (code 6), outside its range " +
                             number(p.minimum) + " to " + number(p.maximum));
            // Booleans and events must default to exactly 0 or 1 even when their range is wider;
            // 0.5 fails.
            if ((p.type == FF_TYPE_BOOLEAN || p.type == FF_TYPE_EVENT) && p.defaultValue != 0.0f &&
                p.defaultValue != 1.0f)
                journal.fail(named + " is a " + LoadedModule::typeName(p.type) + " with the default " +
                             number(p.defaultValue) + "; a host expects 0 or 1");
        }
        if (p.type == FF_TYPE_OPTION)
        {
            // Each element's name is asked of code 35 with a request naming the parameter and the
            // element's index, and read up to 256 bytes, a null pointer reading as "".
            ++options;
            if (p.elements.empty())
                journal.fail(named + " is an option parameter with no elements (code 31)");
            bool defaultNamed = false;
            std::set<float> values;
            for (std::size_t e = 0; e < p.elements.size(); ++e)
            {
                journal.step(named + ": element " + std::to_string(e));
                const auto& [elementName, value] = p.elements[e];
                GetParameterElementNameStruct request{p.index, static_cast<FFUInt32>(e)};
                const auto* text = static_cast<const char*>(
                    module.call(FF_GET_PARAMETER_ELEMENT_NAME, ffMixedFromPointer(&request)).PointerValue);
                bool terminated = true;
                const std::string full = text != nullptr ? ModuleText::read(text, readLimit, terminated) : "";
                const std::string element = named + "'s element " + std::to_string(e) + " " + ModuleText::quoted(full);
                if (text == nullptr || full.empty())
                    journal.fail(named + "'s element " + std::to_string(e) + " has no name (code 35)");
                else if (!terminated)
                    journal.fail(element + " runs on past " + std::to_string(readLimit) + " bytes unterminated");
                else if (!ModuleText::printable(full))
                    journal.fail(element + " holds characters a host cannot show");
                // Any float is an element's value (0 to n-1, 16.0); only one
                // that is no number cannot be sent back.
                if (!std::isfinite(value))
                    journal.fail(element + " has the value " + number(value) + " (code 36), which is no number");
                // Two elements both valued 1 give one warning, on the second.
                if (!values.insert(value).second)
                    journal.warn(element + " has the value of an earlier element; a host cannot tell them apart");
                // Exact float equality: a default of 0.1 is named only by an element holding the
                // very same float.
                defaultNamed = defaultNamed || value == p.defaultValue;
            }
            // A list with no elements already failed above, so this warning is only for elements
            // that name no default.
            if (!p.elements.empty() && !defaultNamed)
                journal.warn(named + "'s default " + number(p.defaultValue) +
                             " is the value of none of its elements; a host shows no choice at first");
        }
        if (p.type == FF_TYPE_FILE)
        {
            journal.step(named + ": its file extensions");
            // FF_FAIL gives the loop no pass; otherwise at most 64 extensions are read, whatever
            // count the module gives.
            const FFUInt32 extensions = module.callUInt(FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, p.index);
            for (FFUInt32 e = 0; extensions != FF_FAIL && e < extensions && e < 64; ++e)
            {
                GetFileExtensionStruct request{p.index, e};
                const auto* text = static_cast<const char*>(
                    module.call(FF_GET_FILE_PARAMETER_EXTENSION, ffMixedFromPointer(&request)).PointerValue);
                bool terminated = true;
                const std::string extension = text != nullptr ? ModuleText::read(text, readLimit, terminated) : "";
                // One failure per bad extension, whether null, unterminated, empty or unprintable;
                // the message says null only for a null pointer and otherwise quotes what was
                // read.
                if (text == nullptr || !terminated || extension.empty() || !ModuleText::printable(extension))
                    journal.fail(named + "'s file extension " + std::to_string(e) + " is " +
                                 (text == nullptr ? "null" : ModuleText::quoted(extension)));
            }
        }
    }
    journal.summary(std::to_string(count) + " parameters" +
                    (options > 0 ? " (" + std::to_string(options) + " with options)" : "") +
                    ": names, types, ranges, defaults and elements as a host reads them");
}
