#pragma once
// The asset load interface: the one door through which the engine and the
// game load, write, delete and pre-fetch data files. A path that encodes an
// archive file id names an archive file, any other path a plain file. The
// interface does no I/O itself: every call goes to a back end of five
// functions that the client installs once at start-up (AssetSetBackend).
//
// A load names its data's destination (a buffer of at least `length` bytes)
// or a decode function that receives the bytes piece by piece, an optional
// ILoadNotify (called once when the load ends: with the destination and
// length, or with size 0 when it was cancelled) and an optional handle out
// (a new reference to the load's CLoadHandle, which the caller releases):
//
//   struct CLoaded : ILoadNotify { void OnLoaded(void* data, uint32_t size) override; } notify;
//   CLoadHandle* handle = nullptr;
//   AssetLoad(path, size, buffer, &notify, &handle, LOAD_PRIORITY_NORMAL, nullptr, nullptr);
//   ... AssetLoadFinish(path, &notify, &handle);   // when the data is needed now
//   handle->Release();
//
// OnLoaded runs on the thread that finishes the load: the serial loader for
// queued loads, the calling thread for LOAD_PRIORITY_IMMEDIATE loads that an
// archive serves (they finish before AssetLoad returns).

#include <atomic>
#include <cstdint>

#include "Services/File3/FileArchive.h"
#include "Services/LoadHandle/LoadHandle.h"

class IPackFile;

// Most urgent first; they also order the serial loader.
enum LoadPriority : unsigned {
    LOAD_PRIORITY_IMMEDIATE = 0,
    LOAD_PRIORITY_HIGH = 1,
    LOAD_PRIORITY_NORMAL = 2,
    LOAD_PRIORITY_LOW = 3,
    LOAD_PRIORITY_BACKGROUND = 4,
    LOAD_PRIORITIES = 5,
};

// "Immediate", "High", "Normal", "Low", "Background".
const char* AssetPriorityName(unsigned priority);

// Whether the file is known; its size in bytes; whether its content is at hand.
using AssetGetInfoFunc = bool (*)(const char16_t* path, uint64_t* size, bool* present);
using AssetLoadFunc = void (*)(const char16_t* path, uint32_t offset, uint32_t length, void* destination,
                               ILoadNotify* notify, CLoadHandle** handle, unsigned priority,
                               FileDataCallback decodeFunc, void* decodeParam);
using AssetWriteFunc = bool (*)(const char16_t* path, uint32_t size, const void* data);
using AssetDeleteFunc = bool (*)(const char16_t* path);
using AssetPreCacheFunc = void (*)(const char16_t* path);

// Installs the back end, once (each slot must be empty).
void AssetSetBackend(AssetGetInfoFunc getInfo, AssetLoadFunc load, AssetWriteFunc write, AssetDeleteFunc remove,
                     AssetPreCacheFunc preCache);
// Empties the back-end table: for tests, which install one back end after another.
void AssetClearBackend();
// Whether a back end is installed (a tool or test may run without one).
bool AssetHasBackend();

// Starts the asset CPU worker and the serial loader, and registers
// AssetShutdown with the platform's exit callbacks. Once until AssetShutdown.
void AssetInitialize();
// Stops the serial loader, then the asset CPU worker.
void AssetShutdown();

// size and present may be null.
bool AssetGetInfo(const char16_t* path, uint64_t* size, bool* present);
// The name the asset layer knows a file by: the name itself, else its
// loose-file form (FileNameTableRedirectPath); null when it knows neither.
// size (may be null) gets the known file's size.
const char16_t* AssetKnownName(const char16_t* name, uint64_t* size);
// A whole file (offset 0) into destination, or through decodeFunc.
void AssetLoad(const char16_t* path, uint32_t length, void* destination, ILoadNotify* notify, CLoadHandle** handle,
               unsigned priority, FileDataCallback decodeFunc, void* decodeParam);
// The whole file through decodeFunc.
void AssetLoadDecoded(const char16_t* path, FileDataCallback decodeFunc, void* decodeParam, ILoadNotify* notify,
                      CLoadHandle** handle, unsigned priority);
// Content [offset, offset + length) into destination, or through decodeFunc.
void AssetLoadRange(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
                    CLoadHandle** handle, unsigned priority, FileDataCallback decodeFunc, void* decodeParam);
// False when no write (delete) function is installed.
bool AssetWrite(const char16_t* path, uint32_t size, const void* data);
bool AssetDelete(const char16_t* path);
void AssetPreCache(const char16_t* path);

// Makes a load started earlier finish now: a load that completed returns at
// once; one in progress is waited for; one still queued is cancelled (its
// notify not called) and loaded again at LOAD_PRIORITY_IMMEDIATE into the
// same destination, *handle then naming the new load. notify (optional)
// receives the data and length, or size 0 when the load failed.
void AssetLoadFinish(const char16_t* path, ILoadNotify* notify, CLoadHandle** handle);

// Loads a whole file and turns it into a pack file.
class CAssetPackLoad final : private ILoadNotify {
public:
    CAssetPackLoad(const CAssetPackLoad&) = delete;
    CAssetPackLoad& operator=(const CAssetPackLoad&) = delete;

    void Release();
    void AddRef() { ++m_refCount; }
    unsigned GetRefCount() const { return m_refCount; }
    // The load has ended (pack file made, or none).
    bool IsReady() const { return m_done.load(std::memory_order_acquire); }
    // Cancels a load that has not started; true when it did.
    bool Cancel();
    // As CLoadHandle::CancelOrWait; true when the load was cancelled.
    bool CancelOrWait(bool notify);
    // The pack file (no new reference), or null when the file was unknown,
    // its load was cancelled or its bytes are not a sound pack file. An
    // archive file whose header is sound but whose chunks are damaged is
    // reported to the file layer as corrupt (recoverable) as well.
    IPackFile* GetPackFile();

private:
    friend struct MemAccess;
    friend CAssetPackLoad* AssetLoadPackFile(const char16_t* path, uint32_t packFlags, uint8_t memTag,
                                             int memCategory);
    CAssetPackLoad(uint32_t packFlags, uint8_t memTag, int memCategory);
    ~CAssetPackLoad();
    void Start(const char16_t* path);
    void OnLoaded(void* data, uint32_t size) override;

    unsigned m_refCount = 1;  // owned by one thread
    uint32_t m_packFlags;
    uint8_t m_memTag;
    int m_memCategory;
    CLoadHandle* m_handle = nullptr;
    IPackFile* m_pack = nullptr;
    void* m_buffer = nullptr;
    uint32_t m_fileId = 0;  // the archive id, 0 for a plain path
    std::atomic<uint32_t> m_done{0};
};

// One reference for the caller. packFlags go to PackFileCreateEx (with
// PACKFILE_CREATE_TRANSFER_OWNERSHIP); memCategory MEM_CATEGORY_INVALID: "Packfile".
CAssetPackLoad* AssetLoadPackFile(const char16_t* path, uint32_t packFlags, uint8_t memTag = 1,
                                  int memCategory = -1);
