// The support library's file stream over a POSIX descriptor.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Core/Platform/Linux/Exe/ExeSysError.h"
#include "Core/include/CoreFile.h"

namespace {

// The error object is sticky: Open, Read, Write, Seek and Tell return at once when it already
// holds a failure, so a caller can chain several calls and check once at the end. Close does not
// look at it.
bool StreamFailed(const CoreError* error) { return !CoreErrorIsOk(*error); }

void SetStreamError(CoreError* error, int32_t code) { CoreErrorSet(error, CORE_ERROR_FILE, code); }

// The two append modes rely on O_APPEND, by which the system puts each write at the current end of
// the file, whatever Seek did before. An unknown mode opens for reading only and does not create
// the file.
int StreamOpenFlags(int mode) {
    switch (mode) {
        case CORE_FILE_READ_WRITE:
            return O_RDWR | O_CREAT;
        case CORE_FILE_CREATE:
        case CORE_FILE_TRUNCATE:
            return O_RDWR | O_CREAT | O_TRUNC;
        case CORE_FILE_APPEND:
            return O_WRONLY | O_APPEND | O_CREAT;
        case CORE_FILE_READ_APPEND:
            return O_RDWR | O_APPEND | O_CREAT;
        default:
            return O_RDONLY;
    }
}

}  // namespace

bool CoreFileStream::Open(CoreError* error, const char* path, int mode, bool privateFile) {
    if (StreamFailed(error))
        return false;
    if (IsOpen()) {
        SetStreamError(error, CORE_FILE_ALREADY_OPEN);
        return false;
    }
    // The mode matters only when open creates the file. The user's umask narrows 0666 further; a
    // private file is for its owner alone.
    const mode_t permission = privateFile ? 0600 : 0666;
    int fd;
    do {
        fd = open(path, StreamOpenFlags(mode) | O_CLOEXEC, permission);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetStreamError(error, ExeSysErrorToCoreOpen(errno));
        return false;
    }
    m_fd.Reset(fd);
    return true;
}

size_t CoreFileStream::Read(CoreError* error, void* data, size_t bytes) {
    if (StreamFailed(error))
        return 0;
    if (!IsOpen()) {
        CoreErrorSet(error, CORE_ERROR_GENERIC, CORE_ERROR_END_OF_STREAM);
        return 0;
    }
    size_t done = 0;
    // read may return less than asked, so it is repeated until the request is filled or the file
    // ends. With 10 bytes wanted and 6 left, the calls give 6 and 0, and the caller gets 6
    // together with CORE_ERROR_END_OF_STREAM.
    while (done < bytes) {
        const ssize_t got = read(m_fd.Get(), static_cast<char*>(data) + done, bytes - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            SetStreamError(error, errno == EBADF ? CORE_FILE_LOCKED : CORE_FILE_READ_FAILED);
            return done;
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    if (done < bytes)
        CoreErrorSet(error, CORE_ERROR_GENERIC, CORE_ERROR_END_OF_STREAM);
    return done;
}

size_t CoreFileStream::Write(CoreError* error, const void* data, size_t bytes) {
    if (StreamFailed(error))
        return 0;
    if (!IsOpen()) {
        SetStreamError(error, CORE_FILE_CLOSED);
        return 0;
    }
    size_t done = 0;
    while (done < bytes) {
        const ssize_t wrote = write(m_fd.Get(), static_cast<const char*>(data) + done, bytes - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno; treating it as a full disk ends the loop,
        // which would otherwise spin.
        if (wrote <= 0) {
            const int code = wrote < 0 ? errno : ENOSPC;
            SetStreamError(error, code == EBADF                                               ? CORE_FILE_LOCKED
                           : ExeSysErrorClassify(code) == EXE_SYS_ERROR_DISK_FULL ? CORE_FILE_OUT_OF_SPACE
                                                                                   : CORE_FILE_WRITE_FAILED);
            return done;
        }
        done += static_cast<size_t>(wrote);
    }
    return done;
}

int64_t CoreFileStream::Seek(CoreError* error, int64_t offset, int origin) {
    if (StreamFailed(error))
        return 0;
    if (!IsOpen()) {
        SetStreamError(error, CORE_FILE_CLOSED);
        return 0;
    }
    // An origin that is neither CORE_SEEK_CURRENT nor CORE_SEEK_END counts from the start of the
    // file.
    const int whence = origin == CORE_SEEK_CURRENT ? SEEK_CUR : origin == CORE_SEEK_END ? SEEK_END : SEEK_SET;
    const off_t at = lseek(m_fd.Get(), offset, whence);
    if (at < 0) {
        SetStreamError(error, CORE_FILE_SEEK_FAILED);
        return 0;
    }
    return at;
}

int64_t CoreFileStream::Tell(CoreError* error) {
    if (StreamFailed(error))
        return 0;
    if (!IsOpen()) {
        SetStreamError(error, CORE_FILE_CLOSED);
        return 0;
    }
    // Moving by 0 from the current position changes nothing and yields the offset.
    const off_t at = lseek(m_fd.Get(), 0, SEEK_CUR);
    if (at < 0) {
        SetStreamError(error, CORE_FILE_TELL_FAILED);
        return 0;
    }
    return at;
}

void CoreFileStream::Close() {
    m_fd.Reset();
}
