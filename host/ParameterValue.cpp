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
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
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
} // namespace

bool ParameterValue::carriesNumber(const LoadedModule::Parameter& parameter)
{
    return parameter.type != FF_TYPE_TEXT && parameter.type != FF_TYPE_FILE && parameter.type != FF_TYPE_BUFFER;
}

bool ParameterValue::check(const LoadedModule::Parameter& parameter, double value, std::string& error)
{
    const double low = std::min(parameter.minimum, parameter.maximum);
    const double high = std::max(parameter.minimum, parameter.maximum);
    // A host must be able to give a module back its own default.
    const bool isDefault = std::isfinite(value) && static_cast<float>(value) == parameter.defaultValue;
    if (std::isfinite(value) && ((value >= low && value <= high) || isDefault))
        return true;
    error =
        "\"" + parameter.name + "\" = " + number(value) + " is out of its range " + number(low) + " to " + number(high);
    return false;
}

bool ParameterValue::element(const LoadedModule::Parameter& parameter, const std::string& name, float& value,
                             std::string& error)
{
    std::vector<std::string> names;
    for (const auto& [elementName, elementValue] : parameter.elements)
    {
        if (elementName == name)
            return value = elementValue, true;
        names.push_back(elementName);
    }
    error = "\"" + parameter.name + "\" has no element \"" + name + "\"" + miss(name, names, "its elements are");
    return false;
}

bool ParameterValue::parse(const LoadedModule::Parameter& parameter, const std::string& text, float& value,
                           std::string& error)
{
    if (!carriesNumber(parameter))
    {
        error = "\"" + parameter.name + "\" is a " + LoadedModule::typeName(parameter.type) +
                " parameter, which takes no number";
        return false;
    }
    double number = 0.0;
    const bool numeric = parseNumber(text, number);
    if (parameter.type == FF_TYPE_OPTION && !numeric)
        return element(parameter, text, value, error);
    if ((parameter.type == FF_TYPE_BOOLEAN || parameter.type == FF_TYPE_EVENT) && !numeric)
    {
        const std::string word = lower(text);
        if (word == "on" || word == "true" || word == "yes")
            return value = 1.0f, true;
        if (word == "off" || word == "false" || word == "no")
            return value = 0.0f, true;
    }
    if (!numeric)
    {
        error = "\"" + parameter.name + "\": \"" + text + "\" is not a number" +
                (parameter.type == FF_TYPE_BOOLEAN || parameter.type == FF_TYPE_EVENT ? " nor on/off" : "");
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
    for (const auto& p : parameters)
        if (p.name == name)
            return &p;
    for (const auto& p : parameters)
        if (lower(p.name) == lower(name))
            return &p;
    if (name.size() > 16)
        for (const auto& p : parameters)
            if (p.name.size() == 16 && lower(p.name) == lower(name.substr(0, 16)))
                return &p;
    if (allowIndex && !name.empty() && name.size() <= 9 && name.find_first_not_of("0123456789") == std::string::npos)
    {
        const auto number = static_cast<std::size_t>(std::stoul(name));
        if (number < parameters.size())
            return &parameters[number];
    }
    std::vector<std::string> names;
    for (const auto& p : parameters)
        names.push_back(p.name);
    error =
        "unknown parameter \"" + name + "\"" + miss(name, names, "the module's parameters are") +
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
        if (distance < bestDistance)
            bestDistance = distance, best = candidate;
    }
    // A likely typo: a few letters off, in proportion to the word.
    const std::size_t allowed = std::max<std::size_t>(2, wanted.size() / 3);
    return bestDistance <= allowed ? best : std::string();
}
