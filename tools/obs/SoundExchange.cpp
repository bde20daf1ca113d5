/*
 * Hands moments from one writer to readers through a ring of slots, each guarded by its own
 * sequence number. publish() copies a Moment into the slot after the last one written, making the
 * sequence odd while the words change and even again after. read() walks the slots from newest to
 * oldest, and readSlot() copies one slot only when its sequence was even and stayed the same
 * throughout. Both sides compare generations, so moments published before clear() are dropped on
 * publish and skipped on read.
 */
#include "SoundExchange.h"

#include <cstring>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<SoundExchange::Moment>);

void SoundExchange::publish(const Moment& moment)
{
    // A moment stamped before the latest clear() is never stored.
    if (moment.generation != generation())
        return;
    const std::uint64_t n = written.load(std::memory_order_relaxed);
    Slot& slot = ring[n % slots];
    std::array<std::uint64_t, words> raw{};
    std::memcpy(raw.data(), &moment, sizeof moment);
    // The sequence turns odd before the data words change and even after; the release fence keeps
    // the odd value ahead of every data store.
    const std::uint32_t sequence = slot.sequence.load(std::memory_order_relaxed);
    slot.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (std::size_t k = 0; k < words; ++k)
        slot.data[k].store(raw[k], std::memory_order_relaxed);
    slot.sequence.store(sequence + 2, std::memory_order_release);
    // written moves on only once the slot is complete, so a reader that acquires it finds a
    // finished slot unless the writer has since come round again.
    written.store(n + 1, std::memory_order_release);
}

bool SoundExchange::readSlot(const Slot& slot, Moment& moment) const
{
    const std::uint32_t before = slot.sequence.load(std::memory_order_acquire);
    if ((before & 1u) != 0)
        return false;
    std::array<std::uint64_t, words> raw{};
    for (std::size_t k = 0; k < words; ++k)
        raw[k] = slot.data[k].load(std::memory_order_relaxed);
    // Keeps the data loads ahead of the second look at the sequence; a changed sequence means the
    // words may be torn.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.sequence.load(std::memory_order_relaxed) != before)
        return false;
    std::memcpy(static_cast<void*>(&moment), raw.data(), sizeof moment);
    return true;
}

bool SoundExchange::read(std::uint64_t time, Moment& moment) const
{
    const std::uint64_t count = written.load(std::memory_order_acquire);
    const std::uint64_t wanted = generation();
    bool found = false;
    Moment candidate;
    // Newest first; the slot the writer may be filling next is the oldest,
    // and is left out.
    const std::uint64_t kept = count < slots ? count : slots - 1;
    for (std::uint64_t k = 1; k <= kept; ++k)
    {
        if (!readSlot(ring[(count - k) % slots], candidate) || candidate.generation != wanted)
            continue;
        moment = candidate;
        found = true;
        // Without a break the loop runs on, so moment ends as the oldest readable one of this
        // generation when every one is later than time.
        if (candidate.time <= time)
            break;
    }
    return found;
}
