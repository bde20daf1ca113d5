#include "Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
bool parseInt(const std::string& text, int minimum, int& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < minimum || value > 1000000)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool parseSize(const std::string& text, int& width, int& height)
{
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    return parseInt(text.substr(0, x), 1, width) && parseInt(text.substr(x + 1), 1, height) && width <= 16384 &&
           height <= 16384;
}
} // namespace

bool Options::parse(int argc, const char* const* argv, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        // "--name=value" and "--name value" are both accepted.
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
        auto takeValue = [&](std::string& out) -> bool
        {
            if (hasValue)
            {
                out = value;
                return true;
            }
            if (i + 1 >= argc)
            {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto flag = [&](bool& out) -> bool
        {
            if (hasValue)
            {
                error = arg + " takes no value";
                return false;
            }
            out = true;
            return true;
        };

        std::string text;
        if (arg == "--help" || arg == "-h")
        {
            if (!flag(help))
                return false;
        }
        else if (arg == "--list")
        {
            if (!flag(list))
                return false;
        }
        else if (arg == "--demo")
        {
            if (!flag(demo))
                return false;
        }
        else if (arg == "--pot")
        {
            if (!flag(powerOfTwo))
                return false;
        }
        else if (arg == "--quiet")
        {
            if (!flag(quiet))
                return false;
        }
        else if (arg == "--plugin")
        {
            if (!takeValue(pluginPath))
                return false;
        }
        else if (arg == "--input")
        {
            if (!takeValue(inputPath))
                return false;
        }
        else if (arg == "--size")
        {
            if (!takeValue(text))
                return false;
            if (!parseSize(text, width, height))
            {
                error = "--size wants WIDTHxHEIGHT (1 to 16384 each), not \"" + text + "\"";
                return false;
            }
        }
        else if (arg == "--frames")
        {
            if (!takeValue(text))
                return false;
            if (!parseInt(text, 1, frames))
            {
                error = "--frames wants a whole number from 1 to 1000000, not \"" + text + "\"";
                return false;
            }
        }
        else if (arg == "--fps")
        {
            if (!takeValue(text))
                return false;
            char* end = nullptr;
            fps = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !std::isfinite(fps) || fps <= 0.0 || fps > 1000.0)
            {
                error = "--fps wants a rate above 0 and up to 1000, not \"" + text + "\"";
                return false;
            }
        }
        else if (arg == "--set")
        {
            if (!takeValue(text))
                return false;
            sets.push_back(text);
        }
        else if (arg == "--event")
        {
            if (!takeValue(text))
                return false;
            events.push_back(text);
        }
        else if (arg == "--ramp")
        {
            if (!takeValue(text))
                return false;
            ramps.push_back(text);
        }
        else if (arg == "--output" || arg == "-o")
        {
            if (!takeValue(text))
                return false;
            outputs.push_back(text);
        }
        else if (arg == "--preset")
        {
            if (!takeValue(preset))
                return false;
        }
        else if (arg == "--contact-sheet")
        {
            if (!takeValue(contactSheet))
                return false;
        }
        else if (arg == "--sheet-frames")
        {
            if (!takeValue(text))
                return false;
            if (!parseInt(text, 1, sheetFrames) || sheetFrames > 100)
            {
                error = "--sheet-frames wants a whole number from 1 to 100, not \"" + text + "\"";
                return false;
            }
        }
        else if (arg.size() > 1 && arg[0] == '-')
        {
            error = "unknown option " + arg;
            return false;
        }
        else if (inputPath.empty())
        {
            inputPath = arg;
        }
        else
        {
            error = "more than one input: \"" + inputPath + "\" and \"" + arg + "\"";
            return false;
        }
    }
    if (demo && !inputPath.empty())
    {
        error = "give either an input or --demo, not both";
        return false;
    }
    return true;
}

std::string Options::usage(const std::string& defaultPlugin)
{
    return "Usage: skeinfly-render [options] (INPUT | --demo)\n"
           "Renders an FFGL 2.1 effect module headlessly over a picture, a video, a numbered\n"
           "image sequence or a built-in demo picture, driving it through plugMain as a host does.\n"
           "\n"
           "Input:\n"
           "  INPUT, --input PATH   a picture, a video, or a numbered sequence such as\n"
           "                        frames/img_%04d.png or frames/img_####.png\n"
           "  --demo                a built-in picture of shapes and lettering (1280x720 unless --size)\n"
           "  --pot                 upload the input into a power-of-two texture, so the module sees a\n"
           "                        hardware size larger than the picture\n"
           "Module:\n"
           "  --plugin PATH         the FFGL module (default: " +
           defaultPlugin +
           ")\n"
           "  --list                print the module's identity and parameter table, then stop\n"
           "Parameters (by host name, or by index 0..n-1):\n"
           "  --set NAME=VALUE      a number; on/off for booleans; an element name for options,\n"
           "                        e.g. --set \"Num particles=0.8\" --set Blend=Add\n"
           "  --event NAME@F[,F..]  raise an event or boolean parameter on frames F (counted from 0)\n"
           "  --ramp NAME=A:B       move a parameter linearly from A on the first frame to B on the last\n"
           "  --preset FILE         a look saved by skeinfly-live (JSON); --set, --event and --ramp\n"
           "                        override its values\n"
           "Frames:\n"
           "  --size WxH            output size (default: the input's)\n"
           "  --frames N            frames to render (default: the input's count, 1 for a picture)\n"
           "  --fps F               frame rate; host time frame/F goes to the module (default: the\n"
           "                        video's rate, else 30)\n"
           "Output (the format follows the name; repeat --output for several):\n"
           "  --output PATH         out.png: the last frame; out_%04d.png or out_####.png: every frame,\n"
           "                        numbered from 0; out.mp4/.mov/.m4v/.mkv/.avi: a video\n"
           "  --contact-sheet PATH  a picture of evenly spaced frames\n"
           "  --sheet-frames N      frames on the contact sheet (default 12)\n"
           "  --quiet               no progress display\n"
           "  --help                this text\n"
           "\n"
           "Exit codes: 0 done, 2 command line, 3 unreadable input, 4 unwritable output,\n"
           "5 module refused (not loadable, no plugMain, other API version or type, no instance),\n"
           "6 OpenGL or frame failure.\n";
}
