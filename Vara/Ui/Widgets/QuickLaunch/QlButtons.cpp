// The quick-launch tray's buttons.

#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"

#include <algorithm>
#include <utility>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Text/TextApi.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/StrGuid.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Widgets/Common/AlertIcon/AlertIcon.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/DailyLogin/DlAchievements.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTooltips.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"
#include "Vara/View/ViewContext.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Hint/HintContent.h"

namespace Ui {

namespace {

constexpr uint32_t QL_BADGE_STYLE = 272;
constexpr uint32_t QL_TEXT_MENU = 49181, QL_TEXT_COMMERCE = 47883, QL_TEXT_COMMERCE_ITEM = 228028,
                   QL_TEXT_COMMERCE_COINS = 228029, QL_TEXT_CONTACTS = 271063, QL_TEXT_CONTACTS_LOW = 170195,
                   QL_TEXT_INVENTORY = 49244, QL_TEXT_MAIL = 46582, QL_TEXT_MAIL_FULL = 277193, QL_TEXT_PVP = 177640,
                   QL_TEXT_HINTS = 312220, QL_TEXT_HERO = 47855, QL_TEXT_DAILIES = 333817, QL_TEXT_COMMERCE_SECOND = 54724;
constexpr uint32_t QL_RESTRICTION_CONTACTS = 20;
constexpr int32_t QL_BIND_COMMERCE = 49, QL_BIND_CONTACTS = 50, QL_BIND_HERO = 52, QL_BIND_INVENTORY = 53,
                  QL_BIND_MAIL = 56, QL_BIND_PVP = 59;
constexpr uint32_t QL_MSG_SECOND_TOOLTIP = 100;

// Art ids run in step with the tray's child codes: child 3 has the art QL_ART_FIRST + 3.
// Reordering the child codes would therefore change the pictures.
uint32_t QlArt(uint32_t child) { return QL_ART_FIRST + child; }

// Null both when there is no character context and when it controls no character, so callers need
// one test only.
CharClient::CCharacter* QlControlledCharacter() {
    CharClient::CContext* context = CharClientContext();
    return context ? context->GetControlledCharacter() : nullptr;
}

}  // namespace

// ---- the common part ----

void CQlButton::MakeIcon(const QlButtonLook& look, uint32_t style, int depth) {
    // The button's own frame holds the enabled state. It is read here and given to the new icon,
    // so making the icon again does not switch a disabled button on.
    const bool enabled = FrameIsEnabled(m_frameId);
    // The old icon goes first, because the new one takes the same child code.
    FrameDestroyIfValid(FrameGetChild(m_frameId, m_iconChild));
    const CtlArtName name = CtlArtFileName(look.art);
    const CtlBtnIconSet icons{QL_BUTTON_SIZE, QL_BUTTON_SIZE, 0, 0, QL_BUTTON_SIZE, QL_BUTTON_SIZE,
                              name.chars,     nullptr,        nullptr, nullptr};
    const uint32_t icon = FrameCreate(m_frameId, style, m_iconChild, CtlBtnIconProc, const_cast<CtlBtnIconSet*>(&icons));
    // On failure m_art, m_tooltip and m_binding keep their old values, so they do not describe an
    // icon that was never made.
    if (!icon)
        return;
    FrameSetDepth(icon, depth);
    m_art = look.art;
    m_tooltip = look.tooltip;
    m_binding = look.binding;
    // A tooltip of 0 means no text, while for the binding below a negative value means no key; a
    // binding of 0 would still be set.
    if (look.tooltip)
        CtlBtnIconSetToolTipText(icon, TextEncodeStr(look.tooltip).words);
    if (look.binding >= 0)
        CtlBtnIconSetKeyBinding(icon, look.binding);
    FrameEnable(icon, enabled);
    // The new icon has no place yet; the arrange pass gives it one in OnArrange.
    FrameInvalidateArrange(m_frameId);
}

// Changes the text on the present icon only. m_tooltip is untouched, and a later MakeIcon puts the
// text of its look back, so a caller that makes the icon again must set its tooltip again.
void CQlButton::SetTooltip(const char16_t* coded) {
    if (const uint32_t icon = GetIcon())
        CtlBtnIconSetToolTipText(icon, coded);
}

void CQlButton::MakeBadge(uint32_t child, int depth) {
    // The child code is stored so that the badge can be found again by ShowBadge, OnArrange and
    // the derived buttons.
    m_badgeChild = child;
    AlertIcon* icon = CtlInstanceCreateChild<AlertIcon>(m_frameId, QL_BADGE_STYLE, child, this);
    const uint32_t badge = icon ? icon->m_frameId : 0;
    if (!badge)
        return;
    FrameSetDepth(badge, depth);
    // The badge starts hidden; a derived button shows it through ShowBadge once it knows its count
    // or state.
    FrameShow(badge, false);
}

void CQlButton::ShowBadge(bool show) {
    if (const uint32_t badge = GetBadge())
        FrameShow(badge, show);
}

void CQlButton::Burst(uint32_t child, uint32_t style, int depth) {
    // StopBurst and OnArrange find the burst by this code, so the latest call decides which child
    // they act on.
    m_burstChild = child;
    AttentionAnimationCreate(m_frameId, child, style, depth);
    // The arrange pass moves the burst to the middle of the button.
    FrameInvalidateArrange(m_frameId);
}

void CQlButton::StopBurst() {
    // NONE means that no burst child has been named yet, so there is nothing to look up.
    if (m_burstChild != NONE)
        FrameDestroyIfValid(FrameGetChild(m_frameId, m_burstChild));
}

// The default click toggles the dialog given at construction; buttons that need more override it.
void CQlButton::Click() {
    if (CDialogManager* dialogs = DialogManagerGet())
        dialogs->Toggle(m_dialog);
}

void CQlButton::OnEnable(bool enabled) {
    if (const uint32_t icon = GetIcon())
        FrameEnable(icon, enabled);
    // An m_anchor of 0 means the button has no anchor point. The others switch it with the button
    // only where AnchorFollowsEnable says so.
    if (m_anchor && AnchorFollowsEnable())
        AnchorPointSetFlags(m_anchor, enabled ? 1 : 0);
}

void CQlButton::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = {QL_BUTTON_SIZE, QL_BUTTON_SIZE}; }

void CQlButton::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t icon = GetIcon())
        FrameSetRect(icon, record->content);
    if (const uint32_t badge = GetBadge())
        AlertIconPlace(badge, record->content);
    // The burst is placed by its centre: in a button 40 by 40 it goes to (20, 20).
    if (const uint32_t burst = GetBurst(); burst && m_burstChild != NONE)
        AttentionAnimationSetPos(m_frameId, m_burstChild, Coord2f{record->width / 2, record->height / 2});
}

void CQlButton::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
        // The state is read from the frame rather than from the message, so OnEnable gets what
        // holds now.
        case FRAME_MSG_ENABLE: OnEnable(FrameIsEnabled(m_frameId)); break;
        case FRAME_MSG_NOTIFY: {
            const auto* record = static_cast<const FrameNotifyRecord*>(in);
            // The child code is compared too, so a click reported by another child, such as a
            // badge, does not open the dialog.
            if (record->notifyId == CTL_BTN_NOTIFY_CLICKED && record->childCode == m_iconChild)
                Click();
            break;
        }
        case FRAME_MSG_MOVED: {
            if (!m_anchor)
                break;
            const Coord2f size = FrameGetSize(m_frameId);
            // The anchor point is kept on the button's centre, so it has to be set again whenever
            // the button moves.
            AnchorPointSetFromFrame(m_frameId, m_anchor, Coord2f{size.x / 2, size.y / 2});
            break;
        }
        case FRAME_MSG_VISIBLE:
            // A hidden button switches its anchor point off, and showing it switches the point on
            // again.
            if (m_anchor)
                AnchorPointSetFlags(m_anchor, FrameIsVisible(m_frameId) ? 1 : 0);
            break;
        default: break;
    }
}

// ---- game menu ----

void CQlButtonMenu::OnCreate(void*) {
    // The binding of -1 leaves the icon without a key binding; the key is handled separately
    // below.
    MakeIcon({QlArt(QL_CHILD_MENU), QL_TEXT_MENU, -1});
    // In play the game's own key opens the menu; elsewhere the button takes it.
    const View::CContext* view = ViewContextGet();
    if (!view || view->GetView() != View::VIEW_GAMEPLAY) {
        FrameRegisterKeyCode(m_frameId, QL_MENU_KEY_CODE, 0);
        m_key = true;
    }
    AnchorPointSetFlags(m_anchor, 1);
}

void CQlButtonMenu::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    if (msgId == FRAME_MSG_KEYCODE_DOWN) {
        const auto* key = static_cast<const FrameKeyRecord*>(in);
        // The key is passed on as a click message to the icon instead of calling Click, so key and
        // mouse take the same way. Key messages end here, also those with another code, and do not
        // reach the base class.
        if (key->code == QL_MENU_KEY_CODE)
            if (const uint32_t icon = GetIcon())
                FrameSendMsg(icon, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        return;
    }
    CQlButton::OnFrameMsg(msgId, in, out);
}

// ---- commerce ----

void CQlButtonCommerce::OnCreate(void*) {
    // The assignment inside the test keeps the context for OnDestroy and registers only if there
    // is one.
    if ((m_mail = MailClientContext()))
        m_mail->AddNotify(this);
    MakeIcon({QlArt(QL_CHILD_COMMERCE), QL_TEXT_COMMERCE, QL_BIND_COMMERCE});
    // The icon takes a second tooltip text by message. It belongs to the icon, so an icon made
    // again would need it sent again.
    if (const uint32_t icon = GetIcon())
        FrameSendMsg(icon, QL_MSG_SECOND_TOOLTIP, const_cast<char16_t*>(TextEncodeStr(QL_TEXT_COMMERCE_SECOND).words), nullptr);
    MakeBadge(1, 1);
    // The symbol is set once, since the badge shows no number here; Update only shows or hides it.
    if (AlertIcon* badge = AlertIconGet(GetBadge()))
        badge->SetSymbol(IAlertIcon::SYMBOL_EXCLAMATION);
    AnchorPointSetFlags(m_anchor, 1);
    // Comes last because Update works on the icon's tooltip and on the badge, which must exist by
    // then.
    Update();
}

void CQlButtonCommerce::OnDestroy() {
    if (m_mail)
        m_mail->RemoveNotify(this);
    m_mail = nullptr;
}

// The mailbox goes: every listener leaves while it is told.
void CQlButtonCommerce::OnMailReset() {
    // m_mail is cleared before the listener is removed, so OnDestroy later finds null and does not
    // remove it a second time.
    if (MailClient::CContext* mail = std::exchange(m_mail, nullptr))
        mail->RemoveNotify(this);
}

void CQlButtonCommerce::Update() {
    // A nonzero account setting silences both the badge and the extra tooltip lines, whatever
    // waits for pickup.
    const bool setting37 = NetVaraClientGetAccountSetting(QL_ACCOUNT_SETTING_COMMERCE) != 0;
    const bool item = m_mail && m_mail->GetPickupItemCount() != 0;
    const bool coins = m_mail && m_mail->GetPickupCoins() != 0;
    ShowBadge(!setting37 && (item || coins));
    // The text is built from the base line each time, so the additions do not pile up. With items
    // and coins waiting it has three parts, with coins alone two.
    TextCoded tip = TextEncodeStr(QL_TEXT_COMMERCE);
    if (!setting37 && item)
        tip = TextAppendStr(tip, QL_TEXT_COMMERCE_ITEM);
    if (!setting37 && coins)
        tip = TextAppendStr(tip, QL_TEXT_COMMERCE_COINS);
    SetTooltip(tip.words);
}

// ---- contacts ----

void CQlButtonContacts::OnCreate(void*) {
    CharClient::CCharacter* character = QlControlledCharacter();
    const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    // Missing stats count as too low a level. The choice is made once, when the button is created,
    // and only picks the tooltip.
    const bool low = !stats || CharIsLevelRestricted(QL_RESTRICTION_CONTACTS,
                                                     CharClient::CCoreStatsLevelSubject(character->IsPlayer(), *stats));
    MakeIcon({QlArt(QL_CHILD_CONTACTS), low ? QL_TEXT_CONTACTS_LOW : QL_TEXT_CONTACTS, QL_BIND_CONTACTS});
    MakeBadge(1, 1);
    if (AlertIcon* badge = AlertIconGet(GetBadge()))
        badge->SetColor(2);
    AnchorPointSetFlags(m_anchor, 1);
    if ((m_portal = PortalClientContextGet()))
        m_portal->RegisterContextNotify(this);
    Update();
}

void CQlButtonContacts::OnDestroy() {
    if (m_portal)
        m_portal->UnregisterContextNotify(this);
    // Cleared because OnContextDestroying calls this method as well: the later real OnDestroy must
    // find nothing left to unregister.
    m_portal = nullptr;
}

void CQlButtonContacts::OnContextDestroying() {
    // OnDestroy unregisters and clears m_portal first, so the Update that follows counts 0
    // friends, hides the badge and switches the icon off.
    OnDestroy();
    Update();
}

// Counts the contacts that have a target user, a state of at least 5 and a user whose status is
// online. Null contacts and contacts without a user are passed over.
uint32_t QlContactsOnlineFriends(const PortalClient::CContext& portal) {
    TArray<PortalClient::CContact*> contacts;
    portal.GetContacts(&contacts);
    uint32_t online = 0;
    for (const PortalClient::CContact* contact : contacts) {
        const PortalClient::CUser* user = contact ? contact->GetTarget() : nullptr;
        // The condition is added as 0 or 1. The test of user comes first and guards the two calls
        // after it, since user is null when contact is.
        online += user && contact->GetState() >= 5 && user->GetStatus() == PORTAL_STATUS_ONLINE;
    }
    return online;
}

void CQlButtonContacts::Update() {
    m_online = m_portal ? QlContactsOnlineFriends(*m_portal) : 0;
    if (AlertIcon* badge = AlertIconGet(GetBadge()))
        badge->SetCount(m_online);
    ShowBadge(m_online != 0);
    // Called directly because the portal user can come or go without the frame's own enabled state
    // changing.
    OnEnable(FrameIsEnabled(m_frameId));
}

void CQlButtonContacts::OnEnable(bool enabled) {
    // Narrows the enabled state: the icon is on only if the button is enabled and the portal has a
    // client user. The frame itself stays as it was.
    CQlButton::OnEnable(enabled && m_portal && m_portal->GetClientUser());
}

// ---- inventory ----

void CQlButtonInventory::OnCreate(void*) {
    CharClient::CCharacter* character = QlControlledCharacter();
    m_inventory = character ? character->GetInventory() : nullptr;
    if (m_inventory)
        m_inventory->RegisterNotify(this, u"Vara/Ui/Widgets/QuickLaunch/QlButtonInventory");
    AnchorPointSetFlags(m_anchor, 1);
    // This first Update also makes the icon: GetIcon finds none yet, so the early return there is
    // not taken.
    Update();
}

void CQlButtonInventory::OnDestroy() {
    AnchorPointSetFlags(m_anchor, 0);
    // The listener is removed under the same name it was registered with; keep the two strings
    // alike.
    if (m_inventory)
        m_inventory->UnregisterNotify(this, u"Vara/Ui/Widgets/QuickLaunch/QlButtonInventory");
    m_inventory = nullptr;
}

void CQlButtonInventory::Update() {
    // The total is used plus free slots: 20 used and 0 free gives 20 of 20, which is full; 20 used
    // and 5 free gives 20 of 25, which is not.
    const uint32_t used = m_inventory ? m_inventory->GetUsedInventorySlotCount() : 0;
    const uint32_t total = m_inventory ? used + m_inventory->GetFreeInventorySlotCount() : 0;
    // A character without its inventory yet has nothing to be full of.
    const bool full = m_inventory && used == total;
    // The icon is made again only when the bag's fullness changes.
    if (full == m_full && GetIcon())
        return;
    m_full = full;
    MakeIcon({m_full ? QL_ART_BAG_FULL : QlArt(QL_CHILD_INVENTORY), QL_TEXT_INVENTORY, QL_BIND_INVENTORY});
    // Reached only when the icon was made, so the controller hears of the first state and of each
    // change after it, not of every item moved.
    if (AcController* anim = AnimControllerGet())
        anim->SetInventoryButton(m_full);
}

void CQlButtonInventory::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    // The base class runs first and moves the button's own anchor point; point 6 is then put on
    // the same centre as a second one.
    CQlButton::OnFrameMsg(msgId, in, out);
    if (msgId == FRAME_MSG_MOVED) {
        const Coord2f size = FrameGetSize(m_frameId);
        AnchorPointSetFromFrame(m_frameId, 6, Coord2f{size.x / 2, size.y / 2});
    }
}

// ---- mail ----

QlMailState QlMailDecide(uint32_t unread, int32_t cap, bool full) {
    QlMailState state;
    state.unread = unread;
    state.full = full;
    // A negative cap counts as 0, and the comparison is made in 64 bits so that signed and
    // unsigned do not mix. With a cap of 10, 9 unread letters show as a number and 10 as an
    // exclamation mark. With a cap of 0 the mark is chosen even for 0 letters, but then only the
    // badge flag below decides whether it is seen.
    state.exclamation = static_cast<int64_t>(unread) >= std::max<int32_t>(cap, 0);
    // A full mailbox raises the badge even when every letter has been read.
    state.badge = unread > 0 || full;
    state.art = full ? QL_ART_MAIL_FULL : QlArt(QL_CHILD_MAIL);
    state.tooltip = full ? QL_TEXT_MAIL_FULL : QL_TEXT_MAIL;
    return state;
}

// Counts the parcels whose read flag is not set; indices that give no parcel are skipped.
uint32_t QlMailUnread(const MailClient::CContext& mail) {
    uint32_t unread = 0;
    for (unsigned i = 0; i < mail.GetParcelCount(); ++i)
        if (const MailClient::CParcel* parcel = mail.GetParcel(i); parcel && !(parcel->GetFlags() & MailClient::PARCEL_FLAG_READ))
            ++unread;
    return unread;
}

int32_t QlMailCap() {
    // A missing config value gives a cap of 0, so the first unread letter already shows the
    // exclamation mark.
    const ContentValueCell* cell = CfgTableGetValue(QL_MAIL_CAP_CONFIG, QL_MAIL_CAP_TYPE);
    const int32_t cap = cell ? ContentValueGetInteger(*cell) : 0;
    // The content's value, not the client's: a negative one counts as none.
    return cap < 0 ? 0 : cap;
}


void CQlButtonMail::OnCreate(void*) {
    if ((m_mail = MailClientContext()))
        m_mail->AddNotify(this);
    if (CDialogManager* dialogs = DialogManagerGet()) {
        dialogs->AddNotify(this);
        // Noted so that OnDestroy removes the dialog listener only if it was added here.
        m_dialogs = true;
    }
    // Named before the first burst, so that StopBurst and OnArrange already look under the right
    // child code.
    m_burstChild = QL_MAIL_CHILD_BURST;
    MakeBadge(QL_MAIL_CHILD_BADGE, 2);
    AnchorPointSetFlags(m_anchor, 1);
    Update();
}

void CQlButtonMail::OnDestroy() {
    if (m_mail)
        m_mail->RemoveNotify(this);
    if (m_dialogs)
        if (CDialogManager* dialogs = DialogManagerGet())
            dialogs->RemoveNotify(this);
    m_mail = nullptr;
    m_dialogs = false;
    // The attention the badge raised goes with the button.
    if (m_state.badge)
        if (AcController* anim = AnimControllerGet())
            anim->SetFlag64(false);
}

void CQlButtonMail::OnMailReset() {
    // The pointer is cleared before Update runs, which then counts as if there were no mailbox.
    if (MailClient::CContext* mail = std::exchange(m_mail, nullptr))
        mail->RemoveNotify(this);
    // The letters went with the mailbox: no badge, no attention.
    Update();
}

void CQlButtonMail::Update() {
    const uint32_t unread = m_mail ? QlMailUnread(*m_mail) : 0;
    // Without a mailbox the inputs are 0 unread, cap 0 and not full: the exclamation mark is
    // chosen, but the badge stays hidden because nothing is unread.
    m_state = QlMailDecide(unread, m_mail ? QlMailCap() : 0, m_mail && m_mail->IsMailboxFull());
    if (AlertIcon* badge = AlertIconGet(GetBadge())) {
        if (m_state.exclamation)
            badge->SetSymbol(IAlertIcon::SYMBOL_EXCLAMATION);
        else
            badge->SetCount(unread);
    }
    ShowBadge(m_state.badge);
    if (AcController* anim = AnimControllerGet())
        anim->SetFlag64(m_state.badge);
    // Art and tooltip both follow from the full flag alone, so comparing the art is enough to know
    // that the icon must be made again.
    if (m_state.art != m_art || !GetIcon())
        MakeIcon({m_state.art, m_state.tooltip, QL_BIND_MAIL});
}

void CQlButtonMail::OnParcelAdded(MailClient::CParcel* parcel) {
    // The timer id carries the kind of delivery to the timer branch of OnFrameMsg: 1 for a parcel
    // with the parcel flag, 0 for anything else, null included.
    const uint32_t id = parcel && (parcel->GetFlags() & MailClient::PARCEL_FLAG_PARCEL) ? 1 : 0;
    FrameSetTimer(m_frameId, id, QL_MAIL_BURST_DELAY);
    // The count and badge change at once; only the burst and the sound wait for the timer.
    Update();
}

// Opening the mail window ends the burst that called for it; other dialogs are ignored.
void CQlButtonMail::DialogOpened(uint32_t kind) {
    if (kind == QL_DIALOG_MAIL)
        StopBurst();
}

void CQlButtonMail::OnArrange(FrameArrangeRecord* record) {
    CQlButton::OnArrange(record);
    // The base class has put the burst in the middle; this moves it half a unit left and up. A
    // button 40 by 40 gets (19.5, 20.5) instead of (20, 20).
    if (GetBurst())
        AttentionAnimationSetPos(m_frameId, QL_MAIL_CHILD_BURST,
                                 Coord2f{record->width / 2 - 0.5f, record->height / 2 + 0.5f});
}

void CQlButtonMail::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    if (msgId == FRAME_MSG_TIMER) {
        const uint32_t id = static_cast<const FrameTimerRecord*>(in)->id;
        // Only ids 0 and 1 are set by OnParcelAdded; other timers end here without effect.
        if (id > 1)
            return;
        const CDialogManager* dialogs = DialogManagerGet();
        const bool open = dialogs && dialogs->IsDialogOpen(QL_DIALOG_MAIL);
        // With the mail window closed the burst gets the persistent style as well, and
        // DialogOpened ends it. With the window open that style is left out, since no opening
        // would follow to stop it.
        Burst(QL_MAIL_CHILD_BURST, open ? ATTENTION_STYLE_PLAIN : ATTENTION_STYLE_PLAIN | ATTENTION_STYLE_PERSISTENT, 0);
        Update();
        // Id 1, the parcel kind, bursts without this sound.
        if (id == 0)
            CtlUiPlaySound(QL_MAIL_SOUND);
        return;
    }
    CQlButton::OnFrameMsg(msgId, in, out);
}

// ---- PvP ----

void CQlButtonPvp::OnCreate(void*) {
    MakeIcon({QlArt(QL_CHILD_PVP), QL_TEXT_PVP, QL_BIND_PVP});
    AnchorPointSetFlags(m_anchor, 1);
}

// ---- world map ----

void CQlButtonWorldMap::OnCreate(void*) {
    // The look still carries the key binding, while the style asks the icon not to show one.
    MakeIcon({QL_ART_WORLD_MAP, QL_TEXT_WORLD_MAP, QL_BIND_WORLD_MAP}, CTL_BTN_ICON_STYLE_NO_BINDING);
    AnchorPointSetFlags(m_anchor, 1);
}

void CQlButtonWorldMap::Click() {
    const CDialogManager* dialogs = DialogManagerGet();
    // Sends the state wanted, not the present one: 1 when the map is closed, 0 when it is open.
    // Without a dialog manager the map counts as closed. The value lives on the stack, so
    // receivers must read it during the broadcast.
    uint32_t open = !(dialogs && dialogs->IsDialogOpen(m_dialog));
    FrameBroadcastMsg(QL_MSG_WORLD_MAP, &open, nullptr);
}

// ---- hints ----

void CQlButtonHints::OnCreate(void*) {
    if ((m_hints = HintClientContext()))
        m_hints->AddNotify(this);
    if (CDialogManager* dialogs = DialogManagerGet()) {
        dialogs->AddNotify(this);
        m_dialogs = true;
    }
    // No key binding, and style and depth are both given as 0 instead of the defaults.
    MakeIcon({QlArt(QL_CHILD_HINTS), QL_TEXT_HINTS, -1}, 0, 0);
    AnchorPointSetFlags(m_anchor, 1);
}

void CQlButtonHints::OnDestroy() {
    if (m_hints)
        m_hints->RemoveNotify(this);
    if (m_dialogs)
        if (CDialogManager* dialogs = DialogManagerGet())
            dialogs->RemoveNotify(this);
    m_hints = nullptr;
    m_dialogs = false;
}

// Each queued hint starts a burst, and opening the hints window stops it through DialogOpened.
void CQlButtonHints::OnHintQueued(const HintClient::HintDef*) { Burst(0, ATTENTION_STYLE_DURATION_10, 0x7FFFFFFF); }

void CQlButtonHints::DialogOpened(uint32_t kind) {
    if (kind == QL_DIALOG_HINTS)
        StopBurst();
}

void CQlButtonHints::OnArrange(FrameArrangeRecord* record) {
    // The icon sits 3 to the right at its own size.
    if (const uint32_t icon = GetIcon())
        FrameSetPosSize(icon, Coord2f{3, 0}, Coord2f{QL_BUTTON_SIZE, QL_BUTTON_SIZE});
    // The burst is shifted by the same 3 as the icon: in a button 40 wide its centre is at x = 23.
    // The base OnArrange is not called, as it would stretch the icon over the whole button; this
    // button has no badge to place.
    if (GetBurst())
        AttentionAnimationSetPos(m_frameId, 0, Coord2f{3 + record->width / 2, record->height / 2});
}

// ---- hero ----

bool QlHeroAlertShown(bool points, bool specialization, bool flag38, uint32_t pendingBiography) {
    // Unanswered biography entries hold back only the points. With points set and 2 pending the
    // result is false, unless the specialization or flag 38 is set as well.
    return (points && pendingBiography == 0) || specialization || flag38;
}

QlHeroTraitStep QlHeroTraitPoints(uint32_t previous, uint32_t current) {
    QlHeroTraitStep step;
    // Only a gain or reaching zero matters. From 2 to 3 points the button animates and the flag is
    // set; from 1 to 0 the flag is written as off without animation; from 3 to 2 nothing happens,
    // as points still wait.
    if (previous < current)
        step.animate = step.setFlag = step.flag = true;
    else if (current == 0)
        step.setFlag = true;
    return step;
}

QlHeroSpecializationStep QlHeroSpecializationDecide(const QlHeroSpecializationSlot (&slots)[CharClient::CHAR_SPECIALIZATION_SLOTS], bool hinted) {
    QlHeroSpecializationStep step;
    for (const QlHeroSpecializationSlot& slot : slots) {
        // Both an open tier and an open slot call for attention, but only an open slot asks for
        // the hint.
        if (slot.openTier || slot.openSlot)
            step.attention = true;
        if (slot.openSlot && !hinted)
            step.showHint = hinted = true;
    }
    return step;
}

namespace {

namespace BS = CharBuildSchema;

// Whether a record of the list at the slot offset passes the test.
template <class Test>
bool QlListAny(const void* record, uint32_t slotOffset, uint32_t countOffset, Test test) {
    // Each list element is 4 bytes and holds a reference to the entry. Empty references are
    // skipped, and the search stops at the first entry that passes.
    for (uint32_t i = 0, count = CharClient::ProgressContentCount(record, countOffset); i < count; ++i)
        if (const void* element = CharClient::ProgressContentElement(record, slotOffset, i, 4))
            if (const void* entry = CharClient::ProgressContentSlot(element, 0); entry && test(entry))
                return true;
    return false;
}

QlHeroSpecializationSlot QlHeroSpecializationSlotOf(CharClient::CPlayer* player, const CharClient::CSpecializationMgr& specs, uint32_t slot) {
    QlHeroSpecializationSlot facts;
    // A slot reports one fact at most: a filled one can have an open tier, an empty one can be
    // open itself. The return inside this branch keeps the two apart.
    if (const void* equipped = specs.GetSpecialization(slot)) {
        // A tier is open when it has no major trait yet and the specialization lists at least one
        // that can be chosen for it. The loop ends at the first such tier.
        for (uint32_t tier = 0; tier < CharClient::CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS && !facts.openTier; ++tier)
            facts.openTier = !specs.GetMajorTrait(slot, tier) &&
                             QlListAny(equipped, BS::SPECIALIZATION_TRAITS, BS::SPECIALIZATION_TRAIT_COUNT,
                                       [&](const void* trait) { return specs.CanChooseMajorTrait(trait, slot, tier); });
        return facts;
    }
    if (const void* profession = CharClient::CharBuildProfessionOf(player))
        facts.openSlot = QlListAny(profession, BS::PROF_SPECIALIZATIONS, BS::PROF_SPECIALIZATION_COUNT,
                                   [&](const void* specialization) {
                                       // Both tests are needed: a specialization already chosen
                                       // does not count as something left to choose for the empty
                                       // slot.
                                       return specs.CanChooseSpecialization(specialization, slot) &&
                                              !specs.IsChosen(specialization);
                                   });
    return facts;
}

}  // namespace

void CQlButtonHero::UpdateSpecHint() {
    // With the quiet flag set neither the hint nor the stored flag is touched.
    if (AccountCliTestConfigFlag(QL_HERO_CONFIG_FLAG_QUIET))
        return;
    CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    if (!player)
        return;
    QlHeroSpecializationSlot slots[CharClient::CHAR_SPECIALIZATION_SLOTS];
    for (uint32_t slot = 0; slot < CharClient::CHAR_SPECIALIZATION_SLOTS; ++slot)
        slots[slot] = QlHeroSpecializationSlotOf(player, player->GetSpecializationMgr(), slot);
    const QlHeroSpecializationStep step = QlHeroSpecializationDecide(slots, m_specializationHinted);
    if (step.showHint) {
        Guid guid{};
        GuidFromStr(HintClient::HINT_GUID_SPECIALIZATION, &guid);
        const HintClient::HintDef* hint = HintClient::HintContentFind(guid);
        HintClient::CContext* hints = HintClientContext();
        if (hint && hints) {
            hints->HintShow(hint);
            // Set only after the hint was shown. If its content or the hint context is missing,
            // the next call tries again.
            m_specializationHinted = true;
        }
    }
    // The flag is a stored setting: written only when it changes.
    if (Ui::CContext* ui = UiContextGet(); ui && ui->IsUiFlagSet(QL_HERO_FLAG_SPECIALIZATION) != step.attention)
        ui->SetUiFlag(QL_HERO_FLAG_SPECIALIZATION, step.attention);
}

void CQlButtonHero::OnCreate(void*) {
    MakeIcon({QlArt(QL_CHILD_HERO), QL_TEXT_HERO, QL_BIND_HERO});
    MakeBadge(QL_HERO_CHILD_BADGE, 2);
    // An alert icon draws nothing until it holds a count or a symbol.
    if (AlertIcon* badge = AlertIconGet(GetBadge()))
        badge->SetSymbol(IAlertIcon::SYMBOL_EXCLAMATION);
    AnchorPointSetFlags(m_anchor, 1);
    if (CharClient::CContext* characters = CharClientContext())
        if (CharClient::CPlayer* player = characters->GetControlledPlayer()) {
            // The managers are those of the player controlled at this moment; the pointers are
            // kept so that OnDestroy unregisters from the same ones.
            m_traitMgr = &player->GetTraitMgr();
            m_traitMgr->RegisterNotify(this);
            m_skillMgr = &player->GetSkillMgr();
            // A refused registration clears the pointer, so OnDestroy does not unregister a
            // listener that was never taken on.
            if (!m_skillMgr->RegisterNotify(this))
                m_skillMgr = nullptr;
            m_specializationMgr = &player->GetSpecializationMgr();
            m_specializationMgr->RegisterNotify(this);
            // The reward track manager comes as a pointer and may be null, unlike the managers
            // above, which are references.
            if ((m_rewardTrackMgr = player->GetRewardTrackMgr()))
                m_rewardTrackMgr->AddNotify(this);
            if (CharClient::CCharacter* character = characters->GetControlledCharacter())
                if ((m_coreStats = character->GetCoreStats()))
                    m_coreStats->RegisterNotify(this);
        }
    if (Ui::CContext* ui = UiContextGet()) {
        ui->AddNotify(this);
        m_ui = true;
    }
    // The first two calls may write the UI flags that UpdateAlert reads, so it comes last. It is
    // also needed when no flag changed, to give the badge its first state.
    UpdateSpecHint();
    UpdateTrainingFlag();
    UpdateAlert();
}

void CQlButtonHero::OnDestroy() {
    // A manager that went earlier has cleared its pointer in its own callback and is skipped here.
    if (m_traitMgr)
        m_traitMgr->UnregisterNotify(this);
    if (m_skillMgr)
        m_skillMgr->UnregisterNotify(this);
    if (m_specializationMgr)
        m_specializationMgr->UnregisterNotify(this);
    if (m_rewardTrackMgr)
        m_rewardTrackMgr->RemoveNotify(this);
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    if (m_ui)
        if (Ui::CContext* ui = UiContextGet())
            ui->RemoveNotify(this);
    m_traitMgr = nullptr;
    m_skillMgr = nullptr;
    m_specializationMgr = nullptr;
    m_rewardTrackMgr = nullptr;
    m_coreStats = nullptr;
    m_ui = false;
}

// Flag 0 is shared with the trait points: a training track on offer lights
// it; without one it stays lit while trait points wait to be spent (a level
// that opens no track must not hide the point it brought).
void CQlButtonHero::UpdateTrainingFlag() {
    if (AccountCliTestConfigFlag(QL_HERO_CONFIG_FLAG_QUIET))
        return;
    CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    // The player may be null: the first call is given it as it is, the second tests it. With no
    // track on offer and 2 unspent points the result is still true.
    const bool available = CharClient::CharBuildTrainingAvailable(player) ||
                           (player && player->GetTraitMgr().GetUnspentPoints() > 0);
    if (Ui::CContext* ui = UiContextGet(); ui && ui->IsUiFlagSet(QL_HERO_FLAG_POINTS) != available)
        ui->SetUiFlag(QL_HERO_FLAG_POINTS, available);
}

void CQlButtonHero::OnCoreStatsUnreport(CharClient::CCharacter*) {
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    // Cleared so that OnDestroy does not go back to stats that have been withdrawn.
    m_coreStats = nullptr;
}

void CQlButtonHero::OnSlotTrackSet(uint32_t slot) {
    // Tracks in other slots have no bearing on the specialization hint and are ignored.
    if (slot == CharClient::REWARD_TRACK_KIND_OWN)
        UpdateSpecHint();
}

void CQlButtonHero::OnRewardTrackMgrDestroyed(CharClient::CRewardTrackMgr* tracks) {
    ASSERTMSG(tracks == m_rewardTrackMgr, "rewardTrackMgr == m_rewardTrackMgr");
    // Works on the stored pointer rather than the argument, so it always leaves the manager this
    // button registered with.
    if (m_rewardTrackMgr)
        m_rewardTrackMgr->RemoveNotify(this);
    m_rewardTrackMgr = nullptr;
}

void CQlButtonHero::UpdateAlert() {
    Ui::CContext* ui = UiContextGet();
    // Without a UI context each flag reads as unset, and the alert is then off.
    const auto flag = [ui](uint32_t f) { return ui && ui->IsUiFlagSet(f); };
    CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    // Without a player nothing is pending, so the points flag alone can light the alert.
    const uint32_t pending = player ? player->GetMadLibMgr().GetAnswerCount() : 0;
    const bool show =
        QlHeroAlertShown(flag(QL_HERO_FLAG_POINTS), flag(QL_HERO_FLAG_SPECIALIZATION), flag(QL_HERO_FLAG_38), pending);
    ShowBadge(show);
    // The tray raises the button with the badge.
    if (AcController* anim = AnimControllerGet())
        anim->SetHeroButton(show);
}

void CQlButtonHero::OnUnspentPointsChanged(CharClient::CTraitMgr* traits, uint32_t previous) {
    ASSERTMSG(traits == m_traitMgr, "traitMgr == m_traitMgr");
    // The assertion is followed by a real test, so points of another manager never change this
    // button's flag.
    if (traits != m_traitMgr || AccountCliTestConfigFlag(QL_HERO_CONFIG_FLAG_QUIET))
        return;
    // Takes the count before the change and the one after it; the step tells whether to burst and
    // whether to write the flag.
    const QlHeroTraitStep step = QlHeroTraitPoints(previous, traits->GetUnspentPoints());
    if (step.animate)
        Burst(QL_HERO_CHILD_BURST, QL_HERO_BURST_STYLE, 0);
    // The last point spent leaves the light to a training track on offer.
    if (step.setFlag)
        if (Ui::CContext* ui = UiContextGet()) {
            CharClient::CContext* characters = CharClientContext();
            // When the points reach 0, step.flag is false and the flag stays on only if training
            // is available to the player.
            ui->SetUiFlag(QL_HERO_FLAG_POINTS,
                          step.flag || CharClient::CharBuildTrainingAvailable(
                                           characters ? characters->GetControlledPlayer() : nullptr));
        }
    UpdateAlert();
}

void CQlButtonHero::OnTraitMgrCleared(CharClient::CTraitMgr* traits) {
    ASSERTMSG(traits == m_traitMgr, "traitMgr == m_traitMgr");
    if (m_traitMgr)
        m_traitMgr->UnregisterNotify(this);
    // After this the points handler no longer accepts this manager, since it compares against
    // m_traitMgr.
    m_traitMgr = nullptr;
}

void CQlButtonHero::OnSkillPointsChanged(CharClient::CSkillMgr* skills, uint32_t) {
    ASSERTMSG(skills == m_skillMgr, "skillMgr == m_skillMgr");
    // Only a balance above zero bursts; spending the last skill point passes without effect here.
    if (skills == m_skillMgr && skills->GetSkillPoints() > 0) {
        UpdateTrainingFlag();
        Burst(QL_HERO_CHILD_BURST, QL_HERO_BURST_STYLE, 0);
    }
}

void CQlButtonHero::OnSkillMgrDestroyed(CharClient::CSkillMgr* skills) {
    ASSERTMSG(skills == m_skillMgr, "skillMgr == m_skillMgr");
    if (m_skillMgr)
        m_skillMgr->UnregisterNotify(this);
    m_skillMgr = nullptr;
}

void CQlButtonHero::OnUiFlagChanged(unsigned flag, bool) {
    // These are the three flags UpdateAlert reads. It writes none of them itself, so reacting to a
    // flag change cannot start a loop.
    if (flag == QL_HERO_FLAG_POINTS || flag == QL_HERO_FLAG_38 || flag == QL_HERO_FLAG_SPECIALIZATION)
        UpdateAlert();
}


void CQlButtonHero::Click() {
    CDialogManager* dialogs = DialogManagerGet();
    if (!dialogs)
        return;
    // The page value is reset only when the click is about to open the window, and before Toggle
    // does so. A click that closes it leaves the value alone.
    if (!dialogs->IsDialogOpen(QL_DIALOG_HERO))
        dialogs->SetDialogValue(QL_HERO_PAGE_VALUE, 0);
    dialogs->Toggle(QL_DIALOG_HERO);
}

// ---- dailies ----

namespace {
// There is room for one listener: setting another replaces it, and null switches it off.
void (*s_dailiesListener)(uint32_t count, bool shown) = nullptr;
}  // namespace

void QlDailiesSetCountListener(void (*listener)(uint32_t count, bool shown)) { s_dailiesListener = listener; }

QlDailiesCount QlDailiesDecide(uint32_t need, uint32_t progress) {
    // Tested before subtracting, because the values are unsigned and progress beyond need would
    // wrap to a huge count. With need 3 and progress 1 the badge shows 2; with progress 3 or 5
    // there is nothing to show.
    if (progress >= need)
        return {};
    return {true, need - progress};
}

void CQlButtonDailies::OnCreate(void*) {
    MakeIcon({QlArt(QL_CHILD_DAILIES), QL_TEXT_DAILIES, -1}, 48, 0);
    MakeBadge(1, 1);
    Tooltip(FrameIsEnabled(m_frameId));
    // The order matters: FindMeta reads the manager that Attach provides, and UpdateCount needs
    // the id that FindMeta stores.
    m_achMgr.Attach(this);
    FindMeta();
    UpdateCount();
}

void CQlButtonDailies::OnDestroy() { m_achMgr.Detach(); }

void CQlButtonDailies::Tooltip(bool enabled) {
    TextCoded tip = TextEncodeStr(QL_TEXT_DAILIES);
    // A disabled button adds the level it needs, so the tooltip says why it is off.
    if (!enabled)
        tip = TextAppendStrWithParams(tip, QL_TEXT_NEEDS_LEVEL,
                                      {TextParam::Number(1, ConstCharLevelRestrictionLevel(QL_RESTRICTION_DAILIES))});
    SetTooltip(tip.words);
}

void CQlButtonDailies::OnEnable(bool enabled) {
    CQlButton::OnEnable(enabled);
    // The tooltip depends on the enabled state and has to be written again with each change.
    Tooltip(enabled);
}

// Bad content or a missing manager is logged and leaves the badge as it was.
void CQlButtonDailies::FindMeta() {
    // Reset first, so that any early exit below leaves 0 and UpdateCount then does nothing,
    // instead of counting for an achievement of the earlier rotation.
    m_associatedMetaAchievementDataId = 0;
    const CharClient::CAchievementMgr* achMgr = m_achMgr.Get();
    DATA_CHECK_VOID(achMgr, "dailies button: achMgr");
    const void* category = DlDailyCategory();
    if (!category)
        return;
    DATA_CHECK_VOID(CharClient::ProgressContentU32(category, CharAchieveSchema::CATEGORY_KIND) ==
                        CharAchieveSchema::CATEGORY_KIND_ROTATING,
                    "dailies button: categoryRotation");
    CAchievementRotation rotation;
    // A rotation without a meta achievement is allowed and leaves the id at 0.
    if (DlDailyRotation(*achMgr, category, &rotation))
        if (const void* meta = rotation.GetMetaAchievement())
            m_associatedMetaAchievementDataId = CharClient::ProgressContentU32(meta, ContentSchema::RECORD_DATA_ID);
}

void CQlButtonDailies::UpdateCount() {
    const CharClient::CAchievementMgr* achMgr = m_achMgr.Get();
    if (!m_associatedMetaAchievementDataId || !achMgr)
        return;  // no daily meta achievement today: nothing to count
    const void* meta = ContentContext()->FindByDataId(Content::CONTENT_TYPE_ACHIEVEMENT, m_associatedMetaAchievementDataId);
    DATA_CHECK_VOID(meta, "dailies button: achDef %u", m_associatedMetaAchievementDataId);
    const uint32_t tiers = CharClient::ProgressContentU32(meta, CharAchieveSchema::TIER_COUNT);
    // The last tier's threshold is the full goal: with 3 tiers the element at index 2 is read.
    // Without tiers, last stays null and the check below ends the method; tiers - 1 would wrap.
    const void* last = tiers ? CharClient::ProgressContentElement(meta, CharAchieveSchema::TIERS, tiers - 1,
                                                                    CharAchieveSchema::TIER_BYTES)
                             : nullptr;
    DATA_CHECK_VOID(last, "dailies button: achievement %u: tiers", m_associatedMetaAchievementDataId);
    const QlDailiesCount count = QlDailiesDecide(
        CharClient::ProgressContentU32(last, CharAchieveSchema::TIER_THRESHOLD), achMgr->GetCurrentProgress(meta));
    if (const uint32_t badge = GetBadge()) {
        // The number is written only when it will be seen; a finished achievement just hides the
        // badge.
        if (count.shown)
            if (AlertIcon* icon = AlertIconGet(badge))
                icon->SetCount(count.count);
        ShowBadge(count.shown);
    }
    // Told on each completed count, also when there is no badge and when the result is not shown.
    if (s_dailiesListener)
        s_dailiesListener(count.count, count.shown);
}

void CQlButtonDailies::OnAchievementEvent(uint32_t id) {
    // The test for nonzero is needed because the stored id is 0 when no meta achievement is known,
    // and an event with id 0 would match it.
    if (id && id == m_associatedMetaAchievementDataId)
        UpdateCount();
}

void CQlButtonDailies::OnTierChanged(uint32_t id, uint32_t) {
    if (id && id == m_associatedMetaAchievementDataId)
        UpdateCount();
}

void CQlButtonDailies::OnRotationChanged() {
    // A new rotation can name another meta achievement, so the id is looked up before counting.
    FindMeta();
    UpdateCount();
}

// ---- WvW ----

void CQlButtonWvw::Look(bool enabled) {
    // The disabled look has its own art and no key binding, so enabling or disabling means making
    // the icon again. The tooltip is passed as 0 because a frame procedure supplies it.
    MakeIcon(enabled ? QlButtonLook{QlArt(QL_CHILD_WVW), 0, QL_BIND_WVW} : QlButtonLook{QL_ART_WVW_DISABLED, 0, -1},
             CTL_BTN_ICON_STYLE_NO_BINDING, 2);
    // Must follow MakeIcon, which has just stored the 0 from the look in m_tooltip.
    m_tooltip = QL_TEXT_WVW;
    // Its own tooltip: the WvW effects, and why it is disabled or which map
    // waits; told once the icon has made it.
    if (const uint32_t icon = GetIcon())
        CtlBtnIconSetToolTipFrameProc(icon, QlWvwTooltipProc);
}

void CQlButtonWvw::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    if (msgId == FRAME_MSG_NOTIFY) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == CTL_BTN_ICON_NOTIFY_TOOLTIP && record->childCode == m_iconChild) {
            const uint32_t icon = GetIcon();
            // A missing icon counts as disabled. The record lives on the stack, so the tooltip
            // must take what it needs while the message is handled.
            const QlWvwTooltipParam param{!icon || !FrameIsEnabled(icon), m_pendingMap};
            if (const uint32_t content = CtlTooltipGetContentFrame(record->value))
                FrameSendMsg(content, QL_WVW_TOOLTIP_MSG_SET, const_cast<QlWvwTooltipParam*>(&param), nullptr);
            // The tooltip notice is finished here; clicks and other notifications go on to the
            // base class.
            return;
        }
    }
    CQlButton::OnFrameMsg(msgId, in, out);
}

void CQlButtonWvw::OnCreate(void*) {
    Look(FrameIsEnabled(m_frameId));
    const CtlArtName name = CtlArtFileName(QL_ART_WVW_PENDING);
    const CtlBtnIconSet marker{24, 24, 0, 0, 24, 24, name.chars, nullptr, nullptr, nullptr};
    const uint32_t pending = FrameCreate(m_frameId, CTL_BTN_ICON_STYLE_NO_BINDING, 1, CtlBtnIconProc,
                                         const_cast<CtlBtnIconSet*>(&marker));
    FrameSetDepth(pending, 3);
    // A picture only: the pointer and its clicks reach the icon below it.
    FrameSetMouseInput(pending, 0);
    FrameShow(pending, false);
    AnchorPointSetFlags(m_anchor, 1);
}

void CQlButtonWvw::OnEnable(bool enabled) {
    const uint32_t icon = GetIcon();
    // The icon still has its old state here, so the comparison finds out whether the look must
    // change. The base call has to come afterwards, since it gives the icon the new state and the
    // two would always be equal.
    if (!icon || FrameIsEnabled(icon) != enabled)
        Look(enabled);
    CQlButton::OnEnable(enabled);
}

void CQlButtonWvw::SetPendingMap(uint32_t mapId) {
    m_pendingMap = mapId;
    // A map id of 0 means that no map waits and hides the marker. The id itself is kept for the
    // tooltip, which reads it when it is made.
    if (const uint32_t marker = FrameGetChild(m_frameId, 1))
        FrameShow(marker, mapId != 0);
}

void CQlButtonWvw::OnArrange(FrameArrangeRecord* record) {
    CQlButton::OnArrange(record);
    // The marker keeps a fixed place whatever the button's size: it covers x from 12 to 36 and y
    // from -3 to 21, so it reaches slightly past the button's lower edge.
    if (const uint32_t marker = FrameGetChild(m_frameId, 1))
        FrameSetPosSize(marker, Coord2f{12, -3}, Coord2f{24, 24});
}

// ---- the procedures ----

void QlButtonMenuProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CQlButtonMenu>::Proc(hdr, in, out); }
// A frame procedure is a plain function, so each button class needs one of its own to tie
// TCtlInstance to its type.
void QlButtonCommerceProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CQlButtonCommerce>::Proc(hdr, in, out);
}
void QlButtonContactsProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CQlButtonContacts>::Proc(hdr, in, out);
}
void QlButtonHeroProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CQlButtonHero>::Proc(hdr, in, out); }
void QlButtonHintsProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CQlButtonHints>::Proc(hdr, in, out);
}
void QlButtonInventoryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CQlButtonInventory>::Proc(hdr, in, out);
}
void QlButtonMailProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CQlButtonMail>::Proc(hdr, in, out); }
void QlButtonPvpProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CQlButtonPvp>::Proc(hdr, in, out); }
void QlButtonWvwProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CQlButtonWvw>::Proc(hdr, in, out); }
void QlButtonWorldMapProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CQlButtonWorldMap>::Proc(hdr, in, out);
}
void QlButtonDailiesProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CQlButtonDailies>::Proc(hdr, in, out);
}

}  // namespace Ui
