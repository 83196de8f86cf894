/*
 * Each operation is born holding one reference of its own and goes to a start function that runs
 * or queues it. A streamed read shares one state object between the thread that waits for it and
 * the file system callbacks that fill it. A write passes through two stages, compressing and then
 * storing, and its private notify interface lets it hear how the first one ended.
 */
#pragma once
// The operation kinds of the asynchronous archive.

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/ArchiveAsync/ArchiveAsync.h"

struct JmGroup;
struct JmJob;

inline int ArchiveAsyncCategory() { return MemCategoryGetAssetService(); }

// Hands out a handle, then runs the operation now (priority 0) or queues it.
void ArchiveAsyncStart(CArchiveOp* op, CArchiveOp** handle, unsigned priority);

template <class T, class... A>
void ArchiveAsyncStartNew(CArchiveOp** handle, unsigned priority, A&&... args) {
    ArchiveAsyncStart(MemNew<T>(ArchiveAsyncCategory(), static_cast<A&&>(args)...), handle, priority);
}

// A streamed read into a buffer or through a decode function.
struct ArchiveReadState {
    uint32_t fileId = 0;
    uint8_t stream = 0;
    // May be null only when decodeFunc is set, since the data then never touches this buffer.
    uint8_t* target = nullptr;
    // Where the range starts in the content. With offset 100 and length 50, a piece covering bytes
    // 0 to 120 of a 400-byte content puts its last 20 bytes at target.
    uint32_t offset = 0;
    uint32_t length = 0;
    // Bytes copied to target so far; a buffered read succeeds only if this ends equal to length.
    // It is not reset, so a state serves one read.
    uint32_t received = 0;
    // Set after the wait; later pieces for a buffer are then ignored, but a decodeFunc is still
    // called.
    std::atomic<bool> done{false};
    FileDataCallback decodeFunc = nullptr;
    void* decodeParam = nullptr;
    CEvent complete;
};

// Reads the stream; true when it delivered what was asked for.
bool ArchiveAsyncStreamedRead(IFileSystem* fs, ArchiveReadState* state);

class CArchiveCompressOp final : public CArchiveOp {
public:
    CArchiveCompressOp(CArchiveAsync* archive, IArchiveNotify* notify, uint32_t size, const void* data,
                       uint32_t capacity, void* destination);
    // Starts the compression job; the handle is required.
    void Begin(CArchiveOp** handle);
    // Always refuses, so the caller's buffers stay in use until the operation finishes.
    bool Cancel() override { return false; }
    uint32_t GetCompressedLength() const override;
    uint32_t GetExtraBytes() const override;

private:
    ~CArchiveCompressOp() override;
    static void Compress(JmJob* job);
    static void Done(void* param);
    void Work();

    uint32_t m_size;
    const void* m_data;
    uint32_t m_dstLength;
    void* m_destination;
    uint32_t m_compressedLength = 0;
    uint32_t m_extraBytes = 0;
    std::atomic<uint32_t> m_done{0};
    JmGroup* m_group = nullptr;
    JmJob* m_jobRecord = nullptr;
};

class CArchiveWriteFileOp final : public CArchiveOp, private IArchiveNotify {
public:
    CArchiveWriteFileOp(CArchiveAsync* archive, IArchiveNotify* notify, uint32_t baseId, uint32_t fileId,
                        unsigned stream, uint32_t size, const void* data, unsigned priority);
    void Begin(CArchiveOp** handle);
    bool Cancel() override { return false; }

private:
    enum State : uint32_t { STATE_COMPRESSING = 1, STATE_STORING = 2, STATE_FINISHED = 3 };
    ~CArchiveWriteFileOp() override;
    void OnSuccess() override;
    void OnFailure() override;

    uint32_t m_baseId;
    uint32_t m_fileId;
    uint8_t m_stream;
    uint32_t m_size;
    const void* m_data;
    unsigned m_priority;
    CArchiveOp* m_compress = nullptr;
    uint8_t* m_destination = nullptr;
    uint32_t m_capacity = 0;
    // Starts at 0, which is none of the State values.
    std::atomic<uint32_t> m_state{0};
};
