// The patcher tasks that talk to the content servers: each runs on a thread
// of its own; the launch polls its state, result and progress from the
// client thread. Progress is a 16-byte block copied under the task's lock;
// state, result and the cancel flag are atomic words.

#include <algorithm>
#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/FileStream.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Services/ArchiveAsync/ArchiveAsync.h"
#include "Services/Asset/Downloader/AssetDownloadExe.h"
#include "Services/Asset/Downloader/AssetDownloader.h"
#include "Services/Asset/Http/AssetHttpRequest.h"
#include "Services/Asset/Manifest/AssetManifest.h"
#include "Services/Asset/MultiArchive/MultiArchive.h"
#include "Services/Asset/MultiArchive/MultiArchiveTrim.h"
#include "Services/Asset/MultiArchive/MultiManifest.h"
#include "Services/Crc/Crc.h"
#include "Services/File3/File.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Main/Launch/LaunchContent.h"
#include "Vara/Main/Launch/LaunchContentTask.h"
#include "Vara/Main/Launch/LaunchPatcher.h"
#include "Vara/Main/Launch/LaunchTask.h"
#include "Vara/Main/MainLayers.h"
#include "Vara/Main/MainProduct.h"

namespace {

constexpr uint32_t TASK_RESULT_NO_TABLE = 4;
constexpr uint32_t TASK_RESULT_READ_FAILED = 8;
// While patching, the main archive commits every 256 files, 32 MiB or 2 s,
// and at the end: a commit rewrites the whole file table, and committing
// every file would cost the square of the archive's size.
constexpr ArchiveCommitLimits TASK_COMMIT_LIMITS = {256, 32u << 20, 2000};
// How often the patch looks whether held-back files are due for their commit.
constexpr uint32_t TASK_COMMIT_CHECK_MS = 500;
constexpr uint32_t TASK_ROOT_MANIFEST_TYPE = PackFourCC("TRMF");
// Download priorities of the archive task: files needed before play, then
// the rest.
constexpr unsigned TASK_PRIORITY_REQUIRED = 1;
constexpr unsigned TASK_PRIORITY_OPTIONAL = 5;

// ---- The executable task ----

// The latest build of this program: when it is this build, the record names
// the root manifest. A native build never fetches another platform's
// program; with no native program published the running one is current and
// the manifest of its own build names the root manifest.
class CExeTask final : public TContentTask<ApExePatcher> {
public:
    CExeTask(bool allowExePatch, bool use64) : m_allowExePatch(allowExePatch), m_use64(use64) {
        StartThread(u"PatchExeThread");
    }
    ~CExeTask() override { StopThread(); }
    void GetManifestIds(uint32_t* contentId, uint32_t* size) override {
        ASSERTMSG(GetState() >= AP_STATE_SUCCEEDED, "Done()");
        *contentId = m_manifestId;
        *size = m_manifestSize;
    }
    bool ShouldExit() override { return m_shouldExit.load(std::memory_order_acquire); }

private:
    void Run() override {
        const uint32_t bitness = m_use64 ? 64 : 32;
        AssetLatestBuild latest;
        if (!GetLatest(bitness, &latest))
            return;
        if (latest.buildId == BuildId()) {
            m_manifestId = latest.rootManifestFileId;
            m_manifestSize = latest.rootManifestSize;
            return;
        }
        // An older build on the server never replaces this one.
        if (latest.buildId > BuildId() && m_allowExePatch) {
            const uint32_t baseId = LaunchContentGetExeBaseId();
            if (!baseId)
                LogPrintfA(LOG_PERF, "Build %u is published; this platform's program is up to date.", latest.buildId);
            else if (PatchExe(baseId, latest) || Cancelled() || Failed())
                return;
        }
        GetOwnManifestIds();
    }

    // Fetches the newer program into the local archive and hands its bytes
    // to the self-update, which checks their signature before it writes and
    // starts them. True when the new program runs and this one must end.
    bool PatchExe(uint32_t baseId, const AssetLatestBuild& latest) {
        const MainLayerHooks& layers = MainGetLayerHooks();
        if (!layers.patchWriteNewExe || !latest.exeFileId || !latest.exeSize)
            return false;
        IDownloadBatch* batch = nullptr;
        if (AssetDownloadExeQueue(baseId, latest.exeFileId, latest.exeSize, &batch)) {
            const bool fetched = WaitBatch(batch);
            batch->Release();
            if (!fetched)
                return false;
        }
        SetState(AP_STATE_PREPARING);
        uint8_t* buffer = static_cast<uint8_t*>(MEM_ALLOC(latest.exeSize, MemCategoryGetDownload()));
        bool started = false;
        if (!AssetDownloadExeRead(latest.exeFileId, latest.exeSize, buffer)) {
            LogPrintfA(LOG_ERROR, "Failed to load exe from disk (0x%08x)", latest.exeFileId);
        } else if (!Cancelled()) {
            started = layers.patchWriteNewExe(buffer, latest.exeSize, m_use64 ? 64 : 32) == 0;
            m_shouldExit.store(started, std::memory_order_release);
        }
        MEM_FREE(buffer);
        return started;
    }

    bool GetLatest(uint32_t bitness, AssetLatestBuild* latest) {
        IAssetDownload* request = WaitQuery("Failed to retrieve latest", [bitness](IAssetDownload** out) {
            AssetHttpRequestLatest(nullptr, out, bitness);
        });
        if (!request)
            return false;
        const bool parsed = AssetHttpParseLatest(request, latest);
        request->Release();
        if (!parsed)
            Fail(TASK_RESULT_BAD_DATA);
        return parsed;
    }

    void GetOwnManifestIds() {
        TRef<IAssetDownload> request = TRef<IAssetDownload>::Adopt(
            WaitQuery("Failed to download manifest",
                      [](IAssetDownload** out) { AssetHttpRequestManifest(BuildId(), nullptr, out); }));
        if (!request)
            return;
        uint32_t length = 0;
        void* raw = request->TakeData(&length);
        request.Reset();
        const TRef<IPackFile> manifest =
            TRef<IPackFile>::Adopt(raw ? AssetManifestFromRaw(raw, length, BuildId()) : nullptr);
        if (raw)
            MEM_FREE(raw);
        if (!manifest) {
            LogPrintfA(LOG_ERROR, "Received invalid manifest.");
            return Fail(TASK_RESULT_BAD_DATA);
        }
        if (!AssetManifestFindRecord(manifest.Get(), LAUNCH_ROOT_MANIFEST_FILE_ID, &m_manifestId, &m_manifestSize))
            Fail(TASK_RESULT_BAD_DATA);
    }

    const bool m_allowExePatch;
    const bool m_use64;
    std::atomic<bool> m_shouldExit{false};
    uint32_t m_manifestId = 0;
    uint32_t m_manifestSize = 0;
};

// ---- The manifest task ----

// Brings the root manifest and every manifest it lists into the local
// archive, then hands the root to the manifest set.
class CManifestTask final : public TContentTask<ApPatcher> {
public:
    CManifestTask(uint32_t fileId, uint32_t contentId, uint32_t size)
        : m_fileId(fileId), m_contentId(contentId), m_size(size) {
        StartThread(u"PatchManifestThread");
    }
    ~CManifestTask() override { StopThread(); }

private:
    void Run() override {
        if (!m_contentId)
            return;  // no root manifest is published for this build
        TArray<StoredFile> rootFile;
        rootFile.Add(StoredFile{m_fileId, m_contentId});
        if (!Fetch(m_fileId, m_contentId, m_size) || !WaitStored(rootFile))
            return;
        SetState(AP_STATE_PREPARING);
        IPackFile* root = ReadRoot();
        if (!root)
            return;
        if (FetchListed(root) && !ManifestSetRoot(root))
            Fail(TASK_RESULT_BAD_DATA);
        root->Release();
    }

    // Queues the file unless the local archive holds it at that size. The
    // local table learns of it first, so that the stored copy counts as
    // current once the download ends.
    static bool Queue(uint32_t baseId, uint32_t fileId, uint32_t size, IDownloadBatch** batch) {
        uint32_t currentId = 0, storedSize = 0;
        bool present = false;
        MultiArchiveLocalFind(baseId, 0, &currentId, &storedSize, &present);
        if (!present || currentId != fileId)
            MultiArchiveLocalUpdate(baseId, fileId, size, false);
        return ManifestQueueSingleFile(baseId, fileId, size, batch);
    }

    bool Fetch(uint32_t baseId, uint32_t fileId, uint32_t size) {
        IDownloadBatch* batch = nullptr;
        if (!Queue(baseId, fileId, size, &batch))
            return true;  // stored at that size already
        const bool fetched = WaitBatch(batch);
        batch->Release();
        return fetched;
    }

    IPackFile* ReadRoot() {
        uint8_t* buffer = static_cast<uint8_t*>(MEM_ALLOC(m_size ? m_size : 1, MemCategoryGetDownload()));
        IPackFile* root = nullptr;
        if (!AssetDownloadExeRead(m_contentId, m_size, buffer)) {
            LogPrintfA(LOG_ERROR, "Failed to load the root manifest 0x%08x.", m_contentId);
            Fail(TASK_RESULT_READ_FAILED);
        } else if (PackFileGetType(m_size, buffer) != TASK_ROOT_MANIFEST_TYPE ||
                   !(root = PackFileCreate(0, m_size, buffer))) {
            LogPrintfA(LOG_ERROR, "Manifest is invalid.");
            MultiArchiveLocalDelete(m_fileId);
            Fail(TASK_RESULT_BAD_DATA);
        }
        MEM_FREE(buffer);
        return root;
    }

    struct StoredFile {
        uint32_t baseId;
        uint32_t fileId;
    };

    // Fetches every manifest the root lists that the local archive lacks or
    // holds at another size, all at once; then once more each stored one
    // that cannot be read as a manifest (damaged, or left by another build):
    // the content server's copy is the one that counts.
    bool FetchListed(IPackFile* root) {
        if (!AssetRootManifestRegisterChunk(root) ||
            root->GetChunkVersion(ASSET_ROOT_MANIFEST_CHUNK) != static_cast<int>(ASSET_ROOT_MANIFEST_VERSION)) {
            LogPrintfA(LOG_ERROR, "Manifest is invalid.");
            MultiArchiveLocalDelete(m_fileId);
            Fail(TASK_RESULT_BAD_DATA);
            return false;
        }
        uint32_t bytes = 0;
        const auto* list = static_cast<const PackAssetRootManifest*>(
            root->LockChunk(ASSET_ROOT_MANIFEST_CHUNK, ASSET_ROOT_MANIFEST_VERSION, &bytes));
        if (!list) {
            Fail(TASK_RESULT_BAD_DATA);
            return false;
        }
        TArray<PackAssetManifestFile> files;
        files.Assign(list->manifests, list->manifestCount);
        root->UnlockChunk(ASSET_ROOT_MANIFEST_CHUNK);
        if (!FetchAll(files))
            return false;
        TArray<PackAssetManifestFile> unreadable;
        for (const PackAssetManifestFile& file : files) {
            if (!IsReadable(file)) {
                LogPrintfA(LOG_ERROR, "The stored manifest 0x%08x cannot be read: it is fetched again.", file.fileId);
                MultiArchiveLocalDelete(file.baseId);
                unreadable.Add(file);
            }
        }
        if (!unreadable.Count())
            return true;
        if (!FetchAll(unreadable))
            return false;
        for (const PackAssetManifestFile& file : unreadable) {
            if (!IsReadable(file)) {
                LogPrintfA(LOG_ERROR, "Manifest 0x%08x from the content server cannot be read.", file.fileId);
                Fail(TASK_RESULT_BAD_DATA);
                return false;
            }
        }
        return true;
    }

    bool FetchAll(const TArray<PackAssetManifestFile>& files) {
        TArray<IDownloadBatch*> batches;
        TArray<StoredFile> stored;
        for (const PackAssetManifestFile& file : files) {
            IDownloadBatch* batch = nullptr;
            if (Queue(file.baseId, file.fileId, file.size, &batch))
                batches.Add(batch);
            stored.Add(StoredFile{file.baseId, file.fileId});
        }
        bool fetched = true;
        for (IDownloadBatch* batch : batches) {
            fetched = fetched && WaitBatch(batch);
            if (!fetched)
                AssetDownloaderRemoveBatch(batch);
            batch->Release();
        }
        return fetched && WaitStored(stored);
    }

    // Whether the stored copy reads as a manifest, as the preparers will read it.
    static bool IsReadable(const PackAssetManifestFile& file) {
        if (!file.size)
            return false;
        uint8_t* buffer = static_cast<uint8_t*>(MEM_ALLOC(file.size, MemCategoryGetDownload()));
        bool readable = AssetDownloadExeRead(file.fileId, file.size, buffer) &&
                        PackFileGetType(file.size, buffer) == ASSET_MANIFEST_FILE_TYPE;
        if (readable) {
            IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, file.size, buffer);
            readable = pack && AssetManifestRegisterChunk(pack) &&
                       pack->GetChunkVersion(ASSET_MANIFEST_CHUNK) == static_cast<int>(ASSET_MANIFEST_VERSION);
            if (pack)
                pack->Release();
        }
        MEM_FREE(buffer);
        return readable;
    }

    // A fetched file is compressed on the job manager before the archive
    // stores it, and the local table counts it as stored once that write has
    // completed: the preparers read the manifests only once the table says so.
    bool WaitStored(const TArray<StoredFile>& files) {
        for (const StoredFile& file : files) {
            for (;;) {
                uint32_t currentId = 0, size = 0;
                bool present = false;
                MultiArchiveLocalFind(file.baseId, 0, &currentId, &size, &present);
                if (present && currentId == file.fileId)
                    break;
                if (Cancelled())
                    return false;
                ThreadSleep(1);
            }
        }
        return true;
    }

    const uint32_t m_fileId;
    const uint32_t m_contentId;
    const uint32_t m_size;
};

// ---- The archive task ----

// Brings the files of the patch manifests into the main archive, those of
// the required manifests first. Once the required files are present the
// launch may let it end early: the preparers then go on in the background.
class CArchiveTask final : public TContentTask<ApPatcher> {
public:
    CArchiveTask(const uint32_t* required, unsigned requiredCount, const uint32_t* patch, unsigned patchCount) {
        for (unsigned i = 0; i < requiredCount; ++i)
            m_required.Add(required[i]);
        for (unsigned i = 0; i < patchCount; ++i)
            m_patch.Add(patch[i]);
        StartThread(u"PatchArchiveThread");
    }
    ~CArchiveTask() override { StopThread(); }
    void FinishWhenRequired() override {
        if (m_requiredDone.load(std::memory_order_acquire))
            m_completed.store(true, std::memory_order_release);
    }

private:
    bool Stop() const { return Cancelled() || m_completed.load(std::memory_order_acquire); }

    bool IsRequired(uint32_t id) const {
        for (uint32_t required : m_required) {
            if (required == id)
                return true;
        }
        return false;
    }

    void Run() override {
        if (CArchiveAsync* main = MultiArchiveGetMainArchive())
            main->SetCommitLimits(&TASK_COMMIT_LIMITS);
        TArray<CManifestPreparer*> preparers;
        ManifestGetPreparers(m_patch, &preparers);
        SetState(AP_STATE_PREPARING);
        bool ran = WaitInitialized(preparers);
        if (ran) {
            SetState(AP_STATE_WORKING);
            for (unsigned i = 0; i < preparers.Count(); ++i) {
                ASSERTMSG(preparers[i]->IsInitialized(), "preparer->IsInitialized()");
                if (preparers[i]->GetState() == MOUNT_STATE_INITIALIZED_NEEDS_PATCHING)
                    preparers[i]->RequestPatching(IsRequired(m_patch[i]) ? TASK_PRIORITY_REQUIRED
                                                                          : TASK_PRIORITY_OPTIONAL);
            }
            ran = Patch(preparers);
        }
        // Files that go on arriving in the background (the launch let the
        // task end once the required ones were there) keep the limits: the
        // shutdown's flush commits what they hold back then.
        const bool background = m_completed.load(std::memory_order_acquire) && !Cancelled();
        CArchiveAsync* main = MultiArchiveGetMainArchive();
        if (main) {
            if (!background)
                main->SetCommitLimits(nullptr);
            MultiArchiveFlush(main, true);
        }
        for (CManifestPreparer* preparer : preparers) {
            if (!background && !ran) {
                preparer->StopPatching(MANIFEST_ANY_PRIORITY);
                while (!preparer->IsIdle())
                    ThreadSleep(1);
            }
            preparer->Release();
        }
    }

    bool WaitInitialized(const TArray<CManifestPreparer*>& preparers) {
        for (;;) {
            bool all = true;
            for (CManifestPreparer* preparer : preparers) {
                preparer->Update();
                all = all && preparer->IsInitialized();
            }
            if (all)
                return true;
            if (Stop())
                return false;
            ThreadSleep(1);
        }
    }

    // Polls the preparers until every one that did not fail is done; false
    // when a preparer failed or the task was told to stop.
    bool Patch(const TArray<CManifestPreparer*>& preparers) {
        uint32_t nextCommit = TimeGetMs() + TASK_COMMIT_CHECK_MS;
        for (;;) {
            bool running = false;
            bool requiredDone = true;
            uint32_t firstError = 0;
            uint64_t bytes = 0;
            uint32_t requiredLeft = 0, allLeft = 0;
            for (unsigned i = 0; i < preparers.Count(); ++i) {
                CManifestPreparer* preparer = preparers[i];
                const uint32_t state = preparer->GetState();
                DownloadProgress p;
                preparer->GetProgress(&p);
                bytes += p.bytesReceived;
                const uint32_t left = state == MOUNT_STATE_PATCHED ? 0 : preparer->Remaining();
                allLeft += left;
                const bool required = IsRequired(m_patch[i]);
                if (required)
                    requiredLeft += left;
                if (state == MOUNT_STATE_FAILED || state == MOUNT_STATE_CANCELLED) {
                    if (!firstError)
                        firstError = preparer->GetError() ? preparer->GetError() : AP_RESULT_NO_ERROR;
                    requiredDone = requiredDone && !required;
                } else if (state != MOUNT_STATE_PATCHED) {
                    running = true;
                    requiredDone = requiredDone && !required;
                }
            }
            SetProgress({bytes, requiredLeft, allLeft});
            m_requiredDone.store(requiredDone, std::memory_order_release);
            if (!running) {
                if (firstError)
                    Fail(firstError);
                return !firstError;
            }
            if (static_cast<int32_t>(TimeGetMs() - nextCommit) >= 0) {
                nextCommit = TimeGetMs() + TASK_COMMIT_CHECK_MS;
                if (CArchiveAsync* main = MultiArchiveGetMainArchive())
                    main->CommitWhenDue();
            }
            if (Stop())
                return false;
            ThreadSleep(1);
        }
    }

    TArray<uint32_t> m_required;
    TArray<uint32_t> m_patch;
    std::atomic<bool> m_requiredDone{false};
    std::atomic<bool> m_completed{false};
};

// ---- The archive trim ----

// Deletes from the main archive every file no manifest of the build lists
// any more. Without a manifest list (no root manifest is known) nothing is
// trimmed: an empty list would delete everything.
class CTrimTask final : public ApPatcher {
public:
    CTrimTask() {
        TArray<uint32_t> ids;
        ManifestGetAllBaseIds(&ids);
        if (ids.Count())
            m_job = MultiArchiveTrimStart(ids.Data(), ids.Count(), nullptr);
    }
    ~CTrimTask() override {
        if (!m_job)
            return;
        ArchiveTrimCancel(m_job);
        while (!ArchiveTrimIsCompleted(m_job))
            ThreadSleep(1);
        ArchiveTrimDestroy(m_job);
    }
    void Cancel() override {
        m_cancelled = true;
        if (m_job)
            ArchiveTrimCancel(m_job);
    }
    ApPatcherState GetState() override {
        if (m_job && !ArchiveTrimIsCompleted(m_job))
            return AP_STATE_PREPARING;
        return m_cancelled ? AP_STATE_CANCELLED : AP_STATE_SUCCEEDED;
    }
    uint32_t GetResult() override { return AP_RESULT_NO_ERROR; }
    void GetProgress(ApProgress* progress) override { *progress = {}; }

private:
    CArchiveTrimJob* m_job = nullptr;
    bool m_cancelled = false;  // the client thread's own
};

ApExePatcher* ContentCreateExe(bool allowExePatch, bool use64) {
    return MemNew<CExeTask>(MemCategoryGetVara(), allowExePatch, use64);
}

ApPatcher* ContentCreateManifest(uint32_t fileId, uint32_t manifestId, uint32_t manifestSize) {
    return MemNew<CManifestTask>(MemCategoryGetVara(), fileId, manifestId, manifestSize);
}

ApPatcher* ContentCreateTrim() { return MemNew<CTrimTask>(MemCategoryGetVara()); }

ApPatcher* ContentCreateArchive(const uint32_t* required, unsigned requiredCount, const uint32_t* patch,
                                unsigned patchCount) {
    return MemNew<CArchiveTask>(MemCategoryGetVara(), required, requiredCount, patch, patchCount);
}

}  // namespace

void LaunchUseContentTasks() {
    LaunchTaskFactory factory = {};
    factory.createExe = ContentCreateExe;
    factory.createManifest = ContentCreateManifest;
    factory.createArchive = ContentCreateArchive;
    factory.createVerifier = LaunchContentCreateVerifier;
    factory.createTrim = ContentCreateTrim;
    factory.createAnalyzer = LaunchContentCreateAnalyzer;
    LaunchSetTaskFactory(factory);
}
