/*
 * Rewrites a finished video with a sound added, through FFmpeg. Muxing opens the video for reading
 * and makes an output context whose container is guessed from the video's name. The output has one
 * stream copying the video's parameters and one fed by a sound encoder. It writes the header into
 * a part file, then interleaves the video's packets, copied untouched, with encoded sound frames
 * by time until both run out. run chains these steps in order and stops at the first failure.
 * addSound runs this beside the video and renames the part file over the video only when every
 * step succeeded; otherwise it removes the part file.
 */
#include "SoundMuxer.h"

#include "FFmpegOwners.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
using ffmpeg::CodecFreer;
using ffmpeg::FrameFreer;
using ffmpeg::PacketFreer;
using ffmpeg::ResamplerFreer;
using InputCloser = ffmpeg::InputCloser;

// Closes the output's file when it is still open, as after a failure past writeHeader. On success
// copy closes it, and avio_closep sets pb to null, so it is not closed twice.
struct OutputFreer
{
    void operator()(AVFormatContext* c) const
    {
        if (c->pb != nullptr)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
// The encoder's rate: the sound's own when the encoder takes it, else the
// nearest one it takes.
int encoderRate(const AVCodec& codec, int rate)
{
    // FFmpeg 7.1 asks through avcodec_get_supported_config and deprecates
    // the field that older releases offer alone; both end the list with 0.
    const int* rates = nullptr;
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(61, 13, 100)
    const void* configs = nullptr;
    int count = 0;
    if (avcodec_get_supported_config(nullptr, &codec, AV_CODEC_CONFIG_SAMPLE_RATE, 0, &configs, &count) >= 0)
        rates = static_cast<const int*>(configs);
#else
    rates = codec.supported_samplerates;
#endif
    // A codec that lists no rates takes any rate, so the sound's own is kept.
    if (rates == nullptr)
        return rate;
    // Walks the zero-ended list and returns at once on an exact match, else keeps the closest; on
    // a tie the earlier one wins, since the test is strict. For 44100 Hz against 96000, 48000 and
    // 32000, the differences are 51900, 3900 and 12100, so the result is 48000.
    int best = rates[0];
    for (const int* r = rates; *r != 0; ++r)
    {
        if (*r == rate)
            return rate;
        if (std::abs(*r - rate) < std::abs(best - rate))
            best = *r;
    }
    return best;
}

// The encoder's first sample format, as encoderRate asks for its rates;
// 16-bit where it names none.
AVSampleFormat encoderFormat(const AVCodec& codec)
{
    const AVSampleFormat* formats = nullptr;
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(61, 13, 100)
    const void* configs = nullptr;
    int count = 0;
    if (avcodec_get_supported_config(nullptr, &codec, AV_CODEC_CONFIG_SAMPLE_FORMAT, 0, &configs, &count) >= 0)
        formats = static_cast<const AVSampleFormat*>(configs);
#else
    formats = codec.sample_fmts;
#endif
    // Only formats[0] is taken; openEncoder refuses it unless it is one of the four layouts encode
    // can fill.
    return formats != nullptr ? formats[0] : AV_SAMPLE_FMT_S16;
}

// Interleaved float samples of channels at from Hz, at to Hz.
std::vector<float> resampled(const std::vector<float>& sound, int channels, int from, int to)
{
    // Equal rates return the input as it is, and no resampler is made.
    if (from == to)
        return sound;
    SwrContext* made = nullptr;
    AVChannelLayout layout = {};
    // The same default layout is used on both sides: only the rate changes, not the channel count
    // or the interleaved float format.
    av_channel_layout_default(&layout, channels);
    swr_alloc_set_opts2(&made, &layout, AV_SAMPLE_FMT_FLT, to, &layout, AV_SAMPLE_FMT_FLT, from, 0, nullptr);
    av_channel_layout_uninit(&layout);
    std::unique_ptr<SwrContext, ResamplerFreer> resampler(made);
    std::vector<float> out;
    if (!resampler || swr_init(made) < 0)
        return out;
    const auto frames = static_cast<int>(sound.size() / static_cast<std::size_t>(channels));
    // swr_get_out_samples estimates the output for this many input frames, with 64 frames of slack
    // on top. The first convert may hold samples back inside the resampler; the second, given no
    // input, flushes them after what the first wrote, so the tail of the sound is kept.
    const auto room = swr_get_out_samples(made, frames) + 64;
    out.resize(static_cast<std::size_t>(room) * static_cast<std::size_t>(channels));
    auto* target = reinterpret_cast<std::uint8_t*>(out.data());
    const auto* source = reinterpret_cast<const std::uint8_t*>(sound.data());
    const int first = swr_convert(made, &target, room, &source, frames);
    int total = std::max(first, 0);
    target = reinterpret_cast<std::uint8_t*>(out.data() + static_cast<std::ptrdiff_t>(total) * channels);
    const int rest = swr_convert(made, &target, room - total, nullptr, 0);
    total += std::max(rest, 0);
    // Shrinks to what the two calls wrote; a failing call counts as zero frames.
    out.resize(static_cast<std::size_t>(total) * static_cast<std::size_t>(channels));
    return out;
}

// Holds the one video being rewritten: the input and output contexts, the sound encoder and the
// two output streams, each released when the Muxing goes out of scope.
class Muxing
{
public:
    Muxing(const std::string& video, const std::string& partPath) : videoPath(video), part(partPath) {}

    bool run(const std::vector<float>& sound, int channels, int rate, double seconds, std::string& error)
    {
        // Each step needs what the one before set up. openOutput copies the stream openVideo
        // found, openEncoder reads the container openOutput chose, the header needs both streams,
        // and copy writes packets after it.
        return openVideo(error) && openOutput(error) && openEncoder(channels, rate, error) && writeHeader(error) &&
               copy(sound, channels, rate, seconds, error);
    }

private:
    // Every message names the video and the step's reason; returning false lets a step end in one
    // return.
    bool fail(const std::string& why, std::string& error) const
    {
        error = "cannot add the sound to \"" + videoPath + "\": " + why;
        return false;
    }

    bool openVideo(std::string& error)
    {
        AVFormatContext* opened = nullptr;
        if (const int code = avformat_open_input(&opened, videoPath.c_str(), nullptr, nullptr); code < 0)
            return fail(ffmpeg::errorText(code), error);
        // Owned from here, so a failure below still closes the input.
        input.reset(opened);
        if (const int code = avformat_find_stream_info(opened, nullptr); code < 0)
            return fail(ffmpeg::errorText(code), error);
        // Only the best video stream is copied; every other input stream, sound included, is
        // skipped in copy.
        videoIndex = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (videoIndex < 0)
            return fail("it holds no video stream", error);
        return true;
    }

    bool openOutput(std::string& error)
    {
        AVFormatContext* made = nullptr;
        // The container follows the video's name; the bytes go to the part file.
        if (avformat_alloc_output_context2(&made, nullptr, nullptr, videoPath.c_str()) < 0 || made == nullptr)
            return fail("FFmpeg knows no container for its name", error);
        output.reset(made);
        // No library version in the file: the same render gives the same bytes.
        made->flags |= AVFMT_FLAG_BITEXACT;
        videoOut = avformat_new_stream(made, nullptr);
        if (videoOut == nullptr ||
            avcodec_parameters_copy(videoOut->codecpar, input->streams[videoIndex]->codecpar) < 0)
            return fail("its video stream cannot be copied", error);
        // The tag is the input container's word for the codec; the output's
        // muxer picks its own.
        videoOut->codecpar->codec_tag = 0;
        // This is only a starting time base: the header may change it, which is why copy rescales
        // packets to videoOut->time_base as it writes them.
        videoOut->time_base = input->streams[videoIndex]->time_base;
        return true;
    }

    bool openEncoder(int channels, int rate, std::string& error)
    {
        // AAC where the container records the encoder's delay (an edit list in
        // MP4, MOV and M4V); elsewhere it would come late by its 1024 samples
        // of priming, so a codec without delay goes there: FLAC in Matroska,
        // 16-bit PCM in AVI and the rest.
        const std::string container = output->oformat->name;
        const AVCodecID preferred = container == "mp4" || container == "mov" || container == "ipod"
                                        ? AV_CODEC_ID_AAC
                                        : (container == "matroska" ? AV_CODEC_ID_FLAC : AV_CODEC_ID_PCM_S16LE);
        AVCodecID id = AV_CODEC_ID_NONE;
        // Tries the preferred codec first, then 16-bit PCM. Each is taken only when the container
        // accepts it and this FFmpeg has its encoder.
        for (const AVCodecID candidate : {preferred, AV_CODEC_ID_PCM_S16LE})
            if (avformat_query_codec(output->oformat, candidate, FF_COMPLIANCE_NORMAL) == 1 &&
                avcodec_find_encoder(candidate) != nullptr)
            {
                id = candidate;
                break;
            }
        if (id == AV_CODEC_ID_NONE)
            return fail("its container takes none of the sound codecs this host writes", error);
        const AVCodec* codec = avcodec_find_encoder(id);
        encoder.reset(avcodec_alloc_context3(codec));
        if (!encoder)
            return fail("no memory for the sound encoder", error);
        encoder->sample_fmt = encoderFormat(*codec);
        // These are the four layouts encode fills; FLT goes through its default branch.
        if (encoder->sample_fmt != AV_SAMPLE_FMT_FLTP && encoder->sample_fmt != AV_SAMPLE_FMT_FLT &&
            encoder->sample_fmt != AV_SAMPLE_FMT_S16 && encoder->sample_fmt != AV_SAMPLE_FMT_S16P)
            return fail(std::string("the ") + codec->name + " encoder wants samples this host does not make", error);
        encoder->sample_rate = encoderRate(*codec, rate);
        av_channel_layout_default(&encoder->ch_layout, channels);
        // The time base counts samples, so a frame's pts is the index of its first sample, as
        // encode sets it.
        encoder->time_base = AVRational{1, encoder->sample_rate};
        if (id == AV_CODEC_ID_AAC)
            encoder->bit_rate = 128000;
        encoder->thread_count = 1;
        encoder->flags |= AV_CODEC_FLAG_BITEXACT;
        // A container that wants codec setup in its header gets the encoder's global header in
        // extradata.
        if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int code = avcodec_open2(encoder.get(), codec, nullptr); code < 0)
            return fail(std::string("the ") + codec->name + " encoder refused: " + ffmpeg::errorText(code), error);
        soundOut = avformat_new_stream(output.get(), nullptr);
        // Parameters are copied only after avcodec_open2, once the encoder has settled its frame
        // size and extradata.
        if (soundOut == nullptr || avcodec_parameters_from_context(soundOut->codecpar, encoder.get()) < 0)
            return fail("the sound stream cannot be made", error);
        soundOut->time_base = encoder->time_base;
        return true;
    }

    bool writeHeader(std::string& error)
    {
        // The bytes go to the part file and never to the video, so a failure leaves the video
        // untouched.
        if (const int code = avio_open(&output->pb, part.c_str(), AVIO_FLAG_WRITE); code < 0)
            return fail("\"" + part + "\": " + ffmpeg::errorText(code), error);
        if (const int code = avformat_write_header(output.get(), nullptr); code < 0)
            return fail(ffmpeg::errorText(code), error);
        return true;
    }

    bool write(AVPacket* packet, std::string& error)
    {
        // av_interleaved_write_frame takes over the packet's data and leaves the packet blank, so
        // the same packet can be reused for the next read.
        if (const int code = av_interleaved_write_frame(output.get(), packet); code < 0)
            return fail(ffmpeg::errorText(code), error);
        return true;
    }

    // Every packet the encoder has ready, into the file.
    bool drainEncoder(std::string& error)
    {
        std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
        // Receives until the encoder wants more input or has ended. Each pts, counted in samples,
        // is rescaled to the sound stream's time base, which the header may have changed.
        while (avcodec_receive_packet(encoder.get(), packet.get()) >= 0)
        {
            av_packet_rescale_ts(packet.get(), encoder->time_base, soundOut->time_base);
            packet->stream_index = soundOut->index;
            if (!write(packet.get(), error))
                return false;
        }
        return true;
    }

    // One encoder frame of samples from sound (interleaved) at frame start;
    // null at the end.
    bool encode(const std::vector<float>& sound, std::size_t& start, std::string& error)
    {
        const auto channels = static_cast<std::size_t>(encoder->ch_layout.nb_channels);
        const std::size_t total = sound.size() / channels;
        // Past the end, a null frame flushes the encoder and its held-back packets are drained.
        // copy reaches this branch once, on the call where soundDone turns true.
        if (start >= total)
        {
            avcodec_send_frame(encoder.get(), nullptr);
            return drainEncoder(error);
        }
        // An encoder with no fixed frame size, as PCM reports, gets 1024 frames at a time. The
        // last frame holds what is left: 1324 frames give 1024, then 300.
        const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
        const auto count = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(frameSize), total - start));
        std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
        frame->nb_samples = count;
        frame->format = encoder->sample_fmt;
        frame->sample_rate = encoder->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            return fail("no memory for a sound frame", error);
        const float* from = sound.data() + start * channels;
        const auto n = static_cast<std::size_t>(count);
        // Clamps to -1..1, scales by 32767 and rounds to nearest: 0.5 becomes 16384 (16383.5
        // rounded away from zero), and -1 becomes -32767.
        auto s16 = [](float v)
        { return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); };
        switch (encoder->sample_fmt)
        {
        // Packed 16-bit keeps the interleaved order sample by sample.
        case AV_SAMPLE_FMT_S16:
            for (std::size_t i = 0; i < n * channels; ++i)
                reinterpret_cast<std::int16_t*>(frame->data[0])[i] = s16(from[i]);
            break;
        // Planar layouts have one plane per channel, each filled with channel c from every frame.
        case AV_SAMPLE_FMT_S16P:
            for (std::size_t c = 0; c < channels; ++c)
                for (std::size_t i = 0; i < n; ++i)
                    reinterpret_cast<std::int16_t*>(frame->extended_data[c])[i] = s16(from[i * channels + c]);
            break;
        case AV_SAMPLE_FMT_FLTP:
            for (std::size_t c = 0; c < channels; ++c)
                for (std::size_t i = 0; i < n; ++i)
                    reinterpret_cast<float*>(frame->extended_data[c])[i] = from[i * channels + c];
            break;
        // FLT, packed float, is a straight copy.
        default:
            std::copy_n(from, n * channels, reinterpret_cast<float*>(frame->data[0]));
            break;
        }
        // The pts is the index of the frame's first sample in the encoder's 1/rate time base;
        // start then moves past this frame.
        frame->pts = static_cast<std::int64_t>(start);
        start += n;
        if (const int code = avcodec_send_frame(encoder.get(), frame.get()); code < 0)
            return fail("the sound encoder failed: " + ffmpeg::errorText(code), error);
        return drainEncoder(error);
    }

    bool copy(const std::vector<float>& all, int channels, int rate, double seconds, std::string& error)
    {
        const auto width = static_cast<std::size_t>(channels);
        // Counts the wanted length in floats: 2.5 s at 44100 Hz with 2 channels is 110250 frames,
        // or 220500 floats. A shorter sound is kept whole, and a negative length keeps nothing.
        const auto wanted = static_cast<std::size_t>(std::max(0.0, std::round(seconds * rate))) * width;
        std::vector<float> sound(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(wanted, all.size())));
        // The cut is made before resampling, so it is counted at the sound's own rate.
        sound = resampled(sound, channels, rate, encoder->sample_rate);
        const std::size_t soundFrames = sound.size() / width;

        const AVRational videoBase = input->streams[videoIndex]->time_base;
        std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
        // Reads until the next video packet and unreferences every other packet; returns false at
        // the input's end or on a read error.
        auto nextVideo = [&]()
        {
            while (av_read_frame(input.get(), packet.get()) >= 0)
            {
                if (packet->stream_index == videoIndex)
                    return true;
                av_packet_unref(packet.get());
            }
            return false;
        };
        bool haveVideo = nextVideo();
        std::size_t soundAt = 0;
        bool soundDone = false;
        // The two streams go in by time, so that the muxer holds back little.
        while (haveVideo || !soundDone)
        {
            // Uses the decode time where known, else pts; a packet with neither is compared as
            // time 0.
            const std::int64_t videoTime = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            // Video goes next while its time is not after the next sound sample's, so a tie sends
            // the video first. With video dts 1000 in 1/90000 (about 0.011 s) against soundAt 441
            // in 1/44100 (0.01 s), the sound goes first.
            const bool videoFirst =
                haveVideo && (soundDone || av_compare_ts(videoTime == AV_NOPTS_VALUE ? 0 : videoTime, videoBase,
                                                         static_cast<std::int64_t>(soundAt),
                                                         AVRational{1, encoder->sample_rate}) <= 0);
            if (videoFirst)
            {
                av_packet_rescale_ts(packet.get(), videoBase, videoOut->time_base);
                packet->stream_index = videoOut->index;
                // The byte position belongs to the input file and means nothing in the output.
                packet->pos = -1;
                if (!write(packet.get(), error))
                    return false;
                haveVideo = nextVideo();
                continue;
            }
            // Set before encode, so the call that flushes the encoder is the last sound call.
            soundDone = soundAt >= soundFrames;
            if (!encode(sound, soundAt, error))
                return false;
        }
        // The trailer is written before the file is closed, so what it writes reaches the part
        // file; avio_closep leaves pb null for OutputFreer.
        if (const int code = av_write_trailer(output.get()); code < 0)
            return fail(ffmpeg::errorText(code), error);
        if (const int code = avio_closep(&output->pb); code < 0)
            return fail(ffmpeg::errorText(code), error);
        return true;
    }

    std::string videoPath;
    std::string part;
    std::unique_ptr<AVFormatContext, InputCloser> input;
    std::unique_ptr<AVFormatContext, OutputFreer> output;
    std::unique_ptr<AVCodecContext, CodecFreer> encoder;
    AVStream* videoOut = nullptr;
    AVStream* soundOut = nullptr;
    int videoIndex = -1;
};
} // namespace

bool SoundMuxer::addSound(const std::string& videoPath, const std::vector<float>& interleaved, int channels, int rate,
                          double seconds, std::string& error)
{
    const fs::path path(videoPath);
    // The result is made beside the video and replaces it when complete.
    const std::string part =
        (path.parent_path() / (path.stem().string() + ".sound-part" + path.extension().string())).string();
    bool done = false;
    {
        Muxing muxing(videoPath, part);
        // Zero channels skip run entirely, and the message is set here instead.
        done = channels > 0 && muxing.run(interleaved, channels, rate, seconds, error);
        if (channels <= 0)
            error = "cannot add the sound to \"" + videoPath + "\": it has no channels";
    }
    std::error_code ec;
    if (!done)
    {
        // A failed mux leaves the video as it was; ec absorbs any error from the removal.
        fs::remove(part, ec);
        return false;
    }
    // The rename replaces the existing video with the finished part file.
    fs::rename(part, videoPath, ec);
    if (ec)
    {
        error = "cannot add the sound to \"" + videoPath + "\": " + ec.message();
        fs::remove(part, ec);
        return false;
    }
    return true;
}
