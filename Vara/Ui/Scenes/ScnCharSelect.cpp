/*
 * Runs the character-select scene: a background sequence with the selected character's model, and
 * child frames for the list, the buttons, the information and the dialogs. A selection comes in
 * through OnSelectionChanged, which decodes the summary, replaces the model and tells the sequence
 * to query it; ScnCharSelectActorModel then hands it out. Presses and dialog answers arrive in
 * OnChildNotify, the view context's answers in OnMsgEx, and Update does the work of every frame:
 * the emblem, the rotation, guild listening and the idle countdown. The free functions reach the
 * live scene through s_scene and have a plain answer for when there is none.
 */
#include "Vara/Ui/Scenes/ScnCharSelect.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Services/Token/Token.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnCharCreateDoll.h"
#include "Vara/Ui/Scenes/ScnCinemaFiles.h"
#include "Vara/Ui/Services/Mouse/Mouse.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectAddict.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectAwards.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectDeletePrompt.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectInfo.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectRenamePrompt.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectList.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/Input/IbContext.h"

namespace {

// Broadcasts of the view context the scene follows: the list's request
// failed or its answer came (a deletion's), the play was refused, the game
// join changed.
constexpr uint32_t MSG_LIST_FAILED = View::VARA_MSG_CHAR_DELETE_FAILED;
constexpr uint32_t MSG_LIST_RECEIVED = View::VARA_MSG_CHAR_DELETE_DONE;
constexpr uint32_t MSG_SELECTION_REFUSED = View::VARA_MSG_CHAR_PLAY_FAILED;
constexpr uint32_t MSG_JOIN_STATE = View::VARA_MSG_VARA_JOIN_FAILED;

constexpr uint32_t TEXT_CREATE = 48274;
constexpr uint32_t TEXT_DELETE = 48151;
constexpr uint32_t TEXT_LOG_OUT = 49324;
constexpr uint32_t TEXT_PLAY = 47160;
constexpr uint32_t TEXT_WORLD = 74286;
constexpr uint32_t TEXT_COUNT = 47533;
constexpr uint32_t TEXT_COUNT_WITH_BETA = 122300;
constexpr uint32_t TEXT_AROUND = 49404;
// The count text takes its two figures as number parameters; texts nested in another text go in as
// coded parameters.
constexpr uint32_t PARAM_NUMBER_FIRST = 1, PARAM_NUMBER_SECOND = 2;
constexpr uint32_t PARAM_CODED_FIRST = 13, PARAM_CODED_SECOND = 14;

// Ids for Host().ServerValue. The normal limit is the server's value plus SLOTS_BASE, so a value
// of 2 gives 6 slots, while the beta limit is the server's value as it stands.
constexpr uint32_t SERVER_VALUE_SLOTS = 1;
constexpr uint32_t SERVER_VALUE_BETA_SLOTS = 49;
constexpr uint32_t SLOTS_BASE = 4;

// The ids overlap between children: 3 is a press from a button but a yes from a prompt, and 4 is a
// no from a prompt but a choice from the world dialog. An id means nothing without the child code
// it came with.
constexpr uint32_t NOTIFY_PRESSED = 3;
// A notice of another module under the scene whose end gives Play back.
constexpr uint32_t CHILD_PLAY_NOTICE = 17;
constexpr uint32_t NOTIFY_DIALOG_CLOSED = FRAME_NOTIFY_DESTROYING;
constexpr uint32_t NOTIFY_DIALOG_YES = 3;
constexpr uint32_t NOTIFY_DIALOG_NO = 4;
constexpr uint32_t NOTIFY_WORLD_CHOSEN = 4;

constexpr uint32_t STYLE_BUTTON = 0x10;
constexpr uint32_t STYLE_PLAY = 0x410;
// The panels here take their create parameter as such, not as a preset.
constexpr uint32_t STYLE_PANEL = 0x10;
constexpr uint32_t DIALOG_STYLES = 134, DIALOG_PAGE_STYLES = 16;
constexpr uint32_t WORLD_DIALOG_STYLES = 0x1214;
constexpr uint32_t FIRST_WORLD_DIALOG_STYLES = 0x1094;
constexpr uint32_t MOUSE_ALL = 1023;

constexpr uint32_t TIMER_IDLE = 0;
// The countdown starts once the panels are fully shown again, so the time of the fade-in is not
// part of the 15 seconds.
constexpr float IDLE_SECONDS = 15.0f;
constexpr float HIDE_SECONDS = 1.0f;
constexpr float SHOW_SECONDS = 0.25f;
constexpr uint32_t PANEL_CODES = 28;  // children 0 to 27 fade
constexpr uint32_t PAD_BUTTON_PLAY = 2;
constexpr uint32_t BINDINGS_KEPT_FIRST = 68, BINDINGS_KEPT_LAST = 70;  // the screenshot keys
constexpr float BANNER_WIDTH = 1024, BANNER_HEIGHT = 64;

// The actors the background sequence stages each race slot's character as.
static_assert(SCN_CINEMA_ACTOR_SELECT_RACE[0] == Token64("ActorPellik").Bits() &&
              SCN_CINEMA_ACTOR_SELECT_RACE[1] == Token64("ActorGrovak").Bits() &&
              SCN_CINEMA_ACTOR_SELECT_RACE[2] == Token64("ActorMarren").Bits() &&
              SCN_CINEMA_ACTOR_SELECT_RACE[3] == Token64("ActorVessk").Bits() &&
              SCN_CINEMA_ACTOR_SELECT_RACE[4] == Token64("ActorThornel").Bits());

// Bits of m_flags. The first says that the host reported the current model ready, the second that
// ApplyEmblem has run for it since the last change, the third that m_summary holds a character.
// The first two are cleared with each selection.
constexpr uint8_t FLAG_MODEL_READY = 1;
constexpr uint8_t FLAG_COMPOSITE_COMPLETE = 2;
constexpr uint8_t FLAG_SUMMARY_VALID = 4;

// Stands in while no host is set, so the scene can call Host() anywhere without a null test.
class CNeutralHost final : public IScnCharSelectHost {};
CNeutralHost s_neutral;
IScnCharSelectHost* s_host = nullptr;
IScnCharSelectHost& Host() { return s_host ? *s_host : s_neutral; }

constexpr uint32_t PANEL_SLOTS = 28;
// Procedures registered from outside, by child code; a null entry falls back to the scene's own
// panel.
FrameProc s_panels[PANEL_SLOTS] = {};

void EmptyPanelProc(const FrameMsgHeader* hdr, void* in, void* out) { FrameDefaultProc(hdr, in, out); }
// The scene's own panels stand where nothing else was registered.
FrameProc OwnPanel(uint32_t code) {
    switch (code) {
    case SCN_CHAR_SELECT_AWARDS: return CharSelectAwardsProc;
    case SCN_CHAR_SELECT_PLAY_TIME: return CharSelectAddictProc;
    case SCN_CHAR_SELECT_DELETE_DIALOG: return CharSelectDeletePromptProc;
    case SCN_CHAR_SELECT_RENAME_DIALOG: return CharSelectRenamePromptProc;
    // A code with neither a registered nor an own panel still gets a frame, which can be placed,
    // shown and faded like the others.
    default: return EmptyPanelProc;
    }
}
FrameProc Panel(uint32_t code) { return code < PANEL_SLOTS && s_panels[code] ? s_panels[code] : OwnPanel(code); }

// Sixteen zero bytes mean no guild. That is also what m_guild holds with nothing selected or with
// a summary that could not be decoded.
bool GuildIsNone(const uint8_t* guid) {
    return std::all_of(guid, guid + 16, [](uint8_t b) { return b == 0; });
}

// ---- the character list (child 11) ----

CharSelectList* List(uint32_t scene) {
    // Looked up on each call instead of being kept, so callers must allow for null while the list
    // child does not exist.
    const uint32_t list = FrameGetChild(scene, SCN_CHAR_SELECT_LIST);
    return list ? static_cast<CharSelectList*>(FrameGetInstance(list)) : nullptr;
}

// Answers an empty string, not null, without a list or a selection, so callers can test the first
// character straight away.
const char16_t* SelectedName(const CharSelectList* list) {
    const CharSelectItem* item = list ? list->Selected() : nullptr;
    return item ? item->Entry().name : u"";
}

// The banner: its art's size.
void BannerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{BANNER_WIDTH, BANNER_HEIGHT};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

class CCharSelectScene;
// The scene the free functions speak to. OnDestroy clears it only if it still points to the scene
// being destroyed, so that the end of an older scene does not drop a newer one.
CCharSelectScene* s_scene = nullptr;

class CCharSelectScene final : public CCtlController,
                               private ICharSelectListNotify,
                               private IScnCharModelReady,
                               private IScnGuildListener,
                               private InputBinding::IContextNotify {
public:
    // These four ids are the ones OnMsgEx has cases for, so the two go together.
    static constexpr uint32_t BROADCASTS[] = {MSG_LIST_RECEIVED, MSG_LIST_FAILED, MSG_SELECTION_REFUSED,
                                              MSG_JOIN_STATE};

    uint8_t m_flags = 0;
    // A copy of the selected entry, so it does not depend on the list's items staying alive
    // through a rebuild. It means something only while FLAG_SUMMARY_VALID is set.
    ScnCharEntry m_summary{};
    // The race slot from the decoded summary. 0 stands for nothing known but is a real slot as
    // well, so ActorModel tests FLAG_SUMMARY_VALID too.
    uint32_t m_race = 0;
    uint8_t m_guild[16] = {};
    // Held from BuildCharacterModel until ReleaseModel gives it back to the host; null while there
    // is no character to show.
    void* m_model = nullptr;
    float m_yaw = 0;
    uint32_t m_world = 0;
    // Goes round three states: visible without a timer, counting with the idle timer set, and
    // hidden. Update makes the step to counting, the timer the step to hidden, and input the step
    // back to visible.
    uint32_t m_idle = SCN_CHAR_SELECT_IDLE_VISIBLE;
    struct GuildId {
        uint8_t id[16];
    };
    // One id for each listed character with a guild, so the same guild can appear more than once.
    // m_guilds holds each guild being listened to just once, sorted by address for the binary
    // search in RegisterGuilds.
    TArray<GuildId> m_guildIds;
    TArray<void*> m_guilds;  // sorted
    // The last answer of BetaShown. Arrange gives the beta button room by it, and Update compares
    // against it so that the layout is redone only when the answer flips.
    bool m_betaShown = false;
    // A character has been asked for and no answer has come back: Play stays
    // off, whatever else refreshes the buttons, so that one character is
    // never asked for twice.
    bool m_playRequested = false;

    void OnCreate(void*) override {
        s_scene = this;
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
        FrameSubscribeMsg(m_frameId, FRAME_MSG_POINTER_MOVED);
        InputBinding::InputBindingContext()->AddNotify(this);
        Host().SequenceCreate();
        m_yaw = 0;
        Host().SetDaylightConstant(true);
        // Children in the order their depths stack.
        Button(SCN_CHAR_SELECT_PLAY, TEXT_PLAY, STYLE_PLAY);
        Button(SCN_CHAR_SELECT_DELETE, TEXT_DELETE, STYLE_BUTTON);
        Button(SCN_CHAR_SELECT_CREATE, TEXT_CREATE, STYLE_BUTTON);
        CreateBetaButton();
        Button(SCN_CHAR_SELECT_LOG_OUT, TEXT_LOG_OUT, STYLE_BUTTON);
        Button(SCN_CHAR_SELECT_WORLD, TEXT_WORLD, STYLE_BUTTON);
        Child(SCN_CHAR_SELECT_ROTATION, STYLE_PANEL, ScnDollRotationProc, nullptr, 1);
        Child(SCN_CHAR_SELECT_TRAY, 0, Panel(SCN_CHAR_SELECT_TRAY), nullptr, 4);
        Child(SCN_CHAR_SELECT_INFO, STYLE_PANEL, CharSelectInfoProc, nullptr, 4);
        Child(SCN_CHAR_SELECT_PLAY_TIME, STYLE_PANEL, Panel(SCN_CHAR_SELECT_PLAY_TIME), nullptr, 4);
        // The parameter travels as an untyped pointer, so the cast to the notify interface has to
        // happen here. That base does not lie at the start of the scene object, and a plain this
        // would be a different address.
        Child(SCN_CHAR_SELECT_LIST, STYLE_PANEL, CharSelectListProc, static_cast<ICharSelectListNotify*>(this), 4);
        const uint32_t banner = Child(SCN_CHAR_SELECT_BANNER, STYLE_PANEL, BannerProc, nullptr, 0);
        FrameSetMouseInput(banner, 0);
        const uint32_t drop = Child(SCN_CHAR_SELECT_DROP_LIST, 0, Panel(SCN_CHAR_SELECT_DROP_LIST), nullptr, 4);
        FrameShow(drop, false);
        FrameSetMouseInput(drop, 0);
        Child(SCN_CHAR_SELECT_WINDOW_BUTTONS, 0, Panel(SCN_CHAR_SELECT_WINDOW_BUTTONS), nullptr, 4);
        Child(SCN_CHAR_SELECT_COUNT, 0, CtlTextProc, nullptr, 4);
        // The list is filled after the information panel exists: a selection it reports runs
        // OnSelectionChanged, whose ShowInfo asserts that panel.
        if (CharSelectList* list = List(m_frameId))
            list->Rebuild();
        UpdateButtons();
        UpdateCountText();
        FrameRegisterPadButton(m_frameId, PAD_BUTTON_PLAY);
        ReadGuildIds();
        RegisterGuilds();
        // An account without a home world has to choose one first. OpenDialog refreshes the
        // buttons once more for this dialog, which turns them off and hides the panels until it
        // closes.
        if (!Host().HasHomeWorld())
            OpenDialog(SCN_CHAR_SELECT_FIRST_WORLD_DIALOG, FIRST_WORLD_DIALOG_STYLES, nullptr);
        FrameSetMouseInput(m_frameId, MOUSE_ALL);
    }

    // The binding context and the guilds hold pointers to this scene, and the host holds the model
    // built for it. Each has to be let go here, before the object is gone.
    void OnDestroy() override {
        InputBinding::InputBindingContext()->RemoveNotify(this);
        Host().SequenceRelease();
        ReleaseModel();
        for (void* guild : m_guilds)
            Host().ListenToGuild(guild, this, false);
        m_guilds.Clear();
        if (s_scene == this)
            s_scene = nullptr;
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) override {
        switch (hdr->msgId) {
        case MSG_LIST_RECEIVED:
            // The list is rebuilt first because the count text and the Create limits are both
            // counted from its items.
            Reload();
            UpdateCountText();
            UpdateButtons();
            break;
        case MSG_JOIN_STATE:
            // Cleared before UpdateButtons, which keeps Play off as long as the flag is set.
            m_playRequested = false;
            UpdateButtons();
            break;
        case MSG_LIST_FAILED:
            UpdateButtons();
            break;
        case MSG_SELECTION_REFUSED: {
            // The request is over, but the button is not enabled here: it comes back when the
            // error child reports a press, or with the next UpdateButtons. Without a message the
            // error is passed on with size 0.
            m_playRequested = false;
            const Ui::UiHooks& hooks = Ui::UiGetHooks();
            if (hooks.showError)
                hooks.showError(m_frameId, SCN_CHAR_SELECT_ERROR, 0, in, in ? sizeof(View::ViewErrorMsg) : 0);
            break;
        }
        default:
            break;
        }
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_UPDATE: Update(); break;
        case FRAME_MSG_POINTER_MOVED: ShowPanels(); break;
        case FRAME_MSG_TIMER: {
            const auto* timer = static_cast<const FrameTimerRecord*>(in);
            // Both the id and the elapsed time are tested, so neither another timer nor an early
            // tick hides the panels.
            if (timer->id == TIMER_IDLE && timer->elapsed >= IDLE_SECONDS)
                HidePanels();
            break;
        }
        case FRAME_MSG_PAD_BUTTON_DOWN: {
            const auto* pad = static_cast<const FramePadRecord*>(in);
            // The frame is registered for the one button.
            ASSERTMSG(pad->code == PAD_BUTTON_PLAY, "No valid case for switch variable 'msg.button'");
            if (pad->code == PAD_BUTTON_PLAY) {
                // The pad presses the Play button instead of calling Play, so it takes the same
                // road as a click: the sound, Play, then the reset of the selection. ShowPanels
                // counts the press as input.
                PressPlay();
                ShowPanels();
            }
            break;
        }
        case FRAME_MSG_NOTIFY: OnChildNotify(*static_cast<FrameNotifyRecord*>(in)); break;
        default: break;
        }
    }

    void OnArrange(FrameArrangeRecord* record) override { Arrange(record->width, record->height); }

    // ---- what a player's click does ----

    void PressPlay() { FrameSendMsg(FrameGetChild(m_frameId, SCN_CHAR_SELECT_PLAY), FRAME_MSG_EX, nullptr, nullptr); }

    // Decides by the selection, in this order: a character that needs a new name opens the rename
    // dialog, a beta character under the staff-only rule opens a prompt, any other named one is
    // asked of the host, and no name starts creation. It does nothing while a request is out or
    // the rename dialog exists.
    void Play() {
        if (m_playRequested || FrameGetChild(m_frameId, SCN_CHAR_SELECT_RENAME_DIALOG))
            return;
        CharSelectList* list = List(m_frameId);
        if (!list)
            return;
        const CharSelectItem* item = list->Selected();
        const ScnCharEntry* entry = item ? &item->Entry() : nullptr;
        const uint32_t status = entry ? CharListEntryStatus(*entry) : 0;
        // No request is made for either rename status. A yes from the dialog reloads the list and
        // presses Play again, which brings the renamed character back through this method.
        if (status == SCN_CHAR_STATUS_RENAME || status == SCN_CHAR_STATUS_RENAME_FORCED) {
            OpenDialog(SCN_CHAR_SELECT_RENAME_DIALOG, DIALOG_STYLES, const_cast<char16_t*>(entry->name));
            return;
        }
        const char16_t* name = SelectedName(list);
        if (name[0]) {
            if (Host().BetaStaffOnly() && entry && (CharListEntryFlags(*entry) & SCN_CHAR_FLAG_BETA)) {
                OpenDialog(SCN_CHAR_SELECT_BETA_PROMPT_PLAY, DIALOG_STYLES, nullptr);
                return;
            }
            // The flag keeps a later UpdateButtons from turning Play back on. The button is also
            // switched off directly, because no refresh follows here.
            m_playRequested = true;
            Host().PlayCharacter(name, m_world);
            FrameEnable(FrameGetChild(m_frameId, SCN_CHAR_SELECT_PLAY), false);
            return;
        }
        StartCreation(0);
    }

    // A null or empty name means the first listed character. The answer is false without a list or
    // without characters, and otherwise what SelectByName says.
    bool Select(const char16_t* name) {
        CharSelectList* list = List(m_frameId);
        if (!list || !list->CharacterCount())
            return false;
        if (name && name[0])
            return list->SelectByName(name);
        // The list shows the listed characters first, in the account's order.
        const CharSelectItem* first = list->Item(0);
        return first && list->SelectByName(first->Entry().name);
    }

    void OnSequenceLoaded() {
        Host().SequencePlay();
        // The awards panel is made once, however often a sequence reports that it is loaded. It
        // gets the current summary as its parameter because the selection may have been made
        // before the panel existed; later changes reach it through ShowAwards.
        if (!FrameGetChild(m_frameId, SCN_CHAR_SELECT_AWARDS))
            Child(SCN_CHAR_SELECT_AWARDS, STYLE_PANEL, Panel(SCN_CHAR_SELECT_AWARDS),
                  (m_flags & FLAG_SUMMARY_VALID) ? &m_summary : nullptr, 3);
        // Also sets the visibility of the new awards panel, which must stay hidden while the
        // first-world dialog is open.
        UpdateButtons();
    }

    // Hands out the model for one actor only, that of the selected character's race: with m_race 2
    // the actor at index 2 matches and any other gets false. The test for a zero actor matters
    // because ScnCharSelectRaceActor answers 0 for a race out of range, which a zero actor would
    // match. On false the outputs are left untouched.
    bool ActorModel(uint64_t actor, bool secondary, void** model, float* scale) const {
        if (secondary || !(m_flags & FLAG_SUMMARY_VALID) || !m_model || !actor ||
            actor != ScnCharSelectRaceActor(m_race))
            return false;
        *model = m_model;
        *scale = 1.0f;
        return true;
    }

    // True when nothing is still on its way: the portraits are drawn, the model is ready with its
    // emblem step done, and the awards panel is not wiping in or out. No list, no model or no
    // awards panel counts as finished.
    bool ShownWhole() const {
        const CharSelectList* list = List(m_frameId);
        const uint8_t whole = FLAG_MODEL_READY | FLAG_COMPOSITE_COMPLETE;
        if ((list && !list->PortraitsDrawn()) || (m_model && (m_flags & whole) != whole))
            return false;
        const uint32_t awards = FrameGetChild(m_frameId, SCN_CHAR_SELECT_AWARDS);
        // The instance is a CharSelectAwards only when the scene's own procedure made the frame,
        // so a registered replacement must not be cast below.
        if (!awards || Panel(SCN_CHAR_SELECT_AWARDS) != CharSelectAwardsProc)
            return true;
        const uint32_t wipe = static_cast<const CharSelectAwards*>(FrameGetInstance(awards))->Wipe().GetWipeState();
        return wipe != Ui::WIPE_STATE_IN && wipe != Ui::WIPE_STATE_OUT;
    }

    void GetState(ScnCharSelectState* state) const {
        const CharSelectList* list = List(m_frameId);
        state->idle = m_idle;
        state->modelFlags = m_flags;
        state->selected = list ? list->SelectedIndex() : -1;
        state->characters = list ? list->CharacterCount() : 0;
        state->yaw = m_yaw;
        state->world = m_world;
    }

private:
    uint32_t Child(uint32_t code, uint32_t styles, FrameProc proc, void* param, int depth) {
        const uint32_t child = FrameCreate(m_frameId, styles, code, proc, param);
        if (child)
            FrameSetDepth(child, depth);
        return child;
    }

    uint32_t Button(uint32_t code, uint32_t textId, uint32_t styles) {
        // The buffer lives only until this method returns, so the button has to take its text
        // while it is being created.
        TArray<char16_t> label;
        TextSetBufferStr(&label, textId);
        const uint32_t button = Child(code, styles, CtlBtnNormalProc, label.Data(), 4);
        FrameSetMouseInput(button, 0x11F);
        return button;
    }

    void CreateBetaButton() {
        TArray<char16_t> create, label;
        TextSetBufferStr(&create, TEXT_CREATE);
        // The Create text goes into TEXT_AROUND as a coded parameter, the same surrounding text
        // UpdateCountText uses for the beta count.
        TextSetBufferStrWithParams(&label, TEXT_AROUND, {TextParam::Coded(PARAM_CODED_FIRST, TextCoded(create.Data()))});
        const uint32_t button = Child(SCN_CHAR_SELECT_CREATE_BETA, STYLE_BUTTON, CtlBtnNormalProc, label.Data(), 4);
        FrameSetMouseInput(button, 0x11F);
    }

    // Opens a dialog at its native size in the middle of the scene: one of 400 by 300 in a scene
    // of 1000 by 700 goes to 300, 200. Arrange does not place dialogs, so the position is set
    // here, once.
    uint32_t OpenDialog(uint32_t code, uint32_t styles, void* param) {
        const uint32_t dialog = CtlDialogCreate(m_frameId, styles, code, DIALOG_PAGE_STYLES, Panel(code), param);
        if (FrameIsValid(dialog)) {
            const Coord2f size = FrameGetNativeSize(dialog);
            const Coord2f area = FrameGetSize(m_frameId);
            FrameSetPosSize(dialog, Coord2f{(area.x - size.x) / 2, (area.y - size.y) / 2}, size);
        }
        // DialogOpen looks for this dialog alone, so opening any other leaves the buttons as they
        // are.
        if (code == SCN_CHAR_SELECT_FIRST_WORLD_DIALOG)
            UpdateButtons();
        return dialog;
    }

    void DestroyChild(uint32_t code) { FrameDestroyIfValid(FrameGetChild(m_frameId, code)); }

    void EnableChild(uint32_t code, bool enable) {
        if (const uint32_t child = FrameGetChild(m_frameId, code))
            FrameEnable(child, enable);
    }
    // Does nothing for a missing child, so callers can name panels that are not made yet, such as
    // the awards before the sequence is loaded.
    void ShowChild(uint32_t code, bool show) {
        if (const uint32_t child = FrameGetChild(m_frameId, code))
            FrameShow(child, show);
    }

    void StartCreation(uint32_t beta) {
        Host().PlaySound(SCN_CHAR_SELECT_SOUND_CREATE);
        // The host learns the world before it is told to start. If it refuses the start, the
        // Create buttons are left as they are for another try.
        Host().SetCreationWorld(m_world);
        if (Host().StartCreation(beta)) {
            EnableChild(SCN_CHAR_SELECT_CREATE, false);
            EnableChild(SCN_CHAR_SELECT_CREATE_BETA, false);
        }
    }

    // After the first world choice creation starts at once, unless the
    // server still has errors to show or the account still has no world.
    void CreateAfterFirstWorld() {
        if (Host().PendingServerErrors() || !Host().HasHomeWorld())
            return;
        Host().StartCreation(0);
    }

    // Acts by child code first, then by notice id. A known child's notice is marked handled even
    // when its id is of no interest; for any other child the method returns before that mark.
    void OnChildNotify(FrameNotifyRecord& record) {
        const uint32_t code = record.childCode, id = record.notifyId;
        CharSelectList* list = List(m_frameId);
        switch (code) {
        case SCN_CHAR_SELECT_CREATE:
            if (id == NOTIFY_PRESSED) {
                StartCreation(0);
                Host().ResetSelection();
            }
            break;
        case SCN_CHAR_SELECT_CREATE_BETA:
            if (id == NOTIFY_PRESSED) {
                // Under the staff-only rule nothing starts yet; OnBetaPrompt does the same two
                // calls once the prompt is answered with button 0.
                if (Host().BetaStaffOnly()) {
                    OpenDialog(SCN_CHAR_SELECT_BETA_PROMPT_CREATE, DIALOG_STYLES, nullptr);
                } else {
                    StartCreation(1);
                    Host().ResetSelection();
                }
            }
            break;
        case SCN_CHAR_SELECT_DELETE:
            if (id == NOTIFY_PRESSED) {
                Host().PlaySound(SCN_CHAR_SELECT_SOUND_CLICK);
                // A name that is not empty proves that there is a list with a selected item, which
                // the next statement relies on when it follows both pointers.
                if (SelectedName(list)[0])
                    OpenDialog(SCN_CHAR_SELECT_DELETE_DIALOG, DIALOG_STYLES,
                               const_cast<char16_t*>(list->Selected()->Entry().name));
            }
            break;
        case SCN_CHAR_SELECT_LOG_OUT:
            if (id == NOTIFY_PRESSED) {
                Host().PlaySound(SCN_CHAR_SELECT_SOUND_CLICK);
                Host().LogOut();
            }
            break;
        case SCN_CHAR_SELECT_PLAY:
            if (id == NOTIFY_PRESSED) {
                Host().PlaySound(SCN_CHAR_SELECT_SOUND_PLAY);
                Play();
                Host().ResetSelection();
            }
            break;
        case SCN_CHAR_SELECT_WORLD:
            if (id == NOTIFY_PRESSED) {
                OpenDialog(SCN_CHAR_SELECT_WORLD_DIALOG, WORLD_DIALOG_STYLES, &m_world);
                // Off until the dialog's closing notice, so that a second world dialog cannot be
                // opened over the first.
                EnableChild(SCN_CHAR_SELECT_WORLD, false);
            }
            break;
        case SCN_CHAR_SELECT_DELETE_DIALOG:
            if (id == NOTIFY_DIALOG_YES) {
                // The prompt names the character it confirmed.
                const auto* name = static_cast<const char16_t*>(record.data);
                // The prompt's own name goes before the selection, which may have changed since
                // the prompt opened. The dialog is destroyed after the call because the name may
                // lie in memory that belongs to it.
                Host().DeleteCharacter(name ? name : SelectedName(list));
                DestroyChild(code);
            } else if (id == NOTIFY_DIALOG_NO) {
                DestroyChild(code);
            }
            break;
        case SCN_CHAR_SELECT_RENAME_DIALOG:
            if (id == NOTIFY_DIALOG_YES) {
                // The list again, the character under its new name.
                Reload();
                // Reload selects by the old name, which the list may no longer have, so the new
                // name is selected here. An empty or missing name leaves the selection as Reload
                // made it.
                CharSelectList* reloaded = List(m_frameId);
                if (const auto* renamed = static_cast<const char16_t*>(record.data); renamed && renamed[0] && reloaded)
                    reloaded->SelectByName(renamed);
                DestroyChild(code);
                // Goes on with the play that the rename interrupted. It comes after the dialog's
                // destruction because Play refuses while the rename dialog is still a child.
                PressPlay();
            } else if (id == NOTIFY_DIALOG_NO) {
                DestroyChild(code);
            }
            break;
        case SCN_CHAR_SELECT_ERROR:
            if (id == NOTIFY_PRESSED) {
                m_playRequested = false;
                EnableChild(SCN_CHAR_SELECT_PLAY, true);
            }
            break;
        case CHILD_PLAY_NOTICE:
            if (id == NOTIFY_DIALOG_CLOSED) {
                m_playRequested = false;
                EnableChild(SCN_CHAR_SELECT_PLAY, true);
            }
            break;
        case SCN_CHAR_SELECT_WORLD_DIALOG:
            if (id == NOTIFY_WORLD_CHOSEN) {
                // A choice and the closing come as separate notices. This one stores the world for
                // later play and creation requests and shows it in the information panel; the
                // closing one gives the World button back, also when nothing was chosen.
                m_world = record.value;
                ShowInfo();
            } else if (id == NOTIFY_DIALOG_CLOSED) {
                EnableChild(SCN_CHAR_SELECT_WORLD, true);
            }
            break;
        case SCN_CHAR_SELECT_FIRST_WORLD_DIALOG:
            if (id == NOTIFY_DIALOG_CLOSED) {
                EnableChild(SCN_CHAR_SELECT_WORLD, false);
                // The notice comes while the dialog is being destroyed, and DialogOpen already
                // counts it as gone then, so this refresh brings the panels back.
                UpdateButtons();
                CreateAfterFirstWorld();
            }
            break;
        case SCN_CHAR_SELECT_BETA_PROMPT_CREATE:
        case SCN_CHAR_SELECT_BETA_PROMPT_PLAY:
            OnBetaPrompt(code, record.value);
            break;
        default:
            return;
        }
        record.handled = 1;
    }

    // The prompt goes away with any answer, but only button 0 goes ahead. The play branch asks the
    // host itself, since another pass through Play would open the same prompt again. It tests
    // m_playRequested because a request may have gone out while the prompt was open.
    void OnBetaPrompt(uint32_t code, uint32_t button) {
        DestroyChild(code);
        if (button != 0)
            return;
        if (code == SCN_CHAR_SELECT_BETA_PROMPT_CREATE) {
            StartCreation(1);
            Host().ResetSelection();
        } else if (CharSelectList* list = List(m_frameId); list && !m_playRequested) {
            m_playRequested = true;
            Host().PlayCharacter(SelectedName(list), m_world);
            EnableChild(SCN_CHAR_SELECT_PLAY, false);
        }
    }

    // ---- the list and the selected character ----

    void OnSelectionChanged(const CharListEntry* entry) override {
        // Zeroed before the entry is looked at, so that a null entry or a summary that cannot be
        // decoded does not keep the race and guild of the character selected before.
        m_race = 0;
        std::memset(m_guild, 0, sizeof(m_guild));
        if (entry) {
            m_summary = *entry;
            m_flags |= FLAG_SUMMARY_VALID;
            CharSelectSummary decoded;
            if (CharSelectDecodeSummary(*entry, &decoded)) {
                m_race = decoded.Race();
                std::memcpy(m_guild, decoded.Guild(), sizeof(m_guild));
            }
        } else {
            m_summary = ScnCharEntry{};
            m_flags &= static_cast<uint8_t>(~FLAG_SUMMARY_VALID);
        }
        ShowInfo();
        ShowAwards();
        // These two bits describe the old model. Left set, they would keep Update from applying
        // the new model's emblem and make ShownWhole answer too early.
        m_flags &= static_cast<uint8_t>(~(FLAG_MODEL_READY | FLAG_COMPOSITE_COMPLETE));
        ReleaseModel();
        if (m_flags & FLAG_SUMMARY_VALID)
            m_model = Host().BuildCharacterModel(m_summary, this);
        // Sent with or without a new model: the old one has just been released, and the sequence
        // has to ask again to stop showing it.
        Host().SequenceCommand(u"QueryModel");
        UpdateButtons();
    }

    // A double click on the selected character plays it; on an empty slot
    // it starts creation.
    void OnItemActivated(bool isSelected, CharSelectItem* item) override {
        if (isSelected && item && !item->IsEmpty()) {
            PressPlay();
            return;
        }
        // An empty slot need not be the selected one to start creation. The press goes to the
        // Create button, so the sound and the reset of the selection follow as for a click.
        if (item && item->IsEmpty())
            FrameSendMsg(FrameGetChild(m_frameId, SCN_CHAR_SELECT_CREATE), FRAME_MSG_EX, nullptr, nullptr);
    }

    // Answers false only past the account's last character, which is what ends the loop in
    // ReadGuildIds. A character the host cannot deliver comes back as a deleted entry instead, so
    // that one gap does not cut off those after it.
    bool GetListEntry(unsigned index, CharListEntry* out) override {
        if (index >= Host().CharacterCount())
            return false;
        *out = CharListEntry{};
        if (!Host().GetCharacter(index, out))
            out->state = CHAR_LIST_STATE_DELETED;  // not shown
        // Ends the name inside its array, whatever the host wrote there.
        out->name[SCN_CHAR_NAME_CHARS - 1] = 0;
        return true;
    }
    uint32_t AccountValue(uint32_t id) override { return Host().ServerValue(id); }

    // The list again from the account's, the same character selected when
    // it is still there.
    void Reload() {
        CharSelectList* list = List(m_frameId);
        if (!list)
            return;
        char16_t kept[SCN_CHAR_NAME_CHARS] = {};
        // Copied out because the name lies in a list item, and the rebuild may replace the items.
        StrCopy(kept, SelectedName(list), SCN_CHAR_NAME_CHARS);
        list->Rebuild();
        if (kept[0])
            list->SelectByName(kept);
        ReadGuildIds();
    }

    void OnCharacterModelReady(void* model) override {
        // A model can report after the selection has moved on: when the player goes from one
        // character to the next quickly, the first one's report no longer matches m_model and is
        // dropped.
        if (model != m_model)
            return;
        m_flags |= FLAG_MODEL_READY;
        // Makes the next Update apply the emblem to the model that has just become ready.
        m_flags &= static_cast<uint8_t>(~FLAG_COMPOSITE_COMPLETE);
        Host().SequenceCommand(u"QueryModel");
    }

    // Called for any guild listened to, not just the selected character's, and it does not look at
    // which. At worst the emblem and the guild's line are done again unchanged.
    void OnGuildChanged(void*) override {
        m_flags &= static_cast<uint8_t>(~FLAG_COMPOSITE_COMPLETE);
        ShowInfo();
    }

    void ReleaseModel() {
        if (m_model)
            Host().ReleaseCharacterModel(m_model);
        // Cleared so that a second call, such as the one in OnDestroy, does not release the same
        // model twice.
        m_model = nullptr;
    }

    // The awards' texts follow the selected character's sex.
    void ShowAwards() {
        const uint32_t awards = FrameGetChild(m_frameId, SCN_CHAR_SELECT_AWARDS);
        if (!awards || Panel(SCN_CHAR_SELECT_AWARDS) != CharSelectAwardsProc)
            return;
        static_cast<CharSelectAwards*>(FrameGetInstance(awards))
            ->SetCharacter((m_flags & FLAG_SUMMARY_VALID) ? &m_summary : nullptr);
    }

    // The information panel: the selected character, its guild's name
    // when the guild is known.
    void ShowInfo() {
        const uint32_t info = FrameGetChild(m_frameId, SCN_CHAR_SELECT_INFO);
        ASSERTMSG(info, "FrameGetChild(ThisFrame(), CHILD_CHARACTER_INFO)");
        auto* panel = info ? static_cast<CharSelectInfo*>(FrameGetInstance(info)) : nullptr;
        if (!panel)
            return;
        panel->SetWorld(m_world);
        panel->SetCharacter((m_flags & FLAG_SUMMARY_VALID) ? &m_summary : nullptr);
        // The guild's line, for a guild the host knows.
        TArray<char16_t> guildText;
        // A character without a guild, a guild the host does not know and a guild without a text
        // all end in a null text for the panel.
        void* guild = GuildIsNone(m_guild) ? nullptr : Host().FindGuild(m_guild);
        panel->SetGuildText(guild && Host().GuildText(guild, &guildText) ? guildText.Data() : nullptr);
        // The new texts can change the panel's size, so the scene is laid out again.
        FrameInvalidateArrange(m_frameId);
    }

    // The emblem of the selected character's guild, once its model is
    // ready. A guild the client does not know yet shows no emblem; its
    // change brings the emblem later.
    void ApplyEmblem() {
        if (!GuildIsNone(m_guild))
            if (void* guild = Host().FindGuild(m_guild))
                Host().ApplyEmblem(m_model, guild);
        // Set even when no emblem was applied. Otherwise Update would come back here every frame,
        // and ShownWhole would stay false for a character without a guild.
        m_flags |= FLAG_COMPOSITE_COMPLETE;
    }

    // The guilds the account's characters name, from their summaries: read
    // when the list is made or made again, not every frame.
    void ReadGuildIds() {
        m_guildIds.Clear();
        CharListEntry entry;
        for (unsigned i = 0; GetListEntry(i, &entry); ++i) {
            CharSelectSummary decoded;
            // Skips entries whose state is not 0, among them those GetListEntry marked as deleted,
            // and those without a readable guild. Repeated guilds are kept, since RegisterGuilds
            // sorts them out.
            if (entry.state != 0 || !CharSelectDecodeSummary(entry, &decoded) || GuildIsNone(decoded.Guild()))
                continue;
            std::memcpy(m_guildIds.New().id, decoded.Guild(), sizeof(GuildId::id));
        }
    }

    // Listens to each of those guilds once the guild is known.
    void RegisterGuilds() {
        // Runs every frame, because the host may come to know a guild long after the list was
        // read. Ids still unknown are passed over and tried again next time.
        for (const GuildId& id : m_guildIds) {
            void* guild = Host().FindGuild(id.id);
            if (!guild)
                continue;
            // Finds the guild's place by address. With guilds at 0x10 and 0x30 listened to, one at
            // 0x20 gets index 1 and goes between them, while one at 0x30 is found and not listened
            // to a second time.
            void** at = std::lower_bound(m_guilds.begin(), m_guilds.end(), guild);
            if (at != m_guilds.end() && *at == guild)
                continue;
            m_guilds.InsertAt(static_cast<unsigned>(at - m_guilds.begin())) = guild;
            Host().ListenToGuild(guild, this, true);
        }
    }

    void Update() {
        // True once for each model that becomes ready and once after each guild change, as
        // ApplyEmblem sets the second bit.
        if ((m_flags & FLAG_MODEL_READY) && !(m_flags & FLAG_COMPOSITE_COMPLETE))
            ApplyEmblem();
        Host().SetAudioParameter(1.0f);
        const bool beta = BetaShown();
        if (beta != m_betaShown) {
            m_betaShown = beta;
            FrameInvalidateArrange(m_frameId);
        }
        ShowChild(SCN_CHAR_SELECT_CREATE_BETA, beta);
        EnableChild(SCN_CHAR_SELECT_CREATE_BETA, beta && !DialogOpen());
        // Read every frame and not just on a drag, because the widget goes on turning after the
        // release.
        m_yaw = ScnDollRotationGetAngle(FrameGetChild(m_frameId, SCN_CHAR_SELECT_ROTATION));
        Host().SequenceSetFloat(u"dollayaw", m_yaw);
        RegisterGuilds();
        // Waits for full opacity, so the countdown begins after a fade-in has ended. The state
        // then moves on, or the timer would be set anew every frame.
        if (m_idle == SCN_CHAR_SELECT_IDLE_VISIBLE && FrameGetOpacity(PanelFrame()) >= 1.0f) {
            m_idle = SCN_CHAR_SELECT_IDLE_COUNTING;
            FrameSetTimer(m_frameId, TIMER_IDLE, IDLE_SECONDS);
        }
    }

    // A panel whose opacity tells whether the fade has ended: the list.
    uint32_t PanelFrame() const {
        const uint32_t list = FrameGetChild(m_frameId, SCN_CHAR_SELECT_LIST);
        return list ? list : m_frameId;
    }

    // The list counts both kinds in one call and this picks one of them; without a list both are
    // 0.
    unsigned CountCharacters(bool beta) const {
        uint32_t normal = 0, reserved = 0;
        if (const CharSelectList* list = List(m_frameId))
            list->CountCharacters(&normal, &reserved);
        return beta ? reserved : normal;
    }
    uint32_t Slots() const { return Host().ServerValue(SERVER_VALUE_SLOTS) + SLOTS_BASE; }
    uint32_t BetaSlots() const { return Host().ServerValue(SERVER_VALUE_BETA_SLOTS); }
    // With a beta limit of 1 the button is shown for no beta characters and gone with the first
    // one, even while beta creation is open.
    bool BetaShown() const { return Host().BetaCreationOpen() && CountCharacters(true) < BetaSlots(); }
    bool DialogOpen() const {
        // A dialog that is being destroyed can still be found as a child, so finding it is not
        // enough.
        const uint32_t dialog = FrameGetChild(m_frameId, SCN_CHAR_SELECT_FIRST_WORLD_DIALOG);
        return dialog && !FrameIsDestroying(dialog);
    }

    // Works everything out from the present state, so it can be called after any change and as
    // often as needed. With 6 slots the fifth character leaves Create on and the sixth turns it
    // off. Play also depends on m_playRequested.
    void UpdateButtons() {
        const bool dialog = DialogOpen();
        const bool selected = SelectedName(List(m_frameId))[0] != 0;
        EnableChild(SCN_CHAR_SELECT_CREATE, CountCharacters(false) < Slots() && !dialog);
        EnableChild(SCN_CHAR_SELECT_CREATE_BETA, CountCharacters(true) < BetaSlots() && !dialog);
        EnableChild(SCN_CHAR_SELECT_DELETE, selected && !dialog);
        EnableChild(SCN_CHAR_SELECT_PLAY, selected && !dialog && !m_playRequested);
        // These panels give way to the first-world dialog and return when it is gone.
        for (uint32_t code : {SCN_CHAR_SELECT_AWARDS, SCN_CHAR_SELECT_WORLD, SCN_CHAR_SELECT_PLAY_TIME,
                              SCN_CHAR_SELECT_INFO, SCN_CHAR_SELECT_LIST, SCN_CHAR_SELECT_TRAY})
            ShowChild(code, !dialog);
    }

    void UpdateCountText() {
        const uint32_t count = FrameGetChild(m_frameId, SCN_CHAR_SELECT_COUNT);
        if (!count)
            return;
        const unsigned characters = CountCharacters(false), beta = CountCharacters(true);
        TArray<char16_t> text;
        TextSetBufferStrWithParams(&text, TEXT_COUNT,
                                   {TextParam::Number(PARAM_NUMBER_FIRST, characters),
                                    TextParam::Number(PARAM_NUMBER_SECOND, Slots())});
        // Built from the inside out. With 4 of 6 normal and 1 of 2 beta characters, the beta
        // figures 1 and 2 make their own count text, that text goes with the plus sign into the
        // surrounding one, and the result joins the text for 4 and 6. Without beta characters the
        // first text stands alone.
        if (beta) {
            TArray<char16_t> betaCount, around, both;
            TextSetBufferStrWithParams(&betaCount, TEXT_COUNT,
                                       {TextParam::Number(PARAM_NUMBER_FIRST, beta),
                                        TextParam::Number(PARAM_NUMBER_SECOND, BetaSlots())});
            TextSetBufferStrWithParams(&around, TEXT_AROUND,
                                       {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{u"+ "}),
                                        TextParam::Coded(PARAM_CODED_FIRST, TextCoded(betaCount.Data()))});
            TextSetBufferStrWithParams(&both, TEXT_COUNT_WITH_BETA,
                                       {TextParam::Coded(PARAM_CODED_FIRST, TextCoded(text.Data())),
                                        TextParam::Coded(PARAM_CODED_SECOND, TextCoded(around.Data()))});
            text = both;
        }
        CtlTextSetCodedText(count, text.Data());
    }

    // ---- idle fading ----

    void FadePanels(float from, float to, float seconds, uint32_t flags) {
        // Goes by code and not by a list of frames, so the fade takes in whichever of these
        // children exist at the moment.
        for (uint32_t code = 0; code < PANEL_CODES; ++code)
            if (const uint32_t child = FrameGetChild(m_frameId, code))
                FrameTweenOpacity(child, from, to, seconds, flags);
    }

    void HidePanels() {
        // The countdown has done its work; without this the timer could fire again while the
        // panels are hidden.
        FrameKillTimer(m_frameId, TIMER_IDLE);
        FadePanels(1, 0, HIDE_SECONDS, 4);
        m_idle = SCN_CHAR_SELECT_IDLE_HIDDEN;
    }

    // Input shows the panels again and restarts the countdown. Panels that
    // are showing fade in from where they are rather than from nothing, so
    // that moving the pointer over a shown scene does not flash it.
    void ShowPanels() {
        FrameKillTimer(m_frameId, TIMER_IDLE);
        if (m_idle == SCN_CHAR_SELECT_IDLE_HIDDEN)
            FadePanels(0, 1, SHOW_SECONDS, 0);
        // Back to visible even if nothing was hidden, because Update sets a new timer from this
        // state alone. Input ten seconds into the countdown therefore gives another full 15
        // seconds.
        m_idle = SCN_CHAR_SELECT_IDLE_VISIBLE;
    }

    // Actions 68 to 70 do not count as input here or on release, so a screenshot can be taken of
    // the scene with its panels hidden.
    void OnActionActivate(uint32_t action) override {
        if (action < BINDINGS_KEPT_FIRST || action > BINDINGS_KEPT_LAST)
            ShowPanels();
    }
    void OnActionRelease(uint32_t action) override {
        if (action < BINDINGS_KEPT_FIRST || action > BINDINGS_KEPT_LAST)
            ShowPanels();
    }

    // ---- arrange ----

    void Place(uint32_t code, uint32_t flags, Rect2f* area, float fixedWidth = 0) {
        // The area is passed on by pointer and used again for the next child, so the order of the
        // calls in Arrange is part of the layout. A missing child leaves the area as it was.
        const uint32_t child = FrameGetChild(m_frameId, code);
        if (!child)
            return;
        FrameMarginsParams params{};
        // A width of 0 means that none is forced on the child; a positive one is marked as fixed
        // for the frame layer.
        if (fixedWidth > 0) {
            params.inputMask = FrameMarginsParams::INPUT_WIDTH_FIXED;
            params.width = fixedWidth;
            FrameSetMargins(child, flags, area, &params);
        } else {
            FrameSetMargins(child, flags, area, nullptr);
        }
    }

    void Arrange(float width, float height) {
        Rect2f r = Host().SafeRect(width, height);
        const float h = 0.5f * 20.0f;
        Place(SCN_CHAR_SELECT_BANNER, 33, &r);
        Place(SCN_CHAR_SELECT_TRAY, 20, &r);
        Place(SCN_CHAR_SELECT_AWARDS, 24, &r);
        FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &r, h);
        FrameMarginsInset(FRAME_MARGINS_PLACE_RIGHT, &r, h);
        // Kept before the count and the list change r, so that the button row can start from the
        // full area inside the side margins.
        const Rect2f r2 = r;
        FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &r, 8);
        Place(SCN_CHAR_SELECT_COUNT, 0x103, &r);
        FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &r, h);
        Place(SCN_CHAR_SELECT_LIST, 0x103, &r);
        // Takes a third of the width that is left: about 400 units of 1200. The drag distance for
        // a full turn of the doll follows from this, as it is the widget's width.
        Place(SCN_CHAR_SELECT_ROTATION, 0x42, &r, 0.3333f * (r.x1 - r.x0));
        Rect2f top = r;
        // The play-time notice and the information panel share a strip 249 units high, each with
        // its own copy, so that placing one does not move the other.
        top.y1 = top.y0 + 249;
        Rect2f notice = top;
        FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &notice, 40);
        Place(SCN_CHAR_SELECT_PLAY_TIME, 0x114, &notice);
        FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &top, 50);
        Place(SCN_CHAR_SELECT_INFO, 0x114, &top);
        Rect2f r3 = r2;
        FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &r3, 8);
        // The left and right groups of buttons each work on a copy of the same area, so neither
        // depends on what the other placed.
        Rect2f left = r3;
        Place(SCN_CHAR_SELECT_LOG_OUT, 0x85, &left);
        FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &left, h);
        Place(SCN_CHAR_SELECT_WORLD, 0x85, &left);
        Place(SCN_CHAR_SELECT_DROP_LIST, 5, &left);
        Rect2f right = r3;
        Place(SCN_CHAR_SELECT_DELETE, 0x89, &right);
        FrameMarginsInset(FRAME_MARGINS_PLACE_RIGHT, &right, h);
        // A hidden beta button gets no room, and Create and Play move up into its place. That is
        // why Update asks for a new layout when m_betaShown flips.
        if (m_betaShown) {
            Place(SCN_CHAR_SELECT_CREATE_BETA, 0x89, &right);
            FrameMarginsInset(FRAME_MARGINS_PLACE_RIGHT, &right, h);
        }
        Place(SCN_CHAR_SELECT_CREATE, 0x89, &right);
        FrameMarginsInset(FRAME_MARGINS_PLACE_RIGHT, &right, h);
        Place(SCN_CHAR_SELECT_PLAY, 0x89, &right);
    }
};

}  // namespace

// The pointer is kept, not owned. The host must outlive the scene, whose OnDestroy still calls it;
// null brings back the neutral host.
void ScnCharSelectSetHost(IScnCharSelectHost* host) { s_host = host; }

// Panels should be registered before the scene is created: the procedure is read when a child is
// made, and later checks of the awards panel rely on the same answer. Null restores the scene's
// own panel, and a code past the table is ignored.
void ScnCharSelectSetPanel(uint32_t childCode, FrameProc proc) {
    if (childCode < PANEL_SLOTS)
        s_panels[childCode] = proc;
}

void ScnCharSelectProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCharSelectScene>::Proc(hdr, in, out);
}

uint32_t ScnCharSelectFrame() { return s_scene ? s_scene->m_frameId : 0; }

// A name is required here; the fallback to the first character belongs to
// ScnCharSelectPlayCharacter.
bool ScnCharSelectSelectCharacter(const char16_t* name) { return s_scene && name && name[0] && s_scene->Select(name); }

// Without a name the first character is played, or creation starts if there are none. False means
// that there is no scene or that the selection failed; true means that Play was pressed or called,
// not that the host accepted the character.
bool ScnCharSelectPlayCharacter(const char16_t* name) {
    if (!s_scene)
        return false;
    // Without characters Play is disabled; what it would do is creation.
    const CharSelectList* list = List(s_scene->m_frameId);
    if (list && !list->CharacterCount() && (!name || !name[0])) {
        s_scene->Play();
        return true;
    }
    if (!s_scene->Select(name))
        return false;
    s_scene->PressPlay();
    return true;
}

// Has no effect without a live scene, so a sequence that finishes loading after the scene has
// closed does no harm.
void ScnCharSelectSequenceLoaded() {
    if (s_scene)
        s_scene->OnSequenceLoaded();
}

bool ScnCharSelectActorModel(uint64_t actor, bool secondary, void** model, float* scale) {
    return s_scene && s_scene->ActorModel(actor, secondary, model, scale);
}

// Answers 0, which stands for no actor, for a race slot out of range.
uint64_t ScnCharSelectRaceActor(uint32_t raceSlot) {
    return raceSlot < SCN_CINEMA_RACE_SLOTS ? SCN_CINEMA_ACTOR_SELECT_RACE[raceSlot] : 0;
}

bool ScnCharSelectGetState(ScnCharSelectState* state) {
    if (!s_scene)
        return false;
    s_scene->GetState(state);
    return true;
}

// Without a scene there is nothing to wait for, so the answer is true.
bool ScnCharSelectShownWhole() { return !s_scene || s_scene->ShownWhole(); }

// Returns the full count even when it is more than the capacity: for 6 characters and a capacity
// of 4, four pointers are written and 6 comes back, so a call with capacity 0 just asks for the
// number. The pointers lead into the list's items and must be used before the list is rebuilt.
unsigned ScnCharSelectListNames(const char16_t** names, unsigned capacity) {
    const CharSelectList* list = s_scene ? List(s_scene->m_frameId) : nullptr;
    if (!list)
        return 0;
    const unsigned count = list->CharacterCount();
    for (unsigned i = 0; i < count && i < capacity; ++i)
        names[i] = list->Item(i)->Entry().name;
    return count;
}
