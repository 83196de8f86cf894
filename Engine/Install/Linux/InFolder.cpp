// Choosing, checking and preparing folders for an install.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Install/InCopy.h"
#include "Engine/Install/InFolder.h"
#include "Engine/Install/InFolderPicker.h"
#include "Engine/Install/InInt.h"
#include "Engine/Install/Install.h"
#include "Engine/Window/Win.h"
#include "Services/MessageBox/MbDlg.h"

namespace {

// Longest installation folder: what the program keeps below it must still
// fit the paths of the data archive's store.
constexpr unsigned FOLDER_CHARS_MAX = 212;
constexpr uint64_t TEMP_SPACE_MIN = 99999999;
constexpr unsigned MESSAGE_CHARS = 1024;
// File systems whose files stop at 4 GiB.
constexpr long MSDOS_MAGIC = 0x4d44;

void Show(uint32_t window, const char16_t* text) {
    MbShow(InstallGetProductName(), text, InstallGetString(INSTALL_STRING_OK), 0, window);
}

bool FolderToSystem(const char16_t* path, char* out, unsigned bytes) {
    return StrCalcUtf8Bytes(path) + 1 <= bytes && StrConvertWideToUtf8(out, path, bytes) > 0;
}

// 0 and the full path when the folder can be made and written.
unsigned PrepareFolder(const char16_t* path, unsigned chars, char16_t* full) {
    if (!path[0])
        return ENOENT;
    if (StrLen(path) > FOLDER_CHARS_MAX)
        return ENAMETOOLONG;
    if (!EnvGetFullPath(path, chars, full))
        return EINVAL;
    if (FileExists(full))
        return ENOTDIR;
    if (FileCreateDirectoryTree(full, false) != FILE_CREATE_DIR_OK)
        return errno ? static_cast<unsigned>(errno) : EACCES;
    char system[IN_PATH_CHARS];
    if (!FolderToSystem(full, system, sizeof system))
        return ENAMETOOLONG;
    // A unique probe: nothing of the player's can be hit by it.
    char probe[IN_PATH_CHARS];
    StrPrintf(probe, sizeof probe, "%s/.vl2-probe-XXXXXX", system);
    CFd fd(mkostemp(probe, O_CLOEXEC));
    if (!fd)
        return static_cast<unsigned>(errno);
    unlink(probe);
    return 0;
}

// Removes the folders made for the check, up the path while they are empty.
void RemoveEmptyFolders(const char16_t* full) {
    char16_t folder[IN_PATH_CHARS];
    StrCopy(folder, full, IN_PATH_CHARS);
    while (folder[0] && !InstallIsProtectedFolder(folder) && InRemoveEmptyFolder(folder)) {
        char16_t parent[IN_PATH_CHARS];
        InGetFolder(folder, IN_PATH_CHARS, parent);
        if (StrCmp(parent, folder) == 0)
            break;
        StrCopy(folder, parent, IN_PATH_CHARS);
    }
}

bool ReadLine(char* line, unsigned bytes) {
    if (!fgets(line, static_cast<int>(bytes), stdin))
        return false;
    line[strcspn(line, "\r\n")] = 0;
    return true;
}

}  // namespace

void InFolderGetDefault(unsigned chars, char16_t* folder) {
    const char16_t* name = InstallGetString(INSTALL_STRING_DEFAULT_FOLDER);
    if (InstallIsAdmin()) {
        StrPrintf(folder, chars, u"/opt/%s", name);
        return;
    }
    char16_t home[IN_PATH_CHARS] = u"/tmp";
    if (const char* value = getenv("HOME"); value && value[0] == '/')
        StrConvertUtf8ToWide(home, value, IN_PATH_CHARS);
    StrPrintf(folder, chars, u"%s/Games/%s", home, name);
}

bool InFolderPick(uint32_t window, unsigned chars, char16_t* path) {
    char16_t initial[IN_PATH_CHARS];
    if (path[0]) {
        StrCopy(initial, path, IN_PATH_CHARS);
    } else if (InstallGetInstalledPath(IN_PATH_CHARS, initial, nullptr)) {
        InGetFolder(initial, IN_PATH_CHARS, initial);
    } else {
        InFolderGetDefault(IN_PATH_CHARS, initial);
    }
    if (WinHasDisplay()) {
        CInFolderPicker picker(initial, window);
        while (picker.HasWindow() && !picker.IsDone())
            WinPumpMessage(true);
        if (!picker.IsAccepted())
            return false;
        StrCopy(path, picker.GetLocation(), chars);
        return true;
    }
    // Without a display the terminal asks, until a usable folder is given;
    // an empty answer takes the folder shown, the end of the input cancels.
    char title[512], shown[IN_PATH_CHARS], line[IN_PATH_CHARS];
    StrConvertWideToUtf8(title, InstallGetString(INSTALL_STRING_PICKER_TITLE), sizeof title);
    StrConvertWideToUtf8(shown, initial, sizeof shown);
    for (;;) {
        printf("%s [%s]: ", title, shown);
        fflush(stdout);
        if (!ReadLine(line, sizeof line))
            return false;
        char16_t chosen[IN_PATH_CHARS];
        if (line[0])
            StrConvertUtf8ToWide(chosen, line, IN_PATH_CHARS);
        else
            StrCopy(chosen, initial, IN_PATH_CHARS);
        if (InFolderValidate(window, IN_PATH_CHARS, chosen)) {
            StrCopy(path, chosen, chars);
            return true;
        }
    }
}

void InFolderFormatError(unsigned code, unsigned chars, char16_t* text) {
    StrConvertUtf8ToWide(text, strerror(static_cast<int>(code)), chars);
    for (char16_t* p = text; *p; ++p) {
        if (*p == u'\r' || *p == u'\n')
            *p = u' ';
    }
}

bool InFolderCheckSpace(const char16_t* path, char16_t* text, uint64_t required, unsigned chars) {
    uint64_t free = 0;
    if (!FileGetFreeSpace(path, &free)) {
        LogPrintf(LOG_ERROR, u"Failed to retrieve disk-space information for %s", path);
        free = 0;
    }
    if (free >= required)
        return true;
    unsigned available = static_cast<unsigned>(free >> 20);
    const char16_t* unit = InstallGetString(INSTALL_STRING_MB);
    if (available >= 1000) {
        available /= 1000;
        unit = InstallGetString(INSTALL_STRING_GB);
    }
    StrPrintf(text, chars, InstallGetString(INSTALL_STRING_SPACE), static_cast<unsigned>(required >> 20) / 1000,
              available, unit);
    return false;
}

bool InFolderValidate(uint32_t window, unsigned chars, char16_t* path) {
    const uint64_t required = InstallGetRequiredBytes();
    char16_t full[IN_PATH_CHARS], message[MESSAGE_CHARS] = {};
    const unsigned code = PrepareFolder(path, IN_PATH_CHARS, full);
    bool valid = false;
    if (code) {
        char16_t error[256];
        InFolderFormatError(code, 256, error);
        StrPrintf(message, MESSAGE_CHARS, u"%s %s (%u)",
                  InstallGetString(code == ENOENT ? INSTALL_STRING_FOLDER_INVALID : INSTALL_STRING_FOLDER_ERROR), error,
                  code);
        Show(window, message);
        return false;
    }
    char system[IN_PATH_CHARS];
    struct statfs volume;
    if (!FolderToSystem(full, system, sizeof system) || statfs(system, &volume) != 0) {
        LogPrintf(LOG_ERROR, u"Checking the file system of '%s' failed during install", full);
        StrCopy(message, InstallGetString(INSTALL_STRING_CANNOT_COMPLETE), MESSAGE_CHARS);
    } else if (volume.f_type == MSDOS_MAGIC) {
        // Yes picks another folder; No gives the installation up.
        RemoveEmptyFolders(full);
        if (!MbAsk(InstallGetProductName(), InstallGetString(19), u"", u"Yes", u"No", 0, window))
            exit(0);
        return false;
    } else if (!InFolderCheckSpace(full, message, required, MESSAGE_CHARS)) {
        StrCat(message, InstallGetString(INSTALL_STRING_SPACE_PICK_ANOTHER), MESSAGE_CHARS);
    } else {
        valid = true;
        StrCopy(path, full, chars);
    }
    RemoveEmptyFolders(full);
    if (!valid)
        Show(window, message);
    return valid;
}

bool InFolderCopySelfToTemp(unsigned chars, char16_t* path) {
    char16_t temp[IN_PATH_CHARS], self[IN_PATH_CHARS];
    EnvGetTempFolder(IN_PATH_CHARS, temp);
    InGetSelfPath(IN_PATH_CHARS, self);
    uint64_t free = 0;
    if (!FileGetFreeSpace(temp, &free) || free <= TEMP_SPACE_MIN) {
        Show(0, InstallGetString(INSTALL_STRING_TEMP_SPACE));
        return false;
    }
    // A private folder of its own, so that nothing another user placed in
    // the temporary folder can be what is then started.
    char folder[IN_PATH_CHARS], target[IN_PATH_CHARS], name[256];
    StrConvertWideToUtf8(folder, temp, sizeof folder);
    StrCat(folder, "vl2-setup-XXXXXX", sizeof folder);
    StrConvertWideToUtf8(name, InstallGetIdentity().programName, sizeof name);
    TArray<uint8_t> bytes;
    bool copied = InReadFile(self, &bytes) && mkdtemp(folder);
    if (copied) {
        StrPrintf(target, sizeof target, "%s/%s", folder, name);
        CFd fd(open(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
        copied = fd && static_cast<size_t>(write(fd.Get(), bytes.Data(), bytes.Count())) == bytes.Count() &&
                 fd.Close();
        StrConvertUtf8ToWide(path, target, chars);
    }
    if (!copied)
        Show(0, InstallGetString(INSTALL_STRING_CANNOT_COMPLETE));
    return copied;
}
