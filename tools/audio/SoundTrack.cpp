/*
 * Joins the FFmpeg side of the sound. SoundFile decodes the file, an AudioBandAnalyser built at
 * the file's rate answers spectrum, BeatTracker finds beats in the mono samples, and SoundMuxer
 * writes the interleaved samples with their channel count and rate into a video.
 */
#include "SoundTrack.h"

#include "AudioBandAnalyser.h"
#include "BeatTracker.h"
#include "SoundFile.h"
#include "SoundMuxer.h"

extern "C"
{
#include <libavutil/log.h>
}

const bool SoundTrack::available = true;

struct SoundTrack::Parts
{
    SoundFile file;
    std::unique_ptr<AudioBandAnalyser> analyser;
};

SoundTrack::SoundTrack() : parts(std::make_unique<Parts>()) {}

SoundTrack::~SoundTrack() = default;

bool SoundTrack::holdsSound(const std::string& path)
{
    // Logging is quieted here too, since holdsSound can be called before any load.
    av_log_set_level(AV_LOG_QUIET);
    return SoundFile::holdsSound(path);
}

bool SoundTrack::load(const std::string& path, std::string& error)
{
    // The analyser is dropped first, so a failed load leaves loaded() false.
    parts->analyser.reset();
    // FFmpeg's own log lines would only repeat the one message a host gives.
    av_log_set_level(AV_LOG_QUIET);
    if (!parts->file.load(path, error))
        return false;
    parts->analyser = std::make_unique<AudioBandAnalyser>(parts->file.rate());
    return true;
}

bool SoundTrack::loaded() const
{
    return parts->analyser != nullptr;
}

int SoundTrack::rate() const
{
    return parts->file.rate();
}

double SoundTrack::seconds() const
{
    return parts->file.seconds();
}

const std::vector<float>& SoundTrack::samples() const
{
    return parts->file.samples();
}

std::string SoundTrack::describe() const
{
    return parts->file.describe();
}

std::vector<double> SoundTrack::beats() const
{
    // Beats are tracked again on every call; nothing is kept between calls.
    return BeatTracker::beats(samples(), rate());
}

void SoundTrack::spectrum(double seconds, std::vector<float>& bands)
{
    if (parts->analyser)
        parts->analyser->at(samples(), seconds, bands);
    else
        bands.clear();
}

bool SoundTrack::addTo(const std::string& video, double seconds, std::string& error) const
{
    return SoundMuxer::addSound(video, parts->file.interleavedSamples(), parts->file.channelCount(), rate(), seconds,
                                error);
}
