// The agent's calls into its character, the neighbours the character tells
// of agent events (order manager, trait watcher, effect context) and the
// order manager's forwarders.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliAgentHooks.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

using namespace CharClient;

namespace {

template <class T>
void PutOps(uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

std::string OpsLine(const char* what, uint32_t a) { return std::string(what) + " " + std::to_string(a); }

class COpsListener final : public ICharacterNotify, public CTestLines {
public:
    void OnCharacterEvent135(CCharacter*) override { lines.push_back("135"); }
    void OnCharacterEvent136(CCharacter*) override { lines.push_back("136"); }
    void OnCharacterEvent38(CCharacter*, const void* r) override { lines.push_back(r ? "38 record" : "38"); }
    void OnCharacterEvent94(CCharacter*, const void* r) override { lines.push_back(r ? "94 record" : "94"); }
    void OnCharacterEvent10(CCharacter*, uint32_t a, uint32_t b) override {
        lines.push_back("10 " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnCharacterEvent76(CCharacter*, const void*) override { lines.push_back("76"); }
    void OnCharacterEvent77(CCharacter*) override { lines.push_back("77"); }
    void OnCharacterEvent78(CCharacter*) override { lines.push_back("78"); }
    void OnCharacterEvent130(CCharacter*, const void*) override { lines.push_back("130"); }
    void OnCharacterEvent127(uint32_t v) override { lines.push_back(OpsLine("127", v)); }
    void OnCharacterEvent52(CCharacter*) override { lines.push_back("52"); }
    void OnCharacterEvent54(CCharacter*) override { lines.push_back("54"); }
    void OnCharacterEvent62(CCharacter*) override { lines.push_back("62"); }
    void OnCharacterEvent4(CCharacter*, uint32_t a, uint32_t b) override {
        lines.push_back("4 " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnCharacterEvent116(CCharacter*, uint32_t a, uint32_t, uint32_t, uint32_t, uint32_t e) override {
        lines.push_back("116 " + std::to_string(a) + " " + std::to_string(e));
    }
    void OnCharacterEvent17(CCharacter*) override { lines.push_back("17"); }
    void OnCharacterEvent18(CCharacter*, uint32_t v) override { lines.push_back(OpsLine("18", v)); }
    void OnCharacterEvent121(CCharacter*, const uint32_t* v) override {
        lines.push_back("121 " + std::to_string(v[0]) + " " + std::to_string(v[7]));
    }
    void OnCharacterEvent83(CCharacter*, uint32_t a, uint32_t b) override {
        lines.push_back("83 " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnState200Changed(CCharacter*, uint8_t v) override { lines.push_back(OpsLine("200", v)); }
    void OnCharacterEvent132(CCharacter*, const void*, uint32_t v) override { lines.push_back(OpsLine("132", v)); }
    void OnCharacterEvent14(CCharacter*, float a, float, const void* skill, int32_t, int32_t d, CAgent*, uint8_t,
                            uint16_t) override {
        lines.push_back("14 " + std::to_string(static_cast<int>(a)) + " " + std::to_string(d) +
                        (skill ? " skill" : " none"));
    }
    void OnAgentState61(CCharacter*, bool started, uint32_t, const uint8_t*) override {
        lines.push_back(started ? "61 start" : "61 end");
    }
    void OnCharacterDestroyed(CCharacter* c) override { c->RemoveNotify(this); }
};

// The order manager, the trait watcher and the effect context as records.
class COpsNeighbours final : public IOrderManagerHooks, public ITraitWatcher, public IEffectContext, public CTestLines {
public:
    void OnOwnerDead(CCharacter& c) override { lines.push_back(OpsLine("dead", c.GetAgentId())); }
    void OnOwnerDowned(CCharacter& c) override { lines.push_back(OpsLine("downed", c.GetAgentId())); }
    void OnAgentEvent(CCharacter&, uint32_t flags, const uint8_t* event, uint32_t bytes) override {
        lines.push_back("order event " + std::to_string(event[0]) + " " + std::to_string(flags) + " " +
                        std::to_string(bytes));
    }
    void OnOrderCallback(CCharacter&, uint32_t operation, const void*) override {
        lines.push_back(OpsLine("callback", operation));
    }
    void OnControlledStopped(CCharacter&) override { lines.push_back("stopped"); }
    void OnControlledMovedFar(CCharacter&) override { lines.push_back("moved far"); }
    bool AcceptCombatEvent(CCharacter& source, CCharacter&, const uint8_t*) override {
        lines.push_back(OpsLine("offer", source.GetAgentId()));
        return accept;
    }
    void HandleSyncEvent(CCharacter& source, const uint8_t*) override {
        lines.push_back(OpsLine("sync", source.GetAgentId()));
    }
    void OnAgentEffect(CAgent*, uint32_t id) override { lines.push_back(OpsLine("effect", id)); }
    void OnPlacedEffect(CAgent*, uint32_t id, const CAgent::Placement& p) override {
        lines.push_back("placed " + std::to_string(id) + " " + std::to_string(p.count) + " " +
                        std::to_string(p.count ? p.bytes[0] : 0));
    }
    bool accept = false;
};

// The world's camera: the section frames are offsets of 1000 along x.
class COpsCamera final : public ITeleportCamera, public CTestLines {
public:
    bool AcceptsHeading() const override { return true; }
    float GetPitch() const override { return 0.25f; }
    void SetHeading(float heading, float pitch) override {
        lines.push_back("heading " + std::to_string(static_cast<int>(std::lround(heading * 100))) + " " +
                        std::to_string(static_cast<int>(std::lround(pitch * 100))));
    }
    IAgentClient::SectionPoint ToSectionFrame(const IAgentClient::SectionPoint& p, uint32_t section) const override {
        IAgentClient::SectionPoint out = p;
        out.x += 1000.0f * (static_cast<float>(p.section) - static_cast<float>(section));
        out.section = section;
        return out;
    }
};

class CharCliAgentOps : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CharCliSetOrderManagerHooks(&m_near);
        CharCliSetTraitWatcher(&m_near);
        CharCliSetEffectContext(&m_near);
    }
    void TearDown() override {
        CharCliLocalTest::TearDown();
        CharCliSetOrderManagerHooks(nullptr);
        CharCliSetTraitWatcher(nullptr);
        CharCliSetEffectContext(nullptr);
        CharCliSetConfigValueQuery(nullptr);
        CharCliSetTeleportCamera(nullptr);
        CharCliSetMapRuleQuery(nullptr);
    }
    static void Post(uint32_t agentId, std::vector<uint8_t> event) {
        AgentWorld().PostEvent(agentId, 0x10, event.data(), static_cast<uint32_t>(event.size()));
    }
    static bool Distance(uint32_t table, uint32_t entry, float* value) {
        if (entry != CHAR_CONFIG_DISTANCE_ENTRY)
            return false;
        *value = table == CHAR_CONFIG_MOVE_TABLE ? 50.0f : table == CHAR_CONFIG_TELEPORT_TABLE ? 100.0f : 0.0f;
        return *value > 0.0f;
    }
    COpsListener m_rec;
    COpsNeighbours m_near;
};

TEST_F(CharCliAgentOps, TheAgentsCallsReachTheListenersAndSetTheAgentFlag) {
    JoinLocalPlayer(1, 40);
    CCharacter* ogre = Monster(41);
    ASSERT_TRUE(Feed(One(136, 41)));
    ogre->AddNotify(&m_rec);
    IAgentClient* client = ogre->GetAgent()->GetClient();
    ASSERT_EQ(client, ogre);
    const int record = 5;
    client->OnAgentSignal3(nullptr);
    client->OnAgentSignal6(nullptr);
    client->OnAgentRecord(nullptr, &record);
    client->OnAgentRecord32(nullptr, &record);
    client->OnAgentSignal29(nullptr);  // players only
    client->OnAgentSignal30(nullptr);
    client->OnAgentValue(nullptr, 9);
    client->OnAgentValuePair(nullptr, 0,
                             0);  // not controlled: only the notification
    EXPECT_EQ(m_rec.Take(),
              (std::vector<std::string>{"135", "136", "38 record", "94 record", "78", "127 9", "10 0 0"}));

    // Operation 43 with its third field sets FLAG_AGENT_40000000, 42 with
    // true clears it, and agent state 61's start clears it too.
    client->OnAgentRecord43(nullptr, {1, 2, false});
    EXPECT_FALSE(ogre->GetFlags() & CCharacter::FLAG_AGENT_40000000);
    client->OnAgentRecord43(nullptr, {1, 2, true});
    EXPECT_TRUE(ogre->GetFlags() & CCharacter::FLAG_AGENT_40000000);
    client->OnAgentFlag(nullptr, false);
    EXPECT_TRUE(ogre->GetFlags() & CCharacter::FLAG_AGENT_40000000);
    client->OnAgentFlag(nullptr, true);
    EXPECT_FALSE(ogre->GetFlags() & CCharacter::FLAG_AGENT_40000000);
    client->OnAgentRecord43(nullptr, {0, 0, true});
    std::vector<uint8_t> start(22);
    start[0] = 61;
    start[1] = 1;
    Post(41, start);
    EXPECT_FALSE(ogre->GetFlags() & CCharacter::FLAG_AGENT_40000000);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"54", "54", "54", "61 start"}));

    // The map's rules answer for the agent; the base's default query.
    EXPECT_FALSE(client->OnAgentRuleQuery(ogre->GetAgent(), 44));
    CharCliSetMapRuleQuery(
        [](CAgent* agent, uint32_t operation) { return agent->GetAgentId() == 41 && operation == 45; });
    EXPECT_FALSE(client->OnAgentRuleQuery(ogre->GetAgent(), 44));
    EXPECT_TRUE(client->OnAgentRuleQuery(ogre->GetAgent(), 45));
    float distance = 0;
    uint32_t count = 0;
    client->GetAgentDefaults(nullptr, &distance, &count);
    EXPECT_EQ(distance, 367.0f);
    EXPECT_EQ(count, 800u);

    // The crash context line with both positions.
    const float position[3] = {1.5f, -2, 3}, fast[3] = {4, 5, 6.25f};
    ogre->GetAgent()->SetPositions(position, fast);
    client->OnAgentAboutToCrash(nullptr);
    char log[4096];
    CrashGetErrorLog(log, sizeof log);
    EXPECT_NE(std::string(log).find("OnAgentAboutToCrash: m_speciesDef=\"(null)\" Position=\"1.5 -2 3\" "
                                    "PositionFast=\"4 5 6.25\""),
              std::string::npos);

    // The order callbacks go to the order manager unchanged.
    for (uint32_t operation : {16u, 19u, 21u})
        client->OnAgentOrderCallback(nullptr, operation, nullptr);
    EXPECT_EQ(m_near.Take(), (std::vector<std::string>{"callback 16", "callback 19", "callback 21"}));
}

TEST_F(CharCliAgentOps, TheControlledCharacterEndsItsOrderOnAStopALongMoveAndTurnsTheCameraOnALongTeleport) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    hero->AddNotify(&m_rec);
    IAgentClient* client = hero;
    // FLAG_STATE_800 comes from event 49 while the character is not yet
    // controlled.
    hero->SetControlled(false, 0);
    Post(40, {49});
    hero->SetControlled(true, 1);
    ASSERT_TRUE(hero->GetFlags() & CCharacter::FLAG_STATE_800);
    m_rec.Take();
    client->OnAgentValuePair(nullptr, 1, 0);
    EXPECT_TRUE(hero->GetFlags() & CCharacter::FLAG_STATE_800);
    client->OnAgentValuePair(nullptr, 0, 0);
    EXPECT_FALSE(hero->GetFlags() & CCharacter::FLAG_STATE_800);
    EXPECT_EQ(hero->GetAgent()->GetLastCommand(), CHAR_AGENT_COMMAND_52);
    client->OnAgentValuePair(nullptr, 0, 0);  // already clear
    EXPECT_EQ(hero->GetAgent()->GetCommandCount(), 1u);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"10 1 0", "10 0 0", "52", "10 0 0"}));
    EXPECT_EQ(m_near.Take(), (std::vector<std::string>{"stopped"}));

    // A long move: without the configured distance nothing ends; with it
    // (50) the first value must reach it and the second stay below it.
    client->OnAgentMovement(nullptr, {80, 10, false});
    CharCliSetConfigValueQuery(&Distance);
    client->OnAgentMovement(nullptr, {80, 10, true});   // flagged
    client->OnAgentMovement(nullptr, {40, 10, false});  // too short
    client->OnAgentMovement(nullptr, {80, 60, false});  // second beyond
    hero->GetAgent()->SetMovementTest(1);
    client->OnAgentMovement(nullptr, {80, 10, false});  // the agent objects
    hero->GetAgent()->SetMovementTest(0);
    client->OnAgentMovement(nullptr, {50, 10, false});
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"76", "76", "76", "76", "76", "76", "62"}));
    EXPECT_EQ(m_near.Take(), (std::vector<std::string>{"moved far"}));
    // While agent state 61 runs, a move ends it instead.
    hero->GetAgent()->SetState(4);
    std::vector<uint8_t> start(22);
    start[0] = 61;
    start[1] = 1;
    Post(40, start);
    client->OnAgentMovement(nullptr, {80, 10, false});
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"61 start", "76", "61 end"}));
    EXPECT_FALSE(hero->GetFlags() & CCharacter::FLAG_AGENT_2000000);

    // Teleports: the camera turns toward a destination at least 100 away,
    // read in the origin's section frame.
    COpsCamera camera;
    CharCliSetTeleportCamera(&camera);
    client->OnAgentTeleport(nullptr, {2, 0, 0, 0}, {2, 30, 40, 0});      // 50 away
    client->OnAgentTeleport(nullptr, {2, 0, 0, 0}, {3, -1000, 100, 0});  // (0, 100) in section 2
    client->OnAgentTeleport(nullptr, {2, 0, 0, 0}, {2, -100, 0, 0});
    EXPECT_EQ(camera.Take(), (std::vector<std::string>{"heading 157 25", "heading 314 25"}));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"130", "130", "130"}));
    client->OnAgentSignal29(nullptr);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"77"}));
}

TEST_F(CharCliAgentOps, NeighboursHearTheirEventsAndTheTraitWatcherMayTakeACombatEvent) {
    JoinLocalPlayer(1, 40);
    CCharacter* ogre = Monster(41);
    CCharacter* wolf = Monster(42);
    ASSERT_TRUE(Feed(One(136, 41) + One(136, 42)));
    ogre->AddNotify(&m_rec);
    Post(41, {38, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Post(41, {37, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Post(41, {37, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // already dead
    Post(41, {53});
    Post(41, {54, 7, 7});
    Post(41, {56, 1});
    Post(41, {39, 9, 0, 0, 0});
    Post(41, {40, 8, 0, 0, 0, 0xAB, 2});
    const unsigned failures = DataCheckGetFailures();
    Post(41, {39, 9, 0, 0});  // short
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    EXPECT_EQ(m_near.Take(),
              (std::vector<std::string>{"downed 41", "dead 41", "order event 53 16 1", "order event 54 16 3",
                                        "order event 56 16 2", "effect 9", "placed 8 2 171"}));

    // The combat event from the wolf: offered when its second signed byte
    // is not -1; taken, it reaches the wolf's sync state and no listener.
    uint8_t event[22] = {36};
    PutOps<uint32_t>(event + 1, 42);
    PutOps<uint32_t>(event + 11, 7);
    event[10] = 255;
    AgentWorld().PostEvent(41, 0x10, event, sizeof event);
    event[10] = 2;
    AgentWorld().PostEvent(41, 0x10, event, sizeof event);
    m_near.accept = true;
    AgentWorld().PostEvent(41, 0x10, event, sizeof event);
    // A source that wants its model preloaded is not offered.
    ASSERT_TRUE(wolf->SetPreloadWanted(true));
    AgentWorld().PostEvent(41, 0x10, event, sizeof event);
    EXPECT_EQ(m_near.Take(), (std::vector<std::string>{"offer 42", "offer 42", "sync 42"}));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"14 7 -1 none", "14 7 2 none", "14 7 2 none"}));
}

TEST_F(CharCliAgentOps, OrderManagerForwardersBroadcastAndChangeTheirFlags) {
    JoinLocalPlayer(1, 40);
    CCharacter* ogre = Monster(41);
    ASSERT_TRUE(Feed(One(136, 41)));
    ogre->AddNotify(&m_rec);
    Post(41, {49});
    ogre->SetState400(true);
    ogre->NotifyEvent4(1, 2);
    ogre->NotifyEvent116(3, 0, 0, 0, 9);
    ogre->NotifyEvent54(false);
    EXPECT_FALSE(ogre->GetFlags() & CCharacter::FLAG_STATE_800);
    EXPECT_EQ(ogre->GetAgent()->GetCommandCount(), 0u);
    ogre->NotifyEvent54(true);
    EXPECT_EQ(ogre->GetAgent()->GetLastCommand(), CHAR_AGENT_COMMAND_54);
    ogre->NotifyEvent132(nullptr, 1);
    EXPECT_FALSE(ogre->GetFlags() & CCharacter::FLAG_STATE_400);
    ogre->NotifyEvent14(12, 0, Guid{}, 0, 4, nullptr, 0, 0);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"4 1 2", "116 3 9", "54", "54", "132 1", "14 12 4 none"}));

    // The character's own notification operations.
    ogre->NotifyEvent18(5);
    EXPECT_TRUE(ogre->GetSecondFlags() & CCharacter::FLAG2_EVENT18);
    ogre->NotifyEvent17();
    EXPECT_FALSE(ogre->GetSecondFlags() & CCharacter::FLAG2_EVENT18);
    const uint32_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ogre->NotifyEvent121(eight);
    ogre->NotifyEvent83(6, 7);
    const unsigned failures = DataCheckGetFailures();
    EXPECT_FALSE(ogre->NotifyCombo(77, 40));  // the content has no combo 77
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    Post(41, {47, 1});
    ogre->SetState200(true);
    EXPECT_EQ(ogre->GetFlags() & (CCharacter::FLAG_STATE_100 | CCharacter::FLAG_STATE_200), CCharacter::FLAG_STATE_200);
    ogre->ForwardToAgent72(9);
    EXPECT_EQ(ogre->GetAgent()->GetForwarded(72), 9u);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"18 5", "17", "121 1 8", "83 6 7", "200 1"}));
}

class CharCliGroups : public CharCliLocalTest {
protected:
    void TearDown() override {
        CharSetWorldQuery(nullptr);
        CharCliSetUserGroupValueQuery(nullptr);
        CharCliLocalTest::TearDown();
    }
};

TEST_F(CharCliGroups, TheLocalGroupFollowsTheMapModeTheFlagsAndThePortalsGroupValue) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    ASSERT_TRUE(Feed(Player(2, u"Other", 8)));
    CPlayer* local = Context()->PlayerFind(1);
    CPlayer* other = Context()->PlayerFind(2);
    CTestWorld world;
    world.serverValues["CommerceMaxLimitedCoinsPerWeek"] = 900;
    CharSetWorldQuery(&world);
    EXPECT_FALSE(local->IsInGroupWithLocal());
    ASSERT_TRUE(Feed(MsgPeerWriter(325).Byte(1)));  // flag 0 of the controlled player
    EXPECT_TRUE(local->IsInGroupWithLocal());
    EXPECT_FALSE(other->IsInGroupWithLocal());
    world.accountFlags.insert(60);
    EXPECT_TRUE(other->IsInGroupWithLocal());
    world.nonDefault = true;  // a special mode: nobody, unless it is PvP
    EXPECT_FALSE(local->IsInGroupWithLocal());
    world.pvp = true;
    EXPECT_TRUE(local->IsInGroupWithLocal());

    // Without the portal's answer the group value reads 7.
    EXPECT_EQ(Context()->GetCharacterGroupValue(hero), 7u);
    CharCliSetUserGroupValueQuery([](const Guid& user, uint32_t* value) {
        *value = 3;
        return user.data1 == 0x5A5A5A5A;
    });
    EXPECT_EQ(Context()->GetCharacterGroupValue(hero), 3u);
    EXPECT_EQ(Context()->GetCharacterGroupValue(nullptr), 7u);
}

TEST_F(CharCliGroups, AccountQueriesReadTheListsAndTheLiveLimit) {
    JoinLocalPlayer(1, 40);
    CAccountMgr& account = Context()->GetControlledPlayer()->GetAccountMgr();
    ASSERT_TRUE(Feed(MsgPeerWriter(92).Word(500).Byte(0)));
    EXPECT_EQ(account.GetVipAchievementAt(0), 500u);
    EXPECT_FALSE(account.IsAchievementInFirstSet(nullptr));
    EXPECT_EQ(account.GetFurtherValue(), 0u);
    CTestWorld world;
    world.serverValues["CommerceMaxLimitedCoinsPerWeek"] = 900;
    CharSetWorldQuery(&world);
    // Read now, not from the last named-values change.
    EXPECT_EQ(account.GetCommerceWeeklyLimit(), 0u);
    EXPECT_EQ(account.GetCommerceWeeklyLimitLive(), 900u);
}

TEST_F(CharCliGroups, TheOwnedCharactersMarkerStateReachesTheListenersOnlyWithFlagTwo) {
    struct CMarkerListener final : IPlayerNotify {
        void OnMarkerStateChanged(CPlayer*) override { ++changes; }
        int changes = 0;
    } listener;
    JoinLocalPlayer(1, 40);
    CPlayer* player = Context()->GetControlledPlayer();
    player->AddNotify(&listener);
    player->OnCharacterMarkerState(28);
    player->SetFlag2(true);
    const int afterFlag = listener.changes;
    player->OnCharacterMarkerState(27);
    player->OnCharacterMarkerState(28);
    player->RemoveNotify(&listener);
    EXPECT_EQ(listener.changes, afterFlag + 1);
}

}  // namespace
