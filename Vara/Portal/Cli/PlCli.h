#pragma once
// The portal client context: the client's picture of the platform's social
// service (users, contacts, channels, groups) built from the portal records
// that the network layer posts as network events, with the listener lists
// through which the interface panels follow it.
//
// One context per client context thread. Every model object is owned by the
// context's tables and deleted only by the context: after an event when
// nothing holds it any more, or by the five-minute sweep. Panels hold weak
// references (TWeakRef), never owning pointers. Portal data that breaks the
// model's expectations (an event about a contact that does not exist, a
// contact of another owner, a broadcast without its parts, a value out of
// range) is logged and ignored.

#include <climits>
#include <cstdint>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Services/Msg/MsgConn.h"
#include "Services/TagList/TagList.h"
#include "Vara/Portal/Cli/PlCliRequests.h"
#include "Vara/Portal/Cli/PlCliTransactionMgr.h"
#include "Vara/Portal/PlAppData.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/PlRole.h"
#include "Vara/Portal/PortalConst.h"

class IXmlNode;
struct TrnSrchSearch;
namespace CharClient {
class CContext;
class CPlayer;
}

namespace PortalClient {

class CContext;
class CUser;
class CChannel;
class CGroup;
class CContact;
class CLeader;
class CLeaderboard;
struct ChannelVote;

constexpr unsigned USER_NAME_CHARS = 72;
constexpr char16_t UNNAMED_USER[] = u"...";
constexpr uint32_t SWEEP_PERIOD_MS = 300000;
// The client user watches everything of itself but its logins.
constexpr uint32_t CLIENT_USER_WATCH = 447;

// The key of the model's id tables. Portal ids are random 128-bit values,
// and every event looks up and adds users by id, so the tables fold the two
// halves with two multiplies instead of the byte-table hash's sixteen
// dependent table steps; the last shift brings the product's high bits down
// to the table's low index bits.
struct PlGuidKey {
    static uint32_t Hash(const Guid& key) {
        uint64_t a, b;
        std::memcpy(&a, &key, 8);
        std::memcpy(&b, reinterpret_cast<const uint8_t*>(&key) + 8, 8);
        uint64_t x = a * 0x9E3779B97F4A7C15ull ^ b;
        x ^= x >> 29;
        x *= 0xBF58476D1CE4E5B9ull;
        return static_cast<uint32_t>(x ^ (x >> 32));
    }
    static bool Equal(const Guid& a, const Guid& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};
template <class V>
using TGuidTable = TDictionary<Guid, V, PlGuidKey>;

// One channel of a channel listing as the listeners get it: the query, the
// channel's entry and up to four members read from its member information
// (the ones past the first that does not read stay empty).
struct ChannelListed {
    const char16_t* query;
    const PlListingEntry* entry;
    PlMemberInfo members[4];
};

// ---- Listeners (every operation does nothing unless overridden) ----

struct IContextNotify {
    // The login information: the request's tag, the account's portal user id
    // and the authentication type.
    virtual void OnLoginInfo(uint32_t tag, const Guid& portalUserId, uint32_t authType) {
        (void)tag, (void)portalUserId, (void)authType;
    }
    // A channel listing that starts anew (with its query), then each channel listed.
    virtual void OnChannelListingStart(const char16_t* query) { (void)query; }
    virtual void OnChannelListed(const ChannelListed& listed) { (void)listed; }
    // A gem-store item that an item search found.
    virtual void OnStoreItem(const PlEvStoreItem& item) { (void)item; }
    // A leaderboard's full update ended for the request of the tag.
    virtual void OnLeaderboardUpdateEnd(uint32_t tag, CLeaderboard* board) { (void)tag, (void)board; }
    virtual void OnChannelUpdateEnd(uint32_t tag, CChannel* channel) { (void)tag, (void)channel; }
    virtual void OnReset() {}
    virtual void OnContactAdded(CContact* contact) { (void)contact; }
    virtual void OnContactRemoved(CContact* contact) { (void)contact; }
    virtual void OnContactChanged(CContact* contact) { (void)contact; }
    virtual void OnContextDestroying() {}
    virtual void OnBroadcast(const Guid& senderId, const char16_t* senderName, uint32_t kind, const IXmlNode* body) {
        (void)senderId, (void)senderName, (void)kind, (void)body;
    }
    virtual void OnGroupUpdateEnd(uint32_t tag, CGroup* group) { (void)tag, (void)group; }
    virtual void OnUserAliasChanged(CUser* user, const char16_t* oldAlias) { (void)user, (void)oldAlias; }
    virtual void OnUserCreated(CUser* user) { (void)user; }
    virtual void OnUserDestroying(CUser* user) { (void)user; }
    virtual void OnUserMembershipsPruned(CUser* user) { (void)user; }
    virtual void OnUserPresence(CUser* user) { (void)user; }
    virtual void OnUserUpdateEnd(uint32_t tag, CUser* user) { (void)tag, (void)user; }
    virtual void OnUserNameChanged(CUser* user) { (void)user; }
    virtual void OnUserStatusChanged(CUser* user) { (void)user; }
    // A part of the user's game data changed: one call per PL_GAME_CHANGE_ bit, in the order of
    // PlGameChangeOrder.
    virtual void OnUserGameDataChanged(CUser* user, uint32_t change) { (void)user, (void)change; }
    virtual void OnTransactionReply(uint32_t transactionId, const NetErrorInfo& reply) {
        (void)transactionId, (void)reply;
    }
    virtual void OnRoleAppData(CPlRole* role, const uint8_t* keyData, uint32_t bytes) {
        (void)role, (void)keyData, (void)bytes;
    }
    virtual void OnRoleFlagsChanged(CPlRole* role, uint32_t oldFlags) { (void)role, (void)oldFlags; }
    virtual void OnRoleRankChanged(CPlRole* role, uint32_t oldRank) { (void)role, (void)oldRank; }
    // The player bound to a user reports a change of its guild: the guild's
    // value (0 without a guild); for the client user's player also
    // OnClientPlayerGuild, after it.
    virtual void OnUserPlayerGuild(CUser* user, uint32_t guildValue) { (void)user, (void)guildValue; }
    virtual void OnClientPlayerGuild(uint32_t guildValue) { (void)guildValue; }
    // A character of the player bound to the user was finalized, or removed.
    virtual void OnUserCharacterFinalized(CUser* user) { (void)user; }
    // A whisper to the account (its sender, the message flags, the sender's
    // account and character names, the text).
    virtual void OnWhisperReceived(const Guid& senderId, uint32_t flags, const char16_t* senderName,
                                   const char16_t* characterName, const char16_t* text) {
        (void)senderId, (void)flags, (void)senderName, (void)characterName, (void)text;
    }
    virtual void OnUserCharacterRemoved(CUser* user) { (void)user; }

protected:
    ~IContextNotify() = default;
};

struct IChannelNotify {
    virtual void OnClientJoined(CChannel* channel, CUser* user, uint32_t role) { (void)channel, (void)user, (void)role; }
    virtual void OnClientLeft(CChannel* channel, CUser* user, uint32_t oldRole) {
        (void)channel, (void)user, (void)oldRole;
    }
    virtual void OnChannelCreated(CChannel* channel) { (void)channel; }
    virtual void OnChannelDeleted(CChannel* channel) { (void)channel; }
    virtual void OnChannelGroup(CChannel* channel, const Guid& groupId) { (void)channel, (void)groupId; }
    virtual void OnChannelUpdateEnd(CChannel* channel) { (void)channel; }
    virtual void OnRulesReplaced(CChannel* channel) { (void)channel; }
    // A text this client sent to the channel's session, with how the
    // sending ended (error 0: sent).
    virtual void OnChannelText(CChannel* channel, const char16_t* text, const NetErrorInfo& result) {
        (void)channel, (void)text, (void)result;
    }
    virtual void OnMembershipAdded(CChannel* channel, CUser* user) { (void)channel, (void)user; }
    virtual void OnUserInvited(CChannel* channel, CUser* user, uint32_t role) { (void)channel, (void)user, (void)role; }
    virtual void OnUserJoined(CChannel* channel, CUser* user, uint32_t role) { (void)channel, (void)user, (void)role; }
    virtual void OnUserLeft(CChannel* channel, CUser* user, uint32_t oldRole) {
        (void)channel, (void)user, (void)oldRole;
    }
    virtual void OnRoleChanged(CChannel* channel, CUser* user, uint32_t oldRole) {
        (void)channel, (void)user, (void)oldRole;
    }
    virtual void OnContextDestroying(CChannel* channel) { (void)channel; }
    // Looking-for-group changes, each with the channel's mode: the listing
    // value (the group-finding category index), the word and the description
    // (less its first 37 characters when it is longer than 36).
    virtual void OnLfgValue(CChannel* channel, uint32_t lfg, const Guid& mode) { (void)channel, (void)lfg, (void)mode; }
    virtual void OnLfgWord(CChannel* channel, uint32_t word, const Guid& mode) { (void)channel, (void)word, (void)mode; }
    virtual void OnLfgDescription(CChannel* channel, const char16_t* text, const Guid& mode) {
        (void)channel, (void)text, (void)mode;
    }
    virtual void OnVote(CChannel* channel, const ChannelVote& vote) { (void)channel, (void)vote; }
    virtual void OnAppDataRemoved(CChannel* channel, const CRadEntry& entry) { (void)channel, (void)entry; }
    virtual void OnAppDataChanged(CChannel* channel, const CRadEntry& entry) { (void)channel, (void)entry; }
    // A message of a known sender that passed the sender checks.
    virtual void OnChatFromUser(CChannel* channel, CUser* sender, const char16_t* text) {
        (void)channel, (void)sender, (void)text;
    }
    // Every message of the channel (also from senders the model does not hold).
    virtual void OnChatMessage(CChannel* channel, const Guid& senderId, const char16_t* senderName,
                               const char16_t* characterName, const char16_t* text, uint32_t subgroup,
                               uint8_t important) {
        (void)channel, (void)senderId, (void)senderName, (void)characterName, (void)text, (void)subgroup,
            (void)important;
    }
    virtual void OnMemberAppDataRemoved(CChannel* channel, CUser* user, const CRadEntry& entry) {
        (void)channel, (void)user, (void)entry;
    }
    virtual void OnMemberAppDataChanged(CChannel* channel, CUser* user, const CRadEntry& entry) {
        (void)channel, (void)user, (void)entry;
    }

protected:
    ~IChannelNotify() = default;
};

struct IGroupNotify {
    // The group type's key data and event list as their packers made them.
    virtual void OnAppDataKeyData(CGroup* group, const uint8_t* bytes, uint32_t count) {
        (void)group, (void)bytes, (void)count;
    }
    virtual void OnEventList(CGroup* group, const uint8_t* bytes, uint32_t count) {
        (void)group, (void)bytes, (void)count;
    }
    virtual void OnGroupCreated(CGroup* group) { (void)group; }
    virtual void OnGroupDeleted(CGroup* group) { (void)group; }
    virtual void OnGroupUpdateEnd(CGroup* group) { (void)group; }
    virtual void OnGroupReset(CGroup* group, uint32_t mask) { (void)group, (void)mask; }
    virtual void OnMemberInvited(CGroup* group, CUser* user) { (void)group, (void)user; }
    virtual void OnMemberJoined(CGroup* group, CUser* user, const char16_t* oldRole) {
        (void)group, (void)user, (void)oldRole;
    }
    virtual void OnMemberRoleChanged(CGroup* group, CUser* user, const char16_t* oldRole) {
        (void)group, (void)user, (void)oldRole;
    }
    virtual void OnMemberLeft(CGroup* group, CUser* user, const char16_t* oldRole) {
        (void)group, (void)user, (void)oldRole;
    }
    virtual void OnMemberReinvited(CGroup* group, CUser* user, const char16_t* oldRole) {
        (void)group, (void)user, (void)oldRole;
    }
    virtual void OnRoleAdded(CGroup* group, CPlRole* role) { (void)group, (void)role; }
    virtual void OnRoleRemoved(CGroup* group, CPlRole* role) { (void)group, (void)role; }
    virtual void OnAppDataRemoved(CGroup* group, const CRadEntry& entry) { (void)group, (void)entry; }
    virtual void OnAppDataChanged(CGroup* group, const CRadEntry& entry) { (void)group, (void)entry; }
    virtual void OnMemberAppDataRemoved(CGroup* group, CUser* user, const CRadEntry& entry) {
        (void)group, (void)user, (void)entry;
    }
    virtual void OnMemberAppDataChanged(CGroup* group, CUser* user, const CRadEntry& entry) {
        (void)group, (void)user, (void)entry;
    }

protected:
    ~IGroupNotify() = default;
};

struct IPartyNotify {
    virtual void OnClientJoined(CChannel* channel, CUser* user, uint32_t role) { (void)channel, (void)user, (void)role; }
    virtual void OnClientLeft(CChannel* channel, CUser* user, uint32_t oldRole) {
        (void)channel, (void)user, (void)oldRole;
    }
    virtual void OnUserInvited(CChannel* channel, CUser* user, uint32_t role) { (void)channel, (void)user, (void)role; }
    virtual void OnUserJoined(CChannel* channel, CUser* user, uint32_t role) { (void)channel, (void)user, (void)role; }
    virtual void OnUserLeft(CChannel* channel, CUser* user, uint32_t oldRole) {
        (void)channel, (void)user, (void)oldRole;
    }

protected:
    ~IPartyNotify() = default;
};

struct ISquadNotify {
    virtual void OnClientJoined(CChannel* channel, CUser* user, uint32_t role) { (void)channel, (void)user, (void)role; }
    virtual void OnClientLeft(CChannel* channel, CUser* user, uint32_t oldRole) {
        (void)channel, (void)user, (void)oldRole;
    }
    virtual void OnUserJoined(CChannel* channel, CUser* user, uint32_t role) { (void)channel, (void)user, (void)role; }
    virtual void OnUserLeft(CChannel* channel, CUser* user, uint32_t oldRole) {
        (void)channel, (void)user, (void)oldRole;
    }

protected:
    ~ISquadNotify() = default;
};

// ---- Model objects ----

// What users, channels and groups share: the weak-reference head, the
// watch counters and the pending-watch flag.
class CWatchedObject : public IPortalObject {
public:
    CRefLink* GetRefLinkHead() override { return m_refHead; }
    void SetRefLinkHead(CRefLink* head) override { m_refHead = head; }
    void SetPendingWatch() override;
    void ClearPendingWatch() override;
    uint32_t GetWatchFlags() const override { return m_watch.GetFlags(); }
    void AddWatch(uint32_t flags);
    void RemoveWatch(uint32_t flags);
    bool IsPendingWatch() const { return m_pendingWatch; }
    uint32_t GetSerialNumber() const { return m_serial; }

protected:
    explicit CWatchedObject(CContext* context);
    ~CWatchedObject() override { ClearRefLinks(); }
    CContext* m_context;

private:
    CRefLink* m_refHead = nullptr;
    bool m_pendingWatch = false;
    uint32_t m_serial;
    PlWatch m_watch;
};

// Parts of a user's game data whose changes are reported.
enum PlGameChange : uint32_t {
    PL_GAME_CHANGE_CS4 = 0x1,
    PL_GAME_CHANGE_DISCIPLINE0 = 0x2,
    PL_GAME_CHANGE_DISCIPLINE1 = 0x4,
    PL_GAME_CHANGE_GUILD = 0x8,  // x_GG
    PL_GAME_CHANGE_CS1 = 0x10,
    PL_GAME_CHANGE_CS2 = 0x40,
    PL_GAME_CHANGE_CS3 = 0x80,
    PL_GAME_CHANGE_FLAGS = 0x100,
    PL_GAME_CHANGE_INSTANCE = 0x400,  // x_IE, _IG, x_IGG, _IM, x_IS, x_ISD
    PL_GAME_CHANGE_MAP = 0x800,       // x_M, x_S
    PL_GAME_CHANGE_TRN = 0x1000,
    PL_GAME_CHANGE_CS5 = 0x4000,
    PL_GAME_CHANGE_CS6 = 0x8000,
    PL_GAME_CHANGE_CS7 = 0x10000,
    PL_GAME_CHANGE_CS8 = 0x20000,
};

// The game data a user's app data carries (defaults as constructed).
struct PlUserGameData {
    int32_t xB = 0;
    int32_t cs[9] = {0, 0, 0, 2, -1, 0, 0, 0, 0};  // x_CS numbers 1 to 8 (index 0 unused)
    int32_t xP[2] = {INT32_MAX, INT32_MAX};
    Guid guild = {};  // x_GG
    struct {
        int32_t id;
        int32_t level;
    } disciplines[2] = {{9, 0}, {9, 0}};
    uint32_t xIE = 0;
    Guid iG = {};
    Guid xIGG = {};
    uint32_t iM = 0;
    uint32_t xIS = 0;
    uint32_t xISD = 0;
    int32_t hs[2] = {0, 0};
    uint32_t xM = 0;
    int32_t xS = 0;
    Guid xTRN = {};
};

struct ChannelMembership {
    CChannel* channel;
    EPortalChannelRole role;
    bool stale;
    unsigned memberIndex;  // the user's record in the channel's member list
};

struct GroupMembership {
    CGroup* group;
    TString<char16_t> role;
    bool stale;
    unsigned memberIndex;  // the user's record in the group's member list
};

enum EExclusivePlace : unsigned {
    PLACE_MATCH,
    PLACE_PARTY,
    PLACE_ROSTER,
    PLACE_SQUAD,
    PLACE_TEAM,
    EXCLUSIVE_PLACES,
};

// What the interface keeps with each user (zero until it writes it).
struct PlUserUiRecord {
    virtual ~PlUserUiRecord() = default;
    uint32_t words[2] = {};
    Guid ids[2] = {};
};

class CUser final : public CWatchedObject {
public:
    CUser(CContext* context, const Guid& userId);
    ~CUser() override;

    EPortalObjectType GetPortalObjectType() const override { return PORTAL_OBJECT_TYPE_USER; }
    uint32_t GetWatchClass() const override;
    void GetWatchKey(PlWatchKey* out) const override { out->id = m_userId; }

    const Guid& GetUserId() const { return m_userId; }
    const char16_t* GetName() const { return m_name; }
    const char16_t* GetAlias() const { return m_alias; }
    const char16_t* GetDisplayName() const { return m_alias[0] ? m_alias : m_name; }
    EPortalStatus GetStatus() const { return m_status; }
    uint32_t GetPresence() const { return m_presence; }
    uint32_t GetAliasCenter() const { return m_aliasCenter; }
    uint32_t GetFlagBits() const { return m_flagBits; }
    const PlUserGameData& GetGameData() const { return m_game; }
    PlUserUiRecord& UiRecord() { return m_ui; }
    bool IsClient() const;

    unsigned ChannelCount() const { return m_channels.Count(); }
    const ChannelMembership& ChannelAt(unsigned index) const { return m_channels[index]; }
    unsigned GroupCount() const { return m_groups.Count(); }
    const GroupMembership& GroupAt(unsigned index) const { return m_groups[index]; }
    EPortalChannelRole GetChannelRole(const CChannel* channel) const;
    const char16_t* GetGroupRole(const CGroup* group) const;
    CChannel* GetExclusive(EExclusivePlace place) const { return m_places[place]; }
    // The member record indices of the user's memberships.
    int ChannelMemberIndex(const CChannel* channel) const;
    int GroupMemberIndex(const CGroup* group) const;

    void AddRef() { ++m_refCount; }
    void Release();
    uint32_t GetRefCount() const { return m_refCount; }
    // Whether nothing blocks deleting the user; the blocking words go to reasons.
    bool CanDelete(TString<char16_t>* reasons = nullptr) const;

private:
    friend class CContext;
    int FindChannel(const CChannel* channel) const;
    int FindGroup(const CGroup* group) const;
    void RecomputeStatus();

    // What the sweep and the membership steps read of every user comes
    // first, so that a pass over thousands of users touches the fewest lines.
    Guid m_userId;
    TArray<ChannelMembership> m_channels;
    TArray<GroupMembership> m_groups;
    uint32_t m_refCount = 0;
    bool m_updating = false;            // a user record is being applied
    bool m_refreshMemberships = false;  // the record asked for a full membership list
    CChannel* m_places[EXCLUSIVE_PLACES] = {};
    uint32_t m_presence = 0;
    uint32_t m_netStatus = NET_PORTAL_STATUS_OFFLINE;
    EPortalStatus m_status = PORTAL_STATUS_OFFLINE;
    uint32_t m_flagBits = 0;  // LFG, FGU, GM, Silenced
    uint32_t m_aliasCenter = 0;
    char16_t m_name[USER_NAME_CHARS] = {};
    char16_t m_alias[USER_NAME_CHARS] = {};
    PlUserGameData m_game;
    PlUserUiRecord m_ui;
};

// The app data of a channel, a group or one of their members, with the
// listener that reports its changes.
class CAppDataStore final : public IRadListener {
public:
    CAppDataStore(CContext* context, const CRadKeyDefs* keys, CChannel* channel, CGroup* group, CUser* member);
    CRadData& Data() { return m_data; }
    const CRadData& Data() const { return m_data; }
    void OnRemoved(const CRadEntry& entry) override;
    void OnChanged(const CRadEntry& entry) override;

private:
    CRadData m_data;
    CContext* m_context;
    CChannel* m_channel;
    CGroup* m_group;
    CUser* m_member;
};

// A member of a channel or group (in arrival order; removal moves the last in).
struct MemberRecord {
    CUser* user;
    uint32_t data;  // the join time
    bool stale;
    CAppDataStore* appData;  // owned by the record's owner
};

// A member's vote in a channel: the voter and the role voted for (8 when the
// vote is withdrawn).
struct ChannelVote {
    CUser* member;
    CUser* voter;
    uint32_t role;
};

// An item of a channel's looking-for-group list.
struct ChannelLfgItem {
    TString<char16_t> text;
    float value1;
    float value2;
    uint8_t kind;
};

// What a channel says about itself in group finding.
struct ChannelLfg {
    ChannelLfg() { Reset(); }
    void Reset();
    TArray<ChannelLfgItem> items;
    uint32_t lfg;  // the category index; 0xFFFFFFFF when not listed
    TString<char16_t> description;
    uint32_t word;
    TString<char16_t> memberInfo;
    uint32_t worldId;
    Guid mode;
    Guid words;  // four words
};

struct ChannelRole {
    uint16_t flags;
    TString<char> name;
    uint8_t rank;
};

class CChannel final : public CWatchedObject {
public:
    CChannel(CContext* context, const char16_t* name, EPortalChannelType type);
    ~CChannel() override;

    EPortalObjectType GetPortalObjectType() const override { return PORTAL_OBJECT_TYPE_CHANNEL; }
    uint32_t GetWatchClass() const override;
    void GetWatchKey(PlWatchKey* out) const override { out->name = m_name.Str(); }

    const char16_t* GetName() const { return m_name.Str(); }
    EPortalChannelType GetType() const { return m_type; }
    const Guid& GetGroupId() const { return m_groupId; }
    unsigned MemberCount() const { return m_members.Count(); }
    const MemberRecord& MemberAt(unsigned index) const { return m_members[index]; }
    int FindMember(const CUser* user) const;
    unsigned RoleCount() const { return m_roles.Count(); }
    const ChannelRole& RoleAt(unsigned index) const { return m_roles[index]; }
    const CRadData& AppData() const { return m_appData->Data(); }
    unsigned VoteCount() const { return m_votes.Count(); }
    const ChannelVote& VoteAt(unsigned index) const { return m_votes[index]; }
    const ChannelLfg& GetLfg() const { return m_lfg; }
    bool IsListed() const { return m_lfg.lfg != 0xFFFFFFFF; }
    // "LfgData LFG:%d DSC:%s MI:%s WID:%d MOD:%s" into the buffer (cut to its size).
    void GetLfgText(char* buffer, unsigned bytes) const;
    bool CanDelete(TString<char16_t>* reasons = nullptr) const;

private:
    friend class CContext;
    TString<char16_t> m_name;
    EPortalChannelType m_type;
    CAppDataStore* m_appData;
    TArray<ChannelVote> m_votes;
    Guid m_groupId = {};
    TArray<MemberRecord> m_members;
    TArray<ChannelRole> m_roles;
    ChannelLfg m_lfg;
    bool m_updating = false;
    bool m_creating = false;
};

class CGroup final : public CWatchedObject {
public:
    CGroup(CContext* context, const Guid& groupId, const char16_t* name, EPortalGroupType type);
    ~CGroup() override;

    EPortalObjectType GetPortalObjectType() const override { return PORTAL_OBJECT_TYPE_GROUP; }
    uint32_t GetWatchClass() const override;
    void GetWatchKey(PlWatchKey* out) const override;

    const Guid& GetGroupId() const { return m_groupId; }
    const char16_t* GetName() const { return m_name.Str(); }
    EPortalGroupType GetType() const { return m_type; }
    unsigned MemberCount() const { return m_members.Count(); }
    const MemberRecord& MemberAt(unsigned index) const { return m_members[index]; }
    int FindMember(const CUser* user) const;
    // The members whose role here waits for an answer ("invited" or
    // "applied").
    unsigned PendingCount() const;
    unsigned RoleCount() const { return m_roles.Count(); }
    CPlRole* RoleAt(unsigned index) const { return m_roles[index]; }
    CPlRole* FindRole(const char16_t* name) const;
    // The rules' maximum full members, the size record's prospects, prospects
    // connected, full members and full members connected, the rules' maximum
    // prospects.
    uint32_t GetWord(unsigned index) const { return index < 6 ? m_words[index] : 0; }
    const CRadData& AppData() const { return m_appData->Data(); }
    // Groups stay until the model is reset.
    bool CanDelete(TString<char16_t>* reasons = nullptr) const;
    // Event lists of the value that modules want to hear about: counted per
    // (value, event id); a list that gains its first reference, or loses its
    // last, sends the group's watch again.
    void AddEventListRefs(uint32_t value, unsigned count, const uint32_t* eventIds);
    void RemoveEventListRefs(uint32_t value, unsigned count, const uint32_t* eventIds);
    unsigned EventListRefCount() const { return m_eventLists.Count(); }

private:
    friend class CContext;
    struct EventListRef {
        uint32_t eventId;
        uint32_t value;
        uint32_t references;
    };
    // The place of (value, eventId) in the sorted references, and whether it is there.
    bool FindEventListRef(uint32_t value, uint32_t eventId, unsigned* index) const;
    TArray<EventListRef> m_eventLists{16};
    mutable TArray<PlEventListWatch> m_watchSpecs;
    Guid m_groupId;
    TString<char16_t> m_name;
    EPortalGroupType m_type;
    CAppDataStore* m_appData;
    TArray<MemberRecord> m_members;
    TArray<CPlRole*> m_roles;
    uint32_t m_words[6] = {};
    bool m_updating = false;
};

// A user or group with standings on leaderboards.
class CLeader final : public IPortalObject {
public:
    CLeader(CContext* context, const Guid& leaderId, EPortalLeaderType type);
    ~CLeader() override;
    CRefLink* GetRefLinkHead() override { return m_refHead; }
    void SetRefLinkHead(CRefLink* head) override { m_refHead = head; }
    void SetPendingWatch() override;
    void ClearPendingWatch() override {}
    EPortalObjectType GetPortalObjectType() const override { return PORTAL_OBJECT_TYPE_LEADER; }
    uint32_t GetWatchFlags() const override { return m_watch.GetFlags(); }
    uint32_t GetWatchClass() const override { return GetIsClient() ? 5 : 3; }
    void GetWatchKey(PlWatchKey* out) const override {
        out->id = m_leaderId;
        out->type = m_type;
    }

    const Guid& GetLeaderId() const { return m_leaderId; }
    EPortalLeaderType GetType() const { return m_type; }
    bool GetIsClient() const;
    // The boards the leader stands on (its active boards) and its rank there.
    unsigned BoardCount() const { return m_boards.Count(); }
    CLeaderboard* BoardAt(unsigned index) const { return m_boards[index].board; }
    uint32_t RankOn(const CLeaderboard* board) const;
    bool CanDelete(TString<char16_t>* reasons = nullptr) const;

private:
    friend class CContext;
    struct Standing {
        CLeaderboard* board;
        uint32_t rank;  // of its first window
    };
    void Watch(bool on);
    CContext* m_context;
    Guid m_leaderId;
    EPortalLeaderType m_type;
    PlWatch m_watch;
    TArray<Standing> m_boards;
    CRefLink* m_refHead = nullptr;
};

// A board and the leaders standing on it; panels hold it by reference count.
class CLeaderboard final : public IPortalObject {
public:
    CLeaderboard(CContext* context, const Guid& boardId);
    ~CLeaderboard() override;
    CRefLink* GetRefLinkHead() override { return m_refHead; }
    void SetRefLinkHead(CRefLink* head) override { m_refHead = head; }
    // Boards are not watched.
    void SetPendingWatch() override {}
    void ClearPendingWatch() override {}
    EPortalObjectType GetPortalObjectType() const override { return PORTAL_OBJECT_TYPE_LEADERBOARD; }
    uint32_t GetWatchFlags() const override { return 0; }
    uint32_t GetWatchClass() const override { return 4; }
    void GetWatchKey(PlWatchKey* out) const override { out->id = m_boardId; }

    const Guid& GetBoardId() const { return m_boardId; }
    unsigned EntryCount() const { return m_leaders.Count(); }
    CLeader* EntryAt(unsigned index) const { return m_leaders[index]; }
    // The board's value of the key (a window's session by its id); 0 when absent.
    uint32_t GetValue(const Guid& key) const;
    // The app data of the entry of a leader and sub-id; null before any arrived.
    const CRadData* EntryAppData(const Guid& leaderId, uint32_t subId) const;
    void AddRef() { ++m_refCount; }
    void Release();
    bool CanDelete(TString<char16_t>* reasons = nullptr) const;

private:
    friend class CContext;
    struct EntryData {
        Guid leaderId;
        uint32_t subId;
        CRadData* data;
    };
    CRadData* FindOrCreateEntryAppData(const Guid& leaderId, uint32_t subId);
    void DropEntryAppData(const Guid& leaderId);
    CContext* m_context;
    Guid m_boardId;
    TArray<CLeader*> m_leaders;
    TGuidTable<uint32_t> m_values;
    TArray<EntryData> m_entryData;
    uint32_t m_refCount = 0;
    CRefLink* m_refHead = nullptr;
};

// The account's store currency as the portal reports it.
class CGemVault final : public IPortalObject {
public:
    CGemVault(CContext* context, const Guid& userId);
    ~CGemVault() override;
    CRefLink* GetRefLinkHead() override { return m_refHead; }
    void SetRefLinkHead(CRefLink* head) override { m_refHead = head; }
    void SetPendingWatch() override;
    void ClearPendingWatch() override {}
    EPortalObjectType GetPortalObjectType() const override { return PORTAL_OBJECT_TYPE_GEM_VAULT; }
    uint32_t GetWatchFlags() const override { return m_watch.GetFlags(); }
    uint32_t GetWatchClass() const override { return 6; }
    void GetWatchKey(PlWatchKey* out) const override { out->id = m_userId; }

    const Guid& GetUserId() const { return m_userId; }
    uint32_t GetBalance() const { return m_balance; }
    bool IsClient() const;
    bool CanDelete(TString<char16_t>* reasons = nullptr) const;

private:
    friend class CContext;
    void Watch(bool on);
    CContext* m_context;
    Guid m_userId;
    PlWatch m_watch;
    uint32_t m_balance = 0;
    CRefLink* m_refHead = nullptr;
};

// Contact states (from the relation bits of a contact event).
class CContact {
public:
    CContact(CContext* context, const Guid& ownerId, const Guid& targetId);
    ~CContact();
    CContact(const CContact&) = delete;
    CContact& operator=(const CContact&) = delete;

    const Guid& GetOwnerId() const { return m_ownerId; }
    const Guid& GetTargetId() const { return m_targetId; }
    CUser* GetTarget() const { return m_target.Get(); }
    uint32_t GetState() const { return m_state; }
    const char16_t* GetNote() const { return m_note.Str(); }
    uint32_t GetDataCenter() const { return m_dataCenter; }

private:
    friend class CContext;
    void SetState(uint32_t state);
    CContext* m_context;
    Guid m_ownerId;
    Guid m_targetId;
    TWeakRef<CUser> m_target;
    uint32_t m_state = 2;
    TString<char16_t> m_note;
    uint32_t m_dataCenter = 0;
};

// The key set of leaderboard entries' app data (modules add theirs at start-up).
void PlCliAddBoardEntryKeys(const RadKeyDef* keys, unsigned count);
const CRadKeyDefs* PlCliGetBoardEntryKeys();

// ---- Requests of the context ----

// A channel or user designation of channel requests.
struct PortalChannelRef {
    char16_t name[USER_NAME_CHARS] = {};
    Guid id = {};
    char16_t channel[PL_CHANNEL_NAME_CHARS] = {};
};
struct PlUserRef {
    const char16_t* name = nullptr;
    Guid id = {};
};
struct QueuedPartyInvite {
    char16_t name[USER_NAME_CHARS];
    Guid id;
    uint32_t transactionId;
};

// Results of request completions (the reply's line; error 0).
constexpr uint16_t PL_DONE_CHANNEL_JOIN = 1044;
constexpr uint16_t PL_DONE_CHANNEL_MEMBER = 1087;
constexpr uint16_t PL_DONE_CHANNEL_ROLE = 1172;
constexpr uint16_t PL_DONE_STATUS = 1599;
// The portal's answer to a join of a party that needs an invitation.
constexpr uint16_t PL_RESULT_NEEDS_INVITE = 3008;

// The channel and status requests; each answer comes back as a reply with
// the request's transaction id.
class IPlCliPortalRequests {
public:
    // Joins (creates) a channel with a role.
    virtual void ChannelMember(uint32_t transactionId, const PortalChannelRef& channel, uint32_t type,
                               const PlUserRef& user, uint32_t role) = 0;
    // Invites the target into the channel.
    virtual void ChannelInvite(uint32_t transactionId, const PortalChannelRef& channel, uint32_t type,
                               const PlUserRef& sender, const PlUserRef& target) = 0;
    // Joins the existing channel the designation names.
    virtual void ChannelJoinExisting(uint32_t transactionId, const PortalChannelRef& channel, uint32_t type,
                                     const PlUserRef& user) = 0;
    virtual void ChannelSetRole(uint32_t transactionId, const char16_t* channelName, const Guid& userId,
                                uint32_t role) = 0;
    // A role's permission flags (ChannelRole's bits) in a channel of the client's.
    virtual void ChannelSetRoleFlags(uint32_t transactionId, const char16_t* channelName, uint32_t role,
                                     uint32_t flags) {
        (void)transactionId, (void)channelName, (void)role, (void)flags;
    }
    // An invitation that the portal carries out even when the target has
    // not asked (a suggested user brought into a squad).
    virtual void ChannelInviteForced(uint32_t transactionId, const PortalChannelRef& channel, uint32_t type,
                                     const PlUserRef& sender, const PlUserRef& target) {
        (void)transactionId, (void)channel, (void)type, (void)sender, (void)target;
    }
    // A text message to a channel of the client's from the sender, marked important.
    virtual void ChannelSendText(uint32_t transactionId, const char16_t* channelName, const PlUserRef& sender,
                                 const char16_t* text) {
        (void)transactionId, (void)channelName, (void)sender, (void)text;
    }
    virtual void SetStatus(uint32_t transactionId, const Guid& userId, uint32_t netStatus) = 0;
    // The client's relation to the target (0 removes the contact).
    virtual void ContactRelation(uint32_t transactionId, const PlUserRef& sender, const PlUserRef& target,
                                 uint32_t relation) = 0;
    // The client's note on a contact (the portal's nickname of it).
    virtual void ContactData(uint32_t transactionId, const PlUserRef& sender, const PlUserRef& target,
                             const char16_t* note) {
        (void)transactionId, (void)sender, (void)target, (void)note;
    }
    virtual void GroupInvite(uint32_t transactionId, const Guid& groupId, const PlUserRef& user, uint32_t groupType) = 0;
    // A group role's name, rank or flags (see CPlRole's requests).
    virtual void GroupRoleData(uint32_t transactionId, const Guid& groupId, const char16_t* roleName,
                               const char16_t* newName, uint32_t rank, uint32_t serviceFlags) = 0;

protected:
    ~IPlCliPortalRequests() = default;
};

// ---- The context ----

// The party and squad messages to the game server; each is false when it
// did not go out (no game connection).
class IPlSquadMessages {
public:
    virtual bool SendStatusLfg(bool lfg) = 0;                                                      // 306
    virtual bool SendSquadUser(const Guid& userId) = 0;                                            // 307
    virtual bool SendSquadObject(uint32_t transactionId, uint32_t objectValue, bool flag) = 0;     // 308
    virtual bool SendSquadInvite(uint32_t transactionId, const Guid& userId, const char16_t* name) = 0;  // 309
    virtual bool SendSquadJoin(uint32_t transactionId, const Guid& userId, const char16_t* name) = 0;    // 310
    virtual bool SendSquadLead(uint32_t transactionId, uint32_t objectValue) = 0;                  // 311
    virtual bool SendSquadValue(uint32_t transactionId, uint32_t value) = 0;                       // 312
    // Narrow texts of at most PL_SQUAD_TEXT_BYTES - 1 bytes (longer ones are cut).
    virtual bool SendPartyText(const char* text) = 0;                                              // 313
    virtual bool SendSquadText(const char* text) = 0;                                              // 314

protected:
    ~IPlSquadMessages() = default;
};
constexpr unsigned PL_SQUAD_TEXT_BYTES = 128;

// Where the context's requests and its idea of the account come from: the
// portal glue in the program, the same over the loopback portal in tests.
struct ContextHooks {
    // The account's portal user id (zero while logged out).
    Guid (*clientUserId)() = nullptr;
    // The requests of the transaction manager.
    IPlCliRequestSender* sender = nullptr;
    // The channel and status requests (null: none are sent).
    IPlCliPortalRequests* requests = nullptr;
    // The millisecond clock (null: the system's).
    uint32_t (*clock)() = nullptr;
    // The client's gem count reached the account data (null: nowhere).
    void (*gemCount)(uint32_t count) = nullptr;
    // The account, store, listing and tournament requests (null: none are sent).
    IPlCliAccountRequests* account = nullptr;
    // The account's login name at the portal (null: empty).
    const char16_t* (*loginName)() = nullptr;
    // The account's home world and the world the client is in (null: 0).
    uint32_t (*homeWorldId)() = nullptr;
    uint32_t (*currentWorldId)() = nullptr;
    // The guild of the player the client controls: false without player or guild.
    bool (*currentGuild)(Guid* groupId) = nullptr;
    // The character context whose players are bound to their users (null:
    // none are), and the value of a player's guild (null: 0).
    CharClient::CContext* (*characters)() = nullptr;
    uint32_t (*playerGuildValue)(const CharClient::CPlayer* player) = nullptr;
    // A gem count for the player whose portal user id is the vault's: the
    // player's wallet takes it as the amount of the portal-wallet currency
    // (null: no wallet is told).
    void (*playerGems)(CharClient::CPlayer* player, uint32_t count) = nullptr;
    // The party and squad messages to the game server (null: none go out).
    IPlSquadMessages* squadMessages = nullptr;
    // Account configuration flag 32: squads are run by the game server
    // (null: clear).
    bool (*accountFlag32)() = nullptr;
    // The current map is restricted and the mission refuses a squad join
    // there (null: never).
    bool (*squadJoinRefused)() = nullptr;
    // The current map's flag 25: only squad value 10 is allowed there (null: clear).
    bool (*mapFlag25)() = nullptr;
    // The game server has sent the player flags (null: not yet).
    bool (*hasPlayerFlags)() = nullptr;
};

class CContext final : private IPlRoleRequests {
public:
    explicit CContext(const ContextHooks& hooks);
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // ---- Listeners ----
    void RegisterContextNotify(IContextNotify* listener);
    bool UnregisterContextNotify(IContextNotify* listener);
    void RegisterChannelNotify(IChannelNotify* listener);
    bool UnregisterChannelNotify(IChannelNotify* listener);
    void RegisterGroupNotify(IGroupNotify* listener);
    bool UnregisterGroupNotify(IGroupNotify* listener);
    void RegisterPartyNotify(IPartyNotify* listener);
    bool UnregisterPartyNotify(IPartyNotify* listener);
    void RegisterSquadNotify(ISquadNotify* listener);
    bool UnregisterSquadNotify(ISquadNotify* listener);

    // ---- Events ----
    // Applies one portal event (its sub-type and payload as posted); false
    // when the sub-type is not the portal model's.
    bool OnPortalNetEvent(uint32_t subType, const void* payload, uint32_t payloadBytes);
    // Once a frame: the transaction manager and, every five minutes, the sweep.
    void Update();
    // Deletes every object that nothing holds any more.
    void Sweep();
    // Empties the model; ids issued before stay stale.
    void Reset();
    CUser* ResolveClientObjects();

    // ---- Developer listings ----
    // "enum <channels|users|groups|leaders|leaderboards> <page>": five entries a page.
    void DebugEnum(const char16_t* arguments, TString<char16_t>* output);
    // "info users <name prefix>".
    void DebugInfo(const char16_t* arguments, TString<char16_t>* output);
    // "/.partycli info": the lines the chat shows, into output.
    void PartyCliCommand(const char16_t* arguments, TString<char16_t>* output);

    // ---- Lookups (borrowed pointers) ----
    CUser* FindUser(const Guid& userId) const;
    CChannel* FindChannel(const char16_t* name) const;
    CGroup* FindGroup(const Guid& groupId) const;
    CContact* FindContact(const Guid& targetId) const;
    CUser* GetClientUser() const { return m_clientUser.Get(); }
    CGemVault* GetClientGemVault() const { return m_clientGemVault.Get(); }
    CLeader* GetClientLeader() const { return m_clientLeader.Get(); }
    CLeader* FindLeader(const Guid& leaderId) const;
    CLeaderboard* FindLeaderboard(const Guid& boardId) const;
    unsigned LeaderCount() const { return m_leaders.Count(); }
    unsigned LeaderboardCount() const { return m_leaderboards.Count(); }
    CGemVault* FindGemVault(const Guid& userId) const;
    Guid GetClientUserId() const;
    CChannel* GetClientParty() const;
    CChannel* GetClientSquad() const;
    unsigned UserCount() const { return m_users.Count(); }
    unsigned ChannelCount() const { return m_channels.Count(); }
    unsigned GroupCount() const { return m_groups.Count(); }
    unsigned ContactCount() const { return m_contacts.Count(); }

    // ---- Requests ----
    uint32_t NextTransactionId() { return m_ids.Next(); }
    uint32_t WatchUserById(const Guid& userId, uint32_t flags);
    uint32_t WatchGroupByName(const char16_t* name, uint32_t flags);
    CPlCliTransactionMgr& TransactionMgr() { return m_transactionMgr; }
    uint32_t NextSerialNumber();
    void QueueWatchChange(IPortalObject* object) { m_transactionMgr.QueueWatch(object); }

    // ---- Parties and squads (0: nothing was sent) ----
    CChannel* GetClientChannel(EPortalChannelType type) const;
    EPortalChannelRole GetClientPartyRole() const;
    uint32_t CreateParty();
    uint32_t InviteToPartyByName(const char16_t* userName);
    uint32_t InviteToPartyById(const Guid& userId);
    uint32_t JoinPartyByChannelName(const char16_t* channelName);
    uint32_t JoinPartyOfUserByName(const char16_t* userName);
    uint32_t JoinPartyOfUserById(const Guid& userId);
    uint32_t RemoveFromParty(const Guid& userId);
    uint32_t LeaveSquad();
    uint32_t RemoveFromSquad(const Guid& userId);
    // Squads (PlCliSquad.cpp). The operations marked gated do nothing (and
    // return 0) unless account flag 32 is set.
    EPortalChannelRole GetClientSquadRole() const;
    bool IsClientSquadAdmin() const;
    // The first member of the channel with a leading role (captain or admin).
    CUser* GetLeaderMember(const CChannel* channel) const;
    void SetSquadMemberRole(const Guid& userId, bool captain);  // gated; squad2 only
    void SendSquadMessage307(const Guid& userId);               // gated; squad2 only
    void SendSquadMessage308(uint32_t objectValue, bool flag);  // only without a squad
    void SendSquadMessage308Default(uint32_t objectValue) { SendSquadMessage308(objectValue, false); }
    uint32_t SendSquadMessage309ByName(const char16_t* userName);  // gated
    uint32_t SendSquadMessage309ById(const Guid& userId);          // gated
    uint32_t JoinSquadOfUserByName(const char16_t* userName);
    uint32_t JoinSquadOfUserById(const Guid& userId);
    void SendSquadMessage311(uint32_t objectValue);  // gated; a squad without leader
    void SendSquadMessage314(const char* text);
    void SendPartyMessage313(const char* text);
    uint32_t SetSquadValue(uint32_t value);  // gated; the client leads the squad
    // A channel's settings as its leader changes them: a role's permission
    // flags, a user's role, an invitation carried out without the user's
    // asking. Each answer is a transaction reply (0: nothing was sent).
    uint32_t SetChannelRoleFlags(const CChannel* channel, EPortalChannelRole role, uint32_t flags);
    uint32_t SetChannelMemberRole(const CChannel* channel, const Guid& userId, EPortalChannelRole role);
    uint32_t InviteToChannelForced(const CChannel* channel, const Guid& userId);
    // A text message of the client's to the channel (0: nothing was sent).
    uint32_t SendChannelText(const CChannel* channel, const char16_t* text);
    // The game server's answer to a squad message: the transaction and the
    // two words of its result (the error information).
    void OnGameReply(uint32_t transactionId, uint32_t word0, uint32_t word1);
    uint32_t SetStatus(EPortalStatus status);
    // Contacts: relation 8 follow, 4 block, 0 remove (0: no client user).
    uint32_t ContactRequestByName(const char16_t* targetName, uint32_t relation);
    uint32_t ContactRequestById(const Guid& targetId, uint32_t relation);
    // The client's note on the contact of that target (0: no client user or
    // no such contact). The contact's note changes when the portal's contact
    // event comes back.
    uint32_t SetContactNote(const Guid& targetId, const char16_t* note);
    // The client's contacts, in the table's order.
    void GetContacts(TArray<CContact*>* out) const;
    // The groups the model holds, in the table's order.
    void GetGroups(TArray<CGroup*>* out) const;
    // Needs the group and a member or invited role of the client in it (else 0).
    uint32_t InviteToGroup(const Guid& groupId, const Guid& userId, const char16_t* userName);
    // The role requests of the group role entries.
    IPlRoleRequests* RoleRequests() { return this; }

    // ---- Account, store, listing and tournament requests (PlCliRequests.cpp) ----
    // Each takes a transaction id and returns it; 0: nothing was sent.
    uint32_t SendPortalRequest(CInetMsgOut* msg);
    uint32_t SendTournamentSearch(CInetMsgOut* msg);
    uint32_t SendAccountRequest(const Guid& identifier, CInetMsgOut* msg);
    // A ladder query for the board: its answer is the board's records (the
    // listeners hear OnLeaderboardUpdateEnd with the returned id), then the reply.
    uint32_t SendLadderRequest(const Guid& boardId, CInetMsgOut* msg);
    uint32_t ResendMail();
    uint32_t ChangeMyLoginName(const char16_t* newLoginName, const char16_t* password, uint32_t passwordType);
    uint32_t PhoneRegisterStart(const char16_t* phoneNumber, uint32_t contactKind);
    uint32_t PhoneRegisterFinish(const char16_t* code);
    // No transaction: the answer is the password age.
    void GetOwnUserInfo();
    uint32_t RequestLoginInfo();
    uint32_t PurchaseStoreItem(const Guid& item, uint32_t quantity, uint32_t totalPrice, uint32_t asContent);
    uint32_t QueryStoreItems(uint32_t value);
    uint32_t QueryStoreItemsEx(uint32_t value);
    uint32_t QueryStoreItem(const Guid& item);
    // Needs the client user (its alias centre goes with the query).
    uint32_t ListChannels(uint32_t b, uint32_t c, uint32_t d, uint32_t e);
    uint32_t ListChannelsInCurrentWorld(uint32_t b);
    uint32_t WatchUserByName(const char16_t* name, uint32_t flags);
    uint32_t WatchGroupById(const Guid& groupId, uint32_t flags);
    // No transaction and no reply; role null: the member loses its role.
    void SetGroupMemberRole(const Guid& groupId, const Guid& userId, const CPlRole* role);
    // Through InviteToGroup with the guild of the player the client controls.
    uint32_t InviteToGuildByName(const char16_t* userName);
    uint32_t InviteToGuildById(const Guid& userId);
    // Tournament searches, addressed to the account's home region.
    uint32_t SearchTournaments(const uint32_t (&values)[14]);
    uint32_t SearchTournamentsByName(const char16_t* name, uint32_t startIndex, uint32_t count);
    // A page of the tournaments of one configuration kind (TRNSRCH_CONFIG_).
    uint32_t SearchTournamentsPaged(uint32_t kind, uint32_t startIndex, uint32_t limit);
    uint32_t GetTournaments(const Guid* tournamentIds, unsigned count);
    // own: the client user's tournaments (else every owner's); parts: TRNSRCH_PART_.
    uint32_t SearchTournamentsByOwner(bool own, uint32_t parts);
    // The tournaments of the owner; parts: TRNSRCH_PART_.
    uint32_t SearchTournamentsOfOwner(const Guid& ownerId, uint32_t parts);
    // A search by settings with its flags (the values form sends none).
    uint32_t SearchTournamentsBy(const TrnSrchSearch& search);
    unsigned QueuedInviteCount() const { return m_queuedInvites.Count(); }

    // ---- Life on the client context thread (PlCliProp.cpp) ----
    // Between Start and Stop the players of the character context are bound
    // to their users; Start also begins a new sweep period.
    void Start();
    void Stop();
    bool IsStarted() const { return m_started; }
    // Portal events reach the context of the thread while the handler of
    // network events is registered; unregistering also resets the model.
    void RegisterNetHandler();
    void UnregisterNetHandler();
    bool IsNetHandlerRegistered() const { return m_netHandler; }
    // The player of the character context bound to the user, or null.
    CharClient::CPlayer* GetUserPlayer(const CUser* user) const;

    // ---- Membership (the rules of exclusive channels and roles) ----
    void SetChannelMember(CChannel* channel, CUser* user, EPortalChannelRole role, uint32_t data);
    void SetGroupMember(CGroup* group, CUser* user, const char16_t* role, uint32_t data);

private:
    friend class CUser;
    friend class CChannel;
    friend class CGroup;
    friend class CContact;
    friend class CAppDataStore;
    friend class CGemVault;
    friend class CLeader;
    friend class CLeaderboard;

    // Application of the records.
    void ApplyUserInfo(const PlEventUnpacked& event);
    void ApplyWhisper(const void* payload, uint32_t payloadBytes);
    void ApplyUserChannel(const PlEventUnpacked& event);
    void ApplyContact(const PlEventUnpacked& event);
    void ApplyUserGroup(const PlEventUnpacked& event);
    void ApplyUserEnd(const PlEventUnpacked& event);
    void ApplyChannel(const PlEventUnpacked& event);
    void ApplyChannelEnd(const PlEventUnpacked& event);
    void ApplySessionText(const PlEventUnpacked& event);
    void ApplyChannelLfg(CChannel* channel, const PlEvChannel& record);
    void ApplyGroup(const PlEventUnpacked& event);
    void ApplyGroupEnd(const PlEventUnpacked& event);
    void ApplyGroupMembers(const PlEventUnpacked& event);
    void ApplyBroadcast(const PlEventUnpacked& event);
    void ApplyAppData(const PlEventUnpacked& event);
    void ApplyMessage(const PlEventUnpacked& event);
    void ApplyGemVault(const PlEventUnpacked& event);
    void ApplyLeader(const PlEventUnpacked& event);
    void ApplyLeaderBoard(const PlEventUnpacked& event);
    void ApplyLeaderEnd(const PlEventUnpacked& event);
    void ApplyLoginInfo(const PlEventUnpacked& event);
    void ApplyChannelListing(const PlEventUnpacked& event);
    void ApplyStoreItem(const PlEventUnpacked& event);
    void ApplyGroupPackedData(const PlEventUnpacked& event);
    void ApplyBoardWindows(const PlEventUnpacked& event);
    void ApplyBoardEntry(const PlEventUnpacked& event);
    void ApplyBoardEntryAppData(const PlEventUnpacked& event);
    void ApplyBoardEnd(const PlEventUnpacked& event);
    void SetStanding(CLeader* leader, CLeaderboard* board, uint32_t rank);
    // With a name, a user leader's user and a group leader's group (a guild)
    // are made when the model does not hold them yet.
    CLeader* FindOrCreateLeader(const Guid& leaderId, EPortalLeaderType type, const char16_t* name = nullptr);
    CLeaderboard* FindOrCreateLeaderboard(const Guid& boardId);
    void LeaveBoards(CLeader* leader);
    void DestroyLeader(CLeader* leader);
    void DestroyLeaderboard(CLeaderboard* board);
    CGemVault* CreateGemVault(const Guid& userId);
    void DestroyGemVault(CGemVault* vault);
    void ApplyVote(CChannel* channel, CUser* member, const PlVote* vote);
    void ApplyRoleAppData(const PlEventUnpacked& event);
    void ApplyRules(CGroup* group, const PlRules& rules);
    uint32_t SendRoleRequest(const Guid& groupId, const char16_t* roleName, const char16_t* newName, uint32_t rank,
                             uint32_t serviceFlags) override;
    void ApplyMemberAppData(const PlEventUnpacked& event);
    void ApplyReply(const void* payload, uint32_t payloadBytes);
    void ApplyUserAppData(CUser* user, const uint8_t* bytes, uint32_t count, bool forced);

    CUser* FindOrCreateUser(const Guid& userId, const char16_t* name);
    CChannel* FindOrCreateChannel(const char16_t* name, EPortalChannelType type);
    CGroup* CreateGroup(const Guid& groupId, const char16_t* name, EPortalGroupType type);
    void DeleteIfPossible(CUser* user);
    void DeleteIfPossible(CChannel* channel);
    void DestroyUser(CUser* user);
    void DestroyChannel(CChannel* channel);
    void DestroyGroup(CGroup* group);
    void DestroyContact(CContact* contact);

    // Membership steps.
    void AddMembership(CUser* user, CChannel* channel, EPortalChannelRole role, unsigned memberIndex);
    void UpdateMembership(CUser* user, CChannel* channel, EPortalChannelRole role);
    void RemoveMembership(CUser* user, CChannel* channel);
    bool SetExclusiveChannel(CUser* user, EPortalChannelType type, CChannel* channel);
    void NotifyJoined(CUser* user, CChannel* channel, EPortalChannelRole role);
    void NotifyInvited(CUser* user, CChannel* channel, EPortalChannelRole role);
    void NotifyLeft(CUser* user, CChannel* channel, EPortalChannelRole oldRole);
    // Party steps.
    uint32_t InviteToParty(const char16_t* userName, const Guid& userId);
    void SendPartyInvite(uint32_t transactionId, const char16_t* userName, const Guid& userId);
    void SendQueuedInvites();
    bool PartyReply(uint32_t transactionId, uint16_t result);
    uint32_t JoinParty(const PortalChannelRef& ref);
    uint32_t JoinSquadOfUser(const char16_t* qualifiedName, const Guid& userId);
    bool SquadsByGameServer() const { return m_hooks.accountFlag32 && m_hooks.accountFlag32(); }

    ContextHooks m_hooks;
    TWeakRef<CUser> m_clientUser;
    TWeakRef<CGemVault> m_clientGemVault;
    TWeakRef<CLeader> m_clientLeader;
    TTagList<IContextNotify> m_contextNotify;
    TTagList<IGroupNotify> m_groupNotify;
    TTagList<IChannelNotify> m_channelNotify;
    TTagList<IPartyNotify> m_partyNotify;
    TTagList<ISquadNotify> m_squadNotify;
    CPlTransactionIds m_ids;
    TGuidTable<CUser*> m_users;
    TDictionary<const char16_t*, CChannel*> m_channels;
    TGuidTable<CGroup*> m_groups;
    TGuidTable<CContact*> m_contacts;
    TGuidTable<CGemVault*> m_gemVaults;
    TGuidTable<CLeader*> m_leaders;
    TGuidTable<CLeaderboard*> m_leaderboards;
    MsgBlockHeap m_unpackHeap;
    MsgBlockHeap m_appDataHeap;
    uint32_t m_pendingCreation = 0;
    uint32_t m_pendingJoinId = 0;
    PortalChannelRef m_pendingJoin;
    TArray<QueuedPartyInvite> m_queuedInvites;
    uint32_t m_serial = 1;
    uint32_t m_lastSweepMs = 0;
    CPlCliTransactionMgr m_transactionMgr;
    bool m_started = false;
    bool m_netHandler = false;
    // The binding of users to the character context's players (PlCliPlayers.cpp).
    class CPlayerBinding;
    CPlayerBinding* m_players = nullptr;
    void LinkPlayer(CUser* user);
    void UnlinkPlayer(CUser* user);
};

}  // namespace PortalClient

// The portal client context of the calling thread (property slot 58), made
// for every client context by the slot's creator; null on other threads.
constexpr unsigned PROP_SLOT_PORTAL_CLIENT = 58;
PortalClient::CContext* PortalClientContextGet();
// The hooks the slot's creator gives the contexts it makes from now on;
// without a call, the glue hooks.
void PortalClientSetContextHooks(const PortalClient::ContextHooks& hooks);
// The portal glue's requests and the network client's account (home and
// current world, gem count, login name); no character context, no guild.
PortalClient::ContextHooks PortalClientGetGlueHooks();
// The program's: the glue hooks, the calling thread's character context
// (users are bound to its players) and the guild its controlled player
// reports. The guild's own value, the account configuration flags and the
// mission's map and player-flag questions have no source in the program and
// stay neutral.
PortalClient::ContextHooks PortalClientGetClientHooks();
