#include "PixelPackRing.h"

#include "ScopedBindings.h"

#include <utility>

namespace
{
// The one blocking wait the ring allows (an instance's first read) gives up
// after this long rather than hang the host on a lost GPU.
constexpr GLuint64 longestWaitNs = 1000000000;

bool signalled(GLenum waitResult)
{
    return waitResult == GL_ALREADY_SIGNALED || waitResult == GL_CONDITION_SATISFIED;
}
} // namespace

bool PixelPackRing::queueRead(GLuint framebuffer, int width, int height, std::uint32_t tag)
{
    if (width <= 0 || height <= 0)
        return false;

    // A free slot, else the oldest read in flight: the new one supersedes it.
    std::size_t slot = 0;
    for (std::size_t k = 1; k < slotCount; ++k)
        if (sequence[k] < sequence[slot])
            slot = k;
    freeSlot(slot);

    const std::size_t byteCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Rows tightly packed into our own buffer whatever the host's pixel-store
    // values; its pack buffer is bound again when the guard ends.
    const ffglex::ScopedPixelStore pixelStore;
    if (buffers[slot] == 0)
        glGenBuffers(1, &buffers[slot]);
    if (buffers[slot] == 0)
        return false;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[slot]);
    if (capacity[slot] != byteCount)
    {
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(byteCount), nullptr, GL_STREAM_READ);
        capacity[slot] = byteCount;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    fences[slot] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (fences[slot] == nullptr)
        return false;

    widths[slot] = width;
    heights[slot] = height;
    tags[slot] = tag;
    sequence[slot] = nextSequence++;
    return true;
}

int PixelPackRing::latestLanded(bool wait)
{
    // Newest first: fences signal in order, so the first signalled one found
    // is the newest landed read. The flush bit makes sure the fence reaches
    // the GPU even for a host that never flushes; with a zero timeout the
    // call only looks.
    int newest = -1;
    std::uint64_t below = ~std::uint64_t{0};
    for (std::size_t round = 0; round < slotCount; ++round)
    {
        int slot = -1;
        for (std::size_t k = 0; k < slotCount; ++k)
            if (sequence[k] != 0 && sequence[k] < below &&
                (slot < 0 || sequence[k] > sequence[static_cast<std::size_t>(slot)]))
                slot = static_cast<int>(k);
        if (slot < 0)
            break;
        const auto s = static_cast<std::size_t>(slot);
        if (newest < 0)
            newest = slot;
        if (signalled(glClientWaitSync(fences[s], GL_SYNC_FLUSH_COMMANDS_BIT, 0)))
            return slot;
        below = sequence[s];
    }
    if (wait && newest >= 0 &&
        signalled(
            glClientWaitSync(fences[static_cast<std::size_t>(newest)], GL_SYNC_FLUSH_COMMANDS_BIT, longestWaitNs)))
        return newest;
    return -1;
}

PixelPackRing::Landed PixelPackRing::takeLatest(bool wait)
{
    const int found = latestLanded(wait);
    if (found < 0)
        return {};
    const auto slot = static_cast<std::size_t>(found);

    // Our buffer is bound only while it is mapped; the host's comes back in
    // finishTake.
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &hostPackBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[slot]);
    const void* mapped =
        glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(capacity[slot]), GL_MAP_READ_BIT);
    if (mapped == nullptr)
    {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(hostPackBuffer));
        dropUpTo(sequence[slot]);
        return {};
    }
    return Landed(this, slot,
                  Pixels{static_cast<const std::uint8_t*>(mapped), widths[slot], heights[slot], tags[slot]});
}

void PixelPackRing::finishTake(std::size_t slot)
{
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(hostPackBuffer));
    dropUpTo(sequence[slot]);
}

PixelPackRing::Landed::Landed(Landed&& other) noexcept
    : ring(std::exchange(other.ring, nullptr)), slot(other.slot), view(other.view)
{
}

PixelPackRing::Landed::~Landed()
{
    if (ring != nullptr)
        ring->finishTake(slot);
}

bool PixelPackRing::pending() const
{
    for (const auto order : sequence)
        if (order != 0)
            return true;
    return false;
}

void PixelPackRing::dropUpTo(std::uint64_t order)
{
    for (std::size_t k = 0; k < slotCount; ++k)
        if (sequence[k] != 0 && sequence[k] <= order)
            freeSlot(k);
}

void PixelPackRing::freeSlot(std::size_t slot)
{
    if (fences[slot] != nullptr)
        glDeleteSync(fences[slot]);
    fences[slot] = nullptr;
    sequence[slot] = 0;
}

void PixelPackRing::discardAll()
{
    for (std::size_t k = 0; k < slotCount; ++k)
        freeSlot(k);
}

void PixelPackRing::release()
{
    discardAll();
    for (std::size_t k = 0; k < slotCount; ++k)
    {
        if (buffers[k] != 0)
            glDeleteBuffers(1, &buffers[k]);
        buffers[k] = 0;
        capacity[k] = 0;
    }
}
