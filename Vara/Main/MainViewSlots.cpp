// The contexts the view advances and tells in this program.
//
// Steps the play and the sound fill themselves: the collision step (the
// agent world and the world camera, MainView.cpp), the movement step
// (MainMovement), the gadget step, the interface
// and frame update (MainUi), the send flush and the audio step (MainSound).
// Steps left empty because another path already runs them each frame: the
// text engine's advance (the interface step's, before its frames), the
// portal client (the client's tick), the cinema (the cinema scenes' frame
// listener), the world view, whose only advance in this program is the
// world camera's, which the collision step moves already, and the agent
// views, their render preparation and the model pass, which the world's
// drawing advances with the frame it draws (MainWorldAgents). The device's
// access stays the prepare access all frame: the steps that would switch it
// are empty, so the texture step and the drawing both find the access they
// take. The remaining steps name contexts this program does not have.
//
// Of the lifecycle, the languages start with the view's contexts; the
// character context, the markers and the portal follow the game
// connection's own events (MainClientEvents.cpp), and the gadgets and world
// events are let go with the play's world; the other contexts below forget
// what the game server told them when the game is left.

#include "Vara/Main/MainViewSlots.h"

#include "Core/Basics/Language.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Engine/Event/Evt.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Language/LanguageApi.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Main/MainCinematic.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainCreateStages.h"
#include "Vara/Main/MainFonts.h"
#include "Vara/Main/MainFrames.h"
#include "Vara/Main/MainMovement.h"
#include "Vara/World/Alert/AlertContext.h"
#include "Vara/World/Debug/DiCliContext.h"
#include "Vara/World/Dialog/DlgCliContext.h"
#include "Vara/World/Hint/HintContext.h"
#include "Vara/World/Input/IbContext.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Missile/MslCliViews.h"
#include "Vara/World/Move/MvCliContext.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Qa/QaCliContext.h"
#include "Vara/World/Ride/RdCliContext.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "Vara/World/Sequence/SeqContext.h"
#include "Vara/World/SpecialEvent/SeCliContext.h"
#include "Vara/World/Tag/TagCliContext.h"

namespace {

// ---- The advance steps ----
// Each finds the calling thread's context; a thread without one skips.

void RideStep(void*, const View::ViewStepArgs&) {
    if (RdClient::CContext* rides = RdClientContext())
        rides->Advance();
}

// Characters, their health meters and the players' managers advance, and
// the controlled character's moves are told.
void CharacterStep(void*, const View::ViewStepArgs& args) {
    if (CharClient::CContext* characters = CharClientContext())
        characters->Advance(args.ms);
}

void SequenceStep(void*, const View::ViewStepArgs& args) { Sequence::SequenceContextGet()->Advance(args.ms); }

void DialogStep(void*, const View::ViewStepArgs& args) {
    if (DialogClient::CDialogContext* dialogs = DialogClientContext())
        dialogs->Advance(args.a);
}

void DebugStep(void*, const View::ViewStepArgs& args) {
    if (DebugInfoClient::CContext* debug = DebugInfoClientContext())
        debug->Advance(args.ms);
}

void HintStep(void*, const View::ViewStepArgs&) {
    if (HintClient::CContext* hints = HintClientContext())
        hints->Advance();
}

void MarkerStep(void*, const View::ViewStepArgs& args) {
    if (MarkerClient::CContext* markers = MarkerClientContext())
        markers->Advance(args.a);
}

void MapLayoutStep(void*, const View::ViewStepArgs&) {
    if (MapLayoutClient::CContext* layout = MapLayoutClientContext())
        layout->Advance();
}

// The inputs that changed are those of this frame only.
void InputBindingStep(void*, const View::ViewStepArgs&) {
    if (InputBinding::CContext* bindings = InputBinding::InputBindingContext())
        bindings->Advance();
}

// Group finding's scheduled listing changes.
void LfgStep(void*, const View::ViewStepArgs& args) {
    if (LfgClient::CContext* lfg = LfgClientContext())
        lfg->Advance(args.a);
}

// The missiles' flights move on by the frame's time and their views follow.
void MissileStep(void*, const View::ViewStepArgs& args) { MissileClient::MissileViewsAdvance(args.a); }

void QaStep(void*, const View::ViewStepArgs& args) {
    if (QaClient::CContext* qa = QaClientContext())
        qa->Advance(args.ms);
}

// The frame's scratch texts go back to the text engine's pool, after the
// interface and the input bindings have made theirs: each encoding of the
// next frame takes a recycled buffer instead of a new one.
void TextPurgeStep(void*, const View::ViewStepArgs&) { TextFrameEnd(); }

// The textures' queued operations, loads and reloads, which want the
// device's prepare access: this program leaves the access there all frame.
void TextureStep(void*, const View::ViewStepArgs&) {
    if (GrDeviceGetAccess() == GR_ACCESS_PREPARE)
        GrTextureAdvance();
}

struct StepFill {
    View::ViewStep step;
    View::ViewStepFn fn;
};

constexpr StepFill STEP_FILLS[] = {
    {View::STEP_RULES, RideStep},
    {View::STEP_CHARACTER, CharacterStep},
    {View::STEP_SEQUENCE, SequenceStep},
    {View::STEP_DIALOG, DialogStep},
    {View::STEP_CINEMATIC_CLIENT, MainCinematicStep},
    {View::STEP_DEBUG, DebugStep},
    {View::STEP_HINTS, HintStep},
    {View::STEP_MOVEMENT, MainMovementStep},
    {View::STEP_MARKER, MarkerStep},
    {View::STEP_MAP_LAYOUT, MapLayoutStep},
    {View::STEP_INPUT_BINDING, InputBindingStep},
    {View::STEP_TEXT_PURGE, TextPurgeStep},
    {View::STEP_TEXTURE, TextureStep},
    {View::STEP_LFG, LfgStep},
    {View::STEP_QUALITY_ASSURANCE, QaStep},
    {View::STEP_MISSILE, MissileStep},
};

// ---- The lifecycle ----
// What the server announced goes with the game: items, points of interest,
// revealed sectors and tags, special events, and the movement's hold on the
// character.

void ItemLife(void*, View::ViewLifecycle op) {
    if (op != View::LIFE_GAME_LEFT)
        return;
    if (ItemClient::CContext* items = ItemClient::ItemClientContext())
        items->DestroyAll();
}

void PoiLife(void*, View::ViewLifecycle op) {
    if (op != View::LIFE_GAME_LEFT)
        return;
    if (PointOfInterestClient::CContext* points = PoiClientContext())
        points->Reset();
}

void SectorLife(void*, View::ViewLifecycle op) {
    if (op != View::LIFE_GAME_LEFT)
        return;
    if (SectorClient::CContext* sectors = SectorClientContext())
        sectors->Reset();
}

// The missiles come and go with the game connection, and their views with them.
void MissileLife(void*, View::ViewLifecycle op) {
    if (op == View::LIFE_GAME_JOINED)
        MissileClient::MissileViewsConnect();
    else if (op == View::LIFE_GAME_LEFT)
        MissileClient::MissileViewsDisconnect();
}

void TagLife(void*, View::ViewLifecycle op) {
    if (op != View::LIFE_GAME_LEFT)
        return;
    if (TagClient::CContext* tags = TagClientContext())
        tags->Reset();
}

// What the alert trays would show, in the terminal.
class CAlertLines final : public Alert::IAlertNotify {
public:
    void OnAlertAdded(const Alert::CAlert* alert) override { Line("added", alert); }
    void OnAlertDismissed(const Alert::CAlert* alert) override { Line("dismissed", alert); }

private:
    static void Line(const char* what, const Alert::CAlert* alert) {
        ConsoleLine(CONSOLE_OUT, "Vl2: alert %u %s: type %u, group %u, \"%S\"", alert->GetId(), what,
                    alert->GetType(), alert->GetGroup(), alert->GetText());
    }
};
CAlertLines s_alertLines;

// The alerts live with the view; they follow their sources from the
// world's entry to the game's cleanup and are forgotten at log-out.
void AlertLife(void*, View::ViewLifecycle op) {
    Alert::CContext* alerts = Alert::AlertContextGet();
    switch (op) {
        case View::LIFE_START:
            if (!alerts->IsInitialized()) {
                alerts->Initialize();
                alerts->AddNotify(&s_alertLines);
            }
            break;
        case View::LIFE_ENTER_GAME:
            if (alerts->IsInitialized())
                alerts->Activate();
            // The server's text lists wait in the character context until
            // the alerts follow it: those that came before now, the rest at
            // once.
            if (CharClient::CContext* characters = CharClientContext())
                characters->FlushQueuedNotifications();
            break;
        case View::LIFE_GAME_CLEANUP:
            if (alerts->IsInitialized())
                alerts->Deactivate();
            break;
        case View::LIFE_LOGGED_OUT:
            if (alerts->IsInitialized())
                alerts->Reset();
            break;
        case View::LIFE_STOP:
            if (alerts->IsInitialized()) {
                alerts->Deactivate();
                alerts->RemoveNotify(&s_alertLines);
                alerts->Shutdown();
            }
            break;
        default:
            break;
    }
}

void SpecialEventLife(void*, View::ViewLifecycle op) {
    if (op != View::LIFE_GAME_LEFT)
        return;
    if (SeCliContext* events = SeCliContextGet())
        events->Reset();
}

// The debug information stops forwarding with the game. It is not connected
// on the join: the game server this program plays on takes no reports.
void DebugInfoLife(void*, View::ViewLifecycle op) {
    if (op != View::LIFE_GAME_CLEANUP)
        return;
    if (DebugInfoClient::CContext* debug = DebugInfoClientContext())
        debug->Disconnect();
}

// The view starts the client's languages with its contexts: the game's
// texts from the archive's text pack files, and the voice languages of the
// audio data, which in this build hold no voices. Without its texts the
// client can show nothing: it says which file to repair and ends.
constexpr uint32_t VOICE_LANGUAGES = 0;
void LanguageLife(void*, View::ViewLifecycle op) {
    if (op != View::LIFE_START)
        return;
    uint32_t failed = 0;
    if (!LanguageInit(VOICE_LANGUAGES, &failed)) {
        char text[256];
        StrPrintf(text, sizeof text, LANGUAGE_TEXT_DATA_ERROR, failed);
        ConsoleLine(CONSOLE_OUT, "Vl2: %s", text);
        ClientSetExitStatus(CLIENT_EXIT_FAILED);
        EvtPostQuitEvent();
        return;
    }
    ConsoleLine(CONSOLE_OUT, "Vl2: the game's texts are in %S", LanguageGetName(LanguageGet(LANGUAGE_USE_TEXT)));
}

// The character being created lives while the view is on the creation
// screens: it begins as the view enters them and ends as it leaves them or
// stops.
void CharCreateLife(void*, View::ViewLifecycle op) {
    if (op == View::LIFE_CREATE_BEGIN)
        MainCreateStagesBegin();
    else if (op == View::LIFE_CREATE_END || op == View::LIFE_STOP)
        MainCreateStagesEnd();
}

struct ContextFill {
    View::ViewContextId id;
    View::ViewLifecycleFn fn;
};

constexpr ContextFill CONTEXT_FILLS[] = {
    {View::CTX_LANGUAGE, LanguageLife}, {View::CTX_DEBUG_INFO, DebugInfoLife}, {View::CTX_ITEM, ItemLife},
    {View::CTX_POI, PoiLife},           {View::CTX_SECTOR, SectorLife},        {View::CTX_TAG, TagLife},
    {View::CTX_FONT, MainFontsLife},     {View::CTX_GRAPHICS_SETTINGS, MainFramesSettingsLife},
    {View::CTX_SPECIAL_EVENT, SpecialEventLife},
    {View::CTX_ALERT, AlertLife},
    {View::CTX_MISSILE, MissileLife},
    {View::CTX_CHAR_CREATE, CharCreateLife},
    {View::CTX_CINEMATIC, MainCinematicLife},
};

void SlotLine(const char* text) { ConsoleLine(CONSOLE_OUT, "%s", text); }

}  // namespace

void MainViewSlotsInstall() {
    for (const StepFill& fill : STEP_FILLS)
        View::ViewSetStepSlot(fill.step, fill.fn, nullptr);
    for (const ContextFill& fill : CONTEXT_FILLS)
        View::ViewSetContextSlot(fill.id, fill.fn, nullptr);
    // The movement, the input bindings and their preferences.
    MainMovementInstall(SlotLine);
}

void MainViewSlotsRemove() {
    for (const StepFill& fill : STEP_FILLS)
        View::ViewSetStepSlot(fill.step, nullptr, nullptr);
    for (const ContextFill& fill : CONTEXT_FILLS)
        View::ViewSetContextSlot(fill.id, nullptr, nullptr);
    MainMovementRemove();
}
