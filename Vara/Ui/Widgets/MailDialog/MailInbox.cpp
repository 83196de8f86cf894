// The mail window's inbox: its header counting the player letters, the list
// of letters with the newest first, and the character's coins below.

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/MailDialog/MailInt.h"

namespace Ui {

namespace {

// Builds the inbox out of nested frames: a page with a title, a letter count, a sorted list with
// one frame per letter, and a coin meter. A click goes from the entry to the list, which moves the
// selection and then calls the window's ShowParcel directly. Changes come the other way: the
// entries, the count and the list each register with the mailbox, and the page with the player's
// currency manager. On a mailbox reset the listeners unregister and drop what they hold, and
// nothing here fills them again; the window creates a new inbox page instead.
constexpr uint32_t IN_COUNT_IMAGE_FILE = 0x30584;
constexpr uint32_t IN_COIN_CONFIG = CharClient::CURRENCY_CONFIG_COIN;
// The entry's OnMeasure counts these insets as plain numbers, 10 for twice 5 and 6 for twice 3, so
// both places have to change together.
constexpr float IN_ENTRY_INSET_X = 5, IN_ENTRY_INSET_Y = 3, IN_ENTRY_IMAGE = 32;
constexpr float IN_COINS_HEIGHT = 20;

// Lets an entry report a click without knowing the list's class. The protected destructor keeps
// anyone from deleting the list through this pointer.
class IEntrySelect {
public:
    virtual void SelectEntry(uint32_t entryFrame) = 0;

protected:
    ~IEntrySelect() = default;
};

// Declared ahead because a proc also serves as the identity of its frame class: EntryOf and ListOf
// compare against it before they cast.
void InEntryProc(const FrameMsgHeader* hdr, void* in, void* out);
void InMailCountProc(const FrameMsgHeader* hdr, void* in, void* out);
void InEntryListProc(const FrameMsgHeader* hdr, void* in, void* out);

// ---- one letter ----
class CInEntry final : public CtlInstanceBase, private MailClient::IContextNotify {
public:
    void OnCreate(void*) override {
        // The list passes the parcel's address as the create value. The entry only borrows it and
        // drops it in OnMailReset.
        m_parcel = reinterpret_cast<MailClient::CParcel*>(m_createValue);
        ASSERTMSG(m_parcel, "m_parcel");
        FrameSetMouseInput(m_frameId, 0x101);
        if ((m_mail = MailClientContext()))
            m_mail->AddNotify(this);
        // Letters with a template show their sender in a plain text control, player letters in a
        // data link control. MailSetText and Refresh later tell the two apart by frame class.
        const bool plain = m_parcel && m_parcel->GetTemplate();
        const uint32_t sender = FrameCreate(m_frameId, 0x10, IN_ENTRY_CHILD_SENDER,
                                            plain ? CtlTextProc : CtlTextDataLinkProc, nullptr);
        FrameSetDepth(sender, 1);
        FrameSetMouseInput(sender, 0);
        // This picture is only a starting value; Refresh puts in the one that fits the parcel.
        MailCreateImage(m_frameId, 0, IN_ENTRY_CHILD_IMAGE, 0x30585, IN_ENTRY_IMAGE, IN_ENTRY_IMAGE);
        FrameSetDepth(FrameGetChild(m_frameId, IN_ENTRY_CHILD_IMAGE), 1);
        // The highlight covers the whole entry, so it gets depth 0 against 1 for the text and the
        // picture, and takes no mouse input. It stays hidden until the entry is selected or has
        // the mouse.
        if (SimpleImage* highlight = CtlInstanceCreateChild<SimpleImage>(m_frameId, 0x108, IN_ENTRY_CHILD_HIGHLIGHT, nullptr)) {
            highlight->SetFill();
            highlight->SetColor(0x40FFD890);
            FrameSetMouseInput(highlight->m_frameId, 0);
            FrameSetDepth(highlight->m_frameId, 0);
            FrameShow(highlight->m_frameId, false);
        }
        // Has to come after the children are created, since it finds them by their codes.
        Refresh();
    }
    void OnDestroy() override {
        if (m_mail)
            m_mail->RemoveNotify(this);
        m_mail = nullptr;
    }
    // Widths add up and the taller child sets the height: a picture of 32 by 32 and a text of 100
    // by 14 give 32 + 100 + 10 = 142 by 32 + 6 = 38.
    void OnMeasure(FrameMeasureRecord* record) override {
        const Coord2f image = FrameMeasureOrZero(FrameGetChild(m_frameId, IN_ENTRY_CHILD_IMAGE),
                                                 Coord2f{record->maxWidth - 10, record->maxHeight - 6});
        const Coord2f text = FrameMeasureOrZero(FrameGetChild(m_frameId, IN_ENTRY_CHILD_SENDER),
                                                Coord2f{record->maxWidth - 10 - image.x, record->maxHeight - 6});
        *record->nativeSize = Coord2f{image.x + text.x + 10, (image.y > text.y ? image.y : text.y) + 6};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const float x0 = IN_ENTRY_INSET_X, y0 = IN_ENTRY_INSET_Y;
        // In an entry of 200 by 38 this leaves 190 by 32. The picture goes to 5,3 and the text
        // starts at x = 5 + 32 + 5 = 42 with width 153; a text 14 high is centred at y = 3 + 9 =
        // 12.
        const float w = record->width - 2 * IN_ENTRY_INSET_X, h = record->height - 2 * IN_ENTRY_INSET_Y;
        if (const uint32_t image = FrameGetChild(m_frameId, IN_ENTRY_CHILD_IMAGE))
            MailPlace(image, x0, y0 + (h - IN_ENTRY_IMAGE) / 2, IN_ENTRY_IMAGE, IN_ENTRY_IMAGE);
        if (const uint32_t text = FrameGetChild(m_frameId, IN_ENTRY_CHILD_SENDER)) {
            const Coord2f size = FrameMeasureOrZero(text, Coord2f{w - IN_ENTRY_IMAGE - 5, h});
            MailPlace(text, x0 + IN_ENTRY_IMAGE + 5, y0 + (h - size.y) / 2, w - IN_ENTRY_IMAGE - 5, size.y);
        }
        if (const uint32_t highlight = FrameGetChild(m_frameId, IN_ENTRY_CHILD_HIGHLIGHT))
            MailPlace(highlight, 0, 0, record->width, record->height);
    }
    void OnFrameMsg(uint32_t msgId, void*, void*) override {
        if (msgId == FRAME_MSG_MOUSE_DOWN) {
            // The entry does not select itself: the list has to clear the old selection first and
            // then calls SetSelected on both entries.
            if (auto* select = static_cast<IEntrySelect*>(m_notifyTarget))
                select->SelectEntry(m_frameId);
        } else if (msgId == FRAME_MSG_MOUSE_OVER || msgId == FRAME_MSG_MOUSE_FOCUS_MOVED) {
            Highlight();
        }
    }
    MailClient::CParcel* GetParcel() const { return m_parcel; }
    void SetSelected(bool selected) {
        m_selected = selected;
        Highlight();
    }

    // The entry's image for the parcel (read or not).
    static uint32_t ImageFile(const MailClient::CParcel& parcel) {
        const bool read = parcel.IsRead();
        if (parcel.GetTemplate()) {
            // The first matching bit wins, so the order of the tests matters: flags 0x14 give the
            // picture for 0x10, not the one for 0x04. Whether the letter was read does not change
            // a template's picture; Refresh dims it by colour.
            const uint32_t flags = MailTemplateFlags(&parcel);
            if (flags & 0x20)
                return 0x4F380;
            if (flags & 0x10)
                return 0x1FB3E;
            if (flags & 0x04)
                return 0x3051B;
            if (flags & 0x40)
                return 0x71BB3;
            if (flags & 0x80)
                return 0xA9659;
            return 0x1FAD7;
        }
        const uint32_t flags = parcel.GetFlags();
        // This flag is tested before the kind of mail, so it decides when both apply. Only this
        // case and the last one have separate pictures for read and unread letters.
        if (flags & MailClient::PARCEL_FLAG_SENDER_SHOWN)
            return read ? 0x4B180 : 0x4B181;
        if (parcel.IsKindMail())
            return 0x302B8;
        if (parcel.HasFlags2600())
            return 0x71BB3;
        return read ? 0x30584 : 0x30585;
    }

private:
    void Highlight() {
        // Visibility is worked out afresh from both reasons, so the mouse leaving a selected entry
        // does not hide its highlight.
        if (const uint32_t highlight = FrameGetChild(m_frameId, IN_ENTRY_CHILD_HIGHLIGHT))
            FrameShow(highlight, m_selected || (FrameGetState(m_frameId) & FRAME_STATE_MOUSE_FOCUS));
    }
    void Refresh() {
        if (!m_parcel)
            return;
        const bool read = m_parcel->IsRead();
        if (SimpleImage* image = SimpleImageGet(FrameGetChild(m_frameId, IN_ENTRY_CHILD_IMAGE))) {
            const CtlArtName art = CtlArtFileName(ImageFile(*m_parcel));
            image->SetImageWhole(art.chars, Coord2f{IN_ENTRY_IMAGE, IN_ENTRY_IMAGE});
            image->SetColor(read ? 0x4DFFFFFF : 0xFFFFFFFF);
        }
        if (const uint32_t text = FrameGetChild(m_frameId, IN_ENTRY_CHILD_SENDER)) {
            MailSetText(text, m_parcel->GetSenderText().words);
            // A data link control draws its text in a child frame, so the colour must go to that
            // child; a plain text control takes it itself.
            const uint32_t shown = FrameHasClass(text, CtlTextDataLinkProc) ? FrameGetChild(text, CTL_TEXT_DATA_LINK_CHILD_TEXT) : text;
            if (shown)
                CtlTextSetColor(shown, read ? MAIL_ENTRY_TEXT_READ : MAIL_ENTRY_TEXT_UNREAD);
        }
        // A new sender text can change the entry's size.
        FrameInvalidateMeasure(m_frameId);
    }
    void OnParcelRead(MailClient::CParcel* parcel) override { Changed(parcel); }
    void OnParcelCoinsTaken(MailClient::CParcel* parcel, uint32_t) override { Changed(parcel); }
    void OnParcelItemTaken(MailClient::CParcel* parcel, uint32_t) override { Changed(parcel); }
    void OnParcelExtraTaken(MailClient::CParcel* parcel) override { Changed(parcel); }
    void OnParcelDeleted(MailClient::CParcel* parcel) override { Changed(parcel); }
    // The mailbox reports changes of other letters too, so each entry answers only for its own
    // parcel.
    void Changed(MailClient::CParcel* parcel) {
        if (parcel == m_parcel)
            Refresh();
    }
    void OnMailReset() override {
        if (MailClient::CContext* mail = std::exchange(m_mail, nullptr))
            mail->RemoveNotify(this);
        // The old letters go away with the reset. From here on Refresh does nothing, GetParcel
        // gives null and SentBefore no longer orders this entry.
        m_parcel = nullptr;
    }

    MailClient::CContext* m_mail = nullptr;
    MailClient::CParcel* m_parcel = nullptr;
    bool m_selected = false;
};

CInEntry* EntryOf(uint32_t frame) {
    return frame && FrameHasClass(frame, InEntryProc) ? static_cast<CInEntry*>(FrameGetInstance(frame)) : nullptr;
}

// Newer letters first: a stands after b when it was sent before b.
bool SentBefore(uint32_t a, uint32_t b) {
    const CInEntry* ea = EntryOf(a);
    const CInEntry* eb = EntryOf(b);
    // An entry without a parcel compares false both ways and so counts as equal. Otherwise values
    // 100 and 200 give true for (100, 200), which puts the letter with 200 first; equal values
    // give false both ways.
    if (!ea || !eb || !ea->GetParcel() || !eb->GetParcel())
        return false;
    return ea->GetParcel()->GetValue() < eb->GetParcel()->GetValue();
}

// ---- the header ----
class CInMailCount final : public CtlInstanceBase, private MailClient::IContextNotify {
public:
    void OnCreate(void*) override {
        MailCreateText(m_frameId, 0x10, IN_COUNT_CHILD_TEXT, nullptr);
        MailCreateImage(m_frameId, 0, IN_COUNT_CHILD_IMAGE, IN_COUNT_IMAGE_FILE, 32, 32);
        if ((m_mail = MailClientContext()))
            m_mail->AddNotify(this);
        Refresh();
    }
    void OnDestroy() override {
        if (m_mail)
            m_mail->RemoveNotify(this);
        m_mail = nullptr;
    }
    // Asks for the full width on offer, so OnArrange can align to the right edge, and for the
    // height of the taller child.
    void OnMeasure(FrameMeasureRecord* record) override {
        const Coord2f limits{record->maxWidth, record->maxHeight};
        const float a = FrameMeasureOrZero(FrameGetChild(m_frameId, IN_COUNT_CHILD_TEXT), limits).y;
        const float b = FrameMeasureOrZero(FrameGetChild(m_frameId, IN_COUNT_CHILD_IMAGE), limits).y;
        *record->nativeSize = Coord2f{record->maxWidth, a > b ? a : b};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const float right = record->width - 5;
        // Places from right to left, and x is also the width still free for the next child. At
        // width 300 with a 32 wide picture and a 60 wide text, x goes from 295 to 263 for the
        // picture and to 203 for the text.
        float x = right;
        for (uint32_t code : {IN_COUNT_CHILD_IMAGE, IN_COUNT_CHILD_TEXT}) {
            const uint32_t child = FrameGetChild(m_frameId, code);
            const Coord2f size = FrameMeasureOrZero(child, Coord2f{x, record->height});
            x -= size.x;
            MailPlace(child, x, (record->height - size.y) / 2, size.x, size.y);
        }
    }
    // Letters without a template are the player letters.
    static uint32_t PlayerLetters(const MailClient::CContext& mail) {
        // Counted anew from the mailbox each time, so no running total has to be kept in step with
        // letters coming and going.
        uint32_t count = 0;
        for (unsigned i = 0; i < mail.GetParcelCount(); ++i)
            if (!mail.GetParcel(i)->GetTemplate())
                ++count;
        return count;
    }

private:
    void Refresh() {
        TArray<char16_t> line;
        // The limit is only shown, not applied: 12 player letters pass 12 and 10 to the text.
        // Without a mailbox the count is 0.
        TextSetBufferStrWithParams(&line, IN_TEXT_COUNT,
                                   {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, m_mail ? PlayerLetters(*m_mail) : 0),
                                    TextParam::Number(TEXT_PARAM_NUMBER_FIRST + 1, MAIL_PLAYER_LETTERS_SHOWN_LIMIT)});
        CtlTextSetCodedText(FrameGetChild(m_frameId, IN_COUNT_CHILD_TEXT), line.Data());
        FrameInvalidateArrange(m_frameId);
    }
    void OnParcelAdded(MailClient::CParcel*) override { Refresh(); }
    // The mailbox no longer holds the parcel during the call.
    void OnParcelRemoved(MailClient::CParcel*, unsigned) override { Refresh(); }
    void OnParcelRead(MailClient::CParcel*) override { Refresh(); }
    // The text is not refreshed here; the header keeps its last count until the page is replaced.
    void OnMailReset() override {
        if (MailClient::CContext* mail = std::exchange(m_mail, nullptr))
            mail->RemoveNotify(this);
    }
    MailClient::CContext* m_mail = nullptr;
};

// ---- the list ----
class CInEntryList final : public CtlInstanceBase, private MailClient::IContextNotify, private IEntrySelect {
public:
    void OnCreate(void*) override {
        const uint32_t list = FrameCreate(m_frameId, 0x30, IN_LIST_CHILD_ENTRIES, CtlFrameListProc, nullptr);
        // Set before Fill, so the order applies from the first entry added.
        CtlFrameListSetSortHandler(list, SentBefore);
        if ((m_mail = MailClientContext()))
            m_mail->AddNotify(this);
        Fill();
    }
    void OnDestroy() override {
        if (m_mail)
            m_mail->RemoveNotify(this);
        m_mail = nullptr;
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = FrameMeasureOrZero(List(), Coord2f{record->maxWidth, record->maxHeight});
    }
    void OnArrange(FrameArrangeRecord* record) override {
        MailPlace(List(), 0, 0, record->width, record->height);
    }
    void SelectFirst() {
        // An existing selection is kept. In an empty list `first` stays 0 and nothing is reported
        // to the window.
        if (m_selected)
            return;
        uint32_t first = 0;
        CtlFrameListGetRelatedItem(List(), CTL_FRAME_LIST_FIRST, 0, &first, nullptr);
        if (first)
            SelectEntry(first);
    }
    // The old entry is cleared before the new one is set, so a click on the selected entry leaves
    // it selected and still shows its letter again. The window is told last, once the list's own
    // state is settled.
    void SelectEntry(uint32_t entryFrame) override {
        if (CInEntry* old = EntryOf(m_selected))
            old->SetSelected(false);
        m_selected = entryFrame;
        CInEntry* entry = EntryOf(entryFrame);
        if (entry)
            entry->SetSelected(true);
        if (auto* owner = static_cast<IMailInboxNotify*>(m_notifyTarget))
            if (entry)
                owner->ShowParcel(entry->GetParcel());
    }

private:
    uint32_t List() const { return FrameGetChild(m_frameId, IN_LIST_CHILD_ENTRIES); }
    void Add(MailClient::CParcel* parcel) {
        // The entry casts this pointer back to IEntrySelect, so exactly that base must be passed,
        // not the list itself.
        CtlCreateParam param{static_cast<IEntrySelect*>(this), reinterpret_cast<uintptr_t>(parcel)};
        // The parcel's id becomes the item's code, by which OnParcelRemoved finds the frame again.
        CtlFrameListAddItem(List(), 0x30 | FRAME_STYLE_INSTANCE_PRESET, parcel->GetId(), InEntryProc, &param);
    }
    void Fill() {
        CtlFrameListClear(List());
        // Clearing the list removes the frame this id named.
        m_selected = 0;
        if (!m_mail)
            return;
        for (unsigned i = 0; i < m_mail->GetParcelCount(); ++i)
            Add(m_mail->GetParcel(i));
    }
    void OnParcelAdded(MailClient::CParcel* parcel) override {
        if (parcel)
            Add(parcel);
    }
    void OnParcelRemoved(MailClient::CParcel* parcel, unsigned) override {
        if (!parcel)
            return;
        const uint32_t frame = CtlFrameListGetItemFrameId(List(), parcel->GetId());
        ASSERTMSG(frame, "frameId");
        if (!frame)
            return;
        // The selection moves on before the item is removed, because its neighbours are looked up
        // relative to it. The following entry is tried first, then the one before: of A, B, C,
        // removing B selects C and removing C selects B. When the last letter goes, m_selected
        // stays 0 and ShowParcel is not called.
        if (frame == m_selected) {
            if (CInEntry* old = EntryOf(m_selected))
                old->SetSelected(false);
            m_selected = 0;
            uint32_t next = 0;
            CtlFrameListGetRelatedItem(List(), CTL_FRAME_LIST_AFTER, parcel->GetId(), &next, nullptr);
            if (!next)
                CtlFrameListGetRelatedItem(List(), CTL_FRAME_LIST_BEFORE, parcel->GetId(), &next, nullptr);
            if (next)
                SelectEntry(next);
        }
        CtlFrameListRemoveItem(List(), parcel->GetId());
    }
    void OnMailReset() override {
        if (MailClient::CContext* mail = std::exchange(m_mail, nullptr))
            mail->RemoveNotify(this);
        CtlFrameListClear(List());
        // The window is not told of the lost selection, as it listens for the reset itself.
        m_selected = 0;
    }

    MailClient::CContext* m_mail = nullptr;
    // A frame id, 0 when nothing is selected; it must never outlive the entry it names.
    uint32_t m_selected = 0;
};

CInEntryList* ListOf(uint32_t frame) {
    return frame && FrameHasClass(frame, InEntryListProc) ? static_cast<CInEntryList*>(FrameGetInstance(frame)) : nullptr;
}

// ---- the page ----
class CInPage final : public CtlInstanceBase, public IMailInbox, private CharClient::ICurrencyMgrNotify {
public:
    void OnCreate(void*) override {
        CharClient::CContext* characters = CharClientContext();
        CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
        // Without a controlled player there is no currency manager, and the meter shows 0.
        if (player) {
            m_currency = &player->GetCurrencyMgr();
            m_currency->RegisterNotify(this);
        }
        MailCreateText(m_frameId, 0x10, IN_CHILD_TITLE, UiText(IN_TEXT_TITLE).Data());
        FrameCreate(m_frameId, 0x10, IN_CHILD_COUNT, InMailCountProc, nullptr);
        // The page passes on its own notify pointer, so the list reports a selection straight to
        // the window and this page takes no part.
        CtlCreateParam list{m_notifyTarget, 0};
        FrameCreate(m_frameId, 0x42000 | FRAME_STYLE_INSTANCE_PRESET, IN_CHILD_LIST, InEntryListProc, &list);
        FrameCreate(m_frameId, 0x230, IN_CHILD_COINS, MoneyMeterProc, nullptr);
        // The meter must exist by now, since the amount is sent to it as a message.
        SetCoins();
    }
    void OnDestroy() override {
        if (m_currency)
            m_currency->UnregisterNotify(this);
        m_currency = nullptr;
    }
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumn(0x60);
        layout->AddFrame(IN_CHILD_COINS, 0x105);
        layout->BeginRow(0x130);
        layout->AddFrame(IN_CHILD_TITLE, 0x14);
        layout->AddFrame(IN_CHILD_COUNT, 0x18);
        layout->End();
        // The inset keeps the coin meter's height free beside the list within the same column.
        layout->AddFrame(IN_CHILD_LIST, 0x60)->SetInsets(0, IN_COINS_HEIGHT, 0, 0);
        layout->End();
    }
    void SelectFirst() override {
        if (CInEntryList* list = ListOf(FrameGetChild(m_frameId, IN_CHILD_LIST)))
            list->SelectFirst();
    }

private:
    void SetCoins() {
        const uint32_t amount = m_currency ? m_currency->GetConfiguredCurrencyAmount(IN_COIN_CONFIG) : 0;
        // The pointer argument carries the amount itself, not an address, so it must not be
        // dereferenced on the other side.
        FrameSendMsg(FrameGetChild(m_frameId, IN_CHILD_COINS), MONEY_METER_MSG_SET_AMOUNT,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(amount)), nullptr);
    }
    void OnCurrencyChanged(CharClient::CCurrencyMgr* currency, uint32_t currencyId, uint32_t) override {
        // Other currencies are ignored, and so are calls from a manager this page no longer uses.
        if (currency == m_currency && CharClient::CCurrencyMgr::IsConfiguredCurrency(IN_COIN_CONFIG, currencyId))
            SetCoins();
    }
    void OnCurrencyMgrDestroyed(CharClient::CCurrencyMgr* currency) override {
        ASSERTMSG(m_currency == currency, "m_currencyMgr == currencyMgr");
        if (m_currency)
            m_currency->UnregisterNotify(this);
        // Once this is null, OnDestroy does not call into a manager that is gone, and a later
        // SetCoins would show 0.
        m_currency = nullptr;
    }

    CharClient::CCurrencyMgr* m_currency = nullptr;
};

// Defined after the classes because the template needs their complete definitions.
void InEntryProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CInEntry>::Proc(hdr, in, out); }
void InMailCountProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CInMailCount>::Proc(hdr, in, out); }
void InEntryListProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CInEntryList>::Proc(hdr, in, out); }

}  // namespace

void InPageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CInPage>::Proc(hdr, in, out); }

IMailInbox* InPageGet(uint32_t frame) {
    // The cast goes to the page class first, and the conversion on return then finds its
    // IMailInbox base. Any other frame gives null.
    return frame && FrameHasClass(frame, InPageProc) ? static_cast<CInPage*>(FrameGetInstance(frame)) : nullptr;
}

}  // namespace Ui
