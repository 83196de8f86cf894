// Decoding the generated 640x360 video (48 VP8 frames) through the video
// kit into the client's planes, against FFmpeg's own open and decode loop
// copying the same frames into the same planes (the peer): the kit's cost
// over FFmpeg is its frame index at open, the I/O record it reads through
// and its decode bookkeeping.

#include <benchmark/benchmark.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Video/Kit/VideoKit.h"
#include "tests/Engine/Video/VideoMemoryIo.h"
#include "tests/Engine/Video/VideoTestEncode.h"

namespace {

constexpr uint32_t WIDTH = 640, HEIGHT = 360, FRAMES = 48;

// The encoded clip and the planes both benchmarks decode into. If encoding or reading back fails,
// bytes stays empty, and each benchmark checks for that before it starts.
struct Video {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> planes[3];
    Video() {
        VideoTestClip clip;
        clip.width = WIDTH;
        clip.height = HEIGHT;
        clip.frames = FRAMES;
        clip.sound = false;
        clip.keyInterval = 24;
        // The process id keeps two runs at the same time from writing to the same file.
        const std::string path =
            (std::filesystem::temp_directory_path() / ("vl-kitbench-" + std::to_string(getpid()))).string();
        std::string error;
        if (VideoTestEncode(path, clip, &error)) {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::filesystem::remove(path);
        // One full-size plane of 640 x 360 = 230400 bytes and two of half the width and height,
        // 320 x 180 = 57600 bytes each.
        planes[0].resize(WIDTH * HEIGHT);
        planes[1].resize(WIDTH * HEIGHT / 4);
        planes[2].resize(WIDTH * HEIGHT / 4);
    }
};

Video& TheVideo() {
    static Video s_video;
    return s_video;
}

void Kit_Vl(benchmark::State& state) {
    Video& video = TheVideo();
    if (video.bytes.empty()) {
        state.SkipWithError("the video was not encoded");
        return;
    }
    VideoKitSetIo(&VideoMemoryOpen);
    // VideoKitOpen is given only a name, so the bytes go through this global, set before the first
    // open. It borrows the vector's memory, which the static Video keeps alive.
    g_videoMemoryFile = {video.bytes.data(), static_cast<uint32_t>(video.bytes.size()), 0};
    for (auto _ : state) {
        VideoKitStream* stream = VideoKitOpen(u"bench", 0);
        if (!stream) {
            state.SkipWithError("the kit did not open the video");
            return;
        }
        VideoKitFrameBuffers buffers;
        VideoKitGetFrameBuffersInfo(stream, &buffers);
        // Every buffer of the kit points at the same three planes, so a later frame overwrites an
        // earlier one, just as in the peer. The second plane takes cr and the third cb.
        for (uint32_t f = 0; f < buffers.frameCount; ++f) {
            buffers.frames[f].y = {1, video.planes[0].data(), WIDTH};
            buffers.frames[f].cr = {1, video.planes[1].data(), WIDTH / 2};
            buffers.frames[f].cb = {1, video.planes[2].data(), WIDTH / 2};
        }
        VideoKitRegisterFrameBuffers(stream, &buffers);
        // Each frame is started, waited for and then stepped past before the next one starts, so
        // the decodes do not overlap.
        for (uint32_t frame = 0; frame < FRAMES; ++frame) {
            VideoKitDoFrameAsync(stream, 0, 0);
            VideoKitDoFrameAsyncWait(stream, -1);
            VideoKitNextFrame(stream);
        }
        benchmark::DoNotOptimize(video.planes[0][WIDTH * HEIGHT / 2]);
        VideoKitClose(stream);
    }
    // The library multiplies the value by the iterations and divides by the time: 10 iterations in
    // 0.5 s give 48 * 10 / 0.5 = 960 frames/s.
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(FRAMES), benchmark::Counter::kIsIterationInvariantRate);
}

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    int64_t pos;
};
int PeerRead(void* opaque, uint8_t* buffer, int size) {
    auto* reader = static_cast<MemoryReader*>(opaque);
    const int64_t left = static_cast<int64_t>(reader->bytes->size()) - reader->pos;
    // FFmpeg expects AVERROR_EOF at the end of the data, not a count of 0. The test also covers a
    // position that a seek has put past the end.
    if (left <= 0)
        return AVERROR_EOF;
    // With 10000 bytes left and room for 32768, this returns 10000, and the next call reports the
    // end.
    const int n = static_cast<int>(left < size ? left : size);
    std::memcpy(buffer, reader->bytes->data() + reader->pos, static_cast<size_t>(n));
    reader->pos += n;
    return n;
}
int64_t PeerSeek(void* opaque, int64_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(opaque);
    // AVSEEK_SIZE asks for the total size and must not move the position. AVSEEK_FORCE is only a
    // hint added to whence, so it is masked off before the comparisons below.
    if (whence & AVSEEK_SIZE)
        return static_cast<int64_t>(reader->bytes->size());
    reader->pos = (whence & ~AVSEEK_FORCE) == SEEK_CUR ? reader->pos + offset
                  : (whence & ~AVSEEK_FORCE) == SEEK_END ? static_cast<int64_t>(reader->bytes->size()) + offset
                                                          : offset;
    return reader->pos;
}

// Copies row by row because FFmpeg may pad its rows, while the destination is packed at exactly
// width bytes a row. The signed cast keeps the offset right for a negative pitch, which FFmpeg
// allows.
void CopyPlane(const uint8_t* source, int pitch, uint8_t* destination, uint32_t width, uint32_t rows) {
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(destination + row * width, source + static_cast<ptrdiff_t>(row) * pitch, width);
}

void Kit_Peer(benchmark::State& state) {
    Video& video = TheVideo();
    if (video.bytes.empty()) {
        state.SkipWithError("the video was not encoded");
        return;
    }
    av_log_set_level(AV_LOG_QUIET);
    for (auto _ : state) {
        MemoryReader reader{&video.bytes, 0};
        // The buffer comes from av_malloc because FFmpeg may free it and put another in its place.
        // The 0 makes the context read-only, so there is no write callback.
        AVIOContext* avio = avio_alloc_context(static_cast<uint8_t*>(av_malloc(32768)), 32768, 0, &reader, &PeerRead,
                                               nullptr, &PeerSeek);
        AVFormatContext* format = avformat_alloc_context();
        format->pb = avio;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        avformat_open_input(&format, nullptr, nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
        // One thread keeps the decoding on the calling thread, whose CPU time the benchmark
        // measures.
        decoder->thread_count = 1;
        avcodec_open2(decoder, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        // One packet need not give exactly one frame, so this takes frames until the decoder
        // returns a negative code, either because it wants more input or because it has ended.
        auto drain = [&] {
            while (avcodec_receive_frame(decoder, frame) >= 0) {
                CopyPlane(frame->data[0], frame->linesize[0], video.planes[0].data(), WIDTH, HEIGHT);
                // FFmpeg keeps Cb in data[1] and Cr in data[2]; they are crossed here to match the
                // plane order in Kit_Vl.
                CopyPlane(frame->data[2], frame->linesize[2], video.planes[1].data(), WIDTH / 2, HEIGHT / 2);
                CopyPlane(frame->data[1], frame->linesize[1], video.planes[2].data(), WIDTH / 2, HEIGHT / 2);
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
                drain();
            av_packet_unref(packet);
        }
        // A null packet tells the decoder that the input has ended, so the last drain also gets
        // any frames it still held.
        avcodec_send_packet(decoder, nullptr);
        drain();
        benchmark::DoNotOptimize(video.planes[0][WIDTH * HEIGHT / 2]);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        // With custom I/O, avformat_close_input leaves the I/O context to the caller. Its buffer
        // is freed through the context, since the first pointer may have been replaced, and before
        // avio_context_free, which does not free it.
        av_freep(&avio->buffer);
        avio_context_free(&avio);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(FRAMES), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(Kit_Vl)->Name("VideoDecode640x360/Vl")->Unit(benchmark::kMillisecond);
BENCHMARK(Kit_Peer)->Name("VideoDecode640x360/Peer")->Unit(benchmark::kMillisecond);
