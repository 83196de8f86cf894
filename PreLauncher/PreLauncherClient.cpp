// Starting the client from the pre-launcher's own folder.

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/Process.h"
#include "Core/Platform/Linux/Common/LnxFileSystem.h"
#include "PreLauncher/PreLauncher.h"

namespace {

constexpr unsigned PRE_LAUNCHER_PATH_CHARS = 4096;

}  // namespace

void PreLauncherGetProgramFolder(unsigned chars, char16_t* folder) {
    char16_t self[PRE_LAUNCHER_PATH_CHARS];
    EnvGetModuleFileName(PRE_LAUNCHER_PATH_CHARS, self);
    PathGetDirectory(folder, self, chars);
    unsigned length = StrLen(folder);
    while (length > 1 && PathIsSlash(folder[length - 1]))
        folder[--length] = 0;
}

bool PreLauncherStartClient() {
    char16_t folder[PRE_LAUNCHER_PATH_CHARS], client[PRE_LAUNCHER_PATH_CHARS];
    PreLauncherGetProgramFolder(PRE_LAUNCHER_PATH_CHARS, folder);
    const int written = StrPrintf(client, PRE_LAUNCHER_PATH_CHARS, u"%s/%s", folder, PRE_LAUNCHER_CLIENT_FILE);
    if (written <= 0 || static_cast<unsigned>(written) >= PRE_LAUNCHER_PATH_CHARS - 1)
        return false;
    LogPrintf(LOG_DEBUG, u"%s", client);
    if (!FileExists(client) || FileIsDirectory(client))
        return false;
    // The client finds its files from its working folder, whatever the
    // pre-launcher's was.
    if (!EnvSetCurrentDirectory(folder))
        return false;
    char path[PRE_LAUNCHER_PATH_CHARS];
    if (!LnxPathToSystem(client, path, PRE_LAUNCHER_PATH_CHARS))
        return false;
    const char* argv[] = {path, nullptr};
    CProcess process;
    if (!ProcessSpawn(path, argv, nullptr, 0, &process))
        return false;
    int code = 0;
    // Running on past the wait is no failure: the client goes on alone.
    if (!process.Wait(PRE_LAUNCHER_CLIENT_WAIT_MS, &code))
        process.Detach();
    return true;
}
