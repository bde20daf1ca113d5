// Sound played to the default PulseAudio (or PipeWire) output in a thread
// of its own, looping: the live host plays the music its picture follows.
// The position says which sample the listener hears now (what was written
// less the server's latency), so the picture can keep in step with the ear
// rather than with what was handed over.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class SoundOutput
{
public:
    SoundOutput() = default;
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Connects to the sound server and starts playing mono at rate from the
    // first sample; false with error set when there is no server or it
    // refuses the stream. The samples must outlive the output.
    bool start(const std::vector<float>& mono, int rate, std::string& error);
    void stop();
    // Seconds of sound heard since the start, counting every loop.
    double heard() const;

private:
    void play();

    const std::vector<float>* samples = nullptr;
    int sampleRate = 0;
    void* stream = nullptr; // pa_simple
    std::thread player;
    std::atomic<bool> running{false};
    std::atomic<long long> written{0};   // samples handed to the server
    std::atomic<long long> latencyUs{0}; // as the server last reported it
};
