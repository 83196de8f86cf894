// The character's answers that ask contexts outside the model: names on
// world-versus-world maps and from species, titles, the level relation,
// emotes silenced by a relationship, and the taming, minion, revival and
// guild-access rules, each against the answers a test installs.

#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharMiscRules.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliNames.h"
#include "Vara/Char/Cli/CharCliRules.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

using namespace CharClient;

// A null `words` pointer becomes an empty string, so the tests can compare a missing name with u""
// and failures print cleanly.
std::u16string RuleWords(TextCoded coded) { return coded.words ? std::u16string(coded.words) : std::u16string(); }
// Wraps plain text as the literal parameter of a coded text. The same helper builds the species
// name the rules receive and the text the tests expect, so both sides go through one encoding.
TextCoded RuleLiteral(const char16_t* name) {
    return TextEncodeStrWithParams(CHAR_TEXT_NAME_LITERAL,
                                   {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{name})});
}

// Species 55 is a tameable wolf whose pet is companion 6; species 56 a
// minion; world values split into two teams by their lowest bit.
class CRuleContexts final : public ICharRuleContexts {
public:
    // World 1 gives team 1 and world 2 gives team 0. Only team 0 has a name below, so changing a
    // character's world value by one switches the team name on or off.
    uint32_t GetWvwTeam(uint32_t worldValue) const override { return worldValue & 1; }
    const char16_t* GetWvwTeamName(uint32_t team) const override { return team == 0 ? teamName : nullptr; }
    TextCoded GetSpeciesName(uint32_t speciesId) const override {
        return speciesId == 55 ? RuleLiteral(u"Wolf") : TextCoded{};
    }
    // `|` binds tighter than `?:`, so species 55 answers both the tameable flag and 0x800, while
    // species 56 answers the minion flag alone. The display name test repeats the same pair of
    // bits.
    uint32_t GetSpeciesFlags(uint32_t speciesId) const override {
        return speciesId == 55 ? CHAR_SPECIES_FLAG_TAMEABLE | 0x800 : speciesId == 56 ? CHAR_SPECIES_FLAG_MINION : 0;
    }
    uint32_t GetSpeciesPet(uint32_t speciesId) const override { return speciesId == 55 ? 6 : 0; }
    uint32_t GetRelationKind(uint32_t) const override { return relation; }
    // Reads the agent's id without a null test, so a test must pass a character that has an agent.
    // The default `ownAgent` of 0 matches none of the agents created here.
    bool IsOwnAgent(const CAgent* agent) const override { return agent->GetAgentId() == ownAgent; }
    // The kind is written even when the answer is false, so the return value decides whether it
    // counts. With `hasMap` false, a stale `mapKind` has no meaning.
    bool GetCurrentMapKind(uint32_t* kind) const override {
        *kind = mapKind;
        return hasMap;
    }
    bool TitleMapTest(const CCharacter&) const override { return titleMap; }
    bool IsInWater(const CCharacter&) const override { return inWater; }
    bool MayCommandMinions(const CPlayer&) const override { return mayCommand; }
    CharGuildAccessFacts GetGuildAccessFacts(const CCharacter&) const override { return guild; }

    // The fields below are the answers themselves. The installed pointer refers to this object, so
    // a test changes a field between two calls and the next rule check sees it without a new
    // install.
    const char16_t* teamName = u"Red";
    uint32_t relation = CHAR_RELATION_NONE;
    uint32_t ownAgent = 0;
    bool hasMap = false;
    uint32_t mapKind = 0;
    bool titleMap = false;
    bool inWater = false;
    bool mayCommand = true;
    CharGuildAccessFacts guild;
};

class CRuleKennelContent final : public IKennelContent {
public:
    // Finds a record for whatever id is asked, so companion 6, the wolf's pet, resolves without a
    // content pack.
    bool FindCompanion(uint32_t id, KennelRecord* out) override {
        *out = KennelRecord{id, 0};
        return true;
    }
    bool FindSector(uint32_t, KennelRecord*) override { return false; }
    bool IsMapNonDefaultMode() override { return false; }
};

class CRuleChat final : public IEmoteChat {
public:
    // Reports each emote as found, so a count of 0 in `printed` cannot come from a missing emote.
    bool FindEmote(uint32_t, uint32_t* without, uint32_t* with) override {
        *without = 1001;
        *with = 0;
        return true;
    }
    void Print(uint32_t, TextCoded) override { ++printed; }
    unsigned printed = 0;
};

// Installs the rule contexts, the world query and the kennel content around each test as raw
// pointers to its own members. They stay valid for the whole test body and are withdrawn in
// TearDown, before the members are destroyed.
class CharCliRules : public CharCliLocalTest {
protected:
    void SetUp() override {
        // The comma expression makes TextStartup run once per process, on the first test's SetUp.
        // Later tests find the static already initialized and skip the call.
        static const bool started = (TextStartup(), true);
        (void)started;
        CharCliLocalTest::SetUp();
        CharCliSetRuleContexts(&m_rules);
        m_worldQuery.Install(&m_world);
        CharCliSetKennelContent(&m_kennelContent);
    }
    void TearDown() override {
        CharCliSetKennelContent(nullptr);
        m_worldQuery.Restore();
        // Also covers a test that installed its own local contexts and left early through an
        // ASSERT, before it could put `m_rules` back.
        CharCliSetRuleContexts(nullptr);
        // The emote chat is a local of the test that installs it and is already destroyed when
        // TearDown runs, so the pointer must be dropped here.
        CharCliSetEmoteChat(nullptr);
        CharCliLocalTest::TearDown();
    }
    // A second player's finalized character.
    CCharacter* Ally(uint32_t playerId, uint32_t agentId) {
        // EXPECT rather than ASSERT, because a fatal assertion returns void and this method
        // returns a pointer. The player is fed first, since the character's key on the next line
        // refers to it by id.
        EXPECT_TRUE(Feed(Player(playerId, u"Ally")));
        chartest::CreateChar(agentId, CHAR_KEY_PLAYER | playerId);
        // Message 136 finalizes the character. The tests leave this message out when they need a
        // character that is still in creation.
        EXPECT_TRUE(Feed(One(136, agentId)));
        return Context()->CharacterGet(agentId);
    }
    // Creates core stats when the character has none, so checks of the "no core stats" case must
    // come before the first call. The ASSERT leaves this helper only; the calling test goes on.
    static void Level(CCharacter* character, uint32_t level) {
        CCoreStats* stats = character->GetCoreStats() ? character->GetCoreStats() : character->CreateCoreStats();
        ASSERT_TRUE(stats->SetLevel(level));
    }

    CRuleContexts m_rules;
    CTestWorld m_world;
    CCharWorldQueryScope m_worldQuery;
    CRuleKennelContent m_kennelContent;
};

TEST_F(CharCliRules, UnnamedCharactersTakeTheirMastersTeamOnWvwMapsElseTheirSpeciesName) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    CCharacter* ally = Ally(2, 43);
    CCharacter* wolf = Monster(41, 55);
    CCharacter* guard = Monster(42, 57);
    ASSERT_TRUE(Feed(One(136, 41) + One(136, 42)));
    // The guard's master is agent 43, the ally, so the ally's world value decides the team name
    // below. Species 57 has no name in the contexts, which leaves the team as the guard's one
    // source of a name.
    guard->SetMaster(43, Guid{}, 0, 0);
    const std::u16string wolfName = RuleWords(RuleLiteral(u"Wolf"));
    const std::u16string team = RuleWords(TextEncodeStrWithParams(
        CHAR_TEXT_NAME_WVW_TEAM, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, RuleLiteral(u"Red"))}));

    EXPECT_EQ(RuleWords(CharNameGet(*wolf)), wolfName);
    EXPECT_EQ(RuleWords(CharNameGet(*guard)), u"");  // off a WvW map; no species name
    m_world.wvw = true;
    EXPECT_EQ(RuleWords(CharNameGet(*guard)), team);
    EXPECT_EQ(RuleWords(CharNameGet(*wolf)), wolfName);  // no master
    ally->SetValueDAndWorld(0, 1);                      // the other side: no team name
    EXPECT_EQ(RuleWords(CharNameGet(*guard)), u"");
    // World 2 is team 0 again (2 & 1 = 0), so the empty name expected next comes from the bad
    // literal and not from a team without a name.
    ally->SetValueDAndWorld(0, 2);
    m_rules.teamName = u"R\x02";  // not a valid literal: no team name
    EXPECT_EQ(RuleWords(CharNameGet(*guard)), u"");
    // The invalid team name is still installed, yet a text is expected: without a controlled
    // character the answer does not depend on the team's name.
    Context()->SetControlledCharacter(nullptr);
    EXPECT_EQ(RuleWords(CharNameGet(*guard)), RuleWords(TextEncodeStr(CHAR_TEXT_NAME_NO_CONTROLLED)));
    (void)hero;

    // Display names decorate monsters by their species flags; players stay.
    EXPECT_EQ(RuleWords(CharDisplayNameGet(*wolf)),
              RuleWords(ConstCharDecorateName(TextCoded{wolfName.c_str()}, CHAR_SPECIES_FLAG_TAMEABLE | 0x800)));
    // Proves that the decoration changes the name. Without this check, the comparison above would
    // also hold if decorating did nothing.
    EXPECT_NE(RuleWords(CharDisplayNameGet(*wolf)), wolfName);
    EXPECT_EQ(RuleWords(CharDisplayNameGet(*ally)), RuleWords(CharNameGet(*ally)));
}

// Each title step keeps the conditions of the one before, so every new answer shows precedence:
// the flag alone gives no title, flag and map give the map text, and a title of its own then wins
// over both.
TEST_F(CharCliRules, TitlesLevelRelationsAndSilencedEmotes) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    CCharacter* wolf = Monster(41, 55);
    CCharacter* young = Monster(42, 55);  // never finalized
    ASSERT_TRUE(Feed(One(136, 41)));

    // Titles: a coded title above word 256; else the map text for a flagged monster; else none.
    const std::u16string none = RuleWords(TextEncodeStr(CHAR_TEXT_TITLE_NONE));
    EXPECT_EQ(RuleWords(CharTitleTextGet(*wolf)), none);
    ASSERT_TRUE(wolf->SetMonsterFlag(CCharacter::FLAG_MONSTER_100000, true));
    EXPECT_EQ(RuleWords(CharTitleTextGet(*wolf)), none);
    m_rules.titleMap = true;
    EXPECT_EQ(RuleWords(CharTitleTextGet(*wolf)), RuleWords(TextEncodeStr(CHAR_TEXT_TITLE_MAP)));
    const std::u16string title = RuleWords(TextEncodeStr(5000));
    ASSERT_TRUE(wolf->SetTitleText(title.c_str()));
    EXPECT_EQ(RuleWords(CharTitleTextGet(*wolf)), title);

    // Level relations: the own agent, the band of the levels, a character still in creation.
    Level(hero, 20);
    Level(wolf, 25);
    EXPECT_EQ(CharGetLevelRelation(*hero, wolf->GetAgent()), ConstCharLevelBand(20, 25));
    // Makes sure the band of 20 and 25 differs from the "self" answer; otherwise the next check
    // could pass without the own-agent test having any effect.
    EXPECT_NE(ConstCharLevelBand(20, 25), CHAR_LEVEL_RELATION_SELF);
    m_rules.ownAgent = 41;
    EXPECT_EQ(CharGetLevelRelation(*hero, wolf->GetAgent()), CHAR_LEVEL_RELATION_SELF);
    // Discards the lines logged so far, so the count of one below belongs to the single call that
    // follows.
    CLogCapture::Take();
    // The hero is level 20, but the expected band is that of levels 1 and 1: with an unfinalized
    // target, neither character's real level is used. The call still answers, and logs the failed
    // condition.
    EXPECT_EQ(CharGetLevelRelation(*hero, young->GetAgent()), ConstCharLevelBand(1, 1));
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("character && character->IsFinalized()"), std::string::npos);

    // A player's emote prints unless the portal relationship is of kind 0 or 1.
    CRuleChat chat;
    CharCliSetEmoteChat(&chat);
    for (const auto& [relation, printed] : {std::pair{CHAR_RELATION_NONE, 1u}, {0u, 0u}, {1u, 0u}, {2u, 1u}}) {
        // The counter adds up across calls, so it is cleared for each relation; the expected 0 or
        // 1 then stands for one emote.
        chat.printed = 0;
        m_rules.relation = relation;
        CharPlayEmote(*hero, 3, 0, 0);
        EXPECT_EQ(chat.printed, printed) << relation;
    }
}

// Conditions are met one at a time and then broken one at a time, so each refusal has a single new
// cause. The order of the steps matters, as later checks rely on the stats, kennel and masters set
// earlier.
TEST_F(CharCliRules, TamingMinionsRevivalAndGuildAccess) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    CCharacter* wolf = Monster(41, 55);
    CCharacter* imp = Monster(42, 56);
    ASSERT_TRUE(Feed(One(136, 41) + One(136, 42)));

    // Taming: a ranger with a kennel, on a map without a record or of kind 14.
    EXPECT_FALSE(CharCanTamePet(*hero, *wolf));  // no core stats
    Level(hero, 10);
    hero->GetCoreStats()->SetProfession(CHAR_PROFESSION_RANGER);
    EXPECT_FALSE(CharCanTamePet(*hero, *wolf));  // no kennel
    // A kennel created with no bits holds no companion, so pet 6 is still free to be tamed.
    ASSERT_NE(hero->CreateKennel(0, 0, nullptr, 0), nullptr);
    EXPECT_TRUE(CharCanTamePet(*hero, *wolf));
    EXPECT_FALSE(CharCanTamePet(*hero, *imp));  // not tameable
    m_rules.hasMap = true;
    m_rules.mapKind = 3;
    EXPECT_FALSE(CharCanTamePet(*hero, *wolf));
    m_rules.mapKind = CHAR_MAP_KIND_TAMING;
    EXPECT_TRUE(CharCanTamePet(*hero, *wolf));
    // Companion ids index bits: id 6 is bit 6 of the first word, value 64. The bits are handed
    // over at creation, so the test destroys the empty kennel and creates one with this word.
    const uint32_t companion6 = 1u << 6;
    ASSERT_TRUE(hero->DestroyKennel());
    ASSERT_NE(hero->CreateKennel(0, 0, &companion6, 1), nullptr);
    EXPECT_FALSE(CharCanTamePet(*hero, *wolf));  // the kennel holds that pet
    // Gives the wolf the hero as master, so its refusal as a minion further down comes from the
    // missing species flag and not from a missing master.
    wolf->SetMaster(40, Guid{}, 0, 0);

    // Minions: the imp must be this character's and the player allowed.
    EXPECT_FALSE(CharCanCommandMinion(*hero, *imp));
    imp->SetMaster(40, Guid{}, 0, 0);
    EXPECT_TRUE(CharCanCommandMinion(*hero, *imp));
    EXPECT_FALSE(CharCanCommandMinion(*hero, *wolf));  // not a minion
    m_rules.mayCommand = false;
    EXPECT_FALSE(CharCanCommandMinion(*hero, *imp));

    // Revival: downed, not in water.
    EXPECT_FALSE(CharIsDownedRevivable(*hero));
    // The remaining eleven bytes are zero. Posted to agent 40 as event 0x10, this puts the hero
    // into the state that the check below accepts as downed.
    uint8_t downed[12] = {38};
    ASSERT_TRUE(chartest::PostEvent(40, 0x10, downed, sizeof downed));
    EXPECT_TRUE(CharIsDownedRevivable(*hero));
    m_rules.inWater = true;
    EXPECT_FALSE(CharIsDownedRevivable(*hero));
    EXPECT_FALSE(CharIsDownedRevivable(*wolf));
}

TEST_F(CharCliRules, GuildAccessFollowsItsStepsInOrder) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    CCharacter* wolf = Monster(41, 55);
    ASSERT_TRUE(Feed(One(136, 41)));
    // The baseline that passes both forms of the check. Each case copies it and changes a few
    // facts, so a refusal can be traced to those facts.
    CharGuildAccessFacts open;
    open.combatState19 = true;
    open.movementTest = true;
    open.hasGuild = true;
    open.firstSkillGranted = true;
    // `quick` is the answer expected for a second argument of true, `full` for false. They differ
    // in one row: at scale 0.01 with only the first skill granted, the quick check passes and the
    // full one fails. The rule area rows show that its answer replaces the guild test: it refuses
    // with a guild and allows without one.
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and the table
        // needs no allocation.
        void (*change)(CharGuildAccessFacts&);
        float scale;
        bool quick, full;
    } cases[] = {
        {"open", [](CharGuildAccessFacts&) {}, 1.0f, true, true},
        {"setting 34", [](CharGuildAccessFacts& f) { f.accountSetting34 = true; }, 1.0f, false, false},
        {"combat 18", [](CharGuildAccessFacts& f) { f.combatState18 = true; }, 1.0f, false, false},
        {"no place", [](CharGuildAccessFacts& f) { f.combatState19 = false; }, 1.0f, false, false},
        {"public map", [](CharGuildAccessFacts& f) { f.combatState19 = false, f.mapType = 16; }, 1.0f, true, true},
        {"public, setting 35",
         [](CharGuildAccessFacts& f) { f.combatState19 = false, f.mapType = 5, f.accountSetting35 = true; }, 1.0f,
         false, false},
        {"map flag", [](CharGuildAccessFacts& f) { f.combatState19 = false, f.mapFlagBit0 = true; }, 1.0f, true, true},
        {"movement", [](CharGuildAccessFacts& f) { f.movementTest = false; }, 1.0f, false, false},
        {"rule area refuses", [](CharGuildAccessFacts& f) { f.inRuleArea = true; }, 1.0f, false, false},
        {"rule area allows", [](CharGuildAccessFacts& f) { f.inRuleArea = true, f.hasGuild = false, f.ruleAreaAllows = true; },
         1.0f, true, true},
        {"no guild", [](CharGuildAccessFacts& f) { f.hasGuild = false; }, 1.0f, false, false},
        {"small, one skill", [](CharGuildAccessFacts&) {}, 0.01f, true, false},
        {"small, both skills", [](CharGuildAccessFacts& f) { f.secondSkillGranted = true; }, 0.01f, true, true},
    };
    for (const Case& c : cases) {
        // Starts again from the baseline, so changes of earlier rows do not pile up. The scale is
        // set in each row for the same reason, as it stays on the hero between rows.
        m_rules.guild = open;
        c.change(m_rules.guild);
        hero->SetScaleFactor(c.scale);
        EXPECT_EQ(CharCheckGuildAccess(*hero, true), c.quick) << c.what;
        EXPECT_EQ(CharCheckGuildAccess(*hero, false), c.full) << c.what;
    }
    // With the facts open again, the refusal below can only come from the wolf being no player's
    // character.
    m_rules.guild = open;
    EXPECT_FALSE(CharCheckGuildAccess(*wolf, true));  // no player
}

}  // namespace

namespace {

using namespace CharClient;

// Action 7 is of the second class, action 9 of the fifth; the requirement
// of action 7 is level 30.
class CActionRules final : public ICharRuleContexts {
public:
    // Fills the record whether or not a transformation is active; the return value tells the
    // caller if it applies.
    bool GetActionRestriction(const CCharacter&, CharActionRestriction* out) const override {
        *out = restriction;
        return transformed;
    }
    uint32_t GetActionClasses(uint32_t action) const override {
        return action == 7 ? CHAR_ACTION_CLASS_2 : action == 9 ? CHAR_ACTION_CLASS_5 : 0;
    }
    bool HasActionCondition38(const CCharacter&, uint32_t) const override { return condition38; }
    // Action 9 and the others require 0, so the level can refuse action 7 alone.
    uint32_t GetActionRequirement(uint32_t action, uint32_t, bool) const override { return action == 7 ? 30 : 0; }
    bool CheckActionKind(uint32_t kind, uint32_t) const override { return kind != 4; }
    bool transformed = false;
    CharActionRestriction restriction;
    bool condition38 = false;
};

using CharCliActions = CharCliRules;

TEST_F(CharCliActions, ActionsFollowTransformationWeaponSetConditionAndLevel) {
    CActionRules rules;
    // Replaces the fixture's contexts with a local object, which is why the last line of the test
    // puts `m_rules` back before `rules` goes out of scope.
    CharCliSetRuleContexts(&rules);
    CCharacter* hero = JoinLocalPlayer(1, 40);
    CCharacter* wolf = Monster(41, 55);
    EXPECT_TRUE(CharIsActionAllowed(*wolf, 7));  // not a player
    EXPECT_FALSE(CharIsActionAllowed(*hero, 7));  // no core stats: level 0 below 30
    // Exactly the required level, which shows that the limit is inclusive: 30 passes against 30.
    Level(hero, 30);
    EXPECT_TRUE(CharIsActionAllowed(*hero, 7));
    rules.condition38 = true;
    EXPECT_FALSE(CharIsActionAllowed(*hero, 7));
    rules.condition38 = false;
    // The same action passes with kind 3 on the next line, so the refusal comes from the kind.
    EXPECT_FALSE(CharIsActionOfKindAllowed(*hero, 4, 7));
    EXPECT_TRUE(CharIsActionOfKindAllowed(*hero, 3, 7));
    // Action 18 compares its value with the skill bar's server value.
    EXPECT_FALSE(CharIsActionAllowed(*hero, CHAR_ACTION_SKILLBAR_VALUE, 0));  // no skill bar
    // A transformation's restriction record decides alone.
    rules.transformed = true;
    // The hero still meets level 30, so this refusal comes from the empty restriction record.
    EXPECT_FALSE(CharIsActionAllowed(*hero, 7));
    rules.restriction.equipmentAccepts = true;
    EXPECT_TRUE(CharIsActionAllowed(*hero, 7));
    // Action 9 has no level requirement. It is refused because `equipmentAccepts` admits the
    // second class but not the fifth.
    EXPECT_FALSE(CharIsActionAllowed(*hero, 9));
    uint8_t downed[12] = {38};
    ASSERT_TRUE(chartest::PostEvent(40, 0x10, downed, sizeof downed));
    // The restriction record still accepts action 7, so being downed takes precedence over the
    // transformation's answer.
    EXPECT_FALSE(CharIsActionAllowed(*hero, 7));  // downed: the fourth class only
    CharCliSetRuleContexts(&m_rules);
}

}  // namespace

#include "Vara/Char/CharEquipRules.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

using namespace CharClient;

// The item constants refuse the restriction of record `denied` for race 2,
// and the third restriction for sex 1.
class CUseItemRules final : public ICharItemRules {
public:
    bool ProfessionAllows(const void*, uint32_t) const override { return true; }
    // Compares record addresses and does not read the records. With `denied` null, every real
    // record passes; otherwise one record is refused, and for race 2 only.
    bool RestrictionAllows(const void* record, uint32_t race) const override { return record != denied || race != 2; }
    bool ThirdRestrictionAllows(const void*, uint32_t sex) const override { return sex != 1; }
    const void* denied = nullptr;
};

class CharCliItemUse : public CharCliContentTest {
protected:
    void TearDown() override {
        // The installed rules are a local of the test body and are gone by now, so the pointer is
        // cleared before the base class tears down.
        CharSetItemRules(nullptr);
        CharCliContentTest::TearDown();
    }
};

TEST_F(CharCliItemUse, ItemsAndSkinsPassTheRestrictionsOfRaceAndSex) {
    m_content.Record(Content::CONTENT_TYPE_ITEM, 1, ContentSchema::ITEM_RECORD_BYTES);
    m_content.Record(25, 10, ContentSchema::SKIN_RECORD_BYTES);  // skins are read by their words alone
    ASSERT_TRUE(LoadContent());
    const void* item = ContentContext()->FindByDataId(Content::CONTENT_TYPE_ITEM, 1);
    const void* skin = ContentContext()->FindByDataId(25, 10);
    ASSERT_TRUE(item && skin);
    CUseItemRules rules;
    CharSetItemRules(&rules);
    CCharacter* hero = JoinLocalPlayer(1, 40);
    EXPECT_FALSE(CharCanUseItem(*hero, item, nullptr));  // no core stats
    CCoreStats* stats = hero->CreateCoreStats();
    // Zero-filled, so the sex starts at 0, which the third restriction accepts. Race 2 is set from
    // the start but refuses nothing until `denied` names a record.
    uint8_t appearance[CHAR_APPEARANCES] = {};
    appearance[CHAR_APPEARANCE_RACE] = 2;
    stats->SetAppearanceData(appearance);
    EXPECT_TRUE(CharCanUseItem(*hero, item, nullptr));
    EXPECT_TRUE(CharCanUseItem(*hero, item, skin));
    rules.denied = skin;  // the skin's restriction stands for the item's and its own
    EXPECT_FALSE(CharCanUseItem(*hero, item, skin));
    // Without a skin the item's own record is tested, and `denied` still names the skin, so the
    // item passes.
    EXPECT_TRUE(CharCanUseItem(*hero, item, nullptr));
    rules.denied = item;
    EXPECT_FALSE(CharCanUseItem(*hero, item, nullptr));
    // Lifts the refusal by race, so the sex set next is the one reason left for the item to fail.
    rules.denied = nullptr;
    appearance[CHAR_APPEARANCE_SEX] = 1;
    stats->SetAppearanceData(appearance);
    EXPECT_FALSE(CharCanUseItem(*hero, item, nullptr));
}

}  // namespace
