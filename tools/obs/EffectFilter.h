// One filter on one source in OBS: an effect instance made from the
// module through plugMain (host/), fed the source's picture and drawn in its
// place, every frame, inside OBS's own OpenGL context.
//
// Threads: OBS creates a filter on its UI thread and destroys it on another,
// neither with a GL context, so GL work there enters OBS's graphics context;
// update comes on the video thread, drawing on any thread that holds the
// graphics context (the video thread, a screenshot). The instance is made
// on the first draw. Settings, status and queued values are shared under
// one lock; the instance and the textures belong to the drawing side.
//
// Frames: one effect step per OBS frame however often OBS draws the filter
// in it (preview, projectors, screenshots): the first draw of a frame steps
// the effect and keeps its output, later draws of the frame show it again.
// The host time is OBS's frame time since the instance began.
//
// Alpha: OBS hands a filter premultiplied colour and expects it back so.
// The effect gets the premultiplied picture as it is and its output goes
// back as premultiplied: Skeinfly scales colour and alpha together where it
// dims the picture and composes its premultiplied particles with "over"
// (or adds them), so a fully transparent area stays transparent where no
// particle flies.
//
// Moving sources: Skeinfly traces the outlines on its first frame only
// unless "Auto update" is on. A camera, a video or a screen moves, so there
// the filter turns it on unless the user or a look chose it; pictures, colours
// and texts stand still and keep the module's default (SkeinflyProfile).
//
// Sound: the filter hears the OBS source the user picks ("Audio source",
// none by default) on OBS's audio side (SoundListener) and hands each frame
// the spectrum, the sample rate and the tempo with the bar position, as a
// VJ host does (FrameSound), through a hand-over without a lock
// (SoundExchange). The tempo is the one found in the sound, or a fixed one
// given or tapped.
//
// Properties read as skeinfly-live's panel does (FilterParameters); they
// are shown again whenever the filter changes what they show itself: the
// labels an instance answers, "Auto update" turned on for a moving source,
// a look loaded or refused, a tapped tempo, a sound source that went.
//
// Faults: a module that cannot be loaded or refuses to instantiate, a frame
// that fails: the picture passes through unchanged, the properties say why
// and the log has one line per reason.
#pragma once

#include "EffectInstance.h"
#include "FilterFrame.h"
#include "FilterParameters.h"
#include "FilterType.h"
#include "FrameSound.h"
#include "SoundExchange.h"
#include "SoundListener.h"
#include "TapTempo.h"

#include <obs-module.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class EffectFilter
{
public:
    // The filter's own settings keys, beside the parameters' names.
    static constexpr const char* moduleKey = "ffgl_module";
    static constexpr const char* lookKey = "look";
    static constexpr const char* lookSaveKey = "look_save";
    static constexpr const char* lookAppliedKey = "look_applied";
    static constexpr const char* audioSourceKey = "audio_source";
    static constexpr const char* tempoKey = "tempo";
    static constexpr const char* tempoBpmKey = "tempo_bpm";
    static constexpr const char* tapKey = "tap_tempo";
    // The tempo's choices.
    static constexpr const char* tempoDetected = "detected";
    static constexpr const char* tempoFixed = "fixed";

    EffectFilter(obs_source_t* source, const FilterType& type, obs_data_t* settings);
    // Releases the instance and the textures with OBS's context entered.
    ~EffectFilter();
    EffectFilter(const EffectFilter&) = delete;
    EffectFilter& operator=(const EffectFilter&) = delete;

    // The module's defaults, for a kind whose module is known.
    static void defaults(const FilterType& type, obs_data_t* settings);
    // Without a filter (OBS asks for a kind's properties).
    static obs_properties_t* properties(const FilterType& type);

    void update(obs_data_t* settings);
    // video_render: the effect's output, or the picture unchanged.
    void render();
    obs_properties_t* properties();

    // Property callbacks, on OBS's UI thread; true makes OBS rebuild the
    // properties (to show a new message or a new module's parameters).
    bool modulePicked(obs_data_t* settings);
    bool lookPicked(obs_data_t* settings);
    bool loadLook();
    bool saveLook();
    bool raise(const std::string& key);
    // A tap of the tempo: two or more fix the tempo at theirs.
    bool tap();

    // Passes the picture through for the rest of this frame; what a failure
    // inside a frame leads to.
    void passThrough();

private:
    bool draw(int width, int height);
    void judgeInput();
    bool step(int width, int height, std::uint64_t frameTime);
    bool ensureInstance(int width, int height, std::uint64_t frameTime);
    void dropInstance();
    void openModule(const std::string& path, obs_data_t* settings);
    void applyLook(obs_data_t* settings);
    void report(const std::string& message);
    void addMessages(obs_properties_t* properties) const;
    std::string soundMessage() const;
    static void addLookProperties(obs_properties_t* properties, void* filter);
    static void addSoundProperties(obs_properties_t* properties, void* filter, const std::string& picked);
    // Asks OBS to show the properties again (any thread, no lock held).
    void refreshProperties() const;

    obs_source_t* const source;
    const bool moduleFromProperty;

    // Shared between threads, under lock.
    mutable std::mutex lock;
    std::shared_ptr<const HostedModule> module;
    std::string modulePath;
    std::string moduleProblem;
    std::string frameProblem;
    std::string valueProblem;
    std::string lookMessage;
    bool lookRefused = false;
    FilterParameters parameters;
    std::set<std::string> logged;
    FrameSound::Tempo tempo;
    TapTempo taps;

    // The sound: the audio side writes, the drawing side reads.
    SoundExchange exchange;
    SoundListener listener{exchange, source};

    // The drawing side's own, under OBS's graphics context.
    std::shared_ptr<const HostedModule> instanceModule;
    std::unique_ptr<EffectInstance> instance;
    bool instanceRefused = false;
    bool inputJudged = false;
    FilterFrame frame;
    bool stepped = false;
    std::uint64_t steppedFrame = 0;
    int steppedWidth = 0;
    int steppedHeight = 0;
    std::uint64_t firstFrame = 0;
    FrameSound sound;
    AudioFrame audio;
    int sentRate = 0;
};
