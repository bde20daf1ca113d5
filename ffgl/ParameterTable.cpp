#include "ParameterTable.h"

#include <algorithm>
#include <cstring>

namespace
{
void copyName(char (&field)[16], const char* name)
{
    std::memset(field, 0, sizeof field);
    if (name != nullptr)
        std::memcpy(field, name, strnlen(name, sizeof field));
}
} // namespace

const ParameterTable::ParameterInfo* ParameterTable::FindParamInfo(FFUInt32 id) const
{
    for (const auto& info : paramInfos)
        if (info.ID == id)
            return &info;
    return nullptr;
}

ParameterTable::ParameterInfo* ParameterTable::FindParamInfo(FFUInt32 id)
{
    return const_cast<ParameterInfo*>(static_cast<const ParameterTable*>(this)->FindParamInfo(id));
}

FFUInt32 ParameterTable::addParameterRecord(const ParameterSpec& spec)
{
    ParameterInfo info;
    info.ID = static_cast<FFUInt32>(paramInfos.size());
    copyName(info.name, spec.name);
    info.type = spec.type;
    // Every record has one element; an option one per choice.
    if (spec.type == FF_TYPE_OPTION)
    {
        info.elements.resize(spec.elementCount);
        for (std::size_t k = 0; k < spec.elementCount; ++k)
            info.elements[k] = {spec.elements[k].name != nullptr ? spec.elements[k].name : "", spec.elements[k].value};
    }
    else
    {
        info.elements.resize(1);
    }
    info.defaultValue = spec.type == FF_TYPE_STANDARD ? std::clamp(spec.defaultValue, 0.0f, 1.0f) : spec.defaultValue;
    paramInfos.push_back(std::move(info));
    specs.push_back(spec);
    return paramInfos.back().ID;
}
