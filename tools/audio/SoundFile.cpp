/*
 * Decodes a file's best audio stream with FFmpeg into interleaved float samples at the stream's
 * own channels and rate, plus a mono mix averaging each frame. load() opens the input, finds the
 * stream, opens a one-thread decoder and a format-only converter, then sends each packet and
 * drains the frames it yields, flushing at the end. Each FFmpeg object sits in an owner from
 * FFmpegOwners, so every early return frees what was made.
 */
#include "SoundFile.h"

#include "FFmpegOwners.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <cstdio>
#include <memory>

namespace
{
using ffmpeg::CodecFreer;
using ffmpeg::FrameFreer;
using ffmpeg::PacketFreer;
using ffmpeg::ResamplerFreer;
using FormatCloser = ffmpeg::InputCloser;

// Interleaved float samples of the stream's own channels and rate: only the
// sample format changes; they are kept as they are, and their plain mean is
// the mix-down.
class Converter
{
public:
    bool open(const AVCodecContext& codec, std::string& error)
    {
        // A layout of unspecified order is replaced by the default for its channel count, so the
        // converter gets an ordered one.
        AVChannelLayout layout = {};
        if (codec.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&layout, codec.ch_layout.nb_channels);
        else if (av_channel_layout_copy(&layout, &codec.ch_layout) < 0)
            return fail("its channel layout cannot be read", error);
        SwrContext* context = nullptr;
        const int made = swr_alloc_set_opts2(&context, &layout, AV_SAMPLE_FMT_FLT, codec.sample_rate, &layout,
                                             codec.sample_fmt, codec.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        // Owned before the checks, so a failed allocation result or swr_init still frees the
        // context.
        resampler.reset(context);
        if (made < 0 || swr_init(context) < 0)
            return fail("its sample format cannot be converted", error);
        return true;
    }
    void append(const AVFrame& frame, int channels, std::vector<float>& mono, std::vector<float>& all)
    {
        // Room for nb_samples frames of every channel; a negative return from swr_convert appends
        // nothing to either buffer.
        interleaved.resize(static_cast<std::size_t>(frame.nb_samples) * channels);
        auto* out = reinterpret_cast<std::uint8_t*>(interleaved.data());
        const int converted = swr_convert(resampler.get(), &out, frame.nb_samples,
                                          const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
        if (converted > 0)
            all.insert(all.end(), interleaved.begin(),
                       interleaved.begin() + static_cast<std::ptrdiff_t>(converted) * channels);
        // The mono value is the mean of a frame's channels: stereo 0.5 and -0.1 give 0.2.
        for (int i = 0; i < converted; ++i)
        {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c)
                sum += interleaved[static_cast<std::size_t>(i) * channels + c];
            mono.push_back(sum / static_cast<float>(channels));
        }
    }

private:
    static bool fail(const std::string& why, std::string& error)
    {
        error = why;
        return false;
    }
    std::unique_ptr<SwrContext, ResamplerFreer> resampler;
    std::vector<float> interleaved;
};
} // namespace

bool SoundFile::load(const std::string& path, std::string& error)
{
    // Cleared first, so a failed load leaves no samples, a zero rate and zero channels.
    sourcePath = path;
    mono.clear();
    interleaved.clear();
    sampleRate = 0;
    channels = 0;
    const std::string prefix = "cannot read sound \"" + path + "\": ";

    AVFormatContext* opened = nullptr;
    if (const int code = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); code < 0)
    {
        error = prefix + ffmpeg::errorText(code);
        return false;
    }
    std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    if (const int code = avformat_find_stream_info(format.get(), nullptr); code < 0)
    {
        error = prefix + ffmpeg::errorText(code);
        return false;
    }
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    // No audio stream and an audio stream without a usable decoder get different messages.
    if (stream == AVERROR_STREAM_NOT_FOUND)
    {
        error = prefix + "it holds no sound";
        return false;
    }
    if (stream < 0 || decoder == nullptr)
    {
        error = prefix + "no decoder for its sound here";
        return false;
    }
    std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), format->streams[stream]->codecpar) < 0)
    {
        error = prefix + "its sound's parameters cannot be read";
        return false;
    }
    // One thread: the same file decodes to the same samples everywhere.
    codec->thread_count = 1;
    if (const int code = avcodec_open2(codec.get(), decoder, nullptr); code < 0)
    {
        error = prefix + ffmpeg::errorText(code);
        return false;
    }
    // Checked before the converter is made, so it gets a positive rate and channel count.
    if (codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0)
    {
        error = prefix + "its sound has no sample rate or no channels";
        return false;
    }
    Converter converter;
    std::string why;
    if (!converter.open(*codec, why))
    {
        error = prefix + why;
        return false;
    }

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    const int channelCount = codec->ch_layout.nb_channels;
    auto drain = [&]()
    {
        // Takes every frame the decoder has ready; the loop ends when it needs more input or,
        // after the flush, at end of stream.
        while (avcodec_receive_frame(codec.get(), frame.get()) >= 0)
        {
            converter.append(*frame, channelCount, mono, interleaved);
            av_frame_unref(frame.get());
        }
    };
    // A damaged packet is skipped, as players do; a file that yields no
    // sample at all is refused below.
    while (av_read_frame(format.get(), packet.get()) >= 0)
    {
        // Packets of other streams are just released; one the decoder refuses is skipped without
        // draining.
        if (packet->stream_index == stream && avcodec_send_packet(codec.get(), packet.get()) >= 0)
            drain();
        av_packet_unref(packet.get());
    }
    // A null packet flushes the decoder, and this drain collects the frames it still held.
    avcodec_send_packet(codec.get(), nullptr);
    drain();

    if (mono.empty())
    {
        error = prefix + "it holds no samples";
        return false;
    }
    sampleRate = codec->sample_rate;
    channels = channelCount;
    codecName = decoder->name;
    return true;
}

bool SoundFile::holdsSound(const std::string& path)
{
    AVFormatContext* opened = nullptr;
    // The same probe as load() without decoding; with no decoder asked for, a stream counts even
    // if nothing here decodes it.
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0)
        return false;
    std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return false;
    return av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
}

std::string SoundFile::describe() const
{
    char text[96];
    // For example " (1.50 s, 44100 Hz, 1 channel, pcm_s16le)"; a longer text is truncated to fit
    // the 96 bytes.
    std::snprintf(text, sizeof text, " (%.2f s, %d Hz, %d channel%s, %s)", seconds(), sampleRate, channels,
                  channels == 1 ? "" : "s", codecName.c_str());
    return sourcePath + text;
}
