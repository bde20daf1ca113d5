// skeinfly-render's pre-roll, which lets Skeinfly's swarm settle before the
// first written frame: counted in effect frames whatever the output's rate,
// Skeinfly's by default where a render starts on a still picture, shown as
// it runs; and the README's music example, which must show the swarm on
// the beat at any recording level.
#include "OutlineShare.h"
#include "RenderToolFixture.h"
#include "TestSound.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace
{
// A white square on black, whose outline the swarm settles on.
cv::Mat square()
{
    cv::Mat picture(90, 160, CV_8UC3, cv::Scalar::all(0));
    cv::rectangle(picture, cv::Rect(60, 25, 40, 40), cv::Scalar::all(255), cv::FILLED);
    return picture;
}

// A song-like sound at amplitude scale: a kick on every beat at 120 bpm, a
// bass note, a chord and a hi-hat's hiss between the beats.
TestSound song(double seconds, float scale)
{
    TestSound sound(44100, seconds);
    sound.tone(55.0, 0.25f * scale)
        .tone(220.0, 0.08f * scale)
        .tone(277.0, 0.06f * scale)
        .tone(330.0, 0.06f * scale)
        .tone(6000.0, 0.02f * scale)
        .clicks(120.0, 0.5f * scale);
    return sound;
}

double meanGrey(const cv::Mat& picture)
{
    cv::Mat grey;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    return cv::mean(grey)[0];
}
} // namespace

TEST_F(RenderToolTest, ThePrerollIsSkeinflysOnAStillStartOrWhenAskedAndShowsItsProgress)
{
    ASSERT_TRUE(cv::imwrite(at("square.png"), square()));
    ASSERT_TRUE(TestSound(44100, 0.5).tone(440.0, 0.3f).writeWav(at("short.wav")));
    writeClip(
        at("clip10.avi"), 5, [](int, cv::Mat& frame) { frame = square(); }, 10.0);
    struct Case
    {
        const char* what;
        std::vector<std::string> arguments;
        int prerollFrames;
    };
    const Case cases[] = {
        {"Skeinfly, one frame", {"{dir}/square.png", "-o", "{dir}/one.png"}, 90},
        {"Skeinfly, a picture to a sound",
         {"{dir}/square.png", "--audio", "{dir}/short.wav", "-o", "{dir}/song.mp4"},
         90},
        {"Skeinfly, a picture for five frames", {"{dir}/square.png", "--frames", "5", "-o", "{dir}/five.mp4"}, 0},
        {"Skeinfly, a clip at 10 fps, asked for 3 s", {"{dir}/clip10.avi", "--preroll", "3", "-o", "{dir}/c.mp4"}, 90},
        {"another module, one frame", {"{dir}/square.png", "--plugin", PASSTHROUGH_PATH, "-o", "{dir}/p.png"}, 0},
        {"another module, asked for 1 s",
         {"{dir}/square.png", "--plugin", PASSTHROUGH_PATH, "--preroll", "1", "-o", "{dir}/q.png"},
         30},
    };
    std::vector<ProgramRun> runs;
    for (const Case& c : cases)
        runs.push_back(start(c.arguments, "case" + std::to_string(runs.size())));
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const ProgramRun& run = runs[i].wait();
        SKIP_WITHOUT_GL(run);
        EXPECT_RUN_OK(run);
        if (c.prerollFrames == 0)
        {
            EXPECT_EQ(run.err.find("pre-roll frame"), std::string::npos) << run.err;
            continue;
        }
        // Progress lines as the render gives them, the last at the end.
        const std::string total = std::to_string(c.prerollFrames);
        EXPECT_NE(run.err.find("pre-roll frame 1/" + total + "\n"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("pre-roll frame " + total + "/" + total + "\n"), std::string::npos) << run.err;
    }
}

TEST_F(RenderToolTest, ThePrerollSettlesTheSwarmAtAnyFrameRate)
{
    const cv::Mat picture = square();
    const cv::Mat black(picture.size(), picture.type(), cv::Scalar::all(0));
    for (const double fps : {1.0, 10.0})
    {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        const std::string clip = "clip" + std::to_string(static_cast<int>(fps)) + ".avi";
        writeClip(
            at(clip), 3, [&](int, cv::Mat& frame) { frame = picture.clone(); }, fps);
        // Content alpha 0: the frame is the swarm alone.
        const ProgramRun run = render({"{dir}/" + clip, "--quiet", "--preroll", "3", "--set", "Content Alpha=0",
                                       "--set", "Blend=Add", "-o", "{dir}/first_####.png"});
        SKIP_WITHOUT_GL(run);
        EXPECT_RUN_OK(run);
        EXPECT_GT(shareOnOutlines(picture, black, cv::imread(at("first_0000.png"))), 0.6)
            << "the first written frame is settled";
    }
}

TEST_F(RenderToolTest, TheMusicExampleShowsTheSwarmAtAnyRecordingLevel)
{
    ASSERT_TRUE(cv::imwrite(at("square.png"), square()));
    ASSERT_TRUE(song(4.0, 1.0f).writeWav(at("loud.wav")));
    ASSERT_TRUE(song(4.0, std::pow(10.0f, -30.0f / 20.0f)).writeWav(at("quiet.wav")));
    // The README's example, with the picture left out ("Content Alpha" 0) so
    // that the frames are the swarm's light alone; the swarm without the
    // sound for comparison.
    struct Case
    {
        const char* name;
        std::vector<std::string> more;
    };
    const Case cases[] = {
        {"loud", {"--audio", "{dir}/loud.wav", "--set", "Beat pulse=0.7", "--set", "Audio amount=0.8"}},
        {"quiet", {"--audio", "{dir}/quiet.wav", "--set", "Beat pulse=0.7", "--set", "Audio amount=0.8"}},
        {"silent", {"--frames", "120", "--preroll", "3"}},
    };
    std::vector<ProgramRun> runs;
    for (const Case& c : cases)
    {
        std::vector<std::string> arguments = {"{dir}/square.png",
                                              "--quiet",
                                              "--fps",
                                              "30",
                                              "--set",
                                              "Content Alpha=0",
                                              "-o",
                                              "{dir}/" + std::string(c.name) + "_####.png"};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        runs.push_back(start(arguments, c.name));
    }
    std::vector<double> light;
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const ProgramRun& run = runs[i].wait();
        SKIP_WITHOUT_GL(run);
        ASSERT_EQ(run.exitCode, 0) << run.command << "\n" << run.err;
        // The mean light of the last three seconds, once the level is found.
        double sum = 0.0;
        for (int f = 30; f < 120; ++f)
        {
            char file[64];
            std::snprintf(file, sizeof file, "%s_%04d.png", cases[i].name, f);
            const cv::Mat frame = cv::imread(at(file));
            ASSERT_FALSE(frame.empty()) << file;
            sum += meanGrey(frame);
        }
        light.push_back(sum / 90.0);
    }
    std::printf("swarm light: loud %.2f, 30 dB quieter %.2f, without sound %.2f\n", light[0], light[1], light[2]);
    EXPECT_NEAR(light[1], light[0], 0.15 * light[0]) << "the recording level does not matter";
    EXPECT_GT(light[0], 0.6 * light[2]) << "the swarm is seen, not faint specks";
    EXPECT_GT(light[1], 0.6 * light[2]) << "the swarm is seen, not faint specks";
}
