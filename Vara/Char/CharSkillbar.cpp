// The skill-palette rules over the content's palette, skill and item records.

#include "Vara/Char/CharSkillbar.h"

#include <cstring>
#include <functional>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharTraitConst.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

namespace {

using namespace ContentSchema;

// Decides which skill a bar slot shows by walking content records: a palette holds slot entries,
// an entry holds candidates, and a candidate names a skill with its conditions. ISkillbarOwner
// supplies the player's side of those conditions, and wrappers around it change single answers
// such as the locale. Single-skill lookups take the first candidate that holds, while
// GetPaletteSlotSkills gathers several under its own set of tests. Record reads go through the
// content arena, so an offset outside it reads as 0 or null. The only cache is the array that
// callers pass to GetCommonSkillPalette.
constexpr uint32_t SKILLBAR_ITEM_TYPE_WEAPON = 6;
constexpr uint32_t SKILLBAR_ITEM_TYPE_KIT = 18;
constexpr uint32_t PALETTE_RESTRICTED = 1;
constexpr uint32_t PROFESSION_SKIPS_PLAYER_CHECKS = 10;
constexpr uint32_t CANDIDATE_ANY_PROFESSION = 17;
constexpr uint32_t CANDIDATE_ANY_MAP_MODE = 2;
constexpr uint32_t PALETTE_ANY_SLOT_VALUE = 25;
// Either bit is enough to keep a skill from counting as an attack.
constexpr uint32_t SKILL_FLAG_NOT_ATTACK = 0x1000 | 0x200000;
// These are the same bits as the flags of locales 1 and 2 below, and SKILL_FLAGS_B is the bit of
// locale 0.
constexpr uint32_t SKILL_FLAGS_A = 1u << 28 | 1u << 29;
constexpr uint32_t SKILL_FLAGS_B = 1u << 26;
// A skill may be used in a locale when its flag of that locale is set.
constexpr uint32_t SKILL_LOCALE_FLAG[3] = {1u << 26, 1u << 28, 1u << 29};
// Bounds no honest palette comes near; larger counts are damage.
constexpr uint32_t MAX_ENTRIES = 0x10000;

// The common palettes by index, in the stored byte order of a Guid (the
// first three groups of the text are little-endian words).
constexpr char COMMON_PALETTE_GUIDS[SKILLBAR_COMMON_PALETTES][37] = {
    "C363B7DF-4B73-4F78-A43F-FBBA936AF8F1", "B600B020-85DE-40DA-9555-C070A8500929",
    "5483671D-2B2D-4256-BB7F-565DED23E274", "F106F2AF-20A8-4700-ADC5-3815BD91ADB1",
    "26152BDD-E582-4090-B361-6A309A68A8F1", "93617539-8256-4891-A7EF-FFBAA32988CC",
    "0F300AF9-36C0-4FE3-A249-430CAD8D5134", "1C7AD654-30EC-4C86-A271-F059FEDE1F85",
    "186D1BEB-FA9F-47C1-B0AD-57773D9A99B7", "95456F21-8366-4480-8ECA-7103C927B8E3",
    "374524F5-C92B-45EF-99DB-2E57F05714FC", "D4280789-8082-4C05-9C7A-DC9988DBA27C",
    "6EF44F11-A0E7-488F-847C-3A10E13230CC", "3AB90527-D9A7-4757-877B-5447F19BD2C1",
    "DB12B0D7-6C79-425A-A2BB-02C4A1B14D62", "1352D71E-D3FA-4643-AE63-A30D7C21A4AE",
    "6089001E-B8A7-4CC3-ACAE-F51E26D90B8E", "9A5481D2-F1A5-4CD5-AC85-ABD7A15BDD49",
    "8B350A18-BBAA-406F-868E-0AD5DAC717D7", "0CBED00C-EEEB-4DA1-9DA9-C3DF4E72A828",
    "071CDC49-99E6-407C-96ED-3867F02AFEA9", "896ED69B-BD36-432F-A582-28528478F8CA",
    "FC450FC7-A450-4F98-96E4-229AB1A1B96A", "4CBD6D82-55E2-4E1F-84A9-52F7BDBF4C4E",
    "EA8E4D6B-1D66-41F1-AAAD-8DE060E96020", "712E5B73-1263-4C73-979F-ABEB0C1DC870",
    "15FF8B5A-7FC8-4E23-BF75-B22C96FB260C", "BE641414-C624-4789-BEDF-DDF1C9935CE6",
    "02FDC940-6251-4849-83C9-0261A9102459", "B40653C5-7BAB-4C3F-95E5-F42BAF2FA4E8",
    "A1136031-2814-44F1-9A66-48848BEDC922", "6BD6CFAF-520F-4223-A614-04B210439B9B",
    "D67E6951-D5B2-4D5F-B6B0-FF24BFC1D096", "03DC3E79-7F64-4E54-B501-B996E18FFAF5",
    "F67A4BA3-A179-49B2-B982-91B721838EF3",
};

// Expects digits and upper-case letters, as in the table above; other characters are not detected.
uint8_t HexByte(const char* text) {
    auto nibble = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10); };
    return static_cast<uint8_t>(nibble(text[0]) << 4 | nibble(text[1]));
}

// The first three groups are stored with their bytes reversed and the rest in text order: the
// leading group C363B7DF becomes DF B7 63 C3. The positions in AT also step over the dashes.
Guid ParseGuid(const char* text) {
    // Text byte positions of the stored bytes 0-15.
    static constexpr uint8_t AT[16] = {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};
    uint8_t bytes[16];
    for (unsigned i = 0; i < 16; ++i)
        bytes[i] = HexByte(text + AT[i]);
    Guid guid;
    std::memcpy(&guid, bytes, sizeof guid);
    return guid;
}

// Answers 0 for a field outside the arena, which callers cannot tell from a stored 0.
uint32_t Field32(const void* record, uint32_t offset) {
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
    return field ? BytesLoadLe32(field) : 0;
}
float FieldFloat(const void* record, uint32_t offset) {
    const uint32_t bits = Field32(record, offset);
    float value;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
// The bytes a slot of the record names, or null.
const uint8_t* FieldSlot(const void* record, uint32_t offset, uint32_t bytes) {
    return ContentArenaRange(Field32(record, offset), bytes);
}

// A restricted palette needs both answers from the owner: flagged palettes allowed, and no
// developer view.
bool PaletteUsable(const void* palette, const ISkillbarOwner& query) {
    return !(Field32(palette, PALETTE_FLAGS) & PALETTE_RESTRICTED) ||
           (query.AllowFlaggedPalettes() && !query.IsDeveloperView());
}

bool LocaleAllows(const void* skill, uint32_t locale) {
    // The bound is tested first because the locale indexes the flag table; a locale of 3 or more
    // allows no skill.
    return locale < 3 && (Field32(skill, SKILL_FLAGS) & SKILL_LOCALE_FLAG[locale]);
}

// Every condition must hold, and most fields have a value that switches theirs off: 0 for the
// effect, content reference, stance and requirements, 17 for the profession and 2 for the map
// mode. The skip argument drops only the player's own checks, which are having the skill and
// requirements A and B; level, profession, weapons and the others still apply.
bool CandidateHolds(const uint8_t* candidate, const ISkillbarOwner& query, bool skip, const void* skill) {
    auto field = [&](uint32_t offset) { return BytesLoadLe32(candidate + offset); };
    if (!skip && !query.PlayerHasSkill(skill))
        return false;
    if (field(CANDIDATE_EFFECT) && !query.HasEffect(field(CANDIDATE_EFFECT)))
        return false;
    if (field(CANDIDATE_MAP_MODE) != CANDIDATE_ANY_MAP_MODE && field(CANDIDATE_MAP_MODE) != query.IsMapNonDefaultMode())
        return false;
    if (query.GetEffectiveLevel() < field(CANDIDATE_MIN_LEVEL))
        return false;
    if (field(CANDIDATE_PROFESSION) != CANDIDATE_ANY_PROFESSION && field(CANDIDATE_PROFESSION) != query.GetProfession())
        return false;
    // The minimum rank counts only together with a content reference: the owner's second word must
    // name that reference and its first word must reach the rank.
    if (field(CANDIDATE_CONTENT_REF) &&
        (query.GetContentWord2() != field(CANDIDATE_CONTENT_REF) || query.GetContentWord1() < field(CANDIDATE_MIN_RANK)))
        return false;
    if (field(CANDIDATE_STANCE) && field(CANDIDATE_STANCE) != query.GetStanceClass())
        return false;
    if (!skip && field(CANDIDATE_REQUIREMENT_A) && !query.PlayerHasRequirementA(field(CANDIDATE_REQUIREMENT_A)))
        return false;
    if (!skip && field(CANDIDATE_REQUIREMENT_B) && !query.PlayerHasRequirementB(field(CANDIDATE_REQUIREMENT_B)))
        return false;
    return CharSkillbar::WeaponTypeMatches(field(CANDIDATE_WEAPON_TYPE_2), query.GetItemWeaponType2()) &&
           CharSkillbar::WeaponTypeMatches(field(CANDIDATE_WEAPON_TYPE_3), query.GetItemWeaponType3());
}

// The first candidate of the palette's slot entry that holds (palettes the
// query may not use give none).
const void* FirstCandidateSkill(const void* palette, uint32_t slot, const ISkillbarOwner& query) {
    if (!PaletteUsable(palette, query))
        return nullptr;
    // Only the first matching entry is tried. When none of its candidates holds the answer is
    // null, even if a later entry would also fit the slot.
    const void* entry = CharSkillbar::FindPaletteSlotEntry(palette, slot, query);
    if (!entry)
        return nullptr;
    const uint32_t count = Field32(entry, PALETTE_ENTRY_CANDIDATE_COUNT);
    // Checked before the multiplication below, so a damaged count cannot ask for a huge range.
    DATA_CHECK(count < MAX_ENTRIES, nullptr, "skill palette: %u candidates", count);
    const uint8_t* candidates = FieldSlot(entry, PALETTE_ENTRY_CANDIDATES, count * CANDIDATE_BYTES);
    // An entry without candidates may have no range; that is simply no skill, not damaged content.
    DATA_CHECK(candidates || !count, nullptr, "skill palette: %u candidates outside the content", count);
    // This tests the core-stats profession, whereas a candidate's profession field is compared
    // with GetProfession(); the two come from separate owner calls.
    const bool skip = query.GetCoreStatsProfession() == PROFESSION_SKIPS_PLAYER_CHECKS;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* candidate = candidates + i * CANDIDATE_BYTES;
        // A skill outside the content is passed over and the next candidate gets its turn. Stored
        // order is therefore priority.
        const void* skill = ContentArenaRange(BytesLoadLe32(candidate + CANDIDATE_SKILL), SKILL_RECORD_BYTES);
        if (skill && CandidateHolds(candidate, query, skip, skill) && LocaleAllows(skill, query.GetLocale()))
            return skill;
    }
    return nullptr;
}

// Slots 5 to 7 use the second item palette, 8 and 9 the third, as in GetDefaultSlotPalette. One
// skill with any of the given bits is enough, and a missing palette just skips its slots.
bool WeaponSkillHasFlags(const ISkillbarOwner& query, uint32_t flags) {
    for (uint32_t slot = 5; slot <= 9; ++slot) {
        const void* palette = slot <= 7 ? query.GetItemPalette2() : query.GetItemPalette3();
        if (!palette)
            continue;
        const void* skill = FirstCandidateSkill(palette, slot, query);
        if (skill && (Field32(skill, SKILL_FLAGS) & flags))
            return true;
    }
    return false;
}

const void* Ability(const void* skill) { return FieldSlot(skill, SKILL_ABILITY, ABILITY_BYTES); }

}  // namespace

// The palette and weapon type are worked out here from the item, which must not be null because
// both helpers assert it.
CSkillbarOwnerItem::CSkillbarOwnerItem(const ISkillbarOwner& inner, uint32_t locale, const void* item)
    : CSkillbarOwnerLocale(inner, locale),
      m_palette(CharSkillbar::GetItemSkillPalette(item)),
      m_weaponType(CharSkillbar::GetItemWeaponType(item)) {}

namespace CharSkillbar {

// The test is not symmetric: a wanted 25 accepts held 25 or no weapon type, while a held 25
// satisfies only a wanted 25 or a wanted none.
bool WeaponTypeMatches(uint32_t wanted, uint32_t held) {
    if (wanted == SKILLBAR_WEAPON_TYPE_NONE)
        return true;
    if (wanted == 25)
        return held == SKILLBAR_WEAPON_TYPE_NONE || held == 25;
    return wanted == held;
}

// Fills the caller's array on first use, so its entries must start out null. Only a found palette
// is stored; a failed lookup leaves the entry null and is repeated on the next call. A stored
// pointer is returned without another check.
const void* GetCommonSkillPalette(const void* (&palettes)[SKILLBAR_COMMON_PALETTES], uint32_t index) {
    ASSERTMSG(index < SKILLBAR_COMMON_PALETTES, "commonSkillPalette < arrsize(m_skillPaletteDefs)");
    if (!palettes[index]) {
        const Content::CContext* content = ContentContext();
        const void* record = content ? content->FindByGuid(ParseGuid(COMMON_PALETTE_GUIDS[index])) : nullptr;
        // The content decides whether a palette exists; a missing one is no skill.
        DATA_CHECK(record && Field32(record, RECORD_TYPE) == Content::CONTENT_TYPE_SKILL_PALETTE, nullptr,
                   "common skill palette %u: no palette record", index);
        palettes[index] = record;
    }
    return palettes[index];
}

// Every slot entry of the palette for the bar slot, in order (the first
// alone when visit is empty or the palette is an any-slot one; it is
// answered).
static const void* ForEachPaletteSlotEntry(const void* palette, uint32_t slot, const ISkillbarOwner& query,
                                           const std::function<void(const uint8_t*)>& visit) {
    ASSERTMSG(palette, "skillPaletteDef");
    const uint32_t type = Field32(palette, PALETTE_TYPE);
    // An any-slot palette takes its first entry of the profession, whatever its slot.
    const bool anySlot = type == SKILL_PALETTE_ANY_SLOT;
    // Transformation palettes number their slots through the Ex mapping, so the same bar slot can
    // match a different stored value there.
    const uint32_t value =
        type == SKILL_PALETTE_TRANSFORMATION ? ConstCharSkillSlotIndexEx(slot) : ConstCharSkillSlotIndex(slot);
    const uint32_t count = Field32(palette, PALETTE_ENTRY_COUNT);
    DATA_CHECK(count < MAX_ENTRIES, nullptr, "skill palette: %u slot entries", count);
    const uint8_t* entries = FieldSlot(palette, PALETTE_ENTRIES, count * PALETTE_ENTRY_BYTES);
    DATA_CHECK(entries || !count, nullptr, "skill palette: %u slot entries outside the content", count);
    const uint32_t profession = query.GetCoreStatsProfession();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries + i * PALETTE_ENTRY_BYTES;
        const uint32_t entryProfession = BytesLoadLe32(entry + PALETTE_ENTRY_PROFESSION);
        const uint32_t entrySlot = BytesLoadLe32(entry + PALETTE_ENTRY_SLOT);
        // An entry profession of 0 fits every profession, and a stored slot of 25 fits every bar
        // slot.
        if ((!entryProfession || entryProfession == profession) &&
            (anySlot || entrySlot == PALETTE_ANY_SLOT_VALUE || entrySlot == value)) {
            // An empty visit turns the walk into a search for the first match. With a visitor each
            // match is handed over and the final answer is null, except on an any-slot palette,
            // which stops after one.
            if (!visit)
                return entry;
            visit(entry);
            if (anySlot)
                return entry;
        }
    }
    return nullptr;
}

const void* FindPaletteSlotEntry(const void* palette, uint32_t slot, const ISkillbarOwner& query) {
    // The nullptr becomes an empty std::function, which selects the search for the first match.
    return ForEachPaletteSlotEntry(palette, slot, query, nullptr);
}

const void* FindPaletteSkill(const void* palette, uint32_t slot, const ISkillbarOwner& query) {
    ASSERTMSG(palette, "skillPaletteDef");
    return FirstCandidateSkill(palette, slot, query);
}

// Whether a candidate may stand in a tooltip's page list: enabled, in this
// map's mode, of the owner's profession state, its trait active, its
// specialization chosen and its weapons held.
static bool CandidateUsable(const uint8_t* candidate, const ISkillbarOwner& query) {
    // Unlike CandidateHolds this does not ask about known skills, effects, level, content
    // reference, stance or requirements A and B. In return it tests the disabled flag, the trait
    // and the specialization, so the two can disagree about one candidate.
    auto field = [&](uint32_t offset) { return BytesLoadLe32(candidate + offset); };
    auto record = [&](uint32_t offset, uint32_t bytes) { return ContentArenaRange(field(offset), bytes); };
    if (field(CANDIDATE_FLAGS) & CANDIDATE_FLAG_DISABLED)
        return false;
    const uint32_t mapMode = field(CANDIDATE_MAP_MODE);
    // Only modes 0 and 1 restrict here; any other value passes.
    if ((mapMode == 0 || mapMode == 1) && mapMode != query.IsMapNonDefaultMode())
        return false;
    if (field(CANDIDATE_PROFESSION) != CANDIDATE_ANY_PROFESSION && field(CANDIDATE_PROFESSION) != query.GetProfession())
        return false;
    // A requirement outside the content is one nobody meets.
    if (field(CANDIDATE_TRAIT) && !query.PlayerHasActiveTrait(record(CANDIDATE_TRAIT, 1)))
        return false;
    if (field(CANDIDATE_SPECIALIZATION) && !query.PlayerHasSpecialization(record(CANDIDATE_SPECIALIZATION, 1)))
        return false;
    return WeaponTypeMatches(field(CANDIDATE_WEAPON_TYPE_2), query.GetItemWeaponType2()) &&
           WeaponTypeMatches(field(CANDIDATE_WEAPON_TYPE_3), query.GetItemWeaponType3());
}

// Adds to pages without clearing it, and skills already in the list are not added again.
// Candidates with an alternate or a predecessor each get a page, but of the remaining first skills
// only one is kept over all matching entries.
void GetPaletteSlotSkills(const void* palette, uint32_t slot, const ISkillbarOwner& query,
                          TArray<const void*>* pages) {
    ASSERTMSG(pages, "pages");
    if (!palette || !PaletteUsable(palette, query))
        return;
    // The page of the first skill kept, and whether it needs a trait.
    int root = -1;
    bool rootTraited = false;
    // A failed check inside the visitor gives up that entry alone; the walk goes on with the next
    // one.
    ForEachPaletteSlotEntry(palette, slot, query, [&](const uint8_t* entry) {
        const uint32_t count = BytesLoadLe32(entry + PALETTE_ENTRY_CANDIDATE_COUNT);
        DATA_CHECK_VOID(count < MAX_ENTRIES, "skill palette: %u candidates", count);
        const uint8_t* candidates =
            ContentArenaRange(BytesLoadLe32(entry + PALETTE_ENTRY_CANDIDATES), count * CANDIDATE_BYTES);
        DATA_CHECK_VOID(candidates || !count, "skill palette: %u candidates outside the content", count);
        auto find = [&](uint32_t skillOffset) -> const uint8_t* {
            // Predecessors are looked for only among the same entry's candidates, by comparing the
            // stored skill offsets; the first match is taken.
            for (uint32_t i = 0; i < count; ++i)
                if (BytesLoadLe32(candidates + i * CANDIDATE_BYTES + CANDIDATE_SKILL) == skillOffset)
                    return candidates + i * CANDIDATE_BYTES;
            return nullptr;
        };
        // Its chain back to a first skill; a chain that comes round to the
        // candidate itself (or runs longer than the entry) ends there.
        auto chainUsable = [&](const uint8_t* candidate) {
            const uint8_t* at = candidate;
            // For A, then B after A, then C after B, testing C visits B and A; if A is unusable, B
            // and C are dropped too. A predecessor missing from the entry ends the chain as
            // usable. The step limit stops loops that never come back to the candidate.
            for (uint32_t steps = 0; steps < count; ++steps) {
                const uint32_t predecessor = BytesLoadLe32(at + CANDIDATE_PREDECESSOR);
                at = predecessor ? find(predecessor) : nullptr;
                if (!at || at == candidate)
                    return true;
                if (!CandidateUsable(at, query))
                    return false;
            }
            return true;
        };
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* candidate = candidates + i * CANDIDATE_BYTES;
            const void* skill = ContentArenaRange(BytesLoadLe32(candidate + CANDIDATE_SKILL), SKILL_RECORD_BYTES);
            if (!skill || !CandidateUsable(candidate, query) || !chainUsable(candidate) ||
                !LocaleAllows(skill, query.GetLocale()))
                continue;
            // Several candidates, or several matching entries, can name the same skill; it gets
            // one page.
            bool present = false;
            for (const void* page : *pages)
                present |= page == skill;
            if (present)
                continue;
            const bool traited = BytesLoadLe32(candidate + CANDIDATE_TRAIT) != 0;
            // Alternates and chained skills bypass the contest for the root page below, so they
            // neither replace it nor are replaced.
            if (BytesLoadLe32(candidate + CANDIDATE_ALTERNATE) || BytesLoadLe32(candidate + CANDIDATE_PREDECESSOR)) {
                pages->Add(skill);
            } else if (root < 0) {
                // The index Add answers is kept so that this page can be removed later if a
                // traited skill takes over.
                root = static_cast<int>(pages->Add(skill));
                rootTraited = traited;
            } else if (!rootTraited && traited) {
                // A first skill its trait brings replaces the plain one.
                pages->RemoveAt(static_cast<unsigned>(root));
                // The index must be taken again because the new skill is added, not written over
                // the old one. With plain P, then traited T, then traited U, P is replaced by T
                // and U is left out: a traited root is final.
                root = static_cast<int>(pages->Add(skill));
                rootTraited = true;
            }
        }
    });
}

// Accepts a null palette, on which FindPaletteSkill would assert. The default palette of a slot
// may well be null.
const void* GetPaletteSkillForSlot(const void* palette, uint32_t slot, const ISkillbarOwner& query) {
    return palette ? FindPaletteSkill(palette, slot, query) : nullptr;
}

// Slots 0 to 4 come from the build, 5 to 7 from the second item palette, 8 and 9 from the third
// and 17 from the first. The slots in between have no default palette and give null; a slot of
// SKILLBAR_SLOTS or more is a caller's error.
const void* GetDefaultSlotPalette(uint32_t slot, const ISkillbarOwner& query) {
    ASSERTMSG(slot < SKILLBAR_SLOTS, "No valid case for switch variable 'slot'");
    if (slot <= 4)
        return query.GetBuildPaletteForSlot(slot);
    if (slot <= 7)
        return query.GetItemPalette2();
    if (slot <= 9)
        return query.GetItemPalette3();
    return slot == 17 ? query.GetItemPalette1() : nullptr;
}

const void* GetDefaultSlotSkill(uint32_t slot, const ISkillbarOwner& query) {
    return GetPaletteSkillForSlot(GetDefaultSlotPalette(slot, query), slot, query);
}

// The owner's own answer for the slot wins; only a null one falls back to the palette rules.
const void* GetSlotSkillOrDefault(uint32_t slot, const ISkillbarOwner& query) {
    if (const void* skill = query.GetSlotSkill(slot))
        return skill;
    return GetDefaultSlotSkill(slot, CSkillbarOwnerForward(query));
}

// Derives the bar slot from the palette's type, for callers that have a palette but no slot. A
// utility palette is looked up as slot 1 whichever utility slot it is meant for.
const void* GetPaletteSkill(const void* palette, const ISkillbarOwner& query, uint32_t locale) {
    ASSERTMSG(palette, "skillPaletteDef");
    uint32_t slot;
    switch (Field32(palette, PALETTE_TYPE)) {
        case SKILL_PALETTE_ELITE: slot = 4; break;
        case SKILL_PALETTE_HEAL: slot = 0; break;
        case SKILL_PALETTE_PROFESSION: slot = 12; break;
        case SKILL_PALETTE_UTILITY: slot = 1; break;
        default:
            // The palette's type is the content's: another type has no own slot.
            DATA_CHECK(false, nullptr, "Skill palette is not Elite, Heal or Utility: type %u",
                       Field32(palette, PALETTE_TYPE));
    }
    // The wrapper lives until this call returns, so the given locale applies to this lookup alone.
    return FindPaletteSkill(palette, slot, CSkillbarOwnerLocale(query, locale));
}

// Slots 12 to 16 mirror slots 0 to 4: for slot 14 the default skill of slot 2 is found and its
// ability names the companion. The default skill is used even when the owner has another one in
// that slot.
const void* GetCompanionSkill(uint32_t slot, const ISkillbarOwner& query) {
    if (slot < 12 || slot > 16)
        return nullptr;
    const void* standard = GetDefaultSlotSkill(slot - 12, query);
    const void* ability = standard ? Ability(standard) : nullptr;
    if (!ability)
        return nullptr;
    // A companion palette takes precedence and is searched with the companion slot, not the
    // mirrored one. Its answer is final: when it gives no skill, the ability's single companion
    // skill is not tried.
    if (const void* palette = FieldSlot(ability, ABILITY_COMPANION_PALETTE, PALETTE_RECORD_BYTES))
        return FindPaletteSkill(palette, slot, query);
    return FieldSlot(ability, ABILITY_COMPANION_SKILL, SKILL_RECORD_BYTES);
}

bool SkillIsAttack(const void* skill) {
    ASSERTMSG(skill, "skillDef");
    const void* ability = Ability(skill);
    DATA_CHECK(ability, false, "skill %u: no ability", Field32(skill, RECORD_DATA_ID));
    // Both parts are needed: a positive range on the ability and neither of the two excluding
    // flags on the skill.
    return FieldFloat(ability, ABILITY_RANGE) > 0.0f && !(Field32(skill, SKILL_FLAGS) & SKILL_FLAG_NOT_ATTACK);
}

// Bit 28 or bit 29 is enough; the skill does not need both.
bool WeaponSkillHasFlagA(const ISkillbarOwner& query) { return WeaponSkillHasFlags(query, SKILL_FLAGS_A); }
bool WeaponSkillHasFlagB(const ISkillbarOwner& query) { return WeaponSkillHasFlags(query, SKILL_FLAGS_B); }

// Only item types 6 and 18 carry a palette. Null also covers type data or a palette outside the
// content, so callers must expect it for any item.
const void* GetItemSkillPalette(const void* item) {
    ASSERTMSG(item, "itemDef");
    const uint32_t type = Field32(item, ITEM_TYPE);
    if (type != SKILLBAR_ITEM_TYPE_WEAPON && type != SKILLBAR_ITEM_TYPE_KIT)
        return nullptr;
    const uint8_t* data = FieldSlot(item, ITEM_TYPE_DATA, ITEM_DATA_BYTES);
    return data ? ContentArenaRange(BytesLoadLe32(data + ITEM_DATA_PALETTE), PALETTE_RECORD_BYTES) : nullptr;
}

uint32_t GetItemWeaponType(const void* item) {
    ASSERTMSG(item, "itemDef");
    // Narrower than GetItemSkillPalette: type 18 alone reads a weapon type, so a type 6 item can
    // bring a palette while answering no weapon type.
    if (Field32(item, ITEM_TYPE) != SKILLBAR_ITEM_TYPE_KIT)
        return SKILLBAR_WEAPON_TYPE_NONE;
    const uint8_t* data = FieldSlot(item, ITEM_TYPE_DATA, ITEM_DATA_BYTES);
    return data ? BytesLoadLe32(data + ITEM_DATA_WEAPON_TYPE) : SKILLBAR_WEAPON_TYPE_NONE;
}

}  // namespace CharSkillbar
