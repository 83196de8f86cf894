// The megaphone dialog.

#include "Vara/Ui/Widgets/Dialog/DlgMegaphone.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/World/Item/ItemConst.h"

namespace DlgMegaphoneFile {

// Runs the page of the megaphone dialog: it builds a caption, an edit box and a send button, shows
// a clock while a cool-down runs, and sends one line through the chat context. The object listens
// to the item, if there is one, and to the chat context, and gives up both when it goes. Creation
// and the frame update message lead to Update, and the chat's refresh to OnRefresh; between them
// they set and clear the blocked bit that EnableSend and SendLine check. The free functions at the
// end write the clock, test an item and open the dialog through the dialog manager.
constexpr uint32_t TEXT_STYLES = 0x10, EDIT_STYLES = 0x2E010, BUTTON_STYLES = 0x10;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F;
constexpr int32_t FONT = 9;
constexpr uint32_t CORNER_ICON = 16, BACKGROUND_BASE = 25;
constexpr int32_t TITLE_ICON = 145;
constexpr Coord2f SIZE{360, 280};
constexpr float GAP = 5, SIDE = 15;
// Layout flags: stacked down a column (full width, centred), docked at the
// bottom, centred.
constexpr uint32_t DOWN_CENTRED = 0x112, UP_CENTRED = 0x103, FILL = 0x60, TOP = 0x10, BOTTOM = 0x1;
// The blocked bit: a cool-down runs, or this dialog sent its line.
constexpr uint32_t FLAG_BLOCKED = 0x1;

// Makes a text child that takes no mouse input. A textId of 0 leaves it empty for the caller to
// fill, as Update does with the clock; the result is 0 when the frame could not be made.
uint32_t CreateText(uint32_t parent, uint32_t code, uint32_t textId) {
    const uint32_t text = FrameCreate(parent, TEXT_STYLES, code, CtlDialogTextProc, nullptr);
    if (!text)
        return 0;
    FrameSetMouseInput(text, 0);
    CtlTextSetFont(text, FONT);
    if (textId)
        CtlTextSetCodedText(text, UiText(textId).Data());
    return text;
}

class CMegaphone final : public CCtlController, private ItemClient::IItemNotify, private ChatClient::IContextNotify {
public:
    void OnCreate(void* createParam) override {
        // The opener hands a word that holds the item (0: the account's
        // skill); none reads as the skill.
        if (!createParam)
            LogPrintfA(LOG_ERROR, "megaphone: opened without its item word");
        // The word is read once and its address is not kept, so it has to be valid only during the
        // creation.
        const uint64_t word = createParam ? *static_cast<const uint64_t*>(createParam) : 0;
        m_item = reinterpret_cast<ItemClient::CItem*>(static_cast<uintptr_t>(word));
        const uint32_t dialog = FrameGetParent(m_frameId);
        // The icon, title and margins belong to the dialog around the page, so they are set only
        // when the parent really is one; under another parent the page still works without them.
        if (dialog && FrameHasClass(dialog, CtlDialogProc)) {
            CtlDialogSetCornerIcon(dialog, CORNER_ICON);
            CtlDialogSetBackgroundBase(dialog, BACKGROUND_BASE);
            CtlDialogSetBackgroundMask(dialog, 0);
            CtlDialogSetBackgroundMask2(dialog, 0);
            CtlDialogSetTitle(dialog, TextEncodeStr(DLG_MEGAPHONE_TEXT_TITLE), TITLE_ICON);
            CtlDialogSetContentMargins(dialog, Rect2f{0, 0, 0, 15});
        }
        if (m_item) {
            // Only a megaphone broadcasts: another item sends nothing.
            if (!DlgMegaphoneIsMegaphone(m_item)) {
                LogPrintfA(LOG_ERROR, "megaphone: item %u is no megaphone", m_item->GetId());
                // The pointer is cleared before the close because no listener was registered on
                // this item, and Unlisten would otherwise unregister one. Returning here also
                // means no children, no chat listener and no update subscription.
                m_item = nullptr;
                FrameClose(m_frameId);
                return;
            }
            m_item->RegisterNotify(static_cast<ItemClient::IItemNotify*>(this));
        }
        // The context may be missing: Update then sees no cool-down, and SendLine ends in its
        // not-sent branch.
        if ((m_chat = ChatClientContext()))
            m_chat->AddListener(static_cast<ChatClient::IContextNotify*>(this));
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
        m_subscribed = true;
        CreateText(m_frameId, DLG_MEGAPHONE_CHILD_CAPTION, DLG_MEGAPHONE_TEXT_CAPTION);
        if (const uint32_t edit = FrameCreate(m_frameId, EDIT_STYLES, DLG_MEGAPHONE_CHILD_EDIT, CtlEditBoxProc, nullptr)) {
            // The edit box is handed a bare pointer to the hint, so the text sits in a member that
            // lives as long as this object and not in a local.
            m_hint = UiText(DLG_MEGAPHONE_TEXT_HINT);
            CtlEditSendValue(edit, CTL_EDIT_MSG_SET_HINT, reinterpret_cast<uintptr_t>(m_hint.Data()));
            // SendLine does not check the length again; this limit on the box is the only one
            // here.
            CtlEditSendValue(edit, CTL_EDIT_MSG_SET_MAX_CHARS, DLG_MEGAPHONE_CHARS);
            FrameSetFocus(edit);
            // The dialog's own activation may take the focus as it comes
            // up: the box takes it again on the first frame it shows.
            m_focusPending = true;
        }
        const TArray<char16_t> send = UiText(DLG_MEGAPHONE_TEXT_SEND);
        if (const uint32_t button = FrameCreate(m_frameId, BUTTON_STYLES, DLG_MEGAPHONE_CHILD_SEND, CtlBtnNormalProc,
                                                const_cast<char16_t*>(send.Data()))) {
            FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
            // Nothing to send yet.
            FrameEnable(button, false);
        }
        // Comes last because it works on the children made above: a cool-down already running adds
        // the clock, relabels Send and blocks it. It also drops the update subscription if neither
        // a clock nor the focus needs it.
        Update();
    }
    void OnDestroy() override { Unlisten(); }

    void BuildLayout(CtlWidgetLayout* layout) override {
        // From here on Relayout may build the layout again; before this, a new clock is simply
        // picked up by the first layout.
        m_laidOut = true;
        // The column takes the whole page (the page has its fixed size).
        layout->BeginColumn(FILL);
        layout->AddSpace(GAP, TOP);
        layout->AddFrame(DLG_MEGAPHONE_CHILD_CAPTION, DOWN_CENTRED);
        layout->AddFrame(DLG_MEGAPHONE_CHILD_SEND, UP_CENTRED);
        // The clock has a place only while its frame exists, which is why Update calls Relayout
        // whenever it makes or destroys that frame.
        if (FrameGetChild(m_frameId, DLG_MEGAPHONE_CHILD_CLOCK)) {
            layout->AddFrame(DLG_MEGAPHONE_CHILD_CLOCK, UP_CENTRED);
            layout->AddSpace(GAP, BOTTOM);
        }
        layout->AddSpace(GAP, TOP);
        // The box takes what is left, 15 in from either side.
        layout->AddFrame(DLG_MEGAPHONE_CHILD_EDIT, FILL)->SetInsets(SIDE, 0, SIDE, 0);
        layout->End();
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = SIZE; }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_UPDATE) {
            // The flag is cleared so that the focus is taken once and not pulled back on later
            // updates. Update keeps the subscription while the flag is set, so the clearing must
            // come before the call below.
            if (m_focusPending && Edit() && FrameIsShown(m_frameId)) {
                m_focusPending = false;
                FrameSetFocus(FrameGetChild(m_frameId, DLG_MEGAPHONE_CHILD_EDIT));
            }
            Update();
            return;
        }
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        // Enter in the box does not call SendLine itself: it sends Send a click message, and the
        // line goes when the button reports a click.
        if (record->childCode == DLG_MEGAPHONE_CHILD_EDIT) {
            if (record->notifyId == CTL_EDIT_NOTIFY_CHANGED)
                EnableSend();
            else if (record->notifyId == CTL_EDIT_NOTIFY_ENTER)
                FrameSendMsg(Send(), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        } else if (record->childCode == DLG_MEGAPHONE_CHILD_SEND && record->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            SendLine();
        }
    }

private:
    uint32_t Edit() const { return FrameGetChild(m_frameId, DLG_MEGAPHONE_CHILD_EDIT); }
    uint32_t Send() const { return FrameGetChild(m_frameId, DLG_MEGAPHONE_CHILD_SEND); }
    bool HasText() const { return Edit() && CtlEditGetTextLength(Edit()) != 0; }

    // Send is usable with text while nothing blocks it.
    void EnableSend() {
        if (const uint32_t send = Send())
            FrameEnable(send, !(m_flags & FLAG_BLOCKED) && HasText());
    }

    // The cool-down's clock, while it runs; at its end Send is usable again
    // once there is text to send.
    void Update() {
        // Called from OnCreate and then on each update message while subscribed. Without a chat
        // context the cool-down counts as 0.
        const uint32_t ms = m_chat ? m_chat->GetMegaphoneCooldown() : 0;
        if (ms) {
            char16_t clock[16];
            DlgMegaphoneClock(ms, clock);
            uint32_t text = FrameGetChild(m_frameId, DLG_MEGAPHONE_CHILD_CLOCK);
            // Only a new clock changes the layout; later updates just replace its text.
            const bool created = !text;
            if (!text)
                text = CreateText(m_frameId, DLG_MEGAPHONE_CHILD_CLOCK, 0);
            TArray<char16_t> line;
            TextSetBufferStrWithParams(&line, DLG_MEGAPHONE_TEXT_CLOCK,
                                       {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{clock})});
            CtlTextSetCodedText(text, line.Data());
            if (created)
                Relayout();
        } else {
            if (const uint32_t clock = FrameGetChild(m_frameId, DLG_MEGAPHONE_CHILD_CLOCK)) {
                FrameDestroy(clock);
                Relayout();
            }
            // Updates are needed only while a clock counts down or the focus is pending. OnRefresh
            // subscribes again when a new line goes out.
            if (m_subscribed && !m_focusPending) {
                FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
                m_subscribed = false;
            }
        }
        // What follows runs only when the cool-down starts or ends, not on each update. With 5000
        // ms left and m_cooling false, the bit is set and Send gets the waiting label; the later
        // updates return here until 0 ms clears the bit and brings the label back.
        const bool blocked = ms != 0;
        if (m_cooling == blocked)
            return;
        m_cooling = blocked;
        if (m_sent)
            return;  // this dialog's line went: it stays blocked
        m_flags = blocked ? (m_flags | FLAG_BLOCKED) : (m_flags & ~FLAG_BLOCKED);
        if (const uint32_t send = Send())
            CtlBtnSetText(send, TextCoded{UiText(blocked ? DLG_MEGAPHONE_TEXT_WAIT : DLG_MEGAPHONE_TEXT_SEND).Data()});
        EnableSend();
    }

    // The clock came or went (the first layout follows the creation).
    void Relayout() {
        if (!m_laidOut)
            return;
        m_layout.Clear();
        BuildLayout(&m_layout);
        FrameInvalidateArrange(m_frameId);
    }

    // A megaphone line went out (this dialog's or another's): nothing more
    // goes from here until the cool-down is over.
    void OnRefresh() override {
        if (m_flags & FLAG_BLOCKED)
            return;
        m_flags |= FLAG_BLOCKED;
        if (const uint32_t send = Send()) {
            FrameEnable(send, false);
            CtlBtnSetText(send, TextCoded{UiText(DLG_MEGAPHONE_TEXT_WAIT).Data()});
        }
        // The cool-down the line started ends the block.
        m_cooling = false;
        // Update may have ended the subscription while nothing ran. Without a new one the clock
        // would not appear and the end of the cool-down would go unnoticed.
        if (!m_subscribed) {
            FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
            m_subscribed = true;
        }
    }

    // Checks the block and the text itself and does not rely on Send being disabled. The item's id
    // goes with the line, or 0 when the account's skill is used.
    void SendLine() {
        if (m_sent || (m_flags & FLAG_BLOCKED) || !HasText())
            return;
        TArray<char16_t> text;
        CtlEditGetTextArray(Edit(), &text);
        // Covers an empty array as well as one that holds only its terminator, before the pointer
        // is passed on.
        if (!text.Count() || !text[0])
            return;
        const uint32_t caption = FrameGetChild(m_frameId, DLG_MEGAPHONE_CHILD_CAPTION);
        // A line that did not go (no game connection) starts no cool-down:
        // the dialog stays with its text and says so, and Send may try again.
        if (!m_chat || !m_chat->SendMegaphone(m_item ? m_item->GetId() : 0, text.Data())) {
            LogPrintfA(LOG_ERROR, "megaphone: the line was not sent; the dialog keeps it");
            if (caption)
                CtlTextSetCodedText(caption, UiText(DLG_MEGAPHONE_TEXT_NOT_SENT).Data());
            EnableSend();
            return;
        }
        // Both marks are needed: Update clears the blocked bit when a cool-down ends, but returns
        // before that once m_sent is set, so this dialog cannot send a second line while it
        // closes.
        m_sent = true;
        m_flags |= FLAG_BLOCKED;
        FrameEnable(Edit(), false);
        FrameEnable(Send(), false);
        if (caption)
            CtlTextSetCodedText(caption, UiText(DLG_MEGAPHONE_TEXT_SENT).Data());
        FrameClose(m_frameId);
    }

    void OnItemDestroyed(ItemClient::CItem* item) override {
        ASSERTMSG(item == m_item, "item == m_megaphoneItem");
        if (item != m_item)
            return;
        m_item->UnregisterNotify(static_cast<ItemClient::IItemNotify*>(this));
        // Cleared before the close so that Unlisten, which runs at destruction, does not use an
        // item that is gone.
        m_item = nullptr;
        FrameClose(m_frameId);
    }

    // Takes back both registrations, which hold this object's address. The pointers are cleared
    // with them, so a second call does nothing.
    void Unlisten() {
        if (m_item)
            m_item->UnregisterNotify(static_cast<ItemClient::IItemNotify*>(this));
        m_item = nullptr;
        if (m_chat)
            m_chat->RemoveListener(static_cast<ChatClient::IContextNotify*>(this));
        m_chat = nullptr;
    }

    // Null stands for the account's skill, and also for an item that was refused or has gone.
    ItemClient::CItem* m_item = nullptr;
    ChatClient::CContext* m_chat = nullptr;
    TArray<char16_t> m_hint;
    uint32_t m_flags = 0;
    // The cool-down state Update last acted on; it differs from the blocked bit after OnRefresh or
    // SendLine.
    bool m_cooling = false;
    bool m_sent = false;
    bool m_subscribed = false;
    bool m_laidOut = false;
    bool m_focusPending = false;
};

}  // namespace DlgMegaphoneFile

void DlgMegaphoneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgMegaphoneFile::CMegaphone>::Proc(hdr, in, out);
}

void DlgMegaphoneClock(uint32_t ms, char16_t (&out)[16]) {
    // Parts of a second are dropped: 3725999 ms gives 1 hour, 62 % 60 = 2 minutes and 3725 % 60 =
    // 5 seconds, written "1:02:05", while 65000 ms gives "01:05". The largest 32-bit value gives
    // "1193:02:47", which fits the 16 characters.
    const uint32_t hours = ms / 3600000, minutes = ms / 60000 % 60, seconds = ms / 1000 % 60;
    if (hours)
        StrPrintf(out, 16, u"%u:%02u:%02u", hours, minutes, seconds);
    else
        StrPrintf(out, 16, u"%02u:%02u", minutes, seconds);
}

// A null item is no megaphone. The consumable type is compared only after the item type has
// matched.
bool DlgMegaphoneIsMegaphone(const ItemClient::CItem* item) {
    return item && item->GetDef().itemType == ConstItem::ITEM_TYPE_CONSUMABLE &&
           item->GetDef().consumableType == DLG_MEGAPHONE_CONSUMABLE_TYPE;
}

bool DlgMegaphoneOpen(ItemClient::CItem* item) {
    // A null item becomes the word 0, which the page reads as the skill. The word is a local, so
    // the address put in the arguments is good only until this function returns.
    uint64_t word = reinterpret_cast<uintptr_t>(item);
    ScnDialogArgs args;
    args.record = &word;
    return Ui::DialogManagerGet()->Open(DLG_MEGAPHONE_SLOT, args);
}
