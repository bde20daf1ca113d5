// Skeinfly to music, end to end: skeinfly-render plays the module a sound
// the test makes, through the codes a VJ host sends, and the test measures
// what the swarm does from the frames alone, at a fixed frame rate. No
// clock is read: tempo is counted in frames.
#include "RenderToolFixture.h"
#include "TestSound.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double fps = 30.0;

class MusicRenderTest : public RenderToolTest
{
protected:
    // The frames a render wrote as name_0000.png, name_0001.png, ... in grey.
    std::vector<cv::Mat> frames(const std::string& name, int count) const
    {
        std::vector<cv::Mat> pictures;
        for (int i = 0; i < count; ++i)
        {
            char file[64];
            std::snprintf(file, sizeof file, "%s_%04d.png", name.c_str(), i);
            pictures.push_back(cv::imread(at(file), cv::IMREAD_GRAYSCALE));
            EXPECT_FALSE(pictures.back().empty()) << file;
        }
        return pictures;
    }
    // A render of Skeinfly over the picture shown alone: no picture under
    // the particles ("Content Alpha" 0), every frame as name_####.png.
    ProgramRun music(const std::string& input, const std::string& sound, const std::string& name,
                     std::vector<std::string> sets)
    {
        std::vector<std::string> arguments = {"{dir}/" + input,  "--audio", "{dir}/" + sound,
                                              "--fps",           "30",      "--set",
                                              "Content Alpha=0", "-o",      "{dir}/" + name + "_####.png"};
        for (const auto& set : sets)
            arguments.insert(arguments.end(), {"--set", set});
        return start(arguments, name);
    }
};

// A white disc on black, whose outline is a circle.
cv::Mat disc(cv::Point centre, int radius)
{
    cv::Mat picture(120, 160, CV_8UC3, cv::Scalar::all(0));
    cv::circle(picture, centre, radius, cv::Scalar::all(255), cv::FILLED);
    return picture;
}

// Frames where a series takes off: the step from the previous frame is at
// least rise, having been below it the frame before. The swarm's first
// third of a second, while it gathers, is left out.
std::vector<int> onsets(const std::vector<double>& series, double rise)
{
    std::vector<int> found;
    for (std::size_t f = 10; f < series.size(); ++f)
        if (series[f] - series[f - 1] >= rise && !(series[f - 1] - series[f - 2] >= rise))
            found.push_back(static_cast<int>(f));
    return found;
}

// Beats a minute from the frames where beats showed: each interval counts
// as whole beats of the typical one (a beat that did not show still
// counts), and the beat length is the least-squares slope of frame against
// beat number.
double tempoOf(const std::vector<int>& frames)
{
    std::vector<int> intervals;
    for (std::size_t i = 1; i < frames.size(); ++i)
        intervals.push_back(frames[i] - frames[i - 1]);
    std::nth_element(intervals.begin(), intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2),
                     intervals.end());
    const double typical = intervals[intervals.size() / 2];
    std::vector<double> beats = {0.0};
    for (std::size_t i = 1; i < frames.size(); ++i)
        beats.push_back(beats.back() + std::max(1.0, std::round((frames[i] - frames[i - 1]) / typical)));
    const auto n = static_cast<double>(frames.size());
    double meanBeat = 0.0;
    double meanFrame = 0.0;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        meanBeat += beats[i] / n;
        meanFrame += frames[i] / n;
    }
    double covariance = 0.0;
    double spread = 0.0;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        covariance += (beats[i] - meanBeat) * (frames[i] - meanFrame);
        spread += (beats[i] - meanBeat) * (beats[i] - meanBeat);
    }
    return 60.0 * fps / (covariance / spread);
}

TEST_F(MusicRenderTest, AClickTrackRenewsTheOutlinesOnEachBeatAndPulsesTheSwarmAtItsTempo)
{
    // A disc that hops to another place on every frame: whenever the
    // outlines are renewed, the swarm flies off to where the disc was then.
    // "Wobble" and "Strictness" at 1 make the flight short and sharp.
    {
        cv::VideoWriter hopping(at("hopping.mp4"), cv::CAP_FFMPEG, cv::VideoWriter::fourcc('m', 'p', '4', 'v'), fps,
                                cv::Size(160, 120));
        ASSERT_TRUE(hopping.isOpened());
        for (int f = 0; f < 240; ++f)
            hopping.write(disc({30 + (37 * f) % 100, 60}, 20));
    }
    ASSERT_TRUE(cv::imwrite(at("disc.png"), disc({80, 60}, 40)));
    // Eight seconds of clicks; the tempo is left to the renderer to find.
    ASSERT_TRUE(TestSound(44100, 8.0).clicks(120.0, 0.8f).writeWav(at("clicks120.wav")));
    ASSERT_TRUE(TestSound(44100, 8.0).clicks(100.0, 0.8f).writeWav(at("clicks100.wav")));
    const std::vector<std::string> sharp = {"Auto update=off", "Wobble=1", "Strictness=1"};
    auto with = [](std::vector<std::string> sets, const std::string& more)
    {
        sets.push_back(more);
        return sets;
    };
    ProgramRun renewed = music("hopping.mp4", "clicks120.wav", "renewed", with(sharp, "Beat update=Every beat"));
    ProgramRun unmoved = music("hopping.mp4", "clicks120.wav", "unmoved", with(sharp, "Beat update=Off"));
    ProgramRun pulsing = music("disc.png", "clicks100.wav", "pulsing", {"Beat pulse=1"});
    ProgramRun steady = music("disc.png", "clicks100.wav", "steady", {"Beat pulse=0"});

    // Renewal: where the swarm's light lies, across the picture.
    auto across = [&](const std::string& name)
    {
        std::vector<double> x;
        for (const cv::Mat& frame : frames(name, 240))
        {
            const cv::Moments m = cv::moments(frame);
            x.push_back(m.m00 > 0.0 ? m.m10 / m.m00 : 0.0);
        }
        return x;
    };
    // Pulse: how bright the swarm is.
    auto brightness = [&](const std::string& name)
    {
        std::vector<double> mean;
        for (const cv::Mat& frame : frames(name, 240))
            mean.push_back(cv::mean(frame)[0]);
        return mean;
    };
    for (ProgramRun* run : {&renewed, &unmoved, &pulsing, &steady})
    {
        run->wait();
        SKIP_WITHOUT_GL(*run);
        ASSERT_EQ(run->exitCode, 0) << run->command << "\n" << run->err;
    }
    EXPECT_NE(renewed.out.find("Tempo: 12"), std::string::npos) << renewed.out;

    // The swarm sets off in one direction or the other on every beat: a
    // step of 2.5 pixels or more in either.
    std::vector<double> x = across("renewed");
    std::vector<int> flights = onsets(x, 2.5);
    for (double& value : x)
        value = -value;
    const std::vector<int> back = onsets(x, 2.5);
    flights.insert(flights.end(), back.begin(), back.end());
    std::sort(flights.begin(), flights.end());
    ASSERT_GE(flights.size(), 14u) << "16 beats in 8 s; the first ones while the swarm gathers";
    const double renewalTempo = tempoOf(flights);
    EXPECT_NEAR(renewalTempo, 120.0, 0.02 * 120.0);
    for (std::size_t i = 1; i < flights.size(); ++i)
        EXPECT_NEAR(flights[i] - flights[i - 1], 15, 1) << "one flight a beat, at frame " << flights[i];

    std::vector<double> still = across("unmoved");
    std::vector<int> none = onsets(still, 2.5);
    for (double& value : still)
        value = -value;
    const std::vector<int> noneBack = onsets(still, 2.5);
    EXPECT_TRUE(none.empty() && noneBack.empty()) << "without Beat update the outlines stay";

    // The swarm flares as each beat begins: at least a quarter brighter than
    // the frame before.
    const std::vector<double> light = brightness("pulsing");
    std::vector<double> logLight;
    for (const double value : light)
        logLight.push_back(std::log(value + 1.0));
    const std::vector<int> flares = onsets(logLight, std::log(1.25));
    ASSERT_GE(flares.size(), 10u) << "13 beats in 8 s";
    const double pulseTempo = tempoOf(flares);
    EXPECT_NEAR(pulseTempo, 100.0, 0.02 * 100.0);
    for (std::size_t i = 1; i < flares.size(); ++i)
        EXPECT_NEAR(flares[i] - flares[i - 1], 18, 1) << "one flare a beat, at frame " << flares[i];

    std::vector<double> logSteady;
    for (const double value : brightness("steady"))
        logSteady.push_back(std::log(value + 1.0));
    EXPECT_TRUE(onsets(logSteady, std::log(1.25)).empty()) << "without Beat pulse the swarm does not flare";
    RecordProperty("renewalTempo", std::to_string(renewalTempo));
    RecordProperty("pulseTempo", std::to_string(pulseTempo));
    std::printf("measured from the frames: outlines renewed at %.2f bpm (120), swarm pulsing at %.2f bpm (100)\n",
                renewalTempo, pulseTempo);
}

TEST_F(MusicRenderTest, ASweepMovesTheLightAlongTheOutlinesAndASteadyToneHoldsIt)
{
    ASSERT_TRUE(cv::imwrite(at("disc.png"), disc({80, 60}, 40)));
    // 40 Hz to 16 kHz in six seconds, evenly through the bands; a held 1 kHz.
    ASSERT_TRUE(TestSound(44100, 6.0).sweep(40.0, 16000.0, 0.5f).writeWav(at("sweep.wav")));
    ASSERT_TRUE(TestSound(44100, 3.0).tone(1000.0, 0.5f).writeWav(at("tone.wav")));
    const std::vector<std::string> spectrum = {"Audio amount=1", "Audio smoothing=0"};
    ProgramRun sweeping = music("disc.png", "sweep.wav", "sweeping", spectrum);
    ProgramRun holding = music("disc.png", "tone.wav", "holding", spectrum);
    for (ProgramRun* run : {&sweeping, &holding})
    {
        run->wait();
        SKIP_WITHOUT_GL(*run);
        ASSERT_EQ(run->exitCode, 0) << run->command << "\n" << run->err;
    }
    // Where on the disc's outline the light is, as an angle about its
    // centre in degrees, unwrapped from frame to frame.
    auto lightAngles = [&](const std::string& name, int count)
    {
        std::vector<double> angles;
        for (const cv::Mat& frame : frames(name, count))
        {
            const cv::Moments m = cv::moments(frame);
            double angle = std::atan2(m.m01 / m.m00 - 60.0, m.m10 / m.m00 - 80.0) * 180.0 / std::acos(-1.0);
            if (!angles.empty())
                angle += 360.0 * std::round((angles.back() - angle) / 360.0);
            angles.push_back(angle);
        }
        return angles;
    };
    // Every half second the light has gone on the same way round, and over
    // the sweep it has gone most of the way round.
    const std::vector<double> sweep = lightAngles("sweeping", 180);
    const double way = sweep[165] > sweep[15] ? 1.0 : -1.0;
    for (int f = 30; f < 180; f += 15)
        EXPECT_GT(way * (sweep[static_cast<std::size_t>(f)] - sweep[static_cast<std::size_t>(f - 15)]), 3.0)
            << "frame " << f;
    EXPECT_GT(way * (sweep[179] - sweep[15]), 180.0);

    // Once the swarm has gathered on the outline (a second).
    const std::vector<double> tone = lightAngles("holding", 90);
    const auto [lowest, highest] = std::minmax_element(tone.begin() + 30, tone.end());
    // The swarm is seeded anew in every run and its light wavers by up to
    // about 27 degrees as the particles fly along the lit band; the sweep
    // takes it more than half way round.
    EXPECT_LT(*highest - *lowest, 45.0) << "a held tone holds the light in its place";
}
} // namespace
