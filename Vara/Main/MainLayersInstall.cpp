#include "Vara/Main/MainLayersInstall.h"

#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/String.h"
#include "Engine/Install/InFolder.h"
#include "Engine/Install/Install.h"
#include "Engine/Patch/Patch.h"
#include "Services/MessageBox/MbDlg.h"
#include "Vara/Const/ConstTxtEmb.h"
#include "Vara/Language/LanguageApi.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainInst.h"
#include "Vara/Main/MainProduct.h"
#include "Vara/Param/Param.h"

namespace {

// The name the uninstall entry gives as the publisher.
constexpr char16_t MAIN_PUBLISHER[] = u"Tolmerin";

constinit const char16_t* s_strings[INSTALL_STRINGS] = {};

void MainLayersInstallInit() {
    if (InstallIsInitialised())
        return;
    static_assert(MAIN_INST_STRINGS == INSTALL_STRINGS);
    for (unsigned i = 0; i < INSTALL_STRINGS; ++i)
        s_strings[i] = MainInstGetString(i);
    const InstallIdentity identity = {ProductDisplayName(), ProductProgramName(), ArchiveFileName(), MAIN_PUBLISHER,
                                      ProgramId()};
    // The archive the disc copy writes is the chunked store.
    InstallInit(s_strings, identity, ParamGetFlag(PARAM_FLAG_ALLOWINSTALL) != 0, true);
}

// Without the launcher page the uninstall runs here: the page is where
// the player would otherwise confirm and see it happen.
MainInstallAnswer Uninstall() {
    // Only an install for every user needs an administrator to go.
    char16_t path[1024];
    bool machineWide = false;
    if (InstallGetInstalledPath(1024, path, &machineWide) && machineWide && !InstallElevate())
        return MAIN_INSTALL_REFUSED;
    if (!InstallUninstall(0, ParamGetFlag(PARAM_FLAG_UNINSTALL_SILENT) != 0)) {
        LogPrintf(LOG_ERROR, u"No installation was found to uninstall.");
        ConsoleLine(CONSOLE_ERROR, "Vl2: no installation was found to uninstall");
    }
    return MAIN_INSTALL_STOP;
}

// The embedded texts of the update's messages: title, button, and the text
// of each result.
constexpr unsigned PATCH_TEXT_TITLE = 70;
constexpr unsigned PATCH_TEXT_BUTTON = 73;
constexpr unsigned PATCH_TEXT_NO_RIGHTS = 87;
constexpr unsigned PATCH_TEXT_UNEXPECTED = 86;
constexpr unsigned s_patchResultTexts[] = {0, 0, 77, 79, 80, 81};

void ShowPatchMessage(uint32_t result) {
    unsigned textId = PATCH_TEXT_UNEXPECTED;
    if (result == PATCH_RESULT_ACCESS_DENIED) {
        // Without rights the installer says what to do; with them the
        // folder is out of reach all the same.
        if (!InstallElevate())
            return;
        textId = PATCH_TEXT_NO_RIGHTS;
    } else if (result < sizeof s_patchResultTexts / sizeof s_patchResultTexts[0]) {
        textId = s_patchResultTexts[result];
    }
    const int language = LanguageGetDefault(LANGUAGE_USE_TEXT);
    TString<char16_t> title, button, text;
    ConstTxtEmbGetWide(PATCH_TEXT_TITLE, language, &title);
    ConstTxtEmbGetWide(PATCH_TEXT_BUTTON, language, &button);
    ConstTxtEmbGetWide(textId, language, &text);
    char16_t message[1024];
    if (textId == PATCH_TEXT_UNEXPECTED)
        StrPrintf(message, 1024, u"%s %u", text.Str(), result);
    else
        StrCopy(message, text.Str(), 1024);
    MbShow(title.Str(), message, button.Str(), 0, 0);
}

// Without the launcher page a start allowed to install, and not installed
// yet, asks for the folder here and installs itself there.
MainInstallAnswer Install() {
    if (!InstallIsDiscInstallEnabled() || InstallIsInstalled(false))
        return MAIN_INSTALL_CONTINUE;
    char16_t folder[1024] = u"";
    if (!InFolderPick(0, 1024, folder))
        return MAIN_INSTALL_STOP;
    if (!InstallFromSelf(folder)) {
        ConsoleLine(CONSOLE_ERROR, "Vl2: the installation did not complete");
        return MAIN_INSTALL_REFUSED;
    }
    return MAIN_INSTALL_STOP;
}

}  // namespace

MainInstallAnswer MainLayersInstallCheck(bool uninstall, bool discInstall) {
    MainLayersInstallInit();
    if (InstallCheck(uninstall, discInstall))
        return InstallCheckRefused() ? MAIN_INSTALL_REFUSED : MAIN_INSTALL_STOP;
    // The launcher page runs no installer on this platform: the install and
    // the uninstall run here, with or without the page.
    return uninstall ? Uninstall() : Install();
}

bool MainLayersInstallParentalControlsAllow() {
    MainLayersInstallInit();
    return InstallCheckParentalControls();
}

bool MainLayersInstallIsInstalled(bool uninstallCheck) {
    MainLayersInstallInit();
    return InstallIsInstalled(uninstallCheck);
}

bool MainLayersPatchStartup(bool archiveIsFolder) {
    MainLayersInstallInit();
    char16_t archive[1024];
    ClientGetArchivePath(ClientGetArchiveFlags(), 1024, archive);
    PatchSetArchivePath(archive);
    return PatchStartup(archiveIsFolder);
}

uint32_t MainLayersPatchWriteNewExe(const void* bytes, uint64_t count, uint32_t bitness) {
    MainLayersInstallInit();
    const uint32_t result = PatchWriteAndRelaunch(bytes, count, bitness, nullptr, false);
    if (result != PATCH_RESULT_STARTED)
        ShowPatchMessage(result);
    return result;
}
