/*
 * Turns parameter definitions into host-facing records. Each record's ID is its position in append
 * order. The definitions are kept beside the records at the same index. Lookups scan the records
 * linearly by ID.
 */
#include "ParameterTable.h"

#include <algorithm>
#include <cstring>

namespace
{
// Longer names are cut to 16 bytes with no terminating zero, so "Brightness Amount" keeps its
// first 16 bytes.
void copyName(char (&field)[16], const char* name)
{
    std::memset(field, 0, sizeof field);
    if (name != nullptr)
        std::memcpy(field, name, strnlen(name, sizeof field));
}
} // namespace

const ParameterTable::ParameterInfo* ParameterTable::FindParamInfo(FFUInt32 id) const
{
    // Linear scan returning the first match; since IDs are append positions, this is the record at
    // index id.
    for (const auto& info : paramInfos)
        if (info.ID == id)
            return &info;
    return nullptr;
}

ParameterTable::ParameterInfo* ParameterTable::FindParamInfo(FFUInt32 id)
{
    // Shares the const lookup; casting away const is sound because this object is not const.
    return const_cast<ParameterInfo*>(static_cast<const ParameterTable*>(this)->FindParamInfo(id));
}

FFUInt32 ParameterTable::addParameterRecord(const ParameterDefinition& definition)
{
    ParameterInfo info;
    // The size before appending, so the first record gets 0 and the second 1.
    info.ID = static_cast<FFUInt32>(paramInfos.size());
    copyName(info.name, definition.name);
    info.type = definition.type;
    // Every record has one element; an option one per choice, a buffer one
    // per value it holds (all 0 until the host sets them).
    if (definition.type == FF_TYPE_OPTION)
    {
        // A null choice name becomes an empty string.
        info.elements.resize(definition.elementCount);
        for (std::size_t k = 0; k < definition.elementCount; ++k)
            info.elements[k] = {definition.elements[k].name != nullptr ? definition.elements[k].name : "",
                                definition.elements[k].value};
    }
    else if (definition.type == FF_TYPE_BUFFER)
    {
        // Buffer elements start with no name and the value 0.
        info.elements.resize(definition.elementCount);
    }
    else
    {
        info.elements.resize(1);
    }
    info.usage = definition.usage;
    info.group = definition.group != nullptr ? definition.group : "";
    info.label = definition.label != nullptr ? definition.label : "";
    info.maximum = definition.maximum;
    // Clamped to 0..maximum: a default of 1.5 becomes 1.0 when maximum is 1 and stays 1.5 when
    // maximum is 2.
    info.defaultValue = definition.type == FF_TYPE_STANDARD
                            ? std::clamp(definition.defaultValue, 0.0f, definition.maximum)
                            : definition.defaultValue;
    paramInfos.push_back(std::move(info));
    // Appended in the same order as the records, so definitions[ID] belongs to record ID.
    definitions.push_back(definition);
    return paramInfos.back().ID;
}
