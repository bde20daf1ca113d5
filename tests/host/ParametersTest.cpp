// The 32 parameters exactly as a host reads them.
#include "ExpectedParameters.h"
#include "ModuleTest.h"

TEST_F(ModuleTest, ThirtyTwoParametersAsTheHostSeesThem)
{
    const auto parameters = module().parameters();
    ASSERT_EQ(parameters.size(), 32u);
    ASSERT_EQ(expected::parameters.size(), 32u);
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
        if (p.type != FF_TYPE_OPTION)
        {
            EXPECT_EQ(module().callUInt(FF_GET_NUM_PARAMETER_ELEMENTS, i), 1u) << e.name;
        }
    }
}
