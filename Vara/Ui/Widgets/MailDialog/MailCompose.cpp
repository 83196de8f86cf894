// The mail window's compose page and its five attachment slots.

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Scenes/Gameplay/GpParts.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Common/EditMeter/IconEditMeter.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemImage.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/MailDialog/MailInt.h"
#include "Vara/Ui/Widgets/PopupNotice/PopupNotice.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Item/ItCliItem.h"

namespace Ui {

namespace {

constexpr uint32_t CMP_BODY_STYLES = 0xE030, CMP_COIN_STYLES = 0x1000030, CMP_RECIPIENT_STYLES = 0x802030,
                   CMP_SUBJECT_STYLES = 0x2030, CMP_SLOT_STYLES = 0x130, CMP_CLEAR_STYLES = 0x230;
constexpr float CMP_SLOT_SIDE = 54, CMP_CARRIER_WIDTH = 225;
// The drop answers of a slot.
constexpr int32_t CMP_DROP_ACCEPT = 5, CMP_DROP_REFUSE = 1;
// The slots' image and overlay.
enum : uint32_t { CMP_SLOT_CHILD_IMAGE = 0, CMP_SLOT_CHILD_OVERLAY = 1 };
constexpr uint32_t CMP_SLOT_BACKGROUND = 0x3062C;

}  // namespace

// The rule a slot applies to a dragged item: tradeable to a letter, carried
// in the bags or the shared slots, and not bound.
bool CmpItemSlotAccepts(const ItemClient::CItem* item) {
    if (!item || !item->IsItemMailable(1))
        return false;
    const uint32_t location = item->GetLocationType();
    if (location != CharClient::ConstItem::LOCATION_INVENTORY && location != CharClient::ConstItem::LOCATION_INVENTORY_SHARED)
        return false;
    // Either of the two bits in 0x60 refuses the item; other binding bits do not matter. A binding
    // of 0x20 or 0x41 is refused, while 0x01 masks to 0 and passes.
    return (item->GetBinding() & 0x60) == 0;
}

namespace {

// One attachment slot, holding a borrowed pointer to a client item rather than owning it. While
// m_item is set the slot is registered with that item, so the item's destruction reaches
// OnItemDestroyed and the pointer is dropped in time. Every change of item goes through Forget,
// which keeps registration and pointer in step. The page hears of a new item through
// CMP_SLOT_ITEM_RECEIVED; emptying a slot sends no such notification.
class CCmpItemSlot final : public CtlInstanceBase, private ItemClient::IItemNotify {
public:
    void OnCreate(void*) override {
        FrameSetMouseInput(m_frameId, 0x181);
        MailCreateImage(m_frameId, 0x108, CMP_SLOT_CHILD_OVERLAY, CMP_SLOT_BACKGROUND, CMP_SLOT_SIDE, CMP_SLOT_SIDE);
        // The item image is created later, each time an item arrives, so explicit depths (1 here,
        // 0 for the image) fix their order instead of leaving it to the order of creation.
        FrameSetDepth(FrameGetChild(m_frameId, CMP_SLOT_CHILD_OVERLAY), 1);
    }
    // Only the registration has to be undone here. Without it the item would keep a notify pointer
    // to a slot that no longer exists.
    void OnDestroy() override { Forget(); }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{CMP_SLOT_SIDE, CMP_SLOT_SIDE}; }
    void OnArrange(FrameArrangeRecord* record) override {
        // An empty slot has no image child, so each child is looked up and skipped when absent.
        for (uint32_t code : {CMP_SLOT_CHILD_IMAGE, CMP_SLOT_CHILD_OVERLAY})
            if (const uint32_t child = FrameGetChild(m_frameId, code))
                MailPlace(child, 0, 0, record->width, record->height);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_DRAG_OVER: {
            const auto* record = static_cast<const FrameDragRecord*>(in);
            if (!record || record->kind != GP_DRAG_KIND_ITEM || !record->data || !record->answerOut)
                return;
            // The slot's own item is refused, so dragging it back onto the slot does not clear and
            // refill it. A null item is refused as well.
            ItemClient::CItem* item = Dragged(record);
            *record->answerOut = item && item != m_item && CmpItemSlotAccepts(item) ? CMP_DROP_ACCEPT : CMP_DROP_REFUSE;
            return;
        }
        case FRAME_MSG_DROP: {
            const auto* record = static_cast<const FrameDragRecord*>(in);
            // Only a drag that ended with this slot's accept answer goes on. A refusal given while
            // hovering, for instance for the item already held, therefore also stops the drop.
            if (!record || record->kind != GP_DRAG_KIND_ITEM || !record->data || record->answer != CMP_DROP_ACCEPT)
                return;
            // The rule is applied again because the item's location or binding may have changed
            // since the hover answer was given.
            if (ItemClient::CItem* item = Dragged(record); item && CmpItemSlotAccepts(item))
                SetItem(item);
            return;
        }
        // Clicking an empty slot opens a dialog; a filled slot ignores the click.
        case FRAME_MSG_MOUSE_DOWN:
            if (!m_item)
                if (CDialogManager* dialogs = DialogManagerGet())
                    dialogs->Open(55);
            return;
        default: return;
        }
    }

    // Leaves the slot empty, both the pointer and the picture. It is harmless on a slot that is
    // already empty, and it sends nothing to the page, so the page can call it while handling a
    // slot notification without starting another round.
    void ClearItem() {
        Forget();
        FrameDestroyIfValid(FrameGetChild(m_frameId, CMP_SLOT_CHILD_IMAGE));
    }
    // 0 stands for an empty slot, which is what the page's duplicate check compares against the id
    // of the item just received.
    uint32_t GetItemId() const { return m_item ? m_item->GetId() : 0; }
    ItemClient::CItem* GetItem() const { return m_item; }
    // Replaces whatever the slot held; null just empties it. The old item is released first, so
    // the slot is never registered with two items and the old image is gone before a new child
    // takes the same code.
    void SetItem(ItemClient::CItem* item) {
        ClearItem();
        if (!item)
            return;
        m_item = item;
        m_item->RegisterNotify(static_cast<ItemClient::IItemNotify*>(this));
        if (ItemImage* image = CtlInstanceCreateChild<ItemImage>(m_frameId, 0x130, CMP_SLOT_CHILD_IMAGE, nullptr)) {
            FrameSetDepth(image->m_frameId, 0);
            // The image takes no mouse input, leaving drags and clicks to the slot frame, whose
            // OnFrameMsg handles them.
            FrameSetMouseInput(image->m_frameId, 0);
            image->SetItem(item);
        }
        FrameInvalidateArrange(m_frameId);
        // Sent last, when the slot already holds the item. The page reacts by clearing other slots
        // with the same id, so the newest slot keeps the item.
        FrameNotify(m_frameId, CMP_SLOT_ITEM_RECEIVED, item->GetId(), nullptr);
    }

private:
    // Copies the payload out of the untyped drag data and turns its integer handle back into a
    // pointer. Callers must first have checked that the drag kind is an item and that data is not
    // null.
    static ItemClient::CItem* Dragged(const FrameDragRecord* record) {
        GpDraggedItem dragged;
        std::memcpy(&dragged, record->data, sizeof dragged);
        return reinterpret_cast<ItemClient::CItem*>(static_cast<uintptr_t>(dragged.item));
    }
    // Unregisters before the pointer is lost, since the item is needed for the call. Calling it
    // twice does nothing the second time.
    void Forget() {
        if (m_item)
            m_item->UnregisterNotify(static_cast<ItemClient::IItemNotify*>(this));
        m_item = nullptr;
    }
    // The item is going away, so both the pointer and the image built from it are dropped here.
    void OnItemDestroyed(ItemClient::CItem* item) override {
        ASSERTMSG(item == m_item, "item == m_item");
        if (item == m_item)
            ClearItem();
    }

    ItemClient::CItem* m_item = nullptr;
};

// Yields null for a missing frame or one of another class. The class test must come before the
// cast, because the frame's instance carries no type of its own.
CCmpItemSlot* SlotOf(uint32_t frame) {
    return frame && FrameHasClass(frame, CmpItemSlotProc) ? static_cast<CCmpItemSlot*>(FrameGetInstance(frame)) : nullptr;
}

// The compose page. The child controls hold the letter's content, and Send reads it from them at
// the moment of sending; the page itself keeps only the reply link and the transaction in flight.
// Send stores the id from SendMail in m_pending, which blocks further sends until OnMailResponse
// brings the answer with that id. ShowAnswer then reports it and empties the page on success.
class CCmpPage final : public CtlInstanceBase, public IMailCompose, private MailClient::IContextNotify {
public:
    void OnCreate(void*) override {
        if ((m_mail = MailClientContext()))
            m_mail->AddNotify(this);
        MailCreateButton(m_frameId, CMP_CLEAR_STYLES, CMP_CHILD_CLEAR, CMP_TEXT_CLEAR);
        MailCreateButton(m_frameId, 0x10, CMP_CHILD_SEND, CMP_TEXT_SEND);
        // Needs the Send button to exist already, since it looks the button up by its child code.
        SetSendState();
        MailCreateImage(m_frameId, 0x10, CMP_CHILD_DIVIDER_TOP, 0, 300, 2);
        MailCreateImage(m_frameId, 0x10, CMP_CHILD_DIVIDER_BOTTOM, 0, 300, 2);
        if (const uint32_t body = FrameCreate(m_frameId, CMP_BODY_STYLES, CMP_CHILD_BODY, CtlEditBoxProc, nullptr)) {
            // The hint goes to the edit box as a bare address, so the text lives in a member that
            // lasts as long as the page instead of in a temporary.
            m_bodyHint = UiText(CMP_TEXT_BODY_HINT);
            CtlEditSendValue(body, CTL_EDIT_MSG_SET_HINT, reinterpret_cast<uintptr_t>(m_bodyHint.Data()));
            CtlEditSendValue(body, CTL_EDIT_MSG_SET_MAX_CHARS, MailClient::COMPOSE_TEXT_CHARS);
        }
        const uint32_t cap = MailLimitedCoinsCap();
        // A cap of 0 means there is no limit to apply, and the meter falls back to the default
        // maximum.
        MoneyEditMeterParam coins{cap ? cap : CMP_COINS_DEFAULT_MAX, 0};
        FrameCreate(m_frameId, CMP_COIN_STYLES, CMP_CHILD_COINS, MoneyEditMeterProc, &coins);
        if (const uint32_t recipient = FrameCreate(m_frameId, CMP_RECIPIENT_STYLES, CMP_CHILD_RECIPIENT, CtlEditBoxProc, nullptr))
            CtlEditSendValue(recipient, CTL_EDIT_MSG_SET_MAX_CHARS, MailClient::COMPOSE_RECIPIENT_CHARS);
        if (const uint32_t subject = FrameCreate(m_frameId, CMP_SUBJECT_STYLES, CMP_CHILD_SUBJECT, CtlEditBoxProc, nullptr))
            CtlEditSendValue(subject, CTL_EDIT_MSG_SET_MAX_CHARS, MailClient::COMPOSE_SUBJECT_CHARS);
        for (uint32_t code = CMP_CHILD_SLOT_FIRST; code <= CMP_CHILD_SLOT_LAST; ++code) {
            CtlCreateParam slot{this, 0};
            FrameCreate(m_frameId, CMP_SLOT_STYLES, code, CmpItemSlotProc, &slot);
        }
        MailCreateText(m_frameId, 0x10, CMP_CHILD_RECIPIENT_LABEL, UiText(CMP_TEXT_RECIPIENT).Data());
        MailCreateText(m_frameId, 0x10, CMP_CHILD_SUBJECT_LABEL, UiText(CMP_TEXT_SUBJECT).Data());
        if (const uint32_t carriers = FrameCreate(m_frameId, 0x10, CMP_CHILD_CARRIER, CtlDropListStdProc, nullptr)) {
            // The default carrier, then the choice that opens the hero
            // dialog's carrier tab.
            CtlDropListAddText(carriers, CMP_DEFAULT_CARRIER, TextEncodeStr(CMP_TEXT_DEFAULT_CARRIER));
            // The value 0 marks this entry as an action, not a carrier; OnFrameMsg tests for it
            // when the selection changes.
            CtlDropListAddText(carriers, 0, TextEncodeStr(CMP_TEXT_MORE_CARRIERS));
            CtlDropListSetSelection(carriers, CMP_DEFAULT_CARRIER);
        }
    }
    // After OnMailReset m_mail is already null, so the page is not removed from the context a
    // second time.
    void OnDestroy() override {
        if (m_mail)
            m_mail->RemoveNotify(this);
        m_mail = nullptr;
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight};
    }
    // From the bottom: the send row (the carrier list on the left, Send
    // and Clear on the right), the coins, the five slots and a divider;
    // from the top: the recipient and the subject beside their labels and a
    // divider; the body takes what is left.
    void OnArrange(FrameArrangeRecord* record) override {
        const float w = record->width, h = record->height;
        auto size = [this, w](uint32_t code) { return FrameMeasureOrZero(FrameGetChild(m_frameId, code), Coord2f{w, 0}); };
        auto place = [this](uint32_t code, float x, float y, float width, float height) {
            MailPlace(FrameGetChild(m_frameId, code), x, y, width, height);
        };
        const Coord2f send = size(CMP_CHILD_SEND), clear = size(CMP_CHILD_CLEAR), carrier = size(CMP_CHILD_CARRIER);
        float bottom = 0;
        // The tallest of the three controls sets the row's height, and the carrier list is centred
        // in it.
        const float row = std::max({send.y, clear.y, carrier.y});
        place(CMP_CHILD_SEND, w - send.x, bottom, send.x, send.y);
        place(CMP_CHILD_CLEAR, w - send.x - clear.x, bottom, clear.x, clear.y);
        // The list gets 225 units or what the buttons leave, less a gap of 10. With w = 400, Send
        // 80 and Clear 60 wide, 250 is left and the list takes 225; with w = 300 it shrinks to
        // 150.
        place(CMP_CHILD_CARRIER, 0, bottom + (row - carrier.y) / 2, std::min(CMP_CARRIER_WIDTH, w - send.x - clear.x - 10),
              carrier.y);
        bottom += row + 6;
        const Coord2f coins = size(CMP_CHILD_COINS);
        place(CMP_CHILD_COINS, 0, bottom, coins.x, coins.y);
        bottom += coins.y + 6;
        float x = 0;
        // Each slot starts 62 units after the one before (54 plus a gap of 8), so the five start
        // at 0, 62, 124, 186 and 248 and end at 302.
        for (uint32_t code = CMP_CHILD_SLOT_FIRST; code <= CMP_CHILD_SLOT_LAST; ++code) {
            place(code, x, bottom, CMP_SLOT_SIDE, CMP_SLOT_SIDE);
            x += CMP_SLOT_SIDE + 8;
        }
        bottom += CMP_SLOT_SIDE + 6;
        place(CMP_CHILD_DIVIDER_BOTTOM, 0, bottom, w, 2);
        bottom += 8;
        const Coord2f toLabel = size(CMP_CHILD_RECIPIENT_LABEL), subjectLabel = size(CMP_CHILD_SUBJECT_LABEL);
        // Both labels share one column as wide as the longer text plus a gap of 6. Each label is
        // then right-aligned against its field, which is why its x is labels - 6 minus its own
        // width.
        const float labels = std::max(toLabel.x, subjectLabel.x) + 6;
        const Coord2f to = FrameMeasureOrZero(FrameGetChild(m_frameId, CMP_CHILD_RECIPIENT), Coord2f{w - labels, 0});
        const Coord2f subject = FrameMeasureOrZero(FrameGetChild(m_frameId, CMP_CHILD_SUBJECT), Coord2f{w - labels, 0});
        // From here top moves down from the page's upper edge while bottom stays where the lower
        // rows ended.
        float top = h - to.y;
        place(CMP_CHILD_RECIPIENT, labels, top, w - labels, to.y);
        place(CMP_CHILD_RECIPIENT_LABEL, labels - 6 - toLabel.x, top + (to.y - toLabel.y) / 2, toLabel.x, toLabel.y);
        top -= 6 + subject.y;
        place(CMP_CHILD_SUBJECT, labels, top, w - labels, subject.y);
        place(CMP_CHILD_SUBJECT_LABEL, labels - 6 - subjectLabel.x, top + (subject.y - subjectLabel.y) / 2,
              subjectLabel.x, subjectLabel.y);
        top -= 8;
        place(CMP_CHILD_DIVIDER_TOP, 0, top, w, 2);
        top -= 6;
        // For example, with h = 400, a send row of 24, coins of 20 and both fields 24 high, bottom
        // ends at 124 and top at 332, so the body is 208 high.
        place(CMP_CHILD_BODY, 0, bottom, w, top - bottom);
    }
    // Handles notifications from the children, sorted first by child code. The order of the
    // branches matters: a child matched by code alone never gets to the later tests.
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        const uint32_t code = record->childCode;
        if (code == CMP_CHILD_SEND && record->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Send();
        } else if (code == CMP_CHILD_CLEAR && record->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Clear();
        } else if (code == CMP_CHILD_COINS) {
            SetSendState();
        } else if (code >= CMP_CHILD_SLOT_FIRST && code <= CMP_CHILD_SLOT_LAST && record->notifyId == CMP_SLOT_ITEM_RECEIVED) {
            // An item is attached once: the other slots let it go.
            for (uint32_t other = CMP_CHILD_SLOT_FIRST; other <= CMP_CHILD_SLOT_LAST; ++other)
                if (other != code)
                    if (CCmpItemSlot* slot = SlotOf(FrameGetChild(m_frameId, other)); slot && slot->GetItemId() == record->value)
                        slot->ClearItem();
            SetSendState();
        } else if (code == CMP_CHILD_CARRIER && record->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION && record->value) {
            const uint32_t list = FrameGetChild(m_frameId, CMP_CHILD_CARRIER);
            // The entry with value 0 opens the dialog and is then replaced by the default carrier,
            // so it does not stay selected. If setting the selection notifies again, the value
            // read is 1 and nothing more happens.
            if (CtlDropListGetSelectedValue(list) == 0) {
                if (CDialogManager* dialogs = DialogManagerGet()) {
                    dialogs->SetDialogValue(5, 0);
                    dialogs->SetDialogValue(9, 7);
                    dialogs->Open(45);
                }
                CtlDropListSetSelection(list, CMP_DEFAULT_CARRIER);
            }
        } else if (record->notifyId == CTL_EDIT_NOTIFY_TAB) {
            MoveFocus(code, record->value != 0);
        }
    }

    // ---- IMailCompose ----
    void AttachItem(ItemClient::CItem* item) override {
        ASSERTMSG(item, "item");
        if (!item)
            return;
        // All slots are searched for the item before any is filled. If it sat in the third slot
        // with the first one empty, a single pass would put it in the first, and the notification
        // would then clear the third.
        for (uint32_t code = CMP_CHILD_SLOT_FIRST; code <= CMP_CHILD_SLOT_LAST; ++code)
            if (CCmpItemSlot* slot = SlotOf(FrameGetChild(m_frameId, code)); slot && slot->GetItem() == item)
                return;
        for (uint32_t code = CMP_CHILD_SLOT_FIRST; code <= CMP_CHILD_SLOT_LAST; ++code)
            if (CCmpItemSlot* slot = SlotOf(FrameGetChild(m_frameId, code)); slot && !slot->GetItem()) {
                slot->SetItem(item);
                return;
            }
    }
    void ReplyTo(MailClient::CParcel* parcel) override {
        ASSERTMSG(parcel, "parcel");
        if (!parcel)
            return;
        // Must come first: Clear also resets the reply link and the fields that are filled in
        // below.
        Clear();
        CtlEditSetText(FrameGetChild(m_frameId, CMP_CHILD_RECIPIENT), parcel->GetSenderRaw());
        m_replyParcel = parcel->GetId();
        // The sender is copied so that Send can compare it with the recipient later without
        // needing the parcel.
        StrCopy(m_replySender, parcel->GetSenderRaw(), MailClient::PARCEL_SENDER_CHARS + 1);
        CtlEditSetText(FrameGetChild(m_frameId, CMP_CHILD_SUBJECT), parcel->GetSubjectRaw());
    }
    // Replaces only the name, and null empties the field. A reply link set earlier stays stored,
    // but Send uses it only if the recipient still matches the sender.
    void SetRecipient(const char16_t* name) override {
        CtlEditSetText(FrameGetChild(m_frameId, CMP_CHILD_RECIPIENT), name ? name : u"");
    }

    // Must differ from 0, which is the value of the entry that opens the dialog.
    static constexpr int32_t CMP_DEFAULT_CARRIER = 1;
    static constexpr uint32_t CMP_TEXT_DEFAULT_CARRIER = 313688;

private:
    // Brings the Send button and its tooltip in line with whether sending is allowed. While a
    // letter is in flight it returns early, so a change to the coins or slots cannot enable the
    // button before the answer arrives.
    void SetSendState() {
        const uint32_t send = FrameGetChild(m_frameId, CMP_CHILD_SEND);
        if (!send || m_pending)
            return;
        // A hook, when set, decides alone; the parameter flag is read only without one.
        const bool disabled = MailHooks().sendDisabled ? MailHooks().sendDisabled()
                                                       : ParamGetFlag(MAIL_PARAM_FLAG_SEND_DISABLED) != 0;
        FrameEnable(send, !disabled);
        if (disabled)
            CtlBtnNormalSetToolTipText(send, UiText(CMP_TEXT_SEND_DISABLED).Data());
        else
            CtlBtnNormalSetToolTipText(send, nullptr);
    }
    // Tab runs from recipient to subject to body to coins. Going backwards from the recipient
    // wraps to the body, and a child outside this chain leaves to at 0, so the focus stays put.
    void MoveFocus(uint32_t from, bool backwards) {
        uint32_t to = 0;
        if (from == CMP_CHILD_RECIPIENT)
            to = backwards ? CMP_CHILD_BODY : CMP_CHILD_SUBJECT;
        else if (from == CMP_CHILD_SUBJECT)
            to = backwards ? CMP_CHILD_RECIPIENT : CMP_CHILD_BODY;
        else if (from == CMP_CHILD_BODY)
            to = backwards ? CMP_CHILD_SUBJECT : CMP_CHILD_COINS;
        else if (from == CMP_CHILD_COINS && backwards)
            to = CMP_CHILD_BODY;
        // The coin field is a meter made of its own parts, so it is asked to take the focus by
        // message rather than being given it directly.
        if (to == CMP_CHILD_COINS)
            FrameSendMsg(FrameGetChild(m_frameId, CMP_CHILD_COINS), EDIT_METER_MSG_FOCUS, nullptr, nullptr);
        else if (to)
            FrameSetFocus(FrameGetChild(m_frameId, to));
    }
    // Terminates the buffer before the lookup, so a missing edit box yields an empty string. The
    // size must be at least 1 and counts characters, not bytes.
    void EditText(uint32_t code, char16_t* out, uint32_t size) const {
        out[0] = 0;
        if (const uint32_t edit = FrameGetChild(m_frameId, code))
            CtlEditGetText(edit, size, out);
    }
    // Gathers the letter from the controls and hands it to the mail context. Without a context, or
    // with a letter still in flight, it does nothing.
    void Send() {
        const uint32_t send = FrameGetChild(m_frameId, CMP_CHILD_SEND);
        if (!m_mail || m_pending)
            return;
        FrameEnable(send, false);
        char16_t recipient[MailClient::COMPOSE_RECIPIENT_CHARS], subject[MailClient::COMPOSE_SUBJECT_CHARS],
            body[MailClient::COMPOSE_TEXT_CHARS];
        EditText(CMP_CHILD_RECIPIENT, recipient, MailClient::COMPOSE_RECIPIENT_CHARS);
        EditText(CMP_CHILD_SUBJECT, subject, MailClient::COMPOSE_SUBJECT_CHARS);
        EditText(CMP_CHILD_BODY, body, MailClient::COMPOSE_TEXT_CHARS);
        MailClient::ComposeRecord record;
        // The record only points at these local buffers, so they have to stay in scope until
        // SendMail returns.
        record.recipient = recipient;
        record.subject = subject;
        record.text = body;
        const int32_t carrier = CtlDropListGetSelectedValue(FrameGetChild(m_frameId, CMP_CHILD_CARRIER));
        // Zero and negative values, such as a list without a selection might give, become option
        // 0; the default carrier gives 1.
        record.option = carrier > 0 ? static_cast<uint32_t>(carrier) : 0;
        uint32_t coins = 0;
        // coins starts at 0, so a meter that does not answer sends no coins.
        FrameSendMsg(FrameGetChild(m_frameId, CMP_CHILD_COINS), EDIT_METER_MSG_GET_VALUE, nullptr, &coins);
        record.coins = coins;
        for (uint32_t i = 0; i < MailClient::MAIL_ITEM_SLOTS; ++i)
            if (CCmpItemSlot* slot = SlotOf(FrameGetChild(m_frameId, CMP_CHILD_SLOT_FIRST + i)))
                record.items[i] = slot->GetItem();
        // The letter counts as a reply only while the recipient is still the sender of the parcel
        // answered. If the player types another name, 0 goes out and the link is dropped for this
        // letter.
        record.replyParcel = m_replyParcel && StrCmpI(recipient, m_replySender) == 0 ? m_replyParcel : 0;
        // A nonzero id means an answer is awaited; 0 means nothing was sent.
        m_pending = m_mail->SendMail(record);
        if (!m_pending) {
            // Nothing went (no connection, or an attachment that may not
            // go): no answer will come, so the button is usable again.
            LogPrintfA(LOG_ERROR, "mail: the letter was not sent");
            SetSendState();
            ShowAnswer(MAIL_RESPONSE_NOT_SENT);
        }
    }
    // Empties the fields, coins and slots, drops the reply link and puts the focus on the
    // recipient. It serves the Clear button, the start of a reply and a successful send.
    void Clear() {
        for (uint32_t code : {CMP_CHILD_RECIPIENT, CMP_CHILD_SUBJECT, CMP_CHILD_BODY})
            if (const uint32_t edit = FrameGetChild(m_frameId, code))
                CtlEditSetText(edit, u"");
        // The meter takes its new value in the pointer argument itself, so this is the number 0
        // and not a missing argument.
        FrameSendMsg(FrameGetChild(m_frameId, CMP_CHILD_COINS), EDIT_METER_MSG_SET_VALUE, reinterpret_cast<void*>(uintptr_t{0}), nullptr);
        for (uint32_t code = CMP_CHILD_SLOT_FIRST; code <= CMP_CHILD_SLOT_LAST; ++code)
            if (CCmpItemSlot* slot = SlotOf(FrameGetChild(m_frameId, code)))
                slot->ClearItem();
        FrameSetFocus(FrameGetChild(m_frameId, CMP_CHILD_RECIPIENT));
        m_replyParcel = 0;
        m_replySender[0] = 0;
    }
    void ShowAnswer(uint32_t answer) {
        // This answer shows no notice; it is passed to the phone verification hook if one is set.
        // MailComposeAnswerText gives 0 for it, so it has to leave before a text is looked up.
        if (answer == 13) {
            if (MailHooks().openPhoneVerification)
                MailHooks().openPhoneVerification();
            return;
        }
        const uint32_t textId = MailComposeAnswerText(answer);
        TArray<char16_t> line;
        // The unknown text takes the response's name as a parameter. MAIL_RESPONSE_NOT_SENT ends
        // up here and is shown with the name "not sent".
        if (textId == CMP_TEXT_UNKNOWN_ANSWER)
            TextSetBufferStrWithParams(&line, textId,
                                       {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST,
                                                           TextLiteral{MailCliResponseName16(answer)})});
        else
            line = MailAnswerLine(textId, answer);
        ASSERTMSG(line.Count() && line[0], "codedResponseText");
        PopupNoticeCreate(m_frameId, CMP_CHILD_NOTICE, answer == 0 ? 1 : 0, line.Data());
        // Only success empties the page. After any other answer the letter stays as written, so
        // the player can correct it and send again.
        if (answer == 0) {
            Clear();
            CtlUiPlaySound(MAIL_SOUND_SENT);
        } else {
            MailPlayErrorSound();
        }
    }
    // Widens the ASCII name into a static buffer, cutting it at 47 characters plus the terminator.
    // The next call overwrites the result, so it must be used before then.
    static const char16_t* MailCliResponseName16(uint32_t answer) {
        static char16_t name[48];
        const char* ascii = answer == MAIL_RESPONSE_NOT_SENT ? "not sent" : MailClient::MailConstResponseName(answer);
        unsigned i = 0;
        for (; ascii[i] && i + 1 < 48; ++i)
            name[i] = static_cast<char16_t>(ascii[i]);
        name[i] = 0;
        return name;
    }
    void OnMailResponse(uint32_t transactionId, uint32_t response, uint32_t) override {
        ASSERTMSG(m_mail, "m_mailContext");
        // Answers to other transactions, or ones arriving with nothing in flight, are ignored.
        if (!m_pending || transactionId != m_pending)
            return;
        // Must be cleared before SetSendState, which returns early while a letter is pending.
        m_pending = 0;
        SetSendState();
        ShowAnswer(response);
    }
    void OnMailReset() override {
        // The member is nulled before the page unregisters, so OnDestroy finds nothing left to
        // remove. m_mail is set only in OnCreate, so from here on Send returns at once.
        if (MailClient::CContext* mail = std::exchange(m_mail, nullptr))
            mail->RemoveNotify(this);
        m_pending = 0;
    }

    // A letter that did not leave: shown with the unknown answer's text.
    static constexpr uint32_t MAIL_RESPONSE_NOT_SENT = 0xFFFFFFFF;

    MailClient::CContext* m_mail = nullptr;
    TArray<char16_t> m_bodyHint;
    // Transaction id of the letter in flight, or 0 when none is.
    uint32_t m_pending = 0;
    // Id of the parcel being answered, or 0 for a new letter; it is used together with
    // m_replySender.
    uint32_t m_replyParcel = 0;
    char16_t m_replySender[MailClient::PARCEL_SENDER_CHARS + 1] = {};
};

}  // namespace

// Maps a response code to the text of the notice. 0 for answer 13 means there is no text, because
// ShowAnswer handles that one itself.
uint32_t MailComposeAnswerText(uint32_t answer) {
    switch (answer) {
    case 0: return CMP_TEXT_SENT;
    case 1: return 47611;
    case 3: return 48956;
    case 4: return 48130;
    case 9: return 56715;
    case 10: return 195072;
    case 13: return 0;
    case 14: return 87973;
    case 15: return 47491;
    case 18: return 284336;
    case 19: return 284335;
    case 21: return MAIL_TEXT_CAP_21;
    case 22: return MAIL_TEXT_CAP_22;
    case 23: return 436521;
    // Codes above 23 share one text, while gaps in the table get the unknown text: 24 gives the
    // first, 2 the second. 0xFFFFFFFF is excluded by name, since as the largest value it would
    // otherwise count as past the table.
    default: return answer > 23 && answer != 0xFFFFFFFF ? CMP_TEXT_ANSWER_PAST_TABLE : CMP_TEXT_UNKNOWN_ANSWER;
    }
}

// The two procedures also serve as class identities: SlotOf and CmpPageGet compare a frame against
// them before casting its instance.
void CmpItemSlotProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCmpItemSlot>::Proc(hdr, in, out); }
void CmpPageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCmpPage>::Proc(hdr, in, out); }

// Gives other code the page through its interface alone, or null when the frame is 0 or is not a
// compose page.
IMailCompose* CmpPageGet(uint32_t frame) {
    return frame && FrameHasClass(frame, CmpPageProc) ? static_cast<CCmpPage*>(FrameGetInstance(frame)) : nullptr;
}

}  // namespace Ui
