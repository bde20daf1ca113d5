// A sound file decoded whole through FFmpeg's libraries: the best audio
// stream of any container FFmpeg reads (a sound file, or a video's own
// sound), as float samples at the file's own rate, both with every channel
// kept (for the sound a video carries) and mixed down to one channel (the
// mean of the channels, for the analysis). Hosts analyse
// the sound before the first frame, so a render never waits on the decoder
// and depends on nothing but the file.
#pragma once

#include <string>
#include <vector>

class SoundFile
{
public:
    // False with error set ("cannot read sound ...: why") when the file
    // cannot be opened, holds no audio stream, has no decoder here or holds
    // no samples.
    bool load(const std::string& path, std::string& error);

    // Whether the file holds a sound stream at all (a video without sound
    // does not); false too for a file that cannot be opened.
    static bool holdsSound(const std::string& path);

    const std::vector<float>& samples() const { return mono; }
    // Every channel, interleaved: frame i's channel c is at i * channels + c.
    const std::vector<float>& interleavedSamples() const { return interleaved; }
    int channelCount() const { return channels; }
    int rate() const { return sampleRate; }
    double seconds() const { return sampleRate > 0 ? static_cast<double>(mono.size()) / sampleRate : 0.0; }
    // "path (2.5 s, 44100 Hz, 2 channels, mp3)" for the renderer's summary.
    std::string describe() const;

private:
    std::string sourcePath;
    std::string codecName;
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> mono;
    std::vector<float> interleaved;
};
