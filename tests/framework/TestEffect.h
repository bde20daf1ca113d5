// A small effect on the framework: a few parameters of each kind, and a
// main program whose texts a test chooses.
#pragma once

#include "EffectBase.h"

class TestEffect : public EffectBase
{
public:
    explicit TestEffect(FFInt32 type = FF_EFFECT) : EffectBase(type) {}

    using EffectBase::addColorParameter;
    using EffectBase::addParameter;
    using EffectBase::colorGroups;
    using EffectBase::endOptionParameter;
    using EffectBase::nextParameterIndex;
    using EffectBase::screenQuad;
    using EffectBase::setShaderSources;
    using EffectBase::uniformLocations;
    using EffectBase::uniformNames;
    using EffectBase::usesInputTexture;

    int addOption(const char* name, float defaultValue, std::initializer_list<std::pair<const char*, float>> elements)
    {
        const int index = nextParameterIndex();
        SetOptionParamInfo(static_cast<FFUInt32>(index), name, static_cast<FFUInt32>(elements.size()), defaultValue);
        FFUInt32 k = 0;
        for (const auto& [elementName, value] : elements)
            SetParamElementInfo(static_cast<FFUInt32>(index), k++, elementName, value);
        endOptionParameter();
        return index;
    }

    // What a host's instantiation does before GL set-up: every parameter
    // starts at the default the host was told.
    void applyHostDefaults()
    {
        for (const auto& info : ParamInfos())
            SetFloatParameter(info.ID, info.defaultValue);
    }
};
