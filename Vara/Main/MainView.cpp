// The view's services as this program answers them, and its road: the
// launch hands over once logged in, and the views the player goes through
// are printed. On the character-select screen the player plays a
// character (without an interface, the one the parameter table's
// "defaultcharname" names or else the first of the account is played at
// once); it travels to the first map of the content's map table: the game
// join, the map load into the world and gameplay, until the player quits.
// A tour (VL_RUN_TOUR) plays a player's input over it.

#include "Vara/Main/MainDelvanes.h"
#include "Vara/Main/MainView.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/D3d9/Gl/GlThread.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Cinema/Render/CinRenderer.h"
#include "Engine/Agent/AgCharCollider.h"
#include "Engine/Agent/AgConnSender.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Agent/AgScene.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoRegister.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/MapThunk.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/SystemInfo/SysInfoHwTest.h"
#include "Engine/Text/TextDecode.h"
#include "Services/LaunchExe/LaunchExe.h"
#include "Vara/Animation/AnimManager.h"
#include "Services/File3/FileId.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Composite/Data/CpsTex.h"
#include "Vara/Composite/CpsInt.h"
#include "Vara/Login/Login.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"
#include "Vara/Main/MainCamera.h"
#include "Vara/Main/MainSkillAnimations.h"
#include "Vara/Main/MainCharScenes.h"
#include "Vara/Main/MainCinemaScenes.h"
#include "Vara/Main/MainEmblem.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainDebugOverlay.h"
#include "Vara/Main/MainNetMonitor.h"
#include "Vara/Main/MainDeviceCache.h"
#include "Vara/Main/MainOptions.h"
#include "Vara/Main/MainFrames.h"
#include "Vara/Main/MainGameplay.h"
#include "Vara/Main/MainInstance.h"
#include "Vara/Main/MainPlay.h"
#include "Vara/Main/MainPlayContexts.h"
#include "Vara/Main/MainCompetitiveWatch.h"
#include "Vara/Main/MainPlayWatch.h"
#include "Vara/Main/MainPortalLoader.h"
#include "Vara/Main/MainProduct.h"
#include "Vara/Main/MainEffects.h"
#include "Vara/Main/MainSound.h"
#include "Vara/Main/MainUi.h"
#include "Vara/Main/MainViewSlots.h"
#include "Vara/Main/MainInsWorld.h"
#include "Vara/Main/MainTimeOfDay.h"
#include "Vara/Main/MainTour.h"
#include "Vara/Main/MainWorldArt.h"
#include "Vara/Main/MainWorldRender.h"
#include "Vara/Main/MainWorldMap.h"
#include "Vara/View/ViewRender.h"
#include "Vara/View/Load/MapLoaderFileHost.h"
#include "Vara/View/Load/MapLoaderPort.h"
#include "Vara/Ui/Scenes/ScnCharSelect.h"
#include "Vara/Ui/Scenes/VaraLoad/ScnVaraLoad.h"
#include "Vara/View/ViewContext.h"
#include "Vara/WorldView/WvContext.h"
#include "Vara/WorldView/WvViewPort.h"
#include "Vara/World/Event/EvtCliContext.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Preload/PrldContext.h"
#include "Vara/World/Season/SeasonContext.h"
#include "Vara/World/Wvw/WvwCliContext.h"
#include "Vara/World/Claimable/ClmCliContext.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/Main/MainDynamicProps.h"
#include "Vara/Main/MainMapLayers.h"
#include "Vara/Main/MainPeripherals.h"
#include "Vara/World/MapEffect/MapEffectCli.h"
#include "Vara/World/MapLabel/MapLabelTable.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Missile/MslCliContext.h"
#include "Vara/World/Objective/ObjCliContext.h"
#include "Vara/World/SpecialEvent/SeCliContext.h"
#include "Vara/World/Mission/MsCliJoin.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "Vara/World/Pvp/PvpCliTeam.h"
#include "Vara/World/Vote/VoteCli.h"

namespace {

constinit bool s_viewRunning = false;
constinit LogQueueReader* s_viewLogQueue = nullptr;

// The characters a headless choice looks through (an account holds far fewer).
constexpr unsigned MAIN_VIEW_CHARACTERS = 64;

// The character being played (the headless choice).
constinit char16_t s_playName[NET_CHARACTER_NAME_CHARS] = {};

void ViewBroadcast(uint32_t msgId, void* payload) {
    // A refused character is the end of a headless road: no screen would let
    // the player choose another.
    if (msgId == View::VARA_MSG_CHAR_PLAY_FAILED && s_playName[0]) {
        const View::ViewError& error = static_cast<const View::ViewErrorMsg*>(payload)->error;
        char name[NET_CHARACTER_NAME_CHARS * 3];
        StrConvertWideToUtf8(name, s_playName, sizeof name);
        char why[sizeof name + 64];
        StrPrintf(why, sizeof why, "the login server refused to play %s (error %u)", name, error.error);
        ClientTellEnd(why);
        s_playName[0] = 0;
        EvtPostQuitEvent();
    }
    if (msgId == View::VARA_MSG_VARA_JOINED)
        ConsoleLine(CONSOLE_OUT, "Vl2: joined the game server");
    // Without a screen to show the refusal on, the road ends with it.
    if (msgId == View::VARA_MSG_VARA_JOIN_FAILED) {
        const View::ViewError& error = static_cast<const View::ViewJoinFailedMsg*>(payload)->error;
        char why[64];
        StrPrintf(why, sizeof why, "the game server refused the join (error %u)", error.error);
        ClientTellEnd(why);
        ClientSetExitStatus(CLIENT_EXIT_FAILED);
        EvtPostQuitEvent();
    }
    FrameBroadcastMsg(msgId, payload, nullptr);
}

// The view's transactions with the login server: playing a character
// selects it there; a deletion and a rename (old name, new name) go to it
// as they are; after a game that was lost the character list is asked
// for again, and its answer brings the view back to character selection.
// The world of the play is the account's own until the world list has a
// screen; other transactions come from screens this build does not have.
void ViewQueueTransaction(uint32_t code, const char16_t* a, const char16_t* b, uint32_t) {
    switch (code) {
        case View::VIEW_TRANS_DELETE_CHARACTER:
            NetVaraClientDeleteCharacter(a ? a : u"");
            break;
        case View::VIEW_TRANS_RENAME_CHARACTER:
            NetVaraClientRenameCharacter(a ? a : u"", b ? b : u"");
            break;
        case View::VIEW_TRANS_PLAY_CHARACTER:
            StrCopy(s_playName, a ? a : u"", NET_CHARACTER_NAME_CHARS);
            NetVaraClientSelectCharacter(s_playName);
            break;
        case View::VIEW_TRANS_CHARACTER_LIST:
            ConsoleLine(CONSOLE_OUT, "Vl2: the game is lost: the account's characters are asked for again");
            NetVaraClientRefreshCharacters();
            break;
        case View::VIEW_TRANS_SELECT_WORLD:
            break;
        default:
            LogPrintfA(LOG_ERROR, "View: transaction %08x has no screen in this build", code);
            break;
    }
}

const char16_t* ViewCinemaName() { return ParamGetString(PARAM_STRING_CINEMA); }

// The program starts again with its own arguments (its secret switches
// left out) and the relaunch switch, once this one has ended.
// A client that is ending already (the road's end, or its quit under way)
// ends: the login's close that comes with it is no reason to start again.
constinit bool s_viewEnding = false;

void ViewRelaunch() {
    if (s_viewEnding) {
        ConsoleLine(CONSOLE_OUT, "Vl2: the login closed while the client ends: no new start");
        return;
    }
    ConsoleLine(CONSOLE_OUT, "Vl2: the view starts the client again (back to the login)");
    RelaunchOnExit(true);
    EvtPostQuitEvent();
}

void ViewQuit() { EvtPostQuitEvent(); }

void ViewReportError(const View::ViewError& error, uint32_t code, const char16_t* text) {
    LogPrintf(LOG_ERROR, u"View: %s failed: %u:%u:%u:%u (code %u)", text ? text : u"", error.error, error.product,
              error.module, error.line, code);
}

void ViewLogOut() {
    if (LoginClient::CContext* login = LoginClientGet())
        login->Logout();
}

bool ViewIsLoggingOut() {
    const LoginClient::CContext* login = LoginClientGet();
    return login && login->IsLoggingOut();
}

bool ViewHasControlledCharacter() {
    const CharClient::CContext* characters = CharClientContext();
    return characters && characters->GetControlledCharacter();
}

// The client loop's rate, which the view sets every frame: a change is
// told with the rate the loop held since the one before.
struct FrameRateWatch {
    unsigned fps;
    int64_t since;
    uint64_t frames;
};
constinit FrameRateWatch s_frameRate = {~0u, 0, 0};

const char* FrameRateReason(unsigned fps) {
    View::CContext* view = ViewContextGet();
    if (fps == View::CViewRender::INACTIVE_FPS && view &&
        !(view->GetRender().GetFlags() & View::CViewRender::FLAG_ACTIVE))
        return "the window has no area";
    if (view && view->GetView() == View::VIEW_GAMEPLAY)
        return "the game's frame limit";
    return ParamGetValue(PARAM_VALUE_FPS) ? "-fps, outside the game" : "outside the game";
}

void ViewSetFrameRate(unsigned fps) {
    EvtSetFrameRate(fps);
    ++s_frameRate.frames;
    if (fps == s_frameRate.fps)
        return;
    const int64_t now = TimeGetPerfCounter();
    char rate[32];
    if (fps)
        StrPrintf(rate, sizeof rate, "at %u frames a second", fps);
    else
        StrCopy(rate, "without a cap", sizeof rate);
    if (s_frameRate.since) {
        const double seconds =
            static_cast<double>(now - s_frameRate.since) / static_cast<double>(TimeGetPerfFrequency());
        // This frame is the first at the new rate.
        const double held = seconds > 0 ? static_cast<double>(s_frameRate.frames - 1) / seconds : 0.0;
        ConsoleLine(CONSOLE_OUT, "Vl2: the client loop runs %s (%s); it ran at %.1f frames a second for %.1f s", rate,
                    FrameRateReason(fps), held, seconds);
    } else {
        ConsoleLine(CONSOLE_OUT, "Vl2: the client loop runs %s (%s)", rate, FrameRateReason(fps));
    }
    s_frameRate = {fps, now, 1};
}

uint32_t ViewFpsValue() { return ParamGetValue(PARAM_VALUE_FPS); }

void ViewFlushSends(void*, const View::ViewStepArgs&) { NetVaraClientFlushSends(); }


uint32_t ViewTravelMap();
void ViewFrameRender();
void ViewPresentFrame();
void ViewFrameStart(void* window);

void PlayLine(const char* line) { ConsoleLine(CONSOLE_OUT, "%s", line); }

// When the graphics device began to open (performance counter), for the
// start-up figure of the first character-select frame.
constinit int64_t s_viewDeviceOpenedAt = 0;
void* ViewCreateDevice(uint32_t* failureKind) {
    s_viewDeviceOpenedAt = TimeGetPerfCounter();
    return MainFramesCreateDevice(failureKind, PlayLine);
}

// A device that cannot be made ends the client in order, after its message.
void ViewPostShutdown() {
    ClientSetExitStatus(CLIENT_EXIT_FAILED);
    EvtPostQuitEvent();
}

// The first frame after a resize starts with a clear depth buffer.
void ViewClearDepth() {
    if (GrDeviceIsAvailable())
        GrDeviceClear(GR_CLEAR_DEPTH, nullptr);
}
void ViewMissionTravel(uint32_t mapId, uint32_t instanceKey);

// The server lets the player in (784) once it has put the player's
// character into the map; the view enters gameplay when its map is ready,
// which may come after the server's word.
constinit bool s_gameplayAllowed = false;
// The server let the player in by the way back from a cinematic.
constinit bool s_gameplayAfterCinematic = false;
// Neither word outlives the map it was given for, nor the view.
void ForgetGameplayWords() {
    s_gameplayAllowed = false;
    s_gameplayAfterCinematic = false;
}
void ViewMissionMapLoaded() {}

// The loading screen's screenshot for VL_RUN_SCREENSHOT: asked for once the
// map is ready and taken of the first frame drawn after that which shows
// the scene's bar (shown once the map's data is in), read back before the
// frame is presented; the frame presented when the map got ready may be
// one drawn before the bar came. The game is entered after it.
struct LoadShot {
    bool pending;     // asked for, no frame with the bar drawn yet
    bool now;         // this frame is the one
    uint32_t frames;  // drawn while pending
};
constinit LoadShot s_loadShot = {false, false, 0};

// The common content the view loads once the account is in: the game
// content's records, and the animation pack, whose machines choose the
// characters' animations from their movement. A pack that does not load is
// logged by the manager and leaves the characters standing still; the play
// goes on.
// The composite data (the race tables of character appearance and the atlas
// regions its textures are painted in) loads with the common content. A file
// that cannot be read is logged by the loader: every lookup then answers none
// and characters keep their base models.
void ViewLoadCompositeData() {
    char16_t path[FILE_ID_PATH_CHARS + 16] = {};
    FileConvertIdToPath(COMPOSITE_DATA_FILE_ID, 0, path);
    if (CompositeDataLoad(path))
        ConsoleLine(CONSOLE_OUT, "Vl2: the composite data is loaded: %u race%s, %u blit rect set%s",
                    CompositeGetRaceCount(), CompositeGetRaceCount() == 1 ? "" : "s", CompositeGetBlitRectSetCount(),
                    CompositeGetBlitRectSetCount() == 1 ? "" : "s");
}

// The composites' frame step: painting and geometry work spread over frames.
void ViewAdvanceComposites(void*, const View::ViewStepArgs&) { CompositeAdvance(); }

bool ViewLoadCommonContent() {
    const bool loaded = MainPlayLoadContent();
    ViewLoadCompositeData();
    CAnimManager* animations = AnimManagerGet();
    if (animations && !animations->IsLoaded() && animations->Load())
        ConsoleLine(CONSOLE_OUT, "Vl2: the animation pack is loaded: %u machine%s", animations->MachineCount(),
                    animations->MachineCount() == 1 ? "" : "s");
    // The skill orders play their skills' timelines from the pack.
    if (animations && animations->IsLoaded())
        MainSkillAnimationsInstall();
    return loaded;
}

View::ViewServices ProgramServices() {
    View::ViewServices s = {};
    s.loadCommonContent = ViewLoadCommonContent;
    s.prepareModels = [](float seconds) {
        MainDeviceCacheFollowResets([](const char* text) { ConsoleLine(CONSOLE_OUT, "%s", text); });
        MainCharScenesPrepareModels(seconds);
    };
    s.broadcast = ViewBroadcast;
    s.cinemaName = ViewCinemaName;
    s.relaunch = ViewRelaunch;
    s.quit = ViewQuit;
    s.loginReportError = ViewReportError;
    s.loginLogOut = ViewLogOut;
    s.loginIsLoggingOut = ViewIsLoggingOut;
    s.accountIsLoggedIn = NetVaraClientAccountIsLoggedIn;
    s.queueTransaction = ViewQueueTransaction;
    s.hasControlledCharacter = ViewHasControlledCharacter;
    s.setFrameRate = ViewSetFrameRate;
    s.fpsValue = ViewFpsValue;
    s.frameLimit = MainFramesFrameLimit;
    s.settingsTakeScreenMode = MainFramesSettingsTakeScreenMode;
    s.settingsTakeWindowPos = MainFramesSettingsTakeWindowPos;
    s.travelMap = ViewTravelMap;
    s.missionTravel = ViewMissionTravel;
    s.missionCreate = MissionCliJoinCharacterCreate;
    s.missionRequestPending = MissionCliIsJoinPending;
    s.missionHoldsPlayerFlags = MissionCliHasPlayerFlags;
    s.missionLeaveGame = MissionCliLeaveVara;
    s.missionMapLoaded = ViewMissionMapLoaded;
    s.presentFrame = ViewPresentFrame;
    s.frameRender = ViewFrameRender;
    s.frameShutdown = [] {
        MainDebugOverlayStop();
        MainNetMonitorStop();
        MainUiStop();
    };
    s.createDevice = ViewCreateDevice;
    s.setWindowTitle = GrDeviceSetTitle;
    s.messageBox = MainFramesMessageBox;
    // The self-test runs about 5 ms a frame on the idle screens; a machine
    // that fails it is told so by the view's box and ends.
    char appName[HWTEST_NAME_CHARS];
    StrConvertWideToUtf8(appName, ProductDisplayName(), sizeof appName);
    HwTestSetAppName(appName, 0);
    s.hardwareSelfTest = [] { return !HwTestRun(5); };
    s.endProcess = [](int) { HwTestFail(false); };
    s.postShutdown = ViewPostShutdown;
    s.audioMute = MainSoundMute;
    s.frameStart = ViewFrameStart;
    s.clearDepth = ViewClearDepth;
    // The shaders of earlier runs are made as soon as the device exists, and
    // the device's cache is written at shutdown.
    s.loadDeviceCache = [] { MainDeviceCacheLoad([](const char* text) { ConsoleLine(CONSOLE_OUT, "%s", text); }); };
    s.saveDeviceCache = [] { MainDeviceCacheSave([](const char* text) { ConsoleLine(CONSOLE_OUT, "%s", text); }); };
    return s;
}

uint32_t PlayCurrentView();

// A second client started by the player wants this one in front.
void RaiseGameWindow() {
    ConsoleLine(CONSOLE_OUT, "Vl2: another client was started: this one's window comes to the front");
    if (GrDeviceIsAvailable())
        GrDeviceRaiseWindow();
}

// What the player would see, in the terminal.
class CViewLines final : public View::CViewContextNotify {
public:
    // The view's line and what the new view begins with, then the pace of
    // the screen left.
    void OnViewChanged(uint32_t previousView, uint32_t newView) override {
        ViewChanged(previousView, newView);
        EndPace(previousView);
    }
    void ViewChanged(uint32_t previousView, uint32_t newView) {
        char line[128];
        StrPrintf(line, sizeof line, "Vl2: view %S -> %S", View::ViewTextName(previousView),
                  View::ViewTextName(newView));
        ConsoleLine(CONSOLE_OUT, "%s", line);
        // Play starts with the gameplay view and lasts through the world's
        // cinematics and map travel, until the game is left
        // (MainViewOnGameLeft).
        if (newView == View::VIEW_GAMEPLAY)
            MainUiPlayChanged(true);
        // Back from a load that failed, character selection shows its
        // error. Without an interface the choice is the run's own, which
        // would only fail again: the client ends there.
        if (newView == View::VIEW_CHAR_SELECT && m_loadFailed) {
            if (MainUiIsRunning()) {
                ConsoleLine(CONSOLE_OUT, "Vl2: character selection shows the error: %s", m_loadError);
                return;
            }
            char why[sizeof m_loadError + 64];
            StrPrintf(why, sizeof why, "character selection shows the error: %s", m_loadError);
            ClientTellEnd(why);
            ClientSetExitStatus(CLIENT_EXIT_FAILED);
            EvtPostQuitEvent();
            return;
        }
        // A new load is watched for its errors again.
        if (newView == View::VIEW_VARA_LOAD)
            m_loadFailed = false;
        // With an interface the choice waits for the character-select
        // screen to be drawn (SceneDrawn).
        if (newView == View::VIEW_CHAR_SELECT && !MainUiIsRunning())
            MainViewChooseCharacter();
    }
    bool LoadFailed() const { return m_loadFailed; }
    // At the end of each frame: the world is entered once the server has
    // let the player in and the map is ready; the road ends with a load
    // stuck in one of its error states, which never leaves it (the view
    // reports it each frame, and there is no screen to show it on).
    void OnAdvance(float, float, float) override;
    // The gameplay frames so far; the summary (and the screenshot) after
    // the frame count.
    void CountFrame();
    void CountPresentedFrame() {
        if (!m_summaryShown)
            CountFrame();
    }
    void EndFrames();
    bool SummaryShown() const { return m_summaryShown; }
    // A client that ends before the frame count prints the summary of the
    // gameplay frames it had (and takes the world's screenshot), and the
    // pace of the screen it was on.
    void EndFramesAtQuit() {
        if (m_frames.Count())
            EndFrames();
        EndPace(PlayCurrentView());
    }
    // Each presented frame: the screen's pace is measured from its scene's
    // settling (what loading the screen costs is left out), or from the
    // view's first frame without an interface.
    void PaceFrame(double wall, double cpu) {
        if (m_pace.Started())
            m_pace.Frame(wall, cpu);
        else if (!MainUiIsRunning() || MainUiSettledScene()) {
            m_pace.Start(wall, cpu);
            m_sceneryDraws = SceneryDraws();
            Dx9InstanceCounts(&m_instancedAtStart, &m_mergedAtStart);
            FirstSelectFrame();
        }
    }
    // The start's figure: from the device's opening (its shaders made from
    // the device cache included) to the first settled frame of the
    // character-select screen, once a run.
    void FirstSelectFrame() {
        static bool s_told = false;
        const View::CContext* context = ViewContextGet();
        if (s_told || !s_viewDeviceOpenedAt || !context || context->GetView() != View::VIEW_CHAR_SELECT)
            return;
        s_told = true;
        ConsoleLine(CONSOLE_OUT, "Vl2: the char_select screen's first frame is drawn %.0f ms after the graphics "
                                 "device began to open",
                    static_cast<double>(TimeGetPerfCounter() - s_viewDeviceOpenedAt) * 1000.0 /
                        static_cast<double>(TimeGetPerfFrequency()));
    }
    // How often the view's cinema renderer has drawn a kept stage.
    static unsigned SceneryDraws() {
        const View::CContext* context = ViewContextGet();
        const Cinema::CRenderer* renderer = context ? context->GetCinemaRenderer() : nullptr;
        return renderer ? renderer->SceneryDraws() : 0;
    }
    // The pace of a screen, as the player leaves it: its frames, their
    // rate and the processor time they took.
    void EndPace(uint32_t view) {
        char pace[192];
        if (m_pace.Describe(pace, sizeof pace)) {
            char name[64];
            StrConvertWideToUtf8(name, View::ViewTextName(view), sizeof name);
            ConsoleLine(CONSOLE_OUT, "Vl2: the %s screen: %s", name, pace);
            // The select screen keeps its stage between frames: how often
            // it was drawn in those frames.
            if (view == View::VIEW_CHAR_SELECT)
                ConsoleLine(CONSOLE_OUT, "Vl2: the character-select stage was drawn %u times in those frames",
                            SceneryDraws() - m_sceneryDraws);
            // The world's equal draws, merged by the driver's instancing.
            if (view == View::VIEW_GAMEPLAY) {
                uint64_t instanced = 0, merged = 0;
                Dx9InstanceCounts(&instanced, &merged);
                ConsoleLine(CONSOLE_OUT, "Vl2: instancing drew %llu draws as %llu instanced draws in those frames",
                            static_cast<unsigned long long>(merged - m_mergedAtStart),
                            static_cast<unsigned long long>(instanced - m_instancedAtStart));
            }
        }
        m_pace.Reset();
    }
    void OnCharacterEntered() override {
        char name[NET_CHARACTER_NAME_CHARS * 3];
        StrConvertWideToUtf8(name, s_playName, sizeof name);
        ConsoleLine(CONSOLE_OUT, "Vl2: playing %s", name);
    }

private:
    bool m_loadFailed = false;
    bool m_loadShot = false;
    char m_loadError[96] = {};
    CMainFrameStats m_frames;
    uint32_t m_summaryFrames = MAIN_SUMMARY_FRAMES;
    int64_t m_frameClock = 0;
    bool m_summaryShown = false;
    GlThreadWaits m_glWaitsAtStart = {0, 0, 0, 0, 0, 0, 0, 0};
    double m_framesMs = 0;
    CMainFramePace m_pace;
    unsigned m_sceneryDraws = 0;  // at the start of the screen's pace
    uint64_t m_instancedAtStart = 0, m_mergedAtStart = 0;  // the driver's instancing then
    CMainFramePace m_summaryPace;
};

CViewLines s_viewLines;

uint32_t PlayCurrentView() {
    const View::CContext* view = ViewContextGet();
    return view ? view->GetView() : static_cast<uint32_t>(MAP_LOADER_VIEW_LOGIN);
}

// The modules the view drives in this program: the map loader over the
// asset layer's map files, the world view context with the world camera's
// link, and the play's lines. Made on the client thread when the view takes
// over, gone with the view.
void PlayLoaderEvent(IMapLoaderHost::Event event, uint32_t mapId);

struct MainPlay {
    explicit MainPlay(View::CContext* view)
        : host({PlayCurrentView, ViewHasControlledCharacter, PlayLoaderEvent}),
          loader(&host, &view->GetMapLoadMetrics()),
          lines(PlayLine, &loader),
          sender(&NetVaraClientGetVaraConn) {
        if (CAgentWorld* world = AgentWorldGet())
            world->SetSender(&sender);
    }
    ~MainPlay() {
        LeaveScene();
        if (CAgentWorld* world = AgentWorldGet(); world && world->GetSender() == &sender)
            world->SetSender(nullptr);
    }
    // The agent world back on its own, off the map's scene.
    void LeaveScene() {
        MainTimeOfDayMapLeft();
        if (agentScene) {
            if (CAgentWorld* world = AgentWorldGet(); world && AgentContextGet()) {
                world->Stop();
                world->Start(AgentContextGet(), nullptr);
            }
        }
        AgentCharSetControllerMaker(nullptr);
        MemDelete(colliders);
        MemDelete(agentScene);
        colliders = nullptr;
        agentScene = nullptr;
    }
    CMapLoaderFileHost host;
    CMapLoaderViewPort loader;
    CWvViewPort worldView;
    CWvCameraManagerLink camera;
    CMainPlayLines lines;
    bool ownWorldView = false;
    // The controlled character's moves go to the game server.
    CAgentConnSender sender;
    // Frames far shorter than an agent tick add up to one (the world steps
    // by its ticks without a collision scene).
    float carrySeconds = 0;
    // The world camera, made with the world view.
    CMainPlayCamera* worldCamera = nullptr;
    // The agent world runs on the loaded map's collision scene, and its
    // characters walk on it.
    CAgentCollideScene* agentScene = nullptr;
    CAgentCharColliderMaker* colliders = nullptr;
    // The map the load began with.
    uint32_t mapId = 0;
};

constinit MainPlay* s_play = nullptr;

// The graphics counters the frame summary reads: triangles drawn, and the
// bytes of the vertex and index buffers, which hold the models.
constexpr unsigned PLAY_COUNTER_TRIANGLES = 45;
constexpr unsigned PLAY_COUNTER_BUFFER_BYTES = 5;

void CViewLines::CountFrame() {
    const int64_t now = TimeGetPerfCounter();
    if (!m_frameClock) {
        // The first gameplay frame starts the clock.
        m_frameClock = now;
        m_summaryFrames = MainFramesEnvNumber(u"VL_RUN_FRAMES", 1, 1000000, MAIN_SUMMARY_FRAMES);
        m_glWaitsAtStart = GlThreadGetWaits();
        double wall = 0, cpu = 0;
        MainFramesClocks(&wall, &cpu);
        m_summaryPace.Start(wall, cpu);
        return;
    }
    const double ms = static_cast<double>(now - m_frameClock) * 1000.0 / static_cast<double>(TimeGetPerfFrequency());
    m_frameClock = now;
    double wall = 0, cpu = 0;
    MainFramesClocks(&wall, &cpu);
    m_summaryPace.Frame(wall, cpu);
    const uint32_t draws = GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_LAST_FRAME);
    const uint32_t triangles = GrPerfGetCounter(PLAY_COUNTER_TRIANGLES, GR_PERIOD_LAST_FRAME);
    m_frames.Add(static_cast<float>(ms), draws, triangles);
    m_framesMs += ms;
    MainWorldArtEndFrame(draws, triangles);
    if (m_frames.Count() >= m_summaryFrames)
        EndFrames();
}

void CViewLines::EndFrames() {
    if (m_summaryShown)
        return;
    m_summaryShown = true;
    char line[256];
    m_frames.Summary(GrPerfGetCounter(GR_COUNTER_TEXTURE_MEMORY, GR_PERIOD_LAST_FRAME),
                     GrPerfGetCounter(PLAY_COUNTER_BUFFER_BYTES, GR_PERIOD_LAST_FRAME), line, sizeof line);
    ConsoleLine(CONSOLE_OUT, "%s", line);
    // The composites' scratch textures are lent while a character paints
    // and come back to the pool when it is done.
    ConsoleLine(CONSOLE_OUT, "Vl2: composite textures: %u scratch sets out, the pool holds %u in %u pools (%.1f MiB)",
                CompositeScratchSetCount(), CompositePoolTextureCount(), CompositePoolCount(),
                static_cast<double>(CompositePoolTextureBytes()) / (1024.0 * 1024.0));
    char pace[192];
    if (m_summaryPace.Describe(pace, sizeof pace))
        ConsoleLine(CONSOLE_OUT, "Vl2: the summary's frames: %s", pace);
    // On OpenGL: how long the device's callers waited for the GL thread
    // over those frames, the main thread (which made the device, and without
    // a render thread makes every call) apart from the render thread; the
    // calls posted to it without a wait (the presents); and how long the GL
    // thread ran the calls, the driver's own work in those waits.
    const GlThreadWaits waits = GlThreadGetWaits();
    if (waits.calls > m_glWaitsAtStart.calls && m_framesMs > 0) {
        const double toMs = 1000.0 / static_cast<double>(TimeGetPerfFrequency());
        const double mainMs = static_cast<double>(waits.creatorTicks - m_glWaitsAtStart.creatorTicks) * toMs;
        const double renderMs = static_cast<double>(waits.ticks - m_glWaitsAtStart.ticks) * toMs - mainMs;
        const uint64_t mainCalls = waits.creatorCalls - m_glWaitsAtStart.creatorCalls;
        const double runMs = static_cast<double>(waits.runTicks - m_glWaitsAtStart.runTicks) * toMs;
        ConsoleLine(CONSOLE_OUT,
                    "Vl2: waits for the GL thread: the main thread %llu calls, %.1f ms (%.1f%% of the frames' "
                    "time); the render thread %llu calls, %.1f ms (%.1f%%); %llu calls posted without a wait; the GL "
                    "thread ran the calls for %.1f ms (%.1f%%)",
                    static_cast<unsigned long long>(mainCalls), mainMs, 100.0 * mainMs / m_framesMs,
                    static_cast<unsigned long long>(waits.calls - m_glWaitsAtStart.calls - mainCalls), renderMs,
                    100.0 * renderMs / m_framesMs,
                    static_cast<unsigned long long>(waits.posted - m_glWaitsAtStart.posted), runMs,
                    100.0 * runMs / m_framesMs);
    }
    // The game's device is called from the main thread alone: its GL calls
    // run there, with no hand-off; how long they took of those frames.
    if (waits.callerCalls > m_glWaitsAtStart.callerCalls && m_framesMs > 0) {
        const double ms = static_cast<double>(waits.callerTicks - m_glWaitsAtStart.callerTicks) * 1000.0 /
                          static_cast<double>(TimeGetPerfFrequency());
        ConsoleLine(CONSOLE_OUT,
                    "Vl2: the GL calls ran on the main thread, without a GL thread to wait for: %llu calls, %.1f ms "
                    "(%.1f%% of the frames' time)",
                    static_cast<unsigned long long>(waits.callerCalls - m_glWaitsAtStart.callerCalls), ms,
                    100.0 * ms / m_framesMs);
    }
    char kinds[512];
    MainWorldArtSummary(kinds, sizeof kinds);
    ConsoleLine(CONSOLE_OUT, "%s", kinds);
    ConsoleLine(CONSOLE_OUT, "Vl2: %u of the world's files failed to load", MainWorldArtFailedFiles());
    MainFramesScreenshotAt(MAIN_SCREENSHOT_WORLD, PlayLine);
}

void CViewLines::OnAdvance(float, float, float) {
    WindowMutexAnswer(RaiseGameWindow);
    const uint32_t state = s_play ? static_cast<uint32_t>(s_play->loader.State()) : 0u;
    View::CContext* view = ViewContextGet();
    // The loading screen's frame with its map loaded, once a load: taken of
    // the next frame that shows the loaded map's bar (LoadShotFrame).
    if (state == View::STATE_READY && view && view->GetView() == View::VIEW_VARA_LOAD && !m_loadShot) {
        m_loadShot = true;
        if (MainFramesScreenshotWanted())
            s_loadShot = {true, false, 0};
        if (MainUiDumpWanted()) {
            ConsoleLine(CONSOLE_OUT, "Vl2: the vara_load scene with its map loaded:");
            MainUiDumpScene(MainUiCurrentScene(), PlayLine);
        }
    }
    if (state != View::STATE_READY)
        m_loadShot = false;
    // The game waits for the loading screen's screenshot, when one is asked for.
    if (s_gameplayAllowed && state == View::STATE_READY && view && view->GetView() == View::VIEW_VARA_LOAD &&
        !s_loadShot.pending && !s_loadShot.now) {
        s_gameplayAllowed = false;
        view->EnterGameplay();
    }
    // The way back from a cinematic: from a map-loading view whose map is in.
    if (s_gameplayAfterCinematic && state == View::STATE_READY && view && View::ViewIsMapLoading(view->GetView())) {
        s_gameplayAfterCinematic = false;
        view->EnterGameplayAfterCinematic();
    }
    if (m_loadFailed || !view || !View::ViewIsMapLoading(view->GetView()) ||
        (state != View::STATE_SERVER_WAIT_ERROR && state != View::STATE_MAP_DOWNLOAD_ERROR &&
         state != View::STATE_MAP_STREAM_ERROR))
        return;
    // A load that fails leaves the game: the player is back at character
    // selection, which shows the error (OnViewChanged). The game server
    // ends the connection on the leave; the view does not wait for it.
    m_loadFailed = true;
    StrPrintf(m_loadError, sizeof m_loadError, "the map could not be loaded (%s)", CMapLoader::StateName(state));
    ConsoleLine(CONSOLE_OUT, "Vl2: %s: the game is left for character selection", m_loadError);
    MissionCliLeaveVara();
    view->SetView(View::VIEW_CHAR_SELECT);
}

// A -map the content cannot play has ended the client already.
constinit bool s_namedMapRefused = false;

// The map a character enters: the one -map names; without it the first map
// of the content's map table, as the content's character data and its
// fallback map are not served in this build.
uint32_t ViewTravelMap() {
    if (!s_play)
        return 0;
    const char16_t* named = ParamGetString(PARAM_STRING_MAP);
    uint32_t mapId = 0;
    switch (MainOptionsMapNumber(named, &mapId)) {
    case MAIN_MAP_UNNAMED: return s_play->host.FirstMapId();
    case MAIN_MAP_NAMED: {
        if (s_play->host.FindMap(mapId)) {
            ConsoleLine(CONSOLE_OUT, "Vl2: map %u named by -map", mapId);
            return mapId;
        }
        char why[64];
        StrPrintf(why, sizeof why, "the content has no map %u (-map)", mapId);
        ClientTellEnd(why);
        break;
    }
    case MAIN_MAP_NOT_A_NUMBER: {
        char text[PARAM_STRING_CHARS * 3];
        StrConvertWideToUtf8(text, named, sizeof text);
        char why[sizeof text + 64];
        StrPrintf(why, sizeof why, "-map %s is not a map number", text);
        ClientTellEnd(why);
        break;
    }
    }
    s_namedMapRefused = true;
    ClientSetExitStatus(CLIENT_EXIT_FAILED);
    EvtPostQuitEvent();
    return 0;
}

// The character the login server selected becomes the mission context's
// played character: its name, its identifier and its record, whose join
// bytes every join for a map sends. A record the reader refuses leaves
// none (its line says why) and the join sends zero bytes.
void ViewEnterPlayedCharacter() {
    NetCharacterSummary summary;
    NetVaraClientFindCharacter(NetVaraClientGetCharacterName(), &summary);
    MissionCliSetCharacterName(NetVaraClientGetCharacterName());
    MissionCliSetCharacterGuid(NetVaraClientGetCharacterId());
    const uint32_t bytes = summary.dataBytes <= sizeof summary.data ? summary.dataBytes : 0;
    if (!MissionCliSetCharacterRecord(bytes, summary.data))
        ConsoleLine(CONSOLE_OUT, "Vl2: the played character has no record the client reads: its join carries no "
                                 "join bytes");
}

void ViewMissionTravel(uint32_t mapId, uint32_t instanceKey) {
    if (!mapId && s_namedMapRefused)
        return;
    if (!mapId) {
        ClientTellEnd("the content names no map to play");
        EvtPostQuitEvent();
        return;
    }
    ViewEnterPlayedCharacter();
    ConsoleLine(CONSOLE_OUT, "Vl2: travelling to map %u", mapId);
    if (!MissionCliRequestMapTravel(mapId, 0, instanceKey)) {
        char why[64];
        StrPrintf(why, sizeof why, "map %u has no game type in the content", mapId);
        ClientTellEnd(why);
        ClientSetExitStatus(CLIENT_EXIT_FAILED);
        EvtPostQuitEvent();
    }
}

// The map is in, before the server's agents: the agent world starts again
// on the map's collision scene, which steps it, and the characters made
// from now on stand and walk on the scene.
void PlayLoaderEvent(IMapLoaderHost::Event event, uint32_t mapId) {
    if (event == IMapLoaderHost::EVENT_READY)
        MainSoundMapReady();
    if (event == IMapLoaderHost::EVENT_AGENTS_DONE) {
        MainDynamicPropsMapLoaded();
        MainMapLayersMapLoaded();
        MainPeripheralsMapLoaded();
        MainInsWorldMapEntered();
    }
    if (event != IMapLoaderHost::EVENT_MAP_CREATED || !s_play)
        return;
    MainPortalLoaderMapLoaded(mapId);
    MainWorldRenderAttachMap(MapThunkGetMap());
    s_play->LeaveScene();
    auto* scene = static_cast<CCollideScene*>(MapThunkGetCollide());
    MainTimeOfDayMapLoaded(mapId, scene);
    CAgentWorld* world = AgentWorldGet();
    if (!scene) {
        ConsoleLine(CONSOLE_OUT, "Vl2: the map has no collision scene: its characters stand where they are put");
        return;
    }
    if (!world || !AgentContextGet())
        return;
    s_play->agentScene = MemNew<CAgentCollideScene>(MemCategoryGetVara(), scene);
    world->Stop();
    world->Start(AgentContextGet(), s_play->agentScene);
    s_play->colliders = MemNew<CAgentCharColliderMaker>(MemCategoryGetVara(), scene);
    AgentCharSetControllerMaker(s_play->colliders);
}

// The seasons that crossed a start, an end or a final period since the last frame.
void PlaySeasonStep(void*, const View::ViewStepArgs&) {
    if (SeasonClient::CContext* seasons = SeasonClient::SeasonContext())
        seasons->AdvanceSeasons();
}

// The WvW countdowns run down and the standings follow the scores.
void PlayWvwStep(void*, const View::ViewStepArgs& args) {
    if (WvwClient::CContext* wvw = WvwClientContext())
        wvw->Advance(args.ms);
}

// The PvP game's clock runs while the game does without a time limit.
void PlayPvpStep(void*, const View::ViewStepArgs& args) {
    if (PvpVaraClient::CContext* pvp = PvpVaraClientContext())
        pvp->Advance(args.ms);
}

// Votes that ended since the last frame are freed.
void PlayVoteStep(void*, const View::ViewStepArgs&) {
    if (VoteClient::CContext* votes = VoteClientContext())
        votes->Advance();
}

// The gadgets' health and barriers move on each frame.
void PlayGadgetStep(void*, const View::ViewStepArgs&) {
    if (GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext())
        gadgets->Advance();
}

// The special events the game server runs, as the client receives them.
void SpecialEventLine(const char* line) { ConsoleLine(CONSOLE_OUT, "Vl2: %s", line); }

// The missiles the game server makes, launches and ends, likewise.
void MissileLine(const char* line) { ConsoleLine(CONSOLE_OUT, "Vl2: %s", line); }

// The server's map effects and labels, likewise (each says whether a map
// was there to take it).
void MapLine(const char* line) { ConsoleLine(CONSOLE_OUT, "Vl2: %s", line); }

// The agent world steps on the map's collision scene, or by its ticks
// without one; the world camera follows.
void PlayWorldStep(void*, const View::ViewStepArgs& args) {
    if (!s_play)
        return;
    const float seconds = args.a;
    if (seconds > 0) {
        if (CCollideScene* scene = s_play->agentScene ? static_cast<CCollideScene*>(MapThunkGetCollide()) : nullptr) {
            scene->Advance(seconds);
        } else {
            s_play->carrySeconds += seconds;
            const uint32_t ticks = static_cast<uint32_t>(s_play->carrySeconds * 1000.0f / AGENT_TICK_MS);
            s_play->carrySeconds -= static_cast<float>(ticks * AGENT_TICK_MS) / 1000.0f;
            if (ticks) {
                AgentWorldStepBy(ticks * AGENT_TICK_MS);
                MainTimeOfDayStep(ticks * AGENT_TICK_MS);
            }
        }
    }
    if (s_play->worldCamera)
        s_play->worldCamera->Step(seconds);
    MainInsWorldStep();
    MainDelvanesStep();
}

// The loader has the map file's bytes in the thunk (or failed to): the
// mission client tells the game server.
void PlayMapFileDone(const char16_t*, bool success) { MissionCliMapLoaded(success); }

// The character-select screen, each time it shows, is photographed for
// VL_RUN_SCREENSHOT once it is on the screen with its texts (the
// characters' names among them) and its cells' portraits: read back whole
// before the frame is presented. With VL_RUN_DUMP its tree is printed then
// too.
struct SelectShot {
    bool pending;     // shown, not photographed yet
    bool now;         // this frame is the one
    uint32_t waited;  // settled frames drawn without the portraits
};
constinit SelectShot s_selectShot = {false, false, 0};

// Whether the select screenshot still waits for the screen to come in
// whole (only a run that takes screenshots waits).
bool SelectShotWaits() {
    return MainFramesScreenshotWanted() &&
           (!MainCharScenesSelectSequenceLoaded() || !ScnCharSelectShownWhole() || !MainUiSceneQuiet());
}

// A scene's first frame is on the device. VL_RUN_DUMP prints it.
void SceneDrawn(uint32_t scene) {
    const uint32_t view = PlayCurrentView();
    if (MainUiDumpWanted()) {
        char name[64];
        StrConvertWideToUtf8(name, View::ViewTextName(view), sizeof name);
        ConsoleLine(CONSOLE_OUT, "Vl2: the %s scene's first frame:", name);
        MainUiDumpScene(scene, PlayLine);
    }
    if (view == View::VIEW_CHAR_SELECT && !s_viewLines.LoadFailed())
        s_selectShot = {true, false, 0};
}

// A scene that has settled (its texts decoded, as a player then reads it):
// VL_RUN_DUMP prints it once more.
constinit uint32_t s_settledDumped = 0;
void DumpSettledScene() {
    const uint32_t scene = MainUiSettledScene();
    if (!scene || scene == s_settledDumped)
        return;
    s_settledDumped = scene;
    if (!MainUiDumpWanted())
        return;
    char name[64];
    StrConvertWideToUtf8(name, View::ViewTextName(PlayCurrentView()), sizeof name);
    ConsoleLine(CONSOLE_OUT, "Vl2: the %s scene as it settled after %u frames:", name, MainUiSceneFrames());
    MainUiDumpScene(scene, PlayLine);
}

constexpr uint32_t CHAR_SCREEN_CLEAR = 0xFF000000;

bool IsCharScreen(uint32_t view) { return view == View::VIEW_CHAR_SELECT || view == View::VIEW_CHAR_CREATE; }

// Whether the frame just drawn is the loading screen's with its bar (any
// frame of the view without an interface); a scene that never shows one
// holds the game no longer than a few hundred frames.
constexpr uint32_t LOAD_SHOT_MOST_FRAMES = 600;
void LoadShotFrame(uint32_t view) {
    if (!s_loadShot.pending)
        return;
    if (view != View::VIEW_VARA_LOAD) {
        s_loadShot = {};
        return;
    }
    const uint32_t scene = MainUiIsRunning() ? MainUiCurrentScene() : 0;
    const uint32_t bar = scene ? FrameGetChild(scene, SCN_VARA_LOAD_CHILD_PROGRESS) : 0;
    const bool shown = !MainUiIsRunning() || (bar && FrameIsShown(bar));
    if (shown || ++s_loadShot.frames >= LOAD_SHOT_MOST_FRAMES)
        s_loadShot = {false, true, 0};
}

void ViewFrameRender() {
    // The character screens' frame begins with the world view's cinema
    // pass, which stages their characters on the device's own target
    // cleared to black (MainWorldRender.h); the interface draws over it,
    // in front of everything the stage left in the depth buffer. Without a
    // world view the frame begins here.
    const uint32_t view = PlayCurrentView();
    if (IsCharScreen(view) && GrDeviceIsAvailable()) {
        GrDeviceSetRenderTarget(nullptr, true);
        const uint32_t clear = CHAR_SCREEN_CLEAR;
        GrDeviceClear(WorldViewExists() ? GR_CLEAR_DEPTH : GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
    }
    MainUiFrameRender();
    MainDebugOverlayRender();
    MainNetMonitorRender();
    DumpSettledScene();
    LoadShotFrame(view);
    if (!s_selectShot.pending)
        return;
    if (view != View::VIEW_CHAR_SELECT) {
        s_selectShot.pending = false;
        return;
    }
    if (!MainUiSettledScene())
        return;
    // The picture for VL_RUN_SCREENSHOT: the background, the characters and
    // the panels as a player then sees them, nothing moving in and no text
    // or art on its way; a model that never comes (one that fails to load)
    // holds the picture no longer than the frame cap.
    if (SelectShotWaits()) {
        if (++s_selectShot.waited < MAIN_VIEW_SELECT_MOST_FRAMES)
            return;
        ConsoleLine(CONSOLE_OUT, "Vl2: the character-select screen is not drawn whole after %u frames",
                    s_selectShot.waited);
    }
    s_selectShot = {false, true, 0};
}

// The frame's end on the device: the back end presents it and the graphics
// counters close their frame.
void ViewPresentFrame() {
    // A gameplay frame counts once it is presented: the view also advances
    // without drawing (no time handed out), which is no frame of the game's.
    const View::CContext* view = ViewContextGet();
    if (view && view->GetView() == View::VIEW_GAMEPLAY)
        s_viewLines.CountPresentedFrame();
    if (s_selectShot.now) {
        s_selectShot.now = false;
        if (MainUiDumpWanted()) {
            ConsoleLine(CONSOLE_OUT, "Vl2: the char_select screen is on the screen after %u frames:",
                        MainUiSceneFrames());
            MainUiDumpScene(ScnCharSelectFrame(), PlayLine);
        }
        MainFramesScreenshotAt(MAIN_SCREENSHOT_SELECT, PlayLine);
    }
    if (s_loadShot.now) {
        s_loadShot.now = false;
        MainFramesScreenshotAt(MAIN_SCREENSHOT_LOAD, PlayLine);
    }
    MainFramesScreenshotAsked(PlayLine);
    // The size this frame was drawn at, read before the frame's end: the
    // end's window pump may reset the device to a new size after the present.
    uint32_t size[2];
    MainFramesBackBufferSize(size);
    // The device skips presenting the frame that follows a reset: this frame
    // is shown when no reset came since the last frame's end.
    static uint32_t s_resetsSeen = 0;
    const uint32_t resets = GrDeviceIsAvailable() ? GrDeviceGetResetCount() : 0;
    const bool shown = resets == s_resetsSeen;
    s_resetsSeen = resets;
    if (GrDeviceIsAvailable())
        GrDeviceEndFrame();
    double wall = 0, cpu = 0;
    MainFramesClocks(&wall, &cpu);
    s_viewLines.PaceFrame(wall, cpu);
    // With the scene dumps on, the terminal hears of the first frame shown
    // at each new size of the back buffer (after a resize the window shows
    // the old frame until then).
    static uint32_t s_presentedSize[2] = {};
    if (shown && size[0] && (size[0] != s_presentedSize[0] || size[1] != s_presentedSize[1])) {
        s_presentedSize[0] = size[0];
        s_presentedSize[1] = size[1];
        if (MainUiDumpWanted())
            ConsoleLine(CONSOLE_OUT, "Vl2: a frame of %ux%u is presented", size[0], size[1]);
    }
    MainCharScenesAdvance(PlayLine);
}

// The view's frame start: the interface begins on the device it made.
void ViewFrameStart(void*) { MainUiStart(MainFramesDevice(), SceneDrawn); }

void PlayStart(View::CContext* view) {
    // Maps load with their collision scene (and water), which the
    // characters walk on.
    CollideSystemInit();
    WaterRegisterModules();
    s_play = MemNew<MainPlay>(MemCategoryGetVara(), view);
    MainTimeOfDayInstall();
    MainInsWorldInstall();
    const unsigned maps = s_play->host.LoadMapTable();
    if (maps)
        ConsoleLine(CONSOLE_OUT, "Vl2: the content's map table names %u map%s", maps, maps == 1 ? "" : "s");
    view->SetMapLoader(&s_play->loader);
    view->RegisterNotify(&s_play->lines);
    View::ViewSetStepSlot(View::STEP_COLLIDE, PlayWorldStep, nullptr);
    View::ViewSetStepSlot(View::STEP_GADGET, PlayGadgetStep, nullptr);
    View::ViewSetStepSlot(View::STEP_SEASONS, PlaySeasonStep, nullptr);
    View::ViewSetStepSlot(View::STEP_WVW, PlayWvwStep, nullptr);
    if (WvwClient::CContext* wvw = WvwClientContext())
        wvw->Initialize();
    View::ViewSetStepSlot(View::STEP_VOTE, PlayVoteStep, nullptr);
    View::ViewSetStepSlot(View::STEP_PVP, PlayPvpStep, nullptr);
    SeCliSetReceivedSink(SpecialEventLine);
    MissileClient::MissileSetReceivedSink(MissileLine);
    MapEffectsSetReceivedSink(MapLine);
    MapLabelSetReceivedSink(MapLine);
    MainDynamicPropsStart(MapLine);
    MainMapLayersStart(MapLine);
    // The keyboard display and the lighting follow the character from here.
    MainPeripheralsStart(PlayLine);
    MainPlayWatchStart(PlayLine);
    MainCompetitiveWatchStart(PlayLine);
    // The world view draws through the graphics device the view's frame
    // start made, with OpenGL on a display and the null device without one;
    // a run without either leaves the view without a world to draw.
    if (!GrDeviceIsAvailable())
        return;
    // The interface draws over the world on the device (the frame start
    // began it).
    if (MainUiIsRunning()) {
        MainCharScenesStart(PlayLine);
        View::ViewSetStepSlot(View::STEP_UI, MainUiAdvance, nullptr);
        View::ViewSetStepSlot(View::STEP_FRAME_UPDATE, MainUiFrameUpdate, nullptr);
        MainCinemaScenesStart(&s_play->host, PlayLine);
        // The gameplay scene answers from the client's contexts.
        MainGameplayInstall();
    }
    if (!WorldViewExists()) {
        WorldViewCreate();
        s_play->ownWorldView = true;
    }
    // The world view draws the loaded map into a scene of its own.
    MainWorldRenderInstall();
    MainWorldArtSetLine(PlayLine);
    s_play->worldCamera = MemNew<CMainPlayCamera>(MemCategoryGetVara());
    WvCameraLinkSet(&s_play->camera);
    view->SetWorldView(&s_play->worldView);
}

// Before the view's shutdown destroys the map: what lives on the map's
// collision scene leaves it (the agent world and the camera's probes). The
// server's players and characters go first, while the contexts they read
// (the content's among them) still stand: the thread's contexts are
// destroyed content first.
void PlayLeaveWorld() {
    if (!s_play)
        return;
    if (CharClient::CContext* characters = CharClientContext())
        characters->OnVaraDisconnect();
    // The world's gadgets, items, events and objectives go with it.
    if (GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext())
        gadgets->DestroyAll();
    if (ItemClient::CContext* items = ItemClient::ItemClientContext())
        items->DestroyAll();
    if (EventClient::CContext* events = EventClientContext())
        events->Reset();
    // The match and the claimables are told again on the next map.
    if (WvwClient::CContext* wvw = WvwClientContext())
        wvw->Reset();
    if (ClaimableClient::CContext* claimables = ClaimableClientContext())
        claimables->ClearAll();
    if (ObjectiveClient::CContext* objectives = ObjectiveClientContext())
        objectives->Reset();
    if (VoteClient::CContext* votes = VoteClientContext())
        votes->Reset();
    // The server's props go with the map's collision scene.
    MainDynamicPropsReset();
    MainMapLayersReset();
    MainPeripheralsMapLeft();
    MainInsWorldMapLeft();
    // Composites kept for characters shown again soon go with the game.
    PreloadClear();
    s_play->LeaveScene();
    MemDelete(s_play->worldCamera);
    s_play->worldCamera = nullptr;
}

void PlayStop(View::CContext* view) {
    if (!s_play)
        return;
    PlayLeaveWorld();
    MainGameplayReleaseModels();
    view->UnregisterNotify(&s_play->lines);
    View::ViewSetStepSlot(View::STEP_COLLIDE, nullptr, nullptr);
    View::ViewSetStepSlot(View::STEP_GADGET, nullptr, nullptr);
    View::ViewSetStepSlot(View::STEP_SEASONS, nullptr, nullptr);
    View::ViewSetStepSlot(View::STEP_WVW, nullptr, nullptr);
    View::ViewSetStepSlot(View::STEP_VOTE, nullptr, nullptr);
    View::ViewSetStepSlot(View::STEP_PVP, nullptr, nullptr);
    SeCliSetReceivedSink(nullptr);
    MissileClient::MissileSetReceivedSink(nullptr);
    MapEffectsSetReceivedSink(nullptr);
    MapLabelSetReceivedSink(nullptr);
    MainDynamicPropsStop();
    MainMapLayersStop();
    MainPeripheralsStop();
    MainPlayWatchStop();
    MainCompetitiveWatchStop();
    view->SetMapLoader(nullptr);
    view->SetWorldView(nullptr);
    WvCameraLinkSet(nullptr);
    // The map goes first, handing its render objects back through the
    // world's drawing, which goes before the world view and the device.
    MainTimeOfDayRemove();
    MainInsWorldRemove();
    s_play->host.MapThunkDestroy();
    MainWorldRenderRemove();
    if (s_play->ownWorldView && WorldViewExists())
        WorldViewDestroy();
    View::ViewSetStepSlot(View::STEP_UI, nullptr, nullptr);
    View::ViewSetStepSlot(View::STEP_FRAME_UPDATE, nullptr, nullptr);
    MainCinemaScenesStop();
    MainUiStop();
    view->DropCinemaRenderer();
    MainCharScenesStop();
    MainGameplayUninstall();
    MainFramesReleaseDevice();
    MemDelete(s_play);
    s_play = nullptr;
    // The collision system started with the play, on this thread, ends with it.
    CollideSystemQuit();
}

// The view stops on the client thread, with the contexts it started.
void ViewOnQuit(EvtArgs&, const void*) {
    View::CContext* view = ViewContextGet();
    if (!view || !s_viewRunning)
        return;
    // A play that ends before its frame count (the window closed, Ctrl-C)
    // sums up the frames it had, with the screenshot of the last one.
    s_viewLines.EndFramesAtQuit();
    s_viewEnding = true;
    MainTourStop();
    MainEffectsStop();
    MainWorldMapStop();
    PlayLeaveWorld();
    view->Shutdown();
    View::ViewSetStepSlot(View::STEP_COMPOSITE, nullptr, nullptr);
    MainEmblemStop();
    CompositeShutdown();
    MainViewSlotsRemove();
    MainPlayContextsRemove();
    view->UnregisterNotify(&s_viewLines);
    PlayStop(view);
    MainSoundStop();
    View::ViewSetStepSlot(View::STEP_NET_FLUSH, nullptr, nullptr);
    EvtUnregisterHandler(EVENT_QUIT, ViewOnQuit);
    ForgetGameplayWords();
    s_viewRunning = false;
}

}  // namespace

unsigned MainViewPickCharacter(const char16_t* wanted, const char16_t* const* names, unsigned count) {
    if (!count)
        return 0;
    if (!wanted || !wanted[0])
        return 0;
    for (unsigned i = 0; i < count; ++i)
        if (names[i] && !StrCmpI(wanted, names[i]))
            return i;
    return count;
}

void MainViewRefuseCharacterName(const char16_t* wanted) {
    char missing[NET_CHARACTER_NAME_CHARS * 3];
    StrConvertWideToUtf8(missing, wanted ? wanted : u"", sizeof missing);
    char why[sizeof missing + 64];
    StrPrintf(why, sizeof why, "the account has no character named %s (-defaultcharname)", missing);
    ClientTellEnd(why);
    ClientSetExitStatus(CLIENT_EXIT_FAILED);
    EvtPostQuitEvent();
}

void MainViewPlayAgain() {
    View::CContext* view = ViewContextGet();
    if (!view || !s_playName[0]) {
        ConsoleLine(CONSOLE_OUT, "Vl2: reconnect: no character was played");
        return;
    }
    char name[NET_CHARACTER_NAME_CHARS * 3];
    StrConvertWideToUtf8(name, s_playName, sizeof name);
    ConsoleLine(CONSOLE_OUT, "Vl2: reconnect: %s plays again", name);
    char16_t again[NET_CHARACTER_NAME_CHARS];
    StrCopy(again, s_playName, NET_CHARACTER_NAME_CHARS);
    view->PlayCharacter(again, 0);
}

void MainViewChooseCharacter() {
    const unsigned count = NetVaraClientGetCharacterCount();
    NetCharacterSummary summary;
    const char16_t* names[MAIN_VIEW_CHARACTERS] = {};
    char16_t stored[MAIN_VIEW_CHARACTERS][NET_CHARACTER_NAME_CHARS];
    unsigned listed = 0;
    for (unsigned i = 0; i < count && listed < MAIN_VIEW_CHARACTERS; ++i) {
        if (!NetVaraClientGetCharacter(i, &summary))
            continue;
        StrCopy(stored[listed], summary.name, NET_CHARACTER_NAME_CHARS);
        names[listed] = stored[listed];
        ++listed;
    }
    const char16_t* wanted = ParamGetString(PARAM_STRING_DEFAULTCHARNAME);
    if (!listed) {
        ClientTellEnd("the account has no character to play");
        EvtPostQuitEvent();
        return;
    }
    const unsigned pick = MainViewPickCharacter(wanted, names, listed);
    // A name the account lacks is the command line's mistake: another
    // character is not played in its place.
    if (pick == listed) {
        MainViewRefuseCharacterName(wanted);
        return;
    }
    char name[NET_CHARACTER_NAME_CHARS * 3];
    StrConvertWideToUtf8(name, names[pick], sizeof name);
    const bool named = wanted && wanted[0];
    ConsoleLine(CONSOLE_OUT, "Vl2: character %s chosen (%s of %u)", name, named ? "defaultcharname" : "the first",
                listed);
    if (View::CContext* view = ViewContextGet())
        view->PlayCharacterHome(names[pick]);
}

bool MainViewSelectScreenWaiting() {
    return s_selectShot.pending && MainFramesScreenshotWanted() && PlayCurrentView() == View::VIEW_CHAR_SELECT;
}

void MainViewStart() {
    if (!ViewContextGet())
        View::ViewContextCreate(ProgramServices());
}

void MainViewShutdown() { View::ViewContextDestroy(); }

bool MainViewEnterGame() {
    View::CContext* view = ViewContextGet();
    // The view begins with a logged-in account; without one the launch's
    // road ends here.
    if (!view || !NetVaraClientAccountIsLoggedIn())
        return false;
    MainSoundStart(PlayLine);
    // The device window and the frame system come first; a device that
    // cannot be made has shown its message and posted the shutdown.
    if (!view->StartFrames()) {
        MainSoundStop();
        return false;
    }
    // The play's lines first: a frame's loader state is printed before what
    // the view's lines do about it.
    PlayStart(view);
    MainEffectsStart();
    MainWorldMapStart(PlayLine);
    MainViewSlotsInstall();
    MainPlayContextsInstall();
    view->RegisterNotify(&s_viewLines);
    View::ViewSetStepSlot(View::STEP_NET_FLUSH, ViewFlushSends, nullptr);
    View::ViewSetStepSlot(View::STEP_COMPOSITE, ViewAdvanceComposites, nullptr);
    MainEmblemStart();
    EvtRegisterHandler(EVENT_QUIT, ViewOnQuit, 0);
    s_viewRunning = true;
    s_viewEnding = false;
    uint32_t value = 0;
    if (!view->Start(&value))
        return false;
    // A tour plays over the game the player would play.
    if (!MainTourStart(PlayLine)) {
        ClientSetExitStatus(CLIENT_EXIT_FAILED);
        EvtPostQuitEvent();
    }
    return true;
}

bool MainViewTakeLogQueue(LogQueueReader* reader) {
    s_viewLogQueue = reader;
    return true;
}

bool MainViewIsRunning() { return s_viewRunning; }

bool MainViewSummaryShown() { return s_viewLines.SummaryShown(); }

void MainViewOnJoinResult(uint32_t error) {
    View::CContext* view = s_viewRunning ? ViewContextGet() : nullptr;
    if (!view)
        return;
    view->OnVaraJoin({static_cast<uint16_t>(error), 0, 0, 0}, 0, 0);
    // The creation's game is joined: it has no map to load, so both halves
    // of the creation's load are there.
    if (!error && view->GetView() == View::VIEW_CHAR_CREATE_LOAD) {
        view->OnCreateStepA();
        view->OnCreateStepB();
    }
}

void MainViewOnConnectStart(uint32_t kind, uint32_t mapId) {
    View::CContext* view = s_viewRunning ? ViewContextGet() : nullptr;
    if (!view)
        return;
    // A connect to a map loads it; one without is character creation's.
    if (!kind) {
        view->BeginCharCreateLoad();
        return;
    }
    if (s_play)
        s_play->mapId = mapId;
    ForgetGameplayWords();
    // The map in the world goes with the load: the server's props (their
    // models and colliders on the old map's scene) and the layers' groups,
    // fades and blends go first, and the next map's props and layers wait
    // for it.
    MainDynamicPropsReset();
    MainMapLayersReset();
    MainPeripheralsMapLeft();
    MainInsWorldMapLeft();
    view->BeginMapLoad(mapId);
}

void MainViewOnGameLeft(uint32_t reason) {
    if (View::CContext* view = s_viewRunning ? ViewContextGet() : nullptr) {
        // The interface leaves play while the world's scene still shows.
        MainUiPlayChanged(false);
        view->OnVaraLeave({static_cast<uint16_t>(reason), 0, 0, 0}, 0, u"");
        MainPlayWatchGameLeft();
    }
}

bool MainViewLoadMap(const char16_t* fileName, const float (&position)[3], float heading, uint32_t word0,
                     uint32_t word1) {
    View::CContext* view = s_viewRunning ? ViewContextGet() : nullptr;
    if (!view || !s_play)
        return false;
    // The loader knows the map by the host's record of the map it began
    // with, which names the map's file as the content's map table does.
    view->OnMapLoadInfo(fileName, s_play->host.GetMapDef(s_play->mapId), position, heading, word0, word1,
                        PlayMapFileDone);
    return true;
}

void MainViewEnterGameplay() {
    if (s_viewRunning)
        s_gameplayAllowed = true;
}

// The way back from a cinematic leads into the map being loaded; one that
// comes in any other view has no load to end and is dropped.
void MainViewEnterGameplayAfterCinematic() {
    View::CContext* view = s_viewRunning ? ViewContextGet() : nullptr;
    if (!view)
        return;
    if (!View::ViewIsMapLoading(view->GetView())) {
        LogPrintfA(LOG_ERROR, "View: gameplay after a cinematic with no map loading (view %u): dropped",
                   view->GetView());
        return;
    }
    s_gameplayAfterCinematic = true;
}
