// Module-level answers of plugMain, as a host sees them: Skeinfly's own
// answers here, and the checker's rows for what any plug-in owes a host.
#include "ExpectedParameters.h"
#include "InProcessRow.h"
#include "ModuleTest.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr FFUInt32 fail = FF_FAIL;
// The first index past the table.
const FFUInt32 unknown = static_cast<FFUInt32>(expected::parameters.size());
} // namespace

TEST_F(ModuleTest, IdentityIsThereBeforeAnyPrototype)
{
    const PluginInfoStruct* info = module().info();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->APIMajorVersion, 2u);
    EXPECT_EQ(info->APIMinorVersion, 1u);
    EXPECT_EQ(std::memcmp(info->PluginUniqueID, "QSfw", 4), 0);
    const char name[16] = {'S', 'k', 'e', 'i', 'n', 'f', 'l', 'y'};
    EXPECT_EQ(std::memcmp(info->PluginName, name, 16), 0) << "the name is padded with zero bytes";
    EXPECT_EQ(info->PluginType, static_cast<FFUInt32>(FF_EFFECT));

    const PluginExtendedInfoStruct* extended = module().extendedInfo();
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->PluginMajorVersion, 1u);
    EXPECT_EQ(extended->PluginMinorVersion, 1u);
    EXPECT_STREQ(extended->Description, "");
    EXPECT_STREQ(extended->About, "Tesselwerk");
    EXPECT_EQ(extended->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(extended->FreeFrameExtendedDataBlock, nullptr);
}

TEST_F(ModuleTest, PrototypeIsMadeDestroyedAndMadeAnew)
{
    EXPECT_EQ(module().callUInt(FF_GET_NUM_PARAMETERS), unknown);
    EXPECT_EQ(module().callUInt(FF_DEINITIALISE), FF_SUCCESS);
    EXPECT_EQ(module().callUInt(FF_DEINITIALISE), FF_SUCCESS) << "nothing left to destroy";
    EXPECT_EQ(module().callUInt(FF_GET_NUM_PARAMETERS), unknown);
    EXPECT_EQ(module().callUInt(FF_INITIALISE_V2), FF_SUCCESS);
}

TEST_F(ModuleTest, NumberAnswersByCode)
{
    struct Case
    {
        FFUInt32 code;
        FFUInt32 input;
        FFUInt32 expected;
    };
    const Case cases[] = {
        {FF_GET_PARAMETER_DEFAULT, 0, floatToBits(0.2f)},
        {FF_GET_PARAMETER_DEFAULT, 6, floatToBits(0.05f)},
        {FF_GET_PARAMETER_DEFAULT, 20, floatToBits(2.0f)},
        {FF_GET_PARAMETER_DEFAULT, 36, floatToBits(0.5f)},
        {FF_GET_PLUGIN_CAPS, FF_CAP_SET_TIME, 1},
        {FF_GET_PLUGIN_CAPS, FF_CAP_MINIMUM_INPUT_FRAMES, 1},
        {FF_GET_PLUGIN_CAPS, FF_CAP_MAXIMUM_INPUT_FRAMES, 1},
        {FF_GET_PLUGIN_CAPS, 4, 0},
        {FF_GET_PLUGIN_CAPS, 12345, 0},
        {FF_GET_PARAMETER_TYPE, 0, FF_TYPE_STANDARD},
        {FF_GET_PARAMETER_TYPE, 37, FF_TYPE_BUFFER},
        {FF_GET_NUM_PARAMETER_ELEMENTS, 6, 8},
        {FF_GET_NUM_PARAMETER_ELEMENTS, 18, 2},
        {FF_GET_NUM_PARAMETER_ELEMENTS, 0, 1},
        {FF_GET_NUM_PARAMETER_ELEMENTS, 32, 4},
        {FF_GET_NUM_PARAMETER_ELEMENTS, 37, 64},
        {FF_GET_PARAMETER_USAGE, 0, FF_USAGE_STANDARD},
        {FF_GET_PARAMETER_USAGE, 6, FF_USAGE_STANDARD},
        {FF_GET_PARAMETER_USAGE, 37, FF_USAGE_FFT},
        {FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, 0, 0},
        {FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, 99, 0},
        {FF_GET_PARAMETER_VISIBILITY, 0, 1},
        {FF_GET_PARAMETER_VISIBILITY, 37, 1},
        {FF_INITIALISE_V2, 0, FF_SUCCESS},
        // FFGL 1's CPU codes, which it does not offer (the codes FFGL 2 does
        // not define, and unknown indices, are the codes row's).
        {1, 0, fail},
        {3, 0, fail},
        {11, 0, fail},
        {12, 0, fail},
        {14, 0, fail},
    };
    for (const auto& c : cases)
        EXPECT_EQ(module().callUInt(c.code, c.input), c.expected) << "code " << c.code << " input " << c.input;
}

TEST_F(ModuleTest, AddressAnswersByCode)
{
    const auto* speed = static_cast<const char*>(module().call(FF_GET_PARAMETER_NAME, ffMixedFromUInt(0)).PointerValue);
    ASSERT_NE(speed, nullptr);
    const char expected[16] = {'S', 'p', 'e', 'e', 'd'};
    EXPECT_EQ(std::memcmp(speed, expected, 16), 0);
    EXPECT_EQ(module().call(FF_GET_PARAMETER_NAME, ffMixedFromUInt(unknown)).PointerValue, nullptr);
    EXPECT_EQ(module().call(FF_GET_PLUGIN_SHORT_NAME).PointerValue, nullptr);

    GetFileExtensionStruct extension{0, 0};
    EXPECT_EQ(module().call(FF_GET_FILE_PARAMETER_EXTENSION, ffMixedFromPointer(&extension)).PointerValue, nullptr);

    struct ElementCase
    {
        FFUInt32 parameter, element;
        const char* name; // null: not found
        float value;
    };
    const ElementCase elements[] = {
        {6, 0, "Luminance", 0.05f},
        {6, 6, "Saturtation", 0.65f},
        {6, 7, "Alpha", 0.75f},
        {18, 1, "Add", 1.0f},
        {6, 8, nullptr, 0.0f},
        {unknown, 0, nullptr, 0.0f},
        {32, 3, "Every half beat", 1.0f},
        {32, 4, nullptr, 0.0f},
        // A buffer's values have no names.
        {37, 0, "", 0.0f},
        {37, 63, "", 0.0f},
        {37, 64, nullptr, 0.0f},
    };
    for (const auto& e : elements)
    {
        GetParameterElementNameStruct request{e.parameter, e.element};
        const auto* name = static_cast<const char*>(
            module().call(FF_GET_PARAMETER_ELEMENT_NAME, ffMixedFromPointer(&request)).PointerValue);
        const FFUInt32 value = module().callPointer(FF_GET_PARAMETER_ELEMENT_VALUE, &request);
        if (e.name == nullptr)
        {
            EXPECT_EQ(name, nullptr) << e.parameter << "/" << e.element;
            EXPECT_EQ(value, fail) << e.parameter << "/" << e.element;
        }
        else
        {
            EXPECT_STREQ(name, e.name);
            EXPECT_EQ(value, floatToBits(e.value)) << e.name;
        }
    }
}

TEST_F(ModuleTest, RangesAsTheTableGivesThemAndZeroToOneForUnknownIndices)
{
    struct Case
    {
        FFUInt32 index;
        float maximum;
    };
    for (const Case c : {Case{0, 1.0f}, Case{18, 1.0f}, Case{20, 2.0f}, Case{29, 2.0f}, Case{31, 1.0f}, Case{37, 1.0f},
                         Case{unknown, 1.0f}, Case{1000, 1.0f}})
    {
        GetRangeStruct range{c.index, -5.0f, 5.0f};
        EXPECT_EQ(module().callPointer(FF_GET_RANGE, &range), FF_SUCCESS);
        EXPECT_EQ(range.min, 0.0f) << c.index;
        EXPECT_EQ(range.max, c.maximum) << c.index;
    }
}

TEST_F(ModuleTest, ThumbnailSizeAndWordLayout)
{
    GetThumbnailStruct size{7, 7, nullptr};
    ASSERT_EQ(module().callPointer(FF_GET_THUMBNAIL, &size), FF_SUCCESS);
    EXPECT_EQ(size.width, 160u);
    EXPECT_EQ(size.height, 120u);
    EXPECT_EQ(module().callPointer(FF_GET_THUMBNAIL, nullptr), fail);

    // One word more than asked for on either side: nothing is written there.
    constexpr FFUInt32 guard = 0x5A5A5A5Au;
    std::vector<FFUInt32> words(160 * 120 + 2, guard);
    GetThumbnailStruct picture{160, 120, words.data() + 1};
    ASSERT_EQ(module().callPointer(FF_GET_THUMBNAIL, &picture), FF_SUCCESS);
    EXPECT_EQ(words.front(), guard);
    EXPECT_EQ(words.back(), guard);
    const auto at = [&](int x, int y)
    { return words[1 + static_cast<std::size_t>(y) * 160 + static_cast<std::size_t>(x)]; };
    int transparent = 0;
    for (std::size_t k = 1; k + 1 < words.size(); ++k)
        transparent += (words[k] & 0xFFu) != 0xFFu ? 1 : 0;
    EXPECT_EQ(transparent, 0) << "opaque, alpha in the low byte";
    // The corner is the dark blue background: red in the high byte.
    EXPECT_EQ(at(0, 0), 0x080812FFu);
    // The small shape and its swarm sit in the upper right, nothing in the
    // lower right: rows run from the top.
    int litAbove = 0, litBelow = 0;
    for (int x = 120; x < 160; ++x)
    {
        for (int y = 0; y < 60; ++y)
            litAbove += (at(x, y) >> 24) > 100 ? 1 : 0;
        for (int y = 80; y < 120; ++y)
            litBelow += (at(x, y) >> 24) > 100 ? 1 : 0;
    }
    EXPECT_GT(litAbove, 40);
    EXPECT_EQ(litBelow, 0);

    // Any other reasonable size is drawn too; no size, or a huge one, is not.
    std::vector<FFUInt32> large(320 * 240, guard);
    GetThumbnailStruct twice{320, 240, large.data()};
    EXPECT_EQ(module().callPointer(FF_GET_THUMBNAIL, &twice), FF_SUCCESS);
    EXPECT_EQ(std::count(large.begin(), large.end(), guard), 0);
    for (const auto& [w, h] : {std::pair<FFUInt32, FFUInt32>{0, 120}, {160, 0}, {1025, 2}, {5000, 5000}})
    {
        GetThumbnailStruct refused{w, h, large.data()};
        EXPECT_EQ(module().callPointer(FF_GET_THUMBNAIL, &refused), fail) << w << "x" << h;
    }
}

// What any plug-in owes a host in its answers (null records, codes without
// an instance, unknown indices and codes, strings within their limits,
// values within range, the state handed back): skeinfly-check's rows, which
// Skeinfly passes as any plug-in must.
class CheckerRow : public ::testing::TestWithParam<const char*>
{
};

TEST_P(CheckerRow, PassesOnSkeinfly)
{
    const RowResult result = InProcessRow::run(GetParam(), SKEINFLY_MODULE_PATH);
    EXPECT_EQ(result.verdict, RowResult::Verdict::pass) << InProcessRow::describe(result);
}

INSTANTIATE_TEST_SUITE_P(CodeTables, CheckerRow, ::testing::Values("identity", "codes", "parameters", "frames"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Instantiation with no GL context current fails, and stays failed for the
// process even once a context exists. Runs in a fresh process of its own.
TEST(ModuleLoader, FailureToLoadGLIsPermanent)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LoadedModule module;
            if (!module.load(SKEINFLY_MODULE_PATH))
                std::exit(10);
            if (module.instantiate(64, 48) != nullptr)
                std::exit(11);
            HeadlessGLContext context;
            if (!context.create())
                std::exit(0); // nothing more to show without a context
            if (module.instantiate(64, 48) != nullptr)
                std::exit(12);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
