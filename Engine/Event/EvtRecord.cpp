/*
 * Events are packed into a chain of memory blocks, each event whole within one block, and leave as
 * one asynchronous file write or block by block to a stream. Record appends and, when a file is
 * open, flushes before the buffer would grow too large. Flush copies the blocks into a single
 * buffer that the completion callback frees, so recording goes on while the write runs. Either way
 * the blocks are then reset to one empty block. FinalFlush must end a file recording, because it
 * waits for writes that still use the recorder's callback.
 */
#include "Engine/Event/EvtRecord.h"

#include <atomic>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Path.h"
#include "Engine/Event/Evt.h"
#include "Services/Path/PathSvc.h"

// The event bytes follow directly behind this header in the same allocation, HEADER_BYTES from its
// start; used never passes size.
struct EvtRecordBlock {
    TLink<EvtRecordBlock> link;  // first: the recorder's list finds it at offset 0
    uint32_t used = 0;
    uint32_t size;

    explicit EvtRecordBlock(uint32_t dataSize) : size(dataSize) {}
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this) + HEADER_BYTES; }
    static constexpr size_t HEADER_BYTES = 32;
};
static_assert(sizeof(EvtRecordBlock) <= EvtRecordBlock::HEADER_BYTES);

namespace {

constexpr uint32_t V = EVT_RECORD_SIZE_VAR;
// Indexed by event id. A fixed size is not written to the recording, so whoever reads it needs the
// same table; an entry must change together with its event's payload.
constexpr uint32_t s_sizeof[EVENT_IDS] = {
    4,  16, 16, 16, 4,  V,  4,  0,  16, 0,  0,  0,  12, 12, V,  0,  V,  16, 12, V,  0,  12, V,  4,  4,  16,
    16, 0,  24, 24, 0,  24, 24, 24, 8,  V,  0,  0,  0,  0,  12, 0,  0,  8,  12, 12, 12, 12, 12, 4,  8,
};

constexpr uint32_t BLOCK_ROUND = 1024;

// Set once by the client main; read when a recording file starts.
constinit std::atomic<uint32_t> s_buildId{0};

uint32_t RoundUp(uint32_t bytes, uint32_t round) { return (bytes + round - 1) & ~(round - 1); }

EvtRecordBlock* BlockAlloc(uint32_t bytes) {
    const uint32_t size = RoundUp(bytes > EVT_RECORD_BLOCK_MIN_BYTES ? bytes : EVT_RECORD_BLOCK_MIN_BYTES, BLOCK_ROUND);
    const size_t extraBytes = EvtRecordBlock::HEADER_BYTES - sizeof(EvtRecordBlock) + size;
    return MemNewExtra<EvtRecordBlock>(MemCategoryGetEvent(), extraBytes, size);
}


}  // namespace

uint32_t EvtRecordGetEventSize(unsigned id) {
    ASSERT(id < EVENT_IDS);
    return id < EVENT_IDS ? s_sizeof[id] : 0;
}

void EvtRecordSetBuildId(uint32_t buildId) { s_buildId.store(buildId, std::memory_order_relaxed); }

EvtRecorder::EvtRecorder() : m_blocks(0) {}

EvtRecorder::~EvtRecorder() {
    FinalFlush();
    while (EvtRecordBlock* block = m_blocks.Head())
        MemDelete(block);
}

bool EvtRecorder::OpenFile(const char16_t* name) {
    ASSERT(name);
    if (PathIsRelative(name)) {
        char16_t folder[PATH_MAX_CHARS];
        PathGetProgramDirectory(folder, PATH_MAX_CHARS);
        PathJoin(m_path, folder, name, PATH_MAX_CHARS);
    } else {
        StrCopy(m_path, name, PATH_MAX_CHARS);
    }
    unsigned error = 0;
    m_file = FileOpenAsync(m_path, FILE_OPEN_WRITE, FILE_OPEN_MODE_CREATE_ALWAYS, &error, nullptr);
    m_position = 0;
    if (!m_file)
        LogPrintf(LOG_ERROR, u"EvtRec: unable to open '%S' (%u)", m_path, error);
    return m_file != nullptr;
}

void EvtRecorder::Append(const void* data, uint32_t bytes) {
    EvtRecordBlock* block = m_blocks.Tail();
    if (!block || block->size - block->used < bytes) {
        block = BlockAlloc(bytes);
        m_blocks.InsertTail(block);
    }
    memcpy(block->Data() + block->used, data, bytes);
    block->used += bytes;
    m_buffered += bytes;
}

void EvtRecorder::Record(unsigned id, bool live, uint32_t bytes, const void* data) {
    ASSERTMSG(id < EVENT_IDS, "id < arrsize(s_sizeof)");
    if (id >= EVENT_IDS)
        return;
    const bool variable = s_sizeof[id] == EVT_RECORD_SIZE_VAR;
    ASSERTMSG(variable || s_sizeof[id] == bytes, "s_sizeof[id] == (unsigned)-1 || s_sizeof[id] == bytes");
    // An id byte, the payload and, for variable ids, a 4-byte length: 10 variable bytes take 15.
    // The sum is 64-bit so that a huge payload cannot wrap past the limits below.
    const uint64_t size = 1 + uint64_t{bytes} + (variable ? 4 : 0);

    // Flushing comes before the limit test, so with a file the test sees an emptied buffer.
    if (m_file && m_buffered + size > FILE_FLUSH_CHUNK_SIZE)
        Flush();
    if (m_buffered + size > EVT_RECORD_WARN_BYTES && !m_warned) {
        m_warned = true;
        LogPrintfA(LOG_DEBUG, "%s: EventQueue recording size exceeds %u", "Event::CIRecord::Record",
                   EVT_RECORD_WARN_BYTES);
    }
    // An event over the limit is dropped whole, before its id byte is stored; a partial one would
    // make everything behind it unreadable.
    if (m_buffered + size > m_maxBuffer) {
        LogPrintfA(LOG_ERROR, "%s: EventQueue recording size of %u bytes exceeds maximum %u",
                   "Event::CIRecord::Record", static_cast<uint32_t>(m_buffered + size), m_maxBuffer);
        return;
    }

    uint8_t head[5];
    head[0] = static_cast<uint8_t>(id | (live ? HDR_ID_FLAG_SOURCE : 0));
    uint32_t headBytes = 1;
    if (variable) {
        BytesStoreLe32(head + 1, bytes);
        headBytes = 5;
    }
    // An event is kept whole inside one block.
    EvtRecordBlock* tail = m_blocks.Tail();
    // Append could put head and payload in different blocks. Reserving room for both here means
    // neither call needs a new block.
    if (!tail || tail->size - tail->used < size)
        m_blocks.InsertTail(BlockAlloc(static_cast<uint32_t>(size)));
    Append(head, headBytes);
    if (bytes)
        Append(data, bytes);
}

void EvtRecorder::ResetBlocks() {
    // One block stays for the next events.
    EvtRecordBlock* keep = m_blocks.Head();
    if (keep) {
        while (EvtRecordBlock* block = m_blocks.Next(keep))
            MemDelete(block);
        keep->used = 0;
    }
    m_buffered = 0;
}

void EvtRecorder::Flush() {
    if (!m_file || !m_buffered)
        return;
    // The file stays below its limit: it keeps its header and is written
    // over from just behind it.
    if (m_position + m_buffered >= EVT_RECORD_FILE_WRAP_BYTES)
        m_position = EVT_RECORD_HEADER_BYTES;
    // Tested after the wrap above, which sets 8, so the header goes out only with the first write.
    const uint32_t headerBytes = m_position == 0 ? EVT_RECORD_HEADER_BYTES : 0;
    const uint32_t bytes = headerBytes + m_buffered;
    const uint32_t bufferBytes = RoundUp(bytes > FILE_FLUSH_CHUNK_SIZE ? bytes : FILE_FLUSH_CHUNK_SIZE, BLOCK_ROUND);
    auto* buffer = static_cast<uint8_t*>(
        MemAlloc(1, bufferBytes, 0, false, __FILE__, __LINE__, MemCategoryGetEvent()));
    if (headerBytes) {
        BytesStoreLe32(buffer, EVT_RECORD_MAGIC);
        BytesStoreLe32(buffer + 4, s_buildId.load(std::memory_order_relaxed));
    }
    uint32_t at = headerBytes;
    for (EvtRecordBlock* block = m_blocks.Head(); block; block = m_blocks.Next(block)) {
        memcpy(buffer + at, block->Data(), block->used);
        at += block->used;
    }
    // Counted before the write starts, since the completion may run on another thread before
    // WriteAsync returns.
    ++m_writesInFlight;
    m_file->WriteAsync(m_position, bytes, buffer, &m_notify, nullptr);
    m_position += bytes;
    ResetBlocks();
}

void EvtRecorder::CWriteNotify::OnWriteComplete(IFileAsync* file, uint32_t ioId, uint64_t offset, uint64_t length,
                                                const void* buffer) {
    (void)file;
    (void)ioId;
    (void)offset;
    (void)length;
    MemFree(const_cast<void*>(buffer), __FILE__, __LINE__);
    --m_recorder->m_writesInFlight;
}

void EvtRecorder::FlushToStream(IEvtRecordStream* stream) {
    ASSERT(stream);
    if (!stream || !m_buffered)
        return;
    // Every Write carries whole events and no file header. The blocks are reused right after the
    // loop, so the stream may not keep the pointer.
    for (EvtRecordBlock* block = m_blocks.Head(); block; block = m_blocks.Next(block)) {
        if (block->used)
            stream->Write(block->Data(), block->used);
    }
    ResetBlocks();
}

void EvtRecorder::FinalFlush() {
    if (!m_file)
        return;
    // The order matters: Flush starts the last write, WaitAll lets its callback free the buffer,
    // and only then is the file closed. A second call finds m_file null and does nothing.
    Flush();
    m_file->WaitAll();
    ASSERT(!m_writesInFlight);
    m_file->Close();
    m_file = nullptr;
}
