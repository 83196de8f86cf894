#pragma once
// The objective manager of the WvW context: per WvW map which team owns
// which objective, what the server reported about each objective (its
// position, its capture time), the teams' scores, values and points per
// tick, the two standings the WvW panels show, and the pending choice the
// server may offer. It reaches objective definitions through a lookup (the
// content's, or a test's) and reports to its owner through IOwnerNotify.
//
// Team ids 0..4 and map indices 0..6 from the server are checked by the
// message handlers; the queries answer 0 (or null) outside them.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Vara/World/Wvw/WvwConst.h"

namespace WvwClient {

// What the manager needs of an objective definition.
struct ObjectiveInfo {
    uint32_t type;
    uint32_t pointsPerTick;  // of its type record
};

class IObjectiveLookup {
public:
    // False for an unknown objective or one whose type has no type record.
    virtual bool FindObjective(uint32_t objectiveId, ObjectiveInfo* out) const = 0;
    // The points per tick of every objective on the battle maps together.
    virtual uint32_t GetTotalPoints() const = 0;

protected:
    ~IObjectiveLookup() = default;
};

class IOwnerNotify {
public:
    virtual void OnMgrStandingsChanged() = 0;
    virtual void OnMgrChoiceWithdrawn() = 0;
    virtual void OnMgrChoiceOffered() = 0;

protected:
    ~IOwnerNotify() = default;
};

constexpr unsigned WVW_CHOICE_ENTRIES_MAX = 8;
constexpr float WVW_POSITION_NOT_REPORTED = 3.4028235e38f;
constexpr uint32_t WVW_CAPTURE_NONE = 0xFFFFFFFF;

struct Choice {
    uint32_t id;  // 0: none pending
    uint32_t secondValue;
    uint32_t optionCount;
    uint32_t options[WVW_CHOICE_ENTRIES_MAX];
    uint32_t valueCount;
    uint32_t values[WVW_CHOICE_ENTRIES_MAX];
    uint32_t flags;  // bit i: value i had bit 7 set
};

struct ObjectiveData {
    uint32_t objectiveId;
    float x, y;
    uint32_t captureTime;
};

class CObjectiveMgr {
public:
    CObjectiveMgr();
    void SetNotify(IOwnerNotify* notify);
    void SetLookup(const IObjectiveLookup* lookup) { m_lookup = lookup; }

    void Initialize();
    void ResetTeams();
    void Reset();

    // False (nothing changed) for an unknown objective or one without a
    // type record; team and map must be in range.
    bool SetOwner(uint32_t owner, uint32_t map, uint32_t objectiveId, uint32_t ageSeconds, uint32_t now);
    void SetObjectivePosition(uint32_t objectiveId, uint32_t map, float x, float y);
    void SetTeamValue(uint32_t team, uint32_t value);
    void SetScore(uint32_t team, uint32_t score);
    void SetChoice(uint32_t id, uint32_t secondValue, unsigned optionCount, const uint16_t* options,
                   unsigned valueCount, const uint8_t* values);
    bool ClearChoice();
    const Choice* GetChoice() const { return m_choice.id ? &m_choice : nullptr; }
    void Update();

    uint32_t GetSecondsSinceCapture(uint32_t objectiveId, uint32_t map, uint32_t now) const;
    // The first team (0..4) that owns the objective on the map, or WVW_TEAM_IDS.
    uint32_t GetOwnerTeam(uint32_t objectiveId, uint32_t map) const;
    // Where the server last placed the objective on the map; both at the
    // largest finite float when it has not (or the map is out of range).
    Coord2f GetObjectivePosition(uint32_t objectiveId, uint32_t map) const;
    // Null when the map holds no entry for it.
    const ObjectiveData* FindObjectiveData(uint32_t objectiveId, uint32_t map) const;
    uint32_t CountOwnedOfType(uint32_t team, uint32_t type, bool includeHub) const;
    uint32_t CountOwnedOfTypeOnMap(uint32_t team, uint32_t map, uint32_t type) const;

    uint32_t GetScore(uint32_t team) const { return team < WVW_TEAM_IDS ? m_teams[team].score : 0; }
    uint32_t GetValue(uint32_t team) const { return team < WVW_TEAM_IDS ? m_teams[team].value : 0; }
    uint32_t GetPointsPerTick(uint32_t team) const { return team < WVW_TEAM_IDS ? m_teams[team].pointsPerTick : 0; }
    uint32_t GetMapPointsPerTick(uint32_t team, uint32_t map) const {
        return team < WVW_TEAM_IDS && map < WVW_MAPS ? m_teams[team].mapPointsPerTick[map] : 0;
    }
    uint32_t GetScoreRank(uint32_t team) const { return team < WVW_TEAM_IDS ? m_teams[team].scoreRank : 0; }
    uint32_t GetPreviousScoreRank(uint32_t team) const {
        return team < WVW_TEAM_IDS ? m_teams[team].previousScoreRank : 0;
    }
    uint32_t GetStanding(uint32_t team) const { return team < WVW_TEAM_IDS ? m_teams[team].standing : 0; }
    uint32_t FindTeamByScoreRank(uint32_t rank) const;
    uint32_t FindTeamByStanding(uint32_t rank) const;
    uint32_t GetTotalPoints() const { return m_totalPoints; }

private:
    static constexpr uint32_t DIRTY_SCORE = 0x1;
    static constexpr uint32_t DIRTY_STANDING = 0x2;
    struct Team {
        TArray<uint32_t> owned[WVW_MAPS];  // sorted ids
        uint32_t score;
        uint32_t value;
        uint32_t pointsPerTick;
        uint32_t mapPointsPerTick[WVW_MAPS];
        uint32_t previousScoreRank, scoreRank;
        uint32_t previousStanding, standing;
    };
    ObjectiveData& FindOrAddData(uint32_t objectiveId, uint32_t map);
    bool OwnsTypeOnFirstMap(uint32_t team, uint32_t type) const;
    void ComputeScoreStanding();
    void ComputeSecondStanding();

    uint32_t m_dirty = 0;
    uint32_t m_totalPoints = 0;
    IOwnerNotify* m_notify = nullptr;
    const IObjectiveLookup* m_lookup = nullptr;
    TArray<ObjectiveData> m_objectiveData[WVW_MAPS];  // sorted by id
    Team m_teams[WVW_TEAM_IDS];
    Choice m_choice{};
};

}  // namespace WvwClient
