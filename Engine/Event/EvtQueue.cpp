/*
 * Posting threads pack records into chunks under the queue's lock, and the owning thread reads
 * them back without holding it. Take moves the whole chunk list to a reader, so later posts start
 * another chunk and leave alone what is being read. Next walks the records and returns used-up
 * chunks to the spare list, from which ChunkForWrite draws before it allocates. End puts unread
 * records back at the front. Writer and reader must round positions alike, since a chunk ends
 * where the read position meets the write end.
 */
#include "Engine/Event/EvtQueue.h"

#include <cstddef>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Event/Evt.h"

// A chunk's bytes lie directly behind this header in the same allocation, so a chunk can only be
// made by ChunkAlloc. Records fill Data() up to term, and curr <= term <= End() holds throughout.
struct EvtQueueChunk {
    TLink<EvtQueueChunk> link;
    uint8_t* curr;  // read position
    uint8_t* term;  // write end
    uint32_t dataSize;

    explicit EvtQueueChunk(uint32_t size) : curr(Data()), term(Data()), dataSize(size) {}
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this) + HEADER_BYTES; }
    uint8_t* End() { return Data() + dataSize; }

    // The data area starts 16-byte aligned.
    static constexpr size_t HEADER_BYTES = 48;
};
static_assert(sizeof(EvtQueueChunk) <= EvtQueueChunk::HEADER_BYTES);

struct EvtQueue::Hdr {
    uint16_t id;  // with SOURCE_FLAG
    uint16_t unused;
    uint32_t bytes;
    int64_t postTime;  // performance-counter ticks
};
static_assert(sizeof(EvtQueue::Hdr) == EVT_QUEUE_HEADER_BYTES);

namespace {

// Post and take times are read at the resolution of the system tick: the age
// they give is whole milliseconds that no handler reads, and the precise
// counter would cost a post as much again as everything else it does.

uint8_t* AlignUp4(uint8_t* p) {
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 3) & ~uintptr_t{3});
}

// Most payloads are a few words: copied inline by two overlapping moves of
// a fixed size, not through a call that learns the size at run time.
void CopyPayload(uint8_t* to, const void* from, uint32_t bytes) {
    // With 12 bytes, head covers 0 to 7 and tail 4 to 11; bytes 4 to 7 are written twice with the
    // same values. With 5 bytes the halves are 0 to 3 and 1 to 4. Zero bytes touch neither
    // pointer, so from may be null then.
    const auto* in = static_cast<const uint8_t*>(from);
    if (bytes >= 8 && bytes <= 16) {
        uint64_t head, tail;
        memcpy(&head, in, 8);
        memcpy(&tail, in + bytes - 8, 8);
        memcpy(to, &head, 8);
        memcpy(to + bytes - 8, &tail, 8);
    } else if (bytes >= 4 && bytes < 8) {
        uint32_t head, tail;
        memcpy(&head, in, 4);
        memcpy(&tail, in + bytes - 4, 4);
        memcpy(to, &head, 4);
        memcpy(to + bytes - 4, &tail, 4);
    } else if (bytes) {
        memcpy(to, in, bytes);
    }
}

EvtQueueChunk* ChunkAlloc(uint32_t totalBytes) {
    // A record of 65551 bytes, the largest plain post with its header, exceeds the minimum and
    // rounds up to 66560. The mask works because the rounding unit is a power of two.
    uint32_t dataSize = totalBytes > EVT_QUEUE_CHUNK_MIN_BYTES ? totalBytes : EVT_QUEUE_CHUNK_MIN_BYTES;
    dataSize = (dataSize + EVT_QUEUE_CHUNK_ROUND - 1) & ~(EVT_QUEUE_CHUNK_ROUND - 1);
    const size_t extraBytes = EvtQueueChunk::HEADER_BYTES - sizeof(EvtQueueChunk) + dataSize;
    return MemNewExtra<EvtQueueChunk>(MemCategoryGetEvent(), extraBytes, dataSize);
}

void FreeAll(TList<EvtQueueChunk>& list) {
    // Deleting a chunk must also unlink it, or Head() would return it again and the loop would not
    // end.
    while (EvtQueueChunk* chunk = list.Head())
        MemDelete(chunk);
}

}  // namespace

EvtQueue::EvtQueue()
    : m_readers(0), m_chunks(0), m_freeChunks(0) {}

EvtQueue::~EvtQueue() {
    CCriticalSectionScope scope(m_lock);
    FreeAll(m_chunks);
    FreeAll(m_freeChunks);
    m_freeCount = 0;
    // Readers still attached lose their queue pointer; they keep the chunks they took and delete
    // them themselves from then on.
    while (EvtQueueReader* reader = m_readers.Head()) {
        m_readers.Unlink(reader);
        reader->m_queue = nullptr;
    }
}

void EvtQueue::SetSource(bool on) {
    CCriticalSectionScope scope(m_lock);
    m_flags = on ? (m_flags | SOURCE) : (m_flags & ~SOURCE);
}

bool EvtQueue::IsClosed() {
    CCriticalSectionScope scope(m_lock);
    return m_flags & CLOSED;
}

// Under the lock: the tail chunk when the record fits behind its last one,
// else a spare chunk that is large enough, else a new one.
EvtQueueChunk* EvtQueue::ChunkForWrite(uint32_t totalBytes) {
    EvtQueueChunk* tail = m_chunks.Tail();
    if (tail && static_cast<size_t>(tail->End() - tail->term) >= totalBytes)
        return tail;
    EvtQueueChunk* chunk = m_freeChunks.Head();
    while (chunk && chunk->dataSize < totalBytes)
        chunk = m_freeChunks.Next(chunk);
    if (chunk) {
        --m_freeCount;
        chunk->curr = chunk->term = chunk->Data();
    } else {
        chunk = ChunkAlloc(totalBytes);
    }
    m_chunks.InsertTail(chunk);
    ASSERT(chunk->dataSize >= totalBytes);
    return chunk;
}

bool EvtQueue::Post(unsigned id, uint32_t bytes, const void* data, uint32_t bytes2, const void* data2, bool source) {
    return PostRecord(id, bytes, data, bytes2, data2, source ? SOURCE_ON : SOURCE_OFF);
}

bool EvtQueue::PostSimple(unsigned id, uint32_t bytes, const void* data) {
    return PostRecord(id, bytes, data, 0, nullptr, SOURCE_FROM_QUEUE);
}

bool EvtQueue::PostPair(unsigned id, uint32_t bytes, const void* data, uint32_t bytes2, const void* data2) {
    return PostRecord(id, bytes, data, bytes2, data2, SOURCE_FROM_QUEUE);
}

bool EvtQueue::PostRecord(unsigned id, uint32_t bytes, const void* data, uint32_t bytes2, const void* data2,
                          SourceMode source) {
    ASSERT(!bytes || data);
    ASSERT(!bytes2 || data2);
    ASSERTMSG(uint64_t{bytes} + bytes2 <= MAX_WORD, "bytes + bytes2 <= MAX_WORD");
    ASSERTMSG(id < SOURCE_FLAG, "hdr.id < SOURCE_FLAG");
    Hdr hdr = {};
    hdr.id = static_cast<uint16_t>(id | (source == SOURCE_ON ? SOURCE_FLAG : 0));
    hdr.bytes = bytes + bytes2;
    hdr.postTime = TimeGetPerfCounterCoarse();
    const uint32_t totalBytes = EVT_QUEUE_HEADER_BYTES + hdr.bytes;

    CCriticalSectionScope scope(m_lock);
    if (m_flags & CLOSED)
        return false;
    if (source == SOURCE_FROM_QUEUE && (m_flags & SOURCE))
        hdr.id |= SOURCE_FLAG;
    // Closing and appending share one hold of the lock, so no other post can slip in behind the
    // quit record.
    if (id == EVENT_QUIT)
        m_flags |= CLOSED;
    // Most posts fit behind the tail chunk's last record.
    EvtQueueChunk* chunk = m_chunks.Tail();
    if (!chunk || static_cast<size_t>(chunk->End() - chunk->term) < totalBytes)
        chunk = ChunkForWrite(totalBytes);
    uint8_t* at = chunk->term;
    memcpy(at, &hdr, sizeof hdr);
    at += sizeof hdr;
    CopyPayload(at, data, bytes);
    if (bytes2)
        memcpy(at + bytes, data2, bytes2);
    // Rounding cannot pass End(), because the data area starts aligned and its size is a multiple
    // of 1024. A 5-byte payload makes a 21-byte record, and the next one starts at offset 24.
    chunk->term = AlignUp4(chunk->term + totalBytes);
    return true;
}

bool EvtQueue::PostNetEvent(uint32_t subType, uint32_t connection, unsigned count, const uint32_t* sizes,
                            const void* const* pointers) {
    ASSERT(!count || (sizes && pointers));
    uint64_t dataBytes = 0;
    for (unsigned i = 0; i < count; ++i) {
        ASSERT(!sizes[i] || pointers[i]);
        dataBytes += sizes[i];
    }
    const uint64_t totalBytes = 2 * EVT_QUEUE_HEADER_BYTES + dataBytes;
    // The pieces are the caller's own buffers: a total past 4 GiB is misuse.
    ASSERT(totalBytes <= 0xFFFFFC00u);
    if (totalBytes > 0xFFFFFC00u)
        return false;

    Hdr hdr = {};
    hdr.id = EVENT_NET;
    hdr.bytes = static_cast<uint32_t>(EVT_QUEUE_HEADER_BYTES + dataBytes);
    hdr.postTime = TimeGetPerfCounterCoarse();
    // hdr.bytes counts this network header too, while its own third field counts only the pieces:
    // for 10 bytes of data they are 26 and 10.
    EventNet net = {subType, connection, static_cast<uint32_t>(dataBytes), 0};

    CCriticalSectionScope scope(m_lock);
    if (m_flags & CLOSED)
        return false;
    if (m_flags & SOURCE)
        hdr.id |= SOURCE_FLAG;
    // The whole record goes into one chunk, so it is never split.
    EvtQueueChunk* chunk = ChunkForWrite(static_cast<uint32_t>(totalBytes));
    uint8_t* at = chunk->term;
    memcpy(at, &hdr, sizeof hdr);
    memcpy(at + sizeof hdr, &net, sizeof net);
    at += sizeof hdr + sizeof net;
    for (unsigned i = 0; i < count; ++i) {
        ASSERT(at + sizes[i] <= chunk->End());
        if (sizes[i])
            memcpy(at, pointers[i], sizes[i]);
        at += sizes[i];
    }
    chunk->term = AlignUp4(at);
    return true;
}

void EvtQueue::Take(EvtQueueReader* reader) {
    ASSERT(reader);
    ASSERT(!reader->m_queue);
    CCriticalSectionScope scope(m_lock);
    // Only a take that finds events trims the spares. The oldest spare stays, and the rest are
    // deleted until Next(keep) finds none.
    if (m_chunks.Head() && m_freeCount > 1) {
        EvtQueueChunk* keep = m_freeChunks.Head();
        while (EvtQueueChunk* spare = m_freeChunks.Next(keep))
            MemDelete(spare);
        m_freeCount = 1;
    }
    reader->m_queue = this;
    reader->m_takeTime = TimeGetPerfCounterCoarse();
    m_readers.InsertTail(reader);
    // The whole list changes hands in one step and m_chunks is left empty, so Next needs the lock
    // only to return a chunk.
    if (m_chunks.Head())
        reader->m_chunks.LinkRange(&m_chunks, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);
}

void EvtQueue::GiveBack(EvtQueueChunk* chunk) {
    CCriticalSectionScope scope(m_lock);
    m_freeChunks.InsertTail(chunk);
    ++m_freeCount;
}

unsigned EvtQueue::CountChunksInUse() {
    CCriticalSectionScope scope(m_lock);
    unsigned count = 0;
    for (EvtQueueChunk* chunk = m_chunks.Head(); chunk; chunk = m_chunks.Next(chunk))
        ++count;
    return count;
}

unsigned EvtQueue::CountFreeChunks() {
    CCriticalSectionScope scope(m_lock);
    return m_freeCount;
}

EvtQueueReader::EvtQueueReader() : m_chunks(0) {
    ASSERT(reinterpret_cast<uintptr_t>(&m_link) == reinterpret_cast<uintptr_t>(this));
}

void EvtQueueReader::GiveBack(EvtQueueChunk* chunk) {
    if (m_queue) {
        m_queue->GiveBack(chunk);
    } else {
        MemDelete(chunk);
    }
}

const void* EvtQueueReader::Next(unsigned* id, uint32_t* ageMs, uint32_t* bytes, bool* isSource) {
    while (EvtQueueChunk* chunk = m_chunks.Head()) {
        ASSERT(chunk->curr != nullptr);
        // A chunk is returned one call after its last record was read, which is what keeps that
        // record's pointer valid in between. GiveBack moves it off this list, so the loop goes on
        // with the next chunk.
        if (chunk->curr == chunk->term) {
            GiveBack(chunk);
            continue;
        }
        EvtQueue::Hdr hdr;
        memcpy(&hdr, chunk->curr, sizeof hdr);
        const uint8_t* data = chunk->curr + sizeof hdr;
        // The same rounding as in PostRecord, so curr lands exactly on the next record or on term.
        chunk->curr = AlignUp4(chunk->curr + sizeof hdr + hdr.bytes);
        if (id)
            *id = hdr.id & ~EvtQueue::SOURCE_FLAG;
        if (isSource)
            *isSource = hdr.id & EvtQueue::SOURCE_FLAG;
        if (bytes)
            *bytes = hdr.bytes;
        // Ages count to the take: one clock read serves the whole take.
        if (ageMs)
            *ageMs = TimePerfCounterToMs(m_takeTime > hdr.postTime ? m_takeTime - hdr.postTime : 0);
        return data;
    }
    return nullptr;
}

void EvtQueueReader::End() {
    // The queue is gone, End already ran or no take was made; chunks that are left belong to the
    // reader alone.
    if (!m_queue) {
        FreeAll(m_chunks);
        return;
    }
    EvtQueueChunk* first = m_chunks.Head();
    // Only the first chunk can be used up, since Next moves on only after returning it. This comes
    // before the lock below because GiveBack takes the lock itself.
    if (first && first->curr == first->term)
        GiveBack(first);
    // A half-read chunk keeps its curr, so the next take resumes at the first unread record.
    EvtQueue* queue = m_queue;
    CCriticalSectionScope scope(queue->m_lock);
    // What was not read goes ahead of anything posted meanwhile.
    if (m_chunks.Head())
        queue->m_chunks.LinkRange(&m_chunks, nullptr, nullptr, LIST_LINK_AFTER, nullptr);
    queue->m_readers.Unlink(this);
    m_queue = nullptr;
}

uint32_t EvtQueueReader::CurrentChunkDataSize() const {
    const EvtQueueChunk* chunk = m_chunks.Head();
    return chunk ? chunk->dataSize : 0;
}

// After a chunk's last record this still gives the offset of its write end, until Next or End
// returns the chunk.
uint32_t EvtQueueReader::CurrentChunkOffset() const {
    EvtQueueChunk* chunk = m_chunks.Head();
    return chunk ? static_cast<uint32_t>(chunk->curr - chunk->Data()) : 0;
}
