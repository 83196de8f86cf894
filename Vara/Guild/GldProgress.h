#pragma once
// Guild progress: per-guild counters of the content's progress records (how
// far the guild has come during the current day, month or mission
// generation, or over its lifetime), as the guild's app data publishes them
// ("prg_value_pub" one by one, "pv" in blocks of 20 ids; the publication
// times "prg_day_pub", "prg_mission_pub"). A value counts only within its
// record's lifetime.

#include <cstdint>

#include "Vara/Guild/GldUpgrades.h"

namespace GuildClient {

class CGuild;
struct ProgressDef;

constexpr uint32_t GUILD_PROGRESS_LIFETIMES = 5;
enum EProgressLifetime : uint32_t {
    PROGRESS_LIFETIME_DAY = 0,
    PROGRESS_LIFETIME_MONTH = 1,
    PROGRESS_LIFETIME_ALWAYS = 2,
    PROGRESS_LIFETIME_MISSION = 3,
    PROGRESS_LIFETIME_FOREVER = 4,
};

class CProgress {
public:
    explicit CProgress(CGuild* guild) : m_guild(guild) {}
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    void OnAppData(uint32_t key, const char* value);
    void OnIndexedAppData(uint32_t key, uint32_t index, const char* value);

    // The value while it counts, else 0 (0 for a null record).
    int64_t GetProgressValue(const ProgressDef* def) const;
    bool HasProgress(const ProgressDef* def) const { return GetProgressValue(def) != 0; }
    // Whether a value published at the time counts now (server seconds since
    // 2001; missionKey the mission generation's file time, 0: none).
    static bool Counts(uint32_t lifetime, uint32_t published, uint32_t now, uint64_t missionKey);
    uint32_t GetPublished(uint32_t lifetime) const { return lifetime < GUILD_PROGRESS_LIFETIMES ? m_published[lifetime] : 0; }
    bool IsBulk() const { return m_bulk; }

private:
    void Change(uint32_t id, int64_t oldValue, int64_t newValue);
    void MergeBulk(uint32_t index, const char* value);

    CGuild* m_guild;
    TSortedKeyMap<int64_t> m_values;
    uint32_t m_published[GUILD_PROGRESS_LIFETIMES] = {};
    bool m_bulk = false;
    mutable bool m_badLifetimeLogged = false;
};

}  // namespace GuildClient
