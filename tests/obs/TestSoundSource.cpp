/*
 * Implements the test sound source. Each source owns a Player whose thread sends the looped
 * samples to OBS every 10 ms. create stores the samples only after that thread has begun, so the
 * first packets may be silence. hush stops sending, but the thread keeps running until destroy
 * stops and joins it.
 */
#include "TestSoundSource.h"

#include <util/platform.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace
{
// 48000 / 100 = 480 samples, 10 ms of audio per packet.
constexpr std::uint32_t packet = TestSoundSource::rate / 100;

struct Player
{
    std::mutex guard;
    std::vector<float> samples;
    // These are atomic because hush and destroy write them while play reads them.
    std::atomic<bool> playing{true};
    std::atomic<bool> running{true};
    std::thread thread;
};

Player* playerOf(void* data)
{
    return static_cast<Player*>(data);
}

const char* name(void*)
{
    return "Test sound";
}

void play(Player* player, obs_source_t* source)
{
    std::vector<float> left(packet), right(packet);
    std::size_t at = 0;
    // Packets stamped with the time they stand for, sent as that time comes.
    std::uint64_t time = os_gettime_ns();
    while (player->running)
    {
        os_sleepto_ns(time);
        if (player->playing)
        {
            {
                const std::lock_guard<std::mutex> lock(player->guard);
                for (std::uint32_t i = 0; i < packet; ++i)
                {
                    // Mono goes to both channels. Empty samples give zeros and keep at at 0. With
                    // 3 samples, at runs 0, 1, 2, 0 and so on.
                    left[i] = right[i] = player->samples.empty() ? 0.0f : player->samples[at];
                    at = player->samples.empty() ? 0 : (at + 1) % player->samples.size();
                }
            }
            obs_source_audio audio = {};
            audio.data[0] = reinterpret_cast<const std::uint8_t*>(left.data());
            audio.data[1] = reinterpret_cast<const std::uint8_t*>(right.data());
            audio.frames = packet;
            audio.speakers = SPEAKERS_STEREO;
            audio.format = AUDIO_FORMAT_FLOAT_PLANAR;
            audio.samples_per_sec = TestSoundSource::rate;
            audio.timestamp = time;
            obs_source_output_audio(source, &audio);
        }
        // 480 * 1e9 / 48000 = 10,000,000 ns. The clock moves on even while hushed, so the sleeps
        // keep pace.
        time += static_cast<std::uint64_t>(packet) * 1000000000ull / TestSoundSource::rate;
    }
}

void* make(obs_data_t*, obs_source_t* source)
{
    auto* player = new Player;
    player->thread = std::thread(play, player, source);
    return player;
}

void destroy(void* data)
{
    Player* player = playerOf(data);
    // The thread is joined before delete, so play never touches a freed Player. It exits after at
    // most one more sleep.
    player->running = false;
    player->thread.join();
    delete player;
}
} // namespace

void TestSoundSource::registerType()
{
    obs_source_info info = {};
    info.id = id;
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_AUDIO;
    info.get_name = name;
    info.create = make;
    info.destroy = destroy;
    obs_register_source(&info);
}

obs_source_t* TestSoundSource::create(const std::string& sourceName, const std::vector<float>& samples)
{
    // Unlike the picture source, this one is public.
    obs_source_t* source = obs_source_create(id, sourceName.c_str(), nullptr, nullptr);
    Player* player = playerOf(obs_obj_get_data(source));
    const std::lock_guard<std::mutex> lock(player->guard);
    player->samples = samples;
    return source;
}

void TestSoundSource::hush(obs_source_t* source)
{
    playerOf(obs_obj_get_data(source))->playing = false;
}
