#pragma once
// Guild missions: the running mission of each of the 17 mission types, the
// per-slot cooldowns and reward stamps, the per-target progress flags and
// the server's mission targets, kept from the guild's app data ("mission",
// "mission_slot_cooldown", "mission_reward", "mission_prog") and the game
// server's messages 663 and 664. The guild mission panels read it.
//
// Mission text (version 6): "v6,type,start,end,genKey,slot,extra,opGuid,
// secondGuid,targetCount,target..."; version 5 has no extra value, version 4
// neither the operation Guid.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/Guild/GldConst.h"

namespace GuildClient {

class CGuild;

// Targets a mission record keeps at most (more are the server's fault).
constexpr uint32_t GUILD_MISSION_TARGETS_MAX = 64;
constexpr uint32_t GUILD_MISSION_VERSION = 6;

struct MissionRecord {
    uint32_t type = GUILD_MISSION_TYPES;  // 0 to 16; 17: none
    uint32_t state = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    TArray<uint32_t> targets;
    uint64_t generationKey = 0;
    uint32_t slot = UINT32_MAX;
    uint32_t extra = UINT32_MAX;
    Guid missionOp = {};
    Guid secondId = {};  // non-zero while a reward is pending
};

enum EMissionParse : uint32_t {
    MISSION_PARSE_EMPTY,    // the default record
    MISSION_PARSE_OK,
    MISSION_PARSE_INVALID,  // unversioned, an old or unknown version, a bad Guid or type
};
EMissionParse GldParseMission(const char* text, MissionRecord* out);
void GldWriteMission(const MissionRecord& record, TString<char>* out);
// "v1,<u64>"; the older form "<first>,<second>" reads as 0. False: invalid.
bool GldParseMissionReward(const char* text, uint64_t* out);
void GldWriteMissionReward(uint64_t value, TString<char>* out);
// "v1,<u32>"; false (0) for another version or no leading 'v'.
bool GldParseMissionCooldown(const char* text, uint32_t* out);
void GldWriteMissionCooldown(uint32_t value, TString<char>* out);

class CMissionMgr {
public:
    explicit CMissionMgr(CGuild* guild);
    ~CMissionMgr();
    CMissionMgr(const CMissionMgr&) = delete;
    CMissionMgr& operator=(const CMissionMgr&) = delete;

    // The guild's indexed app data: keys 21 to 24.
    void OnIndexedAppData(uint32_t key, uint32_t index, const char* value);
    // Message 664: the slots' access bits, the category, a second value and
    // the mission generation key (a file time, also the collection's).
    void SetMissionTargets(const uint8_t* access, unsigned accessCount, uint32_t category, uint32_t second,
                           uint32_t keyLow, uint32_t keyHigh);
    // Message 663: the type's end time is now + seconds (false past the types).
    bool SetTypeTime(uint32_t type, uint32_t seconds);
    // The type's weekly record: when its count was last set (seconds since
    // 2001, UTC) and the count (false past the types).
    bool SetWeeklyRecord(uint32_t type, uint32_t time, uint32_t count);

    // The requests: a start needs a slot below the settings' slots; a stop
    // and a selection need permission 20 and a slot the targets name, a stop
    // a mission in the slot, a selection access bits without bits 1 and 2.
    bool StartMission(uint32_t slot);
    bool StopMission(uint32_t slot);
    bool SelectSlot(uint32_t slot);

    uint64_t GetMissionOpGenKey() const { return m_generationKey; }
    bool IsMissionActive(uint32_t type) const { return type < GUILD_MISSION_TYPES && m_missions[type]; }
    const MissionRecord* GetMission(uint32_t type) const { return IsMissionActive(type) ? m_missions[type] : nullptr; }
    bool IsTarget(uint32_t type, uint32_t value) const;
    unsigned CountActiveMissions() const;
    int32_t GetMissionSlot(uint32_t type) const;
    int64_t GetMissionEndTime(uint32_t type) const;
    // The weekly record's count plus one while its time lies in the week of
    // now (weeks begin on Sunday, 00:00 UTC), else 0; 0 past the types.
    uint32_t GetWeeklyCount(uint32_t type) const;
    uint32_t GetWeeklyCount(uint32_t type, uint32_t now) const;
    // Whether two times (seconds since 2001, UTC) lie in the same week.
    static bool InSameWeek(uint32_t a, uint32_t b);
    uint32_t GetTargetCount(uint32_t type) const;
    uint32_t GetTargetValue(uint32_t type, uint32_t index) const;
    // Bit i: target i of the type has its progress flag.
    uint32_t GetProgressBits(uint32_t type) const;
    bool HasProgressFlag(uint32_t type, uint32_t target) const;
    uint32_t GetCooldown(uint32_t slot) const { return slot < m_cooldowns.Count() ? m_cooldowns[slot] : 0; }
    uint64_t GetRewardStamp(uint32_t slot) const { return slot < m_rewards.Count() ? m_rewards[slot] : 0; }
    unsigned GetCooldownCount() const { return m_cooldowns.Count(); }
    unsigned GetRewardCount() const { return m_rewards.Count(); }
    const TArray<uint8_t>& GetTargetsArray() const { return m_slotAccess; }
    uint32_t GetCurrentCategory() const { return m_category; }
    uint32_t GetSecondTargetsValue() const { return m_second; }

private:
    void OnMission(uint32_t type, const char* value);
    const MissionRecord* MissionInSlot(uint32_t slot) const;
    bool Send(uint16_t id, uint32_t slot) const;
    // The slot index of the app data, bounded by the guild settings' slots.
    bool SlotInRange(uint32_t slot, const char* what) const;

    CGuild* m_guild;
    int64_t m_endTimes[GUILD_MISSION_TYPES];
    struct WeeklyRecord {
        uint32_t time = 0;
        uint32_t count = 0;
    };
    WeeklyRecord m_weekly[GUILD_MISSION_TYPES];
    MissionRecord* m_missions[GUILD_MISSION_TYPES] = {};
    TArray<uint64_t> m_rewards;
    TArray<uint32_t> m_cooldowns;
    TDictionary<uint32_t, bool> m_progress{8};  // type code x 100 + target
    TArray<uint8_t> m_slotAccess;
    uint32_t m_category = 0;
    uint32_t m_second = 0;
    uint64_t m_generationKey = 0;
};

}  // namespace GuildClient
