// The profession mechanics against content the test writes: the resource
// records of the legends (configuration entries 431-436), a legend chosen
// by its record (request 121, byte for byte at the loopback game peer), the
// upkeep the legends' energy affords beside the running skill's, the effect
// that keeps every attunement slot open, the legends' interface models held
// while they are the mechanic's, and the smaller kind operations.

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Agent/AgCommand.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliCharSkill.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliSkillOrder.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentValue.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"
#include "tests/Vara/Char/Cli/CharCliRequestFixture.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

using namespace CharClient;

// Legend state s (11-16) has resource record s - 10 through entry 420 + s;
// record 7 is no legend's. Skill 99 pays 1 energy a second while it runs.
// Kind H's entry 443 names a record whose one slot entry offers skill 99.
constexpr uint32_t UPKEEP_SKILL = 99;
constexpr float UPKEEP_SKILL_RATE = -1.0f;
constexpr Guid KIND_H_RESOURCE = {0x443, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

class CLegendConfig final : public IContentConfigTable {
public:
    // Entry 433 gives record 3, the one for legend 13. The answer points into the member cell, so
    // it holds only until the next call that finds a record overwrites it.
    const ContentValueCell* GetValue(uint32_t entry) override {
        const void* record = entry >= 431 && entry <= 436 ? ContentContext()->FindByDataId(CHAR_PROFESSION_RESOURCE_TYPE, entry - 430)
                             : entry == 443                ? ContentContext()->FindByGuid(KIND_H_RESOURCE)
                                                           : nullptr;
        if (!record)
            return nullptr;
        cell = ContentValueInitRecord(CHAR_PROFESSION_RESOURCE_TYPE, record);
        return &cell;
    }
    ContentValueCell cell = {};
};

// Must run between opening the content set and loading it, since it only adds to the pack being
// built. Records 1 to 6 are reached through the configuration entries; 7 exists so that a valid
// record of the right type can still be refused.
void WriteLegendContent(CTestContent& content) {
    for (uint32_t id = 1; id <= 7; ++id)
        content.Record(CHAR_PROFESSION_RESOURCE_TYPE, id, ContentSchema::RECORD_HEADER_BYTES);
    content.pack.SetStandardTypeInfo(Content::CONTENT_TYPE_SKILL);
    const uint32_t skill = content.Record(Content::CONTENT_TYPE_SKILL, UPKEEP_SKILL, ContentSchema::SKILL_RECORD_BYTES);
    const uint32_t ability = content.pack.AddBytes(ContentSchema::ABILITY_BYTES);
    // The pack takes 32-bit words, so the float goes in as its bit pattern. The minus sign marks
    // energy taken, not given.
    content.pack.SetU32(ability + ContentSchema::ABILITY_UPKEEP, std::bit_cast<uint32_t>(UPKEEP_SKILL_RATE));
    content.pack.SetLocalSlot(skill + ContentSchema::SKILL_ABILITY, ability);
    const CContentPackBuilder::PaletteCandidate candidate[1] = {{skill}};
    const CContentPackBuilder::PaletteEntry entry[1] = {{0, 25, candidate, 1}};
    content.pack.AddSkillPalette(0, &KIND_H_RESOURCE, 0, 0, entry, 1);
}

const void* Resource(uint32_t id) { return ContentContext()->FindByDataId(CHAR_PROFESSION_RESOURCE_TYPE, id); }

class CharCliProfessionRequests : public CharCliRequestTest {
protected:
    void SetUp() override {
        // Content startup has to come before the base SetUp, which may open the first property
        // context.
        ContentTestStartup();
        CharCliRequestTest::SetUp();
        m_content.Open(m_root);
        WriteLegendContent(m_content);
        ASSERT_TRUE(m_content.Load());
        ContentConfigSetTable(&m_config);
    }
    void TearDown() override {
        ContentConfigSetTable(nullptr);
        // The base goes down before the archive closes, because the archive must outlive the
        // property context that loaded from it.
        CharCliRequestTest::TearDown();
        m_content.Close();
    }
    CTestContent m_content;
    CLegendConfig m_config;
};

// Each call takes a resource record and the slot it is meant for. The record is turned back into
// its legend through the configuration table, and only slots 12 and 16 are accepted.
TEST_F(CharCliProfessionRequests, ALegendIsChosenByItsResourceRecordForTheSwapSlotOrTheSpareOne) {
    std::vector<bool> results;
    const std::vector<std::string> sent = Sent([&] {
        const uint8_t legends[CHAR_PROFESSION_LEGENDS] = {11, 12};
        CProfession reckoner(PROF_KIND_G, legends, CHAR_PROFESSION_LEGENDS);
        results.push_back(reckoner.SelectLegend(Resource(3), 12));  // legend 13, not one of the two
        results.push_back(reckoner.SelectLegend(Resource(5), 16));
        results.push_back(reckoner.SelectLegend(Resource(3), 13));  // no legend slot
        results.push_back(reckoner.SelectLegend(Resource(7), 12));  // no legend's record
        results.push_back(reckoner.SelectLegend(nullptr, 12));
        CProfession attunements(PROF_KIND_B, nullptr, 0);
        // Even a valid record and slot are refused here, because a profession of kind B has no
        // legends to choose.
        results.push_back(attunements.SelectLegend(Resource(3), 12));
    });
    // Record 3 is legend 13, 0x0d, and record 5 is legend 15, 0x0f; 121 is 0x79. Two strings for
    // six calls also show that a refused call sends nothing.
    EXPECT_EQ(results, (std::vector<bool>{true, true, false, false, false, false}));
    // 121: byte flag (1 for slot 12), byte legend.
    EXPECT_EQ(sent, (std::vector<std::string>{"7900010d", "7900000f"}));
}

// A cast of skill 99 on track 1 (the order message: kind 99, the skill, the
// slot, the target).
const std::vector<uint8_t> CAST = {99, 0, UPKEEP_SKILL, 0, 0, 0, 13, 0, 43, 0, 0, 0, 0};

// The description is static, so the pointer stays good for as long as an order may hold it. Any
// other id gets null.
const CharSkillDesc* FindSkill(uint32_t id) {
    static const CharSkillDesc skill = [] {
        CharSkillDesc s;
        s.id = UPKEEP_SKILL;
        return s;
    }();
    return id == UPKEEP_SKILL ? &skill : nullptr;
}

// Writes each preload and release as a line, so that a test can check their order as well as their
// number. A preload of the legend in refused is still written down but answers false.
class CModelPreloads final : public ILegendModelPreloads, public CTestLines {
public:
    bool PreloadLegendModel(uint32_t legend, uint64_t) override {
        lines.push_back("preload " + std::to_string(legend));
        return legend != refused;
    }
    void ReleaseLegendModel(uint32_t legend, uint64_t) override { lines.push_back("release " + std::to_string(legend)); }
    uint32_t refused = 0;
};

// Player 2's character 42 (not the controlled one) carries the mechanics;
// monster 43 is a target.
class CharCliProfession : public CharCliContentTest {
protected:
    static constexpr uint32_t OTHER = 42, TARGET = 43;

    // The content is written and loaded before the first character joins. Character 42 is created
    // in the agent world before message 136 names it, and m_other is fetched only after that
    // message has been taken in.
    void SetUp() override {
        CharCliContentTest::SetUp();
        WriteLegendContent(m_content);
        ASSERT_TRUE(LoadContent());
        JoinLocalPlayer(1, 40);
        chartest::CreateChar(OTHER, CHAR_KEY_PLAYER | 2);
        ASSERT_TRUE(Feed(Player(2, u"Other") + One(136, OTHER)));
        Monster(TARGET);
        m_other = Context()->CharacterGet(OTHER);
        ASSERT_TRUE(m_other);
        ContentConfigSetTable(&m_config);
        m_worldQuery.Install(&m_world);
        CharCliSetOrderSkillFinder(FindSkill);
    }
    void TearDown() override {
        CharCliSetOrderSkillFinder(nullptr);
        // A test's preload object lives in the test body and has ended by now, so the pointer is
        // cleared before the base takes the model down.
        CharCliSetLegendModelPreloads(nullptr);
        m_worldQuery.Restore();
        ContentConfigSetTable(nullptr);
        CharCliContentTest::TearDown();
    }
    // Builds message 356 or 358, which share a layout except that 358 carries the cooldown in ms
    // ahead of the legends. The byte 2 is the number of legend bytes that follow.
    static std::string Legends(uint16_t id, uint8_t first, uint8_t second, uint32_t cooldown = 0) {
        MsgPeerWriter writer(id);
        writer.Packed(OTHER);
        if (id == 358)
            writer.Packed(cooldown);
        return writer.Byte(2).Byte(first).Byte(second);
    }
    static std::string Energy(float value, float maximum, float rate) {
        return MsgPeerWriter(359).Packed(OTHER).Dword(std::bit_cast<uint32_t>(value)).Dword(std::bit_cast<uint32_t>(maximum))
            .Dword(std::bit_cast<uint32_t>(rate));
    }
    // Puts the order bytes of CAST into an action command on character 42's agent and fires it by
    // hand, bound first. A failed ASSERT leaves only this helper, so the caller has to check for
    // itself that an order is running.
    void Cast() {
        AgentBehavior behavior;
        std::memcpy(behavior.SetSize(static_cast<uint32_t>(CAST.size())), CAST.data(), CAST.size());
        behavior.sequence = 700;
        CAgent* agent = chartest::Find(OTHER);
        ASSERT_TRUE(agent);
        auto* command = AgentCommandNew<CAgentCommandAction>(chartest::World(), agent, 0x20u, 3000u, &behavior);
        command->Bind(chartest::World(), agent);
        command->Fire();
    }

    CLegendConfig m_config;
    CTestWorld m_world;
    CCharWorldQueryScope m_worldQuery;
    CCharacter* m_other = nullptr;
};

TEST_F(CharCliProfession, TheLegendInUseNamesTheResourceTheSecondInStateTwelve) {
    ASSERT_TRUE(Feed(Legends(356, 11, 14)));
    CProfession* reckoner = m_other->GetProfession();
    ASSERT_TRUE(reckoner);
    EXPECT_EQ(reckoner->GetResourceDef(), Resource(1));
    // State 12 puts the second legend in use: 14, whose record is 14 - 10 = 4.
    ASSERT_TRUE(Feed(MsgPeerWriter(360).Packed(OTHER).Packed(12)));
    EXPECT_EQ(reckoner->GetResourceDef(), Resource(4));
    // The state is still 12, so the second value decides. 3 leads to entry 423, for which the
    // table has nothing, and the resource is null although the first legend is valid.
    ASSERT_TRUE(Feed(Legends(358, 14, 3)));  // a second value that is no legend
    EXPECT_EQ(reckoner->GetResourceDef(), nullptr);
    // 10 is just below the first legend; its entry would be 430, one short of the table's range.
    EXPECT_EQ(CProfession::GetLegendResourceDef(10), nullptr);
}

// Runs one table twice, first idle and then with skill 99 running, so that the only difference
// between the two columns is the running skill's upkeep of 1.
TEST_F(CharCliProfession, AnUpkeepIsAffordedWhileTheRateStaysWithinTheMarginOfItAndTheRunningSkills) {
    ASSERT_TRUE(Feed(Legends(356, 11, 12) + Energy(50, 100, -2)));
    const CProfession* reckoner = m_other->GetProfession();
    ASSERT_TRUE(reckoner);
    // rate + 5 = 3 against the upkeep paid: without a running skill.
    const struct {
        uint32_t amount;
        // Negative takes energy each second, positive gives it.
        float upkeep;
        bool idle, casting;
    } cases[] = {
        {60, 0, false, false},  // the energy falls short
        {10, 0, true, true},    // no upkeep to pay
        {10, -3, true, false},  // 3 >= 3; with the skill's 1 more, 3 < 4
        {10, -2, true, true},
        {10, -4, false, false},
        {10, 2, true, true},    // an upkeep that gives
    };
    for (const auto& c : cases)
        EXPECT_EQ(reckoner->HasResource(c.amount, c.upkeep), c.idle) << c.amount << " " << c.upkeep;
    Cast();
    // Without this check a cast that did not start would leave the second loop testing the idle
    // state again.
    ASSERT_TRUE(m_other->GetOrders().FindCastingOrder());
    for (const auto& c : cases)
        EXPECT_EQ(reckoner->HasResource(c.amount, c.upkeep), c.casting) << c.amount << " " << c.upkeep << " casting";
}

TEST_F(CharCliProfession, UnderTheirEffectEveryAttunementSlotStaysOpen) {
    ASSERT_TRUE(Feed(MsgPeerWriter(341).Packed(OTHER).Packed(10).Packed(5)));
    CProfession* elemental = m_other->GetProfession();
    ASSERT_TRUE(elemental);
    // Attunement 5 is out of range and refused, so the 2 set next is the first change to take
    // hold.
    EXPECT_FALSE(elemental->SetAttunement(5));
    ASSERT_TRUE(elemental->SetAttunement(2));
    EXPECT_EQ(elemental->GetAttunement(), 2u);
    EXPECT_FALSE(elemental->IsSkillSlotEnabled(13));
    // No message is fed after the effect is added: the slots ask the world query on each call, so
    // adding or erasing the effect shows at once.
    m_world.effects.insert({OTHER, CHAR_PROFESSION_EFFECT_ALL_ATTUNEMENTS});
    for (uint32_t slot = 12; slot <= 16; ++slot)
        EXPECT_TRUE(elemental->IsSkillSlotEnabled(slot)) << slot;
    // Two near misses in one entry, the wrong character and the wrong effect. With the right entry
    // erased below, slot 13 must be closed again despite it.
    m_world.effects.insert({40, 53});  // another character's, another effect
    m_world.effects.erase({OTHER, CHAR_PROFESSION_EFFECT_ALL_ATTUNEMENTS});
    EXPECT_FALSE(elemental->IsSkillSlotEnabled(13));
    // A swap waits for a skill in the attunement's slot (12 to 15).
    const CSkillbar* bar = m_other->GetSkillbar();
    // Attunement 1 belongs to slot 12. The expected value is read from the skill bar itself, so
    // the check holds whether or not that slot has a skill, or the bar exists.
    EXPECT_EQ(elemental->CanSwapToAttunement(1), bar && bar->GetSlotSkillDef(12) != nullptr);
    EXPECT_FALSE(elemental->CanSwapToAttunement(0));
    // With no owner there is no skill bar to ask, and the swap is allowed.
    CProfession ownerless(PROF_KIND_B, nullptr, 0);
    EXPECT_TRUE(ownerless.CanSwapToAttunement(4));
}

TEST_F(CharCliProfession, LegendModelsAreHeldWhileTheyAreTheMechanicsAndLetGoWithIt) {
    CModelPreloads preloads;
    CharCliSetLegendModelPreloads(&preloads);
    ASSERT_TRUE(Feed(Legends(356, 11, 12)));  // made before it has its owner: nothing yet
    EXPECT_TRUE(preloads.Take().empty());
    // Legend 15 has no model; a refused preload is not released.
    preloads.refused = 13;
    // Message 358 reaches a mechanic that has its owner by now, so this is where the first preload
    // is made. Legend 15 is passed over without being asked for.
    ASSERT_TRUE(Feed(Legends(358, 11, 15)));
    EXPECT_EQ(preloads.Take(), (std::vector<std::string>{"preload 11"}));
    ASSERT_TRUE(Feed(Legends(358, 13, 14)));
    // Both old holds are settled before new ones are taken. Only 11 is released, as 15 was never
    // held, and the refusal of 13 does not stop 14 from being tried.
    EXPECT_EQ(preloads.Take(), (std::vector<std::string>{"release 11", "preload 13", "preload 14"}));
    ASSERT_TRUE(Feed(Legends(358, 14, 16)));
    // 14 is in both pairs and is still released and preloaded again. 13 has no release line
    // because its preload was refused.
    EXPECT_EQ(preloads.Take(), (std::vector<std::string>{"release 14", "preload 14", "preload 16"}));
    ASSERT_TRUE(Feed(One(357, OTHER)));
    EXPECT_EQ(preloads.Take(), (std::vector<std::string>{"release 14", "release 16"}));
}

// Walks one character through several mechanics. Each is removed by its own message before the
// next is made, so the profession pointer has to be fetched again every time.
TEST_F(CharCliProfession, TheLegendsReportTheirEnergyAndCooldownAndKindHItsListedSkills) {
    ASSERT_TRUE(Feed(Legends(356, 11, 12) + Energy(50, 100, -2)));
    CProfession* reckoner = m_other->GetProfession();
    ASSERT_TRUE(reckoner);
    EXPECT_FLOAT_EQ(reckoner->GetEnergyRate(), -2.0f);
    // 50 / (2 * 100) = 0.25.
    EXPECT_FLOAT_EQ(reckoner->GetEnergyFraction(), 0.25f);  // against the doubled maximum
    EXPECT_FLOAT_EQ(reckoner->GetSwapCooldownProgress(), 1.0f);
    ASSERT_TRUE(Feed(Legends(358, 12, 11, 4000)));
    chartest::Advance(1000);
    // 1000 of 4000 ms have passed, giving 0.25. The next 3000 ms complete it, and 1 also stands
    // for no cooldown at all, as before the swap.
    EXPECT_FLOAT_EQ(reckoner->GetSwapCooldownProgress(), 0.25f);
    chartest::Advance(3000);
    EXPECT_FLOAT_EQ(reckoner->GetSwapCooldownProgress(), 1.0f);

    EXPECT_FALSE(reckoner->ListsSkillInState13Def(ContentContext()->GetSkillDef(UPKEEP_SKILL)));  // not kind H

    // Kind H lists the candidates of its state-13 record's slot entries.
    ASSERT_TRUE(Feed(One(357, OTHER) + std::string(MsgPeerWriter(361).Packed(OTHER).Dword(0).Dword(0).Dword(0))));
    const CProfession* kindH = m_other->GetProfession();
    ASSERT_TRUE(kindH);
    // Entry 443 leads to the record under KIND_H_RESOURCE, whose slot entry has skill 99 as its
    // one candidate. The match is by record, so a record of another type and null are both not
    // listed.
    EXPECT_TRUE(kindH->ListsSkillInState13Def(ContentContext()->GetSkillDef(UPKEEP_SKILL)));
    EXPECT_FALSE(kindH->ListsSkillInState13Def(Resource(1)));
    EXPECT_FALSE(kindH->ListsSkillInState13Def(nullptr));

    EXPECT_TRUE(CProfession::CanSwapToLegend(16));
    EXPECT_FALSE(CProfession::CanSwapToLegend(4));

    // Kind I's state tiers.
    ASSERT_TRUE(Feed(One(362, OTHER) + std::string(MsgPeerWriter(365).Packed(OTHER).Packed(10).Packed(5))));
    CProfession* kindI = m_other->GetProfession();
    ASSERT_TRUE(kindI);
    for (uint32_t state : {5u, 6u, 7u, 8u, 9u}) {
        ASSERT_TRUE(kindI->SetState(state));
        // States 6, 7 and 8 are tiers 1, 2 and 3; 5 and 9 on either side are valid states but have
        // tier 0.
        EXPECT_EQ(kindI->GetStateTier(), state >= 6 && state <= 8 ? state - 5 : 0u) << state;
    }

    // Kind E shows its owner's health beside its own value.
    const auto f32 = [](float v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    ASSERT_TRUE(Feed(One(366, OTHER) + std::string(MsgPeerWriter(350).Packed(OTHER).Dword(0).Dword(0))));
    const CProfession* kindE = m_other->GetProfession();
    ASSERT_TRUE(kindE);
    // Before any health arrives the fraction is 0, not a division by a missing maximum.
    EXPECT_FLOAT_EQ(kindE->GetOwnerHealthFraction(), 0.0f);  // no health record yet
    ASSERT_TRUE(Feed(MsgPeerWriter(187).Packed(OTHER).Byte(0).Raw(f32(150) + f32(600) + f32(1) + f32(0) + f32(0) + f32(0) +
                                                                  f32(0))));
    // Message 187 brought 150 of 600, so 0.25.
    EXPECT_FLOAT_EQ(kindE->GetOwnerHealthFraction(), 0.25f);
}

}  // namespace
