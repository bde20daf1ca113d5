// skeinfly-live's window: a GLFW window with a core-profile context, sized
// to the screen's work area, the effect's output scaled into it, the
// parameter panel and the status line drawn after the effect with Dear
// ImGui, the keys, snapshots, looks, the recording of the effect's output
// and the script.
#pragma once

#include "EffectInstance.h"
#include "FrameRecorder.h"
#include "HostedModule.h"
#include "LiveFrameBracket.h"
#include "LiveInput.h"
#include "LiveOptions.h"
#include "LiveScript.h"
#include "LiveSound.h"
#include "ParameterPanel.h"
#include "StatusLine.h"

#include <string>
#include <utility>
#include <vector>

struct GLFWwindow;

class LiveWindow
{
public:
    LiveWindow(const HostedModule& module, LiveInput& input, const LiveOptions& options);
    ~LiveWindow();
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    // Opens the window and starts the effect; answers an ExitCode (error set
    // when it is not ok).
    int open(cv::Size outputSize, const std::vector<std::pair<FFUInt32, float>>& look, std::string& error);
    // Runs until Esc, the window's close button, the script's quit or a
    // script command that fails; answers an ExitCode: ok, or the failed
    // command's (usage for a parameter, value, key or look it cannot take,
    // output for a file it cannot write).
    int run(LiveScript* script);

    // What a key does (GLFW key codes); public for the key callback.
    void key(int code);
    // The host's sound, handed to the effect with each frame; before open().
    void listen(LiveSound& ears) { sound = &ears; }

private:
    bool createWindow(cv::Size outputSize, std::string& error);
    void frame();
    void showPicture(int width, int height);
    void drawPanel(int width, int height);
    // ExitCode::ok, or the code of the failure that error names.
    int runCommand(const std::string& command, const std::string& argument, std::string& error);
    bool snapshot(const std::string& path, std::string& error);
    bool saveLook(const std::string& path, std::string& error);
    bool loadLook(const std::string& path, std::string& error);
    // A script command failed: the reason is told and the run ends with code.
    void stopScript(int code, const std::string& reason);
    void reinstantiate();
    void toggleFullScreen();
    void message(const std::string& text);

    const HostedModule& host;
    LiveInput& input;
    const LiveOptions& options;
    GLFWwindow* window = nullptr;
    bool imguiReady = false;
    EffectInstance stage;
    LiveFrameBracket bracket;
    ParameterPanel panel;
    StatusLine status;
    FrameRecorder recorder;
    double startTime = 0.0;
    double nextFrameTime = 0.0;
    double effectTime = 0.0;
    bool paused = false;
    bool panelShown = true;
    bool quit = false;
    bool fullScreen = false;
    int savedWindow[4] = {0, 0, 0, 0};
    int snapshotCount = 0;
    std::string lookPath = "look.json";
    std::string lastMessage;
    std::string windowShotPath;  // written after the next frame is drawn
    std::string windowShotWhere; // the script line that asked for it
    int failure = 0;             // the ExitCode of a failed script command
    LiveSound* sound = nullptr;
};
