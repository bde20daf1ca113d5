/*
 * Declares the renderer's options on a CLI11 app through CommandLine, each option writing straight
 * into its field of Options, then parses and applies the checks that join two options. The checks
 * that join two options run only when parsing ends in run, so printed help, a printed version and
 * a rejected value all return before them. prerollFrames turns the --preroll seconds, or the
 * Skeinfly default when preroll is still -1, into a count of effect frames at the fixed pre-roll
 * rate.
 */
#include "Options.h"

#include "VideoBackend.h"

#include <cmath>

CommandLine::Outcome Options::parse(int argc, const char* const* argv, const std::string& defaultPlugin,
                                    std::string& error)
{
    CommandLine line("skeinfly-render",
                     "Renders an FFGL 2.1 module headlessly, driving it through plugMain as a host does: an effect\n"
                     "over a picture, a video, a numbered image sequence or a built-in demo picture, a mixer over\n"
                     "two of them (--input2), a source over none.");
    CLI::App& app = line.app();

    // A positional argument and --input both fill inputPath, so "render pic.png" and "render
    // --input pic.png" mean the same.
    app.add_option("input,--input", inputPath,
                   "a picture, a video, or a numbered sequence such as frames/img_%04d.png or frames/img_####.png")
        ->type_name("PATH");
    app.add_option("--input2", secondInputPath,
                   "a mixer's second input, of the same kinds (the first is the input or --demo); a source takes "
                   "no input at all, and renders --frames frames of --size (default 1 of 1280x720)")
        ->type_name("PATH");
    line.addDemo(demo, "a built-in picture of shapes and lettering (1280x720 unless --size)");
    app.add_flag("--pot", powerOfTwo,
                 "upload the input into a power-of-two texture, so the module sees a hardware size larger than "
                 "the picture");

    line.addPlugin(pluginPath, defaultPlugin);
    app.add_flag("--list", list, "print the module's identity and parameter table, then stop");
    app.add_flag("--json", json, "with --list: the same as JSON, for scripts");

    line.addSets(sets);
    // allow_extra_args(false) makes each --event take one value; several events come from
    // repeating the option, each appended to events.
    app.add_option("--event", events, "raise an event or boolean parameter on frames F (counted from 0)")
        ->type_name("NAME@F[,F..]")
        ->allow_extra_args(false);
    app.add_option("--ramp", ramps, "move a parameter linearly from A on the first frame to B on the last")
        ->type_name("NAME=A:B")
        ->allow_extra_args(false);
    line.addPreset(preset);

    line.addSize(width, height, "output size (default: the input's)");
    app.add_option("--frames", frames,
                   "frames to render (default: the input's count; for a picture 1, or as many as the --audio "
                   "sound lasts)")
        ->type_name("N")
        ->check(CommandLine::range(1, 1000000));
    app.add_option("--fps", fps,
                   "frame rate; host time frame/F goes to the module (default: the video's rate, else 30)")
        ->type_name("F")
        ->check(CLI::Validator(
            [](std::string& text)
            {
                // The whole text must be a number: strtod stops at the first character it cannot
                // read and end must reach the terminator, so "30fps" or "" is refused, as are nan,
                // inf, 0 and anything above 1000. An empty answer tells CLI11 the value passed.
                char* end = nullptr;
                const double value = std::strtod(text.c_str(), &end);
                return !text.empty() && *end == '\0' && std::isfinite(value) && value > 0.0 && value <= 1000.0
                           ? std::string()
                           : "wants a rate above 0 and up to 1000, not \"" + text + "\"";
            },
            "", "rate"));

    // The help text takes its numbers from prerollRate and defaultPreroll, so it states the values
    // prerollFrames uses.
    app.add_option("--preroll", preroll,
                   "seconds the effect runs on the first input frame before the first written frame, at " +
                       std::to_string(static_cast<int>(prerollRate)) +
                       " effect frames a second whatever --fps is, so that the swarm has found the outlines "
                       "(default for Skeinfly: " +
                       std::to_string(static_cast<int>(defaultPreroll)) +
                       " for a one-frame render or a picture with a sound, else 0; other modules: 0; 0: the raw "
                       "first frame)")
        ->type_name("SECONDS")
        ->check(CommandLine::range(0.0, 600.0));
    app.add_option("--audio", audioPath,
                   "a sound (any file FFmpeg reads): each frame hands the effect that moment's spectrum and the "
                   "tempo, as a VJ host does; videos carry the sound, every channel kept (default: a video "
                   "input's own sound; none: no sound)")
        ->type_name("FILE");
    line.addBpm(bpm, "the tempo handed to the effect, a beat at time 0 (default: the beats found in the --audio "
                     "sound, if any)");

    // Repeatable: each -o appends one path to outputs, and allow_extra_args(false) keeps a
    // following positional word from being taken as a second path.
    app.add_option("-o,--output", outputs,
                   "out.png: the last frame; out_%04d.png or out_####.png: every frame, numbered from 0; out" +
                       videoExtensionList("/") + ": a video (repeatable)")
        ->type_name("PATH")
        ->allow_extra_args(false);
    app.add_option("--contact-sheet", contactSheet, "a picture of evenly spaced frames")->type_name("PATH");
    app.add_option("--sheet-frames", sheetFrames, "frames on the contact sheet (default 12)")
        ->type_name("N")
        ->check(CommandLine::range(1, 100));
    app.add_flag("--quiet", quiet, "print nothing but errors: no progress, notices or summary");
    app.add_flag("--verbose", verbose,
                 "the summary in FFGL's terms: the time of code 17 and the frames that asked for a shape capture");
    // 130 and 143 are 128 plus the signal's number, which is what main returns after an interrupt.
    app.footer(std::string(CommandLine::valueRule) + "\n" +
               "Exit codes: 0 done, 2 command line, 3 unreadable input or sound, 4 unwritable output,\n"
               "5 module refused (not loadable, no plugMain, other API version or type, no instance),\n"
               "6 OpenGL or frame failure, 130 or 143 stopped by Ctrl+C or SIGTERM (the videos keep the frames\n"
               "rendered until then and play).");

    line.addManPage("render an FFGL effect over pictures and videos, headless", "EXIT STATUS", "skeinfly-live(1)");
    const CommandLine::Outcome outcome = line.parse(argc, argv, error);
    if (outcome != CommandLine::Outcome::run)
        return outcome;
    // Checks that span two options, which a per-option validator cannot express; each sets error
    // and answers invalid, which main reports as a usage error.
    if (demo && !inputPath.empty())
    {
        error = "give either an input or --demo, not both";
        return CommandLine::Outcome::invalid;
    }
    if (quiet && verbose)
    {
        error = "give --quiet or --verbose, not both";
        return CommandLine::Outcome::invalid;
    }
    if (json && !list)
    {
        error = "--json goes with --list";
        return CommandLine::Outcome::invalid;
    }
    return outcome;
}

int Options::prerollFrames(int renderFrames, bool skeinfly, bool stillToSound) const
{
    // preroll stays -1 unless --preroll was given, and its range check keeps a given value at 0 or
    // above, so a negative value means the default. Example: Skeinfly rendering 1 frame without
    // --preroll gets 3.0 seconds, a 200-frame video gets 0.0, and --preroll 0 gives 0 for any
    // module.
    const double seconds = preroll >= 0.0                                    ? preroll
                           : skeinfly && (renderFrames == 1 || stillToSound) ? defaultPreroll
                                                                             : 0.0;
    // Seconds become frames at 30 a second, rounded to nearest with halves away from zero: 3.0
    // gives 90, 0.25 gives 7.5 and so 8.
    return static_cast<int>(std::lround(seconds * prerollRate));
}
