// The skills of the game content: Mend, Bolt, Flare, Ricochet and Brace with
// their palettes, abilities, missiles and descriptions, the Warrior's burst
// palette, the gathering, the storm form and the buff skills.

#include <bit>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "Services/Token/Token.h"
#include "Vara/Char/CharSkillbar.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Config/CfgTable.h"
#include "tools/ContentServer/ContentSet.h"
#include "tools/DataGen/DataGenEffects.h"
#include "tools/MapGen/MapGenCharArt.h"

namespace {

// Flag 26: the skill is used on land.
constexpr uint32_t SKILL_FLAG_LAND = 1u << 26;
// The area type and interact type the skill tooltip names (texts 73000 and
// 186796 in the language pack).
constexpr uint32_t CONTENT_SET_AREA_TYPE_SINGLE = 0, CONTENT_SET_INTERACT_TYPE_FOE = 0;

// A ground-targeted skill's area: its radius (0: not aimed at the ground).
struct GameSkill {
    uint32_t id;
    const char16_t* name;
    float range;
    float groundRadius;
    uint32_t iconFile;
    // The effects of its missiles: in flight and where they hit (0 none).
    uint32_t projectileEffect = 0;
    uint32_t impactEffect = 0;
    uint64_t rechargeMs = 0;
    // The animation pack's cast sequence (null: none) and its loop's
    // repeats (the least and the most).
    const char* castSequence = nullptr;
    int32_t castRepeats = 0;
    int32_t castRepeatsMax = 0;
};
constexpr GameSkill GAME_SKILLS[] = {
    {CONTENT_SET_SKILL_MEND, u"Skills.Mend", 0.0f, 0.0f, CONTENT_SET_ICON_MEND},
    {CONTENT_SET_SKILL_BOLT, u"Skills.Bolt", 600.0f, 0.0f, CONTENT_SET_ICON_BOLT, DATAGEN_EFFECT_SPARK,
     DATAGEN_EFFECT_BURST, 8000, MAPGEN_SKILL_SEQUENCE_BOLT},
    {CONTENT_SET_SKILL_FLARE, u"Skills.Flare", 1200.0f, CONTENT_SET_FLARE_RADIUS, CONTENT_SET_ICON_FLARE, 0, 0,
     20000, MAPGEN_SKILL_SEQUENCE_FLARE, MAPGEN_SKILL_FLARE_REPEATS, MAPGEN_SKILL_FLARE_REPEATS},
    {CONTENT_SET_SKILL_RICOCHET, u"Skills.Ricochet", 600.0f, 0.0f, CONTENT_SET_ICON_BOLT, DATAGEN_EFFECT_SPARK,
     DATAGEN_EFFECT_BURST, 8000},
    {CONTENT_SET_SKILL_WARRIOR_BURST, u"Skills.Brace", 130.0f, 0.0f, CONTENT_SET_ICON_BOLT, 0, 0, 0,
     MAPGEN_SKILL_SEQUENCE_BRACE, MAPGEN_SKILL_BRACE_REPEATS_MIN, MAPGEN_SKILL_BRACE_REPEATS_MAX},
};

// The skill record's effect entries for its missiles' views: the
// projectile (slot 12) and the impact (slot 13).
void SetMissileEffects(CContentPackBuilder* pack, uint32_t record, const GameSkill& skill) {
    using namespace ContentSchema;
    constexpr uint32_t SLOT_PROJECTILE = 12, SLOT_IMPACT = 13;
    const uint32_t effects[2][2] = {{skill.projectileEffect, SLOT_PROJECTILE}, {skill.impactEffect, SLOT_IMPACT}};
    uint32_t count = 0;
    for (const auto& effect : effects)
        count += effect[0] ? 1 : 0;
    if (!count)
        return;
    const uint32_t entries = pack->AddBytes(count * SKILL_EFFECT_BYTES);
    uint32_t at = entries;
    for (const auto& effect : effects) {
        if (!effect[0])
            continue;
        pack->SetU32(at + SKILL_EFFECT_DEF, effect[0]);
        pack->SetU32(at + SKILL_EFFECT_SLOT, effect[1]);
        at += SKILL_EFFECT_BYTES;
    }
    pack->SetLocalSlot(record + SKILL_EFFECTS, entries);
    pack->SetU32(record + SKILL_EFFECT_COUNT, count);
}



// The skills' descriptions for their tooltips: name, text and facts (a
// fact's cells: a content type, then its value).
void FillSkillDescriptions(CContentPackBuilder* pack, const uint32_t* records) {
    using namespace ContentSchema;
    struct Cell {
        uint32_t type;
        uint32_t value;
        bool slot = false;
    };
    struct Fact {
        uint32_t dataType, label;
        int32_t sortKey;
        Cell cells[3];
        uint32_t kindIcon = 0;  // the icon its kind of fact shows (0 none)
    };
    const auto describe = [&](uint32_t skill, uint32_t name, uint32_t text, std::initializer_list<Fact> facts) {
        const uint32_t block = pack->AddBytes(DESCRIPTION_BYTES);
        pack->SetU32(block + DESCRIPTION_NAME_TEXT, name);
        pack->SetU32(block + DESCRIPTION_TEXT, text);
        if (facts.size()) {
            const uint32_t entries = pack->AddBytes(static_cast<uint32_t>(facts.size()) * FACT_BYTES);
            uint32_t at = entries;
            for (const Fact& fact : facts) {
                pack->SetU32(at + FACT_DATA_TYPE, fact.dataType);
                pack->SetU32(at + FACT_LABEL_TEXT, fact.label);
                pack->SetU32(at + FACT_SORT_KEY, static_cast<uint32_t>(fact.sortKey));
                if (fact.kindIcon)
                    ContentSetIconSlot(pack, at + FACT_KIND_ICON_FILE, fact.kindIcon);
                for (uint32_t i = 0; i < 3; ++i) {
                    const uint32_t cell = at + FACT_CELLS + i * FACT_CELL_BYTES;
                    pack->SetU32(cell, fact.cells[i].type);
                    if (fact.cells[i].slot)
                        pack->SetLocalSlot(cell + 4, fact.cells[i].value);
                    else
                        pack->SetU32(cell + 4, fact.cells[i].value);
                }
                at += FACT_BYTES;
            }
            pack->SetLocalSlot(block + DESCRIPTION_FACTS, entries);
            pack->SetU32(block + DESCRIPTION_FACT_COUNT, static_cast<uint32_t>(facts.size()));
        }
        pack->SetLocalSlot(records[skill] + SKILL_DESCRIPTION, block);
    };
    constexpr uint32_t SKILL = 47, INTEGER = 338, NUMBER = 341, DURATION = 348;
    describe(CONTENT_SET_SKILL_MEND, CONTENT_SET_TEXT_SKILL_MEND, CONTENT_SET_TEXT_SKILL_MEND_TEXT, {});
    // Bolt: its damage, the bleeding it leaves for 3 s and its reach.
    describe(CONTENT_SET_SKILL_BOLT, CONTENT_SET_TEXT_SKILL_BOLT, CONTENT_SET_TEXT_SKILL_BOLT_TEXT,
             {{11, 0, 0, {{INTEGER, 180}, {NUMBER, ContentSetFloatBits(1.0f)}, {INTEGER, 1}}, CONTENT_SET_ICON_FACT_DAMAGE},
              {2, 0, 10, {{INTEGER, 1}, {SKILL, records[CONTENT_SET_SKILL_BLEEDING], true}, {DURATION, 3000}}},
              {4, CONTENT_SET_TEXT_SKILL_RANGE, 20, {{NUMBER, ContentSetFloatBits(600.0f)}}, CONTENT_SET_ICON_FACT_RANGE}});
    describe(CONTENT_SET_SKILL_RICOCHET, CONTENT_SET_TEXT_SKILL_RICOCHET, CONTENT_SET_TEXT_SKILL_RICOCHET_TEXT,
             {{4, CONTENT_SET_TEXT_SKILL_RANGE, 20, {{NUMBER, ContentSetFloatBits(600.0f)}}, CONTENT_SET_ICON_FACT_RANGE}});
    describe(CONTENT_SET_SKILL_FLARE, CONTENT_SET_TEXT_SKILL_FLARE, CONTENT_SET_TEXT_SKILL_FLARE_TEXT,
             {{4, CONTENT_SET_TEXT_SKILL_RANGE, 20, {{NUMBER, ContentSetFloatBits(1200.0f)}}, CONTENT_SET_ICON_FACT_RANGE}});
    describe(CONTENT_SET_SKILL_BLEEDING, CONTENT_SET_TEXT_SKILL_BLEEDING, 0, {});
}

}  // namespace

void ContentSetFillSkills(CContentPackBuilder* pack, uint32_t global, uint32_t* records) {
    using namespace ContentSchema;
    using Candidate = CContentPackBuilder::PaletteCandidate;
    using Entry = CContentPackBuilder::PaletteEntry;
    for (uint32_t type : {Content::CONTENT_TYPE_SKILL, Content::CONTENT_TYPE_SKILL_PALETTE,
                          Content::CONTENT_TYPE_MOVEMENT_SETTINGS})
        pack->SetStandardTypeInfo(type);
    uint32_t flareAbility = 0;
    for (const GameSkill& skill : GAME_SKILLS) {
        const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(
            Content::CONTENT_TYPE_SKILL, global, nullptr, 0, skill.id, skill.name, nullptr, SKILL_RECORD_BYTES));
        records[skill.id] = record;
        const bool ground = skill.groundRadius > 0;
        pack->SetU32(record + SKILL_FLAGS, SKILL_FLAG_LAND | (ground ? SKILL_FLAG_GROUND_TARGETED : 0));
        ContentSetIconSlot(pack, record + SKILL_ICON_FILE, skill.iconFile);
        // Bolt strikes a single foe; Flare is used against foes.
        if (skill.id == CONTENT_SET_SKILL_BOLT)
            pack->SetU32(record + SKILL_AREA_TYPE, CONTENT_SET_AREA_TYPE_SINGLE + 1);
        if (skill.id == CONTENT_SET_SKILL_FLARE)
            pack->SetU32(record + SKILL_INTERACT_TYPE, CONTENT_SET_INTERACT_TYPE_FOE + 1);
        const uint32_t ability = pack->AddBytes(ABILITY_BYTES);
        pack->SetU32(ability + ABILITY_RANGE, ContentSetFloatBits(skill.range));
        pack->SetU64(ability + ABILITY_RECHARGE, skill.rechargeMs);
        // The cast sequence its use plays, from the animation pack.
        if (skill.castSequence) {
            pack->SetU64(ability + ABILITY_SEQUENCE, Token64(skill.castSequence).Bits());
            pack->SetU64(ability + ABILITY_SEQUENCE + 8, Token64(MAPGEN_SKILL_CAST_ANIMATION).Bits());
            pack->SetU32(ability + ABILITY_REPEAT_MIN, static_cast<uint32_t>(skill.castRepeats));
            pack->SetU32(ability + ABILITY_REPEAT_MAX, static_cast<uint32_t>(skill.castRepeatsMax));
        }
        pack->SetLocalSlot(record + SKILL_ABILITY, ability);
        if (skill.id == CONTENT_SET_SKILL_FLARE)
            flareAbility = ability;
        if (ground) {
            // Anywhere within its range, on the default decal, no preview.
            const uint32_t area = pack->AddBytes(GROUND_BYTES);
            pack->SetU32(area + GROUND_RADIUS, ContentSetFloatBits(skill.groundRadius));
            pack->SetU32(area + GROUND_MAX_RANGE, ContentSetFloatBits(skill.range));
            pack->SetU32(area + GROUND_ORIENTATION, CONTENT_SET_GROUND_ORIENTATION_X);
            pack->SetLocalSlot(ability + ABILITY_GROUND, area);
        }
        SetMissileEffects(pack, record, skill);
    }
    {
        // Flare's sparks strike as Bolt and Ricochet do: its tooltip
        // previews the two, one at a time.
        const uint32_t related[] = {records[CONTENT_SET_SKILL_BOLT], records[CONTENT_SET_SKILL_RICOCHET]};
        const uint32_t slots = pack->AddBytes(static_cast<uint32_t>(std::size(related)) * 4);
        for (uint32_t i = 0; i < std::size(related); ++i)
            pack->SetLocalSlot(slots + i * 4, related[i]);
        const uint32_t list = pack->AddBytes(RELATED_BYTES);
        pack->SetLocalSlot(list + RELATED_SKILLS, slots);
        pack->SetU32(list + RELATED_SKILL_COUNT, static_cast<uint32_t>(std::size(related)));
        pack->SetLocalSlot(flareAbility + ABILITY_RELATED_SKILLS, list);
    }
    for (const GameSkill& skill : GAME_SKILLS) {
        // Its own palette: any slot value of any profession offers it, so a
        // standard slot that holds it shows it. Bolt's goes on to Ricochet,
        // which only follows Bolt: no palette of its own offers it for a slot.
        if (skill.id == CONTENT_SET_SKILL_RICOCHET)
            continue;
        const uint32_t record = records[skill.id];
        Candidate candidates[2] = {{record}, {records[CONTENT_SET_SKILL_RICOCHET]}};
        candidates[1].predecessorOffset = record;
        const uint32_t count = skill.id == CONTENT_SET_SKILL_BOLT ? 2 : 1;
        const Entry entry[1] = {{0, 25, candidates, count}};
        const uint32_t palette = pack->RecordOffset(
            pack->AddSkillPalette(global, nullptr, SKILL_PALETTE_UTILITY, 0, entry, 1));
        pack->SetLocalSlot(record + SKILL_PALETTE, palette);
    }
    {
        // The Warrior's mechanic: its burst skill in profession slot 12
        // (palette slot value 9), named by the configuration record of its
        // entry. The entry is the Warrior's alone: the other professions of
        // the same mechanic (the Ranger, whose pet bar takes the profession
        // keys) keep their profession slots empty.
        constexpr uint32_t SLOT_12_VALUE = 9, PROFESSION_WARRIOR = 2;
        const Candidate burst[1] = {{records[CONTENT_SET_SKILL_WARRIOR_BURST]}};
        const Entry entry[1] = {{PROFESSION_WARRIOR, SLOT_12_VALUE, burst, 1}};
        const uint32_t palette =
            pack->RecordOffset(pack->AddSkillPalette(global, nullptr, SKILL_PALETTE_PROFESSION, 0, entry, 1));
        pack->SetStandardTypeInfo(Content::CONTENT_TYPE_CONFIGURATION);
        const Guid guid = CfgTableRowGuid(CONTENT_SET_CONFIG_WARRIOR_PALETTE);
        const uint32_t config = pack->RecordOffset(pack->AddStandardRecord(
            Content::CONTENT_TYPE_CONFIGURATION, 0, &guid, 0, 0, nullptr, nullptr, CONFIG_RECORD_BYTES));
        pack->SetU32(config + CONFIG_RECORD_VALUE, Content::CONTENT_TYPE_SKILL_PALETTE);
        pack->SetLocalSlot(config + CONFIG_RECORD_VALUE + VALUE_CELL_PAYLOAD, palette);
    }
    {
        // The gathering: its sequence's work up to the harvest, on land, no
        // palette.
        const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(
            Content::CONTENT_TYPE_SKILL, global, nullptr, 0, CONTENT_SET_SKILL_GATHER, u"Skills.Gather", nullptr,
            SKILL_RECORD_BYTES));
        pack->SetU32(record + SKILL_FLAGS, SKILL_FLAG_LAND);
        const uint32_t ability = pack->AddBytes(ABILITY_BYTES);
        pack->SetU64(ability + ABILITY_SEQUENCE, Token64(MAPGEN_SKILL_SEQUENCE_GATHER).Bits());
        pack->SetU64(ability + ABILITY_SEQUENCE + 8, Token64(MAPGEN_SKILL_CAST_ANIMATION).Bits());
        pack->SetLocalSlot(record + SKILL_ABILITY, ability);
    }
    {
        // The storm form: its palettes are of transformation slot values
        // (slots 0-2: 16-18; downed slot 5: 21).
        pack->SetStandardTypeInfo(Content::CONTENT_TYPE_TRANSFORMATION);
        const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(
            Content::CONTENT_TYPE_TRANSFORMATION, global, nullptr, 0, CONTENT_SET_TRANSFORMATION_STORM,
            u"Transformations.Storm Form", nullptr, TRANSFORMATION_RECORD_BYTES));
        const Candidate brace[1] = {{records[CONTENT_SET_SKILL_WARRIOR_BURST]}},
                        flare[1] = {{records[CONTENT_SET_SKILL_FLARE]}}, bolt[1] = {{records[CONTENT_SET_SKILL_BOLT]}};
        const Entry bar[3] = {{0, 16, brace, 1}, {0, 17, flare, 1}, {0, 18, bolt, 1}};
        const Entry downed[1] = {{0, 21, bolt, 1}};
        pack->SetLocalSlot(record + TRANSFORMATION_PALETTE,
                           pack->RecordOffset(pack->AddSkillPalette(global, nullptr, SKILL_PALETTE_TRANSFORMATION, 0,
                                                                    bar, 3)));
        pack->SetLocalSlot(record + TRANSFORMATION_DOWNED_PALETTE,
                           pack->RecordOffset(pack->AddSkillPalette(global, nullptr, SKILL_PALETTE_TRANSFORMATION, 0,
                                                                    downed, 1)));
    }
    ContentSetFillBuffSkills(pack, global, records);
    FillSkillDescriptions(pack, records);
}

const ContentSetText* ContentSetSkillTexts(unsigned* count) {
    static constexpr ContentSetText TEXTS[] = {
        // The weapon swap button's tooltips: ready, and locked below the level
        // its second set opens at.
        {48364, u"Swap weapons"},
        {194442, u"Weapon swap unlocks at level %num1%."},
        // The skill tooltip: a fact's label and value, a buff for its seconds,
        // hits, damage, durations, and the skills' names and descriptions.
        {47494, u"%str1%: %str2%"},
        {49626, u"%str1% (%str2%s)"},
        {49627, u"%str1%"},
        {111558, u"%str1% (%str2%)"},
        {129853, u"%str1% (%num1%x)"},
        {47760, u"%num1%"},
        {48366, u"Damage"},
        {48645, u"%num1%"},
        {49204, u"%str1% second"},
        {49808, u"%str1%s"},
        {242609, u"Activation"},
        {141456, u"Area"},
        {141457, u"Used on"},
        {73000, u"Single target"},
        {186796, u"Foe"},
        {49800, u"?"},
        {CONTENT_SET_TEXT_SKILL_RANGE, u"Range"},
        {CONTENT_SET_TEXT_SKILL_MEND, u"Mend"},
        {CONTENT_SET_TEXT_SKILL_MEND_TEXT, u"Heal yourself."},
        {CONTENT_SET_TEXT_SKILL_BOLT, u"Bolt"},
        {CONTENT_SET_TEXT_SKILL_BOLT_TEXT, u"Hurl a bolt of force at your foe, opening a wound that bleeds."},
        {CONTENT_SET_TEXT_SKILL_FLARE, u"Flare"},
        {CONTENT_SET_TEXT_SKILL_FLARE_TEXT, u"Set the ground ablaze."},
        {CONTENT_SET_TEXT_SKILL_BLEEDING, u"Bleeding"},
        // What the guild's and the WvW effect do, which their buttons'
        // tooltips list.
        {CONTENT_SET_TEXT_GUILD_GATHERING, u"Guild Gathering Boost: +10%% gathering speed"},
        {CONTENT_SET_TEXT_WVW_PRESENCE, u"Presence of the Keep: +5%% experience in the Mists"},
        {CONTENT_SET_TEXT_SKILL_RICOCHET, u"Ricochet"},
        // A weapon skill's progress towards its unlock.
        {48689, u"%str1%: %num1%%%"},
        {CONTENT_SET_TEXT_SKILL_RICOCHET_TEXT, u"The bolt leaps on to strike your foe again."},
        // A skill tooltip's count of the related skills it previews, with the
        // key that shows the next.
        {274861, u"%str1%: related skill %num1% of %num2%"},
        // A buff fact's modifier lines: a flat gain, a flat loss, and the
        // statistic Bleeding changes.
        {71083, u"%num1% %str1%"},
        {71081, u"-%num1% %str1%"},
        {CONTENT_SET_TEXT_BLEEDING_DAMAGE, u"bleeding damage"},
    };
    *count = static_cast<unsigned>(std::size(TEXTS));
    return TEXTS;
}
