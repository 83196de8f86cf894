// The files of an update on Linux.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Linux/Common/LnxFileSystem.h"
#include "Engine/Install/InInt.h"
#include "Engine/Patch/Patch.h"
#include "Services/LaunchExe/LaunchExe.h"

namespace {

// Unfinished temporary executables: "<program>.tmp-XXXXXX".
constexpr char TEMP_SUFFIX[] = ".tmp-";

// Puts a new executable in place of the old one, clears up after earlier updates and tests whether
// a folder can be written. PatchReplaceFile does all its work on a temporary file in the target's
// folder, so the target keeps its old content until the final rename. Failures while writing or
// renaming pass through ResultOfErrno, which turns the system's error into a PatchResult.
// PatchRemoveLeftovers looks for the same temporary name pattern, so the two must change together.
uint32_t ResultOfErrno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return PATCH_RESULT_ACCESS_DENIED;
        case ENOSPC:
        case EDQUOT:
            return PATCH_RESULT_DISK_FULL;
        default:
            return PATCH_RESULT_WRITE_FAILED;
    }
}

void SyncFolder(const char* path) {
    // A rename lasts through a power loss only once the folder itself is synced. Failure is
    // ignored, as the new file is already in place.
    CFd folder(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder)
        fsync(folder.Get());
}

}  // namespace

uint32_t PatchReplaceFile(const char16_t* target, const void* bytes, uint64_t count) {
    char system[IN_PATH_CHARS];
    // Leaves room for the suffix, the six random characters and the terminator; a shortened
    // template would make mkostemp fail.
    if (!LnxPathToSystem(target, system, IN_PATH_CHARS) || StrLen(system) + sizeof TEMP_SUFFIX + 6 >= IN_PATH_CHARS)
        return PATCH_RESULT_OPEN_FAILED;
    char temp[IN_PATH_CHARS];
    StrPrintf(temp, IN_PATH_CHARS, "%s%sXXXXXX", system, TEMP_SUFFIX);
    CFd fd(mkostemp(temp, O_CLOEXEC));
    if (!fd) {
        // Saved first, because logging may change errno.
        const int error = errno;
        LogPrintf(LOG_ERROR, u"Patch open of '%S' for write failed with error %u", temp, static_cast<unsigned>(error));
        return error == EACCES || error == EPERM || error == EROFS ? PATCH_RESULT_ACCESS_DENIED
                                                                     : PATCH_RESULT_OPEN_FAILED;
    }
    uint32_t result = PATCH_RESULT_STARTED;
    // Synced before the rename, or a crash could leave the program's name on incomplete data.
    if (!FdWriteAll(fd.Get(), bytes, count) || fsync(fd.Get()) != 0) {
        result = ResultOfErrno(errno);
        LogPrintf(LOG_ERROR, u"Patch write of '%S' failed with error %u", temp, static_cast<unsigned>(errno));
    } else if (!LaunchVerifyDescriptor(fd.Get())) {
        // What was checked is what would run: the written file itself.
        result = PATCH_RESULT_UNTRUSTED;
    } else {
        struct stat info = {};
        // Keeps the old mode without write access for group and others, and gives the owner full
        // rights: 0664 becomes 0744. A missing target gets 0755.
        const mode_t mode = stat(system, &info) == 0 ? (info.st_mode & 0755) | 0700 : 0755;
        if (fchmod(fd.Get(), mode) != 0 || rename(temp, system) != 0)
            result = ResultOfErrno(errno);
    }
    if (result != PATCH_RESULT_STARTED) {
        unlink(temp);
        return result;
    }
    char folder[IN_PATH_CHARS];
    StrCopy(folder, system, IN_PATH_CHARS);
    // For a program directly under the root the slash itself is kept, so the folder is "/" and not
    // empty.
    if (char* slash = StrRChr(folder, '/'))
        *(slash == folder ? slash + 1 : slash) = 0;
    SyncFolder(folder);
    return PATCH_RESULT_STARTED;
}

void PatchRemoveLeftovers(const char16_t* program) {
    char16_t path[IN_PATH_CHARS];
    for (unsigned i = 0; i < IN_MOVED_ASIDE_NAMES; ++i) {
        StrPrintf(path, IN_PATH_CHARS, u"%s.%03u", program, i);
        if (!FileDelete(path))
            break;
    }
    // A temporary file is ours only with the prefix and six more characters.
    char16_t pattern[IN_PATH_CHARS];
    StrPrintf(pattern, IN_PATH_CHARS, u"%s.tmp-??????", program);
    struct CFound : IFileFindNotify {
        void FileFound(unsigned kind, uint32_t, uint32_t, uint32_t, uint32_t, const char16_t* found) override {
            // Folders that happen to match the pattern are left alone.
            if (!(kind & FILE_KIND_FOLDER))
                FileDelete(found);
        }
    } found;
    FileFindFiles(pattern, FILE_FIND_FILES | FILE_FIND_HIDDEN, &found);
}

bool PatchProbeFolder(const char16_t* folder) {
    char system[IN_PATH_CHARS];
    // The probe's name adds 18 characters and a terminator, which 32 covers.
    if (!LnxPathToSystem(folder, system, IN_PATH_CHARS) || StrLen(system) + 32 >= IN_PATH_CHARS)
        return false;
    char probe[IN_PATH_CHARS];
    StrPrintf(probe, IN_PATH_CHARS, "%s/.vl2-probe-XXXXXX", system);
    // Really creating a file also catches a read-only file system, which permission bits would not
    // show.
    CFd fd(mkostemp(probe, O_CLOEXEC));
    if (!fd)
        return false;
    unlink(probe);
    return true;
}
