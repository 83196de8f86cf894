/*
 * Encodes a generated clip into a media file through FFmpeg: VP8 pictures and, in webm, an
 * optional Vorbis tone. VideoTestEncode opens the muxer and the encoders, writes the header, then
 * alternates one picture with the sound that reaches the picture's end, and lastly flushes both
 * encoders and writes the trailer. Both kinds of data go through Send, which moves packets from an
 * encoder to the muxer. One frame and one packet, held in Encoder, are reused throughout. A failed
 * step leaves its reason in the caller's string and returns false, and Encoder's destructor
 * releases whatever was opened by then.
 */
#include "tests/Engine/Video/VideoTestEncode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <numbers>

namespace {

constexpr int SOUND_RATE = 48000;

struct Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    // The streams belong to format and are freed with it, so the destructor does not touch them.
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // The caller's string, not owned; it must be set before the first Fail, which writes through
    // it.
    std::string* error = nullptr;

    // Runs after failures at any stage: FFmpeg's free functions accept pointers that are still
    // null. The file is closed before the context is freed, since freeing the context does not
    // close it.
    ~Encoder() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    bool Fail(const char* what) {
        *error = what;
        return false;
    }

    // Sends a frame (null flushes) and writes every packet that comes out.
    bool Send(AVCodecContext* codec, AVStream* stream, const AVFrame* input) {
        if (avcodec_send_frame(codec, input) < 0)
            return Fail("an encoder refused a frame");
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input before it gives another packet; EOF is the
            // normal end after a flush. Neither is a failure.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return Fail("an encoder failed");
            // Encoders stamp in their own time base, but the muxer may have chosen another for the
            // stream when the header was written. At 24 pictures a second, picture 12 becomes 500
            // in a stream counted in milliseconds.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, so the next
            // receive can reuse it.
            if (av_interleaved_write_frame(format, packet) < 0)
                return Fail("a packet could not be written");
        }
    }
};

bool OpenVideo(Encoder* e, const VideoTestClip& clip) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libvpx");
    if (!codec)
        return e->Fail("no VP8 encoder");
    e->video = avcodec_alloc_context3(codec);
    e->video->width = static_cast<int>(clip.width);
    e->video->height = static_cast<int>(clip.height);
    // One unit is one picture, so a picture's number serves directly as its time stamp.
    e->video->time_base = AVRational{1, static_cast<int>(clip.fps)};
    e->video->framerate = AVRational{static_cast<int>(clip.fps), 1};
    e->video->pix_fmt = clip.alpha ? AV_PIX_FMT_YUVA420P : AV_PIX_FMT_YUV420P;
    e->video->gop_size = static_cast<int>(clip.keyInterval);
    e->video->bit_rate = 2000000;
    e->video->thread_count = 1;
    e->video->flags |= AV_CODEC_FLAG_BITEXACT;
    // Such containers keep the codec's headers in the file header rather than in the packets. The
    // flag has to be set before the encoder opens to have effect.
    if (e->format->oformat->flags & AVFMT_GLOBALHEADER)
        e->video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(e->video->priv_data, "deadline", "realtime", 0);
    // A negative speed is held fixed: a positive one lets the realtime
    // encoder pick its speed from how long the last frames took, so a busy
    // machine would write other bytes for the same clip.
    av_opt_set_int(e->video->priv_data, "cpu-used", -4, 0);
    av_opt_set_int(e->video->priv_data, "crf", 4, 0);
    // libvpx cannot encode an alpha plane with alternate reference frames.
    av_opt_set_int(e->video->priv_data, "auto-alt-ref", 0, 0);
    if (avcodec_open2(e->video, codec, nullptr) < 0)
        return e->Fail("the VP8 encoder did not open");
    e->videoStream = avformat_new_stream(e->format, nullptr);
    e->videoStream->time_base = e->video->time_base;
    e->videoStream->avg_frame_rate = e->video->framerate;
    // Copied after the open, because opening may fill in parameters such as the codec's header
    // data.
    avcodec_parameters_from_context(e->videoStream->codecpar, e->video);
    // Marks the track as carrying alpha, which WebM readers look for before they decode the extra
    // plane.
    if (clip.alpha)
        av_dict_set(&e->videoStream->metadata, "alpha_mode", "1", 0);
    return true;
}

bool OpenSound(Encoder* e) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libvorbis");
    if (!codec)
        return e->Fail("no Vorbis encoder");
    e->sound = avcodec_alloc_context3(codec);
    e->sound->sample_rate = SOUND_RATE;
    // Planar float: each channel has its own data plane, which is how WriteSound fills them.
    e->sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&e->sound->ch_layout, 2);
    e->sound->time_base = AVRational{1, SOUND_RATE};
    e->sound->bit_rate = 96000;
    e->sound->flags |= AV_CODEC_FLAG_BITEXACT;
    if (e->format->oformat->flags & AVFMT_GLOBALHEADER)
        e->sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e->sound, codec, nullptr) < 0)
        return e->Fail("the Vorbis encoder did not open");
    e->soundStream = avformat_new_stream(e->format, nullptr);
    e->soundStream->time_base = e->sound->time_base;
    avcodec_parameters_from_context(e->soundStream->codecpar, e->sound);
    return true;
}

bool WritePicture(Encoder* e, const VideoTestClip& clip, uint32_t n) {
    // A still clip draws picture 0 again and again, while the time stamp below still advances with
    // n.
    const uint32_t shown = clip.moving ? n : 0;
    AVFrame* frame = e->frame;
    // Drops the last picture's or sound chunk's buffer and resets the fields, so format and size
    // must be set again before new memory is requested. The encoder may still hold the old buffer,
    // so it is not drawn over.
    av_frame_unref(frame);
    frame->format = e->video->pix_fmt;
    frame->width = e->video->width;
    frame->height = e->video->height;
    if (av_frame_get_buffer(frame, 0) < 0)
        return e->Fail("no picture memory");
    for (uint32_t y = 0; y < clip.height; ++y)
        for (uint32_t x = 0; x < clip.width; ++x) {
            // Rows are linesize bytes apart, which can be more than the width because of padding.
            frame->data[0][y * frame->linesize[0] + x] = VideoTestLuma(x, y, shown);
            if (clip.alpha)
                frame->data[3][y * frame->linesize[3] + x] = VideoTestAlpha(x, y);
        }
    // The colour planes have half the size, rounded up: a width of 97 gives 49 columns. One varies
    // by row and the other by column, so swapped planes or axes would show.
    for (uint32_t y = 0; y < (clip.height + 1) / 2; ++y)
        for (uint32_t x = 0; x < (clip.width + 1) / 2; ++x) {
            frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(96 + (y & 31));
            frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(160 - (x & 31));
        }
    frame->pts = n;
    return e->Send(e->video, e->videoStream, frame);
}

// Writes whole chunks until the sound reaches the sample count in until, and may pass it by less
// than a chunk. With chunks of 1024 and a limit of 2000 it stops at 2048, and the next call
// carries on from there.
bool WriteSound(Encoder* e, const VideoTestClip& clip, int64_t* written, int64_t until) {
    const int chunk = e->sound->frame_size > 0 ? e->sound->frame_size : 1024;
    while (*written < until) {
        AVFrame* frame = e->frame;
        av_frame_unref(frame);
        frame->format = e->sound->sample_fmt;
        frame->nb_samples = chunk;
        frame->sample_rate = SOUND_RATE;
        av_channel_layout_copy(&frame->ch_layout, &e->sound->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0)
            return e->Fail("no sound memory");
        for (int i = 0; i < chunk; ++i) {
            // Time comes from the running sample count, not the chunk's own index, so the tone has
            // no jump between chunks.
            const double t = static_cast<double>(*written + i) / SOUND_RATE;
            const auto sample = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * clip.toneHz * t));
            reinterpret_cast<float*>(frame->data[0])[i] = sample;
            reinterpret_cast<float*>(frame->data[1])[i] = sample;
        }
        frame->pts = *written;
        *written += chunk;
        if (!e->Send(e->sound, e->soundStream, frame))
            return false;
    }
    return true;
}

}  // namespace

bool VideoTestEncode(const std::string& path, const VideoTestClip& clip, std::string* error) {
    av_log_set_level(AV_LOG_ERROR);
    Encoder e;
    e.error = error;
    if (avformat_alloc_output_context2(&e.format, nullptr, clip.container, path.c_str()) < 0 || !e.format)
        return e.Fail("no muxer for the container");
    // The same clip makes the same bytes on every run: the muxer's segment
    // and track ids are otherwise random, and a build that serves the file
    // under one id must not change it from one start to the next.
    e.format->flags |= AVFMT_FLAG_BITEXACT;
    const bool sound = clip.sound && std::string(clip.container) == "webm";
    // Both streams must exist before the header is written, as the header describes them.
    if (!OpenVideo(&e, clip) || (sound && !OpenSound(&e)))
        return false;
    if (avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return e.Fail("the file could not be made");
    if (avformat_write_header(e.format, nullptr) < 0)
        return e.Fail("the header could not be written");
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    int64_t soundWritten = 0;
    for (uint32_t n = 0; n < clip.frames; ++n) {
        if (!WritePicture(&e, clip, n))
            return false;
        // The limit is the end of picture n in samples: 2000 after the first at 24 pictures a
        // second. Multiplying before dividing keeps rounding errors from adding up.
        if (sound && !WriteSound(&e, clip, &soundWritten, int64_t{n + 1} * SOUND_RATE / clip.fps))
            return false;
    }
    if (!e.Send(e.video, e.videoStream, nullptr) || (sound && !e.Send(e.sound, e.soundStream, nullptr)))
        return false;
    // Comes after both flushes, since it writes out packets the muxer still queues and finishes
    // the file. The file itself is closed when e is destroyed on return.
    if (av_write_trailer(e.format) < 0)
        return e.Fail("the trailer could not be written");
    return true;
}
