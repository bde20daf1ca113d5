// A small effect on the framework: a few parameters of each kind, and a
// main program whose texts a test chooses. Its rows are made one at a time,
// so it keeps their texts for as long as it lives.
#pragma once

#include "EffectBase.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class TestEffect : public EffectBase
{
public:
    explicit TestEffect(FFInt32 type = FF_EFFECT) : EffectBase(type) {}

    using EffectBase::colorGroups;
    using EffectBase::parameterCount;
    using EffectBase::parameterUniformNames;
    using EffectBase::screenQuad;
    using EffectBase::setShaderSources;
    using EffectBase::uniformLocations;
    using EffectBase::usesInputTexture;

    int addParameter(const std::string& name, const std::string& uniform, FFUInt32 type, float defaultValue,
                     float maximum = 1.0f)
    {
        return static_cast<int>(EffectBase::addParameter({keep(name), "", "", type, defaultValue, keep(uniform),
                                                          UniformWriter::parameterWalk, nullptr, 0, maximum}));
    }

    int addOption(const char* name, float defaultValue, std::initializer_list<std::pair<const char*, float>> elements)
    {
        auto& kept = elementLists.emplace_back();
        for (const auto& [elementName, value] : elements)
            kept.push_back({keep(elementName), value});
        return static_cast<int>(EffectBase::addParameter({keep(name), "", "", FF_TYPE_OPTION, defaultValue, "",
                                                          UniformWriter::parameterWalk, kept.data(), kept.size()}));
    }

    // A colour group as an effect's table lists it: hue, saturation,
    // brightness and alpha, the last feeding no uniform; saturation and
    // brightness start at 2, inside their range.
    void addColorParameter(const std::string& name, const std::string& red, const std::string& green,
                           const std::string& blue, float defaultHue)
    {
        addParameter(name, red, FF_TYPE_HUE, defaultHue);
        addParameter(name + "_saturation", green, FF_TYPE_SATURATION, 2.0f, 2.0f);
        addParameter(name + "_brighthness", blue, FF_TYPE_BRIGHTNESS, 2.0f, 2.0f);
        addParameter(name + "_alpha", "", FF_TYPE_ALPHA, 1.0f);
    }

    // What a host's instantiation does before GL set-up: every parameter
    // starts at the default the host was told.
    void applyHostDefaults()
    {
        for (const auto& info : ParamInfos())
            SetFloatParameter(info.ID, info.defaultValue);
    }

private:
    const char* keep(const std::string& text) { return texts.emplace_back(text).c_str(); }

    // Deques: what they hold stays where it is as they grow.
    std::deque<std::string> texts;
    std::deque<std::vector<OptionElement>> elementLists;
};
