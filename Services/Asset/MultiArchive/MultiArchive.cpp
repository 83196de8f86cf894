// The main archive, the routing between the two archives, remapped ids and
// the corrupt-file list.

#include "Services/Asset/MultiArchive/MultiArchive.h"

#include <cstring>

#include "Core/Platform/Common/Log.h"
#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Mem.h"
#include "Services/Asset/MultiArchive/AssetData.h"
#include "Services/Asset/MultiArchive/MultiArchiveInt.h"
#include "Services/SerialLoader/SerialWorker.h"
#include "Services/File3/File.h"
#include "Services/LoadHandle/LoadHandle.h"
#include "Services/LoadHandle/LoadSignal.h"

namespace {

constexpr unsigned WRITE_PRIORITY = 2;
// The archive itself waits about as long for its file system to go idle.
constexpr unsigned SHUTDOWN_WAIT_MS = 15000;

constinit CArchiveAsync* s_mainArchive = nullptr;

constinit CCriticalSection s_corruptLock;
constinit TArray<uint32_t>* s_corruptList = nullptr;

// Sets the cached flag once the write has succeeded, so a failed write leaves the flag as it was.
// Either callback deletes the object together with its copy of the data, so nobody may touch it
// after handing it to the archive.
class CMainWriteNotify final : public CMultiArchiveWriteNotify {
public:
    using CMultiArchiveWriteNotify::CMultiArchiveWriteNotify;
    void OnSuccess() override {
        AssetDataSetCached(m_baseId, true);
        MemDelete(this);
    }
    void OnFailure() override {
        LogPrintfA(LOG_ERROR, "Archive-operation for 0x%08x failed.", m_baseId);
        MemDelete(this);
    }
};

// Signals when a barrier has passed.
class CBarrierNotify final : public IArchiveNotify {
public:
    void OnSuccess() override { m_signal->Set(); }
    void OnFailure() override {
        ASSERTMSG(false, "Archive operation failed.");
        // The waiter is released on failure too; otherwise Wait in MultiArchiveFlush would block
        // for good where the assertion does not stop the program.
        m_signal->Set();
    }
    void Wait() { m_signal->Wait(); }

private:
    CLoadSignal* m_signal = CLoadSignal::Create();
};

}  // namespace

// The copy lets the caller reuse its buffer as soon as the write is queued. A size of 0 still
// allocates one byte but skips the memcpy, so data may be null then.
CMultiArchiveWriteNotify::CMultiArchiveWriteNotify(uint32_t baseId, uint32_t fileId, uint32_t size, const void* data)
    : m_baseId(baseId), m_fileId(fileId), m_size(size),
      m_copy(MemAlloc(1, size ? size : 1, 0, false, __FILE__, __LINE__, MultiArchiveCategory())) {
    if (size)
        std::memcpy(m_copy, data, size);
}

CMultiArchiveWriteNotify::~CMultiArchiveWriteNotify() { MemFree(m_copy, __FILE__, __LINE__); }

void MultiArchiveSetMainArchive(CArchiveAsync* archive) {
    // The new reference is taken before the old one is dropped. When the same archive is set
    // again, its count thus cannot reach zero in between.
    if (archive)
        archive->AddRef();
    if (CArchiveAsync* previous = AtomicExchange(&s_mainArchive, archive))
        previous->Release();
}

CArchiveAsync* MultiArchiveGetMainArchive() { return s_mainArchive; }

CArchiveAsync* MultiArchiveRefMainArchive() {
    CArchiveAsync* archive = s_mainArchive;
    if (archive)
        archive->AddRef();
    return archive;
}

void MultiArchiveSetAutoCommit(bool autoCommit) {
    if (s_mainArchive)
        s_mainArchive->SetAutoCommit(autoCommit);
}

CArchiveAsync* MultiArchiveGetInfo(uint32_t baseId, uint32_t* fileId, uint32_t* flags, uint32_t* size,
                                   bool* present) {
    uint32_t id, fileFlags, fileSize;
    bool cached;
    // Both conditions count: a base id that the asset data table knows is still looked up in the
    // local table while no main archive is set. The flags come from the asset data table alone, so
    // a local answer reports 0.
    if (AssetDataFind(baseId, &id, &fileFlags, &fileSize, &cached) && s_mainArchive) {
        if (fileId)
            *fileId = id;
        if (flags)
            *flags = fileFlags;
        if (size)
            *size = fileSize;
        if (present)
            *present = cached;
        return s_mainArchive;
    }
    if (flags)
        *flags = 0;
    // MultiArchiveLocalFind writes through its outputs without a null test, so it gets locals here
    // and the caller's optional pointers are served afterwards.
    uint32_t current = 0, localSize = 0;
    bool current_ = false;
    const bool found = MultiArchiveLocalFind(baseId, 0, &current, &localSize, &current_);
    if (fileId)
        *fileId = current;
    if (size)
        *size = localSize;
    if (present)
        *present = current_;
    return found ? MultiArchiveLocalGetArchive() : nullptr;
}

void MultiArchiveLoad(uint32_t baseId, unsigned stream, CLoadHandle* handle, unsigned priority,
                      FileDataCallback decodeFunc, void* decodeParam) {
    // The cached flag plays no part in the choice: a known base id goes to the main archive even
    // when its content is not stored there yet.
    CArchiveAsync* archive = AssetDataFind(baseId, nullptr, nullptr, nullptr, nullptr) && s_mainArchive
                                 ? s_mainArchive
                                 : MultiArchiveLocalGetArchive();
    if (!archive) {
        // No archive can serve it: the handle's owner hears of the failure.
        if (handle->Begin()) {
            char16_t path[FILE_ID_PATH_CHARS];
            FileConvertIdToPath(baseId, stream, path);
            handle->OnFailed(path);
        }
        return;
    }
    archive->Load(baseId, stream, handle, priority, decodeFunc, decodeParam);
}

bool MultiArchiveWriteMain(uint32_t baseId, uint32_t fileId, uint32_t size, const void* data) {
    // False means that nothing was queued, and MultiArchiveWrite then turns to the local archive.
    // True means only that the write was queued; its outcome reaches the notify later.
    if (!s_mainArchive || !AssetDataFind(baseId, nullptr, nullptr, nullptr, nullptr))
        return false;
    auto* notify = MemNew<CMainWriteNotify>(MultiArchiveCategory(), baseId, fileId, size, data);
    // The archive gets the notify's copy, not the caller's buffer, and the notify keeps that copy
    // alive until the write has ended. It may already be deleted when this call returns.
    s_mainArchive->WriteFile(baseId, fileId, 0, size, notify->Data(), nullptr, notify, WRITE_PRIORITY);
    return true;
}

bool MultiArchiveWrite(uint32_t baseId, uint32_t fileId, uint32_t size, const void* data) {
    if (!MultiArchiveWriteMain(baseId, fileId, size, data))
        MultiArchiveLocalWrite(baseId, fileId, size, data);
    return true;
}

bool MultiArchiveDelete(uint32_t baseId) {
    // Same routing as for writes, so a delete reaches the archive that a write of the same base id
    // would have gone to. The local branch also updates the local table.
    if (s_mainArchive && AssetDataFind(baseId, nullptr, nullptr, nullptr, nullptr)) {
        s_mainArchive->DeleteFile(baseId, nullptr, nullptr, WRITE_PRIORITY);
        return true;
    }
    return MultiArchiveLocalDelete(baseId);
}

void MultiArchiveFlush(CArchiveAsync* archive, bool wait) {
    archive->Flush(nullptr, nullptr, ARCHIVE_PRIORITY_NOW);
    if (!wait)
        return;
    // Lives on this stack frame while the archive holds a pointer to it, so the function must not
    // return before Wait has seen the signal.
    CBarrierNotify barrier;
    archive->Barrier(nullptr, &barrier, ARCHIVE_PRIORITY_NOW);
    barrier.Wait();
}

void MultiArchiveDeleteCorrupt(uint32_t fileId, uint32_t listId, bool wait) {
    // Held to the end of the function, so lists are queued in the order in which they grow, and
    // each one holds the ids of the earlier calls. With wait, other callers also block until this
    // one's flushes are done.
    CCriticalSectionScope lock(s_corruptLock);
    if (!s_corruptList)
        s_corruptList = MemNew<TArray<uint32_t>>(MultiArchiveCategory(), 64u);
    s_corruptList->Add(fileId);
    if (CArchiveAsync* local = MultiArchiveLocalGetArchive()) {
        // Stored form: the list framed in checksummed blocks, so that it reads back as any stream does.
        const uint32_t bytes = 4 * s_corruptList->Count();
        // Encoding happens in place: the plain ids are laid at the start of the buffer and
        // FileEncodeStored works on that same buffer. Three ids make 12 plain bytes, but the
        // allocation follows the stored capacity.
        const uint32_t capacity = FileGetStoredCapacity(bytes);
        auto* stored = static_cast<uint8_t*>(MemAlloc(1, capacity, 0, false, __FILE__, __LINE__, MultiArchiveCategory()));
        for (uint32_t i = 0; i < s_corruptList->Count(); ++i)
            BytesStoreLe32(stored + 4 * i, (*s_corruptList)[i]);
        uint32_t storedSize, header;
        FileEncodeStored(bytes, bytes, capacity, stored, &storedSize, &header, FILE_WRITE_NO_COMPRESS);
        local->WriteStored(listId, listId, 0, storedSize, stored, header, nullptr, nullptr, ARCHIVE_PRIORITY_NOW);
        MemFree(stored, __FILE__, __LINE__);
        MultiArchiveFlush(local, wait);
    }
    // An id of 0 is added to the list and stored with it, but no file is looked up or deleted for
    // it.
    if (!fileId)
        return;
    CArchiveAsync* archive = MultiArchiveGetInfo(fileId, nullptr, nullptr, nullptr, nullptr);
    if (!archive)
        return;
    LogPrintfA(LOG_ERROR, "Deleting file 0x%08x", fileId);
    archive->DeleteFile(fileId, nullptr, nullptr, ARCHIVE_PRIORITY_NOW);
    MultiArchiveFlush(archive, wait);
}

bool MultiArchiveGetRemappedId(uint32_t fileId, unsigned kind, uint32_t* remappedId) {
    ASSERTMSG(remappedId, "remappedId");
    *remappedId = 0;
    // Only kind 1 is answered here, and it reads the records stored under kind 0: the two
    // numberings differ.
    if (kind != 1)
        return false;
    AssetDataBytes record;
    // The length test comes before the load, which reads four bytes. Bytes 78 56 34 12 give
    // 0x12345678; on any failure the output keeps the 0 set above.
    if (!AssetDataGetFirstRecord(fileId, 0, &record) || record.length != 4)
        return false;
    *remappedId = BytesLoadLe32(record.data);
    return true;
}

uint32_t MultiArchiveRemapId(uint32_t fileId, unsigned kind) {
    uint32_t id;
    // A result of 0 stands both for no remapping and for a record that holds 0; callers that must
    // tell them apart use MultiArchiveGetRemappedId.
    return MultiArchiveGetRemappedId(fileId, kind, &id) ? id : 0;
}

bool MultiArchiveFindRemappedId(uint32_t id, uint32_t a, uint32_t b, uint32_t* remappedId) {
    ASSERTMSG(remappedId, "remappedId");
    *remappedId = 0;
    TArray<AssetDataBytes> records;
    if (!AssetDataGetRecords(id, 1, &records))
        return false;
    for (const AssetDataBytes& record : records) {
        // Each record is three little-endian words. With records {7, 1, 2} and {9, 1, 3}, a search
        // for a = 1 and b = 3 yields 9. Records of another length are passed over, and the
        // earliest match wins.
        if (record.length == 12 && BytesLoadLe32(record.data + 4) == a && BytesLoadLe32(record.data + 8) == b) {
            *remappedId = BytesLoadLe32(record.data);
            return true;
        }
    }
    return false;
}

uint32_t MultiArchiveFindRemapped(uint32_t id, uint32_t a, uint32_t b) {
    uint32_t remapped;
    return MultiArchiveFindRemappedId(id, a, b, &remapped) ? remapped : 0;
}

void MultiArchiveShutdown() {
    // What was asked for as the program ends lands before the archives
    // close: a write may still be compressing on the job manager, or be
    // queued on the serial loader, which runs nothing once it stops.
    if (SerialLoaderGet()->IsInitialized()) {
        for (CArchiveAsync* archive : {MultiArchiveGetMainArchive(), MultiArchiveLocalGetArchive()}) {
            if (!archive)
                continue;
            // Running out of time is only logged. The flush still follows, and its wait has no
            // time limit.
            if (!archive->WaitUnfinished(SHUTDOWN_WAIT_MS))
                LogPrintfA(LOG_ERROR, "Archive operations still unfinished at shutdown");
            MultiArchiveFlush(archive, true);
        }
    }
    // The references go last, as the loop above still uses both archives.
    MultiArchiveSetMainArchive(nullptr);
    MultiArchiveLocalClose();
    // The list is the session's: a later start writes a new one.
    CCriticalSectionScope lock(s_corruptLock);
    if (s_corruptList) {
        MemDelete(s_corruptList);
        s_corruptList = nullptr;
    }
}

bool MultiArchiveOpenLocal(const char16_t*, uint32_t, unsigned, unsigned, CArchiveAsync* localArchive,
                           uint32_t maxLocalId) {
    return MultiArchiveLocalOpen(localArchive, maxLocalId);
}
