// The sound put beside a video's picture: there, in time with it, cut to its
// length, the picture untouched, the same bytes for the same inputs.
#include "SoundMuxer.h"
#include "SoundFile.h"
#include "TestSound.h"

#include <opencv2/videoio.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Each test works in a folder per process id, removed only when the test passed, so a failing run
// leaves its videos to look at.
class SoundMuxerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("skeinfly-muxer-test-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(folder);
    }

    // frames grey pictures, each a step brighter, through OpenCV's writer as
    // the renderer writes them.
    std::string video(const std::string& name, int frames, double fps) const
    {
        const std::string path = (folder / name).string();
        // The length check keeps name.size() - 4 from wrapping for short names; .avi gets MJPG,
        // every other name mp4v.
        const bool avi = name.size() > 4 && name.substr(name.size() - 4) == ".avi";
        cv::VideoWriter writer(path, cv::CAP_FFMPEG,
                               avi ? cv::VideoWriter::fourcc('M', 'J', 'P', 'G')
                                   : cv::VideoWriter::fourcc('m', 'p', '4', 'v'),
                               fps, cv::Size(64, 48));
        EXPECT_TRUE(writer.isOpened()) << path;
        for (int i = 0; i < frames; ++i)
            writer.write(cv::Mat(48, 64, CV_8UC3, cv::Scalar::all(4 * i)));
        return path;
    }

    // Each frame's mean grey, as a player decodes them.
    static std::vector<double> frameMeans(const std::string& path)
    {
        // One entry per frame the capture returns, the mean of channel 0, read until no frame
        // comes back.
        std::vector<double> means;
        cv::VideoCapture picture(path, cv::CAP_FFMPEG);
        cv::Mat frame;
        while (picture.read(frame))
            means.push_back(cv::mean(frame)[0]);
        return means;
    }

    static std::string bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder;
};

// The time of the loudest sample within 0.1 s of around.
double peakNear(const std::vector<float>& samples, int rate, double around)
{
    // Searches from around - 0.1 s to around + 0.1 s: the clamp at zero keeps around = 0 from
    // giving a negative start, and the end is cut at the sample count, so at 44100 Hz around = 0.5
    // searches samples 17640 to 26459; with nothing to search the start's time is returned.
    std::size_t best = static_cast<std::size_t>(std::max(0.0, (around - 0.1) * rate));
    const std::size_t end = std::min(samples.size(), static_cast<std::size_t>((around + 0.1) * rate));
    for (std::size_t i = best; i < end; ++i)
        if (std::abs(samples[i]) > std::abs(samples[best]))
            best = i;
    return static_cast<double>(best) / rate;
}

TEST_F(SoundMuxerTest, TheSoundLiesBesideThePictureInTimeAndIsCutToIt)
{
    // A click every half second, longer than the 2 s of picture.
    const TestSound sound = TestSound(44100, 3.0).clicks(120.0, 0.8f);
    for (const char* name : {"clip.mp4", "clip.mov", "clip.mkv", "clip.avi"})
    {
        SCOPED_TRACE(name);
        // 50 frames at 25 fps is the 2 s of picture handed to addSound below.
        const std::string path = video(name, 50, 25.0);
        const std::vector<double> before = frameMeans(path);
        std::string error;
        // One channel at 44100 Hz, with 2.0 s as the length the sound is cut to.
        ASSERT_TRUE(SoundMuxer::addSound(path, sound.samples(), 1, sound.rate(), 2.0, error)) << error;

        SoundFile heard;
        ASSERT_TRUE(heard.load(path, error)) << error;
        EXPECT_EQ(heard.rate(), 44100);
        // AAC pads its last frame of 1024 samples.
        EXPECT_NEAR(heard.seconds(), 2.0, 1024.0 / 44100 + 1e-3);
        for (double click : {0.0, 0.5, 1.0, 1.5})
            EXPECT_NEAR(peakNear(heard.samples(), heard.rate(), click), click, 0.002) << "click at " << click;
        // Decoded frame means are compared exactly, so the picture must come through unchanged.
        EXPECT_EQ(frameMeans(path), before) << "the picture is copied as it was";
        EXPECT_EQ(before.size(), 50u);
    }
    // Only the four clips may remain in the folder; a part file left by addSound would make five
    // entries.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4) << "no part file left";
}

// The root mean square of one channel of interleaved samples.
double channelLevel(const std::vector<float>& interleaved, int channels, int channel)
{
    // Root mean square over every channels-th sample from channel on; an empty input gives 0, and
    // a sine of amplitude 0.6 gives 0.6 / sqrt(2), about 0.424.
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < interleaved.size();
         i += static_cast<std::size_t>(channels))
    {
        sum += static_cast<double>(interleaved[i]) * interleaved[i];
        ++count;
    }
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

TEST_F(SoundMuxerTest, EveryContainerKeepsBothChannelsApart)
{
    // A loud tone on the left, a quiet one on the right.
    const TestSound left = TestSound(48000, 1.0).tone(440.0, 0.6f);
    const TestSound right = TestSound(48000, 1.0).tone(660.0, 0.1f);
    std::vector<float> stereo;
    // Interleaved as left, right, left, right.
    for (std::size_t i = 0; i < left.samples().size(); ++i)
    {
        stereo.push_back(left.samples()[i]);
        stereo.push_back(right.samples()[i]);
    }
    for (const char* name : {"stereo.mp4", "stereo.mov", "stereo.mkv", "stereo.avi"})
    {
        SCOPED_TRACE(name);
        const std::string path = video(name, 25, 25.0);
        std::string error;
        ASSERT_TRUE(SoundMuxer::addSound(path, stereo, 2, 48000, 1.0, error)) << error;
        SoundFile heard;
        ASSERT_TRUE(heard.load(path, error)) << error;
        // The result must keep two channels rather than one mixed down.
        ASSERT_EQ(heard.channelCount(), 2);
        const double l = channelLevel(heard.interleavedSamples(), 2, 0);
        const double r = channelLevel(heard.interleavedSamples(), 2, 1);
        // Left about 0.424 and right about 0.071; swapped or mixed channels would miss both
        // checks.
        EXPECT_NEAR(l, 0.6 / std::sqrt(2.0), 0.05);
        EXPECT_NEAR(r, 0.1 / std::sqrt(2.0), 0.02);
    }
}

TEST_F(SoundMuxerTest, TheSameInputsGiveTheSameFile)
{
    const TestSound sound = TestSound(48000, 1.0).sweep(100.0, 8000.0, 0.5f);
    std::string files[2];
    // Each run writes the video anew at the same path, then adds the same sweep to it.
    for (std::string& file : files)
    {
        const std::string path = video("same.mp4", 25, 25.0);
        std::string error;
        ASSERT_TRUE(SoundMuxer::addSound(path, sound.samples(), 1, sound.rate(), 1.0, error)) << error;
        file = bytes(path);
    }
    EXPECT_FALSE(files[0].empty());
    // EXPECT_TRUE on the comparison keeps a mismatch from printing both files' bytes.
    EXPECT_TRUE(files[0] == files[1]);
}

TEST_F(SoundMuxerTest, AVideoThatCannotBeReadIsLeftAsItWas)
{
    // Text in a file named .mp4, which cannot be read as video.
    const std::string path = (folder / "broken.mp4").string();
    std::ofstream(path) << "no video here";
    const TestSound sound(44100, 1.0);
    std::string error;
    EXPECT_FALSE(SoundMuxer::addSound(path, sound.samples(), 1, sound.rate(), 1.0, error));
    // The error starts with this prefix naming the path.
    EXPECT_EQ(error.rfind("cannot add the sound to \"" + path + "\": ", 0), 0u) << error;
    // The file keeps its original bytes.
    EXPECT_EQ(bytes(path), "no video here");
    // No part file is left, its name being the video's stem with .sound-part before the extension.
    EXPECT_FALSE(fs::exists(folder / "broken.sound-part.mp4"));
}
} // namespace
