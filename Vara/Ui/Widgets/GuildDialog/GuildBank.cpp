// The guild vault: the dialog around the open bank session, its vault page
// (a row per bag with its coins and the coin buttons) and its log page.

#include <algorithm>
#include <utility>
#include <vector>

#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldBank.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/GuildDialog/GuildDialog.h"

namespace Ui {

namespace {

using GuildClient::CBankSession;

// What the dialog needs for one tab: OnCreate reads the id, icon and label to add it, and ShowTab
// reads the proc to create its page.
struct GdbBankTabInfo {
    uint32_t tabId;
    FrameProc page;
    uint32_t iconFile;
    uint32_t labelText;
};
// ShowTab uses a tab id as the index into this table, so each entry must stand at the position
// equal to its id.
constexpr GdbBankTabInfo BANK_TABS[GUILD_BANK_TABS] = {
    {GUILD_BANK_TAB_VAULT, GdbVaultTabProc, 0x0103096B, GDB_TEXT_TAB_VAULT},
    {GUILD_BANK_TAB_LOG, GdbLogTabProc, 0x0103096E, GDB_TEXT_TAB_LOG},
};
constexpr uint32_t GDB_BACKGROUND_BASE = 16, GDB_CORNER_ICON = 8;
constexpr int32_t GDB_TITLE_ICON = 145;
constexpr Rect2f GDB_CONTENT_MARGINS = {15, 15, 15, 15};
constexpr uint32_t GDB_CHILD_PAGE = 0, GDB_PAGE_STYLES = 8;
// A vault row adds up to 360 + 180 + 150 + 8 + 150 = 848 across, the 8 being the gap between the
// two buttons.
constexpr float GDB_ROW_HEIGHT = 36, GDB_NAME_WIDTH = 360, GDB_COINS_WIDTH = 180, GDB_BUTTON_WIDTH = 150;
// The bag flags that lock a bag: a locked, empty bag is not listed.
constexpr uint32_t GDB_BAG_LOCKED = 0x3;

// Null without a guild context or without an open session. The dialog and each page ask once on
// creation and keep the pointer until OnSessionDestroyed or their own destruction, so each has to
// register for notifications.
CBankSession* GdbOpenSession() {
    GuildClient::CContext* guilds = GuildClientContext();
    return guilds ? guilds->GetBankSession() : nullptr;
}

// A bag's shown name, as the session words it.
TArray<char16_t> GdbBagName(const CBankSession* session, uint32_t bag) {
    // Returned by value: callers pass Data() on, so the array has to live until the call that
    // reads it is done.
    TArray<char16_t> coded;
    TextAppendCodedToBuffer(&coded, session->GetBagName(bag));
    return coded;
}

bool GdbBagShown(const CBankSession* session, uint32_t bag) {
    const uint32_t flags = session->GetBagFlags(bag);
    // Both bits must be set for a bag to count as locked: flags 0x1 or 0x2 alone leave it listed
    // even when empty, while 0x3 lists it only as long as it has contents.
    if ((flags & GDB_BAG_LOCKED) == GDB_BAG_LOCKED && !session->HasBagContents(bag))
        return false;
    // A fixed store bag is left out whatever it contains.
    return !(flags & GuildClient::BANK_BAG_FLAG_FIXED_STORE);
}

// ---- the dialog ----
class CGuildBank final : public CCtlController, private GuildClient::IBankSessionNotify {
public:
    void OnCreate(void*) override {
        DialogManagerGet()->HoldDialog(GUILD_BANK_DIALOG_ID);
        // Remembers that the hold was taken, so OnDestroy releases it once and only if OnCreate
        // got this far.
        m_held = true;
        // A missing session does not stop the setup; the dialog is closed at the end of this
        // method instead.
        if ((m_session = GdbOpenSession()))
            m_session->RegisterNotify(this);
        const uint32_t dialog = GuildPageDialog(m_frameId);
        // Returning here is fine for the hold and the registration above, since OnDestroy undoes
        // both without needing the dialog.
        if (!dialog)
            return;
        CtlDialogSetContentMargins(dialog, GDB_CONTENT_MARGINS);
        CtlDialogSetBackgroundBase(dialog, GDB_BACKGROUND_BASE);
        CtlDialogSetBackgroundMask(dialog, 0);
        CtlDialogSetBackgroundMask2(dialog, 0);
        CtlDialogSetCornerIcon(dialog, GDB_CORNER_ICON);
        CtlDialogSetTitle(dialog, TextEncodeStr(GDB_TEXT_TITLE), GDB_TITLE_ICON);
        // The tab record carries plain pointers into icon and label, so both are named locals that
        // last until CtlDialogAddTab has returned.
        for (const GdbBankTabInfo& tab : BANK_TABS) {
            const CtlArtName icon = CtlArtFileName(tab.iconFile);
            const TArray<char16_t> label = UiText(tab.labelText);
            CtlDialogAddTab(dialog, CtlDialogTabRecord{tab.tabId, icon.chars, label.Data(), 0, 0});
        }
        CtlDialogSelectTab(dialog, GUILD_BANK_TAB_VAULT);
        // Selecting the tab can come back through OnMsgEx and create the page already. m_activeTab
        // starts at GUILD_BANK_TABS, which is no tab, so it equals the vault tab only if that
        // happened; otherwise the page is created here, and never twice.
        if (m_activeTab != GUILD_BANK_TAB_VAULT)  // the page was not yet the dialog's
            ShowTab(GUILD_BANK_TAB_VAULT);
        if (!m_session)
            FrameCloseIfValid(dialog);
    }
    // Closed by the player: the session ends with the window. A session the
    // server ended has let go of this window already.
    void OnDestroy() override {
        // The member is cleared and the notification removed before EndSession, so the ending
        // session cannot call back into a window that is being destroyed.
        if (CBankSession* session = std::exchange(m_session, nullptr)) {
            session->UnregisterNotify(this);
            session->EndSession();
        }
        if (m_held)
            DialogManagerGet()->ReleaseDialog(GUILD_BANK_DIALOG_ID);
        m_held = false;
    }
    // The page asks for the guild dialog's size less the margins set in OnCreate: 15 on each side,
    // so 30 less in width and in height.
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{GUILD_DIALOG_WIDTH - GDB_CONTENT_MARGINS.x0 - GDB_CONTENT_MARGINS.x1,
                                      GUILD_DIALOG_HEIGHT - GDB_CONTENT_MARGINS.y0 - GDB_CONTENT_MARGINS.y1};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const Rect2f& c = record->content;
        GuildPlace(FrameGetChild(m_frameId, GDB_CHILD_PAGE), c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0);
    }
    // The message carries a pointer to the new tab's id; ShowTab checks its range.
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) override {
        if (hdr->msgId == CTL_DIALOG_PAGE_TAB_CHANGED && in)
            ShowTab(*static_cast<const uint32_t*>(in));
    }

private:
    // Pages are not kept: each switch destroys the old page and creates the new one, which reads
    // the session afresh. Anything a page holds itself, such as the vault's status line, is gone
    // after a switch.
    void ShowTab(uint32_t tab) {
        if (tab >= GUILD_BANK_TABS)
            return;
        m_activeTab = tab;
        // Both pages use the same child code, so the old one has to go before the new one is
        // created.
        FrameDestroyIfValid(FrameGetChild(m_frameId, GDB_CHILD_PAGE));
        FrameCreate(m_frameId, GDB_PAGE_STYLES, GDB_CHILD_PAGE, BANK_TABS[tab].page, nullptr);
        FrameInvalidateArrange(m_frameId);
    }

private:
    // The session ended without the window. Clearing m_session before the close makes the later
    // OnDestroy skip EndSession for a session that is already gone.
    void OnSessionDestroyed(CBankSession* session) override {
        if (session != m_session)
            return;
        session->UnregisterNotify(this);
        m_session = nullptr;
        FrameCloseIfValid(GuildPageDialog(m_frameId));
    }

    CBankSession* m_session = nullptr;
    uint32_t m_activeTab = GUILD_BANK_TABS;
    bool m_held = false;
};

// ---- the vault page ----
class CGdbVaultTab final : public CCtlController, private GuildClient::IBankSessionNotify {
public:
    void OnCreate(void*) override {
        // Created once and outside the rows' child codes, so Rebuild leaves it alone and a message
        // survives a rebuild of the rows.
        GuildCreateText(m_frameId, GDB_CHILD_STATUS, nullptr);
        if ((m_session = GdbOpenSession()))
            m_session->RegisterNotify(this);
        Rebuild();
    }
    // The page only stops listening; ending the session is left to the dialog, as switching tabs
    // destroys this page while the vault stays open.
    void OnDestroy() override {
        if (CBankSession* session = std::exchange(m_session, nullptr))
            session->UnregisterNotify(this);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // The rows from the top down (y grows upwards), the status line at
        // the bottom.
        const Rect2f& c = record->content;
        // y is the lower edge of a row, so the first row starts one row height below the top and
        // each further one 36 lower.
        float y = c.y1 - GDB_ROW_HEIGHT;
        for (uint32_t row = 0; row < m_bags.size(); ++row, y -= GDB_ROW_HEIGHT) {
            // With x0 at 0 the name starts at 0, the coins at 360, the deposit button at 540 and
            // the withdraw button at 698.
            float x = c.x0;
            GuildPlace(FrameGetChild(m_frameId, GdbRowChild(row, GDB_ROW_NAME)), x, y + 6, GDB_NAME_WIDTH, 24);
            x += GDB_NAME_WIDTH;
            GuildPlace(FrameGetChild(m_frameId, GdbRowChild(row, GDB_ROW_COINS)), x, y + 6, GDB_COINS_WIDTH, 24);
            x += GDB_COINS_WIDTH;
            GuildPlace(FrameGetChild(m_frameId, GdbRowChild(row, GDB_ROW_DEPOSIT)), x, y, GDB_BUTTON_WIDTH, 32);
            x += GDB_BUTTON_WIDTH + 8;
            GuildPlace(FrameGetChild(m_frameId, GdbRowChild(row, GDB_ROW_WITHDRAW)), x, y, GDB_BUTTON_WIDTH, 32);
        }
        GuildPlace(FrameGetChild(m_frameId, GDB_CHILD_STATUS), c.x0, c.y0 + 4, c.x1 - c.x0, 24);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY || !in)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        // Codes below the first row belong to other children such as the status line. Dropping
        // them also keeps the unsigned subtraction below from wrapping around.
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED || record->childCode < GDB_CHILD_ROW_FIRST)
            return;
        // The offset from the first row code splits into the row (quotient) and the child within
        // it (remainder): an offset of 2 * GDB_ROW_CHILDREN + GDB_ROW_WITHDRAW is the withdraw
        // button of the third row.
        const uint32_t row = (record->childCode - GDB_CHILD_ROW_FIRST) / GDB_ROW_CHILDREN;
        const uint32_t which = (record->childCode - GDB_CHILD_ROW_FIRST) % GDB_ROW_CHILDREN;
        if (row < m_bags.size() && (which == GDB_ROW_DEPOSIT || which == GDB_ROW_WITHDRAW))
            MoveCoins(m_bags[row], which == GDB_ROW_DEPOSIT);
    }
    // Gives 0 for a row that is not there; GdbVaultRowBag hands this on to its callers.
    uint32_t RowBag(uint32_t row) const { return row < m_bags.size() ? m_bags[row] : 0; }
    uint32_t Rows() const { return static_cast<uint32_t>(m_bags.size()); }

private:
    // The session checks the move first; only a move it accepts is sent.
    void MoveCoins(uint32_t bag, bool deposit) {
        if (!m_session)
            return;
        const uint32_t coins = GuildClient::BANK_CURRENCY_COINS;
        // Refused is the starting answer, so a failed check and a failed send both end there
        // unless a branch below sets another text. The shown amount is not touched here; it
        // changes when the session reports it through OnBagCoinsChanged.
        uint32_t text = GDB_TEXT_REFUSED;
        if (deposit) {
            if (m_session->GetDepositCoinsResult(coins, GDB_COIN_STEP, bag) == GuildClient::BANK_DEPOSIT_OK &&
                m_session->DepositCoins(coins, GDB_COIN_STEP, bag))
                text = GDB_TEXT_SENT;
        } else {
            // The result is kept because the account limit has a message of its own. If the check
            // passes but the send fails, the result is still OK and the text stays at refused.
            const uint32_t result = m_session->GetWithdrawCoinsResult(bag, GDB_COIN_STEP, coins);
            if (result == GuildClient::BANK_WITHDRAW_OK && m_session->WithdrawCoins(bag, GDB_COIN_STEP, coins))
                text = GDB_TEXT_SENT;
            else if (result == GuildClient::BANK_WITHDRAW_ACCOUNT_LIMIT)
                text = GDB_TEXT_WEEKLY_LIMIT;
        }
        TArray<char16_t> line;
        TextSetBufferStrWithParams(&line, text, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, static_cast<uint32_t>(GDB_COIN_STEP))});
        if (const uint32_t status = FrameGetChild(m_frameId, GDB_CHILD_STATUS))
            CtlTextSetCodedText(status, line.Data());
    }
    // Rebuilds all rows from the session. The old frames are found through the old size of m_bags,
    // so they have to be destroyed before the list is cleared. Without a session the page ends up
    // with no rows.
    void Rebuild() {
        for (uint32_t row = 0; row < m_bags.size(); ++row)
            for (uint32_t which = 0; which < GDB_ROW_CHILDREN; ++which)
                FrameDestroyIfValid(FrameGetChild(m_frameId, GdbRowChild(row, which)));
        m_bags.clear();
        if (!m_session)
            return;
        // The cursor belongs to the enumeration: it starts at 0, EnumBags moves it on, and the
        // loop ends when that returns false.
        unsigned cursor = 0;
        for (uint32_t bag = 0; m_session->EnumBags(&cursor, &bag);)
            if (GdbBagShown(m_session, bag))
                m_bags.push_back(bag);
        // Both labels are made once and outlive the loop, as every row's buttons are created from
        // the same two buffers.
        const TArray<char16_t> deposit = UiText(GDB_TEXT_DEPOSIT), withdraw = UiText(GDB_TEXT_WITHDRAW);
        // A row's number is its index in m_bags, which is how OnFrameMsg gets from a clicked
        // button back to the bag.
        for (uint32_t row = 0; row < m_bags.size(); ++row) {
            const uint32_t bag = m_bags[row];
            GuildCreateText(m_frameId, GdbRowChild(row, GDB_ROW_NAME), GdbBagName(m_session, bag).Data());
            GuildCreateText(m_frameId, GdbRowChild(row, GDB_ROW_COINS), nullptr);
            const uint32_t in = FrameCreate(m_frameId, 0, GdbRowChild(row, GDB_ROW_DEPOSIT), CtlBtnNormalProc,
                                            const_cast<char16_t*>(deposit.Data()));
            const uint32_t out = FrameCreate(m_frameId, 0, GdbRowChild(row, GDB_ROW_WITHDRAW), CtlBtnNormalProc,
                                             const_cast<char16_t*>(withdraw.Data()));
            // The buttons' state is taken at the rebuild; MoveCoins asks the session again on each
            // click.
            FrameEnable(in, m_session->CanDepositCoinsToBag(bag));
            FrameEnable(out, m_session->CanWithdrawCoinsFromBag(bag));
            // Has to follow the creation of the coins text, which WriteCoins looks up by its child
            // code.
            WriteCoins(row);
        }
        FrameInvalidateArrange(m_frameId);
    }
    void WriteCoins(uint32_t row) {
        const uint32_t frame = FrameGetChild(m_frameId, GdbRowChild(row, GDB_ROW_COINS));
        if (!frame || !m_session)
            return;
        const uint64_t coins = m_session->GetBagCoins(m_bags[row]);
        TArray<char16_t> line;
        // The text parameter holds 32 bits, so larger amounts stop at the maximum: 5000000000
        // shows as 4294967295 instead of wrapping to 705032704.
        TextSetBufferStrWithParams(&line, GDB_TEXT_COINS,
                                   {TextParam::Number(TEXT_PARAM_NUMBER_FIRST,
                                                      coins > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(coins))});
        CtlTextSetCodedText(frame, line.Data());
    }
    void OnBagAdded(CBankSession* session, uint32_t) override {
        if (session == m_session)
            Rebuild();
    }
    // An item can give a locked bag its first contents or take its last, which changes whether
    // GdbBagShown lists it, so the rows are rebuilt.
    void OnBagItemChanged(CBankSession* session, uint32_t, uint32_t) override {
        if (session == m_session)
            Rebuild();
    }
    void OnBagCoinsChanged(CBankSession* session, uint32_t bag) override {
        if (session != m_session)
            return;
        // A locked bag comes with its first coins and goes with its last.
        const bool shown = GdbBagShown(m_session, bag);
        // A listed bag that stays shown only gets its amount rewritten; one that is no longer
        // shown forces a rebuild. Returning at once matters, because Rebuild replaces the m_bags
        // this loop walks over.
        for (uint32_t row = 0; row < m_bags.size(); ++row)
            if (m_bags[row] == bag)
                return shown ? WriteCoins(row) : Rebuild();
        // Not listed so far but to be shown now: it needs a new row. A bag that is neither listed
        // nor shown needs nothing.
        if (shown)
            Rebuild();
    }
    // The rows stay as they are, but with m_session null MoveCoins and WriteCoins return without
    // doing anything, and OnDestroy has nothing left to unregister.
    void OnSessionDestroyed(CBankSession* session) override {
        if (session == m_session && std::exchange(m_session, nullptr))
            session->UnregisterNotify(this);
    }

    CBankSession* m_session = nullptr;
    std::vector<uint32_t> m_bags;
};

// ---- the log page: the newest event first ----
class CGdbLogTab final : public CCtlController, private GuildClient::IBankSessionNotify {
public:
    void OnCreate(void*) override {
        if ((m_session = GdbOpenSession()))
            m_session->RegisterNotify(this);
        Rebuild();
    }
    void OnDestroy() override {
        if (CBankSession* session = std::exchange(m_session, nullptr))
            session->UnregisterNotify(this);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const Rect2f& c = record->content;
        for (uint32_t line = 0; line < m_lines; ++line)
            GuildPlace(FrameGetChild(m_frameId, line), c.x0, c.y1 - (line + 1) * 26.0f, c.x1 - c.x0, 24);
    }
    uint32_t Lines() const { return m_lines; }

private:
    // The lines' child codes run from 0 to m_lines - 1, so m_lines is both the count and the next
    // free code. The old count is needed to destroy the old lines before it goes back to 0.
    void Rebuild() {
        for (uint32_t line = 0; line < m_lines; ++line)
            FrameDestroyIfValid(FrameGetChild(m_frameId, line));
        m_lines = 0;
        if (!m_session)
            return;
        // The pointers belong to the session and are used only within this call; the page keeps
        // just the finished texts.
        std::vector<const GuildClient::BankEvent*> events;
        unsigned cursor = 0;
        // Events of a type without a text here are skipped, since Line derives the text id from
        // the type.
        while (const GuildClient::BankEvent* event = m_session->EnumEvents(&cursor))
            if (event->type < GDB_LOG_EVENT_TYPES)
                events.push_back(event);
        // Newer events sort to the front; the stable sort keeps events of which neither is newer
        // in the order the session gave them.
        std::stable_sort(events.begin(), events.end(), [](const GuildClient::BankEvent* a, const GuildClient::BankEvent* b) { return GuildClient::BankEventIsNewer(a, b); });
        for (const GuildClient::BankEvent* event : events)
            GuildCreateText(m_frameId, m_lines++, Line(*event).Data());
        FrameInvalidateArrange(m_frameId);
    }
    // Builds the parts first and then puts them into the event's sentence. The parameters only
    // point at these arrays, so all of them must stay alive until the last call returns.
    TArray<char16_t> Line(const GuildClient::BankEvent& event) const {
        TArray<char16_t> item, coins, line;
        if (event.leftQuantity)
            TextSetBufferStrWithParams(&item, GDB_TEXT_COINS, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, event.leftItem)});
        else
            TextSetBufferStr(&item, GDB_TEXT_NONE);
        // An event without coins gets the text for none instead of an amount of zero.
        if (event.coins)
            TextSetBufferStrWithParams(&coins, GDB_TEXT_COINS, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, event.coins)});
        else
            TextSetBufferStr(&coins, GDB_TEXT_NONE);
        const TArray<char16_t> left = GdbBagName(m_session, event.leftBag), right = GdbBagName(m_session, event.rightBag);
        TArray<char16_t> user;
        TextSetBufferStr(&user, GDB_TEXT_UNKNOWN_USER);
        // The event's type is added to the first text id, so the event texts must have consecutive
        // ids in the order of the types: type 0 uses the first, type 2 the one two further on.
        TextSetBufferStrWithParams(&line, GDB_TEXT_EVENT_FIRST + event.type,
                                   {TextParam::Number(TEXT_PARAM_NUMBER_FIRST + 1, event.leftQuantity),
                                    TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{user.Data()}),
                                    TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TextCoded{item.Data()}),
                                    TextParam::Coded(TEXT_PARAM_CODED_FIRST + 2, TextCoded{left.Data()}),
                                    TextParam::Coded(TEXT_PARAM_CODED_FIRST + 3, TextCoded{right.Data()}),
                                    TextParam::Coded(TEXT_PARAM_CODED_FIRST + 4, TextCoded{coins.Data()})});
        return line;
    }
    // The new event may belong anywhere in the order, so the list is sorted and built again
    // instead of getting a line added.
    void OnEventAdded(CBankSession* session, const GuildClient::BankEvent*) override {
        if (session == m_session)
            Rebuild();
    }
    void OnEventsCleared(CBankSession* session) override {
        if (session == m_session)
            Rebuild();
    }
    // The lines already shown stay; without a session no further events reach the page.
    void OnSessionDestroyed(CBankSession* session) override {
        if (session == m_session && std::exchange(m_session, nullptr))
            session->UnregisterNotify(this);
    }

    CBankSession* m_session = nullptr;
    uint32_t m_lines = 0;
};

// The cast is only valid for a frame of the matching class, so the proc is compared first; frame 0
// or a frame of another class gives null.
template <class T>
const T* GdbInstanceOf(uint32_t frame, FrameProc proc) {
    return frame && FrameHasClass(frame, proc) ? static_cast<const T*>(FrameGetInstance(frame)) : nullptr;
}

}  // namespace

// These procs also identify the classes: GdbInstanceOf recognizes a page by the proc it was
// created with in BANK_TABS.
void GuildBankProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CGuildBank>::Proc(hdr, in, out); }
void GdbVaultTabProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CGdbVaultTab>::Proc(hdr, in, out); }
void GdbLogTabProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CGdbLogTab>::Proc(hdr, in, out); }

// Gives 0 both for a frame that is not a vault page and for a row past the end, so the two cannot
// be told apart here; GdbVaultRowCount gives the valid range.
uint32_t GdbVaultRowBag(uint32_t vaultPage, uint32_t row) {
    const CGdbVaultTab* tab = GdbInstanceOf<CGdbVaultTab>(vaultPage, GdbVaultTabProc);
    return tab ? tab->RowBag(row) : 0;
}
uint32_t GdbVaultRowCount(uint32_t vaultPage) {
    const CGdbVaultTab* tab = GdbInstanceOf<CGdbVaultTab>(vaultPage, GdbVaultTabProc);
    return tab ? tab->Rows() : 0;
}
// Counts the lines shown, which leaves out events whose type Rebuild skipped.
uint32_t GdbLogLineCount(uint32_t logPage) {
    const CGdbLogTab* tab = GdbInstanceOf<CGdbLogTab>(logPage, GdbLogTabProc);
    return tab ? tab->Lines() : 0;
}

}  // namespace Ui
