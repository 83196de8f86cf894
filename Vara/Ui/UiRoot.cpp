/*
 * Runs the top-level UI frame: it puts one scene on show for the current view and stacks notices,
 * error boxes, the options dialog and web widgets above it as children at fixed codes. Game-wide
 * messages reach CUiRoot through OnMsgEx, which swaps the scene or replaces a child; input, focus
 * and child notifications come through OnFrameMsg. What the root cannot do itself goes out through
 * UiGetHooks, whose entries are tested before use. Debug graphs and profile captures run on timers
 * over module state, so OnDestroy has to cancel them. OnCreate sets s_root, which the web view
 * code allocator depends on.
 */
#include "Vara/Ui/UiRoot.h"

#include <cstdio>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrPerfGraph.h"
#include "Engine/Text/TextApi.h"
#include "Services/PerfProfile/PpProfile.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"
#include "Vara/Ui/Controls/CtlGameBase.h"
#include "Vara/Ui/Scenes/ScnCharCreate.h"
#include "Vara/Ui/Scenes/ScnCharSelect.h"
#include "Vara/Ui/Scenes/ScnCinema.h"
#include "Vara/Ui/Scenes/ScnEditor.h"
#include "Vara/Ui/Scenes/ScnPersistent.h"
#include "Vara/Ui/Scenes/VaraLoad/ScnVaraLoad.h"
#include "Vara/Ui/Scenes/VaraMapCinematic/VaraMapCinematic.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/Services/WebUi/WuContext.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/Reconnect/ReconnectPrompt.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Common/FlyTo/FlyTo.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/WebBrowser/VaraWeb.h"
#include "Vara/World/Input/IbContext.h"

namespace {

// The game-wide messages the root frame follows.
constexpr uint32_t MSG_LOGIN_ERROR = 0x1000000A;
constexpr uint32_t MSG_CONNECTED = 0x1000000C;
constexpr uint32_t MSG_DISCONNECT = 0x1000000D;
constexpr uint32_t MSG_CONNECTING = 0x1000000E;
constexpr uint32_t MSG_CONNECTION_LOST = 0x1000000F;
constexpr uint32_t MSG_LANGUAGE = 0x10000012;
constexpr uint32_t MSG_ERROR = 0x10000013;
constexpr uint32_t AUDIO_EVENT_LOADING = 42;
constexpr uint32_t TEXT_CONNECTION_LOST = 49022;
constexpr uint32_t TEXT_CONNECTION_LOST_BUTTON = 274810;
constexpr uint32_t TEXT_LOGIN_NOTICE = 47448;
constexpr uint32_t TEXT_DISCONNECT_NOTICE = 48580;
constexpr uint32_t TEXT_LANGUAGE_NOTICE = 48210;
constexpr uint32_t ERROR_KIND_DISCONNECT = 35;
constexpr uint32_t ERROR_KIND_LOGIN = 38;
constexpr uint32_t STYLE_SCENE = 8;
constexpr uint32_t USER_TYPE_STAFF = 1;
constexpr uint32_t DIALOG_KIND_OPTIONS = 62;
constexpr uint32_t OPTIONS_DIALOG_STYLES = 0x1204;
constexpr uint32_t NOTIFY_MISSION_NOTICE = 5;
constexpr uint32_t NOTIFY_ERROR_DONE = 3;
constexpr uint32_t KEY_DEBUG_GRAPHS = 41, KEY_STATE_DEBUG_GRAPHS = 4;
constexpr uint32_t KEY_PROFILE = 67, KEY_STATE_PROFILE = 6;
constexpr float PROFILE_SECONDS = 15;
constexpr uint32_t PROFILE_MODE = 1, PROFILE_BUFFER = 0x400000;
constexpr uint32_t DEVICE_MODE_WINDOWED = 2;
constexpr uint32_t METRIC_WINDOW_WIDTH = 15, METRIC_WINDOW_HEIGHT = 16, METRIC_WINDOW_STATE = 25;

// Key-binding actions the root frame answers.
enum RootAction : uint32_t {
    ACTION_SCREENSHOT = 68,         // 68, 69, 70: modes 0, 2, 5
    ACTION_LANGUAGE_SWITCH = 102,
    ACTION_WINDOW_1920 = 105,       // 105 to 108: windowed sizes
    ACTION_TEXT_DEBUG = 111,
    ACTION_FRAME_DEBUG_OVERLAY = 115,
    ACTION_FRAME_DEBUG_SECOND = 116,
};
constexpr uint32_t SCREENSHOT_MODES[3] = {0, 2, 5};
constexpr uint32_t WINDOW_SIZES[4][2] = {{1920, 1080}, {1024, 768}, {800, 600}, {700, 440}};

// The module's debug state: the three graphs, the graphs' switch, the two
// frame-layer debug drawings and the text debug display.
GrPerfGraph* s_serverCpuGraph = nullptr;
GrPerfGraph* s_netBytesGraph = nullptr;
GrPerfGraph* s_netPingGraph = nullptr;
bool s_debugGraphs = false;
bool s_frameDebug[2] = {false, false};
bool s_textDebug = false;
// Timers are removed only when armed: a root without them may go where no
// event context runs.
bool s_graphTimer = false;
bool s_profileTimer = false;
FrameProc s_optionsPage = nullptr;

// A view's scene until the scene modules land: an empty frame that knows
// its view.
// Class names, so that dumps of the frame tree tell the placeholders apart.
constexpr const char16_t* SCENE_NAMES[UI_SCENE_KINDS] = {
    u"SceneCharCreate", u"SceneCinemaPlay", u"SceneCinemaLoad", u"SceneCinemaCharCreateLoad",
    u"SceneCharSelect", u"SceneGameLoadSecond", u"SceneEditor", u"SceneGameLoad",
    u"SceneMapCinematic", u"SceneGameplay", u"ScenePersistent",
};

template <uint32_t KIND>
void PlaceholderSceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == UI_SCENE_MSG_GET_VIEW) {
        *static_cast<uint32_t*>(out) = KIND;
        return;
    }
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = SCENE_NAMES[KIND];
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// A built scene under the kind its view names: the scene's own procedure,
// the frame's base class, answers everything but the view query (as a
// base class, the scene still knows its frame by its class).
template <uint32_t KIND, FrameProc PROC>
void KindSceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Naming PROC as the base here lets the default handling at the end pass the remaining
    // messages on to the scene, so the wrapper adds nothing but the view answer.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        CtlAnswerBaseWithParam(in, PROC);
        return;
    }
    if (hdr->msgId == UI_SCENE_MSG_GET_VIEW) {
        *static_cast<uint32_t*>(out) = KIND;
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// The view number is the index, so a row's position is its meaning and rows must not be reordered.
// Scenes that do not take their kind from a procedure of their own are wrapped in KindSceneProc,
// as in rows 0, 4 and 16. A view below VIEW_LOGIN without a row would read as null, and SwapScene
// then creates no scene.
constexpr FrameProc SCENES[View::VIEW_LOGIN] = {
    KindSceneProc<UI_SCENE_CHAR_CREATE, ScnCharCreateProc>,  // 0
    ScnCinemaPlayProc,                                    // 1
    ScnCinemaLoadProc,                                    // 2
    ScnCinemaCharCreateLoadProc,                          // 3
    KindSceneProc<UI_SCENE_CHAR_SELECT, ScnCharSelectProc>,  // 4
    ScnCinemaLoadProc,                                    // 5
    ScnCinemaPlayProc,                                    // 6
    ScnCinemaLoadProc,                                    // 7
    ScnVaraLoadSecondProc,                                // 8
    ScnEditorProc,                                        // 9
    ScnCinemaPlayProc,                                    // 10
    ScnCinemaLoadProc,                                    // 11
    ScnCinemaLoadProc,                                    // 12
    ScnVaraLoadProc,                                      // 13
    VaraMapCinematicProc,                                 // 14
    ScnVaraLoadProc,                                      // 15
    KindSceneProc<UI_SCENE_GAMEPLAY, GameplaySceneProc>,  // 16
};

// Callers compare the result with particular views and must cope with VIEWS, which comes back when
// no hook is installed.
uint32_t CurrentView() {
    const Ui::UiHooks& hooks = Ui::UiGetHooks();
    return hooks.currentView ? hooks.currentView() : View::VIEWS;
}

// Callers use this without first checking that the child exists, relying on FrameDestroyIfValid to
// pass over a child that is not there.
void DestroyChild(uint32_t frameId, uint32_t code) { FrameDestroyIfValid(FrameGetChild(frameId, code)); }

// A coded text line with the message as its literal parameter, into the
// chat log.
void ChatLine(const char16_t* message) {
    // The formatted line lives in a local array, so the hook gets a pointer that is good only for
    // the duration of the call. Without the hook the text is not even formatted.
    const Ui::UiHooks& hooks = Ui::UiGetHooks();
    if (!hooks.chatLine)
        return;
    TArray<char16_t> line;
    TextSetBufferStrWithParams(&line, UI_TEXT_LITERAL_LINE,
                               {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{message})});
    hooks.chatLine(line.Data());
}

// The record is only lent: OnLoginError passes the address of a local copy, so a hook that keeps
// the data must copy the given number of bytes before it returns.
void ShowError(uint32_t parent, uint32_t child, uint32_t kind, const void* record, uint32_t bytes) {
    const Ui::UiHooks& hooks = Ui::UiGetHooks();
    if (hooks.showError)
        hooks.showError(parent, child, kind, record, bytes);
}

// ---- debug graphs ----

GrPerfGraph* MakeGraph(const char16_t* title, float top, std::initializer_list<const char16_t*> names,
                       std::initializer_list<uint32_t> colors) {
    // The number of names sets the number of series, and the colors are passed without a count, so
    // there must be at least one color for each name.
    const float range[2] = {0, top};
    return GrPerfGraphCreate(title, static_cast<uint32_t>(names.size()), names.begin(), colors.begin(), range, 0,
                             nullptr);
}

// Declared ahead because the sampler and ArmGraphTimer refer to each other.
void SampleGraphs(EvtArgs&, const void*);

// Each arming stands for one call: SampleGraphs clears the flag on entry and arms again at its
// end. Going through this function keeps s_graphTimer true exactly while a call is pending, which
// ReleaseGraphs relies on.
void ArmGraphTimer(float seconds) {
    EvtAddTimer(&SampleGraphs, 0, seconds);
    s_graphTimer = true;
}

void SampleGraphs(EvtArgs&, const void*) {
    s_graphTimer = false;
    ASSERTMSG(s_netBytesGraph, "s_netBytesGraph");
    ASSERTMSG(s_netPingGraph, "s_netPingGraph");
    ASSERTMSG(s_serverCpuGraph, "s_serverCpuGraph");
    // Starts at zero, so without the hook the graphs still advance, with flat lines. The layout is
    // fixed by the offsets below: 0 to 2 for the CPU graph, 3 to 6 for traffic and 7 to 10 for
    // ping, which makes 11 values in all. A series added to one graph shifts the offsets of those
    // after it.
    float values[Ui::UI_DEBUG_GRAPH_SAMPLES] = {};
    const Ui::UiHooks& hooks = Ui::UiGetHooks();
    if (hooks.debugGraphSamples)
        hooks.debugGraphSamples(values);
    if (s_serverCpuGraph)
        GrPerfGraphAddSample(s_serverCpuGraph, values);
    if (s_netBytesGraph)
        GrPerfGraphAddSample(s_netBytesGraph, values + 3);
    if (s_netPingGraph)
        GrPerfGraphAddSample(s_netPingGraph, values + 7);
    // Arming only after the samples are in gives about one sample a second and never two calls
    // pending.
    ArmGraphTimer(1);
}

// The graphs are built the first time the switch goes on and are then kept. Switching off changes
// only the device's debug mode, while the timer goes on sampling, so on, off, on shows the same
// graphs with the samples taken in between.
void ToggleDebugGraphs() {
    s_debugGraphs = !s_debugGraphs;
    GrDeviceSetDebugMode(s_debugGraphs ? 1 : 0);
    if (!s_debugGraphs || s_serverCpuGraph)
        return;
    ASSERTMSG(!s_netPingGraph, "!s_netPingGraph");
    ASSERTMSG(!s_serverCpuGraph, "!s_serverCpuGraph");
    s_serverCpuGraph = MakeGraph(u"Server Context CPU Utilization", 100,
                                 {u"Map CPU %", u"Map Players (/5)", u"Max CPU %"},
                                 {0xFFCDCD00, 0xFF00CDCD, 0xFFCD00CD});
    s_netBytesGraph = MakeGraph(u"Network Traffic", 60000,
                                {u"Bytes in compressed", u"Bytes in full", u"Bytes out compressed", u"Bytes out full"},
                                {0xFFCD0000, 0xFFCDCD00, 0xFF00CD00, 0xFF00FFCD});
    s_netPingGraph = MakeGraph(u"Time (ms)", 1000,
                               {u"Current Ping", u"Average Ping", u"Client Absorb", u"Server Absorb"},
                               {0xFF00CDCD, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FF00});
    GrDeviceCreateFrameTimeGraph();
    // A zero delay brings the first sample in without the one-second wait that later ones have.
    ArmGraphTimer(0);
}

// The timer goes before the graphs, so that SampleGraphs cannot run later and find them gone.
void ReleaseGraphs() {
    if (s_graphTimer)
        EvtRemoveTimer(&SampleGraphs, 0);
    s_graphTimer = false;
    // Walking the addresses of the globals lets the loop clear the globals themselves; a null
    // s_serverCpuGraph is what makes the next ToggleDebugGraphs build a new set.
    for (GrPerfGraph** graph : {&s_serverCpuGraph, &s_netBytesGraph, &s_netPingGraph}) {
        if (*graph)
            GrPerfGraphRelease(*graph);
        *graph = nullptr;
    }
    s_debugGraphs = false;
}

// ---- profile capture ----

void SaveProfile(EvtArgs&, const void*) {
    s_profileTimer = false;
    char16_t folder[512];
    EnvGetUserDataFolder(512, folder);
    char16_t dir[600];
    StrPrintf(dir, 600, u"%s/Profiles", folder);
    const int made = FileCreateDirectoryTree(dir, false);
    char16_t message[800];
    // With nowhere to write, the capture is still stopped here, or the profiler would go on
    // running after its time was up.
    if (made != FILE_CREATE_DIR_OK) {
        ChatLine(u"Failed to create profile directory");
        PerfStop();
        return;
    }
    const Ui::UiHooks& hooks = Ui::UiGetHooks();
    // A null or empty program name falls back to "client" and an absent build number to 0, so with
    // neither hook the file is named client_0_ followed by the time stamp and .dat.
    const char16_t* program = hooks.programName ? hooks.programName() : nullptr;
    char16_t stamp[40];
    TimeFormatIso8601(stamp, 40, TimeGetRealFileTimeUtc());
    // Windows does not allow colons in file names, so a time such as 12:30:05 becomes 12.30.05.
    for (char16_t& c : stamp)
        if (c == u':')
            c = u'.';
    char16_t path[700];
    StrPrintf(path, 700, u"%s/%s_%d_%s.dat", dir, program && *program ? program : u"client",
              hooks.buildNumber ? static_cast<int>(hooks.buildNumber()) : 0, stamp);
    // Recording ends before the write, so that the profile no longer changes while it is being
    // saved.
    PerfStop();
    const bool saved = PerfWriteProfile(path, false);
    StrPrintf(message, 800, saved ? u"Profile saved to \"%s\"" : u"Failed to save profile to \"%s\"", path);
    ChatLine(message);
}

void StartProfileCapture() {
    char16_t message[80];
    StrPrintf(message, 80, u"Starting profile capture for %.0f seconds...", static_cast<double>(PROFILE_SECONDS));
    ChatLine(message);
    // Stopping first makes a second request restart the capture rather than add to it. With
    // requests at 0 and 10 seconds, the recording begins afresh at 10 and is saved at 25.
    PerfStop();
    PerfStart(PROFILE_MODE, PROFILE_BUFFER);
    // The earlier save is cancelled, or it could cut the new capture short and write it under its
    // own time.
    if (s_profileTimer)
        EvtRemoveTimer(&SaveProfile, 0);
    EvtAddTimer(&SaveProfile, 0, PROFILE_SECONDS);
    s_profileTimer = true;
}

// ---- key-binding actions ----

void SetWindowedSize(uint32_t width, uint32_t height) {
    const Ui::UiHooks& hooks = Ui::UiGetHooks();
    // The hook takes over the whole change when there is one. Otherwise the three metrics are set
    // first and applied together, so the device is asked to change once with width, height and
    // state already agreeing.
    if (hooks.setWindowedSize) {
        hooks.setWindowedSize(width, height);
        return;
    }
    GrDeviceSetMetric(DEVICE_MODE_WINDOWED, METRIC_WINDOW_WIDTH, static_cast<int32_t>(width));
    GrDeviceSetMetric(DEVICE_MODE_WINDOWED, METRIC_WINDOW_HEIGHT, static_cast<int32_t>(height));
    GrDeviceSetMetric(DEVICE_MODE_WINDOWED, METRIC_WINDOW_STATE, 0);
    GrDeviceApplySettings();
}

void OnActionPressed(uint32_t action) {
    const Ui::UiHooks& hooks = Ui::UiGetHooks();
    // The offset from the first action picks the mode: 70 - 68 = 2 gives mode 5. The window sizes
    // below work the same way, so action 107 gives index 2 and 800 by 600. A longer table needs
    // its upper bound changed here as well.
    if (action >= ACTION_SCREENSHOT && action < ACTION_SCREENSHOT + 3) {
        if (hooks.screenshot)
            hooks.screenshot(SCREENSHOT_MODES[action - ACTION_SCREENSHOT]);
    } else if (action == ACTION_LANGUAGE_SWITCH) {
        if (hooks.languageSwitch)
            hooks.languageSwitch(true);
    } else if (action >= ACTION_WINDOW_1920 && action < ACTION_WINDOW_1920 + 4) {
        const uint32_t* size = WINDOW_SIZES[action - ACTION_WINDOW_1920];
        SetWindowedSize(size[0], size[1]);
    } else if (action == ACTION_TEXT_DEBUG) {
        s_textDebug = !s_textDebug;
        FrameSetTextDebug(s_textDebug);
        FrameRefreshLanguage();
    } else if (action == ACTION_FRAME_DEBUG_OVERLAY || action == ACTION_FRAME_DEBUG_SECOND) {
        bool& on = s_frameDebug[action - ACTION_FRAME_DEBUG_OVERLAY];
        on = !on;
        if (action == ACTION_FRAME_DEBUG_OVERLAY)
            FrameSetDebugOverlay(on);
    }
}

// The language switch acts for as long as it is held: the press sends true and the release false.
// The other actions act on the press alone.
void OnActionReleased(uint32_t action) {
    const Ui::UiHooks& hooks = Ui::UiGetHooks();
    if (action == ACTION_LANGUAGE_SWITCH && hooks.languageSwitch)
        hooks.languageSwitch(false);
}

// A notice in the reconnect prompt, the root's child 7: a new one replaces
// the one on show, which stays until then or until the root goes.
void ShowNotice(uint32_t root, uint32_t textId, bool countdown) {
    // The old prompt has to go first because both use the same child code. This function leaves
    // m_gameLost alone, so its callers set the flag to match the notice they show.
    DestroyChild(root, UI_ROOT_CHILD_NOTICE);
    TArray<char16_t> text;
    TextSetBufferStr(&text, textId);
    const uint32_t prompt = Ui::ReconnectPromptCreate(root, UI_ROOT_CHILD_NOTICE, countdown, text.Data());
    if (!prompt)
        return;
    // Centres the prompt at its measured size: one of 400 by 200 on a 1920 by 1080 screen lands at
    // (760, 440).
    const Coord2f screen = FrameGetScreenSize();
    const Coord2f size = FrameMeasureOrZero(prompt, screen);
    FrameSetPosSize(prompt, Coord2f{(screen.x - size.x) / 2, (screen.y - size.y) / 2}, size);
}

class CUiRoot;
// The live root, for the free functions that have no instance at hand. It is null before OnCreate
// and after OnDestroy.
CUiRoot* s_root = nullptr;

// Controller of the root frame. Each kind of child has its own code, so showing something new
// means destroying what holds that code and creating again. A game-wide message needs both an
// entry in BROADCASTS and a case: the focus and update messages are handled in OnFrameMsg, the
// rest of the list in OnMsgEx.
class CUiRoot : public CCtlController {
public:
    // The next code to try, kept from UI_ROOT_CHILD_WEB_UI_VIEWS up to but not including
    // UI_ROOT_CHILD_WEB_UI_VIEWS_TERM. It is public because UiRootNextWebViewCode, outside the
    // class, advances it.
    uint32_t m_nextWebViewCode = UI_ROOT_CHILD_WEB_UI_VIEWS;
    // The focus moves are broadcast: the root hears every one; and each
    // frame's update, which moves the sparks in flight.
    static constexpr uint32_t BROADCASTS[] = {View::VARA_MSG_VIEW_CHANGED, MSG_LOGIN_ERROR, MSG_CONNECTED,
                                              MSG_DISCONNECT,              MSG_CONNECTING,  MSG_CONNECTION_LOST,
                                              MSG_LANGUAGE,                MSG_ERROR,       FRAME_MSG_KEY_FOCUS_MOVED,
                                              FRAME_MSG_UPDATE};

    void OnCreate(void*) override {
        s_root = this;
        FrameAddClass(m_frameId, Ui::RootFrameClassProc, 0);
        // The back pointers are set before the adapters are registered, since a callback may
        // arrive as soon as they are: the dialog and web adapters go straight through root.
        m_webHost.root = this;
        m_bindings.root = this;
        m_dialogs.root = this;
        InputBinding::InputBindingContext()->AddNotify(&m_bindings);
        const Ui::UiHooks& hooks = Ui::UiGetHooks();
        if (hooks.dialogMgrRegister)
            hooks.dialogMgrRegister(&m_dialogs, true);
        // Read once, so an account type that changes later has no effect until a new root is
        // created. OnKeyCode tests this same flag.
        m_staff = hooks.accountUserType && hooks.accountUserType() == USER_TYPE_STAFF;
        if (m_staff) {
            FrameRegisterKeyCode(m_frameId, KEY_DEBUG_GRAPHS, 33);
            FrameRegisterKeyCode(m_frameId, KEY_DEBUG_GRAPHS, 41);
            FrameRegisterKeyCode(m_frameId, KEY_PROFILE, 41);
        }
        const uint32_t persistent = FrameCreate(m_frameId, STYLE_SCENE, UI_ROOT_CHILD_PERSISTENT_SCENE,
                                                ScnPersistentProc, nullptr);
        if (persistent)
            FrameSetDepth(persistent, 1);
        // The answer is kept so that OnDestroy calls Shutdown exactly when Initialize was called,
        // even if the hook would answer differently by then.
        m_webUi = hooks.webUi && hooks.webUi();
        if (m_webUi)
            Ui::WebUiContextGet()->Initialize(&m_webHost);
    }

    void OnDestroy() override {
        // The web UI shuts down while s_root and the host adapter still stand, as its host calls
        // go through both.
        if (m_webUi)
            Ui::WebUiContextGet()->Shutdown();
        m_webUi = false;
        // The timer callbacks are free functions and would still be called after the root is gone,
        // so both timers are cancelled here.
        ReleaseGraphs();
        if (s_profileTimer)
            EvtRemoveTimer(&SaveProfile, 0);
        s_profileTimer = false;
        // The bindings and the dialog manager were given pointers to members of this object;
        // leaving them registered would have them call into freed memory.
        InputBinding::InputBindingContext()->RemoveNotify(&m_bindings);
        const Ui::UiHooks& hooks = Ui::UiGetHooks();
        if (hooks.dialogMgrRegister)
            hooks.dialogMgrRegister(&m_dialogs, false);
        // If another root has already taken over, its pointer is left in place.
        if (s_root == this)
            s_root = nullptr;
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_KEYCODE_DOWN: OnKeyCode(*static_cast<const FrameKeyRecord*>(in)); break;
        case FRAME_MSG_KEY_FOCUS_MOVED: OnFocusMoved(*static_cast<const FrameFocusMovedRecord*>(in)); break;
        case FRAME_MSG_NOTIFY: OnChildNotify(*static_cast<const FrameNotifyRecord*>(in)); break;
        case FRAME_MSG_UPDATE:
            if (in)  // the sparks in flight move once a frame
                Ui::FlyToManagerGet()->Advance(static_cast<const FrameUpdateRecord*>(in)->elapsed);
            if (m_webUi)  // the pages' loads, answers and drawing
                VaraWebUpdate();
            break;
        default: break;
        }
    }

    // The web UI lays its widgets out over the whole root.
    void OnArrange(FrameArrangeRecord* record) override {
        // The ordinary layout gets the content rectangle, while the web UI gets the full width and
        // height from the origin.
        m_layout.Arrange(record->content);
        if (m_webUi)
            Ui::WebUiContextGet()->SetArea(Ui::WebUiRect{0, 0, record->width, record->height});
    }

    // The dialog manager asks for the options dialog by its kind.
    void OnDialogRequested(uint32_t kind) {
        if (kind != DIALOG_KIND_OPTIONS)
            return;
        // An existing dialog is left to the toggle call and is not placed again here; the sizing
        // and centring below are for a newly created one.
        if (FrameGetChild(m_frameId, UI_ROOT_CHILD_OPTIONS)) {
            CtlDialogCreateOrToggle(m_frameId, OPTIONS_DIALOG_STYLES, UI_ROOT_CHILD_OPTIONS, 0, s_optionsPage,
                                    nullptr);
            return;
        }
        // Until the options panel is installed the kind opens nothing.
        if (!s_optionsPage)
            return;
        const uint32_t dialog =
            CtlDialogCreate(m_frameId, OPTIONS_DIALOG_STYLES, UI_ROOT_CHILD_OPTIONS, 0, s_optionsPage, nullptr);
        if (!FrameIsValid(dialog))
            return;
        const Coord2f size = FrameGetNativeSize(dialog);
        const Coord2f screen = FrameGetScreenSize();
        FrameSetPosSize(dialog, Coord2f{(screen.x - size.x) / 2, (screen.y - size.y) / 2}, size);
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) override {
        switch (hdr->msgId) {
        case FRAME_MSG_EX:
            OnLeaveVara();
            break;
        case View::VARA_MSG_VIEW_CHANGED:
            // The swap comes before the widget update, so that widgets are matched against the
            // scene now on show and not the one just left.
            SwapScene(static_cast<const View::ViewChangedMsg*>(in)->newView);
            // The web UI's widgets show in the scenes they name.
            if (m_webUi)
                Ui::WebUiContextGet()->UpdateWidgets();
            break;
        case MSG_CONNECTION_LOST:
            ShowConnectionLost();
            break;
        // Both messages take down the connection-lost box, but only MSG_CONNECTING also ends a
        // lost game's prompt. Other notices in that child stay, because m_gameLost is false for
        // them.
        case MSG_CONNECTED:
        case MSG_CONNECTING:
            DestroyChild(m_frameId, UI_ROOT_CHILD_MESSAGE_BOX);
            // Back in the game another way: a lost game's prompt has done.
            if (hdr->msgId == MSG_CONNECTING && m_gameLost) {
                m_gameLost = false;
                DestroyChild(m_frameId, UI_ROOT_CHILD_NOTICE);
            }
            break;
        case MSG_DISCONNECT:
            OnJoinFailed(static_cast<const View::ViewJoinFailedMsg*>(in));
            break;
        case MSG_LOGIN_ERROR:
            OnLoginError(static_cast<const UiLoginErrorMsg*>(in));
            break;
        case MSG_LANGUAGE:
            OnLanguage(in);
            break;
        case MSG_ERROR:
            OnDisconnected(static_cast<const View::ViewDisconnectedMsg*>(in));
            break;
        default:
            break;
        }
    }

private:
    // These small adapters let the root answer three callback interfaces. As members they live
    // exactly as long as the root, which is why OnCreate hands them out and OnDestroy takes them
    // back.
    struct CBindings final : InputBinding::IContextNotify {
        CUiRoot* root = nullptr;
        void OnActionActivate(uint32_t action) override { OnActionPressed(action); }
        void OnActionRelease(uint32_t action) override { OnActionReleased(action); }
    };
    struct CDialogs final : IUiDialogMgrNotify {
        CUiRoot* root = nullptr;
        void OnDialogRequested(uint32_t kind) override { root->OnDialogRequested(kind); }
    };
    // The web UI's widgets are children of the root, at codes it hands out.
    struct CWebHost final : Ui::IWebUiHost {
        CUiRoot* root = nullptr;
        uint32_t GetParentFrame() override { return root->m_frameId; }
        // Goes through s_root and not the root member, so s_root has to be set before the web UI
        // is initialized.
        uint32_t AllocFrameCode() override { return UiRootNextWebViewCode(); }
    };
    CBindings m_bindings;
    CDialogs m_dialogs;
    CWebHost m_webHost;
    bool m_webUi = false;
    bool m_staff = false;
    // Notices of different kinds share one child and send the same button codes, so this flag
    // alone tells OnChildNotify whether the first button should reconnect.
    bool m_gameLost = false;  // child 7 is a lost game's prompt

    void OnKeyCode(const FrameKeyRecord& key) {
        if (!m_staff)
            return;
        // The modifiers must match exactly: code 41 with state 4 toggles the graphs, while the
        // same key with a further modifier bit set does nothing.
        if (key.code == KEY_DEBUG_GRAPHS && key.modifiers == KEY_STATE_DEBUG_GRAPHS)
            ToggleDebugGraphs();
        else if (key.code == KEY_PROFILE && key.modifiers == KEY_STATE_PROFILE)
            StartProfileCapture();
    }

    // A frame that takes the keyboard keeps the game's keys from acting; a
    // rebinding under way keeps the keys it records.
    void OnFocusMoved(const FrameFocusMovedRecord& moved) {
        InputBinding::CContext* bindings = InputBinding::InputBindingContext();
        // Suppose the root is frame 1 and a text field frame 9. A move from 1 to 9 disables the
        // bindings, and a move from 9 to 1, or to no frame, enables them again. A move from 0 to 1
        // changes nothing, since no frame had the keyboard before.
        if (moved.newId && moved.newId != m_frameId) {
            if (bindings->State() == InputBinding::CContext::STATE_ACTIVE)
                bindings->Disable();
        } else if (moved.oldId) {
            bindings->Enable();
        }
    }

    void OnChildNotify(const FrameNotifyRecord& record) {
        const Ui::UiHooks& hooks = Ui::UiGetHooks();
        if (record.childCode == UI_ROOT_CHILD_MESSAGE_BOX && record.notifyId == NOTIFY_MISSION_NOTICE) {
            if (hooks.missionNotice)
                hooks.missionNotice();
        } else if (record.childCode == UI_ROOT_CHILD_LOGIN_ERROR && record.notifyId == NOTIFY_ERROR_DONE &&
                   CurrentView() == View::VIEW_DISCONNECT_ERROR) {
            if (hooks.viewNextStep)
                hooks.viewNextStep();
        } else if (record.childCode == UI_ROOT_CHILD_NOTICE && (record.notifyId == Ui::RECONNECT_NOTIFY_FIRST ||
                                                                 record.notifyId == Ui::RECONNECT_NOTIFY_SECOND)) {
            // Either button closes the prompt; the first one of a lost
            // game's prompt goes back in.
            const bool again = m_gameLost && record.notifyId == Ui::RECONNECT_NOTIFY_FIRST;
            // The flag is cleared only after its value has gone into "again". The hook is called
            // last, once the prompt is gone, so that a notice shown as a result of reconnecting is
            // not destroyed here.
            m_gameLost = false;
            DestroyChild(m_frameId, UI_ROOT_CHILD_NOTICE);
            if (again && hooks.reconnect)
                hooks.reconnect();
        }
    }

    void OnLoginError(const UiLoginErrorMsg* msg) {
        if (!msg)
            return;
        if (msg->notice) {
            m_gameLost = false;
            ShowNotice(m_frameId, TEXT_LOGIN_NOTICE, false);
            return;
        }
        // Codes 0 and 1 put nothing on show. The notice flag is tested earlier, so a message that
        // carries it shows its notice whatever its error code.
        if (msg->error.error == 0 || msg->error.error == 1)
            return;
        UiLoginErrorMsg copy = *msg;
        ShowError(m_frameId, UI_ROOT_CHILD_LOGIN_ERROR, ERROR_KIND_LOGIN, &copy, sizeof copy);
    }

    // The view's join failure: its record carries no notice flag.
    void OnJoinFailed(const View::ViewJoinFailedMsg* msg) {
        // The box is closed before the error is looked at, so a failure with code 1 still clears
        // it. Unlike in OnLoginError, code 0 is reported here.
        DestroyChild(m_frameId, UI_ROOT_CHILD_MESSAGE_BOX);
        if (!msg || msg->error.error == 1)
            return;
        ShowError(m_frameId, UI_ROOT_CHILD_DISCONNECT_ERROR, ERROR_KIND_DISCONNECT, msg, sizeof *msg);
    }

    void OnLanguage(const void* in) {
        const Ui::UiHooks& hooks = Ui::UiGetHooks();
        // The recheck happens on each language message; the notice needs a payload whose first
        // four bytes are not zero.
        if (hooks.recheckTextLanguage)
            hooks.recheckTextLanguage();
        uint32_t first = 0;
        // Copying the bytes makes no demand on the payload's type or alignment, but it must hold
        // at least four bytes. A null payload counts as zero.
        if (in)
            std::memcpy(&first, in, sizeof first);
        if (first) {
            m_gameLost = false;
            ShowNotice(m_frameId, TEXT_LANGUAGE_NOTICE, false);
        }
    }

    void OnDisconnected(const View::ViewDisconnectedMsg* msg) {
        if (!msg || msg->code == 1)
            return;
        // An earlier report goes first, because the error shown below uses the same child code.
        DestroyChild(m_frameId, UI_ROOT_CHILD_LOGIN_ERROR);
        // The game lost while the player is in it: the prompt counts down
        // before its Reconnect takes the player back in.
        if (CurrentView() == View::VIEW_GAMEPLAY && Ui::UiGetHooks().reconnect) {
            // The reconnect hook is part of the condition because the prompt's first button could
            // do nothing without it; in that case the plain error below reports the loss.
            ShowNotice(m_frameId, TEXT_DISCONNECT_NOTICE, true);
            m_gameLost = true;
            return;
        }
        ShowError(m_frameId, UI_ROOT_CHILD_LOGIN_ERROR, 0, msg, sizeof *msg);
    }

    void OnLeaveVara() {
        const uint32_t view = CurrentView();
        ASSERTMSG(view != View::VIEW_CHAR_SELECT_LOAD, "");
        // In VIEW_VARA_LOAD the scene child is the loading scene itself, so it stays; in other
        // views the scene is taken down at once, without waiting for the next view change.
        if (view != View::VIEW_VARA_LOAD)
            DestroyChild(m_frameId, UI_ROOT_CHILD_SCENE);
    }

    // The game's message box, offering only its second button.
    void ShowConnectionLost() {
        // Repeated losses replace the box, so there is one at most, and SwapScene can take its
        // presence as a sign that the player was waiting.
        DestroyChild(m_frameId, UI_ROOT_CHILD_MESSAGE_BOX);
        TArray<char16_t> text, button;
        TextSetBufferStr(&text, TEXT_CONNECTION_LOST);
        TextSetBufferStr(&button, TEXT_CONNECTION_LOST_BUTTON);
        CtlMessageBoxCreateSecondButton(m_frameId, 0, UI_ROOT_CHILD_MESSAGE_BOX, text.Data(), button.Data());
    }

    void SwapScene(uint32_t view) {
        // The scene is rebuilt on each view change, even between views that share a procedure, so
        // no scene state carries over. The persistent scene has its own child code and is not
        // touched.
        DestroyChild(m_frameId, UI_ROOT_CHILD_SCENE);
        const uint32_t box = FrameGetChild(m_frameId, UI_ROOT_CHILD_MESSAGE_BOX);
        if (box) {
            // The player waited on a lost connection: a load that follows
            // calls them back to the window.
            FrameDestroy(box);
            // Only these two loads call for attention; for other views the box just closes.
            if (view == View::VIEW_CHAR_CREATE_LOAD || view == View::VIEW_VARA_LOAD) {
                const Ui::UiHooks& hooks = Ui::UiGetHooks();
                if (hooks.flashWindow)
                    hooks.flashWindow();
                if (hooks.audioEvent)
                    hooks.audioEvent(AUDIO_EVENT_LOADING);
            }
        }
        // Looked up after the old scene is gone, so a view without a procedure leaves the scene
        // child empty.
        const FrameProc proc = UiRootSceneProc(view);
        if (proc)
            FrameCreate(m_frameId, STYLE_SCENE, UI_ROOT_CHILD_SCENE, proc, nullptr);
    }
};

}  // namespace

FrameProc UiRootSceneProc(uint32_t view) {
    // The table has exactly VIEW_LOGIN rows, so this check is also its bounds check. VIEW_LOGIN
    // and the values above it have no scene here; SwapScene accepts the null.
    if (view >= View::VIEW_LOGIN) {
        ASSERTMSG(false, "Invalid view selected.");
        return nullptr;
    }
    return SCENES[view];
}

// The class name is answered here, before the instance template sees the message, so it does not
// depend on a CUiRoot existing. Everything else goes on to the controller.
void UiRootFrameProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = u"TCtlInstance";
        return;
    }
    TCtlInstance<CUiRoot>::Proc(hdr, in, out);
}

// Depends on the root having been created as child 0 of frame 0.
uint32_t UiRootFrame() { return FrameGetChild(0, 0); }

// The page is module state and not a member, so it can be installed before a root exists and
// outlives one. It is read at the next request for the options dialog; null keeps a new dialog
// from opening.
void UiRootSetOptionsPage(FrameProc page) { s_optionsPage = page; }

// Reports the switch and not whether the graphs exist: after they are switched off this is false,
// though they are still kept and sampled.
bool UiRootDebugGraphsShown() { return s_debugGraphs; }

// Codes wrap round and skip views still open, so that a long session never
// runs out of them.
uint32_t UiRootNextWebViewCode() {
    ASSERT(s_root);
    uint32_t& next = s_root->m_nextWebViewCode;
    // The number of tries equals the size of the range, so each code is tested once at most and
    // the loop ends even when all are taken.
    for (uint32_t tries = 0; tries < UI_ROOT_CHILD_WEB_UI_VIEWS_TERM - UI_ROOT_CHILD_WEB_UI_VIEWS; ++tries) {
        // The counter moves on and wraps before the code is tested, so it stays in range on every
        // way out. If the range ran from 100 up to but not including 104, a counter at 103 would
        // yield 103 and go back to 100.
        const uint32_t code = next++;
        if (next == UI_ROOT_CHILD_WEB_UI_VIEWS_TERM)
            next = UI_ROOT_CHILD_WEB_UI_VIEWS;
        if (!FrameGetChild(s_root->m_frameId, code))
            return code;
    }
    // Reached only when each code in the range belongs to an existing child; callers then get 0.
    ASSERTMSG(false, "frameCode < CHILD_WEB_UI_VIEWS_TERM");
    return 0;
}
