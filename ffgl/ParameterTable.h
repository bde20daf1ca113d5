// The records from which a host's parameter queries are answered, made
// from the effect's table of parameter definitions, which the table keeps
// for the effect's side (values and uniforms) to read too.
#pragma once

#include "FFGL.h"
#include "ParameterDefinition.h"

#include <string>
#include <vector>

class ParameterTable
{
public:
    struct ParameterElement
    {
        std::string name;
        float value = 0.0f;
    };

    struct ParameterInfo
    {
        FFUInt32 ID = 0;
        char name[16] = {}; // not zero-terminated when the name fills it
        FFUInt32 type = FF_TYPE_STANDARD;
        std::vector<ParameterElement> elements;
        FFUInt32 usage = FF_USAGE_STANDARD;
        std::string group;
        std::string label;
        bool visible = true;
        float minimum = 0.0f;
        float maximum = 1.0f;
        float defaultValue = 0.0f;
        std::string defaultText;
        std::vector<std::string> fileExtensions;
        FFUInt64 pendingEvents = 0;
    };

    ParameterTable() = default;
    virtual ~ParameterTable() = default;
    ParameterTable(const ParameterTable&) = delete;
    ParameterTable& operator=(const ParameterTable&) = delete;

    FFUInt32 GetNumParams() const { return static_cast<FFUInt32>(paramInfos.size()); }

    // First record whose ID equals id, or null.
    const ParameterInfo* FindParamInfo(FFUInt32 id) const;
    ParameterInfo* FindParamInfo(FFUInt32 id);

    std::vector<ParameterInfo>& ParamInfos() { return paramInfos; }
    const std::vector<ParameterInfo>& ParamInfos() const { return paramInfos; }

    // The definitions, by parameter ID.
    const std::vector<ParameterDefinition>& parameterDefinitions() const { return definitions; }

protected:
    // Appends the parameter's record, with the next ID, and its
    // definition; answers the ID. A standard parameter's default is
    // limited to its range; other types keep theirs. The definition's
    // texts are read for as long as the table lives: an effect's table is a
    // constant.
    FFUInt32 addParameterRecord(const ParameterDefinition& definition);

private:
    std::vector<ParameterInfo> paramInfos;
    std::vector<ParameterDefinition> definitions;
};
