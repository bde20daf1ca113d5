// skeinfly-live end to end under Xvfb: the built program runs the real
// module on the demo picture or a small clip in a window, driven by a
// --script; its snapshots, recordings, looks, window pictures, messages and
// exit codes are checked. The program's runs share one X server of the
// test program's own (SharedXvfb); skipped, with the reason, on a machine
// without Xvfb.
#include "DemoPicture.h"
#include "HostedModule.h"
#include "Look.h"
#include "OutlineShare.h"
#include "ProgramInfo.h"
#include "ProgramRun.h"
#include "SharedXvfb.h"
#include "TestSound.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Every screen size a test of this program runs skeinfly-live on (also
// LiveOutputTest's recordings, on the last).
[[maybe_unused]] const auto* const xvfb =
    ::testing::AddGlobalTestEnvironment(new SharedXvfb({"1600x900x24", "1024x768x24", "1600x1800x24", "1280x800x24"}));

class LiveToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 ("skeinfly-live-test-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(folder);
    }
    std::string at(const std::string& name) const { return (folder / name).string(); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(at(name)) << text; }
    // A look that holds one value.
    void writeLook(const std::string& name, const std::string& parameter, double value) const
    {
        write(name, "{\"skeinfly-look\": 1, \"module\": {\"identifier\": \"QSfw\"}, \"parameters\": [{\"name\": \"" +
                        parameter + "\", \"value\": " + std::to_string(value) + "}]}");
    }
    // The values of a look skeinfly-live saved, by parameter name.
    std::map<std::string, float> savedLook(const std::string& name) const
    {
        HostedModule host;
        std::string error;
        std::vector<std::pair<FFUInt32, float>> values;
        std::map<std::string, float> named;
        if (!host.open(SKEINFLY_MODULE_PATH, error) ||
            !Look::load(at(name), host.identifier(), host.parameters(), values, error))
            ADD_FAILURE() << error;
        for (const auto& [index, value] : values)
            named[host.parameters()[index].name] = value;
        return named;
    }

    // skeinfly-live on the screen of the size given of the test program's X
    // server. Its exit code is the program's own: no wrapper stands between.
    ProgramRun live(const std::vector<std::string>& arguments, const std::string& tag,
                    const std::string& screen = "1600x900") const
    {
        std::string error;
        const std::string display = SharedXvfb::display(screen + "x24", error);
        if (display.empty())
        {
            ADD_FAILURE() << error;
            return ProgramRun("", {}, folder.string(), tag);
        }
        setenv("DISPLAY", display.c_str(), 1);
        ProgramRun run(SKEINFLY_LIVE_PATH, arguments, folder.string(), tag);
        run.wait();
        return run;
    }
    ProgramRun liveWithoutDisplay(const std::vector<std::string>& arguments, const std::string& tag) const
    {
        unsetenv("DISPLAY");
        ProgramRun run(SKEINFLY_LIVE_PATH, arguments, folder.string(), tag);
        run.wait();
        return run;
    }

    fs::path folder;
};

#define SKIP_WITHOUT_XVFB()                                                                                            \
    if (!XvfbServer::installed())                                                                                      \
    GTEST_SKIP() << XvfbServer::program << " is not installed (apt-get install xvfb)"

TEST_F(LiveToolTest, TheSwarmFliesOnTheOutlinesAndTheLookRendersOffline)
{
    SKIP_WITHOUT_XVFB();
    // A script names a parameter by its label as --set does; the look
    // keeps the host name.
    write("with.txt", "set Particle count=0.5\n"
                      "set Blend=Add\n"
                      "wait 90\n"
                      "snapshot " +
                          at("with.png") +
                          "\n"
                          "save-look " +
                          at("look.json") + "\nquit\n");
    write("without.txt", "set Num particles=0\nwait 3\nsnapshot " + at("without.png") + "\nquit\n");
    const std::vector<std::string> common = {"--demo", "--size", "640x360", "--snapshots", folder.string()};
    auto with = [&](const std::string& script)
    {
        std::vector<std::string> all = common;
        all.insert(all.end(), {"--script", at(script)});
        return all;
    };
    const ProgramRun flown = live(with("with.txt"), "with");
    ASSERT_EQ(flown.exitCode, 0) << flown.command << "\n" << flown.err;
    const ProgramRun bare = live(with("without.txt"), "without");
    ASSERT_EQ(bare.exitCode, 0) << bare.command << "\n" << bare.err;

    const cv::Mat withParticles = cv::imread(at("with.png"));
    const cv::Mat withoutParticles = cv::imread(at("without.png"));
    ASSERT_EQ(withParticles.size(), cv::Size(640, 360));
    ASSERT_EQ(withoutParticles.size(), cv::Size(640, 360));
    const double share = shareOnOutlines(DemoPicture::make(640, 360), withoutParticles, withParticles);
    EXPECT_GT(share, 0.45) << "of the changed pixels on the outlines";

    // The saved look reads back as what the script set.
    HostedModule host;
    std::string error;
    ASSERT_TRUE(host.open(SKEINFLY_MODULE_PATH, error)) << error;
    std::vector<std::pair<FFUInt32, float>> saved;
    ASSERT_TRUE(Look::load(at("look.json"), host.identifier(), host.parameters(), saved, error)) << error;
    // Every parameter but the spectrum, whose values come from the sound.
    ASSERT_EQ(saved.size() + 1, host.parameters().size());
    for (const auto& [index, value] : saved)
    {
        const auto& p = host.parameters()[index];
        EXPECT_NE(p.type, static_cast<FFUInt32>(FF_TYPE_BUFFER)) << p.name;
        const float wanted = p.name == "Num particles" ? 0.5f : p.name == "Blend" ? 1.0f : p.defaultValue;
        EXPECT_EQ(value, wanted) << p.name;
    }
    // skeinfly-live starts from the look as it was saved.
    write("again.txt", "save-look " + at("again.json") + "\nquit\n");
    const ProgramRun again =
        live({"--demo", "--size", "64x36", "--preset", at("look.json"), "--script", at("again.txt")}, "again");
    ASSERT_EQ(again.exitCode, 0) << again.command << "\n" << again.err;
    std::vector<std::pair<FFUInt32, float>> reloaded;
    ASSERT_TRUE(Look::load(at("again.json"), host.identifier(), host.parameters(), reloaded, error)) << error;
    EXPECT_EQ(reloaded, saved);
    // The renderer takes the look as it is.
    ProgramRun render(SKEINFLY_RENDER_PATH,
                      {"--demo", "--size", "64x36", "--frames", "2", "--quiet", "--preset", at("look.json")},
                      folder.string(), "render");
    render.wait();
    EXPECT_EQ(render.exitCode, 0) << render.err;
}

struct BadStart
{
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    std::string messagePart;
};

TEST_F(LiveToolTest, BadStartsGiveOneLineAndTheirExitCode)
{
    write("other.json", "{\"skeinfly-look\": 1, \"module\": {\"identifier\": \"XXyz\", \"name\": \"Other\"}, "
                        "\"parameters\": []}");
    write("unknown.json", "{\"skeinfly-look\": 1, \"module\": {\"identifier\": \"QSfw\"}, \"parameters\": "
                          "[{\"name\": \"Colour\", \"value\": 0.5}]}");
    write("range.json", "{\"skeinfly-look\": 1, \"module\": {\"identifier\": \"QSfw\"}, \"parameters\": "
                        "[{\"name\": \"Speed\", \"value\": -1}]}");
    write("malformed.json", "{\"skeinfly-look\": ");
    write("script.txt", "dance\n");
    write("tap.txt", "tap soon\n");
    // None of these gets as far as a window, so none needs a display.
    const BadStart cases[] = {
        {"another module's look", {"--preset", at("other.json")}, 2, "is for module \"XXyz\" (Other)"},
        {"unknown parameter", {"--preset", at("unknown.json")}, 2, "unknown parameter \"Colour\""},
        {"value out of range", {"--preset", at("range.json")}, 2, "\"Speed\" = -1 is out of its range 0 to 1"},
        {"malformed look", {"--preset", at("malformed.json")}, 2, "not a JSON file"},
        {"unknown option", {"--colour"}, 2, "unknown option --colour"},
        // The renderer's limit, defined once for both programs.
        {"size beyond the limit", {"--size", "16385x9"}, 2, "--size: wants WIDTHxHEIGHT (1 to 16384 each)"},
        {"unknown parameter to set", {"--set", "Speeed=1"}, 2, "unknown parameter \"Speeed\""},
        {"two inputs", {"--demo", "--camera", "0"}, 2, "give one input"},
        {"unknown script command", {"--script", at("script.txt")}, 2, "unknown command \"dance\""},
        {"tap without a time", {"--script", at("tap.txt")}, 2, "line 1: tap wants a time in seconds"},
        {"missing module", {"--plugin", at("missing.so")}, 5, "missing.so"},
        {"missing input", {at("missing.mp4")}, 3, "missing.mp4"},
        {"missing camera", {"--camera", "99"}, 3, "camera 99"},
        {"missing sound", {"--audio", at("missing.wav")}, 3, "cannot read sound"},
        {"two sounds", {"--audio", at("missing.wav"), "--audio-input"}, 2, "give one sound"},
        {"tempo out of range", {"--bpm", "1000"}, 2, "a tempo from 1 to 999"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ProgramRun run = liveWithoutDisplay(c.arguments, "bad");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.command << "\n" << run.err;
        EXPECT_NE(run.err.find(c.messagePart), std::string::npos) << run.err;
        EXPECT_EQ(run.err.rfind("skeinfly-live: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line:\n" << run.err;
    }
}
} // namespace

namespace
{
TEST_F(LiveToolTest, BothHostsTellTheProjectVersionAndTheirOptions)
{
    for (const char* program : {SKEINFLY_LIVE_PATH, SKEINFLY_RENDER_PATH})
    {
        SCOPED_TRACE(program);
        const std::string name = fs::path(program).filename().string();
        ProgramRun version(program, {"--version"}, folder.string(), "version");
        version.wait();
        EXPECT_EQ(version.exitCode, 0) << version.err;
        EXPECT_EQ(version.out, name + " " + ProgramInfo::version + "\n");
        ProgramRun help(program, {"--help"}, folder.string(), "help");
        help.wait();
        EXPECT_EQ(help.exitCode, 0) << help.err;
        for (const char* shared : {"--plugin PATH", "--size WxH", "--preset FILE", "--set NAME=VALUE", "--version"})
            EXPECT_NE(help.out.find(shared), std::string::npos) << shared << "\n" << help.out;
        // The manual page: the rule for values and the exit codes in
        // sections of their own, the keys apart from the exit codes.
        ProgramRun man(program, {"--man-page"}, folder.string(), "man");
        man.wait();
        EXPECT_EQ(man.exitCode, 0) << man.err;
        const auto section = [&](const std::string& title)
        {
            const auto start = man.out.find(".SH " + title + "\n");
            if (start == std::string::npos)
                return std::string();
            const auto end = man.out.find("\n.SH ", start + 1);
            return man.out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        };
        EXPECT_NE(section("VALUES").find("label"), std::string::npos) << man.out;
        EXPECT_NE(section("EXIT STATUS").find("0 done"), std::string::npos) << man.out;
        if (name == "skeinfly-live")
        {
            EXPECT_NE(section("KEYS").find("Space pause"), std::string::npos) << man.out;
            EXPECT_EQ(section("KEYS").find("0 done"), std::string::npos) << man.out;
        }
    }
}

TEST_F(LiveToolTest, AFailingFrameKeepsTheWindowAliveAndLeftStateIsLogged)
{
    SKIP_WITHOUT_XVFB();
    write("script.txt", "wait 5\nsnapshot " + at("failed.png") + "\nquit\n");
    const ProgramRun run = live({"--demo", "--size", "64x36", "--plugin", PASSTHROUGH_FAILS_FRAMES_PATH,
                                 "--debug-state", "--script", at("script.txt")},
                                "failing");
    EXPECT_EQ(run.exitCode, 0) << run.command << "\n" << run.err;
    const std::string failure = "skeinfly-live: the effect failed a frame (code 17 answered failure)\n";
    EXPECT_NE(run.err.find(failure), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(failure), run.err.rfind(failure)) << "logged once, shown in the status line\n" << run.err;
    EXPECT_NE(run.err.find("skeinfly-live: the effect left blending 0 -> 1"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("snapshot " + at("failed.png")), std::string::npos) << "the window kept running\n"
                                                                               << run.err;
}
} // namespace

namespace
{
TEST_F(LiveToolTest, KeysPauseSnapshotReinstantiateHideFullScreenAndQuit)
{
    SKIP_WITHOUT_XVFB();
    write("script.txt", "wait 3\nkey space\nwait 2\nkey space\nkey s\nkey s\nkey r\nwait 2\nkey h\nwait 2\n"
                        "window-shot " +
                            at("hidden.png") + "\nkey h\nwait 2\nwindow-shot " + at("shown.png") +
                            "\nkey f\nwait 3\nwindow-shot " + at("full.png") + "\nkey f\nwait 3\nwindow-shot " +
                            at("back.png") + "\nkey escape\nsnapshot " + at("after-escape.png") + "\n");
    // No swarm and the picture at full strength: from the first frame on,
    // the effect's output is the demo picture itself.
    const ProgramRun run =
        live({"--demo", "--size", "320x180", "--set", "Num particles=0", "--set", "Content Alpha=1", "--snapshots",
              folder.string(), "--script", at("script.txt"), "--record", at("window.mp4")},
             "keys");
    EXPECT_EQ(run.exitCode, 0) << run.command << "\n" << run.err;
    for (const char* part : {"skeinfly-live: paused\n", "skeinfly-live: running\n", "effect instantiated again",
                             "panel hidden", "panel shown", "recorded "})
        EXPECT_NE(run.err.find(part), std::string::npos) << part << "\n" << run.err;
    // Two presses of S, two numbered pictures of the effect's output.
    EXPECT_EQ(cv::imread(at("skeinfly-live-0000.png")).size(), cv::Size(320, 180));
    EXPECT_EQ(cv::imread(at("skeinfly-live-0001.png")).size(), cv::Size(320, 180));
    // With the panel hidden the picture takes the whole width: the window
    // pictures differ where the panel was.
    const cv::Mat hidden = cv::imread(at("hidden.png"));
    const cv::Mat shown = cv::imread(at("shown.png"));
    ASSERT_FALSE(hidden.empty());
    ASSERT_EQ(hidden.size(), shown.size());
    const cv::Rect panelArea(hidden.cols - 300, 40, 300, hidden.rows / 2);
    EXPECT_GT(cv::norm(hidden(panelArea), shown(panelArea), cv::NORM_L1), 0.0);
    // The recording holds the effect's picture at its output size, whether
    // the panel is shown, hidden or the window fills the screen.
    cv::VideoCapture recording(at("window.mp4"));
    ASSERT_TRUE(recording.isOpened());
    const cv::Mat demo = DemoPicture::make(320, 180);
    int frames = 0;
    for (cv::Mat frame; recording.read(frame); ++frames)
    {
        ASSERT_EQ(frame.size(), demo.size()) << "frame " << frames;
        // The encoder's loss only (about 33 dB); a frame with the panel in
        // it, or the picture dimmed, is near 10 dB.
        EXPECT_GT(cv::PSNR(frame, demo), 25.0) << "frame " << frames;
    }
    EXPECT_GT(frames, 10);
    // F fills the screen of the virtual X server and F again comes back.
    EXPECT_EQ(cv::imread(at("full.png")).size(), cv::Size(1600, 900));
    EXPECT_EQ(cv::imread(at("back.png")).size(), shown.size());
    // Esc ends the run before the next command.
    EXPECT_FALSE(fs::exists(at("after-escape.png")));
}
} // namespace

namespace
{
struct FailingCommand
{
    const char* name;
    std::string command;
    int exitCode;
    std::string messagePart;
};

TEST_F(LiveToolTest, AScriptCommandThatFailsEndsTheRunWithItsCode)
{
    SKIP_WITHOUT_XVFB();
    writeLook("bad.json", "Num particles", 7);
    const std::string nowhere = at("no-such-folder") + "/";
    const FailingCommand cases[] = {
        {"unknown parameter", "set Speeed=1", 2, "--set: unknown parameter \"Speeed\"; did you mean \"Speed\"?"},
        {"value out of range", "set Speed=5", 2, "\"Speed\" = 5 is out of its range 0 to 1"},
        {"look that does not fit", "load-look " + at("bad.json"), 2,
         "look not loaded: " + at("bad.json") + ": \"Num particles\" = 7 is out of its range 0 to 1"},
        {"unknown key", "key q", 2, "no key \"q\""},
        {"unwritable snapshot", "snapshot " + nowhere + "a.png", 4, "cannot write the snapshot " + nowhere + "a.png"},
        {"unwritable look", "save-look " + nowhere + "a.json", 4, "cannot write the look to " + nowhere + "a.json"},
        {"unwritable window picture", "window-shot " + nowhere + "a.png", 4,
         "cannot write the window picture " + nowhere + "a.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove(at("after.png"));
        write("script.txt", "wait 2\n" + c.command + "\nwait 2\nsnapshot " + at("after.png") + "\nquit\n");
        const ProgramRun run = live({"--demo", "--size", "64x36", "--script", at("script.txt")}, "failing");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.command << "\n" << run.err;
        EXPECT_NE(run.err.find("skeinfly-live: " + at("script.txt") + " line 2: " + c.messagePart), std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(at("after.png"))) << "the script went on after the failure";
    }
}

struct ScreenFit
{
    const char* screen;
    const char* size;
    cv::Size window;
    cv::Size picture;
};

TEST_F(LiveToolTest, TheWindowFitsTheScreenWithThePictureScaledBesideThePanel)
{
    SKIP_WITHOUT_XVFB();
    // The panel is 400 wide and the status line 26 high; the picture takes
    // what is left, its aspect kept, never above its own size. The window is
    // 720 high at least, where the screen allows, for the panel.
    const ScreenFit cases[] = {
        {"1024x768", "1280x720", {400 + 624, 720}, {624, 351}},
        {"1600x900", "1280x720", {400 + 1200, 720}, {1200, 675}},
        {"1600x900", "1280x1024", {400 + 1092, 900}, {1092, 874}},
        {"1024x768", "320x180", {400 + 320, 720}, {320, 180}},
        {"1024x768", "600x1200", {400 + 371, 768}, {371, 742}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.size) + " on " + c.screen);
        write("script.txt", "window-shot " + at("window.png") + "\nquit\n");
        const ProgramRun run = live({"--demo", "--size", c.size, "--script", at("script.txt")}, "fit", c.screen);
        ASSERT_EQ(run.exitCode, 0) << run.command << "\n" << run.err;
        const cv::Mat window = cv::imread(at("window.png"));
        ASSERT_EQ(window.size(), c.window);
        // The picture is what differs from the window's grey left of the
        // panel and above the status line.
        const cv::Mat left = window(cv::Rect(0, 0, window.cols - 400, window.rows - 26));
        cv::Mat differs;
        cv::inRange(left, cv::Scalar::all(18), cv::Scalar::all(22), differs);
        std::vector<cv::Point> picture;
        cv::findNonZero(~differs, picture);
        EXPECT_EQ(cv::boundingRect(picture).size(), c.picture);
    }
}

TEST_F(LiveToolTest, ThePanelStartsFromTheValuesTheModuleReports)
{
    SKIP_WITHOUT_XVFB();
    write("script.txt", "save-look " + at("start.json") + "\nwindow-shot " + at("window.png") + "\nquit\n");
    // A tall picture makes a window tall enough for every section of the
    // panel to show.
    const ProgramRun run = live({"--demo", "--size", "64x1400", "--script", at("script.txt")}, "start", "1600x1800");
    ASSERT_EQ(run.exitCode, 0) << run.command << "\n" << run.err;
    ProgramRun list(SKEINFLY_RENDER_PATH, {"--list", "--json"}, folder.string(), "list");
    list.wait();
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const nlohmann::json listing = nlohmann::json::parse(list.out, nullptr, false);
    ASSERT_TRUE(listing.is_object()) << list.out;
    // The look reads back through the rule every value follows, so each
    // value the panel holds lies within what --list reports.
    const std::map<std::string, float> saved = savedLook("start.json");
    // Every parameter that holds a number: the spectrum's values come from
    // the sound, and a look does not keep them.
    std::size_t numbers = 0;
    for (const auto& listed : listing["parameters"])
    {
        if (listed["typeCode"] == FF_TYPE_BUFFER)
            continue;
        ++numbers;
        EXPECT_EQ(saved.at(listed["name"]), listed["default"].get<float>()) << listed["name"];
    }
    EXPECT_EQ(saved.size(), numbers);
    for (const char* member : {"Color 1_saturati", "Color 2_brighthn"})
        EXPECT_EQ(saved.at(member), 2.0f) << member;

    // The pickers show the colours the effect draws: hue, saturation 2 and
    // brightness 2 through its conversion, each component limited to 0..1
    // (BGR), not the hue at full saturation and brightness.
    const cv::Mat window = cv::imread(at("window.png"));
    ASSERT_FALSE(window.empty());
    const cv::Mat panel = window(cv::Rect(window.cols - 400, 0, 400, window.rows - 26));
    auto pixelsOf = [&](cv::Vec3b colour)
    {
        cv::Mat same;
        cv::inRange(panel, cv::Scalar(colour[0], colour[1], colour[2]), cv::Scalar(colour[0], colour[1], colour[2]),
                    same);
        return cv::countNonZero(same);
    };
    const cv::Vec3b drawn[] = {{0, 238, 255}, {0, 255, 102}, {0, 255, 0}};
    for (const auto& colour : drawn)
        EXPECT_GT(pixelsOf(colour), 100) << colour;
    const cv::Vec3b fullHue[] = {{0, 188, 255}, {0, 255, 152}};
    for (const auto& colour : fullHue)
        EXPECT_EQ(pixelsOf(colour), 0) << colour;
}

struct MovingInput
{
    const char* name;
    std::vector<std::string> arguments;
    float autoUpdate;
    bool notice;
};

TEST_F(LiveToolTest, AMovingInputTurnsAutoUpdateOnUnlessTheUserOrTheLookSetsIt)
{
    SKIP_WITHOUT_XVFB();
    {
        cv::VideoWriter clip(at("clip.avi"), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25.0, cv::Size(64, 36));
        ASSERT_TRUE(clip.isOpened());
        for (int i = 0; i < 10; ++i)
        {
            cv::Mat frame(36, 64, CV_8UC3, cv::Scalar::all(0));
            cv::rectangle(frame, cv::Rect(4 + 4 * i, 8, 16, 16), cv::Scalar::all(255), cv::FILLED);
            clip.write(frame);
        }
    }
    writeLook("still.json", "Auto update", 0);
    write("script.txt", "save-look " + at("look.json") + "\nquit\n");
    const MovingInput cases[] = {
        {"a video", {at("clip.avi")}, 1.0f, true},
        {"a video, set off", {at("clip.avi"), "--set", "Auto update=off"}, 0.0f, false},
        {"a video and a look that says off", {at("clip.avi"), "--preset", at("still.json")}, 0.0f, false},
        {"the demo", {"--demo", "--size", "64x36"}, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--script", at("script.txt")});
        const ProgramRun run = live(arguments, "moving");
        ASSERT_EQ(run.exitCode, 0) << run.command << "\n" << run.err;
        EXPECT_EQ(savedLook("look.json").at("Auto update"), c.autoUpdate);
        const std::string notice = "skeinfly-live: \"Auto update\" is on for a moving picture";
        EXPECT_EQ(run.err.find(notice) != std::string::npos, c.notice) << run.err;
        EXPECT_EQ(run.err.find(notice), run.err.rfind(notice)) << "said once\n" << run.err;
    }
}

// The calls PassThrough_Audio wrote down that start with code.
std::vector<std::string> callsOf(const std::string& log, const std::string& code)
{
    std::ifstream in(log);
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(code + " ", 0) == 0 || line == code)
            found.push_back(line);
    return found;
}

TEST_F(LiveToolTest, HandsTheEffectTheSoundItPlaysAndATappedTempo)
{
    SKIP_WITHOUT_XVFB();
    ASSERT_TRUE(TestSound(44100, 2.0).tone(1000.0, 0.5f).writeWav(at("tone.wav")));
    // Three taps at given times of the sound, half a second apart, once the
    // window runs: the tempo they set does not depend on how fast the
    // frames come.
    write("taps.txt", "wait 20\ntap 1.0\nwait 5\ntap 1.5\ntap 2.0\nwait 30\nquit\n");
    setenv("PASSTHROUGH_LOG", at("calls.log").c_str(), 1);
    const ProgramRun run = live({"--demo", "--size", "64x36", "--plugin", PASSTHROUGH_AUDIO_PATH, "--audio",
                                 at("tone.wav"), "--bpm", "90", "--script", at("taps.txt")},
                                "sound");
    ASSERT_EQ(run.exitCode, 0) << run.command << "\n" << run.err;
    // A machine without a sound server still hands the effect the sound's
    // analysis, with the sound's time running unheard.
    EXPECT_EQ(callsOf(at("calls.log"), "40"), std::vector<std::string>{"40 44100"});
    const std::vector<std::string> frames = callsOf(at("calls.log"), "17");
    const std::vector<std::string> elements = callsOf(at("calls.log"), "37");
    const std::vector<std::string> beats = callsOf(at("calls.log"), "38");
    ASSERT_GE(frames.size(), 50u);
    EXPECT_EQ(elements.size(), 64 * frames.size()) << "the whole spectrum with every frame";
    ASSERT_EQ(beats.size(), frames.size()) << "the beat with every frame";
    // Given, then tapped: the taps' interval sets the tempo.
    EXPECT_EQ(beats.front().rfind("38 90 ", 0), 0u) << beats.front();
    EXPECT_EQ(beats.back().rfind("38 120 ", 0), 0u) << beats.back();
}
} // namespace
