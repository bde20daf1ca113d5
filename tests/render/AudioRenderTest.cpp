// skeinfly-render with sound: what it hands an effect through plugMain each
// frame (the codes a VJ host sends, in a host's order, written down by a
// test module) and the sound it puts beside the picture.
#include "AudioBandAnalyser.h"
#include "RenderToolFixture.h"
#include "SoundFile.h"
#include "TestSound.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
class AudioRenderTest : public RenderToolTest
{
protected:
    // The calls PassThrough_Audio wrote down, one per line.
    std::vector<std::string> calls(const std::string& log) const
    {
        std::ifstream in(at(log));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Starts the renderer with a PassThrough_Audio module writing to log.
    ProgramRun startLogged(std::vector<std::string> arguments, const std::string& module, const std::string& log)
    {
        setenv("PASSTHROUGH_LOG", at(log).c_str(), 1);
        arguments.insert(arguments.end(), {"--plugin", module, "--quiet"});
        return start(arguments, log);
    }
    static std::string bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// The words of one logged call.
std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

TEST_F(AudioRenderTest, EachFrameHandsTheEffectItsSpectrumAndBeatAsAVJHostDoes)
{
    ASSERT_TRUE(cv::imwrite(at("input.png"), testPicture(16, 8, 3)));
    const TestSound tone = TestSound(44100, 1.0).tone(1000.0, 0.5f);
    ASSERT_TRUE(tone.writeWav(at("tone.wav")));
    struct Case
    {
        const char* name;
        std::vector<std::string> arguments;
        int elements; // the module's spectrum buffer; with sound, code 40 after instantiation and code 37 for each
                      // element each frame
        bool sound;
        bool beat; // code 38 each frame
    };
    const std::vector<std::string> base = {"{dir}/input.png", "--fps", "10", "--frames", "3"};
    auto with = [&](std::vector<std::string> more)
    {
        more.insert(more.begin(), base.begin(), base.end());
        return more;
    };
    const Case cases[] = {
        {"sound and tempo", with({"--audio", "{dir}/tone.wav", "--bpm", "120"}), 64, true, true},
        // A tone has no beat to find: the effect runs free.
        {"sound alone", with({"--audio", "{dir}/tone.wav"}), 64, true, false},
        {"tempo alone", with({"--bpm", "120"}), 64, false, true},
        {"neither", base, 64, false, false},
        // A shorter buffer: each element the mean of the four bands it spans.
        {"sound into 16 elements", with({"--audio", "{dir}/tone.wav"}), 16, true, false},
    };
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        runs.push_back(startLogged(cases[i].arguments,
                                   cases[i].elements == 64 ? PASSTHROUGH_AUDIO_PATH : PASSTHROUGH_AUDIO16_PATH,
                                   "calls" + std::to_string(i)));

    AudioBandAnalyser analyser(44100);
    int toneBand = 0;
    while (analyser.edge(toneBand + 1) < 1000.0)
        ++toneBand;
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const ProgramRun& run = runs[i].wait();
        SKIP_WITHOUT_GL(run);
        EXPECT_RUN_OK(run);
        const std::vector<std::string> log = calls("calls" + std::to_string(i));
        // Instantiation: host info, the output size and the sample rate.
        std::vector<std::string> expected = {"18", "39", "23"};
        if (c.sound)
            expected.push_back("40 44100");
        std::size_t at = expected.size();
        ASSERT_GE(log.size(), at);
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(at)), expected);
        for (int frame = 0; frame < 3; ++frame)
        {
            SCOPED_TRACE("frame " + std::to_string(frame));
            // Each frame: the time, the spectrum element by element, the beat,
            // then the frame itself.
            ASSERT_LT(at, log.size());
            EXPECT_EQ(words(log[at++]),
                      std::vector<std::string>({"20", frame == 0 ? "0" : "0." + std::to_string(frame)}));
            if (c.sound)
            {
                // The bands of the moment, as this test hears the tone (the
                // file holds it to 16 bits).
                std::vector<float> bands;
                analyser.at(tone.samples(), frame / 10.0, bands);
                const int span = 64 / c.elements;
                float loudest = -1.0f;
                int loudestElement = -1;
                for (int e = 0; e < c.elements; ++e)
                {
                    ASSERT_LT(at, log.size());
                    const std::vector<std::string> call = words(log[at++]);
                    ASSERT_EQ(call.size(), 4u) << log[at - 1];
                    EXPECT_EQ(call[0], "37");
                    EXPECT_EQ(call[1], "1") << "the buffer parameter";
                    EXPECT_EQ(call[2], std::to_string(e)) << "elements low to high";
                    float mean = 0.0f;
                    for (int b = e * span; b < (e + 1) * span; ++b)
                        mean += bands[static_cast<std::size_t>(b)] / static_cast<float>(span);
                    EXPECT_NEAR(std::stof(call[3]), mean, 1e-3f) << "element " << e;
                    if (const float value = std::stof(call[3]); value > loudest)
                    {
                        loudest = value;
                        loudestElement = e;
                    }
                }
                EXPECT_EQ(loudestElement, toneBand / span) << "1 kHz lands in its band";
            }
            if (c.beat)
            {
                ASSERT_LT(at, log.size());
                const std::vector<std::string> call = words(log[at++]);
                ASSERT_EQ(call.size(), 3u) << log[at - 1];
                EXPECT_EQ(call[0], "38");
                EXPECT_FLOAT_EQ(std::stof(call[1]), 120.0f);
                // Two seconds to a bar of four beats at 120 bpm.
                EXPECT_NEAR(std::stof(call[2]), 0.05f * frame, 1e-6f);
            }
            ASSERT_LT(at, log.size());
            EXPECT_EQ(log[at++], "17");
        }
        ASSERT_LT(at, log.size());
        EXPECT_EQ(log[at++], "19");
        EXPECT_EQ(at, log.size());
    }
}

TEST_F(AudioRenderTest, TheVideoCarriesTheSoundAndAPictureLastsAsLongAsIt)
{
    ASSERT_TRUE(cv::imwrite(at("input.png"), testPicture(32, 16, 4)));
    // 1.5 s of a click every half second.
    ASSERT_TRUE(TestSound(44100, 1.5).clicks(120.0, 0.8f).writeWav(at("clicks.wav"), 2));
    struct Case
    {
        const char* output;
        std::vector<std::string> more;
        int frames;
        double seconds;
    };
    const Case cases[] = {
        {"whole.mp4", {}, 30, 1.5},
        {"again.mp4", {}, 30, 1.5},
        {"whole.avi", {}, 30, 1.5},
        {"whole.mkv", {}, 30, 1.5},
        // A shorter render cuts the sound to its picture.
        {"cut.mp4", {"--frames", "14"}, 14, 0.7},
    };
    std::vector<ProgramRun> runs;
    for (const Case& c : cases)
    {
        std::vector<std::string> arguments = {"{dir}/input.png",
                                              "--audio",
                                              "{dir}/clicks.wav",
                                              "--fps",
                                              "20",
                                              "-o",
                                              "{dir}/" + std::string(c.output),
                                              "--plugin",
                                              PASSTHROUGH_PATH};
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
        EXPECT_NE(run.out.find("Rendered " + std::to_string(c.frames) + " frames"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Sound: " + at("clicks.wav") + " (1.50 s, 44100 Hz, 2 channels"), std::string::npos)
            << run.out;
        EXPECT_EQ(run.err.find("sound: "), std::string::npos) << "the sound is said once, in the summary\n" << run.err;

        SoundFile heard;
        std::string error;
        ASSERT_TRUE(heard.load(at(c.output), error)) << error;
        EXPECT_NEAR(heard.seconds(), c.seconds, 1024.0 / 44100 + 1e-3);
        // Each click where it was: the sound starts with the picture.
        for (double click = 0.0; click < c.seconds - 0.1; click += 0.5)
        {
            std::size_t loudest = static_cast<std::size_t>(std::max(0.0, click - 0.1) * heard.rate());
            for (std::size_t s = loudest; s < static_cast<std::size_t>((click + 0.1) * heard.rate()); ++s)
                if (std::abs(heard.samples()[s]) > std::abs(heard.samples()[loudest]))
                    loudest = s;
            EXPECT_NEAR(static_cast<double>(loudest) / heard.rate(), click, 0.002) << "click at " << click << " s";
        }
        cv::VideoCapture video(at(c.output), cv::CAP_FFMPEG);
        ASSERT_TRUE(video.isOpened());
        EXPECT_EQ(video.get(cv::CAP_PROP_FRAME_COUNT), c.frames);
    }
    EXPECT_TRUE(bytes(at("whole.mp4")) == bytes(at("again.mp4"))) << "the same render gives the same file";
}
} // namespace
