// Install and uninstall: the action list of an install, its run, its undo,
// and what the settings store records of it.

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/Registry.h"
#include "Engine/Install/InAction.h"
#include "Engine/Install/InInt.h"
#include "Engine/Install/Install.h"
#include "Services/LaunchExe/LaunchExe.h"
#include "Services/MessageBox/MbDlg.h"

namespace {

constexpr char16_t REGISTRY_VENDOR_KEY[] = u"Software\\Tolmerin";
constexpr char16_t UNINSTALL_KEY_ROOT[] = u"Software\\Uninstall\\";
constexpr char16_t COMPANY[] = u"Tolmerin";
// The scopes serve both as flags on the actions and as the answer of FindInstall, which
// InstallUninstall and InstallSetTerritory hand on to the actions.
constexpr uint32_t SCOPE_MACHINE = INSTALL_ACTION_MACHINE;
constexpr uint32_t SCOPE_USER = INSTALL_ACTION_USER;
// Stored values from 1 to 8 are accepted. 0 lies outside, so InstallEnsureTerritory can start from
// it to mean that nothing was read.
constexpr uint32_t TERRITORY_FIRST = 1;
constexpr uint32_t TERRITORY_LAST = 8;

// The desktop entry file names: "<program>.desktop" and its variants, in
// lower case as entry names usually are.
void EntryName(const char* suffix, TString<char>* out) {
    TString<char> program;
    program.AssignToUtf8(TStrView<char16_t>(InstallGetIdentity().programName));
    StrToLower(program.Data(), program.Length() + 1);
    out->Printf("%s%s.desktop", program.Str(), suffix);
}

// The type under which desktops look up the handler of an address scheme; the scheme is the
// program name in lower case, so "Game" gives "x-scheme-handler/game".
void SchemeMime(TString<char>* out) {
    TString<char> program;
    program.AssignToUtf8(TStrView<char16_t>(InstallGetIdentity().programName));
    StrToLower(program.Data(), program.Length() + 1);
    out->Printf("x-scheme-handler/%s", program.Str());
}

void AddEntry(InstallActionList* list, uint32_t flags, const char16_t* folder, const char* name, const char* text,
              unsigned mode) {
    char16_t wideName[256], path[IN_PATH_CHARS];
    StrConvertUtf8ToWide(wideName, name, 256);
    // If the path cannot be joined, no action is added and the rest of the list is still built.
    if (InJoin(folder, wideName, IN_PATH_CHARS, path))
        list->Add(InActionNewDesktopEntry(flags, path, text, mode));
}

// Path in a desktop entry is the working directory, so the program starts in its own folder
// whatever the launcher's current one is.
void ApplicationEntry(const char16_t* exePath, TString<char>* text) {
    TString<char> name, exec, folder;
    char16_t wideFolder[IN_PATH_CHARS];
    InGetFolder(exePath, IN_PATH_CHARS, wideFolder);
    InDesktopString(InstallGetProductName(), &name);
    InDesktopExec(exePath, nullptr, &exec);
    InDesktopString(wideFolder, &folder);
    text->Printf("[Desktop Entry]\nType=Application\nName=%s\nExec=%s\nPath=%s\nTerminal=false\nCategories=Game;\n",
                 name.Str(), exec.Str(), folder.Str());
}

// An entry of type Link carries a URL in place of Exec; both arguments are install string numbers,
// not texts.
void LinkEntry(unsigned nameString, unsigned urlString, TString<char>* text) {
    TString<char> name, url;
    InDesktopString(InstallGetString(nameString), &name);
    InDesktopString(InstallGetString(urlString), &url);
    text->Printf("[Desktop Entry]\nType=Link\nName=%s\nURL=%s\n", name.Str(), url.Str());
}

// The handler of the program's address scheme: an entry that names the
// type and takes the address, and the scope's default for the type.
void AddUrlProtocol(InstallActionList* list, const char16_t* exePath) {
    TString<char> mime, entryName, name, exec, text;
    SchemeMime(&mime);
    EntryName("-url", &entryName);
    InDesktopString(InstallGetIdentity().displayName, &name);
    // The launcher puts the address that was opened in place of %u. NoDisplay below keeps this
    // entry out of the menus, where the one from AddShortcuts already stands.
    InDesktopExec(exePath, "%u", &exec);
    text.Printf("[Desktop Entry]\nType=Application\nName=%s\nExec=%s\nNoDisplay=true\nTerminal=false\nMimeType=%s;\n",
                name.Str(), exec.Str(), mime.Str());
    for (uint32_t scope : {SCOPE_MACHINE, SCOPE_USER}) {
        char16_t folder[IN_PATH_CHARS];
        if (!InGetApplicationsFolder(scope, IN_PATH_CHARS, folder))
            continue;
        // The order matters: the folder comes before the entry written into it, and the entry
        // before the default that refers to it by file name. Unlike the shortcuts, these actions
        // do not carry INSTALL_ACTION_OPTIONAL.
        list->Add(InActionNewFolder(scope, folder, false));
        AddEntry(list, scope, folder, entryName.Str(), text.Str(), 0644);
        list->Add(InActionNewMimeDefault(scope, mime.Str(), entryName.Str()));
    }
}

// The three texts are made once and used for both scopes; only the folder and the scope flag
// differ between the passes.
void AddShortcuts(InstallActionList* list, const char16_t* exePath) {
    TString<char> application, site, support, name;
    ApplicationEntry(exePath, &application);
    LinkEntry(INSTALL_STRING_WEB_SITE, INSTALL_STRING_WEB_SITE_URL, &site);
    LinkEntry(INSTALL_STRING_SUPPORT_SITE, INSTALL_STRING_SUPPORT_SITE_URL, &support);
    // The menus of every user and of this user, with the two web links.
    for (uint32_t scope : {SCOPE_MACHINE, SCOPE_USER}) {
        char16_t folder[IN_PATH_CHARS];
        // A scope without an applications folder is passed over, and the other one still gets its
        // entries.
        if (!InGetApplicationsFolder(scope, IN_PATH_CHARS, folder))
            continue;
        const uint32_t flags = scope | INSTALL_ACTION_OPTIONAL;
        list->Add(InActionNewFolder(flags, folder, false));
        EntryName("", &name);
        AddEntry(list, flags, folder, name.Str(), application.Str(), 0644);
        EntryName("-website", &name);
        AddEntry(list, flags, folder, name.Str(), site.Str(), 0644);
        EntryName("-support", &name);
        AddEntry(list, flags, folder, name.Str(), support.Str(), 0644);
    }
    // The user's desktop; there is no desktop of every user. Launchers on a
    // desktop are trusted only when they may be executed.
    char16_t desktop[IN_PATH_CHARS];
    if (InGetDesktopFolder(IN_PATH_CHARS, desktop)) {
        const uint32_t flags = SCOPE_USER | INSTALL_ACTION_OPTIONAL;
        list->Add(InActionNewFolder(flags, desktop, false));
        EntryName("", &name);
        AddEntry(list, flags, desktop, name.Str(), application.Str(), 0755);
    }
}

// Puts the same value on the list for both scopes, the machine's first. Which scope an install
// belongs to is later read back by FindInstall from the "Path" value.
void AddRegistryPair(InstallActionList* list, const char16_t* key, const char16_t* name, const char16_t* text) {
    list->Add(InActionNewRegString(SCOPE_MACHINE, key, name, text));
    list->Add(InActionNewRegString(SCOPE_USER, key, name, text));
}

void AddUninstallEntry(InstallActionList* list, const char16_t* exePath) {
    char16_t key[IN_PATH_CHARS], command[IN_PATH_CHARS];
    StrPrintf(key, IN_PATH_CHARS, u"%s%s", UNINSTALL_KEY_ROOT, InstallGetIdentity().displayName);
    // The quotes keep a path with spaces in one piece: "/opt/My Game/Game" stays a single argument
    // ahead of -uninstall.
    StrPrintf(command, IN_PATH_CHARS, u"\"%s\" -uninstall", exePath);
    // The call without name and text comes ahead of the named values under the same key, as it
    // also does for the vendor key in BuildActions.
    AddRegistryPair(list, key, nullptr, nullptr);
    AddRegistryPair(list, key, u"DisplayName", InstallGetProductName());
    AddRegistryPair(list, key, u"RegCompany", COMPANY);
    AddRegistryPair(list, key, u"HelpLink", InstallGetString(INSTALL_STRING_SUPPORT_SITE_URL));
    AddRegistryPair(list, key, u"Publisher", InstallGetIdentity().publisher);
    AddRegistryPair(list, key, u"DisplayIcon", exePath);
    AddRegistryPair(list, key, u"UninstallString", command);
}

// The list of an install (bytes given) or an uninstall (none).
void BuildActions(InstallActionList* list, const char16_t* exePath, const char16_t* writePath, const void* bytes,
                  uint64_t count) {
    char16_t folder[IN_PATH_CHARS], self[IN_PATH_CHARS];
    InGetFolder(exePath, IN_PATH_CHARS, folder);
    InGetSelfPath(IN_PATH_CHARS, self);
    // The folder comes first because the executable is written into it.
    list->Add(InActionNewFolder(0, folder, true));
    list->Add(InActionNewExecutable(0, writePath, bytes, count));
    AddRegistryPair(list, REGISTRY_VENDOR_KEY, nullptr, nullptr);
    AddRegistryPair(list, InstallGetRegistryFolder(), u"Path", exePath);
    AddRegistryPair(list, InstallGetRegistryFolder(), u"Src", self);
    AddUrlProtocol(list, exePath);
    AddShortcuts(list, exePath);
    AddUninstallEntry(list, exePath);
    // Added last, and InstallUninstall starts its undo at the last index, so the product files
    // come up before the executable and its folder.
    if (!bytes)
        list->Add(InActionNewProductFiles(0, folder, InstallGetIdentity().programName,
                                          InstallGetIdentity().archiveName));
}

// Where "Path" was recorded: 2 the user's settings, 1 the machine's, 0 none.
uint32_t FindInstall(unsigned chars, char16_t* path) {
    // The user's settings win when both scopes hold a path. A value that is present but empty
    // counts as not recorded, and the search goes on.
    if (RegReadString(REG_ROOT_USER, InstallGetRegistryFolder(), u"Path", chars, path) && path[0])
        return SCOPE_USER;
    if (RegReadString(REG_ROOT_MACHINE, InstallGetRegistryFolder(), u"Path", chars, path) && path[0])
        return SCOPE_MACHINE;
    // With a length of 0 there is no room even for the terminating zero, so path is left alone.
    if (chars)
        path[0] = 0;
    return 0;
}

}  // namespace

bool InstallGetInstalledPath(unsigned chars, char16_t* path, bool* machineWide) {
    char16_t recorded[IN_PATH_CHARS];
    const uint32_t scope = FindInstall(IN_PATH_CHARS, recorded);
    // Written before the path is resolved, so it can be true although the function then answers
    // false. It has a meaning only together with a true answer.
    if (machineWide)
        *machineWide = scope == SCOPE_MACHINE;
    if (!scope || !EnvGetFullPath(recorded, chars, path)) {
        if (chars)
            path[0] = 0;
        return false;
    }
    return true;
}

bool InstallIsInstalled(bool check) {
    // With check false and disc installs turned off, the answer is true without a look at settings
    // or files. A caller that needs a real path has to look for it itself, as InstallUninstall
    // does.
    if (!check && !InstallIsDiscInstallEnabled())
        return true;
    char16_t path[IN_PATH_CHARS];
    // A recorded path is not enough; the file it names must exist as well.
    return InstallGetInstalledPath(IN_PATH_CHARS, path, nullptr) && FileExists(path);
}

bool InstallRun(const void* bytes, uint64_t count, const char16_t* targetPath) {
    char16_t self[IN_PATH_CHARS], writePath[IN_PATH_CHARS];
    InGetSelfPath(IN_PATH_CHARS, self);
    StrCopy(writePath, targetPath, IN_PATH_CHARS);
    // The system refuses to open the file of a running program for writing, so when the target is
    // this very program the bytes go beside it: "/opt/x/Game" is written as "/opt/x/Game.tmp".
    // targetPath itself stays unchanged for the settings and entries.
    if (StrCmp(self, targetPath) == 0)
        StrCat(writePath, u".tmp", IN_PATH_CHARS);
    InstallActionList list;
    BuildActions(&list, targetPath, writePath, bytes, count);
    if (!InstallActionsRun(&list)) {
        LogPrintf(LOG_ERROR, u"Install into '%s' failed and was undone", targetPath);
        return false;
    }
    // The install stands whether or not the installed copy starts.
    TArray<char16_t> arguments;
    // Sized from the command line plus 1 for the terminating zero.
    arguments.SetCount(StrLen(EnvGetCommandLine(false)) + 1);
    LaunchGetForwardedArguments(arguments.Count(), arguments.Data());
    if (!LaunchApplication(targetPath, arguments.Data()))
        LogPrintf(LOG_ERROR, u"The installed program '%s' could not be started", targetPath);
    return true;
}

// Installs by copying the running executable: the whole file is read into memory and written under
// the program name in folder, whatever name it runs under now.
bool InstallFromSelf(const char16_t* folder) {
    char16_t self[IN_PATH_CHARS], target[IN_PATH_CHARS];
    InGetSelfPath(IN_PATH_CHARS, self);
    TArray<uint8_t> bytes;
    const bool read = InReadFile(self, &bytes);
    ASSERTMSG(!read || bytes.Count() > 0, "buffer.Count() > 0");
    // An empty file is turned away here because BuildActions tells an install from an uninstall by
    // its bytes pointer.
    if (!read || !bytes.Count() || !InJoin(folder, InstallGetIdentity().programName, IN_PATH_CHARS, target))
        return false;
    return InstallRun(bytes.Data(), bytes.Count(), target);
}

bool InstallUninstall(uint32_t window, bool silent) {
    if (!InstallIsInstalled(false))
        return false;
    char16_t recorded[IN_PATH_CHARS], path[IN_PATH_CHARS];
    // Path and scope are read before anything is undone, since the list to undo is rebuilt from
    // that path.
    const uint32_t scope = FindInstall(IN_PATH_CHARS, recorded);
    // Without a recorded path there is nothing that names what to remove.
    if (!scope)
        return false;
    // A recorded path that cannot be made full is used as it was stored, so the uninstall still
    // goes ahead.
    if (!EnvGetFullPath(recorded, IN_PATH_CHARS, path))
        StrCopy(path, recorded, IN_PATH_CHARS);
    InstallActionList list;
    BuildActions(&list, path, path, nullptr, 0);
    // Starts at the last index, 19 for a list of 20 actions, and passes the scope in which the
    // install was found. The list itself holds actions for both scopes.
    InstallActionsUndo(&list, static_cast<int>(list.Count()) - 1, scope);
    if (!silent)
        MbShow(InstallGetProductName(), InstallGetString(INSTALL_STRING_UNINSTALLED), InstallGetString(INSTALL_STRING_OK),
               0, window);
    // True means that a recorded install was found and its undo was called; silent only leaves out
    // the message.
    return true;
}

uint32_t InstallEnsureTerritory(uint32_t defaultTerritory) {
    uint32_t territory = 0;
    // The machine's value is read only if the user has none. A user value out of range, such as 9,
    // does not lead to the machine's value but to the default.
    if (!RegReadDword(REG_ROOT_USER, InstallGetRegistryFolder(), u"Territory", &territory))
        RegReadDword(REG_ROOT_MACHINE, InstallGetRegistryFolder(), u"Territory", &territory);
    if (territory >= TERRITORY_FIRST && territory <= TERRITORY_LAST)
        return territory;
    // Stored only if an install is recorded, but the default is returned either way. It is not
    // checked against the range 1 to 8.
    InstallSetTerritory(defaultTerritory);
    return defaultTerritory;
}

void InstallSetTerritory(uint32_t territory) {
    char16_t path[IN_PATH_CHARS];
    // Only the scope matters here; path is filled because FindInstall needs a buffer. The value
    // goes to the scope that holds the install, and without one nothing is stored.
    const uint32_t scope = FindInstall(IN_PATH_CHARS, path);
    if (!scope)
        return;
    InstallActionList list;
    list.Add(InActionNewRegDword(scope, InstallGetRegistryFolder(), u"Territory", territory));
    InstallActionsRun(&list);
}

// There is no return value: an empty path is the sign of failure. Kind 0 is the desktop folder,
// while 1 and 2 both give the program's own folder under the user's data folder.
void InstallGetUserDataPath(unsigned kind, char16_t* path, unsigned chars) {
    ASSERTMSG(path, "userDataPath");
    ASSERTMSG(chars, "chars");
    if (kind == 0) {
        if (!InGetDesktopFolder(chars, path))
            path[0] = 0;
        return;
    }
    // For other kinds path is not touched, so the caller keeps whatever was in it.
    if (kind != 1 && kind != 2)
        return;
    char16_t data[IN_PATH_CHARS];
    // The steps run in this order and stop at the first failure: find the data folder, join the
    // display name, create the directory. A path that is not empty therefore names a folder that
    // could be created or was already there.
    if (!EnvGetStandardFolder(ENV_FOLDER_DATA, IN_PATH_CHARS, data) ||
        !InJoin(data, InstallGetIdentity().displayName, chars, path) ||
        FileCreateDirectoryTree(path, false) != FILE_CREATE_DIR_OK)
        path[0] = 0;
}
