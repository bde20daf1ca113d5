// The filter's ear: the audio of the OBS source the user picked, taken as
// OBS hands it on (obs_source_add_audio_capture_callback) and analysed
// there, on OBS's audio side (SoundAnalysis), into a SoundExchange. Nothing
// on the audio side allocates or takes a lock.
//
// The source is named by the filter's settings. One that is removed or
// renamed is no longer heard (OBS's "remove" and "rename" signals) and
// one that never sends sound is only silent; what the listener knows goes
// into the properties (status). A muted source is heard as silence, as the
// stream hears it.
#pragma once

#include "SoundAnalysis.h"
#include "SoundExchange.h"

#include <obs-module.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class SoundListener
{
public:
    // exchange outlives the listener; filter is the filter's own source,
    // whose properties are refreshed when the sound source goes.
    SoundListener(SoundExchange& exchange, obs_source_t* filter);
    ~SoundListener();
    SoundListener(const SoundListener&) = delete;
    SoundListener& operator=(const SoundListener&) = delete;

    // Listens to the source of that name from now on ("": none). Not on
    // the audio thread.
    void listen(const std::string& name);
    // What the properties say about the sound: what is heard, or why the
    // swarm runs free. now: OBS's clock.
    std::string status(std::uint64_t now) const;
    // When the latest packet arrived on OBS's clock, 0 before any.
    std::uint64_t lastHeard() const { return heardAt.load(std::memory_order_acquire); }

    // OBS's callbacks.
    static void captured(void* self, obs_source_t* source, const audio_data* audio, bool muted);
    static void renamed(void* self, calldata_t* data);
    static void removed(void* self, calldata_t* data);

private:
    // The audio side: one packet, planar float at OBS's rate.
    void hear(const audio_data* audio, bool muted);
    void detach();
    void lose(const std::string& why);

    SoundExchange& exchange;
    obs_source_t* const filter;

    // Which source, under switching; never taken on the audio thread nor
    // in OBS's signals (which hold their own lock that switching waits for).
    std::mutex switching;
    obs_weak_source_t* heard = nullptr;
    // What the properties show, under said (held for no call into OBS).
    mutable std::mutex said;
    std::string wanted;
    std::string problem;

    // The audio side's own while a source is attached (started before the
    // callback is added, left alone after it is removed).
    std::atomic<bool> deaf{true};
    std::atomic<std::uint64_t> heardAt{0}; // OBS's time the latest packet arrived
    std::size_t channels = 0;
    bool placing = false;
    std::uint64_t offset = 0; // added to the source's timestamps
    SoundAnalysis analysis;
};
