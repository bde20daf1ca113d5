// The Windows renderer and module under Wine against this build: the same
// identity and parameter table, the same picture without particles, and a
// swarm that gathers on the outlines as here. Runs only when
// SKEINFLY_WINDOWS_RENDER names skeinfly-render.exe (scripts/test-windows.sh
// does, after the cross build); Wine and an X display must be there.
#include "OutlineShare.h"
#include "ProgramRun.h"

#include <nlohmann/json.hpp>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
class WindowsRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* exe = std::getenv("SKEINFLY_WINDOWS_RENDER");
        if (exe == nullptr || *exe == '\0')
            GTEST_SKIP() << "SKEINFLY_WINDOWS_RENDER is not set (scripts/test-windows.sh sets it)";
        windowsRender = exe;
        wine = ProgramRun::onPath("wine");
        if (wine.empty())
            GTEST_SKIP() << "no wine on the PATH";
        folder = fs::temp_directory_path() / ("skeinfly-windows-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        if (!folder.empty())
            fs::remove_all(folder);
    }

    ProgramRun linux(std::vector<std::string> arguments, const std::string& tag)
    {
        ProgramRun run(SKEINFLY_RENDER_PATH, arguments, folder.string(), tag);
        run.wait();
        return run;
    }
    ProgramRun windows(std::vector<std::string> arguments, const std::string& tag)
    {
        arguments.insert(arguments.begin(), windowsRender);
        ProgramRun run(wine, arguments, folder.string(), tag);
        run.wait();
        return run;
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }

    std::string windowsRender;
    std::string wine;
    fs::path folder;
};

// The listing for scripts without the module's file name, which differs.
nlohmann::json withoutModuleFile(const std::string& listing)
{
    nlohmann::json parsed = nlohmann::json::parse(listing, nullptr, false);
    if (parsed.is_object())
        parsed.erase("module");
    return parsed;
}

} // namespace

TEST_F(WindowsRender, ListsTheSameIdentityAndParameters)
{
    const ProgramRun here = linux({"--list", "--json"}, "linux-list");
    const ProgramRun there = windows({"--list", "--json"}, "windows-list");
    ASSERT_EQ(here.exitCode, 0) << here.err;
    ASSERT_EQ(there.exitCode, 0) << there.command << "\n" << there.err;
    const nlohmann::json listing = withoutModuleFile(here.out);
    ASSERT_TRUE(listing.is_object()) << here.out;
    EXPECT_EQ(withoutModuleFile(there.out), listing) << there.out;
}

TEST_F(WindowsRender, DrawsThePictureAsHereAndTheSwarmOnItsOutlines)
{
    const std::vector<std::string> common = {"--demo", "--size", "640x360", "--quiet", "--preroll", "0"};
    auto with = [&](std::vector<std::string> more)
    {
        more.insert(more.begin(), common.begin(), common.end());
        return more;
    };
    // Without particles the frame is the content pass alone.
    ASSERT_EQ(linux(with({"--set", "Num particles=0", "--output", path("linux-0.png")}), "l0").exitCode, 0);
    const ProgramRun bare = windows(with({"--set", "Num particles=0", "--output", path("windows-0.png")}), "w0");
    ASSERT_EQ(bare.exitCode, 0) << bare.command << "\n" << bare.err;
    const cv::Mat linuxBare = cv::imread(path("linux-0.png"));
    const cv::Mat windowsBare = cv::imread(path("windows-0.png"));
    ASSERT_FALSE(windowsBare.empty());
    ASSERT_EQ(windowsBare.size(), linuxBare.size());
    cv::Mat difference;
    cv::absdiff(linuxBare, windowsBare, difference);
    double largest = 0.0;
    cv::minMaxLoc(difference.reshape(1), nullptr, &largest);
    EXPECT_LE(largest, 1.0) << "levels apart at worst";

    // The swarm flies from random places onto the outlines in both builds.
    const std::vector<std::string> swarm = {"--frames", "90", "--set", "Num particles=0.5"};
    auto swarmTo = [&](const std::string& name)
    {
        auto arguments = with(swarm);
        arguments.insert(arguments.end(), {"--output", path(name)});
        return arguments;
    };
    ASSERT_EQ(linux(swarmTo("linux-swarm.png"), "ls").exitCode, 0);
    const ProgramRun flown = windows(swarmTo("windows-swarm.png"), "ws");
    ASSERT_EQ(flown.exitCode, 0) << flown.command << "\n" << flown.err;
    const double here = shareOnOutlines(linuxBare, linuxBare, cv::imread(path("linux-swarm.png")));
    const double there = shareOnOutlines(windowsBare, windowsBare, cv::imread(path("windows-swarm.png")));
    EXPECT_GT(here, 0.45);
    EXPECT_GT(there, 0.45);
    EXPECT_NEAR(there, here, 0.15);
}

TEST_F(WindowsRender, OffersOnlyTheVideoFormatsItWrites)
{
    const ProgramRun help = windows({"--help"}, "help");
    ASSERT_EQ(help.exitCode, 0) << help.err;
    EXPECT_NE(help.out.find("out.avi: a video"), std::string::npos) << help.out;
    for (const char* other : {".mp4", ".mov", ".mkv", ".m4v"})
        EXPECT_EQ(help.out.find(other), std::string::npos) << other << " in:\n" << help.out;
    const ProgramRun refused = windows({"--demo", "--output", path("out.mp4")}, "mp4");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("this build writes videos as .avi only"), std::string::npos) << refused.err;
}

TEST_F(WindowsRender, TakesATempoButNoSound)
{
    // The Windows build carries no FFmpeg: a sound is refused before
    // anything is read, in one line with the usage exit code.
    const ProgramRun sound = windows({"--demo", "--size", "160x90", "--audio", path("music.wav")}, "sound");
    EXPECT_EQ(sound.exitCode, 2) << sound.command << "\n" << sound.err;
    EXPECT_NE(sound.err.find("--audio is not available in this build"), std::string::npos) << sound.err;
    // A tempo needs no sound: code 38 goes to the module as on Linux.
    const ProgramRun tempo = windows({"--demo", "--size", "160x90", "--frames", "20", "--bpm", "120", "--set",
                                      "Beat pulse=1", "--output", path("beat.png")},
                                     "tempo");
    EXPECT_EQ(tempo.exitCode, 0) << tempo.command << "\n" << tempo.err;
    EXPECT_NE(tempo.out.find("Tempo: 120.00 bpm (given)"), std::string::npos) << tempo.out;
    EXPECT_FALSE(cv::imread(path("beat.png")).empty());
}
