#include "ValuesRow.h"

#include "CheckedModule.h"
#include "FrameStage.h"
#include "ParameterValue.h"
#include "RowJournal.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Values inside the range a host sends: the ends, the middle, the default
// and an option's element values.
std::vector<float> valuesInside(const LoadedModule::Parameter& p)
{
    if (p.type == FF_TYPE_OPTION && !p.elements.empty())
    {
        std::vector<float> values;
        for (const auto& element : p.elements)
            values.push_back(element.second);
        return values;
    }
    if (p.type == FF_TYPE_BOOLEAN || p.type == FF_TYPE_EVENT)
        return {1.0f, 0.0f};
    return {p.minimum, p.maximum, 0.5f * (p.minimum + p.maximum), p.defaultValue};
}

bool inside(const LoadedModule::Parameter& p, float value)
{
    const float slack = 1e-6f * (p.maximum - p.minimum);
    return std::isfinite(value) && value >= p.minimum - slack && value <= p.maximum + slack;
}

bool numeric(const LoadedModule::Parameter& p)
{
    return ParameterValue::carriesNumber(p) && p.type != FF_TYPE_BUFFER && std::isfinite(p.minimum) &&
           std::isfinite(p.maximum) && p.minimum < p.maximum;
}
} // namespace

const std::vector<ValuesRow::BrokenValue>& ValuesRow::brokenValues()
{
    using P = LoadedModule::Parameter;
    // clang-format off
    static const std::vector<BrokenValue> values = {
        {"NaN",             [](const P&) { return std::numeric_limits<float>::quiet_NaN(); }},
        {"+infinity",       [](const P&) { return std::numeric_limits<float>::infinity(); }},
        {"-infinity",       [](const P&) { return -std::numeric_limits<float>::infinity(); }},
        {"below the range", [](const P& p) { return p.minimum - (p.maximum - p.minimum); }},
        {"above the range", [](const P& p) { return p.maximum + (p.maximum - p.minimum); }},
        {"1e30",            [](const P&) { return 1e30f; }},
        {"-1e30",           [](const P&) { return -1e30f; }},
    };
    // clang-format on
    return values;
}

std::string ValuesRow::what() const
{
    return "each parameter set inside its range reads back as set; NaN, infinities and values outside the range "
           "read back inside it, and frames with them neither crash, fail nor raise a GL error";
}

void ValuesRow::run(CheckedModule& checked, RowJournal& journal) const
{
    const LoadedModule& module = checked.module();
    FrameStage stage(checked, 96, 72);
    journal.step("code 18 (instantiate GL)");
    const FFInstanceID instance = checked.instantiate(stage.width(), stage.height());
    if (instance == nullptr)
    {
        journal.fail("code 18 refused an instance of 96 x 72");
        return;
    }
    std::vector<const LoadedModule::Parameter*> numbers;
    for (const auto& p : checked.parameters())
        if (numeric(p))
            numbers.push_back(&p);

    int roundTrips = 0;
    for (const auto* p : numbers)
    {
        const std::string named = "parameter " + std::to_string(p->index) + " \"" + p->name + "\"";
        for (const float value : valuesInside(*p))
        {
            journal.step(named + " set to " + number(value));
            module.setParameter(instance, p->index, value);
            const float back = module.getParameter(instance, p->index);
            ++roundTrips;
            if (!(std::fabs(back - value) <= 1e-6f * (p->maximum - p->minimum)))
                journal.fail(named + ": set to " + number(value) + ", it reads back " + number(back));
        }
        for (const auto& broken : brokenValues())
        {
            const float value = broken.value(*p);
            journal.step(named + " set to " + broken.name);
            module.setParameter(instance, p->index, value);
            const float back = module.getParameter(instance, p->index);
            if (!inside(*p, back))
                journal.fail(named + ": set to " + broken.name + " (" + number(value) + "), it reads back " +
                             number(back) + ", outside its range " + number(p->minimum) + " to " + number(p->maximum));
        }
        module.setParameter(instance, p->index, p->defaultValue);
    }

    // Frames with the broken values: every parameter at once, then each
    // alone beside the defaults.
    int frames = 0;
    const auto frame = [&](const std::string& with)
    {
        journal.step("code 17 with " + with);
        const FFUInt32 answer = stage.frame(instance);
        ++frames;
        if (answer != FF_SUCCESS)
            journal.fail("code 17 failed with " + with);
        for (const auto& error : stage.takeErrors())
            journal.fail("code 17 with " + with + " raised " + error);
    };
    for (const auto& broken : brokenValues())
    {
        for (const auto* p : numbers)
            module.setParameter(instance, p->index, broken.value(*p));
        frame(std::string("every parameter ") + (broken.name[0] == '1' || broken.name[0] == '-' ? "at " : "") +
              broken.name);
        for (const auto* p : numbers)
        {
            checked.applyDefaults(instance);
            module.setParameter(instance, p->index, broken.value(*p));
            frame("\"" + p->name + "\" " + broken.name);
        }
    }
    checked.applyDefaults(instance);
    frame("the defaults again");
    journal.step("code 19 (deinstantiate GL)");
    module.deinstantiate(instance);
    journal.summary(std::to_string(roundTrips) + " values read back as set; " + std::to_string(numbers.size()) +
                    " parameters held inside their ranges against " + std::to_string(brokenValues().size()) +
                    " broken values; " + std::to_string(frames) + " frames with them");
}
