// Read-backs that never make the caller wait for the GPU. A read of a
// framebuffer's red channel goes into one of a few pixel pack buffers with a
// fence behind it: on a GPU driver that is a queued copy, and the call
// returns at once. A later call asks the fences, with a zero timeout, which
// reads have landed, and maps only a buffer whose fence it has seen signalled,
// so mapping never waits either. The newest landed read wins: older ones,
// landed or not, are dropped, so reads never queue up behind a slow GPU.
//
// Each read carries a tag of the caller's (what the pixels were read for).
// Buffers and fences are held by name; destroying the ring deletes nothing,
// release() does, and is harmless twice or after a partial set-up.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>

class PixelPackRing
{
public:
    // Three reads in flight cover a GPU that runs two frames behind the
    // host; a fourth would only land after a newer one superseded it.
    static constexpr std::size_t slotCount = 3;

    // A landed read, mapped for the duration of the consumer's call:
    // width x height bytes, tightly packed, bottom row first.
    struct Pixels
    {
        const std::uint8_t* bytes = nullptr;
        int width = 0;
        int height = 0;
        std::uint32_t tag = 0;
    };

    PixelPackRing() = default;
    PixelPackRing(const PixelPackRing&) = delete;
    PixelPackRing& operator=(const PixelPackRing&) = delete;

    // Queues a read of the red channel of framebuffer's first colour
    // attachment (width x height from the lower-left corner) and places a
    // fence behind it. It takes a free slot, or the oldest read still in
    // flight, which the new one supersedes. The framebuffer stays bound for
    // reading; the host's pixel-store values and pack buffer come back.
    // False when GL could not give a buffer for it.
    bool queueRead(GLuint framebuffer, int width, int height, std::uint32_t tag);

    // The newest landed read, mapped while the Landed lives; its end unmaps
    // it, puts the host's pack buffer back and frees that read and every
    // older one. With wait, the newest read in flight is waited for (up to
    // a second) when none has landed: the one call that may block. Empty
    // (false) when no read had landed or its buffer could not be mapped.
    class Landed
    {
    public:
        Landed() = default;
        Landed(Landed&& other) noexcept;
        Landed& operator=(Landed&&) = delete;
        Landed(const Landed&) = delete;
        ~Landed();
        explicit operator bool() const { return ring != nullptr; }
        const Pixels& pixels() const { return view; }

    private:
        friend class PixelPackRing;
        Landed(PixelPackRing* ring, std::size_t slot, const Pixels& view) : ring(ring), slot(slot), view(view) {}
        PixelPackRing* ring = nullptr;
        std::size_t slot = 0;
        Pixels view;
    };
    Landed takeLatest(bool wait);

    // Whether any read is in flight.
    bool pending() const;
    // Forgets every read in flight (a newer result made them pointless).
    void discardAll();
    // Deletes the buffers and fences; harmless twice.
    void release();

    // The buffer names, for tests that check nothing is left behind.
    const std::array<GLuint, slotCount>& bufferNames() const { return buffers; }

private:
    // The slot of the newest read whose fence has signalled, or -1.
    int latestLanded(bool wait);
    // Unmaps the slot's buffer, puts the host's pack buffer back and frees
    // the slot's read and every older one.
    void finishTake(std::size_t slot);
    // Frees every slot whose read is as old as order or older.
    void dropUpTo(std::uint64_t order);
    void freeSlot(std::size_t slot);

    std::array<GLuint, slotCount> buffers{};
    std::array<std::size_t, slotCount> capacity{};
    std::array<GLsync, slotCount> fences{};
    std::array<int, slotCount> widths{};
    std::array<int, slotCount> heights{};
    std::array<std::uint32_t, slotCount> tags{};
    // The order reads were queued in; 0 marks a free slot.
    std::array<std::uint64_t, slotCount> sequence{};
    std::uint64_t nextSequence = 1;
    GLint hostPackBuffer = 0;
};
