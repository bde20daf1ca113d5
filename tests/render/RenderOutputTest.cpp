// What skeinfly-render leaves behind when things go otherwise than planned
// or than a user first thinks: a render stopped with Ctrl+C or SIGTERM, a
// video's own sound (with all its channels), a look named like a shipped
// one, a module that draws nothing.
#include "PipedRun.h"
#include "RenderToolFixture.h"
#include "SoundFile.h"
#include "SoundMuxer.h"
#include "TestSound.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <regex>

namespace
{
// The frames a player decodes from a video; -1 when it does not open.
int decodedFrames(const std::string& path)
{
    // OpenCV's FFmpeg backend is named, so no other backend opens the file.
    cv::VideoCapture video(path, cv::CAP_FFMPEG);
    if (!video.isOpened())
        return -1;
    int count = 0;
    cv::Mat frame;
    while (video.read(frame))
        ++count;
    return count;
}

// The root mean square of one channel of interleaved samples.
double channelLevel(const SoundFile& sound, int channel)
{
    const auto& all = sound.interleavedSamples();
    const auto step = static_cast<std::size_t>(sound.channelCount());
    double sum = 0.0;
    std::size_t count = 0;
    // Samples are interleaved, so channel c of a stereo file sits at indices c, c+2, c+4 and so
    // on; count is the number of frames visited.
    for (std::size_t i = static_cast<std::size_t>(channel); i < all.size(); i += step, ++count)
        sum += static_cast<double>(all[i]) * all[i];
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

std::string signalName(int number)
{
    // Only SIGINT and SIGTERM are sent here, and the name is the one the renderer's stop message
    // starts with.
    return number == SIGINT ? "SIGINT" : "SIGTERM";
}
} // namespace

TEST_F(RenderToolTest, AStoppedRenderLeavesVideosThatPlayTheFramesRendered)
{
    // A second of stereo sound, for the case that muxes one.
    ASSERT_TRUE(TestSound(44100, 1.0).tone(440.0, 0.3f).writeWav(at("tone.wav"), 2));
    struct Case
    {
        const char* what;
        int signal;
        const char* output;
        bool sound;
    };
    const Case cases[] = {
        {"Ctrl+C, MP4", SIGINT, "stopped.mp4", false},
        {"SIGTERM, Matroska", SIGTERM, "stopped.mkv", false},
        {"Ctrl+C, MOV with a sound", SIGINT, "stopped.mov", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Far more frames than could ever be rendered before the signal.
        std::vector<std::string> arguments = {"--demo", "--size", "64x36", "--frames", "1000000", "-o", at(c.output)};
        if (c.sound)
            arguments.insert(arguments.end(), {"--audio", at("tone.wav")});
        // PipedRun rather than ProgramRun, because the test must see the first frame's progress
        // line while the program still runs.
        PipedRun run(SKEINFLY_RENDER_PATH, arguments, folder.string());
        ASSERT_TRUE(run.started());
        // The progress line of the first frame: it has been written.
        if (!run.waitForLine("frame 1/1000000"))
        {
            // The program ended before its first frame. Exit 6 with the headless OpenGL message
            // skips the case; anything else fails it.
            const int code = run.wait();
            if (code == 6 && run.err.find("no headless OpenGL context") != std::string::npos)
                GTEST_SKIP() << run.err;
            FAIL() << "no first frame: exit " << code << "\n" << run.err;
        }
        // Sent only after the first frame is written, so at least one frame must be in the file.
        run.signal(c.signal);
        // The program must end as the signal would end it: 130 for SIGINT (2), 143 for SIGTERM
        // (15).
        EXPECT_EQ(run.wait(), 128 + c.signal) << run.err;
        std::smatch stopped;
        ASSERT_TRUE(std::regex_search(
            run.err, stopped, std::regex(signalName(c.signal) + " received: stopped after ([0-9]+) of 1000000")))
            << run.err;
        // The count the renderer reports must equal what decodes from the file, frame for frame.
        const int frames = std::stoi(stopped[1]);
        EXPECT_GE(frames, 1);
        EXPECT_EQ(decodedFrames(at(c.output)), frames) << "the video plays every frame rendered";
        if (c.sound)
        {
            SoundFile heard;
            std::string error;
            ASSERT_TRUE(heard.load(at(c.output), error)) << error;
            // The sound lasts as long as the frames at 30 a second, capped by the 1 s tone: 12
            // frames give 0.4 s and 45 give 1 s. The slack is one 1024-sample block plus 1 ms.
            EXPECT_NEAR(heard.seconds(), std::min(1.0, frames / 30.0), 1024.0 / 44100 + 1e-3);
        }
    }
}

TEST_F(RenderToolTest, AVideosOwnSoundGoesIntoTheOutputWithBothChannelsUnlessReplaced)
{
    // A clip whose sound is a loud tone on the left and a quiet one on the
    // right, and a mono sound to put in its place.
    writeClip(at("clip.mkv"), 30, [](int, cv::Mat& frame) { frame = testPicture(32, 16, 5); });
    const TestSound left = TestSound(48000, 1.0).tone(440.0, 0.6f);
    const TestSound right = TestSound(48000, 1.0).tone(660.0, 0.1f);
    std::vector<float> stereo;
    // Interleaves left then right for each sample, one second at 48 kHz.
    for (std::size_t i = 0; i < left.samples().size(); ++i)
        stereo.insert(stereo.end(), {left.samples()[i], right.samples()[i]});
    std::string error;
    ASSERT_TRUE(SoundMuxer::addSound(at("clip.mkv"), stereo, 2, 48000, 1.0, error)) << error;
    ASSERT_TRUE(TestSound(44100, 1.0).tone(1000.0, 0.3f).writeWav(at("other.wav")));

    struct Case
    {
        const char* output;
        std::vector<std::string> more;
        int channels; // 0: no sound in the output
        double left, right;
    };
    // The RMS of a sine of amplitude a is a/√2, so the 0.6 tone reads about 0.42 and the 0.1 tone
    // about 0.07.
    const double rms = 1.0 / std::sqrt(2.0);
    // The clip's own stereo sound must survive in all three containers. --audio with a file
    // replaces it with that file's mono tone, and --audio none leaves the output without sound.
    const Case cases[] = {
        {"own.mp4", {}, 2, 0.6 * rms, 0.1 * rms},
        {"own.mov", {}, 2, 0.6 * rms, 0.1 * rms},
        {"own.mkv", {}, 2, 0.6 * rms, 0.1 * rms},
        {"replaced.mp4", {"--audio", "{dir}/other.wav"}, 1, 0.3 * rms, 0.0},
        {"silent.mp4", {"--audio", "none"}, 0, 0.0, 0.0},
    };
    std::vector<ProgramRun> runs;
    for (const Case& c : cases)
    {
        std::vector<std::string> arguments = {"{dir}/clip.mkv", "--plugin", PASSTHROUGH_PATH,
                                              "--quiet",        "-o",       "{dir}/" + std::string(c.output)};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        runs.push_back(start(arguments, c.output));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.output);
        const ProgramRun& run = runs[i].wait();
        SKIP_WITHOUT_GL(run);
        EXPECT_RUN_OK(run);
        // The output keeps the clip's 30 frames whatever happens to the sound.
        EXPECT_EQ(decodedFrames(at(c.output)), 30);
        if (c.channels == 0)
        {
            EXPECT_FALSE(SoundFile::holdsSound(at(c.output)));
            continue;
        }
        SoundFile heard;
        ASSERT_TRUE(heard.load(at(c.output), error)) << error;
        ASSERT_EQ(heard.channelCount(), c.channels);
        EXPECT_NEAR(channelLevel(heard, 0), c.left, 0.05);
        if (c.channels == 2)
        {
            EXPECT_NEAR(channelLevel(heard, 1), c.right, 0.02);
        }
    }
}

TEST_F(RenderToolTest, ALookNamedLikeAShippedOneIsReadOnlyAsAPath)
{
    // Files in the working folder named like the shipped look, and a
    // look saved without an extension.
    const std::string look =
        R"({"skeinfly-look": 1, "module": {"identifier": "QSfw"}, "parameters": [{"name": "Speed", "value": 0.9}]})";
    // Both files sit in the working folder: "neon" shares the shipped look's name and "mine" has
    // no extension.
    std::ofstream(at("neon")) << look;
    std::ofstream(at("mine")) << look;
    struct Case
    {
        const char* preset;
        int exitCode;
        std::string said;
    };
    const std::string shipped = (std::filesystem::path("looks") / "neon.json").string();
    // A bare name is a shipped look even when a file of that name is at hand, and "./neon" reads
    // the file. "neon.json" and "mine" are refused with exit 2, and the message names the --preset
    // form that would have worked.
    const Case cases[] = {
        {"neon", 0, "look neon: "},
        {"./neon", 0, "look file: " + at("neon")},
        {"neon.json", 2, "--preset neon"},
        {"mine", 2, "--preset ./mine"},
    };
    std::vector<ProgramRun> runs;
    for (const Case& c : cases)
        runs.emplace_back(SKEINFLY_RENDER_PATH,
                          std::vector<std::string>{"--demo", "--size", "32x18", "--preroll", "0", "--preset", c.preset,
                                                   "-o", "out.png"},
                          folder.string(), "preset-" + std::to_string(runs.size()), folder.string());
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.preset);
        const ProgramRun& run = runs[i].wait();
        SKIP_WITHOUT_GL(run);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        // For the bare name, the path printed must be the shipped looks/neon.json at the end of a
        // line.
        if (c.exitCode == 0 && std::string(c.preset) == "neon")
        {
            EXPECT_NE(run.err.find(shipped + "\n"), std::string::npos) << "the shipped file, not ./neon:\n" << run.err;
        }
    }
}

TEST_F(RenderToolTest, AllBlackFramesComeWithANotice)
{
    // An all-black 32x16 input, and a test picture of the same size that is not black.
    ASSERT_TRUE(cv::imwrite(at("black.png"), cv::Mat(16, 32, CV_8UC3, cv::Scalar::all(0))));
    ASSERT_TRUE(cv::imwrite(at("picture.png"), testPicture(32, 16, 6)));
    struct Case
    {
        const char* input;
        bool notice;
    };
    const Case cases[] = {{"black.png", true}, {"picture.png", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        const ProgramRun run =
            render({"{dir}/" + std::string(c.input), "--plugin", PASSTHROUGH_PATH, "-o", "{dir}/out.png"});
        SKIP_WITHOUT_GL(run);
        EXPECT_RUN_OK(run);
        // The notice must appear for the black input and be absent for the picture.
        EXPECT_EQ(run.err.find("every frame came out black") != std::string::npos, c.notice) << run.err;
    }
}
