// skeinfly-portable-probe MODULE [PICTURE.ppm] [FRAME.ppm]
//
// Loads an FFGL effect module through plugMain on a headless EGL context,
// draws it at its defaults over a picture (a built-in one of two shapes, or a
// P6 PPM file) for two seconds of frames, writes the last frame when asked,
// and succeeds when the frame brightened along the picture's outlines far more
// than away from them: the swarm was drawn where it belongs. It links the host
// library, OpenCV and the GL loader statically, so that it runs where nothing
// but glibc, the C++ runtime and a GL driver is installed.
#include "EffectInstance.h"
#include "HeadlessGLContext.h"
#include "HostedModule.h"
#include "OutlineChange.h"
#include "PpmPicture.h"

#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <string>

namespace
{
// A light disc and a light rectangle on a dark ground.
cv::Mat builtInPicture()
{
    cv::Mat picture(240, 320, CV_8UC3, cv::Scalar(40, 30, 30));
    cv::rectangle(picture, cv::Rect(30, 40, 110, 150), cv::Scalar(200, 210, 220), cv::FILLED);
    cv::circle(picture, cv::Point(230, 120), 60, cv::Scalar(90, 200, 240), cv::FILLED, cv::LINE_AA);
    return picture;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "skeinfly-portable-probe: %s\n", message.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4)
    {
        std::fprintf(stderr, "usage: skeinfly-portable-probe MODULE [PICTURE.ppm] [FRAME.ppm]\n");
        return 2;
    }
    std::string error;
    const cv::Mat picture = argc >= 3 && *argv[2] != '\0' ? PpmPicture::read(argv[2], error) : builtInPicture();
    if (picture.empty())
        return fail(error);

    HeadlessGLContext context;
    if (!context.create(3, 3))
        return fail("no GL context: " + context.error());
    std::printf("context: %s\n", context.description().c_str());

    HostedModule module;
    if (!module.open(argv[1], error))
        return fail(error);
    std::printf("module: %s (%s)\n", module.name().c_str(), module.identifier().c_str());

    cv::Mat frame;
    {
        EffectInstance effect(module, "skeinfly-portable-probe", "1");
        if (effect.start(picture.size(), picture.size(), false, error) != EffectInstance::Start::ok)
            return fail(error);
        effect.upload(picture);
        constexpr int fps = 30;
        for (int n = 0; n < 2 * fps; ++n)
        {
            double milliseconds = 0.0;
            if (!effect.renderFrame({}, static_cast<double>(n) / fps, milliseconds, error))
                return fail("frame " + std::to_string(n) + ": " + error);
        }
        frame = effect.readOutput();
        effect.stop();
    }
    module.close();

    if (argc == 4 && !PpmPicture::write(argv[3], frame))
        return fail(std::string(argv[3]) + ": cannot write");

    const OutlineChange change = OutlineChange::measure(picture, frame);
    std::printf("brightened: %.1f%% of %d pixels along the outlines, %.1f%% far from them\n",
                100.0 * change.alongOutlines, change.bandPixels, 100.0 * change.farFromOutlines);
    if (change.bandPixels == 0)
        return fail("the picture has no outlines");
    if (change.alongOutlines < 0.10 || change.alongOutlines < 5.0 * change.farFromOutlines)
        return fail("the frame shows no swarm along the outlines");
    std::printf("ok: the swarm is drawn along the outlines\n");
    return 0;
}
