// The view's services as this program answers them, and its road: the
// launch hands over once logged in, and the views the player would see
// are printed. Character selection has no screen in this build: without a
// display (or with the null graphics back end) the character is chosen as
// a click would choose it, the one the parameter table's "defaultcharname"
// names or else the first of the account; on a display the run ends there.

#include "Vara/Main/MainView.h"


#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Window/Win.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Services/LaunchExe/LaunchExe.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Login/Login.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"
#include "Vara/Main/MainPlay.h"
#include "Vara/View/Load/MapLoaderFileHost.h"
#include "Vara/View/Load/MapLoaderPort.h"
#include "Vara/View/ViewContext.h"
#include "Vara/WorldView/WvContext.h"
#include "Vara/WorldView/WvViewPort.h"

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
        ConsoleLine(CONSOLE_OUT, "Vl2: the login server refused to play %s (error %u): the client ends", name,
                    error.error);
        s_playName[0] = 0;
        EvtPostQuitEvent();
    }
    FrameBroadcastMsg(msgId, payload, nullptr);
}

// The view's transactions with the login server: playing a character
// selects it there. The world of the play is the account's own until the
// world list has a screen; other transactions come from screens this build
// does not have.
void ViewQueueTransaction(uint32_t code, const char16_t* a, const char16_t*, uint32_t) {
    switch (code) {
        case View::VIEW_TRANS_PLAY_CHARACTER:
            StrCopy(s_playName, a ? a : u"", NET_CHARACTER_NAME_CHARS);
            NetVaraClientSelectCharacter(s_playName);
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
void ViewRelaunch() {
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

void ViewSetFrameRate(unsigned fps) { EvtSetFrameRate(fps); }

uint32_t ViewFpsValue() { return ParamGetValue(PARAM_VALUE_FPS); }

void ViewFlushSends(void*, const View::ViewStepArgs&) { NetVaraClientFlushSends(); }

View::ViewServices ProgramServices() {
    View::ViewServices s = {};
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
    return s;
}

// What the player would see, in the terminal.
class CViewLines final : public View::CViewContextNotify {
public:
    void OnViewChanged(uint32_t previousView, uint32_t newView) override {
        char line[128];
        StrPrintf(line, sizeof line, "Vl2: view %S -> %S", View::ViewTextName(previousView),
                  View::ViewTextName(newView));
        ConsoleLine(CONSOLE_OUT, "%s", line);
        if (newView != View::VIEW_CHAR_SELECT)
            return;
        if (D3d9GetBackEnd() != D3D9_BACKEND_NULL && WinHasDisplay()) {
            ConsoleLine(CONSOLE_OUT, "Vl2: character selection has no screen in this build: the client ends");
            EvtPostQuitEvent();
            return;
        }
        ChooseCharacter();
    }
    void OnCharacterEntered() override {
        char name[NET_CHARACTER_NAME_CHARS * 3];
        StrConvertWideToUtf8(name, s_playName, sizeof name);
        ConsoleLine(CONSOLE_OUT, "Vl2: playing %s", name);
        ConsoleLine(CONSOLE_OUT, "Vl2: the game join has no road in this build: the client ends");
        EvtPostQuitEvent();
    }

private:
    // The headless click on a character of the list.
    static void ChooseCharacter() {
        const unsigned count = NetVaraClientGetCharacterCount();
        NetCharacterSummary summary;
        const char16_t* names[MAIN_VIEW_CHARACTERS];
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
        const unsigned pick = MainViewPickCharacter(wanted, names, listed);
        if (pick == listed) {
            ConsoleLine(CONSOLE_OUT, "Vl2: the account has no character to play: the client ends");
            EvtPostQuitEvent();
            return;
        }
        char name[NET_CHARACTER_NAME_CHARS * 3];
        StrConvertWideToUtf8(name, names[pick], sizeof name);
        const bool named = wanted && wanted[0] && !StrCmpI(wanted, names[pick]);
        ConsoleLine(CONSOLE_OUT, "Vl2: character %s chosen (%s of %u)", name, named ? "defaultcharname" : "the first",
                    listed);
        if (View::CContext* view = ViewContextGet())
            view->PlayCharacterHome(names[pick]);
    }
};

constinit CViewLines s_viewLines;

uint32_t PlayCurrentView() {
    const View::CContext* view = ViewContextGet();
    return view ? view->GetView() : static_cast<uint32_t>(MAP_LOADER_VIEW_LOGIN);
}

void PlayLine(const char* line) { ConsoleLine(CONSOLE_OUT, "%s", line); }

// The modules the view drives in this program: the map loader over the
// asset layer's map files, the world view context with the world camera's
// link, and the play's lines. Made on the client thread when the view takes
// over, gone with the view.
struct MainPlay {
    explicit MainPlay(View::CContext* view)
        : host({PlayCurrentView, ViewHasControlledCharacter, nullptr}),
          loader(&host, &view->GetMapLoadMetrics()),
          lines(PlayLine, &loader) {}
    CMapLoaderFileHost host;
    CMapLoaderViewPort loader;
    CWvViewPort worldView;
    CWvCameraManagerLink camera;
    CMainPlayLines lines;
    bool ownWorldView = false;
};

constinit MainPlay* s_play = nullptr;

void PlayStart(View::CContext* view) {
    s_play = MemNew<MainPlay>(MemCategoryGetVara(), view);
    view->SetMapLoader(&s_play->loader);
    view->RegisterNotify(&s_play->lines);
    // The world view draws through the graphics device: a run without one
    // (the launch made none) leaves the view without a world to draw.
    if (!GrDeviceIsAvailable())
        return;
    if (!WorldViewExists()) {
        WorldViewCreate();
        s_play->ownWorldView = true;
    }
    WvCameraLinkSet(&s_play->camera);
    view->SetWorldView(&s_play->worldView);
}

void PlayStop(View::CContext* view) {
    if (!s_play)
        return;
    view->UnregisterNotify(&s_play->lines);
    view->SetMapLoader(nullptr);
    view->SetWorldView(nullptr);
    WvCameraLinkSet(nullptr);
    if (s_play->ownWorldView && WorldViewExists())
        WorldViewDestroy();
    MemDelete(s_play);
    s_play = nullptr;
}

// The view stops on the client thread, with the contexts it started.
void ViewOnQuit(EvtArgs&, const void*) {
    View::CContext* view = ViewContextGet();
    if (!view || !s_viewRunning)
        return;
    view->Shutdown();
    view->UnregisterNotify(&s_viewLines);
    PlayStop(view);
    View::ViewSetStepSlot(View::STEP_NET_FLUSH, nullptr, nullptr);
    EvtUnregisterHandler(EVENT_QUIT, ViewOnQuit);
    s_viewRunning = false;
}

}  // namespace

unsigned MainViewPickCharacter(const char16_t* wanted, const char16_t* const* names, unsigned count) {
    if (!count)
        return 0;
    if (wanted && wanted[0])
        for (unsigned i = 0; i < count; ++i)
            if (names[i] && !StrCmpI(wanted, names[i]))
                return i;
    return 0;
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
    view->RegisterNotify(&s_viewLines);
    PlayStart(view);
    View::ViewSetStepSlot(View::STEP_NET_FLUSH, ViewFlushSends, nullptr);
    EvtRegisterHandler(EVENT_QUIT, ViewOnQuit, 0);
    s_viewRunning = true;
    uint32_t value = 0;
    return view->Start(&value);
}

bool MainViewTakeLogQueue(LogQueueReader* reader) {
    s_viewLogQueue = reader;
    return true;
}

bool MainViewIsRunning() { return s_viewRunning; }
