// Writing the new executable and starting it, and the start-up step that
// follows every update.

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/NamedMutex.h"
#include "Core/Platform/Common/Path.h"
#include "Engine/Install/InInt.h"
#include "Engine/Install/Install.h"
#include "Engine/Patch/Patch.h"
#include "Services/LaunchExe/LaunchExe.h"

#include <new>

namespace {

constexpr unsigned MUTEX_NAME_CHARS = 260;
constexpr unsigned ARGUMENT_CHARS = 8192;

struct PatchState {
    CNamedMutex* mutex;
    char16_t archive[IN_PATH_CHARS];
};
constinit PatchState s_patch = {};
alignas(CNamedMutex) unsigned char s_mutexStorage[sizeof(CNamedMutex)];

void ArchivePath(const char16_t* self, unsigned chars, char16_t* archive) {
    if (s_patch.archive[0]) {
        StrCopy(archive, s_patch.archive, chars);
        return;
    }
    char16_t folder[IN_PATH_CHARS];
    InGetFolder(self, IN_PATH_CHARS, folder);
    InJoin(folder, InstallGetIdentity().archiveName, chars, archive);
}

}  // namespace

uint32_t PatchSetPermissions(const char16_t*) { return 0; }

void PatchSetArchivePath(const char16_t* path) { StrCopy(s_patch.archive, path ? path : u"", IN_PATH_CHARS); }

void PatchMutexAcquire() {
    if (s_patch.mutex && s_patch.mutex->IsOwned())
        return;
    if (!s_patch.mutex) {
        s_patch.mutex = new (s_mutexStorage) CNamedMutex();
        char16_t name[MUTEX_NAME_CHARS];
        StrPrintf(name, MUTEX_NAME_CHARS, u"TL-Mutex-OsPatch-%u", InstallGetIdentity().programId);
        bool heldElsewhere = false;
        if (!s_patch.mutex->Create(name, &heldElsewhere)) {
            LogPrintf(LOG_ERROR, u"CreateMutex() failed with error %u", 0u);
            return;
        }
    }
    // A predecessor ends without releasing: its end frees the mutex.
    s_patch.mutex->Wait(NAMED_MUTEX_WAIT_INFINITE);
}

void PatchMutexRelease() {
    if (!s_patch.mutex)
        return;
    s_patch.mutex->~CNamedMutex();
    s_patch.mutex = nullptr;
}

uint32_t PatchRelaunch(const char16_t* path, bool addImage) {
    char16_t arguments[ARGUMENT_CHARS];
    LaunchGetForwardedArguments(ARGUMENT_CHARS, arguments);
    if (addImage)
        StrCat(arguments, u" -image", ARGUMENT_CHARS);
    if (!VerifyFileSignature(path))
        return PATCH_RESULT_UNTRUSTED;
    return LaunchApplication(path, arguments) ? PATCH_RESULT_STARTED : PATCH_RESULT_START_FAILED;
}

uint32_t PatchWriteAndRelaunch(const void* bytes, uint64_t count, uint32_t bitness, const char16_t* targetPath,
                               bool addImage) {
    (void)bitness;
    PatchMutexAcquire();
    char16_t out[IN_PATH_CHARS];
    if (targetPath && targetPath[0] && FileExists(targetPath))
        StrCopy(out, targetPath, IN_PATH_CHARS);
    else
        InGetSelfPath(IN_PATH_CHARS, out);
    if (count > 0) {
        const uint32_t written = PatchReplaceFile(out, bytes, count);
        if (written != PATCH_RESULT_STARTED) {
            LogPrintf(LOG_ERROR, u"Execute failed for '%s' (size %u error %u)", out, static_cast<uint32_t>(count),
                      written);
            return written;
        }
    }
    const uint32_t code = PatchRelaunch(out, addImage);
    if (code != PATCH_RESULT_STARTED)
        LogPrintf(LOG_ERROR, u"Execute failed for '%s' (size %u error %u)", out, static_cast<uint32_t>(count), code);
    return code;
}

bool PatchStartup(bool archiveIsFolder) {
    (void)archiveIsFolder;
    PatchMutexAcquire();
    char16_t self[IN_PATH_CHARS], folder[IN_PATH_CHARS], archive[IN_PATH_CHARS], archiveFolder[IN_PATH_CHARS];
    InGetSelfPath(IN_PATH_CHARS, self);
    InGetFolder(self, IN_PATH_CHARS, folder);
    // A program installed where its user may not write (a package under
    // /usr, a read-only medium) still runs: only its own replacement needs
    // that folder, and no rights can be raised here. Its archive is kept
    // with the user's data then, whose folder is checked below.
    if (!PatchProbeFolder(folder))
        LogPrintf(LOG_ERROR, u"The program's folder '%s' is not writable: the program cannot update itself.", folder);
    // The archive's own open makes the archive (an empty folder in its
    // place would be no archive): here its folder must take files.
    ArchivePath(self, IN_PATH_CHARS, archive);
    InGetFolder(archive, IN_PATH_CHARS, archiveFolder);
    bool goOn = true;
    if ((FileCreateDirectoryTree(archiveFolder, false) != FILE_CREATE_DIR_OK || !PatchProbeFolder(archiveFolder)) &&
        !InstallElevate())
        goOn = false;
    else
        PatchRemoveLeftovers(self);
    PatchMutexRelease();
    return goOn;
}
