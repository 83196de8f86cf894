#pragma once
// The per-stream I/O record a video decoder reads its file through. The
// decoder owns the record: it fills its stream info and its optional
// services, and it calls the seven callbacks that the file side installs
// (VideoAssetIoOpen). The file side keeps its own state in the client area.
//
// The decoder calls ReadHeader while it opens the stream, then ReadFrame on
// its decoding thread while Idle keeps a ring buffer ahead of playback on
// its background I/O thread. Everything both threads touch changes under
// the decoder's lock, except the two fill counters (curBufUsed and the
// file side's free bytes), which change only through atomic adds.

#include <cstdint>

struct VideoIo;

// What the decoder's stream record tells the file side.
struct VideoIoStreamInfo {
    uint32_t openFlags = 0;         // VIDEO_IO_OPEN_AT_OFFSET
    uint32_t flags = 0;             // VIDEO_IO_STREAM_WARM_LOOP
    uint64_t startOffset = 0;       // with VIDEO_IO_OPEN_AT_OFFSET: where the video starts in its file
    uint32_t firstFrameOffset = 0;  // file offset of the first frame; bit 0 is a mark, not an offset
};

enum : uint32_t {
    // The stream starts at the stream info's start offset.
    VIDEO_IO_OPEN_AT_OFFSET = 0x20,
    // The decoder loops and wants the start of its frame data read again
    // once the file's end has been buffered.
    VIDEO_IO_STREAM_WARM_LOOP = 0x80,
};

// Background control flags.
enum : uint32_t {
    VIDEO_IO_SUSPEND = 0x1,
    VIDEO_IO_RESUME = 0x2,
    VIDEO_IO_TEST_LOCK = 0x40000000,  // answer whether the lock is free
    VIDEO_IO_WAIT = 0x80000000,       // suspend: wait for a read in progress; resume: fill at once
};

// Background reads are whole chunks on chunk boundaries of the file.
constexpr uint32_t VIDEO_IO_CHUNK = 0x20000;
// The smallest ring the file side asks for.
constexpr uint32_t VIDEO_IO_MIN_BUFFER = 0x41000;
constexpr uint32_t VIDEO_IO_RING_ALIGN = 4096;

struct VideoIoCallbacks {
    // Reads at the offset (-1: where the last read ended); 0 on an error.
    uint32_t (*readHeader)(VideoIo* io, int64_t offset, void* destination, uint32_t size);
    // Reads frame data at the offset (-1: where the last read ended),
    // from the ring when it holds the bytes; the bytes copied.
    uint32_t (*readFrame)(VideoIo* io, uint32_t frame, int64_t offset, void* destination, uint32_t size);
    // The ring size to allocate for a wanted size.
    uint32_t (*bufferSize)(VideoIo* io, uint32_t requested);
    // Hands over the ring's memory and the video's size.
    void (*setBuffer)(VideoIo* io, void* memory, uint32_t size, uint32_t fileSize, uint32_t unused);
    // Fills the ring by one chunk when there is room: the bytes read, -1
    // when the lock was busy.
    int32_t (*idle)(VideoIo* io);
    void (*close)(VideoIo* io);
    uint32_t (*background)(VideoIo* io, uint32_t flags);
};

// The decoder's services; any may be null.
struct VideoIoServices {
    void (*lock)(VideoIo* io) = nullptr;
    bool (*tryLock)(VideoIo* io) = nullptr;
    void (*unlock)(VideoIo* io) = nullptr;
    void (*busy)(VideoIo* io) = nullptr;
    void (*readTime)(VideoIo* io, uint32_t bytes, uint32_t startTime) = nullptr;
    uint32_t (*time)() = nullptr;  // milliseconds; the platform's clock without it
    void (*readNotify)(VideoIo* io, const void* buffer, uint32_t bytes) = nullptr;
};

struct VideoIo {
    VideoIoCallbacks callbacks = {};
    VideoIoStreamInfo* stream = nullptr;
    VideoIoServices services;
    // Statistics and state. Times are in the time service's unit.
    uint32_t readError = 0;  // sticky for frame reads and the background fill
    uint32_t doingRead = 0;
    uint32_t bytesRead = 0;
    uint32_t working = 0;  // set by the decoder while it decodes
    uint32_t totalTime = 0, foregroundTime = 0, idleTime = 0, threadTime = 0;
    uint32_t bufferSize = 0;  // the ring's size
    uint32_t highestBufferUse = 0;
    uint32_t currentBufferSize = 0;
    uint32_t curBufUsed = 0;  // bytes buffered and not yet consumed (atomic adds only)
    uint32_t suspended = 0;
    // The video's size in bytes, as the file side knows it (set at open and
    // when the ring is handed over).
    uint32_t fileSize = 0;
    alignas(8) uint8_t client[128] = {};
};
