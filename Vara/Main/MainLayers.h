#pragma once
// The modules above and beside the client main that the launch starts, asks
// and stops: the view, the interface, audio and graphics-settings contexts,
// the texture rules, the content downloader and asset service, the launcher
// page, and the installer with the executable's self-update. Each module
// fills its entries when it joins the program; an empty entry is a module
// this build does not have, and the launch takes the road the client takes
// without it (no page: the launch ends; no view: the client ends after the
// launch; no installer: the program runs where it stands).

#include <cstdint>

struct LogQueueReader;

// Answers of the installation check.
enum MainInstallAnswer : uint32_t {
    MAIN_INSTALL_CONTINUE = 0,       // installed here: go on with the launch
    MAIN_INSTALL_STOP = 1,           // it installed, uninstalled or relaunched: end the launch
    MAIN_INSTALL_NOT_AVAILABLE = 2,  // no installer in this build
    MAIN_INSTALL_REFUSED = 3,        // it could not do what was asked: end the launch, failed
};

struct MainLayerHooks {
    // The view (the game's top-level state machine).
    void (*viewStart)();
    void (*viewShutdown)();
    bool (*viewEnterGame)();
    bool (*viewTakeLogQueue)(LogQueueReader* reader);
    // The game-side audio, interface and graphics-settings contexts.
    void (*audioStart)();
    void (*audioStop)();
    void (*uiStart)();
    void (*uiStop)();
    // The interface's default territory (1 to 8; 0 when none) and the client
    // text the game connection sends.
    uint32_t (*uiDefaultTerritory)();
    const char* (*uiClientText)();
    // The background download rate: 0 off, 1 idle, 2 full.
    void (*uiSetDownloadRate)(uint32_t rate);
    void (*graphicsSettingsStart)();
    void (*graphicsSettingsStop)();
    // The texture minimum-size rule (enable, count, reference height,
    // formats, sizes) and the paged-image service's end.
    void (*textureSetMinSizes)(bool enable, unsigned count, float referenceHeight, const uint32_t* formats,
                               const uint32_t* sizes);
    void (*pagedImageShutdown)();
    // The content downloader and the asset service.
    void (*downloaderStart)(const char16_t* server, uint32_t programId, const char* cookie, const char* extra,
                            uint32_t connections, uint32_t patchConnections);
    void (*downloaderStop)();
    bool (*downloaderHasConnectionTrouble)();
    void (*assetServiceStart)(bool chunkedPatching, bool bootstrap);
    void (*assetShutdown)(uint32_t waitMs);
    // The launcher page: a new reference, or null when none can be made.
    void* (*launcherCreate)();
    void (*launcherRelease)(void* page);
    // The installer and the executable's self-update.
    MainInstallAnswer (*installCheck)(bool uninstall, bool discInstall);
    bool (*installParentalControlsAllow)();
    bool (*installIsInstalled)(bool uninstallCheck);
    bool (*patchStartup)(bool archiveIsFolder);
    // The executable task's write callback: a newer signed build of the
    // program (its bytes), written over the running one and started; the
    // player is told when that failed. The answer is the patch result (0:
    // started, this process must end).
    uint32_t (*patchWriteNewExe)(const void* bytes, uint64_t count, uint32_t bitness);
};

// Replaces every entry.
void MainSetLayerHooks(const MainLayerHooks& hooks);
const MainLayerHooks& MainGetLayerHooks();
// The graphics settings reach the engine parts that use them: the map
// qualities become the map's preferences (decals, props, terrain quality,
// detail distance, shadows, the environment detail; reflections stay off
// while the world has no reflection pass) and their refresh has the loaded
// maps' modules re-read them; the anti-aliasing, post-processing quality,
// render sampling, feature switches and the device's capabilities go to the
// post-processing, the character-model limit and quality to the agent
// views, the cinema quality to the cinematics and the effect level of
// detail to the client's effect context. The settings' start does it
// before any option applies.
void MainGraphicsSettingsSetHooks();
// Hands the settings' post-processing switches to the manager again.
void MainGraphicsSettingsPushPostProcFlags();
