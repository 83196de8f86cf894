#include "Core/Platform/Linux/Exe/ExeSysError.h"

#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Log.h"

unsigned ExeSysErrorToFileError(int error) {
    switch (error) {
    case 0:
        return FILE_ERROR_NONE;
    case ENOENT:
    case EISDIR:  // a folder is not a file the layer opens
        return FILE_ERROR_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENODEV:
    case ENXIO:
        return FILE_ERROR_PATH;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
        return FILE_ERROR_ACCESS;
    case EWOULDBLOCK:  // a conflicting share lock
    case ETXTBSY:
    case EBUSY:
        return FILE_ERROR_SHARING;
    default:
        LogPrintf(LOG_ERROR, u"DecodeFileError: Unexpected Win32 error [%#x]", error);
        return FILE_ERROR_PATH;
    }
}

unsigned ExeSysErrorClassifyDisk(int error) {
    switch (error) {
    case EAGAIN:
    case ENOBUFS:
    case ENOMEM:
        return EXE_DISK_ERROR_RETRY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return EXE_DISK_ERROR_FULL;
    case EIO:
    case EROFS:
    case EBADMSG:
    case EUCLEAN:
    case ENXIO:
    case ENODEV:
        return EXE_DISK_ERROR_HARDWARE;
    default:
        return EXE_DISK_ERROR_OTHER;
    }
}
