// Writes through the asynchronous archive: compression on the job manager,
// storing the stored form, and the whole-file write that chains the two.

#include "Core/Platform/Common/Log.h"
#include "Services/ArchiveAsync/ArchiveAsyncInt.h"
#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "Services/LoadHandle/LoadSignal.h"

namespace {

constexpr uint32_t COMPRESS_JOB_PRIORITY = 0;

// Stores data that is already in stored form under fileId, then makes baseId refer to it in place
// of the older version.
class CWriteStoredOp final : public CArchiveOp {
public:
    CWriteStoredOp(CArchiveAsync* archive, IArchiveNotify* notify, uint32_t baseId, uint32_t fileId, unsigned stream,
                   uint32_t size, const void* data, uint32_t extraBytes)
        : CArchiveOp(archive, notify), m_baseId(baseId), m_fileId(fileId), m_stream(stream), m_size(size),
          m_data(data), m_extraBytes(extraBytes) {}

private:
    // Releases Run from its Wait once the file system reports the write complete.
    static void Written(void* user, uint32_t, unsigned) { static_cast<CLoadSignal*>(user)->Set(); }

    uint32_t Run() override {
        // Tested first, so a refused write leaves the ids of the older version as they were.
        if (FileWritesDisallowed()) {
            LogPrintfA(LOG_ERROR, "Couldn't write file 0x%08x; writes are disallowed", m_fileId);
            return ARCHIVE_OP_FAILED;
        }
        IFileSystem* fs = Fs();
        CLoadSignal* written = CLoadSignal::Create();
        FileWriteCompletion completion;
        completion.callback = Written;
        completion.user = written;
        fs->WriteStored(m_fileId, m_stream, m_data, m_size, m_extraBytes, &completion);
        // The base id names the new version alone: the ids of the older one go.
        uint32_t lowest, highest;
        // With base 100, new file 300 and an older range of 100 to 205, both 100 and 205 are
        // deleted, and 100 is linked to 300 below. An id equal to 300 is spared, since it names
        // the data just handed over.
        if (fs->GetFileIdRange(m_baseId, &lowest, &highest)) {
            if (lowest != m_fileId)
                fs->DeleteFile(lowest);
            if (highest != m_fileId && highest != lowest)
                fs->DeleteFile(highest);
        }
        // When the two ids are equal, the write itself has already stored the data under the base
        // id.
        if (m_baseId != m_fileId) {
            const bool created = fs->LinkFileId(m_baseId, m_fileId);
            ASSERTMSG(created, "created");
        }
        // Keeps the completion record on this stack and the borrowed data in place until the write
        // is over. The archive's operation lock is held meanwhile, so its next operation starts
        // after this write.
        written->Wait();
        return ARCHIVE_OP_SUCCEEDED;
    }

    uint32_t m_baseId;
    uint32_t m_fileId;
    unsigned m_stream;
    uint32_t m_size;
    const void* m_data;
    uint32_t m_extraBytes;
};

}  // namespace

// ---- Compression ----

CArchiveCompressOp::CArchiveCompressOp(CArchiveAsync* archive, IArchiveNotify* notify, uint32_t size,
                                       const void* data, uint32_t capacity, void* destination)
    : CArchiveOp(archive, notify), m_size(size), m_data(data), m_dstLength(capacity), m_destination(destination) {
    // Replaces the base's Execute: the loader's part is only to report the outcome, and Run takes
    // no part in a compression.
    m_job.func = Done;
}

// Work sets m_done and queues Done while its job is still returning, so the group must be waited
// for before the job record is freed. There is no group if Begin did the work itself.
CArchiveCompressOp::~CArchiveCompressOp() {
    ASSERTMSG(m_done.load(std::memory_order_acquire), "m_done");
    if (m_group) {
        JmGroupWaitAndFree(m_group);
        JmJobFree(m_jobRecord);
    }
}

void CArchiveCompressOp::Begin(CArchiveOp** handle) {
    ASSERTMSG(handle, "handle");
    const uint32_t bytesRequired = FileGetStoredCapacity(m_size);
    ASSERTMSG(m_dstLength >= bytesRequired, "m_dstLength >= bytesRequired");
    // The handle is filled in before any work starts, because CArchiveWriteFileOp passes its
    // m_compress here and reads it when success is reported.
    AddRef();
    *handle = this;
    if (!JmGetThreadCount()) {
        // Even then the notify comes later from the serial loader, as Work only queues Done.
        Work();  // no workers: the caller does the work
        return;
    }
    m_group = JmGroupCreate();
    m_jobRecord = JmJobAlloc();
    JmJobReset(m_jobRecord, Compress, COMPRESS_JOB_PRIORITY);
    *m_jobRecord->Data<CArchiveCompressOp*>() = this;
    // Comes last because the job may start at once, and by then the record must carry the
    // operation's pointer.
    JmGroupAddJob(m_group, m_jobRecord);
}

void CArchiveCompressOp::Compress(JmJob* job) { (*job->Data<CArchiveCompressOp*>())->Work(); }

void CArchiveCompressOp::Work() {
    // Goes in as the buffer's capacity and comes back as the number of bytes used.
    uint32_t length = m_dstLength;
    FileCompressAndEncode(m_size, m_data, &length, m_destination, &m_extraBytes);
    ASSERTMSG(length <= m_dstLength, "cmpLength <= job->dstBytes");
    m_compressedLength = length;
    // Set before Done is queued: Done may drop the last reference, and the destructor asserts this
    // flag.
    m_done.store(1, std::memory_order_release);
    // The outcome is told on the serial loader, which also drops the
    // operation's own reference: a job must not free the group it runs in.
    SerialLoaderGet()->Add(&m_job, ARCHIVE_PRIORITY_DEFAULT);
}

// A compression has no failing outcome. Finish may delete the operation here, on the loader's
// thread.
void CArchiveCompressOp::Done(void* param) {
    auto* op = static_cast<CArchiveCompressOp*>(param);
    op->Finish(ARCHIVE_OP_SUCCEEDED);
}

// Valid as soon as the work is done, which can be before the notify is called.
uint32_t CArchiveCompressOp::GetCompressedLength() const {
    ASSERTMSG(m_done.load(std::memory_order_acquire), "m_done");
    return m_compressedLength;
}

uint32_t CArchiveCompressOp::GetExtraBytes() const { return m_extraBytes; }

// ---- Whole-file writes ----

CArchiveWriteFileOp::CArchiveWriteFileOp(CArchiveAsync* archive, IArchiveNotify* notify, uint32_t baseId,
                                         uint32_t fileId, unsigned stream, uint32_t size, const void* data,
                                         unsigned priority)
    : CArchiveOp(archive, notify), m_baseId(baseId), m_fileId(fileId), m_stream(static_cast<uint8_t>(stream)),
      m_size(size), m_data(data), m_priority(priority) {}

// The compression's reference goes before the buffer it wrote to. The buffer also has to outlast
// the store step, which it does because the operation's own reference is held until Finish.
CArchiveWriteFileOp::~CArchiveWriteFileOp() {
    if (m_compress)
        m_compress->Release();
    if (m_destination)
        MemFree(m_destination, __FILE__, __LINE__);
}

// The operation acts as the notify of both its steps: OnSuccess is called once after the
// compression and again after the store. Its own job is never queued here.
void CArchiveWriteFileOp::Begin(CArchiveOp** handle) {
    if (handle) {
        AddRef();
        *handle = this;
    }
    // Set before the compression begins, since OnSuccess decides by this state which step has
    // ended.
    m_state.store(STATE_COMPRESSING, std::memory_order_release);
    m_capacity = FileGetStoredCapacity(m_size);
    m_destination = static_cast<uint8_t*>(MemAlloc(1, m_capacity, 0, false, __FILE__, __LINE__, ArchiveAsyncCategory()));
    IArchiveNotify* notify = this;
    auto* compress = MemNew<CArchiveCompressOp>(ArchiveAsyncCategory(), m_archive, notify, m_size, m_data, m_capacity,
                                                m_destination);
    compress->Begin(&m_compress);
}

void CArchiveWriteFileOp::OnSuccess() {
    switch (m_state.load(std::memory_order_acquire)) {
    case STATE_COMPRESSING:
        // The state must change before the store starts. At ARCHIVE_PRIORITY_NOW the store
        // completes inside the call and enters OnSuccess again, which must then find
        // STATE_STORING.
        m_state.store(STATE_STORING, std::memory_order_release);
        // No handle is kept, as the store reports back through the notify. This object may be
        // finished and deleted by the time the call returns, so nothing follows it.
        ArchiveAsyncStartNew<CWriteStoredOp>(nullptr, m_priority, m_archive, static_cast<IArchiveNotify*>(this), m_baseId, m_fileId, m_stream,
                                             m_compress->GetCompressedLength(), m_destination,
                                             m_compress->GetExtraBytes());
        return;
    case STATE_STORING:
        m_state.store(STATE_FINISHED, std::memory_order_release);
        Finish(ARCHIVE_OP_SUCCEEDED);
        return;
    default:
        ASSERT_NO_VALID_CASE(m_state.load(std::memory_order_seq_cst));
        Finish(ARCHIVE_OP_SUCCEEDED);
        return;
    }
}

// Compression only ever finishes with success, so a failure comes from the store step, for example
// when writes are disallowed.
void CArchiveWriteFileOp::OnFailure() {
    LogPrintfA(LOG_ERROR, "Failed writing 0x%08x:0x%08x[%u] (state %u)", m_baseId, m_fileId, m_stream,
               m_state.load(std::memory_order_acquire));
    Finish(ARCHIVE_OP_FAILED);
}

// The size and data are those of the stored form, as Compress produces it. Only the pointer is
// kept, so the data must stay valid until the operation finishes.
void CArchiveAsync::WriteStored(uint32_t baseId, uint32_t fileId, unsigned stream, uint32_t size, const void* data,
                                uint32_t extraBytes, CArchiveOp** handle, IArchiveNotify* notify,
                                unsigned priority) {
    ArchiveAsyncStartNew<CWriteStoredOp>(handle, priority, this, notify, baseId, fileId, stream, size, data,
                                         extraBytes);
}

// The data is not copied before compression, which may run on a worker; the caller keeps it valid
// until the operation finishes.
void CArchiveAsync::WriteFile(uint32_t baseId, uint32_t fileId, unsigned stream, uint32_t size, const void* data,
                              CArchiveOp** handle, IArchiveNotify* notify, unsigned priority) {
    auto* op = MemNew<CArchiveWriteFileOp>(ArchiveAsyncCategory(), this, notify, baseId, fileId, stream, size, data,
                                           priority);
    op->Begin(handle);
}

// Both buffers belong to the caller and must outlast the work; the capacity must be at least
// GetStoredCapacity(size).
void CArchiveAsync::Compress(uint32_t size, const void* data, uint32_t capacity, void* destination,
                             CArchiveOp** handle, IArchiveNotify* notify) {
    auto* op = MemNew<CArchiveCompressOp>(ArchiveAsyncCategory(), this, notify, size, data, capacity, destination);
    op->Begin(handle);
}
