// skeinfly-render end to end: the built program drives the real Skeinfly
// module and small test modules through plugMain, on tiny sizes.
#include "ExpectedParameters.h"
#include "OutlineShare.h"
#include "ProgramRun.h"
#include "RenderToolFixture.h"

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// The listing for scripts, --list --json; null when the output is no JSON.
nlohmann::json jsonListing(const std::string& out)
{
    // Parsing with exceptions turned off yields a discarded value on bad input, so any text that
    // is not JSON ends as a null listing, which the tests' is_object() assertions then reject with
    // the raw output shown.
    nlohmann::json listing = nlohmann::json::parse(out, nullptr, false);
    return listing.is_discarded() ? nlohmann::json() : listing;
}

// Turns a listed parameter's "elements" array into name/value pairs, so the whole list can be
// compared in one step against the expected table's pairs, order included.
std::vector<std::pair<std::string, float>> listedElements(const nlohmann::json& parameter)
{
    std::vector<std::pair<std::string, float>> elements;
    for (const auto& element : parameter["elements"])
        elements.emplace_back(element["name"].get<std::string>(), element["value"].get<float>());
    return elements;
}

TEST_F(RenderToolTest, ListShowsTheParameterTableAsAHostSeesIt)
{
    // Listing needs no input or output, and the test has no GL skip, so it must pass even on a
    // machine without a headless OpenGL context.
    const ProgramRun run = render({"--list", "--json"});
    EXPECT_RUN_OK(run);
    const nlohmann::json listing = jsonListing(run.out);
    ASSERT_TRUE(listing.is_object()) << run.out;
    const nlohmann::json identity = {{"name", "Skeinfly"},   {"identifier", "QSfw"}, {"type", "effect"},
                                     {"api", "2.1"},         {"version", "1.1"},     {"description", ""},
                                     {"about", "Tesselwerk"}};
    EXPECT_EQ(listing["identity"], identity);
    EXPECT_EQ(listing["inputs"], nlohmann::json({{"minimum", 1}, {"maximum", 1}}));
    EXPECT_EQ(listing["hostTime"], true);
    EXPECT_EQ(listing["thumbnail"], nlohmann::json({{"width", 160}, {"height", 120}}));

    // Labels come from an instance: without OpenGL they are unknown.
    const bool labelsRead = run.err.find("labels unknown") == std::string::npos;
    const nlohmann::json& parameters = listing["parameters"];
    ASSERT_EQ(parameters.size(), expected::parameters.size()) << run.out;
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE("parameter " + std::to_string(i));
        const nlohmann::json& listed = parameters[i];
        const auto& wanted = expected::parameters[i];
        // A parameter's listed index must equal its position in the array, so the listing's order
        // is the module's order.
        EXPECT_EQ(listed["index"], i);
        EXPECT_EQ(listed["name"], wanted.name);
        EXPECT_EQ(listed["label"], labelsRead ? nlohmann::json(wanted.label) : nlohmann::json()) << run.err;
        EXPECT_EQ(listed["group"], wanted.group);
        EXPECT_EQ(listed["typeCode"], wanted.type);
        EXPECT_EQ(listed["usageCode"], wanted.usage);
        // Only the FFT usage code reads as "fft"; every other code is expected to print as
        // "standard".
        EXPECT_EQ(listed["usage"], wanted.usage == FF_USAGE_FFT ? "fft" : "standard");
        EXPECT_EQ(listed["elementCount"], wanted.elementCount);
        EXPECT_FLOAT_EQ(listed["default"].get<float>(), wanted.defaultValue);
        EXPECT_FLOAT_EQ(listed["minimum"].get<float>(), wanted.minimum);
        EXPECT_FLOAT_EQ(listed["maximum"].get<float>(), wanted.maximum);
        EXPECT_EQ(listed["visible"], true);
        // Each value is written so that it reads back as the same float.
        EXPECT_EQ(listedElements(listed), wanted.elements);
    }
}

TEST_F(RenderToolTest, ListForPeopleShowsTheSameIdentityAndTable)
{
    // The same listing without --json is checked only for fragments; the group headings carry two
    // leading spaces and a newline, so each must stand on a line of its own.
    const ProgramRun run = render({"--list"});
    EXPECT_RUN_OK(run);
    for (const char* part : {"Name:        Skeinfly", "Identifier:  QSfw", "Type:        effect", "FFGL API:    2.1",
                             "Version:     1.1", "About:       Tesselwerk", "Thumbnail:   160x120", "Parameters:  39",
                             "\"Num particles\"", "element 1: \"Add\" = 1", "  Trails and glow\n", "  Audio and beat\n",
                             "64 values, fft", "shown as \"Trail length\""})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
}

TEST_F(RenderToolTest, DemoRenderWritesEveryKindOfOutput)
{
    // One run exercises each output kind. A plain name is rewritten every frame, #### numbers
    // frames with four digits from 0 (frame 5 goes to seq_0005.png) and %03d with three
    // (pct_005.png). The update event sits on frame 4 of the 6 frames.
    const ProgramRun run =
        render({"--demo", "--size", "96x54", "--frames", "6", "--output", "{dir}/out/last.png", "--output",
                "{dir}/out/seq_####.png", "--output", "{dir}/out/pct_%03d.png", "--output", "{dir}/out/demo.mp4",
                "--contact-sheet", "{dir}/out/sheet.png", "--sheet-frames", "3", "--event", "update@4"});
    SKIP_WITHOUT_GL(run);
    EXPECT_RUN_OK(run);

    const cv::Mat last = cv::imread(at("out/last.png"));
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.size(), cv::Size(96, 54));
    for (int frame = 0; frame < 6; ++frame)
    {
        // Joining "seq_000" with the frame number works only because all 6 frame numbers have one
        // digit.
        EXPECT_EQ(cv::imread(at("out/seq_000" + std::to_string(frame) + ".png")).size(), cv::Size(96, 54));
        EXPECT_TRUE(fs::exists(at("out/pct_00" + std::to_string(frame) + ".png")));
    }
    // Numbering from 0 means 6 frames stop at seq_0005, so a seq_0006 would show an extra frame.
    EXPECT_FALSE(fs::exists(at("out/seq_0006.png")));
    EXPECT_EQ(differingPixels(last, cv::imread(at("out/seq_0005.png"))), 0) << "the single picture is the last frame";

    cv::VideoCapture video(at("out/demo.mp4"));
    ASSERT_TRUE(video.isOpened());
    // The video's frame count and width are compared exactly; a dropped or doubled frame would
    // change the count.
    EXPECT_EQ(video.get(cv::CAP_PROP_FRAME_COUNT), 6.0);
    EXPECT_EQ(video.get(cv::CAP_PROP_FRAME_WIDTH), 96.0);

    EXPECT_FALSE(cv::imread(at("out/sheet.png")).empty());
    for (const char* part : {"Rendered 6 frames of 96x54", "seq_####.png (6 numbered pictures",
                             "demo.mp4 (video, 6 frames", "contact sheet of 3 frames", "The effect took ",
                             // The first frame and the update event.
                             "Outlines traced on 2 of 6 frames"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
}

TEST_F(RenderToolTest, ParticlesChangeTheFramesWhereTheyFly)
{
    // The runs differ only in the particle count. The Add blend and a fixed 12 frames at 160x90
    // make the runs without particles comparable pixel for pixel.
    auto arguments = [](const std::string& particles, const std::string& name) -> std::vector<std::string>
    {
        return {"--demo", "--size",    "160x90",   "--frames",
                "12",     "--quiet",   "--set",    "Num particles=" + particles,
                "--set",  "Blend=Add", "--output", "{dir}/" + name};
    };
    // All three are started before any wait so they run side by side; each tag names its own run.
    ProgramRun with = start(arguments("0.5", "with.png"), "with");
    ProgramRun without = start(arguments("0", "without.png"), "without");
    ProgramRun again = start(arguments("0", "again.png"), "again");
    // A single run that finds no OpenGL context skips the whole test, not just that run.
    for (ProgramRun* run : {&with, &without, &again})
    {
        run->wait();
        SKIP_WITHOUT_GL(*run);
        EXPECT_RUN_OK(*run);
    }
    const cv::Mat withParticles = cv::imread(at("with.png"));
    const cv::Mat withoutParticles = cv::imread(at("without.png"));
    ASSERT_FALSE(withParticles.empty());
    ASSERT_FALSE(withoutParticles.empty());
    // Without particles every run draws the same picture; with them the
    // swarm covers at least a few hundred of the 14400 pixels.
    EXPECT_EQ(differingPixels(withoutParticles, cv::imread(at("again.png"))), 0);
    // 200 differing pixels out of 160x90 = 14400 is the smallest change counted as a visible
    // swarm.
    EXPECT_GT(differingPixels(withParticles, withoutParticles), 200);
}

// Each listed message part must occur somewhere in stderr; their order does not matter.
struct ErrorCase
{
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    std::vector<std::string> messageParts;
};

// Every case built here shares a 32x18, 2-frame quiet demo, so it fails on its one faulty option
// and not on a missing input.
std::vector<std::string> tinyDemo(std::vector<std::string> extra)
{
    std::vector<std::string> all = {"--demo", "--size", "32x18", "--frames", "2", "--quiet"};
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

TEST_F(RenderToolTest, EachErrorGivesOneClearMessageAndItsExitCode)
{
    // A text file with a .png name fails decoding; "a-file" is a plain file reused as a folder in
    // output paths, as a module and as a sound.
    std::ofstream(at("not-a-picture.png")) << "this is text";
    std::ofstream(at("a-file")) << "a file, not a folder";
    // A sequence whose first picture opens the input and whose second cannot
    // be read once frames are being rendered.
    ASSERT_TRUE(cv::imwrite(at("broken_01.png"), testPicture(16, 8, 1)));
    std::ofstream(at("broken_02.png")) << "this is text";
    // A clip whose container promises 40 frames, cut after a part of them.
    writeClip(at("cut.avi"), 40, [](int, cv::Mat& frame) { frame = testPicture(32, 18, 3); });
    // Keeping two fifths of the bytes leaves a readable header that still claims 40 frames while
    // the frame data ends early.
    fs::resize_file(at("cut.avi"), fs::file_size(at("cut.avi")) * 2 / 5);
    // Exit codes follow the cases: 2 for bad arguments, 3 for inputs or sounds that cannot be
    // read, 4 for outputs that cannot be written, 5 for modules that cannot be loaded. With 2
    // frames the last frame is 1, so "update@2" falls past the end.
    const ErrorCase cases[] = {
        {"unknown parameter",
         tinyDemo({"--set", "Num particlez=0.5"}),
         2,
         {"unknown parameter \"Num particlez\"", "\"Num particles\"", "\"Speed\"", "\"Content Alpha\""}},
        {"unknown element",
         tinyDemo({"--set", "Blend=Multiply"}),
         2,
         {"\"Blend\" has no element \"Multiply\"", "\"Alpha\", \"Add\""}},
        {"unknown channel", tinyDemo({"--set", "Sample channel=Depth"}), 2, {"\"Luminance\"", "\"Saturtation\""}},
        {"unknown event parameter", tinyDemo({"--event", "refresh@1"}), 2, {"unknown parameter \"refresh\""}},
        {"event on a standard parameter", tinyDemo({"--event", "Speed@1"}), 2, {"events go to event"}},
        {"event past the end", tinyDemo({"--event", "update@2"}), 2, {"past the last frame"}},
        {"not a number", tinyDemo({"--set", "Speed=fast"}), 2, {"\"fast\" is not a number"}},
        // One rule for values, the same as a look's: the range in the message.
        {"above the range", tinyDemo({"--set", "Speed=5"}), 2, {"\"Speed\" = 5 is out of its range 0 to 1"}},
        {"below the range", tinyDemo({"--set", "Speed=-0.1"}), 2, {"\"Speed\" = -0.1 is out of its range 0 to 1"}},
        {"far above the range", tinyDemo({"--set", "Num particles=1e9"}), 2, {"= 1e+09 is out of its range 0 to 1"}},
        {"not finite", tinyDemo({"--set", "Threshold=nan"}), 2, {"\"Threshold\" = nan is out of its range"}},
        {"ramp leaves the range", tinyDemo({"--ramp", "Speed=0:3"}), 2, {"\"Speed\" = 3 is out of its range 0 to 1"}},
        {"colour member past its range",
         tinyDemo({"--set", "Color 1_saturation=2.5"}),
         2,
         {"\"Color 1_saturati\" = 2.5 is out of its range 0 to 2"}},
        {"element spelled another way",
         tinyDemo({"--set", "Sample channel=Saturation"}),
         2,
         {"has no element \"Saturation\"; did you mean \"Saturtation\"?"}},
        {"element misspelt in another case", tinyDemo({"--set", "Blend=ad"}), 2, {"did you mean \"Add\"?"}},
        {"parameter misspelt", tinyDemo({"--set", "Treshold=0.3"}), 2, {"did you mean \"Threshold\"?"}},
        {"a look that does not exist",
         tinyDemo({"--preset", "neonn"}),
         2,
         {"cannot read neonn", "shipped looks:", "neon"}},
        {"video cut short",
         {"{dir}/cut.avi", "--quiet", "--output", "{dir}/cut-out.avi"},
         3,
         {"\"" + (fs::path("{dir}") / "cut.avi").string() + "\" ends after", "though it claims 40", "--frames"}},
        {"unknown option", tinyDemo({"--colour"}), 2, {"unknown option --colour"}},
        {"size beyond the limit", tinyDemo({"--size", "16385x9"}), 2, {"--size: wants WIDTHxHEIGHT (1 to 16384 each)"}},
        {"frames out of range", tinyDemo({"--frames", "0"}), 2, {"--frames", "1 to 1000000"}},
        {"two inputs", {"{dir}/a.png", "{dir}/b.png"}, 2, {"one input only"}},
        {"no input", {"--frames", "1"}, 2, {"no input"}},
        {"printf directive in a name", tinyDemo({"--output", "{dir}/out_%s.png"}), 2, {"only %d, %0Nd"}},
        {"unknown output format", tinyDemo({"--output", "{dir}/out.xyz"}), 2, {"cannot tell the output format"}},
        {"tempo not a number", tinyDemo({"--bpm", "nan"}), 2, {"--bpm", "a tempo from 1 to 999"}},
        {"tempo out of range", tinyDemo({"--bpm", "0"}), 2, {"--bpm", "a tempo from 1 to 999"}},
        {"missing input", {"--input", "{dir}/missing.png"}, 3, {"cannot read input", "no such file"}},
        {"missing sound", tinyDemo({"--audio", "{dir}/missing.wav"}), 3, {"cannot read sound", "No such file"}},
        {"undecodable sound", tinyDemo({"--audio", "{dir}/a-file"}), 3, {"cannot read sound \"", "a-file\": "}},
        {"sound without sound", tinyDemo({"--audio", "{dir}/broken_01.png"}), 3, {"it holds no sound"}},
        {"undecodable input", {"{dir}/not-a-picture.png"}, 3, {"cannot read input", "not a picture"}},
        {"empty sequence", {"{dir}/none_####.png"}, 3, {"no files match"}},
        {"unreadable picture in a sequence",
         {"{dir}/broken_%02d.png", "--quiet"},
         3,
         {"cannot read input", "broken_02.png", "not a picture"}},
        {"unwritable picture", tinyDemo({"--output", "{dir}/a-file/out.png"}), 4, {"cannot write output"}},
        {"unwritable video", tinyDemo({"--output", "{dir}/a-file/out.mp4"}), 4, {"cannot write output"}},
        {"not a library", tinyDemo({"--plugin", "{dir}/a-file"}), 5, {"cannot load"}},
        {"no plugMain", tinyDemo({"--plugin", PASSTHROUGH_NO_ENTRY_PATH}), 5, {"it has no plugMain"}},
        {"other API version", tinyDemo({"--plugin", PASSTHROUGH_API15_PATH}), 5, {"FFGL 1.5 module", "FFGL 2.1"}},
        {"refuses to instantiate", tinyDemo({"--plugin", PASSTHROUGH_REFUSES_PATH}), 5, {"refused to instantiate"}},
    };
    // All at once: each run spends most of its time starting up.
    std::vector<ProgramRun> runs;
    // All runs start before the first wait, each under a distinct case tag.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        runs.push_back(start(cases[i].arguments, "case" + std::to_string(i)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        // Runs are waited on in case order, so the wait on case i also covers any later run that
        // has already ended.
        const ProgramRun& run = runs[i].wait();
        SKIP_WITHOUT_GL(run);
        EXPECT_EQ(run.exitCode, cases[i].exitCode) << run.command << "\n" << run.err;
        for (std::string part : cases[i].messageParts)
        {
            // Only the first "{dir}" in a message part is replaced, the same as start() does for
            // arguments; the video case needs it because its expected path holds the scratch
            // folder.
            if (const auto p = part.find("{dir}"); p != std::string::npos)
                part.replace(p, 5, folder.string());
            EXPECT_NE(run.err.find(part), std::string::npos) << "no \"" << part << "\" in:\n" << run.err;
        }
        // rfind with a start of 0 matches only at the beginning, so this checks that stderr opens
        // with the program's name.
        EXPECT_EQ(run.err.rfind("skeinfly-render: ", 0), 0u) << run.err;
        // Exactly one newline means the whole error is a single line ending in a newline.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line:\n" << run.err;
    }
}

// When flipped is set, the expected output is the input flipped top to bottom.
struct PassThroughCase
{
    const char* name;
    std::vector<std::string> arguments;
    bool flipped;
};

TEST_F(RenderToolTest, PassThroughOutputEqualsItsInput)
{
    // Odd sizes of 37x23 are not a power of two, so the --pot case must bring back exactly the
    // original size with no padding left in the output.
    const cv::Mat input = testPicture(37, 23, 5);
    ASSERT_TRUE(cv::imwrite(at("input.png"), input));
    const PassThroughCase cases[] = {
        {"as is", {}, false},
        {"in a power-of-two texture", {"--pot"}, false},
        {"several frames", {"--frames", "3"}, false},
        {"option by element name", {"--set", "Flip=Vertical"}, true},
        {"option by index", {"--set", "0=1"}, true},
    };
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        // Each case writes its own outN.png, so runs that go on at the same time never share a
        // file.
        std::vector<std::string> arguments = {"--plugin", PASSTHROUGH_PATH, "{dir}/input.png",
                                              "--quiet",  "--output",       "{dir}/out" + std::to_string(i) + ".png"};
        arguments.insert(arguments.end(), cases[i].arguments.begin(), cases[i].arguments.end());
        runs.push_back(start(arguments, "case" + std::to_string(i)));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const ProgramRun& run = runs[i].wait();
        SKIP_WITHOUT_GL(run);
        EXPECT_RUN_OK(run);
        cv::Mat expected = input.clone();
        // Flip code 0 mirrors across the horizontal axis. "0=1" gives the same result because
        // parameter 0 is Flip and its element with value 1 is "Vertical".
        if (cases[i].flipped)
            cv::flip(input, expected, 0);
        EXPECT_EQ(differingPixels(cv::imread(at("out" + std::to_string(i) + ".png")), expected), 0);
        // A successful run with --quiet must leave stdout completely empty.
        EXPECT_EQ(run.out, "") << "--quiet prints nothing but errors";
    }
}

TEST_F(RenderToolTest, PassThroughCopiesEveryFrameOfASequence)
{
    // Inputs in_01 to in_03 with seeds 40, 80 and 120 give each frame distinct texels, so a frame
    // taken out of order shows.
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(cv::imwrite(at("in_0" + std::to_string(i) + ".png"), testPicture(20, 12, i * 40)));
    const ProgramRun run =
        render({"--plugin", PASSTHROUGH_PATH, "--quiet", "{dir}/in_%02d.png", "--output", "{dir}/out_####.png"});
    SKIP_WITHOUT_GL(run);
    EXPECT_RUN_OK(run);
    // Input numbering starts at 1 and output numbering at 0: out_0000 must equal in_01 (seed 40),
    // out_0002 must equal in_03 (seed 120).
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(
            differingPixels(cv::imread(at("out_000" + std::to_string(i) + ".png")), testPicture(20, 12, (i + 1) * 40)),
            0)
            << "frame " << i;
    // Three inputs give exactly three outputs, so out_0003 must not exist.
    EXPECT_FALSE(fs::exists(at("out_0003.png")));
}

TEST_F(RenderToolTest, ListWorksForAnyEffect)
{
    // With --plugin the listing describes that module and names its path under "module".
    const ProgramRun run = render({"--list", "--json", "--plugin", PASSTHROUGH_PATH});
    EXPECT_RUN_OK(run);
    const nlohmann::json listing = jsonListing(run.out);
    ASSERT_TRUE(listing.is_object()) << run.out;
    EXPECT_EQ(listing["module"], PASSTHROUGH_PATH);
    EXPECT_EQ(listing["identity"]["name"], "Pass-through");
    ASSERT_EQ(listing["parameters"].size(), 1u) << run.out;
    const nlohmann::json& flip = listing["parameters"][0];
    EXPECT_EQ(flip["name"], "Flip");
    EXPECT_EQ(flip["type"], "option");
    // The numeric type code and its name are both listed, and each is checked.
    EXPECT_EQ(flip["typeCode"], 11);
    const auto elements = listedElements(flip);
    ASSERT_EQ(elements.size(), 2u);
    // Element 1, "Vertical" with value 1, is the one the pass-through cases select by name and by
    // index.
    EXPECT_EQ(elements[1], std::make_pair(std::string("Vertical"), 1.0f));
}

TEST_F(RenderToolTest, JsonGoesWithList)
{
    // --json without --list is an argument error, exit code 2, with a message that names the
    // pairing.
    const ProgramRun run = render({"--json"});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("--json goes with --list"), std::string::npos) << run.err;
}
} // namespace

namespace
{
// A white square on black, moving right by step pixels a frame.
void movingSquare(int index, cv::Mat& frame, int step)
{
    // Every frame is 160x90 with a 40x40 square whose left edge sits at 20 + index*step; index 40
    // with step 2 puts it at x = 100.
    frame = cv::Mat(90, 160, CV_8UC3, cv::Scalar::all(0));
    cv::rectangle(frame, cv::Rect(20 + index * step, 25, 40, 40), cv::Scalar::all(255), cv::FILLED);
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // The search resumes one character past each match, so overlapping matches are counted too.
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++count;
    return count;
}
} // namespace

TEST_F(RenderToolTest, AOneFrameRenderRunsAPrerollSoTheSwarmSitsOnTheOutlines)
{
    cv::Mat picture;
    // Index 0 with step 0 draws the square at its starting place, x = 20.
    movingSquare(0, picture, 0);
    ASSERT_TRUE(cv::imwrite(at("photo.png"), picture));
    // Content alpha 0: the frame is the swarm alone.
    const std::vector<std::string> common = {"{dir}/photo.png", "--quiet", "--set",
                                             "Content Alpha=0", "--set",   "Blend=Add"};
    // The common arguments go in front of the extra ones, so the input picture always comes first.
    auto with = [&](std::vector<std::string> extra)
    {
        extra.insert(extra.begin(), common.begin(), common.end());
        return extra;
    };
    // The first run keeps the default pre-roll; the second sets --preroll 0 and renders with none.
    ProgramRun settled = start(with({"--output", "{dir}/settled.png"}), "settled");
    ProgramRun raw = start(with({"--preroll", "0", "--output", "{dir}/raw.png"}), "raw");
    for (ProgramRun* run : {&settled, &raw})
    {
        run->wait();
        SKIP_WITHOUT_GL(*run);
        EXPECT_RUN_OK(*run);
    }
    // An all-black picture the size of the photo, passed to shareOnOutlines along with the photo
    // and each rendered frame.
    const cv::Mat black(picture.size(), picture.type(), cv::Scalar::all(0));
    // Without a pre-roll the swarm still bursts from the middle of the
    // picture; after the default one it has gathered on the square.
    EXPECT_GT(shareOnOutlines(picture, black, cv::imread(at("settled.png"))), 0.6);
    EXPECT_LT(shareOnOutlines(picture, black, cv::imread(at("raw.png"))), 0.3);
}

TEST_F(RenderToolTest, AClipGetsAutoUpdateSoTheOutlinesFollowIt)
{
    // The square moves 2 pixels a frame for 40 frames, to twice its width
    // right of where it started, and stays there while the swarm settles.
    writeClip(at("clip.avi"), 120, [](int i, cv::Mat& frame) { movingSquare(std::min(i, 40), frame, 2); });
    const std::vector<std::string> common = {"{dir}/clip.avi", "--set", "Content Alpha=0", "--set", "Blend=Add"};
    auto with = [&](std::vector<std::string> extra)
    {
        extra.insert(extra.begin(), common.begin(), common.end());
        return extra;
    };
    ProgramRun defaults = start(with({"--output", "{dir}/defaults.png"}), "defaults");
    // Setting "Auto update" to off by hand must stop the renderer from turning it on.
    ProgramRun off = start(with({"--set", "Auto update=off", "--output", "{dir}/off.png"}), "off");
    for (ProgramRun* run : {&defaults, &off})
    {
        run->wait();
        SKIP_WITHOUT_GL(*run);
        EXPECT_RUN_OK(*run);
    }
    // The notice that Auto update was turned on for moving input must appear exactly once, not
    // once per frame.
    EXPECT_EQ(occurrences(defaults.err, "\"Auto update\" is on for a moving picture"), 1u) << defaults.err;
    // With Auto update on, outlines are traced on every one of the 120 frames.
    EXPECT_NE(defaults.out.find("Outlines traced on 120 of 120 frames"), std::string::npos) << defaults.out;
    // When the user set the parameter, stderr must not mention Auto update at all.
    EXPECT_EQ(off.err.find("Auto update"), std::string::npos) << "the user chose:\n" << off.err;

    cv::Mat last;
    // The square where the clip leaves it, at x = 100, is what the default run's swarm should sit
    // on.
    movingSquare(40, last, 2);
    const cv::Mat black(last.size(), last.type(), cv::Scalar::all(0));
    EXPECT_GT(shareOnOutlines(last, black, cv::imread(at("defaults.png"))), 0.6) << "on the square where it is now";
    EXPECT_LT(shareOnOutlines(last, black, cv::imread(at("off.png"))), 0.3) << "on where it was on frame 0";
}

TEST_F(RenderToolTest, ABareModuleNameIsAFileInTheCurrentFolder)
{
    // The module is copied into the scratch folder under a new name, so only a lookup in the
    // current folder can find it.
    fs::copy_file(PASSTHROUGH_PATH, at("other_effect.so"));
    ASSERT_TRUE(cv::imwrite(at("input.png"), testPicture(16, 8, 2)));
    // No argument names a folder; the last constructor argument gives the scratch folder a second
    // time.
    ProgramRun run(SKEINFLY_RENDER_PATH, {"--plugin", "other_effect.so", "input.png", "--quiet", "--output", "out.png"},
                   folder.string(), "bare", folder.string());
    run.wait();
    SKIP_WITHOUT_GL(run);
    EXPECT_RUN_OK(run);
    EXPECT_EQ(differingPixels(cv::imread(at("out.png")), testPicture(16, 8, 2)), 0);
}

TEST_F(RenderToolTest, EveryShippedLookLoadsByName)
{
    // Every file in the "looks" folder beside the built program is tried, each by its stem alone,
    // with no folder or extension.
    for (const auto& entry : fs::directory_iterator(fs::path(SKEINFLY_RENDER_PATH).parent_path() / "looks"))
    {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        // --preroll 0 renders without any pre-roll frames.
        const ProgramRun run = render({"--demo", "--size", "32x18", "--quiet", "--preroll", "0", "--preset", name});
        SKIP_WITHOUT_GL(run);
        EXPECT_RUN_OK(run);
    }
}

// A source takes no input and a mixer two; the renderer gives each what it
// takes (the checker's fixture plug-ins: a gradient, and two inputs mixed by
// "Amount", each tinted a fifth of the way to red).
TEST_F(RenderToolTest, SourcesAndMixersGetTheInputsTheyTake)
{
    // OpenCV stores colours as BGR, so Scalar(0, 0, 255) is pure red and Scalar(255, 0, 0) pure
    // blue.
    ASSERT_TRUE(cv::imwrite(at("red.png"), cv::Mat(24, 32, CV_8UC3, cv::Scalar(0, 0, 255))));
    ASSERT_TRUE(cv::imwrite(at("blue.png"), cv::Mat(24, 32, CV_8UC3, cv::Scalar(255, 0, 0))));
    // A source gets no input, so --size alone sets its frame, here 64x48.
    const ProgramRun source = render({"--plugin", CHECK_SOURCE_PATH, "--size", "64x48", "--set", "Amount=0", "--quiet",
                                      "--output", "{dir}/source.png"});
    SKIP_WITHOUT_GL(source);
    EXPECT_RUN_OK(source);
    const cv::Mat gradient = cv::imread(at("source.png"));
    ASSERT_EQ(gradient.size(), cv::Size(64, 48));
    // Red grows to the right, green upwards; blue stays at a half.
    const cv::Vec3b bottomLeft = gradient.at<cv::Vec3b>(47, 0), topRight = gradient.at<cv::Vec3b>(0, 63);
    EXPECT_LT(bottomLeft[2], 8);
    EXPECT_LT(bottomLeft[1], 8);
    EXPECT_GT(topRight[2], 247);
    EXPECT_GT(topRight[1], 247);
    EXPECT_NEAR(topRight[0], 128, 2);

    const ProgramRun mixer = render({"--plugin", CHECK_MIXER_PATH, "{dir}/red.png", "--input2", "{dir}/blue.png",
                                     "--set", "Amount=0.5", "--quiet", "--output", "{dir}/mixed.png"});
    // No GL skip is needed here: without OpenGL the source run above has already skipped the test.
    EXPECT_RUN_OK(mixer);
    const cv::Mat mixed = cv::imread(at("mixed.png"));
    ASSERT_EQ(mixed.size(), cv::Size(32, 24));
    // Half red and half blue, then a fifth of the palette's red (220, 40, 30).
    const cv::Vec3b centre = mixed.at<cv::Vec3b>(12, 16);
    // At Amount 0.5 each colour channel is 127.5; tinting a fifth of the way to (220, 40, 30)
    // gives red 0.8*127.5 + 0.2*220 = 146, green 8 and blue 108, each within 3.
    EXPECT_NEAR(centre[2], 0.8 * 127.5 + 0.2 * 220, 3);
    EXPECT_NEAR(centre[1], 0.2 * 40, 3);
    EXPECT_NEAR(centre[0], 0.8 * 127.5 + 0.2 * 30, 3);

    // Input counts that do not fit the module are argument errors with exit code 2; a second input
    // that cannot be read exits with 3.
    const ErrorCase cases[] = {
        {"a mixer without its second input",
         {"--plugin", CHECK_MIXER_PATH, "{dir}/red.png", "--output", "{dir}/x.png"},
         2,
         {"Check fixture is a mixer: give its second input with --input2 PATH"}},
        {"a source given an input",
         {"--plugin", CHECK_SOURCE_PATH, "{dir}/red.png", "--output", "{dir}/x.png"},
         2,
         {"Check fixture is a source: it takes no input; leave out \"" + at("red.png") + "\""}},
        {"an effect given a second input",
         {"--demo", "--input2", "{dir}/blue.png", "--output", "{dir}/x.png"},
         2,
         {"--input2 is a mixer's second input; Skeinfly is an effect that takes one"}},
        {"an unreadable second input",
         {"--plugin", CHECK_MIXER_PATH, "{dir}/red.png", "--input2", "{dir}/missing.png", "--output", "{dir}/x.png"},
         3,
         {"missing.png"}},
    };
    // These run one after another; each message names the module's kind and what to leave out or
    // add.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ProgramRun run = render(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        for (const auto& words : c.messageParts)
            EXPECT_NE(run.err.find(words), std::string::npos) << run.err;
    }
}
