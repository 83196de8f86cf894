// The platform file layer and the platform's exit callbacks.

#include "Core/Platform/Common/PlatformFile.h"

#include <atomic>
#include <cstddef>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"

namespace {

// Keeps one counted object per open path in a hash table and gives each object a current memory
// buffer that asynchronous IO fills or writes out. An open resolves the full path, finds or
// creates the object and may start a read; a lock on the content waits for that IO and returns a
// pointer into the buffer. A write swaps in a fresh buffer, while readers of the old one keep it
// alive through their locks. One lock guards the table, the file counts and the swap of the buffer
// pointer, and running IO holds references on both file and buffer. Exit callbacks are a separate
// list with its own lock.
enum BufferState : unsigned {
    STATE_INIT = 0,
    STATE_READING = 1,
    STATE_WRITING = 2,
    STATE_COMPLETE = 3,
};

constexpr unsigned WRITE_SHARED_FLAGS = FILE_OPEN_WRITE | FILE_OPEN_SHARED_READ;
constexpr unsigned OPEN_FILE_SLOTS = 8;
constexpr unsigned EXIT_CALLBACKS_CHUNK = 64;

using OpenFileTable = THash<CPlatformFile, const char16_t*, THashKeyI<const char16_t*>>;

// Entered twice by one thread when FileOpen starts a read, since the buffer then calls AddRef on
// the file. IO completion takes it too, through the file's Release, so no thread may wait for IO
// while holding it.
constinit CCriticalSection s_openFileLock;
constinit OpenFileTable* s_openFiles = nullptr;

constinit CCriticalSection s_exitLock;
constinit TArray<PlatformExitCallback>* s_exitCallbacks = nullptr;

}  // namespace

// A whole-file buffer: the content, a 16-bit zero after it, and what the
// file needs while its read or write runs.
class CPlatformFileBuffer final : public IFileAsyncNotify {
public:
    static CPlatformFileBuffer* Create(CPlatformFile* owner, IFileAsync* file, uint32_t size);
    static CPlatformFileBuffer* FromData(const uint8_t* data);

    void AddRef() { m_refCount.AddRef(); }
    void Release() {
        if (m_refCount.Release())
            MemDelete(this);
    }

    void StartRead();
    void StartWrite(const void* data);
    const uint8_t* Lock(uint32_t* outSize);
    void Unlock();
    bool IsComplete() const { return m_state.load(std::memory_order_seq_cst) == STATE_COMPLETE; }
    uint8_t* Data();

    // IFileAsyncNotify
    void OnReadComplete(IFileAsync*, uint32_t, uint64_t, uint64_t, void*) override { Complete(); }
    // Does nothing because a write takes one set of references for two operations. The flush that
    // follows ends the write and drops them.
    void OnWriteComplete(IFileAsync*, uint32_t, uint64_t, uint64_t, const void*) override {}
    void OnFlushComplete(IFileAsync*, uint32_t, uint64_t) override { Complete(); }
    void OnSequence(IFileAsync*, uint32_t) override {}

private:
    friend struct MemAccess;
    CPlatformFileBuffer(CPlatformFile* owner, IFileAsync* file, uint32_t size)
        : m_owner(owner), m_file(file), m_size(size) {}
    ~CPlatformFileBuffer() = default;
    // Keeps the buffer's memory and the open file alive until Complete, even if all users let go
    // meanwhile. Each call must be matched by exactly one Complete.
    void TakeIoReferences() {
        AddRef();
        m_owner->AddRef();
    }
    // The file's IO reference goes before the content shows as complete, so
    // that a reader who sees it complete sees the file's count settled too.
    void Complete() {
        // This may be the file's last reference, and its destructor then releases this buffer too.
        // The IO's own reference, dropped last, keeps the members valid until the end of the
        // function.
        m_owner->Release();
        m_state.store(STATE_COMPLETE, std::memory_order_seq_cst);
        Release();
    }

    CRefCount m_refCount{1};
    // A plain pointer, counted only while IO runs. A permanent reference would form a cycle, as
    // the file already holds its buffer.
    CPlatformFile* m_owner;
    std::atomic<unsigned> m_state{STATE_INIT};
    IFileAsync* m_file;
    // The operation that Lock waits for: the read, or for a write the flush rather than the write
    // before it.
    uint32_t m_ioId = 0;
    // All outstanding locks together hold one buffer reference, taken on the change from 0 to 1
    // and dropped on the change back to 0.
    std::atomic<unsigned> m_lockCount{0};
    uint32_t m_size;
};

namespace {

// The content follows the object in the same block.
constexpr size_t BUFFER_HEADER_BYTES = (sizeof(CPlatformFileBuffer) + 15) & ~size_t{15};

}  // namespace

CPlatformFileBuffer* CPlatformFileBuffer::Create(CPlatformFile* owner, IFileAsync* file, uint32_t size) {
    // The content and its 16-bit zero end follow the rounded-up object.
    const size_t extraBytes = BUFFER_HEADER_BYTES - sizeof(CPlatformFileBuffer) + size + 2;
    CPlatformFileBuffer* buffer = MemNewExtra<CPlatformFileBuffer>(MemCategoryGetFileCore(), extraBytes, owner, file, size);
    buffer->Data()[size] = 0;
    buffer->Data()[size + 1] = 0;
    return buffer;
}

// The inverse of Data, valid only for the exact pointer that Lock returned. A pointer moved into
// the content would give a wrong object.
CPlatformFileBuffer* CPlatformFileBuffer::FromData(const uint8_t* data) {
    return reinterpret_cast<CPlatformFileBuffer*>(const_cast<uint8_t*>(data) - BUFFER_HEADER_BYTES);
}

uint8_t* CPlatformFileBuffer::Data() { return reinterpret_cast<uint8_t*>(this) + BUFFER_HEADER_BYTES; }

void CPlatformFileBuffer::StartRead() {
    ASSERTMSG(m_state.load(std::memory_order_seq_cst) == STATE_INIT, "m_state == STATE_INIT");
    TakeIoReferences();
    m_state.store(STATE_READING, std::memory_order_seq_cst);
    m_file->ReadAsync(0, m_size, Data(), this, &m_ioId);
}

void CPlatformFileBuffer::StartWrite(const void* data) {
    ASSERTMSG(m_state.load(std::memory_order_seq_cst) == STATE_INIT, "m_state == STATE_INIT");
    // The caller's memory is free for reuse once this returns, because the IO works from the copy.
    MemCopy(Data(), data, m_size);
    TakeIoReferences();
    m_state.store(STATE_WRITING, std::memory_order_seq_cst);
    // An empty write has no bytes to send, and the flush alone cuts the file to 0.
    if (m_size)
        m_file->WriteAsync(0, m_size, Data(), this, nullptr);
    // The flush cuts the file to the new size; its completion makes the
    // content visible to readers.
    m_file->Flush(m_size, this, &m_ioId);
}

const uint8_t* CPlatformFileBuffer::Lock(uint32_t* outSize) {
    if (m_lockCount.fetch_add(1, std::memory_order_seq_cst) == 0)
        AddRef();
    // Complete content needs no wait, which also avoids touching the file pointer once the IO has
    // stopped keeping the file open.
    if (!IsComplete())
        m_file->Wait(m_ioId, SYNC_WAIT_INFINITE);
    if (outSize)
        *outSize = m_size;
    return Data();
}

void CPlatformFileBuffer::Unlock() {
    // The early load only catches an unlock without a lock. The subtraction decides who is last:
    // with two readers, 2 to 1 releases nothing and 1 to 0 drops the shared reference.
    const unsigned before = m_lockCount.load(std::memory_order_seq_cst);
    ASSERTMSG(before, "m_lockCount");
    if (before && m_lockCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        Release();
}

struct CPlatformFileAccess {
    static int HashOffset() { return static_cast<int>(offsetof(CPlatformFile, m_hashLink)); }

    static CPlatformFile* Create(const char16_t* path, IFileAsync* file, unsigned writeOpenError, uint64_t size) {
        CPlatformFile* object = MemNew<CPlatformFile>(MemCategoryGetFileCore());
        object->m_path = StrDup(path);
        object->m_file = file;
        object->m_writeOpenError = writeOpenError;
        object->m_initialSize = size;
        return object;
    }

    // Under the open-file lock.
    static CPlatformFile* FindOrOpen(const char16_t* path, unsigned flags, unsigned mode, unsigned* outError) {
        ASSERTMSG((flags & WRITE_SHARED_FLAGS) != WRITE_SHARED_FLAGS, "(flags & WRITE_SHARED_FLAGS) != WRITE_SHARED_FLAGS");
        if (!s_openFiles) {
            s_openFiles = MemNew<OpenFileTable>(MemCategoryGetFileCore());
            s_openFiles->Setup(OPEN_FILE_SLOTS, HashOffset());
        }
        // A path already open is shared as it stands: the open mode plays no part, and write
        // access depends on how the first open went.
        if (CPlatformFile* found = s_openFiles->Find(path)) {
            if ((flags & FILE_OPEN_WRITE) && found->m_writeOpenError) {
                *outError = found->m_writeOpenError;
                return nullptr;
            }
            *outError = FILE_ERROR_NONE;
            ++found->m_refCount;
            return found;
        }

        IFileAsync* file = nullptr;
        uint64_t size = 0;
        // Stays as the object's write error when the first open asks for shared reading. A later
        // open of that path with FILE_OPEN_WRITE then fails with FILE_ERROR_SHARING until the
        // object is gone.
        unsigned writeError = FILE_ERROR_SHARING;  // no write attempt made
        if (!(flags & FILE_OPEN_SHARED_READ)) {
            // Write access is tried even for a plain read, so that a later writer can share the
            // object. Failure is final only if the caller required writing; otherwise a shared
            // read is tried below.
            file = FileOpenAsync(path, FILE_OPEN_READ | FILE_OPEN_WRITE, mode, &writeError, &size);
            if (!file && (flags & FILE_OPEN_WRITE)) {
                *outError = writeError;
                return nullptr;
            }
        }
        if (!file) {
            unsigned readError = FILE_ERROR_NONE;
            file = FileOpenAsync(path, FILE_OPEN_READ | FILE_OPEN_SHARED_READ, mode, &readError, &size);
            if (!file) {
                *outError = readError;
                return nullptr;
            }
        }
        CPlatformFile* object = Create(path, file, writeError, size);
        s_openFiles->Add(object);
        object->m_refCount = 1;
        *outError = FILE_ERROR_NONE;
        return object;
    }

    // Runs under the open-file lock. An existing buffer is kept, so a second reader starts no
    // second read and content from WriteAll is not replaced by the old file.
    static void Load(CPlatformFile* object) {
        if (object->m_buffer)
            return;
        // Buffer sizes are 32-bit; the assertion catches a file of 4 GB or more, whose size would
        // not survive the cast.
        const uint32_t bufferSize = static_cast<uint32_t>(object->m_initialSize);
        ASSERTMSG(bufferSize == object->m_initialSize, "bufferSize == m_initialFileSize");
        object->m_buffer = CPlatformFileBuffer::Create(object, object->m_file, bufferSize);
        object->m_buffer->StartRead();
    }
};

CPlatformFile::~CPlatformFile() {
    ASSERTMSG(!m_hashLink.fullLink.IsLinked(), "!m_link.IsLinked()");
    if (m_buffer)
        m_buffer->Release();
    MemFree(m_path, __FILE__, __LINE__);
}

void CPlatformFile::Release() {
    {
        CCriticalSectionScope scope(s_openFileLock);
        ASSERTMSG(m_refCount, "m_refCount.count");
        // The count falls under the same lock that look-ups use, so no open can find the object
        // between its reaching 0 and its removal.
        if (!m_refCount || --m_refCount)
            return;
        // The last reference: no IO of this file's buffers is still running,
        // since every running IO holds one. The file is closed before its
        // path leaves the table: an open of the same path on another thread
        // (the last reference often goes on a File thread or a worker) must
        // not meet the lock of a file that is only closing and fail to share it.
        s_openFiles->Remove(this);
        m_file->Close();
        m_file = nullptr;
    }
    // Outside the lock, as the object can no longer be found. The path is freed only here because
    // the table uses it as its key until removal.
    MemDelete(this);
}

void CPlatformFile::AddRef() {
    CCriticalSectionScope scope(s_openFileLock);
    ++m_refCount;
}

unsigned CPlatformFile::GetRefCount() const {
    CCriticalSectionScope scope(s_openFileLock);
    return m_refCount;
}

FileTime CPlatformFile::GetLastWriteTime() { return m_file->GetLastWriteTime(); }

bool CPlatformFile::IsLoaded() const {
    // The lock keeps WriteAll from swapping and releasing the buffer between the two tests. After
    // a write the answer is false again until the flush completes.
    CCriticalSectionScope scope(s_openFileLock);
    return m_buffer && m_buffer->IsComplete();
}

const uint8_t* CPlatformFile::Lock(uint32_t* outSize) {
    TRef<CPlatformFileBuffer> buffer;
    {
        CCriticalSectionScope scope(s_openFileLock);
        ASSERTMSG(m_buffer, "m_buffer");
        if (!m_buffer) {
            if (outSize)
                *outSize = 0;
            return nullptr;
        }
        // Kept alive by this lock even if a write replaces it meanwhile.
        buffer = m_buffer;
    }
    // Waits with the open-file lock released, since the completion needs that lock to drop the
    // file's reference. The buffer's lock count then keeps the data alive after the local
    // reference ends.
    return buffer->Lock(outSize);
}

void CPlatformFile::Unlock(const uint8_t* data) {
    // Finds the buffer from the data and not from the file, whose current buffer may have been
    // replaced since the lock.
    if (data)
        CPlatformFileBuffer::FromData(data)->Unlock();
}

bool CPlatformFile::ReadAll(TArray<uint8_t>* bytes) {
    uint32_t size = 0;
    const uint8_t* data = Lock(&size);
    if (!data)
        return false;
    // Existing elements stay in front: with 10 bytes in the array and a 5-byte file, the count
    // becomes 15 and the copy starts at 10.
    const unsigned start = bytes->Count();
    bytes->SetCount(start + size);
    MemCopy(bytes->Data() + start, data, size);
    Unlock(data);
    return true;
}

void CPlatformFile::WriteAll(uint32_t size, const void* data) {
    CPlatformFileBuffer* buffer = CPlatformFileBuffer::Create(this, m_file, size);
    TRef<CPlatformFileBuffer> old;
    {
        CCriticalSectionScope scope(s_openFileLock);
        // Takes over the reference the file held on the old buffer without adding one. Readers or
        // IO still using that buffer hold their own.
        old = TRef<CPlatformFileBuffer>::Adopt(std::exchange(m_buffer, buffer));
    }
    old.Reset();
    buffer->StartWrite(data);
}

bool FileOpen(const char16_t* path, unsigned flags, unsigned openMode, CPlatformFile** outFile, unsigned* outError) {
    ASSERT(path);
    ASSERTMSG(outFile, "fileDest");
    ASSERT(openMode < FILE_OPEN_MODES);
    unsigned ignored = 0;
    unsigned& error = outError ? *outError : ignored;
    if (outFile)
        *outFile = nullptr;
    char16_t full[ENV_MAX_PATH];
    // Relative and absolute spellings of a file must become one key here, or they would get
    // separate objects.
    if (!path || !outFile || !EnvGetFullPath(path, ENV_MAX_PATH, full)) {
        error = FILE_ERROR_NOT_FOUND;
        return false;
    }
    // Held across the look-up, the open and the start of the read, so two threads opening the same
    // path get one object and one load.
    CCriticalSectionScope scope(s_openFileLock);
    CPlatformFile* file = CPlatformFileAccess::FindOrOpen(full, flags, openMode, &error);
    if (!file)
        return false;
    if (flags & FILE_OPEN_READ)
        CPlatformFileAccess::Load(file);
    *outFile = file;
    return true;
}

void PlatformAddExitCallback(PlatformExitCallback callback) {
    CCriticalSectionScope scope(s_exitLock);
    if (!s_exitCallbacks)
        s_exitCallbacks = MemNew<TArray<PlatformExitCallback>>(MemCategoryGetPlatform(), EXIT_CALLBACKS_CHUNK);
    s_exitCallbacks->Add(callback);
}

void PlatformRunExitCallbacks() {
    TMemOwner<TArray<PlatformExitCallback>> callbacks;
    {
        CCriticalSectionScope scope(s_exitLock);
        // Detaching the list lets the callbacks run without the lock, so one may add another. Such
        // an addition goes to a new list and waits for another run; a repeated run with nothing
        // added does nothing.
        callbacks.Reset(s_exitCallbacks);
        s_exitCallbacks = nullptr;
    }
    if (!callbacks)
        return;
    for (PlatformExitCallback callback : *callbacks)
        callback();
}
