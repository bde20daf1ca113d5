/*
 * Holds, in table order, one value and one text per parameter beside the table itself, and queues
 * of calls keyed by the module's own parameter number, which takeChanges and takeTextChanges hand
 * over and empty. attach rebuilds everything from a new table, while change, changeText and raise
 * only add to the queues. A raised event leaves its position in raised, so the next takeChanges
 * hands over the 1 and queues the 0 that follows it.
 */
#include "ParameterChanges.h"

#include "ParameterValue.h"

void ParameterChanges::attach(std::vector<LoadedModule::Parameter> table)
{
    parameters = std::move(table);
    current.clear();
    for (const auto& p : parameters)
        current.push_back(p.defaultValue);
    currentTexts.assign(parameters.size(), std::string());
    raised.clear();
    // resendAll empties both queues before refilling them, so calls queued for an earlier table
    // are dropped.
    resendAll();
}

std::size_t ParameterChanges::position(FFUInt32 index) const
{
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].index == index)
            return i;
    return parameters.size();
}

void ParameterChanges::change(std::size_t i, float value)
{
    // A position past the table, such as position()'s answer for an unknown number, is ignored.
    if (i >= parameters.size() || current[i] == value)
        return;
    current[i] = value;
    pending.emplace_back(parameters[i].index, value);
}

void ParameterChanges::changeText(std::size_t i, const std::string& text)
{
    if (i >= parameters.size() || currentTexts[i] == text)
        return;
    currentTexts[i] = text;
    pendingTexts.emplace_back(parameters[i].index, text);
}

void ParameterChanges::raise(std::size_t i)
{
    if (i >= parameters.size())
        return;
    current[i] = 1.0f;
    pending.emplace_back(parameters[i].index, 1.0f);
    raised.push_back(i);
}

void ParameterChanges::resendAll()
{
    pending.clear();
    pendingTexts.clear();
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        if (ParameterValue::carriesNumber(parameters[i]))
            pending.emplace_back(parameters[i].index, current[i]);
        else if (!currentTexts[i].empty())
            pendingTexts.emplace_back(parameters[i].index, currentTexts[i]);
    }
}

std::vector<std::pair<FFUInt32, float>> ParameterChanges::takeChanges()
{
    std::vector<std::pair<FFUInt32, float>> result;
    result.swap(pending);
    // An event was sent with 1 on this frame: it goes back to 0 on the next.
    std::vector<std::size_t> fired;
    fired.swap(raised);
    for (std::size_t i : fired)
    {
        current[i] = 0.0f;
        pending.emplace_back(parameters[i].index, 0.0f);
    }
    return result;
}

std::vector<std::pair<FFUInt32, std::string>> ParameterChanges::takeTextChanges()
{
    std::vector<std::pair<FFUInt32, std::string>> result;
    result.swap(pendingTexts);
    return result;
}
