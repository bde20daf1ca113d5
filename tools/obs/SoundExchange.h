// The hand-over of what the audio side heard to the graphics side, with no
// lock: OBS's audio thread writes a moment (the spectrum at a time, the
// latest beats) into a ring of slots, each guarded by its own sequence
// number (a seqlock); the graphics thread reads the moment nearest its
// frame's time and skips a slot that is being written, so it never waits
// and the writer never waits either. One writer at a time.
//
// A moment of an earlier listening (another source, a source that went) is
// never read again once clear() has been called.
#pragma once

#include "AudioBandAnalyser.h"

#include <array>
#include <atomic>
#include <cstdint>

class SoundExchange
{
public:
    static constexpr int slots = 32;
    static constexpr int beatsKept = 16;

    struct Moment
    {
        std::uint64_t generation = 0;
        std::uint64_t time = 0; // OBS's clock (ns): the end of the window analysed
        std::int64_t rate = 0;
        std::array<float, AudioBandAnalyser::bands> spectrum{};
        std::uint64_t beatCount = 0; // beats found since listening began
        // When the latest beats were, on OBS's clock: beat n at n % beatsKept.
        std::array<std::uint64_t, beatsKept> beats{};
    };

    // The writer's generation: what publish() stamps.
    std::uint64_t generation() const { return current.load(std::memory_order_acquire); }
    // Anything published before is never read again.
    void clear() { current.fetch_add(1, std::memory_order_acq_rel); }

    // The audio side: a moment of the given generation (dropped when it is
    // not the current one).
    void publish(const Moment& moment);
    // The graphics side: the latest moment at or before time, or the
    // earliest of the current generation when all are later. False when
    // there is none.
    bool read(std::uint64_t time, Moment& moment) const;

private:
    static constexpr std::size_t words = (sizeof(Moment) + 7) / 8;

    struct Slot
    {
        std::atomic<std::uint32_t> sequence{0}; // odd while written
        std::array<std::atomic<std::uint64_t>, words> data{};
    };

    bool readSlot(const Slot& slot, Moment& moment) const;

    std::atomic<std::uint64_t> current{1};
    std::array<Slot, slots> ring;
    std::atomic<std::uint64_t> written{0}; // moments published so far
};
