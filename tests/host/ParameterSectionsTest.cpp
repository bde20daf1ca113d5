// The order a host shows parameters in: a member appended to an earlier
// group joins it, everything else keeps the module's order.
#include "ParameterSections.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
struct SectionCase
{
    const char* name;
    // Each parameter's group, in module order.
    std::vector<std::string> groups;
    std::vector<std::size_t> shown;
};

// A failure names the case, not its bytes.
void PrintTo(const SectionCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<LoadedModule::Parameter> withGroups(const std::vector<std::string>& groups)
{
    std::vector<LoadedModule::Parameter> parameters(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i)
    {
        parameters[i].index = static_cast<FFUInt32>(i);
        parameters[i].group = groups[i];
    }
    return parameters;
}

class ParameterSectionsTest : public testing::TestWithParam<SectionCase>
{
};

TEST_P(ParameterSectionsTest, ShowsEachGroupTogether)
{
    EXPECT_EQ(ParameterSections::order(withGroups(GetParam().groups)), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, ParameterSectionsTest,
    testing::Values(SectionCase{"NoParameters", {}, {}},
                    SectionCase{"RunsKeepTheModuleOrder", {"A", "A", "B", "C", "C"}, {0, 1, 2, 3, 4}},
                    SectionCase{"AppendedMemberJoinsItsGroup", {"A", "B", "B", "C", "B"}, {0, 1, 2, 4, 3}},
                    SectionCase{"SeveralAppendedKeepTheirOrder", {"A", "B", "A", "C", "A"}, {0, 2, 4, 1, 3}},
                    SectionCase{"UngroupedStayInPlace", {"", "A", "", "A", ""}, {0, 1, 3, 2, 4}}),
    [](const testing::TestParamInfo<SectionCase>& info) { return info.param.name; });
} // namespace
