// Looks (tools/looks) on the real module's parameter table, and
// skeinfly-render --preset end to end: a look renders as the same --set
// values do, and a bad look is refused with one message and exit code 2.
#include "Look.h"
#include "HostedModule.h"
#include "ParameterValue.h"
#include "ProgramRun.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class LookTest : public ::testing::Test
{
protected:
    // Each test gets its own folder, named after the test and the process id. The folder is
    // removed first, so files left by an earlier run under the same name cannot leak in. If the
    // module fails to open, the assertion stops the test before any body runs.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 ("skeinfly-look-test-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string error;
        ASSERT_TRUE(host.open(SKEINFLY_MODULE_PATH, error)) << error;
        // The defaults are stored by position in the parameter table. Tests overwrite entries at
        // indexOf positions, so a value vector always lines up with host.parameters().
        for (const auto& p : host.parameters())
            defaults.push_back(p.defaultValue);
    }
    void TearDown() override
    {
        // On failure the folder is kept, so the looks and images a test wrote can still be
        // inspected.
        if (!HasFailure())
            fs::remove_all(folder);
    }
    std::string at(const std::string& name) const { return (folder / name).string(); }
    // Finds a parameter by a linear scan of the host's table and returns its position. An unknown
    // name records a failure and returns 0, so the test goes on but writes into the first
    // parameter and is already marked failed.
    std::size_t indexOf(const std::string& name) const
    {
        const auto& table = host.parameters();
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i].name == name)
                return i;
        ADD_FAILURE() << "no parameter " << name;
        return 0;
    }
    // Only builds the run. Tests create all their runs first and call wait() on each afterwards.
    ProgramRun render(const std::vector<std::string>& arguments, const std::string& tag) const
    {
        return ProgramRun(SKEINFLY_RENDER_PATH, arguments, folder.string(), tag);
    }

    HostedModule host;
    std::vector<float> defaults;
    fs::path folder;
};

TEST_F(LookTest, ALookReadsBackAsTheValuesItWasSavedWith)
{
    // Reading back is compared with EXPECT_EQ, so every float must survive write and read bit for
    // bit. 0.3333333f is a value with no short decimal form.
    std::vector<float> values = defaults;
    values[indexOf("Num particles")] = 0.8125f;
    values[indexOf("Speed")] = 0.1f;
    values[indexOf("Blend")] = 1.0f;
    values[indexOf("Auto update")] = 1.0f;
    values[indexOf("Color 2")] = 0.3333333f;
    const std::string text = Look::write(host.identifier(), host.name(), host.parameters(), values);
    EXPECT_NE(text.find("\"identifier\": \"QSfw\""), std::string::npos) << text;
    // Blend at 1.0 must be saved under its element name "Add", not as a bare number.
    EXPECT_NE(text.find("\"element\": \"Add\""), std::string::npos) << text;

    std::vector<std::pair<FFUInt32, float>> read;
    std::string error;
    ASSERT_TRUE(Look::read(text, host.identifier(), host.parameters(), read, error)) << error;
    // Every parameter that holds a number, in order; not the spectrum,
    // whose values the host sets from the sound.
    std::vector<FFUInt32> numbered;
    for (const auto& p : host.parameters())
        if (ParameterValue::carriesNumber(p))
            numbered.push_back(p.index);
    // Exactly one parameter, the spectrum, carries no number, so it is absent from what read
    // returns.
    EXPECT_EQ(numbered.size() + 1, host.parameters().size());
    // The read pairs must follow table order. values is indexed by p.index, which relies on each
    // index matching its table position.
    ASSERT_EQ(read.size(), numbered.size());
    for (std::size_t i = 0; i < read.size(); ++i)
    {
        EXPECT_EQ(read[i].first, numbered[i]);
        EXPECT_EQ(read[i].second, values[numbered[i]]) << host.parameters()[numbered[i]].name;
    }
}

// The shipped looks load against the module; one written before a parameter
// existed leaves that parameter alone, at its default.
TEST_F(LookTest, ShippedLooksLoadAndAParameterALookLacksKeepsItsDefault)
{
    // The shipped looks are looked for in a "looks" folder beside the render program.
    const fs::path looks = fs::path(SKEINFLY_RENDER_PATH).parent_path() / "looks";
    const FFUInt32 source = host.parameters()[indexOf("Outline source")].index;
    std::map<std::string, std::vector<std::pair<FFUInt32, float>>> loaded;
    // Every file in the folder must load. Each one is stored under its file name without
    // extension; loaded[...] creates that entry before Look::load fills it.
    for (const auto& entry : fs::directory_iterator(looks))
    {
        std::string error;
        ASSERT_TRUE(Look::load(entry.path().string(), host.identifier(), host.parameters(),
                               loaded[entry.path().stem().string()], error))
            << error;
    }
    // An empty optional means the look gave no value for "Outline source", so loading leaves that
    // parameter at its default.
    const auto sourceIn = [&](const std::string& look)
    {
        const auto& pairs = loaded.at(look);
        const auto found = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == source; });
        return found == pairs.end() ? std::optional<float>() : found->second;
    };
    ASSERT_TRUE(loaded.count("neon") && loaded.count("photo")) << looks;
    EXPECT_FALSE(sourceIn("neon").has_value());
    EXPECT_EQ(sourceIn("photo"), std::optional<float>(1.0f)) << "the photo look outlines edges";
}

// The name labels the case in traces, the text becomes the file's contents, and every messagePart
// must appear in the program's stderr.
struct BadLook
{
    const char* name;
    std::string text;
    std::vector<std::string> messageParts;
};

// Builds the smallest look for a given module identifier, with the module name "Other". An empty
// entries string gives an empty parameters array.
std::string lookWith(const std::string& identifier, const std::string& entries)
{
    return "{\"skeinfly-look\": 1, \"module\": {\"identifier\": \"" + identifier +
           "\", \"name\": \"Other\"}, \"parameters\": [" + entries + "]}";
}

TEST_F(LookTest, RenderRefusesABadPresetWithOneMessage)
{
    // Besides the wrong name, the unknown-parameter message must also name "Num particles", the
    // parameter it resembles.
    const BadLook cases[] = {
        {"another module", lookWith("XXyz", ""), {"for module \"XXyz\" (Other), not for \"QSfw\""}},
        {"unknown parameter",
         lookWith("QSfw", "{\"name\": \"Num particlez\", \"value\": 0.5}"),
         {"unknown parameter \"Num particlez\"", "\"Num particles\""}},
        {"value out of range",
         lookWith("QSfw", "{\"name\": \"Num particles\", \"value\": 1.5}"),
         {"\"Num particles\" = 1.5 is out of its range 0 to 1"}},
        {"unknown element",
         lookWith("QSfw", "{\"name\": \"Blend\", \"value\": 0, \"element\": \"Multiply\"}"),
         {"\"Blend\" has no element \"Multiply\""}},
        {"malformed JSON", "{\"skeinfly-look\": 1, \"module\": ", {"not a JSON file"}},
        {"JSON but not a look", "[1, 2, 3]", {"not a look"}},
    };
    // All the refused renders are started before any is waited on, so they run side by side.
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const std::string path = at("bad" + std::to_string(i) + ".json");
        std::ofstream(path) << cases[i].text;
        runs.push_back(render({"--demo", "--size", "32x18", "--frames", "1", "--quiet", "--preset", path},
                              "case" + std::to_string(i)));
    }
    // The missing file is run without size or frame options, since the preset must be refused
    // before rendering starts.
    runs.push_back(render({"--demo", "--preset", at("missing.json")}, "missing"));
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        const ProgramRun& run = runs[i].wait();
        SCOPED_TRACE(i < std::size(cases) ? cases[i].name : "missing file");
        EXPECT_EQ(run.exitCode, 2) << run.command << "\n" << run.err;
        const std::vector<std::string> parts =
            i < std::size(cases) ? cases[i].messageParts : std::vector<std::string>{"cannot read", "missing.json"};
        for (const auto& part : parts)
            EXPECT_NE(run.err.find(part), std::string::npos) << "no \"" << part << "\" in:\n" << run.err;
        // rfind from position 0 returning 0 means stderr begins with this prefix.
        EXPECT_EQ(run.err.rfind("skeinfly-render: --preset ", 0), 0u) << run.err;
        // A single newline means the refusal is one line, with nothing else printed before or
        // after it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line:\n" << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(LookTest, AHandWrittenLookNamesParametersAsTheCommandLineDoes)
{
    std::string error;
    // Labels are the alternative names tried below; without them the test cannot run and is
    // skipped.
    if (!host.readLabels(error))
        GTEST_SKIP() << error;
    // Matching must ignore case in names and element names: "blend", "add" and "AUTO UPDATE" all
    // resolve, and "Particle count" resolves through its label.
    const std::string text = lookWith("QSfw", "{\"name\": \"Particle count\", \"value\": 0.5}, "
                                              "{\"name\": \"blend\", \"value\": 0, \"element\": \"add\"}, "
                                              "{\"name\": \"AUTO UPDATE\", \"value\": 1}");
    std::vector<std::pair<FFUInt32, float>> read;
    ASSERT_TRUE(Look::read(text, host.identifier(), host.parameters(), read, error)) << error;
    // The element "add" reads back as 1.0, the same value as Blend=Add on the command line.
    const std::vector<std::pair<FFUInt32, float>> wanted = {{static_cast<FFUInt32>(indexOf("Num particles")), 0.5f},
                                                            {static_cast<FFUInt32>(indexOf("Blend")), 1.0f},
                                                            {static_cast<FFUInt32>(indexOf("Auto update")), 1.0f}};
    EXPECT_EQ(read, wanted);
    // A saved look keeps the host names, which every host knows.
    const std::string saved = Look::write(host.identifier(), host.name(), host.parameters(), defaults);
    EXPECT_NE(saved.find("\"name\": \"Num particles\""), std::string::npos) << saved;
    // Saving uses the host names, never a label.
    EXPECT_EQ(saved.find("Particle count"), std::string::npos) << saved;
}

TEST_F(LookTest, APresetRendersAsTheSameSetOptionsDo)
{
    // Without particles a render is the same on every run, so the two can
    // be compared pixel for pixel.
    std::vector<float> values = defaults;
    values[indexOf("Num particles")] = 0.0f;
    // These three values match the three --set options of the "sets" run exactly.
    values[indexOf("Content Alpha")] = 0.9f;
    values[indexOf("Blend")] = 1.0f;
    std::string error;
    ASSERT_TRUE(Look::save(at("look.json"), host.identifier(), host.name(), host.parameters(), values, error)) << error;
    const std::vector<std::string> common = {"--demo", "--size", "160x90", "--frames", "8", "--quiet"};
    // Appends the extra options and an output path in the test folder to the options all three
    // runs share.
    auto with = [&](std::vector<std::string> extra, const std::string& output)
    {
        std::vector<std::string> all = common;
        all.insert(all.end(), extra.begin(), extra.end());
        all.push_back("--output");
        all.push_back(at(output));
        return all;
    };
    ProgramRun preset = render(with({"--preset", at("look.json")}, "preset.png"), "preset");
    ProgramRun sets = render(
        with({"--set", "Num particles=0", "--set", "Content Alpha=0.9", "--set", "Blend=Add"}, "sets.png"), "sets");
    // This run differs from the others only in leaving Content Alpha and Blend at their defaults.
    // It shows that the preset changes the picture at all.
    ProgramRun plain = render(with({"--set", "Num particles=0"}, "plain.png"), "plain");
    for (ProgramRun* run : {&preset, &sets, &plain})
    {
        run->wait();
        // Exit code 6 with this message means the machine has no headless OpenGL context, so the
        // test is skipped rather than failed. Each run is checked for this before its exit code is
        // asserted.
        if (run->exitCode == 6 && run->err.find("no headless OpenGL context") != std::string::npos)
            GTEST_SKIP() << run->err;
        ASSERT_EQ(run->exitCode, 0) << run->command << "\n" << run->err;
    }
    const cv::Mat a = cv::imread(at("preset.png"));
    const cv::Mat b = cv::imread(at("sets.png"));
    const cv::Mat c = cv::imread(at("plain.png"));
    ASSERT_FALSE(a.empty());
    // NORM_INF is the largest difference in any channel of any pixel, so 0 means the two images
    // are identical.
    EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0.0) << "the preset renders as --set does";
    EXPECT_GT(cv::norm(a, c, cv::NORM_INF), 0.0) << "and differs from the defaults";
}
} // namespace
