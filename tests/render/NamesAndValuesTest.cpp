// skeinfly-render end to end on the rule for names and values and on what
// it says: labels read from an instance, elements named "1" to "5", a
// module's own narrow range, the same for Skeinfly and for a module written
// elsewhere (PassThrough_Names); and a summary in a user's words, in FFGL's
// with --verbose, nothing with --quiet.
#include "ProgramRun.h"
#include "RenderToolFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace
{
// One row of the table below. A null module leaves out --plugin so that Skeinfly runs, arguments
// go after the common ones, and exitCode chooses how expected is checked.
struct NameCase
{
    const char* what;
    const char* module; // null: Skeinfly
    std::vector<std::string> arguments;
    int exitCode;
    // Exit 0: a line the module logged ("8 INDEX VALUE"), or "" for none
    // to look for; else a part of the one-line message.
    std::string expected;
};

TEST_F(RenderToolTest, EveryModuleTakesNamesAndValuesByOneRule)
{
    // The PassThrough_Names rows look for the exact line the module logged. So "Mode=1" and
    // "mode=5" expect values 0 and 4 at index 0, and "speed=0.2" expects 0.200000003, the float
    // nearest 0.2 shown to nine digits. The Skeinfly rows leave expected empty and so check the
    // exit code alone.
    const NameCase cases[] = {
        {"element named 5", PASSTHROUGH_NAMES_PATH, {"--set", "mode=5"}, 0, "8 0 4"},
        {"element named 1", PASSTHROUGH_NAMES_PATH, {"--set", "Mode=1"}, 0, "8 0 0"},
        {"number that is no element value", PASSTHROUGH_NAMES_PATH, {"--set", "Mode=0.5"}, 2, "is no element's value"},
        {"inside a range of 0 to 0.2", PASSTHROUGH_NAMES_PATH, {"--set", "speed=0.2"}, 0, "8 1 0.200000003"},
        {"above a range of 0 to 0.2",
         PASSTHROUGH_NAMES_PATH,
         {"--set", "speed=0.5"},
         2,
         "\"Speed\" = 0.5 is out of its range 0 to 0.2"},
        {"label in --set", PASSTHROUGH_NAMES_PATH, {"--set", "Dot count=0.75"}, 0, "8 2 0.75"},
        {"label in --ramp", PASSTHROUGH_NAMES_PATH, {"--ramp", "dot count=0.5:1"}, 0, "8 2 0.5"},
        {"label in --event", PASSTHROUGH_NAMES_PATH, {"--event", "Start again@0"}, 0, "8 3 1"},
        {"boolean in capitals", PASSTHROUGH_NAMES_PATH, {"--set", "Mirror=TRUE"}, 0, "8 4 1"},
        {"misspelt label", PASSTHROUGH_NAMES_PATH, {"--set", "Dot cuont=1"}, 2, "did you mean \"Dot count\"?"},
        {"Skeinfly label in --set", nullptr, {"--set", "Particle count=0"}, 0, ""},
        {"Skeinfly label in --event", nullptr, {"--event", "Update outlines@0"}, 0, ""},
        {"Skeinfly element in lower case", nullptr, {"--set", "blend=add"}, 0, ""},
        {"Skeinfly names in capitals", nullptr, {"--set", "NUM PARTICLES=0", "--set", "AUTO UPDATE=Yes"}, 0, ""},
    };
    // Every case is started before any is waited for, so the renderers run side by side, each
    // under its own tag "caseN".
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        // The child copies this process's environment when it starts. Setting PASSTHROUGH_LOG anew
        // before each start therefore gives each run its own log, and the next case's setenv
        // cannot change a run already started.
        const std::string log = "log" + std::to_string(i) + ".txt";
        // Read by the module when the renderer starts.
        setenv("PASSTHROUGH_LOG", at(log).c_str(), 1);
        // Common arguments keep each run small: a 32x18 frame, one frame and no pre-roll. --quiet
        // keeps standard error down to the error message, so the one-line check below holds.
        std::vector<std::string> arguments = {"--demo", "--size",    "32x18", "--frames",
                                              "1",      "--preroll", "0",     "--quiet"};
        if (cases[i].module != nullptr)
            arguments.insert(arguments.end(), {"--plugin", cases[i].module});
        arguments.insert(arguments.end(), cases[i].arguments.begin(), cases[i].arguments.end());
        runs.push_back(start(arguments, "case" + std::to_string(i)));
    }
    // Results are read in table order; wait() blocks until that run has ended and its output files
    // are read.
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const NameCase& c = cases[i];
        SCOPED_TRACE(c.what);
        const ProgramRun& run = runs[i].wait();
        SKIP_WITHOUT_GL(run);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.command << "\n" << run.err;
        // A refused case must give the expected part, and give it on exactly one line: standard
        // error holds one newline.
        if (c.exitCode != 0)
        {
            EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line:\n" << run.err;
            continue;
        }
        // Rows with nothing to look for stop at the exit code.
        if (c.expected.empty())
            continue;
        // The expected text must match a logged line whole, not just appear inside one, so "8 0 4"
        // would not match "8 0 40".
        std::ifstream in(at("log" + std::to_string(i) + ".txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.expected), lines.end()) << "not sent: " << c.expected;
    }
    // Cleared so that later tests, and the programs they start, do not inherit it.
    unsetenv("PASSTHROUGH_LOG");
}

// Parts of the summary: each of inOut must appear on standard output, none of notInOut may, and
// each of inErr must appear on standard error.
struct SummaryCase
{
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::string> inOut;
    std::vector<std::string> notInOut;
    std::vector<std::string> inErr;
};

TEST_F(RenderToolTest, TheSummarySpeaksAUsersWordsVerboseFFGLsAndQuietNothing)
{
    // Puts the common arguments before extra, so with({"--verbose"}) gives --demo --size 32x18
    // --frames 1 --verbose; frames changes only the count.
    auto with = [](std::vector<std::string> extra, const std::string& frames = "1")
    {
        const std::vector<std::string> common = {"--demo", "--size", "32x18", "--frames", frames};
        extra.insert(extra.begin(), common.begin(), common.end());
        return extra;
    };
    // Plain and verbose wording is checked both ways. The plain summary says "1 frame", never "1
    // frames", and leaves out the "code 17" timing line that verbose prints; verbose in turn drops
    // "The effect took".
    const SummaryCase cases[] = {
        {"plain",
         with({}),
         {"Rendered 1 frame of 32x18", "The effect took ",
          "Outlines traced as the pre-roll began, then again on 0 of 1 written frame\n"},
         {"1 frames", "code 17", "Shape capture"},
         {"output 32x18, 1 frame at 30 fps after 90 frames of pre-roll"}},
        {"verbose",
         with({"--verbose"}),
         {"Time per frame (code 17, GPU work finished): median", "Shape capture requested on 0 of 1 frame ",
          "after a pre-roll of 90 frames"},
         {"1 frames", "The effect took"},
         {}},
        {"several frames", with({"--event", "update@1"}, "2"), {"Outlines traced on 2 of 2 frames\n"}, {}, {}},
        {"another module", with({"--plugin", PASSTHROUGH_PATH}), {"Rendered 1 frame"}, {"Outlines"}, {}},
    };
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        std::vector<std::string> arguments = cases[i].arguments;
        // Each run writes its own output file, so runs going side by side never write to one path.
        arguments.insert(arguments.end(), {"--output", "{dir}/out" + std::to_string(i) + ".png"});
        runs.push_back(start(arguments, "case" + std::to_string(i)));
    }
    // Started with the others, before any wait, and checked after them.
    ProgramRun quiet = start(with({"--quiet", "--output", "{dir}/quiet.png"}), "quiet");
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const SummaryCase& c = cases[i];
        SCOPED_TRACE(c.what);
        const ProgramRun& run = runs[i].wait();
        SKIP_WITHOUT_GL(run);
        EXPECT_RUN_OK(run);
        for (const auto& part : c.inOut)
            EXPECT_NE(run.out.find(part), std::string::npos) << part << " not in:\n" << run.out;
        for (const auto& part : c.notInOut)
            EXPECT_EQ(run.out.find(part), std::string::npos) << part << " in:\n" << run.out;
        for (const auto& part : c.inErr)
            EXPECT_NE(run.err.find(part), std::string::npos) << part << " not in:\n" << run.err;
    }
    quiet.wait();
    SKIP_WITHOUT_GL(quiet);
    EXPECT_RUN_OK(quiet);
    EXPECT_EQ(quiet.out, "") << "--quiet prints nothing but errors";
    EXPECT_EQ(quiet.err, "") << "--quiet prints nothing but errors";
}
} // namespace
