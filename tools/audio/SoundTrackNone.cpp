// The sound of a build without FFmpeg (Windows): no file is read, so no
// frame carries a spectrum and no video a sound.
#include "SoundTrack.h"

const bool SoundTrack::available = false;

struct SoundTrack::Parts
{
    std::vector<float> none;
};

SoundTrack::SoundTrack() : parts(std::make_unique<Parts>()) {}

SoundTrack::~SoundTrack() = default;

bool SoundTrack::holdsSound(const std::string&)
{
    return false;
}

bool SoundTrack::load(const std::string& path, std::string& error)
{
    error = "cannot read sound \"" + path + "\": this build has no sound (the Windows build carries no FFmpeg)";
    return false;
}

bool SoundTrack::loaded() const
{
    return false;
}

int SoundTrack::rate() const
{
    return 0;
}

double SoundTrack::seconds() const
{
    return 0.0;
}

const std::vector<float>& SoundTrack::samples() const
{
    return parts->none;
}

std::string SoundTrack::describe() const
{
    return "";
}

std::vector<double> SoundTrack::beats() const
{
    return {};
}

void SoundTrack::spectrum(double, std::vector<float>& bands)
{
    bands.clear();
}

bool SoundTrack::addTo(const std::string& video, double, std::string& error) const
{
    error = "cannot add the sound to \"" + video + "\": this build has no sound";
    return false;
}
