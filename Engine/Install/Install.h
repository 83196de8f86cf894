#pragma once
// The client installs and uninstalls itself; there is no installer program.
// Installing writes the executable into the chosen folder, records the
// install in the settings store (Core/Platform/Common/Registry.h), and adds
// the desktop entries: the menu entry and the two web links, the desktop
// link, and the handler of the program's own address scheme. Each step is an
// action with a Do and an Undo (InAction.h): an install runs the list and
// undoes it on failure, an uninstall builds the same list and runs only the
// undo side.
//
// An administrator (root) installs for every user (/etc, /usr/local/share);
// anyone else for themselves (the user's configuration and data folders).
// The program never raises its own rights: where they are missing it says
// so and stops.

#include <cstdint>

// The install strings, by index (31; the client main hands them over).
enum InstallStringId : unsigned {
    INSTALL_STRING_PRODUCT_NAME = 0,
    INSTALL_STRING_DEFAULT_FOLDER = 1,
    INSTALL_STRING_PICKER_TITLE = 4,
    INSTALL_STRING_FOLDER_INVALID = 5,
    INSTALL_STRING_FOLDER_ERROR = 6,
    INSTALL_STRING_OK = 7,
    INSTALL_STRING_CANCEL = 8,
    INSTALL_STRING_WEB_SITE = 9,
    INSTALL_STRING_SUPPORT_SITE = 10,
    INSTALL_STRING_WEB_SITE_URL = 11,
    INSTALL_STRING_SUPPORT_SITE_URL = 12,
    INSTALL_STRING_SPACE = 13,
    INSTALL_STRING_ADMIN_REQUIRED = 14,
    INSTALL_STRING_SPACE_PICK_ANOTHER = 15,
    INSTALL_STRING_SPACE_RETRY = 16,
    INSTALL_STRING_UNINSTALLED = 17,
    INSTALL_STRING_CANNOT_COMPLETE = 18,
    INSTALL_STRING_SETUP_NAME = 21,
    INSTALL_STRING_LANGUAGE_FILE = 22,
    INSTALL_STRING_INSERT_DISC = 23,
    INSTALL_STRING_TEMP_SPACE = 24,
    INSTALL_STRING_ALREADY_RUNNING = 26,
    INSTALL_STRING_GB = 27,
    INSTALL_STRING_MB = 28,
    INSTALL_STRING_COPY_ERROR = 29,
    INSTALL_STRING_CANCEL_INSTALL = 30,
    INSTALL_STRINGS = 31,
};

// What names the product to the installer.
struct InstallIdentity {
    const char16_t* displayName;  // "Vorlane 2": settings key, entry names
    const char16_t* programName;  // "Vl2China": the installed file and the address scheme
    const char16_t* archiveName;  // "Vl2.dat"
    const char16_t* publisher;    // the publisher's company name
    uint32_t programId;
};

// Once (later calls do nothing): the strings (copied pointers: they must
// live as long as the process), the identity, whether the disc install is
// enabled and whether the disc copy writes a chunked store.
void InstallInit(const char16_t* const* strings, const InstallIdentity& identity, bool discInstall,
                 bool useFileStore);
bool InstallIsInitialised();
const char16_t* InstallGetString(unsigned index);
const char16_t* InstallGetProductName();
const InstallIdentity& InstallGetIdentity();
bool InstallIsDiscInstallEnabled();
bool InstallUsesFileStore();
// "Software\Tolmerin\" + the display name.
const char16_t* InstallGetRegistryFolder();

// The installation check at start-up; true when the launch must stop (it
// relaunched, refused or copied itself for a disc install).
bool InstallCheck(bool uninstallRequested, bool discInstallFlag);
// Whether the last check stopped the launch because it refused (another
// copy runs, or the copy for a disc install could not be made) rather
// than because it handed over to another copy.
bool InstallCheckRefused();
// Installs the running executable into folder/<program name>; true when it
// installed and started the installed copy.
bool InstallFromSelf(const char16_t* folder);
// Installs the bytes as targetPath and starts it with this process's
// arguments.
bool InstallRun(const void* bytes, uint64_t count, const char16_t* targetPath);
// Undoes the recorded install; true when one was found. Unless silent, says
// so in a message box.
bool InstallUninstall(uint32_t window, bool silent);
// With check false and the disc install disabled, true at once; otherwise
// whether the recorded "Path" (the user's first) names an existing file.
bool InstallIsInstalled(bool check);
// The recorded path; false (and empty) when none. *machineWide tells where
// it was found (may be null).
bool InstallGetInstalledPath(unsigned chars, char16_t* path, bool* machineWide);

// The install mutex ("TL-Mutex-Install-<program id>"); Create answers
// whether another process holds it.
bool InstallMutexCreate();
void InstallMutexRelease();

// Whether the process may go on where administrator rights are needed:
// true for root; otherwise the message that they are needed, and false.
bool InstallElevate();
bool InstallIsAdmin();
// No parental controls exist here: always allowed.
bool InstallCheckParentalControls();
// The stored territory (1 to 8), else the default stored and answered.
uint32_t InstallEnsureTerritory(uint32_t defaultTerritory);
void InstallSetTerritory(uint32_t territory);

// The user's folders: 0 the desktop, 1 and 2 the product folder under the
// user's data folder (created when missing). Other kinds leave it unchanged.
void InstallGetUserDataPath(unsigned kind, char16_t* path, unsigned chars);

// Whether a folder must never be removed nor emptied by an uninstall: the
// root, the user's home and everything above it, the system's folders and
// the user's standard folders.
bool InstallIsProtectedFolder(const char16_t* folder);

// Forgets the settings and releases the mutex (tests; the process's end).
void InstallShutdown();
