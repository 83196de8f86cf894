// The buff skills the game's effects and traits name, and the ranger's
// trait lines.

#include <bit>
#include <iterator>

#include "Core/Basics/StrGuid.h"
#include "Vara/Char/Cli/CharCliBuild.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Combat/CmbtSchema.h"
#include "Vara/World/Config/CfgTable.h"
#include "tools/ContentServer/ContentSet.h"

// The buffs: a skill record each, with its icon and its buff block
// (category 0 a boon, 2 a condition, 5 the guild's, 14 world versus world;
// stacking 1 intensity, 0 duration) and, for some, a description.
void ContentSetFillBuffSkills(CContentPackBuilder* pack, uint32_t ns, uint32_t* records) {
    using namespace ContentSchema;
    // One row supplies both the content record and its buff block. The id has two jobs: it is the
    // record's id and the index under which the record's offset is kept in records.
    struct BuffSkill {
        uint32_t id;
        const char16_t* name;
        uint32_t icon, category, stacking;
        uint32_t description = 0;  // text id, 0 none
    };
    // Icons are shared, so an icon doesn't identify a buff: Burning, Poison, Chill and others show
    // Bleeding's, and Fury shows Might's. Stacking is set apart from category: Burning and Poison
    // are both category 2, yet Burning stacks in intensity (1) and Poison in duration (0).
    static constexpr BuffSkill BUFFS[] = {
        {CONTENT_SET_SKILL_MIGHT, u"Might", CONTENT_SET_ICON_MIGHT, 0, 1},
        {CONTENT_SET_SKILL_BLEEDING, u"Bleeding", CONTENT_SET_ICON_BLEEDING, 2, 1},
        {CONTENT_SET_SKILL_REGENERATION, u"Regeneration", CONTENT_SET_ICON_REGENERATION, 0, 0},
        {CONTENT_SET_SKILL_BURNING, u"Burning", CONTENT_SET_ICON_BLEEDING, 2, 1},
        {CONTENT_SET_SKILL_POISON, u"Poison", CONTENT_SET_ICON_BLEEDING, 2, 0},
        {CONTENT_SET_SKILL_CHILL, u"Chill", CONTENT_SET_ICON_BLEEDING, 2, 0},
        {CONTENT_SET_SKILL_CRIPPLE, u"Cripple", CONTENT_SET_ICON_BLEEDING, 2, 0},
        {CONTENT_SET_SKILL_WEAKNESS, u"Weakness", CONTENT_SET_ICON_BLEEDING, 2, 0},
        {CONTENT_SET_SKILL_VULNERABILITY, u"Vulnerability", CONTENT_SET_ICON_BLEEDING, 2, 1},
        {CONTENT_SET_SKILL_UPDRAFT, u"Updraft", CONTENT_SET_ICON_REGENERATION, 0, 0},
        {CONTENT_SET_SKILL_FURY, u"Fury", CONTENT_SET_ICON_MIGHT, 0, 0},
        {CONTENT_SET_SKILL_GUILD_GATHERING, u"Guild Gathering Boost", CONTENT_SET_ICON_REGENERATION, 5, 0,
         CONTENT_SET_TEXT_GUILD_GATHERING},
        {CONTENT_SET_SKILL_WVW_PRESENCE, u"Presence of the Keep", CONTENT_SET_ICON_MIGHT, 14, 0,
         CONTENT_SET_TEXT_WVW_PRESENCE},
    };
    for (const BuffSkill& buff : BUFFS) {
        const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(
            Content::CONTENT_TYPE_SKILL, ns, nullptr, 0, buff.id, buff.name, nullptr, SKILL_RECORD_BYTES));
        // The offset must be stored before the configuration loop below and the trait facts read
        // it. The index isn't checked here, so the caller's array has to reach past the highest id
        // in BUFFS.
        records[buff.id] = record;
        ContentSetIconSlot(pack, record + SKILL_ICON_FILE, buff.icon);
        const uint32_t block = pack->AddBytes(CombatSchema::BUFF_BYTES);
        // Updraft and Fury carry status keys of their own; the other buffs share 59, so that key
        // alone can't tell those apart.
        pack->SetU32(block + CombatSchema::BUFF_STATUS_KEY, buff.id == CONTENT_SET_SKILL_UPDRAFT ? CONTENT_SET_UPDRAFT_STATUS_KEY
                                                            : buff.id == CONTENT_SET_SKILL_FURY  ? CONTENT_SET_FURY_STATUS_KEY
                                                                                                 : 59);
        pack->SetU32(block + CombatSchema::BUFF_CATEGORY, buff.category);
        pack->SetU32(block + CombatSchema::BUFF_STACKING, buff.stacking);
        pack->SetLocalSlot(record + SKILL_BUFF, block);
        // The list holds one entry with the text id at its start, hence the count of 1. A buff
        // whose description is 0 gets neither the slot nor the count.
        if (buff.description) {
            const uint32_t entry = pack->AddBytes(CombatSchema::BUFF_DESCRIPTION_BYTES);
            pack->SetU32(entry, buff.description);
            pack->SetLocalSlot(block + CombatSchema::BUFF_DESCRIPTIONS, entry);
            pack->SetU32(block + CombatSchema::BUFF_DESCRIPTION_COUNT, 1);
        }
        // Bleeding is the one buff here with a modifier. The block's modifier slot and count are
        // set together, so a second modifier would need a larger allocation as well as a count of
        // 2.
        if (buff.id == CONTENT_SET_SKILL_BLEEDING) {
            // Its damage a tick, which Bolt's description shows for its
            // three seconds.
            const uint32_t modifier = pack->AddBytes(CombatSchema::MODIFIER_BYTES);
            pack->SetU32(modifier + CombatSchema::MODIFIER_FORMULA, 4);  // the base alone
            // The cell takes raw 32-bit contents, so the constant's bits are copied as they are; a
            // numeric conversion would store a different pattern.
            pack->SetU32(modifier + CombatSchema::MODIFIER_BASE, std::bit_cast<uint32_t>(CONTENT_SET_BLEEDING_TICK_DAMAGE));
            pack->SetU32(modifier + CombatSchema::MODIFIER_EVAL_TYPE, CONTENT_SET_BLEEDING_EVAL_TYPE);
            pack->SetLocalSlot(block + CombatSchema::BUFF_MODIFIERS, modifier);
            pack->SetU32(block + CombatSchema::BUFF_MODIFIER_COUNT, 1);
        }
    }
    // These three skills have fixed GUIDs and consecutive ids: b = 2 gives
    // CONTENT_SET_SKILL_SMITE_FIRST + 2. GUIDs and names are paired by position, so both lists
    // must keep the same order. Their offsets aren't put in records, and they get no icon or buff
    // block.
    for (uint32_t b = 0; b < 3; ++b) {
        Guid guid{};
        GuidFromStr(CONTENT_SET_SMITE_GUIDS[b], &guid);
        static constexpr const char16_t* NAMES[3] = {u"Skills.Smiting", u"Skills.Self Smiting",
                                                     u"Skills.Self Spear Of Justice"};
        pack->AddStandardRecord(Content::CONTENT_TYPE_SKILL, ns, &guid, 0, CONTENT_SET_SKILL_SMITE_FIRST + b, NAMES[b],
                                nullptr, SKILL_RECORD_BYTES);
    }
    // The configuration entries that name them, for their combat text.
    const struct {
        // The entry is a configuration row number and the skill an index into records. Each skill
        // listed must also be in BUFFS, since the loop above is what fills its offset. Updraft,
        // Fury and the guild and WvW effects have no row here.
        uint32_t entry, skill;
    } named[] = {{CONTENT_SET_CONFIG_BOON_MIGHT, CONTENT_SET_SKILL_MIGHT},
                 {CONTENT_SET_CONFIG_BOON_REGENERATION, CONTENT_SET_SKILL_REGENERATION},
                 {75, CONTENT_SET_SKILL_BURNING},
                 {CONTENT_SET_CONFIG_CONDITION_BLEEDING, CONTENT_SET_SKILL_BLEEDING},
                 {77, CONTENT_SET_SKILL_POISON},
                 {78, CONTENT_SET_SKILL_CHILL},
                 {81, CONTENT_SET_SKILL_CRIPPLE},
                 {82, CONTENT_SET_SKILL_WEAKNESS},
                 {84, CONTENT_SET_SKILL_VULNERABILITY}};
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_CONFIGURATION);
    for (const auto& n : named) {
        // The record gets neither an id nor a name; the GUID derived from the row number is what
        // identifies it.
        const Guid guid = CfgTableRowGuid(n.entry);
        const uint32_t config = pack->RecordOffset(pack->AddStandardRecord(
            Content::CONTENT_TYPE_CONFIGURATION, 0, &guid, 0, 0, nullptr, nullptr, CONFIG_RECORD_BYTES));
        // The value is a typed cell: first the content type of what it refers to, then the
        // reference itself at the payload offset. The two must agree, as the type tells which kind
        // of record the slot leads to.
        pack->SetU32(config + CONFIG_RECORD_VALUE, Content::CONTENT_TYPE_SKILL);
        pack->SetLocalSlot(config + CONFIG_RECORD_VALUE + VALUE_CELL_PAYLOAD, records[n.skill]);
    }
}

// The ranger's traits (type 60) on its two trait lines: each trait's name,
// icon and description, and a first fact that names the buff skill whose
// look it borrows. The profession record carries the lines (the
// game's content adds its specialization); its health factors are 1, as
// without a record.
uint32_t ContentSetFillTraitLines(CContentPackBuilder* pack, uint32_t global, const uint32_t* records) {
    using namespace ContentSchema;
    namespace BS = CharBuildSchema;
    for (uint32_t type : {BS::CONTENT_TYPE_TRAIT, BS::CONTENT_TYPE_PROFESSION})
        pack->SetStandardTypeInfo(type);
    // buffSkill is an index into records, not an offset, and kind is what goes into TRAIT_TYPE.
    struct Trait {
        uint32_t id, tier, kind, name, text, icon, buffSkill;
        const char16_t* record;
    };
    // The order matters: the trait lines below pick their traits as runs of positions in this
    // table.
    static constexpr Trait TRAITS[] = {
        {CONTENT_SET_TRAIT_QUICK_DRAW, 1, 2, CONTENT_SET_TEXT_TRAIT_QUICK_DRAW, CONTENT_SET_TEXT_TRAIT_QUICK_DRAW_TEXT,
         CONTENT_SET_ICON_MIGHT, CONTENT_SET_SKILL_MIGHT, u"Traits.Quick Draw"},
        {CONTENT_SET_TRAIT_KEEN_EDGE, 2, 0, CONTENT_SET_TEXT_TRAIT_KEEN_EDGE, CONTENT_SET_TEXT_TRAIT_KEEN_EDGE_TEXT,
         CONTENT_SET_ICON_BLEEDING, CONTENT_SET_SKILL_FURY, u"Traits.Keen Edge"},
        {CONTENT_SET_TRAIT_PACK_BOND, 3, 2, CONTENT_SET_TEXT_TRAIT_PACK_BOND, CONTENT_SET_TEXT_TRAIT_PACK_BOND_TEXT,
         CONTENT_SET_ICON_REGENERATION, CONTENT_SET_SKILL_REGENERATION, u"Traits.Pack Bond"},
    };
    // Runs parallel to TRAITS, so one index gives both a trait's record offset and its id when the
    // line entries are written.
    uint32_t offsets[std::size(TRAITS)] = {};
    for (uint32_t i = 0; i < std::size(TRAITS); ++i) {
        const Trait& t = TRAITS[i];
        const uint32_t trait = pack->RecordOffset(pack->AddStandardRecord(BS::CONTENT_TYPE_TRAIT, global, nullptr, 0,
                                                                          t.id, t.record, nullptr, TRAIT_DISPLAY_BYTES));
        offsets[i] = trait;
        pack->SetU32(trait + TRAIT_TYPE, t.kind);
        // The trait's id serves as its bit index too, so changing an id also moves its bit.
        pack->SetU32(trait + BS::TRAIT_BIT_INDEX, t.id);
        pack->SetU32(trait + BS::TRAIT_TIER, t.tier);
        pack->SetU32(trait + TRAIT_NAME_TEXT, t.name);
        ContentSetIconSlot(pack, trait + TRAIT_ICON_FILE, t.icon);
        const uint32_t description = pack->AddBytes(DESCRIPTION_BYTES);
        pack->SetU32(description + DESCRIPTION_NAME_TEXT, t.name);
        pack->SetU32(description + DESCRIPTION_TEXT, t.text);
        pack->SetLocalSlot(trait + TRAIT_DESCRIPTION, description);
        const uint32_t fact = pack->AddBytes(TRAIT_FACT_BYTES);
        pack->SetU32(fact + TRAIT_FACT_KIND, TRAIT_FACT_KIND_BUFF);
        pack->SetU32(fact + TRAIT_FACT_VALUE_1, 10);
        pack->SetU32(fact + TRAIT_FACT_VALUE_2, 7);
        // Needs ContentSetFillBuffSkills to have run on the same pack and array, which is what
        // puts the buff's offset here.
        pack->SetLocalSlot(fact + TRAIT_FACT_SKILL, records[t.buffSkill]);
        pack->SetLocalSlot(trait + TRAIT_FACTS, fact);
        pack->SetU32(trait + TRAIT_FACT_COUNT, 1);
    }
    const uint32_t ranger = pack->RecordOffset(pack->AddStandardRecord(
        BS::CONTENT_TYPE_PROFESSION, global, nullptr, 0, CONTENT_SET_PROFESSION_RANGER, u"Professions.Ranger", nullptr,
        BS::PROF_BYTES));
    pack->SetU32(ranger + PROFESSION_ID, CONTENT_SET_PROFESSION_RANGER);
    // The factors are stored as float bits: 1.0f becomes 0x3F800000, whereas writing the integer 1
    // would read back as a tiny fraction close to zero.
    for (uint32_t factor : {PROFESSION_HEALTH_FACTOR, PROFESSION_HEALTH_NON_DEFAULT, PROFESSION_HEALTH_WVW})
        pack->SetU32(ranger + factor, std::bit_cast<uint32_t>(1.0f));
    // Each line takes count traits starting at first: {0, 2} covers Quick Draw and Keen Edge, {2,
    // 1} covers Pack Bond. Inserting or reordering rows in TRAITS means adjusting these runs.
    const struct {
        uint32_t type, first, count;
    } lines[] = {{CONTENT_SET_TRAIT_LINE_SKIRMISHING, 0, 2}, {CONTENT_SET_TRAIT_LINE_BEASTMASTERY, 2, 1}};
    // The lines lie in one block, PROFESSION_LINE_BYTES apart, because the profession record holds
    // a single slot and a count for them.
    const uint32_t list = pack->AddBytes(static_cast<uint32_t>(std::size(lines)) * PROFESSION_LINE_BYTES);
    for (uint32_t l = 0; l < std::size(lines); ++l) {
        const uint32_t line = list + l * PROFESSION_LINE_BYTES;
        const uint32_t entries = pack->AddBytes(lines[l].count * PROFESSION_ENTRY_BYTES);
        for (uint32_t e = 0; e < lines[l].count; ++e) {
            // Each entry names its trait twice, by a slot to the record and by id, both taken from
            // the same position: for the second line, l = 1 and e = 0 give position 2 + 0, Pack
            // Bond.
            pack->SetLocalSlot(entries + e * PROFESSION_ENTRY_BYTES + PROFESSION_ENTRY_TRAIT,
                               offsets[lines[l].first + e]);
            pack->SetU32(entries + e * PROFESSION_ENTRY_BYTES + 4, TRAITS[lines[l].first + e].id);
        }
        pack->SetLocalSlot(line + PROFESSION_LINE_ENTRIES, entries);
        pack->SetU32(line + PROFESSION_LINE_ENTRY_COUNT, lines[l].count);
        pack->SetU32(line + PROFESSION_LINE_TYPE, lines[l].type);
    }
    pack->SetLocalSlot(ranger + PROFESSION_LINES, list);
    pack->SetU32(ranger + PROFESSION_LINE_COUNT, static_cast<uint32_t>(std::size(lines)));
    // Returns the record's offset in the pack, so that a caller can write further fields into it.
    return ranger;
}

// Builds the traits without the rest of the skills. The skill type's info is set here because
// ContentSetFillBuffSkills adds skill records without setting it. The buffs go first, as the
// traits' facts refer to their records; the profession's offset isn't needed.
void ContentSetFillTraits(CContentPackBuilder* pack, uint32_t global) {
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_SKILL);
    // Scratch table from skill id to record offset, used only for this call. Its size bounds the
    // ids: a buff skill added to BUFFS needs an id below 24 or a larger array here.
    uint32_t records[24] = {};
    ContentSetFillBuffSkills(pack, global, records);
    (void)ContentSetFillTraitLines(pack, global, records);
}

