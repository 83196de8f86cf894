/*
 * Works out which files the manifests still need, hands them to the asset downloader and tells
 * listeners how far that has come. ManifestSetRoot comes first: it pins the root chunk and stores
 * a preparer per manifest in a table under s_manifestLock. Repeated Update calls then load the
 * manifest from the local archive, ask the main archive which file ids it holds and compare the
 * two on the asset worker. RequestPatching queues the preparer as a batch, whose file results pass
 * through ManifestNotifyFileResult to all preparers in the table, so a shared file counts in each
 * manifest needing it.
 */
#include "Services/Asset/MultiArchive/MultiManifest.h"

#include <algorithm>
#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Services/ArchiveAsync/ArchiveAsync.h"
#include "Services/Asset/AssetWork.h"
#include "Services/Asset/Manifest/AssetManifest.h"
#include "Services/Asset/MultiArchive/AssetData.h"
#include "Services/Asset/MultiArchive/MultiArchive.h"
#include "Services/LoadHandle/LoadHandle.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Indexed by the language number callers pass, so the order counts. The words are compared,
// ignoring case, with the manifest names in the root.
constexpr const char16_t* MANIFEST_LANGUAGES[] = {u"English", u"Korean", u"French",
                                                   u"German",  u"Spanish", u"ChineseSimplified"};
// Records RunCompare handles between two looks at the cancel flag.
constexpr unsigned MANIFEST_COMPARE_BLOCK = 512;
constexpr unsigned MANIFEST_READ_PRIORITY = 2;
constexpr unsigned MANIFEST_EXTRA_QUEUE = 2;

// Steps inside MOUNT_STATE_INITIALIZING: WAITING for the archive's answers, then COMPARING while
// the job is queued or running. COMPLETE and CANCELLED are the two ends, which the next Update
// turns into a mount state.
enum : uint32_t {
    INITIALIZER_STATE_IDLE = 0,
    INITIALIZER_STATE_WAITING = 1,
    INITIALIZER_STATE_COMPARING = 2,
    INITIALIZER_STATE_COMPLETE = 3,
    INITIALIZER_STATE_CANCELLED = 4,
};

// Both the batch the downloader draws files from and the preparer that Update drives. m_lock
// guards the lists and counters once they are published; m_state, m_bytes and m_lastError are
// atomic, so they can be read without it. A dynamic preparer has no archive and no pending files
// of its own: it only counts results that other batches bring.
class CPreparer final : public CManifestPreparer {
public:
    // The starting state picks the kind: MOUNT_STATE_NEEDS_LOADING makes Update read a stored
    // manifest, while a dynamic preparer starts uninitialized and gets its state from
    // SetOutstanding. The name is copied because the one passed in lies in the root chunk, which a
    // later ManifestSetRoot unlocks.
    CPreparer(uint32_t id, const char16_t* name, uint32_t state) : m_id(id), m_state(state) {
        m_name = StrDup(name ? name : u"");
    }

    // ---- Batch ----
    void Release() override {
        if (m_refCount.Release())
            MemDelete(this);
    }
    void AddRef() override { m_refCount.AddRef(); }
    unsigned GetRefCount() override { return m_refCount.Count(); }
    void OnProgress(const void*, uint32_t bytes) override { m_bytes.fetch_add(bytes, std::memory_order_relaxed); }
    // Goes to the whole table rather than straight to OnFileResult, since other preparers may be
    // waiting for the same base id. This preparer gets its own result by the same way.
    void OnFileDone(const DownloadInfo& info) override { ManifestNotifyFileResult(info, 0); }
    void OnFileFailed(const DownloadInfo& info, uint32_t error) override { ManifestNotifyFileResult(info, error); }
    // Drops the requests only, after which IsIdle is true even with files left to patch.
    void Cancel() override {
        CCriticalSectionScope scope(m_lock);
        m_requested.Free();
    }
    bool IsComplete() override {
        CCriticalSectionScope scope(m_lock);
        // Counts successes, not processed files: with 10 files and one failure m_done stops at 9
        // and this stays false, so a caller must ask IsFailed as well.
        return m_done == m_total;
    }
    bool IsFailed() override { return m_state.load(std::memory_order_acquire) == MOUNT_STATE_FAILED; }
    uint32_t GetError() override { return m_lastError.load(std::memory_order_relaxed); }
    void GetProgress(DownloadProgress* progress) override {
        CCriticalSectionScope scope(m_lock);
        progress->bytesReceived = m_bytes.load(std::memory_order_relaxed);
        progress->filesDone = m_done;
        progress->filesTotal = m_total;
    }
    // Hands out each pending file once, in list order. The archive comes with a reference that the
    // caller has to release.
    bool GetNext(DownloadInfo* info, CArchiveAsync** archive) override {
        CCriticalSectionScope scope(m_lock);
        if (m_state.load(std::memory_order_acquire) != MOUNT_STATE_INITIALIZED_NEEDS_PATCHING || !m_archive)
            return false;
        // Files another batch stored meanwhile are skipped.
        while (m_cursor < m_pending.Count() && !IsOutstanding(m_pending[m_cursor].baseId))
            ++m_cursor;
        if (m_cursor >= m_pending.Count())
            return false;
        *info = m_pending[m_cursor++];
        m_archive->AddRef();
        *archive = m_archive;
        return true;
    }
    uint32_t Remaining() override {
        // An upper bound: files that another batch has stored but GetNext has not yet skipped are
        // still counted.
        CCriticalSectionScope scope(m_lock);
        return m_pending.Count() > m_cursor ? m_pending.Count() - m_cursor : 0;
    }

    // ---- Preparer ----
    void RequestPatching(unsigned priority) override;
    void StopPatching(unsigned priority) override;
    const char16_t* GetName() override { return m_name; }
    void Update() override;
    // Adding a listener twice has no further effect, so one RemoveListener is enough. Only the raw
    // pointer is kept: a listener must remove itself before it is destroyed.
    void AddListener(IManifestPreparerNotify* listener) override {
        CCriticalSectionScope scope(m_lock);
        for (IManifestPreparerNotify* existing : m_listeners) {
            if (existing == listener)
                return;
        }
        m_listeners.Add(listener);
    }
    void RemoveListener(IManifestPreparerNotify* listener) override {
        CCriticalSectionScope scope(m_lock);
        for (unsigned i = 0; i < m_listeners.Count(); ++i) {
            if (m_listeners[i] == listener) {
                m_listeners.RemoveAt(i);
                return;
            }
        }
    }
    // Idle means no download is wanted or possible now: either the state is past patching, or
    // files are missing but nobody has requested them. This and IsInitialized rely on the numeric
    // order of the MOUNT_STATE values, so a new state must be placed with care.
    bool IsIdle() override {
        CCriticalSectionScope scope(m_lock);
        const uint32_t state = m_state.load(std::memory_order_acquire);
        return state > MOUNT_STATE_INITIALIZED_NEEDS_PATCHING ||
               (state == MOUNT_STATE_INITIALIZED_NEEDS_PATCHING && !m_requested.Count());
    }
    bool IsInitialized() override { return m_state.load(std::memory_order_acquire) > MOUNT_STATE_INITIALIZING; }
    uint32_t GetState() override { return m_state.load(std::memory_order_acquire); }
    uint32_t GetId() override { return m_id; }

    // A file's outcome.
    void OnFileResult(const DownloadInfo& info, uint32_t error);
    // Dynamic preparers: the base ids other batches store.
    void SetOutstanding(const TArray<uint32_t>& baseIds) {
        m_outstanding.Assign(baseIds.Data(), baseIds.Count());
        std::sort(m_outstanding.begin(), m_outstanding.end());
        m_finished.SetCount(m_outstanding.Count());
        std::fill(m_finished.begin(), m_finished.end(), uint8_t{0});
        m_total = m_outstanding.Count();
        m_state.store(m_total ? MOUNT_STATE_INITIALIZED_NEEDS_PATCHING : MOUNT_STATE_PATCHED, std::memory_order_release);
    }
    // Appends the whole pending list, including files already handed out or stored; the list is
    // empty once all results are in.
    void PendingBaseIds(TArray<uint32_t>* ids) {
        CCriticalSectionScope scope(m_lock);
        for (const DownloadInfo& info : m_pending)
            ids->Add(info.baseId);
    }

private:
    friend struct ::MemAccess;
    // Private, so a preparer ends through Release and not by a direct delete. Everything that may
    // still write into its memory is stopped before that memory is freed.
    ~CPreparer() override {
        // The load fills m_buffer, so it has to be over before the buffer is freed below.
        if (m_handle) {
            m_handle->CancelOrWait(false);
            m_handle->Release();
        }
        if (m_highIds) {
            // The query writes to m_answers and reads m_baseIds. Asking it to cancel is not
            // enough; the arrays must stay until it reports that it is done.
            m_highIds->Cancel();
            while (!m_highIds->IsDone())
                ThreadSleep(1);
            m_highIds->Release();
        }
        // If the job can no longer be taken off the queue it may be running on this object.
        // RunCompare's last access is the change away from COMPARING, so waiting for that is
        // enough.
        if (m_jobQueued && !AssetWorkRemove(&m_job)) {
            while (m_initState.load(std::memory_order_acquire) == INITIALIZER_STATE_COMPARING)
                ThreadSleep(1);
        }
        if (m_buffer)
            MEM_FREE(m_buffer);
        if (m_archive)
            m_archive->Release();
        MEM_FREE(m_name);
    }

    // Needs m_lock held. The position found in the sorted ids is also the index into m_finished:
    // with ids 10, 20, 30 and flags 0, 1, 0, id 10 is outstanding, 20 is finished, and 25 lands on
    // 30 and is rejected by the equality test.
    bool IsOutstanding(uint32_t baseId) {
        const uint32_t* at = std::lower_bound(m_outstanding.begin(), m_outstanding.end(), baseId);
        return at != m_outstanding.end() && *at == baseId && !m_finished[static_cast<unsigned>(at - m_outstanding.begin())];
    }
    void Fail(const char* reason) {
        LogPrintfA(LOG_ERROR, "Manifest 0x%08x: %s", m_id, reason);
        // Stored before the state: a thread that sees MOUNT_STATE_FAILED through the release and
        // acquire pair then sees this error too.
        m_lastError.store(DOWNLOAD_ERROR_BAD_DATA, std::memory_order_relaxed);
        m_state.store(MOUNT_STATE_FAILED, std::memory_order_release);
        Notify(2);
    }
    // The code is 0 for initialized, 1 for progress and anything else for finished. Takes m_lock
    // itself, so callers leave their own scope first.
    void Notify(int what) {
        TArray<IManifestPreparerNotify*> listeners;
        uint32_t processed, total;
        {
            CCriticalSectionScope scope(m_lock);
            // Listeners are called from a copy and without the lock, so one may add or remove
            // itself, or query this preparer, from inside its callback.
            listeners = m_listeners;
            processed = m_processed;
            total = m_total;
        }
        for (IManifestPreparerNotify* listener : listeners) {
            if (what == 0)
                listener->OnInitialized(this);
            else if (what == 1)
                listener->OnProgress(this, processed, total);
            else
                listener->OnFinished(this);
        }
    }
    bool ReadManifest();
    static void Compare(void* param) { static_cast<CPreparer*>(param)->RunCompare(); }
    void RunCompare();

    CRefCount m_refCount{1};
    uint32_t m_id;
    char16_t* m_name;
    CArchiveAsync* m_archive = nullptr;
    uint32_t m_size = 0;
    // Owned here until ReadManifest passes it to the pack file; null afterwards, which keeps the
    // destructor from freeing it again.
    uint8_t* m_buffer = nullptr;
    CLoadHandleFailable* m_handle = nullptr;
    // Number of outstanding base ids; it stays as it is when the lists are freed at the end, so
    // progress can still be reported.
    uint32_t m_total = 0;
    // The initializer.
    TArray<uint32_t> m_baseIds;
    // m_answers[i] is the file id the archive holds for m_baseIds[i].
    TArray<uint32_t> m_answers;
    CArchiveOp* m_highIds = nullptr;
    std::atomic<uint32_t> m_initState{INITIALIZER_STATE_IDLE};
    std::atomic<bool> m_initCancel{false};
    AssetWorkItem m_job = {};
    // True from queueing the job until Update has seen its end; tells StopPatching and the
    // destructor whether m_job may be on the worker's queue.
    bool m_jobQueued = false;
    TArray<DownloadInfo> m_pending;
    // Index of the next m_pending entry to hand out; it only moves forward.
    uint32_t m_cursor = 0;
    TArray<uint32_t> m_outstanding;  // sorted base ids
    TArray<uint8_t> m_finished;      // one per outstanding base id
    TArray<IManifestPreparerNotify*> m_listeners;
    // One entry per request, so the same priority can be in it twice and needs two StopPatching
    // calls.
    TArray<unsigned> m_requested;
    std::atomic<uint32_t> m_state;
    std::atomic<uint64_t> m_bytes{0};
    // Successes only. m_processed also counts failures and cancelled files, so m_done <=
    // m_processed <= m_total.
    uint32_t m_done = 0;
    uint32_t m_processed = 0;
    // Remembered until Update reaches a step where it can stop.
    bool m_cancelRequested = false;
    std::atomic<uint32_t> m_lastError{DOWNLOAD_ERROR_NONE};
    CCriticalSection m_lock;
};

struct ManifestEntry {
    uint32_t id;
    CPreparer* preparer;  // referenced
};

// Guards the root and the preparer table. Nothing here takes it while holding a preparer's m_lock;
// keep it so, or the two could deadlock.
CCriticalSection s_manifestLock;
IPackFile* s_rootPack;
// Points into the chunk locked in s_rootPack, so it is valid only as long as that lock is held.
const PackAssetRootManifest* s_root;
TArray<ManifestEntry>* s_manifestPreparers;
// Counts up with each dynamic preparer. An id already in the table would make ManifestStore
// replace that entry.
uint32_t s_dynamicManifestId = 0x7f000000;

// Created on first use; callers hold s_manifestLock.
TArray<ManifestEntry>& ManifestTable() {
    if (!s_manifestPreparers)
        s_manifestPreparers = MemNew<TArray<ManifestEntry>>(MemCategoryGetDownload());
    return *s_manifestPreparers;
}

// Takes over the caller's reference. An entry with the same id is replaced and its reference
// dropped, though the old preparer lives on while others hold it. Needs s_manifestLock.
void ManifestStore(uint32_t id, CPreparer* preparer) {
    TArray<ManifestEntry>& table = ManifestTable();
    for (ManifestEntry& entry : table) {
        if (entry.id == id) {
            entry.preparer->Release();
            entry.preparer = preparer;
            return;
        }
    }
    table.Add(ManifestEntry{id, preparer});
}

// The manifest's records go to the asset data table and the initializer
// starts; false when the stored manifest cannot be read.
bool CPreparer::ReadManifest() {
    // The type is looked at only after the load is known to have succeeded; before that the
    // buffer's content means nothing.
    if (m_handle->IsFailed() || !m_handle->IsReady() || PackFileGetType(m_size, m_buffer) != ASSET_MANIFEST_FILE_TYPE)
        return false;
    uint8_t* bytes = m_buffer;
    // Cleared before the pack is made, because the transfer flag gives the bytes to the pack and
    // the destructor must not free them as well.
    m_buffer = nullptr;
    IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY | PACKFILE_CREATE_TRANSFER_OWNERSHIP, m_size, bytes);
    if (!pack)
        return false;
    // The version is compared before the chunk is locked, so records of another layout are never
    // read through these structs.
    bool good = AssetManifestRegisterChunk(pack) &&
                pack->GetChunkVersion(ASSET_MANIFEST_CHUNK) == static_cast<int>(ASSET_MANIFEST_VERSION);
    uint32_t chunkBytes = 0;
    const PackAssetManifest* manifest =
        good ? static_cast<const PackAssetManifest*>(pack->LockChunk(ASSET_MANIFEST_CHUNK, ASSET_MANIFEST_VERSION, &chunkBytes))
             : nullptr;
    if (manifest) {
        for (uint32_t i = 0; i < manifest->recordCount; ++i) {
            const PackAssetManifestRecord& record = manifest->records[i];
            AssetDataAdd(record.baseId, record.fileId, record.flags, record.size);
            // Keeps the record order, which later ties each answer of the archive to its base id.
            m_baseIds.Add(record.baseId);
        }
        for (uint32_t i = 0; i < manifest->propertyTableCount; ++i) {
            const PackAssetManifestPropertyIndex& index = manifest->propertyTable[i];
            if (index.properyIndex >= manifest->propertyCount)
                continue;  // an index past the properties names nothing
            const PackAssetManifestProperty& property = manifest->properties[index.properyIndex];
            AssetDataAddRecord(index.baseId, property.type, property.dataCount, property.data);
        }
        pack->UnlockChunk(ASSET_MANIFEST_CHUNK);
    }
    pack->Release();
    // The chunk is gone by now; the pointer only tells whether it could be locked.
    return manifest != nullptr;
}

// Runs on the asset worker without m_lock. That works because other threads leave m_pending alone
// until the final exchange, whose release makes the finished list visible to the Update that reads
// COMPLETE.
void CPreparer::RunCompare() {
    const bool noDelta = AssetDownloaderIsDeltaDisabled();
    for (unsigned i = 0; i < m_baseIds.Count(); ++i) {
        // Looks at the flag at i = 512, 1024 and so on. A manifest of 512 records or fewer
        // therefore runs to its end, and Update honours the cancel through m_cancelRequested
        // instead.
        if (i && i % MANIFEST_COMPARE_BLOCK == 0 && m_initCancel.load(std::memory_order_acquire)) {
            m_initState.exchange(INITIALIZER_STATE_CANCELLED, std::memory_order_acq_rel);
            return;
        }
        const uint32_t baseId = m_baseIds[i];
        uint32_t fileId = 0, flags = 0, size = 0;
        bool cached = false;
        if (!AssetDataFind(baseId, &fileId, &flags, &size, &cached))
            continue;
        const uint32_t held = m_answers[i];
        // The archive already has exactly this file, so it is marked cached and needs no download.
        if (held == fileId) {
            AssetDataSetCached(baseId, true);
            continue;
        }
        // A delta only goes up from a lower id. Held 120 and wanted 150 gives source 120; held 200
        // and wanted 150 gives 0, which fetches the file whole, as does a held id of 0 or disabled
        // deltas.
        const uint32_t source = fileId < held || noDelta ? 0 : held;
        m_pending.Add(DownloadInfo{baseId, source, fileId, size, flags});
    }
    m_initState.exchange(INITIALIZER_STATE_COMPLETE, std::memory_order_acq_rel);
}

// Does at most one step per call and does not wait for the archive or the worker, so it has to be
// called again until the state settles. The switch itself takes no lock: calls for one preparer
// must not overlap.
void CPreparer::Update() {
    switch (m_state.load(std::memory_order_acquire)) {
    case MOUNT_STATE_NEEDS_LOADING: {
        m_archive = MultiArchiveRefMainArchive();
        ASSERTMSG(m_archive, "m_archive");
        m_state.store(MOUNT_STATE_LOADING, std::memory_order_release);
        uint32_t currentId = 0;
        bool present = false;
        // The table's size decides the buffer below, so a missing entry and a size of 0 both end
        // here.
        if (!MultiArchiveLocalFind(m_id, 0, &currentId, &m_size, &present) || !present || !m_size) {
            LogPrintfA(LOG_ERROR, "Manifest 0x%08x is missing.", m_id);
            Fail("the manifest is not stored");
            return;
        }
        m_buffer = static_cast<uint8_t*>(MEM_ALLOC(m_size, MemCategoryGetDownload()));
        m_handle = MemNew<CLoadHandleFailable>(MemCategoryGetDownload(), m_buffer, 0u, m_size, nullptr);
        m_handle->AddRef();
        MultiArchiveLocalLoad(m_id, 0, m_handle, MANIFEST_READ_PRIORITY);
        break;
    }
    case MOUNT_STATE_LOADING:
        // Neither finished nor failed: look again at the next call.
        if (!m_handle->IsIdle() && !m_handle->IsFailed())
            return;
        if (m_cancelRequested) {
            m_state.store(MOUNT_STATE_CANCELLED, std::memory_order_release);
            return;
        }
        if (!ReadManifest()) {
            Fail("the stored manifest cannot be read");
            return;
        }
        // Sized before the query starts, since the archive writes the answers here later. Neither
        // array may be resized or freed until the query is done.
        m_answers.SetCount(m_baseIds.Count());
        m_initState.store(INITIALIZER_STATE_WAITING, std::memory_order_release);
        m_archive->GetHighestIds(m_baseIds.Data(), m_answers.Data(), m_baseIds.Count(), &m_highIds, nullptr,
                                 MANIFEST_READ_PRIORITY);
        m_state.store(MOUNT_STATE_INITIALIZING, std::memory_order_release);
        break;
    case MOUNT_STATE_INITIALIZING: {
        const uint32_t init = m_initState.load(std::memory_order_acquire);
        // The query has ended. Its answers are used only if it succeeded; comparing after a
        // failure would take unfilled entries for held files.
        if (init == INITIALIZER_STATE_WAITING && m_highIds->IsDone()) {
            if (m_initCancel.load(std::memory_order_acquire) || !m_highIds->Success()) {
                m_initState.store(INITIALIZER_STATE_CANCELLED, std::memory_order_release);
            } else {
                // Set before the job is queued: the worker could finish at once, and a later store
                // would overwrite its COMPLETE.
                m_initState.store(INITIALIZER_STATE_COMPARING, std::memory_order_release);
                m_job.func = &CPreparer::Compare;
                m_job.param = this;
                m_jobQueued = true;
                AssetWorkQueue(&m_job);
            }
            return;
        }
        if (init != INITIALIZER_STATE_COMPLETE && init != INITIALIZER_STATE_CANCELLED)
            return;
        // The job has ended or was removed, so the destructor has nothing left to take off the
        // queue.
        m_jobQueued = false;
        if (m_cancelRequested || init == INITIALIZER_STATE_CANCELLED) {
            if (!m_cancelRequested)
                LogPrintfA(LOG_ERROR, "Manifest 0x%08x: the archive could not say which files it holds.", m_id);
            m_state.store(m_cancelRequested ? MOUNT_STATE_CANCELLED : MOUNT_STATE_FAILED, std::memory_order_release);
            return;
        }
        {
            // Lists, counters and state change together under the lock, so GetNext and
            // OnFileResult never meet a half-filled preparer.
            CCriticalSectionScope scope(m_lock);
            m_total = m_pending.Count();
            for (const DownloadInfo& info : m_pending)
                m_outstanding.Add(info.baseId);
            std::sort(m_outstanding.begin(), m_outstanding.end());
            m_finished.SetCount(m_outstanding.Count());
            std::fill(m_finished.begin(), m_finished.end(), uint8_t{0});
            m_baseIds.Free();
            m_answers.Free();
            // With nothing pending the preparer is patched straight away. Listeners then get only
            // OnInitialized, with no OnFinished after it, and should check the state there.
            m_state.store(m_total ? MOUNT_STATE_INITIALIZED_NEEDS_PATCHING : MOUNT_STATE_PATCHED,
                          std::memory_order_release);
        }
        Notify(0);
        break;
    }
    default:
        break;
    }
}

// May be called only after initialization. On a patched preparer it does nothing.
void CPreparer::RequestPatching(unsigned priority) {
    const uint32_t state = m_state.load(std::memory_order_acquire);
    ASSERTMSG(state == MOUNT_STATE_INITIALIZED_NEEDS_PATCHING || state == MOUNT_STATE_PATCHED,
              "m_state == MOUNT_STATE_INITIALIZED_NEEDS_PATCHING || m_state == MOUNT_STATE_PATCHED");
    if (state != MOUNT_STATE_INITIALIZED_NEEDS_PATCHING)
        return;
    {
        // The scope ends before the downloader is called, so that its calls back into this batch
        // do not run under m_lock.
        CCriticalSectionScope scope(m_lock);
        m_requested.Add(priority);
    }
    AssetDownloaderAddBatch(this, priority, true);
}

// Cancels the preparation if it is still under way; afterwards it withdraws one request and leaves
// the batch queued as long as others remain.
void CPreparer::StopPatching(unsigned priority) {
    switch (m_state.load(std::memory_order_acquire)) {
    case MOUNT_STATE_UNINITIALIZED:
        m_state.store(MOUNT_STATE_CANCELLED, std::memory_order_release);
        break;
    case MOUNT_STATE_NEEDS_LOADING:
        // Only noted: the next Update still starts the load, and the loading step then ends as
        // cancelled.
        m_cancelRequested = true;
        break;
    case MOUNT_STATE_LOADING:
        m_cancelRequested = true;
        // A load that can be cancelled ends the preparer here. Otherwise Update sees the request
        // once the load is over.
        if (m_handle && m_handle->Cancel())
            m_state.store(MOUNT_STATE_CANCELLED, std::memory_order_release);
        break;
    case MOUNT_STATE_INITIALIZING:
        m_cancelRequested = true;
        // Three ways to stop: take the waiting job off the queue, cancel the archive query, or let
        // a running compare find the flag. Update then sets the final mount state.
        m_initCancel.store(true, std::memory_order_release);
        if ((m_jobQueued && AssetWorkRemove(&m_job)) || (m_highIds && m_highIds->Cancel()))
            m_initState.store(INITIALIZER_STATE_CANCELLED, std::memory_order_release);
        break;
    case MOUNT_STATE_INITIALIZED_NEEDS_PATCHING: {
        unsigned smallest = DOWNLOAD_QUEUES;
        bool remain;
        {
            CCriticalSectionScope scope(m_lock);
            for (unsigned i = 0; i < m_requested.Count(); ++i) {
                // Removes a single request even for MANIFEST_ANY_PRIORITY, which matches the first
                // one in the list.
                if (priority == MANIFEST_ANY_PRIORITY || m_requested[i] == priority) {
                    m_requested.RemoveAt(i);
                    break;
                }
            }
            // The batch moves to the lowest priority number still requested: with 2, 0 and 1
            // requested, stopping 0 leaves 2 and 1, and the batch is added again under 1.
            for (const unsigned requested : m_requested)
                smallest = requested < smallest ? requested : smallest;
            remain = m_requested.Count() != 0;
        }
        if (remain)
            AssetDownloaderAddBatch(this, smallest, false);
        else
            AssetDownloaderRemoveBatch(this);
        break;
    }
    default:
        break;
    }
}

// Called for results of any batch. Base ids this preparer does not wait for are ignored, as are
// all results before initialization and after the end, when m_outstanding is empty.
void CPreparer::OnFileResult(const DownloadInfo& info, uint32_t error) {
    bool finished = false;
    {
        CCriticalSectionScope scope(m_lock);
        const uint32_t* at = std::lower_bound(m_outstanding.begin(), m_outstanding.end(), info.baseId);
        if (at == m_outstanding.end() || *at != info.baseId)
            return;
        uint8_t& done = m_finished[static_cast<unsigned>(at - m_outstanding.begin())];
        // A file reported twice, say by two batches, counts once.
        if (done)
            return;
        done = 1;
        ++m_processed;
        // A cancelled file is processed but not done: it is neither logged nor kept as the last
        // error, yet it keeps the preparer from ending as patched.
        if (error == 0) {
            ++m_done;
        } else if (error != DOWNLOAD_ERROR_CANCELLED) {
            LogPrintfA(LOG_ERROR, "Download failed %s [0x%08x:0x%08x->0x%08x; size: %u]", "", info.baseId,
                       info.srcFileId, info.dstFileId, info.size);
            LogPrintfA(LOG_ERROR, "Download failed for manifest 0x%08x, fileId 0x%08x with error %u", m_id,
                       info.baseId, error);
            m_lastError.store(error, std::memory_order_relaxed);
        }
        // The last result decides. With three files, two successes and one failure give
        // m_processed 3 and m_done 2, so the state becomes failed.
        if (m_processed >= m_total) {
            m_state.store(m_done == m_total ? MOUNT_STATE_PATCHED : MOUNT_STATE_FAILED, std::memory_order_release);
            m_pending.Free();
            m_requested.Free();
            m_cursor = m_total;
            m_outstanding.Free();
            m_finished.Free();
            // Set under the lock by the one call that brings the last result, so OnFinished is
            // sent once, after that file's OnProgress.
            finished = true;
        }
    }
    Notify(1);
    if (finished)
        Notify(2);
}


// Appends to the list without clearing it. The filter is a plain function pointer, so a lambda
// cannot capture the language and gets it as an argument. A root must be set.
void ManifestSelectInto(TArray<uint32_t>* ids, bool (*accept)(const PackAssetManifestFile&, unsigned), unsigned language) {
    CCriticalSectionScope scope(s_manifestLock);
    ASSERTMSG(s_root, "m_root");
    for (uint32_t i = 0; i < s_root->manifestCount; ++i) {
        if (accept(s_root->manifests[i], language))
            ids->Add(s_root->manifests[i].baseId);
    }
}

const char16_t* ManifestLanguageName(unsigned language) {
    return language < sizeof MANIFEST_LANGUAGES / sizeof MANIFEST_LANGUAGES[0] ? MANIFEST_LANGUAGES[language] : u"";
}

bool ManifestNameIs(const PackAssetManifestFile& file, const char16_t* name) {
    return file.name && StrCmpI(file.name, name) == 0;
}

}  // namespace

// The pack is referenced and its chunk stays locked until the next root or ManifestShutdown. If
// the chunk cannot be used, the former root stays in place.
bool ManifestSetRoot(IPackFile* root) {
    CCriticalSectionScope scope(s_manifestLock);
    if (!AssetRootManifestRegisterChunk(root) ||
        root->GetChunkVersion(ASSET_ROOT_MANIFEST_CHUNK) != static_cast<int>(ASSET_ROOT_MANIFEST_VERSION)) {
        LogPrintfA(LOG_ERROR, "The root manifest has no manifest list.");
        return false;
    }
    uint32_t bytes = 0;
    const auto* chunk = static_cast<const PackAssetRootManifest*>(
        root->LockChunk(ASSET_ROOT_MANIFEST_CHUNK, ASSET_ROOT_MANIFEST_VERSION, &bytes));
    if (!chunk) {
        LogPrintfA(LOG_ERROR, "The root manifest has no manifest list.");
        return false;
    }
    // Taken before the old reference is dropped, so the pack survives when the same one is set
    // again.
    root->AddRef();
    if (s_rootPack) {
        s_rootPack->UnlockChunk(ASSET_ROOT_MANIFEST_CHUNK);
        s_rootPack->Release();
    }
    s_rootPack = root;
    s_root = chunk;
    for (uint32_t i = 0; i < s_root->manifestCount; ++i) {
        const PackAssetManifestFile& file = s_root->manifests[i];
        // Gives each listed manifest a fresh preparer. Entries whose ids the new root does not
        // list stay in the table.
        ManifestStore(file.baseId,
                      MemNew<CPreparer>(MemCategoryGetDownload(), file.baseId, file.name, uint32_t{MOUNT_STATE_NEEDS_LOADING}));
    }
    return true;
}

uint32_t ManifestGetBuildId() {
    CCriticalSectionScope scope(s_manifestLock);
    return s_root ? s_root->buildId : 0;
}

void ManifestGetAllBaseIds(TArray<uint32_t>* ids) {
    CCriticalSectionScope scope(s_manifestLock);
    ids->Clear();
    for (uint32_t i = 0; s_root && i < s_root->manifestCount; ++i)
        ids->Add(s_root->manifests[i].baseId);
}

// Returns the first match, or 0 when there is no root or no such name.
uint32_t ManifestFindByName(const char16_t* name) {
    CCriticalSectionScope scope(s_manifestLock);
    for (uint32_t i = 0; s_root && i < s_root->manifestCount; ++i) {
        if (ManifestNameIs(s_root->manifests[i], name))
            return s_root->manifests[i].baseId;
    }
    return 0;
}

// Gives the file id, not the base id, of the first extra file of this type; 0 with size 0 when
// there is none.
uint32_t ManifestFindExtraFile(uint32_t fileType, uint32_t* size) {
    CCriticalSectionScope scope(s_manifestLock);
    *size = 0;
    for (uint32_t i = 0; s_root && i < s_root->extraFileCount; ++i) {
        if (s_root->extraFiles[i].fileType == fileType) {
            *size = s_root->extraFiles[i].size;
            return s_root->extraFiles[i].fileId;
        }
    }
    return 0;
}

// Adds at most one id: the language's own manifest or, failing that, the English one. Asking for
// Korean when the root has only English and French adds English; with neither, nothing is added.
void ManifestSelectLanguage(unsigned language, TArray<uint32_t>* ids) {
    CCriticalSectionScope scope(s_manifestLock);
    ASSERTMSG(s_root, "m_root != NULL");
    uint32_t found = 0, english = 0;
    for (uint32_t i = 0; i < s_root->manifestCount; ++i) {
        const PackAssetManifestFile& file = s_root->manifests[i];
        if (!(file.flags & MANIFEST_FLAG_LANGUAGE))
            continue;
        if (ManifestNameIs(file, ManifestLanguageName(language)) && !found)
            found = file.baseId;
        if (ManifestNameIs(file, u"English") && !english)
            english = file.baseId;
    }
    if (found || english)
        ids->Add(found ? found : english);
}

void ManifestSelectTagged(unsigned language, TArray<uint32_t>* ids) {
    ManifestSelectInto(
        ids,
        [](const PackAssetManifestFile& file, unsigned lang) {
            // Tagged manifests without the language flag always match. Those with it need the
            // language name somewhere in theirs, a looser test than the full match in
            // ManifestSelectLanguage.
            return (file.flags & MANIFEST_FLAG_TAGGED) &&
                   (!(file.flags & MANIFEST_FLAG_LANGUAGE) ||
                    (file.name && StrStrI(file.name, ManifestLanguageName(lang)) != nullptr));
        },
        language);
}

void ManifestSelectFlagged(TArray<uint32_t>* ids) {
    ManifestSelectInto(
        ids,
        [](const PackAssetManifestFile& file, unsigned) {
            // The optional flag alone excludes a manifest; together with the required flag, or
            // with neither of them, it is taken.
            return (file.flags & MANIFEST_FLAG_GENERAL) && !(file.flags & MANIFEST_FLAG_LANGUAGE) &&
                   ((file.flags & MANIFEST_FLAG_REQUIRED) || !(file.flags & MANIFEST_FLAG_OPTIONAL));
        },
        0);
}

// The language's manifest comes first, then those without the language flag that are not merely
// optional. Unlike ManifestSelectFlagged, it does not ask for the general flag.
void ManifestSelectGeneral(unsigned language, TArray<uint32_t>* ids) {
    ManifestSelectLanguage(language, ids);
    ManifestSelectInto(
        ids,
        [](const PackAssetManifestFile& file, unsigned) {
            return !(file.flags & MANIFEST_FLAG_LANGUAGE) &&
                   ((file.flags & MANIFEST_FLAG_REQUIRED) || !(file.flags & MANIFEST_FLAG_OPTIONAL));
        },
        0);
}

// The caller gets its own reference and must release it; null when the id is unknown.
CManifestPreparer* ManifestGetPreparer(uint32_t manifestId) {
    CCriticalSectionScope scope(s_manifestLock);
    for (ManifestEntry& entry : ManifestTable()) {
        if (entry.id == manifestId) {
            entry.preparer->AddRef();
            return entry.preparer;
        }
    }
    return nullptr;
}

// Entry i belongs to ids[i]; unknown ids leave a null there, which ManifestWaitInitialized skips.
void ManifestGetPreparers(const TArray<uint32_t>& ids, TArray<CManifestPreparer*>* preparers) {
    preparers->SetCount(ids.Count());
    for (unsigned i = 0; i < ids.Count(); ++i)
        (*preparers)[i] = ManifestGetPreparer(ids[i]);
}

// Blocks the calling thread and drives the preparers itself, so no one else may be updating them
// meanwhile. Cancelled preparers count as settled, or the loop might never end.
void ManifestWaitInitialized(const TArray<CManifestPreparer*>& preparers) {
    for (;;) {
        bool all = true;
        for (CManifestPreparer* preparer : preparers) {
            if (!preparer)
                continue;
            preparer->Update();
            all = all && (preparer->IsInitialized() || preparer->GetState() == MOUNT_STATE_CANCELLED);
        }
        if (all)
            return;
        ThreadSleep(1);
    }
}

void ManifestCollectPendingBaseIds(const TArray<uint32_t>& manifestIds, TArray<uint32_t>* baseIds) {
    for (const uint32_t id : manifestIds) {
        CPreparer* preparer = nullptr;
        {
            CCriticalSectionScope scope(s_manifestLock);
            for (ManifestEntry& entry : ManifestTable()) {
                if (entry.id == id) {
                    preparer = entry.preparer;
                    // The reference keeps the preparer alive after the table lock is left.
                    preparer->AddRef();
                    break;
                }
            }
        }
        ASSERTMSG(preparer, "prep");
        // While a preparer is still initializing, the worker may be adding to the very list that
        // is read next.
        ASSERTMSG(preparer->IsIdle(), "IsIdle()");
        preparer->PendingBaseIds(baseIds);
        preparer->Release();
    }
}

// Makes a preparer that follows files which other batches download. The caller must release the
// returned reference; the table keeps its own until ManifestShutdown.
CManifestPreparer* ManifestCreateDynamic(const TArray<uint32_t>& baseIds) {
    CCriticalSectionScope scope(s_manifestLock);
    auto* preparer = MemNew<CPreparer>(MemCategoryGetDownload(), s_dynamicManifestId, u"", uint32_t{MOUNT_STATE_UNINITIALIZED});
    // Done before the preparer enters the table, so no file result can reach it with its lists
    // half set.
    preparer->SetOutstanding(baseIds);
    ManifestStore(s_dynamicManifestId++, preparer);
    preparer->AddRef();
    return preparer;
}

// References are collected under the lock and the preparers called without it: their listeners may
// call back into the manifest functions, and a shutdown meanwhile cannot delete a preparer in use.
void ManifestNotifyFileResult(const DownloadInfo& info, uint32_t error) {
    TArray<CPreparer*> preparers;
    {
        CCriticalSectionScope scope(s_manifestLock);
        for (ManifestEntry& entry : ManifestTable()) {
            entry.preparer->AddRef();
            preparers.Add(entry.preparer);
        }
    }
    for (CPreparer* preparer : preparers) {
        preparer->OnFileResult(info, error);
        preparer->Release();
    }
    if (!error)
        AssetDataSetCached(info.baseId, true);
}

// Returns false with a null batch when all extra files are already stored in their current
// version, or when there is no root.
bool ManifestQueueExtraFiles(IDownloadBatch** batch) {
    *batch = nullptr;
    TArray<DownloadInfo> records;
    {
        CCriticalSectionScope scope(s_manifestLock);
        for (uint32_t i = 0; s_root && i < s_root->extraFileCount; ++i) {
            const PackAssetExtraFile& extra = s_root->extraFiles[i];
            MultiArchiveLocalUpdate(extra.baseId, extra.fileId, extra.size, false);
            uint32_t currentId = 0, size = 0;
            bool present = false;
            MultiArchiveLocalFind(extra.baseId, 0, &currentId, &size, &present);
            if (currentId == extra.fileId && present)
                continue;
            const uint32_t source = AssetDownloaderIsDeltaDisabled() || currentId > extra.fileId ? 0 : currentId;
            records.Add(DownloadInfo{extra.baseId, source, extra.fileId, extra.size, 0});
        }
    }
    if (!records.Count())
        return false;
    // The batch needs the records after this function has returned, so they move from the local
    // array to a block of their own.
    auto* block = static_cast<DownloadInfo*>(MEM_ALLOC(sizeof(DownloadInfo) * records.Count(), MemCategoryGetDownload()));
    MemCopy(block, records.Data(), sizeof(DownloadInfo) * records.Count());
    auto* created =
        MemNew<CDownloadRecordBatch>(MemCategoryGetDownload(), block, records.Count(), MultiArchiveLocalGetArchive());
    AssetDownloaderAddBatch(created, MANIFEST_EXTRA_QUEUE, true);
    *batch = created;
    return true;
}

// Returns false only when the file is stored under the wanted id with the expected size; otherwise
// a batch of one file is queued.
bool ManifestQueueSingleFile(uint32_t baseId, uint32_t fileId, uint32_t expectedSize, IDownloadBatch** batch) {
    ASSERTMSG(batch, "outBatch");
    *batch = nullptr;
    uint32_t currentId = 0, size = 0;
    bool present = false;
    if (!MultiArchiveLocalFind(baseId, 0, &currentId, &size, &present)) {
        // Not in the local table yet: fetch it whole.
        currentId = 0;
    } else if (present && currentId == fileId) {
        if (size == expectedSize)
            return false;
        // Right id but wrong size: the stored copy cannot serve as a delta source either. With id
        // 900 stored at 100 bytes and 120 expected, it is deleted and, as the ids are equal, the
        // source below becomes 0.
        LogPrintfA(LOG_ERROR, "[0x%08x] Existing exe in archive has size %u (expected %u).", fileId, size, expectedSize);
        MultiArchiveLocalDelete(baseId);
    }
    // The table learns the size the download brings: the download's end
    // marks the entry current, and readers take its size from the table.
    MultiArchiveLocalUpdate(baseId, fileId, expectedSize, false);
    auto* block = static_cast<DownloadInfo*>(MEM_ALLOC(sizeof(DownloadInfo), MemCategoryGetDownload()));
    *block = DownloadInfo{baseId, currentId == fileId ? 0 : currentId, fileId, expectedSize, 0};
    auto* created = MemNew<CDownloadRecordBatch>(MemCategoryGetDownload(), block, 1u, MultiArchiveLocalGetArchive());
    AssetDownloaderAddBatch(created, MANIFEST_EXTRA_QUEUE, true);
    *batch = created;
    return true;
}

// Afterwards lookups find nothing, and the selecting functions assert until a new root is set.
// Preparers still referenced elsewhere live on.
void ManifestShutdown() {
    TArray<ManifestEntry> entries;
    {
        CCriticalSectionScope scope(s_manifestLock);
        if (s_rootPack) {
            s_rootPack->UnlockChunk(ASSET_ROOT_MANIFEST_CHUNK);
            s_rootPack->Release();
        }
        s_rootPack = nullptr;
        s_root = nullptr;
        if (s_manifestPreparers) {
            entries = *s_manifestPreparers;
            MemDelete(s_manifestPreparers);
            s_manifestPreparers = nullptr;
        }
    }
    // Released without the lock, since the last release runs the destructor, which may wait for
    // the archive or the worker.
    for (ManifestEntry& entry : entries)
        entry.preparer->Release();
}
