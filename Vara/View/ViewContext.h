#pragma once
// The view context: the client's top-level state machine. It decides which
// screen the client shows (login, character selection and creation, the
// loading screens, gameplay, cinematics, the disconnect screen), starts and
// stops the game contexts at log-in, game join, game leave, log-out and
// shutdown, advances the whole game layer once per tick in a fixed order
// (ViewSlots.h), drives the map loader while a map loads and the frame
// render and pacing, and tells the interface what happened through
// game-wide frame broadcasts and its listeners.
//
// One per process, created by the client program before the client context
// thread starts; after that every call comes on the client context thread.

#include <cstdint>

#include "Services/TagList/TagList.h"
#include "Vara/View/ViewPorts.h"
#include "Vara/View/ViewPreload.h"
#include "Vara/View/ViewRender.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/View/ViewTypes.h"

namespace Cinema {
class CRenderer;
}

namespace View {

// The times of one frame.
struct ViewFrameTimes {
    uint32_t elapsedMs;
    float realSeconds;
    float scaledSeconds;
    uint32_t scaledMs;
    float seconds;
    uint32_t smoothedMs;
    float unscaledSeconds;
};

// Hidden command-line flags the view reads.
constexpr uint32_t VIEW_HIDDEN_TEST_ROAD = 10;
constexpr uint32_t VIEW_HIDDEN_NO_CHECK = 11;
constexpr uint32_t VIEW_HIDDEN_WORLD = 157;
constexpr uint32_t VIEW_HIDDEN_HOME_WORLD = 162;

// Game-client transactions the view queues.
constexpr uint32_t VIEW_TRANS_SELECT_WORLD = 0x8000000C;
constexpr uint32_t VIEW_TRANS_DELETE_CHARACTER = 0x80000010;
constexpr uint32_t VIEW_TRANS_PLAY_CHARACTER = 0x80000015;
constexpr uint32_t VIEW_TRANS_RENAME_CHARACTER = 0x80000017;
constexpr uint32_t VIEW_TRANS_CHARACTER_LIST = 0x80000018;
constexpr unsigned VIEW_CHARACTER_NAME_CHARS = 20;

// The reasons the view gives the audio game context to mute the sound.
constexpr uint32_t VIEW_MUTE_LOCKED = 0;
constexpr uint32_t VIEW_MUTE_MINIMISED = 1;
constexpr uint32_t VIEW_MUTE_INACTIVE = 2;

// A scene that plays in the world rather than on its own screen.
constexpr uint32_t VIEW_SCENE_IN_WORLD = 0x40;

class CContext {
public:
    static constexpr uint32_t FLAG_CONNECTED = 0x001;
    static constexpr uint32_t FLAG_FRAMES_STARTED = 0x002;
    static constexpr uint32_t FLAG_INITIALIZED = 0x004;
    static constexpr uint32_t FLAG_MAP_READY = 0x008;
    static constexpr uint32_t FLAG_CREATE_READY = 0x010;
    static constexpr uint32_t FLAG_LEAVE_REQUESTED = 0x040;
    static constexpr uint32_t FLAG_DISCONNECTED = 0x080;
    static constexpr uint32_t FLAG_AT_CHAR_SELECT = 0x100;

    // The smoothing's starting average frame time.
    static constexpr float START_AVERAGE_SECONDS = 0.03f;
    // Frames this long or longer are not smoothed.
    static constexpr float LONG_FRAME_SECONDS = 0.25f;

    explicit CContext(const ViewServices& services);
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // The modules the view drives; either may stay null.
    void SetWorldView(IViewWorldView* worldView) { m_worldView = worldView; }
    void SetMapLoader(IViewMapLoader* mapLoader) { m_mapLoader = mapLoader; }

    // Start-up and shutdown.
    bool StartFrames();
    bool Start(uint32_t* value);
    void Shutdown();

    // Characters.
    void FinishCharCreate();
    // False when the account may not create characters (its dialog opens instead).
    bool CreateCharacter(uint32_t value);
    void LeaveVara();
    void PlayCreatedCharacter();
    void SetPendingCharacter(uint32_t value) { m_pendingCharacter = value; }
    void DeleteCharacter(const char16_t* name);
    void PlayCharacter(const char16_t* name, uint32_t worldId);
    void PlayCharacterHome(const char16_t* name) { PlayCharacter(name, 0); }
    void RenameCharacter(const char16_t* oldName, const char16_t* newName);
    void ReturnToCharSelect();
    void NotifyGameplay(uint32_t value);

    void DisableWorldRender();
    void EnableWorldRender();

    void RegisterNotify(IViewContextNotify* handler);
    void UnregisterNotify(IViewContextNotify* handler);
    void SetOnRendered(ViewOnRendered onRendered, uint32_t flags) { m_render.SetOnRendered(onRendered, flags); }

    // The state machine.
    void SetView(uint32_t view);
    void ExitToLogin();
    bool IsGameplay() const { return m_view == VIEW_GAMEPLAY; }
    bool IsSteadyView() const { return ViewIsSteady(m_view); }
    bool IsLoadView() const { return ViewIsLoad(m_view); }
    uint32_t GetView() const { return m_view; }
    uint32_t GetPreCinematicView() const { return m_preCinematicView; }
    uint32_t GetFlags() const { return m_flags; }
    float GetSecondsSinceMovementMark() const;
    uint32_t* GetStartValuePtr() { return &m_startValue; }
    uint32_t GetFrameCount() const { return m_frameCount; }

    // The map load.
    void GetMapLoadDebugText(char16_t* text, unsigned chars) const;
    float GetMapLoadProgress() const;
    bool IsPreloadActive() { return m_preload.IsActive(); }
    CViewPreloadSet& GetPreloadSet() { return m_preload; }
    uint32_t GetMapLoadFlag() const;
    MapLoadMetrics& GetMapLoadMetrics() { return m_metrics; }
    void BeginMapLoad(uint32_t mapId);
    bool OnMapLoadInfo(const char16_t* fileName, const void* mapDef, const float (&position)[3], float heading,
                       uint32_t key0, uint32_t key1, void (*done)(const char16_t*, bool));
    void NotifyMapChange();
    void BeginPortalLoad(const float (&position)[3], const float (&direction)[2], uint32_t mapId);
    void EnterGameplay();
    void EnterGameplayAfterCinematic();

    // Character creation's two halves, in either order.
    void OnCreateStepA();
    void OnCreateStepB();
    void BeginCharCreateLoad() { SetView(VIEW_CHAR_CREATE_LOAD); }

    // Cinematics (sceneFlags: the scene's flags; 0 without a scene).
    void BeginCinematic(uint32_t sceneFlags);
    // The renderer the playing cinematic draws through; null when none
    // plays.
    const Cinema::CRenderer* GetCinemaRenderer() const;
    Cinema::CRenderer* GetCinemaRenderer();
    // The play's end, before the model runtime stops: the cinema renderer
    // goes with the models the screens' sequences left it (made again when
    // wanted).
    void DropCinemaRenderer();
    void OnCinematicLoaded();
    void EndCinematic();
    void OnMapCinematic(const void* cinematic);

    // The game connection.
    void OnVaraJoin(const ViewError& error, uint32_t serverAddress, uint32_t value);
    void OnVaraLeave(const ViewError& error, uint32_t code, const char16_t* text);

    // The login client's notices.
    void OnLoginNotifyDisconnect(const ViewError& error, uint32_t code, const char16_t* text);
    void OnLoginNotifyNotice();
    void OnLoginNotifyLoginError(const ViewError& error);
    void OnLoginNotifyLoggedIn();
    void OnLoginNotifyLoggedOut();
    void OnLoginNotifyClosed();

    // A network reply (its first 8 bytes an error record); false when the
    // sub-type is not the view's.
    bool OnNetReply(uint32_t subType, const void* reply, uint32_t bytes);

    // The sound's mute reasons (VIEW_MUTE_*) and a failed graphics driver.
    void OnMuteEvent(uint32_t reason, bool on);
    void OnDriverError();

    // The window's size changed.
    // The graphics settings are told the window's mode before the render
    // follows its size.
    void OnWindowSize(uint32_t width, uint32_t height) {
        if (m_services.settingsTakeScreenMode)
            m_services.settingsTakeScreenMode();
        m_render.UpdateActive(width, height);
    }
    void OnWindowMove() {
        if (m_services.settingsTakeWindowPos)
            m_services.settingsTakeWindowPos();
    }

    // The per-frame advance (the tick's elapsed milliseconds).
    void Advance(uint32_t elapsedMs);
    const ViewFrameTimes& GetFrameTimes() const { return m_times; }
    void SetTimeScale(float scale);
    float GetTimeScale() const { return m_timeScale; }

    CViewRender& GetRender() { return m_render; }

private:
    bool Initialize();
    // The client events the view handles, in and out.
    void RegisterEvents(bool on);
    void LoadCommonContent();
    bool GameConnected();
    void GameDisconnectedCleanup();
    void TravelToMap();
    void Broadcast(uint32_t msgId, void* payload = nullptr);
    void BroadcastDisconnected(const ViewError& error, uint32_t code, const char16_t* text);
    bool Hidden(uint32_t flag) const { return m_services.hiddenFlag && m_services.hiddenFlag(flag); }
    void ComputeFrameTimes(uint32_t elapsedMs);
    void RunOwnStep(ViewStep step, const ViewStepArgs& args);
    // The step table as this frame runs it: the tasks to open and close, the
    // filled slots and the view's own steps, made again when a slot changes.
    void CompileSteps();
    void RunSteps(unsigned from, unsigned to, const ViewStepArgs (&byKind)[ARG_MASK + 1]);
    void MapLoaderStep(uint32_t elapsedMs);
    void HardwareCheck();
    void MovementMark();
    void NotifyAdvance();

    const ViewServices m_services;
    IViewWorldView* m_worldView = nullptr;
    IViewMapLoader* m_mapLoader = nullptr;
    CViewRender m_render;
    uint32_t m_flags = 0;
    uint32_t m_startValue = 0;
    uint32_t m_preCinematicView = VIEWS;
    // What the cinematic's contents draw through while one plays.
    // Makes the view's cinema renderer (once) and installs it.
    void InstallCinemaRenderer();
    Cinema::CRenderer* m_cinemaRenderer = nullptr;
    uint32_t m_view = VIEWS;
    // Frame-time smoothing.
    float m_carry = 0.0f;
    float m_remainder = 0.0f;
    float m_average = START_AVERAGE_SECONDS;
    uint32_t m_frameCount = 0;
    float m_timeScale = 1.0f;
    ViewFrameTimes m_times = {};
    // One step as it runs: its task opened, its slot or the view's own step
    // called, the task closed.
    struct StepOp {
        const char* begin;
        ViewStepFn fn;
        void* self;
        uint32_t value;  // the view's own step, or the world-state mask
        uint8_t arg;
        bool own;
        bool mask;
        bool end;
    };
    static constexpr unsigned MAX_STEP_OPS = VIEW_STEPS;
    StepOp m_ops[MAX_STEP_OPS];
    unsigned m_opCount = 0;
    unsigned m_timedBegin = 0;  // the ops of the steps that need time in the frame
    unsigned m_timedEnd = 0;
    uint32_t m_compiledVersion = ~0u;
    TTagList<IViewContextNotify> m_notifier;
    uint32_t m_movementMark;
    uint32_t m_pendingCharacter = 0;
    MapLoadMetrics m_metrics;
    CViewPreloadSet m_preload;
};

// The one view context (assertions guard a second creation and a missing one).
CContext* ViewContextCreate(const ViewServices& services);
void ViewContextDestroy();

}  // namespace View

// The view context; null before creation and after destruction.
View::CContext* ViewContextGet();
