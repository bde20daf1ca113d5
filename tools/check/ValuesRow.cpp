/*
 * Runs the "values" check row against one FFGL plug-in instance. A ValueProbe owns that instance
 * on a 96 x 72 FrameStage. It keeps the parameters that carry a number over a finite, non-empty
 * range, and it turns what it sees into journal steps, failures or warnings. run sets values
 * inside each range and checks they read back, checks the options after each event with and
 * without a frame, then sends the finite broken values through tryBroken. runCase sends only NaN
 * and the infinities, and its findings are warnings. The probe's destructor deinstantiates, so
 * every use of the instance must end before the probe goes out of scope.
 */
#include "ValuesRow.h"

#include "CheckedModule.h"
#include "FrameStage.h"
#include "ModuleText.h"
#include "ParameterValue.h"
#include "RowJournal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
// Formats with %g, which keeps six significant digits: 0.5f gives "0.5" and 1e30f gives "1e+30".
// 32 bytes hold any float printed this way.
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
    // An option with elements is tried only at its elements' values. Elements of 0 and 0.5 give
    // exactly those two values, not the ends of the range.
    if (p.type == FF_TYPE_OPTION && !p.elements.empty())
    {
        std::vector<float> values;
        for (const auto& element : p.elements)
            values.push_back(element.second);
        return values;
    }
    // Booleans and events end on 0, so the last value set before the default is restored lowers
    // them.
    if (p.type == FF_TYPE_BOOLEAN || p.type == FF_TYPE_EVENT)
        return {1.0f, 0.0f};
    // For a range of 0 to 1 with a default of 0.25, this gives 0, 1, 0.5 and 0.25, in that order.
    return {p.minimum, p.maximum, 0.5f * (p.minimum + p.maximum), p.defaultValue};
}

bool inside(const LoadedModule::Parameter& p, float value)
{
    // The slack is a millionth of the range width. For 0 to 10 it is 1e-5, so 10.00001 still
    // counts as inside. isfinite rejects NaN and the infinities before the comparisons run.
    const float slack = 1e-6f * (p.maximum - p.minimum);
    return std::isfinite(value) && value >= p.minimum - slack && value <= p.maximum + slack;
}

bool numeric(const LoadedModule::Parameter& p)
{
    // A finite, strictly increasing range is needed because the slack, the read-back tolerance and
    // the below and above values are all derived from its width. With a range of 2 to 2, those
    // values would equal the ends.
    return ParameterValue::carriesNumber(p) && p.type != FF_TYPE_BUFFER && std::isfinite(p.minimum) &&
           std::isfinite(p.maximum) && p.minimum < p.maximum;
}
} // namespace

// Built once, on the first call. Lambdas with no capture convert to the plain function pointer
// that BrokenValue holds. The four entries with no third field keep finite true. For a range of 0
// to 1, "below the range" is -1 and "above the range" is 2. run takes the finite entries and
// runCase takes the others, each in this order.
const std::vector<ValuesRow::BrokenValue>& ValuesRow::brokenValues()
{
    using P = LoadedModule::Parameter;
    // clang-format off
    static const std::vector<BrokenValue> values = {
        {"NaN",             [](const P&) { return std::numeric_limits<float>::quiet_NaN(); }, false},
        {"+infinity",       [](const P&) { return std::numeric_limits<float>::infinity(); }, false},
        {"-infinity",       [](const P&) { return -std::numeric_limits<float>::infinity(); }, false},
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
    return "each parameter set inside its range reads back as set; values outside it read back as sent, limited "
           "or unchanged; the display text after each is readable; options hold an element's value after events; "
           "frames with the values neither crash, fail nor raise a GL error (NaN and infinities: warnings)";
}

namespace
{
// The row's instance and what it reports through, for the body and the
// case.
class ValueProbe
{
public:
    // Members are built in declaration order, so stage exists before instantiate asks for its
    // size. A refused instance is logged as a failure and instance stays null; run and runCase
    // test for that and return. numbers points into checked.parameters(), which must not change
    // while the probe lives.
    ValueProbe(CheckedModule& checked, RowJournal& journal, bool beyondContract)
        : checked(checked), module(checked.module()), journal(journal), stage(checked, 96, 72),
          beyondContract(beyondContract)
    {
        journal.step("code 18 (instantiate GL)");
        instance = checked.instantiate(stage.width(), stage.height());
        if (instance == nullptr)
            journal.fail("code 18 refused an instance of 96 x 72");
        for (const auto& p : checked.parameters())
            if (numeric(p))
                numbers.push_back(&p);
    }
    ~ValueProbe()
    {
        // Without an instance there is nothing to tear down, and no code 19 step is logged.
        if (instance == nullptr)
            return;
        journal.step("code 19 (deinstantiate GL)");
        stage.prepare();
        module.deinstantiate(instance);
    }
    ValueProbe(const ValueProbe&) = delete;
    ValueProbe& operator=(const ValueProbe&) = delete;

    // The same text becomes a warning in runCase's probe, where beyondContract is true, and a
    // failure in run's.
    void finding(const std::string& text)
    {
        if (beyondContract)
            journal.warn(text + " (beyond the FFGL contract: a host that keeps its rules never sends it)");
        else
            journal.fail(text);
    }

    // Code 7 after a value: null (not implemented) or a text a host can
    // read and show.
    void display(const LoadedModule::Parameter& p, const std::string& after)
    {
        journal.step("code 7 (parameter display) for \"" + p.name + "\" after " + after);
        // The parameter index goes out as the call's argument, and the PointerValue of the answer
        // is read as a C string.
        const auto* text = static_cast<const char*>(
            module.call(FF_GET_PARAMETER_DISPLAY, ffMixedFromUInt(p.index), instance).PointerValue);
        // Counted before the null test, so null answers also add to the display count in the
        // summary.
        ++displays;
        if (text == nullptr)
            return;
        bool terminated = true;
        // Reads at most 256 bytes; terminated comes back false when none of them is a zero byte.
        const std::string shown = ModuleText::read(text, 256, terminated);
        const std::string named = "code 7 (parameter display) for \"" + p.name + "\" after " + after;
        // Only a terminated, printable text counts toward longestDisplay, which run compares with
        // 16.
        if (!terminated)
            finding(named + " answered a text that runs on past 256 bytes with no terminating zero");
        else if (!ModuleText::printable(shown))
            finding(named + " answered " + ModuleText::quoted(shown) + ", with characters a host cannot show");
        else
            longestDisplay = std::max(longestDisplay, shown.size());
    }

    void frame(const std::string& with)
    {
        journal.step("code 17 with " + with);
        // Errors are taken right after each frame, so every GL error is reported against the
        // values of that frame.
        const FFUInt32 answer = stage.frame(instance);
        ++frames;
        if (answer != FF_SUCCESS)
            finding("code 17 failed with " + with);
        for (const auto& error : stage.takeErrors())
            finding("code 17 with " + with + " raised " + error);
    }

    // Broken values: read back as sent, limited to the range, or unchanged.
    void tryBroken(const ValuesRow::BrokenValue& broken)
    {
        for (const auto* p : numbers)
        {
            const std::string named = "parameter " + std::to_string(p->index) + " \"" + p->name + "\"";
            const float value = broken.value(*p);
            journal.step(named + " set to " + broken.name);
            // The value from before the set is kept, so an implementation that ignores the value
            // it is sent can pass as unchanged.
            const float was = module.getParameter(instance, p->index);
            module.setParameter(instance, p->index, value);
            const float back = module.getParameter(instance, p->index);
            // NaN never equals itself, so a NaN that was sent or held matches only a NaN read
            // back.
            const bool asSent = std::isnan(value) ? std::isnan(back) : back == value;
            const bool unchanged = std::isnan(was) ? std::isnan(back) : back == was;
            // A finding needs all three tests to fail. For a range of 0 to 1 that is sent 2:
            // reading back 2, 1 or the earlier 0.3 passes, but reading back 1.5 is a finding.
            if (!asSent && !unchanged && !inside(*p, back))
                finding(named + ": set to " + broken.name + " (" + number(value) + "), it reads back " + number(back) +
                        ": neither as sent, nor within its range " + number(p->minimum) + " to " + number(p->maximum) +
                        ", nor as it was (" + number(was) + ")");
            display(*p, broken.name);
            // Restored to the default, so the next parameter starts beside defaults.
            module.setParameter(instance, p->index, p->defaultValue);
        }
        // Frames with them: every parameter at once, then each alone beside
        // the defaults.
        for (const auto* p : numbers)
            module.setParameter(instance, p->index, broken.value(*p));
        // Names starting with '1' or '-' get "at", so the step reads "every parameter at 1e30" but
        // "every parameter NaN".
        frame(std::string("every parameter ") + (broken.name[0] == '1' || broken.name[0] == '-' ? "at " : "") +
              broken.name);
        for (const auto* p : numbers)
        {
            // Defaults are applied first, so only this parameter carries the broken value in its
            // frame.
            checked.applyDefaults(instance);
            module.setParameter(instance, p->index, broken.value(*p));
            frame("\"" + p->name + "\" " + broken.name);
        }
        // Leaves the instance at its defaults for the next broken value or the closing frame.
        checked.applyDefaults(instance);
    }

    CheckedModule& checked;
    const LoadedModule& module;
    RowJournal& journal;
    FrameStage stage;
    bool beyondContract;
    FFInstanceID instance = nullptr;
    std::vector<const LoadedModule::Parameter*> numbers;
    int frames = 0;
    int displays = 0;
    std::size_t longestDisplay = 0;
};

// Whether a value read back is the one set, as its type allows.
bool readsBackAsSet(const LoadedModule::Parameter& p, float value, float back)
{
    // An event is momentary: raised, it may read back 0 at once.
    if (p.type == FF_TYPE_EVENT && back == 0.0f)
        return true;
    // An integer may come back as its whole number.
    if (p.type == FF_TYPE_INTEGER && std::fabs(back - value) <= 0.5f)
        return true;
    // Otherwise the value must come back within a millionth of the range, which is 1e-6 for 0 to
    // 1. An integer over 0 to 10 that is set to 5 and reads back 5.4 passes through the integer
    // test above, not this one.
    return std::fabs(back - value) <= 1e-6f * (p.maximum - p.minimum);
}
} // namespace

std::vector<CheckRow::IsolatedCase> ValuesRow::isolatedCases(int) const
{
    // The inputs count is not used; the single case is named for the report.
    return {{"NaN and infinite values", true}};
}

// The index is ignored because there is one case. The final frame at defaults checks that the
// instance still renders after the non-finite values.
void ValuesRow::runCase(std::size_t, CheckedModule& checked, RowJournal& journal) const
{
    ValueProbe probe(checked, journal, true);
    if (probe.instance == nullptr)
        return;
    for (const auto& broken : brokenValues())
        if (!broken.finite)
            probe.tryBroken(broken);
    probe.frame("the defaults again");
}

void ValuesRow::run(CheckedModule& checked, RowJournal& journal) const
{
    ValueProbe probe(checked, journal, false);
    if (probe.instance == nullptr)
        return;
    const LoadedModule& module = checked.module();
    const FFInstanceID instance = probe.instance;

    // Counts every value set and read back inside a range.
    int roundTrips = 0;
    for (const auto* p : probe.numbers)
    {
        const std::string named = "parameter " + std::to_string(p->index) + " \"" + p->name + "\"";
        for (const float value : valuesInside(*p))
        {
            journal.step(named + " set to " + number(value));
            module.setParameter(instance, p->index, value);
            const float back = module.getParameter(instance, p->index);
            ++roundTrips;
            if (!readsBackAsSet(*p, value, back))
                journal.fail(named + ": set to " + number(value) + ", it reads back " + number(back));
            probe.display(*p, number(value));
        }
        // Restored so that each later parameter, and the event checks, start from this default.
        module.setParameter(instance, p->index, p->defaultValue);
    }

    // Each event raised, with a frame: every option must still hold a value
    // one of its elements has.
    int events = 0;
    for (const auto& event : checked.parameters())
    {
        if (event.type != FF_TYPE_EVENT)
            continue;
        ++events;
        const std::string raised = "the event \"" + event.name + "\" raised";
        // Each event is raised twice, first without a frame and then with one; applyDefaults
        // starts both passes from the same state.
        for (const bool withFrame : {false, true})
        {
            journal.step(raised + (withFrame ? " and a frame" : ""));
            checked.applyDefaults(instance);
            module.setParameter(instance, event.index, 1.0f);
            if (withFrame)
                probe.frame(raised);
            for (const auto& option : checked.parameters())
            {
                if (option.type != FF_TYPE_OPTION || option.elements.empty())
                    continue;
                const float held = module.getParameter(instance, option.index);
                // Uses exact equality, so an option held 1e-7 off an element's value is reported.
                bool known = false;
                for (const auto& element : option.elements)
                    known = known || element.second == held;
                if (!known)
                    journal.fail("after " + raised + (withFrame ? " and a frame" : "") + ", the option \"" +
                                 option.name + "\" reads back " + number(held) + ", the value of none of its elements");
            }
            // The event is lowered at the end of each pass, and applyDefaults follows the pair.
            module.setParameter(instance, event.index, 0.0f);
        }
        checked.applyDefaults(instance);
    }

    // Only finite values are sent here; NaN and the infinities run in runCase, where they only
    // warn.
    for (const auto& broken : brokenValues())
        if (broken.finite)
            probe.tryBroken(broken);
    probe.frame("the defaults again");
    // Only texts that were measured count here, meaning those that were terminated and printable.
    if (probe.longestDisplay > 16)
        journal.note("code 7 answered display texts of up to " + std::to_string(probe.longestDisplay) +
                     " bytes; an FFGL 1 host shows 16");
    // The events part is left out when the plug-in has none, and the word is singular for one
    // event.
    journal.summary(
        std::to_string(roundTrips) + " values read back as set; " + std::to_string(probe.numbers.size()) +
        " parameters given values outside their ranges; " + std::to_string(probe.displays) +
        " display texts after them" +
        (events > 0 ? "; options after " + std::to_string(events) + (events == 1 ? " event" : " events") : "") + "; " +
        std::to_string(probe.frames) + " frames with them (NaN and infinities in a process of their own)");
}
