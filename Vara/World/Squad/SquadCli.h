#pragma once
// The squad context: the client's mirror of the squad the local user
// belongs to, a channel of the portal (type 7) whose members carry their
// subgroup, ready flag and leech mark as member values, and whose markers
// the game server keeps (messages 963 to 965). It keeps the members'
// ready flags and subgroups, the subgroups with their members, the eight
// agent and eight location markers, the join mode, a few display flags
// and the size of the squad window (preference chunk "sqwd"), and tells
// the squad panels, the chat and the markers of every change. One context
// per client context thread, in property slot 77 (SquadClientContext);
// nothing here takes locks.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Core/Basics/StrGuid.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/Pref.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Input/IbContext.h"
#include "Vara/World/Squad/SquadCommon.h"

namespace SquadClient {

// The squad's state, for the panels, chat, markers and menus.
class ISquadBroadcastNotify {
public:
    virtual void SubgroupRemoved(uint32_t subgroup, uint32_t subgroupCount) { (void)subgroup, (void)subgroupCount; }
    virtual void LeaderChanged() {}
    virtual void LocationMarkerChanged(uint32_t value, uint32_t slot, const SquadVec4& location) {
        (void)value, (void)slot, (void)location;
    }
    virtual void AgentMarkerChanged(uint32_t value, uint32_t slot, uint32_t agentId) {
        (void)value, (void)slot, (void)agentId;
    }
    virtual void MarkersReplaced(uint32_t value, const SquadMarkerState& state) { (void)value, (void)state; }
    // previous is -1 for a member new to the context.
    virtual void MemberSubgroupChanged(const Guid& member, int32_t subgroup, int32_t previous) {
        (void)member, (void)subgroup, (void)previous;
    }
    virtual void MemberLeftSubgroup(const Guid& member, uint32_t subgroup) { (void)member, (void)subgroup; }
    virtual void SubgroupAdded(uint32_t subgroup, uint32_t subgroupCount) { (void)subgroup, (void)subgroupCount; }
    virtual void ReadyCheckEnded() {}
    virtual void MemberReadyChanged(const Guid& member, int32_t subgroup) { (void)member, (void)subgroup; }
    virtual void ReadyCheckBegun() {}
    // 0 when the squad is gone.
    virtual void SquadCapacityChanged(uint32_t capacity) { (void)capacity; }

protected:
    ~ISquadBroadcastNotify() = default;
};

// The squad window's.
class ISquadUiNotify {
public:
    virtual void LieutenantsChanged() {}
    virtual void LayoutChanged() {}
    virtual void LeaderChanged() {}
    virtual void MemberLeechChanged(const Guid& member, bool on) { (void)member, (void)on; }
    virtual void TileLayoutChanged() {}
    virtual void LockedGroupsChanged() {}
    virtual void SubgroupDisplayToggled() {}

protected:
    ~ISquadUiNotify() = default;
};

// The interface's option flags the marker keys follow, installed by the
// game's interface while it runs (SquadSetMarkerOptions): without them
// every flag reads as off.
class IMarkerOptions {
public:
    virtual bool IsUiFlagSet(uint32_t flag) = 0;

protected:
    ~IMarkerOptions() = default;
};
void SquadSetMarkerOptions(IMarkerOptions* options);

// The marker keys' actions and the interface flags they read.
constexpr uint32_t ACTION_MARKER_PLACE_WORLD_1 = 123;
constexpr uint32_t ACTION_MARKER_CLEAR_ALL_WORLD = 131;
constexpr uint32_t ACTION_MARKER_SET_AGENT_1 = 132;
constexpr uint32_t ACTION_MARKER_CLEAR_ALL_AGENT = 140;
// A clear key clears both kinds of marker.
constexpr uint32_t UI_FLAG_MARKERS_CLEAR_BOTH = 50;
// Auto-targeting: the marked agent is the effective target, not only the locked one.
constexpr uint32_t UI_FLAG_AUTO_TARGETING = 30;

struct MemberState {
    uint32_t ready = 0;
    int32_t subgroup = SquadCommon::SUBGROUP_NONE;
};

class CContext final : public PortalClient::IChannelNotify,
                       public IPrefNotify,
                       public AgentView::IAvContextNotify,
                       public InputBinding::IContextNotify {
public:
    static constexpr uint32_t FLAG_MEMBERS_ADMIN = 0x1;
    static constexpr uint32_t FLAG_SUBGROUP_DISPLAY = 0x4;
    static constexpr uint32_t FLAG_READY_CHECK = 0x10;
    static constexpr uint32_t JOIN_MODE_OPEN = 0, JOIN_MODE_APPLICATION = 1, JOIN_MODE_INVITATION = 2;
    static constexpr float WINDOW_SIZE_DEFAULT = 200.0f;

    CContext() = default;
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Listens to the portal, the preferences and the agent views, and takes
    // up the portal's current squad; ShutDown stops listening.
    void StartUp();
    void ShutDown();

    // ---- Subgroups and members ----
    // The subgroup numbers in ascending order.
    std::vector<uint32_t> GetSubgroups() const;
    const std::vector<Guid>* GetSubgroupMembers(uint32_t subgroup) const;
    int32_t GetMemberSubgroup(const Guid& user) const;
    int32_t GetLocalSubgroup() const;
    uint32_t GetSubgroupCount() const { return static_cast<uint32_t>(m_subgroups.size()); }
    bool HasSubgroup(uint32_t subgroup) const { return m_subgroups.count(subgroup) != 0; }
    uint32_t GetLargestSubgroupSize() const;
    bool HasMemberState(const Guid& user) const { return FindState(user) != nullptr; }
    // Creates the state {0, -1} when missing.
    MemberState& GetMemberState(const Guid& user);
    bool IsInLocalSubgroup(const Guid& user) const;
    uint32_t GetJoinMode() const { return m_joinMode; }
    bool IsReadyCheckPending() const { return (m_flags & FLAG_READY_CHECK) != 0; }
    bool IsSubgroupDisplayOn() const { return (m_flags & FLAG_SUBGROUP_DISPLAY) != 0; }
    bool MembersHaveAdmin() const { return (m_flags & FLAG_MEMBERS_ADMIN) != 0; }
    bool IsLeaderReady() const;
    // Members of the current squad × the leech percentage / 100.
    uint32_t GetLeechCapacity() const;
    uint32_t GetLeechCount() const;
    bool HasLeechCapacity() const { return GetLeechCapacity() != 0; }
    bool CanLeech() const { return GetLeechCount() < GetLeechCapacity(); }
    bool IsLeechAllowed() const { return LeechPercent() != 0; }
    // Whether the member carries the leech mark (false for a user outside the squad).
    bool IsMemberLeech(const Guid& user) const;
    bool IsSubgroupLocked(uint32_t subgroup) const;

    // ---- Requests ----
    void SetSubgroupLocked(uint32_t subgroup, bool locked);  // 323; 15: every subgroup
    void ToggleReady();                                      // 322
    void BeginReadyCheck();
    void SetMemberLeech(const Guid& user, bool on);  // 324
    // 325; subgroup -1 takes the lowest free number (nothing when all 15
    // exist); above 15 nothing goes out. True when sent.
    bool MoveMemberToSubgroup(const Guid& user, int32_t subgroup);
    void ToggleSubgroupDisplay();
    // The leader's settings of the squad channel at the portal: whether
    // plain members may administer it, and how users come in (0 open,
    // 1 by application, 2 by invitation only). Opening the squad brings in
    // the suggested users and the applicants while it has room.
    void SetMembersAdmin(bool on);
    void SetJoinMode(uint32_t mode);
    // A decoded text: the squad keeps the one it posts when a ready check completes.
    void OnTextDecoded(uint32_t textId, const char16_t* text);
    const std::u16string& GetCompletionText() const { return m_completionText; }
    // Portal requests of a join-mode change not yet answered.
    size_t GetPendingRequestCount() const { return m_pendingRequests.size(); }

    // ---- Layout ----
    void SetTileLayout(float a, float b);
    void GetTileLayout(float* a, float* b) const { *a = m_tile[0], *b = m_tile[1]; }
    void SetWindowSize(float width, float height);
    void GetWindowSize(float* width, float* height) const { *width = m_window[0], *height = m_window[1]; }

    // ---- Listeners ----
    void AddBroadcastNotify(ISquadBroadcastNotify* notify);
    void RemoveBroadcastNotify(ISquadBroadcastNotify* notify) { m_broadcast.Remove(notify); }
    void AddUiNotify(ISquadUiNotify* notify);
    void RemoveUiNotify(ISquadUiNotify* notify) { m_ui.Remove(notify); }

    // ---- Markers (the server's messages) ----
    const SquadMarkerState& GetMarkers() const { return m_markers; }
    // Slots of 8 or more change nothing (false).
    bool SetLocationMarker(uint32_t value, uint32_t slot, const SquadVec4& location);
    // An agent holds at most one marker: setting the one it holds removes
    // it, agent 0 empties the slot.
    bool SetAgentMarker(uint32_t value, uint32_t slot, uint32_t agentId);
    void SetAllMarkers(uint32_t value, const SquadMarkerState& state);

    // ---- The portal's squad channel ----
    void OnClientJoined(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t role) override;
    void OnClientLeft(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t oldRole) override;
    void OnContextDestroying(PortalClient::CChannel* channel) override;
    void OnChannelDeleted(PortalClient::CChannel* channel) override;
    void OnUserJoined(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t role) override;
    void OnUserLeft(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t oldRole) override;
    void OnRoleChanged(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t oldRole) override;
    void OnAppDataRemoved(PortalClient::CChannel* channel, const CRadEntry& entry) override;
    void OnAppDataChanged(PortalClient::CChannel* channel, const CRadEntry& entry) override;
    void OnMemberAppDataRemoved(PortalClient::CChannel* channel, PortalClient::CUser* user,
                                const CRadEntry& entry) override;
    void OnMemberAppDataChanged(PortalClient::CChannel* channel, PortalClient::CUser* user,
                                const CRadEntry& entry) override;
    // The channel's roles and their permissions arrived.
    void OnRulesReplaced(PortalClient::CChannel* channel) override;
    // A portal request completed (its transaction id), and a user's status changed.
    void OnPortalReply(uint32_t transactionId);
    void OnPortalUserStatus(const PortalClient::CUser* user);

    // ---- Preferences ----
    void OnPrefImport(EPrefLocation location, IPackFile* pack) override;
    void OnPrefImportDone(EPrefLocation, uint32_t) override {}
    void OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap* heap) override;
    void OnPrefCharacterData(const void*, uint32_t) override {}

    // ---- Agent views ----
    void OnCharacterViewCreated(AgentView::CAvCharacter* view) override;
    void OnCharacterViewDestroyed(AgentView::CAvCharacter* view) override;
    // An agent came into view (its id) or left it: a marker it holds is
    // told of again; agent 0 is no agent and is ignored.
    void OnAgentViewChanged(uint32_t agentId, bool inView);

    // ---- The marker keys ----
    // Only the leader or a lieutenant standing where the leader is marks;
    // anyone else is told so in the squad's channel.
    void OnActionActivate(uint32_t action) override;
    bool MayMark() const;

    // The squad channel taken up (null when none).
    PortalClient::CChannel* GetSquadChannel() const;

private:
    struct Member {
        Guid user;
        MemberState state;
    };
    // The portal context's replies and user news, passed on.
    class CPortalListener final : public PortalClient::IContextNotify {
    public:
        explicit CPortalListener(CContext* owner) : m_owner(owner) {}
        void OnTransactionReply(uint32_t transactionId, const NetErrorInfo&) override {
            m_owner->OnPortalReply(transactionId);
        }
        void OnUserStatusChanged(PortalClient::CUser* user) override { m_owner->OnPortalUserStatus(user); }

    private:
        CContext* m_owner;
    };
    uint32_t RoleFlags(EPortalChannelRole role) const;
    // The members' admin right and the join mode, from the channel's roles.
    void ReadSettings();
    void SetRoleFlags(EPortalChannelRole role, uint32_t flags, bool pending);
    void BringInPending();

    bool IsCurrentSquad(const PortalClient::CChannel* channel) const;
    bool IsLocalUser(const Guid& user) const;
    const char16_t* MemberName(const PortalClient::CUser* user) const;
    bool MayMove(const Guid& user) const;
    void TakeUp(PortalClient::CChannel* channel);
    void ClearSubgroups();
    void PlaceMember(const Guid& user, uint32_t subgroup);
    bool TakeOutOfSubgroup(const Guid& user, uint32_t subgroup);
    bool TakeOutOfAnySubgroup(const Guid& user);
    void EvaluateReadyCheck();
    bool LocalLeads() const;
    uint32_t LeechPercent() const;
    const MemberState* FindState(const Guid& user) const;
    void EraseState(const Guid& user);

    TWorldListeners<ISquadBroadcastNotify> m_broadcast;
    TWorldListeners<ISquadUiNotify> m_ui;
    std::vector<Member> m_members;
    uint32_t m_joinMode = JOIN_MODE_OPEN;
    PortalClient::CChannel* m_channel = nullptr;
    std::map<uint32_t, std::vector<Guid>> m_subgroups;
    uint32_t m_flags = 0;
    SquadMarkerState m_markers;
    float m_window[2] = {WINDOW_SIZE_DEFAULT, WINDOW_SIZE_DEFAULT};
    float m_tile[2] = {};
    PortalClient::CContext* m_portal = nullptr;
    CPortalListener m_portalListener{this};
    std::set<uint32_t> m_pendingRequests;
    std::u16string m_completionText;
    // Users invited or accepted since the join mode was last set.
    std::vector<Guid> m_asked;
    bool m_started = false;
};

}  // namespace SquadClient

constexpr unsigned PROP_SLOT_SQUAD_CLIENT = 77;
using CSquadContextSlot = TWorldContextSlot<SquadClient::CContext, PROP_SLOT_SQUAD_CLIENT>;

inline SquadClient::CContext* SquadClientContext() { return CSquadContextSlot::Get(); }
void SquadCliContextStartup();
// The account may use squads (its configuration flag 32): the squad's
// operations and the relations others read of it hold only then.
bool SquadCliSquadsAllowed();

// The "sqwd" chunk's record of a window size: each rounded to the nearest
// integer within 0..65535.
PrefPackSquad SquadPackWindowSize(float width, float height);

// The notices the squad posts to chat: the squad's information channel (31),
// the party's notices (15), the lieutenants' (37) and the system channel.
constexpr uint32_t SQUAD_CHANNEL_INFO = 31;
constexpr uint32_t SQUAD_CHANNEL_PARTY_NOTICE = 15;
constexpr uint32_t SQUAD_CHANNEL_LIEUTENANTS = 37;
constexpr uint32_t SQUAD_TEXT_LEECH_ON = 700592;
constexpr uint32_t SQUAD_TEXT_LEECH_OFF = 700935;
constexpr uint32_t SQUAD_TEXT_LEADER_LEFT = 616948;
constexpr uint32_t SQUAD_TEXT_LIEUTENANT_PROMOTED = 692067;  // %str1%: the member's name
constexpr uint32_t SQUAD_TEXT_LIEUTENANT_DEMOTED = 691394;
constexpr uint32_t SQUAD_TEXT_READY_NO_CHANNEL = 178248;
// Posted to the squad's channel when everyone is ready.
constexpr uint32_t SQUAD_TEXT_READY_COMPLETE = 623135;
// A marker key pressed by someone who may not mark for the squad.
constexpr uint32_t SQUAD_TEXT_MARK_NOT_ALLOWED = 690985;
// On a map whose subgroups are fixed, a defeated member moved to another subgroup.
constexpr uint32_t SQUAD_TEXT_MOVED_DEFEATED = 691441;
