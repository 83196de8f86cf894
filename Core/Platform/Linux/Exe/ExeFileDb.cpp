// The chunked file store: one large logical file kept as a folder tree of
// fixed-size chunk files, each an asynchronous file of its own.
//
// Chunk N of a store with base folder B, chunk size S and P chunks per
// folder is the file B\<N / P>-<S >> 20>-<P>\<N>.dat; a chunk file holds
// the logical bytes [N * S, N * S + its size) and nothing else. Only the
// chunks an operation uses are open, and only while it runs.

#include <sys/random.h>

#include <atomic>
#include <cerrno>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/IoConn.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Linux/Exe/ExeFileInt.h"

namespace {

constexpr uint64_t SIZE_UNKNOWN = ~uint64_t{0};
constexpr unsigned SEGMENT_CHUNK = 10;

constinit std::atomic<uint32_t> s_lastIoId{0};

// Io ids of every store come from one counter; 0 is never given out.
uint32_t NextIoId() {
    uint32_t id;
    do {
        id = s_lastIoId.fetch_add(1, std::memory_order_seq_cst) + 1;
    } while (!id);
    return id;
}

struct OpenChunk {
    IFileAsync* file = nullptr;
    uint64_t size = 0;  // the bytes the chunk file is known to hold
    uint32_t useCount = 0;
};

struct Segment {
    uint64_t index;
    IFileAsync* file;  // null: a chunk that does not exist (reads only)
    uint64_t chunkSize;
    uint64_t offset;  // within the chunk
    uint32_t length;
};

// The bytes of a segment its chunk file holds; a read takes the rest as zeros.
uint32_t PresentBytes(const Segment& segment) {
    const uint64_t present = segment.chunkSize > segment.offset ? segment.chunkSize - segment.offset : 0;
    return present < segment.length ? static_cast<uint32_t>(present) : segment.length;
}

enum ChunkOpKind : uint32_t {
    CHUNK_OP_READ,
    CHUNK_OP_WRITE,
    CHUNK_OP_SEQUENCE,
    CHUNK_OP_FLUSH,
};

class CFileAsyncChunked;
struct ChunkOp;

struct ChunkOpEntry {
    TLink<ChunkOpEntry> link;
    ChunkOp* op = nullptr;
};

// One logical operation of the store: it hears of its chunk operations and
// reports once to the caller.
struct ChunkOp final : IFileAsyncNotify {
    ChunkOpEntry entry;
    ChunkOpKind kind = CHUNK_OP_READ;
    CFileAsyncChunked* store = nullptr;
    uint32_t ioId = 0;
    uint64_t offset = 0;
    uint32_t length = 0;
    void* buffer = nullptr;
    IFileAsyncNotify* notify = nullptr;
    std::atomic<int> pending{0};
    bool done = false;       // under the store's operation lock
    bool reporting = false;  // an ordered operation's report is being made
    CIoWaitEvent* waitEvent = nullptr;
    TArray<Segment> segments{SEGMENT_CHUNK};

    void OnReadComplete(IFileAsync*, uint32_t, uint64_t, uint64_t, void*) override { SegmentDone(); }
    void OnWriteComplete(IFileAsync*, uint32_t, uint64_t, uint64_t, const void*) override { SegmentDone(); }
    void OnFlushComplete(IFileAsync*, uint32_t, uint64_t) override {}
    void OnSequence(IFileAsync*, uint32_t) override {}
    void SegmentDone();
};

class CFileAsyncChunked final : public IFileAsync {
public:
    CFileAsyncChunked(const char16_t* basePath, uint32_t chunkSize, uint32_t chunksPerDirectory)
        : m_inFlight(static_cast<int>(offsetof(ChunkOpEntry, link))), m_chunkSize(chunkSize),
          m_perDirectory(chunksPerDirectory), m_base(StrDup(basePath)) {}

    FileTime GetLastWriteTime() override {
        ASSERTMSG(false, "GetLastWriteTime not supported in CFileAsyncChunked");
        return 0;
    }
    void SetLastWriteTime(FileTime) override { ASSERTMSG(false, "SetLastWriteTime not supported in CFileAsyncChunked"); }
    void Close(uint64_t truncateSize) override;
    void Read(uint64_t offset, uint32_t length, void* buffer) override;
    void Write(uint64_t offset, uint32_t length, const void* buffer) override;
    void ReadAsync(uint64_t offset, uint32_t length, void* buffer, IFileAsyncNotify* notify,
                   uint32_t* outIoId) override {
        Transfer(CHUNK_OP_READ, offset, length, buffer, notify, outIoId);
    }
    void WriteAsync(uint64_t offset, uint32_t length, const void* buffer, IFileAsyncNotify* notify,
                    uint32_t* outIoId) override {
        Transfer(CHUNK_OP_WRITE, offset, length, const_cast<void*>(buffer), notify, outIoId);
    }
    void Sequence(IFileAsyncNotify* notify, uint32_t* outIoId) override {
        ASSERTMSG(notify, "Inserting sequence without notify interface makes no sense");
        Ordered(CHUNK_OP_SEQUENCE, notify, outIoId);
    }
    void Flush(uint64_t truncateSize, IFileAsyncNotify* notify, uint32_t* outIoId) override {
        CheckNoTruncation(truncateSize);
        Ordered(CHUNK_OP_FLUSH, notify, outIoId);
    }
    bool Wait(uint32_t ioId, uint32_t timeoutMs) override;
    void WaitAll() override;
    // Chunk files are written through: nothing is buffered.
    void FlushBuffers() override {}

    bool OpenLock(unsigned* outError);
    uint64_t GetSize();
    void OnOperationDone(ChunkOp* op);
    void Destroy();

private:
    friend struct ::MemAccess;
    ~CFileAsyncChunked();

    static void CheckNoTruncation(uint64_t truncateSize) {
        if (truncateSize != FILE_NO_TRUNCATE)
            ErrorAssertFailedFormat(__FILE__, __LINE__, "Non-MAX_QWORD truncation not supported in CFileAsyncChunked");
    }
    void FormatDirectory(char16_t* out, uint64_t directory) const;
    void FormatChunk(char16_t* out, uint64_t index) const;
    IFileAsync* OpenChunkFile(uint64_t index, bool forWrite, uint64_t* outSize);
    void MapSegments(uint64_t offset, uint32_t length, bool forWrite, TArray<Segment>* segments);
    void ReleaseSegments(const TArray<Segment>& segments, bool written);
    ChunkOp* NewOp(ChunkOpKind kind, uint64_t offset, uint32_t length, void* buffer, IFileAsyncNotify* notify);
    void Register(ChunkOp* op, uint32_t* outIoId);
    void Transfer(ChunkOpKind kind, uint64_t offset, uint32_t length, void* buffer, IFileAsyncNotify* notify,
                  uint32_t* outIoId);
    void Ordered(ChunkOpKind kind, IFileAsyncNotify* notify, uint32_t* outIoId);
    void Retire(ChunkOp* done = nullptr);
    static void FreeOp(ChunkOp* op);
    uint64_t ComputeSize(uint64_t* outCount) const;

    // Operation lock: the in-flight list, in issue order.
    CCriticalSection m_opLock;
    TList<ChunkOpEntry> m_inFlight;
    // Chunk-map lock: the open chunks and the cached size. The two locks are
    // never held together.
    CCriticalSection m_mapLock;
    uint32_t m_chunkSize;
    uint32_t m_perDirectory;
    char16_t* m_base;
    IFileAsync* m_lockFile = nullptr;
    uint64_t m_cachedSize = SIZE_UNKNOWN;
    uint64_t m_cachedCount = 0;
    TDictionary<uint64_t, OpenChunk> m_chunks;
};

void ChunkOp::SegmentDone() {
    if (pending.fetch_sub(1, std::memory_order_seq_cst) == 1)
        store->OnOperationDone(this);
}

CFileAsyncChunked::~CFileAsyncChunked() {
    {
        CCriticalSectionScope scope(m_opLock);
        if (m_inFlight.Head())
            ErrorAssertFailedFormat(__FILE__, __LINE__, "Cannot destroy CFileAsyncChunked with file operations in flight");
    }
    if (m_lockFile)
        m_lockFile->Close();
    for (auto& entry : m_chunks) {
        if (entry.value.file)
            entry.value.file->Close();
    }
    m_chunks.Clear();
    ASSERTMSG(m_chunks.Count() == 0, "m_count == 0");
    m_chunks.Free();
    MemFree(m_base, __FILE__, __LINE__);
}

void CFileAsyncChunked::Destroy() { MemDelete(this); }

void CFileAsyncChunked::FormatDirectory(char16_t* out, uint64_t directory) const {
    StrPrintf(out, ENV_MAX_PATH, u"%s\\%llu-%u-%u", m_base, static_cast<unsigned long long>(directory),
              m_chunkSize >> 20, m_perDirectory);
}

void CFileAsyncChunked::FormatChunk(char16_t* out, uint64_t index) const {
    FormatDirectory(out, index / m_perDirectory);
    const unsigned used = StrLen(out);
    StrPrintf(out + used, ENV_MAX_PATH - used, u"\\%llu.dat", static_cast<unsigned long long>(index));
}

// Under the chunk-map lock. A chunk that does not exist gives null for a
// read; any other failure goes through the disk-error rule, which retries a
// shortage and ends the process otherwise, so a write never loses a chunk.
IFileAsync* CFileAsyncChunked::OpenChunkFile(uint64_t index, bool forWrite, uint64_t* outSize) {
    char16_t path[ENV_MAX_PATH];
    if (forWrite) {
        FormatDirectory(path, index / m_perDirectory);
        FileCreateDirectoryTree(path, false);
    }
    FormatChunk(path, index);
    const unsigned flags = FILE_OPEN_READ | FILE_OPEN_WRITE | FILE_OPEN_WRITE_THROUGH;
    const unsigned mode = forWrite ? FILE_OPEN_MODE_OPEN_ALWAYS : FILE_OPEN_MODE_OPEN_EXISTING;
    for (;;) {
        unsigned error = 0;
        int systemError = 0;
        IFileAsync* file = FileOpenAsyncSystem(path, flags, mode, &error, outSize, &systemError);
        if (file)
            return file;
        if (!forWrite && (error == FILE_ERROR_NOT_FOUND || error == FILE_ERROR_PATH) && systemError == ENOENT)
            return nullptr;
        FileAsyncDiskError(path, systemError ? systemError : EIO, forWrite);
    }
}

void CFileAsyncChunked::MapSegments(uint64_t offset, uint32_t length, bool forWrite, TArray<Segment>* segments) {
    const uint64_t size = m_chunkSize;
    const uint64_t first = offset / size;
    const uint64_t last = (offset + length) / size;
    const uint64_t count = last - first + 1;
    const uint64_t start = offset % size;
    CCriticalSectionScope scope(m_mapLock);
    for (uint64_t index = first; index <= last; ++index) {
        uint64_t segmentOffset = 0;
        uint64_t segmentLength;
        if (count == 1) {
            segmentOffset = start;
            segmentLength = length;
        } else if (index == first) {
            segmentOffset = start;
            segmentLength = size - start;
        } else if (index == last) {
            segmentLength = start + length - size * (count - 1);
        } else {
            segmentLength = size;
        }
        // A read takes nothing from the empty piece past a range that ends
        // on a chunk boundary; a write creates that chunk, as stores do.
        if (!forWrite && !segmentLength)
            continue;
        IFileAsync* file = nullptr;
        uint64_t chunkSize = 0;
        if (OpenChunk* open = m_chunks.Get(index)) {
            ++open->useCount;
            file = open->file;
            chunkSize = open->size;
        } else if ((file = OpenChunkFile(index, forWrite, &chunkSize)) != nullptr) {
            OpenChunk& added = m_chunks[index];
            added.file = file;
            added.size = chunkSize;
            added.useCount = 1;
        }
        segments->Add({index, file, chunkSize, segmentOffset, static_cast<uint32_t>(segmentLength)});
    }
    if (forWrite && last >= m_cachedCount)
        m_cachedSize = SIZE_UNKNOWN;
}

void CFileAsyncChunked::ReleaseSegments(const TArray<Segment>& segments, bool written) {
    CCriticalSectionScope scope(m_mapLock);
    for (const Segment& segment : segments) {
        if (!segment.file)
            continue;
        OpenChunk* open = m_chunks.Get(segment.index);
        ASSERT(open);
        if (!open)
            continue;
        if (written && segment.offset + segment.length > open->size)
            open->size = segment.offset + segment.length;
        if (--open->useCount == 0) {
            open->file->Close();
            m_chunks.Remove(segment.index);
        }
    }
}

ChunkOp* CFileAsyncChunked::NewOp(ChunkOpKind kind, uint64_t offset, uint32_t length, void* buffer,
                                  IFileAsyncNotify* notify) {
    ChunkOp* op = MemNew<ChunkOp>(MemCategoryGetFileService());
    op->entry.op = op;
    op->kind = kind;
    op->store = this;
    op->offset = offset;
    op->length = length;
    op->buffer = buffer;
    op->notify = notify;
    return op;
}

void CFileAsyncChunked::FreeOp(ChunkOp* op) {
    if (CIoWaitEvent* event = op->waitEvent) {
        event->Set();
        event->Release();
    }
    MemDelete(op);
}

// Ids are taken and the operation appended under one lock, so the list is in
// id order.
void CFileAsyncChunked::Register(ChunkOp* op, uint32_t* outIoId) {
    CCriticalSectionScope scope(m_opLock);
    op->ioId = NextIoId();
    m_inFlight.InsertTail(&op->entry);
    if (outIoId)
        *outIoId = op->ioId;
}

void CFileAsyncChunked::Transfer(ChunkOpKind kind, uint64_t offset, uint32_t length, void* buffer,
                                 IFileAsyncNotify* notify, uint32_t* outIoId) {
    const bool write = kind == CHUNK_OP_WRITE;
    ChunkOp* op = NewOp(kind, offset, length, buffer, notify);
    MapSegments(offset, length, write, &op->segments);
    Register(op, outIoId);

    // The first count stands for this function until every piece is issued.
    op->pending.store(1, std::memory_order_seq_cst);
    uint8_t* cursor = static_cast<uint8_t*>(buffer);
    for (const Segment& segment : op->segments) {
        uint32_t bytes = segment.length;
        if (!write) {
            // Bytes past the end of a chunk, or in one that does not exist,
            // read as zeros.
            bytes = PresentBytes(segment);
            if (bytes < segment.length)
                MemClear(cursor + bytes, segment.length - bytes);
        }
        if (bytes && segment.file) {
            op->pending.fetch_add(1, std::memory_order_seq_cst);
            if (write)
                segment.file->WriteAsync(segment.offset, bytes, cursor, op, nullptr);
            else
                segment.file->ReadAsync(segment.offset, bytes, cursor, op, nullptr);
        }
        cursor += segment.length;
    }
    op->SegmentDone();
}

void CFileAsyncChunked::Ordered(ChunkOpKind kind, IFileAsyncNotify* notify, uint32_t* outIoId) {
    ChunkOp* op = NewOp(kind, 0, 0, nullptr, notify);
    Register(op, outIoId);
    Retire();
}

// A transfer's every piece is done.
void CFileAsyncChunked::OnOperationDone(ChunkOp* op) {
    const bool write = op->kind == CHUNK_OP_WRITE;
    ReleaseSegments(op->segments, write);
    if (op->notify) {
        if (write)
            op->notify->OnWriteComplete(this, op->ioId, op->offset, op->length, op->buffer);
        else
            op->notify->OnReadComplete(this, op->ioId, op->offset, op->length, op->buffer);
    }
    // Marked done in the same locked step that retires: once it is done,
    // another thread may retire it and what follows it, and the store may be
    // closed and gone.
    Retire(op);
}

// Takes finished operations off the front of the list, `done` first marked
// finished. A sequence point or a flush is finished once it reaches the front:
// everything issued before it has then finished. Freeing an operation may
// release a Close waiting on it, which destroys the store: finished operations
// are freed after the list is left, and the store is not touched again unless
// an ordered operation, still in the list, holds it.
void CFileAsyncChunked::Retire(ChunkOp* done) {
    for (;;) {
        TList<ChunkOpEntry> finished(static_cast<int>(offsetof(ChunkOpEntry, link)));
        ChunkOp* ready = nullptr;
        {
            CCriticalSectionScope scope(m_opLock);
            if (done)
                done->done = true;
            done = nullptr;
            ChunkOpEntry* head = m_inFlight.Head();
            while (head && head->op->done) {
                m_inFlight.Unlink(head);
                finished.InsertTail(head);
                head = m_inFlight.Head();
            }
            if (head) {
                ChunkOp* first = head->op;
                if ((first->kind == CHUNK_OP_SEQUENCE || first->kind == CHUNK_OP_FLUSH) && !first->reporting) {
                    // One thread reports it; it stays at the front until then.
                    first->reporting = true;
                    ready = first;
                }
            }
        }
        while (ChunkOpEntry* entry = finished.Head()) {
            finished.Unlink(entry);
            FreeOp(entry->op);
        }
        if (!ready)
            return;
        if (ready->notify) {
            if (ready->kind == CHUNK_OP_SEQUENCE)
                ready->notify->OnSequence(this, ready->ioId);
            else
                ready->notify->OnFlushComplete(this, ready->ioId, FILE_NO_TRUNCATE);
        }
        done = ready;
    }
}

void CFileAsyncChunked::Read(uint64_t offset, uint32_t length, void* buffer) {
    TArray<Segment> segments(SEGMENT_CHUNK);
    MapSegments(offset, length, false, &segments);
    uint8_t* cursor = static_cast<uint8_t*>(buffer);
    for (const Segment& segment : segments) {
        const uint32_t bytes = PresentBytes(segment);
        if (bytes && segment.file)
            segment.file->Read(segment.offset, bytes, cursor);
        if (bytes < segment.length)
            MemClear(cursor + bytes, segment.length - bytes);
        cursor += segment.length;
    }
    ReleaseSegments(segments, false);
}

void CFileAsyncChunked::Write(uint64_t offset, uint32_t length, const void* buffer) {
    TArray<Segment> segments(SEGMENT_CHUNK);
    MapSegments(offset, length, true, &segments);
    const uint8_t* cursor = static_cast<const uint8_t*>(buffer);
    for (const Segment& segment : segments) {
        if (segment.length)
            segment.file->Write(segment.offset, segment.length, cursor);
        cursor += segment.length;
    }
    ReleaseSegments(segments, true);
}

bool CFileAsyncChunked::Wait(uint32_t ioId, uint32_t timeoutMs) {
    ASSERT(ioId);
    ThreadAssertCanWait();
    TRef<CIoWaitEvent> event;
    {
        CCriticalSectionScope scope(m_opLock);
        ChunkOpEntry* entry = m_inFlight.Head();
        while (entry && entry->op->ioId != ioId)
            entry = m_inFlight.Next(entry);
        if (!entry)
            return true;
        if (!timeoutMs)
            return false;
        if (!entry->op->waitEvent)
            entry->op->waitEvent = CIoWaitEvent::Create();
        event = entry->op->waitEvent;
    }
    return event->Wait(timeoutMs);
}

void CFileAsyncChunked::WaitAll() {
    uint32_t id = 0;
    Ordered(CHUNK_OP_SEQUENCE, nullptr, &id);
    Wait(id, SYNC_WAIT_INFINITE);
}

void CFileAsyncChunked::Close(uint64_t truncateSize) {
    CheckNoTruncation(truncateSize);
    WaitAll();
    Destroy();
}

bool CFileAsyncChunked::OpenLock(unsigned* outError) {
    CCriticalSectionScope scope(m_mapLock);
    if (m_lockFile)
        return true;
    FileCreateDirectoryTree(m_base, false);
    char16_t path[ENV_MAX_PATH];
    StrPrintf(path, ENV_MAX_PATH, u"%s\\Lock.dat", m_base);
    // Held without sharing: a second open of the store meets a sharing error.
    m_lockFile = FileOpenAsync(path, FILE_OPEN_READ | FILE_OPEN_WRITE, FILE_OPEN_MODE_CREATE_ALWAYS, outError, nullptr);
    return m_lockFile != nullptr;
}

uint64_t CFileAsyncChunked::ComputeSize(uint64_t* outCount) const {
    char16_t path[ENV_MAX_PATH];
    uint64_t directories = 0;
    for (;;) {
        FormatDirectory(path, directories);
        if (!FileIsDirectory(path))
            break;
        ++directories;
    }
    if (!directories) {
        *outCount = 0;
        return 0;
    }
    const uint64_t lowest = (directories - 1) * m_perDirectory;
    for (uint64_t index = directories * m_perDirectory; index-- > lowest;) {
        FormatChunk(path, index);
        if (FileExists(path)) {
            *outCount = index + 1;
            return index * m_chunkSize + FileGetSize(path);
        }
    }
    *outCount = lowest;
    return lowest * m_chunkSize;
}

uint64_t CFileAsyncChunked::GetSize() {
    CCriticalSectionScope scope(m_mapLock);
    if (m_cachedSize == SIZE_UNKNOWN)
        m_cachedSize = ComputeSize(&m_cachedCount);
    return m_cachedSize;
}

}  // namespace

IFileAsync* FileOpenAsyncChunked(const char16_t* basePath, uint32_t chunkSize, uint32_t chunksPerDirectory,
                                 unsigned* outError, uint64_t* outSize) {
    PlatformInit();
    unsigned ignored = 0;
    unsigned& error = outError ? *outError : ignored;
    error = FILE_ERROR_NONE;
    if (outSize)
        *outSize = 0;
    ASSERT(basePath);
    ASSERT(chunkSize);
    ASSERT(chunksPerDirectory);
    char16_t full[ENV_MAX_PATH];
    if (!basePath || !chunkSize || !chunksPerDirectory || !EnvGetFullPath(basePath, ENV_MAX_PATH, full)) {
        error = FILE_ERROR_PATH;
        return nullptr;
    }
    CFileAsyncChunked* store = MemNew<CFileAsyncChunked>(MemCategoryGetFileService(), full, chunkSize, chunksPerDirectory);
    if (!store->OpenLock(&error)) {
        store->Destroy();
        return nullptr;
    }
    const uint64_t size = store->GetSize();
    if (outSize)
        *outSize = size;
    return store;
}

bool GuidCreate(Guid* guid) {
    ASSERT(guid);
    uint8_t bytes[sizeof(Guid)] = {};
    ssize_t got;
    while ((got = getrandom(bytes, sizeof bytes, 0)) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof bytes)) {
        MemClear(guid, sizeof(Guid));
        return false;
    }
    // Version 4, variant 1, as a generated GUID carries them.
    bytes[7] = static_cast<uint8_t>((bytes[7] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    MemCopy(guid, bytes, sizeof bytes);
    return true;
}
