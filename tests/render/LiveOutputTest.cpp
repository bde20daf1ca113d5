// What skeinfly-live writes: a recording finished however the run ends
// (Ctrl+C, SIGTERM), with the renderer's encoder and refused by the
// renderer's check of a video name; looks saved with their extension. The
// program runs on a screen of the test program's X server (SharedXvfb),
// its standard error on a pipe, so that a signal goes to it once it has
// recorded frames.
#include "PipedRun.h"
#include "ProgramRun.h"
#include "SharedXvfb.h"

#include <opencv2/videoio.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class LiveOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 ("skeinfly-live-output-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(folder);
    }
    std::string at(const std::string& name) const { return (folder / name).string(); }

    // The display of the test program's X server with the screen these
    // tests record from.
    static std::string display(std::string& error) { return SharedXvfb::display("1280x800x24", error); }

    fs::path folder;
};

std::string signalName(int number)
{
    return number == SIGINT ? "SIGINT" : "SIGTERM";
}

// The four characters of a video's codec as OpenCV reads them.
std::string codecOf(const std::string& path)
{
    cv::VideoCapture video(path, cv::CAP_FFMPEG);
    const auto code = static_cast<int>(video.get(cv::CAP_PROP_FOURCC));
    return {static_cast<char>(code & 255), static_cast<char>((code >> 8) & 255), static_cast<char>((code >> 16) & 255),
            static_cast<char>((code >> 24) & 255)};
}

int decodedFrames(const std::string& path)
{
    cv::VideoCapture video(path, cv::CAP_FFMPEG);
    if (!video.isOpened())
        return -1;
    int count = 0;
    for (cv::Mat frame; video.read(frame);)
        ++count;
    return count;
}
} // namespace

TEST_F(LiveOutputTest, ASignalFinishesTheRecordingWithTheRenderersEncoder)
{
    std::string error;
    const std::string display = LiveOutputTest::display(error);
    ASSERT_FALSE(display.empty()) << error;
    // After twenty frames the script says so (a snapshot); the run goes on
    // until the signal.
    std::ofstream(at("script.txt")) << "wait 20\nsnapshot " << at("mark.png") << "\n";
    // The renderer's video of the same picture, for its codec.
    ProgramRun rendered(SKEINFLY_RENDER_PATH,
                        {"--demo", "--size", "64x36", "--frames", "2", "--quiet", "-o", at("r.mp4")}, folder.string(),
                        "render");
    ASSERT_EQ(rendered.wait().exitCode, 0) << rendered.err;
    for (const int signal : {SIGINT, SIGTERM})
    {
        SCOPED_TRACE(signalName(signal));
        const std::string recording = at(signalName(signal) + ".mp4");
        PipedRun run(SKEINFLY_LIVE_PATH,
                     {"--demo", "--size", "64x36", "--script", at("script.txt"), "--record", recording},
                     folder.string(), {"DISPLAY=" + display});
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.waitForLine("snapshot " + at("mark.png"))) << run.err;
        run.signal(signal);
        EXPECT_EQ(run.wait(), 0) << run.err;
        EXPECT_NE(run.err.find(signalName(signal) + " received"), std::string::npos) << run.err;
        std::smatch recorded;
        ASSERT_TRUE(std::regex_search(run.err, recorded, std::regex("recorded ([0-9]+) frames"))) << run.err;
        const int frames = std::stoi(recorded[1]);
        EXPECT_GE(frames, 20);
        EXPECT_EQ(decodedFrames(recording), frames) << "the recording plays every frame";
        EXPECT_EQ(codecOf(recording), codecOf(at("r.mp4"))) << "one encoder for both programs";
    }
}

TEST_F(LiveOutputTest, AVideoNameNeitherProgramWritesIsRefusedAlike)
{
    // Refused before any window opens: no display needed.
    for (const char* program : {SKEINFLY_LIVE_PATH, SKEINFLY_RENDER_PATH})
    {
        SCOPED_TRACE(program);
        const std::vector<std::string> arguments = std::string(program) == SKEINFLY_LIVE_PATH
                                                       ? std::vector<std::string>{"--demo", "--record", at("out/x.gif")}
                                                       : std::vector<std::string>{"--demo", "-o", at("out/x.gif")};
        ProgramRun run(program, arguments, folder.string(), "gif");
        run.wait();
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("\"" + at("out/x.gif") + "\": animated GIFs are not written; give a video name (.mp4"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(fs::exists(at("out/x.gif")));
    }
}

TEST_F(LiveOutputTest, ALookIsSavedWithItsExtension)
{
    std::string error;
    const std::string display = LiveOutputTest::display(error);
    ASSERT_FALSE(display.empty()) << error;
    std::ofstream(at("script.txt")) << "save-look " << at("neon") << "\nquit\n";
    PipedRun run(SKEINFLY_LIVE_PATH, {"--demo", "--size", "64x36", "--preset", "neon", "--script", at("script.txt")},
                 folder.string(), {"DISPLAY=" + display});
    EXPECT_EQ(run.wait(), 0) << run.err;
    EXPECT_TRUE(fs::exists(at("neon.json")));
    EXPECT_FALSE(fs::exists(at("neon"))) << "a file named like the shipped look";
    EXPECT_NE(run.err.find("look saved to " + at("neon.json")), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("look neon: "), std::string::npos) << "the file the look came from:\n" << run.err;
}
