// The gadget messages fed through the game connection: capture areas built
// over several messages, the animation filter, kind messages and their
// checks, the state-evaluation trace and the WvW team.

#include <gtest/gtest.h>

#include "Vara/World/Combat/CmbtCliBreakBar.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtCliContext.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvEffectHost.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/World/Gadget/GdCliMsg.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrConst.h"
#include "tests/Vara/AgentView/AvAgentFake.h"
#include "tests/Vara/World/Gadget/GdTestSupport.h"

namespace gdmsgtest {

using namespace GadgetClient;

// Messages written one after another, as the connection reads them.
std::string operator+(const std::string& a, const MsgPeerWriter& b) { return a + b.Bytes(); }
std::string operator+(const MsgPeerWriter& a, const std::string& b) { return a.Bytes() + b; }
std::string operator+(const MsgPeerWriter& a, const MsgPeerWriter& b) { return a.Bytes() + b.Bytes(); }

class CGdMsgRecorder : public IGadgetNotify, public CTestLines {
public:
    void OnGadgetChanged(CGadget*) override { lines.push_back("changed"); }
    void OnCaptureEvent(CGadget*, unsigned event, const uint8_t*) override {
        lines.push_back("capture " + std::to_string(event));
    }
    void OnTurretTextChanged(const char16_t* text) override { lines.push_back("turret " + TestNarrow(text)); }
    void OnGadgetDestroyed(CGadget* g) override { g->UnregisterNotify(this); }
};

// What a combat gadget's combatant tells its listeners.
class CGdCombatRecorder : public CombatClient::ICombatantNotify, public CTestLines {
public:
    void OnCombatantAttitudeChanged(uint32_t attitude) override { lines.push_back("attitude " + std::to_string(attitude)); }
    void OnBreakBarChanged(CombatClient::ICombatant*) override { lines.push_back("bar set"); }
    void OnBreakBarRemoved(CombatClient::ICombatant*) override { lines.push_back("bar removed"); }
    void OnCombatantDestroyed(CombatClient::ICombatant* c) override {
        lines.push_back("gone");
        c->RemoveCombatantNotify(this);
    }
};

// Leaves the meter through its gadget when told that the meter goes.
class CGdMeterLeaver : public IHealthNotify {
public:
    void OnHealthDestroyed(CGadget* g) override {
        found = g->GetHealth() != nullptr;
        if (found)
            g->GetHealth()->UnregisterNotify(this);
    }
    bool found = false;
};

class GdCliMsgTest : public GadgetTest {
protected:
    void TearDown() override {
        Gadgets()->DestroyAll();
        GadgetTest::TearDown();
    }
    static std::string Byte(uint16_t id, uint32_t gadget, uint8_t value) {
        return MsgPeerWriter(id).Packed(gadget).Byte(value);
    }
    static uint32_t Bits(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }
    static std::string Corner(float x, float y) { return MsgPeerWriter(614).Dword(Bits(x)).Dword(Bits(y)); }
    CGdMsgRecorder m_rec;
};

TEST_F(GdCliMsgTest, CornerPointsCollectedOverMessagesMakeOnePolygonArea) {
    CGadget* gadget = MakeGadget(40, GADGET_TYPE_CAPTURE_POINT);
    ASSERT_NE(gadget, nullptr);
    gadget->RegisterNotify(&m_rec);
    ASSERT_TRUE(Feed(Corner(1, 2) + Corner(3, 4) + Corner(5, 6)));
    EXPECT_EQ(GdCliMsgPendingCorners(), 3u);
    ASSERT_TRUE(Feed(MsgPeerWriter(615).Packed(40).Byte(0).Dword(Bits(-10)).Dword(Bits(20))));
    CCapturePoint* point = gadget->AsCapturePoint();
    EXPECT_EQ(point->GetAreaState(), CCapturePoint::AREA_POLYGON);
    ASSERT_EQ(point->GetCorners().Count(), 3u);
    EXPECT_FLOAT_EQ(point->GetCorners()[2].y, 6);
    EXPECT_EQ(GdCliMsgPendingCorners(), 0u);
    // Two circles in a row: one area, told twice.
    const std::string circle = MsgPeerWriter(613).Packed(40).Dword(Bits(7)).Dword(Bits(0)).Dword(Bits(3));
    ASSERT_TRUE(Feed(circle + circle));
    EXPECT_EQ(point->GetAreaState(), CCapturePoint::AREA_CIRCLE);
    EXPECT_FLOAT_EQ(point->GetRadius(), 7);
    EXPECT_EQ(point->GetCorners().Count(), 0u);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"capture 8", "capture 8", "capture 8"}));
    // A circle for a gadget that is no capture point is dropped.
    ASSERT_NE(MakeGadget(41, 0), nullptr);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(613).Packed(41).Dword(0).Dword(0).Dword(0))); }), 1u);
    // Two corners make no polygon; the list is emptied all the same.
    ASSERT_TRUE(Feed(Corner(0, 0) + Corner(1, 1)));
    EXPECT_EQ(ChecksDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(615).Packed(40).Byte(0).Dword(0).Dword(0))); }), 1u);
    EXPECT_EQ(point->GetAreaState(), CCapturePoint::AREA_CIRCLE);
    EXPECT_EQ(GdCliMsgPendingCorners(), 0u);
}

// The effect layer as a prop boss uses it: effect 900 has a definition,
// the others none.
class CGdEffectLayer final : public AgentView::IAvEffects, public CTestLines {
public:
    AgentView::AvEffectDef FindDefById(uint32_t id) override { return id == 900 ? 9000 : 0; }
    void Preload(AgentView::AvEffectDef def) override { lines.push_back("preload " + std::to_string(def)); }
    void Unload(AgentView::AvEffectDef def) override { lines.push_back("unload " + std::to_string(def)); }
};

TEST_F(GdCliMsgTest, PhaseEffectsGoToAPropBossAndAreForgottenForAnyOtherGadget) {
    CGdEffectLayer layer;
    AgentView::AvSetEffects(&layer);
    CGadget* boss = MakeGadget(40, GADGET_TYPE_PROP_BOSS);
    ASSERT_NE(MakeGadget(41, 0), nullptr);
    const std::string effect = MsgPeerWriter(633).Packed(1).Packed(900).Byte(2).Packed(3);
    ASSERT_TRUE(Feed(effect + effect + Byte(634, 41, 5)));
    EXPECT_EQ(GdCliMsgPendingEffects(), 0u);
    ASSERT_TRUE(Feed(effect + Byte(634, 40, 5) + MsgPeerWriter(633).Packed(1).Packed(901).Byte(2).Packed(3) +
                     Byte(634, 40, 1)));
    const TArray<PhaseEffect>* five = boss->AsPropBoss()->GetPhaseEffects(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->Count(), 1u);
    ASSERT_NE(boss->AsPropBoss()->GetPhaseEffects(1), nullptr);
    EXPECT_EQ((*boss->AsPropBoss()->GetPhaseEffects(1))[0].effectId, 901u);
    EXPECT_EQ(boss->AsPropBoss()->GetCurrentEffects(), nullptr);  // phase 255
    // Only the effects the boss kept that name a definition were preloaded;
    // they are let go with the boss.
    EXPECT_EQ(layer.Take(), (std::vector<std::string>{"preload 9000"}));
    chartest::Remove(40);
    EXPECT_EQ(layer.Take(), (std::vector<std::string>{"unload 9000"}));
    AgentView::AvSetEffects(nullptr);
}

TEST_F(GdCliMsgTest, TheStateFilterIsInstalledOnceAndThenOnlyChangesState) {
    CGadget* gadget = MakeGadget(40, 0);
    gadget->RegisterNotify(&m_rec);
    ASSERT_TRUE(Feed(Byte(606, 40, 1)));
    CAnimFilter* filter = gadget->GetAnimFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(gadget->GetAnimationToken(), TOKEN_IDLE_B);
    ASSERT_TRUE(Feed(Byte(606, 40, 0) + Byte(606, 40, 0)));
    EXPECT_EQ(gadget->GetAnimFilter(), filter);
    EXPECT_EQ(gadget->GetAnimationToken(), TOKEN_IDLE_A);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"changed", "changed"}));
    ASSERT_TRUE(Feed(MsgPeerWriter(605).Packed(40)));
    EXPECT_EQ(gadget->GetAnimFilter(), nullptr);
    // The filter messages pass quietly over gadgets that are gone.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Byte(606, 99, 1) + MsgPeerWriter(605).Packed(99))); }), 0u);
}

TEST_F(GdCliMsgTest, KindMessagesReachOnlyTheirKind) {
    CGadget* giver = MakeGadget(40, GADGET_TYPE_MISSION_GIVER);
    CGadget* specific = MakeGadget(41, GADGET_TYPE_PLAYER_SPECIFIC);
    CGadget* node = MakeGadget(42, GADGET_TYPE_RESOURCE_NODE);
    CGadget* turret = MakeGadget(43, GADGET_TYPE_TURRET);
    ASSERT_TRUE(giver && specific && node && turret);
    ASSERT_TRUE(Feed(Byte(621, 40, 1) + Byte(620, 40, 0)));
    EXPECT_TRUE(giver->AsMissionGiver()->IsFlagged());
    EXPECT_FALSE(giver->IsInteractive());
    ASSERT_TRUE(Feed(MsgPeerWriter(622).Packed(41).Qword(0xABCDull) + Byte(624, 41, 1)));
    EXPECT_EQ(specific->GetAnimationToken(), 0xABCDull);
    EXPECT_TRUE(specific->GetFlags() & GADGET_FLAG_INTERACTIVE);
    ASSERT_TRUE(Feed(Byte(636, 42, 1) + Byte(637, 42, 1)));
    EXPECT_EQ(node->AsResourceNode()->GetNodeBits(), 3u);
    EXPECT_EQ(node->GetAnimationToken(), TOKEN_IDLE_B);
    turret->RegisterNotify(&m_rec);
    ASSERT_TRUE(Feed(MsgPeerWriter(638).Packed(43).String(u"Aim")));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"turret Aim"}));
    // The type checks drop a message for the wrong kind; an unknown gadget
    // is dropped too.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Byte(620, 41, 1) + Byte(623, 40, 1) + Byte(619, 99, 1))); }), 3u);
    EXPECT_FALSE(giver->GetFlags() & 0x200);
}

TEST_F(GdCliMsgTest, TheWvwTeamMustBeAPlayerTeam) {
    CGadget* gadget = MakeGadget(40, 0);
    for (uint8_t team : {0, 4, 255})
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Byte(639, 40, team))); }), 1u) << int(team);
    EXPECT_EQ(gadget->GetWvwTeam(), 0u);
    for (uint8_t team : {1, 3}) {
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Byte(639, 40, team))); }), 0u);
        EXPECT_EQ(gadget->GetWvwTeam(), team);
    }
}

TEST_F(GdCliMsgTest, StateEvaluationLinesGoToTheChatLog) {
    const std::string name(300, 'x');
    ASSERT_TRUE(Feed(MsgPeerWriter(630).Packed(1) + MsgPeerWriter(626).Packed(1).String(u"Alarm").Byte(1) +
                     MsgPeerWriter(627).Packed(1).Byte(0) + MsgPeerWriter(628).Packed(1).String(u"Guard").Packed(4) +
                     MsgPeerWriter(629).Packed(1).String(u"Ignored").Packed(4).Byte(255) +
                     MsgPeerWriter(629).Packed(1).String(u"Patrol").Packed(2).Byte(1) +
                     MsgPeerWriter(631).Packed(1).String(u"Rest").Packed(3) +
                     MsgPeerWriter(632).Packed(1).String(u"Fire").Packed(5).Byte(2).Packed(100).Packed(900) +
                     MsgPeerWriter(632).Packed(1).String(u"Fire").Packed(5).Byte(255).Packed(0).Packed(0)));
    EXPECT_EQ(m_chat.Take(), (std::vector<std::string>{
                                 "14/0 === Beginning state evaluation ===",
                                 "14/0             Alarm evaluated True",
                                 "14/0         Condition block evaluated False",
                                 "14/0 Entered Guard - priority 4",
                                 "14/0 Entered idle substate",
                                 "14/0 Entered Patrol - index 1, priority 2",
                                 "14/0 Tried Rest - priority 3",
                                 "14/0     Tried Fire - index 2, priority 5, cooldown 100 / 900",
                                 "14/0 Tried idle substate",
                             }));
}

TEST_F(GdCliMsgTest, HealthEventsAndDetailsNeedTheirGadget) {
    CGadget* gadget = MakeGadget(40, 0, GdRecord().Health(10, 20));
    ASSERT_NE(MakeGadget(41, 0), nullptr);
    const std::string event =
        MsgPeerWriter(618).Packed(41).Dword(Bits(1)).Dword(Bits(2)).Packed(0).Packed(0).Packed(0).Word(0).Word(0);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(event)); }), 1u);  // no meter
    ASSERT_TRUE(Feed(MsgPeerWriter(635)
                         .Packed(40)
                         .Byte(1)
                         .String(u"Gate")
                         .Dword(Bits(1)).Dword(Bits(2)).Dword(Bits(3))
                         .Dword(0).Dword(0).Dword(0)
                         .Byte(9)
                         .String(u"")
                         .String(u"Third")));
    EXPECT_EQ(gadget->GetAttitude(), 1u);
    EXPECT_EQ(std::u16string(gadget->GetNameOverride()), u"Gate");
    EXPECT_EQ(gadget->GetLevel(), 9u);
    EXPECT_EQ(gadget->GetDescription(), nullptr);
    EXPECT_EQ(std::u16string(gadget->GetThirdText()), u"Third");
    float offset[3];
    gadget->GetOffsetA(offset);
    EXPECT_FLOAT_EQ(offset[2], 3);
}

// A gadget with health is the combat context's combatant of its agent, with
// buffs, its level and a break bar that agent data 110 to 112 and message
// 611 drive; bars that do not exist, or exist twice, are dropped.
TEST_F(GdCliMsgTest, ACombatGadgetIsItsAgentsCombatantWithABreakBarAndItsAttitude) {
    CGadget* gadget = MakeGadget(40, 0, GdRecord().Health(10, 20));
    ASSERT_NE(MakeGadget(41, 0), nullptr);
    CombatClient::CContext* combat = CombatClientContext();
    CombatClient::ICombatant* combatant = combat->GetCombatantByAgentId(40);
    ASSERT_NE(combatant, nullptr);
    EXPECT_EQ(combatant, gadget->GetCombatant());
    EXPECT_EQ(combatant->GetAgent(), gadget->GetAgent());
    EXPECT_EQ(combatant->GetCharacter(), nullptr);
    EXPECT_EQ(CombatClient::CombatGetBuffManager(combatant), gadget->GetBuffManager());
    EXPECT_NE(gadget->GetBuffManager(), nullptr);
    EXPECT_EQ(combat->GetCombatantByAgentId(41), nullptr);  // no health, no combatant
    CGdCombatRecorder heard;
    ASSERT_TRUE(combatant->AddCombatantNotify(&heard));
    EXPECT_FALSE(combatant->AddCombatantNotify(&heard));

    auto bar = [](float value, uint8_t state, uint32_t skill) {
        std::vector<uint8_t> out = F32s({value});
        out.push_back(state);
        for (unsigned i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(skill >> (8 * i)));
        return out;
    };
    auto set = [](float value, uint8_t state) {
        std::vector<uint8_t> out = F32s({value});
        out.push_back(state);
        return out;
    };
    struct Step {
        std::vector<uint8_t> data;
        unsigned checks;
        std::vector<std::string> heard;
        bool hasBar;
        float value;
    };
    const Step steps[] = {
        {Data(112, set(0.5f, 1)), 1, {}, false, 0},        // no bar to change
        {Data(111), 1, {}, false, 0},                      // none to remove
        {Data(110, bar(0.75f, 2, 9)), 0, {}, true, 0.75f},  // made quietly
        {Data(110, bar(0.25f, 2, 9)), 1, {}, true, 0.75f},  // a second one is dropped
        {Data(112, set(0.5f, 3)), 0, {}, true, 0.5f},
        {Data(111), 0, {"bar removed"}, false, 0},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(ChecksDuring([&] { ASSERT_TRUE(PostData(40, step.data)); }), step.checks) << int(step.data[0]);
        EXPECT_EQ(heard.Take(), step.heard) << int(step.data[0]);
        ASSERT_EQ(gadget->GetBreakBar() != nullptr, step.hasBar) << int(step.data[0]);
        ASSERT_EQ(combatant->GetBreakBar() != nullptr, step.hasBar);
        if (step.hasBar) {
            EXPECT_FLOAT_EQ(gadget->GetBreakBar()->GetValue(), step.value);
            EXPECT_FLOAT_EQ(combatant->GetBreakBar()->value, step.value);
        }
    }
    // Message 611 makes the bar and tells the listeners; 607 tells them the
    // attitude after the gadget's own listeners.
    const std::string bar611 = MsgPeerWriter(611).Packed(40).Dword(Bits(0.9f)).Byte(4).Packed(9);
    ASSERT_TRUE(Feed(bar611));
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"bar set"}));
    EXPECT_EQ(combatant->GetBreakBar()->state, 4u);
    EXPECT_EQ(ChecksDuring([&] { ASSERT_TRUE(Feed(bar611)); }), 1u);
    ASSERT_TRUE(Feed(Byte(607, 40, 1)));
    EXPECT_EQ(gadget->GetAttitude(), 1u);
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"attitude 1"}));
    // The gadget's end reaches the combatant's listeners, which leave, and
    // the meter's, which still find it.
    CGdMeterLeaver leaver;
    gadget->GetHealth()->RegisterNotify(&leaver);
    chartest::Remove(40);
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"gone"}));
    EXPECT_TRUE(leaver.found);
    EXPECT_EQ(combat->GetCombatantByAgentId(40), nullptr);
}

// Message 616: the gadget follows the controlled player and marks its
// agent with the open challenge's marker (client type 21) while the player
// has not completed it; a zero mask is dropped.
TEST_F(GdCliMsgTest, ASkillChallengeGadgetMarksItsAgentForTheControlledPlayer) {
    static const MarkerClient::MarkerDef def = {7, nullptr, u"challenge.tex", 0, 0, false};
    MarkerClient::SetDefaultDefFinder([](uint32_t) { return &def; });
    CharClient::CContext* characters = CharClientContext();
    MarkerClient::CContext* markers = MarkerClientContext();
    ASSERT_NE(MakeGadget(40, 0), nullptr);
    auto mask = [](uint8_t byte) {
        MsgPeerWriter writer(616);
        writer.Packed(40);
        for (unsigned i = 0; i < 16; ++i)
            writer.Byte(byte);
        return writer;
    };
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(mask(0))); }), 1u);
    // Without a controlled player nothing is marked yet.
    ASSERT_TRUE(Feed(mask(0xC7)));
    EXPECT_FALSE(markers->HasClientAgentMarker(40, 21));
    CharClient::CPlayer* ann = characters->PlayerCreate(21, u"Ann", Guid{}, 0);
    ASSERT_NE(ann, nullptr);
    characters->SetControlledPlayer(ann);
    EXPECT_TRUE(markers->HasClientAgentMarker(40, 21));
    EXPECT_FALSE(markers->HasClientAgentMarker(40, 23));
    // Again: still one marker of the type, no data-check line.
    EXPECT_EQ(ChecksDuring([&] { ASSERT_TRUE(Feed(mask(0xC8))); }), 0u);
    EXPECT_TRUE(markers->HasClientAgentMarker(40, 21));
    // The gadget leaves the player's managers when it goes; the player may
    // change afterwards.
    chartest::Remove(40);
    characters->SetControlledPlayer(nullptr);
    markers->Reset();
    MarkerClient::SetDefaultDefFinder(nullptr);
}

// What the server's words for a view looked like when they arrived.
class CGdWordsView final : public CAvAgentFake {
public:
    explicit CGdWordsView(uint32_t agentId) : CAvAgentFake(agentId, AgentView::AV_AGENT_TYPE_GADGET) {}
    void OnServerWords(uint32_t operation, const uint32_t* words, unsigned count) override {
        std::string line = std::to_string(operation) + ":";
        for (unsigned i = 0; i < count; ++i)
            line += " " + std::to_string(words[i]);
        heard.push_back(line);
    }
    std::vector<std::string> heard;
};

// Messages 608 to 610 hand their words to the gadget agent's view as view
// operations 33, 35 and 34; a gadget without a view, or an id that names no
// gadget, takes them silently.
TEST_F(GdCliMsgTest, ViewWordsReachTheGadgetsAgentView) {
    ASSERT_NE(MakeGadget(40, 0), nullptr);
    ASSERT_NE(MakeGadget(41, 0), nullptr);
    CGdWordsView view(40);
    AgentView::CAvManager& views = AgentView::AgentViewContextGet()->GetManager();
    views.Add(&view);
    auto words = [](uint16_t id, uint32_t gadget, std::initializer_list<uint32_t> dwords, bool packedLast) {
        MsgPeerWriter writer(id);
        writer.Packed(gadget);
        unsigned i = 0;
        for (uint32_t w : dwords)
            packedLast && ++i == dwords.size() ? writer.Packed(w) : writer.Dword(w);
        return writer;
    };
    EXPECT_EQ(DropsDuring([&] {
                  ASSERT_TRUE(Feed(words(608, 40, {1, 2, 3, 4, 500}, true) + words(609, 40, {6, 7, 8, 9, 10, 11}, false) +
                                   words(610, 40, {12, 13, 14, 15, 16}, false) + words(608, 41, {1, 1, 1, 1, 1}, true) +
                                   words(608, 99, {1, 1, 1, 1, 1}, true)));
              }),
              0u);
    views.Remove(&view);
    EXPECT_EQ(view.heard, (std::vector<std::string>{"33: 1 2 3 4 500", "35: 6 7 8 9 10 11", "34: 12 13 14 15 16"}));
}

}  // namespace gdmsgtest
