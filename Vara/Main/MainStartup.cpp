// The start routine and the shutdown routine of the main thread.

#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"
#include "Engine/Event/Evt.h"
#include "Services/ArtCatalog/ArtSerializer.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Transgaming/Transgaming.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainInst.h"
#include "Vara/Main/MainLayers.h"
#include "Vara/Param/Param.h"
#include "Vara/Pref/Pref.h"
#include "Vara/World/Frame/WldStartup.h"

namespace {

// The content downloader's requests get this long to end at shutdown.
constexpr uint32_t SHUTDOWN_HTTP_WAIT_MS = 5000;

// Starts the media shell when the process runs inside Windows Media Center;
// no such shell exists here.
void MediaCenterReturn() {}

}  // namespace

int MainStartup() {
    // The wrapper hand-off must be the first of the program's own calls.
    TransgamingThreadHandOff();
    DebugHelpLoad();
    for (unsigned pool : {THREAD_POOL_COMPUTE, THREAD_POOL_SOCKET, THREAD_POOL_FILE})
        ThreadPoolSetThreadPoolCount(pool, 1);
    ClientMain();
    PlatformWaitExit();
    ClientShutdown();
    return ClientGetExitStatus();
}

void ClientShutdown() {
    const MainLayerHooks& layers = MainGetLayerHooks();
    PrefContextGet()->ShutDown();
    if (layers.audioStop)
        layers.audioStop();
    if (layers.uiStop)
        layers.uiStop();
    if (layers.graphicsSettingsStop)
        layers.graphicsSettingsStop();
    // The client thread used every module below: it ends first.
    EvtWaitClientThread();
    // What the world modules installed for the client thread's contexts.
    WldContextsShutdown();
    if (layers.viewShutdown)
        layers.viewShutdown();
    if (layers.assetShutdown)
        layers.assetShutdown(SHUTDOWN_HTTP_WAIT_MS);
    ClientCloseLogs();
    MainInstFreeStrings();
    ClientCloseArchives();
    if (JmGetThreadCount())
        JmShutdown();
    ArtSerializerDestroy();
    if (ParamGetFlag(PARAM_FLAG_MCE))
        MediaCenterReturn();
}
