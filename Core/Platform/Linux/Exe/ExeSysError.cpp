/*
 * Sorts errno values into a small set of classes and turns those into the error codes of different
 * callers. Each map goes through ExeSysErrorClassify and switches on the class, so an errno is
 * placed once and a new one needs a line only there. The functions keep no state. The maps differ
 * on purpose in what they fold together: a read-only file system is an access error when opening
 * but a hardware error for disk transfers.
 */
#include "Core/Platform/Linux/Exe/ExeSysError.h"

#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/include/CoreError.h"

ExeSysErrorClass ExeSysErrorClassify(int error) {
    switch (error) {
    case 0:
        return EXE_SYS_ERROR_NONE;
    case ENOENT:
        return EXE_SYS_ERROR_NOT_FOUND;
    case EISDIR:
        return EXE_SYS_ERROR_IS_FOLDER;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case ENETUNREACH:  // a path on a network share
    case EHOSTUNREACH:
        return EXE_SYS_ERROR_BAD_PATH;
    case EACCES:
    case EPERM:
        return EXE_SYS_ERROR_ACCESS;
    case EEXIST:
        return EXE_SYS_ERROR_EXISTS;
    case EROFS:
        return EXE_SYS_ERROR_READ_ONLY;
    case ETXTBSY:
    case EBUSY:
        return EXE_SYS_ERROR_SHARING;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return EXE_SYS_ERROR_DISK_FULL;
    case EAGAIN:
    case ENOBUFS:
    case ENOMEM:
        return EXE_SYS_ERROR_SHORTAGE;
    case EMFILE:
    case ENFILE:
        return EXE_SYS_ERROR_NO_DESCRIPTORS;
    case EIO:
    case EBADMSG:
    case EUCLEAN:
    case ENXIO:
    case ENODEV:
        return EXE_SYS_ERROR_HARDWARE;
    // An errno not listed above, EINTR for example, ends here, and each map then gives it its
    // general failure.
    default:
        return EXE_SYS_ERROR_OTHER;
    }
}

unsigned ExeSysErrorToFileError(int error) {
    switch (ExeSysErrorClassify(error)) {
    case EXE_SYS_ERROR_NONE:
        return FILE_ERROR_NONE;
    case EXE_SYS_ERROR_NOT_FOUND:
    case EXE_SYS_ERROR_IS_FOLDER:  // a folder is not a file the layer opens
        return FILE_ERROR_NOT_FOUND;
    case EXE_SYS_ERROR_BAD_PATH:
        return FILE_ERROR_PATH;
    // This map has no result of its own for an existing name or a read-only file system; both come
    // out as denied access.
    case EXE_SYS_ERROR_ACCESS:
    case EXE_SYS_ERROR_EXISTS:
    case EXE_SYS_ERROR_READ_ONLY:
        return FILE_ERROR_ACCESS;
    case EXE_SYS_ERROR_SHARING:
        return FILE_ERROR_SHARING;
    default:
        LogPrintf(LOG_ERROR, u"DecodeFileError: Unexpected Win32 error [%#x]", error);
        return FILE_ERROR_PATH;
    }
}

unsigned ExeSysErrorClassifyDisk(int error) {
    switch (ExeSysErrorClassify(error)) {
    case EXE_SYS_ERROR_SHORTAGE:
    case EXE_SYS_ERROR_NO_DESCRIPTORS:
        return EXE_DISK_ERROR_RETRY;
    case EXE_SYS_ERROR_DISK_FULL:
        return EXE_DISK_ERROR_FULL;
    case EXE_SYS_ERROR_HARDWARE:
    case EXE_SYS_ERROR_READ_ONLY:
        return EXE_DISK_ERROR_HARDWARE;
    // Errno 0 lands here as well, so this is to be called only after a failure.
    default:
        return EXE_DISK_ERROR_OTHER;
    }
}

int ExeSysErrorToCreateDirectory(int error) {
    switch (ExeSysErrorClassify(error)) {
    case EXE_SYS_ERROR_NONE:
        return FILE_CREATE_DIR_OK;
    case EXE_SYS_ERROR_ACCESS:
    case EXE_SYS_ERROR_READ_ONLY:
        return FILE_CREATE_DIR_ACCESS_DENIED;
    case EXE_SYS_ERROR_EXISTS:
        return FILE_CREATE_DIR_FILE_EXISTS;
    // A missing parent folder (ENOENT) is among the cases that give the general failure.
    default:
        return FILE_CREATE_DIR_FAILED;
    }
}

int ExeSysErrorToCoreOpen(int error) {
    switch (ExeSysErrorClassify(error)) {
    case EXE_SYS_ERROR_NOT_FOUND:
        return CORE_FILE_NOT_FOUND;
    case EXE_SYS_ERROR_ACCESS:
    case EXE_SYS_ERROR_READ_ONLY:
        return CORE_FILE_ACCESS_DENIED;
    case EXE_SYS_ERROR_EXISTS:
        return CORE_FILE_ALREADY_EXISTS;
    case EXE_SYS_ERROR_NO_DESCRIPTORS:
        return CORE_FILE_TOO_MANY_OPEN;
    // A folder gives the general failure here, where ExeSysErrorToFileError reports it as not
    // found. Zero does too, as success has no case.
    default:
        return CORE_FILE_OPEN_FAILED;
    }
}
