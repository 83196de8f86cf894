// The disc install copy: the size the media names and the completed copy's
// move into place.

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Install/InCopy.h"
#include "Engine/Install/InInt.h"
#include "Engine/Install/Install.h"

namespace {

constexpr uint64_t NO_MEDIA_SIZE = 1ull << 30;
constexpr char16_t MARKER_NAME[] = u"copyTmp";
constexpr char16_t SETUP_FILE[] = u"setup.dat";

constinit uint64_t s_installSize = ~0ull;

bool ArchivePaths(char16_t* folder, char16_t* archive, char16_t* temp, char16_t* marker) {
    char16_t installed[IN_PATH_CHARS];
    if (!InstallGetInstalledPath(IN_PATH_CHARS, installed, nullptr))
        return false;
    InGetFolder(installed, IN_PATH_CHARS, folder);
    if (!InJoin(folder, InstallGetIdentity().archiveName, IN_PATH_CHARS, archive) ||
        !InJoin(folder, MARKER_NAME, IN_PATH_CHARS, marker))
        return false;
    StrPrintf(temp, IN_PATH_CHARS, u"%stmp", archive);
    return true;
}

}  // namespace

uint64_t InstallGetSize(const char16_t* media, bool withMargin) {
    ASSERTMSG(media && media[0], "driveLetter");
    if (s_installSize == ~0ull) {
        char16_t path[IN_PATH_CHARS];
        TArray<uint8_t> bytes;
        if (media && InJoin(media, SETUP_FILE, IN_PATH_CHARS, path) && InReadFile(path, &bytes) && bytes.Count() >= 8)
            s_installSize = BytesLoadLe64(bytes.Data());
        else
            s_installSize = INSTALL_DEFAULT_SIZE;
    }
    return withMargin ? s_installSize + s_installSize / 5 : s_installSize;
}

uint64_t InstallGetRequiredBytes() {
    char16_t self[IN_PATH_CHARS];
    InGetSelfPath(IN_PATH_CHARS, self);
    return FileGetSize(self) + NO_MEDIA_SIZE;
}

void InstallFinishSplitCopy() {
    char16_t folder[IN_PATH_CHARS], archive[IN_PATH_CHARS], temp[IN_PATH_CHARS], marker[IN_PATH_CHARS];
    if (!ArchivePaths(folder, archive, temp, marker) || !FileExists(marker))
        return;
    const bool store = InstallUsesFileStore();
    if (store ? FileIsDirectory(temp) : FileExists(temp)) {
        if (store) {
            FileRemoveDirectoryTree(archive);
        } else {
            FileDelete(archive);
        }
        if (!FileMove(temp, archive))
            LogPrintf(LOG_ERROR, u"Install: the copied archive could not replace '%s'", archive);
    }
    FileDelete(marker);
}
