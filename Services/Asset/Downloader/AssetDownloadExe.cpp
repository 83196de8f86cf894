#include "Services/Asset/Downloader/AssetDownloadExe.h"

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Services/ArchiveAsync/ArchiveAsync.h"
#include "Services/Asset/Http/AssetHttpRequest.h"
#include "Services/Asset/MultiArchive/MultiArchive.h"

namespace {

enum : uint32_t { EXE_STATE_WAITING = 0, EXE_STATE_HANDED_OUT = 1, EXE_STATE_DONE = 2, EXE_STATE_FAILED = 3 };

constexpr unsigned EXE_LATEST_TEXT_BYTES = 128;

class CExeDownloadBatch final : public IDownloadBatch {
public:
    CExeDownloadBatch(const DownloadInfo& info, CArchiveAsync* archive) : m_archive(archive), m_info(info) {
        m_archive->AddRef();
    }

    void Release() override {
        if (m_refCount.Release())
            MemDelete(this);
    }
    void AddRef() override { m_refCount.AddRef(); }
    unsigned GetRefCount() override { return m_refCount.Count(); }
    void OnProgress(const void*, uint32_t bytes) override { m_bytes.fetch_add(bytes, std::memory_order_relaxed); }
    void OnFileDone(const DownloadInfo&) override { m_state.store(EXE_STATE_DONE, std::memory_order_release); }
    void OnFileFailed(const DownloadInfo&, uint32_t error) override {
        m_error.store(error, std::memory_order_relaxed);
        m_state.store(EXE_STATE_FAILED, std::memory_order_release);
    }
    void Cancel() override { m_state.store(EXE_STATE_FAILED, std::memory_order_release); }
    bool IsComplete() override { return m_state.load(std::memory_order_acquire) == EXE_STATE_DONE; }
    bool IsFailed() override { return m_state.load(std::memory_order_acquire) == EXE_STATE_FAILED; }
    uint32_t GetError() override { return m_error.load(std::memory_order_relaxed); }
    void GetProgress(DownloadProgress* progress) override {
        progress->bytesReceived = m_bytes.load(std::memory_order_relaxed);
        progress->filesDone = IsComplete() ? 1 : 0;
        progress->filesTotal = 1;
    }
    bool GetNext(DownloadInfo* info, CArchiveAsync** archive) override {
        if (m_state.load(std::memory_order_acquire) != EXE_STATE_WAITING) {
            *info = DownloadInfo{};
            *archive = nullptr;
            return false;
        }
        *info = m_info;
        m_archive->AddRef();
        *archive = m_archive;
        m_state.store(EXE_STATE_HANDED_OUT, std::memory_order_release);
        return true;
    }
    uint32_t Remaining() override { return m_state.load(std::memory_order_acquire) == EXE_STATE_WAITING ? 1 : 0; }

private:
    friend struct ::MemAccess;
    ~CExeDownloadBatch() override { m_archive->Release(); }

    CRefCount m_refCount{1};
    CArchiveAsync* m_archive;
    DownloadInfo m_info;
    std::atomic<uint32_t> m_state{EXE_STATE_WAITING};
    std::atomic<uint32_t> m_error{DOWNLOAD_ERROR_NONE};
    std::atomic<uint64_t> m_bytes{0};
};

}  // namespace

bool AssetHttpParseLatest(IAssetDownload* request, AssetLatestBuild* latest) {
    *latest = AssetLatestBuild{};
    uint32_t length = 0;
    void* data = request->IsComplete() ? request->TakeData(&length) : nullptr;
    if (!data || !length) {
        if (data)
            MEM_FREE(data);
        LogPrintfA(LOG_ERROR, "Exe-request returned no data.");
        return false;
    }
    char text[EXE_LATEST_TEXT_BYTES];
    const uint32_t copied = length < EXE_LATEST_TEXT_BYTES - 1 ? length : EXE_LATEST_TEXT_BYTES - 1;
    MemCopy(text, data, copied);
    text[copied] = 0;
    MEM_FREE(data);
    uint32_t* fields[] = {&latest->buildId, &latest->exeFileId, &latest->exeSize, &latest->rootManifestFileId,
                          &latest->rootManifestSize};
    const char* at = text;
    for (uint32_t* field : fields) {
        const char* end = at;
        const uint32_t value = StrToUnsigned(at, &end, 0);
        *field = value == 0xffffffffu ? 0 : value;
        at = end;
    }
    if (latest->exeSize > ASSET_EXE_MAX_BYTES || latest->rootManifestSize > ASSET_HTTP_MANIFEST_MAX_BYTES) {
        LogPrintfA(LOG_ERROR, "Latest build-information names sizes past their bounds (program %u, manifest %u).",
                   latest->exeSize, latest->rootManifestSize);
        *latest = AssetLatestBuild{};
        return false;
    }
    return true;
}

bool AssetDownloadExeQueue(uint32_t baseId, uint32_t fileId, uint32_t expectedSize, IDownloadBatch** batch) {
    ASSERTMSG(batch, "outBatch");
    *batch = nullptr;
    CArchiveAsync* archive = MultiArchiveLocalGetArchive();
    if (!archive)
        return false;
    uint32_t currentId = 0;
    uint32_t size = 0;
    bool present = false;
    const bool known = MultiArchiveLocalFind(fileId, 0, &currentId, &size, &present);
    if (known && present) {
        if (size == expectedSize)
            return false;
        LogPrintfA(LOG_ERROR, "[0x%08x] Existing exe in archive has size %u (expected %u).", fileId, size,
                   expectedSize);
        archive->DeleteFile(baseId, nullptr, nullptr, ARCHIVE_PRIORITY_DEFAULT);
        archive->DeleteFile(fileId, nullptr, nullptr, ARCHIVE_PRIORITY_DEFAULT);
    }
    uint32_t source;
    if (AssetDownloaderIsDeltaDisabled())
        source = known ? currentId : 0;
    else
        source = known && currentId < fileId ? currentId : 0;
    CExeDownloadBatch* created =
        MemNew<CExeDownloadBatch>(MemCategoryGetDownload(), DownloadInfo{baseId, source, fileId, expectedSize, 0}, archive);
    created->AddRef();
    *batch = created;
    AssetDownloaderAddBatch(created, ASSET_EXE_QUEUE, true);
    created->Release();
    return true;
}

bool AssetDownloadExeRead(uint32_t fileId, uint32_t size, void* buffer) {
    CArchiveAsync* archive = MultiArchiveLocalGetArchive();
    if (!archive)
        return false;
    CArchiveOp* op = nullptr;
    archive->Read(fileId, 0, 0, size, buffer, &op, nullptr, ARCHIVE_PRIORITY_NOW);
    const bool read = op && op->Success();
    if (op)
        op->Release();
    return read;
}
