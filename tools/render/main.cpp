// skeinfly-render: renders an FFGL 2.1 effect module headlessly. See
// Options for the command line (--help prints it).
#include "BeatClock.h"
#include "DefaultModule.h"
#include "EffectInstance.h"
#include "ExitCode.h"
#include "FrameSink.h"
#include "FrameTimings.h"
#include "HeadlessGLContext.h"
#include "HostedModule.h"
#include "InputSource.h"
#include "InterruptFlag.h"
#include "Look.h"
#include "ModuleListing.h"
#include "Options.h"
#include "ParameterPlan.h"
#include "ProgramInfo.h"
#include "ProgressReporter.h"
#include "ShippedLooks.h"
#include "SkeinflyProfile.h"
#include "SoundTrack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace
{
int fail(int code, const std::string& message)
{
    std::cerr << "skeinfly-render: " << message << "\n";
    return code;
}

std::string sizeText(cv::Size size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string tempoText(double bpm)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f bpm", bpm);
    return text;
}

// "1 frame", "2 frames".
std::string counted(int count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string milliseconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", value);
    return text;
}

int run(int argc, const char* const* argv)
{
    Options options;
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
    const std::string pluginPath = options.pluginPath.empty() ? defaultPlugin : options.pluginPath;

    // Output names are checked before anything slow happens.
    FrameSink sink;
    for (const auto& path : options.outputs)
        if (!sink.add(path, error))
            return fail(ExitCode::usage, error);
    if (!options.contactSheet.empty() && !sink.addContactSheet(options.contactSheet, options.sheetFrames, error))
        return fail(ExitCode::usage, error);

    if (!options.audioPath.empty() && !options.withoutSound() && !SoundTrack::available)
        return fail(ExitCode::usage, "--audio is not available in this build: the Windows renderer carries no FFmpeg "
                                     "(--bpm still hands the effect a tempo)");

    HostedModule host;
    if (!host.open(pluginPath, error, HostedModule::Kinds::effectsSourcesMixers))
        return fail(ExitCode::module, error);
    if (options.list)
    {
        // The labels come from an instance; without one the listing says
        // why and goes on.
        if (!host.readLabels(error))
            std::cerr << "skeinfly-render: labels unknown: " << error << "\n";
        const std::vector<LoadedModule::Parameter>& parameters = host.parameters();
        if (options.json)
            std::cout << ModuleListing::json(pluginPath, host.module(), parameters);
        else
            std::cout << "Module:      " << pluginPath << "\n"
                      << ModuleListing::identity(host.module()) << ModuleListing::parameterTable(parameters);
        return ExitCode::ok;
    }

    // As many inputs as the plug-in takes: none for a source (which then
    // renders as a still input would), a second one for a mixer.
    const int inputs = host.inputs();
    if (inputs == 0 && (options.demo || !options.inputPath.empty()))
        return fail(ExitCode::usage, host.name() + " is a source: it takes no input; leave out " +
                                         (options.demo ? std::string("--demo") : "\"" + options.inputPath + "\""));
    if (inputs < 2 && !options.secondInputPath.empty())
        return fail(ExitCode::usage, "--input2 is a mixer's second input; " + host.name() +
                                         (inputs == 0 ? " is a " : " is an ") + host.kind() + " that takes " +
                                         (inputs == 0 ? "none" : "one"));
    // The demo picture's size, and a source's, unless --size gives one.
    const cv::Size defaultSize(1280, 720);
    std::array<InputSource, 2> sources;
    InputSource& input = sources[0];
    InputSource& secondInput = sources[1];
    if (inputs > 0)
    {
        if (options.demo)
            input.openDemo(options.width > 0 ? options.width : defaultSize.width,
                           options.height > 0 ? options.height : defaultSize.height);
        else if (options.inputPath.empty())
            return fail(ExitCode::usage,
                        "no input: give a picture, a video, a numbered sequence or --demo (see --help)");
        else if (!input.open(options.inputPath, error))
            return fail(ExitCode::input, error);
    }
    if (inputs == 2 && options.secondInputPath.empty())
        return fail(ExitCode::usage, host.name() + " is a mixer: give its second input with --input2 PATH");
    if (inputs == 2 && !secondInput.open(options.secondInputPath, error))
        return fail(ExitCode::input, error);

    // --audio gives the sound; without it a video's own sound goes into the
    // outputs and drives the effect, as a player would play it.
    SoundTrack sound;
    bool ownSound = false;
    if (!options.withoutSound() && !options.audioPath.empty() && !sound.load(options.audioPath, error))
        return fail(ExitCode::input, error);
    if (options.audioPath.empty() && inputs > 0 && !input.still() && SoundTrack::holdsSound(options.inputPath))
    {
        ownSound = sound.load(options.inputPath, error);
        if (!ownSound && !options.quiet)
            std::cerr << "skeinfly-render: the video's own sound is left out: " << error << "\n";
    }

    const cv::Size outputSize = options.width > 0 ? cv::Size(options.width, options.height)
                                : inputs == 0     ? defaultSize
                                                  : input.size();
    // A mixer's inputs each loop; the render lasts as long as the longer,
    // at the first video's rate.
    const double inputRate = input.rate() > 0.0 ? input.rate() : secondInput.rate();
    const int inputFrames = std::max(input.frameCount(), secondInput.frameCount());
    const double fps = options.fps > 0.0 ? options.fps : (inputRate > 0.0 ? inputRate : 30.0);
    // A still picture lasts as long as the music played to it (a frame
    // begun before the sound ends counts).
    const int frames = options.frames > 0 ? options.frames
                       : input.still() && secondInput.still() && sound.loaded()
                           ? std::max(1, static_cast<int>(std::ceil(sound.seconds() * fps - 1e-6)))
                           : inputFrames;

    // The host's audio analysis, made before the first frame: nothing in it
    // depends on how fast the frames are drawn.
    BeatClock beat;
    std::string tempoSource;
    if (options.bpm > 0.0)
    {
        beat.setTempo(options.bpm);
        tempoSource = "given";
    }
    else if (sound.loaded() && beat.setBeats(sound.beats()))
        tempoSource = "found in the sound";

    // A parameter may be named by its label as well as by its host name;
    // without an instance the labels stay unknown, and host names still work.
    std::string labelsUnread;
    if (!options.sets.empty() || !options.events.empty() || !options.ramps.empty() || !options.preset.empty())
        host.readLabels(labelsUnread);
    std::vector<std::pair<FFUInt32, float>> look;
    if (!options.preset.empty())
    {
        std::string lookFile;
        if (!ShippedLooks::locate(options.preset, lookFile, error))
            return fail(ExitCode::usage, "--preset " + error);
        if (!Look::load(lookFile, host.identifier(), host.parameters(), look, error))
            return fail(ExitCode::usage, "--preset " + error + ShippedLooks::hint(options.preset));
        if (!options.quiet)
            std::cerr << "skeinfly-render: " << ShippedLooks::loadedLine(options.preset) << "\n";
    }
    ParameterPlan plan;
    if (!plan.build(host.parameters(), options.sets, options.events, options.ramps, frames, error, look))
        return fail(ExitCode::usage, error);
    SkeinflyProfile skeinfly;
    skeinfly.attach(host.identifier(), host.parameters());
    const bool still = input.still() && secondInput.still();
    if (skeinfly.applyMovingInputDefault(plan, !still) && !options.quiet)
        std::cerr << "skeinfly-render: " << SkeinflyProfile::autoUpdateNotice << "\n";
    const int prerollFrames = options.prerollFrames(frames, skeinfly.attached(), still && sound.loaded());
    const double prerollSeconds = prerollFrames / Options::prerollRate;
    if (!sink.open(outputSize, fps, frames, error))
        return fail(ExitCode::output, error);
    // Ctrl+C or SIGTERM from here on ends the render after the frame in
    // hand, with every output closed properly.
    InterruptFlag::install();

    HeadlessGLContext context;
    if (!context.create(3, 3))
        return fail(ExitCode::graphics, "no headless OpenGL context: " + context.error());
    EffectInstance effect(host, "skeinfly-render", ProgramInfo::version);
    switch (effect.start(input.size(), outputSize, options.powerOfTwo, error))
    {
    case EffectInstance::Start::ok:
        break;
    case EffectInstance::Start::graphics:
        return fail(ExitCode::graphics, error);
    case EffectInstance::Start::refused:
        return fail(ExitCode::module, error);
    }
    const std::string inputText = inputs == 0   ? std::string("none (a source)")
                                  : inputs == 1 ? input.describe()
                                                : input.describe() + " and " + secondInput.describe();
    if (!options.quiet)
        std::cerr << host.name() << " on " << context.description() << "\n"
                  << (inputs == 2 ? "inputs: " : "input: ") << inputText
                  << (inputs > 0 ? ", texture " + sizeText(effect.hardwareSize()) : std::string()) << "; output "
                  << sizeText(outputSize) << ", " << counted(frames, "frame") << " at " << fps << " fps"
                  << (prerollFrames > 0 ? " after " + counted(prerollFrames, "frame") + " of pre-roll" : "") << "\n";

    if (sound.loaded())
        effect.setSampleRate(static_cast<FFUInt32>(sound.rate()));
    // The sound and the tempo are in the summary; only a missing beat is
    // worth a word before the frames.
    if (!options.quiet && sound.loaded() && !beat.running())
        std::cerr << "tempo: no beat found in the sound; the effect gets none (--bpm gives one)\n";
    const bool hearing = sound.loaded() || beat.running();
    AudioFrame audio;

    // Input k's picture of a frame into its texture.
    std::array<cv::Mat, 2> pictures;
    const auto feed = [&](int k, int frame)
    {
        const auto slot = static_cast<std::size_t>(k);
        if (!sources[slot].frame(frame, pictures[slot], error))
            return false;
        effect.upload(k, pictures[slot]);
        return true;
    };
    for (int k = 0; k < inputs; ++k)
        if (!feed(k, 0))
            return fail(ExitCode::input, error);
    // The pre-roll runs on the first frame's picture with the first frame's
    // values, at its own fixed rate; host time starts with it, so the
    // written frames continue it.
    ProgressReporter prerollProgress(prerollFrames, !options.quiet, "pre-roll frame");
    for (int frame = 0; frame < prerollFrames && !InterruptFlag::raised(); ++frame)
    {
        double ms = 0.0;
        if (!effect.renderFrame(frame == 0 ? plan.prerollValues() : std::vector<std::pair<FFUInt32, float>>{},
                                frame / Options::prerollRate, ms, error))
            return fail(ExitCode::graphics, error + " on pre-roll frame " + std::to_string(frame));
        prerollProgress.frameDone(frame + 1, ms);
    }
    prerollProgress.finish();

    FrameTimings timings;
    ProgressReporter progress(frames, !options.quiet);
    int captures = 0;
    int rendered = 0;
    // Whether any frame read back showed anything but black.
    bool anythingDrawn = false;
    int framesSeen = 0;
    for (int frame = 0; frame < frames && !InterruptFlag::raised(); ++frame)
    {
        // A still input stays in its texture; a moving one gets its next
        // picture.
        for (int k = 0; frame > 0 && k < inputs; ++k)
        {
            if (!sources[static_cast<std::size_t>(k)].still() && !feed(k, frame))
            {
                // What was rendered so far is kept: the outputs are closed
                // properly before the program stops.
                std::string closing;
                sink.finish(closing);
                return fail(ExitCode::input, error);
            }
        }
        const double seconds = frame / fps;
        sound.spectrum(seconds, audio.spectrum);
        audio.beat = beat.running();
        audio.bpm = beat.running() ? beat.bpm(seconds) : 0.0f;
        audio.barPhase = beat.running() ? beat.barPhase(seconds) : 0.0f;
        double ms = 0.0;
        // The sound starts with the first written frame; host time runs on
        // from the pre-roll.
        if (!effect.renderFrame(plan.changes(frame), prerollSeconds + frame / fps, ms, error, nullptr,
                                hearing ? &audio : nullptr))
            return fail(ExitCode::graphics, error + " on frame " + std::to_string(frame));
        timings.add(ms);
        if (skeinfly.captureRequested(plan, frame, prerollFrames > 0))
            ++captures;
        if (sink.wantsFrame(frame))
        {
            const cv::Mat picture = effect.readOutput();
            ++framesSeen;
            if (!anythingDrawn)
                anythingDrawn = cv::countNonZero(picture.reshape(1)) > 0;
            if (!sink.write(frame, picture, error))
                return fail(ExitCode::output, error);
        }
        rendered = frame + 1;
        progress.frameDone(frame + 1, ms);
    }
    progress.finish();
    // A signal after the last frame changes nothing: the render is whole.
    const bool interrupted = rendered < frames;
    const std::string moduleName = host.name();
    effect.stop();
    context.destroy();
    host.close();
    if (!sink.finish(error))
        return fail(ExitCode::output, error);
    if (sound.loaded() && rendered > 0)
        for (const auto& video : sink.videos())
            if (!sound.addTo(video, rendered / fps, error))
                return fail(ExitCode::output, error);
    if (interrupted)
    {
        std::cerr << "skeinfly-render: " << InterruptFlag::signalName() << " received: stopped after " << rendered
                  << " of " << frames << " frames; the videos and numbered pictures hold those frames\n";
        return 128 + InterruptFlag::signal();
    }
    // A module that drew nothing gives black pictures that look like a
    // result; the user hears of it.
    if (framesSeen > 0 && !anythingDrawn && !options.quiet)
        std::cerr << "skeinfly-render: notice: every frame came out black; " << moduleName
                  << (inputs == 0 ? " drew nothing" : " drew nothing over the input, or the input is black")
                  << " (check its parameters with --list)\n";

    if (options.quiet)
        return ExitCode::ok;
    std::cout << "Rendered " << counted(frames, "frame") << " of " << sizeText(outputSize) << " with " << pluginPath
              << "\n";
    if (sink.empty())
        std::cout << "Output: none requested\n";
    for (const auto& line : sink.summary())
        std::cout << "Wrote " << line << "\n";
    if (sound.loaded())
        std::cout << "Sound: " << sound.describe() << (ownSound ? ", the video's own (--audio none leaves it out)" : "")
                  << (sink.videos().empty() ? "" : ", in the videos beside the picture") << "\n";
    if (beat.running())
        std::cout << "Tempo: " << tempoText(beat.tempo()) << " (" << tempoSource << "), 4 beats to the bar\n";
    if (options.verbose)
        std::cout << "Time per frame (code 17, GPU work finished): median " << milliseconds(timings.median())
                  << ", 95th percentile " << milliseconds(timings.percentile(95.0)) << "\n";
    else
        std::cout << "The effect took " << milliseconds(timings.median()) << " a frame (median; "
                  << milliseconds(timings.percentile(95.0)) << " or less for 95% of frames)\n";
    if (!skeinfly.attached())
        return ExitCode::ok;
    if (options.verbose)
        std::cout << "Shape capture requested on " << captures << " of " << counted(frames, "frame")
                  << " (first frame, update events, Auto update, Single Shape changes)"
                  << (prerollFrames > 0
                          ? ", after a pre-roll of " + counted(prerollFrames, "frame") + " that began with one"
                          : std::string())
                  << "\n";
    else if (prerollFrames > 0)
        std::cout << "Outlines traced as the pre-roll began, then again on " << captures << " of "
                  << counted(frames, "written frame") << "\n";
    else
        std::cout << "Outlines traced on " << captures << " of " << counted(frames, "frame") << "\n";
    return ExitCode::ok;
}
// Sets a variable of the environment unless the user already has.
void setDefaultEnvironment(const char* name, const char* value)
{
    if (std::getenv(name) != nullptr)
        return;
#if defined(_WIN32)
    _putenv_s(name, value);
#else
    setenv(name, value, 0);
#endif
}
} // namespace

int main(int argc, char** argv)
{
    // Decoders and OpenCV report problems on their own; the renderer gives
    // one message of its own instead. A user's own setting wins.
    setDefaultEnvironment("OPENCV_FFMPEG_LOGLEVEL", "0");
    setDefaultEnvironment("OPENCV_LOG_LEVEL", "ERROR");
    try
    {
        return run(argc, argv);
    }
    catch (const std::exception& e)
    {
        return fail(ExitCode::graphics, std::string("unexpected failure: ") + e.what());
    }
}
