/*
 * Plays a mono sample buffer in a loop through PulseAudio on a thread of its own, and reports how
 * much of it has reached the ear. start() opens the playback stream and launches play(). play()
 * writes chunks and keeps an atomic sample count and the server's latency. heard() turns these two
 * into seconds for the picture to follow.
 */
#include "SoundOutput.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>

namespace
{
// About 23 ms at 44.1 kHz: small enough for the latency to stay low.
constexpr std::size_t chunk = 1024;
} // namespace

SoundOutput::~SoundOutput()
{
    stop();
}

bool SoundOutput::start(const std::vector<float>& mono, int rate, std::string& error)
{
    stop();
    // Empty sound or a zero rate is refused before any stream opens, so play() always has a sample
    // to read and heard() a divisor.
    if (mono.empty() || rate <= 0)
    {
        error = "no sound to play";
        return false;
    }
    const pa_sample_spec format = {PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(rate), 1};
    pa_buffer_attr buffer;
    buffer.maxlength = static_cast<uint32_t>(-1);
    // About 50 ms queued in the server: the picture waits no longer for the
    // ear.
    buffer.tlength = static_cast<uint32_t>(pa_usec_to_bytes(50000, &format));
    buffer.prebuf = static_cast<uint32_t>(-1);
    buffer.minreq = static_cast<uint32_t>(-1);
    buffer.fragsize = static_cast<uint32_t>(-1);
    int code = 0;
    pa_simple* opened =
        pa_simple_new(nullptr, "skeinfly-live", PA_STREAM_PLAYBACK, nullptr, "music", &format, nullptr, &buffer, &code);
    if (opened == nullptr)
    {
        error = std::string("no sound output: ") + pa_strerror(code);
        return false;
    }
    stream = opened;
    // Only a pointer is kept: the caller's vector must outlive playback until stop() or the
    // destructor.
    samples = &mono;
    sampleRate = rate;
    // The counters restart with each start(), so heard() measures from this playback's beginning.
    written = 0;
    latencyUs = 0;
    running = true;
    player = std::thread(&SoundOutput::play, this);
    return true;
}

void SoundOutput::stop()
{
    running = false;
    if (player.joinable())
        player.join();
    if (stream != nullptr)
        pa_simple_free(static_cast<pa_simple*>(stream));
    stream = nullptr;
}

void SoundOutput::play()
{
    auto* simple = static_cast<pa_simple*>(stream);
    const std::size_t length = samples->size();
    std::vector<float> buffer(chunk);
    std::size_t at = 0;
    while (running)
    {
        for (float& sample : buffer)
        {
            sample = (*samples)[at];
            // Wraps to the first sample at the end, so the sound repeats for as long as the thread
            // runs.
            at = at + 1 < length ? at + 1 : 0;
        }
        int code = 0;
        // Blocks while the server's queue is full: the thread runs at the
        // sound's own pace.
        if (pa_simple_write(simple, buffer.data(), buffer.size() * sizeof(float), &code) < 0)
            break;
        written += static_cast<long long>(chunk);
        // A failed latency query keeps the previous value.
        const pa_usec_t latency = pa_simple_get_latency(simple, &code);
        if (latency != static_cast<pa_usec_t>(-1))
            latencyUs = static_cast<long long>(latency);
    }
    running = false;
}

double SoundOutput::heard() const
{
    if (sampleRate <= 0)
        return 0.0;
    // heard() counts every sample handed over, across repeats, as time. With 88200 samples written
    // at 44100 and 50000 µs of latency, this gives 2.0 − 0.05 = 1.95 s.
    const double handed = static_cast<double>(written.load()) / sampleRate;
    return std::max(0.0, handed - static_cast<double>(latencyUs.load()) / 1e6);
}
