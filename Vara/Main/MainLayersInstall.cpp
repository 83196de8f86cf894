#include "Vara/Main/MainLayersInstall.h"

#include <unistd.h>

#include "Core/Platform/Common/Log.h"
#include "Engine/Install/Install.h"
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

void WriteLine(const char* line, size_t bytes) {
    const ssize_t written = write(STDERR_FILENO, line, bytes);
    (void)written;
}

// Without the launcher page the uninstall runs here: the page is where
// the player would otherwise confirm and see it happen.
MainInstallAnswer Uninstall() {
    // Only an install for every user needs an administrator to go.
    char16_t path[1024];
    bool machineWide = false;
    if (InstallGetInstalledPath(1024, path, &machineWide) && machineWide && !InstallElevate())
        return MAIN_INSTALL_STOP;
    if (!InstallUninstall(0, ParamGetFlag(PARAM_FLAG_UNINSTALL_SILENT) != 0)) {
        LogPrintf(LOG_ERROR, u"No installation was found to uninstall.");
        const char line[] = "Vl2: no installation was found to uninstall\n";
        WriteLine(line, sizeof line - 1);
    }
    return MAIN_INSTALL_STOP;
}

}  // namespace

MainInstallAnswer MainLayersInstallCheck(bool uninstall, bool discInstall) {
    MainLayersInstallInit();
    if (InstallCheck(uninstall, discInstall))
        return MAIN_INSTALL_STOP;
    if (uninstall && (!MainGetLayerHooks().launcherCreate || ParamGetFlag(PARAM_FLAG_NOPATCHUI)))
        return Uninstall();
    return MAIN_INSTALL_CONTINUE;
}

bool MainLayersInstallParentalControlsAllow() {
    MainLayersInstallInit();
    return InstallCheckParentalControls();
}

bool MainLayersInstallIsInstalled(bool uninstallCheck) {
    MainLayersInstallInit();
    return InstallIsInstalled(uninstallCheck);
}
