// A sound a test makes and writes as a WAV file (16-bit PCM), so that the
// decoder, the analysers and the renderers work on a file whose content the
// test knows: silence, tones, a sweep, a click track at a known tempo.
#pragma once

#include <string>
#include <vector>

class TestSound
{
public:
    // seconds of silence at rate.
    TestSound(int rate, double seconds);

    // A sine of frequency hz added from..to seconds (to < 0: the end).
    TestSound& tone(double hz, float amplitude, double from = 0.0, double to = -1.0);
    // A sine gliding from fromHz to toHz evenly on a log scale over the
    // whole sound.
    TestSound& sweep(double fromHz, double toHz, float amplitude);
    // A click on every beat at bpm from the first beat at first seconds: a
    // 2 kHz tone that dies away within 30 ms, the kind of tick a metronome
    // makes.
    TestSound& clicks(double bpm, float amplitude, double first = 0.0);

    const std::vector<float>& samples() const { return mono; }
    int rate() const { return sampleRate; }
    // The sound in every one of channels; false when the file cannot be
    // written.
    bool writeWav(const std::string& path, int channels = 1) const;

private:
    int sampleRate;
    std::vector<float> mono;
};
