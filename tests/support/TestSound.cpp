/*
 * Mixes tones, sweeps and clicks additively into one mono float buffer, each call returning the
 * object for chaining, then writes it as 16-bit PCM WAV with a header built byte by byte in
 * little-endian order; sums past full scale are clipped only when written.
 */
#include "TestSound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace
{
const double pi = std::acos(-1.0);

// Low byte first, as RIFF wants: 0x12345678 is written 78 56 34 12.
void put32(std::ofstream& out, std::uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    out.write(bytes, 4);
}

void put16(std::ofstream& out, std::uint16_t value)
{
    const char bytes[2] = {static_cast<char>(value), static_cast<char>(value >> 8)};
    out.write(bytes, 2);
}
} // namespace

// The length rounds to whole samples: 1.5 s at 44100 Hz gives 66150 zeros.
TestSound::TestSound(int rate, double seconds)
    : sampleRate(rate), mono(static_cast<std::size_t>(std::lround(seconds * rate)), 0.0f)
{
}

TestSound& TestSound::tone(double hz, float amplitude, double from, double to)
{
    const auto begin = static_cast<std::size_t>(std::lround(from * sampleRate));
    // The start rounds but the end truncates; an end past the sound stops at its length, so a tone
    // never writes past the buffer.
    const std::size_t end = to < 0.0 ? mono.size() : std::min(mono.size(), static_cast<std::size_t>(to * sampleRate));
    for (std::size_t i = begin; i < end; ++i)
        mono[i] += amplitude * static_cast<float>(std::sin(2.0 * pi * hz * static_cast<double>(i) / sampleRate));
    return *this;
}

TestSound& TestSound::sweep(double fromHz, double toHz, float amplitude)
{
    const double length = static_cast<double>(mono.size()) / sampleRate;
    const double rise = std::log(toHz / fromHz);
    for (std::size_t i = 0; i < mono.size(); ++i)
    {
        const double t = static_cast<double>(i) / sampleRate;
        // The phase whose rate of change is fromHz * (toHz / fromHz)^(t / length).
        const double phase = 2.0 * pi * fromHz * length / rise * (std::exp(t / length * rise) - 1.0);
        mono[i] += amplitude * static_cast<float>(std::sin(phase));
    }
    return *this;
}

TestSound& TestSound::clicks(double bpm, float amplitude, double first)
{
    const double period = 60.0 / bpm;
    // 30 ms per click; by then e^(-t/6 ms) is near e^-5, under 1 percent.
    const auto clickLength = static_cast<std::size_t>(0.03 * sampleRate);
    // Beats step by the period, 0.5 s at 120 bpm; a click near the end is cut short at the buffer.
    for (double beat = first; beat * sampleRate < static_cast<double>(mono.size()); beat += period)
    {
        const auto start = static_cast<std::size_t>(std::lround(beat * sampleRate));
        for (std::size_t i = 0; i < clickLength && start + i < mono.size(); ++i)
        {
            const double t = static_cast<double>(i) / sampleRate;
            mono[start + i] += amplitude * static_cast<float>(std::exp(-t / 0.006) * std::sin(2.0 * pi * 2000.0 * t));
        }
    }
    return *this;
}

bool TestSound::writeWav(const std::string& path, int channels) const
{
    std::ofstream out(path, std::ios::binary);
    const auto frames = static_cast<std::uint32_t>(mono.size());
    const auto blockAlign = static_cast<std::uint16_t>(2 * channels);
    // Mono is copied into every channel: 1 s of stereo at 44100 Hz is 176400 data bytes.
    const std::uint32_t dataBytes = frames * blockAlign;
    out.write("RIFF", 4);
    // The RIFF size counts all that follows these 8 bytes: the 36 remaining header bytes plus the
    // data.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, static_cast<std::uint16_t>(channels));
    put32(out, static_cast<std::uint32_t>(sampleRate));
    put32(out, static_cast<std::uint32_t>(sampleRate) * blockAlign);
    put16(out, blockAlign);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (const float sample : mono)
    {
        // Clamped before scaling, so 1.3 writes 32767 instead of wrapping.
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
        for (int c = 0; c < channels; ++c)
            put16(out, static_cast<std::uint16_t>(value));
    }
    return static_cast<bool>(out);
}
