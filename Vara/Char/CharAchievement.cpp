// The achievement rotation over its content records.

#include "Vara/Char/CharAchievement.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Char/CharEquipment.h"
#include "Vara/Content/ContentArena.h"

namespace {

using namespace CharAchievementSchema;

// A field of a record; records lie in the arena, a field past it reads 0.
uint32_t Field(const void* record, uint32_t offset) {
    const uint8_t* field = record ? ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

uint32_t ListCount(const void* record) { return Field(record, ContentSchema::LIST_COUNT); }

// Element i of a record's list of slots, or null when it lies outside the arena.
const void* ListElement(const void* record, uint32_t index) {
    const uint8_t* slots = ContentArenaRange(Field(record, ContentSchema::LIST_SLOT), 4);
    const uint8_t* slot = slots ? ContentArenaRange(ContentArenaOffsetOf(slots) + index * 4, 4) : nullptr;
    return slot ? ContentArenaRange(BytesLoadLe32(slot), 4) : nullptr;
}

}  // namespace

void CAchievementRotation::SelectForToday(const void* definition) {
    TimeDesc today;
    TimeFileTimeToDesc(&today, TimeFileTimeToLocal(TimeGetFileTimeUtc()));
    SelectSets(definition, CharAchievementRotationIndex(Field(definition, ROTATION_KIND),
                                                        static_cast<uint32_t>(today.month),
                                                        static_cast<uint32_t>(today.day)));
}

void CAchievementRotation::SelectSets(const void* definition, uint32_t index) {
    m_setStandard = nullptr;
    m_setSpecialEvent = nullptr;
    if (const uint32_t count = ListCount(definition))
        m_setStandard = ListElement(definition, index % count);
    const void* special = ContentArenaRange(Field(definition, ROTATION_SPECIAL_EVENT), 4);
    if (const uint32_t count = ListCount(special))
        m_setSpecialEvent = ListElement(special, index % count);
}

uint32_t CAchievementRotation::GetEntryCount() const { return ListCount(m_setStandard) + ListCount(m_setSpecialEvent); }

const void* CAchievementRotation::GetEntry(uint32_t index) const {
    const uint32_t standard = ListCount(m_setStandard);
    if (index < standard)
        return ListElement(m_setStandard, index);
    ASSERTMSG(m_setSpecialEvent, "m_setSpecialEvent");
    ASSERTMSG(index - standard < ListCount(m_setSpecialEvent), "index < m_count");
    return ListElement(m_setSpecialEvent, index - standard);
}

uint32_t CAchievementRotation::GetStandardIndex() const {
    ASSERTMSG(m_setStandard, "m_setStandard");
    const uint32_t index = Field(m_setStandard, SET_INDEX);
    // The index comes from content: 0 is answered as it is, not asserted.
    return index;
}

uint32_t CAchievementRotation::GetSpecialEventValue() const { return Field(m_setSpecialEvent, SET_VALUE); }

namespace {
// A slot field of the standard set: the record it names, or null.
const void* SetSlot(const void* set, uint32_t offset) {
    const uint32_t at = Field(set, offset);
    return at ? ContentArenaRange(at, 4) : nullptr;
}
}  // namespace

const void* CAchievementRotation::GetMetaAchievement() const { return SetSlot(m_setStandard, SET_META); }

const void* CAchievementRotation::GetFeaturedEntry() const { return SetSlot(m_setStandard, SET_FEATURED); }
