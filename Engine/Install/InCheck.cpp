// The installation check at start-up, the install mutex and the rights an
// install needs.

#include <new>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/NamedMutex.h"
#include "Core/Platform/Common/Path.h"
#include "Engine/Install/InCopy.h"
#include "Engine/Install/InFolder.h"
#include "Engine/Install/InInt.h"
#include "Engine/Install/Install.h"
#include "Services/LaunchExe/LaunchExe.h"
#include "Services/MessageBox/MbDlg.h"

namespace {

// InstallCheck tries the language numbers 0 to 5.
constexpr unsigned LANGUAGES = 6;
// Points into the storage below while the mutex object exists; null means there is none.
constinit CNamedMutex* s_installMutex = nullptr;
// Tells a refused start from one that handed over to another program, since InstallCheck returns
// true for both.
constinit bool s_checkRefused = false;
// Static room for the mutex: it needs no heap, and its destructor runs only in
// InstallMutexRelease, not by itself at exit.
alignas(CNamedMutex) unsigned char s_installMutexStorage[sizeof(CNamedMutex)];

void Message(unsigned text) {
    MbShow(InstallGetProductName(), InstallGetString(text), InstallGetString(INSTALL_STRING_OK), 0, 0);
}

// The file name without the folder and the extension.
void BaseName(const char16_t* path, unsigned chars, char16_t* name) {
    StrCopy(name, PathGetFileNamePtr(path), chars);
    // Cuts at the last dot, so "game.v2.exe" gives "game.v2". A name whose only dot comes first,
    // such as ".game", stays whole.
    if (char16_t* dot = StrRChr(name, u'.'); dot && dot != name)
        *dot = 0;
}

// The length is compared first, since the subtraction would wrap around for a text shorter than
// the suffix.
bool EndsWithI(const char16_t* text, const char16_t* suffix) {
    const unsigned length = StrLen(text), suffixLength = StrLen(suffix);
    return length >= suffixLength && StrCmpI(text + length - suffixLength, suffix) == 0;
}

// Starts the installed copy when a disc setup runs while another build
// (under another name) is installed; true when the launch must stop.
bool HandOverToInstalled(bool other, const char16_t* self, bool* stop) {
    // Returns true when the installed program has another name. The stop flag is then set either
    // because another process holds the mutex, in which case nothing is started, or because the
    // installed copy was launched. A failed launch leaves it false and the check goes on.
    char16_t installed[IN_PATH_CHARS], installedName[IN_PATH_CHARS], selfName[IN_PATH_CHARS];
    *stop = false;
    if (!InstallIsDiscInstallEnabled() || !InstallGetInstalledPath(IN_PATH_CHARS, installed, nullptr))
        return false;
    BaseName(installed, IN_PATH_CHARS, installedName);
    BaseName(self, IN_PATH_CHARS, selfName);
    if (StrCmpI(installedName, selfName) == 0)
        return false;
    *stop = other || LaunchApplication(installed, nullptr);
    return true;
}

}  // namespace

// True means that another process holds the mutex. The object exists here in both cases, so
// InstallMutexRelease must run before the next call.
bool InstallMutexCreate() {
    ASSERTMSG(!s_installMutex, "s_installMutex == NULL");
    s_installMutex = new (s_installMutexStorage) CNamedMutex();
    char16_t name[64];
    // The program id in the name keeps different products from blocking each other.
    StrPrintf(name, 64, u"TL-Mutex-Install-%u", InstallGetIdentity().programId);
    bool heldElsewhere = false;
    s_installMutex->Create(name, &heldElsewhere);
    return heldElsewhere;
}

void InstallMutexRelease() {
    if (!s_installMutex)
        return;
    // The object was built in static storage, so it is destroyed by hand and no memory is freed.
    s_installMutex->~CNamedMutex();
    s_installMutex = nullptr;
}

// True means that this process must end. False lets the start go on, with the mutex still held
// unless the program is a temporary copy.
bool InstallCheck(bool uninstallRequested, bool discInstallFlag) {
    s_checkRefused = false;
    char16_t self[IN_PATH_CHARS];
    InGetSelfPath(IN_PATH_CHARS, self);
    // A temporary copy written over a running program goes on at once.
    if (EndsWithI(self, u".tmp"))
        return false;
    const bool other = InstallMutexCreate();
    if (InstallIsInstalled(false)) {
        // Has to come before the hand-over, so that the installed program starts with the newly
        // copied archive.
        InstallFinishSplitCopy();
        bool stop = false;
        if (HandOverToInstalled(other, self, &stop) && stop)
            return true;
    }
    const char16_t* setupName = InstallGetString(INSTALL_STRING_SETUP_NAME);
    // Compares only as many characters as the setup name has, so a longer file name that begins
    // with it counts too. An empty setup name would match every program and is ruled out first.
    const bool setup = discInstallFlag ||
                       (setupName[0] && StrCmpI(PathGetFileNamePtr(self), setupName, StrLen(setupName)) == 0);
    if (other) {
        // A second start of the installed program is allowed; only a setup, an uninstall or a
        // program that is not installed is turned away.
        if (!setup && InstallIsInstalled(false) && !uninstallRequested)
            return false;
        Message(INSTALL_STRING_ALREADY_RUNNING);
        InstallMutexRelease();
        s_checkRefused = true;
        return true;
    }
    if (!setup)
        return false;
    char16_t copy[IN_PATH_CHARS];
    if (!InFolderCopySelfToTemp(IN_PATH_CHARS, copy)) {
        s_checkRefused = true;
        return true;
    }
    // The disc's language file names the language of the installed game.
    char16_t folder[IN_PATH_CHARS], arguments[64];
    InGetFolder(self, IN_PATH_CHARS, folder);
    StrCopy(arguments, u"-allowInstall", 64);
    for (unsigned language = 0; language < LANGUAGES; ++language) {
        char16_t name[64], path[IN_PATH_CHARS];
        StrPrintf(name, 64, InstallGetString(INSTALL_STRING_LANGUAGE_FILE), language);
        if (InJoin(folder, name, IN_PATH_CHARS, path) && FileExists(path)) {
            // The first language file found wins: if the one for 2 is the first that exists, the
            // copy gets "-allowInstall -defaultLanguage:2".
            StrPrintf(arguments, 64, u"-allowInstall -defaultLanguage:%u", language);
            break;
        }
    }
    // Released before the launch, or the copy could find the mutex held and refuse to run.
    InstallMutexRelease();
    LaunchApplication(copy, arguments);
    return true;
}

bool InstallCheckRefused() { return s_checkRefused; }

bool InstallElevate() {
    if (InstallIsAdmin())
        return true;
    // Nothing here raises its own rights: the player is told to.
    MbShow(InstallGetProductName(), InstallGetString(INSTALL_STRING_ADMIN_REQUIRED), InstallGetString(INSTALL_STRING_OK),
           0, 0);
    return false;
}

// No restriction is looked up; the answer is true on every platform.
bool InstallCheckParentalControls() { return true; }
