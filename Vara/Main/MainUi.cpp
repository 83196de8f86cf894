// The interface on the play's device: the frame layer, the UI root and
// their frame steps.

#include "Vara/Main/MainUi.h"

#include <cstring>
#include <iterator>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/EvtGr/EvtGr.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainFrames.h"
#include "Vara/Main/MainGameplay.h"
#include "Vara/Main/MainProduct.h"
#include "Vara/Main/MainView.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"
#include "Vara/Ui/Services/CombatTracker/DamageLog.h"
#include "Vara/Ui/Services/Error/ErrorContext.h"
#include "Vara/Ui/Services/Screenshot/Screenshot.h"
#include "Vara/Ui/Services/UiServices.h"
#include "Vara/Ui/Services/WebUi/WuFrame.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiFrameDump.h"
#include "Vara/Ui/UiRoot.h"
#include "Vara/GraphicSettings/Gs.h"
#include "Vara/Ui/Widgets/OptionDialog/OptionDialog.h"
#include "Vara/View/ViewContext.h"

namespace {

// The interface's default text style.
constexpr int32_t MAIN_UI_TEXT_STYLE = 0;

constinit bool s_uiRunning = false;
using SceneDrawnFn = void (*)(uint32_t scene);
constinit SceneDrawnFn s_sceneDrawn = nullptr;
// The root frame, which stands while the interface runs; the scene the
// last update placed, and the last scene whose first frame was drawn.
constinit uint32_t s_rootFrame = 0;
constinit uint32_t s_placedScene = 0;
constinit uint32_t s_drawnScene = 0;
// The frames the drawn scene has been drawn in, and of them the last ones
// in a row with no text or art on its way.
constinit uint32_t s_sceneFrames = 0;
constinit uint32_t s_settledFrames = 0;
constexpr uint32_t SETTLED_FRAMES = 2;
constexpr uint32_t SETTLE_MOST_FRAMES = 60;
// The window's size the interface was last laid out for, and whether the
// window told a new size since the last update.
constinit uint32_t s_windowSize[2] = {0, 0};
constinit bool s_screenChanged = false;
// The frames drawn since the options dialog's performance line last asked.
constinit uint32_t s_framesDrawn = 0;

// The web UI's pages write their console lines to the log; the terminal
// hears them too, as "Vl2: web page (FILE:LINE): TEXT".
void EchoWebPageLine(int severity, const char16_t* text) {
    constexpr char16_t prefix[] = u"Web Message ";
    constexpr unsigned prefixChars = static_cast<unsigned>(std::size(prefix) - 1);
    if (severity != LOG_DEBUG || !text || StrCmp(text, prefix, prefixChars) != 0)
        return;
    char utf8[1024];
    StrConvertWideToUtf8(utf8, text + prefixChars, sizeof utf8);
    ConsoleLine(CONSOLE_OUT, "Vl2: web page %s", utf8);
}
constinit int64_t s_framesSince = 0;

// The frames a second since the last question (once a second).
uint32_t FramesPerSecond() {
    const int64_t now = TimeGetPerfCounter();
    const double seconds =
        s_framesSince ? static_cast<double>(now - s_framesSince) / static_cast<double>(TimeGetPerfFrequency()) : 0.0;
    const uint32_t fps = seconds > 0 ? static_cast<uint32_t>(s_framesDrawn / seconds + 0.5) : 0;
    s_framesSince = now;
    s_framesDrawn = 0;
    return fps;
}
uint32_t LatestPing() {
    uint32_t latest = 0, average = 0;
    NetVaraClientGetPing(&latest, &average);
    return latest;
}
uint32_t AveragePing() {
    uint32_t latest = 0, average = 0;
    NetVaraClientGetPing(&latest, &average);
    return average;
}

void OnWindowSize(EvtArgs&, const void*) { s_screenChanged = true; }

void PrintLine(const char* line) { ConsoleLine(CONSOLE_OUT, "%s", line); }

// A server's or a view's error as a box under the frame that reports it;
// the line names the box so a run's log shows what the player was told.
void ShowErrorBox(uint32_t parent, uint32_t childCode, uint32_t kind, const void* record, uint32_t bytes) {
    Ui::ErrorShowRecord(parent, childCode, kind, record, bytes);
    const uint32_t box = FrameGetChild(parent, childCode);
    if (!FrameIsValid(box))
        return;
    NetErrorInfo info{};
    if (record && bytes >= sizeof info)
        std::memcpy(&info, record, sizeof info);
    ConsoleLine(CONSOLE_OUT, "Vl2: an error box (code %u) is shown under frame %u", info.error, parent);
}

// One child lookup a frame: the frame's update finds the scene.
uint32_t CurrentScene() { return s_rootFrame ? FrameGetChild(s_rootFrame, UI_ROOT_CHILD_SCENE) : 0; }

uint32_t UiCurrentView() {
    const View::CContext* view = ViewContextGet();
    return view ? view->GetView() : static_cast<uint32_t>(View::VIEWS);
}

bool UiNoUi() { return ParamGetFlag(PARAM_FLAG_NOUI); }

// The pictures of the screenshot keys go into the client's documents folder.
bool ScreenshotFolder(unsigned chars, char16_t* folder) {
    return ClientGetUserFolder(CLIENT_FOLDER_DOCUMENTS, chars, folder);
}

void DumpLine(void* self, const char* line) {
    reinterpret_cast<void (*)(const char*)>(self)(line);
}

// The run's report of the combat the interface records, and of the death
// breakdown when the player dies with hits in it.
struct CCombatReport final : Ui::ICombatTrackerNotify, Ui::IDamageLogNotify {
    void OnEventAdded(Ui::CCombatTrackerEvent* event) override {
        ConsoleLine(CONSOLE_OUT, "Vl2: combat: %s of agent %u on agent %u (%d, %d)",
                    Ui::CombatTrackerEventTypeName(event->GetEventType()), event->GetSourceAgentId(),
                    event->GetTargetAgentId(), static_cast<int>(event->GetFirstAmount()),
                    static_cast<int>(event->GetSecondAmount()));
        if (const void* skill = event->GetSourceSkillDef())
            ConsoleLine(CONSOLE_OUT, "Vl2: combat: by skill %u", CharClient::SkillGetId(skill));
    }
    void OnShutdown() override { Ui::CombatTrackerGet()->UnregisterNotify(this); }
    void OnDeathLogReady() override {
        ConsoleLine(CONSOLE_OUT, "Vl2: the death breakdown holds %u hits", Ui::DamageLogGet()->GetEntryCount());
    }
};
CCombatReport s_combatReport;

void ServicePlay(unsigned service, bool start) {
    if (service == Ui::UI_SERVICE_COMBAT_TRACKER_SERVICE2 && !start)
        Ui::DamageLogGet()->UnregisterNotify(&s_combatReport);
    Ui::UiServicesPlay(service, start);
    if (service == Ui::UI_SERVICE_COMBAT_TRACKER_SERVICE2 && start) {
        Ui::CombatTrackerGet()->RegisterNotify(&s_combatReport);
        Ui::DamageLogGet()->RegisterNotify(&s_combatReport);
    }
}

// Two display modes refused: the game goes on in a window as large as the
// largest mode the display offers (its desktop), and says so.
void FallBackToWindow() {
    uint32_t width = 0, height = 0;
    for (uint32_t index = 0; index < 256; ++index) {
        uint32_t w = 0, h = 0, bits = 0, refresh = 0;
        if (!GrDeviceEnumDisplayMode(0, index, &w, &h, &bits, &refresh) || !w || !h)
            break;
        if (uint64_t{w} * h > uint64_t{width} * height)
            width = w, height = h;
    }
    GraphicSettings::CContext* gs = GsContextGet();
    if (gs && width && height)
        gs->SetWindowSize(GraphicSettings::Pair{static_cast<int32_t>(width), static_cast<int32_t>(height)});
    ConsoleLine(CONSOLE_OUT, "Vl2: options: graphics: no display mode took, a window of %u x %u", width, height);
}

}  // namespace

void MainUiContextStart() {
    // The context's own start runs the PvP server filters' preferences.
    Ui::UiHooks hooks = Ui::UiGetHooks();
    hooks.serviceRun = Ui::UiServicesRun;
    Ui::UiSetHooks(hooks);
    if (Ui::CContext* ui = UiContextGet())
        ui->StartUp();
}

void MainUiContextStop() {
    if (Ui::CContext* ui = UiContextGet())
        ui->ShutDown();
}

bool MainUiStart(CGrDevice* device, void (*sceneDrawn)(uint32_t scene)) {
    Ui::CContext* ui = UiContextGet();
    if (s_uiRunning || !ui || !device)
        return false;
    // The interface's client area is the back buffer it draws into: the
    // window's client area, which follows every resize at once (the device
    // takes the new size before the next frame draws), and stays as it was
    // while the window is minimised. A device without a window (the null
    // device without a display) has its size all the same.
    FrameSetClientSizeSource([] {
        uint32_t size[2];
        MainFramesBackBufferSize(size);
        return Coord2u{size[0], size[1]};
    });
    FrameInit(device, MAIN_UI_TEXT_STYLE);
    // The event layer holds the device the interface draws with while the
    // interface runs (a device it finds unusable is logged).
    if (!EvtGrIsBound())
        (void)EvtGrInitialize(device);
    Ui::UiHooks hooks = {};
    hooks.setInterfaceSize = FrameSetInterfaceSize;
    hooks.noUi = UiNoUi;
    hooks.currentView = UiCurrentView;
    hooks.webUi = [] { return true; };
    hooks.serviceRun = Ui::UiServicesRun;
    hooks.servicePlay = ServicePlay;
    hooks.serviceAdvance = Ui::UiServicesAdvance;
    hooks.dialogMgrRegister = Ui::UiServicesDialogRegister;
    hooks.showError = ShowErrorBox;
    // A game lost in play raises the counting prompt whose Reconnect plays
    // the last character again.
    hooks.reconnect = MainViewPlayAgain;
    hooks.screenshot = Ui::ScreenshotFromBinding;
    hooks.anchorAdvance = Ui::AnchorPointFlush;
    hooks.accountConfigFlag31 = [] { return AccountCliTestConfigFlag(31); };
    Ui::UiSetHooks(hooks);
    CtlUiSetAnchorPoints(Ui::AnchorPointControls());
    Ui::ScreenshotHooks shots = {};
    shots.documentsFolder = ScreenshotFolder;
    Ui::ScreenshotSetHooks(shots);
    // The game menu's Options and the options key open the options dialog;
    // each setting it writes is told on the console.
    OptionDialogHooks options;
    options.buildId = BuildId;
    options.framesPerSecond = FramesPerSecond;
    options.latestPing = LatestPing;
    options.averagePing = AveragePing;
    options.report = [](const char* line) { ConsoleLine(CONSOLE_OUT, "Vl2: options: %s", line); };
    OptionDialogSetHooks(options);
    // The graphics page: the address space the process may use (RLIMIT_AS)
    // for its top texture and model choices, and after a second refused
    // display mode a window as large as the display's largest mode.
    OptionGraphicsHooks graphics;
    graphics.addressSpaceMb = [] { return uint64_t{PerfGet(PERF_VIRTUAL_TOTAL_MB)}; };
    graphics.fallBackToWindow = FallBackToWindow;
    OptionGraphicsSetHooks(graphics);
    UiRootSetOptionsPage(OptionDialogProc);
    ui->VaraInitialize();
    s_rootFrame = UiRootFrame();
    s_sceneDrawn = sceneDrawn;
    s_placedScene = 0;
    s_drawnScene = 0;
    s_sceneFrames = s_settledFrames = 0;
    MainFramesBackBufferSize(s_windowSize);
    s_screenChanged = false;
    EvtRegisterHandler(EVENT_WINDOW_SIZE, OnWindowSize, 0);
    LogRegisterCallback(EchoWebPageLine);
    s_uiRunning = true;
    return true;
}

void MainUiStop() {
    if (!s_uiRunning)
        return;
    s_uiRunning = false;
    LogUnregisterCallback(EchoWebPageLine);
    UiRootSetOptionsPage(nullptr);
    OptionGraphicsSetHooks({});
    OptionDialogSetHooks({});
    s_sceneDrawn = nullptr;
    s_rootFrame = 0;
    if (Ui::CContext* ui = UiContextGet()) {
        // What of the interface's art never reached the screen.
        if (const CMaterialCache* cache = MaterialCacheGet(); cache->IsInitialized()) {
            ConsoleLine(CONSOLE_OUT, "Vl2: %u of the interface's %u art files failed to load, %u still loading",
                        cache->FailedFileCount(), cache->TextureCount(), cache->PendingFileCount());
            if (cache->FailedFileCount()) {
                char names[512];
                cache->FailedFileNames(names, sizeof names, 8);
                ConsoleLine(CONSOLE_OUT, "Vl2: the interface's art that failed: %s", names);
            }
        }
        // A game the interface still shows is left first (nothing when none
        // was entered).
        ui->LeaveVara();
        if (ui->GetState() & Ui::CContext::FLAG_VARA_INITIALIZE)
            ui->VaraShutdown();
    }
    EvtUnregisterHandler(EVENT_WINDOW_SIZE, OnWindowSize);
    CtlUiSetAnchorPoints(nullptr);
    Ui::AnchorPointReset();
    // The services stay reachable for the context's own stop.
    Ui::UiHooks rest = {};
    rest.serviceRun = Ui::UiServicesRun;
    Ui::UiSetHooks(rest);
    FrameShutdown();
    FrameSetClientSizeSource(nullptr);
    // The event layer lets go of the device here, before the view releases
    // it and closes its display, rather than when the event context goes
    // at the very end.
    if (EvtGrIsBound())
        EvtGrShutdown();
}

bool MainUiIsRunning() { return s_uiRunning; }

void MainUiFrameUpdate(void*, const View::ViewStepArgs& args) {
    if (!s_uiRunning)
        return;
    FrameUpdate(args.a, args.b, args.c);
    s_placedScene = CurrentScene();
    // A new size of the window has the interface laid out again in this
    // update (the frame layer heard of it): the terminal hears of it too,
    // with the scene as it stands now.
    if (!s_screenChanged)
        return;
    s_screenChanged = false;
    uint32_t window[2];
    MainFramesBackBufferSize(window);
    if (window[0] == s_windowSize[0] && window[1] == s_windowSize[1])
        return;
    s_windowSize[0] = window[0];
    s_windowSize[1] = window[1];
    const Coord2f screen = FrameGetScreenSize();
    ConsoleLine(CONSOLE_OUT, "Vl2: the window is %ux%u: the interface is laid out at %.0fx%.0f", window[0], window[1],
                static_cast<double>(screen.x), static_cast<double>(screen.y));
    if (MainUiDumpWanted() && s_placedScene)
        MainUiDumpScene(s_placedScene, PrintLine);
}

void MainUiPlayChanged(bool playing) {
    Ui::CContext* ui = UiContextGet();
    if (!s_uiRunning || !ui)
        return;
    const bool inPlay = (ui->GetState() & Ui::CContext::FLAG_ENTER_VARA) != 0;
    if (playing && !inPlay)
        ui->EnterVara();
    else if (!playing && inPlay)
        ui->LeaveVara();
}

void MainUiAdvance(void*, const View::ViewStepArgs& args) {
    if (!s_uiRunning)
        return;
    // The texts the frames asked for arrive with the frame's time.
    TextAdvance(args.ms);
    if (Ui::CContext* ui = UiContextGet())
        ui->Advance(args.a, args.b);
}

// Whether textures asked for are still on their way (the interface's art
// files, and any texture whose levels stream in): a scene is settled once
// the texts and the pictures it shows are in.
static bool ArtStillLoading() {
    if (GrTex2dGetPendingLoadCount())
        return true;
    const CMaterialCache* cache = MaterialCacheGet();
    return cache && cache->IsInitialized() && cache->PendingFileCount();
}

void MainUiFrameRender() {
    if (!s_uiRunning)
        return;
    FrameRender();
    ++s_framesDrawn;
    // The scene the update placed has now been drawn. A scene swapped in
    // since that update has not been placed yet: its first frame is the
    // next one (and the placed scene, gone, is never told).
    const uint32_t scene = s_placedScene;
    if (!scene || scene != CurrentScene())
        return;
    if (scene == s_drawnScene) {
        ++s_sceneFrames;
        s_settledFrames = TextDecodeGetActiveCount() || ArtStillLoading() ? 0 : s_settledFrames + 1;
        return;
    }
    s_drawnScene = scene;
    s_sceneFrames = 1;
    s_settledFrames = 0;
    if (s_sceneDrawn)
        s_sceneDrawn(scene);
}

uint32_t MainUiSettledScene() {
    if (!s_uiRunning || !s_drawnScene || s_drawnScene != CurrentScene())
        return 0;
    return s_settledFrames >= SETTLED_FRAMES || s_sceneFrames >= SETTLE_MOST_FRAMES ? s_drawnScene : 0;
}

bool MainUiSceneQuiet() {
    return s_uiRunning && s_drawnScene && s_drawnScene == CurrentScene() && s_settledFrames >= SETTLED_FRAMES;
}

uint32_t MainUiSceneFrames() { return s_uiRunning && s_drawnScene == CurrentScene() ? s_sceneFrames : 0; }
uint32_t MainUiCurrentScene() { return s_uiRunning ? CurrentScene() : 0; }

bool MainUiDumpWanted() {
    char16_t value[4];
    const unsigned length = EnvGetVariable(u"VL_RUN_DUMP", 4, value);
    return length == 1 && value[0] == u'1';
}

void MainUiDumpScene(uint32_t scene, void (*line)(const char* text)) {
    UiDumpFrameTree(scene, 0, DumpLine, reinterpret_cast<void*>(line));
    // The gameplay scene's parts keep most of their state out of the tree.
    if (scene && scene == GameplaySceneFrame())
        MainGameplayDumpParts(line);
    // The options dialog stands at the root, beside the scene.
    if (const uint32_t root = UiRootFrame(); const uint32_t options = root ? FrameGetChild(root, UI_ROOT_CHILD_OPTIONS) : 0)
        UiDumpFrameTree(options, 0, DumpLine, reinterpret_cast<void*>(line));
    // So do the web UI's widgets the scene shows.
    if (const uint32_t root = UiRootFrame()) {
        for (uint32_t child = FrameGetRelated(root, FRAME_REL_FIRST_CHILD, 0); child;
             child = FrameGetRelated(root, FRAME_REL_NEXT_CHILD, child))
            if (Ui::WebUiFrameGetBrowser(child))
                UiDumpFrameTree(child, 0, DumpLine, reinterpret_cast<void*>(line));
    }
    UiDumpDrawList(DumpLine, reinterpret_cast<void*>(line));
}
