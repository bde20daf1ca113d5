/*
 * Checks a module under threads in two stages. First, each frame, values are set on the host's
 * thread to record what they read back as, defaults are restored, and the same values are set
 * again from a plain std::thread with no context, where any other read-back fails. Then two layers
 * with different values and inputs are each rendered twice alone, each run on its own thread, to
 * learn whether a layer draws alike from run to run. After a global deinitialise they are rendered
 * together, kept in step frame by frame by a Meeting. Problems are journalled per run, and a
 * layer's joint picture is compared with its lone picture only where its two lone runs agreed.
 */
#include "ThreadsRow.h"

#include "CheckedModule.h"
#include "FFGLDefaultState.h"
#include "FrameStage.h"
#include "GLErrorLog.h"
#include "HeadlessGLContext.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "RowJournal.h"

#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
// render reads back width × height × 4 bytes per layer after its frames.
constexpr int width = 96, height = 72;
constexpr int frames = 12;

// Where two layers wait for each other; a layer that gives up lets the
// other go on alone.
class Meeting
{
public:
    // A reusable barrier for parties threads: the last to arrive opens a new round and wakes the
    // others.
    explicit Meeting(int parties) : parties(parties) {}
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Once broken, every wait returns at once, so a layer left alone never blocks.
        if (broken)
            return;
        // generation is the round being waited for, so a spurious wakeup keeps waiting; arrived
        // goes back to 0, so one Meeting serves both waits of each frame, 24 in all over 12
        // frames.
        const int generation = round;
        if (++arrived == parties)
        {
            arrived = 0;
            ++round;
            changed.notify_all();
            return;
        }
        // Wakes when the last party advances round or when leave breaks the meeting.
        changed.wait(lock, [&] { return round != generation || broken; });
    }
    // Permanent: after this, neither party waits again.
    void leave()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        broken = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    const int parties;
    int arrived = 0;
    int round = 0;
    bool broken = false;
};

// name, values and firstPicture are render's input; drawn, picture and problems are what it fills
// in.
struct Layer
{
    std::string name;
    std::vector<std::pair<FFUInt32, float>> values;
    // Which of the stage's pictures input 0 shows (the layers differ).
    int firstPicture = 0;

    // Set only after every frame has run; picture then holds the target's pixels.
    bool drawn = false;
    std::vector<unsigned char> picture;
    std::vector<std::string> problems;
};

// One layer on the calling thread, with a context of its own.
void render(const CheckedModule& checked, Layer& layer, Meeting* meeting, RowJournal& journal)
{
    // Each layer makes its own context on the thread that runs it, so the GL calls below go to
    // that context.
    HeadlessGLContext context;
    if (!context.create(3, 2, true))
    {
        layer.problems.push_back("no OpenGL context on " + layer.name + "'s thread: " + context.error());
        // Leaving before the first wait keeps the other layer from waiting forever.
        if (meeting != nullptr)
            meeting->leave();
        return;
    }
    GLErrorLog errors;
    errors.install();
    {
        const LoadedModule& module = checked.module();
        HostFramebuffer target;
        target.create(width, height, true);
        std::vector<std::unique_ptr<InputTexture>> textures;
        std::vector<FFGLTextureStruct> inputs;
        for (int k = 0; k < checked.inputs(); ++k)
        {
            textures.push_back(std::make_unique<InputTexture>());
            // Input k shows the stage's picture (k + firstPicture) % 2: with two inputs, layer 1
            // sees pictures 0, 1 and layer 2 sees 1, 0.
            textures.back()->create(FrameStage::picture((k + layer.firstPicture) % 2, width, height), GL_LINEAR);
            inputs.push_back(textures.back()->record());
        }
        ffgldefault::setAll();
        // Run inside errors.during, like processFrame and deinstantiate below, so that GL errors
        // raised in the call end up in the log reported at the end.
        const FFInstanceID instance = errors.during([&] { return checked.instantiate(width, height); });
        if (instance == nullptr)
        {
            layer.problems.push_back("code 18 refused " + layer.name + "'s instance on its thread");
            // A refused instance breaks the meeting too, so the other layer draws its frames
            // alone.
            if (meeting != nullptr)
                meeting->leave();
        }
        else
        {
            // Each frame: values set, a wait so both layers start drawing together, the draw, then
            // a second wait so that neither sends the next frame's values while the other still
            // draws.
            for (int f = 0; f < frames; ++f)
            {
                // The values every frame, as hosts send them; then both
                // layers draw at once.
                for (const auto& [index, value] : layer.values)
                    module.setParameter(instance, index, value);
                if (meeting != nullptr)
                    meeting->wait();
                journal.step(layer.name + ", frame " + std::to_string(f + 1));
                ffgldefault::setAll();
                target.bind();
                glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                // A failed frame is recorded but the loop goes on, so every frame is tried.
                if (errors.during([&] { return module.processFrame(instance, inputs, target.framebuffer()); }) !=
                    FF_SUCCESS)
                    layer.problems.push_back("code 17 failed for " + layer.name);
                if (meeting != nullptr)
                    meeting->wait();
            }
            layer.drawn = true;
            // Read back tightly packed with pack alignment 1, bottom row first, then alignment put
            // back to GL's default of 4.
            layer.picture.resize(static_cast<std::size_t>(width * height * 4));
            ffgldefault::setAll();
            glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, layer.picture.data());
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            errors.during([&] { return module.deinstantiate(instance); });
        }
        // Released while the context is still current, before errors are gathered and the context
        // destroyed.
        for (auto& texture : textures)
            texture->release();
        target.release();
    }
    for (const auto& error : errors.errors())
        layer.problems.push_back(layer.name + " raised " + error);
    errors.uninstall();
    context.destroy();
}

// A layer's values, sent every frame as hosts send them: every parameter
// at its default, or (moved) unlike it: each number a good way along its
// range, each option at its next element, each switch flipped. What the
// user set (--set) stays.
std::vector<std::pair<FFUInt32, float>> layerValues(const CheckedModule& checked, bool moved)
{
    // Starts from the user's --set values; the loop then adds one entry for each other parameter.
    std::vector<std::pair<FFUInt32, float>> values = checked.settings();
    const auto userSet = [&](FFUInt32 index)
    {
        for (const auto& setting : checked.settings())
            if (setting.first == index)
                return true;
        return false;
    };
    for (const auto& p : checked.parameters())
    {
        const float span = p.maximum - p.minimum;
        if (userSet(p.index))
            continue;
        // Events, text, files and buffers are not sent, nor is any parameter whose span is not
        // positive, a NaN span included.
        if (p.type == FF_TYPE_EVENT || p.type == FF_TYPE_TEXT || p.type == FF_TYPE_FILE || p.type == FF_TYPE_BUFFER ||
            !(span > 0.0f))
            continue;
        // Moved numbers go 37% of the span past the default, a span back when that passes the
        // maximum: range 0 to 1 with default 0.8 gives 1.17, then 0.17.
        float value = p.defaultValue + 0.37f * span;
        if (!moved)
            value = p.defaultValue;
        else if (p.type == FF_TYPE_BOOLEAN)
            value = p.defaultValue > 0.5f ? 0.0f : 1.0f;
        else if (p.type == FF_TYPE_OPTION && !p.elements.empty())
        {
            // The element after the one equal to the default; the first element when the default
            // matches none of them or only the last.
            value = p.elements.front().second;
            for (std::size_t e = 0; e + 1 < p.elements.size(); ++e)
                if (p.elements[e].second == p.defaultValue)
                    value = p.elements[e + 1].second;
        }
        else if (value > p.maximum)
            value -= span;
        values.emplace_back(p.index, value);
    }
    return values;
}
} // namespace

std::string ThreadsRow::what() const
{
    return "parameters from a thread without a context; two instances on two threads with a context each, drawing "
           "at once with different values and inputs: no crash, no GL error, each picture as when drawn alone";
}

void ThreadsRow::run(CheckedModule& checked, RowJournal& journal) const
{
    // A user interface's thread, which has no GL context, between frames.
    {
        const LoadedModule& module = checked.module();
        FrameStage stage(checked, width, height);
        // A refused instance skips the frames and the deinstantiate below.
        const FFInstanceID instance = checked.instantiate(width, height);
        const std::vector<std::pair<FFUInt32, float>> moved = layerValues(checked, true),
                                                      plain = layerValues(checked, false);
        for (int f = 0; instance != nullptr && f < frames; ++f)
        {
            journal.step("frame " + std::to_string(f + 1) + " between parameters from a thread without a context");
            stage.frame(instance);
            for (const auto& error : stage.takeErrors())
                journal.fail("code 17 between parameters from a thread without a context raised " + error);
            // What each value reads back as when the host's own thread sets
            // it: a plug-in may round a value, and that is no thread's doing.
            const auto& values = f % 2 == 0 ? moved : plain;
            std::vector<float> expected;
            for (const auto& [index, value] : values)
            {
                module.setParameter(instance, index, value);
                expected.push_back(module.getParameter(instance, index));
            }
            // Defaults back before the other thread sets the same values, so its read-backs cannot
            // match merely because the host's thread already set them.
            checked.applyDefaults(instance);
            std::vector<std::string> misread;
            // Joined at once: the instance is only ever used by one thread at a time here, and
            // misread is read only after the join.
            std::thread(
                [&]
                {
                    for (std::size_t k = 0; k < values.size(); ++k)
                    {
                        const auto& [index, value] = values[k];
                        module.setParameter(instance, index, value);
                        const float back = module.getParameter(instance, index);
                        // Two NaNs count as a match, since NaN never equals itself.
                        if (back != expected[k] && !(std::isnan(back) && std::isnan(expected[k])))
                            misread.push_back("parameter " + std::to_string(index) + ", set to " +
                                              std::to_string(value) + " from a thread without a context, reads back " +
                                              std::to_string(back) + " (" + std::to_string(expected[k]) +
                                              " when set from the host's thread)");
                    }
                })
                .join();
            for (const auto& finding : misread)
                journal.fail(finding);
        }
        stage.prepare();
        if (instance != nullptr)
            module.deinstantiate(instance);
    }

    // Layer 1 sends defaults with input 0 showing picture 0; layer 2 sends moved values with input
    // 0 showing picture 1.
    Layer first{"layer 1", layerValues(checked, false), 0, false, {}, {}};
    Layer second{"layer 2", layerValues(checked, true), 1, false, {}, {}};
    Layer firstAgain = first, secondAgain = second;

    // Alone, one after the other, each on a thread of its own, twice: a
    // layer whose two pictures alone agree can be compared.
    for (Layer* layer : {&first, &firstAgain, &second, &secondAgain})
        std::thread(render, std::cref(checked), std::ref(*layer), nullptr, std::ref(journal)).join();
    // A layer is comparable only when both lone runs drew and their pictures agree in every pixel.
    const auto repeats = [](const Layer& one, const Layer& two)
    { return one.drawn && two.drawn && FrameStage::differing(one.picture, two.picture) == 0; };
    const bool firstRepeats = repeats(first, firstAgain), secondRepeats = repeats(second, secondAgain);

    // Together, after a global deinitialise.
    checked.module().deinitialise();
    Layer firstTogether = first, secondTogether = second;
    Meeting meeting(2);
    std::thread one(render, std::cref(checked), std::ref(firstTogether), &meeting, std::ref(journal));
    std::thread two(render, std::cref(checked), std::ref(secondTogether), &meeting, std::ref(journal));
    one.join();
    two.join();
    // Initialised again only after both threads are joined, so it never overlaps their frames.
    checked.module().initialise();

    for (const Layer* layer : {&first, &firstAgain, &second, &secondAgain})
        for (const auto& problem : layer->problems)
            journal.fail(problem + " alone");
    for (const Layer* layer : {&firstTogether, &secondTogether})
        for (const auto& problem : layer->problems)
            journal.fail(problem + " beside the other layer");
    const struct
    {
        const Layer& together;
        const Layer& alone;
        bool comparable;
    } pairs[] = {{firstTogether, first, firstRepeats}, {secondTogether, second, secondRepeats}};
    int compared = 0;
    for (const auto& pair : pairs)
    {
        // A pair is skipped when its lone runs disagreed or the joint run did not draw.
        if (!pair.comparable || !pair.together.drawn)
            continue;
        ++compared;
        const std::size_t differing = FrameStage::differing(pair.together.picture, pair.alone.picture);
        if (differing > 0)
            journal.fail(pair.together.name +
                         "'s picture, drawn at once with the other layer on another thread, "
                         "differs from the same instance drawn alone in " +
                         std::to_string(differing) + " of " + std::to_string(width * height) + " pixels");
    }
    // compared is 0 or 1 here; the note names which.
    if (compared < 2)
        journal.note(std::string(compared == 0 ? "the pictures were" : "one layer's picture was") +
                     " not compared: two runs of the same layer draw differently (--set values that make frames "
                     "repeat let them be)");
    // The claim about pictures is added only when both layers were compared.
    journal.summary("parameters from a thread without a context between frames; two layers of " +
                    std::to_string(frames) +
                    " frames at once on two threads with a context "
                    "each: no crash, no GL error" +
                    std::string(compared == 2 ? ", each picture as drawn alone" : ""));
}
