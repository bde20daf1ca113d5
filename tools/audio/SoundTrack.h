// The sound a host plays an effect to, as one piece: a file decoded whole
// before the first frame, its beats as aubio finds them, at any moment the
// spectrum a VJ host hands the effect, and the sound put beside the picture
// of a video written. Where the build has no sound (the Windows build
// carries no FFmpeg) available is false and load refuses.
#pragma once

#include <memory>
#include <string>
#include <vector>

class SoundTrack
{
public:
    static const bool available;

    SoundTrack();
    ~SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    // Whether a file (a video) holds a sound stream; false in a build
    // without sound.
    static bool holdsSound(const std::string& path);

    // False with error set when the file cannot be read as sound.
    bool load(const std::string& path, std::string& error);
    bool loaded() const;
    int rate() const;
    double seconds() const;
    // Mono float samples at rate().
    const std::vector<float>& samples() const;
    // "path (2.50 s, 44100 Hz, 2 channels, mp3)".
    std::string describe() const;

    // The beats in seconds; empty when the sound has none to follow.
    std::vector<double> beats() const;
    // The spectrum at that moment (AudioBandAnalyser's 64 bands).
    void spectrum(double seconds, std::vector<float>& bands);
    // The sound from time 0, cut to seconds, with all its channels, into the
    // video at path.
    bool addTo(const std::string& video, double seconds, std::string& error) const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts;
};
