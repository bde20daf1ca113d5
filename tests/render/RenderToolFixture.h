// What the end-to-end tests of skeinfly-render share: a scratch folder per
// test, the program started with "{dir}" standing for that folder, and the
// pictures and comparisons the cases use.
#pragma once

#include "ProgramRun.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// Skips (never passes) a test on a machine where the renderer finds no
// headless OpenGL context.
#define SKIP_WITHOUT_GL(run)                                                                                           \
    if ((run).exitCode == 6 && (run).err.find("no headless OpenGL context") != std::string::npos)                      \
    GTEST_SKIP() << (run).err

#define EXPECT_RUN_OK(run) EXPECT_EQ((run).exitCode, 0) << (run).command << "\n" << (run).err

class RenderToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps apart two suites running at once on one machine.
        folder = std::filesystem::temp_directory_path() /
                 ("skeinfly-render-test-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        if (!HasFailure())
            std::filesystem::remove_all(folder);
    }

    // "{dir}" in an argument stands for the test's scratch folder.
    ProgramRun start(const std::vector<std::string>& arguments, const std::string& tag = "run") const
    {
        std::vector<std::string> expanded;
        for (std::string argument : arguments)
        {
            if (const auto p = argument.find("{dir}"); p != std::string::npos)
                argument.replace(p, 5, folder.string());
            expanded.push_back(argument);
        }
        return ProgramRun(SKEINFLY_RENDER_PATH, expanded, folder.string(), tag);
    }
    ProgramRun render(const std::vector<std::string>& arguments) const
    {
        ProgramRun run = start(arguments);
        run.wait();
        return run;
    }
    std::string at(const std::string& name) const { return (folder / name).string(); }

    // A picture with a different colour in almost every texel, so that any
    // shift, flip or scaling shows.
    static cv::Mat testPicture(int width, int height, int seed)
    {
        cv::Mat picture(height, width, CV_8UC3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(x * 7 + seed), static_cast<uchar>(y * 11),
                                                        static_cast<uchar>((x * y + seed * 13) & 255));
        return picture;
    }

    static int differingPixels(const cv::Mat& a, const cv::Mat& b)
    {
        if (a.size() != b.size() || a.type() != b.type())
            return -1;
        cv::Mat difference;
        cv::absdiff(a, b, difference);
        cv::Mat grey;
        cv::transform(difference, grey, cv::Matx13f(1.0f, 1.0f, 1.0f));
        return cv::countNonZero(grey);
    }

    // A Motion-JPEG clip of frames drawn by draw(index, frame).
    template <typename Draw> static void writeClip(const std::string& path, int frames, Draw draw, double fps = 30.0)
    {
        cv::VideoWriter writer;
        cv::Mat frame;
        draw(0, frame);
        ASSERT_TRUE(writer.open(path, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, frame.size()));
        for (int i = 0; i < frames; ++i)
        {
            draw(i, frame);
            writer.write(frame);
        }
    }

    std::filesystem::path folder;
};
