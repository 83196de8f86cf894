// The client's archives: the main archive Vl2.dat, which the file layer
// serves by file id, and the local archive Local.dat of the player's own
// files.

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Linux/Common/LnxFileSystem.h"
#include "Services/File3/File.h"
#include "Services/MessageBox/MbDlg.h"
#include "Vara/Const/ConstTxtEmb.h"
#include "Vara/Main/Launch/LaunchContent.h"
#include "Vara/Main/Launch/LaunchSplash.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainProduct.h"
#include "Vara/Param/Param.h"
#include "Vara/Main/MainDeviceCache.h"
#include "Vara/Pref/Pref.h"
#include "Vara/World/Mission/MsCliRejoin.h"

namespace {

// Counted in char16_t units. The narrow buffers of the log line take three times as many bytes,
// 780, because one UTF-16 unit needs at most three bytes in UTF-8.
constexpr unsigned ARCHIVE_PATH_CHARS = 260;
constexpr unsigned ARCHIVE_MESSAGE_CHARS = 520;
// The text with this number is a format: ClientReportArchiveOpenFailure hands it the path as its
// one argument.
constexpr unsigned ARCHIVE_ERROR_TEXT = 11;
// The archive's byte order: the one a file written by this client has.
constexpr unsigned ARCHIVE_BYTE_ORDER = 1;

// Set only once the file layer and the launch content have the archive. It makes a second
// ClientOpenArchive a no-op and tells ClientCloseArchives whether there is a default archive to
// flush.
constinit bool s_archiveOpen = false;
constinit bool s_manifestSetWarned = false;
// ClientGetArchivePath can run more than once; this keeps its note about the folder to one log
// line per process.
constinit bool s_userFolderLogged = false;

// The archive layer of this build reads a shared archive through a
// writable open of its own; both modes open read-write.
unsigned ArchiveOpenFlags(uint32_t flags) {
    return FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE |
           ((flags & CLIENT_ARCHIVE_SHARED) ? FILE_OPEN_FLAG_SHARED_WRITE : 0);
}

}  // namespace

uint32_t ClientGetArchiveFlags() {
    uint32_t flags = CLIENT_ARCHIVE_INITIAL;
    if (ParamGetFlag(PARAM_FLAG_MULTI))
        flags |= CLIENT_ARCHIVE_MULTI;
    if (ParamGetFlag(PARAM_FLAG_COPYDAT))
        flags |= CLIENT_ARCHIVE_COPY;
    if (ParamGetFlag(PARAM_FLAG_LOCALDAT))
        flags |= CLIENT_ARCHIVE_LOCAL_DAT;
    if (ParamGetFlag(PARAM_FLAG_SHARE_ARCHIVE))
        flags |= CLIENT_ARCHIVE_SHARED;
    return flags;
}

void ClientGetArchivePath(uint32_t flags, unsigned chars, char16_t* path) {
    // The "dat" string is a whole file path: no folder or file name is added to it, the local flag
    // is ignored and the program folder is not tested for writing.
    if (!ParamIsStringEmpty(PARAM_STRING_DAT)) {
        StrCopy(path, ParamGetString(PARAM_STRING_DAT), chars);
        return;
    }
    char16_t folder[ARCHIVE_PATH_CHARS];
    if (flags & CLIENT_ARCHIVE_LOCAL_DAT) {
        ClientGetUserFolder(CLIENT_FOLDER_DOCUMENTS, ARCHIVE_PATH_CHARS, folder);
    } else {
        ClientGetProgramFolder(ARCHIVE_PATH_CHARS, folder);
        // A program installed where its user may not write (a package under
        // /usr, a read-only mount) keeps the archive with the user's data.
        if (!FileIsWritableByUs(folder)) {
            char16_t programFolder[ARCHIVE_PATH_CHARS];
            // The next call overwrites folder, so the program folder is saved first for the log
            // line.
            StrCopy(programFolder, folder, ARCHIVE_PATH_CHARS);
            ClientGetUserFolder(CLIENT_FOLDER_DOCUMENTS, ARCHIVE_PATH_CHARS, folder);
            if (!s_userFolderLogged) {
                s_userFolderLogged = true;
                // The folders as the system names them: the player looks for them there.
                char shownProgram[ARCHIVE_PATH_CHARS * 3], shownUser[ARCHIVE_PATH_CHARS * 3];
                // A failed conversion leaves an empty string, so the log line below still gets
                // terminated text.
                if (!LnxPathToSystem(programFolder, shownProgram, sizeof shownProgram))
                    shownProgram[0] = 0;
                if (!LnxPathToSystem(folder, shownUser, sizeof shownUser))
                    shownUser[0] = 0;
                LogPrintfA(LOG_PERF, "The program's folder %s is not writable: the archive is kept in %s.",
                           shownProgram, shownUser);
            }
        }
    }
    PathJoin(path, folder, ArchiveFileName(), chars);
}

IFileSystem* ClientOpenArchiveFile(uint32_t flags, const char16_t* path) {
    char16_t folder[ARCHIVE_PATH_CHARS];
    PathGetDirectory(folder, path, ARCHIVE_PATH_CHARS);
    // A bare file name has no folder part; there is nothing to create then, and that counts as
    // success.
    const int created = folder[0] ? FileCreateDirectoryTree(folder, false) : FILE_CREATE_DIR_OK;
    if (created != FILE_CREATE_DIR_OK) {
        LogPrintf(LOG_FATAL, u"Unable to create directory %s (%u)", folder, static_cast<unsigned>(created));
        return nullptr;
    }
    unsigned error = 0;
    bool corrupt = false;
    IFileSystem* archive = nullptr;
    // The first success ends the loop. The pause comes before each attempt but the first, so a
    // file that never opens holds the calling thread for 9 x 500 ms = 4.5 s, plus the time of the
    // attempts themselves.
    for (unsigned attempt = 0; attempt < CLIENT_ARCHIVE_OPEN_ATTEMPTS && !archive; ++attempt) {
        if (attempt)
            ThreadSleep(CLIENT_ARCHIVE_RETRY_MS);
        archive = FileArchiveOpen(path, ProgramId(), ArchiveOpenFlags(flags), 0, 0, &error, nullptr, &corrupt,
                                  ARCHIVE_BYTE_ORDER);
    }
    // Corruption is logged whether or not the open succeeded, and an archive that did open is
    // still returned.
    if (corrupt)
        LogPrintf(LOG_ERROR, u"Detected corruption in archive '%s'.", path);
    if (!archive)
        LogPrintf(LOG_ERROR, u"Opening archive '%s' failed with error %u", path, error);
    return archive;
}

void ClientReportArchiveOpenFailure(const char16_t* path) {
    char16_t shown[ENV_MAX_PATH];
    EnvGetSystemPathName(path, ENV_MAX_PATH, shown);
    char message[ARCHIVE_MESSAGE_CHARS];
    StrPrintf(message, ARCHIVE_MESSAGE_CHARS, ConstTxtEmbGet(ARCHIVE_ERROR_TEXT), shown);
    DaSplashShowBox(message);
}

bool ClientOpenArchive() {
    if (s_archiveOpen)
        return true;
    const uint32_t flags = ClientGetArchiveFlags();
    char16_t path[ARCHIVE_PATH_CHARS], folder[ARCHIVE_PATH_CHARS], stale[ARCHIVE_PATH_CHARS];
    ClientGetArchivePath(flags, ARCHIVE_PATH_CHARS, path);
    // Streams of older clients are not used any more.
    PathGetDirectory(folder, path, ARCHIVE_PATH_CHARS);
    // The folder is the archive's own, so with "dat" the old streams are looked for beside that
    // file. A deletion that fails does not stop the open.
    for (const char16_t* name : {u"Vl2Stream.dat", u"Vl2DemoStream.dat"}) {
        PathJoin(stale, folder, name, ARCHIVE_PATH_CHARS);
        if (FileExists(stale))
            FileDelete(stale);
    }
    IFileSystem* archive = ClientOpenArchiveFile(flags, path);
    if (!archive) {
        LogPrintf(LOG_ERROR, u"Failed to open archive.");
        ClientReportArchiveOpenFailure(path);
        return false;
    }
    // The file layer and the launch content get the archive while the reference from
    // ClientOpenArchiveFile is still held; only then is it released. Later users fetch the archive
    // through FileGetDefaultArchive.
    FileSetDefaultArchive(archive);
    LaunchContentAttachMain(archive);
    archive->Release();
    s_archiveOpen = true;
    return true;
}

bool ClientIsArchiveOpen() { return s_archiveOpen; }

void ClientCloseArchives() {
    // These three calls stand outside the test below, so the users of the local archive let go of
    // it even when the main archive never opened.
    PrefSetLocalArchive(nullptr);
    MissionCliSetRejoinStore(nullptr, 0);
    MainDeviceCacheSetLocalArchive(nullptr);
    if (s_archiveOpen) {
        // FileGetDefaultArchive hands out a reference that must be released here. The flush comes
        // before the default is cleared, while the archive can still be reached.
        if (IFileSystem* archive = FileGetDefaultArchive()) {
            archive->Flush();
            archive->Release();
        }
        FileSetDefaultArchive(nullptr);
    }
    // After this a new ClientOpenArchive opens the archive again instead of returning early.
    s_archiveOpen = false;
}

uint32_t ClientGetManifestSet() {
    // "image" wins over any named set, even "none".
    if (ParamGetFlag(PARAM_FLAG_IMAGE))
        return 3;
    const char16_t* set = ParamGetString(PARAM_STRING_MANIFEST_SET);
    constexpr struct {
        const char16_t* name;
        uint32_t set;
    } sets[] = {{u"none", 0}, {u"min", 1}, {u"core", 2}, {u"all", 3}};
    for (const auto& entry : sets) {
        // StrCmpI gives 0 for a match and ignores case, so "CORE" yields 2.
        if (!StrCmpI(set, entry.name))
            return entry.set;
    }
    // An empty string is the normal case and stays silent. An unknown name such as "full" shows
    // the box on the first call only, and each call with it returns 1, the same as "min".
    if (set[0] && !s_manifestSetWarned) {
        s_manifestSetWarned = true;
        char16_t text[2 * PARAM_STRING_CHARS];
        StrPrintf(text, 2 * PARAM_STRING_CHARS, u"Unrecognized manifest set passed: %s.  Use none, min, core, or all.",
                  set);
        MbShow(u"Vorlane 2", text, u"OK", 0, 0);
    }
    return 1;
}
