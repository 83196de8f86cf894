// The skill-palette rules and the common character helpers over content
// records written by the project's writer, with a scripted owner query.

#include <functional>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Collections/BitArray.h"
#include "Vara/Char/CharCommon.h"
#include "Vara/Char/CharSkillbar.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace Content;
using namespace ContentSchema;
using Candidate = CContentPackBuilder::PaletteCandidate;
using Entry = CContentPackBuilder::PaletteEntry;

// Locale bits of a skill's flags. A skill may carry both, as skill 8 does, and is then offered on
// land and in water.
constexpr uint32_t LAND = 1u << 26, AQUATIC = 1u << 28;

// An owner whose answers the test sets.
struct FakeOwner final : ISkillbarOwner {
    bool HasEnduranceForSkill(const void*) const override { return true; }
    bool HasHealthForSkill(const void*) const override { return true; }
    bool HasResourceForSkill(const void*) const override { return true; }
    bool HasSlot10Skill() const override { return false; }
    bool IsSkillReady(const void*) const override { return true; }
    bool QueryOwner3(uint32_t, uint32_t, uint32_t) const override { return true; }
    uint32_t GetLocale() const override { return locale; }
    uint32_t GetStanceClass() const override { return stance; }
    // Effective and real level come from the same field, so a test cannot tell by this owner which
    // of the two a rule asks for.
    uint32_t GetEffectiveLevel() const override { return level; }
    uint32_t GetLevel() const override { return level; }
    uint32_t IsMapNonDefaultMode() const override { return mapMode; }
    const void* GetItemPalette1() const override { return nullptr; }
    const void* GetItemPalette2() const override { return mainPalette; }
    uint32_t GetItemWeaponType2() const override { return weaponType2; }
    const void* GetItemPalette3() const override { return nullptr; }
    uint32_t GetItemWeaponType3() const override { return SKILLBAR_WEAPON_TYPE_NONE; }
    uint32_t GetCoreStatsProfession() const override { return coreProfession; }
    uint32_t GetProfession() const override { return profession; }
    uint32_t GetContentWord1() const override { return rank; }
    uint32_t GetContentWord2() const override { return contentRef; }
    const void* GetSlotSkill(uint32_t slot) const override { return slot == 1 ? slotSkill : nullptr; }
    // Both arguments are ignored: every slot and locale gets the one build palette the test sets.
    const void* GetBuildPalette(uint32_t, uint32_t) const override { return buildPalette; }
    const void* GetBuildPaletteForSlot(uint32_t slot) const override { return GetBuildPalette(slot, locale); }
    bool HasEffect(uint32_t id) const override { return id == effect; }
    bool AllowFlaggedPalettes() const override { return allowFlagged; }
    bool IsDeveloperView() const override { return developer; }
    bool IsDowned() const override { return false; }
    bool PlayerHasSkill(const void*) const override { return hasSkills; }
    // Requirements A and B share one field, while C is never met. With the default 0, an id of 0
    // counts as held, as it does for HasEffect.
    bool PlayerHasRequirementA(uint32_t id) const override { return id == requirement; }
    bool PlayerHasRequirementB(uint32_t id) const override { return id == requirement; }
    bool PlayerHasRequirementC(uint32_t) const override { return false; }

    // With these defaults no candidate of the utility palette that Build writes holds: level 10 is
    // under 20, profession 2 is not 3, and there is no effect 7, reference 44, requirement 12 or
    // map mode. A test therefore changes only the fields its candidate waits for.
    uint32_t locale = CHAR_LOCALE_LAND, stance = 0, level = 10, mapMode = 0, weaponType2 = 5;
    uint32_t coreProfession = 2, profession = 2, rank = 0, contentRef = 0, effect = 0, requirement = 0;
    bool allowFlagged = false, developer = false, hasSkills = true;
    const void *mainPalette = nullptr, *buildPalette = nullptr, *slotSkill = nullptr;
};

// The number fills the first four bytes and a fixed mark the last one, so each number gives its
// own Guid and none is all zero. Tests find a palette again by building the same Guid.
Guid PaletteGuid(uint32_t n) {
    Guid guid = {};
    std::memcpy(&guid, &n, 4);
    reinterpret_cast<uint8_t*>(&guid)[15] = 0x5E;
    return guid;
}

// The first common palette's Guid in its stored byte order.
constexpr uint8_t DOWNED_PALETTE_BYTES[16] = {0xDF, 0xB7, 0x63, 0xC3, 0x73, 0x4B, 0x78, 0x4F,
                                              0xA4, 0x3F, 0xFB, 0xBA, 0x93, 0x6A, 0xF8, 0xF1};

// Each test calls Build first, which writes one pack and loads it. Skill and Palette then return
// records of the loaded content, so results are compared by address.
class CharSkillbarRules : public ContentArchiveTest {
protected:
    // Skills 1-9; palettes by Guid 1-6; a kit item 50 and a sword 51;
    // species 60 with a model record; a world definition.
    void Build() {
        CContentPackBuilder pack(0);
        for (uint32_t type : {CONTENT_TYPE_SKILL, CONTENT_TYPE_SKILL_PALETTE, CONTENT_TYPE_ITEM, CONTENT_TYPE_SPECIES,
                              CONTENT_TYPE_SPECIES_MODEL, CONTENT_TYPE_WORLD})
            pack.SetStandardTypeInfo(type);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        uint32_t skill[10] = {}, companionSlot = 0;
        // Indexed by skill id, with index 0 unused. Skill 6 is the only one that is aquatic alone,
        // and skill 7 adds the bit that keeps it from counting as an attack.
        const uint32_t flags[10] = {0, LAND, LAND, LAND, LAND, LAND, AQUATIC, LAND | 0x1000, LAND | AQUATIC, LAND};
        for (uint32_t id = 1; id <= 9; ++id) {
            // The offset is kept because the fields below, the palette candidates and the
            // companion link all refer to the skill by it.
            skill[id] = pack.RecordOffset(
                pack.AddStandardRecord(CONTENT_TYPE_SKILL, 0, nullptr, 0, id, nullptr, nullptr, SKILL_RECORD_BYTES));
            pack.SetU32(skill[id] + SKILL_FLAGS, flags[id]);
            const uint32_t ability = pack.AddBytes(ABILITY_BYTES);
            const float range = id == 9 ? 0.0f : 900.0f;
            uint32_t bits;
            // The pack takes 32-bit words, so the float is stored as its bit pattern and not
            // converted to an integer.
            std::memcpy(&bits, &range, 4);
            pack.SetU32(ability + ABILITY_RANGE, bits);
            pack.SetLocalSlot(skill[id] + SKILL_ABILITY, ability);
            if (id == 2)  // skill 2's companion is skill 9
                companionSlot = ability + ABILITY_COMPANION_SKILL;
        }
        // Set after the loop, because skill 9 has no offset yet when skill 2's ability is made.
        pack.SetLocalSlot(companionSlot, skill[9]);
        // Utility palette: candidates tried in order, each behind one condition.
        Candidate c[7] = {{skill[1]}, {skill[2]}, {skill[3]}, {skill[4]}, {skill[6]}, {skill[5]}, {skill[8]}};
        // The order of the candidates is part of the tests, since the first usable one wins. An
        // owner who meets two conditions gets the earlier skill.
        c[0].effect = 7;
        c[1].minLevel = 20;
        c[2].profession = 3;
        // Both parts must hold: reference 44 at rank 1 passes this candidate by, at rank 2 it
        // gives skill 4.
        c[3].contentRef = 44, c[3].minRank = 2;
        c[4].stance = 0;  // skill 6 is aquatic only
        // The tests expect weapon type 25 here to accept an owner with 24 or 25, but not the
        // default 5.
        c[5].requirementA = 12, c[5].weaponType2 = 25;
        c[6].mapMode = 1;
        // An entry is a profession (0 for any), a slot value, its candidates and their count. The
        // entry of profession 4 stands first and offers skill 3 alone, the general one offers all
        // seven. The tests reach value 15 through both slot 1 and slot 2.
        const Entry utility[] = {{4, 15, &c[2], 1}, {0, 15, c, 7}};
        const Guid g1 = PaletteGuid(1), g2 = PaletteGuid(2), g3 = PaletteGuid(3), g4 = PaletteGuid(4),
                   g5 = PaletteGuid(5);
        pack.AddSkillPalette(0, &g1, SKILL_PALETTE_UTILITY, 0, utility, 2);
        pack.AddSkillPalette(0, &g2, SKILL_PALETTE_UTILITY, 1, utility + 1, 1);  // restricted
        // Transformation slots 0-8 are values 16-24; the any-slot palette takes any entry.
        const Entry transform[] = {{0, 17, &c[6], 1}, {0, 2, &c[4], 1}};
        pack.AddSkillPalette(0, &g3, SKILL_PALETTE_TRANSFORMATION, 0, transform, 2);
        pack.AddSkillPalette(0, &g4, SKILL_PALETTE_ANY_SLOT, 0, transform + 1, 1);
        // A weapon palette: slot 5 (value 3) gives skill 6 (aquatic) in water, skill 5 on land.
        Candidate w[2] = {{skill[6]}, {skill[5]}};
        // The aquatic skill stands first, and on land its missing bit makes the lookup go on to
        // skill 5. The entry of value 4 has no candidates at all.
        const Entry weapon[] = {{0, 3, w, 2}, {0, 4, &c[0], 0}};
        // The offset is kept for the items below. The palette has the heal type, which is why
        // GetPaletteSkill later takes slot 0 as its own.
        const uint32_t weaponPalette = pack.RecordOffset(pack.AddSkillPalette(0, &g5, SKILL_PALETTE_HEAL, 0, weapon, 2));
        Guid downed;
        std::memcpy(&downed, DOWNED_PALETTE_BYTES, 16);
        // An empty palette is enough, as the test reads only its type. The elite type sets it
        // apart from the other palettes of this pack.
        pack.AddSkillPalette(0, &downed, SKILL_PALETTE_ELITE, 0, nullptr, 0);
        for (uint32_t id : {50u, 51u}) {
            const uint32_t item = pack.RecordOffset(
                pack.AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, id, nullptr, nullptr, ITEM_RECORD_BYTES));
            // The two items differ in their type alone. They share the palette and weapon type 7,
            // so any difference in a result comes from the item type.
            pack.SetU32(item + ITEM_TYPE, id == 50 ? 18 : 6);
            const uint32_t data = pack.AddBytes(ITEM_DATA_BYTES);
            pack.SetLocalSlot(data + ITEM_DATA_PALETTE, weaponPalette);
            pack.SetU32(data + ITEM_DATA_WEAPON_TYPE, 7);
            pack.SetLocalSlot(item + ITEM_TYPE_DATA, data);
        }
        const uint32_t species = pack.RecordOffset(
            pack.AddStandardRecord(CONTENT_TYPE_SPECIES, 0, nullptr, 0, 60, nullptr, nullptr, SPECIES_RECORD_BYTES));
        auto setFloat = [&](uint32_t at, float value) {
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            pack.SetU32(at, bits);
        };
        setFloat(species + SPECIES_BODY_SCALE, 1.5f);
        setFloat(species + SPECIES_BODY_HEIGHT, 2.25f);
        setFloat(species + SPECIES_BODY_WIDTH, 0.75f);
        pack.SetU32(species + SPECIES_FLAGS, 0x1802);
        // Stored as an integer, unlike the scale, height and width. The copied body value is
        // expected as the float 42.0.
        pack.SetU32(species + SPECIES_BODY_SIZE, 42);
        pack.SetU32(species + SPECIES_BODY_KIND, 3);
        for (uint32_t n = 0; n < 2; ++n) {
            const uint32_t model = pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_SPECIES_MODEL, 0, nullptr, 0,
                                                                            70 + n, nullptr, nullptr,
                                                                            SPECIES_MODEL_RECORD_BYTES));
            // Only the second model, id 71, names the species. Model 70 comes first with no
            // species, so a search that took the first model would fail the test.
            if (n)
                pack.SetLocalSlot(model + SPECIES_MODEL_SPECIES, species);
        }
        const uint32_t world = pack.RecordOffset(
            pack.AddStandardRecord(CONTENT_TYPE_WORLD, 0, nullptr, 0, 1, nullptr, nullptr, RECORD_HEADER_BYTES + 8));
        // The ids are out of order, and the last lies beyond the limit, so it must be left out
        // without stopping the others.
        const uint32_t ids[] = {1001, 2003, 40, CHAR_WORLD_ID_LIMIT + 5};
        const uint32_t list = pack.AddBytes(sizeof ids);
        for (uint32_t i = 0; i < 4; ++i)
            pack.SetU32(list + i * 4, ids[i]);
        pack.SetLocalSlot(world + WORLD_IDS, list);
        pack.SetU32(world + WORLD_ID_COUNT, 4);
        WritePacks({&pack});
        // ASSERT_TRUE can leave only a function that returns void, so Build returns nothing and
        // reports a failed load this way.
        ASSERT_TRUE(Load());
    }
    // Usable only after Build, as it asks the content that was loaded there.
    static const void* Skill(uint32_t id) { return ContentContext()->GetSkillDef(id); }
    static const void* Palette(uint32_t n) { return ContentContext()->FindByGuid(PaletteGuid(n)); }

    FakeOwner m_owner;
};

TEST_F(CharSkillbarRules, TheFirstCandidateWhoseConditionsHoldIsTheSlotsSkill) {
    Build();
    const void* utility = Palette(1);
    ASSERT_NE(utility, nullptr);
    // Each case changes a default owner just enough to reach one candidate. With reference 44 and
    // rank 1, candidate 3 fails its minimum of 2 and the map mode brings skill 8 at the end of the
    // list; with rank 2 the same reference stops at skill 4.
    const struct {
        const char* what;
        void (*set)(FakeOwner&);
        uint32_t skill;  // 0: none
    } cases[] = {
        {"required effect", [](FakeOwner& o) { o.effect = 7; }, 1},
        {"minimum level", [](FakeOwner& o) { o.level = 20; }, 2},
        {"profession (entry of profession 4 first)", [](FakeOwner& o) { o.profession = 3; }, 3},
        {"content reference below rank", [](FakeOwner& o) { o.contentRef = 44, o.rank = 1, o.mapMode = 1; }, 8},
        {"content reference at rank", [](FakeOwner& o) { o.contentRef = 44, o.rank = 2; }, 4},
        {"aquatic skill in water", [](FakeOwner& o) { o.locale = CHAR_LOCALE_AQUATIC; }, 6},
        {"requirement A with no main hand", [](FakeOwner& o) { o.requirement = 12, o.weaponType2 = 24; }, 5},
        {"requirement A, other weapon", [](FakeOwner& o) { o.requirement = 12; }, 0},
        {"non-default map mode", [](FakeOwner& o) { o.mapMode = 1; }, 8},
        {"player lacks the skills", [](FakeOwner& o) { o.hasSkills = false, o.effect = 7; }, 0},
        {"profession 10 skips the player checks", [](FakeOwner& o) { o.hasSkills = false, o.coreProfession = 10, o.effect = 7; }, 1},
    };
    for (const auto& c : cases) {
        // A new owner for each case, so that no setting carries over to the next.
        FakeOwner owner;
        c.set(owner);
        EXPECT_EQ(CharSkillbar::FindPaletteSkill(utility, 2, owner), c.skill ? Skill(c.skill) : nullptr) << c.what;
    }
    // The entry of profession 4 answers for core profession 4 only.
    FakeOwner four;
    // The two professions are read at different steps: the core one picks the entry, the other is
    // compared with the candidate's profession 3. Both must be set for this entry to give a skill.
    four.coreProfession = 4, four.profession = 3;
    EXPECT_EQ(CharSkillbar::FindPaletteSkill(utility, 1, four), Skill(3));
    // Slot 0 maps to value 2, which the utility palette has no entry for.
    EXPECT_EQ(CharSkillbar::FindPaletteSlotEntry(utility, 0, m_owner), nullptr);
}

TEST_F(CharSkillbarRules, RestrictedTransformationAndAnySlotPalettes) {
    Build();
    FakeOwner o;
    // These values fit the candidate of skill 5, so the results below depend only on the palette's
    // restriction: none by default, skill 5 once flagged palettes are allowed, and none again in
    // the developer view even though they are still allowed.
    o.requirement = 12, o.weaponType2 = 25;
    EXPECT_EQ(CharSkillbar::FindPaletteSkill(Palette(2), 2, o), nullptr);
    o.allowFlagged = true;
    EXPECT_EQ(CharSkillbar::FindPaletteSkill(Palette(2), 2, o), Skill(5));
    o.developer = true;
    EXPECT_EQ(CharSkillbar::FindPaletteSkill(Palette(2), 2, o), nullptr);

    FakeOwner water;
    // The map mode is for skill 8, the candidate of value 17, and its two locale bits let it pass
    // in water. The aquatic locale is for skill 6 in the any-slot palette.
    water.locale = CHAR_LOCALE_AQUATIC, water.mapMode = 1;
    EXPECT_EQ(CharSkillbar::FindPaletteSkill(Palette(3), 1, water), Skill(8));  // transformation slot 1 -> 17
    EXPECT_EQ(CharSkillbar::FindPaletteSkill(Palette(3), 0, water), nullptr);   // 16: no entry
    EXPECT_EQ(CharSkillbar::FindPaletteSkill(Palette(3), 9, water), nullptr);   // standard mapping: 7
    // Slots with different slot values, or none of their own, all have to reach the single entry.
    for (uint32_t slot : {0u, 7u, 18u})
        EXPECT_EQ(CharSkillbar::FindPaletteSkill(Palette(4), slot, water), Skill(6)) << slot;
}

TEST_F(CharSkillbarRules, DefaultsPaletteSkillsCompanionsAndItems) {
    Build();
    const void* kit = ContentContext()->GetItemDef(50);
    const void* sword = ContentContext()->GetItemDef(51);
    EXPECT_EQ(CharSkillbar::GetItemSkillPalette(kit), Palette(5));
    EXPECT_EQ(CharSkillbar::GetItemSkillPalette(sword), Palette(5));
    EXPECT_EQ(CharSkillbar::GetItemWeaponType(kit), 7u);
    // The sword's data holds the same 7 as the kit's, but it is not reported for an item that is
    // not a kit.
    EXPECT_EQ(CharSkillbar::GetItemWeaponType(sword), SKILLBAR_WEAPON_TYPE_NONE);

    FakeOwner o;
    // The main palette answers for weapon slot 5 and the build palette for slot 2. Level 20 is
    // needed for the latter: it meets the minimum of candidate 1, which gives skill 2, while level
    // 10 would leave no usable candidate.
    o.mainPalette = Palette(5), o.buildPalette = Palette(1), o.level = 20;
    EXPECT_EQ(CharSkillbar::GetDefaultSlotSkill(5, o), Skill(5));
    EXPECT_EQ(CharSkillbar::GetDefaultSlotSkill(2, o), Skill(2));
    EXPECT_EQ(CharSkillbar::GetDefaultSlotSkill(10, o), nullptr);
    // Skill 7 stands in no palette, so it can only come from the owner's slot 1. For slot 2 the
    // owner has no skill, and the default is used.
    o.slotSkill = Skill(7);
    EXPECT_EQ(CharSkillbar::GetSlotSkillOrDefault(1, o), Skill(7));
    EXPECT_EQ(CharSkillbar::GetSlotSkillOrDefault(2, o), Skill(2));
    // The heal palette's own slot is 0 (value 2): no entry; slot 5 is not its own.
    EXPECT_EQ(CharSkillbar::GetPaletteSkill(Palette(5), o, CHAR_LOCALE_LAND), nullptr);
    // A utility palette's own slot is 1, looked up in the locale given.
    o.level = 10, o.locale = CHAR_LOCALE_AQUATIC, o.requirement = 12, o.weaponType2 = 24;
    // The owner is in water but the lookup asks for land. Going by the owner's own locale would
    // stop at skill 6; with the given one that candidate fails, and requirement 12 with weapon
    // type 24 leads on to skill 5.
    EXPECT_EQ(CharSkillbar::GetPaletteSkill(Palette(1), o, CHAR_LOCALE_LAND), Skill(5));
    // Slot 14: the standard skill in slot 2 (skill 2 at level 20) names skill 9.
    o.level = 20, o.locale = CHAR_LOCALE_LAND, o.requirement = 0;
    // The level is back at 20 so that slot 2 holds skill 2, the one skill whose ability has its
    // companion set.
    EXPECT_EQ(CharSkillbar::GetCompanionSkill(14, o), Skill(9));
    EXPECT_EQ(CharSkillbar::GetCompanionSkill(11, o), nullptr);

    // Skill 5 has range 900 and lacks the 0x1000 bit. The next two skills each miss one of these
    // conditions.
    EXPECT_TRUE(CharSkillbar::SkillIsAttack(Skill(5)));
    EXPECT_FALSE(CharSkillbar::SkillIsAttack(Skill(7)));  // flag 0x1000
    EXPECT_FALSE(CharSkillbar::SkillIsAttack(Skill(9)));  // no range
}

TEST_F(CharSkillbarRules, KitItemsSuitTheLocaleTheirWeaponSkillsAllow) {
    Build();
    const void* kit = ContentContext()->GetItemDef(50);
    // In water the kit's slot-5 skill is the aquatic skill 6 (flag A); on land skill 5 (flag B).
    FakeOwner land, water;
    // Both owners can use the kit because its slot 5 entry has a skill for each locale.
    water.locale = CHAR_LOCALE_AQUATIC;
    EXPECT_TRUE(CharCommon::IsKitItemUsable(land, kit));
    EXPECT_TRUE(CharCommon::IsKitItemUsable(water, kit));
    EXPECT_FALSE(CharCommon::IsKitItemUsable(land, ContentContext()->GetItemDef(51)));  // not a kit
    // The adapters hold the kit in hand: aquatic it gives the flag-A skill, on land the flag-B one.
    EXPECT_TRUE(CharSkillbar::WeaponSkillHasFlagA(CSkillbarOwnerItem(land, CHAR_LOCALE_AQUATIC, kit)));
    // The adapter's locale replaces the owner's: the same land owner gets skill 6 or skill 5
    // depending on the argument. Skill 6 lacks the land bit, so the aquatic adapter has no flag B.
    EXPECT_TRUE(CharSkillbar::WeaponSkillHasFlagB(CSkillbarOwnerItem(land, CHAR_LOCALE_LAND, kit)));
    EXPECT_FALSE(CharSkillbar::WeaponSkillHasFlagB(CSkillbarOwnerItem(land, CHAR_LOCALE_AQUATIC, kit)));
}

TEST_F(CharSkillbarRules, CommonPalettesAreFoundByGuidOnceAndAMissingOneIsNone) {
    Build();
    // The caller owns this array of found palettes. It starts as null, and a successful lookup
    // stores its record at the palette's index.
    const void* palettes[SKILLBAR_COMMON_PALETTES] = {};
    const void* downed = CharSkillbar::GetCommonSkillPalette(palettes, 0);
    ASSERT_NE(downed, nullptr);
    EXPECT_EQ(U32(downed, PALETTE_TYPE), SKILL_PALETTE_ELITE);
    EXPECT_EQ(palettes[0], downed);
    // The count is taken before the call, so only failures logged by the missing palette are
    // measured. Index 34 has no record in this pack.
    const unsigned failures = DataCheckGetFailures();
    EXPECT_EQ(CharSkillbar::GetCommonSkillPalette(palettes, 34), nullptr);
    EXPECT_GT(DataCheckGetFailures(), failures);
}

TEST_F(CharSkillbarRules, SpeciesModelsBodyValuesAndWorlds) {
    Build();
    const void* species = ContentContext()->GetSpeciesDef(60);
    ASSERT_NE(species, nullptr);
    const void* model = CharCommon::FindSpeciesRecord(species);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(U32(model, RECORD_DATA_ID), 71u);
    // A record that no model refers to gives null. Here it is a skill, so the search compares
    // references and finds none.
    EXPECT_EQ(CharCommon::FindSpeciesRecord(ContentContext()->GetSkillDef(1)), nullptr);

    CharCommon::CharBodyValues body;
    CharCommon::CopySpeciesBodyValues(species, &body);
    // Exact comparison is fine here, since 1.5, 2.25 and 0.75 have exact binary forms and are
    // copied unchanged.
    EXPECT_EQ(body.scale, 1.5f);
    EXPECT_EQ(body.speciesFlags, 0x1802u);
    EXPECT_EQ(body.size, 42.0f);
    EXPECT_EQ(body.height, 2.25f);
    EXPECT_EQ(body.width, 0.75f);
    EXPECT_EQ(body.kind, 3u);

    // The damaged id is skipped with a log line; the others are set.
    TBitArray worlds;
    // Set beforehand to show that BuildWorldSet clears old members: 7 is not in the record's list
    // and must be gone afterwards.
    worlds.Set(7);
    const unsigned failures = DataCheckGetFailures();
    CharCommon::BuildWorldSet(&worlds);
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    for (uint32_t id : {40u, 1001u, 2003u})
        EXPECT_TRUE(worlds.Test(id)) << id;
    EXPECT_FALSE(worlds.Test(7));
    // A neighbour of 1001, to catch a set that marks more than the listed ids.
    EXPECT_FALSE(worlds.Test(1002));
}

// A slot entry's chain of skills, for the skill tooltip's pages.
class CharSkillbarChains : public ContentArchiveTest {
protected:
    static constexpr uint32_t TRAIT_TYPE = 60;
    // Skills 1-9 (9 aquatic), traits 101 and 102; palette n (Guid 9 + n)
    // has slot 2's entry (value 15) shaped by shapes[n] with count
    // candidates, then a second entry for that slot offering 4 again and 8.
    void Build(const std::vector<std::function<void(Candidate*)>>& shapes, uint32_t count) {
        // The records come first, because the shapes need the offsets in m_skill and m_trait. Each
        // shape receives a bare pointer to count candidates and must not write beyond them.
        CContentPackBuilder pack(0);
        for (uint32_t type : {CONTENT_TYPE_SKILL, CONTENT_TYPE_SKILL_PALETTE, TRAIT_TYPE})
            pack.SetStandardTypeInfo(type);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // A slot of offset 0 is none: no record of the test starts there.
        pack.AddBytes(16);
        for (uint32_t id = 1; id <= 9; ++id) {
            m_skill[id] = pack.RecordOffset(
                pack.AddStandardRecord(CONTENT_TYPE_SKILL, 0, nullptr, 0, id, nullptr, nullptr, SKILL_RECORD_BYTES));
            pack.SetU32(m_skill[id] + SKILL_FLAGS, id == 9 ? AQUATIC : LAND);
        }
        for (uint32_t n = 0; n < 2; ++n)
            m_trait[n] = pack.RecordOffset(
                pack.AddStandardRecord(TRAIT_TYPE, 0, nullptr, 0, 101 + n, nullptr, nullptr, TRAIT_RECORD_BYTES));
        Candidate later[2] = {{m_skill[4]}, {m_skill[8]}};
        // As alternates they show beside the first skill instead of competing with it for its
        // place. Skill 4 may already be on the pages from the first entry and must then not appear
        // twice.
        later[0].alternate = later[1].alternate = 1;
        for (uint32_t n = 0; n < shapes.size(); ++n) {
            std::vector<Candidate> candidates(count, Candidate{0});
            shapes[n](candidates.data());
            // The entry of value 16 is not slot 2's. It follows the two entries of value 15, whose
            // candidates are gathered together.
            const Entry entries[] = {{0, 15, candidates.data(), count}, {0, 15, later, 2}, {0, 16, later + 1, 1}};
            const Guid guid = PaletteGuid(9 + n);
            pack.AddSkillPalette(0, &guid, SKILL_PALETTE_UTILITY, 0, entries, 3);
        }
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
    // Turns the pages back into skill ids in page order. A skill listed twice would appear twice,
    // so comparing the vectors checks order and repeats as well as membership.
    std::vector<uint32_t> Pages(const ISkillbarOwner& owner, uint32_t palette = 0) const {
        TArray<const void*> pages;
        CharSkillbar::GetPaletteSlotSkills(ContentContext()->FindByGuid(PaletteGuid(9 + palette)), 2, owner, &pages);
        std::vector<uint32_t> ids;
        for (const void* page : pages)
            for (uint32_t id = 1; id <= 9; ++id)
                if (page == ContentContext()->GetSkillDef(id))
                    ids.push_back(id);
        return ids;
    }
    uint32_t m_skill[10] = {};
    uint32_t m_trait[2] = {};
};

// The player's active trait: the trait record of that id (0: none).
struct TraitOwner final : CSkillbarOwnerForward {
    explicit TraitOwner(const FakeOwner& inner, uint32_t trait) : CSkillbarOwnerForward(inner), active(trait) {}
    bool PlayerHasActiveTrait(const void* trait) const override {
        // A null trait or an active id of 0 answers false. Otherwise the id is read straight from
        // the record's bytes.
        return trait && active && BytesLoadLe32(static_cast<const uint8_t*>(trait) + RECORD_DATA_ID) == active;
    }
    uint32_t active;
};

TEST_F(CharSkillbarChains, ChainsAndAlternativesAllShowOnceAndATraitedFirstSkillReplacesThePlainOne) {
    // 1 a plain first skill, 2 its chain, 3 a first skill trait A brings,
    // 4 an alternative, 5 the chain after 3, 6 disabled, 7 only off the
    // default map mode, 9 aquatic (the last two alternatives).
    Build({[&](Candidate* c) {
        // Assigning the braces replaces the whole candidate, so the fields that differ from the
        // defaults are set after it; the other way round they would be lost.
        c[0] = {m_skill[1]};
        c[1] = {m_skill[2]}, c[1].predecessorOffset = m_skill[1];
        c[2] = {m_skill[3]}, c[2].traitOffset = m_trait[0];
        c[3] = {m_skill[4]}, c[3].alternate = 1;
        c[4] = {m_skill[5]}, c[4].predecessorOffset = m_skill[3];
        c[5] = {m_skill[6]}, c[5].flags = CANDIDATE_FLAG_DISABLED;
        c[6] = {m_skill[7]}, c[6].mapMode = 1, c[6].alternate = 1;
        c[7] = {m_skill[9]}, c[7].alternate = 1;
    }}, 8);
    FakeOwner plain, offMode;
    offMode.mapMode = 1;
    // Skill 3 lacks its trait, which also drops skill 5 behind it. Skill 4 comes from both entries
    // but shows once, and 8 is added by the second.
    EXPECT_EQ(Pages(plain), (std::vector<uint32_t>{1, 2, 4, 8}));
    // With trait 101 skill 3 takes the place of skill 1 and brings skill 5. Skill 2 stays although
    // the skill before it is no longer shown, and the pages keep the order of the candidates.
    EXPECT_EQ(Pages(TraitOwner(plain, 101)), (std::vector<uint32_t>{2, 3, 4, 5, 8}));
    EXPECT_EQ(Pages(TraitOwner(plain, 102)), (std::vector<uint32_t>{1, 2, 4, 8}));
    EXPECT_EQ(Pages(offMode), (std::vector<uint32_t>{1, 2, 4, 7, 8}));
}

TEST_F(CharSkillbarChains, OneFirstSkillStaysWhicheverComesFirstAndAChainBehindAnUnusableSkillIsOut) {
    // Each case becomes a palette of its own, with the same index. The tail is the same in all
    // four: 6 and 7 from the first entry, then 4 and 8 from the second.
    const struct {
        const char* what;
        uint32_t first, second;  // first skills; 3 needs trait A
        std::vector<uint32_t> pages;  // 4 comes again from the second entry
    } cases[] = {
        {"traited first, trait active", 3, 1, {3, 6, 7, 4, 8}},
        {"traited second, trait active", 1, 3, {3, 6, 7, 4, 8}},
        {"traited first, no trait", 3, 1, {1, 6, 7, 4, 8}},
        {"two plain first skills: the first", 2, 1, {2, 6, 7, 4, 8}},
    };
    std::vector<std::function<void(Candidate*)>> shapes;
    for (const auto& c : cases)
        shapes.push_back([&](Candidate* k) {
            k[0] = {m_skill[c.first]};
            k[1] = {m_skill[c.second]};
            // The trait goes with skill 3 in either position, so the first two cases differ only
            // in order.
            for (uint32_t i : {0u, 1u})
                if (k[i].skillOffset == m_skill[3])
                    k[i].traitOffset = m_trait[0];
            // 5 follows 4, which needs trait 102; 6 and 7 follow each other.
            k[2] = {m_skill[4]}, k[2].traitOffset = m_trait[1];
            // Trait 102 is never active here, so skill 4 is unusable in this entry and 5 is out.
            // The second entry offers 4 without a trait, but that does not bring 5 back.
            k[3] = {m_skill[5]}, k[3].predecessorOffset = m_skill[4];
            // Skills 6 and 7 name each other as predecessor. Following the chain back has to end
            // in spite of the loop, and both are expected on the pages.
            k[4] = {m_skill[6]}, k[4].predecessorOffset = m_skill[7];
            k[5] = {m_skill[7]}, k[5].predecessorOffset = m_skill[6];
        });
    Build(shapes, 6);
    FakeOwner plain;
    // Trait 101 is active for the first two cases, and the other two run with none. In the third
    // that leaves skill 1 as the only usable first skill, and in the fourth the earlier of two
    // plain ones stays.
    for (uint32_t n = 0; n < std::size(cases); ++n)
        EXPECT_EQ(Pages(TraitOwner(plain, n < 2 ? 101 : 0), n), cases[n].pages) << cases[n].what;
}

}  // namespace
