// GL instances made, driven and released through plugMain on a real
// headless context, as a host does.
#include "ExpectedParameters.h"
#include "ModuleTest.h"

namespace
{
// Typed as FFUInt32 so EXPECT_EQ compares it with the module's FFUInt32 answers.
constexpr FFUInt32 fail = FF_FAIL;
// The first index past the table.
const FFUInt32 unknown = static_cast<FFUInt32>(expected::parameters.size());
} // namespace

TEST_F(ModuleGLTest, NewInstanceStartsWithTheHostDefaults)
{
    FFInstanceID instance = module().instantiate(width, height);
    ASSERT_NE(instance, nullptr);
    // Each parameter of a fresh instance reads back as its table default.
    for (FFUInt32 i = 0; i < expected::parameters.size(); ++i)
        EXPECT_EQ(module().getParameter(instance, i), expected::parameters[i].defaultValue)
            << expected::parameters[i].name;
    // Reading an index past the table gives 0.0f rather than failing.
    EXPECT_EQ(module().getParameter(instance, unknown), 0.0f);

    // Setting an unknown index succeeds, and the follow-up read shows nothing was stored.
    EXPECT_EQ(module().setParameter(instance, unknown, 0.9f), FF_SUCCESS) << "an unknown index is ignored";
    EXPECT_EQ(module().getParameter(instance, unknown), 0.0f);
    // A known index stores the value exactly: 0.75 reads back unchanged.
    EXPECT_EQ(module().setParameter(instance, 0, 0.75f), FF_SUCCESS);
    EXPECT_EQ(module().getParameter(instance, 0), 0.75f);
    EXPECT_EQ(module().deinstantiate(instance), FF_SUCCESS);
}

TEST_F(ModuleGLTest, InstanceCodesAnswerAsAHostExpects)
{
    FFInstanceID instance = module().instantiate(width, height);
    ASSERT_NE(instance, nullptr);

    // Input 0 reports status 1; input 1 is answered with FF_FAIL.
    EXPECT_EQ(module().callUInt(FF_GET_INPUT_STATUS, 0, instance), 1u);
    EXPECT_EQ(module().callUInt(FF_GET_INPUT_STATUS, 1, instance), fail);
    // No display text is offered for parameter 0, so the address is null.
    EXPECT_EQ(module().call(FF_GET_PARAMETER_DISPLAY, ffMixedFromUInt(0), instance).PointerValue, nullptr);
    EXPECT_EQ(module().setTime(instance, 12.5), FF_SUCCESS);
    EXPECT_EQ(module().callUInt(FF_CONNECT, 0, instance), FF_SUCCESS);
    EXPECT_EQ(module().callUInt(FF_DISCONNECT, 0, instance), FF_SUCCESS);
    // Resizing to the current size must succeed.
    EXPECT_EQ(module().resize(instance, width, height), FF_SUCCESS);
    EXPECT_EQ(module().callUInt(FF_SET_SAMPLERATE, 48000, instance), FF_SUCCESS);

    SetBeatinfoStruct beat{128.0f, 0.5f};
    EXPECT_EQ(module().callPointer(FF_SET_BEATINFO, &beat, instance), FF_SUCCESS);
    SetHostinfoStruct host{"test host", "1.0"};
    EXPECT_EQ(module().callPointer(FF_SET_HOSTINFO, &host, instance), FF_SUCCESS);

    // Parameter 6 has eight elements, 0 to 7, so element 7 is accepted and element 8 fails.
    SetParameterElementValueStruct element{6, 7, 0.8f};
    EXPECT_EQ(module().callPointer(FF_SET_PARAMETER_ELEMENT_VALUE, &element, instance), FF_SUCCESS);
    element.ElementNumber = 8;
    EXPECT_EQ(module().callPointer(FF_SET_PARAMETER_ELEMENT_VALUE, &element, instance), fail);

    // With a null event array the call still succeeds and reports zero events; with two slots
    // offered, still zero are filled.
    GetParamEventsStruct events{4, nullptr};
    EXPECT_EQ(module().callPointer(FF_GET_PARAMETER_EVENTS, &events, instance), FF_SUCCESS);
    EXPECT_EQ(events.numEvents, 0u);
    ParamEventStruct slots[2] = {};
    events = {2, slots};
    EXPECT_EQ(module().callPointer(FF_GET_PARAMETER_EVENTS, &events, instance), FF_SUCCESS);
    EXPECT_EQ(events.numEvents, 0u);

    // Visibility from the given instance's own records.
    EXPECT_EQ(module().callUInt(FF_GET_PARAMETER_VISIBILITY, 5, instance), 1u);
    // An index past the table fails even with an instance given.
    EXPECT_EQ(module().callUInt(FF_GET_PARAMETER_VISIBILITY, unknown, instance), fail);

    // Null records with an instance are the checker's codes row's.

    EXPECT_EQ(module().deinstantiate(instance), FF_SUCCESS);
}

// The prototype is destroyed while an instance lives: the instance keeps its parameter 0 default
// of 0.2 and still draws, the parameter count is still answered, and a second FF_DEINITIALISE
// after deinstantiate succeeds.
TEST_F(ModuleGLTest, PrototypeComesAndGoesWhileInstancesLive)
{
    FFInstanceID instance = module().instantiate(width, height);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(module().callUInt(FF_DEINITIALISE), FF_SUCCESS);
    EXPECT_EQ(module().getParameter(instance, 0), 0.2f);
    EXPECT_EQ(frame(instance), FF_SUCCESS);
    EXPECT_EQ(module().callUInt(FF_GET_NUM_PARAMETERS), unknown);
    EXPECT_EQ(module().deinstantiate(instance), FF_SUCCESS);
    EXPECT_EQ(module().callUInt(FF_DEINITIALISE), FF_SUCCESS);
}
