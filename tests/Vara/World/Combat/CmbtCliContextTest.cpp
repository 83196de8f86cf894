// The combat context through the game connection: buffs applied, activated,
// lengthened and removed with their listeners, the status keys and the
// suppressor key, what stays hidden (self-only buffs, hide-on-hostile under
// a hostile attitude), the value list, the messages that are dropped, a
// character's combatant, and the break bar.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/Platform/Common/MemCategory.h"
#include "Vara/Char/CharCommon.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/Content.h"
#include "Vara/World/Combat/CmbtCliBreakBar.h"
#include "Vara/World/Combat/CmbtCliCommon.h"
#include "Vara/World/Combat/CmbtCliMsg.h"
#include "tests/Support/FakeClock.h"
#include "tests/Vara/World/Combat/CmbtTestSupport.h"

namespace CmbtContextTests {

using namespace CmbtTest;
using Lines = std::vector<std::string>;

constexpr uint32_t GADGET = 50;
constexpr uint32_t PLAIN = 100;       // no status key
constexpr uint32_t CONDITION = 101;   // a condition on key 20
constexpr uint32_t SUPPRESSOR = 102;  // a boon on key 10
constexpr uint32_t SELF_ONLY = 103;   // key 30
constexpr uint32_t HOSTILE_HIDDEN = 104;
constexpr uint32_t BOON_20 = 105;     // a boon on key 20
constexpr uint32_t NO_BUFF = 106;
constexpr uint32_t CONDITION_21 = 107;
constexpr uint32_t SCALED = 108;
constexpr uint32_t HIDDEN_SELF_ONLY = 109;  // hide-on-hostile and self-only
constexpr uint32_t SUMMED = 110;            // rows of statistic 90 that count and do not
// A row of the statistic with the value alone (formula 4), its flags and context.
constexpr BuffModifier Row(float value, uint32_t stat = 90, uint32_t flags = 0, uint32_t context = 0) {
    return {4, value, 0.0f, 0.0f, stat, flags, nullptr, context};
}
// A character key of the monster kind (the top four bits).
constexpr uint32_t CHAR_KEY_MONSTER = 2u << 28;

class CmbtCliContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        chartest::AgentsStartup();  // before the fixture makes its property context
        WorldContextTest::SetUp();
        chartest::AgentsStart();
        CContentPackBuilder pack(0);
        AddSkills(&pack, {
                             {PLAIN},
                             {CONDITION, true, 0, 20, CMBT_BUFF_CATEGORY_CONDITION, {}, u"icons/condition.png"},
                             {SUPPRESSOR, true, 0, CMBT_STATUS_KEY_SUPPRESSOR, 0},
                             {SELF_ONLY, true, CMBT_BUFF_FLAG_SELF_ONLY, 30, 0},
                             {HOSTILE_HIDDEN, true, CMBT_BUFF_FLAG_HIDE_ON_HOSTILE},
                             {BOON_20, true, 0, 20, 0},
                             {NO_BUFF, false, 0, CMBT_STATUS_KEY_NONE, 0, {}, u"icons/strike.png"},
                             {CONDITION_21, true, 0, 21, CMBT_BUFF_CATEGORY_CONDITION},
                             {SCALED, true, 0, CMBT_STATUS_KEY_NONE, 0, {{0, 1.0f, 2.0f, 0.0f}, {8, 0.5f, 3.0f, 0.0f}}},
                             {HIDDEN_SELF_ONLY, true, CMBT_BUFF_FLAG_HIDE_ON_HOSTILE | CMBT_BUFF_FLAG_SELF_ONLY},
                             {SUMMED, true, 0, CMBT_STATUS_KEY_NONE, 0,
                              {Row(1.0f), Row(2.0f, 91), Row(4.0f, 90, 0, 2),
                               Row(8.0f, 90, COMBAT_REQUIRE_CATEGORY_0), Row(16.0f, 90, CombatSchema::MODIFIER_FLAG_STOP),
                               Row(32.0f)}},
                         });
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        CombatClientSetGadgetLookup(&FindGadget);
        m_gadget = MakeGadget(GADGET);
        m_gadget->AddCombatantNotify(&m_heard);
    }
    void TearDown() override {
        Gadgets().clear();
        m_gadget.reset();
        chartest::RemoveAll();
        chartest::Collect();
        chartest::AgentsStop();
        CombatClientSetGadgetLookup(nullptr);
        WorldContextTest::TearDown();
    }
    std::unique_ptr<CFakeCombatant> MakeGadget(uint32_t agentId, uint32_t level = 1) {
        CAgent* agent = chartest::CreateKeyframed(agentId, AGENT_TYPE_GADGET);
        auto combatant = std::make_unique<CFakeCombatant>(agent, level);
        Gadgets()[agentId] = combatant.get();
        return combatant;
    }
    CBuffManager* Buffs() const { return m_gadget->Manager(); }
    static const void* Skill(uint32_t id) { return ContentContext()->GetSkillDef(id); }

    CFakeClock m_clock{1000};
    CCombatRecorder m_heard;
    std::unique_ptr<CFakeCombatant> m_gadget;
};

TEST_F(CmbtCliContextTest, ABuffIsAppliedActivatedLengthenedAndRemovedAndListenersHearEachStep) {
    ASSERT_TRUE(Feed(Add(GADGET, PLAIN, 1, 5000, 7, 0, GADGET)));
    EXPECT_EQ(m_heard.Take(), (Lines{"added 1"}));
    const CBuffInstance* buff = Buffs()->GetBuff(1);
    ASSERT_NE(buff, nullptr);
    const BuffData& data = buff->GetData();
    EXPECT_EQ(data.skillDef, Skill(PLAIN));
    EXPECT_EQ(data.manager, Buffs());
    EXPECT_EQ(data.GetSourceAgent(), m_gadget->GetAgent());
    EXPECT_EQ(data.inputByte, 7u);
    EXPECT_EQ(data.isActive, 0u);
    EXPECT_EQ(data.applyTime, 1000u);
    EXPECT_EQ(data.GetTimeLeft(3000), 3000u);

    // Activation restarts the clock (also for a buff already active).
    m_clock.SetMs(2500);
    ASSERT_TRUE(Feed(Activate(GADGET, 1) + Activate(GADGET, 1)));
    EXPECT_EQ(m_heard.Take(), (Lines{"activated 1", "activated 1"}));
    EXPECT_EQ(data.isActive, 1u);
    EXPECT_EQ(data.applyTime, 2500u);
    ASSERT_TRUE(Feed(Duration(GADGET, 1, 9000)));
    EXPECT_EQ(m_heard.Take(), (Lines{"updated 1 9000"}));
    EXPECT_EQ(data.GetTimeLeft(12000), 0u);

    // Ids that name no buff change nothing and drop nothing.
    EXPECT_EQ(DropsDuring([&] {
                  ASSERT_TRUE(Feed(Activate(GADGET, 9) + Duration(GADGET, 9, 1) + Remove(GADGET, 9) +
                                   RemoveSkill(GADGET, CONDITION)));
              }),
              0u);
    EXPECT_TRUE(m_heard.Take().empty());

    ASSERT_TRUE(Feed(Remove(GADGET, 1)));
    EXPECT_EQ(m_heard.Take(), (Lines{"removed 1"}));
    EXPECT_EQ(Buffs()->GetBuff(1), nullptr);
    EXPECT_EQ(Buffs()->GetBuffCount(), 0u);
}

TEST_F(CmbtCliContextTest, RemovingASkillRemovesEveryApplicationOfItOldestFirst) {
    ASSERT_TRUE(Feed(Add(GADGET, CONDITION, 7) + Add(GADGET, PLAIN, 3) + Add(GADGET, CONDITION, 4) +
                     Add(GADGET, CONDITION_21, 9) + Add(GADGET, CONDITION, 2)));
    m_heard.Take();
    EXPECT_EQ(Buffs()->CountBuffsOfSkill(Skill(CONDITION)), 3u);
    EXPECT_TRUE(Buffs()->HasBuffOfSkill(Skill(PLAIN)));
    EXPECT_FALSE(Buffs()->HasBuffOfSkill(Skill(SUPPRESSOR)));
    // Two distinct condition skills.
    EXPECT_EQ(Buffs()->CountSkillsOfCategory(CMBT_BUFF_CATEGORY_CONDITION), 2u);

    // The middle one goes first on its own; the skill's chain stays whole.
    ASSERT_TRUE(Feed(Remove(GADGET, 4)));
    ASSERT_TRUE(Feed(RemoveSkill(GADGET, CONDITION)));
    EXPECT_EQ(m_heard.Take(), (Lines{"removed 4", "removed 7", "removed 2", "key-off 20"}));
    // The last removal of the key's buffs turned it off.
    ASSERT_TRUE(Feed(Add(GADGET, CONDITION, 11)));
    ASSERT_TRUE(Feed(RemoveSkill(GADGET, CONDITION)));
    EXPECT_EQ(m_heard.Take(), (Lines{"added 11", "key-on 20", "removed 11", "key-off 20"}));
    EXPECT_EQ(Buffs()->CountBuffsOfSkill(Skill(CONDITION)), 0u);
    EXPECT_EQ(Buffs()->GetBuffCount(), 2u);
}

TEST_F(CmbtCliContextTest, StatusKeysComeOnWithTheFirstBuffAndGoOffWithTheLast) {
    ASSERT_TRUE(Feed(Add(GADGET, CONDITION, 1) + Add(GADGET, BOON_20, 2) + Add(GADGET, PLAIN, 3)));
    EXPECT_EQ(m_heard.Take(), (Lines{"added 1", "key-on 20", "added 2", "added 3"}));
    EXPECT_TRUE(Buffs()->IsStatusKeyOn(20));
    // Key 59 counts towards no key.
    EXPECT_FALSE(Buffs()->IsStatusKeyOn(CMBT_STATUS_KEY_NONE));
    ASSERT_TRUE(Feed(Remove(GADGET, 1)));
    EXPECT_EQ(m_heard.Take(), (Lines{"removed 1"}));
    EXPECT_TRUE(Buffs()->IsStatusKeyOn(20));
    ASSERT_TRUE(Feed(Remove(GADGET, 2)));
    EXPECT_EQ(m_heard.Take(), (Lines{"removed 2", "key-off 20"}));
    EXPECT_FALSE(Buffs()->IsStatusKeyOn(20));
    // The character model asks through the registration's handle.
    ASSERT_TRUE(Feed(Add(GADGET, BOON_20, 4)));
    EXPECT_TRUE(CombatGetContext()->GetHandleState(m_gadget->GetCombatHandle(), 20));
    EXPECT_FALSE(CombatGetContext()->GetHandleState(m_gadget->GetCombatHandle(), 21));
}

TEST_F(CmbtCliContextTest, ABoonOnKeyTenTurnsOffTheKeysThatOnlyConditionsHold) {
    // A key held only by conditions goes off when the suppressor comes.
    ASSERT_TRUE(Feed(Add(GADGET, CONDITION_21, 1) + Add(GADGET, SUPPRESSOR, 2)));
    EXPECT_EQ(m_heard.Take(), (Lines{"added 1", "key-on 21", "added 2", "key-on 10", "key-off 21"}));
    EXPECT_FALSE(Buffs()->IsStatusKeyOn(21));
    EXPECT_TRUE(Buffs()->IsStatusKeyOn(10));
    // A first condition on another key stays silent under the suppressor.
    ASSERT_TRUE(Feed(Add(GADGET, CONDITION, 3)));
    EXPECT_EQ(m_heard.Take(), (Lines{"added 3"}));
    EXPECT_FALSE(Buffs()->IsStatusKeyOn(20));
    // A boon on the same key holds it on regardless.
    ASSERT_TRUE(Feed(Add(GADGET, BOON_20, 4)));
    EXPECT_TRUE(Buffs()->IsStatusKeyOn(20));
    ASSERT_TRUE(Feed(Remove(GADGET, 4)));
    m_heard.Take();
    // The suppressor's end brings the condition keys back.
    ASSERT_TRUE(Feed(Remove(GADGET, 2)));
    Lines heard = m_heard.Take();
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0], "removed 2");
    EXPECT_EQ(heard[1], "key-off 10");
    std::sort(heard.begin() + 2, heard.end());
    EXPECT_EQ(heard[2], "key-on 20");
    EXPECT_EQ(heard[3], "key-on 21");
    EXPECT_TRUE(Buffs()->IsStatusKeyOn(20));
}

TEST_F(CmbtCliContextTest, SelfOnlyBuffsOfOtherAgentsAreCountedButNeverShown) {
    ASSERT_TRUE(Feed(Add(GADGET, SELF_ONLY, 1) + Duration(GADGET, 1, 100) + Activate(GADGET, 1)));
    // The key is counted and told; the activation is told whether hidden or not.
    EXPECT_EQ(m_heard.Take(), (Lines{"key-on 30", "activated 1"}));
    EXPECT_EQ(Buffs()->CountBuffsOfSkill(Skill(SELF_ONLY)), 1u);
    unsigned cursor = 0;
    EXPECT_EQ(Buffs()->NextVisibleBuff(&cursor), nullptr);
    ASSERT_TRUE(Feed(Remove(GADGET, 1)));
    EXPECT_EQ(m_heard.Take(), (Lines{"key-off 30"}));
}

TEST_F(CmbtCliContextTest, HideOnHostileBuffsVanishAndReturnWithTheAttitude) {
    // A self-only one of another agent was never shown: the attitude neither
    // takes it away nor brings it back.
    ASSERT_TRUE(Feed(Add(GADGET, HOSTILE_HIDDEN, 1) + Add(GADGET, PLAIN, 2) + Add(GADGET, HIDDEN_SELF_ONLY, 4)));
    m_heard.Take();
    EXPECT_EQ(Buffs()->GetAttitude(), CMBT_ATTITUDE_UNKNOWN);
    m_gadget->Attitude(CMBT_ATTITUDE_HOSTILE);
    EXPECT_EQ(m_heard.Take(), (Lines{"removed 1"}));
    // While hostile it is hidden from every buff event but the activation.
    ASSERT_TRUE(Feed(Duration(GADGET, 1, 10) + Add(GADGET, HOSTILE_HIDDEN, 3)));
    EXPECT_TRUE(m_heard.Take().empty());
    unsigned cursor = 0;
    std::vector<uint32_t> visible;
    while (const BuffData* data = Buffs()->NextVisibleBuff(&cursor))
        visible.push_back(data->buffId);
    EXPECT_EQ(visible, (std::vector<uint32_t>{2}));
    m_gadget->Attitude(CMBT_ATTITUDE_HOSTILE);  // the same again: nothing
    EXPECT_TRUE(m_heard.Take().empty());
    m_gadget->Attitude(0);
    Lines back = m_heard.Take();
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, (Lines{"added 1", "added 3"}));
    // Friendly to neutral touches no buff.
    m_gadget->Attitude(3);
    EXPECT_TRUE(m_heard.Take().empty());
}

TEST_F(CmbtCliContextTest, ValueGroupsJoinTheSortedListAndLeaveIt) {
    ASSERT_TRUE(Feed(Values(GADGET, 1, {{5, 1.5f}, {-3, 4.0f}, {5, 2.0f}}) + Values(GADGET, 2, {{5, 0.25f}, {9, 1.0f}})));
    EXPECT_FLOAT_EQ(Buffs()->SumValues(5), 3.75f);
    EXPECT_FLOAT_EQ(Buffs()->SumValues(-3), 4.0f);
    EXPECT_FLOAT_EQ(Buffs()->SumValues(6), 0.0f);
    // Keys sort as signed values; a newer entry goes before older ones of its key.
    std::vector<std::pair<int32_t, float>> list;
    for (const CombatValueEntry& entry : Buffs()->GetValues())
        list.emplace_back(entry.key, entry.value);
    EXPECT_EQ(list, (std::vector<std::pair<int32_t, float>>{{-3, 4.0f}, {5, 0.25f}, {5, 2.0f}, {5, 1.5f}, {9, 1.0f}}));
    ASSERT_TRUE(Feed(DropGroup(GADGET, 1)));
    EXPECT_FLOAT_EQ(Buffs()->SumValues(5), 0.25f);
    EXPECT_EQ(Buffs()->GetValues().Count(), 2u);
    ASSERT_TRUE(Feed(DropGroup(GADGET, 2)));
    EXPECT_FLOAT_EQ(Buffs()->SumValues(5), 0.0f);
    // A value that is not a number is refused with the whole message.
    EXPECT_EQ(DropsDuring([&] {
                  ASSERT_TRUE(Feed(Values(GADGET, 3, {{1, 1.0f}, {2, std::numeric_limits<float>::quiet_NaN()}})));
              }),
              1u);
    EXPECT_EQ(Buffs()->GetValues().Count(), 0u);
}

TEST_F(CmbtCliContextTest, MessagesWithoutACombatantOrABuffSkillAreDropped) {
    chartest::CreateKeyframed(60, AGENT_TYPE_GADGET);  // a gadget without combatant
    chartest::CreateKeyframed(61, 3);                  // an agent type without combatants
    struct Case {
        const char* what;
        std::string message;
    };
    const Case cases[] = {
        {"no such agent", Add(999, PLAIN, 1)},
        {"gadget without combatant", Add(60, PLAIN, 1)},
        {"other agent type", Activate(61, 1)},
        {"skill the content lacks", Add(GADGET, 4444, 1)},
        {"skill without buff (its icon is no buff)", Add(GADGET, NO_BUFF, 1)},
        {"values for no agent", Values(999, 1, {{1, 1.0f}})},
        {"group of no agent", DropGroup(0, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(c.message)); }), 1u) << c.what;
    }
    EXPECT_EQ(Buffs()->GetBuffCount(), 0u);
    EXPECT_TRUE(m_heard.Take().empty());
}

TEST_F(CmbtCliContextTest, ARepeatedBuffIdReplacesTheBuff) {
    ASSERT_TRUE(Feed(Add(GADGET, CONDITION, 1) + Add(GADGET, PLAIN, 1)));
    EXPECT_EQ(m_heard.Take(), (Lines{"added 1", "key-on 20", "removed 1", "key-off 20", "added 1"}));
    EXPECT_EQ(Buffs()->GetBuff(1)->GetData().skillDef, Skill(PLAIN));
    EXPECT_EQ(Buffs()->GetBuffCount(), 1u);
}

TEST_F(CmbtCliContextTest, ModifiersReadTheBuffAndItsCombatants) {
    std::unique_ptr<CFakeCombatant> source = MakeGadget(70, 12);
    source->stats[7] = 30;
    ASSERT_TRUE(Feed(Add(GADGET, SCALED, 1, 1000, 4, 1, 70)));
    ASSERT_EQ(CmbtSkillGetModifierCount(Skill(SCALED)), 2u);
    BuffModifier byInput;
    BuffModifier byTargetLevel;
    ASSERT_TRUE(CmbtSkillGetModifier(Skill(SCALED), 0, &byInput));
    ASSERT_TRUE(CmbtSkillGetModifier(Skill(SCALED), 1, &byTargetLevel));
    EXPECT_FALSE(CmbtSkillGetModifier(Skill(SCALED), 2, &byInput));
    EXPECT_FLOAT_EQ(Buffs()->EvaluateBuffModifier(byInput, 1), 4 * 2.0f + 1.0f);
    EXPECT_FLOAT_EQ(Buffs()->EvaluateBuffModifier(byTargetLevel, 1), 1 * 3.0f + 0.5f);
    // The buff's source is read while it is in the world.
    const BuffModifier bySourceLevel = {5, 0.0f, 1.0f, 0.0f};
    EXPECT_FLOAT_EQ(Buffs()->EvaluateBuffModifier(bySourceLevel, 1), 12.0f);
    const BuffModifier bySourceStat7 = {1, 1.0f, 0.0f, 0.5f};
    EXPECT_FLOAT_EQ(Buffs()->EvaluateModifier(bySourceStat7, source.get(), m_gadget.get(), 0), 16.0f);
    Gadgets().erase(70);
    EXPECT_FLOAT_EQ(Buffs()->EvaluateBuffModifier(bySourceLevel, 1), 0.0f);
}

TEST_F(CmbtCliContextTest, AModifierRowCountsForItsStatisticSkillContextAndBuffRequirement) {
    const int skillA = 0, skillB = 0;
    const struct {
        BuffModifier row;
        uint32_t stat;
        const void* filter;
        bool counts;
    } cases[] = {
        {Row(1.0f), 90, nullptr, true},
        {Row(1.0f), 90, &skillA, true},  // a row that names no skill counts for every one
        {Row(1.0f, 91), 90, nullptr, false},
        {{4, 1.0f, 0.0f, 0.0f, 90, 0, &skillA, 0}, 90, &skillA, true},
        {{4, 1.0f, 0.0f, 0.0f, 90, 0, &skillA, 0}, 90, &skillB, false},
        {{4, 1.0f, 0.0f, 0.0f, 90, 0, &skillA, 0}, 90, nullptr, false},
        {Row(1.0f, 90, 0, 1), 90, nullptr, true},   // off competitive maps: the test has no map
        {Row(1.0f, 90, 0, 2), 90, nullptr, false},  // on them
        {Row(1.0f, 90, 0, 40), 90, nullptr, true},  // a context the rules do not know
        {Row(1.0f, 90, COMBAT_REQUIRE_CATEGORY_0), 90, nullptr, false},  // a lone category-0 buff
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(CombatModifierCounts(Buffs(), cases[i].row, 0, cases[i].stat, cases[i].filter), cases[i].counts)
            << "case " << i;
}

TEST_F(CmbtCliContextTest, TheModifierSumTakesTheServersValueAndEachBuffSkillsRowsOnce) {
    EXPECT_EQ(CombatSumModifiers(nullptr, 90, nullptr, false), 0.0f);
    EXPECT_EQ(CombatSumModifiers(Buffs(), 90, nullptr, false), 0.0f);
    ASSERT_TRUE(Feed(Values(GADGET, 1, {{90, 100.0f}, {91, 7.0f}})));
    EXPECT_EQ(CombatSumModifiers(Buffs(), 90, nullptr, false), 100.0f);
    // Applied twice, counted once: 1 and the stop row's 16; not the other
    // statistic's, the competitive one's, the one that needs a second
    // category-0 buff, nor the one past the stop.
    ASSERT_TRUE(Feed(Add(GADGET, SUMMED, 1) + Add(GADGET, SUMMED, 2)));
    EXPECT_EQ(CombatSumModifiers(Buffs(), 90, nullptr, false), 117.0f);
    EXPECT_EQ(CombatSumModifiers(Buffs(), 90, nullptr, true), 17.0f);
    EXPECT_EQ(CombatSumModifiers(Buffs(), 91, nullptr, false), 9.0f);
    // Another category-0 buff meets the requirement.
    ASSERT_TRUE(Feed(Add(GADGET, PLAIN, 3)));
    EXPECT_EQ(CombatSumModifiers(Buffs(), 90, nullptr, true), 25.0f);
}

TEST_F(CmbtCliContextTest, TheManagerLetsGoOfAGoneCombatantAndFreesItsBuffsSilently) {
    ASSERT_TRUE(Feed(Add(GADGET, CONDITION, 1) + Add(GADGET, PLAIN, 2) + Values(GADGET, 1, {{1, 1.0f}})));
    m_heard.Take();
    CBuffManager* manager = CombatClientContext()->CreateBuffManager(m_gadget.get());
    // Both managers listen, each with its own keys; the extra one goes with
    // its buffs and tells no one.
    manager->AddBuff(0, Skill(CONDITION), BuffRecord{0, 20, CMBT_BUFF_CATEGORY_CONDITION}, 5, 1, 0, 1);
    EXPECT_EQ(m_heard.Take(), (Lines{"added 5", "key-on 20"}));
    MemDelete(manager);
    EXPECT_TRUE(m_heard.Take().empty());
    Gadgets().erase(GADGET);
    m_gadget.reset();
    EXPECT_TRUE(m_heard.Take().empty());
}

class CmbtCliCharacterTest : public CmbtCliContextTest {
protected:
    void SetUp() override {
        CmbtCliContextTest::SetUp();
        // The property context's own goes back in at the end, for its
        // destroyer to free.
        m_made = PropContextGetSafe()->slots[PROP_SLOT_CHAR_CLIENT];
        m_characters = MemNew<CharClient::CContext>(MemCategoryGetCharClient());
        PropSet(PROP_SLOT_CHAR_CLIENT, m_characters);
    }
    void TearDown() override {
        chartest::RemoveAll();
        chartest::Collect();
        MemDelete(m_characters);
        PropSet(PROP_SLOT_CHAR_CLIENT, m_made);
        CmbtCliContextTest::TearDown();
    }
    CharClient::CContext* m_characters = nullptr;
    void* m_made = nullptr;
};

TEST_F(CmbtCliCharacterTest, ACharactersCombatantHasItsBuffManagerAndHearsTheBuffs) {
    chartest::CreateChar(41, CHAR_KEY_MONSTER | 55);
    CharClient::CCharacter* ogre = m_characters->CharacterGet(41);
    ASSERT_NE(ogre, nullptr);
    ASSERT_NE(ogre->GetCombatHandle(), nullptr);
    CCombatRecorder heard;
    ASSERT_TRUE(ogre->GetCombatant()->AddCombatantNotify(&heard));
    ASSERT_TRUE(Feed(Add(41, CONDITION, 1) + Add(41, HOSTILE_HIDDEN, 2)));
    EXPECT_EQ(heard.Take(), (Lines{"added 1", "key-on 20", "added 2"}));
    EXPECT_TRUE(CombatGetContext()->GetHandleState(ogre->GetCombatHandle(), 20));
    EXPECT_EQ(CombatClientContext()->GetCombatant(ogre->GetAgent()), ogre->GetCombatant());
    // The character's attitude reaches its buff manager.
    ASSERT_TRUE(ogre->SetAttitude(CMBT_ATTITUDE_HOSTILE));
    EXPECT_EQ(heard.Take(), (Lines{"removed 2"}));
    ASSERT_TRUE(Feed(RemoveSkill(41, CONDITION)));
    EXPECT_EQ(heard.Take(), (Lines{"removed 1", "key-off 20"}));
    ogre->GetCombatant()->RemoveCombatantNotify(&heard);
    // The character's end frees the manager with the buff still on it.
    chartest::Remove(41);
    chartest::Collect();
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Remove(41, 2))); }), 1u);
}

// ---- The break bar ----

class CBarRecorder final : public IBreakBarNotify, public CTestLines {
public:
    void OnBreakBarChanged(CBreakBar* bar) override {
        const void* skill = nullptr;
        bar->GetSkillDef(&skill);
        lines.push_back("changed " + std::to_string(bar->GetState()) + " " + std::to_string(bar->GetValue()) +
                        (skill ? " skill" : " none"));
    }
    void OnBreakBarDetach(CBreakBar* bar) override {
        lines.push_back("detach");
        bar->RemoveNotify(this);
    }
};

TEST_F(CmbtCliContextTest, TheBreakBarStoresTheServersStatesAndTellsItsListeners) {
    CBreakBar* bar = BreakBarCreate();
    EXPECT_EQ(bar->GetState(), 0u);
    EXPECT_EQ(bar->GetValue(), 0.0f);
    EXPECT_EQ(bar->GetSkillDef(), nullptr);
    CBarRecorder a;
    CBarRecorder b;
    EXPECT_TRUE(bar->AddNotify(&a));
    EXPECT_TRUE(bar->AddNotify(&b));
    // The server's states in turn: active, recovering, immune; the skill by id.
    ASSERT_TRUE(bar->Update(0.75f, 1, CONDITION));
    EXPECT_EQ(bar->GetSkillDef(), Skill(CONDITION));
    ASSERT_TRUE(bar->Update(0.0f, 2, 4444));
    ASSERT_TRUE(bar->Set(1.0f, 3));
    EXPECT_EQ(a.Take(), (Lines{"changed 1 0.750000 skill", "changed 2 0.000000 none", "changed 3 1.000000 none"}));
    EXPECT_EQ(b.Take().size(), 3u);
    // A value that is not finite is refused and nobody hears of it.
    EXPECT_FALSE(bar->Update(std::numeric_limits<float>::infinity(), 4, CONDITION));
    EXPECT_FALSE(bar->Set(std::numeric_limits<float>::quiet_NaN(), 4));
    EXPECT_EQ(bar->GetState(), 3u);
    EXPECT_TRUE(a.Take().empty());
    EXPECT_TRUE(bar->RemoveNotify(&b));
    // Its end asks the listeners left to leave.
    BreakBarDestroy(bar);
    EXPECT_EQ(a.Take(), (Lines{"detach"}));
    EXPECT_TRUE(b.Take().empty());
}

}  // namespace CmbtContextTests
