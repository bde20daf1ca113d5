/*
 * Attaches the filter to one named OBS source and turns its audio into moments in the exchange.
 * listen() detaches, looks the source up, records the name and any trouble, prepares the
 * audio-side state and only then connects the rename and remove signals and the capture callback,
 * holding the source by a weak reference. captured() and hear() run on OBS's audio thread, guarded
 * only by the atomic deaf flag. renamed() and removed() call lose(), which makes the listener deaf
 * and clears the exchange but leaves detaching to the next listen() or the destructor. status()
 * builds the properties' text from wanted, problem and the time of the latest packet.
 */
#include "SoundListener.h"

#include <media-io/audio-io.h>
#include <util/platform.h>

#include <algorithm>

namespace
{
constexpr std::uint64_t second = 1000000000;
// OBS hands a source's audio on in packets of about 20 ms; a second without
// one is a source that sends nothing.
constexpr std::uint64_t silentAfter = second;
// Two seconds in signed nanoseconds, the furthest a source's timestamps may lie from OBS's clock
// and still be used as they are.
constexpr std::int64_t stampsOffBy = 2 * static_cast<std::int64_t>(second);

std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}
} // namespace

SoundListener::SoundListener(SoundExchange& exchange, obs_source_t* filter) : exchange(exchange), filter(filter) {}

SoundListener::~SoundListener()
{
    // Taking switching keeps the destructor from detaching while listen() is attaching.
    const std::lock_guard<std::mutex> guard(switching);
    detach();
}

void SoundListener::detach()
{
    // deaf goes first, so a packet that still arrives while the callbacks are removed returns at
    // once in hear().
    deaf.store(true, std::memory_order_release);
    if (heard != nullptr)
    {
        // A source already destroyed took its callbacks with it.
        if (obs_source_t* source = obs_weak_source_get_source(heard))
        {
            obs_source_remove_audio_capture_callback(source, captured, this);
            signal_handler_t* signals = obs_source_get_signal_handler(source);
            signal_handler_disconnect(signals, "rename", renamed, this);
            signal_handler_disconnect(signals, "remove", removed, this);
            obs_source_release(source);
        }
        obs_weak_source_release(heard);
        heard = nullptr;
    }
    // Moments of the source just left are never read again.
    exchange.clear();
}

void SoundListener::listen(const std::string& name)
{
    const std::lock_guard<std::mutex> guard(switching);
    {
        const std::lock_guard<std::mutex> words(said);
        // The same name, still attached and not lost, needs nothing; a source lost through rename
        // or remove is deaf, so picking it again attaches anew.
        if (name == wanted && heard != nullptr && !deaf.load(std::memory_order_acquire))
            return;
    }
    detach();
    std::string trouble;
    // An empty name means no source, and nothing is looked up.
    obs_source_t* source = name.empty() ? nullptr : obs_get_source_by_name(name.c_str());
    audio_t* audio = obs_get_audio();
    if (!name.empty() && source == nullptr)
        trouble = "The audio source " + quoted(name) + " is not in OBS (removed or renamed)";
    else if (source != nullptr && (obs_source_get_output_flags(source) & OBS_SOURCE_AUDIO) == 0)
        trouble = "The source " + quoted(name) + " carries no audio";
    else if (source != nullptr && audio == nullptr)
        trouble = "OBS has no audio output";
    {
        const std::lock_guard<std::mutex> words(said);
        wanted = name;
        problem = trouble;
    }
    // With no source or with trouble, nothing is attached; the reference the lookup gave is
    // released here.
    if (source == nullptr || !trouble.empty())
    {
        obs_source_release(source);
        if (!trouble.empty())
            blog(LOG_INFO, "[skeinfly-obs] '%s' hears nothing: %s", obs_source_get_name(filter), trouble.c_str());
        return;
    }

    // Everything the audio side needs, made before it is called.
    channels = std::min<std::size_t>(audio_output_get_channels(audio), MAX_AV_PLANES);
    analysis.start(static_cast<int>(audio_output_get_sample_rate(audio)), channels, exchange);
    heardAt.store(0, std::memory_order_release);
    placing = false;
    offset = 0;
    // deaf is cleared only after the analysis and placement state are reset, and before the
    // callback is added, so the first packet sees them ready.
    deaf.store(false, std::memory_order_release);

    heard = obs_source_get_weak_source(source);
    signal_handler_t* signals = obs_source_get_signal_handler(source);
    signal_handler_connect(signals, "rename", renamed, this);
    signal_handler_connect(signals, "remove", removed, this);
    obs_source_add_audio_capture_callback(source, captured, this);
    // The weak reference in heard is what is kept; the strong one from the lookup is released.
    obs_source_release(source);
    blog(LOG_INFO, "[skeinfly-obs] '%s' hears '%s'", obs_source_get_name(filter), name.c_str());
}

void SoundListener::lose(const std::string& why)
{
    deaf.store(true, std::memory_order_release);
    exchange.clear();
    {
        const std::lock_guard<std::mutex> words(said);
        problem = why;
    }
    blog(LOG_INFO, "[skeinfly-obs] '%s' hears nothing: %s", obs_source_get_name(filter), why.c_str());
    // Refreshing the filter's properties lets status() show why nothing is heard.
    obs_source_update_properties(filter);
}

void SoundListener::renamed(void* self, calldata_t* data)
{
    auto* listener = static_cast<SoundListener*>(self);
    const char* now = calldata_string(data, "new_name");
    const char* before = calldata_string(data, "prev_name");
    // A missing name in the signal's data is shown as empty quotes.
    listener->lose("The audio source " + quoted(before != nullptr ? before : "") + " was renamed to " +
                   quoted(now != nullptr ? now : "") + "; pick it again");
}

void SoundListener::removed(void* self, calldata_t*)
{
    auto* listener = static_cast<SoundListener*>(self);
    std::string name;
    {
        const std::lock_guard<std::mutex> words(listener->said);
        name = listener->wanted;
    }
    listener->lose("The audio source " + quoted(name) + " was removed");
}

void SoundListener::captured(void* self, obs_source_t*, const audio_data* audio, bool muted)
{
    static_cast<SoundListener*>(self)->hear(audio, muted);
}

void SoundListener::hear(const audio_data* audio, bool muted)
{
    if (deaf.load(std::memory_order_acquire) || audio == nullptr || audio->frames == 0)
        return;
    // OBS hands float planes at its own rate and channels.
    const float* planes[MAX_AV_PLANES] = {};
    // Only the first channels planes are set; the rest stay null.
    for (std::size_t c = 0; c < channels; ++c)
        planes[c] = reinterpret_cast<const float*>(audio->data[c]);
    // Timestamps on OBS's clock place the sound at its frame. A source whose
    // own are elsewhere (off by more than two seconds, or jumping as a media
    // file loops) is placed where it arrives instead.
    const std::uint64_t now = os_gettime_ns();
    // The unsigned difference cast to signed is how far the placed timestamp lies from now,
    // positive when ahead.
    const auto placed = static_cast<std::int64_t>(audio->timestamp + offset - now);
    // Placing is chosen again on the first packet and whenever the placed time drifts more than
    // two seconds from now. A stamp of 5 s arriving at 100 s gives off 95 s, so offset becomes 95
    // s and the sound is placed where it arrives; off by 1 s gives offset 0 and the stamps are
    // used as they are.
    if (!placing || placed > stampsOffBy || placed < -stampsOffBy)
    {
        const auto off = static_cast<std::int64_t>(now - audio->timestamp);
        offset = off > stampsOffBy || off < -stampsOffBy ? now - audio->timestamp : 0;
        placing = true;
    }
    analysis.hear(planes, audio->frames, audio->timestamp + offset, muted, exchange);
    // heardAt is stored after the analysis, on OBS's clock rather than the source's.
    heardAt.store(now, std::memory_order_release);
}

std::string SoundListener::status(std::uint64_t now) const
{
    std::string name, trouble;
    {
        const std::lock_guard<std::mutex> words(said);
        name = wanted;
        trouble = problem;
    }
    if (name.empty())
        return {};
    if (!trouble.empty())
        return trouble + ": the swarm runs free";
    const std::uint64_t last = lastHeard();
    // last 0 means no packet yet; now > last keeps the unsigned subtraction from wrapping.
    if (last == 0 || (now > last && now - last > silentAfter))
        return quoted(name) + " sends no sound: the swarm runs free until it does";
    return "Hearing " + quoted(name);
}
