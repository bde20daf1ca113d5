/*
 * Ties a decoded sound file or the default input to a spectrum analyser and a beat clock, and
 * fills one AudioFrame per call of frame. While a file plays, the sound's clock is the output's
 * playback position; otherwise it is a steady clock started in start. Beats are counted on that
 * clock, folded into the file's length when a file is loaded. start must come after openFile or
 * useInput, since it makes the analyser only when rate() is then nonzero.
 */
#include "LiveSound.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

bool LiveSound::openFile(const std::string& path, std::string& error)
{
    if (!file.load(path, error))
        return false;
    // A tempo already running, as setTempo starts one, is kept over the beats found in the file.
    if (!beat.running() && beat.setBeats(file.beats()))
        tempoSource = "found in the sound";
    return true;
}

void LiveSound::setTempo(double bpm)
{
    beat.setTempo(bpm);
    tempoSource = "given";
}

int LiveSound::rate() const
{
    // A file takes precedence over the input; with neither the rate is 0, and start then makes no
    // analyser.
    return file.loaded() ? file.rate() : (listening ? SoundInput::rate : 0);
}

void LiveSound::start(std::string& notice)
{
    started = std::chrono::steady_clock::now();
    if (rate() > 0)
        analyser = std::make_unique<AudioBandAnalyser>(rate());
    std::string error;
    if (file.loaded())
    {
        playing = output.start(file.samples(), file.rate(), error);
        if (!playing)
            notice = error + "; the picture follows the sound's time unheard";
    }
    else if (listening)
    {
        hearing = input.start(error);
        if (!hearing)
            notice = error + "; the effect hears silence";
    }
}

void LiveSound::stop()
{
    output.stop();
    input.stop();
    playing = false;
    hearing = false;
}

double LiveSound::timeline() const
{
    if (playing)
        return output.heard();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// A 10-second file at timeline 25 s gives a beat time of 5 s.
double LiveSound::beatTime() const
{
    // A file loops: its bars start again with it.
    return file.loaded() ? std::fmod(timeline(), file.seconds()) : timeline();
}

const AudioFrame& LiveSound::frame()
{
    // Cleared on each call, so without an analyser the effect gets an empty spectrum.
    audio.spectrum.clear();
    if (analyser)
    {
        const std::size_t size = static_cast<std::size_t>(analyser->windowSize());
        if (file.loaded())
        {
            // The window centred on what the listener hears now.
            const auto centre = static_cast<long long>(beatTime() * file.rate());
            const auto count = static_cast<long long>(file.samples().size());
            // Samples before the start or past the end stay 0: with a window of 2048 and centre
            // sample 100, the first 924 entries are silence.
            window.assign(size, 0.0f);
            for (std::size_t i = 0; i < size; ++i)
            {
                const long long s = centre - static_cast<long long>(size / 2) + static_cast<long long>(i);
                if (s >= 0 && s < count)
                    window[i] = file.samples()[static_cast<std::size_t>(s)];
            }
        }
        else
            input.latest(size, window);
        analyser->analyse(window.data(), audio.spectrum);
        double power = 0.0;
        for (const float sample : window)
            power += static_cast<double>(sample) * sample;
        const double rms = std::sqrt(power / static_cast<double>(size));
        // The RMS turns into decibels, with -120 for near silence: an RMS of 0.1 gives -20 dB.
        levelDb = static_cast<float>(rms > 1e-6 ? 20.0 * std::log10(rms) : -120.0);
    }
    audio.beat = beat.running();
    const double t = beatTime();
    // Without a running clock, bpm and bar phase are both 0.
    audio.bpm = audio.beat ? beat.bpm(t) : 0.0f;
    audio.barPhase = audio.beat ? beat.barPhase(t) : 0.0f;
    return audio;
}

void LiveSound::tapAt(double seconds)
{
    taps.tap(seconds);
    // A single tap changes nothing; the tempo is set once TapTempo has enough taps, anchored on
    // the last one.
    if (taps.ready())
    {
        beat.setTempo(taps.bpm(), taps.lastTap());
        tempoSource = "tapped";
    }
}

void LiveSound::draw()
{
    if (analyser)
    {
        // -60 dB to full scale across the meter.
        const float fill = std::clamp((levelDb + 60.0f) / 60.0f, 0.0f, 1.0f);
        char level[32];
        // Only the floor value of -120 dB shows "silence"; a level of -30 dB fills the meter
        // halfway.
        std::snprintf(level, sizeof level, levelDb > -120.0f ? "%.0f dB" : "silence", static_cast<double>(levelDb));
        ImGui::ProgressBar(fill, ImVec2(200.0f, 0.0f), level);
        ImGui::SameLine();
        ImGui::TextUnformatted(file.loaded() ? (playing ? "playing" : "unheard") : (hearing ? "input" : "no input"));
    }
    if (beat.running())
        ImGui::Text("Tempo %.1f bpm (%s), bar %.2f", static_cast<double>(audio.bpm), tempoSource.c_str(),
                    static_cast<double>(audio.barPhase));
    else
        ImGui::TextUnformatted("No tempo: tap T twice or more, or give --bpm");
    if (ImGui::Button("Tap tempo (T)"))
        tap();
    ImGui::Separator();
}
