// The decoder on WAV files the test writes, and on files it must refuse.
#include "SoundFile.h"
#include "TestSound.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A folder per process id under the temporary directory, created if needed, so test processes
// running at once do not share files; the named file itself is not created here.
fs::path scratch(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / ("skeinfly-audio-test-" + std::to_string(getpid()));
    fs::create_directories(folder);
    return folder / name;
}

TEST(SoundFileTest, DecodesToMonoAtTheFilesRate)
{
    struct Case
    {
        int rate;
        int channels;
    };
    // Mono, stereo and six channels at three rates, with the writer putting the same sound on
    // every channel.
    for (const Case c : {Case{44100, 1}, Case{48000, 2}, Case{22050, 6}})
    {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        const TestSound sound = TestSound(c.rate, 1.25).tone(440.0, 0.5f).clicks(120.0, 0.4f);
        // Every case writes over the same file.
        const fs::path path = scratch("sound.wav");
        ASSERT_TRUE(sound.writeWav(path.string(), c.channels));
        SoundFile file;
        std::string error;
        ASSERT_TRUE(file.load(path.string(), error)) << error;
        EXPECT_EQ(file.rate(), c.rate);
        // One mono sample per frame of the file, whatever its channel count.
        ASSERT_EQ(file.samples().size(), sound.samples().size());
        // Within one sample period of the 1.25 s written.
        EXPECT_NEAR(file.seconds(), 1.25, 1.0 / c.rate);
        // Every channel holds the same sound, so their mean is the sound, to
        // the 16-bit step (FFmpeg reads 16 bits as value / 32768).
        float worst = 0.0f;
        for (std::size_t i = 0; i < sound.samples().size(); ++i)
            worst = std::max(worst, std::abs(file.samples()[i] - sound.samples()[i]));
        // The tolerance is two 16-bit steps.
        EXPECT_LT(worst, 2.0f / 32767.0f);
        // describe() must name the rate in the form "44100 Hz".
        EXPECT_NE(file.describe().find(std::to_string(c.rate) + " Hz"), std::string::npos) << file.describe();
    }
}

TEST(SoundFileTest, RefusesWhatHoldsNoSound)
{
    const fs::path text = scratch("notes.wav");
    std::ofstream(text) << "not a sound at all\n";
    const fs::path empty = scratch("empty.mp3");
    std::ofstream{empty};
    const fs::path silentHeader = scratch("header-only.wav");
    // A sound of zero seconds writes a WAV header with no samples after it.
    ASSERT_TRUE(TestSound(44100, 0.0).writeWav(silentHeader.string()));
    const fs::path picture = scratch("picture.png");
    // A real picture that FFmpeg can open but that holds no audio stream.
    ASSERT_TRUE(cv::imwrite(picture.string(), cv::Mat(8, 8, CV_8UC3, cv::Scalar(0, 128, 255))));
    struct Case
    {
        fs::path path;
        const char* why;
    };
    // An empty why is found in any string, so those rows check only the prefix and that some
    // reason follows it.
    const Case cases[] = {
        {scratch("missing.wav"), "No such file"},
        // FFmpeg's own words for a file it cannot make out.
        {text, ""},
        {empty, ""},
        {silentHeader, "no samples"},
        {picture, "holds no sound"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path.string());
        SoundFile file;
        std::string error;
        EXPECT_FALSE(file.load(c.path.string(), error));
        const std::string prefix = "cannot read sound \"" + c.path.string() + "\": ";
        // rfind from position 0 tests that the error starts with the prefix.
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
        EXPECT_GT(error.size(), prefix.size()) << "a reason follows";
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        // A failed load leaves no samples behind.
        EXPECT_TRUE(file.samples().empty());
    }
}
} // namespace
