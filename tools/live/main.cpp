// skeinfly-live: runs an FFGL 2.1 effect module live in a window on a
// camera, a video, a picture or the demo picture, with the module's
// parameters as controls. See LiveOptions for the command line (--help
// prints it).
#include "DefaultModule.h"
#include "ExitCode.h"
#include "HostedModule.h"
#include "InterruptFlag.h"
#include "LiveInput.h"
#include "LiveOptions.h"
#include "LiveScript.h"
#include "LiveSound.h"
#include "LiveWindow.h"
#include "Look.h"
#include "ParameterPlan.h"
#include "ShippedLooks.h"
#include "SkeinflyProfile.h"
#include "VideoEncoder.h"

#include <opencv2/core/utils/logger.hpp>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace
{
int fail(int code, const std::string& message)
{
    std::cerr << "skeinfly-live: " << message << "\n";
    return code;
}

int run(int argc, const char* const* argv)
{
    LiveOptions options;
    std::string error;
    const std::string defaultPlugin = DefaultModule::path();
    switch (options.parse(argc, argv, defaultPlugin, error))
    {
    case CommandLine::Outcome::run:
        break;
    case CommandLine::Outcome::done:
        return ExitCode::ok;
    case CommandLine::Outcome::invalid:
        return fail(ExitCode::usage, error + " (see --help)");
    }
    // The renderer's check of a video name: refused before any window opens.
    if (!options.record.empty() && !VideoEncoder::checkName(options.record, error))
        return fail(ExitCode::usage, "--record " + error);
    std::unique_ptr<LiveScript> script;
    if (!options.script.empty())
    {
        script = std::make_unique<LiveScript>();
        if (!script->load(options.script, error))
            return fail(ExitCode::usage, error);
    }

    HostedModule host;
    const std::string pluginPath = options.pluginPath.empty() ? defaultPlugin : options.pluginPath;
    if (!host.open(pluginPath, error))
        return fail(ExitCode::module, error);

    LiveInput input;
    if (options.camera >= 0)
    {
        if (!input.openCamera(options.camera, error))
            return fail(ExitCode::input, error);
    }
    else if (!options.inputPath.empty())
    {
        if (!input.openFile(options.inputPath, error))
            return fail(ExitCode::input, error);
    }
    else
        input.openDemo(options.width > 0 ? options.width : 1280, options.height > 0 ? options.height : 720);

    LiveSound sound;
    if (options.bpm > 0.0)
        sound.setTempo(options.bpm);
    if (!options.audioPath.empty() && !sound.openFile(options.audioPath, error))
        return fail(ExitCode::input, error);
    if (options.audioInput)
        sound.useInput();

    // A parameter may be named by its label as well as by its host name;
    // without an instance the labels stay unknown, and host names still work.
    std::string labelsUnread;
    if (!options.sets.empty() || !options.preset.empty())
        host.readLabels(labelsUnread);
    std::vector<std::pair<FFUInt32, float>> look;
    if (!options.preset.empty())
    {
        std::string lookFile;
        if (!ShippedLooks::locate(options.preset, lookFile, error))
            return fail(ExitCode::usage, "--preset " + error);
        if (!Look::load(lookFile, host.identifier(), host.parameters(), look, error))
            return fail(ExitCode::usage, "--preset " + error + ShippedLooks::hint(options.preset));
        std::cerr << "skeinfly-live: " << ShippedLooks::loadedLine(options.preset) << "\n";
    }
    // --set over the look's values, read as the renderer reads them.
    ParameterPlan start;
    if (!start.build(host.parameters(), options.sets, {}, {}, 1, error, look))
        return fail(ExitCode::usage, error);
    // A moving picture wants the outlines traced on every frame, unless the
    // look or --set says otherwise.
    SkeinflyProfile profile;
    profile.attach(host.identifier(), host.parameters());
    const bool autoUpdated = profile.applyMovingInputDefault(start, !input.still());
    look = start.changes(0);

    const cv::Size outputSize = options.width > 0 ? cv::Size(options.width, options.height) : input.size();
    LiveWindow window(host, input, options);
    window.listen(sound);
    // From here on Ctrl+C and SIGTERM end the run as Esc does, so that a
    // recording is finished.
    InterruptFlag::install();
    if (const int code = window.open(outputSize, look, error); code != ExitCode::ok)
        return fail(code, error);
    std::cerr << "skeinfly-live: " << host.name() << " on " << input.describe() << "\n";
    if (autoUpdated)
        std::cerr << "skeinfly-live: " << SkeinflyProfile::autoUpdateNotice << "\n";
    return window.run(script.get());
}
} // namespace

int main(int argc, char** argv)
{
    setenv("OPENCV_FFMPEG_LOGLEVEL", "0", 0);
    setenv("OPENCV_LOG_LEVEL", "ERROR", 0);
    // OpenCV has read its environment by now; a camera that is not there
    // would otherwise bring several warnings of its capture back-ends.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR);
    try
    {
        return run(argc, argv);
    }
    catch (const std::exception& e)
    {
        return fail(ExitCode::graphics, std::string("unexpected failure: ") + e.what());
    }
}
