// The real OBS Studio program, once: under Xvfb, in a network of the test's
// own (only 127.0.0.1; obs-websocket listens on every interface), with the
// plug-in taken from the build through OBS_PLUGINS_PATH and
// OBS_PLUGINS_DATA_PATH and a fresh configuration. Through OBS's own remote
// control (obs-websocket) the test makes a picture source, puts the Skeinfly
// filter on it and takes OBS's screenshot of it: the swarm is there, on the
// outlines. A media source then plays a click track, the filter hears it,
// and OBS logs no error. With SKEINFLY_OBS_WINDOW=file.png it also saves the whole X
// screen, OBS's window with the filter's properties open (docs/obs.png).
#include "Base64.h"
#include "DemoPicture.h"
#include "LoopbackNetwork.h"
#include "OutlineShare.h"
#include "ProgramRun.h"
#include "TestSound.h"
#include "WebSocketClient.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{
constexpr const char* obsProgram = "/usr/bin/obs";
constexpr const char* xdotool = "/usr/bin/xdotool";
constexpr int websocketPort = 4455;
constexpr int canvasWidth = 960;
constexpr int canvasHeight = 540;

std::string& networkProblem()
{
    static std::string problem;
    return problem;
}

// The network namespace must be entered while the process has one thread,
// before any test runs.
class LoopbackEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!LoopbackNetwork::enter(networkProblem()) && networkProblem().empty())
            networkProblem() = "no network of our own";
    }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new LoopbackEnvironment);

void write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A first start without the wizard, obs-websocket on without a password
// (nothing but this process can reach it), a canvas of the picture's size.
void configure(const fs::path& home)
{
    const fs::path obs = home / ".config" / "obs-studio";
    write(obs / "global.ini", "[General]\nFirstRun=true\nLastVersion=486539266\nEnableAutoUpdates=false\n"
                              "[Basic]\nProfile=Untitled\nProfileDir=Untitled\nSceneCollection=Untitled\n"
                              "SceneCollectionFile=Untitled\n"
                              "[OBSWebSocket]\nFirstLoad=false\nServerEnabled=true\nServerPort=" +
                                  std::to_string(websocketPort) + "\nAlertsEnabled=false\nAuthRequired=false\n");
    write(obs / "basic" / "profiles" / "Untitled" / "basic.ini",
          "[General]\nName=Untitled\n[Video]\nBaseCX=" + std::to_string(canvasWidth) +
              "\nBaseCY=" + std::to_string(canvasHeight) + "\nOutputCX=" + std::to_string(canvasWidth) +
              "\nOutputCY=" + std::to_string(canvasHeight) + "\nFPSType=0\nFPSCommon=30\n");
}

// obs-websocket's protocol (version 5): hello, identify, then requests
// answered by id; events in between are passed over.
class RemoteControl
{
public:
    // Once obs-websocket listens, however long OBS takes to start on a
    // loaded machine; false when OBS ended before it did.
    bool connect(ProgramRun& obs, std::string& error)
    {
        while (!socket.open(websocketPort, "obswebsocket.json", error))
        {
            if (!obs.running())
                return error =
                           "OBS ended (exit code " + std::to_string(obs.exitCode) + ") before obs-websocket listened",
                       false;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        std::string hello;
        if (!socket.receive(hello, -1) || json::parse(hello)["op"] != 0)
            return error = "no Hello from obs-websocket", false;
        socket.send(json{{"op", 1}, {"d", {{"rpcVersion", 1}}}}.dump());
        std::string identified;
        if (!socket.receive(identified, -1) || json::parse(identified)["op"] != 2)
            return error = "obs-websocket did not identify us", false;
        // OBS 30's obs-websocket answers every request with 207 (not ready)
        // until OBS has loaded its scenes.
        for (;;)
        {
            const json answer = answerTo("GetSceneList");
            if (answer["requestStatus"].value("code", 0) != notReady)
                break;
            if (!obs.running())
                return error = "OBS ended (exit code " + std::to_string(obs.exitCode) + ") before it was ready", false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

    // The response's data; a failed request fails the test with OBS's reason.
    json request(const std::string& type, const json& data = json::object())
    {
        const json answer = answerTo(type, data);
        if (answer.is_null())
        {
            ADD_FAILURE() << type << ": no response";
            return json::object();
        }
        const json& status = answer["requestStatus"];
        EXPECT_TRUE(status["result"].get<bool>()) << type << ": " << status.dump();
        return answer.value("responseData", json::object());
    }

private:
    static constexpr int notReady = 207;

    // The whole response to a request (status and data); null where the
    // connection ends first.
    json answerTo(const std::string& type, const json& data = json::object())
    {
        const std::string id = std::to_string(++requests);
        socket.send(json{{"op", 6}, {"d", {{"requestType", type}, {"requestId", id}, {"requestData", data}}}}.dump());
        std::string text;
        while (socket.receive(text, -1))
        {
            const json message = json::parse(text);
            if (message["op"] == 7 && message["d"]["requestId"] == id)
                return message["d"];
        }
        return nullptr;
    }

    WebSocketClient socket;
    int requests = 0;
};

// Returns once OBS has rendered count more frames, however long a loaded
// machine takes for them: what the swarm has done depends on the frames it
// was drawn in, not on the seconds that passed.
void waitForFrames(RemoteControl& remote, long count)
{
    const long from = remote.request("GetStats").value("renderTotalFrames", 0L);
    while (remote.request("GetStats").value("renderTotalFrames", 0L) < from + count)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// OBS's own screenshot of a source, as obs-websocket hands it over.
cv::Mat screenshotOf(RemoteControl& remote, const std::string& source)
{
    const json shot = remote.request("GetSourceScreenshot", {{"sourceName", source}, {"imageFormat", "png"}});
    const std::string data = shot.value("imageData", "");
    const auto comma = data.find(',');
    if (comma == std::string::npos)
        return {};
    return cv::imdecode(Base64::decode(data.substr(comma + 1)), cv::IMREAD_COLOR);
}

TEST(ObsProgramTest, FilterOnAPictureInTheRealObsShowsTheSwarmInObsScreenshot)
{
    if (!networkProblem().empty())
        GTEST_SKIP() << "not run where obs-websocket could be reached from outside: " << networkProblem();
    if (access(obsProgram, X_OK) != 0)
        GTEST_SKIP() << obsProgram << " is not installed (apt-get install obs-studio)";
    const fs::path folder = fs::temp_directory_path() / "skeinfly-obs-program";
    fs::remove_all(folder);
    fs::create_directories(folder);
    configure(folder / "home");
    const cv::Mat picture = DemoPicture::make(canvasWidth, canvasHeight);
    const std::string pictureFile = (folder / "picture.png").string();
    ASSERT_TRUE(cv::imwrite(pictureFile, picture));

    XvfbServer xvfb;
    std::string error;
    ASSERT_TRUE(xvfb.start("1920x900x24", error)) << error;
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "home" / ".config").c_str(), 1);
    setenv("OBS_PLUGINS_PATH", SKEINFLY_OBS_PLUGINS, 1);
    setenv("OBS_PLUGINS_DATA_PATH", SKEINFLY_OBS_PLUGINS_DATA, 1);
    ProgramRun obs(obsProgram, {"--multi", "--disable-updater", "--disable-missing-files-check"}, folder.string(),
                   "obs");

    RemoteControl remote;
    ASSERT_TRUE(remote.connect(obs, error)) << error;
    const json scenes = remote.request("GetSceneList");
    const std::string scene = scenes.value("currentProgramSceneName", "Scene");
    remote.request("CreateInput", {{"sceneName", scene},
                                   {"inputName", "Picture"},
                                   {"inputKind", "image_source"},
                                   {"inputSettings", {{"file", pictureFile}}},
                                   {"sceneItemEnabled", true}});
    // The picture as OBS shows it without the filter.
    const cv::Mat bare = screenshotOf(remote, "Picture");
    ASSERT_EQ(bare.size(), picture.size());
    cv::imwrite((folder / "bare.png").string(), bare);
    remote.request("CreateSourceFilter",
                   {{"sourceName", "Picture"},
                    {"filterName", "Skeinfly"},
                    {"filterKind", "skeinfly_filter"},
                    {"filterSettings", {{"Num particles", 0.5}, {"Blend", "Add"}, {"Content Alpha", 1.0}}}});
    const json filters = remote.request("GetSourceFilterList", {{"sourceName", "Picture"}});
    ASSERT_EQ(filters["filters"].size(), 1u) << filters.dump();
    EXPECT_EQ(filters["filters"][0]["filterKind"], "skeinfly_filter");
    // OBS's screenshot of the source every 30 frames, until the swarm has
    // found the outlines (llvmpipe draws OBS's window, preview and effect on
    // the CPU).
    cv::Mat screenshot;
    int changed = 0;
    double share = 0.0;
    for (int attempt = 0; attempt < 40 && (changed < 2000 || share <= 0.45); ++attempt)
    {
        waitForFrames(remote, 30);
        screenshot = screenshotOf(remote, "Picture");
        ASSERT_EQ(screenshot.size(), picture.size());
        cv::Mat difference;
        cv::absdiff(bare, screenshot, difference);
        cv::cvtColor(difference, difference, cv::COLOR_BGR2GRAY);
        changed = cv::countNonZero(difference > 24);
        share = shareOnOutlines(bare, bare, screenshot);
    }
    cv::imwrite((folder / "screenshot.png").string(), screenshot);
    EXPECT_GT(changed, 2000) << "no swarm in OBS's screenshot";
    EXPECT_GT(share, 0.45) << "of the changed pixels on the outlines";

    // Music from OBS's media source, looped, for the filter to hear.
    const std::string clicksFile = (folder / "clicks.wav").string();
    ASSERT_TRUE(TestSound(48000, 8.0).clicks(120.0, 0.8f).writeWav(clicksFile, 2));
    remote.request("CreateInput", {{"sceneName", scene},
                                   {"inputName", "Clicks"},
                                   {"inputKind", "ffmpeg_source"},
                                   {"inputSettings", {{"local_file", clicksFile}, {"looping", true}}},
                                   {"sceneItemEnabled", true}});
    remote.request("SetSourceFilterSettings", {{"sourceName", "Picture"},
                                               {"filterName", "Skeinfly"},
                                               {"filterSettings", {{"audio_source", "Clicks"}, {"Beat pulse", 0.5}}}});
    // OBS hands a video source's new settings over at its next video tick,
    // where the filter takes the sound: frames, not seconds, make that sure.
    waitForFrames(remote, 30);

    if (const char* window = std::getenv("SKEINFLY_OBS_WINDOW"))
    {
        // The look of the README's picture: the picture dimmed under the swarm.
        remote.request("SetSourceFilterSettings", {{"sourceName", "Picture"},
                                                   {"filterName", "Skeinfly"},
                                                   {"filterSettings", {{"Content Alpha", 0.6}, {"Blend", "Add"}}}});
        remote.request("OpenInputFiltersDialog", {{"inputName", "Picture"}});
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // No window manager: the windows are placed side by side by hand.
        ProgramRun(xdotool, {"search", "--name", "^OBS [0-9]", "windowmove", "0", "0", "windowsize", "1180", "900"},
                   folder.string(), "main")
            .wait();
        ProgramRun(xdotool, {"search", "--name", "^Filters for", "windowmove", "1180", "0", "windowsize", "740", "900"},
                   folder.string(), "dialog")
            .wait();
        std::this_thread::sleep_for(std::chrono::seconds(6));
        EXPECT_TRUE(cv::imwrite(window, xvfb.screen()));
    }

    // OBS quits cleanly on SIGINT.
    const ProgramRun& ended = obs.stop(SIGINT);
    EXPECT_EQ(ended.exitCode, 0) << ended.err.substr(ended.err.size() > 4000 ? ended.err.size() - 4000 : 0);
    EXPECT_NE(ended.out.find("[skeinfly-obs] effect module"), std::string::npos) << "the plug-in was not loaded";
    EXPECT_EQ(ended.out.find("[skeinfly-obs] 'Skeinfly': "), std::string::npos) << "the filter reported a problem";
    EXPECT_NE(ended.out.find("[skeinfly-obs] 'Skeinfly' hears 'Clicks'"), std::string::npos)
        << "the filter did not take the media source's sound";
    // OBS's log (its standard output) has a line "error: ..." for each error.
    std::istringstream log(ended.out);
    for (std::string line; std::getline(log, line);)
        EXPECT_NE(line.rfind("error:", 0), 0u) << line;
}
} // namespace
