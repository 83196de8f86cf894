#pragma once
// The daily or monthly rotation of achievement sets: a rotation definition
// (content) lists standard sets and may name a special event with sets of
// its own; the rotation picks one of each for the current period.
//
// Record layouts (arena slots, see ContentSchema): a definition holds its
// standard sets as a list (slot, count) at the list fields, the special
// event record at ROTATION_SPECIAL_EVENT and the kind (0 daily, 1 monthly)
// at ROTATION_KIND; a special event holds its sets as a list; a set holds
// its achievement entries as a list, then its index, a further value, the
// meta achievement its day counts towards (its last tier: how many of the
// set's achievements make the day) and the featured entry (shown apart).

#include <cstdint>

#include "Vara/Content/ContentSchema.h"

namespace CharAchievementSchema {
constexpr uint32_t ROTATION_SPECIAL_EVENT = ContentSchema::LIST_COUNT + 4;
constexpr uint32_t ROTATION_KIND = ContentSchema::LIST_COUNT + 8;
constexpr uint32_t SET_INDEX = ContentSchema::LIST_COUNT + 4;
constexpr uint32_t SET_VALUE = ContentSchema::LIST_COUNT + 8;
constexpr uint32_t SET_META = ContentSchema::LIST_COUNT + 12;      // slot: achievement (0: none)
constexpr uint32_t SET_FEATURED = ContentSchema::LIST_COUNT + 16;  // slot: entry (0: none)
constexpr uint32_t SET_BYTES = ContentSchema::LIST_COUNT + 20;
}  // namespace CharAchievementSchema

class CAchievementRotation {
public:
    // The period of today's local date.
    void SelectForToday(const void* definition);
    void SelectSets(const void* definition, uint32_t index);
    bool HasStandardSet() const { return m_setStandard != nullptr; }
    uint32_t GetEntryCount() const;
    // Entry i of the standard set, then of the special-event set.
    const void* GetEntry(uint32_t index) const;
    uint32_t GetStandardIndex() const;
    uint32_t GetSpecialEventValue() const;
    // The standard set's meta achievement and featured entry; null for none.
    const void* GetMetaAchievement() const;
    const void* GetFeaturedEntry() const;

private:
    const void* m_setStandard = nullptr;
    const void* m_setSpecialEvent = nullptr;
};
