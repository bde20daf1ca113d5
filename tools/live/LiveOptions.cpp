#include "LiveOptions.h"

#include <cerrno>
#include <cstdlib>

namespace
{
bool parseInt(const std::string& text, int minimum, int maximum, int& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < minimum || value > maximum)
        return false;
    out = static_cast<int>(value);
    return true;
}
} // namespace

bool LiveOptions::parse(int argc, const char* const* argv, std::string& error)
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (arg.rfind("--", 0) == 0)
        {
            const auto eq = arg.find('=');
            if (eq != std::string::npos)
            {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasValue = true;
            }
        }
        auto take = [&](std::string& out) -> bool
        {
            if (hasValue)
                return out = value, true;
            if (i + 1 >= argc)
            {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h")
            help = true;
        else if (arg == "--demo")
            demo = true, ++inputs;
        else if (arg == "--debug-state")
            debugState = true;
        else if (arg == "--plugin" || arg == "--preset" || arg == "--record" || arg == "--script" ||
                 arg == "--snapshots")
        {
            std::string& out = arg == "--plugin"   ? pluginPath
                               : arg == "--preset" ? preset
                               : arg == "--record" ? record
                               : arg == "--script" ? script
                                                   : snapshotFolder;
            if (!take(out))
                return false;
        }
        else if (arg == "--camera" || arg == "--monitor")
        {
            if (!take(text))
                return false;
            if (!parseInt(text, 0, 99, arg == "--camera" ? camera : monitor))
            {
                error = arg + " wants a number from 0 to 99, not \"" + text + "\"";
                return false;
            }
            if (arg == "--camera")
                ++inputs;
        }
        else if (arg == "--size")
        {
            if (!take(text))
                return false;
            const auto x = text.find_first_of("xX");
            if (x == std::string::npos || !parseInt(text.substr(0, x), 1, 8192, width) ||
                !parseInt(text.substr(x + 1), 1, 8192, height))
            {
                error = "--size wants WIDTHxHEIGHT (1 to 8192 each), not \"" + text + "\"";
                return false;
            }
        }
        else if (arg.size() > 1 && arg[0] == '-')
        {
            error = "unknown option " + arg;
            return false;
        }
        else
        {
            inputPath = arg;
            ++inputs;
        }
    }
    if (inputs > 1)
    {
        error = "give one input: a file, --camera N or --demo";
        return false;
    }
    return true;
}

std::string LiveOptions::usage(const std::string& defaultPlugin)
{
    return "Usage: skeinfly-live [options] [INPUT | --camera N | --demo]\n"
           "Runs an FFGL 2.1 effect module live in a window, with its parameters as controls.\n"
           "\n"
           "  INPUT            a picture or a video (a video loops)\n"
           "  --camera N       camera N through OpenCV's capture\n"
           "  --demo           the built-in picture of shapes and lettering (the default)\n"
           "  --plugin PATH    the FFGL module (default: " +
           defaultPlugin +
           ")\n"
           "  --size WxH       the effect's output size (default: the input's)\n"
           "  --preset FILE    a look to start with (JSON, as \"Save look\" writes it)\n"
           "  --record PATH    record what the window shows to a video (e.g. out.mp4)\n"
           "  --snapshots DIR  where S puts its PNG snapshots (default: the current folder)\n"
           "  --monitor N      the monitor F puts the window on in full screen (default 0)\n"
           "  --debug-state    log any GL state the effect leaves changed after a frame\n"
           "  --script FILE    commands, one a line, run one per frame: set NAME=VALUE, event NAME,\n"
           "                   wait N (frames), snapshot PATH, save-look PATH, load-look PATH,\n"
           "                   window-shot PATH (the whole window), key NAME (space, f, s, r, h, escape),\n"
           "                   reinstantiate, pause, quit\n"
           "  --help           this text\n"
           "\n"
           "Keys: space pause, F full screen, S snapshot, R re-instantiate the effect, H hide the panel,\n"
           "Esc quit.\n"
           "Exit codes: 0 done, 2 command line or look file, 3 unreadable input or camera, 4 unwritable\n"
           "recording, 5 module refused, 6 no window or OpenGL context.\n";
}
