// The asset load interface: the back-end table, the forwarding calls,
// finishing a load now, and loading pack files.

#include "Services/Asset/Asset.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/PlatformFile.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/Asset/AssetWork.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/FileNameTable/FileNameTable.h"
#include "Services/LoadHandle/LoadSignal.h"
#include "Services/Packfile/Packfile.h"
#include "Services/SerialLoader/SerialWorker.h"

namespace {

// The back-end table has no lock, so it must be filled before other threads load and cleared only
// when none do. The write, delete and pre-cache slots may stay null; the calls that need the first
// two slots assert them.
constinit AssetGetInfoFunc s_getInfoFunc = nullptr;
constinit AssetLoadFunc s_loadFunc = nullptr;
constinit AssetWriteFunc s_writeFunc = nullptr;
constinit AssetDeleteFunc s_deleteFunc = nullptr;
constinit AssetPreCacheFunc s_preCacheFunc = nullptr;
constinit bool s_initialized = false;
// Stays set through a shutdown, so that starting again does not register the exit callback twice.
constinit bool s_exitRegistered = false;

// Indexed by LoadPriority: the order must follow the enum.
constexpr const char* PRIORITY_NAMES[LOAD_PRIORITIES] = {"Immediate", "High", "Normal", "Low", "Background"};

// The public load calls, the reload in AssetLoadFinish and the pack loads all pass through here,
// so its assertions cover each of them: the bytes need a buffer or a decode function to go to.
void Load(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
          CLoadHandle** handle, unsigned priority, FileDataCallback decodeFunc, void* decodeParam) {
    ASSERTMSG(destination || decodeFunc, "destination || decodeFunc");
    ASSERTMSG(s_loadFunc, "s_loadFunc");
    s_loadFunc(path, offset, length, destination, notify, handle, priority, decodeFunc, decodeParam);
}

// Records the outcome of the reload that AssetLoadFinish waits for.
class CFinishNotify final : public ILoadNotify {
public:
    void OnLoaded(void*, uint32_t size) override {
        // Stored before the signal is set, because the waiting thread reads it as soon as it
        // wakes.
        m_size = size;
        m_signal->Set();
    }
    uint32_t Wait() {
        m_signal->Wait();
        return m_size;
    }

private:
    CLoadSignal* m_signal = CLoadSignal::Create();
    uint32_t m_size = 0;
};

}  // namespace

const char* AssetPriorityName(unsigned priority) {
    ASSERT(priority < LOAD_PRIORITIES);
    return PRIORITY_NAMES[priority];
}

// A second back end can be installed only after AssetClearBackend, since each slot is asserted
// empty.
void AssetSetBackend(AssetGetInfoFunc getInfo, AssetLoadFunc load, AssetWriteFunc write, AssetDeleteFunc remove,
                     AssetPreCacheFunc preCache) {
    ASSERTMSG(!s_getInfoFunc, "!s_getInfoFunc");
    ASSERTMSG(!s_loadFunc, "!s_loadFunc");
    ASSERTMSG(!s_writeFunc, "!s_writeFunc");
    ASSERTMSG(!s_deleteFunc, "!s_deleteFunc");
    ASSERTMSG(!s_preCacheFunc, "!s_preCacheFunc");
    s_getInfoFunc = getInfo;
    s_loadFunc = load;
    s_writeFunc = write;
    s_deleteFunc = remove;
    s_preCacheFunc = preCache;
    if (!write)
        LogPrintfA(LOG_DEBUG, "No write-function provided for Asset backend.");
}

void AssetClearBackend() {
    s_getInfoFunc = nullptr;
    s_loadFunc = nullptr;
    s_writeFunc = nullptr;
    s_deleteFunc = nullptr;
    s_preCacheFunc = nullptr;
}

void AssetInitialize() {
    if (s_initialized)
        return;
    s_initialized = true;
    AssetWorkInitialize();
    SerialLoaderInitialize();
    if (!s_exitRegistered) {
        s_exitRegistered = true;
        PlatformAddExitCallback(AssetShutdown);
    }
}

// Does nothing when already shut down, so the exit callback may follow an explicit call. The order
// is the reverse of the start.
void AssetShutdown() {
    if (!s_initialized)
        return;
    s_initialized = false;
    SerialLoaderShutdown();
    AssetWorkShutdown();
}

bool AssetHasBackend() { return s_getInfoFunc != nullptr; }

bool AssetGetInfo(const char16_t* path, uint64_t* size, bool* present) {
    ASSERTMSG(s_getInfoFunc, "s_getInfoFunc");
    uint64_t ignoredSize;
    bool ignoredPresent;
    return s_getInfoFunc(path, size ? size : &ignoredSize, present ? present : &ignoredPresent);
}

const char16_t* AssetKnownName(const char16_t* name, uint64_t* size) {
    if (AssetGetInfo(name, size, nullptr))
        return name;
    const char16_t* redirected = FileNameTableRedirectPath(name);
    // The pointer comparison saves a second query when the redirect returns the name it was given.
    if (redirected && redirected != name && AssetGetInfo(redirected, size, nullptr))
        return redirected;
    return nullptr;
}

void AssetLoad(const char16_t* path, uint32_t length, void* destination, ILoadNotify* notify, CLoadHandle** handle,
               unsigned priority, FileDataCallback decodeFunc, void* decodeParam) {
    Load(path, 0, length, destination, notify, handle, priority, decodeFunc, decodeParam);
}

void AssetLoadDecoded(const char16_t* path, FileDataCallback decodeFunc, void* decodeParam, ILoadNotify* notify,
                      CLoadHandle** handle, unsigned priority) {
    ASSERTMSG(decodeFunc, "decodeFunc");
    // Offset, length and destination are empty here; the bytes reach the caller only through
    // decodeFunc, hence the assertion.
    Load(path, 0, 0, nullptr, notify, handle, priority, decodeFunc, decodeParam);
}

void AssetLoadRange(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
                    CLoadHandle** handle, unsigned priority, FileDataCallback decodeFunc, void* decodeParam) {
    Load(path, offset, length, destination, notify, handle, priority, decodeFunc, decodeParam);
}

bool AssetWrite(const char16_t* path, uint32_t size, const void* data) {
    return s_writeFunc && s_writeFunc(path, size, data);
}

bool AssetDelete(const char16_t* path) { return s_deleteFunc && s_deleteFunc(path); }

void AssetPreCache(const char16_t* path) {
    if (s_preCacheFunc)
        s_preCacheFunc(path);
}

// The earlier load must have had a destination buffer: the reload passes no decode function, so a
// null destination would fail the assertion in Load.
void AssetLoadFinish(const char16_t* path, ILoadNotify* notify, CLoadHandle** handle) {
    ASSERTMSG(handle, "handle");
    ASSERTMSG(*handle, "*handle");
    if (!(*handle)->CancelOrWait(false))
        return;  // complete: its own notify has been called
    // The range and the buffer are read out before the handle is released, because that may be the
    // last reference to it.
    const uint32_t offset = (*handle)->GetOffset();
    const uint32_t length = (*handle)->GetLength();
    void* destination = (*handle)->GetDestination();
    (*handle)->Release();
    *handle = nullptr;
    // Lives on this stack frame, so the function may not return before the wait below has ended.
    CFinishNotify finished;
    Load(path, offset, length, destination, &finished, handle, LOAD_PRIORITY_IMMEDIATE, nullptr, nullptr);
    const uint32_t size = finished.Wait();
    // The caller gets the length it asked for, or 0 when the reload reported size 0.
    if (notify)
        notify->OnLoaded(destination, size ? length : 0);
}

// ---- Pack files ----

CAssetPackLoad::CAssetPackLoad(uint32_t packFlags, uint8_t memTag, int memCategory)
    : m_packFlags(packFlags), m_memTag(memTag),
      m_memCategory(memCategory == MEM_CATEGORY_INVALID ? MemCategoryGetPackfile() : memCategory) {}

// The load must be idle, or it could still write into the buffer freed here. m_buffer is non-null
// only when no pack file took it over, for example when the bytes were not a pack file.
CAssetPackLoad::~CAssetPackLoad() {
    ASSERTMSG(!m_handle || m_handle->IsIdle(), "!m_handle || m_handle->IsIdle()");
    if (m_pack)
        m_pack->Release();
    if (m_handle)
        m_handle->Release();
    if (m_buffer)
        MemFree(m_buffer, __FILE__, __LINE__);
}

void CAssetPackLoad::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (--m_refCount == 0)
        MemDelete(this);
}

void CAssetPackLoad::Start(const char16_t* path) {
    ASSERTMSG(s_getInfoFunc, "s_getInfoFunc");
    uint64_t size = 0;
    bool present = false;
    // Unknown and empty files end here, as do files too large for a 32-bit length: 0xFFFFFFFF
    // bytes still pass, 0x100000000 do not. The object is then ready at once, without a handle or
    // a pack file.
    if (!s_getInfoFunc(path, &size, &present) || !size || size > 0xFFFFFFFFu) {
        m_done.store(1, std::memory_order_release);
        return;
    }
    // The file id and the buffer are set before the load is issued, because OnLoaded uses both and
    // may run on another thread before Load returns.
    m_fileId = FileConvertPathToId(path, nullptr);
    m_buffer = MemAlloc(m_memTag, size, 0, false, __FILE__, __LINE__, m_memCategory);
    Load(path, 0, static_cast<uint32_t>(size), m_buffer, this, &m_handle, LOAD_PRIORITY_NORMAL, nullptr, nullptr);
}

// Size 0 means that the load failed or was cancelled. In that case, and when the bytes are not a
// pack file, the buffer stays with this object until the destructor frees it.
void CAssetPackLoad::OnLoaded(void* data, uint32_t size) {
    if (size && PackFileGetType(size, data)) {
        // The pack file takes the buffer, also when the bytes turn out damaged.
        m_buffer = nullptr;
        IPackFile* pack =
            PackFileCreateEx(m_packFlags | PACKFILE_CREATE_TRANSFER_OWNERSHIP, size, data, m_memTag, m_memCategory);
        if (m_pack)
            m_pack->Release();
        m_pack = pack;
        // Damaged chunks in an archive file: its owner may repair it.
        if (!pack && m_fileId)
            FileReportCorruption(m_fileId, 1);
    }
    // Comes last: the release order pairs with the acquire in IsReady, so a thread that sees the
    // load ready also sees the final m_pack.
    m_done.store(1, std::memory_order_release);
}

// The buffer is freed only once the cancel has succeeded, as a load under way still writes to it.
// With the handle gone, a second call returns false.
bool CAssetPackLoad::Cancel() {
    if (!m_handle || !m_handle->Cancel())
        return false;
    MemFree(m_buffer, __FILE__, __LINE__);
    m_buffer = nullptr;
    m_handle->Release();
    m_handle = nullptr;
    return true;
}

// Unlike Cancel, this leaves the buffer for the destructor to free.
bool CAssetPackLoad::CancelOrWait(bool notify) {
    if (!m_handle || !m_handle->CancelOrWait(notify))
        return false;
    m_handle->Release();
    m_handle = nullptr;
    return true;
}

IPackFile* CAssetPackLoad::GetPackFile() {
    ASSERTMSG(IsReady(), "IsReady()");
    return m_pack;
}

CAssetPackLoad* AssetLoadPackFile(const char16_t* path, uint32_t packFlags, uint8_t memTag, int memCategory) {
    // The category is resolved here for the object's own memory; the constructor resolves it again
    // for the buffer and the pack file.
    CAssetPackLoad* load = MemNew<CAssetPackLoad>(memCategory == MEM_CATEGORY_INVALID ? MemCategoryGetPackfile()
                                                                                      : memCategory,
                                                  packFlags, memTag, memCategory);
    load->Start(path);
    return load;
}
