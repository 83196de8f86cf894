// The view's services as this program answers them, and its road: the
// launch hands over once logged in, and the views the player would see
// are printed. Character selection has no screen in this build: the run
// ends there, as it did before the view took over.

#include "Vara/Main/MainView.h"


#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Services/LaunchExe/LaunchExe.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Login/Login.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"
#include "Vara/View/ViewContext.h"

namespace {

constinit bool s_viewRunning = false;
constinit LogQueueReader* s_viewLogQueue = nullptr;

void ViewBroadcast(uint32_t msgId, void* payload) { FrameBroadcastMsg(msgId, payload, nullptr); }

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
        if (newView == View::VIEW_CHAR_SELECT) {
            ConsoleLine(CONSOLE_OUT, "Vl2: character selection has no screen in this build: the client ends");
            EvtPostQuitEvent();
        }
    }
};

constinit CViewLines s_viewLines;

// The view stops on the client thread, with the contexts it started.
void ViewOnQuit(EvtArgs&, const void*) {
    View::CContext* view = ViewContextGet();
    if (!view || !s_viewRunning)
        return;
    view->Shutdown();
    view->UnregisterNotify(&s_viewLines);
    View::ViewSetStepSlot(View::STEP_NET_FLUSH, nullptr, nullptr);
    EvtUnregisterHandler(EVENT_QUIT, ViewOnQuit);
    s_viewRunning = false;
}

}  // namespace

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
