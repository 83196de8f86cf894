/*
 * Moves the client from view to view: log-in, character screens, map loads, gameplay and
 * cinematics. Log-in, network and cinematic callbacks arrive here, and many end in SetView, which
 * updates the flags, picks the renderer, tells the subsystems and then the listeners. Subsystems
 * are reached through lifecycle slots, run in fixed order tables, so the order of those calls
 * matters. The outside world is reached through m_services, whose entries are null-checked before
 * use. The flags carry state between callbacks, such as being connected, disconnected or about to
 * leave. One instance exists at a time, made by ViewContextCreate.
 */
#include "Vara/View/ViewContext.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Cinema/Render/CinRenderer.h"
#include "Vara/View/ViewOrders.h"
#include "Vara/View/ViewTexts.h"

namespace View {

namespace {

// The single instance. constinit sets it to null at compile time, so code that runs during static
// start-up reads null rather than an unset pointer.
constinit CContext* s_viewContext = nullptr;

// The command line's account: the password buffer is wiped after the log-in.
constexpr unsigned EMAIL_CHARS = 64;
constexpr unsigned PASSWORD_CHARS = 100;

// Calls the slots strictly in the order given. A slot without a function is skipped, so an order
// table may name a subsystem that has registered nothing.
void RunLifecycle(const ViewContextId* order, unsigned count, ViewLifecycle op) {
    for (unsigned i = 0; i < count; ++i) {
        const ViewContextSlot& slot = ViewGetContextSlot(order[i]);
        if (slot.fn)
            slot.fn(slot.self, op);
    }
}

// Takes the length from the array type, so a table can grow or shrink without a separate count to
// keep in step.
template <unsigned N>
void RunLifecycle(const ViewContextId (&order)[N], ViewLifecycle op) {
    RunLifecycle(order, N, op);
}

void Tell(ViewContextId id, ViewLifecycle op) { RunLifecycle(&id, 1, op); }

void LogNetError(const char* where, const ViewError& e) {
    LogPrintfA(LOG_ERROR, "[%s] Network error: %u:%u:%u:%u (error:product:module:line)", where, e.error, e.product,
               e.module, e.line);
}

// The Vara error 164: the server ended the game for the account.
constexpr uint16_t VIEW_ERROR_ACCOUNT_ENDED = 164;
constexpr uint16_t VIEW_ERROR_LOGGED_OUT = 1;
constexpr uint16_t VIEW_ERROR_BAD_MESSAGE = 7;
constexpr uint32_t VIEW_AUTH_LEAVE_GAME = 35;
constexpr uint32_t VIEW_DIALOG_CREATE_BLOCKED = 28;
constexpr uint32_t VIEW_FEATURE_CREATE_BLOCKED = 3;

}  // namespace

// VIEWS doubles as the "no such view" answer, for a null name as well as an unknown one. SetView
// refuses that value, so a result can be passed on unchecked.
ViewId ViewIdFromName(const char16_t* name) {
    if (!name)
        return VIEWS;
    for (uint32_t view = 0; view < VIEWS; ++view)
        if (StrCmpI(name, VIEW_INFO[view].textName) == 0)
            return static_cast<ViewId>(view);
    return VIEWS;
}

// Members are built in the order the class declares them, not the order of this list, so
// m_services has to be declared ahead of m_render, which receives it. The movement mark starts at
// the present time, so the seconds since it count from construction until it is moved.
CContext::CContext(const ViewServices& services)
    : m_services(services), m_render(m_services, m_worldView), m_movementMark(TimeGetMs()) {}

// Frees only the cinema renderer this object owns. Shutdown is not called from here, so the
// subsystems have to be stopped beforehand.
CContext::~CContext() {
    if (m_cinemaRenderer)
        MemDelete(m_cinemaRenderer);
}

// An uninstalled renderer is kept for reuse but reported as null, so callers see it only while it
// can draw.
const Cinema::CRenderer* CContext::GetCinemaRenderer() const {
    return m_cinemaRenderer && m_cinemaRenderer->IsInstalled() ? m_cinemaRenderer : nullptr;
}

Cinema::CRenderer* CContext::GetCinemaRenderer() {
    return m_cinemaRenderer && m_cinemaRenderer->IsInstalled() ? m_cinemaRenderer : nullptr;
}

// The flag is set only once a device window exists. Shutdown relies on it to stop the frames when
// Initialize never ran.
bool CContext::StartFrames() {
    void* window = m_render.CreateDevice();
    if (!window)
        return false;
    if (m_services.frameStart)
        m_services.frameStart(window);
    m_flags |= FLAG_FRAMES_STARTED;
    return true;
}

// Without the patch UI the result is the log-in service's answer, and Initialize runs later, from
// OnLoginNotifyLoggedIn. Otherwise Initialize runs at once and its result is returned.
bool CContext::Start(uint32_t* value) {
    m_startValue = value ? *value : 0;
    if (m_services.noPatchUi && m_services.noPatchUi()) {
        // The command line's account logs in; the result comes back through
        // OnLoginNotifyLoggedIn or OnLoginNotifyLoginError.
        char16_t email[EMAIL_CHARS] = {};
        // Both buffers start zeroed, so the log-in gets empty strings when no command line account
        // is supplied.
        char16_t password[PASSWORD_CHARS] = {};
        bool answer = false;
        if (m_services.commandLineAccount)
            m_services.commandLineAccount(email, EMAIL_CHARS, password, PASSWORD_CHARS);
        if (m_services.loginWithCredentials)
            answer = m_services.loginWithCredentials(email, password);
        // The array is about to go out of scope, so the compiler could drop plain stores to it;
        // writing through volatile forces them to happen. The whole buffer is cleared, not just
        // the length of the password.
        volatile char16_t* wipe = password;
        for (unsigned i = 0; i < PASSWORD_CHARS; ++i)
            wipe[i] = 0;
        return answer;
    }
    return Initialize();
}

// Expects a logged-in account, or the test road, and must not run twice without a Shutdown
// between. The initialized flag also steers OnLoginNotifyLoggedIn: once it is set, a later log-in
// reloads the common content instead of coming here.
bool CContext::Initialize() {
    ASSERTMSG(Hidden(VIEW_HIDDEN_TEST_ROAD) || (m_services.accountIsLoggedIn && m_services.accountIsLoggedIn()),
              "IsEnabled<ON_VLTEST>() || NetVaraClientAccountIsLoggedIn()");
    ASSERTMSG(!(m_flags & FLAG_INITIALIZED), "!m_flags.TestBits(FLAG_INITIALIZED)");
    m_flags |= FLAG_INITIALIZED;
    RegisterEvents(true);
    RunLifecycle(INITIALIZE_ORDER, LIFE_START);
    // A named cinema goes straight to the preview load. The common content, character select and
    // the subsystems told below are all skipped on that path.
    const char16_t* cinema = m_services.cinemaName ? m_services.cinemaName() : nullptr;
    if (cinema && *cinema) {
        SetView(VIEW_CINEMA_PREVIEW_LOAD);
        return true;
    }
    Tell(CTX_QUALITY_ASSURANCE, LIFE_START);
    // The loading view is set first because LoadCommonContent moves on from it to character select
    // by itself.
    SetView(VIEW_CHAR_SELECT_LOAD);
    LoadCommonContent();
    Tell(CTX_SLOT_55, LIFE_START);
    Tell(CTX_HARDWARE_LIGHTING, LIFE_START);
    return true;
}

// Runs on the first start and again at each later log-in. A missing load service counts as loaded.
// Subsystems hear of the content before the broadcast goes out, so listeners find them already
// told.
void CContext::LoadCommonContent() {
    const bool loaded = !m_services.loadCommonContent || m_services.loadCommonContent();
    ASSERTMSG(loaded, "commonContentLoaded");
    RunLifecycle(CONTENT_LOADED_ORDER, LIFE_CONTENT_LOADED);
    ViewMapLoadStartedMsg zero = {0};
    Broadcast(VARA_MSG_COMMON_CONTENT_LOADED, &zero);
    // The test road goes straight to character creation unless the no-check setting is on.
    // CreateCharacter does not change the view itself; it hands over to the mission service.
    if (Hidden(VIEW_HIDDEN_TEST_ROAD) && !Hidden(VIEW_HIDDEN_NO_CHECK))
        CreateCharacter(0);
    else
        SetView(VIEW_CHAR_SELECT);
}

// Stops things in stages, and the order is the point: first the warnings before stopping, then the
// game connection, then the frames, then the map, and the events near the end. Moving a subsystem
// to another table changes what is still alive when it stops.
void CContext::Shutdown() {
    Tell(CTX_PREFS, LIFE_PRE_STOP);
    if (m_flags & FLAG_INITIALIZED) {
        Tell(CTX_AUDIO_ENGINE, LIFE_PRE_STOP);
        Tell(CTX_HARDWARE_LIGHTING, LIFE_PRE_STOP);
        m_render.SaveDeviceCache();
        Tell(CTX_MODEL_DEBUG, LIFE_STOP);
        // Has to come before GameDisconnectedCleanup, which clears FLAG_CONNECTED; afterwards this
        // test would fail and the server would not be told of the leave.
        if ((m_flags & FLAG_CONNECTED) && m_services.missionLeaveGame)
            m_services.missionLeaveGame();
        RunLifecycle(SHUTDOWN_ORDER_FIRST, LIFE_STOP);
        GameDisconnectedCleanup();
        RunLifecycle(SHUTDOWN_ORDER_SECOND, LIFE_STOP);
        if (m_services.frameShutdown)
            m_services.frameShutdown();
        RunLifecycle(SHUTDOWN_ORDER_THIRD, LIFE_STOP);
        if (m_services.destroyMapThunk)
            m_services.destroyMapThunk();
        if (m_mapLoader)
            m_mapLoader->Reset();
        RunLifecycle(SHUTDOWN_ORDER_LAST, LIFE_STOP);
        // Events stay registered until the LAST group has stopped; only the FINAL group stops
        // without them.
        RegisterEvents(false);
        RunLifecycle(SHUTDOWN_ORDER_FINAL, LIFE_STOP);
        m_flags &= ~FLAG_INITIALIZED;
    } else if ((m_flags & FLAG_FRAMES_STARTED) && m_services.frameShutdown) {
        // Reached when the frames were started but Initialize never ran, for example after a
        // failed command line log-in.
        m_services.frameShutdown();
    }
}

// Callers in this file build their payloads on the stack, so a payload pointer is good only until
// the call returns.
void CContext::Broadcast(uint32_t msgId, void* payload) {
    if (m_services.broadcast)
        m_services.broadcast(msgId, payload);
}

// The text is copied into the message's own fixed array, limited to VIEW_DISCONNECT_TEXT_CHARS,
// and a null text becomes an empty one.
void CContext::BroadcastDisconnected(const ViewError& error, uint32_t code, const char16_t* text) {
    ViewDisconnectedMsg msg = {error, code, {}};
    StrCopy(msg.text, text ? text : u"", VIEW_DISCONNECT_TEXT_CHARS);
    Broadcast(VARA_MSG_DISCONNECTED, &msg);
}

// While the creation cinematic loads or plays, nothing is done here, because EndCinematic plays
// the character when it finishes. Without this test the character would be queued for play twice.
void CContext::FinishCharCreate() {
    if (m_view == VIEW_CHAR_CREATE_CINEMA || m_view == VIEW_CHAR_CREATE_CINEMA_LOAD)
        return;
    PlayCreatedCharacter();
}

// False means the account may not create characters, and a dialog has been asked for. The value is
// stored before missionCreate runs, so the mission code can already read it.
bool CContext::CreateCharacter(uint32_t value) {
    if (m_services.accountFeature && m_services.accountFeature(VIEW_FEATURE_CREATE_BLOCKED)) {
        if (m_services.openDialog)
            m_services.openDialog(VIEW_DIALOG_CREATE_BLOCKED);
        return false;
    }
    if (m_services.charCreateSetValue)
        m_services.charCreateSetValue(value);
    if (m_services.missionCreate)
        m_services.missionCreate();
    return true;
}

void CContext::LeaveVara() {
    if (m_services.missionLeaveGame)
        m_services.missionLeaveGame();
}

// World 0 leaves the choice of world to PlayCharacter. The pending index is reset only after the
// name has been looked up with it.
void CContext::PlayCreatedCharacter() {
    const char16_t* name = m_services.charCreateName ? m_services.charCreateName(m_pendingCharacter) : nullptr;
    PlayCharacter(name ? name : u"", 0);
    m_pendingCharacter = 0;
}

// The extra character in the buffer is for the terminator, so a name of the full permitted length
// fits. The outcome comes back as reply 86 in OnNetReply.
void CContext::DeleteCharacter(const char16_t* name) {
    Broadcast(VARA_MSG_CHAR_DELETE_STARTED);
    char16_t cut[VIEW_CHARACTER_NAME_CHARS + 1];
    StrCopy(cut, name ? name : u"", VIEW_CHARACTER_NAME_CHARS + 1);
    if (m_services.queueTransaction)
        m_services.queueTransaction(VIEW_TRANS_DELETE_CHARACTER, cut, nullptr, 0);
}

// The first non-zero world wins: the argument, then the hidden setting, then the account's home
// world. With worldId 0, no hidden value and home world 7, world 7 is selected. The selection is
// queued ahead of the play request, which carries no world of its own. Reply 88 brings the result.
void CContext::PlayCharacter(const char16_t* name, uint32_t worldId) {
    Broadcast(VARA_MSG_CHAR_PLAY_STARTED);
    uint32_t world = worldId;
    if (!world && m_services.hiddenValue)
        world = m_services.hiddenValue(VIEW_HIDDEN_WORLD);
    if (!world && m_services.accountHomeWorld)
        world = m_services.accountHomeWorld();
    if (m_services.queueTransaction) {
        m_services.queueTransaction(VIEW_TRANS_SELECT_WORLD, nullptr, nullptr, world);
        m_services.queueTransaction(VIEW_TRANS_PLAY_CHARACTER, name, nullptr, 0);
    }
}

void CContext::RenameCharacter(const char16_t* oldName, const char16_t* newName) {
    char16_t a[VIEW_CHARACTER_NAME_CHARS + 1], b[VIEW_CHARACTER_NAME_CHARS + 1];
    StrCopy(a, oldName ? oldName : u"", VIEW_CHARACTER_NAME_CHARS + 1);
    StrCopy(b, newName ? newName : u"", VIEW_CHARACTER_NAME_CHARS + 1);
    if (m_services.queueTransaction)
        m_services.queueTransaction(VIEW_TRANS_RENAME_CHARACTER, a, b, 0);
}

// Works from gameplay only. FLAG_LEAVE_REQUESTED is set before the mission is asked to leave, so
// OnVaraLeave finds it even if the leave is reported during that call.
void CContext::ReturnToCharSelect() {
    if (m_view != VIEW_GAMEPLAY)
        return;
    Tell(CTX_PREFS, LIFE_PRE_STOP);
    if (m_services.missionHoldsPlayerFlags && m_services.missionHoldsPlayerFlags()) {
        m_flags |= FLAG_LEAVE_REQUESTED;
        if (m_services.missionLeaveGame)
            m_services.missionLeaveGame();
    }
    if (m_services.sendAuthCommand)
        m_services.sendAuthCommand(VIEW_AUTH_LEAVE_GAME);
}

// Values that arrive outside gameplay are dropped, not kept for later.
void CContext::NotifyGameplay(uint32_t value) {
    if (m_view == VIEW_GAMEPLAY)
        m_notifier.Notify(&IViewContextNotify::OnGameplayValue, value);
}

void CContext::DisableWorldRender() {
    if (m_worldView)
        m_worldView->DisableWorldRender();
}

void CContext::EnableWorldRender() {
    if (m_worldView)
        m_worldView->EnableWorldRender();
}

// A handler already in the list is not added again, so it hears each notice once.
void CContext::RegisterNotify(IViewContextNotify* handler) {
    ASSERTMSG(handler, "handler");
    ASSERTMSG(!m_notifier.IsRegistered(handler), "!m_notifier.IsRegistered(handler)");
    if (handler && !m_notifier.IsRegistered(handler))
        m_notifier.Add(handler);
}

void CContext::UnregisterNotify(IViewContextNotify* handler) {
    ASSERTMSG(handler, "handler");
    ASSERTMSG(m_notifier.IsRegistered(handler), "m_notifier.IsRegistered(handler)");
    m_notifier.Remove(handler);
}

// The order inside matters. Flags and m_view change first, then the map and metrics are settled,
// then render, subsystems and renderer follow, and listeners are told near the end. Code called
// from here that asks for the current view already gets the new one. Setting the same view again
// does nothing, except for the map load.
void CContext::SetView(uint32_t view) {
    // A view named by a page or a script may be none of them.
    if (view >= VIEWS) {
        LogPrintf(LOG_ERROR, u"View: no view %u", view);
        return;
    }
    // Entering the map load again restarts it.
    if (view == m_view && view != VIEW_VARA_LOAD)
        return;
    ASSERTMSG(view != VIEW_LOGIN || Hidden(VIEW_HIDDEN_TEST_ROAD),
              "Someone's sending you to the login view when it's not permitted.");
    const uint32_t old = m_view;
    m_view = view;
    // Only these two views touch the flag. It therefore stays set through character creation and
    // map loads until gameplay starts, and OnVaraLeave uses it to tell a leave from the character
    // screens.
    if (view == VIEW_GAMEPLAY)
        m_flags &= ~FLAG_AT_CHAR_SELECT;
    else if (view == VIEW_CHAR_SELECT)
        m_flags |= FLAG_AT_CHAR_SELECT;
    // The error view needs a recorded disconnect. Without one the change turns into an exit to
    // log-in, and neither the subsystems nor the listeners hear of the error view.
    if (view == VIEW_DISCONNECT_ERROR && !(m_flags & FLAG_DISCONNECTED)) {
        ExitToLogin();
        return;
    }
    const bool oldLoad = ViewIsLoad(old), newLoad = ViewIsLoad(view);
    if (old == VIEW_CHAR_CREATE_LOAD) {
        m_flags &= ~FLAG_CREATE_READY;
    } else if (old == VIEW_GAMEPLAY && !newLoad && view != VIEW_VARA_MAP_CINEMATIC && view != VIEW_EDITOR) {
        // The world is torn down here only when gameplay gives way to a view that has no use for
        // it; loading views, the map cinematic and the editor are excepted above.
        if (m_services.destroyMapThunk)
            m_services.destroyMapThunk();
        if (m_services.cinemaStopWorldScene)
            m_services.cinemaStopWorldScene();
    }
    // A load begun on another loading screen is a new load: its ready
    // report goes out again.
    if (ViewIsMapLoading(view)) {
        // A map load makes the old return view meaningless. With VIEWS stored, EndCinematic stays
        // where it is instead of jumping back.
        m_preCinematicView = VIEWS;
        m_flags &= ~FLAG_MAP_READY;
    }
    if (oldLoad && !newLoad) {
        // Load times are reported only for a joined game. The last stamp is taken before
        // BuildReport, so it can be part of the report, and nothing is sent if BuildReport
        // refuses.
        if (m_flags & FLAG_CONNECTED) {
            m_metrics.Stamp(11, TimeGetMs());
            uint32_t report[MAP_LOAD_REPORT_VALUES];
            if (m_metrics.BuildReport(report) && m_services.sendMapLoadReport)
                m_services.sendMapLoadReport(report);
        }
        m_flags &= ~FLAG_MAP_READY;
    }
    ASSERTMSG(!(view == VIEW_GAMEPLAY && !(m_services.hasControlledCharacter && m_services.hasControlledCharacter())),
              "!((m_view == VIEW_GAMEPLAY) && !CharClientContext()->GetControlledCharacter())");
    m_render.SetView(view);
    // The begin and end notices go out only when the creation group is entered or left, not on
    // moves within it. The end notice also compares view numbers: it needs a new view above
    // VIEW_CHAR_CREATE_LOAD, so reordering the view ids changes who gets it.
    const bool oldGroup = old < VIEWS && ViewIsCharCreateGroup(old);
    if (!oldGroup && ViewIsCharCreateGroup(view))
        Tell(CTX_CHAR_CREATE, LIFE_CREATE_BEGIN);
    else if (oldGroup && view > VIEW_CHAR_CREATE_LOAD)
        Tell(CTX_CHAR_CREATE, LIFE_CREATE_END);
    if (view == VIEW_GAMEPLAY)
        Tell(CTX_MOVEMENT, LIFE_GAMEPLAY_ON);
    else if (old == VIEW_GAMEPLAY)
        Tell(CTX_MOVEMENT, LIFE_GAMEPLAY_OFF);
    // Unlike movement, which hears only of entering and leaving gameplay, agent selection is told
    // at every change. Going from character select to creation sends it another "off" and sends
    // movement nothing.
    Tell(CTX_AGENT_SELECTION, view == VIEW_GAMEPLAY ? LIFE_GAMEPLAY_ON : LIFE_GAMEPLAY_OFF);
    // The character screens stage their characters in cinema sequences,
    // which their loading screens load: the cinema renderer draws their
    // models from the first of these views on, until the game's.
    const auto staging = [](uint32_t v) {
        return v == VIEW_CHAR_SELECT_LOAD || v == VIEW_CHAR_SELECT || v == VIEW_CHAR_CREATE_LOAD ||
               v == VIEW_CHAR_CREATE;
    };
    // Installed before the world view is asked to select the cinema renderer below, since
    // GetCinemaRenderer returns null until then. Moves between staging views keep the one already
    // there.
    if (staging(view) && !staging(old))
        InstallCinemaRenderer();
    if (m_worldView) {
        switch (VIEW_INFO[view].renderer) {
            case VIEW_RENDERER_CINEMA:
                m_worldView->SelectCinemaRenderer();
                break;
            case VIEW_RENDERER_GAME:
                m_worldView->InstallVaraRenderer();
                break;
            case VIEW_RENDERER_NONE:
                m_worldView->ReleaseRenderer();
                break;
        }
        m_worldView->OnViewChanged(view);
    }
    // A listener may call SetView itself. The inner change then runs to its end first, and this
    // one goes on with its own old and view values.
    ViewChangedMsg changed = {old, view};
    Broadcast(VARA_MSG_VIEW_CHANGED, &changed);
    m_notifier.Notify(&IViewContextNotify::OnViewChanged, old, view);
    // Once the screens that staged their characters have let their
    // sequences go (and with them the models the renderer loaded).
    if (staging(old) && !staging(view) && m_cinemaRenderer)
        m_cinemaRenderer->Uninstall();
    if (oldLoad && !newLoad && m_services.resetFrameStats)
        m_services.resetFrameStats();
}

// Clearing the flag first lets a later disconnect be recorded again. Only the test road has a
// log-in view to go to; everyone else gets a relaunch of the program.
void CContext::ExitToLogin() {
    m_flags &= ~FLAG_DISCONNECTED;
    if (Hidden(VIEW_HIDDEN_TEST_ROAD)) {
        SetView(VIEW_LOGIN);
        return;
    }
    if (m_services.relaunch)
        m_services.relaunch();
}

// The clock counts milliseconds: a mark at 1000 and a time of 3500 give 2.5 seconds.
float CContext::GetSecondsSinceMovementMark() const {
    return static_cast<float>(TimeGetMs() - m_movementMark) / 1000.0f;
}

// Without a loader the text becomes empty, and a buffer of zero characters is left untouched.
void CContext::GetMapLoadDebugText(char16_t* text, unsigned chars) const {
    if (m_mapLoader)
        m_mapLoader->GetDebugText(text, chars);
    else if (chars)
        text[0] = 0;
}

float CContext::GetMapLoadProgress() const { return m_mapLoader ? m_mapLoader->GetProgress() : 0.0f; }

uint32_t CContext::GetMapLoadFlag() const { return m_mapLoader ? m_mapLoader->GetMapFlag() : 0; }

// Character creation opens when both steps have come, in either order. If this one is first,
// FLAG_MAP_READY is clear, so it leaves FLAG_CREATE_READY behind; OnCreateStepB then finds that
// flag and opens the view.
void CContext::OnCreateStepA() {
    if (m_flags & FLAG_MAP_READY)
        SetView(VIEW_CHAR_CREATE);
    else
        m_flags |= FLAG_CREATE_READY;
}

// The mirror of OnCreateStepA: it looks for the flag that step leaves and leaves the one that step
// looks for.
void CContext::OnCreateStepB() {
    if (m_flags & FLAG_CREATE_READY)
        SetView(VIEW_CHAR_CREATE);
    else
        m_flags |= FLAG_MAP_READY;
}

// The object is created on first use and then reused. BeginCinematic can call this twice in a row,
// so Install has to accept a renderer that is already installed.
void CContext::InstallCinemaRenderer() {
    if (!m_cinemaRenderer)
        m_cinemaRenderer = MemNew<Cinema::CRenderer>(MemCategoryGetUI());
    m_cinemaRenderer->Install();
}

// Destroys the renderer, where Uninstall only takes it out of use. The null pointer keeps the
// destructor from deleting it again and lets the next install create a new one.
void CContext::DropCinemaRenderer() {
    if (m_cinemaRenderer)
        MemDelete(m_cinemaRenderer);
    m_cinemaRenderer = nullptr;
}

void CContext::BeginCinematic(uint32_t sceneFlags) {
    // The cinematic's models, texts and quads draw through the cinema
    // renderer from its first frame on, whichever view plays it.
    InstallCinemaRenderer();
    // These views are already waiting for a cinematic, and OnCinematicLoaded will move them on.
    // The return view is left alone, since a loading view is no place to come back to.
    if (m_view == VIEW_CHAR_CREATE_CINEMA_LOAD || m_view == VIEW_CINEMA_PREVIEW_LOAD ||
        m_view == VIEW_VARA_CINEMA_STORY_LOAD)
        return;
    // Remembered before any SetView below, because afterwards m_view no longer says where the
    // cinematic began.
    m_preCinematicView = m_view;
    if (m_view == VIEW_CHAR_CREATE) {
        SetView(VIEW_CHAR_CREATE_CINEMA_LOAD);
        // Leaving the character screens took the renderer away.
        InstallCinemaRenderer();
        if (m_services.depthClearForCinematic)
            m_services.depthClearForCinematic();
        return;
    }
    // A scene in the world plays inside the gameplay view, so it needs no loading view. The other
    // cases go through one and reach their playing view in OnCinematicLoaded.
    if (sceneFlags & VIEW_SCENE_IN_WORLD)
        SetView(VIEW_GAMEPLAY);
    else if (m_services.cinemaHasPreview && m_services.cinemaHasPreview())
        SetView(VIEW_CINEMA_PREVIEW_LOAD);
    else if (m_view == VIEW_GAMEPLAY)
        SetView(VIEW_VARA_CINEMA_STORY_LOAD);
    // The change of view may have uninstalled the renderer, for example when going from character
    // select to the preview load.
    InstallCinemaRenderer();
}

// Pairs each cinematic loading view with its playing view. In other views, such as gameplay with a
// scene in the world, the call changes nothing.
void CContext::OnCinematicLoaded() {
    ASSERTMSG(m_view != VIEW_VARA_LOAD, "currentView != VIEW_VARA_LOAD");
    if (m_view == VIEW_CHAR_CREATE_CINEMA_LOAD)
        SetView(VIEW_CHAR_CREATE_CINEMA);
    else if (m_view == VIEW_CINEMA_PREVIEW_LOAD)
        SetView(VIEW_CINEMA_PREVIEW);
    else if (m_view == VIEW_VARA_CINEMA_STORY_LOAD)
        SetView(VIEW_VARA_CINEMA_STORY);
}

// What follows depends on the view that played it. The creation cinematic leads into the game with
// the new character, a scene in the world simply leaves gameplay running, and a story returns to
// the view saved by BeginCinematic.
void CContext::EndCinematic() {
    if (m_cinemaRenderer)
        m_cinemaRenderer->Uninstall();
    switch (m_view) {
        case VIEW_CHAR_CREATE_CINEMA:
            PlayCreatedCharacter();
            return;
        case VIEW_CINEMA_PREVIEW:
            // The preview run ends the program.
            if (m_services.destroyMapThunk)
                m_services.destroyMapThunk();
            if (m_worldView)
                m_worldView->ReleaseRenderer();
            if (m_services.quit)
                m_services.quit();
            return;
        case VIEW_GAMEPLAY:
            return;
        case VIEW_VARA_CINEMA_STORY:
            ASSERTMSG(m_preCinematicView != VIEWS, "m_preCinematicView != VIEWS");
            break;
        default:
            break;
    }
    if (m_preCinematicView == VIEWS)
        return;
    // The saved view is copied and cleared before SetView, so a cinematic begun by a listener
    // during the change can store its own return view without losing it.
    const uint32_t back = m_preCinematicView;
    m_preCinematicView = VIEWS;
    SetView(back);
}

void CContext::OnMapCinematic(const void* cinematic) {
    ASSERTMSG(cinematic, "mapCinematic");
    SetView(VIEW_VARA_MAP_CINEMATIC);
}

// The flag is set after the subsystems have been told, so during their join handling the context
// does not yet count as connected. True is returned only for the first join, and only then does
// OnVaraJoin broadcast it.
bool CContext::GameConnected() {
    // A second join result is the connection's, not this view's: dropped.
    if (m_flags & FLAG_CONNECTED) {
        LogPrintf(LOG_ERROR, u"View: the game was joined twice");
        return false;
    }
    RunLifecycle(GAME_JOINED_ORDER, LIFE_GAME_JOINED);
    m_flags |= FLAG_CONNECTED;
    return true;
}

// Does nothing unless a game was joined, and clears the flag at the very end. Several paths can
// therefore call it and the cleanup still runs once for each join.
void CContext::GameDisconnectedCleanup() {
    if (!(m_flags & FLAG_CONNECTED))
        return;
    Tell(CTX_HARDWARE_LIGHTING, LIFE_GAME_CLEANUP);
    m_timeScale = 1.0f;
    RunLifecycle(GAME_CLEANUP_ORDER_FIRST, LIFE_GAME_CLEANUP);
    Tell(CTX_AGENT_SELECTION, LIFE_GAMEPLAY_OFF);
    // The renderer goes between the two groups: the first cleans up while it is still there, the
    // second after its release.
    if (m_worldView)
        m_worldView->ReleaseRenderer();
    RunLifecycle(GAME_CLEANUP_ORDER_SECOND, LIFE_GAME_CLEANUP);
    RunLifecycle(GAME_LEFT_ORDER, LIFE_GAME_LEFT);
    m_flags &= ~FLAG_CONNECTED;
}

// A failed join is always reported to the log-in service when there is one. If the disconnect is
// already known, listeners have been told of it, so the failure is at most logged and not
// broadcast.
void CContext::OnVaraJoin(const ViewError& error, uint32_t serverAddress, uint32_t value) {
    if (!error.error) {
        if (GameConnected())
            Broadcast(VARA_MSG_VARA_JOINED);
        return;
    }
    if (m_services.loginReportError)
        m_services.loginReportError(error, 0, u"OnVaraJoin");
    if (m_flags & FLAG_DISCONNECTED) {
        if (error.error != VIEW_ERROR_LOGGED_OUT)
            LogNetError("View::CContext::OnVaraJoin", error);
        return;
    }
    ViewJoinFailedMsg msg = {error, serverAddress, value};
    Broadcast(VARA_MSG_VARA_JOIN_FAILED, &msg);
}

// Sorts out why the game ended, after cleaning up. The tests run in order: character creation, a
// known disconnect, the end of the session, a return to the character list, and last a map change,
// which needs no action.
void CContext::OnVaraLeave(const ViewError& error, uint32_t code, const char16_t* text) {
    GameDisconnectedCleanup();
    // Read and cleared together, so one request explains one leave and cannot colour the next.
    const bool leaveRequested = (m_flags & FLAG_LEAVE_REQUESTED) != 0;
    m_flags &= ~FLAG_LEAVE_REQUESTED;
    if (m_view == VIEW_CHAR_CREATE) {
        if (!Hidden(VIEW_HIDDEN_TEST_ROAD) && !Hidden(VIEW_HIDDEN_NO_CHECK)) {
            SetView(VIEW_CHAR_SELECT);
        } else {
            SetView(VIEW_LOGIN);
            if (m_services.loginLogOut)
                m_services.loginLogOut();
        }
        BroadcastDisconnected(error, code, text);
        return;
    }
    if (m_flags & FLAG_DISCONNECTED) {
        SetView(VIEW_DISCONNECT_ERROR);
        return;
    }
    const bool pending = m_services.missionRequestPending && m_services.missionRequestPending();
    const bool loggedIn = m_services.accountIsLoggedIn && m_services.accountIsLoggedIn();
    const bool loggingOut = m_services.loginIsLoggingOut && m_services.loginIsLoggingOut();
    // Without a pending mission request, the session is over if the player was at the character
    // screens, the account was ended or is logging out, or nobody is logged in and no leave was
    // asked for. Error 164 during gameplay lands here; error 0 with a logged-in account falls
    // through to the character list below.
    if ((!pending && ((m_flags & FLAG_AT_CHAR_SELECT) || error.error == VIEW_ERROR_ACCOUNT_ENDED || loggingOut)) ||
        (!pending && !leaveRequested && !loggedIn)) {
        if (error.error == VIEW_ERROR_BAD_MESSAGE)
            LogPrintf(LOG_ERROR, u"Disconnect - bad message id = %u '%s'", code, text ? text : u"");
        if (error.error == VIEW_ERROR_LOGGED_OUT) {
            if (m_services.loginLogOut)
                m_services.loginLogOut();
        } else if (m_services.loginReportError) {
            m_services.loginReportError(error, code, text);
        }
        return;
    }
    // The account is still logged in, so the player goes back to the characters. The cleanup above
    // has cleared FLAG_CONNECTED, which lets reply 96 switch to character select.
    if (!pending && loggedIn) {
        BroadcastDisconnected(error, code, text);
        if (m_services.queueTransaction)
            m_services.queueTransaction(VIEW_TRANS_CHARACTER_LIST, nullptr, nullptr, 0);
        return;
    }
    // Reached with a leave request when a mission request is pending or the account is no longer
    // logged in. The list is fetched without a disconnect message, since the player asked to
    // leave.
    if (leaveRequested) {
        if (m_services.queueTransaction)
            m_services.queueTransaction(VIEW_TRANS_CHARACTER_LIST, nullptr, nullptr, 0);
        return;
    }
    // The leave belongs to a map change, which happens on a loading screen.
    if (!ViewIsLoad(m_view))
        LogPrintf(LOG_ERROR, u"View: Got game leave from %u", m_view);
}

// Only the first error counts; the flag mutes later ones until ExitToLogin clears it. While it is
// set, a leave or a closed connection leads to the disconnect error view.
void CContext::OnLoginNotifyDisconnect(const ViewError& error, uint32_t code, const char16_t* text) {
    if (!error.error || (m_flags & FLAG_DISCONNECTED))
        return;
    m_flags |= FLAG_DISCONNECTED;
    BroadcastDisconnected(error, code, text);
}

void CContext::OnLoginNotifyNotice() { Broadcast(VARA_MSG_LOGIN_NOTICE); }

// In the mode without the patch UI the log-in came from the command line, so the failure goes to
// the log rather than to listeners.
void CContext::OnLoginNotifyLoginError(const ViewError& error) {
    if (m_services.noPatchUi && m_services.noPatchUi()) {
        LogNetError("View::CContext::OnLoginNotifyLoginError", error);
        LogPrintf(LOG_ERROR, u"Login failed.");
        return;
    }
    ViewErrorMsg msg = {error};
    Broadcast(VARA_MSG_LOGIN_ERROR, &msg);
}

void CContext::OnLoginNotifyLoggedIn() {
    if (m_flags & FLAG_INITIALIZED)
        LoadCommonContent();
    else
        Initialize();
}

// While a game is still joined this only asks to leave, and the cleanup follows in OnVaraLeave.
// The leave flag is cleared first, so that coming leave is not taken for a requested return to
// character select.
void CContext::OnLoginNotifyLoggedOut() {
    m_flags &= ~FLAG_LEAVE_REQUESTED;
    Tell(CTX_PREFS, LIFE_PRE_STOP);
    RunLifecycle(LOGGED_OUT_ORDER, LIFE_LOGGED_OUT);
    if (m_flags & FLAG_CONNECTED) {
        if (m_services.missionLeaveGame)
            m_services.missionLeaveGame();
    } else {
        GameDisconnectedCleanup();
        RunLifecycle(LOGGED_OUT_ORDER_LATE, LIFE_LOGGED_OUT);
    }
}

// Ignored while a game is joined, so a closed log-in connection does not pull the player out of
// it.
void CContext::OnLoginNotifyClosed() {
    if (m_flags & FLAG_CONNECTED)
        return;
    if (m_flags & FLAG_DISCONNECTED)
        SetView(VIEW_DISCONNECT_ERROR);
    else
        ExitToLogin();
}

// Returns true for a reply type it knows, even if nothing had to be done. Replies begin with a
// ViewError; it is copied out with memcpy, which does not depend on the buffer's alignment. A
// missing or shorter reply is passed on to listeners as null.
bool CContext::OnNetReply(uint32_t subType, const void* reply, uint32_t bytes) {
    ViewError error = {};
    if (reply && bytes >= sizeof error)
        memcpy(&error, reply, sizeof error);
    else
        reply = nullptr;
    switch (subType) {
        case 22:
            if (error.error) {
                ViewErrorMsg msg = {error};
                Broadcast(VARA_MSG_ACCOUNT_REPLY_FAILED, &msg);
            } else {
                Broadcast(VARA_MSG_ACCOUNT_REPLY_DONE);
            }
            return true;
        case 29:
            m_notifier.Notify(&IViewContextNotify::OnAccountFeaturesChanged);
            return true;
        case 30:
        case 31:
            return true;
        // Listeners get the notice whatever it holds, and the disconnect message follows only when
        // it carries an error.
        case 32:
            m_notifier.Notify(&IViewContextNotify::OnServerNotice, reply);
            if (error.error > 0)
                BroadcastDisconnected(error, 0, u"");
            return true;
        case 86:
            if (error.error) {
                // The listener also gets a pointer to the bytes after the error. It points into
                // the reply buffer, so it must not be kept.
                ViewDeleteFailedMsg msg = {error, reply ? static_cast<const uint8_t*>(reply) + sizeof error : nullptr};
                Broadcast(VARA_MSG_CHAR_DELETE_FAILED, &msg);
            } else {
                Broadcast(VARA_MSG_CHAR_DELETE_DONE);
            }
            return true;
        case 88:
            if (error.error) {
                ViewErrorMsg msg = {error};
                Broadcast(VARA_MSG_CHAR_PLAY_FAILED, &msg);
                return true;
            }
            Broadcast(VARA_MSG_CHAR_PLAY_DONE);
            m_notifier.Notify(&IViewContextNotify::OnCharacterEntered);
            // A character fresh from the creation views travels by the mission's own creation
            // route when the mission holds the player flags. All others take the ordinary route
            // through TravelToMap.
            if (m_services.missionHoldsPlayerFlags && m_services.missionHoldsPlayerFlags() &&
                ViewIsCharCreateGroup(m_view)) {
                if (m_services.missionCreateTravel)
                    m_services.missionCreateTravel();
            } else {
                TravelToMap();
            }
            return true;
        case 90:
            m_notifier.Notify(&IViewContextNotify::OnAccountReply, reply);
            return true;
        case 96:
            // A character list that arrives after a game was joined must not throw the player back
            // to character select.
            if (m_flags & FLAG_CONNECTED)
                return true;
            if (!error.error)
                SetView(VIEW_CHAR_SELECT);
            else if (m_services.loginReportError)
                m_services.loginReportError(error, 0, u"OnGetCharacters");
            return true;
        default:
            return false;
    }
}

// The map and key are read before the broadcast, so nothing a listener does can change where this
// trip goes.
void CContext::TravelToMap() {
    const uint32_t mapId = m_services.travelMap ? m_services.travelMap() : 0;
    const uint32_t key = m_services.instanceKey ? m_services.instanceKey() : 0;
    Broadcast(VARA_MSG_MAP_TRAVEL);
    if (m_services.missionTravel)
        m_services.missionTravel(mapId, key);
}

// The view changes before the loader begins, so the flags of an earlier load are already cleared
// when the new one starts reporting. Listeners also hear of the load before any of its work is
// done.
void CContext::BeginMapLoad(uint32_t mapId) {
    if (m_services.emptyModelCache)
        m_services.emptyModelCache();
    if (m_worldView)
        m_worldView->SetCameraOverrides(0, 0, 0, 0, 0);
    SetView(VIEW_VARA_LOAD);
    ViewMapLoadStartedMsg msg = {mapId};
    Broadcast(VARA_MSG_MAP_LOAD_STARTED, &msg);
    if (m_mapLoader)
        m_mapLoader->Begin(mapId);
}

// The loader takes the server's data first, then the subsystems are told. The done callback is
// only handed to the loader, so without one it is not called.
bool CContext::OnMapLoadInfo(const char16_t* fileName, const void* mapDef, const float (&position)[3], float heading,
                             uint32_t key0, uint32_t key1, void (*done)(const char16_t*, bool)) {
    if (m_mapLoader)
        m_mapLoader->OnServerInfo(fileName, mapDef, position, heading, key0, key1, done);
    RunLifecycle(MAP_INFO_ORDER, LIFE_MAP_INFO);
    return true;
}

void CContext::NotifyMapChange() { Broadcast(VARA_MSG_MAP_CHANGE_NOTICE); }

void CContext::BeginPortalLoad(const float (&position)[3], const float (&direction)[2], uint32_t mapId) {
    if (m_services.emptyModelCache)
        m_services.emptyModelCache();
    SetView(VIEW_VARA_TELEPORT_LOAD);
    ViewMapLoadStartedMsg msg = {mapId};
    Broadcast(VARA_MSG_MAP_LOAD_STARTED, &msg);
    float x = direction[0], y = direction[1];
    const float lengthSquared = x * x + y * y;
    // Compares the squared length, so the limit is a length of 0.001. Below it the direction says
    // nothing useful and +x is taken: (0.0005, 0.0005) gives 0.0000005, so the heading becomes 0.
    if (lengthSquared < 1e-6f) {
        x = 1.0f;
        y = 0.0f;
    }
    // The direction need not have length 1, since atan2 uses only the ratio and the signs: (0, 2)
    // gives about 1.571, a quarter turn from +x.
    const float heading = std::atan2(y, x);
    if (m_mapLoader)
        m_mapLoader->BeginPortalMove(position, heading);
}

void CContext::EnterGameplay() {
    // The server's confirmation starts this: one that comes before the map
    // is ready is logged and dropped, the loading screen stays.
    if (!m_mapLoader || m_mapLoader->State() != STATE_READY) {
        LogPrintf(LOG_ERROR, u"View: the map is not ready to enter (state %u)",
                  m_mapLoader ? static_cast<uint32_t>(m_mapLoader->State()) : 0u);
        return;
    }
    // The UI is told while the loading view is still up; the other subsystems follow once gameplay
    // is the current view.
    Tell(CTX_UI, LIFE_ENTER_GAME);
    SetView(VIEW_GAMEPLAY);
    RunLifecycle(ENTER_GAME_ORDER, LIFE_ENTER_GAME);
}

// Goes back into a game already entered, so it neither checks the loader nor repeats the
// enter-game calls; only the agent view and the cinematic subsystem are told.
void CContext::EnterGameplayAfterCinematic() {
    SetView(VIEW_GAMEPLAY);
    Tell(CTX_AGENT_VIEW, LIFE_CINEMATIC_END);
    Tell(CTX_CINEMATIC, LIFE_CINEMATIC_END);
}

// Keeps the value here and passes it on to the cinema. Leaving a game sets the stored value back
// to 1.
void CContext::SetTimeScale(float scale) {
    m_timeScale = scale;
    if (m_services.cinemaSetTimeScale)
        m_services.cinemaSetTimeScale(scale);
}

// A second call returns the existing context and ignores the services it was given. The pointer is
// stored only after the constructor has finished, so ViewContextGet returns null during
// construction.
CContext* ViewContextCreate(const ViewServices& services) {
    ASSERTMSG(!s_viewContext, "!s_viewContext");
    if (s_viewContext)
        return s_viewContext;
    s_viewContext = MemNew<CContext>(MemCategoryGetVara(), services);
    ASSERTMSG(s_viewContext, "s_viewContext");
    return s_viewContext;
}

// The pointer is cleared after the deletion, so code run by the destructor can still reach the
// context. Shutdown has to be called before this, as neither this function nor the destructor does
// it.
void ViewContextDestroy() {
    if (!s_viewContext)
        return;
    MemDelete(s_viewContext);
    s_viewContext = nullptr;
}

}  // namespace View

// Null before ViewContextCreate and after ViewContextDestroy, so callers that can run at those
// times have to check.
View::CContext* ViewContextGet() { return View::s_viewContext; }
