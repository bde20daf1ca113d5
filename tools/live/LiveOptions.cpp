/*
 * Declares skeinfly-live's options on the shared CommandLine and parses them into the fields of
 * LiveOptions. It then checks the combinations that single options cannot express: at most one
 * input and at most one sound. Help, version or a parse error end parsing before those checks.
 */
#include "LiveOptions.h"

CommandLine::Outcome LiveOptions::parse(int argc, const char* const* argv, const std::string& defaultPlugin,
                                        std::string& error)
{
    CommandLine line("skeinfly-live",
                     "Runs an FFGL 2.1 effect module live in a window, with its parameters as controls.");
    CLI::App& app = line.app();

    // A positional path, left empty when none is given.
    app.add_option("input", inputPath, "a picture or a video (a video loops)")->type_name("PATH");
    // Left at -1 when absent; the check keeps a given index within 0 to 99.
    app.add_option("--camera", camera, "camera N through OpenCV's capture")
        ->type_name("N")
        ->check(CommandLine::range(0, 99));
    line.addDemo(demo, "the built-in picture of shapes and lettering (the default)");
    line.addPlugin(pluginPath, defaultPlugin);
    line.addSize(width, height, "the effect's output size (default: the input's)");
    line.addPreset(preset);
    line.addSets(sets);
    app.add_option("--record", record,
                   "record the effect's picture, at its output size, to a video written as skeinfly-render writes "
                   "one (e.g. out.mp4); Esc, closing the window, Ctrl+C and SIGTERM all finish the file")
        ->type_name("PATH");
    // Without the option the field keeps its initial ".", the current folder.
    app.add_option("--snapshots", snapshotFolder, "where S puts its PNG snapshots (default: the current folder)")
        ->type_name("DIR");
    app.add_option("--monitor", monitor, "the monitor F puts the window on in full screen (default 0)")
        ->type_name("N")
        ->check(CommandLine::range(0, 99));
    app.add_option("--audio", audioPath,
                   "a sound played to the default output, looping; the effect gets its spectrum and tempo as the "
                   "listener hears it")
        ->type_name("FILE");
    // A flag: set to true when given, with no value.
    app.add_flag("--audio-input", audioInput,
                 "the default sound input (PulseAudio or PipeWire) instead: its spectrum to the effect");
    line.addBpm(bpm, "the tempo handed to the effect (default: the beats found in the --audio sound; T taps one)");
    // Read into debugState, which LiveWindow hands to its frame bracket to turn the state check
    // on.
    app.add_flag("--debug-state", debugState, "log any GL state the effect leaves changed after a frame");
    app.add_option("--script", script,
                   "commands, one a line, run one per frame: set NAME=VALUE, event NAME, wait N (frames), "
                   "snapshot PATH, save-look PATH, load-look PATH, window-shot PATH (the whole window), key NAME "
                   "(space, f, s, r, h, t, escape), tap SECONDS (a tap of the tempo at that time of the sound), "
                   "reinstantiate, pause, quit; a command that fails ends the run")
        ->type_name("FILE");
    app.footer("With a video or a camera, \"Auto update\" is turned on unless --set or --preset gives it.\n" +
               std::string(CommandLine::valueRule) + "\n" +
               "Keys: space pause, F full screen, S snapshot, R re-instantiate the effect, H hide the panel,\n"
               "T tap the tempo, Esc quit.\n"
               "Exit codes: 0 done, 2 command line, look file, or a script's value, key or look, 3 unreadable\n"
               "input, camera or sound, 4 unwritable recording or a script's unwritable file, 5 module refused,\n"
               "6 no window or OpenGL context.");

    line.addManPage("run an FFGL effect live in a window, with a parameter panel", "NOTES", "skeinfly-render(1)");
    const CommandLine::Outcome outcome = line.parse(argc, argv, error);
    // Help, version or a parse error return here, before the checks that need parsed values.
    if (outcome != CommandLine::Outcome::run)
        return outcome;
    // No input at all passes, leaving the demo picture as the default named in the --demo help.
    // Two or more inputs, such as a file together with --camera 0, are an error.
    const int inputs = (demo ? 1 : 0) + (camera >= 0 ? 1 : 0) + (inputPath.empty() ? 0 : 1);
    if (inputs > 1)
    {
        error = "give one input: a file, --camera N or --demo";
        return CommandLine::Outcome::invalid;
    }
    // Both sounds at once are refused. --bpm is not checked here, so it may come with either sound
    // or with none.
    if (audioInput && !audioPath.empty())
    {
        error = "give one sound: --audio FILE or --audio-input";
        return CommandLine::Outcome::invalid;
    }
    return outcome;
}
