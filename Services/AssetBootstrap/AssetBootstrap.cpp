// The asset layer's custom opener for the file layer.

#include "Services/AssetBootstrap/AssetBootstrap.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/Asset/Asset.h"
#include "Services/File3/File.h"

namespace {

// The size of the path buffer in both file classes, counted in char16_t units, and the limit
// passed to StrCopy.
constexpr unsigned BOOTSTRAP_PATH_CHARS = 260;

// A whole file loaded through the asset interface. The caller holds one
// reference, the load another until it has ended.
class CAssetBootstrapReadFile final : public IFilePlatform, private ILoadNotify {
public:
    // Starts no load: Open calls Start next, with the size it got from AssetGetInfo. The path is
    // copied, so the caller's string may go away once the constructor returns.
    CAssetBootstrapReadFile(const char16_t* path, FileDataCallback consumer, FileCompletionProc completion,
                            void* user)
        : m_consumer(consumer), m_completion(completion), m_user(user) {
        StrCopy(m_path, path, BOOTSTRAP_PATH_CHARS);
    }

    void Start(uint64_t size) {
        ASSERTMSG(size <= 0xFFFFFFFFu, "size <= (unsigned)-1");
        m_size = static_cast<uint32_t>(size);
        // A file of size 0 still asks for one byte, so Lock has a buffer to return along with the
        // size 0.
        m_buffer = MemAlloc(1, m_size ? m_size : 1, 0, false, __FILE__, __LINE__, MemCategoryGetUncategorized());
        // This must come before AssetLoad. If the load ended with the count still at 1, OnLoaded
        // would take the caller for gone, skip the callbacks, and delete the object the caller is
        // about to use.
        ++m_refCount;  // the load's
        AssetLoad(m_path, m_size, m_buffer, this, &m_handle, LOAD_PRIORITY_NORMAL, nullptr, nullptr);
    }

    // Counts down under the lock but deletes outside it, because the lock is a member and must be
    // released before the object goes. If the caller releases first, the count goes from 2 to 1
    // and OnLoaded later deletes the file.
    void Release() override {
        bool last;
        {
            CCriticalSectionScope lock(m_lock);
            ASSERTMSG(m_refCount, "m_refCount.count");
            last = --m_refCount == 0;
        }
        if (last)
            MemDelete(this);
    }

    const void* Lock(uint32_t* size) override {
        // A load finished now still ends in OnLoaded, which drops the load's reference.
        AssetLoadFinish(m_path, this, &m_handle);
        *size = m_size;
        return m_buffer;
    }
    // Nothing to undo: the buffer stays in place until the destructor frees it.
    void Unlock(const void*) override {}
    void Write(uint32_t, const void*) override { ASSERTMSG(false, "AssetBootstrap: IFile::Write not supported"); }
    // A ready handle is not enough: m_done is set after the callbacks, so true also means that
    // they have returned or were skipped.
    bool IsLoaded() override { return m_handle && m_handle->IsReady() && m_done; }

private:
    friend struct ::MemAccess;
    // Runs after both references are dropped, so the load has ended before its buffer is freed.
    ~CAssetBootstrapReadFile() {
        if (m_handle)
            m_handle->Release();
        MemFree(m_buffer, __FILE__, __LINE__);
    }

    // Hands over the whole file as one block at offset 0, flagged both first and last. An empty
    // file skips the consumer but still calls the completion. The lock is held throughout, so a
    // Release on another thread waits for the callbacks, and m_user is not used after that Release
    // returns.
    void OnLoaded(void* data, uint32_t size) override {
        {
            CCriticalSectionScope lock(m_lock);
            if (m_refCount > 1) {  // the caller still holds the file
                if (m_consumer && size) {
                    const unsigned result =
                        m_consumer(data, size, 0, size, FILE_DATA_FIRST | FILE_DATA_LAST, m_user);
                    ASSERTMSG(!result, "AssetBootstrap: Decode failed");
                }
                if (m_completion)
                    m_completion(m_user);
            }
            m_done = true;
        }
        // Stays outside the locked scope and comes last, since it may delete this object together
        // with m_lock.
        Release();  // the load's
    }

    CCriticalSection m_lock;
    unsigned m_refCount = 1;  // the caller's
    char16_t m_path[BOOTSTRAP_PATH_CHARS];
    FileDataCallback m_consumer;
    FileCompletionProc m_completion;
    void* m_user;
    bool m_done = false;
    CLoadHandle* m_handle = nullptr;
    uint32_t m_size = 0;
    void* m_buffer = nullptr;
};

// Stores the whole file in one write.
class CAssetBootstrapWriteFile final : public IFilePlatform {
public:
    explicit CAssetBootstrapWriteFile(const char16_t* path) { StrCopy(m_path, path, BOOTSTRAP_PATH_CHARS); }
    // No count is needed: nothing but the caller refers to this object, so the first Release
    // deletes it.
    void Release() override { MemDelete(this); }
    const void* Lock(uint32_t*) override {
        ASSERTMSG(false, "Not implemented");
        return nullptr;
    }
    void Unlock(const void*) override { ASSERTMSG(false, "Not implemented"); }
    // No offset is passed on, so a second call is another store to the same path and not an
    // append.
    void Write(uint32_t size, const void* data) override { AssetWrite(m_path, size, data); }
    bool IsLoaded() override {
        ASSERTMSG(false, "Not implemented");
        return false;
    }

private:
    friend struct ::MemAccess;
    ~CAssetBootstrapWriteFile() = default;
    char16_t m_path[BOOTSTRAP_PATH_CHARS];
};

class CAssetBootstrapOpener final : public ICustomOpener {
public:
    constexpr CAssetBootstrapOpener() = default;

    bool Exists(const char16_t* path) override { return AssetGetInfo(path, nullptr, nullptr); }
    bool Exists(uint32_t fileId, unsigned stream) override { return Exists(Path(fileId, stream).text); }

    // Returns a file whose one reference belongs to the caller. Without the write flag the open
    // counts as a read and fails with null if the asset is not found. A write open makes no such
    // check and ignores the callbacks.
    IFilePlatform* Open(const char16_t* path, unsigned flags, FileDataCallback consumer,
                        FileCompletionProc completion, void* user, unsigned* error) override {
        ASSERTMSG(!((flags & FILE_OPEN_FLAG_READ) && (flags & FILE_OPEN_FLAG_WRITE)),
                  "!((flags & FILE_OPEN_READ) && (flags & FILE_OPEN_WRITE))");
        if (flags & FILE_OPEN_FLAG_WRITE) {
            *error = FILE_OPEN_ERROR_NONE;
            return MemNew<CAssetBootstrapWriteFile>(MemCategoryGetUncategorized(), path);
        }
        uint64_t size = 0;
        if (!AssetGetInfo(path, &size, nullptr)) {
            *error = FILE_OPEN_ERROR_NOT_FOUND;
            return nullptr;
        }
        auto* file =
            MemNew<CAssetBootstrapReadFile>(MemCategoryGetUncategorized(), path, consumer, completion, user);
        file->Start(size);
        *error = FILE_OPEN_ERROR_NONE;
        return file;
    }

    IFilePlatform* Open(uint32_t fileId, unsigned stream, unsigned flags, FileDataCallback consumer,
                        FileCompletionProc completion, void* user, unsigned* error) override {
        // The temporary path lives until the nested call has returned, and the file classes copy
        // it.
        return Open(Path(fileId, stream).text, flags, consumer, completion, user, error);
    }

    bool Delete(const char16_t* path) override { return AssetDelete(path); }
    // Builds the path of stream 0 alone; paths of other streams are not touched.
    bool Delete(uint32_t fileId) override { return AssetDelete(Path(fileId, 0).text); }

private:
    // Wraps the array so that Path can return it by value.
    struct IdPath {
        char16_t text[FILE_ID_PATH_CHARS];
    };
    static IdPath Path(uint32_t fileId, unsigned stream) {
        IdPath path;
        FileConvertIdToPath(fileId, stream, path.text);
        return path;
    }
};

// Initialized at compile time, so it does not depend on the order of static constructors. It has
// static storage because the file layer is given its address.
constinit CAssetBootstrapOpener s_opener;

}  // namespace

void AssetBootstrapInitialize() {
    FileSetCustomOpener(&s_opener);
    const uint32_t plainPaths = FILE_ID_UNUSED;
    FileExcludeCustomOpenerIds(1, &plainPaths);
}
