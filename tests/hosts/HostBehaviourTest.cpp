// The habits of real FFGL hosts tried on the shipped module through
// plugMain on a real (debug) context. skeinfly-check's rows judge what any
// plug-in owes a host under each habit (no crash, no GL error, nothing left
// behind, values within range); here Skeinfly goes through those very rows,
// and through the same habits (the checker's tables of host times, broken
// inputs, broken values and resizes) it shows what only it promises: the
// swarm gathers on the outlines of a known picture as in a plain run.
#include "GLErrorLog.h"
#include "GLTest.h"
#include "HeadlessGLContext.h"
#include "HostFramebuffer.h"
#include "HostTimes.h"
#include "InProcessRow.h"
#include "InputHabits.h"
#include "InputTexture.h"
#include "LoadedModule.h"
#include "OutlineShare.h"
#include "ResizeRow.h"
#include "TestPicture.h"
#include "ValuesRow.h"

#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Frames a plain run needs for the swarm to settle on the outlines.
constexpr int settleFrames = 150;
// The share of changed pixels near the outlines that counts as gathered: a
// swarm spread at random over these pictures scores about a third.
constexpr double gathered = 0.55;

// The known picture at any size: a bright square from a quarter to three
// quarters of the picture on black.
TestPicture square(int width, int height)
{
    return TestPicture(width, height, TestPicture::black).box(width / 4, height / 4, 3 * width / 4, 3 * height / 4);
}

cv::Mat bgr(int width, int height, const unsigned char* rgba)
{
    cv::Mat picture(height, width, CV_8UC4, const_cast<unsigned char*>(rgba));
    cv::Mat converted;
    cv::cvtColor(picture, converted, cv::COLOR_RGBA2BGR);
    return converted;
}

// One host's stage on the current context: the framebuffer it draws an
// effect into and the input it hands over, with the GL errors the module
// raises while it is called.
class Stage
{
public:
    Stage(const LoadedModule& module, int width, int height) : module(module), width(width), height(height)
    {
        created = host.create(width, height);
        input.create(square(width, height));
        record = input.record();
        errorLogged = errors.install();
    }
    ~Stage()
    {
        errors.uninstall();
        input.release();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        host.release();
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    bool ready() const { return created && errorLogged; }

    FFInstanceID instantiate(const std::vector<std::pair<const char*, float>>& settings = {})
    {
        const FFInstanceID instance = errors.during(
            [&] { return module.instantiate(static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)); });
        for (const auto& [name, value] : settings)
            set(instance, name, value);
        return instance;
    }
    void release(FFInstanceID instance)
    {
        EXPECT_EQ(errors.during([&] { return module.deinstantiate(instance); }), FF_SUCCESS);
    }
    FFUInt32 set(FFInstanceID instance, const char* name, float value)
    {
        return module.setParameter(instance, index(name), value);
    }
    FFUInt32 index(const char* name)
    {
        if (indices.empty())
            for (const auto& p : module.parameters())
                indices[p.name] = p.index;
        const auto found = indices.find(name);
        EXPECT_NE(found, indices.end()) << "no parameter " << name;
        return found != indices.end() ? found->second : 0;
    }

    // Code 17 with the stage's input (or the given record), as a host sends
    // it: its framebuffer bound, the viewport at its size.
    FFUInt32 frame(FFInstanceID instance) { return frameWith(instance, record); }
    FFUInt32 frameWith(FFInstanceID instance, const FFGLTextureStruct& texture)
    {
        host.bind();
        return errors.during([&] { return module.processFrame(instance, texture, host.framebuffer()); });
    }
    void fly(FFInstanceID instance, int frames)
    {
        for (int f = 0; f < frames; ++f)
            ASSERT_EQ(frame(instance), FF_SUCCESS) << "frame " << f;
    }

    // Of the pixels the particles change, the share near the outlines of
    // the known picture at the stage's size. The frame without particles is
    // the same instance with "Num particles" 0: the swarm holds still.
    double share(FFInstanceID instance)
    {
        const float particles = module.getParameter(instance, index("Num particles"));
        set(instance, "Num particles", 0.0f);
        frame(instance);
        const cv::Mat bare = bgr(width, height, GLTest::readPixels(host.framebuffer(), width, height).data());
        set(instance, "Num particles", particles);
        frame(instance);
        const cv::Mat flown = bgr(width, height, GLTest::readPixels(host.framebuffer(), width, height).data());
        const TestPicture known = square(width, height);
        return shareOnOutlines(bgr(width, height, known.rgba().data()), bare, flown);
    }

    const std::vector<std::string>& raised() const { return errors.errors(); }

    const LoadedModule& module;
    const int width;
    const int height;
    HostFramebuffer host;
    InputTexture input;
    FFGLTextureStruct record{};

private:
    GLErrorLog errors;
    bool created = false;
    bool errorLogged = false;
    std::map<std::string, FFUInt32> indices;
};

class HostBehaviour : public GLTest
{
protected:
    ContextRequest contextRequest() const override { return {3, 3, true}; }

    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(module.load(SKEINFLY_MODULE_PATH)) << module.error();
    }
    void TearDown() override
    {
        if (module.loaded())
            module.deinitialise();
        module.unload();
        GLTest::TearDown();
    }

    // A stage of the given size with a plain run's settled swarm judged.
    void expectGathers(Stage& stage, FFInstanceID instance, const std::string& row)
    {
        const double share = stage.share(instance);
        EXPECT_GT(share, gathered) << row << ": the swarm did not gather on the outlines";
        EXPECT_TRUE(stage.raised().empty()) << row << ": " << stage.raised().front();
    }

    LoadedModule module;
};
} // namespace

// Every row's "no GL error" rests on the debug context reporting errors to
// the log; under Wine the callback crosses its OpenGL thunks too.
TEST_F(HostBehaviour, TheErrorLogHearsAnErrorRaisedInACall)
{
    GLErrorLog log;
    ASSERT_TRUE(log.install());
    log.during([] { glEnable(0xFFFF); });
    glEnable(0xFFFE); // outside a call under test: not kept
    log.uninstall();
    drainErrors();
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors().front().find("GL error"), std::string::npos);
}

// The checker's rows for host habits, on Skeinfly capturing every frame as
// a host's layer on a live input does.
class CheckerRow : public ::testing::TestWithParam<const char*>
{
};

TEST_P(CheckerRow, PassesOnSkeinfly)
{
    const RowResult result = InProcessRow::run(GetParam(), SKEINFLY_MODULE_PATH, {"Auto update=on"});
    EXPECT_EQ(result.verdict, RowResult::Verdict::pass) << InProcessRow::describe(result);
}

INSTANTIATE_TEST_SUITE_P(HostHabits, CheckerRow,
                         ::testing::Values("values", "instances", "inputs", "time", "threads", "resize"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(HostBehaviour, PlainRun)
{
    Stage stage(module, 128, 96);
    ASSERT_TRUE(stage.ready());
    const FFInstanceID instance = stage.instantiate();
    ASSERT_NE(instance, nullptr);
    stage.fly(instance, settleFrames);
    expectGathers(stage, instance, "a plain run");
    stage.release(instance);
}

// Threads and GL objects left behind are the instances row's to judge.
TEST_F(HostBehaviour, LoadedAndUnloadedTenTimesWithCapturingFrames)
{
    module.unload();
    for (int cycle = 0; cycle < 10; ++cycle)
    {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        ASSERT_TRUE(module.load(SKEINFLY_MODULE_PATH)) << module.error();
        {
            Stage stage(module, 64, 48);
            ASSERT_TRUE(stage.ready());
            const FFInstanceID instance = stage.instantiate({{"Auto update", 1.0f}});
            ASSERT_NE(instance, nullptr);
            stage.fly(instance, cycle == 9 ? settleFrames : 12);
            if (cycle == 9)
            {
                expectGathers(stage, instance, "the tenth load");
            }
            EXPECT_TRUE(stage.raised().empty());
            stage.release(instance);
        }
        EXPECT_EQ(module.deinitialise(), FF_SUCCESS);
        module.unload();
    }
}

TEST_F(HostBehaviour, InputOfAnotherSizeThanTheViewportEveryOtherFrame)
{
    Stage stage(module, 96, 72);
    ASSERT_TRUE(stage.ready());
    InputTexture small, large;
    small.create(square(64, 48));
    large.create(square(160, 120));
    // Captured every frame, so the sample pass meets both sizes in turn.
    const FFInstanceID instance = stage.instantiate({{"Auto update", 1.0f}});
    ASSERT_NE(instance, nullptr);
    for (int f = 0; f < settleFrames; ++f)
        ASSERT_EQ(stage.frameWith(instance, f % 2 == 0 ? small.record() : large.record()), FF_SUCCESS);
    stage.record = large.record();
    expectGathers(stage, instance, "inputs of 64x48 and 160x120 on a 96x72 viewport");
    stage.release(instance);
    small.release();
    large.release();
}

TEST_F(HostBehaviour, PaddedInputTextures)
{
    // The picture in the lower-left 80 x 60 texels of a 128 x 128 texture;
    // the padding is bright, and must neither show nor be traced.
    constexpr int width = 80, height = 60, hardware = 128;
    Stage stage(module, width, height);
    ASSERT_TRUE(stage.ready());
    TestPicture padded(hardware, hardware, TestPicture::white);
    const TestPicture picture = square(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto* texel = &picture.rgba()[static_cast<std::size_t>((y * width + x) * 4)];
            padded.set(x, y, {texel[0], texel[1], texel[2], texel[3]});
        }
    InputTexture texture;
    texture.create(padded);
    stage.record = {width, height, hardware, hardware, texture.record().Handle};
    const FFInstanceID instance = stage.instantiate();
    ASSERT_NE(instance, nullptr);
    stage.fly(instance, settleFrames);
    expectGathers(stage, instance, "a padded texture");
    stage.release(instance);
    texture.release();
}

TEST_F(HostBehaviour, ParametersSetAndReadWithNoContextCurrent)
{
    Stage stage(module, 96, 72);
    ASSERT_TRUE(stage.ready());
    const FFInstanceID instance = stage.instantiate();
    ASSERT_NE(instance, nullptr);
    const FFUInt32 speed = stage.index("Speed"), wobble = stage.index("Wobble"), blend = stage.index("Blend");
    for (int f = 0; f < settleFrames; ++f)
    {
        ASSERT_EQ(stage.frame(instance), FF_SUCCESS);
        // A host's UI thread, which has no GL context, between two frames.
        bool ok = true;
        std::thread ui(
            [&]
            {
                const float value = 0.2f + 0.001f * static_cast<float>(f % 10);
                ok = module.setParameter(instance, speed, value) == FF_SUCCESS &&
                     module.getParameter(instance, speed) == value &&
                     module.setParameter(instance, wobble, 0.1f) == FF_SUCCESS &&
                     module.setParameter(instance, blend, static_cast<float>(f % 2)) == FF_SUCCESS &&
                     module.getParameter(instance, blend) == static_cast<float>(f % 2);
            });
        ui.join();
        ASSERT_TRUE(ok) << "frame " << f;
    }
    expectGathers(stage, instance, "parameters from a thread without a context");
    stage.release(instance);
}

TEST_F(HostBehaviour, HostTimes)
{
    Stage stage(module, 64, 48);
    ASSERT_TRUE(stage.ready());
    for (const auto& time : hostTimes())
    {
        SCOPED_TRACE(time.name);
        const FFInstanceID instance = stage.instantiate();
        ASSERT_NE(instance, nullptr);
        for (int f = 0; f < settleFrames; ++f)
        {
            if (time.sent)
            {
                ASSERT_EQ(module.setTime(instance, time.at(f)), FF_SUCCESS);
            }
            ASSERT_EQ(stage.frame(instance), FF_SUCCESS);
        }
        expectGathers(stage, instance, time.name);
        stage.release(instance);
    }
}

namespace
{
// One layer a host renders on a thread of its own, with its own context:
// the share of its swarm near the outlines after the plain run's frames.
// One frame's share wavers with the swarm's random spread (a swarm that
// flies over the picture scores about a third, give or take 0.02), so the
// share is the mean of a few frames well apart.
struct Layer
{
    std::vector<std::pair<const char*, float>> settings;
    double share = 0.0;
    std::vector<std::string> raised;
    bool ready = false;
};

void renderLayer(const LoadedModule& module, Layer& layer, std::atomic<int>* startLine)
{
    HeadlessGLContext context;
    if (!context.create(3, 3, true))
        return;
    {
        Stage stage(module, 128, 96);
        if (stage.ready())
        {
            const FFInstanceID instance = stage.instantiate(layer.settings);
            if (instance != nullptr)
            {
                layer.ready = true;
                // Both layers start flying together.
                if (startLine != nullptr)
                {
                    startLine->fetch_sub(1);
                    while (startLine->load() > 0)
                        std::this_thread::yield();
                }
                for (int f = 0; f < settleFrames; ++f)
                    stage.frame(instance);
                constexpr int samples = 6;
                double sum = 0.0;
                for (int sample = 0; sample < samples; ++sample)
                {
                    for (int f = 0; f < 10; ++f)
                        stage.frame(instance);
                    sum += stage.share(instance);
                }
                layer.share = sum / samples;
                stage.release(instance);
            }
        }
        layer.raised = stage.raised();
    }
    context.destroy();
}
} // namespace

TEST_F(HostBehaviour, TwoInstancesOnTwoThreadsAtOnceFlyAsAlone)
{
    // Each moves its own way: alone, their swarms sit on the outlines to
    // clearly different degrees. Both capture every frame, as a host's
    // layer on a live input does: the capture lies between the frame's
    // reading of its parameters and its particle step.
    const std::vector<std::pair<const char*, float>> calm = {
        {"Auto update", 1.0f}, {"Flyover", 0.0f}, {"Wobble", 0.05f}};
    const std::vector<std::pair<const char*, float>> brisk = {
        {"Auto update", 1.0f}, {"Flyover", 1.0f}, {"Speed", 1.0f}, {"Wobble", 0.3f}};

    // The judge's OpenCV calls stay on the layers' threads: OpenCV's worker
    // pool (TBB) synchronises where ThreadSanitizer cannot see it.
    const int openCVThreads = cv::getNumThreads();
    cv::setNumThreads(0);

    Layer calmAlone{calm, 0.0, {}, false}, briskAlone{brisk, 0.0, {}, false};
    std::thread(renderLayer, std::cref(module), std::ref(calmAlone), nullptr).join();
    std::thread(renderLayer, std::cref(module), std::ref(briskAlone), nullptr).join();

    Layer calmTogether{calm, 0.0, {}, false}, briskTogether{brisk, 0.0, {}, false};
    // Without a prototype, both threads' instantiations race to make it.
    EXPECT_EQ(module.deinitialise(), FF_SUCCESS);
    std::atomic<int> startLine{2};
    std::thread first(renderLayer, std::cref(module), std::ref(calmTogether), &startLine);
    std::thread second(renderLayer, std::cref(module), std::ref(briskTogether), &startLine);
    first.join();
    second.join();

    for (const Layer* layer : {&calmAlone, &briskAlone, &calmTogether, &briskTogether})
    {
        ASSERT_TRUE(layer->ready);
        EXPECT_TRUE(layer->raised.empty()) << layer->raised.front();
    }
    ASSERT_GT(std::abs(calmAlone.share - briskAlone.share), 0.1)
        << "alone: " << calmAlone.share << " and " << briskAlone.share << "; the row cannot tell them apart";
    EXPECT_NEAR(calmTogether.share, calmAlone.share, 0.04) << "the calm layer";
    EXPECT_NEAR(briskTogether.share, briskAlone.share, 0.04) << "the brisk layer";
    EXPECT_GT(calmTogether.share, gathered);
    cv::setNumThreads(openCVThreads);
}

TEST_F(HostBehaviour, APoolOfTwoDozenOutlivesAGlobalDeinitialiseAndDiesInRandomOrder)
{
    Stage stage(module, 48, 36);
    ASSERT_TRUE(stage.ready());
    std::vector<FFInstanceID> pool;
    for (int i = 0; i < 24; ++i)
    {
        pool.push_back(stage.instantiate({{"Speed", 0.1f + 0.03f * static_cast<float>(i)}}));
        ASSERT_NE(pool.back(), nullptr) << "instance " << i;
        ASSERT_EQ(stage.frame(pool.back()), FF_SUCCESS);
    }
    EXPECT_EQ(module.deinitialise(), FF_SUCCESS);
    EXPECT_EQ(module.initialise(), FF_SUCCESS);
    // The pool lives on: parameters, frames.
    for (FFInstanceID instance : pool)
    {
        EXPECT_EQ(stage.set(instance, "Scale", 0.4f), FF_SUCCESS);
        EXPECT_EQ(module.getParameter(instance, stage.index("Scale")), 0.4f);
        ASSERT_EQ(stage.frame(instance), FF_SUCCESS);
    }
    EXPECT_EQ(module.deinitialise(), FF_SUCCESS);
    stage.fly(pool.front(), settleFrames);
    expectGathers(stage, pool.front(), "the pool's first instance");

    std::mt19937 order(19);
    std::shuffle(pool.begin(), pool.end(), order);
    for (FFInstanceID instance : pool)
        stage.release(instance);
    EXPECT_TRUE(stage.raised().empty());
}

// GL objects that grow with the resizes are the resize row's to judge.
TEST_F(HostBehaviour, AResizeEveryFrameFromOnePixelToUltraHD)
{
    Stage stage(module, 96, 72);
    ASSERT_TRUE(stage.ready());
    const FFInstanceID instance = stage.instantiate({{"Auto update", 1.0f}});
    ASSERT_NE(instance, nullptr);
    for (int round = 0; round < 3; ++round)
        for (const auto& [width, height] : ResizeRow::sizes())
        {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            HostFramebuffer target;
            ASSERT_TRUE(target.create(width, height));
            EXPECT_EQ(module.resize(instance, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)), FF_SUCCESS);
            target.bind();
            EXPECT_EQ(module.processFrame(instance, stage.record, target.framebuffer()), FF_SUCCESS);
            target.release();
        }

    // Back at the stage's size, the swarm flies on.
    EXPECT_EQ(module.resize(instance, 96, 72), FF_SUCCESS);
    stage.fly(instance, settleFrames);
    expectGathers(stage, instance, "after the resizes");
    stage.release(instance);
}

// Whether each broken input crashes or raises a GL error is the inputs
// row's to judge; the swarm flies on after them.
TEST_F(HostBehaviour, NullZeroSizeAndMissingInputs)
{
    Stage stage(module, 96, 72);
    ASSERT_TRUE(stage.ready());
    const FFInstanceID instance = stage.instantiate({{"Auto update", 1.0f}});
    ASSERT_NE(instance, nullptr);
    std::vector<InputHabit> habits = InputHabits::broken({stage.record});
    InputHabits::Record record;
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ(module.callPointer(FF_PROCESS_OPENGL, nullptr, instance), FF_FAIL);
        for (auto& habit : habits)
        {
            SCOPED_TRACE(habit.what);
            InputHabits::fill(habit, stage.host.framebuffer(), record);
            stage.host.bind();
            module.callPointer(FF_PROCESS_OPENGL, &record.frame, instance);
        }
        stage.fly(instance, 2);
    }
    EXPECT_EQ(stage.set(instance, "Auto update", 0.0f), FF_SUCCESS);
    EXPECT_EQ(stage.set(instance, "update", 1.0f), FF_SUCCESS);
    stage.fly(instance, 1);
    EXPECT_EQ(stage.set(instance, "update", 0.0f), FF_SUCCESS);
    stage.fly(instance, settleFrames);
    expectGathers(stage, instance, "after the bad inputs");
    stage.release(instance);
}

// What broken values read back as, and that frames with them draw, is the
// values row's to judge; the swarm flies on after them.
TEST_F(HostBehaviour, ParameterValuesOutOfRangeNaNAndInfinite)
{
    Stage stage(module, 64, 48);
    ASSERT_TRUE(stage.ready());
    const FFInstanceID instance = stage.instantiate({{"Auto update", 1.0f}});
    ASSERT_NE(instance, nullptr);
    const auto parameters = module.parameters();
    for (const auto& broken : ValuesRow::brokenValues())
    {
        SCOPED_TRACE(std::string("every parameter ") + broken.name);
        for (const auto& p : parameters)
            module.setParameter(instance, p.index, broken.value(p));
        stage.fly(instance, 2);
        // One parameter at a time beside the defaults.
        for (const auto& p : parameters)
        {
            for (const auto& q : parameters)
                module.setParameter(instance, q.index, q.defaultValue);
            module.setParameter(instance, p.index, broken.value(p));
            ASSERT_EQ(stage.frame(instance), FF_SUCCESS) << p.name;
        }
    }
    // Back to the values the instance started with. Its last capture may
    // have been made with every value broken (a sample scale of 0 traces
    // nothing), and at the defaults alone no new capture is due.
    for (const auto& p : parameters)
        module.setParameter(instance, p.index, p.defaultValue);
    module.setParameter(instance, stage.index("Auto update"), 1.0f);
    stage.fly(instance, settleFrames);
    expectGathers(stage, instance, "after broken values");
    stage.release(instance);
}

// A host that analyses the music, as Resolume does: the sample rate once,
// then before every frame the beat (code 38) and the 64 values of the
// spectrum, one call each (code 37), with every music option on. The
// outlines renew on each beat of a still picture; the swarm stays on them.
TEST_F(HostBehaviour, TheMusicEveryFrameWithEveryMusicOptionOn)
{
    Stage stage(module, 64, 48);
    ASSERT_TRUE(stage.ready());
    const FFInstanceID instance =
        stage.instantiate({{"Beat update", 1.0f}, {"Beat pulse", 0.5f}, {"Audio amount", 0.5f}, {"Audio gain", 0.6f}});
    ASSERT_NE(instance, nullptr);
    const FFUInt32 spectrum = stage.index("Audio spectrum");
    EXPECT_EQ(module.callUInt(FF_SET_SAMPLERATE, 44100, instance), FF_SUCCESS);
    std::mt19937 noise(27);
    std::uniform_real_distribution<float> wobble(0.5f, 1.5f);
    for (int f = 0; f < settleFrames; ++f)
    {
        // 128 beats a minute at 60 frames a second.
        const double bars = f * 128.0 / 60.0 / 4.0 / 60.0;
        SetBeatinfoStruct beat{128.0f, static_cast<float>(bars - std::floor(bars))};
        ASSERT_EQ(module.callPointer(FF_SET_BEATINFO, &beat, instance), FF_SUCCESS);
        for (FFUInt32 band = 0; band < 64; ++band)
        {
            // Loud low bands falling toward silence in the high ones.
            SetParameterElementValueStruct value{spectrum, band, wobble(noise) * 0.3f / (1.0f + band)};
            ASSERT_EQ(module.callPointer(FF_SET_PARAMETER_ELEMENT_VALUE, &value, instance), FF_SUCCESS);
        }
        ASSERT_EQ(stage.frame(instance), FF_SUCCESS) << "frame " << f;
    }
    expectGathers(stage, instance, "the music every frame");
    stage.release(instance);
}
