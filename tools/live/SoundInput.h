// Live sound from the default PulseAudio (or PipeWire) input, read in a
// thread of its own into a short ring of the latest samples, mono at
// 44.1 kHz: what the live host analyses when the music comes from the room
// or the mixer rather than from a file.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SoundInput
{
public:
    static constexpr int rate = 44100;

    SoundInput() = default;
    ~SoundInput();
    SoundInput(const SoundInput&) = delete;
    SoundInput& operator=(const SoundInput&) = delete;

    // Connects to the default source; false with error set when there is no
    // server or no input.
    bool start(std::string& error);
    void stop();
    // The latest count samples, oldest first (silence before the first).
    void latest(std::size_t count, std::vector<float>& out) const;

private:
    void listen();

    void* stream = nullptr; // pa_simple
    std::thread listener;
    std::atomic<bool> running{false};
    mutable std::mutex guard;
    std::vector<float> ring = std::vector<float>(rate, 0.0f); // one second
    std::size_t next = 0;
};
