// The OBS filter inside the real libobs (OBS 29, OpenGL under Xvfb), on
// sources of the tests' own making: the picture passes unchanged when the
// effect draws nothing, the swarm sits where the shapes are and on their
// outlines, OBS draws correctly after the filter, one effect step per frame,
// resizes, zero sizes, two instances, removal while drawing and shutdown
// with filters alive leave no GL object and no allocation behind, OBS's own
// graphics state comes back item by item, the properties are the module's
// parameter table read as skeinfly-live shows it (labels, groups, the
// colours the swarm draws) and scenes saved before still load, the swarm
// hears a source's sound (spectrum and tempo) and runs free without it, and
// a module that cannot run leaves the picture as it was and says why. Any
// line OBS logs at error level fails the test that was running.
#include "GLObjectCensus.h"
#include "HostedModule.h"
#include "Look.h"
#include "ObsSession.h"
#include "OutlineShare.h"
#include "ProgramRun.h"
#include "SourceSnapshot.h"
#include "TestPictureSource.h"
#include "TestSound.h"
#include "TestSoundSource.h"

#include "DemoPicture.h"
#include "DrawnColour.h"

#include <graphics/matrix4.h>
#include <graphics/vec2.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <obs.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace
{
constexpr int sceneWidth = 640;
constexpr int sceneHeight = 360;
constexpr const char* skeinflyFilter = "skeinfly_filter";
constexpr const char* anyModuleFilter = "ffgl_effect_filter";

ObsSession& session()
{
    static ObsSession one;
    return one;
}

std::string& startError()
{
    static std::string error;
    return error;
}

// Sources whose filters are still alive when obs_shutdown begins, which must
// end them cleanly.
std::vector<obs_source_t*>& survivors()
{
    static std::vector<obs_source_t*> sources;
    return sources;
}

class ObsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The plug-in of the build, or an installed one (scripts/check-install.sh).
        const char* plugin = std::getenv("SKEINFLY_OBS_PLUGIN_FILE");
        const char* data = std::getenv("SKEINFLY_OBS_PLUGIN_DATA");
        // 20 frames a second leave a loaded machine time to draw twice in one.
        if (session().start(sceneWidth, sceneHeight, 20, plugin != nullptr ? plugin : SKEINFLY_OBS_PLUGIN,
                            data != nullptr ? data : SKEINFLY_OBS_DATA, startError()))
        {
            TestPictureSource::registerTypes();
            TestSoundSource::registerType();
        }
    }

    void TearDown() override
    {
        if (!session().running())
            return;
        const std::size_t first = session().lineCount();
        // As OBS's window does on quitting: its references go, and
        // obs_shutdown follows at once, while the filters still run.
        for (obs_source_t* source : survivors())
            obs_source_release(source);
        const long allocations = session().stop();
        for (const auto& line : session().linesSince(first, LOG_ERROR))
            ADD_FAILURE() << "OBS logged an error at shutdown: " << line.text;
        EXPECT_EQ(allocations, 0) << "libobs allocations left after obs_shutdown";
    }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new ObsEnvironment);

// A reference to an OBS source, released when it goes.
struct SourceRef
{
    obs_source_t* source = nullptr;
    SourceRef() = default;
    explicit SourceRef(obs_source_t* s) : source(s) {}
    ~SourceRef()
    {
        if (source != nullptr)
            obs_source_release(source);
    }
    SourceRef(const SourceRef&) = delete;
    SourceRef& operator=(const SourceRef&) = delete;
    obs_source_t* get() const { return source; }
    obs_source_t* release()
    {
        obs_source_t* s = source;
        source = nullptr;
        return s;
    }
};

struct Setting
{
    std::string key;
    enum Kind
    {
        number,
        text,
        flag
    } kind;
    double value = 0.0;
    std::string words;
};

Setting number(const std::string& key, double value)
{
    return {key, Setting::number, value, {}};
}

Setting text(const std::string& key, const std::string& value)
{
    return {key, Setting::text, 0.0, value};
}

obs_data_t* settingsOf(const std::vector<Setting>& settings)
{
    obs_data_t* data = obs_data_create();
    for (const auto& s : settings)
    {
        if (s.kind == Setting::number)
            obs_data_set_double(data, s.key.c_str(), s.value);
        else if (s.kind == Setting::text)
            obs_data_set_string(data, s.key.c_str(), s.words.c_str());
        else
            obs_data_set_bool(data, s.key.c_str(), s.value != 0.0);
    }
    return data;
}

// OBS applies settings on its video thread at the next frame: two frames on,
// they have arrived.
void settle()
{
    ObsSession::waitForNextFrame();
    ObsSession::waitForNextFrame();
}

void update(obs_source_t* filter, const std::vector<Setting>& settings)
{
    obs_data_t* data = settingsOf(settings);
    obs_source_update(filter, data);
    obs_data_release(data);
    settle();
}

// A filter of kind on source, with settings; the source holds it, and so
// does the answer.
obs_source_t* addFilter(obs_source_t* source, const char* kind, const std::vector<Setting>& settings,
                        const std::string& name = "effect")
{
    obs_data_t* data = settingsOf(settings);
    obs_source_t* filter = obs_source_create_private(kind, name.c_str(), data);
    obs_data_release(data);
    obs_source_filter_add(source, filter);
    settle();
    return filter;
}

// BGRA pictures with straight alpha, top row first.
cv::Mat greyRamp()
{
    cv::Mat picture(sceneHeight, sceneWidth, CV_8UC4);
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x)
        {
            const auto level = static_cast<uchar>(x * 255 / (picture.cols - 1));
            picture.at<cv::Vec4b>(y, x) = {level, level, level, 255};
        }
    return picture;
}

cv::Mat halfTransparentPatch()
{
    cv::Mat picture = greyRamp();
    picture(cv::Rect(100, 80, 200, 120)).setTo(cv::Scalar(50, 100, 200, 128));
    picture(cv::Rect(400, 200, 120, 100)).setTo(cv::Scalar(0, 0, 0, 0));
    return picture;
}

cv::Mat withAlpha(const cv::Mat& bgr)
{
    cv::Mat bgra;
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    return bgra;
}

// One white square in the top-left corner, on black.
cv::Mat cornerSquare()
{
    cv::Mat picture(sceneHeight, sceneWidth, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    picture(cv::Rect(30, 30, 90, 90)).setTo(cv::Scalar(255, 255, 255, 255));
    return picture;
}

int largestDifference(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    double high = 0.0;
    cv::minMaxLoc(difference.reshape(1), nullptr, &high);
    return static_cast<int>(high);
}

cv::Mat bgrOf(const cv::Mat& bgra)
{
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// Where the output differs from the picture by more than a little.
cv::Mat changedPixels(const cv::Mat& picture, const cv::Mat& output)
{
    cv::Mat difference, grey, changed;
    cv::absdiff(bgrOf(picture), bgrOf(output), difference);
    cv::cvtColor(difference, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, changed, 24, 255, cv::THRESH_BINARY);
    return changed;
}

// A frame for each of count OBS frames: the effect steps count times.
cv::Mat runFrames(obs_source_t* source, int count, int width = sceneWidth, int height = sceneHeight)
{
    cv::Mat last;
    for (int k = 0; k < count; ++k)
    {
        ObsSession::waitForNextFrame();
        last = SourceSnapshot::take(source, width, height);
    }
    return last;
}

std::vector<std::string> propertyTexts(obs_source_t* filter)
{
    std::vector<std::string> texts;
    obs_properties_t* properties = obs_source_properties(filter);
    for (obs_property_t* p = obs_properties_first(properties); p != nullptr; obs_property_next(&p))
        if (obs_property_get_type(p) == OBS_PROPERTY_TEXT && obs_property_text_type(p) == OBS_TEXT_INFO)
            texts.emplace_back(obs_property_description(p));
    obs_properties_destroy(properties);
    return texts;
}

bool anyContains(const std::vector<std::string>& texts, const std::string& part)
{
    for (const auto& t : texts)
        if (t.find(part) != std::string::npos)
            return true;
    return false;
}

std::string joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const auto& t : texts)
        all += "[" + t + "] ";
    return all;
}

class ObsFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!session().running())
            GTEST_SKIP() << "libobs did not start: " << startError();
        firstLine = session().lineCount();
        std::string name =
            std::string("skeinfly-obs-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        folder = (fs::temp_directory_path() / name).string();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    void TearDown() override
    {
        if (!session().running())
            return;
        for (const auto& line : session().linesSince(firstLine, LOG_ERROR))
            ADD_FAILURE() << "OBS logged an error: " << line.text;
        fs::remove_all(folder);
    }

    // Our filter's warnings since the test began.
    std::vector<std::string> warnings() const
    {
        std::vector<std::string> ours;
        for (const auto& line : session().linesSince(firstLine, LOG_WARNING))
            if (line.text.find("[skeinfly-obs]") != std::string::npos)
                ours.push_back(line.text);
        return ours;
    }

    std::string at(const std::string& name) const { return (fs::path(folder) / name).string(); }

    std::size_t firstLine = 0;
    std::string folder;
};

// The effect draws nothing (no particles, the picture at full strength): the
// picture comes out as OBS draws it without the filter, within one level,
// premultiplied as OBS composes. An sRGB texture handed to the effect would
// turn grey 128 into 55; straight alpha would brighten the half-transparent
// patch; a source that encodes its colours as OBS's pictures do would come
// out darker if the filter took them in a plain texture of OBS's making.
struct PassCase
{
    const char* name;
    cv::Mat (*picture)();
    bool srgbAware;
};

void PrintTo(const PassCase& row, std::ostream* out)
{
    *out << row.name;
}

class PassThroughTest : public ObsFilterTest, public ::testing::WithParamInterface<PassCase>
{
};

TEST_P(PassThroughTest, PictureComesOutUnchangedWhenTheEffectDrawsNothing)
{
    const cv::Mat picture = GetParam().picture();
    const SourceRef plain(TestPictureSource::create("plain", picture, GetParam().srgbAware));
    const SourceRef filtered(TestPictureSource::create("filtered", picture, GetParam().srgbAware));
    const SourceRef filter(
        addFilter(filtered.get(), skeinflyFilter, {number("Num particles", 0.0), number("Content Alpha", 1.0)}));
    const cv::Mat expected = SourceSnapshot::take(plain.get(), sceneWidth, sceneHeight);
    const cv::Mat output = runFrames(filtered.get(), 3);
    EXPECT_LE(largestDifference(expected, output), 1);

    if (GetParam().srgbAware)
        return;
    // Premultiplied out: the patch's colour scaled by its alpha of 128.
    const cv::Vec4b patch = output.at<cv::Vec4b>(140, 200);
    const cv::Vec4b source = picture.at<cv::Vec4b>(140, 200);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(patch[c], source[c] * source[3] / 255.0, 1.0) << "channel " << c;
    EXPECT_NEAR(patch[3], source[3], 1.0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PassThroughTest,
                         ::testing::Values(PassCase{"GreyRamp", greyRamp, false},
                                           PassCase{"HalfTransparentPatch", halfTransparentPatch, false},
                                           PassCase{"SrgbAwareSourceLikeOBSPictures", greyRamp, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The swarm flies where the shape is: a square in the top-left corner of the
// source gets its particles in the top-left corner of OBS's output.
TEST_F(ObsFilterTest, SwarmGathersOnAShapeInTheTopLeftCorner)
{
    const cv::Mat picture = cornerSquare();
    const SourceRef source(TestPictureSource::create("corner", picture));
    const SourceRef filter(
        addFilter(source.get(), skeinflyFilter, {number("Num particles", 0.5), text("Blend", "Add")}));
    const cv::Mat output = runFrames(source.get(), 60);
    const cv::Mat changed = changedPixels(picture, output);
    const int all = cv::countNonZero(changed);
    ASSERT_GT(all, 200) << "no swarm drawn";
    const int topLeft = cv::countNonZero(changed(cv::Rect(0, 0, sceneWidth / 2, sceneHeight / 2)));
    EXPECT_GT(topLeft, all * 8 / 10) << "of the changed pixels in the top-left quarter";
}

// Which way up the effect sees the picture and hands back its output: a
// pass-through module that marks GL's origin (the bottom-left corner) keeps
// the top-left square where it was and shows its mark bottom left.
TEST_F(ObsFilterTest, EffectSeesThePictureUprightAndItsOutputComesBackUpright)
{
    const cv::Mat picture = cornerSquare();
    const SourceRef source(TestPictureSource::create("upright", picture));
    const SourceRef filter(addFilter(source.get(), anyModuleFilter, {text("ffgl_module", PASSTHROUGH_MARKS_ORIGIN)}));
    const cv::Mat output = runFrames(source.get(), 2);
    const cv::Rect mark(0, sceneHeight - 8, 8, 8);
    cv::Mat expected = picture.clone();
    expected(mark).setTo(cv::Scalar(255, 0, 255, 255));
    EXPECT_LE(largestDifference(expected, output), 1);
    EXPECT_EQ(output.at<cv::Vec4b>(sceneHeight - 4, 4), cv::Vec4b(255, 0, 255, 255)) << "GL's origin is bottom left";
}

// The swarm gathers on the outlines of the demo picture, as in the other
// hosts: most of what the particles change lies near an outline.
TEST_F(ObsFilterTest, SwarmGathersOnTheOutlines)
{
    const cv::Mat demo = DemoPicture::make(sceneWidth, sceneHeight);
    const SourceRef source(TestPictureSource::create("demo", withAlpha(demo)));
    const SourceRef filter(
        addFilter(source.get(), skeinflyFilter, {number("Num particles", 0.5), text("Blend", "Add")}));
    const cv::Mat flown = runFrames(source.get(), 90);
    update(filter.get(), {number("Num particles", 0.0)});
    const cv::Mat bare = runFrames(source.get(), 3);
    const double share = shareOnOutlines(demo, bgrOf(bare), bgrOf(flown));
    EXPECT_GT(share, 0.45) << "of the changed pixels on the outlines";
}

// OBS remembers the GL state it set (program, textures, samplers, culling,
// blending); the filter hands it back as OBS left it. A picture drawn after
// the filter in the same scene comes out right, with no GL error logged.
TEST_F(ObsFilterTest, ASourceDrawnAfterTheFilterInTheSameSceneIsCorrect)
{
    const cv::Mat left = withAlpha(DemoPicture::make(sceneWidth / 2, sceneHeight));
    const cv::Mat right = halfTransparentPatch()(cv::Rect(0, 0, sceneWidth / 2, sceneHeight)).clone();
    const SourceRef filtered(TestPictureSource::create("filtered", left));
    const SourceRef after(TestPictureSource::create("after", right));
    const SourceRef filter(addFilter(filtered.get(), skeinflyFilter, {}));
    obs_scene_t* scene = obs_scene_create_private("scene");
    obs_scene_add(scene, filtered.get());
    obs_sceneitem_t* second = obs_scene_add(scene, after.get());
    vec2 position;
    vec2_set(&position, static_cast<float>(sceneWidth / 2), 0.0f);
    obs_sceneitem_set_pos(second, &position);
    settle();

    const cv::Mat alone = SourceSnapshot::take(after.get(), sceneWidth / 2, sceneHeight);
    const cv::Mat composed = runFrames(obs_scene_get_source(scene), 10);
    EXPECT_LE(largestDifference(composed(cv::Rect(sceneWidth / 2, 0, sceneWidth / 2, sceneHeight)), alone), 1);
    EXPECT_GT(cv::countNonZero(changedPixels(left, composed(cv::Rect(0, 0, sceneWidth / 2, sceneHeight)))), 100)
        << "the filter drew its swarm";
    obs_scene_release(scene);
}

// One effect step per OBS frame, however often OBS draws the filter in it:
// two draws in one frame show the same picture, the next frame moves on.
TEST_F(ObsFilterTest, OneStepPerFrameWhenDrawnTwice)
{
    // A small source: both draws must fit between two of OBS's frames, also
    // in a sanitizer build.
    constexpr int width = 160;
    constexpr int height = 90;
    const SourceRef source(TestPictureSource::create("twice", withAlpha(DemoPicture::make(width, height))));
    const SourceRef filter(addFilter(source.get(), skeinflyFilter, {number("Num particles", 0.5)}));
    runFrames(source.get(), 10, width, height);
    // Both draws in one frame, read back afterwards. OBS's graphics thread
    // moves the frame time only at the end of a frame, after its last use of
    // the graphics, and takes them again first thing in the next frame.
    // While this thread holds them, the frame time therefore moves at most
    // once: if it moved during the two draws, two more are certainly in one
    // frame. (Waiting for it to move while holding them would wait forever
    // whenever the graphics thread is already waiting for them.)
    SourceSnapshot firstDraw(width, height), secondDraw(width, height);
    obs_enter_graphics();
    uint64_t frame = obs_get_video_frame_time();
    firstDraw.draw(source.get());
    secondDraw.draw(source.get());
    if (obs_get_video_frame_time() != frame)
    {
        frame = obs_get_video_frame_time();
        firstDraw.draw(source.get());
        secondDraw.draw(source.get());
    }
    const uint64_t afterwards = obs_get_video_frame_time();
    obs_leave_graphics();
    ASSERT_EQ(afterwards, frame) << "OBS started a frame while its graphics were held";
    const cv::Mat first = firstDraw.read();
    EXPECT_EQ(largestDifference(first, secondDraw.read()), 0) << "a second draw in the frame stepped the effect again";
    const cv::Mat next = runFrames(source.get(), 1, width, height);
    EXPECT_GT(largestDifference(first, next), 24) << "the next frame did not step the effect";
}

// Sizes change, drop to zero and come back; two filters on two sources are
// two instances; a filter removed while another thread draws its source
// goes cleanly. Afterwards no GL object of ours is left in OBS's context.
TEST_F(ObsFilterTest, ResizeZeroSizeTwoInstancesAndRemovalLeaveNoGLObject)
{
    constexpr GLuint censusBound = 4096;
    {
        // OBS's own objects for drawing a filtered source, made once.
        const SourceRef warm(TestPictureSource::create("warm", greyRamp()));
        const SourceRef copy(addFilter(warm.get(), skeinflyFilter, {}));
        runFrames(warm.get(), 2);
        obs_source_filter_remove(warm.get(), copy.get());
    }
    obs_wait_for_destroy_queue();
    obs_enter_graphics();
    const std::map<std::string, int> before = GLObjectCensus::byKind(censusBound);
    obs_leave_graphics();

    {
        const cv::Mat demo = withAlpha(DemoPicture::make(sceneWidth, sceneHeight));
        const SourceRef first(TestPictureSource::create("first", demo));
        const SourceRef second(TestPictureSource::create("second", greyRamp()));
        SourceRef swarm(addFilter(first.get(), skeinflyFilter, {number("Num particles", 0.5)}));
        const SourceRef still(
            addFilter(second.get(), skeinflyFilter, {number("Num particles", 0.0), number("Content Alpha", 1.0)}));
        // Two instances, each with its own values.
        EXPECT_GT(cv::countNonZero(changedPixels(demo, runFrames(first.get(), 20))), 100);
        EXPECT_LE(largestDifference(SourceSnapshot::take(second.get(), sceneWidth, sceneHeight), greyRamp()), 1);

        // A new size resizes the instance; zero skips the filter; a size
        // again resumes it.
        const cv::Mat smaller = withAlpha(DemoPicture::make(320, 200));
        TestPictureSource::show(first.get(), smaller);
        EXPECT_GT(cv::countNonZero(changedPixels(smaller, runFrames(first.get(), 20, 320, 200))), 50);
        TestPictureSource::show(first.get(), cv::Mat());
        const cv::Mat nothing = runFrames(first.get(), 3, 64, 64);
        EXPECT_EQ(cv::countNonZero(nothing.reshape(1)), 0);
        TestPictureSource::show(first.get(), demo);
        EXPECT_GT(cv::countNonZero(changedPixels(demo, runFrames(first.get(), 20))), 100);

        // Removed while another thread keeps drawing the source.
        std::atomic<bool> drawing{true};
        std::thread drawer(
            [&]
            {
                while (drawing)
                    SourceSnapshot::take(first.get(), sceneWidth, sceneHeight);
            });
        runFrames(second.get(), 5);
        obs_source_filter_remove(first.get(), swarm.get());
        obs_source_release(swarm.release());
        runFrames(second.get(), 5);
        drawing = false;
        drawer.join();
        EXPECT_LE(largestDifference(SourceSnapshot::take(first.get(), sceneWidth, sceneHeight), demo), 1)
            << "the source without its filter";
        obs_source_filter_remove(second.get(), still.get());
    }
    obs_wait_for_destroy_queue();
    obs_enter_graphics();
    const std::map<std::string, int> after = GLObjectCensus::byKind(censusBound);
    obs_leave_graphics();
    EXPECT_EQ(after, before);
}

// Filters that are still on their sources, drawing, when OBS shuts down: the
// global environment's tear-down drops the sources and shuts OBS down at
// once, and checks that nothing is logged as an error and libobs's
// allocations come back to zero.
TEST_F(ObsFilterTest, FiltersLeftAliveForShutdown)
{
    for (const char* kind : {skeinflyFilter, anyModuleFilter})
    {
        obs_source_t* source = TestPictureSource::create(kind, greyRamp());
        const SourceRef filter(addFilter(source, kind, {text("ffgl_module", PASSTHROUGH_PATH)}));
        runFrames(source, 3);
        survivors().push_back(source);
    }
}

// The properties are the module's parameter table as skeinfly-render --list
// --json gives it: each parameter with its type, range and default.
TEST_F(ObsFilterTest, PropertiesListEveryParameterWithTypeRangeAndDefault)
{
    const ProgramRun listing = ProgramRun(SKEINFLY_RENDER_PATH, {"--list", "--json"}, folder, "list").wait();
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    const nlohmann::json table = nlohmann::json::parse(listing.out)["parameters"];
    ASSERT_GT(table.size(), 10u);

    const SourceRef source(TestPictureSource::create("listed", greyRamp()));
    const SourceRef filter(addFilter(source.get(), skeinflyFilter, {}));
    obs_properties_t* properties = obs_source_properties(filter.get());
    obs_data_t* defaults = obs_get_source_defaults(skeinflyFilter);
    std::string colourHue;
    for (const auto& parameter : table)
    {
        const std::string name = parameter["name"];
        const std::string type = parameter["type"];
        const double low = parameter["minimum"], high = parameter["maximum"], initial = parameter["default"];
        SCOPED_TRACE(name + " (" + type + ")");
        // A buffer is for a host's analysis of sound: no control.
        if (type == "buffer")
        {
            EXPECT_EQ(obs_properties_get(properties, name.c_str()), nullptr);
            continue;
        }
        if (type == "hue" || type == "saturation" || type == "brightness" || type == "alpha")
        {
            if (type == "hue")
                colourHue = name;
            obs_property_t* picker = obs_properties_get(properties, ("swatch:" + colourHue).c_str());
            ASSERT_NE(picker, nullptr) << "one colour picker per group";
            EXPECT_EQ(obs_property_get_type(picker), OBS_PROPERTY_COLOR_ALPHA);
            std::ostringstream range;
            range << ": " << type << " " << low << " to " << high << " (default " << initial << ")";
            EXPECT_NE(std::string(obs_property_long_description(picker)).find(range.str()), std::string::npos)
                << obs_property_long_description(picker);
            EXPECT_FLOAT_EQ(obs_data_get_default_double(defaults, name.c_str()), initial);
            continue;
        }
        obs_property_t* control = obs_properties_get(properties, name.c_str());
        ASSERT_NE(control, nullptr);
        if (type == "standard")
        {
            EXPECT_EQ(obs_property_get_type(control), OBS_PROPERTY_FLOAT);
            EXPECT_DOUBLE_EQ(obs_property_float_min(control), low);
            EXPECT_DOUBLE_EQ(obs_property_float_max(control), high);
            EXPECT_FLOAT_EQ(obs_data_get_default_double(defaults, name.c_str()), initial);
        }
        else if (type == "boolean")
        {
            EXPECT_EQ(obs_property_get_type(control), OBS_PROPERTY_BOOL);
            EXPECT_EQ(obs_data_get_default_bool(defaults, name.c_str()), initial > 0.5);
        }
        else if (type == "event")
            EXPECT_EQ(obs_property_get_type(control), OBS_PROPERTY_BUTTON);
        else if (type == "option")
        {
            EXPECT_EQ(obs_property_get_type(control), OBS_PROPERTY_LIST);
            const auto& elements = parameter["elements"];
            ASSERT_EQ(obs_property_list_item_count(control), elements.size());
            std::string initialName;
            for (std::size_t k = 0; k < elements.size(); ++k)
            {
                EXPECT_EQ(obs_property_list_item_string(control, k), elements[k]["name"].get<std::string>());
                if (elements[k]["value"].get<double>() == initial)
                    initialName = elements[k]["name"];
            }
            EXPECT_EQ(obs_data_get_default_string(defaults, name.c_str()), initialName);
        }
        else
            ADD_FAILURE() << "a parameter type the filter does not show";
    }
    obs_data_release(defaults);
    obs_properties_destroy(properties);
}

// A value reaches the effect; a value out of range or an element that does
// not exist is refused by the one rule for user-given values, with the
// reason in the properties and in one log line, and the value before stays.
TEST_F(ObsFilterTest, ValuesReachTheEffectAndBadOnesAreRefusedWithTheReason)
{
    const cv::Mat picture = greyRamp();
    const SourceRef source(TestPictureSource::create("values", picture));
    const SourceRef filter(addFilter(source.get(), skeinflyFilter, {number("Num particles", 0.0)}));
    // Content Alpha at its default dims the picture; at 1 it passes.
    EXPECT_GT(largestDifference(runFrames(source.get(), 2), picture), 100);
    update(filter.get(), {number("Content Alpha", 1.0)});
    EXPECT_LE(largestDifference(runFrames(source.get(), 2), picture), 1);

    update(filter.get(), {number("Content Alpha", 7.0), text("Blend", "Addd")});
    EXPECT_LE(largestDifference(runFrames(source.get(), 2), picture), 1) << "the refused value changed the picture";
    const auto texts = propertyTexts(filter.get());
    EXPECT_TRUE(anyContains(texts, "\"Content Alpha\" = 7 is out of its range 0 to 1")) << joined(texts);
    EXPECT_TRUE(anyContains(texts, "\"Blend\" has no element \"Addd\"; did you mean \"Add\"?")) << joined(texts);
    runFrames(source.get(), 3);
    EXPECT_EQ(warnings().size(), 1u) << "one log line for the refusal";
}

// A look file (as skeinfly-live saves and --preset loads) sets the values;
// one that does not fit the module is refused with the reason and changes
// nothing; the save button writes the current values.
TEST_F(ObsFilterTest, LooksLoadAndSaveAndABadOneIsRefused)
{
    HostedModule module;
    std::string error;
    ASSERT_TRUE(module.open(SKEINFLY_MODULE_PATH, error)) << error;
    std::vector<float> values;
    for (const auto& p : module.parameters())
        values.push_back(p.name == "Num particles" ? 0.0f : p.name == "Content Alpha" ? 1.0f : p.defaultValue);
    ASSERT_TRUE(Look::save(at("clear.json"), module.identifier(), module.name(), module.parameters(), values, error))
        << error;
    std::ofstream(at("bad.json")) << "{\"skeinfly-look\": 1, \"module\": {\"identifier\": \"QSfw\"}, "
                                     "\"parameters\": [{\"name\": \"Num particles\", \"value\": 7}]}";

    const cv::Mat picture = greyRamp();
    const SourceRef source(TestPictureSource::create("looks", picture));
    const SourceRef filter(addFilter(source.get(), skeinflyFilter, {text("look", at("clear.json"))}));
    EXPECT_LE(largestDifference(runFrames(source.get(), 2), picture), 1) << "the look's values did not arrive";
    obs_data_t* settings = obs_source_get_settings(filter.get());
    EXPECT_DOUBLE_EQ(obs_data_get_double(settings, "Content Alpha"), 1.0) << "the controls show the look";
    obs_data_release(settings);

    update(filter.get(), {text("look", at("bad.json"))});
    EXPECT_LE(largestDifference(runFrames(source.get(), 2), picture), 1) << "the bad look changed the values";
    const auto texts = propertyTexts(filter.get());
    EXPECT_TRUE(anyContains(texts, "Look refused: " + at("bad.json") + ": \"Num particles\" = 7 is out of its range"))
        << joined(texts);
    EXPECT_EQ(warnings().size(), 1u);

    update(filter.get(), {text("look_save", at("saved.json"))});
    obs_properties_t* properties = obs_source_properties(filter.get());
    obs_property_button_clicked(obs_properties_get(properties, "save_look"), filter.get());
    obs_properties_destroy(properties);
    std::vector<std::pair<FFUInt32, float>> saved;
    ASSERT_TRUE(Look::load(at("saved.json"), module.identifier(), module.parameters(), saved, error)) << error;
    for (const auto& [index, value] : saved)
        EXPECT_FLOAT_EQ(value, values[index]) << module.parameters()[index].name;
}

// A module that cannot run leaves the picture unchanged, says why in the
// filter's properties, logs it once, and OBS goes on.
struct BadModuleCase
{
    const char* name;
    const char* path;
    const char* reason;
};

void PrintTo(const BadModuleCase& row, std::ostream* out)
{
    *out << row.name;
}

class BadModuleTest : public ObsFilterTest, public ::testing::WithParamInterface<BadModuleCase>
{
};

TEST_P(BadModuleTest, PicturePassesThroughAndTheFilterSaysWhy)
{
    const cv::Mat picture = halfTransparentPatch();
    const SourceRef source(TestPictureSource::create("bad", picture));
    const SourceRef plain(TestPictureSource::create("plain", picture));
    const SourceRef filter(addFilter(source.get(), anyModuleFilter, {text("ffgl_module", GetParam().path)}));
    const cv::Mat output = runFrames(source.get(), 5);
    EXPECT_LE(largestDifference(output, SourceSnapshot::take(plain.get(), sceneWidth, sceneHeight)), 1);
    const auto texts = propertyTexts(filter.get());
    EXPECT_TRUE(anyContains(texts, GetParam().reason)) << joined(texts);
    EXPECT_TRUE(anyContains(texts, "the picture passes through unchanged")) << joined(texts);
    const auto logged = warnings();
    ASSERT_EQ(logged.size(), 1u) << "one log line, not one per frame";
    EXPECT_NE(logged[0].find(GetParam().reason), std::string::npos) << logged[0];
}

INSTANTIATE_TEST_SUITE_P(
    Modules, BadModuleTest,
    ::testing::Values(BadModuleCase{"Missing", "/nonexistent/Effect.so", "/nonexistent/Effect.so"},
                      BadModuleCase{"NoPlugMain", PASSTHROUGH_NO_ENTRY_PATH, "plugMain"},
                      BadModuleCase{"OlderApi", PASSTHROUGH_API15_PATH, "is an FFGL 1.5 module"},
                      BadModuleCase{"RefusesInstance", PASSTHROUGH_REFUSES_PATH, "refused to instantiate"},
                      BadModuleCase{"FailsFrames", PASSTHROUGH_FAILS_FRAMES_PATH, "failed a frame"}),
    [](const auto& info) { return std::string(info.param.name); });

// Any FFGL 2.1 effect runs in the second filter: the pass-through module
// copies the picture, and its option turns it upside down.
TEST_F(ObsFilterTest, AnyEffectModuleRunsInTheFFGLEffectFilter)
{
    const cv::Mat picture = cornerSquare();
    const SourceRef source(TestPictureSource::create("any", picture));
    const SourceRef filter(addFilter(source.get(), anyModuleFilter, {text("ffgl_module", PASSTHROUGH_PATH)}));
    EXPECT_LE(largestDifference(runFrames(source.get(), 2), picture), 1);
    update(filter.get(), {text("Flip", "Vertical")});
    cv::Mat flipped;
    cv::flip(picture, flipped, 0);
    EXPECT_LE(largestDifference(runFrames(source.get(), 2), flipped), 1);
    EXPECT_TRUE(warnings().empty());
}

// OBS's own view of its graphics state, item by item: every item a gs_
// getter reports, read before and after the filter draws inside a texture
// render of the test's own with states OBS would not choose by default (the
// framebuffer's sRGB switch on, linear sRGB, culling, a viewport of its own).
struct StateItem
{
    const char* name;
    std::string (*read)();
};

std::string pointerText(const void* pointer)
{
    std::ostringstream text;
    text << pointer;
    return text.str();
}

const StateItem obsStateItems[] = {
    {"framebuffer sRGB", [] { return std::string(gs_framebuffer_srgb_enabled() ? "on" : "off"); }},
    {"linear sRGB", [] { return std::string(gs_get_linear_srgb() ? "on" : "off"); }},
    {"render target", [] { return pointerText(gs_get_render_target()); }},
    {"depth-stencil target", [] { return pointerText(gs_get_zstencil_target()); }},
    {"colour space", [] { return std::to_string(static_cast<int>(gs_get_color_space())); }},
    {"cull mode", [] { return std::to_string(static_cast<int>(gs_get_cull_mode())); }},
    {"viewport",
     []
     {
         gs_rect rect = {};
         gs_get_viewport(&rect);
         return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.cx) + "x" +
                std::to_string(rect.cy);
     }},
    {"matrix",
     []
     {
         matrix4 m;
         gs_matrix_get(&m);
         std::ostringstream text;
         for (const vec4* row : {&m.x, &m.y, &m.z, &m.t})
             text << row->x << " " << row->y << " " << row->z << " " << row->w << "; ";
         return text.str();
     }},
    {"effect", [] { return pointerText(gs_get_effect()); }},
    {"vertex shader", [] { return pointerText(gs_get_vertex_shader()); }},
    {"pixel shader", [] { return pointerText(gs_get_pixel_shader()); }},
};

std::map<std::string, std::string> obsState()
{
    std::map<std::string, std::string> state;
    for (const auto& item : obsStateItems)
        state[item.name] = item.read();
    return state;
}

// Each frame steps the effect on its first draw: the draw here is the
// source's first of a new frame, so the whole filter runs inside it.
TEST_F(ObsFilterTest, OBSsOwnGraphicsStateSurvivesTheFilterItemByItem)
{
    const SourceRef source(TestPictureSource::create("state", withAlpha(DemoPicture::make(320, 180))));
    const SourceRef filter(addFilter(source.get(), skeinflyFilter, {number("Num particles", 0.5)}));
    runFrames(source.get(), 3, 320, 180);
    for (const bool srgb : {true, false})
    {
        SCOPED_TRACE(srgb ? "sRGB switch on before" : "sRGB switch off before");
        ObsSession::waitForNextFrame();
        obs_enter_graphics();
        gs_texrender_t* target = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
        ASSERT_TRUE(gs_texrender_begin(target, 320, 180));
        gs_ortho(0.0f, 320.0f, 0.0f, 180.0f, -100.0f, 100.0f);
        gs_set_viewport(10, 20, 300, 150);
        gs_enable_framebuffer_srgb(srgb);
        gs_set_linear_srgb(srgb);
        gs_set_cull_mode(GS_FRONT);
        gs_matrix_push();
        gs_matrix_translate3f(5.0f, 7.0f, 0.0f);
        const auto before = obsState();
        obs_source_video_render(source.get());
        const auto after = obsState();
        gs_matrix_pop();
        gs_set_cull_mode(GS_NEITHER);
        gs_set_linear_srgb(false);
        gs_enable_framebuffer_srgb(false);
        gs_texrender_end(target);
        gs_texrender_destroy(target);
        obs_leave_graphics();
        EXPECT_EQ(before.at("framebuffer sRGB"), srgb ? "on" : "off");
        for (const auto& item : obsStateItems)
            EXPECT_EQ(after.at(item.name), before.at(item.name)) << item.name;
    }
}

// The properties' groups: each control's name with the text of the group it
// sits in ("" at the top).
std::map<std::string, std::string> groupsOf(obs_properties_t* properties, const std::string& group = "")
{
    std::map<std::string, std::string> found;
    for (obs_property_t* p = obs_properties_first(properties); p != nullptr; obs_property_next(&p))
    {
        found[obs_property_name(p)] = group;
        if (obs_property_get_type(p) == OBS_PROPERTY_GROUP)
            for (const auto& [name, inner] : groupsOf(obs_property_group_content(p), obs_property_description(p)))
                found[name] = inner;
    }
    return found;
}

// Each control reads as skeinfly-live shows it: the label an instance gives
// (the host name without one) in the OBS group of its parameter group; the
// settings keys stay the host names. A colour group is one swatch under its
// hue's label.
TEST_F(ObsFilterTest, PropertiesShowTheLabelsInOneGroupPerParameterGroup)
{
    const ProgramRun listing = ProgramRun(SKEINFLY_RENDER_PATH, {"--list", "--json"}, folder, "list").wait();
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    const nlohmann::json table = nlohmann::json::parse(listing.out)["parameters"];

    const SourceRef source(TestPictureSource::create("labelled", greyRamp()));
    const SourceRef filter(addFilter(source.get(), skeinflyFilter, {}));
    runFrames(source.get(), 2);
    obs_properties_t* properties = obs_source_properties(filter.get());
    const auto groups = groupsOf(properties);
    int labelsShown = 0;
    for (const auto& parameter : table)
    {
        const std::string name = parameter["name"], type = parameter["type"];
        if (type == "buffer" || type == "saturation" || type == "brightness" || type == "alpha")
            continue;
        SCOPED_TRACE(name);
        const std::string key = type == "hue" ? "swatch:" + name : name;
        const std::string label = parameter["label"].is_null() ? "" : parameter["label"].get<std::string>();
        const std::string shown = label.empty() ? name : label;
        obs_property_t* control = obs_properties_get(properties, key.c_str());
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(obs_property_description(control), shown);
        labelsShown += shown != name;
        ASSERT_EQ(groups.count(key), 1u);
        EXPECT_EQ(groups.at(key), parameter["group"].get<std::string>());
    }
    EXPECT_GT(labelsShown, 5) << "the module's labels";
    // The ones users asked about by name.
    for (const auto& [key, label] : std::map<std::string, std::string>{{"Scale", "Particle size"},
                                                                       {"Num particles", "Particle count"},
                                                                       {"Tale", "Trail length"},
                                                                       {"Blur A", "Glow"},
                                                                       {"Sample scale", "Capture detail"}})
        EXPECT_EQ(obs_property_description(obs_properties_get(properties, key.c_str())), label) << key;
    for (const char* key : {"audio_source", "tempo", "tempo_bpm", "tap_tempo"})
        EXPECT_EQ(groups.at(key), "Sound") << key;
    obs_properties_destroy(properties);
}

// The swatches show the colours the swarm draws, the values skeinfly-live's
// panel shows for the neon look; a picked colour becomes members that draw
// it there.
struct SwatchCase
{
    const char* hue;
    std::array<float, 3> rgb;
};

TEST_F(ObsFilterTest, SwatchesShowTheColoursTheSwarmDrawsAsTheLivePanelDoes)
{
    const SourceRef source(TestPictureSource::create("swatches", greyRamp()));
    const SourceRef filter(
        addFilter(source.get(), skeinflyFilter, {text("look", std::string(SKEINFLY_LOOKS) + "/neon.json")}));
    obs_data_t* settings = obs_source_get_settings(filter.get());
    for (const SwatchCase& row :
         {SwatchCase{"Color 1", {0.0f, 1.0f, 1.0f}}, SwatchCase{"Color 2", {0.967f, 0.0f, 1.0f}},
          SwatchCase{"Color 3", {0.2f, 0.427f, 1.0f}}})
    {
        const long long swatch = obs_data_get_int(settings, (std::string("swatch:") + row.hue).c_str());
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(((swatch >> (8 * k)) & 0xff) / 255.0, row.rgb[static_cast<std::size_t>(k)], 1.0 / 255.0)
                << row.hue << " channel " << k;
    }
    obs_data_release(settings);

    // A pick: orange, half transparent.
    obs_data_t* pick = obs_data_create();
    obs_data_set_int(pick, "swatch:Color 2", 0x800080ffll);
    obs_source_update(filter.get(), pick);
    obs_data_release(pick);
    settle();
    settings = obs_source_get_settings(filter.get());
    const auto drawn = DrawnColour::drawn({static_cast<float>(obs_data_get_double(settings, "Color 2")),
                                           static_cast<float>(obs_data_get_double(settings, "Color 2_saturati")),
                                           static_cast<float>(obs_data_get_double(settings, "Color 2_brighthn"))});
    EXPECT_NEAR(drawn[0], 1.0f, 1.0f / 60.0f);
    EXPECT_NEAR(drawn[1], 0x80 / 255.0f, 1.0f / 60.0f);
    EXPECT_NEAR(drawn[2], 0.0f, 1.0f / 60.0f);
    EXPECT_NEAR(obs_data_get_double(settings, "Color 2_alpha"), 0x80 / 255.0, 1.0 / 255.0);
    obs_data_release(settings);
}

// Settings saved with a scene before the swatches showed the drawn colour:
// host names as keys, and colour pickers "colour:" that spread each member's
// range; the user picked red for Color 1, the look set Color 2 and the
// picker agreed, and only Color 3's alpha was lowered. Every value arrives,
// as the look the filter saves afterwards shows.
TEST_F(ObsFilterTest, AScenesSettingsSavedBeforeLoadWithEveryValue)
{
    obs_data_t* saved = obs_data_create_from_json_file(SKEINFLY_OBS_TEST_DATA "/settings-with-colour-pickers.json");
    ASSERT_NE(saved, nullptr);
    obs_data_set_string(saved, "look_save", at("after.json").c_str());
    const SourceRef source(TestPictureSource::create("saved", greyRamp()));
    obs_source_t* made = obs_source_create_private(skeinflyFilter, "saved effect", saved);
    obs_data_release(saved);
    obs_source_filter_add(source.get(), made);
    const SourceRef filter(made);
    settle();
    obs_properties_t* properties = obs_source_properties(filter.get());
    obs_property_button_clicked(obs_properties_get(properties, "save_look"), filter.get());
    obs_properties_destroy(properties);

    HostedModule module;
    std::string error;
    ASSERT_TRUE(module.open(SKEINFLY_MODULE_PATH, error)) << error;
    std::vector<std::pair<FFUInt32, float>> values;
    ASSERT_TRUE(Look::load(at("after.json"), module.identifier(), module.parameters(), values, error)) << error;
    std::map<std::string, float> expected = {{"Num particles", 0.4f},
                                             {"Speed", 0.3f},
                                             {"Tale", 0.65f},
                                             {"Auto update", 1.0f},
                                             {"Blend", 1.0f},
                                             {"Beat update", 2.0f / 3},
                                             {"Color 1", 0.0f},
                                             {"Color 1_saturati", 2.0f},
                                             {"Color 1_brighthn", 2.0f},
                                             {"Color 1_alpha", 1.0f},
                                             {"Color 2", 0.6f},
                                             {"Color 2_saturati", 1.5f},
                                             {"Color 2_brighthn", 1.0f},
                                             {"Color 2_alpha", 1.0f},
                                             {"Color 3_alpha", 128.0f / 255}};
    std::map<std::string, float> tolerance = {{"Color 3_alpha", 0.5f / 255}};
    for (const auto& p : module.parameters())
        if (expected.count(p.name) == 0 && p.type != FF_TYPE_BUFFER && p.type != FF_TYPE_EVENT)
            expected[p.name] = p.defaultValue;
    // Color 3's colour went through the picker's bytes.
    tolerance["Color 3"] = 1.0f / 255;
    tolerance["Color 3_saturati"] = tolerance["Color 3_brighthn"] = 2.0f / 255;
    std::size_t compared = 0;
    for (const auto& [index, value] : values)
    {
        const std::string& name = module.parameters()[index].name;
        if (expected.count(name) == 0)
            continue;
        EXPECT_NEAR(value, expected[name], tolerance.count(name) ? tolerance[name] : 1e-6f) << name;
        ++compared;
    }
    EXPECT_EQ(compared, expected.size()) << "values in the saved look";

    obs_data_t* settings = obs_source_get_settings(filter.get());
    EXPECT_FALSE(obs_data_has_user_value(settings, "colour:Color 1")) << "the earlier picker is read once";
    EXPECT_EQ(obs_data_get_int(settings, "swatch:Color 1"), 0xff0000ffll) << "red, drawn as red";
    obs_data_release(settings);
}

void countSignal(void* count, calldata_t*)
{
    ++*static_cast<std::atomic<int>*>(count);
}

// What the filter changes itself shows at once: "Auto update" turned on for
// a moving source, a refused look, labels from the new instance. OBS shows
// properties again on the filter's "update_properties" signal.
TEST_F(ObsFilterTest, PropertiesAreShownAgainWhenTheFilterChangesWhatTheyShow)
{
    std::ofstream(at("bad.json")) << "{\"skeinfly-look\": 1, \"module\": {\"identifier\": \"QSfw\"}, "
                                     "\"parameters\": [{\"name\": \"Speed\", \"value\": 5}]}";
    const SourceRef source(TestPictureSource::create("moving", greyRamp()));
    obs_source_t* made = obs_source_create_private(skeinflyFilter, "refreshed", nullptr);
    std::atomic<int> shownAgain{0};
    signal_handler_connect(obs_source_get_signal_handler(made), "update_properties", countSignal, &shownAgain);
    obs_source_filter_add(source.get(), made);
    const SourceRef filter(made);
    runFrames(source.get(), 3);
    obs_data_t* settings = obs_source_get_settings(filter.get());
    EXPECT_TRUE(obs_data_get_bool(settings, "Auto update")) << "on for a moving source";
    obs_data_release(settings);
    EXPECT_GT(shownAgain.load(), 0) << "Auto update was turned on, unseen";

    shownAgain = 0;
    update(filter.get(), {text("look", at("bad.json"))});
    EXPECT_GT(shownAgain.load(), 0) << "the refusal was not shown";
    EXPECT_TRUE(anyContains(propertyTexts(filter.get()), "Look refused")) << joined(propertyTexts(filter.get()));
    signal_handler_disconnect(obs_source_get_signal_handler(filter.get()), "update_properties", countSignal,
                              &shownAgain);
}

// ---- The swarm hears OBS's own audio ----

// A white disc on black, whose outline is a circle, as OBS shows a picture.
cv::Mat discPicture()
{
    cv::Mat picture(sceneHeight, sceneWidth, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    cv::circle(picture, {sceneWidth / 2, sceneHeight / 2}, 120, cv::Scalar::all(255), cv::FILLED);
    return picture;
}

// The tempo the properties say the effect is handed, 0 when none.
double shownTempo(obs_source_t* filter)
{
    static const std::regex tempo("tempo ([0-9.]+) bpm");
    for (const auto& line : propertyTexts(filter))
    {
        std::smatch found;
        if (std::regex_search(line, found, tempo))
            return std::stod(found[1]);
    }
    return 0.0;
}

// Frames from OBS, each with OBS's time for it in seconds.
struct TimedFrames
{
    std::vector<double> seconds;
    std::vector<cv::Mat> grey;
};

TimedFrames recordFrames(obs_source_t* source, int count)
{
    TimedFrames frames;
    for (int k = 0; k < count; ++k)
    {
        ObsSession::waitForNextFrame();
        const std::uint64_t time = obs_get_video_frame_time();
        cv::Mat grey;
        cv::cvtColor(SourceSnapshot::take(source, sceneWidth, sceneHeight), grey, cv::COLOR_BGRA2GRAY);
        frames.seconds.push_back(static_cast<double>(time) / 1e9);
        frames.grey.push_back(grey);
    }
    return frames;
}

// Where on the disc's outline the light is, as an angle about its centre in
// degrees, unwrapped from frame to frame.
std::vector<double> lightAngles(const std::vector<cv::Mat>& frames)
{
    std::vector<double> angles;
    for (const cv::Mat& frame : frames)
    {
        const cv::Moments m = cv::moments(frame);
        double angle =
            std::atan2(m.m01 / m.m00 - sceneHeight / 2.0, m.m10 / m.m00 - sceneWidth / 2.0) * 180.0 / std::acos(-1.0);
        if (!angles.empty())
            angle += 360.0 * std::round((angles.back() - angle) / 360.0);
        angles.push_back(angle);
    }
    return angles;
}

// The calls PassThrough_Audio writes down, one line each, to one file for
// the whole process (the module opens it once).
std::string passThroughLog()
{
    static const std::string path = []
    {
        const std::string file = (fs::temp_directory_path() / "skeinfly-obs-passthrough-calls.log").string();
        fs::remove(file);
        setenv("PASSTHROUGH_LOG", file.c_str(), 1);
        return file;
    }();
    return path;
}

// The lines written since offset bytes into the log.
std::vector<std::string> callsSince(std::uintmax_t offset)
{
    std::ifstream in(passThroughLog());
    in.seekg(static_cast<std::streamoff>(offset));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::uintmax_t logEnd()
{
    std::error_code error;
    const auto size = fs::file_size(passThroughLog(), error);
    return error ? 0 : size;
}

// What one frame handed the effect, from the log: the time (code 20), the
// spectrum's elements (code 37) and the beat (code 38).
struct HeardFrame
{
    double seconds = 0.0;
    int elements = 0;
    double peak = 0.0;
    bool beat = false;
    double bpm = 0.0;
    double barPhase = 0.0;
};

std::vector<HeardFrame> heardFrames(const std::vector<std::string>& calls)
{
    std::vector<HeardFrame> frames;
    for (const auto& line : calls)
    {
        std::istringstream words(line);
        int code = 0;
        words >> code;
        if (code == 20)
        {
            frames.emplace_back();
            words >> frames.back().seconds;
        }
        else if (frames.empty())
            continue;
        else if (code == 37)
        {
            unsigned parameter = 0, element = 0;
            double value = 0.0;
            words >> parameter >> element >> value;
            ++frames.back().elements;
            frames.back().peak = std::max(frames.back().peak, value);
        }
        else if (code == 38)
        {
            frames.back().beat = true;
            words >> frames.back().bpm >> frames.back().barPhase;
        }
    }
    return frames;
}

// A click track at 120 bpm from a source in OBS: after the tracker has
// locked on, every frame hands the effect the spectrum and a tempo within
// 2% of the track's, and the bar position moves at that tempo from frame to
// frame, which is what the swarm's pulse and "Beat update" follow. "None"
// stops both: one silent spectrum, then neither.
TEST_F(ObsFilterTest, AClickTrackHandsTheEffectItsTempoEveryFrameUntilNoneIsPicked)
{
    const std::uintmax_t start = logEnd();
    const SourceRef sound(
        TestSoundSource::create("clicks", TestSound(TestSoundSource::rate, 8.0).clicks(120.0, 0.8f).samples()));
    const SourceRef source(TestPictureSource::create("hearing", greyRamp()));
    const SourceRef filter(addFilter(source.get(), anyModuleFilter,
                                     {text("ffgl_module", PASSTHROUGH_AUDIO_PATH), text("audio_source", "clicks")}));
    // The tracker locks on within a few bars: at least ten seconds of sound
    // pass in 200 of OBS's frames, however loaded the machine is.
    runFrames(source.get(), 200);
    const std::uintmax_t locked = logEnd();
    runFrames(source.get(), 60);
    EXPECT_NEAR(shownTempo(filter.get()), 120.0, 2.4) << joined(propertyTexts(filter.get()));
    const std::vector<std::string> heard = callsSince(locked);
    const std::vector<std::string> all = callsSince(start);
    EXPECT_NE(std::find(all.begin(), all.end(), "40 48000"), all.end()) << "the sample rate";

    const std::vector<HeardFrame> frames = heardFrames(heard);
    ASSERT_GE(frames.size(), 20u);
    double phase = 0.0, meanTime = 0.0, meanPhase = 0.0;
    std::vector<double> phases;
    for (std::size_t f = 0; f < frames.size(); ++f)
    {
        SCOPED_TRACE("frame at " + std::to_string(frames[f].seconds) + " s");
        EXPECT_EQ(frames[f].elements, 64) << "the whole spectrum";
        ASSERT_TRUE(frames[f].beat);
        EXPECT_NEAR(frames[f].bpm, 120.0, 2.4);
        // The bar position unwrapped: the whole bars between two frames
        // (a loaded machine may skip frames) are those the tempo passes.
        if (f > 0)
        {
            const double step = frames[f].barPhase - frames[f - 1].barPhase;
            const double bars = (frames[f].seconds - frames[f - 1].seconds) * frames[f].bpm / 240.0;
            phase += step + std::round(bars - step);
        }
        phases.push_back(phase);
        meanTime += frames[f].seconds / static_cast<double>(frames.size());
        meanPhase += phase / static_cast<double>(frames.size());
    }
    double covariance = 0.0, spread = 0.0;
    for (std::size_t f = 0; f < frames.size(); ++f)
    {
        covariance += (frames[f].seconds - meanTime) * (phases[f] - meanPhase);
        spread += (frames[f].seconds - meanTime) * (frames[f].seconds - meanTime);
    }
    // Bars a second, four beats a bar.
    EXPECT_NEAR(covariance / spread * 4.0 * 60.0, 120.0, 2.4) << "the tempo at which the bar moves";

    update(filter.get(), {text("audio_source", "")});
    runFrames(source.get(), 3);
    const std::uintmax_t none = logEnd();
    runFrames(source.get(), 10);
    const std::vector<HeardFrame> after = heardFrames(callsSince(none));
    ASSERT_FALSE(after.empty());
    for (const auto& frame : after)
    {
        EXPECT_FALSE(frame.beat) << "a beat at " << frame.seconds << " s";
        EXPECT_EQ(frame.elements, 0) << "a spectrum at " << frame.seconds << " s";
    }
    EXPECT_EQ(shownTempo(filter.get()), 0.0);
}

// Taps fix the tempo at theirs, the latest tap on a beat, and the effect gets
// it every frame with no source at all. Two taps at once are faster than any
// tempo: the tempo is the fastest the filter takes. One tap alone changes
// nothing.
TEST_F(ObsFilterTest, TappingFixesTheTempoAtTheTaps)
{
    logEnd();
    const SourceRef source(TestPictureSource::create("tapped", greyRamp()));
    const SourceRef filter(addFilter(source.get(), anyModuleFilter, {text("ffgl_module", PASSTHROUGH_AUDIO_PATH)}));
    runFrames(source.get(), 2);
    const auto tap = [&]
    {
        obs_properties_t* properties = obs_source_properties(filter.get());
        obs_property_button_clicked(obs_properties_get(properties, "tap_tempo"), filter.get());
        obs_properties_destroy(properties);
    };
    tap();
    settle();
    obs_data_t* settings = obs_source_get_settings(filter.get());
    EXPECT_STREQ(obs_data_get_string(settings, "tempo"), "detected") << "after one tap";
    obs_data_release(settings);
    tap();
    tap();
    settle();
    settings = obs_source_get_settings(filter.get());
    EXPECT_STREQ(obs_data_get_string(settings, "tempo"), "fixed");
    EXPECT_DOUBLE_EQ(obs_data_get_double(settings, "tempo_bpm"), 300.0);
    obs_data_release(settings);
    const std::uintmax_t tapped = logEnd();
    runFrames(source.get(), 5);
    const std::vector<HeardFrame> frames = heardFrames(callsSince(tapped));
    ASSERT_FALSE(frames.empty());
    for (const auto& frame : frames)
    {
        EXPECT_TRUE(frame.beat) << "at " << frame.seconds << " s";
        EXPECT_NEAR(frame.bpm, 300.0, 1e-3) << "at " << frame.seconds << " s";
        EXPECT_EQ(frame.elements, 0) << "a spectrum without a source";
    }
    EXPECT_TRUE(anyContains(propertyTexts(filter.get()), "the beat keeps the fixed tempo, 300.0 bpm"))
        << joined(propertyTexts(filter.get()));
}

// A sweep from 40 Hz to 16 kHz moves the light along the disc's outline, as
// the spectrum climbs the bands; "None" puts the light out.
TEST_F(ObsFilterTest, ASweepMovesTheLightAlongTheOutlinesUntilNoneIsPicked)
{
    const SourceRef source(TestPictureSource::create("lit", discPicture()));
    const SourceRef filter(
        addFilter(source.get(), skeinflyFilter,
                  {number("Content Alpha", 0.0), number("Audio amount", 1.0), number("Audio smoothing", 0.0)}));
    runFrames(source.get(), 20);
    const cv::Scalar unlit = cv::mean(recordFrames(source.get(), 1).grey.at(0));
    const SourceRef sound(
        TestSoundSource::create("sweep", TestSound(TestSoundSource::rate, 10.0).sweep(40.0, 16000.0, 0.5f).samples()));
    update(filter.get(), {text("audio_source", "sweep")});
    const TimedFrames lit = recordFrames(source.get(), 130);
    ASSERT_GT(lit.grey.size(), 60u);
    const std::vector<double> angles = lightAngles(lit.grey);
    const std::size_t last = angles.size() - 1;
    const double way = angles[last] > angles[10] ? 1.0 : -1.0;
    EXPECT_GT(way * (angles[last] - angles[10]), 120.0) << "the light's way round the outline";
    for (std::size_t f = 30; f < angles.size(); f += 20)
        EXPECT_GT(way * (angles[f] - angles[f - 20]), 3.0) << "at " << lit.seconds[f] - lit.seconds[0] << " s";

    update(filter.get(), {text("audio_source", "")});
    runFrames(source.get(), 5);
    EXPECT_LT(cv::mean(recordFrames(source.get(), 1).grey.at(0))[0], unlit[0] + 2.0) << "the light stays on";
}

// A source that goes leaves the swarm free and the properties say why.
struct GoneCase
{
    const char* name;
    void (*leave)(obs_source_t* sound);
    const char* reason;
};

void PrintTo(const GoneCase& row, std::ostream* out)
{
    *out << row.name;
}

class SoundGoneTest : public ObsFilterTest, public ::testing::WithParamInterface<GoneCase>
{
};

TEST_P(SoundGoneTest, TheSwarmRunsFreeAndThePropertiesSayWhy)
{
    const SourceRef sound(
        TestSoundSource::create("metronome", TestSound(TestSoundSource::rate, 8.0).clicks(120.0, 0.8f).samples()));
    const SourceRef source(TestPictureSource::create("listening", greyRamp()));
    const SourceRef filter(addFilter(source.get(), skeinflyFilter, {text("audio_source", "metronome")}));
    runFrames(source.get(), 60);
    EXPECT_TRUE(anyContains(propertyTexts(filter.get()), "Hearing \"metronome\""))
        << joined(propertyTexts(filter.get()));
    GetParam().leave(sound.get());
    runFrames(source.get(), 30);
    const auto texts = propertyTexts(filter.get());
    EXPECT_TRUE(anyContains(texts, GetParam().reason)) << joined(texts);
    EXPECT_TRUE(anyContains(texts, "the swarm runs free")) << joined(texts);
    EXPECT_EQ(shownTempo(filter.get()), 0.0) << joined(texts);
}

INSTANTIATE_TEST_SUITE_P(Sources, SoundGoneTest,
                         ::testing::Values(GoneCase{"Removed", [](obs_source_t* s) { obs_source_remove(s); },
                                                    "\"metronome\" was removed"},
                                           GoneCase{"Renamed", [](obs_source_t* s) { obs_source_set_name(s, "tick"); },
                                                    "\"metronome\" was renamed to \"tick\""},
                                           GoneCase{"Silent", [](obs_source_t* s) { TestSoundSource::hush(s); },
                                                    "\"metronome\" sends no sound"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The list offers OBS's sources that carry audio, and None first.
TEST_F(ObsFilterTest, TheAudioSourceListOffersSourcesWithSound)
{
    const SourceRef sound(TestSoundSource::create("microphone", {}));
    // Public, as a user's picture is, but without audio.
    const SourceRef silent(obs_source_create(TestPictureSource::id, "no sound", nullptr, nullptr));
    const SourceRef picture(TestPictureSource::create("filtered", greyRamp()));
    const SourceRef filter(addFilter(picture.get(), skeinflyFilter, {}));
    obs_properties_t* properties = obs_source_properties(filter.get());
    obs_property_t* list = obs_properties_get(properties, "audio_source");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> offered;
    for (std::size_t k = 0; k < obs_property_list_item_count(list); ++k)
        offered.emplace_back(obs_property_list_item_string(list, k));
    obs_properties_destroy(properties);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0], "") << "None";
    EXPECT_NE(std::find(offered.begin(), offered.end(), "microphone"), offered.end());
    EXPECT_EQ(std::find(offered.begin(), offered.end(), "no sound"), offered.end());
}
} // namespace
