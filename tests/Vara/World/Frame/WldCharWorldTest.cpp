// The character rules' world query over the world contexts the server's
// messages feed: the current map's kind, the PvP game's locked builds as the
// specialization manager sees them, a character's effects from its buffs'
// status keys (the elemental mechanic's slots follow effect 54), and the
// neutral answers where a context has nothing to say or does not exist.

#include <gtest/gtest.h>

#include <thread>

#include "Vara/Char/Cli/CharCliBuild.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/World/Config/CfgContext.h"
#include "Vara/World/Frame/WldCharWorld.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Pvp/PvpCliTeam.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/World/Combat/CmbtTestSupport.h"
#include "tests/Vara/World/Layout/MlTestSupport.h"

namespace WldCharWorldTests {

using MissionMap::PVP_TYPES;

// Maps by id: 10 open world (type 5), 11 PvP (type 3, PvP type 8), 12 WvW
// (type 9, activity mode), 13 a story instance (4), 14 the tutorial (7),
// 15 public (16). Skill 200 is a boon on status key 54, skill 201 a boon
// on key 20; specialization 30 is a plain one.
struct MapCase {
    uint32_t id, type, pvpType;
    bool nonDefault, pvp, wvw, publicMap, tutorial, storyInstance;
};
constexpr MapCase MAPS[] = {
    {10, 5, PVP_TYPES, false, false, false, true, false, false},
    {11, 3, MissionMap::PVP_TYPE_PVP, true, true, false, false, false, false},
    {12, 9, MissionMap::PVP_TYPE_ACTIVITY, true, false, true, false, false, false},
    {13, 4, PVP_TYPES, false, false, false, false, false, true},
    {14, 7, PVP_TYPES, false, false, false, false, true, false},
    {15, 16, PVP_TYPES, false, false, false, true, false, false},
};
constexpr uint32_t EFFECT_SKILL = 200, OTHER_SKILL = 201, EFFECT = 54;
constexpr uint32_t SPECIALIZATION = 30;
constexpr uint32_t PLAYER = 3, HERO = 10;

class WldCharWorldTest : public MapLayoutTest {
protected:
    void SetUp() override {
        chartest::AgentsStartup();  // before the fixture makes its property context
        MapLayoutTest::SetUp();
        chartest::AgentsStart();
        // The character messages go first on the game channel, as in the client.
        m_conn.reset();
        MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
        CharCliMsgStartup();
        WldMsgsStartup();
        m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
        ASSERT_TRUE(m_conn->Setup().IsSuccess());
        // The world's own query, as its start-up installed it: no earlier
        // test of the process may have left another in its place.
        ASSERT_EQ(&CharWorld(), static_cast<const ICharWorldQuery*>(&WldCharWorldGet()));

        CContentPackBuilder& pack = m_writer.Pack();
        for (const MapCase& map : MAPS)
            pack.SetU32(m_writer.AddMap(map.id, 1, map.type) + MissionMap::MAP_DEF_PVP_TYPE, map.pvpType);
        CmbtTest::AddSkills(&pack, {{EFFECT_SKILL, true, 0, EFFECT, 0}, {OTHER_SKILL, true, 0, 20, 0}});
        pack.SetStandardTypeInfo(CharBuildSchema::CONTENT_TYPE_SPECIALIZATION);
        pack.AddStandardRecord(CharBuildSchema::CONTENT_TYPE_SPECIALIZATION, 0, nullptr, 0, SPECIALIZATION, nullptr,
                               nullptr, CharBuildSchema::SPECIALIZATION_BYTES);
        Load(m_writer);
    }
    void TearDown() override {
        PvpVaraClientContext()->ResetVara();
        if (CharClientContext())
            CharClientContext()->RemoveAll();
        chartest::RemoveAll();
        chartest::Collect();
        chartest::AgentsStop();
        m_log.Take();
        MapLayoutTest::TearDown();
    }

    // The controlled player 3 with its character agent 10 and its skill bar.
    CharClient::CCharacter* Join() {
        EXPECT_TRUE(Feed(MsgPeerWriter(313).Packed(PLAYER).String(u"Hero").Raw(std::string(16, '\x5A')).Packed(7).Bytes()));
        chartest::CreateChar(HERO, (PLAYER << 28) | PLAYER);
        EXPECT_TRUE(Feed(P(136, {HERO}) + P(319, {PLAYER, HERO}) + P(320, {PLAYER, HERO}) + P(452, {HERO})));
        CharClient::CCharacter* hero = CharClientContext()->GetControlledCharacter();
        EXPECT_NE(hero, nullptr);
        return hero;
    }
    static std::string P(uint16_t id, std::initializer_list<uint32_t> values) {
        MsgPeerWriter w(id);
        for (uint32_t v : values)
            w.Packed(v);
        return w.Bytes();
    }
    // The server's named integer value.
    static std::string Value(const std::string& key, uint32_t value) {
        return MsgPeerWriter(792).Raw(key + '\0').Packed(value).Bytes();
    }
    static std::string State(uint8_t state) { return MsgPeerWriter(929).Byte(state).Packed(60000).Packed(0).Bytes(); }

    CMlPackWriter m_writer;
};

TEST_F(WldCharWorldTest, TheCurrentMapsKindComesFromTheMissionContext) {
    ASSERT_EQ(&CharWorld(), static_cast<const ICharWorldQuery*>(&WldCharWorldGet()));
    const ICharWorldQuery& world = CharWorld();
    // Before the server names a map every kind reads as no.
    EXPECT_FALSE(world.IsCurrentMapNonDefaultMode() || world.IsCurrentMapPvp() || world.IsCurrentMapWvw() ||
                 world.IsCurrentMapPublic() || world.IsCurrentMapTutorial() || world.IsCurrentMapStoryInstance());
    EXPECT_TRUE(m_log.Take().empty());  // and says nothing of it
    for (const MapCase& map : MAPS) {
        EnterMap(map.id);
        EXPECT_EQ(world.IsCurrentMapNonDefaultMode(), map.nonDefault) << map.id;
        EXPECT_EQ(world.IsCurrentMapPvp(), map.pvp) << map.id;
        EXPECT_EQ(world.IsCurrentMapWvw(), map.wvw) << map.id;
        EXPECT_EQ(world.IsCurrentMapPublic(), map.publicMap) << map.id;
        EXPECT_EQ(world.IsCurrentMapTutorial(), map.tutorial) << map.id;
        EXPECT_EQ(world.IsCurrentMapStoryInstance(), map.storyInstance) << map.id;
    }
}

TEST_F(WldCharWorldTest, ServerValuesAndTheConfigurationContextAnswerFromTheirContexts) {
    const ICharWorldQuery& world = CharWorld();
    EXPECT_EQ(world.GetServerValue("DisableRewardTrackWvw"), 0u);
    ASSERT_TRUE(Feed(Value("DisableRewardTrackWvw", 1)));
    EXPECT_EQ(world.GetServerValue("DisableRewardTrackWvw"), 1u);
    EXPECT_EQ(world.GetServerValue(nullptr), 0u);
    EXPECT_TRUE(world.HasConfigContext());
    ConfigClient::CContext* config = ConfigClientContext();
    const uint32_t flags = config->GetFlags();
    EXPECT_TRUE(world.ConfigContextFlag1());
    config->SetFlags(0);
    EXPECT_FALSE(world.ConfigContextFlag1());
    config->SetFlags(flags);
    MissionClientContext()->ClearValues();
    // Before the account's flags arrive every account flag is off.
    EXPECT_FALSE(world.AccountConfigFlag(47));
}

// A match whose configuration locks builds holds the player's build from
// state 3 on, as the specialization manager asks; a game going back a state
// is the server's mistake and changes nothing.
TEST_F(WldCharWorldTest, APvpMatchLocksTheBuildThroughTheWorldQuery) {
    EnterMap(11);
    Join();
    ASSERT_TRUE(Feed(MsgPeerWriter(467).Packed(PLAYER).Packed(SPECIALIZATION).Byte(0)));
    const CharClient::CSpecializationMgr& specializations =
        CharClientContext()->GetControlledPlayer()->GetSpecializationMgr();
    ASSERT_TRUE(specializations.CanChooseSpecialization(nullptr, 0));  // clearing the slot is open

    PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    pvp->SetConfigFlags(PvpVaraClient::CContext::CONFIG_FLAG_LOCKED_BUILDS);
    ASSERT_TRUE(Feed(State(2)));
    EXPECT_FALSE(CharWorld().IsPvpBuildLocked());
    EXPECT_TRUE(specializations.CanChooseSpecialization(nullptr, 0));
    ASSERT_TRUE(Feed(State(4)));
    EXPECT_TRUE(CharWorld().IsPvpBuildLocked());
    EXPECT_FALSE(specializations.CanChooseSpecialization(nullptr, 0));

    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(State(3))); }), 1u);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(State(8))); }), 1u);
    EXPECT_EQ(pvp->GetVaraState(), 4u);
    EXPECT_TRUE(CharWorld().IsPvpBuildLocked());

    // A match that does not lock builds leaves them free in every state.
    pvp->SetConfigFlags(0);
    EXPECT_FALSE(CharWorld().IsPvpBuildLocked());
    EXPECT_TRUE(specializations.CanChooseSpecialization(nullptr, 0));
}

// Effect 54 is a status key of the hero's buffs: while a buff holds it the
// elemental mechanic keeps every attunement slot open.
TEST_F(WldCharWorldTest, AnEffectOnTheCharacterShowsThroughTheWorldQuery) {
    EnterMap(10);
    CharClient::CCharacter* hero = Join();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(Feed(MsgPeerWriter(341).Packed(HERO).Packed(10).Packed(5).Bytes() + P(360, {HERO, 2})));
    const CharClient::CProfession* attunements = hero->GetProfession();
    ASSERT_NE(attunements, nullptr);
    EXPECT_FALSE(attunements->IsSkillSlotEnabled(13));  // attunement 2's own slot

    ASSERT_TRUE(Feed(CmbtTest::Add(HERO, OTHER_SKILL, 1)));
    EXPECT_FALSE(CharWorld().CharacterHasEffect(HERO, EFFECT));
    EXPECT_TRUE(CharWorld().CharacterHasEffect(HERO, 20));
    ASSERT_TRUE(Feed(CmbtTest::Add(HERO, EFFECT_SKILL, 2)));
    EXPECT_TRUE(CharWorld().CharacterHasEffect(HERO, EFFECT));
    EXPECT_TRUE(hero->HasEffect(EFFECT));
    EXPECT_TRUE(attunements->IsSkillSlotEnabled(13));
    // No such agent carries anything, and a combat gadget's buffs are no
    // character's effects.
    EXPECT_FALSE(CharWorld().CharacterHasEffect(99, EFFECT));
    CombatClient::CombatClientSetGadgetLookup(&CmbtTest::FindGadget);
    CmbtTest::CFakeCombatant gadget(chartest::CreateKeyframed(60, AGENT_TYPE_GADGET));
    CmbtTest::Gadgets()[60] = &gadget;
    ASSERT_TRUE(Feed(CmbtTest::Add(60, EFFECT_SKILL, 3)));
    ASSERT_TRUE(gadget.Manager()->IsStatusKeyOn(EFFECT));
    EXPECT_FALSE(CharWorld().CharacterHasEffect(60, EFFECT));
    CmbtTest::Gadgets().clear();
    CombatClient::CombatClientSetGadgetLookup(nullptr);

    ASSERT_TRUE(Feed(CmbtTest::Remove(HERO, 2)));
    EXPECT_FALSE(CharWorld().CharacterHasEffect(HERO, EFFECT));
    EXPECT_FALSE(attunements->IsSkillSlotEnabled(13));
    m_log.Take();
}

// A thread without the world contexts gets the neutral answer to every
// question, whatever the client context thread's contexts hold.
TEST_F(WldCharWorldTest, AThreadWithoutTheContextsGetsTheNeutralAnswers) {
    EnterMap(11);
    Join();
    PvpVaraClientContext()->SetConfigFlags(PvpVaraClient::CContext::CONFIG_FLAG_LOCKED_BUILDS);
    ASSERT_TRUE(Feed(State(4) + CmbtTest::Add(HERO, EFFECT_SKILL, 1) + Value("Value", 7)));
    ASSERT_TRUE(CharWorld().IsPvpBuildLocked() && CharWorld().CharacterHasEffect(HERO, EFFECT) &&
                CharWorld().IsCurrentMapPvp() && CharWorld().GetServerValue("Value") == 7);
    bool anything = true;
    std::thread([&] {
        const ICharWorldQuery& world = CharWorld();
        anything = world.IsPvpBuildLocked() || world.CharacterHasEffect(HERO, EFFECT) || world.IsCurrentMapPvp() ||
                   world.IsCurrentMapNonDefaultMode() || world.HasConfigContext() || world.ConfigContextFlag1() ||
                   world.GetServerValue("Value") != 0;
    }).join();
    EXPECT_FALSE(anything);
    MissionClientContext()->ClearValues();
}

}  // namespace WldCharWorldTests
