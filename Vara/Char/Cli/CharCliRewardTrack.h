#pragma once
// The reward tracks of a player: ladders of tiers filled with track points
// (the maximum value of the track's progress record). The player runs up to
// four tracks at once, one per slot; the manager keeps the slot tracks and
// the server's per-track values, derives points, tiers and fractions, tells
// whether a track is available, and sends the player's choices (requests
// 140, 141, 142). The game server creates the manager (message 419).
//
// Reward track layout (content type 280): the common header, then its kind
// (the slot it runs in), flags, progress definition, minimum level, the
// counted tier array (28-byte tiers: the threshold that ends the tier first,
// the reward's item fifth or, without one, second, the tier's minimum level
// seventh), the repeat word, the unlocking
// progress definition, the main prerequisite and the counted prerequisite
// array (slots of 16-byte prerequisites: type, definition, further
// definition, minimum). A map (content type 30) lists its reward tracks
// after its namespace name.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"

namespace CharRewardTrackSchema {
constexpr uint32_t KIND = ContentSchema::RECORD_HEADER_BYTES;  // u32
constexpr uint32_t FLAGS = KIND + 4;                           // u32
constexpr uint32_t PROGRESS = FLAGS + 4;                       // slot: progress definition
constexpr uint32_t MIN_LEVEL = PROGRESS + 4;                   // u32
constexpr uint32_t TIERS = MIN_LEVEL + 4;                      // slot: tiers
constexpr uint32_t TIER_COUNT = TIERS + 4;                     // u32
constexpr uint32_t REPEAT = TIER_COUNT + 4;                    // u32, non-zero: the last tier repeats
constexpr uint32_t UNLOCK = REPEAT + 4;                        // slot: progress definition
constexpr uint32_t PREREQ = UNLOCK + 4;                        // slot: prerequisite
constexpr uint32_t PREREQS = PREREQ + 4;                       // slot: prerequisite slots
constexpr uint32_t PREREQ_COUNT = PREREQS + 4;                 // u32
constexpr uint32_t RECORD_BYTES = PREREQ_COUNT + 4;
constexpr uint32_t TIER_THRESHOLD = 0;
constexpr uint32_t TIER_ITEM_ALT = 4;  // slot: item, the reward when the tier names no item of its own
constexpr uint32_t TIER_ITEM = 16;     // slot: item, the tier's reward
constexpr uint32_t TIER_MIN_LEVEL = 24;
constexpr uint32_t TIER_BYTES = 28;
constexpr uint32_t PREREQ_TYPE = 0;      // u32: 0 progress, 263 account, 280 track
constexpr uint32_t PREREQ_DEF = 4;       // slot: progress definition or track
constexpr uint32_t PREREQ_FURTHER = 8;   // slot: progress definition
constexpr uint32_t PREREQ_MINIMUM = 12;  // u32
constexpr uint32_t PREREQ_BYTES = 16;
constexpr uint32_t MAP_TRACKS = ContentSchema::MAP_RECORD_BYTES;  // slot: track slots
constexpr uint32_t MAP_TRACK_COUNT = MAP_TRACKS + 4;              // u32
constexpr uint32_t MAP_RECORD_BYTES = MAP_TRACK_COUNT + 4;
}  // namespace CharRewardTrackSchema

namespace CharClient {

constexpr uint32_t CHAR_REWARD_TRACK_SLOTS = 4;
// The kind (and slot) of the tracks with their own rules.
constexpr uint32_t REWARD_TRACK_KIND_OWN = 2;
// The one reason of a track event the client is told of.
constexpr uint32_t REWARD_TRACK_REASON_REPORTED = 6;

class CRewardTrackMgr;

class IRewardTrackNotify {
public:
    virtual void OnServerValueSet(const void* track, uint32_t value, uint32_t expiry) {
        (void)track, (void)value, (void)expiry;
    }
    virtual void OnTrackEvent(uint32_t a, uint32_t b, uint32_t c) { (void)a, (void)b, (void)c; }
    virtual void OnServerValueCleared(const void* track, uint32_t value, uint32_t expiry) {
        (void)track, (void)value, (void)expiry;
    }
    virtual void OnTrackAvailable(const void* track) { (void)track; }
    virtual void OnSlotProgress(const void* track, uint32_t slot) { (void)track, (void)slot; }
    virtual void OnSlotTrackSet(uint32_t slot) { (void)slot; }
    virtual void OnRewardTrackMgrDestroyed(CRewardTrackMgr* manager) { (void)manager; }

protected:
    ~IRewardTrackNotify() = default;
};

// The skill points a player may spend on a track of its own rules: by
// default its skill manager's; null restores that.
using RewardTrackSkillPointsQuery = uint32_t (*)(CPlayer* player);
void RewardTrackSetSkillPointsQuery(RewardTrackSkillPointsQuery query);

class CRewardTrackMgr final : private IProgressNotify, private IPlayerNotify {
public:
    explicit CRewardTrackMgr(CPlayer* player);
    ~CRewardTrackMgr();
    CRewardTrackMgr(const CRewardTrackMgr&) = delete;
    CRewardTrackMgr& operator=(const CRewardTrackMgr&) = delete;

    struct SlotState {
        const void* track;
        uint32_t gained;
        uint32_t before;
    };

    // A null track means the slot-2 track.
    bool CanAdvance(const void* track) const;
    bool IsTrackVisible(const void* track) const { return IsTrackVisibleFor(track, true); }
    bool IsTrackVisibleFor(const void* track, bool relaxed) const;
    const void* GetMapTrack(uint32_t mapId) const;
    const void* GetSlotTrack(uint32_t slot) const;
    uint32_t GetTrackPoints(const void* track) const;
    uint32_t GetSlotPoints(uint32_t slot) const { return GetTrackPoints(GetSlotTrack(slot)); }
    uint32_t GetSlotPointsGained(uint32_t slot) const { return State(slot).gained; }
    const void* GetSlotStateTrack(uint32_t slot) const { return State(slot).track; }
    uint32_t GetSlotPointsBefore(uint32_t slot) const { return State(slot).before; }
    // The first tier whose threshold exceeds the points; past the last: 0
    // for a repeating track, -1 otherwise.
    int32_t GetTierIndex(uint32_t points, const void* track) const;
    int32_t GetCurrentTier(const void* track) const { return GetTierIndex(GetTrackPoints(track), track); }
    int32_t GetTierIndexForSlot(uint32_t points, uint32_t slot) const {
        return GetTierIndex(points, GetSlotTrack(slot));
    }
    int32_t GetCurrentTierForSlot(uint32_t slot) const { return GetTierIndex(GetSlotPoints(slot), GetSlotTrack(slot)); }
    float GetCycleFraction(uint32_t points, const void* track) const;
    float GetTrackCycleFraction(const void* track) const { return GetCycleFraction(GetTrackPoints(track), track); }
    float GetCycleFractionForSlot(uint32_t points, uint32_t slot) const {
        return GetCycleFraction(points, GetSlotTrack(slot));
    }
    float GetSlotCycleFraction(uint32_t slot) const { return GetCycleFraction(GetSlotPoints(slot), GetSlotTrack(slot)); }
    float GetTierFraction(const void* track) const;
    // The expiry of the track's server value in ms; 0 without one.
    uint64_t GetExpiry(const void* track) const;
    bool IsSlotBitSet(uint32_t slot) const;
    // False without a stored value.
    bool GetServerValue(const void* track, uint32_t* value) const;
    bool IsInItsSlot(const void* track) const;
    bool IsAvailable(const void* track) const;
    bool IsTrackComplete(const void* track) const;
    bool IsUnlockedForLifetime8(const void* track) const;

    // Appends the listener unless it is registered.
    void AddNotify(IRewardTrackNotify* notify);
    void RemoveNotify(IRewardTrackNotify* notify);

    void RefreshSlot(uint32_t slot);
    void RefreshAllSlots();
    // Requests: 141 (track, slot), 140 (track), 142 (track, value).
    void ClaimSlot(const void* track, uint32_t slot);
    bool SelectTrack(const void* track);
    void SendTrackChoice(const void* track, uint32_t value);

    // ---- Server updates; false: refused (logged) ----
    void SetSlotTracks(const uint32_t (&trackIds)[CHAR_REWARD_TRACK_SLOTS]);
    bool SetSlotTrack(uint32_t trackId, uint32_t slot);
    void SetServerValue(uint32_t trackId, uint32_t value, uint32_t expiry);
    void NotifyTrackEvent(uint32_t a, uint32_t b, uint32_t c);
    bool SetMapTrack(uint32_t mapId, uint32_t trackIndex);

private:
    struct ServerValue {
        uint32_t value;
        uint32_t expiry;
    };

    const SlotState& State(uint32_t slot) const;
    uint32_t PlayerLevel() const;
    bool IsPrereqMet(const void* prereq) const;
    bool IsRecordComplete(const void* def) const;
    bool NamesDefinition(const void* track, const void* def) const;
    void AnnounceTracks(bool (CRewardTrackMgr::*names)(const void*, const void*) const, const void* arg);
    bool HasAccountPrereqAbove(const void* track, const void* oldFirst) const;

    void OnProgressLifetimeChanged(CProgress* record, uint32_t lifetime, uint32_t oldValue) override;
    void OnProgressChanged(CProgress* record) override;
    void OnAccountTripletChanged(CPlayer* player, uint32_t first, uint32_t, uint32_t) override;
    void OnPlayerDeleted(CPlayer* player) override;

    CPlayer* m_player;
    TSortedArray<const void*> m_mapTracks;
    const void* m_tracks[CHAR_REWARD_TRACK_SLOTS] = {};
    SlotState m_slots[CHAR_REWARD_TRACK_SLOTS] = {};
    TSortedArray<ServerValue> m_serverValues;
    TTagList<IRewardTrackNotify> m_notify;
    uint32_t m_slotBits = 0;
};

}  // namespace CharClient
