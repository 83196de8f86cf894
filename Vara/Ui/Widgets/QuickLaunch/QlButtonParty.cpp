/*
 * Shows how the client stands in the portal on one icon (alone, in a party, in a squad) and lets a
 * click on it open or close the party popup. OnCreate makes the icon and registers with the
 * portal, the character context and the controlled character's core stats; OnDestroy takes those
 * registrations back. The notifications end in Update, which works out visibility and art afresh
 * from the current state, so it may be called at any time. m_art holds the art the icon carries
 * now, and m_coreStats the stats being listened to. Clicks and popup messages come in through
 * OnFrameMsg.
 */
#include "Vara/Ui/Widgets/QuickLaunch/QlButtonParty.h"

#include "Core/Collections/Array.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Widgets/PopupNotice/PopupNotice.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlPartyPopup.h"

namespace Ui {

namespace {
constexpr uint32_t PARTY_ICON_STYLES = 0x30;
constexpr uint32_t PARTY_POPUP_DIALOG_STYLES = 16, PARTY_POPUP_PAGE_STYLES = 49;
constexpr uint32_t PARTY_CLICKED = 3, PARTY_POPUP_CLOSED = 2, PARTY_POPUP_NOTICE = 3;
constexpr uint32_t PARTY_NOTICE_SOUND = 48;
constexpr float PARTY_ICON = 32;
}  // namespace

// The squad is tested first: with inSquad and hasParty both true the result is the squad art, and
// the party art needs a party without a squad.
uint32_t QlPartyButtonArt(bool inSquad, bool hasParty) {
    return inSquad ? QL_ART_PARTY_SQUAD : hasParty ? QL_ART_PARTY_PARTY : QL_ART_PARTY_SOLO;
}

void QlButtonPartyProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CQlButtonParty>::Proc(hdr, in, out); }

// The class is checked before the cast, so a zero id or a frame of another class gives null
// instead of a wrongly typed pointer.
CQlButtonParty* QlButtonPartyGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, QlButtonPartyProc) ? static_cast<CQlButtonParty*>(FrameGetInstance(frameId))
                                                                : nullptr;
}

void CQlButtonParty::OnCreate(void*) {
    FrameDestroyIfValid(FrameGetChild(m_frameId, QL_PARTY_CHILD_ICON));
    m_portal = PortalClientContextGet();
    // m_art is set together with the first icon, so the Update at the end finds the same art and
    // does not set the icons again.
    m_art = QlPartyButtonArt(m_portal && m_portal->GetClientSquad(), m_portal && m_portal->GetClientParty());
    const CtlArtName art = CtlArtFileName(m_art);
    const CtlBtnIconSet icons{PARTY_ICON, PARTY_ICON, 0, 0, PARTY_ICON, PARTY_ICON, art.chars, nullptr, nullptr, nullptr};
    const uint32_t icon = FrameCreate(m_frameId, PARTY_ICON_STYLES, QL_PARTY_CHILD_ICON, CtlBtnIconProc,
                                      const_cast<CtlBtnIconSet*>(&icons));
    CtlBtnIconSetToolTipText(icon, TextEncodeStr(QL_PARTY_TOOLTIP).words);
    CtlBtnIconSetKeyBinding(icon, QL_PARTY_BINDING);
    CtlBtnIconSetAnchorPoint(icon, QL_PARTY_ANCHOR);
    // Without a portal or a portal user the icon stays off and cannot open the popup.
    FrameEnable(icon, m_portal && m_portal->GetClientUser());
    if (m_portal) {
        m_portal->RegisterSquadNotify(this);
        m_portal->RegisterPartyNotify(this);
    }
    if (CharClient::CContext* characters = CharClientContext()) {
        characters->AddNotify(this);
        // Remembered so that OnDestroy removes the listener only if it was added; the context
        // itself is not kept but fetched again there.
        m_contextRegistered = true;
    }
    // FollowStats must run before Update, whose level test reads m_coreStats.
    FollowStats();
    Update();
}

void CQlButtonParty::OnDestroy() {
    if (m_portal) {
        m_portal->UnregisterSquadNotify(this);
        m_portal->UnregisterPartyNotify(this);
    }
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    if (m_contextRegistered)
        if (CharClient::CContext* characters = CharClientContext())
            characters->RemoveNotify(this);
    m_portal = nullptr;
    m_coreStats = nullptr;
}

// Moves the listener from the old stats to those of the controlled character. The early return on
// equal pointers prevents a second registration, and a null result only ends the old one.
void CQlButtonParty::FollowStats() {
    CharClient::CContext* context = CharClientContext();
    CharClient::CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
    CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    if (stats == m_coreStats)
        return;
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    m_coreStats = stats;
    if (m_coreStats)
        m_coreStats->RegisterNotify(this);
}

void CQlButtonParty::OnControlledCharacterChanged(CharClient::CCharacter*) {
    FollowStats();
    Update();
}

void CQlButtonParty::OnCoreStatsUnreport(CharClient::CCharacter*) {
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    // Cleared so that neither FollowStats nor OnDestroy unregisters from these stats again.
    m_coreStats = nullptr;
}

void CQlButtonParty::Update() {
    // Without core stats there is no level to test, and the button is shown.
    bool shown = true;
    if (m_coreStats) {
        const CharClient::CCharacter* character = m_coreStats->GetOwnerCharacter();
        const CharClient::CCoreStatsLevelSubject subject(character && character->IsPlayer(), *m_coreStats);
        shown = !CharIsLevelRestricted(QL_PARTY_RESTRICTION, subject);
    }
    if (FrameIsShown(m_frameId) != shown) {
        FrameShow(m_frameId, shown);
        // The host sizes itself by the button.
        FrameInvalidateMeasure(FrameGetParent(m_frameId));
    }
    const PortalClient::CContext* portal = PortalClientContextGet();
    const uint32_t art = QlPartyButtonArt(portal && portal->GetClientSquad(), portal && portal->GetClientParty());
    const uint32_t icon = FrameGetChild(m_frameId, QL_PARTY_CHILD_ICON);
    // The art is compared first, so repeated notifications leave the icon alone.
    if (icon && art != m_art) {
        const CtlArtName name = CtlArtFileName(art);
        const CtlBtnIconSet icons{PARTY_ICON, PARTY_ICON, 0,       0,      PARTY_ICON,
                                  PARTY_ICON, name.chars, nullptr, nullptr, nullptr};
        CtlBtnIconSetIcons(icon, icons);
        m_art = art;
    }
}

void CQlButtonParty::Toggle() {
    const uint32_t icon = FrameGetChild(m_frameId, QL_PARTY_CHILD_ICON);
    if (const uint32_t popup = GetPopup()) {
        FrameDestroy(popup);
        FrameEnable(icon, true);
        FrameInvalidateMeasure(FrameGetParent(m_frameId));
        return;
    }
    const uint32_t dialog = CtlDialogCreate(m_frameId, PARTY_POPUP_DIALOG_STYLES, QL_PARTY_CHILD_POPUP,
                                            PARTY_POPUP_PAGE_STYLES, QlPartyPopupProc, nullptr);
    // If the dialog could not be made, the icon stays enabled and the next click can try again.
    if (!dialog)
        return;
    CtlDialogSetContentMargins(dialog, Rect2f{0, 0, 0, 0});
    FrameEnable(icon, false);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidateMeasure(FrameGetParent(m_frameId));
}

void CQlButtonParty::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{QL_PARTY_WIDTH, QL_PARTY_HEIGHT}; }

void CQlButtonParty::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t icon = FrameGetChild(m_frameId, QL_PARTY_CHILD_ICON))
        FrameSetPosSize(icon, Coord2f{0, 0}, Coord2f{record->width, record->height});
    // The popup at its own size to the right, its top on the button's.
    if (const uint32_t popup = GetPopup()) {
        // The y axis points up: a popup 200 high beside a button 39 high gets y = 39 - 200 = -161,
        // so both upper edges lie at 39.
        const Coord2f size = FrameGetNativeSizeOrZero(popup);
        FrameSetPosSize(popup, Coord2f{record->width, record->height - size.y}, size);
    }
}

void CQlButtonParty::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE) {
        // A popup that closed itself (an action) gives the icon back.
        const uint32_t icon = FrameGetChild(m_frameId, QL_PARTY_CHILD_ICON);
        // The portal user is asked for again, so an icon that is off for want of one is not
        // switched on here.
        if (icon && !GetPopup() && !FrameIsEnabled(icon) && m_portal && m_portal->GetClientUser())
            FrameEnable(icon, true);
        return;
    }
    if (msgId != FRAME_MSG_NOTIFY || !in)
        return;
    auto* record = static_cast<FrameNotifyRecord*>(in);
    if (record->childCode == QL_PARTY_CHILD_ICON && record->notifyId == PARTY_CLICKED) {
        Toggle();
    } else if (record->childCode == QL_PARTY_CHILD_POPUP && record->notifyId == PARTY_POPUP_CLOSED) {
        FrameEnable(FrameGetChild(m_frameId, QL_PARTY_CHILD_ICON), true);
    } else if (record->childCode == QL_PARTY_CHILD_POPUP && record->notifyId == PARTY_POPUP_NOTICE) {
        TArray<char16_t> text;
        TextSetBufferStr(&text, QL_PARTY_NOTICE_TEXT);
        // The notice takes the child code after the popup's, so the two can stand side by side
        // under the button.
        PopupNoticeCreate(m_frameId, QL_PARTY_CHILD_POPUP + 1, 0, text.Data());
        CtlUiPlaySound(PARTY_NOTICE_SOUND);
    } else {
        return;
    }
    // Reached only from the three branches above; other notifications return earlier and stay
    // unhandled.
    record->handled = 1;
}

}  // namespace Ui
