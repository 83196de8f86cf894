#pragma once
// Event recording: an event context can record every event it dispatches or
// raises, to a file or to a stream object, so that a run's input can be
// examined or replayed later.
//
// The file starts with an 8-byte header {u32 magic "rtve", u32 build id}; then
// each event follows as {u8 id (| 0x80 when live), u32 payload size only for
// ids of variable size, payload}, byte-aligned and little-endian.

#include <atomic>
#include <cstdint>

#include "Core/Collections/List.h"
#include "Core/Platform/Common/FileAsync.h"

struct EvtContext;

constexpr uint32_t EVT_RECORD_MAGIC = 0x65767472;  // "rtve"
constexpr uint32_t EVT_RECORD_SIZE_VAR = 0xFFFFFFFF;
constexpr uint32_t EVT_RECORD_HEADER_BYTES = 8;
constexpr uint32_t EVT_RECORD_FILE_MAX_BUFFER = 0x500000;
constexpr uint32_t EVT_RECORD_WARN_BYTES = 60000000;
constexpr uint32_t EVT_RECORD_FILE_WRAP_BYTES = 0x3200000;  // the file restarts behind its header here
constexpr uint32_t EVT_RECORD_BLOCK_MIN_BYTES = 65536;

// The payload size of each id (0 to 50), EVT_RECORD_SIZE_VAR for variable ones.
uint32_t EvtRecordGetEventSize(unsigned id);

// What a context's recording is handed to at the end of each frame.
class IEvtRecordStream {
public:
    virtual void Bind(EvtContext* context) = 0;
    virtual void Write(const void* data, uint32_t bytes) = 0;

protected:
    ~IEvtRecordStream() = default;
};

// The build id written into recording headers; the client main sets it.
void EvtRecordSetBuildId(uint32_t buildId);

struct EvtRecordBlock;

class EvtRecorder {
public:
    // Or-ed into a recorded id when the event was live; ids are below it.
    static constexpr uint8_t HDR_ID_FLAG_SOURCE = 0x80;
    // With a file, the buffer is written out before it would pass this.
    static constexpr uint32_t FILE_FLUSH_CHUNK_SIZE = 0x80000;

    EvtRecorder();
    // Flushes what is buffered and closes the file.
    ~EvtRecorder();
    EvtRecorder(const EvtRecorder&) = delete;
    EvtRecorder& operator=(const EvtRecorder&) = delete;

    // Opens the file of that name in the program's folder, or the path itself
    // when it is absolute; a failure is logged and leaves the recorder
    // without a file.
    bool OpenFile(const char16_t* name);
    void SetMaxBuffer(uint32_t bytes) { m_maxBuffer = bytes; }

    void Record(unsigned id, bool live, uint32_t bytes, const void* data);
    // Queues what is buffered as one asynchronous write to the file.
    void Flush();
    // Hands what is buffered to the stream.
    void FlushToStream(IEvtRecordStream* stream);
    // The last flush: waits until no write is in flight and closes the file.
    void FinalFlush();

    uint32_t GetBufferedBytes() const { return m_buffered; }
    uint64_t GetWritePosition() const { return m_position; }

private:
    // Frees each write's buffer when the File pool has written it.
    class CWriteNotify final : public IFileAsyncNotify {
    public:
        explicit CWriteNotify(EvtRecorder* recorder) : m_recorder(recorder) {}
        void OnReadComplete(IFileAsync*, uint32_t, uint64_t, uint64_t, void*) override {}
        void OnWriteComplete(IFileAsync* file, uint32_t ioId, uint64_t offset, uint64_t length,
                             const void* buffer) override;
        void OnFlushComplete(IFileAsync*, uint32_t, uint64_t) override {}
        void OnSequence(IFileAsync*, uint32_t) override {}

    private:
        EvtRecorder* m_recorder;
    };

    void Append(const void* data, uint32_t bytes);
    void ResetBlocks();

    TList<EvtRecordBlock> m_blocks;
    uint32_t m_buffered = 0;
    IFileAsync* m_file = nullptr;
    uint64_t m_position = 0;
    std::atomic<uint32_t> m_writesInFlight{0};
    CWriteNotify m_notify{this};
    uint32_t m_maxBuffer = EVT_RECORD_FILE_MAX_BUFFER;
    bool m_warned = false;
    char16_t m_path[260] = {};
};

namespace Event {
using CIRecord = EvtRecorder;
}  // namespace Event
