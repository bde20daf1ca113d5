// The renderer's capture count: on which frames a render asks Skeinfly for a
// capture, and that no other module is counted.
#include "SkeinflyProfile.h"
#include "ExpectedParameters.h"
#include "ParameterPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Skeinfly's parameters as the renderer reads them from the module.
std::vector<LoadedModule::Parameter> skeinflyParameters()
{
    // Only index, name, type, default and elements are filled; the index is the position in the
    // expected table.
    std::vector<LoadedModule::Parameter> parameters;
    for (const auto& e : expected::parameters)
    {
        LoadedModule::Parameter p;
        p.index = static_cast<FFUInt32>(parameters.size());
        p.name = e.name;
        p.type = e.type;
        p.defaultValue = e.defaultValue;
        p.elements = e.elements;
        parameters.push_back(p);
    }
    return parameters;
}

// captureFrames lists, in rising order, every frame on which a capture must be requested.
struct CaptureCase
{
    const char* what;
    std::vector<std::string> sets;
    std::vector<std::string> events;
    std::vector<std::string> ramps;
    std::vector<int> captureFrames;
};
} // namespace

TEST(SkeinflyProfile, CountsTheFramesThatAskForACapture)
{
    constexpr int frames = 6;
    // Frame 0 always captures. "Single Shape@2" captures on 2, where it turns on, and on 3, where
    // it turns off again. A ramp of Single Shape or of Outline source adds only frame 3, while a
    // fixed setting adds nothing past frame 0.
    const CaptureCase cases[] = {
        {"nothing but the first frame", {}, {}, {}, {0}},
        {"update events", {}, {"update@2,4"}, {}, {0, 2, 4}},
        {"Auto update on", {"Auto update=on"}, {}, {}, {0, 1, 2, 3, 4, 5}},
        {"Auto update on one frame", {}, {"Auto update@3"}, {}, {0, 3}},
        {"Single Shape on and off again", {}, {"Single Shape@2"}, {}, {0, 2, 3}},
        {"Single Shape ramped on", {}, {}, {"Single Shape=0:1"}, {0, 3}},
        {"Outline source set to Edges", {"Outline source=Edges"}, {}, {}, {0}},
        {"Outline source ramped to Edges", {}, {}, {"Outline source=0:1"}, {0, 3}},
        {"other parameters change", {"Speed=0.9"}, {}, {"Threshold=0:1"}, {0}},
    };
    const auto parameters = skeinflyParameters();
    SkeinflyProfile profile;
    // One profile is attached once and reused for every case; each case builds its own plan.
    ASSERT_TRUE(profile.attach("QSfw", parameters));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParameterPlan plan;
        std::string error;
        ASSERT_TRUE(plan.build(parameters, c.sets, c.events, c.ramps, frames, error)) << error;
        std::vector<int> requested;
        for (int frame = 0; frame < frames; ++frame)
            if (profile.captureRequested(plan, frame))
                requested.push_back(frame);
        EXPECT_EQ(requested, c.captureFrames);
    }
}

TEST(SkeinflyProfile, StaysDetachedFromAnyOtherModule)
{
    ParameterPlan plan;
    std::string error;
    ASSERT_TRUE(plan.build(skeinflyParameters(), {}, {"update@0"}, {}, 1, error)) << error;

    SkeinflyProfile profile;
    // Attaching needs the module identifier "QSfw"; the same parameter names under "Tpas" are
    // refused.
    EXPECT_FALSE(profile.attach("Tpas", skeinflyParameters())) << "the same parameter names, another module";
    EXPECT_FALSE(profile.attached());
    // Once an attach has failed, the profile requests no capture, even for a frame with an update
    // event.
    EXPECT_FALSE(profile.captureRequested(plan, 0));

    // Attaching fails with an empty parameter list even when the identifier matches.
    EXPECT_FALSE(profile.attach("QSfw", {})) << "no capture parameters";
    EXPECT_FALSE(profile.captureRequested(plan, 0));
}
