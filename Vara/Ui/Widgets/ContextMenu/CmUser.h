#pragma once
// The user menu: the right-click menu on another player, a user of the
// social portal. Chat, party, squad, guild, contact and PvP actions on that
// user, each shown only when it applies. Its creator makes it a child of
// one of its frames, sets the user and places it at the click point:
//
//   CtlCreateParam param{creatorNotify, 0};   // or {nullptr, 0}
//   const uint32_t menu = FrameCreate(panel, CONTEXT_MENU_STYLE | FRAME_STYLE_INSTANCE_PRESET | options,
//                                     code, CmUserProc, &param);
//   CmUserGet(menu)->SetUser(userId);         // may destroy the menu: nothing to show
//   if (FrameIsValid(menu)) ContextMenuPlaceAt(menu, click);
//
// While it is open, the portal's news of its own user rebuilds the entries
// in place; news of any other user is not its business. A choice is tested
// again against the state of the moment before it acts: what the menu
// showed may no longer hold.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Widgets/ContextMenu/CmInt.h"

namespace Ui {

// Creation options (besides the menu style and FRAME_STYLE_INSTANCE_PRESET).
constexpr uint32_t CM_USER_STYLE_OWNER_ENTRY = 0x200;   // entry 28 calls the creator back
constexpr uint32_t CM_USER_STYLE_GROUP_EXTRAS = 0x400;  // entries 10, 23, 37, 38
constexpr uint32_t CM_USER_STYLE_GUILD_MEMBER = 0x800;  // entry 12
constexpr uint32_t CM_USER_ENTRIES = 39;

// One row of the entry table, in display order.
struct CmUserEntryRow {
    uint32_t id;
    uint32_t text;
    uint32_t tooltip;  // 0: none
};
extern const CmUserEntryRow CM_USER_ENTRY_TABLE[CM_USER_ENTRIES];

// The text of entries 2 and 3 (a map's name as its parameter), and the
// name that stands in when the user's map has none.
constexpr uint32_t CM_USER_TEXT_JOIN_MAP = 325709, CM_USER_TEXT_UNKNOWN_MAP = 179817;

// What the entries are decided by: the menu's user, the client's user
// and what the other contexts say of them.
struct CmUserFacts {
    bool self = false;
    bool inWorld = false;
    bool otherMode = false;
    bool wvwOther = false;
    bool online = false;
    bool userInParty = false, clientInParty = false, clientInSquad = false;
    bool sameParty = false, userInSquad = false;
    bool squad7 = false;
    bool clientLeads = false, userLeads = false, clientCaptain = false, userCaptain = false, squadLed = false;
    bool clientMayInviteToSquad = false;
    bool userAsked = false, userInvited = false, clientInvited = false, anyInvite = false;
    bool partyInvitePending = false, squadInvitePending = false;
    bool squadOn = false, squadFlagOn = false, userFlagged = false, squadFlagRoom = false;
    bool subgroupRoom = false;
    bool commander = false;
    bool guild = false, canInvite = false, inGuild = false, memberLocked = false;
    bool isFriend = false, blocked = false, mutual = false;
    bool noFriends = false;
    bool localPlayer = false;
    bool userPlayerPresent = false;
    bool groupQuery = false;  // the controlled player's group object, asked with 1
    bool join2 = false, join3 = false;
    bool tournament = false;  // the user's record names a tournament identity
    // The mail compose page and the conduct report can be opened (entries 1, 36).
    bool mailDialog = false, reportDialog = false;
    // The PvP roster (entries 30-35).
    bool ownPvp = false, rosterRecord = false, q1 = false, q2 = false, q3 = false, designated = false,
         ctxQuery = false;
};

struct CmUserMasks {
    uint64_t show = 0, disable = 0;
};
// Which entries show, and which of them are greyed, for the facts and the
// creation options.
CmUserMasks CmUserEntries(const CmUserFacts& facts, uint32_t styles);

// The facts of the moment for a user (its portal record or null).
CmUserFacts CmUserGatherFacts(const Guid& userId, const PortalClient::CUser* record);

class IUserMenuOwner {
public:
    // Entry 28 was chosen.
    virtual void OnUserMenuOwnerEntry() = 0;

protected:
    ~IUserMenuOwner() = default;
};

void CmUserProc(const FrameMsgHeader* hdr, void* in, void* out);

class CmUser final : public CtlInstanceBase, private IContextMenuEntryNotify, private PortalClient::IContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = CmUserProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    CmUser();
    ~CmUser();

    // The user may not be zero. Builds the entries; with nothing to show the
    // menu frame is destroyed.
    void SetUser(const Guid& userId);
    const Guid& GetUser() const { return m_userId; }
    // Recomputes the entries from the record (null: looked up by id).
    void UpdateEntries(const PortalClient::CUser* record);
    const CmUserMasks& GetMasks() const { return m_masks; }
    // Runs a choice as a click on the entry does.
    void Choose(uint32_t entryId) { OnEntryClick(entryId); }

    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override { ContextMenuMeasureEntries(m_frameId, record); }
    void OnArrange(FrameArrangeRecord* record) override { ContextMenuArrangeEntries(m_frameId, record); }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void BuildEntries(const CmUserMasks& masks);
    bool Act(uint32_t entryId, const CmUserFacts& facts, const PortalClient::CUser* record);

    // IContextMenuEntryNotify
    void OnEntryHover(uint32_t entryId, bool hovered) override { (void)entryId, (void)hovered; }
    void OnEntryClick(uint32_t entryId) override;
    // PortalClient::IContextNotify: the portal's news of a user (its
    // information, its memberships, status and game data, the client's
    // contact record of it).
    void OnUserUpdateEnd(uint32_t tag, PortalClient::CUser* user) override;
    void OnUserMembershipsPruned(PortalClient::CUser* user) override { OnUserNews(user); }
    void OnUserStatusChanged(PortalClient::CUser* user) override { OnUserNews(user); }
    void OnUserGameDataChanged(PortalClient::CUser* user, uint32_t) override { OnUserNews(user); }
    void OnContactAdded(PortalClient::CContact* contact) override { OnContactNews(contact); }
    void OnContactRemoved(PortalClient::CContact* contact) override { OnContactNews(contact); }
    void OnContactChanged(PortalClient::CContact* contact) override { OnContactNews(contact); }
    void OnUserNews(PortalClient::CUser* user);
    void OnContactNews(PortalClient::CContact* contact);

    Guid m_userId{};
    CmUserMasks m_masks;
    PortalClient::CContext* m_portal = nullptr;
    bool m_askedInfo = false;
};

CmUser* CmUserGet(uint32_t frameId);

// Opens the user menu on the user as the parent's child of that code, at
// the point (parent coordinates); 0 when it had nothing to show.
uint32_t CmUserOpen(uint32_t parentId, uint32_t childCode, const Guid& userId, Coord2f point, uint32_t options,
                    IUserMenuOwner* owner);

}  // namespace Ui
