/*
 * Each writer appends one record to a content pack under construction, fills its fields by byte
 * offset and returns the record's offset. Records refer to each other through those offsets, so
 * the order is bottom up: traits, reward tracks and progress records first, then the
 * specializations that list them, then the profession that lists the specializations.
 * Variable-length lists are separate blocks, with the element count stored in the owning record.
 * The pack is the only shared state, and an offset means something only in the pack that produced
 * it.
 */
#pragma once
// Trait, specialization and profession build records written with the
// content pack builder as the trait and specialization managers read them.
// The tests and the fuzz target share these writers.

#include <cstdint>
#include <utility>
#include <vector>

#include "Vara/Char/Cli/CharCliBuild.h"
#include "Vara/Content/ContentWrite.h"

namespace chartest {

// Three targets take 16 bytes, with slots at 0, 4 and 8 and the last four bytes left unset. The
// extra four bytes give an empty list a block of its own, so callers can link the result without a
// special case. The spare slot is not an element, which is why callers store the count themselves.
inline uint32_t BuildSlotList(CContentPackBuilder& pack, const std::vector<uint32_t>& targets) {
    const uint32_t at = pack.AddBytes(static_cast<uint32_t>(targets.size()) * 4 + 4);
    for (uint32_t i = 0; i < targets.size(); ++i)
        pack.SetLocalSlot(at + 4 * i, targets[i]);
    return at;
}

// The bit index is the trait's position in the unlocked set that the server sends as 32-bit words:
// index 6 is bit 6 of the first word, index 40 is bit 8 of the second. Traits in one pack
// therefore need distinct indexes.
inline uint32_t WriteTraitRecord(CContentPackBuilder& pack, uint32_t id, uint32_t bitIndex, uint32_t tier,
                                 uint32_t unlockLevel = 0) {
    namespace BS = CharBuildSchema;
    const uint32_t trait = pack.RecordOffset(
        pack.AddStandardRecord(BS::CONTENT_TYPE_TRAIT, 0, nullptr, 0, id, nullptr, nullptr, BS::TRAIT_BYTES));
    pack.SetU32(trait + BS::TRAIT_BIT_INDEX, bitIndex);
    pack.SetU32(trait + BS::TRAIT_TIER, tier);
    pack.SetU32(trait + ContentSchema::TRAIT_UNLOCK_LEVEL, unlockLevel);
    return trait;
}

// A weapon trait (type 2): each weapon {flags, type}, flag bit 0 the off hand.
inline uint32_t WriteWeaponTraitRecord(CContentPackBuilder& pack, uint32_t id, uint32_t bitIndex,
                                       const std::vector<std::pair<uint32_t, uint32_t>>& weapons) {
    const uint32_t trait = WriteTraitRecord(pack, id, bitIndex, 1);
    pack.SetU32(trait + ContentSchema::TRAIT_TYPE, 2);
    // As in BuildSlotList, four spare bytes keep the block from being empty when there are no
    // weapons.
    const uint32_t list = pack.AddBytes(static_cast<uint32_t>(weapons.size()) * ContentSchema::TRAIT_WEAPON_BYTES + 4);
    for (uint32_t i = 0; i < weapons.size(); ++i) {
        pack.SetU32(list + i * ContentSchema::TRAIT_WEAPON_BYTES + ContentSchema::TRAIT_WEAPON_FLAGS, weapons[i].first);
        pack.SetU32(list + i * ContentSchema::TRAIT_WEAPON_BYTES + ContentSchema::TRAIT_WEAPON_TYPE, weapons[i].second);
    }
    pack.SetLocalSlot(trait + ContentSchema::TRAIT_WEAPONS, list);
    pack.SetU32(trait + ContentSchema::TRAIT_WEAPON_COUNT, static_cast<uint32_t>(weapons.size()));
    return trait;
}

// The defaults describe a core specialization with no level, track or prerequisite demands, so a
// test names only what it varies.
struct SpecializationDesc {
    uint32_t id;
    std::vector<uint32_t> traits = {};  // trait record offsets
    uint32_t flags = 0;
    uint32_t minLevel = 0;
    uint32_t track = 0;                  // reward track offset
    std::vector<uint32_t> prereqs = {};  // progress record offsets
};

inline uint32_t WriteSpecializationRecord(CContentPackBuilder& pack, const SpecializationDesc& s) {
    namespace BS = CharBuildSchema;
    const uint32_t specialization = pack.RecordOffset(
        pack.AddStandardRecord(BS::CONTENT_TYPE_SPECIALIZATION, 0, nullptr, 0, s.id, nullptr, nullptr, BS::SPECIALIZATION_BYTES));
    pack.SetU32(specialization + BS::SPECIALIZATION_FLAGS, s.flags);
    pack.SetU32(specialization + BS::SPECIALIZATION_MIN_LEVEL, s.minLevel);
    // Offset 0 stands for no track; linking it regardless would make the slot refer to the start
    // of the pack.
    if (s.track)
        pack.SetLocalSlot(specialization + BS::SPECIALIZATION_TRACK, s.track);
    pack.SetLocalSlot(specialization + BS::SPECIALIZATION_TRAITS, BuildSlotList(pack, s.traits));
    pack.SetU32(specialization + BS::SPECIALIZATION_TRAIT_COUNT, static_cast<uint32_t>(s.traits.size()));
    pack.SetLocalSlot(specialization + BS::SPECIALIZATION_PREREQS, BuildSlotList(pack, s.prereqs));
    pack.SetU32(specialization + BS::SPECIALIZATION_PREREQ_COUNT, static_cast<uint32_t>(s.prereqs.size()));
    return specialization;
}

// A profession definition with its build fields: its specializations, its
// trait lines, the levels its three slots open at, the elite level and its
// training tracks.
inline uint32_t WriteProfessionRecord(CContentPackBuilder& pack, uint32_t profession, const std::vector<uint32_t>& specializations,
                                      const std::vector<uint32_t>& lines, const uint32_t (&slotLevels)[3],
                                      uint32_t eliteLevel, const std::vector<uint32_t>& tracks = {}) {
    namespace BS = CharBuildSchema;
    const uint32_t record = pack.RecordOffset(
        pack.AddStandardRecord(BS::CONTENT_TYPE_PROFESSION, 0, nullptr, 0, profession, nullptr, nullptr, BS::PROF_BYTES));
    pack.SetU32(record + ContentSchema::PROFESSION_ID, profession);
    pack.SetLocalSlot(record + BS::PROF_SPECIALIZATIONS, BuildSlotList(pack, specializations));
    pack.SetU32(record + BS::PROF_SPECIALIZATION_COUNT, static_cast<uint32_t>(specializations.size()));
    // Lines are stored as plain ids, not as slots to records, so BuildSlotList does not fit here.
    const uint32_t ids = pack.AddBytes(static_cast<uint32_t>(lines.size()) * 4 + 4);
    for (uint32_t i = 0; i < lines.size(); ++i)
        pack.SetU32(ids + 4 * i, lines[i]);
    pack.SetLocalSlot(record + BS::PROF_LINES, ids);
    pack.SetU32(record + BS::PROF_LINE_COUNT, static_cast<uint32_t>(lines.size()));
    // The array reference parameter makes the compiler reject anything but three levels. With {0,
    // 20, 40}, a level 30 character has slots 0 and 1 open but not 2.
    for (uint32_t i = 0; i < 3; ++i)
        pack.SetU32(record + BS::PROF_SLOT_LEVELS + 4 * i, slotLevels[i]);
    pack.SetU32(record + BS::PROF_ELITE_LEVEL, eliteLevel);
    pack.SetLocalSlot(record + BS::PROF_TRACKS, BuildSlotList(pack, tracks));
    pack.SetU32(record + BS::PROF_TRACK_COUNT, static_cast<uint32_t>(tracks.size()));
    return record;
}

}  // namespace chartest
