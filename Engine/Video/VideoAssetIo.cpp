/*
 * Serves a video decoder's reads from the archive through a ring buffer. VideoAssetIoOpen checks
 * the file, builds a VideoAssetFile inside the record and installs the callbacks. ReadHeader
 * bypasses the ring, SetBuffer lays it out, Idle fills it chunk by chunk, and ReadFrame drains it
 * and reads synchronously whatever is missing. The buffered bytes are the file range from
 * fileBuffPos up to fileIoPos, and curBufUsed is their count. Fills and seeks run under the
 * record's lock, but ReadFrame may consume buffered bytes without it. After a failed read sets
 * readError, ReadFrame and Idle stop serving data.
 */
#include "Engine/Video/VideoAssetIo.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Asset/Asset.h"

namespace {

// The file side's state in the record's client area.
struct VideoAssetFile {
    uint32_t start;             // the video's offset in its archive file
    const char16_t* name;       // null once closed
    uint32_t fileBuffPos;       // file position of the next byte the decoder consumes
    uint8_t* buffer;            // the ring, 4 KB aligned
    // One past the ring's last byte, where backBuffer wraps to the start.
    uint8_t* end;
    uint32_t fileSize;          // the video's size
    uint32_t buffPos;           // ring offset of the next byte to consume
    uint32_t fileIoPos;         // file position of the next byte to read
    uint32_t free;              // free ring bytes (atomic adds only)
    uint8_t* backBuffer;        // where the next background chunk goes
    uint32_t loopWarm;          // the loop's warm read was issued
    uint32_t assetSize;         // what the archive holds from the start on
};
// The state is built in place inside the record, so any field added above must still fit the
// client area.
static_assert(sizeof(VideoAssetFile) <= sizeof(VideoIo::client));

// Valid only once VideoAssetIoOpen has built the state. The launder is there because the object
// was created by placement new in the record's own storage.
VideoAssetFile* File(VideoIo* io) { return std::launder(reinterpret_cast<VideoAssetFile*>(io->client)); }

uint32_t RingSize(VideoIo* io) { return io->bufferSize; }

uint32_t Now(VideoIo* io) { return io->services.time ? io->services.time() : TimeGetMs(); }

void Lock(VideoIo* io) {
    if (io->services.lock)
        io->services.lock(io);
}

void Unlock(VideoIo* io) {
    if (io->services.unlock)
        io->services.unlock(io);
}

void ReadTime(VideoIo* io, uint32_t bytes, uint32_t start) {
    if (io->services.readTime)
        io->services.readTime(io, bytes, start);
}

void ReadNotify(VideoIo* io, const void* buffer, uint32_t bytes) {
    if (io->services.readNotify)
        io->services.readNotify(io, buffer, bytes);
}

// The bytes must already be in the ring, since ReadFrame may copy them without the lock as soon as
// curBufUsed grows. Adding 0u - bytes subtracts through unsigned wraparound.
void AddUsed(VideoIo* io, VideoAssetFile* file, uint32_t bytes) {
    AtomicAdd(&io->curBufUsed, bytes);
    AtomicAdd(&file->free, 0u - bytes);
}

// Hands the bytes back to the fill, so they must have been copied out or given up by a seek before
// this call.
void AddFree(VideoIo* io, VideoAssetFile* file, uint32_t bytes) {
    AtomicAdd(&file->free, bytes);
    AtomicAdd(&io->curBufUsed, 0u - bytes);
}

// Empties the ring but leaves the file positions alone; a caller that moves the stream sets those
// itself.
void ResetRing(VideoIo* io, VideoAssetFile* file) {
    AtomicStore(&file->free, RingSize(io));
    AtomicStore(&io->curBufUsed, 0u);
    file->buffPos = 0;
    file->backBuffer = file->buffer;
}

// Turns an asynchronous load into a blocking one. OnLoaded stores the size before it sets the
// event, so Wait returns the final value.
class CReadDone final : public ILoadNotify {
public:
    void OnLoaded(void*, uint32_t size) override {
        m_size = size;
        m_event.Set();
    }
    uint32_t Wait() {
        m_event.Wait(false);
        return m_size;
    }

private:
    CEvent m_event;
    uint32_t m_size = 0;
};

// Reads [fileIoPos, fileIoPos + size) of the video and waits for it. A
// range past the end or a read the archive cannot serve is a read error.
bool SyncRead(VideoIo* io, VideoAssetFile* file, uint32_t size, void* destination) {
    // An empty read succeeds without a load. SyncRead never moves the file positions; callers
    // advance them after a success.
    if (!size)
        return true;
    // Subtracting on the right avoids a sum that could wrap. With a file of 1000 bytes, position
    // 900 and size 200, the test 900 <= 800 fails and the read is refused.
    if (!DATA_CHECK_OK(size <= file->fileSize && file->fileIoPos <= file->fileSize - size,
                       "video: read of %u bytes at %u past the end at %u", size, file->fileIoPos, file->fileSize)) {
        AtomicStore(&io->readError, 1u);
        return false;
    }
    // The notification object lives on the stack, so the function must not return before Wait has
    // seen the load finish.
    CReadDone done;
    AssetLoadRange(file->name, file->start + file->fileIoPos, size, destination, &done, nullptr,
                   LOAD_PRIORITY_IMMEDIATE, nullptr, nullptr);
    if (!DATA_CHECK_OK(done.Wait() == size, "video: the archive did not read %u bytes at %u", size,
                       file->fileIoPos)) {
        AtomicStore(&io->readError, 1u);
        return false;
    }
    return true;
}

// A looping stream gets the start of its frames back into the archive's
// caches once the end has been buffered.
void WarmLoopStart(VideoIo* io, VideoAssetFile* file) {
    static uint8_t s_scratch[32];
    // Dropping the request and setting loopWarm makes this run once; EndLoopWarm clears the mark
    // at the next real read, after which the stream can ask again.
    io->stream->flags &= ~VIDEO_IO_STREAM_WARM_LOOP;
    file->loopWarm = 1;
    // An offset of 1001 becomes 1000, and bytes 968 to 999 are read. An offset below 32 is left
    // out because the subtraction would wrap. The load has no notification and its bytes are not
    // used.
    const uint32_t first = io->stream->firstFrameOffset & ~1u;
    if (first < sizeof s_scratch || first > file->fileSize)
        return;
    io->doingRead = 1;
    AssetLoadRange(file->name, file->start + first - sizeof s_scratch, sizeof s_scratch, s_scratch, nullptr, nullptr,
                   LOAD_PRIORITY_LOW, nullptr, nullptr);
    io->doingRead = 0;
}

void EndLoopWarm(VideoIo* io, VideoAssetFile* file) {
    if (!file->loopWarm)
        return;
    io->stream->flags &= ~VIDEO_IO_STREAM_WARM_LOOP;
    file->loopWarm = 0;
}

// Delivers the whole size or returns 0, and reads straight into the destination. An offset of -1
// continues at fileIoPos.
uint32_t ReadHeader(VideoIo* io, int64_t offset, void* destination, uint32_t size) {
    VideoAssetFile* file = File(io);
    if (size > file->fileSize) {
        AtomicStore(&io->readError, 1u);
        return 0;
    }
    Lock(io);
    // An offset outside the file is parked at its end, where SyncRead refuses any read of at least
    // one byte.
    if (offset != -1 && offset != file->fileIoPos)
        file->fileIoPos = offset < 0 || offset > file->fileSize ? file->fileSize : static_cast<uint32_t>(offset);
    // Bytes buffered for the old position would be served as the new one's.
    if (AtomicLoad(&io->curBufUsed) && file->buffer)
        ResetRing(io, file);
    const bool read = SyncRead(io, file, size, destination);
    // Both positions end up just behind the header, which is the state of an empty ring that
    // ReadFrame and Idle continue from.
    if (read) {
        file->fileIoPos += size;
        file->fileBuffPos = file->fileIoPos;
        AtomicStore(&io->currentBufferSize, std::min(file->fileSize - file->fileIoPos, RingSize(io)));
    }
    Unlock(io);
    if (!read)
        return 0;
    ReadNotify(io, destination, size);
    return size;
}

// The bytes before the offset are dropped when it lies in the buffered
// window; any other seek starts the ring again there.
void SeekFrame(VideoIo* io, VideoAssetFile* file, uint32_t offset) {
    // With bytes 1000 to 5000 buffered, a seek to 3000 drops 2000 bytes and keeps the rest. A seek
    // to 500 or 6000 empties the ring and moves both positions there.
    if (file->fileBuffPos < offset && offset <= file->fileIoPos) {
        const uint32_t drop = offset - file->fileBuffPos;
        AddFree(io, file, drop);
        file->buffPos = (file->buffPos + drop) % RingSize(io);
        file->fileBuffPos = offset;
        return;
    }
    file->fileIoPos = file->fileBuffPos = offset;
    ResetRing(io, file);
}

// Copies what the ring holds, up to size bytes.
uint32_t CopyFromRing(VideoIo* io, VideoAssetFile* file, uint8_t* destination, uint32_t size) {
    uint32_t copied = 0;
    while (copied < size) {
        // Read again on each pass, since a background fill may add bytes during the copy.
        const uint32_t used = AtomicLoad(&io->curBufUsed);
        if (!used)
            break;
        const uint32_t n = std::min(used, size - copied);
        file->fileBuffPos += n;
        // A range that crosses the ring's end is copied in two parts: for 500 bytes with 300 left
        // before the end, 300 come from buffPos and 200 from the ring's start.
        const uint32_t first = std::min(n, RingSize(io) - file->buffPos);
        std::memcpy(destination + copied, file->buffer + file->buffPos, first);
        std::memcpy(destination + copied + first, file->buffer, n - first);
        file->buffPos = (file->buffPos + n) % RingSize(io);
        // Comes after the copy and both position updates: it lets the fill overwrite these bytes,
        // and once the count reaches zero Idle relies on the positions being up to date.
        AddFree(io, file, n);
        copied += n;
    }
    return copied;
}

// Returns the bytes delivered, fewer than asked for when a read fails. The ring is first tried
// without the lock, so a frame that is already buffered need not wait for a running fill; the lock
// is taken for a seek or a shortfall.
uint32_t ReadFrame(VideoIo* io, uint32_t frame, int64_t offset, void* destination, uint32_t size) {
    (void)frame;
    if (AtomicLoad(&io->readError))
        return 0;
    VideoAssetFile* file = File(io);
    const uint32_t t0 = Now(io);
    bool locked = false;
    if (offset != -1 && offset != file->fileBuffPos) {
        Lock(io);
        locked = true;
        SeekFrame(io, file, offset < 0 || offset > file->fileSize ? file->fileSize : static_cast<uint32_t>(offset));
    }
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t copied = file->buffer ? CopyFromRing(io, file, out, size) : 0;
    if (copied < size && !locked) {
        Lock(io);
        locked = true;
        // The background fill may have buffered more meanwhile.
        if (file->buffer)
            copied += CopyFromRing(io, file, out + copied, size - copied);
    }
    if (copied < size) {
        EndLoopWarm(io, file);
        // The ring is empty and the lock is held, so fileIoPos equals fileBuffPos and the missing
        // bytes start there. Both positions then advance together, and the next fill brings the
        // ring back to a chunk boundary.
        const uint32_t rest = size - copied;
        const uint32_t t = Now(io);
        if (SyncRead(io, file, rest, out + copied)) {
            ReadTime(io, rest, t);
            file->fileIoPos += rest;
            file->fileBuffPos += rest;
            io->bytesRead += rest;
            io->totalTime += Now(io) - t;
            copied = size;
        }
    }
    io->foregroundTime += Now(io) - t0;
    const uint32_t used = AtomicLoad(&io->curBufUsed);
    // The most the ring could hold now: the rest of the file or the whole ring, whichever is
    // smaller. If less than one chunk is missing from that, the used count is reported instead, so
    // 9.5 chunks out of 10 count as full.
    uint32_t current = std::min(file->fileSize - std::min(file->fileBuffPos, file->fileSize), RingSize(io));
    if (used + VIDEO_IO_CHUNK > current)
        current = used;
    AtomicStore(&io->currentBufferSize, current);
    if (locked)
        Unlock(io);
    ReadNotify(io, destination, copied);
    return copied;
}

// Rounds up to whole chunks and adds room for the alignment that SetBuffer takes away; one byte
// over a chunk gives two chunks plus that room. The 64-bit arithmetic keeps a huge request from
// wrapping before the clamp.
uint32_t BufferSize(VideoIo*, uint32_t requested) {
    const uint64_t chunks = (uint64_t{requested} + VIDEO_IO_CHUNK - 1) / VIDEO_IO_CHUNK;
    const uint64_t size = chunks * VIDEO_IO_CHUNK + VIDEO_IO_RING_ALIGN;
    return static_cast<uint32_t>(std::clamp<uint64_t>(size, VIDEO_IO_MIN_BUFFER, 0xFFFFFFFFu & ~(VIDEO_IO_CHUNK - 1)));
}

void SetBuffer(VideoIo* io, void* memory, uint32_t size, uint32_t fileSize, uint32_t) {
    VideoAssetFile* file = File(io);
    Lock(io);
    auto* raw = static_cast<uint8_t*>(memory);
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + VIDEO_IO_RING_ALIGN - 1) & ~uintptr_t{VIDEO_IO_RING_ALIGN - 1};
    // Memory too small to reach the aligned start leaves a ring of size 0, which Idle does not
    // fill, so ReadFrame reads everything synchronously.
    const uintptr_t usable = aligned - reinterpret_cast<uintptr_t>(raw) < size ? size - (aligned - reinterpret_cast<uintptr_t>(raw)) : 0;
    file->buffer = raw + (aligned - reinterpret_cast<uintptr_t>(raw));
    // Whole chunks only, so that backBuffer, which moves by a chunk at a time, lands exactly on
    // the end when it wraps.
    io->bufferSize = static_cast<uint32_t>(usable) & ~(VIDEO_IO_CHUNK - 1);
    file->end = file->buffer + io->bufferSize;
    ResetRing(io, file);
    // The decoder's size comes from the file's header: a truncated file
    // claims more than the archive holds.
    file->fileSize = std::min(fileSize, file->assetSize);
    io->fileSize = file->fileSize;
    Unlock(io);
}

// Makes at most one chunk read per call. Returns the bytes added, 0 when there was nothing to do
// or the read failed, and -1 when the lock was not available.
int32_t Idle(VideoIo* io) {
    if (AtomicLoad(&io->readError) || AtomicLoad(&io->suspended))
        return 0;
    // Only tries the lock, since ReadFrame may hold it through a whole synchronous read; the
    // caller can try again later.
    if (!io->services.tryLock || !io->services.tryLock(io)) {
        if (io->services.busy)
            io->services.busy(io);
        return -1;
    }
    VideoAssetFile* file = File(io);
    const uint32_t remaining = file->fileSize - std::min(file->fileIoPos, file->fileSize);
    if (!remaining && !file->loopWarm && (io->stream->flags & VIDEO_IO_STREAM_WARM_LOOP))
        WarmLoopStart(io, file);
    uint32_t read = 0;
    // A whole chunk must be free even if the file's last piece is shorter, because backBuffer
    // moves on by a full chunk after any read.
    if (file->buffer && RingSize(io) && AtomicLoad(&file->free) >= VIDEO_IO_CHUNK && remaining) {
        const uint32_t n = std::min(VIDEO_IO_CHUNK, remaining);
        // Brings reads back to chunk boundaries after a seek or a direct read. With a chunk of C
        // bytes and a position of 3C + 100, m is 100: C - 100 bytes go to backBuffer + 100, and
        // the next fill starts at 4C. The file's final piece is read without this shift.
        uint32_t m = file->fileIoPos % VIDEO_IO_CHUNK;
        if (m && m <= n && n != remaining) {
            // Only an empty ring starts a chunk short of its boundary.
            ASSERTMSG(!AtomicLoad(&io->curBufUsed) && file->fileIoPos == file->fileBuffPos &&
                          file->buffer + file->buffPos == file->backBuffer,
                      "!align || ( !bio->CurBufUsed && (binkFile->fileIoPos == binkFile->fileBuffPos) && "
                      "((binkFile->buffer + binkFile->buffPos) == binkFile->backBuffer) )");
            // Makes the consumer skip the same gap. The ring is empty here, so a reader without
            // the lock takes nothing until AddUsed below announces the bytes.
            file->buffPos += m;
        } else {
            m = 0;
        }
        EndLoopWarm(io, file);
        const uint32_t t = Now(io);
        io->doingRead = 1;
        const bool ok = SyncRead(io, file, n - m, file->backBuffer + m);
        io->doingRead = 0;
        ReadTime(io, ok ? n - m : 0, t);
        if (ok && n > m) {
            read = n - m;
            io->bytesRead += read;
            file->fileIoPos += read;
            file->backBuffer += VIDEO_IO_CHUNK;
            if (file->backBuffer >= file->end)
                file->backBuffer = file->buffer;
            // Comes after the data and positions are in place, as it makes the bytes visible to
            // ReadFrame.
            AddUsed(io, file, read);
            io->highestBufferUse = std::max(io->highestBufferUse, AtomicLoad(&io->curBufUsed));
            const uint32_t elapsed = Now(io) - t;
            io->totalTime += elapsed;
            (io->working ? io->threadTime : io->idleTime) += elapsed;
        }
    } else {
        // Nothing can be added now, so the current fill is reported as the full buffer size.
        AtomicStore(&io->currentBufferSize, AtomicLoad(&io->curBufUsed));
    }
    Unlock(io);
    return static_cast<int32_t>(read);
}

// Only forgets the name; the ring's memory was handed in through SetBuffer and is not freed here.
void Close(VideoIo* io) { File(io)->name = nullptr; }

// Suspend takes precedence if resume is set as well. A lock test runs after either and returns 1
// if the lock could be taken; otherwise the result is the suspended state.
uint32_t Background(VideoIo* io, uint32_t flags) {
    if (flags & VIDEO_IO_SUSPEND) {
        AtomicStore(&io->suspended, 1u);
        if (flags & VIDEO_IO_WAIT) {
            // Taking the lock once waits for a fill that already holds it to finish.
            Lock(io);
            Unlock(io);
        }
    } else if (flags & VIDEO_IO_RESUME) {
        AtomicStore(&io->suspended, 0u);
        if (flags & VIDEO_IO_WAIT)
            Idle(io);
    }
    if (flags & VIDEO_IO_TEST_LOCK) {
        if (!io->services.tryLock || !io->services.tryLock(io))
            return 0;
        Unlock(io);
        return 1;
    }
    return AtomicLoad(&io->suspended);
}

}  // namespace

bool VideoAssetIoOpen(VideoIo* io, const char16_t* fileName, uint32_t openFlags) {
    uint64_t size = 0;
    // Without an archive (a tool that plays a scene alone) no video is there.
    if (!AssetHasBackend() || !AssetGetInfo(fileName, &size, nullptr))
        return false;
    uint64_t start = 0;
    if ((openFlags & VIDEO_IO_OPEN_AT_OFFSET) && io->stream)
        start = io->stream->startOffset;
    // Requiring start <= size keeps the subtraction below from wrapping.
    DATA_CHECK(start <= 0xFFFFFFFFu && start <= size, false, "video: start %llu past the file's %llu bytes",
               static_cast<unsigned long long>(start), static_cast<unsigned long long>(size));
    DATA_CHECK(size - start <= 0xFFFFFFFFu, false, "video: %llu bytes is too large",
               static_cast<unsigned long long>(size - start));
    // The record is written only after all checks have passed, so a refused file leaves it
    // unchanged.
    VideoAssetFile* file = new (io->client) VideoAssetFile{};
    file->start = static_cast<uint32_t>(start);
    // Keeps the pointer rather than a copy, and later reads pass it to the asset layer.
    file->name = fileName;
    file->assetSize = static_cast<uint32_t>(size - start);
    // Starts as everything the archive holds; SetBuffer may lower it to the size the decoder
    // names, but not raise it.
    file->fileSize = file->assetSize;
    io->fileSize = file->fileSize;
    io->callbacks = {&ReadHeader, &ReadFrame, &BufferSize, &SetBuffer, &Idle, &Close, &Background};
    return true;
}
