#pragma once
// EvtQueue: the byte queue of an event context. Any thread posts records into
// large chunks; the owning thread takes everything queued at once and reads it
// back record by record. Chunks are reused through a free list, trimmed to one
// spare whenever events are taken.
//
// A record is a 16-byte header (EvtQueue::Hdr: u16 id with SOURCE_FLAG, u16
// unused, u32 payload bytes, u64 post time in performance-counter ticks)
// followed by the payload, and the next record starts at the next multiple of
// 4 bytes. Payloads are therefore 4-byte aligned: copy out fields that are
// wider than 32 bits.

#include <cstdint>

#include "Core/Collections/List.h"
#include "Core/Platform/Common/Sync.h"

constexpr uint32_t EVT_QUEUE_HEADER_BYTES = 16;
constexpr uint32_t EVT_QUEUE_CHUNK_MIN_BYTES = 65536;
constexpr uint32_t EVT_QUEUE_CHUNK_ROUND = 1024;

struct EvtQueueChunk;
class EvtQueueReader;

class EvtQueue {
public:
    // Queue flags.
    static constexpr uint32_t CLOSED = 0x1;  // event 7 was posted: every later post is refused
    static constexpr uint32_t SOURCE = 0x2;  // plain posts get SOURCE_FLAG
    // Or-ed into a record's id when it was posted from a source queue.
    static constexpr uint32_t SOURCE_FLAG = 0x8000;
    // The largest payload of a plain post.
    static constexpr uint32_t MAX_WORD = 65535;
    struct Hdr;

    EvtQueue();
    ~EvtQueue();
    EvtQueue(const EvtQueue&) = delete;
    EvtQueue& operator=(const EvtQueue&) = delete;

    // Appends one record whose payload is data followed by data2; source marks
    // it with EVT_QUEUE_SOURCE_FLAG. Event 7 is the last record a queue
    // accepts; later posts return false and store nothing.
    bool Post(unsigned id, uint32_t bytes, const void* data, uint32_t bytes2, const void* data2, bool source);
    // The same with the source mark taken from the queue's SOURCE flag.
    bool PostSimple(unsigned id, uint32_t bytes, const void* data);
    bool PostPair(unsigned id, uint32_t bytes, const void* data, uint32_t bytes2, const void* data2);
    // An event-35 record: the network header, then the pieces in order.
    bool PostNetEvent(uint32_t subType, uint32_t connection, unsigned count, const uint32_t* sizes,
                      const void* const* pointers);
    void SetSource(bool on);
    bool IsClosed();

    // Owning thread: attaches the reader and moves every queued chunk to it.
    void Take(EvtQueueReader* reader);

    // For diagnostics and tests.
    unsigned CountChunksInUse();
    unsigned CountFreeChunks();

private:
    friend class EvtQueueReader;

    enum SourceMode { SOURCE_OFF, SOURCE_ON, SOURCE_FROM_QUEUE };
    bool PostRecord(unsigned id, uint32_t bytes, const void* data, uint32_t bytes2, const void* data2,
                    SourceMode source);
    EvtQueueChunk* ChunkForWrite(uint32_t totalBytes);
    void GiveBack(EvtQueueChunk* chunk);

    CCriticalSection m_lock;
    uint32_t m_flags = 0;
    TList<EvtQueueReader> m_readers;
    TList<EvtQueueChunk> m_chunks;
    TList<EvtQueueChunk> m_freeChunks;
    unsigned m_freeCount = 0;
};

// The owning thread's cursor over one take.
class EvtQueueReader {
public:
    EvtQueueReader();
    ~EvtQueueReader() { End(); }
    EvtQueueReader(const EvtQueueReader&) = delete;
    EvtQueueReader& operator=(const EvtQueueReader&) = delete;

    // The next payload, or null when the take is used up; its age is the time
    // from its post to the take. The pointer stays valid until the next call.
    const void* Next(unsigned* id, uint32_t* ageMs, uint32_t* bytes, bool* isSource);
    // Gives what is left back to the front of the queue and detaches.
    void End();

    // The data-area size of the chunk being read (0 when none), for tests.
    uint32_t CurrentChunkDataSize() const;
    // The byte offset of the next record inside the chunk being read.
    uint32_t CurrentChunkOffset() const;

private:
    friend class EvtQueue;

    void GiveBack(EvtQueueChunk* chunk);

    TLink<EvtQueueReader> m_link;  // first: the queue's reader list finds it at offset 0
    EvtQueue* m_queue = nullptr;
    int64_t m_takeTime = 0;  // performance-counter ticks
    TList<EvtQueueChunk> m_chunks;
};

// The queue's operations under their own names.
inline bool EvtQueuePost(EvtQueue* queue, unsigned id, uint32_t bytes, const void* data, uint32_t bytes2,
                         const void* data2, bool source) {
    return queue->Post(id, bytes, data, bytes2, data2, source);
}
inline bool EvtQueuePostSimple(EvtQueue* queue, unsigned id, uint32_t bytes, const void* data) {
    return queue->PostSimple(id, bytes, data);
}
inline bool EvtQueuePostPair(EvtQueue* queue, unsigned id, uint32_t bytes, const void* data, uint32_t bytes2,
                             const void* data2) {
    return queue->PostPair(id, bytes, data, bytes2, data2);
}
inline bool EvtQueuePostNetEvent(EvtQueue* queue, uint32_t subType, uint32_t connection, unsigned count,
                                 const uint32_t* sizes, const void* const* pointers) {
    return queue->PostNetEvent(subType, connection, count, sizes, pointers);
}
inline void EvtQueueSetSource(EvtQueue* queue, bool on) { queue->SetSource(on); }
inline void EvtQueueTake(EvtQueue* queue, EvtQueueReader* reader) { queue->Take(reader); }
inline const void* EvtQueueReaderNext(EvtQueueReader* reader, unsigned* id, uint32_t* ageMs, uint32_t* bytes,
                                      bool* isSource) {
    return reader->Next(id, ageMs, bytes, isSource);
}
inline void EvtQueueReaderEnd(EvtQueueReader* reader) { reader->End(); }
