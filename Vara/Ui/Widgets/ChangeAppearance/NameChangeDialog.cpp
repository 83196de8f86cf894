// The name-change dialog.

#include "Vara/Ui/Widgets/ChangeAppearance/NameChangeDialog.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Event/Evt.h"
#include "Engine/Text/TextApi.h"
#include "Services/VaraLib/GmName.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/NameCreator/NameCreator.h"
#include "Vara/World/Item/ItCliItem.h"

namespace NameChangeDialogFile {

constexpr uint32_t TEXT_STYLES = 0x10, BUTTON_STYLES = 0x10, BOX_STYLES = 0x8000;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F;
constexpr int32_t FONT = 11;
constexpr uint32_t CURRENT_NAME_COLOR = 0xFFFFE49C;
constexpr uint32_t BACKGROUND_BASE = 26, CORNER_ICON = 17;
constexpr Coord2f SIZE{675, 314};
constexpr float MARGIN = 16, GAP = 8, RULES_WIDTH = 300;
constexpr uint32_t CREATOR_CHARACTER = 1;
// The timer of the quiet time before a check.
constexpr uint32_t TIMER_CHECK = 0;

// While a sender is unset, the matching request goes through the game's own network or character
// call, so installing one hook leaves the other path as it was.
NameChangeSenders s_senders;
NameChangeAnswerFn s_answerListener = nullptr;

void CheckName(uint32_t nameType, const char16_t* name) {
    if (s_senders.checkName)
        s_senders.checkName(nameType, name);
    else
        NetVaraClientRequestNameChange(nameType, name);
}

bool RenameWithItem(uint32_t itemId, const char16_t* name) {
    return s_senders.renameWithItem ? s_senders.renameWithItem(itemId, name) : CharRequestRenameItem(itemId, name);
}

uint32_t CreateText(uint32_t parent, uint32_t code, const char16_t* coded) {
    const uint32_t text = FrameCreate(parent, TEXT_STYLES, code, CtlDialogTextProc, nullptr);
    if (!text)
        return 0;
    FrameSetMouseInput(text, 0);
    CtlTextSetFont(text, FONT);
    CtlTextSetCodedText(text, coded);
    return text;
}

// The label array is local and its text lives only until this function returns, so the pointer
// given as the create parameter is good during creation only.
uint32_t CreateButton(uint32_t parent, uint32_t code, uint32_t textId) {
    const TArray<char16_t> label = UiText(textId);
    const uint32_t button =
        FrameCreate(parent, BUTTON_STYLES, code, CtlBtnNormalProc, const_cast<char16_t*>(label.Data()));
    if (button)
        FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
    return button;
}

class CNameChangeDialog;
// The one open dialog, set in OnCreate and cleared in OnDestroy. The free functions at the end
// reach the dialog through it, as a network event carries no frame.
CNameChangeDialog* s_open = nullptr;

// The event is an EventNet header followed by dataBytes of payload. The first size check must come
// before the second, because it keeps the subtraction from going below zero.
void OnNetEvent(EvtArgs& args, const void* data) {
    EventNet net;
    if (args.bytes < sizeof net)
        return;
    std::memcpy(&net, data, sizeof net);
    if (net.dataBytes > args.bytes - sizeof net)
        return;
    (void)NameChangeDialogOnNetEvent(net.subType, static_cast<const uint8_t*>(data) + sizeof net, net.dataBytes);
}

// An edit puts the state to typing and starts the quiet-time timer; the timer sends the check and
// moves to checking; the answer makes the name available or unavailable. Confirm is enabled only
// for an available name that also passes the entry's own rules, and it opens a question box whose
// OK sends the rename. The dialog hosts both the entry and the rules panel, which call back into
// it, and watches the item so that it closes when the item goes.
class CNameChangeDialog final : public CCtlController,
                                private Ui::INameCreatorEntryHost,
                                private Ui::INameCreatorRulesHost,
                                private ItemClient::IItemNotify {
public:
    void OnCreate(void*) override {
        ASSERTMSG(!s_open, "!s_nameChangeDialog");
        s_open = this;
        // The answers come as network events of the client thread (a frame
        // tree without one, as in the tools, gets them handed in).
        if ((m_listening = EvtContextGet() != nullptr))
            EvtRegisterHandler(EVENT_NET, &OnNetEvent, 0);
        CharClient::CContext* characters = CharClientContext();
        m_character = characters ? characters->GetControlledCharacter() : nullptr;
        if (!m_character)
            LogPrintfA(LOG_ERROR, "name change: no controlled character");
        if (const uint32_t dialog = FrameGetParent(m_frameId); dialog && FrameHasClass(dialog, CtlDialogProc)) {
            CtlDialogSetTitle(dialog, TextEncodeStr(NAME_CHANGE_TEXT_TITLE));
            CtlDialogSetBackgroundBase(dialog, BACKGROUND_BASE);
            CtlDialogSetCornerIcon(dialog, CORNER_ICON);
            CtlDialogSetBackgroundWipe(dialog, 0);
            CtlDialogSetBackgroundMask(dialog, 1);
            CtlDialogSetBackgroundMask2(dialog, 1);
            CtlDialogSetContentMargins(dialog, Rect2f{32, 14, 14, 14});
        }
        // The rules panel is made before the entry, so rules callbacks that arrive before the
        // entry exists find none; FailedRuleFlags and VacantCount have answers for that case.
        FrameCreate(m_frameId, 0x30, NAME_CHANGE_CHILD_RULES, Ui::NameCreatorRulesProc,
                    static_cast<Ui::INameCreatorRulesHost*>(this));
        if (Ui::CNameCreatorRules* rules = Rules()) {
            rules->SetNameMode(ParamGetFlag(PARAM_FLAG_YOTD) ? NAME_MODE_CHS : NAME_MODE_ENGLISH);
            rules->Refresh();
        }
        CreateText(m_frameId, NAME_CHANGE_CHILD_CAPTION, UiText(NAME_CHANGE_TEXT_CAPTION).Data());
        TArray<char16_t> current;
        const char16_t* name = m_character ? m_character->GetName() : nullptr;
        // The control takes coded text while a character name is plain text, so the name is
        // wrapped as a literal parameter instead of being passed as code.
        TextSetBufferStrWithParams(&current, UI_TEXT_LITERAL_LINE,
                                   {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{name ? name : u""})});
        if (const uint32_t text = CreateText(m_frameId, NAME_CHANGE_CHILD_CURRENT, current.Data()))
            CtlTextSetColor(text, CURRENT_NAME_COLOR);
        CreateText(m_frameId, NAME_CHANGE_CHILD_PROMPT, UiText(NAME_CHANGE_TEXT_PROMPT).Data());
        FrameCreate(m_frameId, 0x30, NAME_CHANGE_CHILD_ENTRY, Ui::NameCreatorEntryProc,
                    static_cast<Ui::INameCreatorEntryHost*>(this));
        // Starts disabled to agree with the initial state; from here on Refresh alone switches it.
        if (const uint32_t confirm = CreateButton(m_frameId, NAME_CHANGE_CHILD_CONFIRM, NAME_CHANGE_TEXT_CONFIRM))
            FrameEnable(confirm, false);
        CreateButton(m_frameId, NAME_CHANGE_CHILD_CANCEL, NAME_CHANGE_TEXT_CANCEL);
        // Set last: until then Refresh and TextChanged return at once, so callbacks during
        // creation neither start a check nor touch children that are not there yet.
        m_ready = true;
    }
    void OnDestroy() override {
        if (m_listening)
            EvtUnregisterHandler(EVENT_NET, &OnNetEvent);
        // Clears the pointer only if it is this dialog's, so that a second instance, which the
        // assertion in OnCreate forbids, would not lose its own entry.
        if (s_open == this)
            s_open = nullptr;
        // The item holds a pointer to this object while registered, so the registration must end
        // before the object does.
        Unbind();
    }

    // Binds the dialog to an item, dropping the earlier one first so that only the current item
    // notifies it. With a null item the dialog still works as a name check, but Rename then closes
    // without sending anything.
    void Open(ItemClient::CItem* item) {
        Unbind();
        m_item = item;
        if (m_item)
            m_item->RegisterNotify(static_cast<ItemClient::IItemNotify*>(this));
        if (Ui::CNameCreatorEntry* entry = Entry())
            entry->Focus();
        Refresh();
    }
    uint32_t State() const { return m_state; }

    // The server's answer for the name last sent.
    void OnAnswer(const NetNameChangeResult& answer) {
        if (answer.value != NET_GAMENAME_TYPE_CHAR) {
            // Another kind of name's answer is none of this dialog's.
            LogPrintfA(LOG_ERROR, "name change: an answer for name type %u ignored", answer.value);
            return;
        }
        // An edit during a check has already moved the state back to typing, so the answer to the
        // older text is dropped here.
        if (m_state != NAME_CHANGE_CHECKING)
            return;
        char16_t current[NAME_CHANGE_NAME_CHARS];
        ReadName(current);
        char16_t answered[NAME_CHANGE_NAME_CHARS];
        StrCopy(answered, answer.name, NAME_CHANGE_NAME_CHARS);
        // The state alone cannot tell two checks apart. If A is sent, then B is typed and sent,
        // A's answer arrives while B is being checked; the names differ, so B waits and is checked
        // again instead of taking A's result.
        if (StrCmp(current, answered, -1) != 0) {
            // The player typed on while the check ran: check the new text.
            StartTyping();
            return;
        }
        m_state = answer.error.error == 0 ? NAME_CHANGE_AVAILABLE : NAME_CHANGE_UNAVAILABLE;
        if (s_answerListener)
            s_answerListener(answered, m_state == NAME_CHANGE_AVAILABLE);
        Refresh();
    }

    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = SIZE; }
    // The rules at the top left; caption, current name, prompt and entry
    // down the right from the top; the buttons at the bottom right (frame
    // y runs up from the bottom).
    void OnArrange(FrameArrangeRecord* record) override {
        const float w = record->width, h = record->height;
        const uint32_t rules = FrameGetChild(m_frameId, NAME_CHANGE_CHILD_RULES);
        const Coord2f r = FrameMeasureOrZero(rules, Coord2f{RULES_WIDTH, h});
        // The panel is cut to the frame's height and hung from the top: with h = 314 and a
        // measured height of 200 it sits at y = 114.
        const float rulesHeight = r.y < h ? r.y : h;
        FrameSetPosSize(rules, Coord2f{0, h - rulesHeight}, Coord2f{RULES_WIDTH, rulesHeight});
        // At the native width of 675 the column starts at 316 and is 359 wide.
        const float left = RULES_WIDTH + MARGIN, width = w - left;
        float top = h;
        for (uint32_t code : {NAME_CHANGE_CHILD_CAPTION, NAME_CHANGE_CHILD_CURRENT, NAME_CHANGE_CHILD_PROMPT,
                              NAME_CHANGE_CHILD_ENTRY}) {
            const uint32_t child = FrameGetChild(m_frameId, code);
            const Coord2f size = FrameMeasureOrZero(child, Coord2f{width, h});
            // Lowers top by the child's height first, because a position names the bottom edge.
            // From h = 314 a caption 20 high lands at y = 294, and the next child's upper edge is
            // at 286.
            top -= size.y;
            // Only the entry is stretched to the column; the texts keep their measured width.
            FrameSetPosSize(child, Coord2f{left, top}, Coord2f{code == NAME_CHANGE_CHILD_ENTRY ? width : size.x, size.y});
            top -= GAP;
        }
        float x = w;
        // Laid out from the right edge, so cancel comes first and ends up outermost. With w = 675
        // and a cancel button 100 wide, cancel starts at 575 and confirm ends at 567.
        for (uint32_t code : {NAME_CHANGE_CHILD_CANCEL, NAME_CHANGE_CHILD_CONFIRM}) {
            const uint32_t child = FrameGetChild(m_frameId, code);
            const Coord2f size = FrameGetNativeSizeOrZero(child);
            x -= size.x;
            FrameSetPosSize(child, Coord2f{x, 0}, size);
            x -= GAP;
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_TIMER) {
            const auto* timer = static_cast<const FrameTimerRecord*>(in);
            // A tick in any state but typing is ignored, so once a check has gone out no further
            // tick repeats it.
            if (timer->id == TIMER_CHECK && m_state == NAME_CHANGE_TYPING)
                SendCheck();
            return;
        }
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        // The click only raises the question; the rename itself waits for the box's OK further
        // down.
        if (record->childCode == NAME_CHANGE_CHILD_CONFIRM && record->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            record->handled = 1;
            AskConfirm();
        } else if (record->childCode == NAME_CHANGE_CHILD_CANCEL && record->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            record->handled = 1;
            FrameClose(m_frameId);
        } else if (record->childCode == NAME_CHANGE_CHILD_BOX && record->notifyId == CTL_MESSAGE_BOX_NOTIFY_OK) {
            record->handled = 1;
            Rename();
        }
    }

private:
    Ui::CNameCreatorEntry* Entry() const {
        const uint32_t entry = FrameGetChild(m_frameId, NAME_CHANGE_CHILD_ENTRY);
        return entry ? static_cast<Ui::CNameCreatorEntry*>(FrameGetInstance(entry)) : nullptr;
    }
    Ui::CNameCreatorRules* Rules() const {
        const uint32_t rules = FrameGetChild(m_frameId, NAME_CHANGE_CHILD_RULES);
        return rules ? static_cast<Ui::CNameCreatorRules*>(FrameGetInstance(rules)) : nullptr;
    }
    uint32_t Confirm() const { return FrameGetChild(m_frameId, NAME_CHANGE_CHILD_CONFIRM); }
    // Joins the entry's local rules with the server's verdict. Refresh uses it for the button and
    // AskConfirm tests it again, so both follow the same condition.
    bool CanConfirm() const {
        const Ui::CNameCreatorEntry* entry = Entry();
        return entry && entry->IsValid() && m_state == NAME_CHANGE_AVAILABLE;
    }
    // Gives an empty string when there is no entry or no text. Longer text is cut to the buffer,
    // and as each comparison in this class reads the name through here, both sides are cut alike.
    void ReadName(char16_t (&out)[NAME_CHANGE_NAME_CHARS]) const {
        out[0] = 0;
        if (const Ui::CNameCreatorEntry* entry = Entry()) {
            TArray<char16_t> text;
            entry->GetText(&text);
            if (text.Count())
                StrCopy(out, text.Data(), NAME_CHANGE_NAME_CHARS);
        }
    }

    void Refresh() {
        if (!m_ready)
            return;
        if (Ui::CNameCreatorRules* rules = Rules())
            rules->Refresh();
        FrameEnable(Confirm(), CanConfirm());
    }
    // Each edit restarts the full wait, so a burst of typing costs one check: with a delay D and
    // edits at 0 and D/2, the check goes out at 3D/2. Leaving the available state also disables
    // confirm through Refresh.
    void StartTyping() {
        if (m_state == NAME_CHANGE_TYPING)
            FrameKillTimer(m_frameId, TIMER_CHECK);
        m_state = NAME_CHANGE_TYPING;
        FrameSetTimer(m_frameId, TIMER_CHECK, NAME_CHANGE_CHECK_DELAY);
        Refresh();
    }
    void SendCheck() {
        char16_t name[NAME_CHANGE_NAME_CHARS];
        ReadName(name);
        // Set before the request goes out, since OnAnswer accepts answers only in this state and a
        // sender hook may answer from within the call.
        m_state = NAME_CHANGE_CHECKING;
        CheckName(NET_GAMENAME_TYPE_CHAR, name);
        Refresh();
    }
    void AskConfirm() {
        // Enter and the button both lead here, so an existing box is looked for to keep a second
        // one from being stacked on it.
        if (!CanConfirm() || FrameGetChild(m_frameId, NAME_CHANGE_CHILD_BOX))
            return;
        CtlMessageBoxCreate3(m_frameId, BOX_STYLES, NAME_CHANGE_CHILD_BOX, UiText(NAME_CHANGE_TEXT_QUESTION).Data(),
                             UiText(NAME_CHANGE_TEXT_OK).Data(), UiText(NAME_CHANGE_TEXT_CANCEL).Data());
    }
    // Runs on the box's OK. The name is read from the entry again, and the dialog closes whether
    // or not the request could be sent; it does not wait for the outcome.
    void Rename() {
        if (m_item) {
            char16_t name[NAME_CHANGE_NAME_CHARS];
            ReadName(name);
            if (!RenameWithItem(m_item->GetId(), name))
                LogPrintfA(LOG_ERROR, "name change: the rename was not sent");
        }
        FrameClose(m_frameId);
    }

    // May be called repeatedly: m_item is non-null exactly while this object is registered with
    // it, so a second call does nothing.
    void Unbind() {
        if (m_item)
            m_item->UnregisterNotify(static_cast<ItemClient::IItemNotify*>(this));
        m_item = nullptr;
    }
    // The item was used up or left: nothing to rename with.
    void ItemGone(ItemClient::CItem* item) {
        ASSERTMSG(item == m_item, "item == m_item");
        if (item != m_item)
            return;
        // Unbinding comes before closing, so m_item is already null if anything still runs on the
        // dialog until its frame is gone, and OnDestroy will not touch the item again.
        Unbind();
        FrameClose(m_frameId);
    }
    void OnItemDestroyed(ItemClient::CItem* item) override { ItemGone(item); }
    void OnItemLocationChanged(ItemClient::CItem* item, CharClient::CInventory*, uint32_t, uint32_t) override {
        ItemGone(item);
    }

    // Ui::INameCreatorEntryHost
    uint32_t CreatorType(uint32_t, Ui::CNameCreatorEntry*) override { return CREATOR_CHARACTER; }
    void TextChanged(uint32_t, Ui::CNameCreatorEntry*) override {
        if (!m_ready)
            return;
        // The entry reports on focus too: only an edit starts the wait.
        char16_t name[NAME_CHANGE_NAME_CHARS];
        ReadName(name);
        // Unchanged text keeps the current state, so focusing the entry does not throw away an
        // available verdict. As m_lastText starts empty, focusing an empty entry sends no check
        // either.
        if (StrCmp(name, m_lastText, -1) == 0) {
            Refresh();
            return;
        }
        StrCopy(m_lastText, name, NAME_CHANGE_NAME_CHARS);
        StartTyping();
    }
    // Goes by the button's enabled state, so Enter can do no more than a click could.
    void EnterPressed(uint32_t, Ui::CNameCreatorEntry*) override {
        if (FrameIsEnabled(Confirm()))
            AskConfirm();
    }
    void NameModeChanged(uint32_t, Ui::CNameCreatorEntry*, uint32_t mode) override {
        if (Ui::CNameCreatorRules* rules = Rules())
            rules->SetNameMode(mode);
    }
    // Ui::INameCreatorRulesHost
    uint32_t CreatorType() override { return CREATOR_CHARACTER; }
    // Without an entry every flag counts as failed, so the panel cannot show a rule as met before
    // there is a name to judge.
    uint32_t FailedRuleFlags() override {
        const Ui::CNameCreatorEntry* entry = Entry();
        return entry ? entry->GetFailedRuleFlags() : 0xFFFFFFFF;
    }
    uint32_t VacantCount() override {
        const Ui::CNameCreatorEntry* entry = Entry();
        return entry ? entry->GetVacantCount() : 0;
    }
    bool ShowAvailability() override { return true; }
    // Typing and checking both give 2, meaning no verdict yet; 0 and 1 are the unavailable and
    // available verdicts.
    uint32_t AvailabilityState() override {
        return m_state == NAME_CHANGE_UNAVAILABLE ? 0 : m_state == NAME_CHANGE_AVAILABLE ? 1 : 2;
    }

    CharClient::CCharacter* m_character = nullptr;
    ItemClient::CItem* m_item = nullptr;
    // Begins as unavailable, so confirming needs a successful check first.
    uint32_t m_state = NAME_CHANGE_UNAVAILABLE;
    char16_t m_lastText[NAME_CHANGE_NAME_CHARS] = {};
    bool m_ready = false;
    bool m_listening = false;
};

}  // namespace NameChangeDialogFile

using namespace NameChangeDialogFile;

void NameChangeDialogSetSenders(const NameChangeSenders& senders) { s_senders = senders; }
void NameChangeDialogSetAnswerListener(NameChangeAnswerFn listener) { s_answerListener = listener; }

void NameChangeDialogProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CNameChangeDialog>::Proc(hdr, in, out);
}

// Op 1 hands the page its item, passed as an integer in a. The class test must precede the cast,
// as the frame's instance is taken to be this dialog; 0 means the operation was not taken.
uint64_t NameChangeDialogPageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t) {
    if (op != 1 || !pageFrame || !FrameHasClass(pageFrame, NameChangeDialogProc))
        return 0;
    static_cast<CNameChangeDialog*>(FrameGetInstance(pageFrame))
        ->Open(reinterpret_cast<ItemClient::CItem*>(static_cast<uintptr_t>(a)));
    return 1;
}

// With no dialog open the result is the same as for a newly made one.
uint32_t NameChangeDialogState() { return s_open ? s_open->State() : NAME_CHANGE_UNAVAILABLE; }

// True means the event was a name-change answer, even if it was too short to use or no dialog was
// open to receive it.
bool NameChangeDialogOnNetEvent(uint32_t subType, const void* data, uint32_t bytes) {
    if (subType != NET_EVENT_NAME_CHANGE)
        return false;
    if (bytes < sizeof(NetNameChangeResult)) {
        LogPrintfA(LOG_ERROR, "name change: an answer of %u bytes", bytes);
        return true;
    }
    NetNameChangeResult answer;
    std::memcpy(&answer, data, sizeof answer);
    // The name comes from the network and may fill its array with no terminator, so the last
    // character of the local copy is forced to zero before OnAnswer treats it as a string.
    answer.name[sizeof answer.name / sizeof answer.name[0] - 1] = 0;
    if (s_open)
        s_open->OnAnswer(answer);
    return true;
}
