// The mail window's read page: one letter with its attachments and the
// actions on it, and the answers of the transactions it started.

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Common/SimpleTime/SimpleTime.h"
#include "Vara/Ui/Widgets/Dialog/DlgConductReport.h"
#include "Vara/Ui/Widgets/MapInfo/MiMeter.h"
#include "Vara/Ui/Widgets/MailDialog/MailInt.h"
#include "Vara/Ui/Widgets/PopupNotice/PopupNotice.h"

namespace Ui {

namespace {

// The timer id ties together the start and stop in ShowParcel, the stop in OnParcelRemoved and the
// test in OnFrameMsg.
constexpr uint32_t RD_TIMER_MARK_READ = 0;
constexpr float RD_BUTTON_WIDTH = 225, RD_REPORT_SIDE = 32;
constexpr uint32_t RD_REPORT_ART[3] = {0x3026C, 0x3026D, 0x3026E};
// Bits of CParcel::GetFlags. Each one takes something away from the letter, so a letter with flags
// 0 can be replied to and, while it holds attachments, returned.
constexpr uint32_t RD_FLAG_NO_REPLY = 0x20, RD_FLAG_NO_RETURN = 0x40, RD_FLAG_NOT_REPORTABLE = 0x100;
// Masks of several bits, where one set bit is enough: 0x0E covers 0x02, 0x04 and 0x08, and 0x2600
// covers 0x2000, 0x400 and 0x200.
constexpr uint32_t RD_FLAGS_GAME = 0x0E, RD_FLAGS_SPECIAL = 0x2600;
constexpr uint32_t RD_BANNER_FILE = 0x71B82;
// The attachment slots are the map info's mail slots.
MapInfo::CMiMailSlot* RdSlotOf(uint32_t frame) {
    // The class test has to come before the cast, because static_cast checks nothing at run time.
    // A missing child and a child of another class both give null, which Refresh skips.
    return frame && FrameHasClass(frame, MapInfo::MiMailSlotProc)
               ? static_cast<MapInfo::CMiMailSlot*>(FrameGetInstance(frame))
               : nullptr;
}

// Shows the letter in m_parcel and keeps the page in step with the mailbox. ShowParcel and the
// mailbox callbacks change the state and then call Refresh, which rebuilds the children from the
// letter and asks for a new arrange; OnArrange only positions what Refresh left there. Button
// clicks go through Action, which sends requests and stores their transaction ids in m_pending,
// and OnMailResponse later matches the answers against that list. Taken items and coins show up
// through the parcel callbacks, not through the answer.
class CRdPage final : public CtlInstanceBase, public IMailRead, private MailClient::IContextNotify {
public:
    void OnCreate(void*) override {
        // Without a mail context the page is still built, but it gets no mailbox callbacks. This
        // is the only place that registers the page.
        if ((m_mail = MailClientContext()))
            m_mail->AddNotify(this);
        if (const uint32_t subject = MailCreateText(m_frameId, 0x10, RD_CHILD_SUBJECT, nullptr))
            CtlTextSetFont(subject, 5);
        MailCreateText(m_frameId, 0x2030, RD_CHILD_BODY, nullptr);
        if (SimpleTime* time = CtlInstanceCreateChild<SimpleTime>(m_frameId, 0, RD_CHILD_TIME, nullptr)) {
            time->SetDisplayType(SIMPLE_TIME_UNIT);
            time->SetFormatText(RD_TEXT_TIME);
        }
        for (uint32_t code : {RD_CHILD_DIVIDER_BOTTOM, RD_CHILD_DIVIDER_SLOTS, RD_CHILD_DIVIDER_HEADER})
            MailCreateImage(m_frameId, 0, code, 0, 300, 2);
        // Four dividers go between five slots. Each is turned by a quarter circle (pi / 2 in
        // radians), and OnArrange later gives it a width of 2 and the height of a slot.
        for (uint32_t i = 0; i < 4; ++i)
            if (SimpleImage* divider = SimpleImageGet(MailCreateImage(m_frameId, 0, RD_CHILD_SLOT_DIVIDER_FIRST + i, 0, 48, 2)))
                divider->SetRotation(1.5707964f);
        for (uint32_t code = RD_CHILD_SLOT_FIRST; code <= RD_CHILD_SLOT_LAST; ++code) {
            CtlCreateParam slot{static_cast<IMailRead*>(this), 0};
            FrameCreate(m_frameId, 0x130, code, MapInfo::MiMailSlotProc, &slot);
        }
        FrameCreate(m_frameId, 0x230, RD_CHILD_COINS, MoneyMeterProc, nullptr);
        FrameCreate(m_frameId, 0x230, RD_CHILD_SECOND_CURRENCY, MoneyMeterProc, nullptr);
        MailCreateButton(m_frameId, 0x10, RD_CHILD_DELETE, RD_TEXT_DELETE);
        MailCreateButton(m_frameId, 0x10, RD_CHILD_LINK, RD_TEXT_LINK);
        MailCreateButton(m_frameId, 0x10, RD_CHILD_CINEMATIC, RD_TEXT_CINEMATIC);
        MailCreateButton(m_frameId, 0x10, RD_CHILD_REPLY, RD_TEXT_REPLY);
        MailCreateButton(m_frameId, 0x10, RD_CHILD_RETURN, RD_TEXT_RETURN);
        MailCreateButton(m_frameId, 0x10, RD_CHILD_TAKE_ALL, RD_TEXT_TAKE_ALL);
        CtlArtName arts[3] = {CtlArtFileName(RD_REPORT_ART[0]), CtlArtFileName(RD_REPORT_ART[1]),
                              CtlArtFileName(RD_REPORT_ART[2])};
        const CtlBtnIconSet icons{RD_REPORT_SIDE, RD_REPORT_SIDE, 0, 0, RD_REPORT_SIDE, RD_REPORT_SIDE,
                                  arts[0].chars,  arts[1].chars,  arts[2].chars, nullptr};
        if (const uint32_t report = FrameCreate(m_frameId, 0, RD_CHILD_REPORT, CtlBtnIconProc, const_cast<CtlBtnIconSet*>(&icons)))
            CtlBtnIconSetToolTipText(report, UiText(RD_TEXT_REPORT).Data());
        // This has to come last, because Refresh looks up the children made above by their codes.
        // It also creates the sender text and replaces the body text. With no letter yet, it ends
        // by telling the owner to close the letter, so the owner must cope with that call while
        // the page is being created.
        Refresh();
    }
    void OnDestroy() override {
        // m_mail is already null if OnMailReset ran before, so the page is not removed a second
        // time.
        if (m_mail)
            m_mail->RemoveNotify(this);
        m_mail = nullptr;
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // Refresh hides the children when there is no letter, so they can keep their old places.
        if (!m_parcel)
            return;
        // Two edges close in on each other: the header lowers top, the footer rows raise bottom,
        // and the body gets what is left between them. Heights count upward from the lower edge of
        // the page, so an element hanging from top is placed at top minus its own height. A page
        // 400 high starts with top 397 and bottom 15.
        float top = record->height - 3, bottom = 15;
        const float w = record->width;
        auto place = [this](uint32_t code, float x, float y, float width, float height) {
            if (const uint32_t child = FrameGetChild(m_frameId, code))
                MailPlace(child, x, y, width, height);
        };
        auto size = [this, w](uint32_t code) {
            return FrameMeasureOrZero(FrameGetChild(m_frameId, code), Coord2f{w, 0});
        };
        // The header: subject on the left, time on the right.
        const Coord2f subject = size(RD_CHILD_SUBJECT), time = size(RD_CHILD_TIME);
        place(RD_CHILD_TIME, w - time.x, top - time.y, time.x, time.y);
        // The header image takes 32 and a gap of 5, hence 37. In a page 500 wide with a time text
        // 80 wide, the subject gets 383 beside the image and 420 without it.
        float subjectX = 0;
        if (FrameGetChild(m_frameId, RD_CHILD_HEADER_IMAGE)) {
            place(RD_CHILD_HEADER_IMAGE, 0, top - 32, 32, 32);
            subjectX = 37;
        }
        place(RD_CHILD_SUBJECT, subjectX, top - subject.y, w - subjectX - time.x, subject.y);
        top -= subject.y + 15;
        const Coord2f sender = size(RD_CHILD_SENDER);
        // The layout reads visibility that Refresh has set, so a change of it needs a new arrange.
        // A hidden report button gives its width back to the sender.
        const bool report = FrameIsShown(FrameGetChild(m_frameId, RD_CHILD_REPORT));
        place(RD_CHILD_SENDER, 0, top - sender.y, w - (report ? RD_REPORT_SIDE + 5 : 0), sender.y);
        // A sender lower than the button has the button centred on it: with a sender height of 20
        // the button sits at top - 32 + 6, so both have their middle at top - 10. A taller sender
        // has the button level with its upper edge.
        if (report)
            place(RD_CHILD_REPORT, w - RD_REPORT_SIDE, top - RD_REPORT_SIDE + (sender.y > RD_REPORT_SIDE ? 0 : (RD_REPORT_SIDE - sender.y) / 2),
                  RD_REPORT_SIDE, RD_REPORT_SIDE);
        top -= std::max(sender.y, report ? RD_REPORT_SIDE : 0.0f) + 4;
        place(RD_CHILD_DIVIDER_HEADER, 0, top, w, 2);
        top -= 8;
        // The actions along the bottom.
        float x = 0, rowHeight = 0;
        // The three buttons run from left to right without gaps, and they alone decide rowHeight.
        // The take-all button shares the row but is aligned to the right edge.
        for (uint32_t code : {RD_CHILD_REPLY, RD_CHILD_RETURN, RD_CHILD_DELETE}) {
            const Coord2f s = size(code);
            place(code, x, bottom, s.x, s.y);
            x += s.x;
            rowHeight = std::max(rowHeight, s.y);
        }
        if (FrameIsShown(FrameGetChild(m_frameId, RD_CHILD_TAKE_ALL))) {
            const Coord2f s = size(RD_CHILD_TAKE_ALL);
            place(RD_CHILD_TAKE_ALL, w - s.x, bottom, s.x, s.y);
        }
        bottom += rowHeight + 4;
        place(RD_CHILD_DIVIDER_BOTTOM, 0, bottom, w, 2);
        bottom += 6;
        // Coins, then the attachment row.
        const Coord2f coins = size(RD_CHILD_COINS), second = size(RD_CHILD_SECOND_CURRENCY);
        place(RD_CHILD_COINS, 0, bottom, coins.x, coins.y);
        place(RD_CHILD_SECOND_CURRENCY, coins.x + 20, bottom, second.x, second.y);
        // Both meters are placed in any case, but the row takes up height only when at least one
        // of them is shown.
        if (FrameIsShown(FrameGetChild(m_frameId, RD_CHILD_COINS)) || FrameIsShown(FrameGetChild(m_frameId, RD_CHILD_SECOND_CURRENCY)))
            bottom += std::max(coins.y, second.y) + 4;
        // The first slot stands for the whole row, because Refresh shows or hides the slots and
        // their dividers together.
        if (FrameIsShown(FrameGetChild(m_frameId, RD_CHILD_SLOT_FIRST))) {
            float sx = 0;
            for (uint32_t i = 0; i < 5; ++i) {
                place(RD_CHILD_SLOT_FIRST + i, sx, bottom, MapInfo::MiMailSlotGetSize(), MapInfo::MiMailSlotGetSize());
                sx += MapInfo::MiMailSlotGetSize();
                // Between two slots lie 3 of space, the divider of 2 and 3 more, which makes the
                // step of 8. The last slot has no divider after it, so the row is five slot sizes
                // plus 32 wide.
                if (i < 4) {
                    place(RD_CHILD_SLOT_DIVIDER_FIRST + i, sx + 3, bottom, 2, MapInfo::MiMailSlotGetSize());
                    sx += 8;
                }
            }
            bottom += MapInfo::MiMailSlotGetSize() + 4;
            place(RD_CHILD_DIVIDER_SLOTS, 0, bottom, w, 2);
            bottom += 6;
        }
        // On a low page the two edges can cross, and the body then gets height 0 instead of a
        // negative one.
        place(RD_CHILD_BODY, 0, bottom, w, top - bottom > 0 ? top - bottom : 0);
        // The banner shares the lower edge of the body and overlaps it, so it takes no room of its
        // own. Refresh makes it anew, which is why the depth is set here on each arrange.
        if (const uint32_t banner = FrameGetChild(m_frameId, RD_CHILD_BANNER)) {
            FrameSetDepth(banner, 50);
            place(RD_CHILD_BANNER, 0, bottom, w, 64);
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_TIMER) {
            const auto* record = static_cast<const FrameTimerRecord*>(in);
            // The letter is tested as well, because OnMailReset drops it without stopping the
            // timer.
            if (record && record->id == RD_TIMER_MARK_READ && m_parcel)
                m_parcel->MarkRead();
            return;
        }
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Action(record->childCode);
    }

    void ShowParcel(MailClient::CParcel* parcel) override {
        // Showing the same letter again neither repeats the sound nor restarts the mark-read
        // timer. The test also ends the round trip when the owner answers CloseParcel with
        // ShowParcel(nullptr).
        if (parcel == m_parcel)
            return;
        CtlUiPlaySound(MAIL_SOUND_SHOW);
        m_parcel = parcel;
        // The old timer goes first, so the time spent on the previous letter does not count for
        // the new one. The letter is marked by the timer only if it stays open for
        // RD_MARK_READ_SECONDS.
        FrameKillTimer(m_frameId, RD_TIMER_MARK_READ);
        if (parcel)
            FrameSetTimer(m_frameId, RD_TIMER_MARK_READ, RD_MARK_READ_SECONDS);
        Refresh();
    }
    // The transactions still waiting for the server's answer.
    unsigned PendingCount() const { return m_pending.Count(); }

private:
    bool HasAttachments() const {
        return m_parcel && (m_parcel->GetItemCount() || m_parcel->GetCoins() || m_parcel->GetExtra());
    }
    // A letter counts as a player's when it has no template and none of the bits in RD_FLAGS_GAME.
    // Refresh uses this to decide on the report button.
    bool IsPlayerLetter() const {
        return m_parcel && !m_parcel->GetTemplate() && !(m_parcel->GetFlags() & RD_FLAGS_GAME);
    }
    // An id of 0 means there is no transaction to wait for, so it is not stored.
    void Remember(uint32_t transactionId) {
        if (transactionId)
            m_pending.Add(transactionId);
    }
    void Action(uint32_t code) {
        if (!m_parcel)
            return;
        switch (code) {
        case RD_CHILD_DELETE:
            // The letter may be deleted before the mark-read timer has run, so it is marked here
            // first. Refresh enables this button only for a letter without attachments.
            if (!m_parcel->IsRead())
                m_parcel->MarkRead();
            Remember(m_parcel->RequestAction263());
            return;
        case RD_CHILD_REPLY:
            // The cast is unchecked: whoever creates the page must give an IMailReadNotify pointer
            // as its notify target. Without a target the click does nothing.
            if (auto* owner = static_cast<IMailReadNotify*>(m_notifyTarget))
                owner->Reply(m_parcel);
            return;
        case RD_CHILD_RETURN:
            if (!(m_parcel->GetFlags() & RD_FLAG_NO_RETURN))
                Remember(m_parcel->ReturnToSender());
            return;
        case RD_CHILD_TAKE_ALL: {
            // Disabled at once so that a second click does not send the same requests again. The
            // next RefreshTakeAll decides the state anew.
            FrameEnable(FrameGetChild(m_frameId, RD_CHILD_TAKE_ALL), false);
            // The letter and its item count are fixed before the first request, so the loop does
            // not depend on m_parcel or on a count that changes meanwhile. Each item, the coins
            // and the extra are separate transactions: three items with coins and an extra give up
            // to five ids to wait for.
            MailClient::CParcel* parcel = m_parcel;
            const unsigned items = parcel->GetItemCount();
            for (unsigned i = 0; i < items; ++i)
                Remember(parcel->TakeItem(i));
            if (parcel->GetCoins())
                Remember(parcel->RequestAction());
            if (parcel->GetExtra())
                Remember(parcel->RequestAction264());
            MailTriggerHint(MAIL_HINT_TAKE_ALL);
            return;
        }
        case RD_CHILD_REPORT:
            if (CDialogManager* dialogs = DialogManagerGet())
                dialogs->Open(DLG_CONDUCT_REPORT_SLOT_PARCEL, ScnDialogArgs{m_parcel->GetId()});
            return;
        default: return;
        }
    }

    // Brings every child in line with m_parcel, and is written to work with no letter too: flags,
    // coins and item count then become 0 and the letter's children are hidden. Call it after
    // m_parcel has its new value.
    void Refresh() {
        MailClient::CParcel* parcel = m_parcel;
        const uint32_t flags = parcel ? parcel->GetFlags() : 0;
        const uint32_t templateFlags = MailTemplateFlags(parcel);
        CtlTextSetCodedText(FrameGetChild(m_frameId, RD_CHILD_SUBJECT),
                            parcel ? parcel->GetSubjectText().words : UiText(RD_TEXT_NO_SUBJECT).Data());
        // The header image of special and game letters, the banner of
        // player letters.
        FrameDestroyIfValid(FrameGetChild(m_frameId, RD_CHILD_HEADER_IMAGE));
        FrameDestroyIfValid(FrameGetChild(m_frameId, RD_CHILD_BANNER));
        if (parcel) {
            const bool game = (flags & RD_FLAGS_GAME) != 0;
            if ((flags & RD_FLAGS_SPECIAL) || (templateFlags & 0x40) || game) {
                if (SimpleImage* image = SimpleImageGet(
                        MailCreateImage(m_frameId, 0, RD_CHILD_HEADER_IMAGE, game ? 0x302B8 : 0x71BB3, 32, 32))) {
                    image->SetTooltip(UiText(RD_TEXT_HEADER_IMAGE).Data());
                }
            } else if (parcel->GetSenderRaw()[0] && !(flags & 0x100E)) {
                MailCreateImage(m_frameId, 0, RD_CHILD_BANNER, RD_BANNER_FILE, 512, 128);
                if (SimpleImage* banner = SimpleImageGet(FrameGetChild(m_frameId, RD_CHILD_BANNER)))
                    banner->SetColor(0x30FFFFFF);
            }
        }
        // Sender and body: plain for the game's letters, with chat links for
        // the players'.
        FrameDestroyIfValid(FrameGetChild(m_frameId, RD_CHILD_SENDER));
        FrameDestroyIfValid(FrameGetChild(m_frameId, RD_CHILD_BODY));
        const FrameProc textProc = parcel && !parcel->GetTemplate() ? CtlTextDataLinkProc : CtlTextProc;
        if (const uint32_t sender = FrameCreate(m_frameId, 0x1830, RD_CHILD_SENDER, textProc, nullptr)) {
            FrameSetMouseInput(sender, 0);
            MailSetText(sender, parcel ? parcel->GetSenderText().words : u"");
        }
        if (const uint32_t body = FrameCreate(m_frameId, 0x2030, RD_CHILD_BODY, textProc, nullptr))
            MailSetText(body, parcel ? parcel->GetText().words : u"");
        // The letter's link and cinematic come with a mail definition that
        // names them; the template records carry neither.
        FrameShow(FrameGetChild(m_frameId, RD_CHILD_LINK), false);
        FrameShow(FrameGetChild(m_frameId, RD_CHILD_CINEMATIC), false);
        const bool attachments = HasAttachments();
        // Delete and Return depend on attachments in opposite ways. A letter with coins and flags
        // 0 can be returned but not deleted; once the coins are taken, Refresh runs again and the
        // two swap.
        FrameEnable(FrameGetChild(m_frameId, RD_CHILD_REPLY), parcel && !(flags & RD_FLAG_NO_REPLY));
        FrameEnable(FrameGetChild(m_frameId, RD_CHILD_RETURN), parcel && !(flags & RD_FLAG_NO_RETURN) && attachments);
        FrameEnable(FrameGetChild(m_frameId, RD_CHILD_DELETE), parcel && !attachments);
        RefreshTakeAll();
        FrameShow(FrameGetChild(m_frameId, RD_CHILD_REPORT), IsPlayerLetter() && !(flags & RD_FLAG_NOT_REPORTABLE));
        const uint32_t coins = parcel ? parcel->GetCoins() : 0;
        // The amount travels in the pointer argument itself, so nothing has to stay alive for the
        // meter to read.
        FrameSendMsg(FrameGetChild(m_frameId, RD_CHILD_COINS), MONEY_METER_MSG_SET_AMOUNT,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(coins)), nullptr);
        FrameShow(FrameGetChild(m_frameId, RD_CHILD_COINS), coins > 0);
        FrameSendMsg(FrameGetChild(m_frameId, RD_CHILD_SECOND_CURRENCY), MONEY_METER_MSG_SET_AMOUNT, nullptr, nullptr);
        FrameShow(FrameGetChild(m_frameId, RD_CHILD_SECOND_CURRENCY), false);
        const unsigned items = parcel ? parcel->GetItemCount() : 0;
        for (uint32_t code = RD_CHILD_SLOT_FIRST; code <= RD_CHILD_SLOT_LAST; ++code) {
            MapInfo::CMiMailSlot* slot = RdSlotOf(FrameGetChild(m_frameId, code));
            if (!slot)
                continue;
            // Each slot is emptied before it is filled, so nothing remains from the letter shown
            // before. With two items the first two slots are filled and the rest stay visible but
            // empty; with none the whole row is hidden. A slot is given the parcel's id and an
            // index, not the pointer.
            slot->SetAttachment(MapInfo::MI_MAIL_SLOT_NONE, MapInfo::MI_MAIL_SLOT_NONE);
            const unsigned index = code - RD_CHILD_SLOT_FIRST;
            if (index < items)
                slot->SetAttachment(parcel->GetId(), index);
            FrameShow(slot->m_frameId, items > 0);
            slot->SetSlotFlag(true);
        }
        for (uint32_t code = RD_CHILD_SLOT_DIVIDER_FIRST; code < RD_CHILD_SLOT_DIVIDER_FIRST + 4; ++code)
            FrameShow(FrameGetChild(m_frameId, code), items > 0);
        FrameShow(FrameGetChild(m_frameId, RD_CHILD_DIVIDER_SLOTS), items > 0);
        if (SimpleTime* time = static_cast<SimpleTime*>(FrameGetInstance(FrameGetChild(m_frameId, RD_CHILD_TIME)))) {
            const uint32_t now = MailNowSeconds(), sent = parcel ? parcel->GetValue() : 0;
            // The comparison guards the unsigned subtraction, which would wrap for a letter
            // stamped later than now; such a letter shows an age of 0. The difference is widened
            // before the multiplication because 32 bits would overflow after about 49 days. A
            // letter sent 90 seconds ago gives 90000.
            time->SetFixed(sent < now ? static_cast<uint64_t>(now - sent) * 1000 : 0);
        }
        FrameShow(FrameGetChild(m_frameId, RD_CHILD_TIME), parcel != nullptr);
        for (uint32_t code : {RD_CHILD_SUBJECT, RD_CHILD_SENDER, RD_CHILD_BODY, RD_CHILD_DIVIDER_HEADER, RD_CHILD_DIVIDER_BOTTOM,
                              RD_CHILD_DELETE, RD_CHILD_REPLY, RD_CHILD_RETURN})
            FrameShow(FrameGetChild(m_frameId, code), parcel != nullptr);
        FrameInvalidateArrange(m_frameId);
        // With no letter left the owner is told to close the read page. This comes last, when the
        // children are already in their empty state.
        if (!parcel)
            if (auto* owner = static_cast<IMailReadNotify*>(m_notifyTarget))
                owner->CloseParcel();
    }
    void RefreshTakeAll() {
        const uint32_t takeAll = FrameGetChild(m_frameId, RD_CHILD_TAKE_ALL);
        if (!takeAll)
            return;
        FrameShow(takeAll, HasAttachments());
        bool enabled = true;
        // Cleared first, so that the refusal shown for an earlier letter does not stay on the
        // button.
        CtlBtnNormalSetToolTipText(takeAll, nullptr);
        // The button is blocked only when no items are left and the hook refuses the coins. While
        // there are items it stays enabled, and without a hook nothing is blocked.
        if (m_parcel && !m_parcel->GetItemCount() && MailHooks().canTakeLimitedCoins &&
            !MailHooks().canTakeLimitedCoins(m_parcel)) {
            enabled = false;
            CtlBtnNormalSetToolTipText(takeAll, MailAnswerLine(MAIL_TEXT_CAP_22, 22).Data());
        }
        FrameEnable(takeAll, enabled);
    }

    // ---- the mailbox ----
    void OnMailResponse(uint32_t transactionId, uint32_t response, uint32_t) override {
        // Only transactions this page started are in the list, so answers to other requests pass
        // without a notice. The last id fills the gap, which is fine because the order has no
        // meaning: with 7, 9 and 12 waiting, the answer to 9 leaves 7 and 12.
        for (unsigned i = 0; i < m_pending.Count(); ++i) {
            if (m_pending[i] != transactionId)
                continue;
            m_pending[i] = m_pending[m_pending.Count() - 1];
            m_pending.SetCount(m_pending.Count() - 1);
            // A text id of 0 means success, and the page then stays silent.
            if (const uint32_t textId = MailReadAnswerText(response)) {
                const TArray<char16_t> line = MailAnswerLine(textId, response);
                PopupNoticeCreate(m_frameId, RD_CHILD_NOTICE, 0, line.Data());
                MailPlayErrorSound();
            }
            return;
        }
    }
    void OnParcelRemoved(MailClient::CParcel* parcel, unsigned) override {
        if (parcel != m_parcel)
            return;
        // The timer is stopped and the pointer cleared before Refresh, which would otherwise read
        // from the removed letter and not tell the owner to close.
        FrameKillTimer(m_frameId, RD_TIMER_MARK_READ);
        m_parcel = nullptr;
        Refresh();
    }
    void OnParcelCoinsTaken(MailClient::CParcel* parcel, uint32_t) override { Changed(parcel); }
    void OnParcelItemTaken(MailClient::CParcel* parcel, uint32_t) override { Changed(parcel); }
    void OnParcelExtraTaken(MailClient::CParcel* parcel) override { Changed(parcel); }
    void OnParcelItemCount(MailClient::CParcel* parcel, uint32_t, uint32_t) override { Changed(parcel); }
    void OnParcelDeleted(MailClient::CParcel* parcel) override { Changed(parcel); }
    // The mailbox reports changes to any letter, so those not on show are ignored here.
    void Changed(MailClient::CParcel* parcel) {
        if (parcel && parcel == m_parcel)
            Refresh();
    }
    void OnMailReset() override {
        // m_mail is cleared before the page is removed from the context, so OnDestroy finds null
        // and does not remove it again. Forgetting the pending ids as well means that no later
        // answer can match an old transaction.
        if (MailClient::CContext* mail = std::exchange(m_mail, nullptr))
            mail->RemoveNotify(this);
        m_parcel = nullptr;
        m_pending.Clear();
    }

    MailClient::CContext* m_mail = nullptr;
    // Borrowed from the mailbox and not freed here. OnParcelRemoved and OnMailReset must clear it.
    MailClient::CParcel* m_parcel = nullptr;
    TArray<uint32_t> m_pending{64};
};

}  // namespace

// Turns the server's answer code into a text id. Only 0 means there is nothing to say; codes
// without a case of their own, such as 1, 3 or 17, share the default text. For 21 and 22 the line
// built from the id also carries the coin cap.
uint32_t MailReadAnswerText(uint32_t answer) {
    switch (answer) {
    case 0: return 0;
    case 2: return 48355;
    case 4: return 48480;
    case 18: return 284336;
    case 19: return 284335;
    case 20: return 305513;
    case 21: return MAIL_TEXT_CAP_21;
    case 22: return MAIL_TEXT_CAP_22;
    case 23: return 436521;
    default: return CMP_TEXT_ANSWER_PAST_TABLE;
    }
}

void RdPageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CRdPage>::Proc(hdr, in, out); }

// Gives null for frame 0 and for a frame of another class. The cast names CRdPage, the type that
// RdPageProc creates, and the compiler then converts to the IMailRead base; casting an untyped
// instance pointer straight to IMailRead could miss that base's offset.
IMailRead* RdPageGet(uint32_t frame) {
    return frame && FrameHasClass(frame, RdPageProc) ? static_cast<CRdPage*>(FrameGetInstance(frame)) : nullptr;
}

}  // namespace Ui
