/*
 * Walks the table once, taking each parameter where it stands unless an earlier sweep already took
 * it. At the last member of a group's run, it sweeps the rest of the table for that group's
 * untaken members.
 */
#include "ParameterSections.h"

std::vector<std::size_t> ParameterSections::order(const std::vector<LoadedModule::Parameter>& parameters)
{
    std::vector<std::size_t> shown;
    shown.reserve(parameters.size());
    std::vector<bool> placed(parameters.size(), false);
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        if (placed[i])
            continue;
        shown.push_back(i);
        placed[i] = true;
        const std::string& group = parameters[i].group;
        // At the group's last run-mate, the members it has further on.
        const bool runEnds = i + 1 == parameters.size() || parameters[i + 1].group != group;
        // Groups A, A, B, A give 0, 1, 3, 2.
        if (group.empty() || !runEnds)
            continue;
        for (std::size_t j = i + 1; j < parameters.size(); ++j)
            if (!placed[j] && parameters[j].group == group)
            {
                shown.push_back(j);
                placed[j] = true;
            }
    }
    return shown;
}
