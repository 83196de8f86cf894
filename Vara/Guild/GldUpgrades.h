#pragma once
// A guild's economy as the client sees it: the influence it has, its upgrade
// fuel, the tech inventory (how many of each upgrade it owns), the level of
// each upgrade category, the upgrade queue the members manage and the boosts
// in effect; and the guild's emblem.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Agent/AgTimer.h"

namespace GuildClient {

class CGuild;
class CUpgrades;

struct QueuedUpgrade {
    uint32_t uniqueId = 0;  // 0 to 63
    uint32_t position = 0;
    uint32_t upgradeId = 0;
    bool timerRunning = false;
    uint64_t endTimeMs = 0;  // on the millisecond clock given to the update
};

constexpr uint32_t QUEUE_UNIQUE_IDS = 64;
constexpr uint32_t BULK_IDS_PER_ENTRY = 20;
constexpr uint32_t UPGRADE_CATEGORY_TYPES = 5;

// Keys kept in ascending order with their values.
template <class V>
class TSortedKeyMap {
public:
    struct Entry {
        uint32_t key;
        V value;
    };
    const V* Find(uint32_t key) const {
        const unsigned at = LowerBound(key);
        return at < m_entries.Count() && m_entries[at].key == key ? &m_entries[at].value : nullptr;
    }
    void Set(uint32_t key, const V& value) {
        const unsigned at = LowerBound(key);
        if (at < m_entries.Count() && m_entries[at].key == key) {
            m_entries[at].value = value;
            return;
        }
        Entry& entry = m_entries.InsertAt(at);
        entry.key = key;
        entry.value = value;
    }
    bool Remove(uint32_t key) {
        const unsigned at = LowerBound(key);
        if (at >= m_entries.Count() || m_entries[at].key != key)
            return false;
        m_entries.RemoveAt(at);
        return true;
    }
    unsigned Count() const { return m_entries.Count(); }
    const Entry& At(unsigned index) const { return m_entries[index]; }
    // The entries [from, to) become the count given, in one move of the rest.
    void Splice(unsigned from, unsigned to, const Entry* entries, unsigned count) {
        const unsigned old = m_entries.Count();
        const unsigned tail = old - to;
        const unsigned removed = to - from;
        if (count > removed) {
            m_entries.SetCount(old + count - removed);
            m_entries.Move(from + count, to, tail);
        } else if (count < removed) {
            m_entries.Move(from + count, to, tail);
            m_entries.SetCount(old - removed + count);
        }
        for (unsigned i = 0; i < count; ++i)
            m_entries[from + i] = entries[i];
    }
    unsigned LowerBound(uint32_t key) const {
        unsigned low = 0;
        unsigned high = m_entries.Count();
        while (low < high) {
            const unsigned mid = (low + high) / 2;
            if (m_entries[mid].key < key)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }

private:
    TArray<Entry> m_entries;
};

class CBoost final : public CAgentTimer {
public:
    CBoost(CUpgrades* parent, uint32_t upgradeId) : m_parent(parent), m_upgradeId(upgradeId) {}
    uint32_t GetUpgradeId() const { return m_upgradeId; }
    void Fire() override;

private:
    CUpgrades* m_parent;
    uint32_t m_upgradeId;
};

class CUpgrades {
public:
    explicit CUpgrades(CGuild* guild) : m_guild(guild) {}
    ~CUpgrades();
    CUpgrades(const CUpgrades&) = delete;
    CUpgrades& operator=(const CUpgrades&) = delete;

    void OnAppData(uint32_t key, const char* value);
    void OnIndexedAppData(uint32_t key, uint32_t index, const char* value);

    int64_t GetInfluence() const { return m_influence; }
    uint32_t GetFuel() const { return m_fuel; }
    uint32_t GetOwnedCount(uint32_t upgradeId) const;
    uint32_t GetCategoryLevel(uint32_t category) const;
    int64_t GetInventoryWorth() const { return m_inventoryWorth; }
    uint32_t GetBulkFlags() const { return m_bulkFlags; }
    unsigned TechCount() const { return m_tech.Count(); }
    // The tech item at index (ascending ids): its upgrade id and count.
    void TechAt(unsigned index, uint32_t* outId, uint32_t* outCount) const {
        *outId = m_tech.At(index).key;
        *outCount = m_tech.At(index).value;
    }

    // A queue message: begin, one update per item, end. now: milliseconds.
    void BeginQueueUpdate();
    void UpdateQueueItem(uint32_t uniqueId, uint32_t position, uint32_t upgradeId, uint32_t seconds, uint64_t nowMs);
    void EndQueueUpdate();
    unsigned GetQueueCount() const { return m_queue.Count(); }
    const QueuedUpgrade* QueueAt(unsigned index) const { return m_queue[index]; }
    // Changes whenever the queue gains, loses or changes an upgrade.
    uint32_t QueueStamp() const { return m_queueStamp; }
    const QueuedUpgrade* FindQueuedUpgrade(uint32_t uniqueId) const;

    void SetValues(const uint32_t values[3]);
    uint32_t GetValue(unsigned index) const { return index < 3 ? m_values[index] : 0; }

    void OnBoostStarted(uint32_t upgradeId, uint32_t seconds);
    void OnBoostEnded(uint32_t upgradeId);
    const CBoost* FindActiveBoost(uint32_t upgradeId) const;
    unsigned ActiveBoostCount() const { return m_boosts.Count(); }
    // Every boost running now, in no particular order.
    void CollectActiveBoosts(TArray<const CBoost*>* out) {
        out->Clear();
        for (const auto& entry : m_boosts)
            out->Add(entry.value);
    }

private:
    void ApplyTechChange(uint32_t id, bool existed, uint32_t oldCount, bool exists, uint32_t newCount);
    void SetTech(uint32_t id, const char* value);
    void ApplyTech(uint32_t id, bool present, uint32_t count);
    void SetLevel(uint32_t category, const char* value);
    void ApplyLevel(uint32_t category, bool present, uint32_t level);
    void MergeBulk(uint32_t key, uint32_t index, const char* value);

    CGuild* m_guild;
    uint64_t m_updatedQueueItems = 0;
    bool m_orderChanged = false;
    uint32_t m_queueStamp = 0;
    TDictionary<uint32_t, CBoost*> m_boosts{8};
    uint32_t m_values[3] = {};
    int64_t m_influence = 0;
    TString<char> m_influenceText;
    TArray<QueuedUpgrade*> m_queue{32};
    TSortedKeyMap<uint32_t> m_levels;
    TSortedKeyMap<uint32_t> m_tech;
    uint32_t m_fuel = 0;
    int64_t m_inventoryWorth = 0;
    uint32_t m_bulkFlags = 0;
};

// The emblem: the parts' ids, three colours and the emblem flags.
class CEmblem {
public:
    explicit CEmblem(CGuild* guild) : m_guild(guild) {}
    void OnAppData(uint32_t key, const char* value);
    // The emblem message's fields.
    void Set(int32_t background, int32_t foreground, const int32_t colours[3], uint32_t flags);
    bool HasEmblem() const { return m_hasEmblem; }
    int32_t GetBackground() const { return m_background; }
    int32_t GetForeground() const { return m_foreground; }
    int32_t GetColour(unsigned index) const { return index < 3 ? m_colours[index] : 0; }
    uint32_t GetFlags() const { return m_flags; }

private:
    CGuild* m_guild;
    int32_t m_background = 0;
    int32_t m_foreground = 0;
    int32_t m_colours[3] = {};
    uint32_t m_flags = 0;
    bool m_hasEmblem = false;
};

}  // namespace GuildClient
