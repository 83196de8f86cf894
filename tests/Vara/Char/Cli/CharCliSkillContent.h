#pragma once
// Skill content for the skill bar's tests and for vl2-charplay: a content
// pack written by the project's content writer into a temporary archive and
// loaded as the common set of the calling thread's content context.
//
// Each skill has its own palette (any slot value, one candidate: the skill),
// so a standard slot holding skill n shows skill n once the player has
// learned it; Bolt's goes on to skill 3 (its chain) and 7 (an alternative).
// The downed palette gives every slot skill 8 (skill 1 its alternative).
//
//   1  heal, no range                      5  needs a hostile target, range 600
//   2  attack, range 600                   6  three charges, range 600
//   3  attack, range 600, range test       7  endurance cost 50
//   4  ground-targeted (an area, below)    8  the downed skill
//   9  presses ignored
//
// Skill 4's ground block: radius 120 within 50 to 900, second flag word 1,
// orientation 5, highlight kind 2, its first decal texture named "area.dds",
// no preview model.
//
// Profession 3's definition (type 255) offers skill 3 for purchase (tier 1,
// palette slot value 2; skill 3's palette has that slot entry for the
// profession after its any-slot one); no other skill is offered.
//
// Bolt's ability names skill 9 as its companion skill.
//
// Companion 1 (content type 9) has skill 2's palette and a species whose
// weapon item has skill 3's palette; companion 2 has neither.
//
// Effect 1 (content type 150, by its uid) is a missile's effect.

#include <cstring>
#include <string>

#include "Core/Basics/StrGuid.h"
#include "Core/Common/Prop.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Char/CharSkillbar.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "tests/Vara/Char/Cli/CharCliBuildContent.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "tests/Vara/Content/ContentTestArchive.h"

namespace SkillContent {

constexpr uint32_t HEAL = 1, BOLT = 2, STRIKE = 3, GROUND = 4, HOSTILE = 5, CHARGES = 6, COSTLY = 7, DOWNED = 8,
                   IGNORED = 9, SKILLS = 9;
constexpr uint32_t PROFESSION = 3, PROFESSION_CONTENT_TYPE = 255, OFFERED = STRIKE;
constexpr uint32_t COMPANION = 1, BARE_COMPANION = 2, COMPANION_CONTENT_TYPE = 9;
constexpr uint32_t EFFECT = 1;
// Bolt's description texts: its name, its text and its three facts' labels.
constexpr uint32_t BOLT_NAME_TEXT = 640950, BOLT_DESCRIPTION_TEXT = 640951, BOLT_FACT_TEXT = 640952;
constexpr float ATTACK_RANGE = 600.0f;
constexpr uint32_t FILE_ID = 7400;
constexpr uint32_t LAND = 1u << 26;

struct SkillTraits {
    uint32_t skillFlags;
    float range;
    uint32_t abilityFlags;
    uint32_t maxCharges;
    uint32_t enduranceCost;
    uint32_t resourceCost = 0;
};

inline const SkillTraits& Traits(uint32_t id) {
    static const SkillTraits table[SKILLS + 1] = {
        {},
        {LAND, 0.0f, 0, 0, 0, 5},
        {LAND, ATTACK_RANGE, 0, 0, 0},
        {LAND, ATTACK_RANGE, 0x20000, 0, 0},
        {LAND | 0x1000, 0.0f, 0, 0, 0},
        {LAND | 0x1000000, ATTACK_RANGE, 0, 0, 0},
        {LAND, ATTACK_RANGE, 0, 3, 0},
        {LAND, 0.0f, 0, 0, 50},
        {LAND, 0.0f, 0, 0, 0},
        {LAND, 0.0f, 0x2000, 0, 0},
    };
    return table[id];
}

inline uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The first common palette's Guid in its stored byte order.
inline Guid DownedPaletteGuid() {
    static constexpr uint8_t BYTES[16] = {0xDF, 0xB7, 0x63, 0xC3, 0x73, 0x4B, 0x78, 0x4F,
                                          0xA4, 0x3F, 0xFB, 0xBA, 0x93, 0x6A, 0xF8, 0xF1};
    Guid guid;
    std::memcpy(&guid, BYTES, sizeof guid);
    return guid;
}

// Records a tool adds to the pack (null: none), in the global namespace.
inline void (*g_moreContent)(CContentPackBuilder& pack, uint32_t global) = nullptr;

inline void BuildPack(CContentPackBuilder& pack) {
    using namespace ContentSchema;
    using Candidate = CContentPackBuilder::PaletteCandidate;
    using Entry = CContentPackBuilder::PaletteEntry;
    for (uint32_t type : {Content::CONTENT_TYPE_SKILL, Content::CONTENT_TYPE_SKILL_PALETTE})
        pack.SetStandardTypeInfo(type);
    const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    uint32_t skill[SKILLS + 1] = {}, abilities[SKILLS + 1] = {};
    for (uint32_t id = 1; id <= SKILLS; ++id) {
        skill[id] = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_SKILL, global, nullptr, 0, id,
                                                             nullptr, nullptr, SKILL_RECORD_BYTES));
        const SkillTraits& traits = Traits(id);
        pack.SetU32(skill[id] + SKILL_FLAGS, traits.skillFlags);
        const bool ground = traits.skillFlags & SKILL_FLAG_GROUND_TARGETED;
        const uint32_t ability = pack.AddBytes(ground ? ABILITY_GROUND_BYTES : ABILITY_BYTES);
        pack.SetU32(ability + ABILITY_RANGE, FloatBits(traits.range));
        if (ground) {
            const uint32_t area = pack.AddBytes(GROUND_BYTES);
            pack.SetU32(area + GROUND_RADIUS, FloatBits(120.0f));
            pack.SetU32(area + GROUND_MIN_RANGE, FloatBits(50.0f));
            pack.SetU32(area + GROUND_MAX_RANGE, FloatBits(900.0f));
            pack.SetU32(area + GROUND_FLAGS, 1);
            pack.SetU32(area + GROUND_ORIENTATION, 5);
            pack.SetU32(area + GROUND_HIGHLIGHT, 2);
            pack.SetFileRefSlot(area + GROUND_DECAL_TEXTURES, pack.AddFileRef(u"area.dds"));
            pack.SetLocalSlot(ability + ABILITY_GROUND, area);
        }
        pack.SetU32(ability + ABILITY_MAX_CHARGES, traits.maxCharges);
        pack.SetU32(ability + ABILITY_FLAGS, traits.abilityFlags);
        pack.SetU32(ability + ABILITY_ENDURANCE_COST, traits.enduranceCost);
        pack.SetU32(ability + ABILITY_RESOURCE_COST, traits.resourceCost);
        pack.SetLocalSlot(skill[id] + SKILL_ABILITY, ability);
        abilities[id] = ability;
    }
    pack.SetLocalSlot(abilities[BOLT] + ABILITY_COMPANION_SKILL, skill[IGNORED]);
    // Bolt's description: its name, its text and three facts, the first of
    // which hides the next (sort keys 20, 10 and 5 put them in reverse).
    {
        const uint32_t block = pack.AddBytes(DESCRIPTION_BYTES);
        pack.SetU32(block + DESCRIPTION_NAME_TEXT, BOLT_NAME_TEXT);
        pack.SetU32(block + DESCRIPTION_TEXT, BOLT_DESCRIPTION_TEXT);
        const uint32_t facts = pack.AddBytes(3 * FACT_BYTES);
        const struct {
            uint32_t dataType, label, sortKey, flags;
        } FACTS[3] = {{4, BOLT_FACT_TEXT, 20, 1}, {4, BOLT_FACT_TEXT + 1, 10, 0}, {16, BOLT_FACT_TEXT + 2, 5, 0}};
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t at = facts + i * FACT_BYTES;
            pack.SetU32(at + FACT_DATA_TYPE, FACTS[i].dataType);
            pack.SetU32(at + FACT_LABEL_TEXT, FACTS[i].label);
            pack.SetU32(at + FACT_SORT_KEY, FACTS[i].sortKey);
            pack.SetU32(at + FACT_FLAGS, FACTS[i].flags);
            pack.SetU32(at + FACT_CELLS, 341);  // a number: the range
            pack.SetU32(at + FACT_CELLS + 4, FloatBits(ATTACK_RANGE));
        }
        pack.SetLocalSlot(block + DESCRIPTION_FACTS, facts);
        pack.SetU32(block + DESCRIPTION_FACT_COUNT, 3);
        pack.SetLocalSlot(skill[BOLT] + SKILL_DESCRIPTION, block);
    }
    uint32_t palette[SKILLS + 1] = {};
    for (uint32_t id = 1; id <= SKILLS; ++id) {
        // Bolt's goes on to Strike (its chain) and Costly (an alternative),
        // which the bar takes only under effect 99 (no owner here has it):
        // the tooltip shows all three.
        Candidate candidate[3] = {{skill[id]}, {skill[STRIKE]}, {skill[COSTLY]}};
        candidate[1].predecessorOffset = skill[BOLT];
        candidate[2].alternate = 1;
        candidate[1].effect = candidate[2].effect = 99;
        // The skill bar takes the first entry that fits, so the purchase
        // entry of the offered skill changes no slot.
        const Entry entry[2] = {{0, 25, candidate, id == BOLT ? 3u : 1u}, {PROFESSION, 2, candidate, 1}};
        palette[id] = pack.RecordOffset(
            pack.AddSkillPalette(global, nullptr, SKILL_PALETTE_UTILITY, 0, entry, id == OFFERED ? 2 : 1));
        pack.SetLocalSlot(skill[id] + SKILL_PALETTE, palette[id]);
    }
    // The profession's purchasable skills: one 16-byte entry (skill, cost,
    // tier, value).
    {
        namespace SS = CharSkillMgrSchema;
        pack.SetStandardTypeInfo(PROFESSION_CONTENT_TYPE);
        const uint32_t profession = pack.RecordOffset(pack.AddStandardRecord(
            PROFESSION_CONTENT_TYPE, global, nullptr, 0, PROFESSION, nullptr, nullptr, CharBuildSchema::PROF_BYTES));
        pack.SetU32(profession + PROFESSION_ID, PROFESSION);
        for (uint32_t health : {PROFESSION_HEALTH_FACTOR, PROFESSION_HEALTH_NON_DEFAULT, PROFESSION_HEALTH_WVW})
            pack.SetU32(profession + health, FloatBits(1.0f));
        const uint32_t offered = pack.AddBytes(SS::ENTRY_BYTES);
        pack.SetLocalSlot(offered + SS::ENTRY_SKILL, skill[OFFERED]);
        pack.SetU32(offered + SS::ENTRY_COST, 1);
        pack.SetU32(offered + SS::ENTRY_TIER, 1);
        pack.SetLocalSlot(profession + SS::PROFESSION_SKILLS, offered);
        pack.SetU32(profession + SS::PROFESSION_SKILL_COUNT, 1);
        // Its build: specialization 9 of traits 12 (tier 1) and 13 (tier 2),
        // the elite specialization 10, and trait lines 1 and 2.
        namespace BS = CharBuildSchema;
        for (uint32_t type : {BS::CONTENT_TYPE_TRAIT, BS::CONTENT_TYPE_SPECIALIZATION})
            pack.SetStandardTypeInfo(type);
        const uint32_t first = chartest::WriteTraitRecord(pack, 12, 0, 1);
        const uint32_t second = chartest::WriteTraitRecord(pack, 13, 33, 2);
        const uint32_t specializations = chartest::BuildSlotList(
            pack, {chartest::WriteSpecializationRecord(pack, {.id = 9, .traits = {first, second}}),
                   chartest::WriteSpecializationRecord(pack, {.id = 10, .flags = BS::SPECIALIZATION_FLAG_ELITE})});
        pack.SetLocalSlot(profession + BS::PROF_SPECIALIZATIONS, specializations);
        pack.SetU32(profession + BS::PROF_SPECIALIZATION_COUNT, 2);
        const uint32_t lines = pack.AddBytes(12);
        pack.SetU32(lines, 1);
        pack.SetU32(lines + 4, 2);
        pack.SetLocalSlot(profession + BS::PROF_LINES, lines);
        pack.SetU32(profession + BS::PROF_LINE_COUNT, 2);
    }
    // Heal is the downed palette's alternative to skill 8 (for the bar, as
    // above, under effect 99 only).
    Candidate downed[2] = {{skill[DOWNED]}, {skill[HEAL]}};
    downed[1].alternate = 1;
    downed[1].effect = 99;
    const Entry downedEntry[1] = {{0, 25, downed, 2}};
    const Guid downedGuid = DownedPaletteGuid();
    pack.AddSkillPalette(global, &downedGuid, SKILL_PALETTE_ELITE, 0, downedEntry, 1);

    // The companions: header, palette slot, species slot; the species names
    // a weapon item (type 6) whose type data holds its palette.
    for (uint32_t type : {COMPANION_CONTENT_TYPE, Content::CONTENT_TYPE_ITEM})
        pack.SetStandardTypeInfo(type);
    const uint32_t item = pack.RecordOffset(
        pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, nullptr, 0, 1, nullptr, nullptr, ITEM_RECORD_BYTES));
    pack.SetU32(item + ITEM_TYPE, 6);
    const uint32_t itemData = pack.AddBytes(ITEM_DATA_BYTES);
    pack.SetLocalSlot(itemData + ITEM_DATA_PALETTE, palette[STRIKE]);
    pack.SetLocalSlot(item + ITEM_TYPE_DATA, itemData);
    const uint32_t species = pack.AddBytes(CharClient::CharKennelSchema::SPECIES_BYTES);
    pack.SetLocalSlot(species + RECORD_HEADER_BYTES, item);
    for (uint32_t id : {COMPANION, BARE_COMPANION}) {
        const uint32_t companion = pack.RecordOffset(pack.AddStandardRecord(
            COMPANION_CONTENT_TYPE, global, nullptr, 0, id, nullptr, nullptr, CharClient::CharKennelSchema::COMPANION_BYTES));
        if (id == COMPANION) {
            pack.SetLocalSlot(companion + RECORD_HEADER_BYTES, palette[BOLT]);
            pack.SetLocalSlot(companion + RECORD_HEADER_BYTES + 4, species);
        }
    }

    // The effect the missile scripts play on their missiles.
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_EFFECT);
    pack.AddStandardRecord(Content::CONTENT_TYPE_EFFECT, global, nullptr, EFFECT, 0, nullptr, nullptr);
    if (g_moreContent)
        g_moreContent(pack, global);
}

// The archive with the pack, its job manager and file layer; Load makes the
// pack the common set of the calling thread's content context.
class CArchive {
public:
    bool Open(const std::string& folder) {
        if (!m_archive.Open(folder + "/Skills.dat"))
            return false;
        CContentPackBuilder pack(0);
        BuildPack(pack);
        return m_archive.Write(FILE_ID, pack);
    }
    bool Load() const { return CTestContentArchive::Load(FILE_ID); }
    // After every content context that used the set is gone.
    void Close() { m_archive.Close(); }

private:
    CTestContentArchive m_archive;
};

inline const void* Skill(uint32_t id) { return ContentContext()->GetSkillDef(id); }

}  // namespace SkillContent
