// What hearing OBS's audio costs the OBS filter, away from OBS: on the audio
// side, the analysis of one packet as OBS hands it (10 ms of stereo at
// 48 kHz: the mix-down, the beat tracker's hops, the spectrum of the latest
// 40 ms, the hand-over), with its share of the packet's own duration as a
// counter; on the graphics thread, what a frame adds to get its spectrum
// and beat (the read of the hand-over and the beat clock), while the audio
// side keeps writing. The sound is a click track, so beats come and the
// clock is refitted as the filter does when one is found.
#include "FrameSound.h"
#include "SoundAnalysis.h"
#include "SoundExchange.h"
#include "TestSound.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace
{
constexpr int rate = 48000;
constexpr std::uint32_t packet = rate / 100;
constexpr std::uint64_t packetNs = 10000000;

void BM_AudioSidePacket(benchmark::State& state)
{
    const std::vector<float> clicks = TestSound(rate, 8.0).clicks(120.0, 0.8f).samples();
    SoundExchange exchange;
    SoundAnalysis analysis;
    analysis.start(rate, 2, exchange);
    std::size_t at = 0;
    std::uint64_t time = 1000000000;
    for (auto _ : state)
    {
        const float* planes[2] = {clicks.data() + at, clicks.data() + at};
        analysis.hear(planes, packet, time, false, exchange);
        at = at + 2 * packet <= clicks.size() ? at + packet : 0;
        time += packetNs;
    }
    state.counters["shareOfPacket"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.010,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GraphicsSideFrame(benchmark::State& state)
{
    const std::vector<float> clicks = TestSound(rate, 8.0).clicks(120.0, 0.8f).samples();
    SoundExchange exchange;
    // The audio side writes in real time's packets meanwhile, as in OBS.
    std::atomic<bool> running{true};
    std::atomic<std::uint64_t> heard{0};
    std::thread audio(
        [&]
        {
            SoundAnalysis analysis;
            analysis.start(rate, 2, exchange);
            std::size_t at = 0;
            std::uint64_t time = 1000000000;
            while (running)
            {
                const float* planes[2] = {clicks.data() + at, clicks.data() + at};
                analysis.hear(planes, packet, time, false, exchange);
                at = at + 2 * packet <= clicks.size() ? at + packet : 0;
                time += packetNs;
                heard.store(time);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    // Beats found first, so that the frames hand the effect a tempo.
    while (heard.load() < 1000000000 + 12000000000ull)
        std::this_thread::yield();
    FrameSound sound;
    const FrameSound::Tempo found;
    AudioFrame frame;
    int frameRate = 0;
    std::int64_t withBeat = 0;
    for (auto _ : state)
    {
        withBeat += sound.frame(exchange, found, heard.load(), frame, frameRate) && frame.beat;
        benchmark::DoNotOptimize(frame.spectrum.data());
    }
    running = false;
    audio.join();
    state.counters["framesWithBeat"] =
        static_cast<double>(withBeat) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
} // namespace

BENCHMARK(BM_AudioSidePacket)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphicsSideFrame)->Unit(benchmark::kMicrosecond);
