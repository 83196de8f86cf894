/*
 * Collects busses, categories and snapshot plans, then links them into one root record that the
 * audio code can read like loaded settings. The arrays in that record point straight into the
 * builder's own vectors, so nothing is copied out and adding more afterwards calls for another
 * Build. Snapshots and their entries are sorted by the bits of their names, while busses and
 * categories keep the order they were added in.
 */
#pragma once
// Audio settings records built in memory, in the layout the settings file
// loads to: a small mixer of three busses, four categories in two volume
// groups and snapshots with their buss and category entries.

#include <algorithm>
#include <deque>
#include <vector>

#include "Engine/Audio/AuSettingsData.h"

namespace AuTest {

// Owns its entries in vectors, because a SnapshotData record holds just a count and a pointer for
// each list.
struct SnapshotPlan {
    Token64 name;
    uint8_t priority = 0;
    float blendIn = 0.0f;
    float blendOut = 0.0f;
    std::vector<BussDynamicData> busses;
    std::vector<CategoryDynamicData> categories;
};

inline BussDynamicData BussEntry(const char* name, float volume, uint32_t flags = 1) {
    return BussDynamicData{Token64(name), flags, volume, {0, nullptr}};
}
inline CategoryDynamicData CategoryEntry(const char* name, float volume, uint32_t flags = 1, float lowPass = 0.0f) {
    return CategoryDynamicData{Token64(name), volume, 1.0f, lowPass, 0.0f, 0.0f, 0.0f, flags, 0, 0, 0};
}

class SettingsBuilder {
public:
    SettingsBuilder() { m_root = AudioSettingsData{}; }

    // The reference lets the caller fill in further fields, but the next AddBuss may move the
    // vector, so use it at once. A null output becomes TOKEN64_INVALID.
    BussData& AddBuss(const char* name, const char* output) {
        BussData b{};
        b.name = Token64(name);
        b.output = output ? Token64(output) : TOKEN64_INVALID;
        m_busses.push_back(b);
        return m_busses.back();
    }
    CategoryData& AddCategory(const char* name, const char* volumeGroup, uint32_t maxAudible = 8, uint8_t priority = 0) {
        CategoryData c{};
        c.name = Token64(name);
        c.volumeGroupName = Token64(volumeGroup);
        c.maxAudible = maxAudible;
        c.priority = priority;
        m_categories.push_back(c);
        return m_categories.back();
    }
    void AddSnapshot(const SnapshotPlan& plan) { m_snapshots.push_back(plan); }

    // The root record; valid while the builder lives and is not changed.
    const AudioSettingsData* Build(const char* defaultSnapshot) {
        m_root.defaultSnapshot = Token64(defaultSnapshot);
        m_root.buss = {static_cast<uint32_t>(m_busses.size()), m_busses.data()};
        m_root.category = {static_cast<uint32_t>(m_categories.size()), m_categories.data()};
        auto byName = [](const auto& a, const auto& b) { return a.name.Bits() < b.name.Bits(); };
        std::sort(m_snapshots.begin(), m_snapshots.end(), byName);
        // Emptied first, so that a repeated Build does not list snapshots twice.
        m_records.clear();
        // Taken by reference: the records point into these stored plans, and pointers into a loop
        // copy would dangle.
        for (SnapshotPlan& plan : m_snapshots) {
            std::sort(plan.busses.begin(), plan.busses.end(), byName);
            std::sort(plan.categories.begin(), plan.categories.end(), byName);
            SnapshotData s{};
            s.name = plan.name;
            s.blendInTime = plan.blendIn;
            s.blendOutTime = plan.blendOut;
            s.priority = plan.priority;
            s.buss = {static_cast<uint32_t>(plan.busses.size()), plan.busses.data()};
            s.category = {static_cast<uint32_t>(plan.categories.size()), plan.categories.data()};
            m_records.push_back(s);
        }
        // Linked only after the last push_back, since growth moves the records.
        m_root.snapshot = {static_cast<uint32_t>(m_records.size()), m_records.data()};
        return &m_root;
    }

    AudioSettingsData m_root;

private:
    std::vector<BussData> m_busses;
    std::vector<CategoryData> m_categories;
    std::vector<SnapshotPlan> m_snapshots;
    std::vector<SnapshotData> m_records;
};

}  // namespace AuTest
