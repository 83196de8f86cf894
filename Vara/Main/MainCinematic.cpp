// The cinematic context's host in the client program.

#include "Vara/Main/MainCinematic.h"

#include "Vara/Audio/AuVaraContext.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliCommand.h"
#include "Vara/Cinematic/Cli/CinCliContext.h"
#include "Vara/Param/Param.h"
#include "Vara/View/ViewContext.h"
#include "Vara/View/ViewTypes.h"

namespace {

bool GameLoadShows() {
    const View::CContext* view = ViewContextGet();
    return view && view->GetView() == View::VIEW_VARA_LOAD;
}

// The world stops drawing while a cinematic waits out the game load.
void HoldWorldView(bool hold) {
    View::CContext* view = ViewContextGet();
    if (!view)
        return;
    if (hold)
        view->DisableWorldRender();
    else
        view->EnableWorldRender();
}

// The view's cinematic loading view; one it is in already stays. The
// cinema scenes (MainCinemaScenes.cpp) take the view on to the playing
// view once the scene plays, and back when it ends.
void EnterView(const CinematicClient::Definition*) {
    if (View::CContext* view = ViewContextGet())
        view->BeginCinematic(0);
}

void SetSnapshot(uint32_t type) {
    if (Au::CVaraContext* audio = Au::AuVaraContextGet())
        audio->SetSnapshot(type);
}
void RemoveSnapshot(uint32_t type) {
    if (Au::CVaraContext* audio = Au::AuVaraContextGet())
        audio->RemoveSnapshot(type);
}

void Print(const char16_t* text) { ChatCommandSay(CHAT_CHANNEL_DEV, text); }

bool FlagSet(uint32_t id) { return ParamGetFlag(id) != 0; }

void Preload(uint32_t definitionId, uint8_t playFlags) {
    if (CinematicClient::CContext* context = CinematicClientContext())
        context->Preload(definitionId, playFlags);
}

}  // namespace

CinematicClient::Host MainCinematicHost() {
    CinematicClient::Host host = {};
    host.gameLoadShows = GameLoadShows;
    host.holdWorldView = HoldWorldView;
    host.enterView = EnterView;
    host.setSnapshot = SetSnapshot;
    host.removeSnapshot = RemoveSnapshot;
    host.sendEnded = CinematicClientSendEnded;
    host.print = Print;
    host.flagSet = FlagSet;
    // The content holds no cinematic or dialogue-scene records in this
    // build: the server's 521, 523 and 337 find none.
    return host;
}

void MainCinematicStartup() {
    CinematicClientSetHost(MainCinematicHost());
    CinematicClientStartup();
    CharClient::CharCliSetPreloadCinematicSink(Preload);
}

void MainCinematicStep(void*, const View::ViewStepArgs& args) {
    if (CinematicClient::CContext* context = CinematicClientContext())
        context->Advance(args.a);
}

void MainCinematicLife(void*, View::ViewLifecycle op) {
    CinematicClient::CContext* context = CinematicClientContext();
    if (!context)
        return;
    switch (op) {
        // The map is in: a cinematic that waited out the game load plays.
        case View::LIFE_ENTER_GAME:
            context->ResumePending();
            break;
        case View::LIFE_GAME_LEFT:
        case View::LIFE_STOP:
            context->StopAll();
            break;
        default:
            break;
    }
}

bool MainCinematicCommand(const char16_t* text) {
    if (CinematicClient::CContext* context = CinematicClientContext())
        context->HandleCommand(text);
    return true;
}
