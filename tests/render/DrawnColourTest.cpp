// The live panel's colour picker: the colour it shows is the one the effect
// draws, and a colour picked becomes members within range that draw it.
#include "DrawnColour.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using Triple = std::array<float, 3>;

void expectNear(const Triple& got, const Triple& wanted, float tolerance)
{
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], wanted[k], tolerance) << "component " << k;
}

TEST(DrawnColour, ShowsTheColourTheEffectDraws)
{
    struct Case
    {
        Triple members;
        Triple rgb;
    };
    const Case cases[] = {
        // Skeinfly's defaults: saturation and brightness 2 push components
        // past 0..1, which the particle program cuts.
        {{0.123f, 2.0f, 2.0f}, {1.0f, 0.9333f, 0.0f}},
        {{0.234f, 2.0f, 2.0f}, {0.4f, 1.0f, 0.0f}},
        {{0.345f, 2.0f, 2.0f}, {0.0f, 1.0f, 0.0f}},
        // Whole degrees: 0.9999 is 359 degrees, not a full turn.
        {{0.9999f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0167f}},
        {{0.5f, 0.5f, 1.0f}, {0.5f, 1.0f, 1.0f}},
        {{0.3f, 0.0f, 0.6f}, {0.6f, 0.6f, 0.6f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.members[0] << " " << c.members[1] << " " << c.members[2]);
        expectNear(DrawnColour::drawn(c.members), c.rgb, 1e-4f);
    }
}

TEST(DrawnColour, APickedColourBecomesMembersInRangeThatDrawIt)
{
    const Triple current = {0.123f, 2.0f, 2.0f};
    const Triple picked[] = {{1.0f, 0.0f, 0.0f},  {1.0f, 0.9333f, 0.0f}, {0.2f, 0.6f, 0.55f}, {0.1f, 0.1f, 0.8f},
                             {0.9f, 0.2f, 0.95f}, {1.0f, 0.0f, 0.01f},   {0.5f, 0.5f, 0.5f},  {1.0f, 1.0f, 1.0f}};
    for (const auto& rgb : picked)
    {
        SCOPED_TRACE(::testing::Message() << rgb[0] << " " << rgb[1] << " " << rgb[2]);
        const Triple members = DrawnColour::members(rgb, current);
        for (float member : members)
        {
            EXPECT_GE(member, 0.0f);
            EXPECT_LE(member, 1.0f);
        }
        // Within what a whole degree of hue moves a component (1/60).
        expectNear(DrawnColour::drawn(members), rgb, 1.0f / 60.0f);
    }
    // A grey says nothing of the hue and black nothing of the saturation
    // either: they stay as they were, and black is drawn black.
    expectNear(DrawnColour::members({0.5f, 0.5f, 0.5f}, current), {0.123f, 0.0f, 0.5f}, 0.0f);
    expectNear(DrawnColour::members({0.0f, 0.0f, 0.0f}, current), {0.123f, 2.0f, 0.0f}, 0.0f);
    expectNear(DrawnColour::drawn(DrawnColour::members({0.0f, 0.0f, 0.0f}, current)), {0.0f, 0.0f, 0.0f}, 0.0f);
}
} // namespace
