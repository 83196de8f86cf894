#pragma once
// The video kit: plays one video file at a time per stream, over FFmpeg
// (libavformat to read the container, libavcodec to decode, libswresample
// to bring the sound to the output's rate). It reads its files only through
// the I/O callbacks the client installs (VideoIo.h), decodes frames on its
// own background threads into plane buffers the client supplies (Y, cR, cB
// and an optional A, 8 bits a sample, chroma at half size), keeps the I/O
// ring filled from a background I/O thread, and hands decoded sound to the
// sound output the client installs.
//
// A stream's calls come from one thread (the client's); the decode and I/O
// threads are shared by every open stream and run from the first
// StartAsyncThread to the matching stop. Frame numbers start at 1.
//
// Accepted files: any container libavformat reads with one video stream
// that decodes to 8-bit 4:2:0 (with or without an alpha plane), at most
// 4096 x 4096 and at least 4 x 4, a frame rate above 0 and at most 1000 a
// second, and at most VIDEO_KIT_MAX_FRAMES frames. A file outside those
// limits does not open (one log line); a stream whose frames change size,
// or whose decoding fails, ends (IsFailed, one log line).

#include <cstddef>
#include <cstdint>

#include "Engine/Video/VideoIo.h"

struct VideoKitStream;

constexpr uint32_t VIDEO_KIT_MAX_DECODE_FRAMES = 2;
constexpr uint32_t VIDEO_KIT_MAX_SIDE = 4096;
constexpr uint32_t VIDEO_KIT_MIN_SIDE = 4;
constexpr uint32_t VIDEO_KIT_MAX_FRAMES = 1u << 20;
constexpr uint32_t VIDEO_KIT_MAX_SOUND_TRACKS = 4;
// The decode threads: 0 always, 1 when the client wants a second.
constexpr uint32_t VIDEO_KIT_THREADS = 2;

struct VideoKitPlane {
    uint32_t allocate;  // the plane is wanted (A only for a video with alpha)
    uint8_t* buffer;    // the client's memory, pitch x rows
    uint32_t pitch;
};

struct VideoKitFramePlanes {
    VideoKitPlane y, cr, cb, a;
};

// What the client must supply before the first decode: the number of
// decode frames, the planes' sizes, and for each decode frame its planes'
// memory. lastDecoded names the decode frame that holds the newest picture.
struct VideoKitFrameBuffers {
    uint32_t frameCount;
    uint32_t yaWidth, yaHeight;
    uint32_t crcbWidth, crcbHeight;
    uint32_t lastDecoded;
    VideoKitFramePlanes frames[VIDEO_KIT_MAX_DECODE_FRAMES];
};

struct VideoKitSummary {
    uint32_t width, height;
    uint32_t frameCount;
    uint32_t frameRate, frameRateDiv;  // frames a second = frameRate / frameRateDiv
    uint32_t soundTracks;              // sound streams in the file
};

// Memory for the kit's own blocks (streams, I/O rings). Called from any of
// the kit's threads.
using VideoKitAlloc = void* (*)(size_t bytes);
using VideoKitFree = void (*)(void* block);
void VideoKitSetMemory(VideoKitAlloc alloc, VideoKitFree free);

// The client's I/O: fills the record's callbacks for the named file.
using VideoKitIoOpen = bool (*)(VideoIo* io, const char16_t* fileName, uint32_t openFlags);
void VideoKitSetIo(VideoKitIoOpen open);

// Where decoded sound goes: one output per played track, interleaved
// signed 16-bit frames at the output's rate and channel count. Write is
// called on a decode thread, the others on the stream's thread; an output
// buffers what it is given and plays it in order.
class IVideoKitSoundOut {
public:
    virtual void Write(const int16_t* frames, uint32_t frameCount) = 0;
    // 0 silent to 32768 full.
    virtual void SetVolume(int32_t volume) = 0;
    virtual void SetPaused(bool paused) = 0;
    // Drops what is buffered (a seek).
    virtual void Flush() = 0;
    virtual void Close() = 0;

protected:
    ~IVideoKitSoundOut() = default;
};
struct VideoKitSoundSystem {
    // The output of a track (its index among the file's sound streams);
    // null leaves the track out.
    IVideoKitSoundOut* (*open)(void* context, uint32_t track);
    void* context;
    uint32_t rate;      // frames a second
    uint32_t channels;  // 1 or 2
};
// Null (the default) plays every video without sound.
void VideoKitSetSoundSystem(const VideoKitSoundSystem* system);
// The sound tracks the next open plays (indices among the file's sound
// streams; tracks the file lacks are skipped).
void VideoKitSetSoundTrack(uint32_t count, const uint32_t* tracks);

// Opens through the installed I/O; null (with a log line) when the file
// cannot be read or is outside the accepted limits.
VideoKitStream* VideoKitOpen(const char16_t* fileName, uint32_t flags);
// Waits for a decode in flight, then frees the stream.
void VideoKitClose(VideoKitStream* stream);

bool VideoKitStartAsyncThread(uint32_t thread, uint32_t flags);
void VideoKitRequestStopAsyncThread(uint32_t thread);
void VideoKitWaitStopAsyncThread(uint32_t thread);
// Whether the decode thread runs (tests).
bool VideoKitAsyncThreadRunning(uint32_t thread);

void VideoKitGetFrameBuffersInfo(VideoKitStream* stream, VideoKitFrameBuffers* buffers);
// The description stays the client's; the kit writes its lastDecoded.
void VideoKitRegisterFrameBuffers(VideoKitStream* stream, VideoKitFrameBuffers* buffers);

// Starts decoding the current frame into the next decode frame, on the
// thread (synchronously when that thread does not run). False while a
// decode is in flight.
bool VideoKitDoFrameAsync(VideoKitStream* stream, uint32_t thread, uint32_t secondThread);
// Whether the decode in flight (if any) has finished, waiting up to the
// given microseconds (-1: until it has). On true the finished frame is the
// description's lastDecoded.
bool VideoKitDoFrameAsyncWait(VideoKitStream* stream, int32_t microseconds);
// True while it is not yet time for the next frame (always while paused).
bool VideoKitWait(VideoKitStream* stream);
// True when playback is more than a frame behind the clock.
bool VideoKitShouldSkip(VideoKitStream* stream);
// The next frame becomes current (after the last: the first again).
void VideoKitNextFrame(VideoKitStream* stream);
// The frame (1 to the frame count) becomes current; the next decode shows it.
void VideoKitGoto(VideoKitStream* stream, uint32_t frame, uint32_t flags);
void VideoKitPause(VideoKitStream* stream, bool paused);
// The volume of a played track (named by its index among the file's sound
// streams, as VideoKitSetSoundTrack names it); 32768 is full volume.
void VideoKitSetVolume(VideoKitStream* stream, uint32_t track, int32_t volume);
void VideoKitGetSummary(const VideoKitStream* stream, VideoKitSummary* summary);
uint32_t VideoKitGetFrameNum(const VideoKitStream* stream);
uint32_t VideoKitGetOpenFlags(const VideoKitStream* stream);
// The stream ended on a decoding fault (the last good picture stays).
bool VideoKitIsFailed(const VideoKitStream* stream);

// The clock the frames are timed by, in microseconds (null: the platform's
// performance counter). For tests that step time by hand.
using VideoKitClock = int64_t (*)();
void VideoKitSetClock(VideoKitClock clock);
