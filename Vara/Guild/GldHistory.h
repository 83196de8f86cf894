#pragma once
// Guild history entries (one event of one of the seven history lists, with
// the payload its list's reader builds), the accumulating currency (a
// resource that grows at a steady rate up to a cap) and the collection
// record ("v1,count,time,value,time,value").

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Vara/Guild/GldFormat.h"
#include "Vara/Guild/GldValues.h"

namespace GuildClient {

// List 4's payload: "setRole;target;new role;old role;actor", or any other
// token alone.
struct RosterEvent {
    uint32_t eventType = 1;  // 0 setRole, 1 anything else
    Guid firstUser = {};
    TString<char16_t> firstRole;
    TString<char16_t> secondRole;
    Guid secondUser = {};
};
void GldParseRosterEvent(const char* text, RosterEvent* out);

class CHistoryEvent {
public:
    // listType must be below 7.
    CHistoryEvent(uint32_t listType, const Guild::HistoryEventRecord& record);

    uint32_t GetTime() const { return m_time; }
    uint32_t GetChangeId() const { return m_changeId; }
    Guild::EGuildHistoryListType GetType() const { return m_type; }

    // The payload of the entry's own list; null for the six others.
    const Guild::EscrowEventRecord* GetEscrowEvent() const;
    const TArray<Guild::InfluenceEntry>* GetInfluenceCombinedEvent() const;
    const Guild::InfluenceIdList* GetInfluenceEvent() const;
    const Guild::MotdRecord* GetMotdEvent() const;
    const RosterEvent* GetRosterEvent() const;
    const Guild::UpgradeEventRecord* GetUpgradeEvent() const;
    // List 0's sums: the values (signed, wrapping) and the amounts.
    int32_t GetInfluenceDelta() const;
    uint32_t GetEventCount() const;

    // Whether the guild keeps the entry: list 1 with an activity below 11,
    // list 5 with a known upgrade or event type 4, list 3 never here (its
    // reader is not part of this client yet), the others always.
    bool IsValid(bool (*upgradeKnown)(uint32_t upgradeId)) const;

private:
    Guild::EGuildHistoryListType m_type;
    uint32_t m_time;
    uint32_t m_changeId;
    Guild::EscrowEventRecord m_escrow;
    TArray<Guild::InfluenceEntry> m_combined;
    Guild::InfluenceIdList m_influence;
    Guild::MotdRecord m_motd;
    RosterEvent m_roster;
    Guild::UpgradeEventRecord m_upgrade;
};

// a is newer than b: a later time, or the same time and a change id ahead
// (the difference taken as signed); true when either is null.
bool GldHistoryEventIsNewer(const CHistoryEvent* a, const CHistoryEvent* b);

}  // namespace GuildClient

namespace Guild {

class CAccumulatingCurrency {
public:
    // Empty text resets; otherwise "version;base;start;period;cap[;multiplier;
    // c1;c2;c3[;boost end]]". A text that does not read resets too.
    void Parse(const char* text);

    // Millionths of a unit at now (server seconds + offset = client seconds).
    uint64_t ComputeValue(uint32_t now, int64_t offset) const;
    uint32_t GetAmount(uint32_t now, int64_t offset) const {
        return static_cast<uint32_t>(ComputeValue(now, offset) / 1000000u);
    }
    float GetAmountFloat(uint32_t now, int64_t offset) const {
        return static_cast<float>(ComputeValue(now, offset)) / 1000000.0f;
    }
    uint32_t GetCap() const { return m_cap; }
    // Units per second.
    float GetRate(uint32_t now, int64_t offset) const;
    bool IsBoosted(uint32_t now, int64_t offset) const;

private:
    uint32_t m_counters[3] = {};
    uint32_t m_cap = 0;
    uint64_t m_baseAmount = 0;
    uint32_t m_startTime = 0;
    int64_t m_period = -1;
    uint32_t m_boostEnd = 0;
    float m_boostMultiplier = 0.0f;
};

// "" all 0; a text without the leading 'v' is the count; "v0,count";
// "v1,count,time,value,time,value"; a later version reads as all zero.
struct CollectionRecord {
    uint32_t count = 0;  // 0 to 65535
    uint32_t firstTime = 0;
    uint32_t firstValue = 0;
    uint32_t secondTime = 0;
    uint32_t secondValue = 0;
};
void GldParseCollection(const char* text, CollectionRecord* out);
// Always version 1, with count + pending clamped to 0..65535.
void GldWriteCollection(const CollectionRecord& record, int32_t pending, TString<char>* out);

}  // namespace Guild
