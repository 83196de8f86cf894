// Writes into an archive file system: the content is framed in checksummed
// blocks (compressed when that pays) into a buffer of its own, outside the
// archive lock, and handed to the store, which writes it from that buffer.
// Writes to one stream are serialised; a write waits until no read of the
// entry it replaces is in flight, so that no read meets space given up.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/File3/FileArchiveInt.h"

using File::CStreamedFile;

namespace {

uint8_t* WriteBufferAlloc(uint32_t bytes) {
    return static_cast<uint8_t*>(MemAlloc(1, bytes, 0, false, __FILE__, __LINE__, MemCategoryGetFileService()));
}

}  // namespace

CStreamedFile* CArchiveFileSystem::PrepareWrite(uint32_t fileId, unsigned stream, uint32_t* handleWriteState,
                                                FileWriteCompletion* completion) {
    ASSERT(m_flags & FILE_OPEN_FLAG_WRITE);
    CStreamedFile* file;
    for (;;) {
        file = Find(fileId, stream);
        if (file && (file->IsWriting() || file->IsReading())) {
            TRef<CStreamedFile>(file)->WaitDone(true);
            continue;
        }
        // Linked ids read the same entry.
        uint32_t index;
        if (ArchiveFindFile(m_store, fileId, stream, &index) && WaitForStream(index, 0, true, true))
            continue;
        break;
    }
    if (!file) {
        file = MemNew<CStreamedFile>(MemCategoryGetFileService(), this, fileId, stream);
        m_streams.Add(Key(fileId, stream), file);
    }
    if (handleWriteState && !*handleWriteState) {
        // The handle keeps the stream open until it is released.
        *handleWriteState = 1;
        ++file->m_openCount;
        m_openReadHandles.fetch_add(1, std::memory_order_relaxed);
        AddRef();
    }
    if (completion)
        file->m_writeCompletions.InsertTail(completion);
    if (file->m_activeWriteCount++ == 0)
        ++m_writingStreams;
    file->AddRef();  // the write's own
    AddIoRef();
    return file;
}

bool CArchiveFileSystem::StoreWrite(CStreamedFile* file, uint32_t storedSize, uint32_t extraBytes) {
    m_activeFile = file;
    uint32_t index = 0;
    ArchiveWriteFile(m_store, file->m_fileId, file->m_stream, &index, file->m_writeBuffer, storedSize, extraBytes);
    m_activeFile = nullptr;
    file->m_mftIndex = index;
    if (storedSize)
        return true;
    // Nothing to write, so no completion will come: the caller completes the
    // write once it has left the lock; until then it counts as in flight.
    file->m_op = File::OP_WRITING;
    file->ResetDone();
    return false;
}

void CArchiveFileSystem::SubmitWrite(uint32_t fileId, unsigned stream, uint8_t* buffer, uint32_t storedSize,
                                     uint32_t extraBytes, uint32_t* handleWriteState, FileWriteCompletion* completion,
                                     bool mustBeNew) {
    CStreamedFile* file;
    bool issued;
    {
        CCriticalSectionScope lock(FileArchiveLock());
        if (mustBeNew)
            ASSERTMSG(!Find(fileId, stream), "!file");
        file = PrepareWrite(fileId, stream, handleWriteState, completion);
        ASSERTMSG(!file->m_raw, "!m_raw");
        ASSERT(!file->m_writeBuffer);
        file->m_writeBuffer = buffer;
        issued = StoreWrite(file, storedSize, extraBytes);
    }
    if (!issued)
        file->CompleteWrite(false, 0);
}

void CArchiveFileSystem::Write(uint32_t fileId, unsigned stream, uint32_t size, const void* data, uint32_t flags,
                               uint32_t* handleWriteState, FileWriteCompletion* completion) {
    uint32_t stored = FileGetStoredCapacity(size);
    uint8_t* buffer = WriteBufferAlloc(stored);
    uint32_t header;
    FileCompressAndEncode(size, data, &stored, buffer, &header, flags);
    SubmitWrite(fileId, stream, buffer, stored, header, handleWriteState, completion, false);
}

void CArchiveFileSystem::WriteCompressed(uint32_t fileId, unsigned stream, uint32_t storedSize, const void* data,
                                         uint32_t uncompressedSize, uint32_t flags, uint32_t* handleWriteState,
                                         FileWriteCompletion* completion) {
    const uint32_t capacity = FileGetStoredCapacity(storedSize);
    uint8_t* buffer = WriteBufferAlloc(capacity);
    if (storedSize)
        memcpy(buffer, data, storedSize);
    uint32_t stored, header;
    FileEncodeStored(uncompressedSize, storedSize, capacity, buffer, &stored, &header, flags);
    SubmitWrite(fileId, stream, buffer, stored, header, handleWriteState, completion, false);
}

void CArchiveFileSystem::WriteStored(uint32_t fileId, unsigned stream, const void* data, uint32_t size,
                                     uint32_t extraBytes, FileWriteCompletion* completion) {
    uint8_t* buffer = WriteBufferAlloc(size ? size : 1);
    if (size)
        memcpy(buffer, data, size);
    SubmitWrite(fileId, stream, buffer, size, extraBytes, nullptr, completion, true);
}

void CStreamedFile::OnWriteComplete(IFileAsync*, uint32_t ioId, uint64_t, uint64_t, const void*) {
    CompleteWrite(true, ioId);
}

// The end of a write: its I/O completed, or there was none (empty stored data).
void CStreamedFile::CompleteWrite(bool hadIo, uint32_t ioId) {
    CArchiveFileSystem* fs = m_fs;
    TListDeclare<FileWriteCompletion, offsetof(FileWriteCompletion, link)> done;
    {
        CCriticalSectionScope lock(FileArchiveLock());
        ASSERT(!hadIo || m_ioId == ioId);
        ASSERT(m_op == File::OP_WRITING);
        m_op = File::OP_DONE;
        ASSERT(m_activeWriteCount > 0);
        MemFree(m_writeBuffer, __FILE__, __LINE__);
        m_writeBuffer = nullptr;
        if (--m_activeWriteCount == 0) {
            --fs->m_writingStreams;
            while (FileWriteCompletion* record = m_writeCompletions.Head()) {
                m_writeCompletions.Unlink(record);
                done.InsertTail(record);
            }
            if (!m_openCount) {
                fs->Forget(this);
            } else if (!m_consumer) {
                // Whoever holds the stream open sees the new content: read it
                // again (readers keep the old content while they hold it locked).
                unsigned error;
                if (PrepareRead(0, 0, &error)) {
                    fs->m_scheduler->Queue(this);
                    fs->m_scheduler->StartNext();
                }
            }
        }
        if (m_op == File::OP_DONE)
            m_doneEvent.Set();
    }
    // The file system's part is over before the callers hear of it: one may
    // drop the last reference to it from its callback.
    fs->ReleaseIoRef();
    while (FileWriteCompletion* record = done.Head()) {
        done.Unlink(record);
        record->callback(record->user, m_fileId, m_stream);
    }
    Release();  // the write's own
}
