/*
 * Deletes from the main archive the files that a given set of manifests does not name. A job
 * queues itself as asset work when constructed; its body reads the manifests from the local
 * archive into a sorted list of base ids, lists the main archive and deletes what neither that
 * list, the local id range nor the resolver keeps. If a manifest cannot be read, nothing is
 * deleted. Cancelling sets a flag that the body polls, and the completion flag publishes the
 * result, so the owner waits for it before reading the count or destroying the job.
 */
#include "Services/Asset/MultiArchive/MultiArchiveTrim.h"

#include <algorithm>
#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Services/ArchiveAsync/ArchiveAsync.h"
#include "Services/Asset/AssetWork.h"
#include "Services/Asset/Manifest/AssetManifest.h"
#include "Services/Asset/MultiArchive/MultiArchive.h"
#include "Services/File3/File.h"
#include "Services/LoadHandle/LoadHandle.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Records between two looks at the cancel flag.
constexpr unsigned TRIM_BATCH = 1000;
constexpr unsigned TRIM_PRIORITY = 2;

}  // namespace

class CArchiveTrimJob {
public:
    CArchiveTrimJob(CArchiveAsync* archive, const uint32_t* ids, unsigned count, IArchiveTrimResolver* resolver)
        : m_archive(archive), m_resolver(resolver) {
        m_archive->AddRef();
        m_manifestIds.Assign(ids, count);
        m_work.func = &CArchiveTrimJob::Run;
        m_work.param = this;
        // Queued last, because the body may start on another thread at once and needs the archive,
        // the ids and the resolver in place.
        AssetWorkQueue(&m_work);
    }
    ~CArchiveTrimJob() {
        ASSERTMSG(m_completed.load(std::memory_order_acquire), "m_completed");
        // The job owns the resolver and frees it with MemDelete, so the caller must have allocated
        // it to match and must not delete it.
        if (m_resolver)
            MemDelete(m_resolver);
        m_archive->Release();
    }
    // The queued work item holds this object's address, so the job must stay where it was built.
    CArchiveTrimJob(const CArchiveTrimJob&) = delete;
    CArchiveTrimJob& operator=(const CArchiveTrimJob&) = delete;

    void Cancel() {
        // If the item was still in the queue, the body will never run to set the completion flag,
        // so it is set here. Otherwise the body notices the cancel and completes by itself.
        if (AssetWorkRemove(&m_work))
            m_completed.exchange(1, std::memory_order_acq_rel);
        m_cancel.exchange(1, std::memory_order_acq_rel);
    }
    bool IsCompleted() const { return m_completed.load(std::memory_order_acquire); }
    int64_t Deleted() const { return m_deleted; }

private:
    static void Run(void* param) { static_cast<CArchiveTrimJob*>(param)->Body(); }
    bool Cancelled() const { return m_cancel.load(std::memory_order_acquire); }
    void Body();
    // The keep set from the manifests; false (logged) to stop.
    bool CollectKept(TArray<uint32_t>* kept);
    void DeleteUnlisted(const TArray<uint32_t>& kept, CArchiveOp* listing);

    CArchiveAsync* m_archive;
    IArchiveTrimResolver* m_resolver;
    TArray<uint32_t> m_manifestIds;
    AssetWorkItem m_work = {};
    std::atomic<uint32_t> m_cancel{0};
    std::atomic<uint32_t> m_completed{0};
    // Stays -1 unless the delete pass ran; a pass cut short by a cancel leaves its partial count.
    // It is a plain field, written before the release on m_completed, so it is read only after
    // IsCompleted returns true.
    int64_t m_deleted = -1;
};

// With no manifest ids the keep set is empty and the result still true, so the delete pass would
// then spare only local ids and what the resolver keeps.
bool CArchiveTrimJob::CollectKept(TArray<uint32_t>* kept) {
    CArchiveAsync* local = MultiArchiveLocalGetArchive();
    if (!local) {
        LogPrintfA(LOG_ERROR, "Archive trim: no local archive holds the manifests.");
        return false;
    }
    struct Loaded {
        uint8_t* buffer;
        uint32_t size;
        CLoadHandleFailable* handle;
    };
    TArray<Loaded> loads;
    bool good = true;
    for (const uint32_t id : m_manifestIds) {
        uint32_t currentId = 0, size = 0;
        bool present = false;
        // Stops before a load is added, so loads holds just those that were started, and load i
        // belongs to manifest id i.
        if (!MultiArchiveLocalFind(id, 0, &currentId, &size, &present) || !present || !size) {
            LogPrintfA(LOG_ERROR, "Archive trim: manifest 0x%08x is not stored.", id);
            good = false;
            break;
        }
        Loaded& load = loads.New();
        load.buffer = static_cast<uint8_t*>(MEM_ALLOC(size, MemCategoryGetDownload()));
        load.size = size;
        load.handle = MemNew<CLoadHandleFailable>(MemCategoryGetDownload(), load.buffer, 0u, size, nullptr);
        // The job's own reference keeps the handle usable for the checks and the cleanup below,
        // after the archive is done with it.
        load.handle->AddRef();
        MultiArchiveLocalLoad(id, 0, load.handle, TRIM_PRIORITY);
    }
    if (good) {
        CArchiveOp* started = nullptr;
        // Queued behind the loads at the same priority, so one operation is polled instead of
        // every handle.
        local->Barrier(&started, nullptr, TRIM_PRIORITY);
        const TRef<CArchiveOp> barrier = TRef<CArchiveOp>::Adopt(started);
        while (!barrier->IsDone() && !Cancelled())
            ThreadSleep(10);
        good = !Cancelled();
    }
    for (unsigned i = 0; good && i < loads.Count(); ++i) {
        Loaded& load = loads[i];
        if (!load.handle->IsReady() || load.handle->IsFailed() ||
            PackFileGetType(load.size, load.buffer) != ASSET_MANIFEST_FILE_TYPE) {
            LogPrintfA(LOG_ERROR, "Archive trim: manifest 0x%08x could not be read.", m_manifestIds[i]);
            good = false;
            break;
        }
        const TRef<IPackFile> pack =
            TRef<IPackFile>::Adopt(PackFileCreate(PACKFILE_CREATE_READ_ONLY, load.size, load.buffer));
        uint32_t bytes = 0;
        const PackAssetManifest* manifest = nullptr;
        // The chunk is locked only when its version is the expected one, because the records are
        // then read through the struct's layout.
        if (pack && AssetManifestRegisterChunk(pack.Get()) &&
            pack->GetChunkVersion(ASSET_MANIFEST_CHUNK) == static_cast<int>(ASSET_MANIFEST_VERSION))
            manifest = static_cast<const PackAssetManifest*>(
                pack->LockChunk(ASSET_MANIFEST_CHUNK, ASSET_MANIFEST_VERSION, &bytes));
        if (!manifest || !manifest->recordCount) {
            LogPrintfA(LOG_ERROR, "Archive trim: manifest 0x%08x has no records.", m_manifestIds[i]);
            good = false;
        } else {
            for (uint32_t r = 0; r < manifest->recordCount && good; ++r) {
                kept->Add(manifest->records[r].baseId);
                // Looks at the flag after records 1000, 2000 and so on, so a large manifest does
                // not hold up a cancel for long.
                if ((r + 1) % TRIM_BATCH == 0 && Cancelled())
                    good = false;
            }
        }
        if (manifest)
            pack->UnlockChunk(ASSET_MANIFEST_CHUNK);
        good = good && !Cancelled();
    }
    // Runs on success, failure and cancel alike. The packs built over these buffers are already
    // released by now.
    for (unsigned i = loads.Count(); i-- > 0;) {
        // A load still running finishes before its buffer goes.
        loads[i].handle->CancelOrWait(false);
        loads[i].handle->Release();
        MEM_FREE(loads[i].buffer);
    }
    // The binary search in DeleteUnlisted needs this order. Base ids named by several manifests
    // stay in the list more than once, which does not affect the search.
    std::sort(kept->begin(), kept->end());
    return good;
}

void CArchiveTrimJob::DeleteUnlisted(const TArray<uint32_t>& kept, CArchiveOp* listing) {
    while (!listing->IsDone() && !Cancelled())
        ThreadSleep(10);
    // A cancel can end the wait with the listing unfinished, so a message is logged only when no
    // cancel was asked for.
    if (!listing->Success()) {
        if (!Cancelled())
            LogPrintfA(LOG_ERROR, "Archive trim: the main archive's files could not be listed.");
        return;
    }
    TArray<ArchiveFileRecord> records;
    listing->TakeFileList(&records);
    int64_t deleted = 0;
    for (unsigned i = 0; i < records.Count(); ++i) {
        if (i && i % TRIM_BATCH == 0 && Cancelled())
            break;
        const ArchiveFileRecord& record = records[i];
        if (MultiArchiveLocalIsLocalId(record.lowestId) ||
            std::binary_search(kept.begin(), kept.end(), record.lowestId))
            continue;
        // For a base id that no manifest names, the resolver can still keep one version: the
        // record stays when its file id is the one returned.
        if (m_resolver && m_resolver->GetKeptFileId(record.lowestId) == record.highestId)
            continue;
        m_archive->DeleteFile(record.lowestId, nullptr, nullptr, TRIM_PRIORITY);
        m_archive->DeleteFile(record.highestId, nullptr, nullptr, TRIM_PRIORITY);
        // Counts records, not requests: one file adds 1 although two deletes are queued for it.
        ++deleted;
    }
    LogPrintfA(LOG_PERF, "Deleted %u old files.", static_cast<uint32_t>(deleted));
    m_deleted = deleted;
}

void CArchiveTrimJob::Body() {
    m_archive->SetAutoCommit(false);
    TArray<uint32_t> kept;
    if (CollectKept(&kept) && !Cancelled()) {
        CArchiveOp* listing = nullptr;
        m_archive->EnumerateFiles(&listing, nullptr, TRIM_PRIORITY);
        DeleteUnlisted(kept, listing);
        listing->Release();
    }
    CArchiveOp* barrier = nullptr;
    // Reached after a failure or a cancel too, so auto-commit comes back on only once the queued
    // deletes are through.
    m_archive->Barrier(&barrier, nullptr, TRIM_PRIORITY);
    while (!barrier->Success())
        ThreadSleep(1);
    barrier->Release();
    m_archive->SetAutoCommit(true);
    // Must be the last access to the job, as the owner may destroy it as soon as it sees the flag.
    m_completed.exchange(1, std::memory_order_acq_rel);
}

CArchiveTrimJob* MultiArchiveTrimStart(const uint32_t* manifestIds, unsigned manifestCount,
                                       IArchiveTrimResolver* resolver) {
    ASSERTMSG(!FileWritesDisallowed(), "!FileWritesDisallowed()");
    CArchiveAsync* main = MultiArchiveGetMainArchive();
    // The main archive has to be set before a trim starts; the job then takes its own reference
    // and keeps it until destroyed.
    ASSERTMSG(main, "s_mainArchive");
    return MemNew<CArchiveTrimJob>(MemCategoryGetDownload(), main, manifestIds, manifestCount, resolver);
}

void ArchiveTrimCancel(CArchiveTrimJob* job) { job->Cancel(); }
bool ArchiveTrimIsCompleted(CArchiveTrimJob* job) { return job->IsCompleted(); }
int64_t ArchiveTrimGetDeleted(CArchiveTrimJob* job) { return job->Deleted(); }
// Only for a completed job, which the destructor asserts. After a cancel, the owner still polls
// ArchiveTrimIsCompleted first.
void ArchiveTrimDestroy(CArchiveTrimJob* job) { MemDelete(job); }
