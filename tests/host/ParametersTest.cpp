// The parameters exactly as a host reads them.
#include "ExpectedParameters.h"
#include "ModuleTest.h"
#include "ParameterSections.h"

#include <set>
#include <string>

TEST_F(ModuleTest, EveryParameterAsTheHostSeesIt)
{
    const auto parameters = module().parameters();
    ASSERT_EQ(parameters.size(), expected::parameters.size());
    for (FFUInt32 i = 0; i < parameters.size(); ++i)
    {
        const auto& p = parameters[i];
        const auto& e = expected::parameters[i];
        EXPECT_EQ(p.name, e.name) << "parameter " << i;
        EXPECT_EQ(p.type, e.type) << e.name;
        EXPECT_EQ(p.defaultValue, e.defaultValue) << e.name;
        EXPECT_EQ(p.minimum, e.minimum) << e.name;
        EXPECT_EQ(p.maximum, e.maximum) << e.name;
        EXPECT_EQ(p.elements, e.elements) << e.name;
        EXPECT_EQ(p.group, e.group) << e.name;
        EXPECT_EQ(p.usage, e.usage) << e.name;
        EXPECT_EQ(p.elementCount, e.elementCount) << e.name;
        EXPECT_FALSE(p.label.has_value()) << "labels are an instance's: " << e.name;
    }
}

// A host folds consecutive parameters of one group into one section: a
// group must not come back after another, and every parameter has one. The
// one exception is a parameter appended to an earlier group, so that the IDs
// hosts stored stay; our hosts show it in its group (ParameterSections).
TEST_F(ModuleTest, GroupsFormOneRunEach)
{
    const auto parameters = module().parameters();
    ASSERT_FALSE(parameters.empty());
    const std::vector<std::string> sections = {"Motion",  "Particles", "Capture",       "Trails and glow",
                                               "Colours", "Picture",   "Audio and beat"};
    const std::set<std::string> appended = {"Outline source"};
    const auto runs = [&](const std::vector<std::size_t>& shown, bool allowAppended)
    {
        std::set<std::string> closed;
        std::string current;
        std::vector<std::string> order;
        for (const std::size_t i : shown)
        {
            const auto& p = parameters[i];
            EXPECT_FALSE(p.group.empty()) << p.name;
            if (p.group == current || (allowAppended && appended.count(p.name) != 0))
                continue;
            EXPECT_EQ(closed.count(p.group), 0u) << "\"" << p.group << "\" comes back at \"" << p.name << "\"";
            if (!current.empty())
                closed.insert(current);
            current = p.group;
            order.push_back(current);
        }
        return order;
    };
    std::vector<std::size_t> moduleOrder(parameters.size());
    for (std::size_t i = 0; i < moduleOrder.size(); ++i)
        moduleOrder[i] = i;
    EXPECT_EQ(runs(moduleOrder, true), sections) << "in the module's order";
    EXPECT_EQ(runs(ParameterSections::order(parameters), false), sections) << "as our hosts show them";
    for (const auto& p : parameters)
        if (appended.count(p.name) != 0)
        {
            EXPECT_EQ(p.group, "Capture") << p.name;
        }
}
