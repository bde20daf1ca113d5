/*
 * Turns what a user types into a parameter's float value or into one refusal message, and finds a
 * parameter by the way a user names it. parse tries element(), then the on/off words, then
 * parseNumber, and hands the number to check(). find goes through parametersNamed, then a 16-byte
 * cut, then an index. The helpers in the unnamed namespace word every miss, adding the closest
 * spelling from closest() and the full list of names or elements.
 */
#include "ParameterValue.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace
{
std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Levenshtein distance kept in one row: before row[j] is overwritten it holds the previous row's
// value at j, and diagonal carries the previous row's value at j - 1. For example, "lenght"
// against "length" gives 2, two letters replaced.
std::size_t editDistance(const std::string& a, const std::string& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
    {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j)
        {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string quotedList(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "\"" : ", \"") + name + "\"";
    return text.empty() ? std::string("(none)") : text;
}

// What follows a miss: the likely typo first, when there is one, then the
// whole list.
std::string miss(const std::string& text, const std::vector<std::string>& candidates, const std::string& listName)
{
    const std::string near = ParameterValue::closest(text, candidates);
    return (near.empty() ? "; " : "; did you mean \"" + near + "\"? ") + listName + " " + quotedList(candidates);
}

bool parseNumber(const std::string& text, double& value)
{
    // strtod would skip leading blanks, so " 3" is refused here; trailing text is refused by the
    // test on end below.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    // An overflow such as "1e999" comes back as infinity and counts as a number, so check()
    // refuses it with the parameter's range rather than as not a number; any other range error
    // counts as no number.
    if (errno == ERANGE && std::fabs(parsed) > 1.0)
        return value = parsed, *end == '\0';
    if (errno != 0 || *end != '\0')
        return false;
    value = parsed;
    return true;
}

std::string number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

bool isBooleanLike(const LoadedModule::Parameter& parameter)
{
    return parameter.type == FF_TYPE_BOOLEAN || parameter.type == FF_TYPE_EVENT;
}

// The label a host shows where the module gives one other than the name.
const std::string* labelOf(const LoadedModule::Parameter& parameter)
{
    // Yields null when the label is absent, empty or equal to the name, so the name is not offered
    // a second time as a label.
    return parameter.label && !parameter.label->empty() && *parameter.label != parameter.name ? &*parameter.label
                                                                                              : nullptr;
}

// The parameters one spelling fits in the first way that fits any: the host
// name exactly, a label exactly, then either regardless of case. More than
// one is for the caller to refuse.
std::vector<const LoadedModule::Parameter*> parametersNamed(const std::vector<LoadedModule::Parameter>& parameters,
                                                            const std::string& name)
{
    std::vector<const LoadedModule::Parameter*> fits;
    // An exact name returns the first parameter that has it at once; exact labels may collect
    // several, which the caller then refuses.
    for (const auto& p : parameters)
        if (p.name == name)
            return {&p};
    for (const auto& p : parameters)
        if (const std::string* label = labelOf(p); label != nullptr && *label == name)
            fits.push_back(&p);
    if (!fits.empty())
        return fits;
    const std::string wanted = lower(name);
    // A parameter whose name and label both fit regardless of case is added once, since the two
    // tests are joined in one condition.
    for (const auto& p : parameters)
    {
        const std::string* label = labelOf(p);
        if (lower(p.name) == wanted || (label != nullptr && lower(*label) == wanted))
            fits.push_back(&p);
    }
    return fits;
}

std::string spellings(const LoadedModule::Parameter& parameter)
{
    const std::string* label = labelOf(parameter);
    return quoted(parameter.name) + (label != nullptr ? " (shown as " + quoted(*label) + ")" : "");
}

// "1" = 0, "2" = 1, ...
std::string elementValues(const LoadedModule::Parameter& parameter)
{
    std::string text;
    for (const auto& [name, value] : parameter.elements)
        text += (text.empty() ? "" : ", ") + quoted(name) + " = " + number(value);
    return text.empty() ? std::string("(none)") : text;
}
} // namespace

bool ParameterValue::carriesNumber(const LoadedModule::Parameter& parameter)
{
    return parameter.type != FF_TYPE_TEXT && parameter.type != FF_TYPE_FILE && parameter.type != FF_TYPE_BUFFER;
}

bool ParameterValue::isDefault(const LoadedModule::Parameter& parameter, double value)
{
    return std::isfinite(value) && static_cast<float>(value) == parameter.defaultValue;
}

bool ParameterValue::check(const LoadedModule::Parameter& parameter, double value, std::string& error)
{
    // An option's numbers are its elements' values, whatever range it
    // reports: a module may value its elements 0..n-1 under a range of 0 to 1.
    if (parameter.type == FF_TYPE_OPTION && !parameter.elements.empty())
    {
        // The value is narrowed to float before comparing, so a double that rounds to an element's
        // value matches it.
        for (const auto& element : parameter.elements)
            if (std::isfinite(value) && static_cast<float>(value) == element.second)
                return true;
        error = quoted(parameter.name) + " = " + number(value) + " is no element's value; its elements are " +
                elementValues(parameter);
        return false;
    }
    // The bounds are ordered first, so a module that reports minimum 1 and maximum 0 still accepts
    // 0.5.
    const double low = std::min(parameter.minimum, parameter.maximum);
    const double high = std::max(parameter.minimum, parameter.maximum);
    if (std::isfinite(value) && value >= low && value <= high)
        return true;
    error =
        quoted(parameter.name) + " = " + number(value) + " is out of its range " + number(low) + " to " + number(high);
    return false;
}

bool ParameterValue::element(const LoadedModule::Parameter& parameter, const std::string& name, float& value,
                             std::string& error)
{
    for (const auto& [elementName, elementValue] : parameter.elements)
        if (elementName == name)
            return value = elementValue, true;
    std::vector<std::string> names;
    std::vector<std::string> fits;
    for (const auto& [elementName, elementValue] : parameter.elements)
    {
        names.push_back(elementName);
        // value is left at the last case-insensitive fit, but it counts only when exactly one
        // fits: elements "Soft" and "soft" asked for as "SOFT" give two fits and a refusal.
        if (lower(elementName) == lower(name))
        {
            fits.push_back(elementName);
            value = elementValue;
        }
    }
    if (fits.size() == 1)
        return true;
    if (fits.size() > 1)
        error = quoted(parameter.name) + ": \"" + name + "\" fits the elements " + quotedList(fits) +
                "; give one as the module spells it";
    else
        error = quoted(parameter.name) + " has no element " + quoted(name) + miss(name, names, "its elements are");
    return false;
}

bool ParameterValue::parse(const LoadedModule::Parameter& parameter, const std::string& text, float& value,
                           std::string& error)
{
    if (!carriesNumber(parameter))
    {
        error = quoted(parameter.name) + " is a " + LoadedModule::typeName(parameter.type) +
                " parameter, which takes no number";
        return false;
    }
    double number = 0.0;
    const bool numeric = parseNumber(text, number);
    // Element names come first, so that elements named "1" to "5" can all
    // be chosen by name; a number that names none is an element's value.
    if (parameter.type == FF_TYPE_OPTION && !parameter.elements.empty())
    {
        std::string missed;
        // With elements "1" = 0 and "2" = 1, text "2" picks the element named "2" and gives 1.
        // Text "0" names none, is numeric, and goes on to check(), which finds the element valued
        // 0.
        if (element(parameter, text, value, missed))
            return true;
        // A text that is neither an element's name nor a number gets element()'s message with its
        // closest element name; for a number that message is dropped.
        if (!numeric)
            return error = missed, false;
    }
    // Words are tried only when the text is not a number, so "1" and "0" on a boolean still go
    // through the range check.
    if (isBooleanLike(parameter) && !numeric)
    {
        const std::string word = lower(text);
        if (word == "on" || word == "true" || word == "yes")
            return value = 1.0f, true;
        if (word == "off" || word == "false" || word == "no")
            return value = 0.0f, true;
    }
    if (!numeric)
    {
        error = quoted(parameter.name) + ": " + quoted(text) + " is not a number" +
                (isBooleanLike(parameter) ? " nor on/off" : "");
        return false;
    }
    if (!check(parameter, number, error))
        return false;
    value = static_cast<float>(number);
    return true;
}

const LoadedModule::Parameter* ParameterValue::find(const std::vector<LoadedModule::Parameter>& parameters,
                                                    const std::string& name, bool allowIndex, std::string& error)
{
    // The 16-byte cut is tried only when no name or label fits. A 20-byte name then fits a
    // parameter whose 16-byte name equals its first 16 bytes, regardless of case.
    std::vector<const LoadedModule::Parameter*> fits = parametersNamed(parameters, name);
    // A host that reads 16 bytes of a name sees a longer one cut there.
    if (fits.empty() && name.size() > 16)
        for (const auto& p : parameters)
            if (p.name.size() == 16 && lower(p.name) == lower(name.substr(0, 16)))
                fits.push_back(&p);
    if (fits.size() == 1)
        return fits.front();
    if (fits.size() > 1)
    {
        std::string list;
        for (const auto* p : fits)
            list += (list.empty() ? "" : ", ") + spellings(*p);
        error = quoted(name) + " fits the parameters " + list + "; give it as the module spells it";
        return nullptr;
    }
    // Names come first, so a parameter named "3" is found before index 3. At most nine digits keep
    // stoul within an unsigned long, so it cannot throw.
    if (allowIndex && !name.empty() && name.size() <= 9 && name.find_first_not_of("0123456789") == std::string::npos)
    {
        const auto number = static_cast<std::size_t>(std::stoul(name));
        if (number < parameters.size())
            return &parameters[number];
    }
    std::vector<std::string> candidates;
    std::string list;
    for (const auto& p : parameters)
    {
        candidates.push_back(p.name);
        if (const std::string* label = labelOf(p))
            candidates.push_back(*label);
        list += (list.empty() ? "" : ", ") + spellings(p);
    }
    const std::string near = closest(name, candidates);
    error =
        "unknown parameter " + quoted(name) + (near.empty() ? "; " : "; did you mean " + quoted(near) + "? ") +
        "the module's parameters are " + (list.empty() ? std::string("(none)") : list) +
        (allowIndex && !parameters.empty() ? " (or an index 0 to " + std::to_string(parameters.size() - 1) + ")" : "");
    return nullptr;
}

std::string ParameterValue::closest(const std::string& text, const std::vector<std::string>& candidates)
{
    const std::string wanted = lower(text);
    std::string best;
    std::size_t bestDistance = std::string::npos;
    for (const auto& candidate : candidates)
    {
        const std::size_t distance = editDistance(wanted, lower(candidate));
        // Strict less-than keeps the earliest of equally near candidates; with no candidates,
        // bestDistance stays npos and the answer is "".
        if (distance < bestDistance)
            bestDistance = distance, best = candidate;
    }
    // A likely typo: a few letters off, in proportion to the word.
    const std::size_t allowed = std::max<std::size_t>(2, wanted.size() / 3);
    // A 6-letter word allows 2 edits and a 12-letter one allows 4; a candidate farther off than
    // that gives "".
    return bestDistance <= allowed ? best : std::string();
}
