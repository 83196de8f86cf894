// The common character rules that read content records: species models and
// body values, the world set and the kit-item check.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Collections/BitArray.h"
#include "Vara/Char/CharCommon.h"
#include "Vara/Char/CharSkillbar.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

namespace {

// Content records are read here by byte offset: a record pointer becomes an arena offset, the
// field's range is requested, and a failed request reads as zero. The species lookup, the kit-item
// check, the world set and the body values all go through these small readers. Nothing is cached,
// so each call reads the content as it is at that moment.
constexpr uint32_t ITEM_TYPE_KIT = 18;
constexpr uint32_t MAX_WORLD_IDS = 0x10000;

// A field outside the arena gives 0, which callers cannot tell from a stored 0.
uint32_t RecordWord(const void* record, uint32_t offset) {
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
    return field ? BytesLoadLe32(field) : 0;
}
float RecordFloat(const void* record, uint32_t offset) {
    const uint32_t bits = RecordWord(record, offset);
    float value;
    // The word is a float's bit pattern, so it is copied rather than converted; a missing field
    // becomes 0.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

namespace CharCommon {

const void* FindSpeciesRecord(const void* speciesDef) {
    ASSERTMSG(speciesDef, "speciesDef");
    const Content::CContext* content = ContentContext();
    const uint32_t species = ContentArenaOffsetOf(speciesDef);
    uint32_t cursor = 0;
    while (const void* record = content->GetNext(Content::CONTENT_TYPE_SPECIES_MODEL, &cursor)) {
        // A model record refers to its species by arena offset, so the comparison is between
        // offsets, not ids or pointers.
        if (RecordWord(record, ContentSchema::SPECIES_MODEL_SPECIES) == species)
            return record;
    }
    return nullptr;
}

bool IsKitItemUsable(const ISkillbarOwner& skillbar, const void* itemDef) {
    ASSERTMSG(itemDef, "itemDef");
    if (RecordWord(itemDef, ContentSchema::ITEM_TYPE) != ITEM_TYPE_KIT || !CharSkillbar::GetItemSkillPalette(itemDef))
        return false;
    const bool a = CharSkillbar::WeaponSkillHasFlagA(CSkillbarOwnerItem(skillbar, CHAR_LOCALE_AQUATIC, itemDef));
    const bool b = CharSkillbar::WeaponSkillHasFlagB(CSkillbarOwnerItem(skillbar, CHAR_LOCALE_LAND, itemDef));
    // An item is refused only when it has the other locale's flag and lacks the one for the
    // current locale. With both flags or neither it is usable everywhere; with only b it is
    // refused in water.
    return IsLocaleInWater(skillbar.GetLocale()) ? a || !b : b || !a;
}

void BuildWorldSet(TBitArray* worlds) {
    // Clearing comes first, so every early return below leaves an empty set rather than the
    // previous worlds.
    worlds->ClearAll();
    uint32_t cursor = 0;
    const void* world = ContentContext()->GetNext(Content::CONTENT_TYPE_WORLD, &cursor);
    DATA_CHECK_VOID(world, "no world definition");
    const uint32_t count = RecordWord(world, ContentSchema::WORLD_ID_COUNT);
    // The bound also keeps count * 4 small enough not to overflow 32 bits.
    DATA_CHECK_VOID(count < MAX_WORLD_IDS, "world definition: %u ids", count);
    const uint8_t* ids = ContentArenaRange(RecordWord(world, ContentSchema::WORLD_IDS), count * 4);
    // An empty list may have no id range at all; that is accepted because the loop then never
    // reads ids.
    DATA_CHECK_VOID(ids || !count, "world definition: %u ids outside the content", count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = BytesLoadLe32(ids + i * 4);
        if (DATA_CHECK_OK(id < CHAR_WORLD_ID_LIMIT, "world definition: world id %u skipped", id))
            worlds->Set(id);
    }
}

void CopySpeciesBodyValues(const void* speciesDef, CharBodyValues* out) {
    ASSERTMSG(speciesDef, "speciesDef");
    out->scale = RecordFloat(speciesDef, ContentSchema::SPECIES_BODY_SCALE);
    out->speciesFlags = RecordWord(speciesDef, ContentSchema::SPECIES_FLAGS);
    // The size is stored as an integer and converted by value, unlike scale, height and width,
    // which are stored as float bits.
    out->size = static_cast<float>(RecordWord(speciesDef, ContentSchema::SPECIES_BODY_SIZE));
    out->height = RecordFloat(speciesDef, ContentSchema::SPECIES_BODY_HEIGHT);
    out->width = RecordFloat(speciesDef, ContentSchema::SPECIES_BODY_WIDTH);
    out->kind = RecordWord(speciesDef, ContentSchema::SPECIES_BODY_KIND);
}

}  // namespace CharCommon
