#include "Vara/Main/MainLayers.h"

#include "Engine/Cinema/CinContext.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/PostProc/PostProc.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Main/Launch/LaunchContent.h"
#include "Vara/Main/Launch/LaunchPage.h"
#include "Vara/Main/MainLayersInstall.h"
#include "Vara/Main/MainSound.h"
#include "Vara/Main/MainUi.h"
#include "Vara/Main/MainView.h"
#include "Vara/GraphicSettings/Gs.h"

namespace {

// The graphics settings take part in the local preferences from the launch
// on (the chunk 'grfx'); their options reach the engine when the view
// starts them.
// The sound options ('audo') take part from the launch on as well.
void GraphicsSettingsStart() {
    MainGraphicsSettingsSetHooks();
    if (GraphicSettings::CContext* context = GsContextGet())
        context->AttachPrefs();
    MainSoundPrefsStart();
}

void GraphicsSettingsStop() {
    if (GraphicSettings::CContext* context = GsContextGet()) {
        context->ShutDown();
        context->DetachPrefs();
    }
    MainSoundPrefsStop();
}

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
    hooks.graphicsSettingsStart = GraphicsSettingsStart;
    hooks.graphicsSettingsStop = GraphicsSettingsStop;
    hooks.viewStart = MainViewStart;
    hooks.viewShutdown = MainViewShutdown;
    hooks.viewEnterGame = MainViewEnterGame;
    hooks.viewTakeLogQueue = MainViewTakeLogQueue;
    hooks.uiStart = MainUiContextStart;
    hooks.uiStop = MainUiContextStop;
    return hooks;
}

constinit MainLayerHooks s_layerHooks = MainLayersLinked();

// The post-processing's feature bits on or off.
void SetPostProcEnabled(uint32_t bits, bool on) {
    if (on)
        PostProcSetFlags(bits);
    else
        PostProcClearFlags(bits);
}

}  // namespace

// Reading the device's capabilities makes the post-processing's enabled set
// the device's defaults, and the settings push their switches before the
// device exists (the automatic choice, the stored options), when nothing is
// supported yet: the switches are handed on again once the capabilities are
// known, at the device's creation and when the manager starts anew.
void MainGraphicsSettingsPushPostProcFlags() {
    const GraphicSettings::CContext* context = GsContextGet();
    if (!context)
        return;
    constexpr struct {
        uint32_t flag, bits;
    } SWITCHES[] = {
        {GraphicSettings::FLAG_DEPTH_BLUR, GraphicSettings::POSTPROC_DEPTH_BLUR},
        {GraphicSettings::FLAG_LIGHT_ADAPTATION, GraphicSettings::POSTPROC_LIGHT_ADAPTATION},
        {GraphicSettings::FLAG_POST_PROC_400, GraphicSettings::POSTPROC_FEATURE_400},
        {GraphicSettings::FLAG_SSAO, GraphicSettings::POSTPROC_SSAO},
    };
    for (const auto& s : SWITCHES)
        SetPostProcEnabled(s.bits, context->GetFlag(s.flag));
}

void MainGraphicsSettingsSetHooks() {
    GraphicSettings::Hooks hooks = GsGetHooks();
    // The world's render has no reflection pass yet: with the map's
    // reflections on, the water would draw from a reflection never rendered
    // (a flat surface, a sky of the missing texture's colour), so that
    // category stays off until the pass exists.
    hooks.mapSetQuality = [](uint32_t category, uint32_t level) {
        MapSetQuality(category, category == MAP_PREF_REFLECTION ? 0 : level);
    };
    hooks.mapSetEnvironmentDetailScale = MapSetEnvironmentDetail;
    hooks.mapRefreshQuality = MapRefreshQuality;
    // The post-processing keeps what it is given before it starts (the
    // world's start reads it then); the device's capabilities come with
    // the device.
    hooks.postProcSetAntiAliasing = PostProcSetAntiAliasing;
    hooks.postProcSetQuality = [](uint32_t quality) { PostProcSetQuality(quality, true); };
    hooks.postProcSetSampling = PostProcSetRenderScale;
    hooks.postProcSetEnabled = SetPostProcEnabled;
    hooks.postProcReadCaps = [] {
        PostProcReadCaps();
        MainGraphicsSettingsPushPostProcFlags();
    };
    hooks.agentSetCharModelLimit = [](uint32_t value) { AgentView::AgentViewContextGet()->SetCharModelLimit(value); };
    hooks.agentSetCharModelQuality = [](uint32_t value) {
        AgentView::AgentViewContextGet()->SetCharModelQuality(value);
    };
    hooks.cinemaSetQuality = [](uint32_t value) { Cinema::CinemaContextGet()->SetQualityLevel(value); };
    // The effect context of this thread (the client's), once it exists; a
    // later one takes the option from the settings when the play starts its
    // effects.
    hooks.effectSetLod = [](bool on) {
        if (EffectClient::CContext* effects = EffectClient::EffectClientContextGet())
            effects->SetEffectLod(on);
    };
    GsSetHooks(hooks);
}

void MainSetLayerHooks(const MainLayerHooks& hooks) { s_layerHooks = hooks; }

const MainLayerHooks& MainGetLayerHooks() { return s_layerHooks; }
