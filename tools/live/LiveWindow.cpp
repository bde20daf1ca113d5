#include "LiveWindow.h"

#include "ExitCode.h"
#include "GLStateCheck.h"
#include "Look.h"
#include "ParameterPlan.h"
#include "ProgramInfo.h"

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
#include <thread>

namespace
{
constexpr int panelWidth = 400;
constexpr int statusHeight = 26;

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

LiveWindow::LiveWindow(const HostedModule& module, LiveInput& source, const LiveOptions& chosen)
    : host(module), input(source), options(chosen), stage(module, "skeinfly-live", ProgramInfo::version),
      bracket(chosen.debugState)
{
}

LiveWindow::~LiveWindow()
{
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
    glfwTerminate();
}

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
    // The picture is shown at most 1280x720 at first; the window can grow.
    const double scale = std::min({1.0, 1280.0 / outputSize.width, 720.0 / outputSize.height});
    const int pictureWidth = std::max(320, static_cast<int>(outputSize.width * scale));
    const int pictureHeight = std::max(240, static_cast<int>(outputSize.height * scale));
    window = glfwCreateWindow(pictureWidth + panelWidth, pictureHeight + statusHeight,
                              ("skeinfly-live: " + host.name()).c_str(), nullptr, nullptr);
    if (window == nullptr)
    {
        const char* reason = nullptr;
        glfwGetError(&reason);
        error = std::string("no OpenGL 3.3 core window: ") + (reason != nullptr ? reason : "unknown reason");
        return ExitCode::graphics;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    glfwSetWindowUserPointer(window, this);
    // Ours first: Dear ImGui chains to the callback it finds.
    glfwSetKeyCallback(window, keyCallback);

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
    if (sound != nullptr && sound->rate() > 0)
        stage.setSampleRate(static_cast<FFUInt32>(sound->rate()));
    panel.attach(host.parameters());
    for (const auto& [index, value] : look)
        panel.set(index, value);
    if (!options.preset.empty())
        lookPath = options.preset;

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    imguiReady = true;

    if (!options.record.empty())
    {
        int width = 0;
        int height = 0;
        glfwGetFramebufferSize(window, &width, &height);
        if (!recorder.open(options.record, cv::Size(width, height), input.rate(), error))
            return ExitCode::output;
    }
    startTime = glfwGetTime();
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
        message(paused ? "paused" : "running");
        break;
    case GLFW_KEY_F:
        toggleFullScreen();
        break;
    case GLFW_KEY_S:
    {
        char name[64];
        std::snprintf(name, sizeof name, "/skeinfly-live-%04d.png", snapshotCount++);
        snapshot(options.snapshotFolder + name);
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
        if (sound != nullptr)
            sound->tap();
        break;
    case GLFW_KEY_ESCAPE:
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
        if (count == 0)
            return message("no monitor for full screen");
        GLFWmonitor* monitor = monitors[std::min(options.monitor, count - 1)];
        const GLFWvidmode* mode = glfwGetVideoMode(monitor);
        glfwGetWindowPos(window, &savedWindow[0], &savedWindow[1]);
        glfwGetWindowSize(window, &savedWindow[2], &savedWindow[3]);
        glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    }
    else
        glfwSetWindowMonitor(window, nullptr, savedWindow[0], savedWindow[1], savedWindow[2], savedWindow[3], 0);
    fullScreen = !fullScreen;
}

void LiveWindow::snapshot(const std::string& path)
{
    bool written = false;
    try
    {
        written = cv::imwrite(path, stage.readOutput());
    }
    catch (const cv::Exception&)
    {
        written = false;
    }
    message(written ? "snapshot " + path : "cannot write the snapshot " + path);
}

void LiveWindow::saveLook(const std::string& path)
{
    std::string error;
    if (Look::save(path, host.identifier(), host.name(), panel.parameters(), panel.values(), error))
        message("look saved to " + path);
    else
        message(error);
}

void LiveWindow::loadLook(const std::string& path)
{
    std::vector<std::pair<FFUInt32, float>> values;
    std::string error;
    if (!Look::load(path, host.identifier(), host.parameters(), values, error))
        return message("look not loaded: " + error);
    for (const auto& [index, value] : values)
        panel.set(index, value);
    message("look loaded from " + path);
}

void LiveWindow::reinstantiate()
{
    std::string error;
    // Code 19, then a new instance with every value sent again.
    if (!stage.instantiate(error))
        return status.failure("the module refused to instantiate again (code 18 answered failure)");
    const std::vector<float> values = panel.values();
    for (std::size_t i = 0; i < values.size(); ++i)
        stage.setParameter(static_cast<FFUInt32>(i), values[i]);
    panel.resendAll();
    message("effect instantiated again");
}

void LiveWindow::runCommand(const std::string& command, const std::string& argument)
{
    if (command == "set" || command == "event")
    {
        ParameterPlan plan;
        std::string error;
        const std::vector<std::string> sets = {command == "event" ? argument + "=1" : argument};
        if (!plan.build(host.parameters(), sets, {}, {}, 1, error))
            return message("script: " + error);
        for (const auto& [index, value] : plan.changes(0))
        {
            if (command == "event")
                panel.raise(index);
            else
                panel.set(index, value);
        }
    }
    else if (command == "snapshot")
        snapshot(argument);
    else if (command == "key")
    {
        // The keys by name, as a person at the window presses them.
        static const std::pair<const char*, int> keys[] = {
            {"space", GLFW_KEY_SPACE}, {"f", GLFW_KEY_F}, {"s", GLFW_KEY_S},          {"r", GLFW_KEY_R},
            {"h", GLFW_KEY_H},         {"t", GLFW_KEY_T}, {"escape", GLFW_KEY_ESCAPE}};
        for (const auto& [name, code] : keys)
            if (argument == name)
                return key(code);
        message("script: no key \"" + argument + "\" (space, f, s, r, h, t, escape)");
    }
    else if (command == "window-shot")
        windowShotPath = argument;
    else if (command == "save-look")
        saveLook(argument);
    else if (command == "load-look")
        loadLook(argument);
    else if (command == "reinstantiate")
        reinstantiate();
    else if (command == "pause")
        paused = !paused;
    else if (command == "quit")
        quit = true;
}

void LiveWindow::showPicture(int left, int bottom, int width, int height)
{
    // Letterboxed into the area, scaled by the blit.
    const cv::Size out = stage.outputSize();
    const double scale = std::min(static_cast<double>(width) / out.width, static_cast<double>(height) / out.height);
    const int w = static_cast<int>(out.width * scale);
    const int h = static_cast<int>(out.height * scale);
    const int x = left + (width - w) / 2;
    const int y = bottom + (height - h) / 2;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, stage.target().framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, out.width, out.height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void LiveWindow::drawPanel(int width, int height)
{
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    const ImGuiWindowFlags fixed = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse;
    if (panelShown)
    {
        ImGui::SetNextWindowPos(ImVec2(static_cast<float>(width - panelWidth), 0.0f));
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(panelWidth), static_cast<float>(height - statusHeight)));
        ImGui::Begin(host.name().c_str(), nullptr, fixed);
        ImGui::PushItemWidth(200.0f);
        // The sound first: its meter stays in sight above the long list.
        if (sound != nullptr && sound->active())
            sound->draw();
        panel.draw();
        ImGui::Separator();
        char path[512];
        std::snprintf(path, sizeof path, "%s", lookPath.c_str());
        if (ImGui::InputText("Look file", path, sizeof path))
            lookPath = path;
        if (ImGui::Button("Save look"))
            saveLook(lookPath);
        ImGui::SameLine();
        if (ImGui::Button("Load look"))
            loadLook(lookPath);
        ImGui::PopItemWidth();
        ImGui::End();
    }
    ImGui::SetNextWindowPos(ImVec2(0.0f, static_cast<float>(height - statusHeight)));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(statusHeight)));
    ImGui::Begin("status", nullptr, fixed | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar);
    ImGui::TextUnformatted(
        (status.text() + (paused ? " | paused" : "") + (lastMessage.empty() ? std::string() : " | " + lastMessage))
            .c_str());
    ImGui::End();
    ImGui::Render();
    // The host's own state bracket around its drawing: the defaults in,
    // Dear ImGui's backend restores what it changes.
    GLStateCheck::setDefaults();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void LiveWindow::frame()
{
    const double now = glfwGetTime();
    double milliseconds = -1.0;
    if (!paused)
    {
        std::string error;
        cv::Mat picture;
        if (!input.still() || effectTime == 0.0)
        {
            if (input.next(picture, error))
                stage.upload(picture);
            else
                status.failure(error);
        }
        for (const auto& [index, text] : panel.takeTextChanges())
            stage.setText(index, text);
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
        effectTime += 1.0 / input.rate();
    }
    status.frame(now, milliseconds);

    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    GLStateCheck::setDefaults();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(0.08f, 0.08f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const int pictureWidth = panelShown ? std::max(1, width - panelWidth) : width;
    showPicture(0, statusHeight, pictureWidth, std::max(1, height - statusHeight));
    drawPanel(width, height);
    recorder.addWindowFrame(width, height);
    if (!windowShotPath.empty())
    {
        const bool written = cv::imwrite(windowShotPath, FrameRecorder::readWindow(width, height));
        message(written ? "window picture " + windowShotPath : "cannot write the window picture " + windowShotPath);
        windowShotPath.clear();
    }
    glfwSwapBuffers(window);
}

int LiveWindow::run(LiveScript* script)
{
    while (!quit && !glfwWindowShouldClose(window))
    {
        glfwPollEvents();
        std::string command;
        std::string argument;
        if (script != nullptr && script->next(command, argument))
            runCommand(command, argument);
        frame();
        // Frames come at the input's rate; a slow frame is not made up for.
        nextFrameTime += 1.0 / input.rate();
        const double wait = nextFrameTime - glfwGetTime();
        if (wait > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        else
            nextFrameTime = glfwGetTime();
    }
    recorder.close();
    if (recorder.frames() > 0)
        std::cerr << "skeinfly-live: recorded " << recorder.frames() << " frames to " << options.record << "\n";
    return ExitCode::ok;
}
