/*
 * Captures mono sound from the default PulseAudio input into a one-second ring that callers sample
 * from another thread. start() opens the record stream and launches listen(), which reads fixed
 * chunks and writes them into the ring under the mutex. latest() copies the newest samples out
 * under the same mutex, and stop() ends the thread before freeing the stream.
 */
#include "SoundInput.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>

namespace
{
// About 12 ms a read, so the analysis is never more than that behind.
constexpr std::size_t chunk = 512;
} // namespace

SoundInput::~SoundInput()
{
    stop();
}

bool SoundInput::start(std::string& error)
{
    stop();
    const pa_sample_spec format = {PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(rate), 1};
    pa_buffer_attr buffer;
    // Minus one leaves these sizes to the server's defaults.
    buffer.maxlength = static_cast<uint32_t>(-1);
    buffer.tlength = static_cast<uint32_t>(-1);
    buffer.prebuf = static_cast<uint32_t>(-1);
    buffer.minreq = static_cast<uint32_t>(-1);
    // The server hands over small pieces rather than its default of seconds.
    buffer.fragsize = static_cast<uint32_t>(chunk * sizeof(float));
    int code = 0;
    pa_simple* opened =
        pa_simple_new(nullptr, "skeinfly-live", PA_STREAM_RECORD, nullptr, "listen", &format, nullptr, &buffer, &code);
    if (opened == nullptr)
    {
        error = std::string("no sound input: ") + pa_strerror(code);
        return false;
    }
    // The stream is stored before the thread starts, because listen() reads it once on entry.
    stream = opened;
    running = true;
    listener = std::thread(&SoundInput::listen, this);
    return true;
}

void SoundInput::stop()
{
    running = false;
    if (listener.joinable())
        listener.join();
    if (stream != nullptr)
        pa_simple_free(static_cast<pa_simple*>(stream));
    stream = nullptr;
}

void SoundInput::listen()
{
    auto* simple = static_cast<pa_simple*>(stream);
    std::vector<float> buffer(chunk);
    while (running)
    {
        int code = 0;
        // The read blocks until a whole chunk has arrived, so stop()'s join waits at most about
        // one chunk.
        if (pa_simple_read(simple, buffer.data(), buffer.size() * sizeof(float), &code) < 0)
            break;
        const std::lock_guard<std::mutex> lock(guard);
        for (const float sample : buffer)
        {
            ring[next] = sample;
            next = (next + 1) % ring.size();
        }
    }
    // A failed read ends listening, and the ring keeps its last samples.
    running = false;
}

void SoundInput::latest(std::size_t count, std::vector<float>& out) const
{
    out.assign(count, 0.0f);
    const std::lock_guard<std::mutex> lock(guard);
    // With next at 10 and count 4, the indices are 6, 7, 8 and 9; a count over 44100 leaves the
    // excess at the front as zeros.
    const std::size_t kept = std::min(count, ring.size());
    for (std::size_t i = 0; i < kept; ++i)
        out[count - kept + i] = ring[(next + ring.size() - kept + i) % ring.size()];
}
