// Streamed reads: loads for load handles and reads into a buffer. The
// stored bytes go straight into the destination (or a decode function) as
// the archive file system decodes them; no copy of the whole file is made.

#include <algorithm>
#include <cstring>

#include "Core/Platform/Common/Log.h"
#include "Services/ArchiveAsync/ArchiveAsyncInt.h"
#include "Services/File3/File.h"
#include "Services/LoadHandle/LoadHandle.h"

namespace {

unsigned Consume(const void* data, uint32_t size, uint32_t offset, uint32_t total, unsigned mode, void* user) {
    auto* state = static_cast<ArchiveReadState*>(user);
    if (state->decodeFunc)
        return state->decodeFunc(data, size, offset, total, mode, state->decodeParam);
    if ((mode & FILE_DATA_CLOSED) || state->done.load(std::memory_order_acquire))
        return 0;
    if (mode & FILE_DATA_ABORTED) {
        LogPrintfA(LOG_ERROR, "Decode was cancelled in the middle of a file-load (0x%08x[%u]). Corrupted?",
                   state->fileId, state->stream);
        return 0;
    }
    // Pieces count from the start of the range, unless the file system
    // delivers the whole content (a compressed stream ignores ranges): then
    // they count from the content's start and the range is cut out of them.
    const uint64_t start = total == state->length ? 0 : state->offset;
    const uint64_t low = std::max<uint64_t>(offset, start);
    const uint64_t high = std::min<uint64_t>(uint64_t{offset} + size, start + state->length);
    if (low < high) {
        std::memcpy(state->target + (low - start), static_cast<const uint8_t*>(data) + (low - offset), high - low);
        state->received += static_cast<uint32_t>(high - low);
    }
    return 0;
}

void ReadComplete(void* user) { static_cast<ArchiveReadState*>(user)->complete.Set(); }

class CLoadOp final : public CArchiveOp {
public:
    CLoadOp(CArchiveAsync* archive, uint32_t fileId, unsigned stream, CLoadHandle* handle,
            FileDataCallback decodeFunc, void* decodeParam)
        : CArchiveOp(archive, nullptr), m_handle(handle) {
        ASSERTMSG(handle->GetDestination() || decodeFunc, "target || decodeFunc");
        m_handle->AddRef();
        m_state.fileId = fileId;
        m_state.stream = static_cast<uint8_t>(stream);
        m_state.target = static_cast<uint8_t*>(handle->GetDestination());
        m_state.offset = handle->GetOffset();
        m_state.length = handle->GetLength();
        m_state.decodeFunc = decodeFunc;
        m_state.decodeParam = decodeParam;
    }
    // A load handle is its own way to cancel: the queued operation only cleans up.
    bool Cancel() override { return false; }

private:
    ~CLoadOp() override { m_handle->Release(); }

    uint32_t Run() override {
        m_began = m_handle->Begin();
        if (!m_began)
            return ARCHIVE_OP_CANCELLED;  // cancelled while queued
        return ArchiveAsyncStreamedRead(Fs(), &m_state) ? ARCHIVE_OP_SUCCEEDED : ARCHIVE_OP_FAILED;
    }

    // The handle hears of the outcome outside the archive's operation lock.
    void Finish(uint32_t result) override {
        if (m_began) {
            if (result == ARCHIVE_OP_SUCCEEDED) {
                m_handle->Complete();
            } else {
                char16_t path[FILE_ID_PATH_CHARS];
                FileConvertIdToPath(m_state.fileId, m_state.stream, path);
                m_handle->OnFailed(path);
            }
        }
        CArchiveOp::Finish(result);
    }

    CLoadHandle* m_handle;
    ArchiveReadState m_state;
    bool m_began = false;
};

class CReadOp final : public CArchiveOp {
public:
    CReadOp(CArchiveAsync* archive, IArchiveNotify* notify, uint32_t fileId, unsigned stream, uint32_t offset,
            uint32_t length, void* destination)
        : CArchiveOp(archive, notify) {
        ASSERTMSG(destination, "target || decodeFunc");
        m_state.fileId = fileId;
        m_state.stream = static_cast<uint8_t>(stream);
        m_state.target = static_cast<uint8_t*>(destination);
        m_state.offset = offset;
        m_state.length = length;
    }

private:
    uint32_t Run() override {
        return ArchiveAsyncStreamedRead(Fs(), &m_state) ? ARCHIVE_OP_SUCCEEDED : ARCHIVE_OP_FAILED;
    }
    ArchiveReadState m_state;
};

}  // namespace

bool ArchiveAsyncStreamedRead(IFileSystem* fs, ArchiveReadState* state) {
    unsigned error = 0;
    if (!fs->OpenForRead(state->fileId, state->stream, state->offset, state->length, Consume, ReadComplete, state,
                         false, &error) ||
        error)
        return false;
    state->complete.Wait(false);
    state->done.store(true, std::memory_order_release);
    // The completion sets the event under the archive lock, which IsReadDone
    // takes: once it returns nobody touches the event any more.
    unsigned readResult = FILE_READ_OK;
    fs->IsReadDone(state->fileId, state->stream, false, &readResult);
    fs->Close(state->fileId, state->stream);
    if (state->decodeFunc) {
        // A decoder may stop the read on purpose; damaged stored data is a failure.
        return readResult != FILE_READ_CORRUPT;
    }
    if (state->received != state->length) {
        LogPrintfA(LOG_ERROR, "File size mismatch from archive for 0x%08x[%u]; expected = %u, actual = %u",
                   state->fileId, state->stream, state->length, state->received);
        FileReportCorruption(state->fileId, 1);
        return false;
    }
    return true;
}

void CArchiveAsync::Load(uint32_t fileId, unsigned stream, CLoadHandle* handle, unsigned priority,
                         FileDataCallback decodeFunc, void* decodeParam) {
    ArchiveAsyncStartNew<CLoadOp>(nullptr, priority, this, fileId, stream, handle, decodeFunc, decodeParam);
}

void CArchiveAsync::Read(uint32_t fileId, unsigned stream, uint32_t offset, uint32_t length, void* destination,
                         CArchiveOp** handle, IArchiveNotify* notify, unsigned priority) {
    ASSERTMSG(handle || notify, "handle || notify");
    ArchiveAsyncStartNew<CReadOp>(handle, priority, this, notify, fileId, stream, offset, length, destination);
}
