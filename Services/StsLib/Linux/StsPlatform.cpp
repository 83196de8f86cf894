// The process id and whole-file reads on Linux.

#include "Services/StsLib/StsPlatformInt.h"

#include <unistd.h>

#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Linux/Common/LnxFileSystem.h"
#include "Core/include/CoreFile.h"

// Wraps the process id and simple file access for the STS library on Linux. The file functions
// first turn the wide path into a system path and fail if that cannot be done; reading reports an
// error number, with 0 for success, and creating reports only whether the open succeeded.
uint32_t StsPlatformGetProcessId() { return static_cast<uint32_t>(getpid()); }

unsigned StsPlatformReadFile(const char16_t* path, uint32_t limit, TArray<uint8_t>* bytes) {
    // Emptied first, so a path or open error leaves no old content behind.
    bytes->SetCount(0);
    char systemPath[ENV_MAX_PATH * 3];
    if (!LnxPathToSystem(path, systemPath, sizeof systemPath))
        return FILE_ERROR_PATH;
    CoreError error;
    CoreFileStream file;
    if (!file.Open(&error, systemPath, CORE_FILE_READ)) {
        switch (error.code) {
        case CORE_FILE_NOT_FOUND:
            return FILE_ERROR_NOT_FOUND;
        case CORE_FILE_ACCESS_DENIED:
            return FILE_ERROR_ACCESS;
        case CORE_FILE_NAME_TOO_LONG:
            return FILE_ERROR_PATH;
        default:
            return 1;
        }
    }
    constexpr uint32_t CHUNK = 65536;
    for (;;) {
        const uint32_t have = bytes->Count();
        // Since have never passes limit, the subtraction cannot wrap. A limit of 100000 asks for
        // 65536 bytes, then 34464, then 0, which ends the loop with success even if the file goes
        // on.
        const uint32_t want = limit - have < CHUNK ? limit - have : CHUNK;
        if (!want)
            return 0;
        bytes->SetCount(have + want);
        const size_t got = file.Read(&error, bytes->Data() + have, want);
        // Cuts the array back to what was really read, before the error check, so the count is
        // right on each way out.
        bytes->SetCount(have + static_cast<uint32_t>(got));
        if (!CoreErrorIsOk(error))
            return error.category == CORE_ERROR_GENERIC && error.code == CORE_ERROR_END_OF_STREAM ? 0 : 1;
        if (got < want)
            return 0;
    }
}

bool StsPlatformCreateEmptyFile(const char16_t* path) {
    char systemPath[ENV_MAX_PATH * 3];
    if (!LnxPathToSystem(path, systemPath, sizeof systemPath))
        return false;
    CoreError error;
    CoreFileStream file;
    return file.Open(&error, systemPath, CORE_FILE_READ_WRITE);
}
