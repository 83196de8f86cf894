// The user menu: its entry table, the facts its entries are decided by,
// and the actions of its entries.

#include "Vara/Ui/Widgets/ContextMenu/CmUser.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"
#include "Vara/Portal/PlObject.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/PromptManager/PromptManager.h"
#include "Vara/Ui/Widgets/Dialog/DlgConductReport.h"
#include "Vara/Ui/Widgets/MailDialog/MailDialog.h"
#include "Vara/View/ViewContext.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "Vara/World/Squad/SquadCli.h"

namespace Ui {

// Decides which actions a right-click menu offers on another user or on the player, builds the
// entries and carries out the chosen one. Portal, squad, contact and map state is gathered into
// plain facts, a side-effect-free rule set turns the facts and the menu's style bits into a show
// mask and a disable mask, and the table below turns the masks into child frames. The menu must
// exist before its user is set, and setting the user may destroy it again when no entry applies.
// News about the user or the contact runs the same path again, and a click gathers fresh facts
// before it acts.
const CmUserEntryRow CM_USER_ENTRY_TABLE[CM_USER_ENTRIES] = {
    {0, 19097, 0},      {4, 49443, 0},      {5, 49288, 0},      {6, 48486, 0},     {7, 49160, 0},
    {8, 47916, 0},      {13, 29863, 0},     {14, 617059, 0},    {15, 613110, 0},   {16, 637529, 0},
    {38, 613652, 0},    {17, 618341, 0},    {18, 689970, 0},    {19, 690322, 0},   {20, 693172, 695385},
    {21, 697196, 698516}, {22, 695345, 0},  {23, 635251, 0},    {9, 48289, 0},     {37, 48639, 0},
    {10, 285095, 0},    {1, 19110, 0},      {29, 312348, 0},    {2, 325709, 0},    {3, 325709, 0},
    {28, 19107, 0},     {26, 19096, 0},     {11, 47592, 0},     {12, 47085, 0},    {24, 47850, 0},
    {25, 17983, 0},     {27, 19105, 0},     {36, 348563, 0},    {30, 248451, 0},   {31, 248452, 0},
    {32, 242511, 0},    {33, 242512, 0},    {34, 242513, 0},    {35, 242514, 0},
};

namespace {

// Ids run up to 38, so the masks need 64 bits: entry 38 is 0x4000000000, and shifting a 32-bit one
// that far would be undefined.
constexpr uint64_t CmUserBit(uint32_t id) { return uint64_t{1} << id; }

// The contact relations of the portal's contact requests.
constexpr uint32_t CM_USER_RELATION_NONE = 0, CM_USER_RELATION_BLOCK = 4, CM_USER_RELATION_FOLLOW = 8;
// The portal's user information, asked for a user the client cannot place.
constexpr uint32_t CM_USER_INFO_WATCH = 5;

// Takes the thousands of a world number as its region: 1007 gives 1 and 2014 gives 2. Anything
// outside 1 to 9 gives 0, such as 999 or 10000.
uint32_t CmUserRegion(int64_t world) {
    const int64_t region = world / 1000;
    return region >= 1 && region <= 9 ? static_cast<uint32_t>(region) : 0;
}

// A null user simply has no party, so callers can pass a record that was not found. CmUserSquadOf
// works the same way.
PortalClient::CChannel* CmUserPartyOf(const PortalClient::CUser* user) { return user ? user->GetExclusive(PortalClient::PLACE_PARTY) : nullptr; }
PortalClient::CChannel* CmUserSquadOf(const PortalClient::CUser* user) { return user ? user->GetExclusive(PortalClient::PLACE_SQUAD) : nullptr; }

}  // namespace

// Works from its arguments alone, which lets BuildEntries' mask and the recheck in OnEntryClick
// follow the same rules. Each rule can only add its bit, so the order of the rules has no effect;
// the order in the menu comes from the table. A new entry needs a rule here, a table row and a
// case in Act.
CmUserMasks CmUserEntries(const CmUserFacts& f, uint32_t styles) {
    const bool extras = (styles & CM_USER_STYLE_GROUP_EXTRAS) != 0;
    const bool ownerEntry = (styles & CM_USER_STYLE_OWNER_ENTRY) != 0;
    const bool guildMember = (styles & CM_USER_STYLE_GUILD_MEMBER) != 0;
    const bool other = !f.self;
    // The leader outranks everybody, a captain only those who are neither captain nor leader. So a
    // captain gets no entry 15 or 16 on a fellow captain while the squad has a leader; without a
    // leader the rank test is waived for any member.
    const bool outranks = f.clientLeads || (f.clientCaptain && !f.userCaptain && !f.userLeads);
    uint64_t show = 0;
    auto set = [&](uint32_t id, bool on) {
        if (on)
            show |= CmUserBit(id);
    };
    set(0, other && !f.wvwOther && f.inWorld);
    set(1, other && !f.wvwOther && f.inWorld && f.mailDialog);
    set(2, other && !f.wvwOther && (f.sameParty || f.userInSquad) && f.join2);
    set(3, other && !f.wvwOther && f.sameParty && f.join3);
    set(4, other && !f.otherMode && f.userInvited);
    set(5, other && !f.otherMode && !f.wvwOther && !f.userInParty && !f.clientInSquad && !f.anyInvite &&
               !f.commander && f.inWorld && f.online);
    set(6, other && !f.otherMode && !f.wvwOther && (f.userAsked || f.clientInvited));
    set(7, other && !f.otherMode && f.clientInvited);
    set(8, other && !f.otherMode && !f.wvwOther && f.userInParty && !f.clientInParty && !f.clientInvited &&
               !(f.squadOn && f.clientInSquad));
    set(9, other && !f.otherMode && f.sameParty && !f.partyInvitePending);
    set(37, !f.otherMode && f.sameParty && extras);
    set(10, !f.otherMode && f.userInParty && extras && f.groupQuery);
    set(11, other && !f.wvwOther && f.guild && f.canInvite && !f.inGuild);
    set(12, other && guildMember && f.guild && f.canInvite && f.inGuild && !f.memberLocked);
    set(13, other && !f.wvwOther && !f.clientInSquad && f.inWorld && f.commander && !f.userInSquad);
    set(14, other && !f.wvwOther && f.squad7 && (f.clientLeads || f.clientMayInviteToSquad) && f.inWorld &&
                !f.commander && !f.userInSquad && f.squadOn);
    set(15, other && f.squad7 && (outranks || !f.squadLed) && f.userInSquad && !f.squadInvitePending && f.squadOn);
    set(16, other && f.squad7 && (outranks || !f.squadLed) && f.userInSquad && f.squadInvitePending && f.squadOn);
    set(38, f.userInSquad && extras && f.squadOn);
    set(17, other && f.squad7 && f.clientLeads && f.userInSquad && f.userPlayerPresent && f.squadOn);
    set(18, other && f.squad7 && f.clientLeads && f.userInSquad && !f.userCaptain && f.squadOn);
    set(19, other && f.squad7 && f.clientLeads && f.userInSquad && f.userCaptain && f.squadOn);
    set(23, (f.self || f.clientLeads) && extras && f.squad7 && f.userInSquad && f.subgroupRoom && f.squadOn);
    set(20, other && f.userInSquad && f.squad7 && f.squadFlagOn && (f.clientLeads || f.clientCaptain) &&
                !f.userFlagged && !f.userLeads && f.squadOn);
    set(21, f.self && f.squad7 && f.userFlagged && f.squadOn);
    set(22, other && f.userInSquad && f.squad7 && f.squadFlagOn && (f.clientLeads || f.clientCaptain) &&
                f.userFlagged && f.squadOn);
    set(26, other && !f.wvwOther && !f.isFriend && !f.noFriends);
    set(27, other && f.isFriend && !f.noFriends);
    set(24, other && !f.blocked);
    set(25, other && f.blocked);
    set(28, other && ownerEntry && !f.noFriends);
    set(29, f.tournament && f.online && f.mutual && f.inWorld);
    // Entries 33 and 34 exclude each other through q2. With rosterRecord and designated set and
    // q1, q2, q3 and ctxQuery clear, entries 30, 32, 33 and 35 show; 31 lacks ctxQuery and 34
    // lacks q2.
    if (f.otherMode && other && f.ownPvp) {
        set(30, f.rosterRecord && !f.q1 && f.designated);
        set(31, f.rosterRecord && !f.q3 && f.ctxQuery);
        set(32, f.rosterRecord && !f.q1);
        set(33, !f.q2 && !f.q1 && f.designated);
        set(34, f.q2 && !f.q1 && f.designated);
        set(35, f.rosterRecord && !f.q3);
    }
    set(36, other && f.localPlayer && f.reportDialog);
    // Entry 20 is the one entry that can be greyed: it stays visible when the squad has no room
    // for another flagged member, while failing any of its other conditions hides it.
    CmUserMasks masks;
    masks.show = show;
    if (!f.squadFlagRoom)
        masks.disable |= CmUserBit(20);
    // Keeps the disable mask a subset of the show mask, since bit 20 was set above without asking
    // whether entry 20 is shown.
    masks.disable &= show;
    return masks;
}

// Reads the state as it is at this moment and changes nothing. The record may be null for a user
// the portal does not know; facts that need it then stay at their defaults, while those found by
// id (self, contact, squad flag) still work. The same holds for a missing portal, squad or
// character context.
CmUserFacts CmUserGatherFacts(const Guid& userId, const PortalClient::CUser* record) {
    CmUserFacts f;
    PortalClient::CContext* portal = PortalClientContextGet();
    const PortalClient::CUser* client = portal ? portal->GetClientUser() : nullptr;
    const Guid clientId = portal ? portal->GetClientUserId() : Guid{};
    // Compares ids rather than records, so the player is recognised even without a record. The
    // zero test keeps an unknown client id from matching anything.
    f.self = !GuidIsZero(clientId) && GuidEqual(clientId, userId);

    const View::CContext* view = ViewContextGet();
    f.inWorld = view && view->GetView() == View::VIEW_GAMEPLAY;
    f.otherMode = MissionIsCurrentMapOtherMode();

    CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* userPlayer = portal && record ? portal->GetUserPlayer(record) : nullptr;
    f.userPlayerPresent = userPlayer != nullptr;
    f.localPlayer = characters && characters->GetControlledPlayer();
    f.reportDialog = ScnDialogKindHasPanel(DLG_CONDUCT_REPORT_SLOT_USER);
    f.mailDialog = ScnDialogKindHasPanel(Ui::MAIL_DIALOG_SLOT);

    const PortalClient::PlUserGameData* game = record ? &record->GetGameData() : nullptr;
    const PortalClient::PlUserGameData* clientGame = client ? &client->GetGameData() : nullptr;
    // Home world, current world and current map as the user's game data names them.
    const int32_t userHome = game ? game->hs[0] : 0;
    // In WvW a user whose home world is still unknown (0) counts as being from another world,
    // which hides entries such as 0, 5 and 26. UpdateEntries asks for the missing information, and
    // the answer can bring them back. With a client home of 1007, a user home of 1007 clears the
    // fact; 2003 or 0 sets it.
    if (MissionIsCurrentMapWvw()) {
        const uint32_t clientHome = NetVaraClientAccountGetHomeShardId();
        f.wvwOther = userHome == 0 || static_cast<uint32_t>(userHome) != clientHome;
    }
    // A user whose player is present on this client counts as online even when the portal reports
    // offline or has no record.
    f.online = (record && record->GetStatus() != PORTAL_STATUS_OFFLINE) || userPlayer;

    PortalClient::CChannel* clientParty = CmUserPartyOf(client);
    PortalClient::CChannel* clientSquad = CmUserSquadOf(client);
    PortalClient::CChannel* userParty = CmUserPartyOf(record);
    f.userInParty = userParty != nullptr;
    f.clientInParty = clientParty != nullptr;
    f.clientInSquad = clientSquad != nullptr;
    // Channels are compared by pointer, so the null test matters: two users without a party would
    // otherwise share one. The squad test below starts from clientSquad for the same reason.
    f.sameParty = userParty && userParty == clientParty;
    f.userInSquad = clientSquad && CmUserSquadOf(record) == clientSquad;
    f.squad7 = clientSquad && clientSquad->GetType() == PORTAL_CHANNEL_TYPE_SQUAD2;
    // Ranks are read in the player's own squad, so a user's rank in some other squad has no
    // influence. The leader must be non-null before it is compared, or a leaderless squad would
    // match a missing client or record.
    if (clientSquad && portal) {
        const PortalClient::CUser* leader = portal->GetLeaderMember(clientSquad);
        f.squadLed = leader != nullptr;
        f.clientLeads = leader && leader == client;
        f.userLeads = leader && record && leader == record;
        f.clientCaptain = client && client->GetChannelRole(clientSquad) == PORTAL_CHANNEL_ROLE_CAPTAIN;
        f.userCaptain = record && record->GetChannelRole(clientSquad) == PORTAL_CHANNEL_ROLE_CAPTAIN;
        f.clientMayInviteToSquad = portal->IsClientSquadAdmin();
    }
    // This is the user's standing in the player's party; clientInvited below is the reverse, the
    // player's standing in the user's party. Entry 6 accepts either an application from the user
    // or an invitation to the player.
    if (clientParty && record) {
        const EPortalChannelRole role = record->GetChannelRole(clientParty);
        f.userAsked = role == PORTAL_CHANNEL_ROLE_APPLIED;
        f.userInvited = role == PORTAL_CHANNEL_ROLE_INVITED;
        f.anyInvite = PortalConstIsInvited(role);
    }
    if (userParty && client)
        f.clientInvited = client->GetChannelRole(userParty) == PORTAL_CHANNEL_ROLE_INVITED;

    f.squadOn = AccountCliTestConfigFlag(32);
    if (SquadClient::CContext* squad = SquadClientContext()) {
        f.squadFlagOn = squad->IsLeechAllowed();
        f.squadFlagRoom = squad->CanLeech();
        f.userFlagged = squad->IsMemberLeech(userId);
        // Fourteen subgroups still leave room for one more, fifteen do not.
        f.subgroupRoom = squad->GetSubgroupCount() < 15;
    }

    // Contact state 2 (none) without a record: neither friend nor blocked.
    if (const PortalClient::CContact* contact = portal ? portal->FindContact(userId) : nullptr) {
        const uint32_t state = contact->GetState();
        // State 6 sets both isFriend and mutual, so it offers entry 27 instead of 26 and also
        // meets the contact condition of entry 29. State 5 is a friend without being mutual.
        f.isFriend = state == 5 || state == 6;
        f.blocked = state == 0;
        f.mutual = state == 6;
    }
    f.noFriends = ParamGetFlag(10) != 0;

    // The user can be joined when both are on the same map but in different instances of it, with
    // matching xB and home region, and the user's instance number has bit 30 or bit 28 set. On the
    // same map, 0x40000005 against the player's 0x40000001 passes; an equal number fails because
    // there is nowhere to go, and 1007 fails because it has neither bit. A map id of 0 means no
    // mission context and never matches.
    if (game && clientGame) {
        const bool sameKind = game->xB == clientGame->xB;
        const bool homeRegion = CmUserRegion(userHome) == CmUserRegion(NetVaraClientAccountGetHomeShardId());
        const MissionClient::CContext* mission = MissionClientContext();
        const uint32_t mapId = mission ? mission->GetMapId() : 0;
        const uint32_t world = static_cast<uint32_t>(game->xS);
        f.join2 = sameKind && homeRegion && mapId != 0 && game->xM == mapId && world != MissionCliGetShardId() &&
                  ((world & (1u << 30)) || (world & (1u << 28)));
    }
    f.tournament = game && !GuidIsZero(game->xTRN);
    return f;
}

// ---- the menu ----

CmUser::CmUser() {
    // The pointer is kept for the menu's lifetime, and the destructor unregisters from this same
    // portal, so it must not be replaced in between. Without a portal the menu still works from
    // the other contexts but gets no news.
    m_portal = PortalClientContextGet();
    if (m_portal)
        m_portal->RegisterContextNotify(this);
}

CmUser::~CmUser() {
    // Without this the portal would go on notifying an object that no longer exists.
    if (m_portal)
        m_portal->UnregisterContextNotify(this);
}

// Fills the menu at once, and destroys the frame when the user gets no entries. A caller must
// therefore test the frame again before using it, as CmUserOpen does.
void CmUser::SetUser(const Guid& userId) {
    ASSERTMSG(!GuidIsZero(userId), "!userId.IsZero()");
    m_userId = userId;
    UpdateEntries(nullptr);
}

// Callers holding a current record pass it; null means look it up by id, which may still find
// nothing.
void CmUser::UpdateEntries(const PortalClient::CUser* record) {
    if (!record && m_portal)
        record = m_portal->FindUser(m_userId);
    const CmUserFacts facts = CmUserGatherFacts(m_userId, record);
    // The full mask fetches the whole style word, so the options given to CmUserOpen arrive here
    // as the rules' style bits.
    m_masks = CmUserEntries(facts, FrameTestStyles(m_frameId, 0xFFFFFFFF));
    // Only needed in WvW, where a home world of 0 hides entries, and only for a user without a
    // player on this client. m_askedInfo limits it to one request per menu; otherwise each update
    // that still lacks the home world would ask again. It is set before the call so that an answer
    // delivered during the call finds it set.
    if (MissionIsCurrentMapWvw() && !m_askedInfo && m_portal && (!record || record->GetGameData().hs[0] == 0) &&
        !(record && m_portal->GetUserPlayer(record))) {
        m_askedInfo = true;
        m_portal->WatchUserById(m_userId, CM_USER_INFO_WATCH);
    }
    // The return matters: building entries on a frame being destroyed would give it new children
    // during teardown.
    if (!m_masks.show) {
        FrameDestroy(m_frameId);
        return;
    }
    BuildEntries(m_masks);
}

// Rebuilds from nothing instead of patching, so entries that no longer apply vanish and greyed
// states are refreshed together.
void CmUser::BuildEntries(const CmUserMasks& masks) {
    // An entry's id is also its child code. The old children go first so that the codes are free
    // for the new ones, and walking the whole table finds entries the new mask has dropped.
    for (const CmUserEntryRow& row : CM_USER_ENTRY_TABLE)
        if (const uint32_t old = FrameGetChild(m_frameId, row.id))
            FrameDestroy(old);
    // Entries are created in table order, not id order: 23 comes before 9, and 1 after 10. Moving
    // a row moves the entry without touching its id.
    for (const CmUserEntryRow& row : CM_USER_ENTRY_TABLE) {
        if (!(masks.show & CmUserBit(row.id)))
            continue;
        TArray<char16_t> text;
        if (row.id == 2 || row.id == 3) {
            // The map's name; the client keeps no map names, so the
            // stand-in text names it.
            TArray<char16_t> name;
            TextSetBufferStr(&name, CM_USER_TEXT_UNKNOWN_MAP);
            TextSetBufferStrWithParams(&text, row.text,
                                       {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded(name.Data()))});
        } else {
            TextSetBufferStr(&text, row.text);
        }
        // Passing this menu as the listener is what brings clicks to OnEntryClick, with row.id as
        // the entry.
        const uint32_t entry = ContextMenuCreateEntry(m_frameId, row.id, this, text.Data(),
                                                      (masks.disable & CmUserBit(row.id)) != 0);
        // Rows 20 and 21 have a tooltip, and get it whether or not the entry is greyed.
        if (entry && row.tooltip) {
            TArray<char16_t> tooltip;
            TextSetBufferStr(&tooltip, row.tooltip);
            ContextMenuEntrySetToolTip(entry, tooltip.Data());
        }
    }
    FrameSetMouseInput(m_frameId, CM_MENU_MOUSE_INPUT);
    // A rebuild can change the number and width of the entries, so the old measurement no longer
    // holds.
    FrameInvalidateMeasure(m_frameId);
}

void CmUser::OnUserUpdateEnd(uint32_t tag, PortalClient::CUser* user) {
    (void)tag;
    OnUserNews(user);
}

void CmUser::OnUserNews(PortalClient::CUser* user) {
    // Only news of this menu's own user: another user's record must not
    // become the one block, report or the party actions reach.
    if (!user || !GuidEqual(user->GetUserId(), m_userId) || FrameIsDestroying(m_frameId))
        return;
    UpdateEntries(user);
}

// The news carries a contact, not a user record, so null is passed and the record is looked up
// again. It matters for entries 24 to 27, which swap as the user is blocked, unblocked, added or
// removed.
void CmUser::OnContactNews(PortalClient::CContact* contact) {
    if (contact && GuidEqual(contact->GetTargetId(), m_userId) && !FrameIsDestroying(m_frameId))
        UpdateEntries(nullptr);
}

void CmUser::OnEntryClick(uint32_t entryId) {
    ASSERTMSG(entryId < CM_USER_ENTRIES, "No valid case for switch variable 'childCode'");
    // Copied because the action may destroy the menu and this object with it; from Act onwards
    // only the local is used.
    const uint32_t frameId = m_frameId;
    const PortalClient::CUser* record = m_portal ? m_portal->FindUser(m_userId) : nullptr;
    // What the menu showed may have changed since: test again now.
    const CmUserFacts facts = CmUserGatherFacts(m_userId, record);
    const CmUserMasks now = CmUserEntries(facts, FrameTestStyles(frameId, 0xFFFFFFFF));
    // A stale click is logged and dropped, but the menu still closes. If the last free place for a
    // flagged member is taken while the menu is open, entry 20 is now disabled and the click does
    // nothing.
    if (!(now.show & CmUserBit(entryId)) || (now.disable & CmUserBit(entryId))) {
        (void)DATA_CHECK_OK(false, "user menu: entry %u no longer applies to the user", entryId);
    } else {
        (void)Act(entryId, facts, record);
    }
    // The action may already have closed the menu, so the frame is tested before it is destroyed.
    if (FrameIsValid(frameId) && !FrameIsDestroying(frameId))
        FrameDestroy(frameId);
}

// Relies on OnEntryClick having just confirmed the entry, and tests just the objects each action
// needs. False means such an object was missing or the request was refused; true may mean no more
// than that the request was handed on, as with the prompt entries, which return it even without a
// prompt manager.
bool CmUser::Act(uint32_t entryId, const CmUserFacts& facts, const PortalClient::CUser* record) {
    (void)facts;
    PortalClient::CContext* portal = m_portal;
    PromptUserRef ref;
    ref.id = m_userId;
    switch (entryId) {
    case 0: {
        ChatClient::CContext* chat = ChatClientContext();
        if (!chat)
            return false;
        // The id identifies the whisper partner; without a record the name is merely empty.
        const char16_t* name = record ? record->GetName() : u"";
        chat->FindOrCreateWhisper(m_userId, name, ChatClient::CContext::WHISPER_FLAG_TARGET |
                                                      ChatClient::CContext::WHISPER_FLAG_FOCUS);
        return true;
    }
    case 1: {
        // A letter to the user: the portal record's name, else the name of
        // the user's player.
        const CharClient::CPlayer* player = portal && record ? portal->GetUserPlayer(record) : nullptr;
        // An empty portal name counts as none and falls through to the player's name. With
        // neither, null is passed on.
        const char16_t* name = record && record->GetName()[0] ? record->GetName() : player ? player->GetName() : nullptr;
        return Ui::MailDialogComposeTo(name);
    }
    case 2:
        return MissionCliSendUserRequest293(m_userId);
    case 3:
        return MissionCliSendUserRequest294(m_userId);
    case 4:
        // Entry 4 shows for a user whose role in the player's party is INVITED, so the removal
        // takes back an invitation.
        return portal && portal->RemoveFromParty(m_userId) != 0;
    case 5:
        if (CPromptManager* prompts = PromptManagerGet())
            prompts->RequestUserAction6(ref);
        return true;
    case 6:
        if (!record)
            return false;
        // Separates the two situations that show entry 6. A user with a party is handled like
        // entry 8, with action 7; a user without one who applied to the player's party gets action
        // 10. The user's party is tested first and wins when both exist.
        if (CPromptManager* prompts = PromptManagerGet()) {
            if (CmUserPartyOf(record))
                prompts->RequestUserAction7(ref);
            else if (portal && portal->GetClientParty())
                prompts->RequestUserAction10(ref);
        }
        return true;
    case 7:
        if (!record || !portal)
            return false;
        // With a party on the user's side, the player's own id is removed, which turns down that
        // party's invitation. Otherwise the user is removed from the player's party.
        if (CmUserPartyOf(record))
            return portal->RemoveFromParty(portal->GetClientUserId()) != 0;
        return portal->GetClientParty() && portal->RemoveFromParty(m_userId) != 0;
    case 8:
        if (CPromptManager* prompts = PromptManagerGet())
            prompts->RequestUserAction7(ref);
        return true;
    case 9:
        if (!record)
            return false;
        if (CPromptManager* prompts = PromptManagerGet())
            prompts->RequestGuildTeamAction8(ref);
        return true;
    case 11:
        return portal && portal->InviteToGuildById(m_userId) != 0;
    case 13:
        return portal && portal->JoinSquadOfUserById(m_userId) != 0;
    case 14:
        return portal && portal->SendSquadMessage309ById(m_userId) != 0;
    case 15:
    case 16:
        if (!portal || !portal->GetClientSquad())
            return false;
        return portal->SetChannelMemberRole(portal->GetClientSquad(), m_userId,
                                            entryId == 15 || !record
                                                ? PORTAL_CHANNEL_ROLE_NONE
                                                : record->GetChannelRole(portal->GetClientSquad())) != 0;
    case 17:
        if (portal)
            portal->SendSquadMessage307(m_userId);
        return portal != nullptr;
    case 18:
    case 19:
        // Entry 18 shows for a member who is not a captain and sends true; entry 19 shows for a
        // captain and sends false. The return value reports only that a portal was there.
        if (portal)
            portal->SetSquadMemberRole(m_userId, entryId == 18);
        return portal != nullptr;
    case 20:
    case 21:
    case 22:
        if (SquadClient::CContext* squad = SquadClientContext()) {
            // Entry 20 sets the flag; 21, on the player's own menu, and 22, for the leader or a
            // captain, both clear it.
            squad->SetMemberLeech(m_userId, entryId == 20);
            return true;
        }
        return false;
    case 23:
        if (SquadClient::CContext* squad = SquadClientContext())
            return squad->MoveMemberToSubgroup(m_userId, -1);
        return false;
    case 24:
        return portal && portal->ContactRequestById(m_userId, CM_USER_RELATION_BLOCK) != 0;
    case 25:
    case 27:
        // Unblocking and removing a friend are the same request: both set the relation back to
        // none.
        return portal && portal->ContactRequestById(m_userId, CM_USER_RELATION_NONE) != 0;
    case 26:
        return portal && portal->ContactRequestById(m_userId, CM_USER_RELATION_FOLLOW) != 0;
    case 28: {
        // Entry 28 appears only with CM_USER_STYLE_OWNER_ENTRY, so an opener that sets this option
        // must also pass an owner, and the owner must outlive the menu.
        ASSERTMSG(m_notifyTarget, "FrameIsTFrame()");
        static_cast<IUserMenuOwner*>(m_notifyTarget)->OnUserMenuOwnerEntry();
        return true;
    }
    case 36: {
        Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
        // The pointer leads into this menu, which OnEntryClick destroys right afterwards, so it is
        // valid only during the call.
        return dialogs && dialogs->Open(DLG_CONDUCT_REPORT_SLOT_USER, {0, 0, 0, 0, &m_userId});
    }
    case 37:
        if (CPromptManager* prompts = PromptManagerGet())
            prompts->RequestAction9();
        return true;
    case 38:
        return portal && portal->LeaveSquad() != 0;
    default:
        // Entries whose contexts the client does not run (mail, guild
        // membership, the group object, tournaments and the PvP roster) are
        // never shown.
        (void)DATA_CHECK_OK(false, "user menu: entry %u has no action here", entryId);
        return false;
    }
}

void CmUser::OnDestroy() { CtlArtForget(m_frameId); }

void CmUser::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT)
        ContextMenuDrawBackground(m_frameId, in);
    else if (msgId == FRAME_MSG_UPDATE)
        ContextMenuRefit(m_frameId);
}

void CmUserProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CmUser>::Proc(hdr, in, out); }

// The class test makes the cast valid: the id of a frame run by another procedure gives null
// instead of a wrongly typed pointer, as does id 0.
CmUser* CmUserGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, CmUserProc) ? static_cast<CmUser*>(FrameGetInstance(frameId)) : nullptr;
}

// Returns 0 when the menu could not be created or had nothing to show, so a non-zero result is a
// live, placed menu. Any older menu under the same code is closed first, even if the new one then
// fails to appear.
uint32_t CmUserOpen(uint32_t parentId, uint32_t childCode, const Guid& userId, Coord2f point, uint32_t options,
                    IUserMenuOwner* owner) {
    if (const uint32_t old = FrameGetChild(parentId, childCode))
        FrameDestroy(old);
    CtlCreateParam param{owner, 0};
    const uint32_t menu = FrameCreate(parentId, CONTEXT_MENU_STYLE | FRAME_STYLE_INSTANCE_PRESET | options, childCode,
                                      CmUserProc, &param);
    CmUser* controller = CmUserGet(menu);
    if (!controller)
        return 0;
    controller->SetUser(userId);
    // SetUser destroys the frame when no entry applies, and the controller may be gone with it, so
    // the frame id is tested rather than the object.
    if (!FrameIsValid(menu) || FrameIsDestroying(menu))
        return 0;
    // Placed last because the menu has its entries, and so its size, only after SetUser.
    ContextMenuPlaceAt(menu, point);
    return menu;
}

}  // namespace Ui
