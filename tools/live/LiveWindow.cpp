/*
 * Runs an effect in a GLFW window with an OpenGL 3.3 core context, a Dear ImGui parameter panel
 * and a status line. open must succeed before run: it makes the window and context, starts the
 * effect stage, attaches the panel, sets up Dear ImGui and opens the recorder and the sound. Each
 * pass of run polls events and runs at most one script command. It then calls frame, which renders
 * the effect inside the state bracket, blits it, draws the panel and records. Keys and script
 * commands both reach key and runCommand. The destructor makes the context current again to stop
 * the stage before destroying the window.
 */
#include "LiveWindow.h"

#include "ExitCode.h"
#include "GLStateCheck.h"
#include "InterruptFlag.h"
#include "LiveLayout.h"
#include "Look.h"
#include "ParameterPlan.h"
#include "ProgramInfo.h"
#include "ShippedLooks.h"

#include <epoxy/gl.h>

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace
{
// Installed in open, with the LiveWindow as the window's user pointer. Releases and repeats are
// ignored, so holding a key down acts once.
void keyCallback(GLFWwindow* window, int key, int, int action, int)
{
    if (action != GLFW_PRESS)
        return;
    // Typing into a text field of the panel is no command.
    if (ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput)
        return;
    if (auto* live = static_cast<LiveWindow*>(glfwGetWindowUserPointer(window)))
        live->key(key);
}
} // namespace

// The bracket checks GL state after each frame only with --debug-state.
LiveWindow::LiveWindow(const HostedModule& module, LiveInput& source, const LiveOptions& chosen)
    : host(module), input(source), options(chosen), stage(module, "skeinfly-live", ProgramInfo::version),
      bracket(chosen.debugState)
{
}

LiveWindow::~LiveWindow()
{
    // The stage is stopped while its context is current. The Dear ImGui backends are shut down
    // only if open got far enough to start them.
    if (window != nullptr)
    {
        glfwMakeContextCurrent(window);
        stage.stop();
        if (imguiReady)
        {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplGlfw_Shutdown();
            ImGui::DestroyContext();
        }
        glfwDestroyWindow(window);
    }
    // Runs even when glfwInit failed or no window was made.
    glfwTerminate();
}

// Returns an ExitCode, with error set for any code other than ok. The steps keep an order: the
// context before the stage, the stage's instance before its labels are read, and the panel before
// look values are set on it.
int LiveWindow::open(cv::Size outputSize, const std::vector<std::pair<FFUInt32, float>>& look, std::string& error)
{
    if (glfwInit() != GLFW_TRUE)
    {
        const char* reason = nullptr;
        glfwGetError(&reason);
        error = std::string("no window system: ") + (reason != nullptr ? reason : "GLFW cannot start");
        return ExitCode::graphics;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    if (!createWindow(outputSize, error))
        return ExitCode::graphics;
    glfwMakeContextCurrent(window);
    // No vsync: run paces the frames to the input's rate by sleeping.
    glfwSwapInterval(0);
    glfwSetWindowUserPointer(window, this);
    // Ours first: Dear ImGui chains to the callback it finds.
    glfwSetKeyCallback(window, keyCallback);

    // The stage gets the input's size and the output size. A refusal is blamed on the module and
    // any other failure on graphics.
    switch (stage.start(input.size(), outputSize, false, error))
    {
    case EffectInstance::Start::ok:
        break;
    case EffectInstance::Start::graphics:
        return ExitCode::graphics;
    case EffectInstance::Start::refused:
        error = "the module refused to instantiate (code 18 answered failure)";
        return ExitCode::module;
    }
    // The sample rate reaches the effect only when there is a sound with a rate.
    if (sound != nullptr && sound->rate() > 0)
        stage.setSampleRate(static_cast<FFUInt32>(sound->rate()));
    // Labels are an instance's to answer; the panel shows them where the
    // module gives one, and the host name elsewhere.
    std::vector<LoadedModule::Parameter> parameters = host.parameters();
    host.module().readLabels(stage.id(), parameters);
    panel.attach(parameters);
    for (const auto& [index, value] : look)
        panel.set(index, value);
    // A shipped look's bare name in the field would save a file that
    // --preset never reads in its place; its .json name is a file of its own.
    if (!options.preset.empty())
        lookPath = Look::savedName(options.preset);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // No imgui.ini file is read or written.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    imguiReady = true;

    // The recording uses the stage's output size and the input's rate; a file that cannot be
    // opened ends open with ExitCode::output.
    if (!options.record.empty() && !recorder.open(options.record, stage.outputSize(), input.rate(), error))
        return ExitCode::output;
    startTime = glfwGetTime();
    // The schedule starts now, so the first frame is not counted as late after the slow setup
    // above.
    nextFrameTime = startTime;
    if (sound != nullptr)
    {
        std::string notice;
        sound->start(notice);
        if (!notice.empty())
            message(notice);
    }
    return ExitCode::ok;
}

// Sizes the window twice: first from the whole work area, then from the area less the frame the
// window manager adds, once that frame is known. With a 1920x1020 inside and a 1920x1080 output,
// the room for the picture is 1520x994. The width binds, so the window becomes 1920x881.
bool LiveWindow::createWindow(cv::Size outputSize, std::string& error)
{
    // The picture, the panel and the status line all on the screen at
    // first: the window fits the primary monitor's work area (the screen
    // less its task bars), the frame a window manager adds included.
    cv::Rect area(0, 0, 1280 + LiveLayout::panelWidth, 720 + LiveLayout::statusHeight);
    // Without a primary monitor the area stays 1680x746, room for a 1280x720 picture with the
    // panel and the status line.
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor())
        glfwGetMonitorWorkarea(monitor, &area.x, &area.y, &area.width, &area.height);
    cv::Size size = LiveLayout::window(outputSize, area.size());
    // Hidden until it has its size: the frame is known once it exists.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window = glfwCreateWindow(size.width, size.height, ("skeinfly-live: " + host.name()).c_str(), nullptr, nullptr);
    if (window == nullptr)
    {
        const char* reason = nullptr;
        glfwGetError(&reason);
        error = std::string("no OpenGL 3.3 core window: ") + (reason != nullptr ? reason : "unknown reason");
        return false;
    }
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    glfwGetWindowFrameSize(window, &left, &top, &right, &bottom);
    const cv::Size inside(area.width - left - right, area.height - top - bottom);
    size = LiveLayout::window(outputSize, inside);
    glfwSetWindowSize(window, size.width, size.height);
    // Centred in the inside; max(0) keeps a window larger than the area from starting left of it
    // or above it.
    glfwSetWindowPos(window, area.x + left + std::max(0, (inside.width - size.width) / 2),
                     area.y + top + std::max(0, (inside.height - size.height) / 2));
    glfwShowWindow(window);
    return true;
}

// Every message goes to stderr and replaces the one the status line shows.
void LiveWindow::message(const std::string& text)
{
    lastMessage = text;
    std::cerr << "skeinfly-live: " << text << "\n";
}

void LiveWindow::key(int code)
{
    switch (code)
    {
    case GLFW_KEY_SPACE:
        paused = !paused;
        // The status line marks a pause by itself: the log alone says it,
        // and an older message would no longer be news.
        std::cerr << "skeinfly-live: " << (paused ? "paused" : "running") << "\n";
        lastMessage.clear();
        break;
    case GLFW_KEY_F:
        toggleFullScreen();
        break;
    case GLFW_KEY_S:
    {
        char name[64];
        // Numbered from snapshotCount, so the first is skeinfly-live-0000.png in the snapshot
        // folder; the leading slash joins the name to the folder path.
        std::snprintf(name, sizeof name, "/skeinfly-live-%04d.png", snapshotCount++);
        std::string error;
        if (!snapshot(options.snapshotFolder + name, error))
            message(error);
        break;
    }
    case GLFW_KEY_R:
        reinstantiate();
        break;
    case GLFW_KEY_H:
        panelShown = !panelShown;
        message(panelShown ? "panel shown" : "panel hidden");
        break;
    case GLFW_KEY_T:
        // Without a sound the tempo key does nothing.
        if (sound != nullptr)
            sound->tap();
        break;
    case GLFW_KEY_ESCAPE:
        // The loop in run sees quit before its next pass.
        quit = true;
        break;
    default:
        break;
    }
}

void LiveWindow::toggleFullScreen()
{
    if (!fullScreen)
    {
        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        // With no monitor, fullScreen stays false and only the message changes.
        if (count == 0)
            return message("no monitor for full screen");
        // An index past the last monitor falls back to the last one: --monitor 3 with two monitors
        // uses index 1.
        GLFWmonitor* monitor = monitors[std::min(options.monitor, count - 1)];
        const GLFWvidmode* mode = glfwGetVideoMode(monitor);
        // The windowed place and size are kept, to be restored on the way back.
        glfwGetWindowPos(window, &savedWindow[0], &savedWindow[1]);
        glfwGetWindowSize(window, &savedWindow[2], &savedWindow[3]);
        glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    }
    else
        glfwSetWindowMonitor(window, nullptr, savedWindow[0], savedWindow[1], savedWindow[2], savedWindow[3], 0);
    fullScreen = !fullScreen;
}

bool LiveWindow::snapshot(const std::string& path, std::string& error)
{
    bool written = false;
    try
    {
        // imwrite throws on some failures, such as an unknown extension, and returns false on
        // others; both end in the same error.
        written = cv::imwrite(path, stage.readOutput());
    }
    catch (const cv::Exception&)
    {
        written = false;
    }
    if (!written)
    {
        error = "cannot write the snapshot " + path;
        return false;
    }
    message("snapshot " + path);
    return true;
}

bool LiveWindow::saveLook(const std::string& path, std::string& error)
{
    // The message names the file actually written, after Look::savedName.
    const std::string file = Look::savedName(path);
    if (!Look::save(file, host.identifier(), host.name(), panel.parameters(), panel.values(), error))
        return false;
    message("look saved to " + file);
    return true;
}

bool LiveWindow::loadLook(const std::string& path, std::string& error)
{
    // Read as --preset reads it: a bare name is a shipped look.
    std::vector<std::pair<FFUInt32, float>> values;
    std::string file;
    // The panel's table: it has the labels of the window's own instance.
    if (!ShippedLooks::locate(path, file, error) ||
        !Look::load(file, host.identifier(), panel.parameters(), values, error))
    {
        error = "look not loaded: " + error + ShippedLooks::hint(path);
        return false;
    }
    for (const auto& [index, value] : values)
        panel.set(index, value);
    message(ShippedLooks::loadedLine(path));
    return true;
}

// The code becomes run's return value; the current frame still completes.
void LiveWindow::stopScript(int code, const std::string& reason)
{
    message(reason);
    failure = code;
    quit = true;
}

void LiveWindow::reinstantiate()
{
    std::string error;
    // Code 19, then a new instance with every value sent again.
    if (!stage.instantiate(error))
        return status.failure("the module refused to instantiate again (code 18 answered failure)");
    // Values go by index from the panel's list, so the new instance gets what the panel shows.
    const std::vector<float> values = panel.values();
    for (std::size_t i = 0; i < values.size(); ++i)
        stage.setParameter(static_cast<FFUInt32>(i), values[i]);
    panel.resendAll();
    message("effect instantiated again");
}

// Runs one script command and returns an ExitCode: usage for a bad value, key or look, output for
// an unwritable file, and ok otherwise. Commands with nothing to do here pass with ok.
int LiveWindow::runCommand(const std::string& command, const std::string& argument, std::string& error)
{
    if (command == "set" || command == "event")
    {
        // Read as the renderer reads --set and --event, with its messages.
        const bool event = command == "event";
        const std::vector<std::string> none;
        ParameterPlan plan;
        // set passes the argument as a --set value and event passes it as an --event at frame 0
        // ("NAME@0"); changes(0) then gives what frame 0 applies.
        if (!plan.build(panel.parameters(), event ? none : std::vector<std::string>{argument},
                        event ? std::vector<std::string>{argument + "@0"} : none, none, 1, error))
            return ExitCode::usage;
        for (const auto& [index, value] : plan.changes(0))
        {
            if (event)
                panel.raise(index);
            else
                panel.set(index, value);
        }
    }
    else if (command == "snapshot")
        return snapshot(argument, error) ? ExitCode::ok : ExitCode::output;
    else if (command == "key")
    {
        // The keys by name, as a person at the window presses them.
        static const std::pair<const char*, int> keys[] = {
            {"space", GLFW_KEY_SPACE}, {"f", GLFW_KEY_F}, {"s", GLFW_KEY_S},          {"r", GLFW_KEY_R},
            {"h", GLFW_KEY_H},         {"t", GLFW_KEY_T}, {"escape", GLFW_KEY_ESCAPE}};
        for (const auto& [name, code] : keys)
            if (argument == name)
            {
                key(code);
                return ExitCode::ok;
            }
        error = "no key \"" + argument + "\" (space, f, s, r, h, t, escape)";
        return ExitCode::usage;
    }
    else if (command == "tap")
    {
        if (sound != nullptr)
            sound->tapAt(std::stod(argument));
    }
    else if (command == "window-shot")
        windowShotPath = argument;
    else if (command == "save-look")
        return saveLook(argument, error) ? ExitCode::ok : ExitCode::output;
    else if (command == "load-look")
        return loadLook(argument, error) ? ExitCode::ok : ExitCode::usage;
    else if (command == "reinstantiate")
        reinstantiate();
    else if (command == "pause")
        paused = !paused;
    else if (command == "quit")
        quit = true;
    return ExitCode::ok;
}

// Blits the effect's output framebuffer into the window's default framebuffer at the place
// LiveLayout gives, filtering linearly when the sizes differ. Afterwards both framebuffer bindings
// are back at 0.
void LiveWindow::showPicture(int width, int height)
{
    // Scaled by the blit.
    const cv::Size out = stage.outputSize();
    const cv::Rect place = LiveLayout::picture(cv::Size(width, height), out, panelShown);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, stage.target().framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, out.width, out.height, place.x, place.y, place.x + place.width, place.y + place.height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Builds the Dear ImGui frame in ImGui's top-left coordinates. When shown, the panel window sits
// at the right edge at full height less the status line; the status window runs along the bottom.
void LiveWindow::drawPanel(int width, int height)
{
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    const ImGuiWindowFlags fixed = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse;
    if (panelShown)
    {
        ImGui::SetNextWindowPos(ImVec2(static_cast<float>(width - LiveLayout::panelWidth), 0.0f));
        ImGui::SetNextWindowSize(
            ImVec2(static_cast<float>(LiveLayout::panelWidth), static_cast<float>(height - LiveLayout::statusHeight)));
        ImGui::Begin(host.name().c_str(), nullptr, fixed);
        ImGui::PushItemWidth(200.0f);
        // The sound first: its meter stays in sight above the long list.
        if (sound != nullptr && sound->active())
            sound->draw();
        panel.draw();
        ImGui::Separator();
        char path[512];
        // The field edits a copy in a fixed buffer; lookPath takes the text only when InputText
        // reports an edit.
        std::snprintf(path, sizeof path, "%s", lookPath.c_str());
        if (ImGui::InputText("Look file", path, sizeof path))
            lookPath = path;
        std::string error;
        if (ImGui::Button("Save look") && !saveLook(lookPath, error))
            message(error);
        ImGui::SameLine();
        if (ImGui::Button("Load look") && !loadLook(lookPath, error))
            message(error);
        ImGui::PopItemWidth();
        ImGui::End();
    }
    ImGui::SetNextWindowPos(ImVec2(0.0f, static_cast<float>(height - LiveLayout::statusHeight)));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(LiveLayout::statusHeight)));
    ImGui::Begin("status", nullptr, fixed | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar);
    ImGui::TextUnformatted(
        (status.text() + (paused ? " | paused" : "") + (lastMessage.empty() ? std::string() : " | " + lastMessage))
            .c_str());
    ImGui::End();
    ImGui::Render();
    // A refusal the panel collected while drawing is logged and shown.
    if (const std::string refusal = panel.takeRefusal(); !refusal.empty())
        message(refusal);
    // The host's own state bracket around its drawing: the defaults in,
    // Dear ImGui's backend restores what it changes.
    GLStateCheck::setDefaults();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Advances the effect one step unless paused, then draws the window. The order is: defaults set,
// the picture, the panel, the recording and any window shot, all before the swap.
void LiveWindow::frame()
{
    const double now = glfwGetTime();
    // Stays -1 while paused, and is passed that way to status.frame.
    double milliseconds = -1.0;
    if (!paused)
    {
        std::string error;
        cv::Mat picture;
        // A still picture is uploaded once, on the first frame, while effectTime is still 0.
        if (!input.still() || effectTime == 0.0)
        {
            if (input.next(picture, error))
                stage.upload(picture);
            else
                status.failure(error);
        }
        for (const auto& [index, text] : panel.takeTextChanges())
            stage.setText(index, text);
        // The audio frame is computed only when the sound is active.
        const AudioFrame* heard = sound != nullptr && sound->active() ? &sound->frame() : nullptr;
        if (stage.renderFrame(panel.takeChanges(), effectTime, milliseconds, error, &bracket, heard))
            status.clearFailure();
        else if (error != status.failureText())
        {
            // Once per new failure in the log; the status line keeps it.
            std::cerr << "skeinfly-live: " << error << "\n";
            status.failure(error);
        }
        for (const auto& change : bracket.stateChanges())
            std::cerr << "skeinfly-live: the effect left " << change << "\n";
        // Effect time counts frames, not wall time: at 25 frames per second it reaches 2.0 after
        // 50 unpaused frames, however slowly they were drawn.
        effectTime += 1.0 / input.rate();
    }
    status.frame(now, milliseconds);

    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    // The effect may have left any state, so the window's own drawing starts from the defaults and
    // the default framebuffer.
    GLStateCheck::setDefaults();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(0.08f, 0.08f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    showPicture(width, height);
    drawPanel(width, height);
    // The recording takes the effect's output at its own size, not the window.
    if (recorder.active())
        recorder.add(stage.readOutput());
    if (!windowShotPath.empty())
    {
        bool written = false;
        try
        {
            // Read before the swap, from the back buffer that holds this frame's picture and
            // panel.
            written = cv::imwrite(windowShotPath, FrameRecorder::readWindow(width, height));
        }
        catch (const cv::Exception&)
        {
            written = false;
        }
        if (written)
            message("window picture " + windowShotPath);
        else
            stopScript(ExitCode::output, windowShotWhere + ": cannot write the window picture " + windowShotPath);
        // The shot is taken once; a failure stops the script with ExitCode::output.
        windowShotPath.clear();
    }
    glfwSwapBuffers(window);
}

// Loops until Esc or a quit command, the window's close button or an interrupt. It then finishes
// the recording and returns failure, the code stopScript set.
int LiveWindow::run(LiveScript* script)
{
    while (!quit && !glfwWindowShouldClose(window) && !InterruptFlag::raised())
    {
        glfwPollEvents();
        std::string command;
        std::string argument;
        std::string error;
        if (script != nullptr && script->next(command, argument))
        {
            // Kept for a window shot written later in frame, so that its error names the script
            // line.
            windowShotWhere = script->where();
            if (const int code = runCommand(command, argument, error); code != ExitCode::ok)
                stopScript(code, script->where() + ": " + error);
        }
        frame();
        // Frames come at the input's rate; a slow frame is not made up for.
        nextFrameTime += 1.0 / input.rate();
        // At 25 frames per second each step is 40 ms. After a frame that took 50 ms the wait is
        // negative and the schedule restarts from now, so no burst of frames follows.
        const double wait = nextFrameTime - glfwGetTime();
        if (wait > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        else
            nextFrameTime = glfwGetTime();
    }
    if (InterruptFlag::raised())
        std::cerr << "skeinfly-live: " << InterruptFlag::signalName() << " received: stopping"
                  << (recorder.active() ? " and finishing the recording" : "") << "\n";
    // Closed in every case, including a closed window or an interrupt.
    recorder.close();
    // The summary appears only when frames were written.
    if (recorder.frames() > 0)
        std::cerr << "skeinfly-live: recorded " << recorder.frames() << " frames to " << options.record << " ("
                  << recorder.codec() << ")\n";
    return failure;
}
