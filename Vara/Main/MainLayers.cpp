#include "Vara/Main/MainLayers.h"

#include "Vara/Main/Launch/LaunchContent.h"
#include "Vara/Main/Launch/LaunchPage.h"
#include "Vara/Main/MainLayersInstall.h"

namespace {

// The modules this library links fill their entries from the start.
constexpr MainLayerHooks MainLayersLinked() {
    MainLayerHooks hooks = {};
    hooks.downloaderStart = LaunchContentStart;
    hooks.downloaderStop = LaunchContentStopDownloads;
    hooks.downloaderHasConnectionTrouble = LaunchContentHasConnectionTrouble;
    hooks.assetShutdown = LaunchContentShutdown;
    hooks.launcherCreate = LaunchPageCreate;
    hooks.launcherRelease = LaunchPageRelease;
    hooks.installCheck = MainLayersInstallCheck;
    hooks.installParentalControlsAllow = MainLayersInstallParentalControlsAllow;
    hooks.installIsInstalled = MainLayersInstallIsInstalled;
    hooks.patchStartup = MainLayersPatchStartup;
    hooks.patchWriteNewExe = MainLayersPatchWriteNewExe;
    return hooks;
}

constinit MainLayerHooks s_layerHooks = MainLayersLinked();

}  // namespace

void MainSetLayerHooks(const MainLayerHooks& hooks) { s_layerHooks = hooks; }

const MainLayerHooks& MainGetLayerHooks() { return s_layerHooks; }
