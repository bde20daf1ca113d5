/*
 * Runs an FFGL effect module as an OBS video filter. Settings updates and property callbacks
 * change the module, parameter, tempo and look state under the lock, while OBS's render calls
 * reach draw(), which steps the effect at most once per video frame and size. step() judges the
 * input once, makes sure an instance exists, takes pending parameter changes and the tempo under
 * the lock, captures the source and processes the frame through the instance. Any failure makes
 * the source pass through unchanged and is logged once per distinct message; problems and look
 * messages appear as info lines atop the properties.
 */
#include "EffectFilter.h"

#include "GuardedCall.h"
#include "HostStateBracket.h"
#include "Look.h"
#include "ModuleShelf.h"
#include "SkeinflyProfile.h"

#include <util/platform.h>

#include <algorithm>
#include <cstdio>

namespace
{
// Appended to each problem message after which the filter lets the source through unchanged.
const char* const passesThrough = "; the picture passes through unchanged";

// The kinds of source that stand still: OBS's pictures, colours and texts.
bool standsStill(const char* kind)
{
    const std::string id = kind != nullptr ? kind : "";
    // rfind(x, 0) == 0 is a prefix test, so "color_source_v3" and "text_ft2_source" stand still,
    // "image_source" must match exactly, and a null kind counts as moving.
    return id == "image_source" || id.rfind("color_source", 0) == 0 || id.rfind("text_", 0) == 0;
}

std::string hex(GLenum code)
{
    char text[16];
    // Four hex digits at least, e.g. 1282 prints as "0x0502".
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(code));
    return text;
}

bool onModulePicked(void* filter, obs_properties_t*, obs_property_t*, obs_data_t* settings)
{
    bool rebuild = false;
    // Each callback runs its member through guardedCall with a phrase naming the action and
    // returns whether OBS should rebuild the properties; rebuild stays false unless the member
    // sets it.
    guardedCall("choosing the module", [&] { rebuild = static_cast<EffectFilter*>(filter)->modulePicked(settings); });
    return rebuild;
}

bool onLookPicked(void* filter, obs_properties_t*, obs_property_t*, obs_data_t* settings)
{
    bool rebuild = false;
    guardedCall("loading the look", [&] { rebuild = static_cast<EffectFilter*>(filter)->lookPicked(settings); });
    return rebuild;
}

bool onLoadLook(obs_properties_t*, obs_property_t*, void* filter)
{
    bool rebuild = false;
    guardedCall("loading the look", [&] { rebuild = static_cast<EffectFilter*>(filter)->loadLook(); });
    return rebuild;
}

bool onSaveLook(obs_properties_t*, obs_property_t*, void* filter)
{
    bool rebuild = false;
    guardedCall("saving the look", [&] { rebuild = static_cast<EffectFilter*>(filter)->saveLook(); });
    return rebuild;
}

bool onTap(obs_properties_t*, obs_property_t*, void* filter)
{
    bool rebuild = false;
    guardedCall("tapping the tempo", [&] { rebuild = static_cast<EffectFilter*>(filter)->tap(); });
    return rebuild;
}

// The sources the filter can hear: every one in OBS that carries audio.
bool addIfAudible(void* list, obs_source_t* candidate)
{
    // Sources without the audio flag or without a name are left out; returning true lets
    // obs_enum_sources go on to the next source.
    if ((obs_source_get_output_flags(candidate) & OBS_SOURCE_AUDIO) != 0)
    {
        const char* name = obs_source_get_name(candidate);
        if (name != nullptr && *name != '\0')
            obs_property_list_add_string(static_cast<obs_property_t*>(list), name, name);
    }
    return true;
}

// The tempo range, used by the slider and by the clamps in update() and tap().
constexpr double lowestBpm = 20.0;
constexpr double highestBpm = 300.0;

bool onEvent(obs_properties_t*, obs_property_t* property, void* filter)
{
    guardedCall("raising an event", [&] { static_cast<EffectFilter*>(filter)->raise(obs_property_name(property)); });
    // An event button never asks for the properties to be rebuilt.
    return false;
}

// An info line at the top of the properties.
void addMessage(obs_properties_t* properties, const char* name, const std::string& text, enum obs_text_info_type type)
{
    // An empty text adds no line, so a cleared message disappears at the next rebuild.
    if (text.empty())
        return;
    obs_property_t* line = obs_properties_add_text(properties, name, text.c_str(), OBS_TEXT_INFO);
    obs_property_text_set_info_type(line, type);
    obs_property_text_set_info_word_wrap(line, true);
}

std::string moduleProblemOf(const FilterType& type)
{
    // No message when the module comes from a property, since it is chosen later, or when the
    // shared module loaded.
    if (type.moduleFromProperty || type.module)
        return {};
    return "Skeinfly's effect module could not be loaded: " + type.moduleError + passesThrough;
}
} // namespace

EffectFilter::EffectFilter(obs_source_t* source, const FilterType& type, obs_data_t* settings)
    : source(source), moduleFromProperty(type.moduleFromProperty)
{
    {
        // The lock is released before update(), which takes the same mutex itself.
        const std::lock_guard<std::mutex> guard(lock);
        if (!moduleFromProperty)
        {
            module = type.module;
            moduleProblem = moduleProblemOf(type);
            if (module)
                parameters = FilterParameters(module->parameters());
            else
                report(moduleProblem);
        }
    }
    // OBS leaves the first update to the filter.
    update(settings);
}

EffectFilter::~EffectFilter()
{
    // The instance and the captured frame are released inside OBS's graphics context.
    obs_enter_graphics();
    dropInstance();
    frame.release();
    obs_leave_graphics();
}

void EffectFilter::defaults(const FilterType& type, obs_data_t* settings)
{
    obs_data_set_default_string(settings, audioSourceKey, "");
    obs_data_set_default_string(settings, tempoKey, tempoDetected);
    obs_data_set_default_double(settings, tempoBpmKey, 120.0);
    if (type.module)
        FilterParameters(type.module->parameters()).writeDefaults(settings);
}

void EffectFilter::report(const std::string& message)
{
    // One log line per reason and filter, not one per frame.
    if (message.empty() || !logged.insert(message).second)
        return;
    blog(LOG_WARNING, "[skeinfly-obs] '%s': %s", obs_source_get_name(source), message.c_str());
}

void EffectFilter::openModule(const std::string& path, obs_data_t* settings)
{
    modulePath = path;
    std::string error;
    module = path.empty() ? nullptr : ModuleShelf::open(path, error);
    // Three cases: no path asks for a module, a failed open keeps the opener's error, and a
    // successful open clears the problem.
    moduleProblem = path.empty()        ? "Choose an FFGL 2.1 effect module" + std::string(passesThrough)
                    : module == nullptr ? error + passesThrough
                                        : std::string();
    // The parameter table is rebuilt from the new module, or left empty; defaults are written only
    // when a module opened.
    parameters = FilterParameters(module ? module->parameters() : std::vector<LoadedModule::Parameter>());
    if (module)
        parameters.writeDefaults(settings);
    else if (!path.empty())
        report(moduleProblem);
}

void EffectFilter::update(obs_data_t* settings)
{
    listener.listen(obs_data_get_string(settings, audioSourceKey));
    bool shownChanged = false;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (moduleFromProperty)
        {
            const std::string path = obs_data_get_string(settings, moduleKey);
            // Reopens when the path changed, or when neither a module nor a problem is recorded,
            // as before the first open.
            if (path != modulePath || (!module && moduleProblem.empty()))
                openModule(path, settings);
        }
        const std::string look = obs_data_get_string(settings, lookKey);
        // The look is applied only when its path differs from the one last applied, which
        // applyLook() stores in the settings.
        if (look != obs_data_get_string(settings, lookAppliedKey))
        {
            applyLook(settings);
            shownChanged = true;
        }
        std::vector<std::string> refusals;
        // read() is called before the ||, so it runs even when the look already changed what is
        // shown; it also picks up the values a look just wrote into the settings.
        shownChanged = parameters.read(settings, refusals) || shownChanged;
        const std::string before = valueProblem;
        valueProblem.clear();
        for (const auto& refusal : refusals)
            valueProblem += (valueProblem.empty() ? "Value refused: " : "; ") + refusal;
        // Properties are refreshed only when the value message actually changed, not on every
        // update.
        shownChanged = shownChanged || valueProblem != before;
        report(valueProblem);
        tempo.fixed = std::string(obs_data_get_string(settings, tempoKey)) == tempoFixed;
        // e.g. a stored 400 bpm is used as 300.
        tempo.bpm = std::clamp(obs_data_get_double(settings, tempoBpmKey), lowestBpm, highestBpm);
    }
    // Called after the lock is released, since a rebuild goes through properties(), which takes
    // the same lock.
    if (shownChanged)
        refreshProperties();
}

void EffectFilter::refreshProperties() const
{
    obs_source_update_properties(source);
}

bool EffectFilter::tap()
{
    const std::uint64_t now = os_gettime_ns();
    double bpm = 0.0;
    {
        const std::lock_guard<std::mutex> guard(lock);
        taps.tap(static_cast<double>(now) / 1e9);
        // Until the taps are ready, nothing changes and the properties are not rebuilt.
        if (!taps.ready())
            return false;
        bpm = std::clamp(taps.bpm(), lowestBpm, highestBpm);
        // The latest tap is a beat.
        tempo.firstBeat = now;
    }
    // The new tempo travels through obs_source_update into update(), which sets the fixed mode and
    // bpm; this happens outside the lock, which update() takes itself.
    obs_data_t* changes = obs_data_create();
    obs_data_set_string(changes, tempoKey, tempoFixed);
    obs_data_set_double(changes, tempoBpmKey, bpm);
    obs_source_update(source, changes);
    obs_data_release(changes);
    return true;
}

void EffectFilter::applyLook(obs_data_t* settings)
{
    const std::string path = obs_data_get_string(settings, lookKey);
    // Recorded as applied before loading, so a refused look is not retried at each update until
    // its path changes; the load button calls applyLook() again regardless.
    obs_data_set_string(settings, lookAppliedKey, path.c_str());
    lookMessage.clear();
    lookRefused = false;
    // An empty path only clears the look message.
    if (path.empty())
        return;
    std::string error;
    std::vector<std::pair<FFUInt32, float>> values;
    if (module == nullptr)
        error = "no effect module is loaded";
    else if (Look::load(path, module->identifier(), parameters.table(), values, error))
    {
        // The values go into the settings; update() then reads them into the parameters.
        parameters.write(settings, values);
        lookMessage = "Look loaded from " + path;
        return;
    }
    lookMessage = "Look refused: " + error;
    lookRefused = true;
    report(lookMessage);
}

bool EffectFilter::modulePicked(obs_data_t* settings)
{
    const std::lock_guard<std::mutex> guard(lock);
    const std::string path = obs_data_get_string(settings, moduleKey);
    // No reopen when the path is unchanged and an open was already attempted, successful or not.
    if (path == modulePath && (module || !moduleProblem.empty()))
        return false;
    openModule(path, settings);
    return true;
}

bool EffectFilter::lookPicked(obs_data_t* settings)
{
    const std::lock_guard<std::mutex> guard(lock);
    // OBS calls this whenever it shows the properties: only a look not yet
    // applied is loaded.
    if (std::string(obs_data_get_string(settings, lookKey)) == obs_data_get_string(settings, lookAppliedKey))
        return false;
    applyLook(settings);
    return true;
}

bool EffectFilter::loadLook()
{
    // Applies the current look path even when it matches the applied one, so the button reloads a
    // file edited since.
    obs_data_t* settings = obs_source_get_settings(source);
    {
        const std::lock_guard<std::mutex> guard(lock);
        applyLook(settings);
    }
    obs_data_release(settings);
    return true;
}

bool EffectFilter::saveLook()
{
    obs_data_t* settings = obs_source_get_settings(source);
    // The path is read before the lock is taken and the settings reference is dropped at once.
    const std::string path = obs_data_get_string(settings, lookSaveKey);
    obs_data_release(settings);
    const std::lock_guard<std::mutex> guard(lock);
    std::string error;
    lookRefused = false;
    if (path.empty())
        lookMessage = "Name a file to save the look to first";
    else if (module == nullptr)
        lookMessage = "No effect module is loaded";
    else if (Look::save(path, module->identifier(), module->name(), parameters.table(), parameters.values(), error))
        lookMessage = "Look saved to " + path;
    else
        lookMessage = "Look not saved: " + error;
    return true;
}

bool EffectFilter::raise(const std::string& key)
{
    const std::lock_guard<std::mutex> guard(lock);
    return parameters.raise(key);
}

void EffectFilter::addMessages(obs_properties_t* properties) const
{
    addMessage(properties, "module_problem", moduleProblem, OBS_TEXT_INFO_ERROR);
    addMessage(properties, "frame_problem", frameProblem, OBS_TEXT_INFO_ERROR);
    addMessage(properties, "value_problem", valueProblem, OBS_TEXT_INFO_WARNING);
    addMessage(properties, "look_message", lookMessage, lookRefused ? OBS_TEXT_INFO_WARNING : OBS_TEXT_INFO_NORMAL);
    addMessage(properties, "sound_message", soundMessage(), OBS_TEXT_INFO_NORMAL);
}

std::string EffectFilter::soundMessage() const
{
    // status() is given the current time so the listener can judge what it last heard.
    std::string heard = listener.status(os_gettime_ns());
    const float bpm = sound.shownBpm();
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", static_cast<double>(bpm));
    // With a fixed tempo the message says so and adds the bpm only when one is shown.
    if (tempo.fixed)
        return (heard.empty() ? std::string("No audio source") : heard) + "; the beat keeps the fixed tempo" +
               (bpm > 0.0f ? std::string(", ") + number + " bpm" : std::string());
    // A bpm is reported only when the listener's status begins with "Hearing"; any other status
    // stands alone.
    if (heard.rfind("Hearing", 0) == 0)
        return heard + (bpm > 0.0f ? std::string("; tempo ") + number + " bpm, found in the sound"
                                   : std::string("; no beat found in it yet"));
    return heard;
}

void EffectFilter::addSoundProperties(obs_properties_t* properties, void* filter, const std::string& picked)
{
    obs_properties_t* sound = obs_properties_create();
    obs_property_t* source = obs_properties_add_list(sound, audioSourceKey, obs_module_text("AudioSource"),
                                                     OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
    // The first choice, with an empty value, hears nothing.
    obs_property_list_add_string(source, obs_module_text("AudioSourceNone"), "");
    obs_enum_sources(addIfAudible, source);
    // A source that went still shows as picked, so that the list does not
    // pretend another choice.
    bool listed = picked.empty();
    for (std::size_t k = 0; k < obs_property_list_item_count(source) && !listed; ++k)
        listed = picked == obs_property_list_item_string(source, k);
    // A picked source missing from the list is added disabled, e.g. one that was removed or
    // stopped carrying audio.
    if (!listed)
        obs_property_list_item_disable(source, obs_property_list_add_string(source, picked.c_str(), picked.c_str()),
                                       true);
    obs_property_set_long_description(source, obs_module_text("AudioSourceAbout"));
    obs_property_t* tempo = obs_properties_add_list(sound, tempoKey, obs_module_text("Tempo"), OBS_COMBO_TYPE_LIST,
                                                    OBS_COMBO_FORMAT_STRING);
    obs_property_list_add_string(tempo, obs_module_text("TempoDetected"), tempoDetected);
    obs_property_list_add_string(tempo, obs_module_text("TempoFixed"), tempoFixed);
    obs_properties_add_float_slider(sound, tempoBpmKey, obs_module_text("TempoBpm"), lowestBpm, highestBpm, 0.1);
    // Without a filter, as for the type-level properties, there is no tap button.
    if (filter != nullptr)
        obs_properties_add_button2(sound, tapKey, obs_module_text("TapTempo"), onTap, filter);
    obs_properties_add_group(properties, "group:sound", obs_module_text("Sound"), OBS_GROUP_NORMAL, sound);
}

void EffectFilter::addLookProperties(obs_properties_t* properties, void* filter)
{
    obs_property_t* look = obs_properties_add_path(properties, lookKey, obs_module_text("Look"), OBS_PATH_FILE,
                                                   obs_module_text("LookFiles"), nullptr);
    obs_property_set_long_description(look, obs_module_text("LookAbout"));
    // Type-level properties get only the look path, with no callbacks or buttons.
    if (filter == nullptr)
        return;
    obs_property_set_modified_callback2(look, onLookPicked, filter);
    obs_properties_add_button2(properties, "load_look", obs_module_text("LoadLook"), onLoadLook, filter);
    obs_properties_add_path(properties, lookSaveKey, obs_module_text("SaveLookTo"), OBS_PATH_FILE_SAVE,
                            obs_module_text("LookFiles"), nullptr);
    obs_properties_add_button2(properties, "save_look", obs_module_text("SaveLook"), onSaveLook, filter);
}

obs_properties_t* EffectFilter::properties(const FilterType& type)
{
    obs_properties_t* properties = obs_properties_create();
    // Properties built for the filter type, without an instance: the module path field, sound
    // group, the shared module's parameters and the look path.
    addMessage(properties, "module_problem", moduleProblemOf(type), OBS_TEXT_INFO_ERROR);
    if (type.moduleFromProperty)
        obs_properties_add_path(properties, moduleKey, obs_module_text("EffectModule"), OBS_PATH_FILE,
                                obs_module_text("EffectModules"), nullptr);
    addSoundProperties(properties, nullptr, "");
    if (type.module)
        FilterParameters(type.module->parameters()).addProperties(properties, nullptr, nullptr);
    addLookProperties(properties, nullptr);
    return properties;
}

obs_properties_t* EffectFilter::properties()
{
    obs_properties_t* properties = obs_properties_create();
    // The lock is held while the messages and parameter table are read.
    const std::lock_guard<std::mutex> guard(lock);
    addMessages(properties);
    if (moduleFromProperty)
    {
        obs_property_t* file = obs_properties_add_path(properties, moduleKey, obs_module_text("EffectModule"),
                                                       OBS_PATH_FILE, obs_module_text("EffectModules"), nullptr);
        obs_property_set_modified_callback2(file, onModulePicked, this);
    }
    // What the swarm hears first, then the module's groups.
    obs_data_t* settings = obs_source_get_settings(source);
    addSoundProperties(properties, this, obs_data_get_string(settings, audioSourceKey));
    obs_data_release(settings);
    parameters.addProperties(properties, onEvent, this);
    addLookProperties(properties, this);
    return properties;
}

void EffectFilter::passThrough()
{
    // Cleared so that the next draw steps the effect afresh.
    stepped = false;
    obs_source_skip_video_filter(source);
}

void EffectFilter::render()
{
    obs_source_t* target = obs_filter_get_target(source);
    const int width = target != nullptr ? static_cast<int>(obs_source_get_base_width(target)) : 0;
    const int height = target != nullptr ? static_cast<int>(obs_source_get_base_height(target)) : 0;
    // A source of no size has nothing to filter.
    if (width == 0 || height == 0 || !draw(width, height))
        passThrough();
}

bool EffectFilter::draw(int width, int height)
{
    const std::uint64_t frameTime = obs_get_video_frame_time();
    // The effect runs once per video frame time and size; further renders of the same frame only
    // redraw the last output.
    if (!stepped || frameTime != steppedFrame || width != steppedWidth || height != steppedHeight)
    {
        stepped = step(width, height, frameTime);
        if (!stepped)
            return false;
        steppedFrame = frameTime;
        steppedWidth = width;
        steppedHeight = height;
    }
    frame.draw(width, height);
    return true;
}

void EffectFilter::dropInstance()
{
    if (instance == nullptr)
        return;
    {
        // The instance is dropped inside the host state bracket, and GL errors it leaves are
        // drained.
        const HostStateBracket bracket;
        instance.reset();
        HostStateBracket::drainErrors();
    }
}

bool EffectFilter::ensureInstance(int width, int height, std::uint64_t frameTime)
{
    std::shared_ptr<const HostedModule> wanted;
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Only the module pointer is copied under the lock; the GL work below runs without it.
        wanted = module;
    }
    // A changed module drops the old instance and clears the refusal, so the new module gets a
    // fresh try.
    if (wanted != instanceModule)
    {
        dropInstance();
        instanceModule = wanted;
        instanceRefused = false;
    }
    // A module whose instance refused to attach is not tried again until the module changes.
    if (instanceModule == nullptr || instanceRefused)
        return false;
    if (instance != nullptr)
    {
        // An existing instance is resized when the source size changed, e.g. from 1280x720 to
        // 1920x1080.
        if (instance->outputSize() != cv::Size(width, height))
        {
            const HostStateBracket bracket;
            instance->resize({width, height});
            HostStateBracket::drainErrors();
        }
        return true;
    }

    auto made = std::make_unique<EffectInstance>(*instanceModule, "OBS Studio", obs_get_version_string());
    std::string error;
    bool attached = false;
    std::vector<LoadedModule::Parameter> labelled;
    {
        const HostStateBracket bracket;
        attached = made->attach({width, height}, error);
        // Labels are an instance's to answer.
        if (attached)
        {
            // Labels are read only through an attached instance, into a copy of the module's
            // table.
            labelled = instanceModule->parameters();
            instanceModule->module().readLabels(made->id(), labelled);
        }
        HostStateBracket::drainErrors();
    }
    // unique_lock so that it can be released before the properties are refreshed.
    std::unique_lock<std::mutex> guard(lock);
    if (!attached)
    {
        instanceRefused = true;
        frameProblem = error + passesThrough;
        report(frameProblem);
        return false;
    }
    instance = std::move(made);
    // Time zero for setTime(): later frames count seconds from here.
    firstFrame = frameTime;
    frameProblem.clear();
    // Zero forces the sample rate to be sent to the new instance.
    sentRate = 0;
    // A new instance starts from the module's defaults.
    parameters.resendAll();
    const bool relabelled = parameters.setLabels(labelled);
    guard.unlock();
    if (relabelled)
        refreshProperties();
    return true;
}

void EffectFilter::judgeInput()
{
    obs_source_t* parent = obs_filter_get_parent(source);
    if (parent == nullptr)
        return;
    // Without a parent the input is judged on a later step.
    inputJudged = true;
    const bool moving = !standsStill(obs_source_get_unversioned_id(parent));
    bool turnedOn = false;
    obs_data_t* settings = obs_source_get_settings(source);
    {
        const std::lock_guard<std::mutex> guard(lock);
        SkeinflyProfile profile;
        if (module != nullptr && profile.attach(module->identifier(), module->parameters()))
        {
            const int index = profile.autoUpdateParameter();
            // An index of -1 means no such parameter and gives an empty name.
            const char* name = index >= 0 ? module->parameters()[static_cast<std::size_t>(index)].name.c_str() : "";
            // A value the user set is passed in, so their choice is considered before the
            // moving-input default applies.
            if (profile.autoUpdateForMovingInput(moving, obs_data_has_user_value(settings, name)) >= 0)
            {
                // Set as a default only, so a user value still wins; read() then takes it into the
                // parameters.
                obs_data_set_default_bool(settings, name, true);
                std::vector<std::string> refusals;
                parameters.read(settings, refusals);
                blog(LOG_INFO,
                     "[skeinfly-obs] '%s': \"%s\" is on for the moving source '%s', so the outlines follow it",
                     obs_source_get_name(source), name, obs_source_get_name(parent));
                turnedOn = true;
            }
        }
    }
    obs_data_release(settings);
    // The checkbox shows it at once.
    if (turnedOn)
        refreshProperties();
}

bool EffectFilter::step(int width, int height, std::uint64_t frameTime)
{
    if (!inputJudged)
        judgeInput();
    if (!ensureInstance(width, height, frameTime))
        return false;
    std::vector<std::pair<FFUInt32, float>> changes;
    std::vector<std::pair<FFUInt32, std::string>> texts;
    FrameSound::Tempo beat;
    {
        const std::lock_guard<std::mutex> guard(lock);
        changes = parameters.takeChanges();
        texts = parameters.takeTextChanges();
        // Changes, texts and tempo are copied under the lock so that the frame runs without it.
        beat = tempo;
    }
    int rate = 0;
    // frame() fills audio and rate and returns whether the instance should hear audio this frame.
    const bool hears = sound.frame(exchange, beat, frameTime, audio, rate);
    if (!frame.capture(source, width, height))
        return false;

    // Seconds since this instance's first frame, e.g. 2.5e9 ns later gives 2.5.
    const double seconds = static_cast<double>(frameTime - firstFrame) / 1e9;
    GLenum leftError = GL_NO_ERROR;
    const bool drawn = frame.renderOutput(width, height,
                                          [&](GLuint framebuffer)
                                          {
                                              const HostStateBracket bracket;
                                              for (const auto& [index, value] : changes)
                                                  instance->setParameter(index, value);
                                              for (const auto& [index, text] : texts)
                                                  instance->setText(index, text);
                                              if (instanceModule->usesTime())
                                                  instance->setTime(seconds);
                                              // The sample rate is sent only when it is known and
                                              // differs from the one last sent.
                                              if (rate != 0 && rate != sentRate)
                                              {
                                                  instance->setSampleRate(static_cast<FFUInt32>(rate));
                                                  sentRate = rate;
                                              }
                                              if (hears)
                                                  instance->hear(audio);
                                              const FFUInt32 answer =
                                                  instance->processFrame(frame.input(width, height), framebuffer);
                                              // GL errors are drained inside the bracket and
                                              // reported after the lock is taken.
                                              leftError = HostStateBracket::drainErrors();
                                              return answer != FF_FAIL;
                                          });
    const std::lock_guard<std::mutex> guard(lock);
    // Reporting happens under the lock, which guards the logged set and the problem strings.
    if (leftError != GL_NO_ERROR)
        report("the effect left GL error " + hex(leftError) + " pending");
    if (!drawn)
    {
        frameProblem = "the effect failed a frame (code 17 answered failure)" + std::string(passesThrough);
        report(frameProblem);
        return false;
    }
    frameProblem.clear();
    return true;
}
