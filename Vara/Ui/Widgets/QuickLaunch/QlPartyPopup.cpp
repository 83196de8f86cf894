/*
 * Runs the popup for inviting to, joining and leaving a party, with a mentor button and a squad
 * section. Facts are gathered afresh from the portal, the controlled player and the selected
 * target, QlPartyPopupDecide turns them into a look, and Update applies that look to the child
 * frames. Measuring and arranging read the same stored look, so a change of look must be followed
 * by a new layout. Clicks and the Enter key arrive in OnFrameMsg; the actions gather the facts
 * again, pass a request on and close the popup. OnCreate registers for selection, channel and
 * squad notices, and OnDestroy takes the same registrations back.
 */
#include "Vara/Ui/Widgets/QuickLaunch/QlPartyPopup.h"

#include <algorithm>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Portal/PlObject.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlPartySquadPanel.h"

namespace Ui {

namespace {

// Both hooks are shared by all popups and null until set.
void (*s_partyFactsHook)(QlPartyFacts*) = nullptr;
void (*s_mentorRequest)() = nullptr;

constexpr uint32_t QPP_CHILD_STYLES = 0x30;
constexpr uint32_t QPP_NAME_STYLES = 0x2030;
constexpr uint32_t QPP_CLICKED = 3;
constexpr float QPP_BUTTON_HEIGHT = 32, QPP_NAME_HEIGHT = 28, QPP_GAP = 5, QPP_MIN_WIDTH = 360;

// Decides whether someone already in a party may invite; a role outside these four disables the
// button.
bool PopupIsMemberRole(uint32_t role) {
    return role == PORTAL_CHANNEL_ROLE_CAPTAIN || role == PORTAL_CHANNEL_ROLE_MEMBER ||
           role == PORTAL_CHANNEL_ROLE_ADMIN || role == PORTAL_CHANNEL_ROLE_SELFINVITED;
}

uint32_t PopupButton(uint32_t parent, uint32_t code, uint32_t textId) {
    TArray<char16_t> label;
    TextSetBufferStr(&label, textId);
    // The label is a local array, so the pointer passed here is good only for the duration of the
    // creation.
    const uint32_t button = FrameCreate(parent, QPP_CHILD_STYLES, code, CtlBtnNormalProc, label.Data());
    FrameSetMouseInput(button, 0x11F);
    return button;
}

}  // namespace

// Depends on its argument alone. Without a party, invite and join are enabled and leave is not; in
// a party, leave is enabled, join is not, and invite depends on the role.
QlPartyPopupLook QlPartyPopupDecide(const QlPartyFacts& facts) {
    QlPartyPopupLook look;
    look.invite = !facts.hasParty || PopupIsMemberRole(facts.partyRole);
    look.join = !facts.hasParty;
    look.leave = facts.hasParty;
    look.actionsShown = !facts.inSquad;
    // In a squad the name field and the three actions are hidden, and the early return leaves
    // mentorShown at its default whatever the mentor state is.
    if (facts.inSquad) {
        look.mentorTooltip = QL_POPUP_MENTOR_TIP_SQUAD;
        return look;
    }
    // A mentor state the server sends outside 0-2 hides the button.
    if (facts.mentorState < 0 || facts.mentorState > 2)
        return look;
    look.mentorShown = true;
    // States 0 and 1 show the button disabled, each with its own tooltip; only 2 enables it. The
    // range check above also keeps the tooltip index within 0 to 2.
    look.mentorEnabled = facts.mentorState == 2;
    look.mentorTooltip = QL_POPUP_MENTOR_TIPS[facts.mentorState];
    return look;
}

// Typed text wins over the selected player, whose account is used only when the field is empty.
// The target is reset first, so nothing of an earlier call remains; with no text and a zero
// account it stays blank and IsValid judges it so.
bool QlPartyResolveTarget(const char16_t* typed, const QlPartyFacts& facts, PromptUserRef* target) {
    *target = PromptUserRef{};
    if ((!typed || !typed[0]) && !GuidIsZero(facts.targetAccount)) {
        target->id = facts.targetAccount;
    } else if (typed && typed[0]) {
        // One place more than the limit, for the terminator.
        char16_t name[QL_POPUP_NAME_CHARS + 1] = {};
        StrCopy(name, typed, QL_POPUP_NAME_CHARS + 1);
        PlUtilMakeQualifiedUserName(name, target->name, QL_POPUP_NAME_CHARS);
    }
    return target->IsValid();
}

// A service that is absent leaves its facts at their defaults, so the result can be used at any
// time.
QlPartyFacts QlPartyGatherFacts() {
    QlPartyFacts facts;
    if (const PortalClient::CContext* portal = PortalClientContextGet()) {
        facts.hasUser = portal->GetClientUser() != nullptr;
        facts.hasParty = portal->GetClientParty() != nullptr;
        // The role is asked for only when there is a party and is 0 otherwise.
        facts.partyRole = facts.hasParty ? static_cast<uint32_t>(portal->GetClientPartyRole()) : 0;
        facts.inSquad = portal->GetClientSquad() != nullptr;
    }
    CharClient::CContext* characters = CharClientContext();
    facts.hasPlayer = characters && characters->GetControlledPlayer();
    const AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext();
    const uint32_t targetAgent = selection ? selection->GetTarget() : 0;
    // Only a player character fills in the name and account. With no target, or one that is not a
    // player, both keep their defaults.
    if (CharClient::CCharacter* character = characters && targetAgent ? characters->CharacterGet(targetAgent) : nullptr)
        if (character->IsPlayer())
            if (const CharClient::CPlayer* player = character->GetPlayer()) {
                StrCopy(facts.targetName, player->GetName() ? player->GetName() : u"", QL_POPUP_NAME_CHARS);
                facts.targetAccount = *player->GetPortalUserId();
            }
    // Runs last, so the hook can override any fact gathered above. mentorState is not set in this
    // function and comes from the hook or its default.
    if (s_partyFactsHook)
        s_partyFactsHook(&facts);
    return facts;
}

void QlPartySetFactsHook(void (*hook)(QlPartyFacts* facts)) { s_partyFactsHook = hook; }
void QlPartySetMentorRequest(void (*request)()) { s_mentorRequest = request; }

void QlPartyPopupProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CQlPartyPopup>::Proc(hdr, in, out); }

void CQlPartyPopup::OnCreate(void*) {
    PopupButton(m_frameId, QL_POPUP_CHILD_INVITE, QL_POPUP_TEXT_INVITE);
    PopupButton(m_frameId, QL_POPUP_CHILD_JOIN, QL_POPUP_TEXT_JOIN);
    PopupButton(m_frameId, QL_POPUP_CHILD_LEAVE, QL_POPUP_TEXT_LEAVE);
    const uint32_t name = FrameCreate(m_frameId, QPP_NAME_STYLES, QL_POPUP_CHILD_NAME, CtlEditBoxProc, nullptr);
    CtlEditSendValue(name, CTL_EDIT_MSG_SET_MAX_CHARS, QL_POPUP_NAME_CHARS);
    // The focus belongs on the edit inside the box; the box itself is the fallback when it has
    // none.
    FrameSetFocus(CtlEditBoxGetEdit(name) ? CtlEditBoxGetEdit(name) : name);
    // The context is kept in a member so that OnDestroy unregisters from the very object
    // registered with here.
    m_selection = AgentSelection::AgentSelectionContext();
    if (m_selection)
        m_selection->RegisterNotify(this);
    // Needs the name field, so it comes after that child is created; RefreshSquad likewise follows
    // the creation of the squad panel.
    RefreshHint();
    FrameCreate(m_frameId, QPP_CHILD_STYLES, QL_POPUP_CHILD_SQUAD, QlPartySquadPanelProc, nullptr);
    RefreshSquad();
    PopupButton(m_frameId, QL_POPUP_CHILD_MENTOR, QL_POPUP_TEXT_MENTOR);
    m_portal = PortalClientContextGet();
    if (m_portal) {
        m_portal->RegisterChannelNotify(this);
        m_portal->RegisterSquadNotify(this);
    }
    // Comes last because it sets the state of children by code and skips those that do not exist
    // yet; run earlier, it would miss the mentor button.
    Update();
}

void CQlPartyPopup::OnDestroy() {
    if (m_portal) {
        m_portal->UnregisterChannelNotify(this);
        m_portal->UnregisterSquadNotify(this);
    }
    if (m_selection)
        m_selection->UnregisterNotify(this);
    // Cleared so that a second call unregisters nothing.
    m_portal = nullptr;
    m_selection = nullptr;
}

void CQlPartyPopup::Update() {
    m_look = QlPartyPopupDecide(QlPartyGatherFacts());
    const auto set = [this](uint32_t code, bool shown, bool enabled) {
        if (const uint32_t child = FrameGetChild(m_frameId, code)) {
            FrameShow(child, shown);
            FrameEnable(child, enabled);
        }
    };
    set(QL_POPUP_CHILD_INVITE, m_look.actionsShown, m_look.invite);
    set(QL_POPUP_CHILD_JOIN, m_look.actionsShown, m_look.join);
    set(QL_POPUP_CHILD_LEAVE, m_look.actionsShown, m_look.leave);
    set(QL_POPUP_CHILD_NAME, m_look.actionsShown, true);
    set(QL_POPUP_CHILD_MENTOR, m_look.mentorShown, m_look.mentorEnabled);
    // A tooltip id of 0 keeps whatever text the button already has.
    if (const uint32_t mentor = FrameGetChild(m_frameId, QL_POPUP_CHILD_MENTOR); mentor && m_look.mentorTooltip)
        CtlBtnNormalSetToolTipTexts(mentor, TextEncodeStr(m_look.mentorTooltip).words, nullptr);
    // Hidden rows take no height, so a new look can change both the popup's size and the place of
    // every child.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// Shows the selected player's name in the empty field, because an empty field makes that player
// the target in QlPartyResolveTarget.
void CQlPartyPopup::RefreshHint() {
    const uint32_t name = FrameGetChild(m_frameId, QL_POPUP_CHILD_NAME);
    if (!name)
        return;
    const QlPartyFacts facts = QlPartyGatherFacts();
    // Static so that the buffer is still there after this returns, as the edit is sent a raw
    // pointer to it. All popups share this one buffer.
    static TArray<char16_t> hint;
    if (facts.targetName[0])
        UiLiteral(&hint, facts.targetName);
    else
        TextSetBufferStr(&hint, QL_POPUP_TEXT_NAME_HINT);
    CtlEditSendValue(name, CTL_EDIT_MSG_SET_HINT, reinterpret_cast<uintptr_t>(hint.Data()));
}

void CQlPartyPopup::OnChannelUpdateEnd(PortalClient::CChannel* channel) {
    // The test of channel for null matters: without a squad GetClientSquad gives null, and a null
    // channel would match it.
    if (m_portal && channel && channel == m_portal->GetClientSquad())
        RefreshSquad();
}

void CQlPartyPopup::OnRoleChanged(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t oldRole) {
    if (!m_portal || !channel || channel != m_portal->GetClientSquad())
        return;
    // Refreshes only when the admin role is involved, either lost (the old role) or gained (the
    // present one). Other role changes leave the panel as it is.
    if (oldRole == PORTAL_CHANNEL_ROLE_ADMIN || (user && user->GetChannelRole(channel) == PORTAL_CHANNEL_ROLE_ADMIN))
        RefreshSquad();
}

// Being in a squad also decides which buttons are shown, so refreshing the panel alone would not
// do.
void CQlPartyPopup::SquadChanged() {
    RefreshSquad();
    Update();
}

void CQlPartyPopup::RefreshSquad() {
    if (CQlPartySquadPanel* squad = QlPartySquadPanelGet(FrameGetChild(m_frameId, QL_POPUP_CHILD_SQUAD)))
        squad->Update();
}

// The text starts out empty, so a missing name field counts as nothing typed and the selected
// player is used.
bool CQlPartyPopup::Target(PromptUserRef* target) const {
    char16_t typed[QL_POPUP_NAME_CHARS + 1] = {};
    if (const uint32_t name = FrameGetChild(m_frameId, QL_POPUP_CHILD_NAME))
        CtlEditGetText(name, QL_POPUP_NAME_CHARS + 1, typed);
    return QlPartyResolveTarget(typed, QlPartyGatherFacts(), target);
}

// The popup is the page of the party button's dialog: closing it closes that.
void CQlPartyPopup::Close() {
    const uint32_t parent = FrameGetParent(m_frameId);
    // The popup may no longer exist after this, so the actions call Close as their last step.
    FrameDestroy(parent ? parent : m_frameId);
}

void CQlPartyPopup::Invite() {
    PromptUserRef target;
    // With no valid target nothing is requested and the popup stays open for another try; Join
    // does the same.
    if (!Target(&target))
        return;
    PromptManagerGet()->RequestUserAction6(target);
    Close();
}

void CQlPartyPopup::Join() {
    PromptUserRef target;
    if (!Target(&target))
        return;
    PromptManagerGet()->RequestUserAction7(target);
    Close();
}

void CQlPartyPopup::Leave() {
    // Asked again because the party may have ended since the buttons were last updated.
    if (!QlPartyGatherFacts().hasParty)
        return;
    PromptManagerGet()->RequestAction9();
    Close();
}

// Without a controlled player nothing happens and the popup stays open. With one it closes even if
// the request was not sent, as when the state is no longer 2 or a squad was joined meanwhile.
void CQlPartyPopup::Mentor() {
    const QlPartyFacts facts = QlPartyGatherFacts();
    if (!facts.hasPlayer)
        return;
    if (facts.mentorState == 2 && !facts.inSquad && s_mentorRequest)
        s_mentorRequest();
    Close();
}

void CQlPartyPopup::Enter() {
    const uint32_t name = FrameGetChild(m_frameId, QL_POPUP_CHILD_NAME);
    // Enter on an empty field closes the popup even when a player is selected; inviting the
    // selected player takes a click on the button.
    if (!name || CtlEditGetTextLength(name) == 0) {
        Close();
        return;
    }
    // The button's state decides here too, so Enter cannot invite when a click could not. The
    // popup then stays open.
    if (FrameIsEnabled(FrameGetChild(m_frameId, QL_POPUP_CHILD_INVITE)))
        Invite();
}

void CQlPartyPopup::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f squad = FrameMeasureShown(FrameGetChild(m_frameId, QL_POPUP_CHILD_SQUAD), Coord2f{1000, 1000});
    // Each visible row adds its height and one gap: the name field and actions 28 + 5 + 32 + 5 =
    // 70, the mentor button 37. OnArrange must use the same heights and gaps, or the rows would
    // overlap or leave a hole.
    float height = 2 * QL_POPUP_MARGIN + squad.y;
    if (m_look.actionsShown)
        height += QPP_NAME_HEIGHT + QPP_GAP + QPP_BUTTON_HEIGHT + QPP_GAP;
    if (m_look.mentorShown)
        height += QPP_BUTTON_HEIGHT + QPP_GAP;
    *record->nativeSize = Coord2f{std::max(QPP_MIN_WIDTH, squad.x) + 2 * QL_POPUP_MARGIN, height};
}

void CQlPartyPopup::OnArrange(FrameArrangeRecord* record) {
    // One column from the top: the name field, the mentor button, the squad
    // section; the row of the three actions along the bottom.
    const float w = record->width - 2 * QL_POPUP_MARGIN;
    // Coordinates grow upwards: top starts under the upper margin and is lowered by each row
    // placed, while the actions sit at y = QL_POPUP_MARGIN.
    float top = record->height - QL_POPUP_MARGIN;
    if (m_look.actionsShown) {
        top -= QPP_NAME_HEIGHT;
        FrameSetPosSize(FrameGetChild(m_frameId, QL_POPUP_CHILD_NAME), Coord2f{QL_POPUP_MARGIN, top},
                        Coord2f{w, QPP_NAME_HEIGHT});
        top -= QPP_GAP;
    }
    if (m_look.mentorShown) {
        top -= QPP_BUTTON_HEIGHT;
        FrameSetPosSize(FrameGetChild(m_frameId, QL_POPUP_CHILD_MENTOR), Coord2f{QL_POPUP_MARGIN, top},
                        Coord2f{w, QPP_BUTTON_HEIGHT});
        top -= QPP_GAP;
    }
    const uint32_t squad = FrameGetChild(m_frameId, QL_POPUP_CHILD_SQUAD);
    const Coord2f squadSize = FrameMeasureShown(squad, Coord2f{w, top});
    top -= squadSize.y;
    FrameSetPosSize(squad, Coord2f{QL_POPUP_MARGIN, top}, Coord2f{w, squadSize.y});
    if (m_look.actionsShown) {
        // Two gaps separate three equal buttons. For w = 360 each is (360 - 10) / 3, about 116.7
        // wide, and they start at 0, 121.7 and 243.3 past the margin, so the last one ends at 360.
        const float third = (w - 2 * QPP_GAP) / 3;
        const uint32_t row[] = {QL_POPUP_CHILD_INVITE, QL_POPUP_CHILD_JOIN, QL_POPUP_CHILD_LEAVE};
        for (int i = 0; i < 3; ++i)
            FrameSetPosSize(FrameGetChild(m_frameId, row[i]), Coord2f{QL_POPUP_MARGIN + i * (third + QPP_GAP), QL_POPUP_MARGIN},
                            Coord2f{third, QPP_BUTTON_HEIGHT});
    }
}

void CQlPartyPopup::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY || !in)
        return;
    auto* record = static_cast<FrameNotifyRecord*>(in);
    // Tested inside each button's case, because the name field reports its Enter key with a
    // different notify id.
    const bool clicked = record->notifyId == QPP_CLICKED;
    switch (record->childCode) {
    case QL_POPUP_CHILD_INVITE:
        if (!clicked)
            return;
        Invite();
        break;
    case QL_POPUP_CHILD_JOIN:
        if (!clicked)
            return;
        Join();
        break;
    case QL_POPUP_CHILD_LEAVE:
        if (!clicked)
            return;
        Leave();
        break;
    case QL_POPUP_CHILD_MENTOR:
        if (!clicked)
            return;
        Mentor();
        break;
    case QL_POPUP_CHILD_NAME:
        if (record->notifyId != CTL_EDIT_NOTIFY_ENTER)
            return;
        Enter();
        break;
    default: return;
    }
    // Reached only when an action was run; notices that are ignored return earlier and stay
    // unhandled. This touches the record and no member, since the action may have closed the
    // popup.
    record->handled = 1;
}

}  // namespace Ui
