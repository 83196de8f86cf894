/*
 * Plays video files through FFmpeg. A client opens a stream, registers plane buffers, then starts
 * a decode for the current frame, waits for it and steps on, while a clock tells when that frame
 * is due or late. FFmpeg pulls the container's bytes through callbacks on the stream's I/O record;
 * a decode worker, or the caller itself, fills the next buffer and passes sound packets met on the
 * way to the sound outputs. One I/O thread gives open streams idle time to read ahead. A stream
 * has at most one decode in flight, handed between threads by its atomic job state.
 */
#include "Engine/Video/Kit/VideoKit.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <new>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Services/File3/FileId.h"

namespace {

// The I/O buffer FFmpeg reads the container through (its own block: it
// may grow it).
constexpr int AVIO_BUFFER_BYTES = 32 * 1024;
// The ring the I/O callbacks keep ahead of playback.
constexpr uint32_t RING_WANTED_BYTES = 512 * 1024;
// How long the I/O thread sleeps when no stream wanted a read.
constexpr uint32_t IO_IDLE_SLEEP_MS = 4;

// Process-wide settings that the VideoKitSet functions fill in. They are plain fields apart from
// the clock, so they have to be set before streams are opened or worker threads run; PlaySound
// reads the sound settings on the decode thread.
struct KitSettings {
    VideoKitAlloc alloc = nullptr;
    VideoKitFree free = nullptr;
    VideoKitIoOpen ioOpen = nullptr;
    VideoKitSoundSystem sound = {};
    bool hasSound = false;
    uint32_t trackCount = 1;
    uint32_t tracks[VIDEO_KIT_MAX_SOUND_TRACKS] = {0};
    // Atomic because NowUs loads it afresh on every call. Null means the platform's performance
    // counter is used.
    std::atomic<VideoKitClock> clock{nullptr};
};
KitSettings g_kit;

// Microseconds from the installed clock or the performance counter. Only differences between two
// readings are used, so the origin does not matter as long as it stays the same while a stream is
// open.
int64_t NowUs() {
    if (VideoKitClock clock = g_kit.clock.load(std::memory_order_acquire))
        return clock();
    const int64_t ticks = TimeGetPerfCounter();
    const int64_t frequency = TimeGetPerfFrequency();
    // Whole seconds and the remainder are scaled apart, so a large tick count is not multiplied by
    // a million and cannot overflow that way. With 10,000,000 ticks a second, 25,000,000 ticks
    // give 2 * 1000000 + 5000000 * 1000000 / 10000000 = 2500000.
    return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
}

// Blocks from here must go back through KitFree, and the installed pair must not change while one
// is live, since KitFree picks its function by the setting at the time of the free. Memory that
// FFmpeg itself may free or grow comes from av_malloc directly instead.
void* KitAlloc(size_t bytes) {
    if (g_kit.alloc)
        return g_kit.alloc(bytes);
    return av_malloc(bytes);
}

void KitFree(void* block) {
    if (!block)
        return;
    if (g_kit.free)
        g_kit.free(block);
    else
        av_free(block);
}

// One playing sound track: a decoder, a resampler to the sound system's rate and 16-bit samples,
// and the output they feed. A slot below the stream's trackCount has all three set, so the decode
// code uses them without checks.
struct SoundTrack {
    // Position among the file's sound streams, which is how clients name a track; streamIndex is
    // the container's own number, which is how packets name it.
    uint32_t fileTrack = 0;  // among the file's sound streams
    int streamIndex = -1;
    AVCodecContext* decoder = nullptr;
    SwrContext* resampler = nullptr;
    IVideoKitSoundOut* out = nullptr;
    int16_t* converted = nullptr;  // av_malloc'd
    // Room in `converted`, in frames (one sample for each channel), not the amount last written.
    int convertedFrames = 0;
};

// A job goes from NONE to RUNNING in VideoKitDoFrameAsync, to DONE at the end of RunDecode, and
// back to NONE in VideoKitDoFrameAsyncWait, which is also where the client learns which buffer was
// filled.
enum : int { JOB_NONE = 0, JOB_RUNNING = 1, JOB_DONE = 2 };

}  // namespace

struct VideoKitStream {
    // StreamOf finds the stream from this member's address, so the record must stay embedded here
    // by value and must not be copied elsewhere and used from there.
    VideoIo io;
    VideoIoStreamInfo info;
    CCriticalSection ioLock;
    void* ring = nullptr;
    uint32_t flags = 0;

    // The container, read through the I/O record.
    uint64_t pos = 0;
    // Selects which I/O callback AvioRead uses. True while the container's headers and stream info
    // are read, false from the frame index on.
    bool headerPhase = true;
    AVIOContext* avio = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    int videoIndex = -1;
    SoundTrack tracks[VIDEO_KIT_MAX_SOUND_TRACKS];
    uint32_t trackCount = 0;
    uint32_t fileSoundTracks = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* soundFrame = nullptr;

    // Every frame's time stamp in display order (the frame index).
    int64_t* framePts = nullptr;
    // Counts the video packets found by IndexFrames, one for each frame. Frame numbers run from 1
    // to this value, so frame n has its time stamp at framePts[n - 1].
    uint32_t frameCount = 0;
    uint32_t width = 0, height = 0, chromaWidth = 0, chromaHeight = 0;
    bool alpha = false;
    uint32_t rate = 0, rateDiv = 1;
    double frameUs = 0;

    // The client's side (its thread only).
    uint32_t frameNum = 1;
    VideoKitFrameBuffers* buffers = nullptr;
    uint32_t nextTarget = 0;
    bool paused = false;
    int64_t pausedAt = 0;
    // Together with baseFrame this fixes the timeline: baseFrame is due at baseTime, and other
    // frames are counted from there. Pausing, jumping and looping move this pair instead of
    // keeping a separate play position.
    int64_t baseTime = 0;
    uint32_t baseFrame = 1;

    // The decode in flight: the frame and decode frame it fills.
    std::atomic<int> job{JOB_NONE};
    CEvent jobDone{false, false};
    uint32_t jobFrame = 0;
    uint32_t jobTarget = 0;

    // The decoder's side (the decode thread, or the client's when it runs
    // a decode itself).
    uint32_t decoderNext = 1;  // the frame the decoder emits next; 0 after a seek
    int64_t seekPts = 0;
    bool inputDone = false;
    bool decoderDrained = false;
    bool sizeChangeLogged = false;
    // Set once by RunDecode and not cleared again: later decodes of this stream finish at once
    // without touching the decoder, and the client sees it through VideoKitIsFailed.
    std::atomic<bool> failed{false};

    // One link is enough because a stream has at most one job running, so it sits in at most one
    // worker's queue, and once.
    VideoKitStream* nextQueued = nullptr;  // the decode queue's link
    VideoKitStream* nextOpen = nullptr;    // the open streams' link
};

namespace {

// ---- the background threads ----------------------------------------------

struct DecodeWorker {
    CThread* thread = nullptr;
    CCriticalSection lock;
    CEvent wake{false, true};
    VideoKitStream* head = nullptr;
    VideoKitStream* tail = nullptr;
    std::atomic<bool> stopping{false};
};
DecodeWorker g_workers[VIDEO_KIT_THREADS];

// Covers the open list, the I/O thread pointer and the thread count. The I/O thread holds it for a
// whole pass over the list, so a stream taken off the list under this lock is no longer in the
// thread's hands.
CCriticalSection g_openLock;
VideoKitStream* g_open = nullptr;
CThread* g_ioThread = nullptr;
uint32_t g_threadsRunning = 0;  // under g_openLock

void RunDecode(VideoKitStream* stream);

// Takes one stream at a time and decodes it outside the lock, so clients can queue more work
// meanwhile. The stop flag is looked at only when the queue is empty, so jobs already queued are
// finished before the thread ends and their waiters are released.
unsigned DecodeThreadProc(IThread*, void* argument) {
    auto* worker = static_cast<DecodeWorker*>(argument);
    for (;;) {
        VideoKitStream* stream = nullptr;
        {
            CCriticalSectionScope scope(worker->lock);
            stream = worker->head;
            if (stream) {
                worker->head = stream->nextQueued;
                if (!worker->head)
                    worker->tail = nullptr;
                // Cleared before the decode runs, since the stream may be queued again as soon as
                // its job is done, and a stale link would tie old entries to the new tail.
                stream->nextQueued = nullptr;
            }
        }
        if (stream) {
            RunDecode(stream);
            continue;
        }
        if (worker->stopping.load(std::memory_order_acquire))
            return 0;
        worker->wake.Wait(false);
    }
}

// Offers each open stream an idle read and sleeps only when a whole pass read nothing, so a busy
// reader is served again at once. Zero or negative results count as no read, so one stream's error
// cannot cancel another's bytes.
unsigned IoThreadProc(IThread* thread, void*) {
    auto* self = static_cast<CThread*>(thread);
    while (!self->IsStopRequested()) {
        int32_t read = 0;
        {
            CCriticalSectionScope scope(g_openLock);
            for (VideoKitStream* stream = g_open; stream; stream = stream->nextOpen)
                if (stream->io.callbacks.idle && !stream->headerPhase) {
                    const int32_t got = stream->io.callbacks.idle(&stream->io);
                    read += got > 0 ? got : 0;
                }
        }
        if (!read)
            self->Sleep(IO_IDLE_SLEEP_MS);
    }
    return 0;
}

// ---- the I/O record's services -----------------------------------------------

VideoKitStream* StreamOf(VideoIo* io) {
    // Steps back from the record to the stream that contains it. This holds only for a VideoIo
    // that is the `io` member of a VideoKitStream.
    return reinterpret_cast<VideoKitStream*>(reinterpret_cast<uint8_t*>(io) - offsetof(VideoKitStream, io));
}
void IoLock(VideoIo* io) { StreamOf(io)->ioLock.Enter(); }
bool IoTryLock(VideoIo* io) { return StreamOf(io)->ioLock.TryEnter(); }
void IoUnlock(VideoIo* io) { StreamOf(io)->ioLock.Leave(); }

// FFmpeg's read callback. It keeps its own position and passes it with each request, so the I/O
// record needs no cursor of its own. FFmpeg expects an error code rather than 0 when nothing was
// read, hence the two AVERROR results.
int AvioRead(void* opaque, uint8_t* destination, int size) {
    auto* stream = static_cast<VideoKitStream*>(opaque);
    VideoIo* io = &stream->io;
    const uint64_t fileSize = io->fileSize;
    if (stream->pos >= fileSize)
        return AVERROR_EOF;
    // Cuts the request at the file's end: at position 90 of 100, a request for 32 bytes asks for
    // 10. The check above keeps the subtraction from going below zero.
    const uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(size), fileSize - stream->pos));
    const int64_t offset = static_cast<int64_t>(stream->pos);
    // Past the headers the current frame number goes along with the request, read from the stream
    // at the time of the call.
    const uint32_t got = stream->headerPhase ? io->callbacks.readHeader(io, offset, destination, wanted)
                                             : io->callbacks.readFrame(io, stream->frameNum, offset, destination, wanted);
    if (!got)
        return io->readError ? AVERROR(EIO) : AVERROR_EOF;
    stream->pos += got;
    return static_cast<int>(got);
}

// FFmpeg's seek callback. It only moves `pos`; the bytes are asked for by the next AvioRead. A
// size query returns the length and leaves the position alone, and a refused target leaves it
// alone too.
int64_t AvioSeek(void* opaque, int64_t offset, int whence) {
    auto* stream = static_cast<VideoKitStream*>(opaque);
    const int64_t fileSize = stream->io.fileSize;
    if (whence & AVSEEK_SIZE)
        return fileSize;
    int64_t target = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: target = static_cast<int64_t>(stream->pos) + offset; break;
    case SEEK_END: target = fileSize + offset; break;
    default: return AVERROR(EINVAL);
    }
    // A target equal to the file size is allowed: the next read there reports the end of the file.
    if (target < 0 || target > fileSize)
        return AVERROR(EINVAL);
    stream->pos = static_cast<uint64_t>(target);
    return target;
}

// ---- opening ------------------------------------------------------------------

void FreeTrack(SoundTrack* track) {
    if (track->out)
        track->out->Close();
    avcodec_free_context(&track->decoder);
    swr_free(&track->resampler);
    av_freep(&track->converted);
    *track = SoundTrack{};
}

// Undoes an open from whatever point it reached, so it serves failed opens as well as
// VideoKitClose. The caller must have ended the decode and taken the stream off the open list
// first.
void FreeStream(VideoKitStream* stream) {
    for (uint32_t i = 0; i < stream->trackCount; ++i)
        FreeTrack(&stream->tracks[i]);
    av_frame_free(&stream->frame);
    av_frame_free(&stream->soundFrame);
    av_packet_free(&stream->packet);
    avcodec_free_context(&stream->video);
    if (stream->format)
        avformat_close_input(&stream->format);
    // The container goes first because it reads through this context, and with custom I/O closing
    // it leaves the context to us. The buffer is taken from the context, not from the first
    // allocation, since FFmpeg may have replaced it.
    if (stream->avio) {
        av_freep(&stream->avio->buffer);
        avio_context_free(&stream->avio);
    }
    // The I/O side is closed before its ring is freed below, because it was given that memory
    // through setBuffer.
    if (stream->io.callbacks.close)
        stream->io.callbacks.close(&stream->io);
    KitFree(stream->framePts);
    KitFree(stream->ring);
    // The stream was built with placement new in a KitAlloc block, so its destructor is called by
    // hand and the block returned to the matching free.
    stream->~VideoKitStream();
    KitFree(stream);
}

// The name for the log: an archive file's encoded id as its number.
const char* PrintableName(const char16_t* name, char* buffer, size_t size) {
    if (const uint32_t id = name ? FileConvertPathToId(name, nullptr) : 0) {
        std::snprintf(buffer, size, "file %u", id);
        return buffer;
    }
    // Characters outside printable ASCII become '?', a long name is cut to leave room for the
    // final zero, and a null name gives an empty text.
    size_t i = 0;
    for (; name && name[i] && i + 1 < size; ++i)
        buffer[i] = name[i] < 0x80 && name[i] >= 0x20 ? static_cast<char>(name[i]) : '?';
    buffer[i] = 0;
    return buffer;
}

bool OpenVideoDecoder(VideoKitStream* stream, const char* name) {
    const AVStream* avStream = stream->format->streams[stream->videoIndex];
    const AVCodecParameters* parameters = avStream->codecpar;
    const AVDictionaryEntry* alphaMode = av_dict_get(avStream->metadata, "alpha_mode", nullptr, 0);
    const bool alphaSide = alphaMode && std::strcmp(alphaMode->value, "1") == 0;
    const AVCodec* codec = nullptr;
    // FFmpeg's own VP8 and VP9 decoders leave a WebM file's alpha side
    // data unread; libvpx's decodes it into a fourth plane.
    if (alphaSide && parameters->codec_id == AV_CODEC_ID_VP8)
        codec = avcodec_find_decoder_by_name("libvpx");
    else if (alphaSide && parameters->codec_id == AV_CODEC_ID_VP9)
        codec = avcodec_find_decoder_by_name("libvpx-vp9");
    // Reached for ordinary files, and for alpha files when the FFmpeg in use lacks libvpx. In the
    // second case the pictures come without a fourth plane and StoreFrame fills the alpha buffer
    // as opaque.
    if (!codec)
        codec = avcodec_find_decoder(parameters->codec_id);
    DATA_CHECK(codec, false, "video: %s: no decoder for its video stream", name);
    stream->video = avcodec_alloc_context3(codec);
    if (!stream->video || avcodec_parameters_to_context(stream->video, parameters) < 0)
        return false;
    stream->video->thread_count = 1;
    // Makes FFmpeg refuse a larger picture area inside the stream itself, which the size check on
    // the container's header cannot see.
    stream->video->max_pixels = int64_t{VIDEO_KIT_MAX_SIDE} * VIDEO_KIT_MAX_SIDE;
    DATA_CHECK(avcodec_open2(stream->video, codec, nullptr) >= 0, false, "video: %s: its video does not decode", name);
    // Known before the first decode because VideoKitGetFrameBuffersInfo tells the client from it
    // whether to allocate alpha planes.
    stream->alpha = alphaSide || parameters->format == AV_PIX_FMT_YUVA420P;
    return true;
}

// Opens the tracks chosen in the settings. Sound is optional: a track that is not in the file or
// fails to open is passed over, the rest still play, and the video opens regardless.
void OpenSoundTracks(VideoKitStream* stream) {
    int soundStreams[VIDEO_KIT_MAX_SOUND_TRACKS * 4];
    uint32_t found = 0;
    for (unsigned i = 0; i < stream->format->nb_streams && found < std::size(soundStreams); ++i)
        if (stream->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            soundStreams[found++] = static_cast<int>(i);
    // Stored before the early return, so the summary reports the file's tracks even when no sound
    // system is installed.
    stream->fileSoundTracks = found;
    if (!g_kit.hasSound)
        return;
    for (uint32_t t = 0; t < g_kit.trackCount && stream->trackCount < VIDEO_KIT_MAX_SOUND_TRACKS; ++t) {
        if (g_kit.tracks[t] >= found)
            continue;
        SoundTrack& track = stream->tracks[stream->trackCount];
        track.fileTrack = g_kit.tracks[t];
        // Turns a position among sound streams into a container index. If streams 0, 1 and 2 are
        // video, sound and sound, soundStreams holds 1 and 2, and track 1 reads stream 2.
        track.streamIndex = soundStreams[g_kit.tracks[t]];
        const AVCodecParameters* parameters = stream->format->streams[track.streamIndex]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        track.decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
        bool ok = track.decoder && avcodec_parameters_to_context(track.decoder, parameters) >= 0 &&
                  avcodec_open2(track.decoder, codec, nullptr) >= 0 && track.decoder->sample_rate > 0 &&
                  track.decoder->sample_rate <= 384000 && track.decoder->ch_layout.nb_channels > 0;
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, static_cast<int>(std::clamp<uint32_t>(g_kit.sound.channels, 1, 2)));
        ok = ok && swr_alloc_set_opts2(&track.resampler, &outLayout, AV_SAMPLE_FMT_S16,
                                       static_cast<int>(g_kit.sound.rate), &track.decoder->ch_layout,
                                       track.decoder->sample_fmt, track.decoder->sample_rate, 0, nullptr) >= 0 &&
             swr_init(track.resampler) >= 0;
        av_channel_layout_uninit(&outLayout);
        // The output is opened last, once decoder and resampler work, so a track that cannot play
        // does not open one.
        if (ok)
            track.out = g_kit.sound.open(g_kit.sound.context, track.fileTrack);
        ok = ok && track.out;
        if (!ok) {
            FreeTrack(&track);
            continue;
        }
        ++stream->trackCount;
    }
}

// Reads every packet once for the frames' time stamps (the frame count and
// the seek table), then goes back to the first frame.
bool IndexFrames(VideoKitStream* stream, const char* name) {
    // The table starts at 256 entries and doubles when full, by allocating, copying and freeing,
    // because the client's memory functions offer no resize.
    uint32_t capacity = 256;
    stream->framePts = static_cast<int64_t*>(KitAlloc(capacity * sizeof(int64_t)));
    if (!stream->framePts)
        return false;
    int64_t lastPts = AV_NOPTS_VALUE;
    while (av_read_frame(stream->format, stream->packet) >= 0) {
        if (stream->packet->stream_index == stream->videoIndex) {
            if (!DATA_CHECK_OK(stream->frameCount < VIDEO_KIT_MAX_FRAMES, "video: %s: more than %u frames", name,
                               VIDEO_KIT_MAX_FRAMES)) {
                av_packet_unref(stream->packet);
                return false;
            }
            if (stream->frameCount == capacity) {
                auto* grown = static_cast<int64_t*>(KitAlloc(capacity * 2 * sizeof(int64_t)));
                if (!grown) {
                    av_packet_unref(stream->packet);
                    return false;
                }
                std::memcpy(grown, stream->framePts, capacity * sizeof(int64_t));
                KitFree(stream->framePts);
                stream->framePts = grown;
                capacity *= 2;
            }
            int64_t pts = stream->packet->pts != AV_NOPTS_VALUE ? stream->packet->pts : stream->packet->dts;
            // A packet with neither time stamp gets one past the previous packet's, or 0 if it is
            // the first, so the table has an entry for every frame and its length is the frame
            // count.
            if (pts == AV_NOPTS_VALUE)
                pts = lastPts == AV_NOPTS_VALUE ? 0 : lastPts + 1;
            stream->framePts[stream->frameCount++] = pts;
            lastPts = pts;
        }
        av_packet_unref(stream->packet);
    }
    DATA_CHECK(stream->frameCount, false, "video: %s: no frame", name);
    // Packets come in decode order, which differs from display order when frames refer to later
    // ones. Stamps read as 0, 3, 1, 2 become 0, 1, 2, 3, so frame 3 is found at stamp 2.
    std::sort(stream->framePts, stream->framePts + stream->frameCount);
    DATA_CHECK(av_seek_frame(stream->format, stream->videoIndex, stream->framePts[0], AVSEEK_FLAG_BACKWARD) >= 0,
               false, "video: %s: cannot go back to its first frame", name);
    return true;
}

// Order matters here: the picture size is checked before the decoder opens, the packet and frames
// exist before IndexFrames uses them, and sound is opened last. On failure everything made so far
// stays in the stream for FreeStream.
bool OpenContainer(VideoKitStream* stream, const char* name) {
    auto* buffer = static_cast<uint8_t*>(av_malloc(AVIO_BUFFER_BYTES));
    if (!buffer)
        return false;
    stream->avio = avio_alloc_context(buffer, AVIO_BUFFER_BYTES, 0, stream, &AvioRead, nullptr, &AvioSeek);
    if (!stream->avio) {
        // Until the context exists nothing else owns the buffer, so it is freed here; afterwards
        // FreeStream takes it from the context.
        av_free(buffer);
        return false;
    }
    stream->format = avformat_alloc_context();
    if (!stream->format)
        return false;
    stream->format->pb = stream->avio;
    stream->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&stream->format, nullptr, nullptr, nullptr) < 0) {
        // avformat_open_input frees the context on failure.
        stream->format = nullptr;
        return DATA_CHECK_OK(false, "video: %s: not a video file", name);
    }
    DATA_CHECK(avformat_find_stream_info(stream->format, nullptr) >= 0, false, "video: %s: its streams cannot be read",
               name);
    stream->videoIndex = av_find_best_stream(stream->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    DATA_CHECK(stream->videoIndex >= 0, false, "video: %s: no video stream", name);
    const AVStream* avStream = stream->format->streams[stream->videoIndex];
    const AVCodecParameters* parameters = avStream->codecpar;
    // The bounds also make the later casts to unsigned valid and limit the size of the planes the
    // client is asked to allocate.
    DATA_CHECK(parameters->width >= static_cast<int>(VIDEO_KIT_MIN_SIDE) &&
                   parameters->height >= static_cast<int>(VIDEO_KIT_MIN_SIDE) &&
                   parameters->width <= static_cast<int>(VIDEO_KIT_MAX_SIDE) &&
                   parameters->height <= static_cast<int>(VIDEO_KIT_MAX_SIDE),
               false, "video: %s: a %dx%d picture is outside %u to %u", name, parameters->width, parameters->height,
               VIDEO_KIT_MIN_SIDE, VIDEO_KIT_MAX_SIDE);
    // Prefers the average rate and falls back to FFmpeg's guessed base rate. The fraction is
    // reduced to lowest terms, so 60/2 becomes 30/1, and the range test multiplies in 64 bits
    // because the denominator may be near 2^30.
    AVRational rate = avStream->avg_frame_rate.num > 0 ? avStream->avg_frame_rate : avStream->r_frame_rate;
    av_reduce(&rate.num, &rate.den, rate.num, rate.den, 1 << 30);
    DATA_CHECK(rate.num > 0 && rate.den > 0 && int64_t{rate.num} <= int64_t{1000} * rate.den, false,
               "video: %s: frame rate %d/%d is outside 0 to 1000", name, rate.num, rate.den);
    stream->rate = static_cast<uint32_t>(rate.num);
    stream->rateDiv = static_cast<uint32_t>(rate.den);
    // Kept as a double so fractions do not add up over a long video: 30000/1001 gives 1e6 * 1001 /
    // 30000, about 33366.67 microseconds a frame.
    stream->frameUs = 1e6 * stream->rateDiv / stream->rate;
    stream->width = static_cast<uint32_t>(parameters->width);
    stream->height = static_cast<uint32_t>(parameters->height);
    // 4:2:0 chroma has half the size each way, rounded up so an odd last column or row is covered:
    // a width of 101 gives 51.
    stream->chromaWidth = (stream->width + 1) / 2;
    stream->chromaHeight = (stream->height + 1) / 2;
    if (!OpenVideoDecoder(stream, name))
        return false;
    stream->packet = av_packet_alloc();
    stream->frame = av_frame_alloc();
    stream->soundFrame = av_frame_alloc();
    if (!stream->packet || !stream->frame || !stream->soundFrame)
        return false;
    // Everything from here on, the index pass included, reads through the readFrame callback.
    stream->headerPhase = false;
    if (!IndexFrames(stream, name))
        return false;
    OpenSoundTracks(stream);
    return true;
}

// ---- decoding -------------------------------------------------------------------

void CopyPlane(const uint8_t* source, int sourcePitch, const VideoKitPlane& plane, uint32_t width, uint32_t rows) {
    if (!plane.buffer)
        return;
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(plane.buffer + static_cast<size_t>(row) * plane.pitch,
                    source + static_cast<ptrdiff_t>(row) * sourcePitch, width);
}

bool StoreFrame(VideoKitStream* stream, const AVFrame* frame, uint32_t target) {
    // The client's planes were sized from the stream's width and height, so a picture of another
    // size cannot be copied with them.
    if (frame->width != static_cast<int>(stream->width) || frame->height != static_cast<int>(stream->height)) {
        if (!stream->sizeChangeLogged)
            LogPrintfA(LOG_ERROR, "video: a frame of %dx%d in a %ux%u video: playback ends", frame->width,
                       frame->height, stream->width, stream->height);
        stream->sizeChangeLogged = true;
        return false;
    }
    const bool withAlpha = frame->format == AV_PIX_FMT_YUVA420P;
    if (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P && !withAlpha) {
        LogPrintfA(LOG_ERROR, "video: frames of pixel format %d are not 8-bit 4:2:0: playback ends", frame->format);
        return false;
    }
    // With no buffers registered the picture is dropped but counts as decoded, so playback can run
    // without output.
    const VideoKitFrameBuffers* buffers = stream->buffers;
    if (!buffers)
        return true;
    const VideoKitFramePlanes& planes = buffers->frames[target];
    // FFmpeg orders the planes Y, Cb, Cr, so Cr comes from index 2 and Cb from index 1.
    CopyPlane(frame->data[0], frame->linesize[0], planes.y, stream->width, stream->height);
    CopyPlane(frame->data[2], frame->linesize[2], planes.cr, stream->chromaWidth, stream->chromaHeight);
    CopyPlane(frame->data[1], frame->linesize[1], planes.cb, stream->chromaWidth, stream->chromaHeight);
    if (planes.a.buffer) {
        if (withAlpha)
            CopyPlane(frame->data[3], frame->linesize[3], planes.a, stream->width, stream->height);
        else
            for (uint32_t row = 0; row < stream->height; ++row)
                std::memset(planes.a.buffer + static_cast<size_t>(row) * planes.a.pitch, 0xFF, stream->width);
    }
    return true;
}

// Decodes the packet in stream->packet and writes its samples out. A packet the decoder refuses is
// skipped without ending playback, so damaged sound does not stop the picture.
void PlaySound(VideoKitStream* stream, SoundTrack* track) {
    if (avcodec_send_packet(track->decoder, stream->packet) < 0)
        return;
    while (avcodec_receive_frame(track->decoder, stream->soundFrame) >= 0) {
        // An upper bound that includes samples the resampler still holds, so the buffer is sized
        // by it and the count really converted is what gets written. The buffer only grows, so
        // steady playback stops allocating.
        const int wanted = swr_get_out_samples(track->resampler, stream->soundFrame->nb_samples);
        if (wanted > track->convertedFrames) {
            av_freep(&track->converted);
            track->converted = static_cast<int16_t*>(
                av_malloc_array(static_cast<size_t>(wanted), sizeof(int16_t) * std::max<uint32_t>(g_kit.sound.channels, 1)));
            track->convertedFrames = track->converted ? wanted : 0;
        }
        if (track->converted) {
            auto* out = reinterpret_cast<uint8_t*>(track->converted);
            const int frames = swr_convert(track->resampler, &out, track->convertedFrames,
                                           const_cast<const uint8_t**>(stream->soundFrame->extended_data),
                                           stream->soundFrame->nb_samples);
            if (frames > 0)
                track->out->Write(track->converted, static_cast<uint32_t>(frames));
        }
        av_frame_unref(stream->soundFrame);
    }
}

// Drops what the sound decoders and outputs hold from before a seek, so old sound does not run on
// at the new place.
void FlushSound(VideoKitStream* stream) {
    for (uint32_t i = 0; i < stream->trackCount; ++i) {
        avcodec_flush_buffers(stream->tracks[i].decoder);
        stream->tracks[i].out->Flush();
    }
}

// Decodes until the wanted frame is in the target decode frame; false when
// the stream ended on a fault.
bool DecodeFrame(VideoKitStream* stream, uint32_t wanted, uint32_t target) {
    // Playing on needs no seek: after frame 5 the decoder is at 6. If the client skips to 9, the
    // stamp framePts[8] is sought instead. A loop back to frame 1 takes the same path.
    if (wanted != stream->decoderNext) {
        stream->seekPts = stream->framePts[wanted - 1];
        if (av_seek_frame(stream->format, stream->videoIndex, stream->seekPts, AVSEEK_FLAG_BACKWARD) < 0) {
            LogPrintfA(LOG_ERROR, "video: a seek to frame %u failed: playback ends", wanted);
            return false;
        }
        // The decoder still holds frames from the old place, and after a drain it accepts no
        // packets until flushed, so both end-of-input flags are cleared with it.
        avcodec_flush_buffers(stream->video);
        FlushSound(stream);
        stream->inputDone = false;
        stream->decoderDrained = false;
        // Zero matches no frame number, so if this decode fails to arrive the next one seeks
        // again. It also turns on the dropping of early frames below.
        stream->decoderNext = 0;
    }
    for (;;) {
        const int received = avcodec_receive_frame(stream->video, stream->frame);
        if (received >= 0) {
            const int64_t pts = stream->frame->best_effort_timestamp != AV_NOPTS_VALUE ? stream->frame->best_effort_timestamp
                                                                                      : stream->frame->pts;
            // The seek lands on a key frame at or before the wanted one, and the frames between
            // must be decoded because later ones refer to them. With a key frame at 0 and a wanted
            // stamp of 400, frames stamped below 400 are dropped. A frame without a stamp is taken
            // as it is.
            if (!stream->decoderNext && pts != AV_NOPTS_VALUE && pts < stream->seekPts) {
                av_frame_unref(stream->frame);
                continue;
            }
            const bool stored = StoreFrame(stream, stream->frame, target);
            av_frame_unref(stream->frame);
            if (!stored)
                return false;
            stream->decoderNext = wanted + 1;
            return true;
        }
        if (received == AVERROR_EOF) {
            // Fewer frames than the index counted: the last picture stays.
            stream->decoderNext = wanted + 1;
            return true;
        }
        if (received != AVERROR(EAGAIN)) {
            LogPrintfA(LOG_ERROR, "video: decoding frame %u failed: playback ends", wanted);
            return false;
        }
        // The input's end is handled in two steps: first a null packet asks the decoder for the
        // frames it still holds, then, if it has already been asked, the decode finishes.
        if (stream->inputDone) {
            if (stream->decoderDrained) {
                stream->decoderNext = wanted + 1;
                return true;
            }
            stream->decoderDrained = true;
            avcodec_send_packet(stream->video, nullptr);
            continue;
        }
        if (av_read_frame(stream->format, stream->packet) < 0) {
            stream->inputDone = true;
            continue;
        }
        if (stream->packet->stream_index == stream->videoIndex) {
            const int sent = avcodec_send_packet(stream->video, stream->packet);
            // Damaged data is let through so that one bad packet costs a picture at most, and the
            // loop reads on. Other errors end playback.
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                av_packet_unref(stream->packet);
                LogPrintfA(LOG_ERROR, "video: a packet of frame %u does not decode: playback ends", wanted);
                return false;
            }
        } else {
            // Sound advances with the pictures: packets stored between two video frames are
            // decoded while the later one is sought. Packets of streams not being played are
            // dropped.
            for (uint32_t i = 0; i < stream->trackCount; ++i)
                if (stream->packet->stream_index == stream->tracks[i].streamIndex)
                    PlaySound(stream, &stream->tracks[i]);
        }
        av_packet_unref(stream->packet);
    }
}

void RunDecode(VideoKitStream* stream) {
    // Runs on a worker or on the client's thread. A failed decode still ends as done, so waiters
    // return and the failure is read separately.
    if (!stream->failed.load(std::memory_order_acquire) && !DecodeFrame(stream, stream->jobFrame, stream->jobTarget))
        stream->failed.store(true, std::memory_order_release);
    // The event wakes a waiter; the state is the decode's last touch of the
    // stream, since a waiter that sees it done may close the stream at once.
    stream->jobDone.Set();
    stream->job.store(JOB_DONE, std::memory_order_release);
}

// When a frame should be shown. At 25 frames a second frameUs is 40000, so with baseFrame 1, frame
// 11 is due 400000 microseconds after baseTime. Frames before baseFrame give earlier times, as the
// difference is taken in doubles.
int64_t DueUs(const VideoKitStream* stream, uint32_t frame) {
    return stream->baseTime + static_cast<int64_t>((static_cast<double>(frame) - stream->baseFrame) * stream->frameUs);
}

}  // namespace

// ---- settings ------------------------------------------------------------------------

void VideoKitSetMemory(VideoKitAlloc alloc, VideoKitFree free) {
    g_kit.alloc = alloc;
    g_kit.free = free;
}

void VideoKitSetIo(VideoKitIoOpen open) { g_kit.ioOpen = open; }

void VideoKitSetSoundSystem(const VideoKitSoundSystem* system) {
    // A sound system without an open function or with a rate of 0 counts as none, so streams then
    // open silent.
    g_kit.hasSound = system && system->open && system->rate;
    g_kit.sound = system ? *system : VideoKitSoundSystem{};
}

void VideoKitSetSoundTrack(uint32_t count, const uint32_t* tracks) {
    // The list is cut to the number of slots. It is read when a stream opens, so streams already
    // open keep their tracks.
    g_kit.trackCount = std::min(count, VIDEO_KIT_MAX_SOUND_TRACKS);
    for (uint32_t i = 0; i < g_kit.trackCount; ++i)
        g_kit.tracks[i] = tracks[i];
}

// Open streams hold times read from the earlier clock, so a clock changed during playback has to
// continue from the same origin.
void VideoKitSetClock(VideoKitClock clock) { g_kit.clock.store(clock, std::memory_order_release); }

// ---- streams ---------------------------------------------------------------------------

VideoKitStream* VideoKitOpen(const char16_t* fileName, uint32_t flags) {
    char name[96];
    PrintableName(fileName, name, sizeof name);
    if (!g_kit.ioOpen) {
        LogPrintfA(LOG_ERROR, "video: %s: no file I/O installed", name);
        return nullptr;
    }
    // A damaged file gives the kit's one line, not the reader's own.
    av_log_set_level(AV_LOG_QUIET);
    void* memory = KitAlloc(sizeof(VideoKitStream));
    if (!memory)
        return nullptr;
    auto* stream = new (memory) VideoKitStream();
    stream->flags = flags;
    stream->io.stream = &stream->info;
    // The lock services are in place before ioOpen runs, so the reader can use them from its first
    // call.
    stream->io.services.lock = &IoLock;
    stream->io.services.tryLock = &IoTryLock;
    stream->io.services.unlock = &IoUnlock;
    if (!g_kit.ioOpen(&stream->io, fileName, 0)) {
        LogPrintfA(LOG_ERROR, "video: %s is not in the archive", name);
        FreeStream(stream);
        return nullptr;
    }
    // The reader decides the ring's real size from the wanted one. The ring must be set before
    // OpenContainer, whose reads go through the reader.
    const uint32_t ringBytes = stream->io.callbacks.bufferSize(&stream->io, RING_WANTED_BYTES);
    stream->ring = KitAlloc(ringBytes);
    if (!stream->ring) {
        FreeStream(stream);
        return nullptr;
    }
    stream->io.callbacks.setBuffer(&stream->io, stream->ring, ringBytes, stream->io.fileSize, 0);
    if (!OpenContainer(stream, name)) {
        FreeStream(stream);
        return nullptr;
    }
    // Frame 1 is due now, after the indexing, so the time spent opening does not make the first
    // frames late.
    stream->baseTime = NowUs();
    CCriticalSectionScope scope(g_openLock);
    stream->nextOpen = g_open;
    g_open = stream;
    return stream;
}

void VideoKitClose(VideoKitStream* stream) {
    if (!stream)
        return;
    // Waits without limit for a decode in flight, which still uses the stream. Then the stream
    // leaves the open list under the lock, which waits out an I/O pass, and only then is it freed.
    VideoKitDoFrameAsyncWait(stream, -1);
    {
        CCriticalSectionScope scope(g_openLock);
        for (VideoKitStream** link = &g_open; *link; link = &(*link)->nextOpen)
            if (*link == stream) {
                *link = stream->nextOpen;
                break;
            }
    }
    FreeStream(stream);
}

// Starting a running worker again succeeds without counting it twice, which keeps g_threadsRunning
// equal to the stops that will follow.
bool VideoKitStartAsyncThread(uint32_t thread, uint32_t) {
    if (thread >= VIDEO_KIT_THREADS)
        return false;
    DecodeWorker& worker = g_workers[thread];
    if (worker.thread)
        return true;
    worker.stopping.store(false, std::memory_order_release);
    const char16_t* names[VIDEO_KIT_THREADS] = {u"VideoDecode0", u"VideoDecode1"};
    if (!ThreadCreate(&DecodeThreadProc, &worker, names[thread], &worker.thread))
        return false;
    CCriticalSectionScope scope(g_openLock);
    // The first worker brings up the shared I/O thread. If that fails the worker still counts as
    // started; the pointer stays null and the last stop has nothing to end.
    if (!g_threadsRunning++ && !ThreadCreate(&IoThreadProc, nullptr, u"VideoIo", &g_ioThread))
        g_ioThread = nullptr;
    return true;
}

// Only signals. A client can ask several workers to stop, then wait for each, so they finish their
// queues side by side.
void VideoKitRequestStopAsyncThread(uint32_t thread) {
    if (thread >= VIDEO_KIT_THREADS || !g_workers[thread].thread)
        return;
    g_workers[thread].stopping.store(true, std::memory_order_release);
    g_workers[thread].wake.Set();
}

void VideoKitWaitStopAsyncThread(uint32_t thread) {
    if (thread >= VIDEO_KIT_THREADS || !g_workers[thread].thread)
        return;
    DecodeWorker& worker = g_workers[thread];
    worker.stopping.store(true, std::memory_order_release);
    worker.wake.Set();
    worker.thread->StopAndWait();
    worker.thread->Release();
    worker.thread = nullptr;
    // The pointer is taken under the lock but the thread is stopped after leaving it. The I/O
    // thread needs g_openLock for its pass, so waiting for it with the lock held could hang both.
    CThread* io = nullptr;
    {
        CCriticalSectionScope scope(g_openLock);
        if (g_threadsRunning && !--g_threadsRunning) {
            io = g_ioThread;
            g_ioThread = nullptr;
        }
    }
    if (io) {
        io->StopAndWait();
        io->Release();
    }
}

bool VideoKitAsyncThreadRunning(uint32_t thread) { return thread < VIDEO_KIT_THREADS && g_workers[thread].thread; }

// Tells the client what to allocate: luma and alpha planes at full size, chroma at half, with
// alpha asked for only when the file has it. Old contents of the struct are wiped, buffer pointers
// included.
void VideoKitGetFrameBuffersInfo(VideoKitStream* stream, VideoKitFrameBuffers* buffers) {
    *buffers = VideoKitFrameBuffers{};
    buffers->frameCount = VIDEO_KIT_MAX_DECODE_FRAMES;
    buffers->yaWidth = stream->width;
    buffers->yaHeight = stream->height;
    buffers->crcbWidth = stream->chromaWidth;
    buffers->crcbHeight = stream->chromaHeight;
    for (uint32_t i = 0; i < buffers->frameCount; ++i) {
        buffers->frames[i].y.allocate = 1;
        buffers->frames[i].cr.allocate = 1;
        buffers->frames[i].cb.allocate = 1;
        buffers->frames[i].a.allocate = stream->alpha ? 1 : 0;
    }
}

// A running decode writes into the old buffers, so it is finished first. The pointer is kept, not
// the contents, so the struct has to outlive its use by the stream.
void VideoKitRegisterFrameBuffers(VideoKitStream* stream, VideoKitFrameBuffers* buffers) {
    VideoKitDoFrameAsyncWait(stream, -1);
    stream->buffers = buffers;
}

// Returns false while the last decode still runs. The frame number and target are copied before
// the state becomes RUNNING, and the worker reads those copies.
bool VideoKitDoFrameAsync(VideoKitStream* stream, uint32_t thread, uint32_t) {
    if (stream->job.load(std::memory_order_acquire) == JOB_RUNNING)
        return false;
    const uint32_t decodeFrames = stream->buffers ? std::max<uint32_t>(stream->buffers->frameCount, 1) : 1;
    stream->jobFrame = stream->frameNum;
    stream->jobTarget = stream->nextTarget;
    // Targets are used in turn, so the picture decoded last is left alone while the next is
    // filled: with 2 buffers they go 0, 1, 0. Without buffers the target stays 0.
    stream->nextTarget = (stream->nextTarget + 1) % decodeFrames;
    stream->jobDone.Reset();
    stream->job.store(JOB_RUNNING, std::memory_order_release);
    // With no such worker running the decode is done here, before the call returns; the client
    // still calls the wait to collect it.
    DecodeWorker* worker = thread < VIDEO_KIT_THREADS && g_workers[thread].thread ? &g_workers[thread] : nullptr;
    if (!worker) {
        RunDecode(stream);
        return true;
    }
    {
        CCriticalSectionScope scope(worker->lock);
        if (worker->tail)
            worker->tail->nextQueued = stream;
        else
            worker->head = stream;
        worker->tail = stream;
    }
    worker->wake.Set();
    return true;
}

bool VideoKitDoFrameAsyncWait(VideoKitStream* stream, int32_t microseconds) {
    int state = stream->job.load(std::memory_order_acquire);
    if (state == JOB_RUNNING) {
        // A negative time waits without limit. Others are rounded up to milliseconds so a short
        // wait does not become none: 1 gives 1, 1001 gives 2, and 0 just looks.
        if (microseconds >= 0 && !stream->jobDone.WaitTimeout(static_cast<uint32_t>((microseconds + 999) / 1000), false))
            return false;
        // Once the event is set the decode's end follows at once.
        while ((state = stream->job.load(std::memory_order_acquire)) == JOB_RUNNING)
            stream->jobDone.Wait(false);
    }
    if (state == JOB_DONE) {
        // Collecting the result resets the state, so lastDecoded is set once for each decode and
        // later waits return true at once. With no decode started the call also returns true.
        stream->job.store(JOB_NONE, std::memory_order_relaxed);
        if (stream->buffers)
            stream->buffers->lastDecoded = stream->jobTarget;
    }
    return true;
}

// True while the current frame is not yet due, or for as long as the stream is paused.
bool VideoKitWait(VideoKitStream* stream) {
    if (stream->paused)
        return true;
    return NowUs() < DueUs(stream, stream->frameNum);
}

bool VideoKitShouldSkip(VideoKitStream* stream) {
    if (stream->paused || stream->frameNum >= stream->frameCount)
        return false;
    // Skipping is advised once the frame is more than a full frame time late: if it is due at
    // 400000 with 40000 a frame, that is after 440000. The last frame is not skipped, so the loop
    // point is still shown.
    return NowUs() > DueUs(stream, stream->frameNum) + static_cast<int64_t>(stream->frameUs);
}

void VideoKitNextFrame(VideoKitStream* stream) {
    if (stream->frameNum < stream->frameCount) {
        ++stream->frameNum;
        return;
    }
    // Round to the first frame, on the same clock.
    stream->baseTime = DueUs(stream, stream->frameCount + 1);
    stream->baseFrame = 1;
    stream->frameNum = 1;
}

void VideoKitGoto(VideoKitStream* stream, uint32_t frame, uint32_t) {
    // Only the number and timeline change here. The next decode finds that the frame is not the
    // one the decoder is at and seeks then.
    stream->frameNum = std::clamp<uint32_t>(frame, 1, stream->frameCount);
    stream->baseTime = NowUs();
    stream->baseFrame = stream->frameNum;
    if (stream->paused)
        stream->pausedAt = stream->baseTime;
}

void VideoKitPause(VideoKitStream* stream, bool paused) {
    if (paused == stream->paused)
        return;
    const int64_t now = NowUs();
    if (paused)
        stream->pausedAt = now;
    else
        stream->baseTime += now - stream->pausedAt;
    stream->paused = paused;
    for (uint32_t i = 0; i < stream->trackCount; ++i)
        stream->tracks[i].out->SetPaused(paused);
}

// `track` is the number among the file's sound streams, not the slot. A track that is not playing
// is ignored, and the volume is held between 0 and 32768.
void VideoKitSetVolume(VideoKitStream* stream, uint32_t track, int32_t volume) {
    for (uint32_t i = 0; i < stream->trackCount; ++i)
        if (stream->tracks[i].fileTrack == track)
            stream->tracks[i].out->SetVolume(std::clamp<int32_t>(volume, 0, 32768));
}

void VideoKitGetSummary(const VideoKitStream* stream, VideoKitSummary* summary) {
    *summary = {stream->width, stream->height, stream->frameCount, stream->rate, stream->rateDiv,
                stream->fileSoundTracks};
}

uint32_t VideoKitGetFrameNum(const VideoKitStream* stream) { return stream->frameNum; }

uint32_t VideoKitGetOpenFlags(const VideoKitStream* stream) { return stream->flags; }

bool VideoKitIsFailed(const VideoKitStream* stream) { return stream->failed.load(std::memory_order_acquire); }

