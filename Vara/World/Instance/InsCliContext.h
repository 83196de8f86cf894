#pragma once
// The instance context: what the client knows of the instance the player is
// in and of the instances the player may join. It keeps the instance's
// flags and owner, the joinable group the server offers at an entrance and
// the one made from a party member's instance, a pending instance vote, and
// on three kinds of special instance maps a manager of their own (guild
// halls, the infinite dungeon, Tumblewick instances). It sends the join,
// leave and exit requests of the instance dialogs (InsCliMsg.h) and tells
// the interface through three listener lists.
//
// Guilds, votes, the party and the characters are reached through the
// world interface of InsCliWorld.h. One context per client context thread,
// in property slot 42 (InstanceClientContext); nothing here takes locks.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Services/Guild/GuildTeam.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Instance/InsCliEntrance.h"
#include "Vara/World/Instance/InsCliGuildHall.h"
#include "Vara/World/Instance/InsCliWorld.h"
#include "Vara/World/Vote/VoteCli.h"

namespace InstanceClient {

constexpr int JOINABLE_NONE = -1;
constexpr int JOINABLE_PARTY = -2;
constexpr unsigned JOINABLE_NAME_CHARS = 128;
constexpr unsigned JOINABLE_DESCRIPTION_CHARS = 256;
constexpr unsigned MAP_POINTS_MAX = 32;

struct InstanceJoinableEntry {
    char16_t name[JOINABLE_NAME_CHARS] = {};
    uint16_t entryIndex = 0;
    uint32_t value = 0;
    uint8_t byteA = 0;
    Guid guid = {};
    uint8_t byteB = 0;
};

struct InstanceJoinable {
    int instanceEntryGroupIndex = JOINABLE_NONE;
    InsPosition position;
    Guid owner = {};
    uint16_t value = 0;
    uint8_t byteValue = 0;
    char16_t name[JOINABLE_NAME_CHARS] = {};
    char16_t description[JOINABLE_DESCRIPTION_CHARS] = {};
    TArray<InstanceJoinableEntry> entries;
};

struct MapPoint {
    uint32_t a, b;
};

struct OwnerRecord {
    Guid guid = {};
    uint32_t value = 0;
};

struct InstanceEventScore {
    uint32_t first = 0, second = 0;
    TArray<uint32_t> values;
};
struct InstanceBreakdown {
    TArray<InstanceEventScore> eventScores;
    uint32_t totals[5] = {};
};

class IContextNotify {
public:
    virtual void OnBoundaryCleared() {}
    virtual void OnBoundaryReached() {}
    virtual void OnRemovalNotice() {}
    virtual void OnRemovalState(bool canLeave) { (void)canLeave; }
    virtual void OnRemovalUpdate() {}
    virtual void OnInstanceInfo() {}
    virtual void OnJoinableReady(const InstanceJoinable& joinable) { (void)joinable; }
    virtual void OnJoinableEnded(int groupIndex) { (void)groupIndex; }
    virtual void OnInstanceClosing() {}
    virtual void OnEntryVoteStarted(uint32_t voteId, const void* entryDef) { (void)voteId, (void)entryDef; }
    virtual void OnFlag3Set() {}
    virtual void OnMessage684(uint8_t value) { (void)value; }

protected:
    ~IContextNotify() = default;
};

class IInfiniteDungeonNotify {
public:
    virtual void OnValueB(uint32_t value) { (void)value; }
    virtual void OnValueC(uint32_t value) { (void)value; }
    virtual void OnValueD(uint8_t value) { (void)value; }
    virtual void OnOwnerRecordChanged(const OwnerRecord& previous) { (void)previous; }
    virtual void OnValueE(uint32_t value) { (void)value; }
    virtual void OnBreakdown(const InstanceBreakdown& breakdown) { (void)breakdown; }
    virtual void OnMessage699(uint8_t a, uint32_t c, uint32_t b) { (void)a, (void)c, (void)b; }
    virtual void OnValueA(uint8_t value) { (void)value; }

protected:
    ~IInfiniteDungeonNotify() = default;
};

class ITumblewickNotify {
public:
    virtual void OnMessage704() {}
    virtual void OnMessage702() {}

protected:
    ~ITumblewickNotify() = default;
};

class CInfiniteDungeon;

// The managers of the special instance maps.
class ICustomInstanceManager {
public:
    virtual ~ICustomInstanceManager() = default;
    virtual CGuildHall* AsGuildHall() { return nullptr; }
    virtual ICustomInstanceManager* AsTumblewickOrGuildHall() { return nullptr; }
    virtual CInfiniteDungeon* AsInfiniteDungeon() { return nullptr; }
};

class CInfiniteDungeon final : public ICustomInstanceManager {
public:
    static constexpr uint32_t FLAG_VALUE_B_KNOWN = 0x1;
    static constexpr uint32_t FLAG_HUB_MAP = 0x2;
    CInfiniteDungeon();
    CInfiniteDungeon* AsInfiniteDungeon() override { return this; }

    uint32_t flags = 0;
    uint8_t valueA = 2;
    uint32_t valueB = 0;
    uint32_t valueC = 0;
    uint8_t valueD = 0;
    OwnerRecord owner;
    uint32_t valueE = 0;
};

class CTumblewick final : public ICustomInstanceManager {
public:
    ICustomInstanceManager* AsTumblewickOrGuildHall() override { return this; }
};

class CGuildHallManager final : public ICustomInstanceManager {
public:
    explicit CGuildHallManager(const Guid& guild) : hall(guild) {}
    CGuildHall* AsGuildHall() override { return &hall; }
    ICustomInstanceManager* AsTumblewickOrGuildHall() override { return this; }
    CGuildHall hall;
};

class CContext {
public:
    enum : uint32_t {
        FLAG_INSTANCE_BITS = 0xF,
        FLAG_3 = 0x8,
        FLAG_4 = 0x10,
        INSTANCE_CLIENT_BIT_PORTAL_REGISTERED = 0x20,
        FLAG_CAN_LEAVE = 0x40,
        FLAG_7 = 0x80,
    };
    enum : uint32_t {
        JOIN_LIST_COMPLETE = 0x1,
        JOIN_AHEAD = 0x2,
    };

    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // ---- The view ----
    void InsCheckJoinPrompt();
    void OnMapLeft();
    void OnMapEntered();

    // ---- Requests (false when nothing was sent) ----
    bool Send222(uint32_t value);
    bool JoinWithOwnerRecord(int group, uint16_t entry, uint32_t c, uint32_t d, const OwnerRecord& record);
    bool HubAdjust(uint32_t value, uint8_t byteValue, const OwnerRecord& record);
    bool JoinWithGuid(int group, uint16_t entry, uint32_t c, uint8_t d, const Guid& guid);
    bool JoinWithValues(int group, uint16_t entry, uint32_t c, uint8_t d) { return JoinWithGuid(group, entry, c, d, {}); }
    bool Join(int group, uint16_t entry) { return JoinWithGuid(group, entry, 0, 0, {}); }
    // Refused (logged) off an instance map; exit also on an activity map.
    bool Leave();
    bool Exit();
    // The removal dialog's ways out: back to the last public map (227) and
    // out of the instance (226), sent as asked (the server knows where the
    // player is; the removal notice comes from it).
    bool ReturnToLastMap();
    bool LeaveInstance();

    // ---- Queries ----
    uint32_t GetFlags() const { return m_flags; }
    bool HasFlag4() const { return m_flags & FLAG_4; }
    bool HasFlag7() const { return m_flags & FLAG_7; }
    bool HasFlag3() const { return m_flags & FLAG_3; }
    bool HasFlag0() const { return m_flags & 0x1; }
    bool InsCanLeave() const;
    uint32_t GetSpawnedCount(const DecorationDef* decoration) const;
    // False without a selected decoration's model (all three are set).
    void GetDecorationPreview(const char16_t** model, float* orientation, uint32_t* animation) const;
    uint8_t GetInfiniteDungeonA() const;
    uint32_t GetInfiniteDungeonB() const;
    uint32_t GetInfiniteDungeonC() const;
    uint8_t GetInfiniteDungeonD() const;
    const OwnerRecord* GetInfiniteDungeonOwner() const;
    uint32_t GetInfiniteDungeonE() const;
    const TArray<MapPoint>& GetMapPoints() const { return m_mapPoints; }
    bool HasMapPoints() const { return m_mapPoints.Count() != 0; }
    // The instance's boundary: its map points in order, each a corner's
    // continent x and y in whole units. Nothing under three points (no
    // area to bound); the points go when the map is left.
    void GetBoundary(TArray<Coord2f>* out) const;
    const InstanceJoinable* GetServerJoinable() const;
    const InstanceJoinable* GetPartyJoinable() const;
    const Guid& GetOwnerGuid() const { return m_owner; }
    uint32_t GetPendingVoteValue() const { return m_pending.value; }
    uint32_t GetPendingVoteEntryValue() const;
    // The pending vote's id; false when none is pending.
    bool GetPendingVote(uint32_t* voteId) const;
    // The running instance entry vote: its entry's definition, the id of
    // the map that entry leads to (0 when none), its level and the vote
    // itself (null when none, or gone from the vote context).
    const void* GetPendingEntryDef() const { return m_pending.pending ? m_pending.entryDef : nullptr; }
    uint32_t GetPendingMapId() const;
    uint32_t GetPendingLevel() const { return m_pending.pending ? m_pending.value : 0; }
    VoteClient::CVote* GetPendingVoteObject() const;
    // The removal states: the local character has to leave the instance
    // (it may leave now), and the server's removal notice arrived.
    bool IsExitPending() const { return InsCanLeave(); }
    bool IsRemovalNoticed() const { return HasFlag4(); }
    // The current map is an instance map with the context's special state
    // or the map flags of flagged instances.
    bool IsFlaggedInstanceMap() const;
    // The custom instance manager's state (the infinite dungeon's; 2 when
    // there is none).
    uint32_t GetCustomInstanceState() const { return GetInfiniteDungeonA(); }
    // The guild team the current instance belongs to, null when none. No
    // message of the game server names it yet, so it stays none until one
    // does.
    const GuildTeamId* GetGuildTeamId() const { return GuildTeamIdIsValid(m_guildTeam) ? &m_guildTeam : nullptr; }
    void SetGuildTeamId(const GuildTeamId& team) { m_guildTeam = team; }
    bool HasGadgetDecoration(uint32_t sourceId) const;
    bool HasPropDecoration(uint32_t sourceId) const;
    bool IsInfiniteDungeonHubMap() const;
    bool IsInfiniteDungeonValueBDifferent() const;
    bool IsInfiniteDungeonValueBKnown() const;
    bool IsInCountedInstance() const;
    bool TestDecorationArea(float radius, float height, const InsPosition& at) const;
    bool TestDecorationDensity(const InsPosition& at, const DensityLists& lists) const;
    uint32_t GetJoinState() const { return m_joinState; }
    unsigned GetTrackedGuildCount() const { return m_trackedGuilds.Count(); }

    ICustomInstanceManager* GetCustomManager() const { return m_customInstanceManager; }
    CGuildHall* GetGuildHall() const;
    CInfiniteDungeon* GetInfiniteDungeon() const;
    CEntrance& GetEntrance() { return m_entrance; }

    void AddListener(IContextNotify* notify) { m_notify.Add(notify); }
    void RemoveListener(IContextNotify* notify) { m_notify.Remove(notify); }
    void AddListener(IInfiniteDungeonNotify* notify) { m_dungeonNotify.Add(notify); }
    void RemoveListener(IInfiniteDungeonNotify* notify) { m_dungeonNotify.Remove(notify); }
    void AddListener(ITumblewickNotify* notify) { m_tumblewickNotify.Add(notify); }
    void RemoveListener(ITumblewickNotify* notify) { m_tumblewickNotify.Remove(notify); }

    // ---- The server's messages (InsCliMsg.cpp) ----
    void SetFlag7(bool on);
    void SetFlag4(bool on);
    void OnInstanceInfo(uint8_t flags, const MapPoint* points, unsigned pointCount, const Guid& owner);
    // False when the message is dropped (logged by the caller).
    bool StartJoinable(int groupIndex, const InsPosition& position, const Guid& owner, uint16_t value, uint8_t byteValue,
                       const char16_t* name, const char16_t* description);
    bool AddJoinableEntry(int groupIndex, const InstanceJoinableEntry& entry);
    bool CompleteJoinable(int groupIndex);
    void EndJoinable(int groupIndex);
    void OnInstanceClosing() { m_notify.Notify(&IContextNotify::OnInstanceClosing); }
    void OnMessage684(uint8_t value) { m_notify.Notify(&IContextNotify::OnMessage684, value); }
    void OnVoteRequested(uint32_t voteId, uint32_t entryKey, uint32_t value);
    void OnFlag3FromServer();
    void NotifyDungeon(void (IInfiniteDungeonNotify::*method)(uint32_t), uint32_t value) {
        m_dungeonNotify.Notify(method, value);
    }
    TWorldListeners<IInfiniteDungeonNotify>& DungeonListeners() { return m_dungeonNotify; }
    TWorldListeners<ITumblewickNotify>& TumblewickListeners() { return m_tumblewickNotify; }

    // ---- What the other contexts tell it ----
    // The pending vote ended or was dropped.
    void OnVoteEnded(uint32_t voteId);
    // The portal answered a guild request, or reported a party member's guild.
    void OnPortalGuild(const Guid& guild);
    void OnPartyMemberGuild(uint32_t memberKind, const Guid& guild);
    // The controlled character changed, went away, or changed in a way
    // that may change whether the player can leave; the party changed.
    void OnCharacterChanged();
    void OnCharacterGone();
    void OnLeaveStateChanged();
    void OnPartyChanged() { InsUpdatePartyJoinable(); }

private:
    GuildTeamId m_guildTeam{};
    void InsUpdatePartyJoinable();
    void InsTrackGuild(const Guid& guild);
    void InsUntrackGuild(const Guid& guild);
    void InsWatchOwnerGuid();
    void RecomputeCanLeave();
    void FreeManager();

    uint32_t m_flags = 0;
    ICustomInstanceManager* m_customInstanceManager = nullptr;
    TWorldListeners<IContextNotify> m_notify;
    TWorldListeners<IInfiniteDungeonNotify> m_dungeonNotify;
    TWorldListeners<ITumblewickNotify> m_tumblewickNotify;
    TArray<MapPoint> m_mapPoints;
    InstanceJoinable m_instanceJoinable;
    InstanceJoinable m_partyJoinable;
    uint32_t m_partyMapId = 0;
    uint32_t m_joinState = 0;
    struct PendingInstance {
        const void* entryDef = nullptr;
        uint32_t value = 0;
        uint32_t voteId = 0;
        bool pending = false;
    } m_pending;
    // Listens to the pending vote of the thread's vote context: its end, or
    // its going without one, ends the pending instance.
    class CPendingVoteWatch final : public VoteClient::IVoteNotify {
    public:
        explicit CPendingVoteWatch(CContext* owner) : m_owner(owner) {}
        void Watch(uint32_t voteId);
        void Stop();
        void VoteEnded(VoteClient::CVote* vote, uint32_t result) override;
        void VoteDestroyed(VoteClient::CVote* vote) override;

    private:
        void Ended(VoteClient::CVote* vote);
        CContext* m_owner;
        VoteClient::CVote* m_vote = nullptr;
    } m_voteWatch{this};
    bool m_playerCharacter = false;
    TArray<Guid> m_trackedGuilds;
    Guid m_owner = {};
    Guid m_pendingOwner = {};
    uint32_t m_pendingOwnerRequest = 0xFFFFFFFF;
    CEntrance m_entrance;
};

}  // namespace InstanceClient

constexpr unsigned PROP_SLOT_INSTANCE_CLIENT = 42;
using CInstanceContextSlot = TWorldContextSlot<InstanceClient::CContext, PROP_SLOT_INSTANCE_CLIENT>;

inline InstanceClient::CContext* InstanceClientContext() { return CInstanceContextSlot::Get(); }
void InsCliContextStartup();
