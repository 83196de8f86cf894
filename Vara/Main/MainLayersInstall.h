#pragma once
// The installer's entries of the layer hooks (MainLayers.h): the client's
// strings, identity and switches handed to the installer on first use.

#include "Vara/Main/MainLayers.h"

MainInstallAnswer MainLayersInstallCheck(bool uninstall, bool discInstall);
bool MainLayersInstallParentalControlsAllow();
bool MainLayersInstallIsInstalled(bool uninstallCheck);
bool MainLayersPatchStartup(bool archiveIsFolder);
uint32_t MainLayersPatchWriteNewExe(const void* bytes, uint64_t count, uint32_t bitness);
