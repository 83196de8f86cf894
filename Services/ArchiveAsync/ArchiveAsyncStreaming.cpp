// The asynchronous archive: operation objects, their life cycle on the
// serial loader, and the operations that are one call of the file system.

#include <chrono>

#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Thread.h"
#include "Services/ArchiveAsync/ArchiveAsyncInt.h"
#include "Services/File3/File.h"

namespace {

// With IDLE_POLLS, this bounds the wait in the archive's destructor: 1500 sleeps of 10 ms, about
// 15 seconds.
constexpr unsigned IDLE_POLL_MS = 10;
constexpr unsigned IDLE_POLLS = 1500;

}  // namespace

// ---- The operation base ----

CArchiveOp::CArchiveOp(CArchiveAsync* archive, IArchiveNotify* notify) : m_archive(archive), m_notify(notify) {
    // Held until the operation's destructor, so a handle kept after the caller has released the
    // archive still has a valid m_archive.
    m_archive->AddRef();
    // Counted from construction, not from Start. Each operation must therefore reach Finish or a
    // successful Cancel, or WaitUnfinished never sees zero.
    m_archive->m_unfinished.fetch_add(1, std::memory_order_acq_rel);
    // The default job runs Execute on the loader. CArchiveCompressOp puts its own function here,
    // because its work is done elsewhere.
    m_job.func = [](void* param) { static_cast<CArchiveOp*>(param)->Execute(); };
    m_job.param = this;
}

// This may drop the archive's last reference, in which case the idle wait of ~CArchiveAsync runs
// on the thread that let go of the operation.
CArchiveOp::~CArchiveOp() { m_archive->Release(); }

void CArchiveOp::Release() {
    if (m_refCount.Release())
        MemDelete(this);
}

IFileSystem* CArchiveOp::Fs() const { return m_archive->m_fs; }

// Once the job is queued, the loader may finish the operation and drop its own reference at any
// moment. Without a handle, nothing may touch the object after that point.
void CArchiveOp::Start(CArchiveOp** handle, unsigned priority) {
    if (handle) {
        // The handle has a reference apart from the operation's own, which Finish or Cancel drops.
        // It is taken before queueing, as a fast loader could otherwise delete the object first.
        AddRef();
        *handle = this;
    }
    ASSERT(priority < SERIAL_WORK_LISTS);
    if (priority != ARCHIVE_PRIORITY_NOW) {
        SerialLoaderGet()->Add(&m_job, priority);
        return;
    }
    // Queued operations wait meanwhile; one that runs already is waited for
    // on the archive's operation lock.
    CSerialWorker* loader = SerialLoaderGet();
    // This path runs on the calling thread, so the result is stored and the notify has been called
    // before Start returns. Without a handle the object may be gone when Resume is reached, which
    // is why only the local is used there.
    loader->Pause();
    Execute();
    loader->Resume();
}

void CArchiveOp::Execute() {
    uint32_t result;
    {
        // Admits one Run at a time per archive, whichever thread it is on. The scope ends before
        // Finish, so a notify that starts another operation does not keep the others waiting.
        CCriticalSectionScope lock(m_archive->m_opLock);
        result = Run();
    }
    Finish(result);
}

// The order matters: the result is stored first so that the notify can read it, and the reference
// goes last because m_archive is needed until then. After the final Release the object may no
// longer exist.
void CArchiveOp::Finish(uint32_t result) {
    // The release order publishes the fields Run filled in to a thread that reads the result with
    // acquire.
    m_result.store(result, std::memory_order_release);
    if (m_notify) {
        if (result == ARCHIVE_OP_SUCCEEDED)
            m_notify->OnSuccess();
        else
            m_notify->OnFailure();
    }
    // After the notify: a step it starts (a write's store after its
    // compression) counts before this one stops counting.
    m_archive->m_unfinished.fetch_sub(1, std::memory_order_acq_rel);
    Release();  // the operation's own
}

// Works only while the loader can still take the job off its lists. On false nothing has changed,
// and the operation completes by its usual path. On true the notify is not called, and the
// operation's own reference is gone, so a caller that reads the result afterwards needs a handle.
bool CArchiveOp::Cancel() {
    if (!SerialLoaderGet()->Remove(&m_job))
        return false;
    m_result.store(ARCHIVE_OP_CANCELLED, std::memory_order_release);
    m_archive->m_unfinished.fetch_sub(1, std::memory_order_acq_rel);
    Release();
    return true;
}

// This and the four functions below are the defaults for kinds of operation without such a result.
// Asking the wrong kind asserts; the numbers then read as zero and TakeFileList leaves its array
// alone.
uint32_t CArchiveOp::GetFileSize() const {
    ASSERT_NO_VALID_CASE(GetResult());
    return 0;
}
void CArchiveOp::TakeFileList(TArray<ArchiveFileRecord>*) { ASSERT_NO_VALID_CASE(GetResult()); }
void CArchiveOp::GetIdRange(uint32_t* lowest, uint32_t* highest) const {
    ASSERT_NO_VALID_CASE(GetResult());
    *lowest = *highest = 0;
}
uint32_t CArchiveOp::GetCompressedLength() const {
    ASSERT_NO_VALID_CASE(GetResult());
    return 0;
}
uint32_t CArchiveOp::GetExtraBytes() const {
    ASSERT_NO_VALID_CASE(GetResult());
    return 0;
}

// ---- Operations of one call ----

namespace {

class CFlushOp final : public CArchiveOp {
public:
    using CArchiveOp::CArchiveOp;

private:
    uint32_t Run() override {
        Fs()->Flush();
        return ARCHIVE_OP_SUCCEEDED;
    }
};

class CFileSizeOp final : public CArchiveOp {
public:
    CFileSizeOp(CArchiveAsync* archive, IArchiveNotify* notify, uint32_t fileId, unsigned stream)
        : CArchiveOp(archive, notify), m_fileId(fileId), m_stream(stream) {}
    uint32_t GetFileSize() const override {
        // Run fills m_size, possibly on the loader's thread, so it means something only once
        // success has been seen.
        ASSERT(Success());
        return m_size;
    }

private:
    uint32_t Run() override {
        return Fs()->GetFileSize(m_fileId, m_stream, &m_size) ? ARCHIVE_OP_SUCCEEDED : ARCHIVE_OP_FAILED;
    }
    uint32_t m_fileId;
    unsigned m_stream;
    uint32_t m_size = 0;
};

class CEnumerateOp final : public CArchiveOp {
public:
    using CArchiveOp::CArchiveOp;
    // Moves the list out instead of copying it, so it can be taken once per operation.
    void TakeFileList(TArray<ArchiveFileRecord>* records) override {
        ASSERT(Success());
        *records = static_cast<TArray<ArchiveFileRecord>&&>(m_records);
    }

private:
    uint32_t Run() override {
        Fs()->EnumerateFiles(&m_records);
        return ARCHIVE_OP_SUCCEEDED;
    }
    TArray<ArchiveFileRecord> m_records;
};

// Makes newId a name of the file that existingId already names, after removing the ids of the file
// newId named before.
class CRelinkOp final : public CArchiveOp {
public:
    CRelinkOp(CArchiveAsync* archive, IArchiveNotify* notify, uint32_t newId, uint32_t existingId)
        : CArchiveOp(archive, notify), m_newId(newId), m_existingId(existingId) {}

private:
    uint32_t Run() override {
        IFileSystem* fs = Fs();
        // Checked before anything is deleted: if the target is missing, the operation fails and
        // newId keeps its old file.
        if (!fs->FindFile(m_existingId, 0))
            return ARCHIVE_OP_FAILED;
        uint32_t lowest, highest;
        // With newId 100, existingId 300 and a range of 100 to 205, 100 stays for now, 205 is
        // deleted, and 100 is then linked to 300. If the range already ends at 300, that id is
        // kept, since it is the target.
        if (fs->GetFileIdRange(m_newId, &lowest, &highest)) {
            if (lowest != m_newId)
                fs->DeleteFile(lowest);
            if (highest != m_existingId)
                fs->DeleteFile(highest);
        }
        if (m_newId != m_existingId)
            fs->LinkFileId(m_newId, m_existingId);
        return ARCHIVE_OP_SUCCEEDED;
    }
    uint32_t m_newId;
    uint32_t m_existingId;
};

class CIdRangeOp final : public CArchiveOp {
public:
    CIdRangeOp(CArchiveAsync* archive, IArchiveNotify* notify, uint32_t fileId)
        : CArchiveOp(archive, notify), m_fileId(fileId) {}
    void GetIdRange(uint32_t* lowest, uint32_t* highest) const override {
        ASSERT(Success());
        *lowest = m_lowest;
        *highest = m_highest;
    }

private:
    uint32_t Run() override {
        return Fs()->GetFileIdRange(m_fileId, &m_lowest, &m_highest) ? ARCHIVE_OP_SUCCEEDED : ARCHIVE_OP_FAILED;
    }
    uint32_t m_fileId;
    uint32_t m_lowest = 0;
    uint32_t m_highest = 0;
};

// Only the two array pointers are copied, so the caller must keep both arrays alive until the
// operation has finished.
class CHighestIdsOp final : public CArchiveOp {
public:
    CHighestIdsOp(CArchiveAsync* archive, IArchiveNotify* notify, const uint32_t* ids, uint32_t* out, unsigned count)
        : CArchiveOp(archive, notify), m_ids(ids), m_out(out), m_count(count) {}

private:
    uint32_t Run() override {
        for (unsigned i = 0; i < m_count; ++i) {
            uint32_t lowest, highest;
            // An id without a range yields 0 and does not fail the batch. For ids {7, 8}, where 7
            // has the highest id 12 and 8 is unknown, the output is {12, 0}.
            m_out[i] = Fs()->GetFileIdRange(m_ids[i], &lowest, &highest) ? highest : 0;
        }
        return ARCHIVE_OP_SUCCEEDED;
    }
    const uint32_t* m_ids;
    uint32_t* m_out;
    unsigned m_count;
};

// Deletes a file under its lowest and highest ids as well as the id given. The result is that of
// the last delete, the given id's own.
class CDeleteOp final : public CArchiveOp {
public:
    CDeleteOp(CArchiveAsync* archive, IArchiveNotify* notify, uint32_t fileId)
        : CArchiveOp(archive, notify), m_fileId(fileId) {}

private:
    uint32_t Run() override {
        IFileSystem* fs = Fs();
        uint32_t lowest, highest;
        if (fs->GetFileIdRange(m_fileId, &lowest, &highest)) {
            if (lowest != m_fileId)
                fs->DeleteFile(lowest);
            // Deletes no id twice. For id 100 with range 100 to 205, 205 goes here and 100 below;
            // with range 205 to 205, the first test has already removed 205.
            if (highest != m_fileId && highest != lowest)
                fs->DeleteFile(highest);
        }
        return fs->DeleteFile(m_fileId) ? ARCHIVE_OP_SUCCEEDED : ARCHIVE_OP_FAILED;
    }
    uint32_t m_fileId;
};

// Only adds the link. Unlike CRelinkOp, it does not remove ids that newId had before.
class CLinkOp final : public CArchiveOp {
public:
    CLinkOp(CArchiveAsync* archive, IArchiveNotify* notify, uint32_t newId, uint32_t existingId)
        : CArchiveOp(archive, notify), m_newId(newId), m_existingId(existingId) {}

private:
    uint32_t Run() override {
        return Fs()->LinkFileId(m_newId, m_existingId) ? ARCHIVE_OP_SUCCEEDED : ARCHIVE_OP_FAILED;
    }
    uint32_t m_newId;
    uint32_t m_existingId;
};

// Overrides nothing: its use lies in being completed, which the caller learns through the handle
// or the notify.
class CBarrierOp final : public CArchiveOp {
public:
    using CArchiveOp::CArchiveOp;
};

}  // namespace

// ---- The archive ----

CArchiveAsync::CArchiveAsync(IFileSystem* fileSystem) : m_fs(fileSystem) { m_fs->AddRef(); }

// Every operation holds a reference on the archive, so none exists by now. The wait is for work
// the file system itself still has pending.
CArchiveAsync::~CArchiveAsync() {
    // Changes held back by commit limits would never let the archive go idle.
    m_fs->SetCommitLimits(nullptr);
    unsigned polls = 0;
    // An idle file system costs no sleep. After the last poll the destructor asserts but does not
    // wait further.
    while (!m_fs->IsIdle() && polls++ < IDLE_POLLS)
        ThreadSleep(IDLE_POLL_MS);
    ASSERTMSG(m_fs->IsIdle(), "Archive operations still in flight (timeout exceeded)");
    m_fs->Release();
}

// The constructor takes its own reference on the file system, so the caller's reference remains
// the caller's to release.
CArchiveAsync* ArchiveAsyncCreate(IFileSystem* fileSystem) {
    ASSERT(fileSystem);
    return MemNew<CArchiveAsync>(ArchiveAsyncCategory(), fileSystem);
}

void CArchiveAsync::Release() {
    if (m_refCount.Release())
        MemDelete(this);
}

// Covers operations that are queued, running or inside their notify. Waiting from within a notify
// cannot succeed, because that operation is still counted until the notify returns.
bool CArchiveAsync::WaitUnfinished(unsigned timeoutMs) {
    // The machine's clock: a test's installed clock may stand still.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The count is tested before the clock, so a timeout of 0 is a plain query: true if nothing is
    // unfinished, otherwise false at once.
    while (m_unfinished.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        ThreadSleep(1);
    }
    return true;
}

void ArchiveAsyncStart(CArchiveOp* op, CArchiveOp** handle, unsigned priority) { op->Start(handle, priority); }

// These calls go straight to the file system on the caller's thread, past both the queue and the
// operation lock. FindFile, for instance, does not wait for a write that is still queued.
void CArchiveAsync::SetAutoCommit(bool autoCommit) { m_fs->SetAutoCommit(autoCommit); }
void CArchiveAsync::SetCommitLimits(const ArchiveCommitLimits* limits) { m_fs->SetCommitLimits(limits); }
void CArchiveAsync::CommitWhenDue() { m_fs->CommitWhenDue(); }
bool CArchiveAsync::IsIdle() { return m_fs->IsIdle(); }
bool CArchiveAsync::FindFile(uint32_t fileId, unsigned stream) { return m_fs->FindFile(fileId, stream); }
// The capacity that Compress demands of its destination buffer for the same size.
uint32_t CArchiveAsync::GetStoredCapacity(uint32_t size) { return FileGetStoredCapacity(size); }

void CArchiveAsync::Flush(CArchiveOp** handle, IArchiveNotify* notify, unsigned priority) {
    ArchiveAsyncStartNew<CFlushOp>(handle, priority, this, notify);
}

void CArchiveAsync::GetFileSize(uint32_t fileId, unsigned stream, CArchiveOp** handle, IArchiveNotify* notify,
                                unsigned priority) {
    // The size can be read only from the operation, so a notify alone would not be enough.
    ASSERTMSG(handle, "handle");
    ArchiveAsyncStartNew<CFileSizeOp>(handle, priority, this, notify, fileId, stream);
}

void CArchiveAsync::EnumerateFiles(CArchiveOp** handle, IArchiveNotify* notify, unsigned priority) {
    ASSERTMSG(handle, "handle");
    ArchiveAsyncStartNew<CEnumerateOp>(handle, priority, this, notify);
}

void CArchiveAsync::Relink(uint32_t newId, uint32_t existingId, CArchiveOp** handle, IArchiveNotify* notify,
                           unsigned priority) {
    ArchiveAsyncStartNew<CRelinkOp>(handle, priority, this, notify, newId, existingId);
}

void CArchiveAsync::GetFileIdRange(uint32_t fileId, CArchiveOp** handle, IArchiveNotify* notify,
                                   unsigned priority) {
    ASSERTMSG(handle, "handle");
    ArchiveAsyncStartNew<CIdRangeOp>(handle, priority, this, notify, fileId);
}

void CArchiveAsync::GetHighestIds(const uint32_t* ids, uint32_t* outHighest, unsigned count, CArchiveOp** handle,
                                  IArchiveNotify* notify, unsigned priority) {
    // The answers go to outHighest, and the handle is how the caller can tell when they are
    // complete.
    ASSERTMSG(handle, "handle");
    ArchiveAsyncStartNew<CHighestIdsOp>(handle, priority, this, notify, ids, outHighest, count);
}

void CArchiveAsync::DeleteFile(uint32_t fileId, CArchiveOp** handle, IArchiveNotify* notify, unsigned priority) {
    ArchiveAsyncStartNew<CDeleteOp>(handle, priority, this, notify, fileId);
}

void CArchiveAsync::LinkFileId(uint32_t newId, uint32_t existingId, CArchiveOp** handle, IArchiveNotify* notify,
                               unsigned priority) {
    ArchiveAsyncStartNew<CLinkOp>(handle, priority, this, notify, newId, existingId);
}

void CArchiveAsync::Barrier(CArchiveOp** handle, IArchiveNotify* notify, unsigned priority) {
    // A barrier has no other effect to observe, so one of the two must be there.
    ASSERTMSG(handle || notify, "handle || notify");
    ArchiveAsyncStartNew<CBarrierOp>(handle, priority, this, notify);
}
