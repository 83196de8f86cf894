// Trait, proficiency and skill-slot constants.

#include "Vara/Char/CharTraitConst.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include <cstring>

#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

namespace {

// Answers small lookup questions about traits, weapon proficiencies and skill slots from fixed
// tables, bit masks and integer arithmetic, keeping no state between calls. Out-of-range input
// either asserts or gets a neutral answer such as 0, false or 25. The award functions differ: both
// read their list through one helper, which resolves the content record again on each call.
constexpr uint32_t TRAIT_PROFESSION_MASK = 52;
constexpr uint16_t PROFESSION_BITS = 0xFF80;  // bits 7-15
constexpr uint32_t PROFESSION_BIT[10] = {0, 9, 14, 7, 12, 13, 8, 10, 11, 15};
constexpr uint32_t TIER_TEXTS[4] = {0, 191358, 191359, 191360};
constexpr uint32_t LAST_LINE_TEXTS[5] = {530904, 478842, 522728, 383750, 448424};
constexpr uint32_t SLOT_INDEX[19] = {2, 15, 15, 15, 0, 3, 4, 5, 6, 7, 14, 8, 9, 10, 11, 12, 13, 1, 25};
constexpr uint32_t SLOT_INDEX_NONE = 25;

}  // namespace

bool ConstCharTraitExcludesProfession(uint32_t profession, const void* traitDef) {
    ASSERTMSG(traitDef, "traitDef");
    if (profession < 1 || profession > 9)
        return false;
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(traitDef) + TRAIT_PROFESSION_MASK, 2);
    const uint16_t mask = field ? BytesLoadLe16(field) : 0;
    // A mask with none of bits 7-15 set restricts nobody, so it excludes no profession. Otherwise
    // the profession's own bit must be set: with 0x0080, profession 3 (bit 7) is allowed and
    // profession 1 (bit 9) is excluded.
    return (mask & PROFESSION_BITS) && !(mask >> PROFESSION_BIT[profession] & 1);
}

// Slots 0 and 1 give tier 0, 2 and 3 tier 1, 4 and 5 tier 2; the early test keeps slotIndex - 2
// from wrapping.
uint32_t ConstCharTraitTierForSlot(uint32_t slotIndex) { return slotIndex < 2 ? 0 : (slotIndex - 2) / 2 + 1; }
uint32_t ConstCharTraitTierFirstSlot(uint32_t tier) { return tier * 2; }
uint32_t ConstCharTraitTierOfCount(uint32_t count) { return count ? (count - 1) / 2 + 1 : 0; }

uint32_t ConstCharTraitTierText(uint32_t tier) {
    ASSERT(tier < 4);
    return TIER_TEXTS[tier];
}

uint32_t ConstCharTraitLineText(uint32_t line) {
    ASSERT(line < 70);
    return line < 65 ? 49545 + line : LAST_LINE_TEXTS[line - 65];
}

// Types from 32 up are rejected first, since shifting a 32-bit mask that far is undefined.
bool ConstCharProficiencyHas(uint32_t weaponType, uint32_t mask) { return weaponType < 32 && (mask >> weaponType & 1); }
bool ConstCharProficiencyHasEither(uint32_t weaponType, uint32_t mainHandMask, uint32_t offHandMask) {
    return ConstCharProficiencyHas(weaponType, mainHandMask) || ConstCharProficiencyHas(weaponType, offHandMask);
}

uint32_t ConstCharSkillSlotIndex(uint32_t slotType) { return slotType < 19 ? SLOT_INDEX[slotType] : SLOT_INDEX_NONE; }
// Types 0-8 map to 16-24, just below the no-slot value 25; type 9 goes through the table and gives
// 7.
uint32_t ConstCharSkillSlotIndexEx(uint32_t slotType) { return slotType <= 8 ? 16 + slotType : ConstCharSkillSlotIndex(slotType); }

uint32_t ConstCharSkillSlotText(uint32_t slotType) {
    if (slotType == 0)
        return 47459;
    if (slotType == 2)
        return 47755;
    if (slotType >= 3 && slotType <= 5)
        return 48709;
    if (slotType == 6 || slotType == 7)
        return 48849;
    if (slotType >= 9 && slotType <= 13)
        return 497949;
    return slotType == 15 ? 49299 : 0;
}

uint32_t ConstCharMapFourWayA(uint32_t value) {
    constexpr uint32_t MAP[4] = {2, 3, 0, 1};
    ASSERT(value < 4);
    return MAP[value];
}
uint32_t ConstCharMapFourWayB(uint32_t value) {
    constexpr uint32_t MAP[4] = {3, 0, 2, 1};
    ASSERT(value < 4);
    return MAP[value];
}

namespace {

constexpr uint32_t AWARD_GUID_WORDS[4] = {0x1D10F932, 0x4E7DB5E8, 0xF93D2882, 0x4269F3D8};
constexpr uint32_t AWARD_ENTRY_BYTES = 12;

// The award entries and their count; null when the record is missing or damaged.
const uint8_t* AwardTiers(uint32_t* count) {
    *count = 0;
    const Content::CContext* content = ContentContext();
    Guid guid;
    std::memcpy(&guid, AWARD_GUID_WORDS, sizeof guid);
    const void* record = content ? content->FindByGuid(guid) : nullptr;
    const uint8_t* head =
        record ? ContentArenaRange(ContentArenaOffsetOf(record) + ContentSchema::LIST_SLOT, 8) : nullptr;
    const uint32_t entries = head ? BytesLoadLe32(head + 4) : 0;
    // The first word is the list's arena offset, the second its count. The cap keeps the byte size
    // within 32 bits: 65535 entries make 786420.
    const uint8_t* list =
        entries && entries < 0x10000 ? ContentArenaRange(BytesLoadLe32(head), entries * AWARD_ENTRY_BYTES) : nullptr;
    if (list)
        *count = entries;
    return list;
}

}  // namespace

uint32_t ConstCharAwardTierValue(uint32_t tier) {
    uint32_t count = 0;
    const uint8_t* tiers = AwardTiers(&count);
    // A failed lookup leaves count at 0, so the bound also keeps a null list from being read.
    return tier < count ? BytesLoadLe32(tiers + tier * AWARD_ENTRY_BYTES) : 0;
}

uint32_t ConstCharAwardTierOf(uint32_t value) {
    uint32_t count = 0;
    const uint8_t* tiers = AwardTiers(&count);
    for (uint32_t tier = 0; tier < count; ++tier) {
        // Strictly greater, so a value equal to a threshold moves on: with ascending thresholds
        // 10, 20 and 30, value 10 gives tier 1 and 30 gives tier 2, the last.
        if (BytesLoadLe32(tiers + tier * AWARD_ENTRY_BYTES) > value)
            return tier;
    }
    return count ? count - 1 : 0;
}
