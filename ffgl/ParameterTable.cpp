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

void ParameterTable::SetParamInfo(FFUInt32 id, const char* name, FFUInt32 type, float defaultValue)
{
    ParameterInfo info;
    info.ID = id;
    copyName(info.name, name);
    info.type = type;
    info.elements.resize(1);
    info.defaultValue = type == FF_TYPE_STANDARD ? std::clamp(defaultValue, 0.0f, 1.0f) : defaultValue;
    paramInfos.push_back(std::move(info));
}

void ParameterTable::SetOptionParamInfo(FFUInt32 id, const char* name, FFUInt32 numElements, float defaultValue)
{
    ParameterInfo info;
    info.ID = id;
    copyName(info.name, name);
    info.type = FF_TYPE_OPTION;
    info.elements.resize(numElements);
    info.defaultValue = defaultValue;
    paramInfos.push_back(std::move(info));
}

void ParameterTable::SetParamElementInfo(FFUInt32 id, FFUInt32 elementIndex, const char* name, float value)
{
    ParameterInfo* info = FindParamInfo(id);
    if (info == nullptr || elementIndex >= info->elements.size())
        return;
    info->elements[elementIndex].name = name != nullptr ? name : "";
    info->elements[elementIndex].value = value;
}
