/*
 * Serves asset loads, writes, deletes and pre-caching from the archives, and fetches files that
 * are not at hand through the downloader. A load becomes a CPcLoadRequest that either reads from
 * its archive at once or joins the CPcDownloadWaiter of its base id, which later starts the read
 * or passes on the failure. A failed archive read can send the request down the download path
 * once. The waiter table and each waiter have their own locks, and reference counts keep the
 * objects alive across asynchronous calls. The back end must be installed before the first load.
 */
#include "Services/Asset/AssetPc.h"

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/FileStream.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Time.h"
#include "Services/ArchiveAsync/ArchiveAsync.h"
#include "Services/Asset/Asset.h"
#include "Services/Asset/Downloader/AssetDownloader.h"
#include "Services/Asset/MultiArchive/AssetData.h"
#include "Services/Asset/MultiArchive/MultiArchive.h"
#include "Services/Asset/MultiArchive/MultiManifest.h"
#include "Services/LoadHandle/LoadHandle.h"

namespace {

// OnFailed fetches a file again only from the READING state, so the state also tells a bad stored
// copy from a failed download.
enum : uint32_t { PC_REQUEST_READING = 1, PC_REQUEST_DOWNLOADING = 2, PC_REQUEST_NEW = 3 };
// Waiter states besides the downloader's error codes.
constexpr uint32_t PC_WAITER_STORED = 0;
// Must differ from the downloader's error codes, or a waiter that has ended would go on collecting
// requests.
constexpr uint32_t PC_WAITER_WAITING = 9;

class CPcLoadRequest final : public CLoadHandle, public IArchiveNotify {
public:
    CPcLoadRequest(void* destination, uint32_t offset, uint32_t length, ILoadNotify* notify)
        : CLoadHandle(destination, offset, length, notify) {}

    void OnFailed(const char16_t* name) override;
    // The bad copy's deletion has finished: fetch the file again.
    void OnSuccess() override { Redownload(); }
    // A failed deletion does not stop the new download.
    void OnFailure() override { Redownload(); }
    void Redownload();
    void LoadFromArchive() {
        // Set before the read is issued, so that a failure reported during the call finds the
        // request in the READING state.
        m_state = PC_REQUEST_READING;
        MultiArchiveLoad(m_info.baseId, m_stream, this, m_priority, m_decodeFunc, m_decodeParam);
    }

    DownloadInfo m_info = {};
    uint8_t m_stream = 0;
    CArchiveAsync* m_archive = nullptr;  // referenced
    FileDataCallback m_decodeFunc = nullptr;
    void* m_decodeParam = nullptr;
    uint32_t m_priority = LOAD_PRIORITY_NORMAL;
    uint32_t m_startTime = 0;
    std::atomic<uint32_t> m_state{PC_REQUEST_NEW};
    std::atomic<bool> m_redownloaded{false};

private:
    friend struct ::MemAccess;
    ~CPcLoadRequest() override {
        if (m_archive)
            m_archive->Release();
    }
};

void PcQueueDownload(const DownloadInfo& info, CArchiveAsync* archive, unsigned priority, CPcLoadRequest* request);

// One download of a base id, shared by every load that waits for it.
class CPcDownloadWaiter final : public IDownloadBatch {
public:
    CPcDownloadWaiter(const DownloadInfo& info, CArchiveAsync* archive) : m_info(info), m_archive(archive) {
        m_archive->AddRef();
    }

    void Release() override {
        if (m_refCount.Release())
            MemDelete(this);
    }
    void AddRef() override { m_refCount.AddRef(); }
    unsigned GetRefCount() override { return m_refCount.Count(); }
    void OnProgress(const void*, uint32_t) override {}
    void OnFileDone(const DownloadInfo& info) override;
    void OnFileFailed(const DownloadInfo& info, uint32_t error) override;
    void Cancel() override;
    // The outcome arrives through OnFileDone, OnFileFailed or Cancel, so this query and the three
    // after it only assert.
    bool IsComplete() override {
        ASSERTMSG(false, "don't call DownloadComplete");
        return false;
    }
    bool IsFailed() override {
        ASSERTMSG(false, "don't call DownloadFailed");
        return false;
    }
    uint32_t GetError() override {
        ASSERTMSG(false, "don't call DownloadGetError");
        return 0;
    }
    void GetProgress(DownloadProgress*) override { ASSERTMSG(false, "don't call GetProgress"); }
    // Hands out the one file a single time. The archive comes with a new reference that belongs to
    // the receiver.
    bool GetNext(DownloadInfo* info, CArchiveAsync** archive) override {
        if (m_handedOut)
            return false;
        m_handedOut = true;
        *info = m_info;
        m_archive->AddRef();
        *archive = m_archive;
        return true;
    }
    uint32_t Remaining() override { return m_handedOut ? 0 : 1; }

    // Serves the request now or when the download ends.
    void AddRequest(CPcLoadRequest* request);
    uint32_t BaseId() const { return m_info.baseId; }

private:
    friend struct ::MemAccess;
    ~CPcDownloadWaiter() override {
        // Requests still listed here are released without being served.
        for (CPcLoadRequest* request : m_requests)
            request->Release();
        m_archive->Release();
    }
    void Finish(uint32_t state);
    static void Serve(CPcLoadRequest* request, uint32_t state);

    CRefCount m_refCount{1};
    bool m_handedOut = false;
    DownloadInfo m_info;
    CArchiveAsync* m_archive;
    CCriticalSection m_lock;
    // The state and the request list are guarded by m_lock.
    uint32_t m_state = PC_WAITER_WAITING;
    TArray<CPcLoadRequest*> m_requests;
};

// Guards the waiter table.
CCriticalSection s_pcDownloadLock;
TArray<CPcDownloadWaiter*>* s_pcWaiters;  // each referenced by the table
std::atomic<bool> s_pcDownloadsEnabled{false};

// Drops only the table's reference; a caller that goes on using the waiter, as Finish does, must
// run under another one.
void PcRemoveWaiter(CPcDownloadWaiter* waiter) {
    CCriticalSectionScope scope(s_pcDownloadLock);
    if (!s_pcWaiters)
        return;
    for (unsigned i = 0; i < s_pcWaiters->Count(); ++i) {
        if ((*s_pcWaiters)[i] == waiter) {
            s_pcWaiters->RemoveAt(i);
            waiter->Release();
            return;
        }
    }
}

void CPcDownloadWaiter::Serve(CPcLoadRequest* request, uint32_t state) {
    if (state == PC_WAITER_STORED) {
        request->LoadFromArchive();
    } else if (state == DOWNLOAD_ERROR_CANCELLED) {
        request->Cancel();
    } else {
        char16_t path[FILE_ID_PATH_CHARS];
        // OnFailed takes a name, so one is made from the archive file id. The request is in the
        // DOWNLOADING state here, so the failure is final and starts no further download.
        FileConvertIdToPath(request->m_info.dstFileId, 0, path);
        request->OnFailed(path);
    }
}

// The state is tested and the request listed under the same lock that Finish holds while it
// serves. A request is therefore either listed in time or sees the final state and is served at
// once; none is lost in between.
void CPcDownloadWaiter::AddRequest(CPcLoadRequest* request) {
    CCriticalSectionScope scope(m_lock);
    if (m_state == PC_WAITER_WAITING) {
        request->AddRef();
        m_requests.Add(request);
        return;
    }
    Serve(request, m_state);
}

void CPcDownloadWaiter::Finish(uint32_t state) {
    // Leaves the table first, so that a later load of the same base id gets a new waiter. A thread
    // that has already picked this one up is served by AddRequest from the final state.
    PcRemoveWaiter(this);
    TArray<CPcLoadRequest*> requests;
    {
        CCriticalSectionScope scope(m_lock);
        m_state = state;
        for (CPcLoadRequest* request : m_requests)
            Serve(request, state);
        for (CPcLoadRequest* request : m_requests)
            request->Release();
        m_requests.Clear();
    }
}

void CPcDownloadWaiter::OnFileDone(const DownloadInfo& info) {
    // The manifests hear of it, and the base id is marked at hand.
    ManifestNotifyFileResult(info, 0);
    // Follows the notification, so that the file already counts as at hand when the waiting
    // requests start to read.
    Finish(PC_WAITER_STORED);
}

void CPcDownloadWaiter::OnFileFailed(const DownloadInfo& info, uint32_t error) {
    ManifestNotifyFileResult(info, error);
    Finish(error);
}

void CPcDownloadWaiter::Cancel() { Finish(DOWNLOAD_ERROR_CANCELLED); }

// Retries a bad stored copy or reports the failure. The exchange stands last in the condition, so
// that the single retry is used up only when the other tests have passed.
void CPcLoadRequest::OnFailed(const char16_t* name) {
    if (IsCancelled())
        return;
    // A stored copy that cannot be read is fetched again, once.
    if (!MultiArchiveLocalIsLocalId(m_info.baseId) && m_state == PC_REQUEST_READING && m_archive &&
        !m_redownloaded.exchange(true, std::memory_order_seq_cst)) {
        LogPrintfA(LOG_ERROR, "Failed to load file {0x%08x:0x%08x} from archive", m_info.baseId, m_info.dstFileId);
        Requeue();
        // Tested again because a cancel may have come in since the first test.
        if (IsCancelled())
            return;
        m_state = PC_REQUEST_DOWNLOADING;
        // The bad copy goes first, so that the downloader does not find it;
        // the download is queued once the deletion has run.
        AssetDataSetCached(m_info.baseId, false);
        // Keeps the request alive until the deletion reports back; Redownload gives this reference
        // up.
        AddRef();
        m_archive->DeleteFile(m_info.dstFileId, nullptr, this, 1);
        return;
    }
    CLoadHandle::OnFailed(name);
}

// Releases only after queueing, when the waiter holds its own reference or has already served the
// request.
void CPcLoadRequest::Redownload() {
    PcQueueDownload(m_info, m_archive, m_priority, this);
    Release();
}

// Finds or makes the waiter for the base id, so that several loads of one file share a download. A
// null request, as from AssetPcPreCache, downloads the file with nobody waiting for it.
void PcQueueDownload(const DownloadInfo& info, CArchiveAsync* archive, unsigned priority, CPcLoadRequest* request) {
    CPcDownloadWaiter* waiter = nullptr;
    {
        CCriticalSectionScope scope(s_pcDownloadLock);
        if (!s_pcWaiters)
            s_pcWaiters = MemNew<TArray<CPcDownloadWaiter*>>(MemCategoryGetDownload());
        for (CPcDownloadWaiter* existing : *s_pcWaiters) {
            if (existing->BaseId() == info.baseId) {
                waiter = existing;
                break;
            }
        }
        if (!waiter) {
            waiter = MemNew<CPcDownloadWaiter>(MemCategoryGetDownload(), info, archive);
            s_pcWaiters->Add(waiter);
        }
        // Taken under the table lock: the download may end on another thread and drop the table's
        // reference while this function still uses the waiter.
        waiter->AddRef();
    }
    if (request)
        waiter->AddRequest(request);
    // Background loads share the low queue: priority 4 becomes 3, while 0 to 3 stay as they are.
    const unsigned queue = priority < LOAD_PRIORITY_LOW ? priority : LOAD_PRIORITY_LOW;
    // Also called for a waiter found in the table; its GetNext does not hand the file out a second
    // time.
    AssetDownloaderAddBatch(waiter, AssetDownloaderQueueFromLoadPriority(queue), true);
    waiter->Release();
}

}  // namespace

void AssetPcInstallBackend() { AssetSetBackend(AssetPcGetInfo, AssetPcLoad, AssetPcWrite, AssetPcDelete, AssetPcPreCache); }

// AssetInitialize may be repeated, but installing the back end may not: AssetSetBackend asserts
// empty slots.
void AssetPcInitialize() {
    AssetInitialize();
    AssetPcInstallBackend();
}

// Relaxed order is enough, as the flag publishes no other data. Loads test it when they are
// issued, so downloads already queued go on.
void AssetPcSetDownloadsEnabled(bool enabled) { s_pcDownloadsEnabled.store(enabled, std::memory_order_relaxed); }

void AssetPcCloseLoadLog() {}

bool AssetPcGetInfo(const char16_t* path, uint64_t* size, bool* present) {
    *size = 0;
    *present = false;
    const uint32_t baseId = FileConvertPathToId(path, nullptr);
    if (!baseId)
        return false;
    uint32_t fileId, flags, bytes = 0;
    CArchiveAsync* archive = MultiArchiveGetInfo(baseId, &fileId, &flags, &bytes, present);
    *size = bytes;
    // A local id is known only when its content is at hand. Any other id is known as soon as an
    // archive is found for it, even if the content still has to be downloaded.
    if (MultiArchiveLocalIsLocalId(baseId))
        return *present;
    return archive != nullptr;
}

void AssetPcLoad(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
                 CLoadHandle** handle, unsigned priority, FileDataCallback decodeFunc, void* decodeParam) {
    CPcLoadRequest* request =
        MemNew<CPcLoadRequest>(MemCategoryGetAssetService(), destination, offset, length, notify);
    // Held until the end of this function, because the load may finish, and drop its other
    // references, before the calls below return.
    request->AddRef();
    if (handle) {
        // The caller's own reference, which the caller releases.
        request->AddRef();
        *handle = request;
    }
    unsigned stream = 0;
    const uint32_t baseId = FileConvertPathToId(path, &stream);
    request->m_decodeFunc = decodeFunc;
    request->m_decodeParam = decodeParam;
    request->m_priority = priority;
    request->m_startTime = TimeGetMs();
    request->m_stream = 0;
    ASSERTMSG(baseId, "File-load issue failed.");
    bool present = false;
    DownloadInfo& info = request->m_info;
    info.baseId = baseId;
    request->m_archive = MultiArchiveGetInfo(baseId, &info.dstFileId, &info.flags, &info.size, &present);
    // Given back in the request's destructor.
    if (request->m_archive)
        request->m_archive->AddRef();
    if (present) {
        request->LoadFromArchive();
    } else if (s_pcDownloadsEnabled.load(std::memory_order_relaxed) && request->m_archive &&
               !MultiArchiveLocalIsLocalId(info.dstFileId)) {
        info.srcFileId = 0;
        // Set before queueing, since a waiter that has already ended serves the request inside the
        // call.
        request->m_state = PC_REQUEST_DOWNLOADING;
        PcQueueDownload(info, request->m_archive, priority, request);
    } else {
        LogPrintfA(LOG_ERROR, "File {0x%08x:0x%08x} wasn't found.", baseId, info.dstFileId);
        ErrorAssertFailed("Missing file.", __FILE__, __LINE__);
    }
    request->Release();
}

bool AssetPcWrite(const char16_t* path, uint32_t size, const void* data) {
    if (FileWritesDisallowed())
        return false;
    const uint32_t baseId = FileConvertPathToId(path, nullptr);
    if (!baseId)
        return AssetLocalWriteFile(path, size, data);
    // True tells the caller only that the write was passed on. A plain path, above, reports the
    // actual result.
    MultiArchiveWrite(baseId, baseId, size, data);
    return true;
}

bool AssetPcDelete(const char16_t* path) {
    if (FileWritesDisallowed())
        return false;
    const uint32_t baseId = FileConvertPathToId(path, nullptr);
    if (baseId) {
        MultiArchiveDelete(baseId);
        return true;
    }
    FileDelete(path);
    return true;
}

void AssetPcPreCache(const char16_t* path) {
    const uint32_t baseId = FileConvertPathToId(path, nullptr);
    if (!baseId)
        return;
    uint32_t fileId = 0, flags = 0, size = 0;
    bool present = false;
    CArchiveAsync* archive = MultiArchiveGetInfo(baseId, &fileId, &flags, &size, &present);
    // Queues a download only for a file that an archive knows, that is not at hand and that has no
    // local id.
    if (archive && !present && !MultiArchiveLocalIsLocalId(fileId))
        PcQueueDownload(DownloadInfo{baseId, 0, fileId, size, flags}, archive, LOAD_PRIORITY_LOW, nullptr);
}

bool AssetLocalWriteFile(const char16_t* path, uint32_t size, const void* data) {
    ASSERTMSG(!FileConvertPathToId(path, nullptr), "!FileConvertPathToId(path)");
    CFileStream* stream = FileStreamCreate(path);
    if (!stream) {
        LogPrintf(LOG_ERROR, u"Failed to open '%s' for write.", path);
        return false;
    }
    // The flush is tried only after a successful write, and both must succeed. The stream is
    // closed either way.
    const bool written = FileStreamWrite(stream, data, size) && FileStreamFlush(stream);
    FileStreamClose(stream);
    if (!written)
        LogPrintf(LOG_ERROR, u"Failed to write '%s'.", path);
    return written;
}
