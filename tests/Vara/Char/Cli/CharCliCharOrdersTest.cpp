// The character's own orders on the engine's agents: the server's tracked
// commands begin, complete, abort and discard them, a stop on a track
// interrupts the cast there, instants reach the running skill order, death
// and downing cancel everything before the listeners hear, and the
// controlled state and the movement link come with the character.

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Agent/AgCommand.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliMoveLink.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tools/CharPlay/CharPlayOrders.h"

using namespace CharClient;

namespace charorderstest {

constexpr uint32_t OGRE = 41, FOE = 42;
// Events reach the character with flag 0x10; bit 5 names track 1.
constexpr uint32_t EVENT = 0x10, TRACK1 = 0x20;

// Skill 99 plays vl2-charplay's scene ability.
const CharSkillDesc* FindSkill(uint32_t id) {
    static const CharSkillDesc skill = [] {
        CharSkillDesc s;
        s.id = 99;
        s.animationToken = 99;
        return s;
    }();
    return id == 99 ? &skill : nullptr;
}

const std::vector<uint8_t> EMOTE = {68, 0, 12, 0, 0, 0, FOE, 0, 0, 0, 1, 0, 0, 0};
const std::vector<uint8_t> KNOCK = {79, 0, FOE, 0, 0, 0, 250, 0, 0, 0, 0xBC, 2};
const std::vector<uint8_t> CAST = {99, 0, 99, 0, 0, 0, 2, 0, FOE, 0, 0, 0, 0};

AgentBehavior Record(uint32_t id, const std::vector<uint8_t>& bytes) {
    AgentBehavior behavior;
    if (!bytes.empty())
        std::memcpy(behavior.SetSize(static_cast<uint32_t>(bytes.size())), bytes.data(), bytes.size());
    behavior.sequence = id;
    return behavior;
}

// A server command for the agent, run now.
template <class TCommand, class... A>
void RunCommand(uint32_t agentId, A... args) {
    CAgent* agent = chartest::Find(agentId);
    ASSERT_TRUE(agent);
    auto* command = AgentCommandNew<TCommand>(chartest::World(), agent, args...);
    command->Bind(chartest::World(), agent);
    command->Fire();
}
// A tracked action of the server carrying the behaviour.
void Action(uint32_t agentId, uint32_t flags, uint32_t ms, uint32_t id, const std::vector<uint8_t>& bytes) {
    const AgentBehavior behavior = Record(id, bytes);
    RunCommand<CAgentCommandAction>(agentId, flags, ms, &behavior);
}
void Event(uint32_t agentId, uint32_t flags, uint32_t id, const std::vector<uint8_t>& bytes) {
    const AgentBehavior behavior = Record(id, bytes);
    RunCommand<CAgentCommandEvent>(agentId, flags, &behavior);
}

std::string Values(std::initializer_list<uint32_t> values) {
    std::string line;
    for (uint32_t v : values)
        line += " " + std::to_string(v);
    return line;
}

class COrderListener final : public ICharacterNotify, public CTestLines {
public:
    void OnEmote(CCharacter*, uint32_t emote, uint32_t target, uint32_t flag) override {
        lines.push_back("emote" + Values({emote, target, flag}));
    }
    void OnCharacterEvent26(CCharacter*, uint32_t emote) override { lines.push_back("emote over" + Values({emote})); }
    void OnCharacterEvent56(CCharacter*, uint32_t target, uint32_t distance) override {
        lines.push_back("knock-back" + Values({target, distance}));
    }
    void OnCharacterEvent57(CCharacter*) override { lines.push_back("knock-back over"); }
    void OnCharacterEvent80(CCharacter*, uint32_t track) override { lines.push_back("aborted" + Values({track})); }
    void OnCharacterEvent81(CCharacter*, uint32_t track) override { lines.push_back("completed" + Values({track})); }
    void OnCharacterEvent104(CCharacter*, uint32_t target, uint32_t skill, uint32_t slot, uint32_t, uint32_t) override {
        lines.push_back("cast" + Values({target, skill, slot}));
    }
    void OnCharacterEvent107(CCharacter*, uint32_t target, uint32_t skill, uint32_t value) override {
        lines.push_back("value" + Values({target, skill, value}));
    }
    void OnCharacterEvent118(CCharacter*, CAgent* target, uint32_t value, uint32_t) override {
        lines.push_back("retarget" + Values({target ? target->GetAgentId() : 0, value}));
    }
    void OnDied(CCharacter*, uint32_t) override { lines.push_back("died"); }
    void OnDowned(CCharacter*, uint32_t) override { lines.push_back("downed"); }
    void OnCharacterDestroyed(CCharacter* c) override { c->RemoveNotify(this); }
};

// Every notification but those the test reads.
std::vector<std::string> Only(std::vector<std::string> lines, const std::vector<std::string>& prefixes) {
    std::vector<std::string> kept;
    for (std::string& line : lines)
        for (const std::string& prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) {
                kept.push_back(std::move(line));
                break;
            }
    return kept;
}

class CharCliCharOrders : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CharCliSetOrderSkillFinder(FindSkill);
        CharCliSetAbilityAnimationFinder(CharPlayFindSceneAnimation);
        m_ogre = Monster(OGRE);
        Monster(FOE);
        ASSERT_TRUE(m_ogre);
        m_ogre->AddNotify(&m_rec);
    }
    void TearDown() override {
        // The monster was never finalized, so it tells nobody it goes.
        if (m_ogre)
            m_ogre->RemoveNotify(&m_rec);
        CharCliSetOrderSkillFinder(nullptr);
        CharCliSetAbilityAnimationFinder(nullptr);
        CharCliLocalTest::TearDown();
    }
    const COrder* Running(uint32_t track) const { return m_ogre->GetOrders().GetActive(track); }
    uint8_t RunningKind(uint32_t track) const { return Running(track) ? Running(track)->GetKind() : 0; }

    CCharacter* m_ogre = nullptr;
    COrderListener m_rec;
};

TEST_F(CharCliCharOrders, TheServersTrackedCommandsBeginCompleteAndAbortTheOrderOfTheirTrack) {
    // An emote of 300 ms begins at once and completes when its command ends.
    Action(OGRE, ORDER_COMMAND_REPLACES, 300, 601, EMOTE);
    EXPECT_EQ(RunningKind(0), ORDER_KIND_EMOTE);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"emote 12 42 1"}));
    chartest::Advance(320);
    EXPECT_EQ(Running(0), nullptr);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"emote over 12", "completed 0"}));
    // A knock-back displacing a running emote interrupts its command: the
    // emote's order is aborted, and the knock-back's runs in its place.
    Action(OGRE, ORDER_COMMAND_REPLACES, 1000, 602, EMOTE);
    m_rec.Take();
    Action(OGRE, ORDER_COMMAND_REPLACES, 300, 603, KNOCK);
    EXPECT_EQ(RunningKind(0), ORDER_KIND_KNOCKBACK);
    EXPECT_EQ(Running(0)->GetBehavior().id, 603u);
    EXPECT_EQ(Only(m_rec.Take(), {"aborted", "completed", "knock-back"}),
              (std::vector<std::string>{"aborted 0", "knock-back 42 250"}));
}

TEST_F(CharCliCharOrders, ACastHearsTheInstantsOfItsOwnTrackAndIdAndAStopThereInterruptsIt) {
    Action(OGRE, ORDER_COMMAND_REPLACES | TRACK1, 3000, 700, CAST);
    ASSERT_EQ(RunningKind(1), ORDER_KIND_SKILL);
    EXPECT_EQ(Only(m_rec.Take(), {"cast"}), (std::vector<std::string>{"cast 42 99 2"}));
    // Instant 53 of the cast's id on its track sets the value; one of
    // another id, or on the other track, is not the cast's.
    Event(OGRE, EVENT | TRACK1, 700, {53, 3});
    Event(OGRE, EVENT | TRACK1, 701, {53, 4});
    Event(OGRE, EVENT, 700, {53, 5});
    EXPECT_EQ(Only(m_rec.Take(), {"value"}), (std::vector<std::string>{"value 42 99 3"}));
    // A stop on track 0 leaves the cast; one on track 1 interrupts it.
    RunCommand<CAgentCommandStop>(OGRE, 0u);
    EXPECT_EQ(RunningKind(1), ORDER_KIND_SKILL);
    RunCommand<CAgentCommandStop>(OGRE, TRACK1);
    EXPECT_NE(RunningKind(1), ORDER_KIND_SKILL);
    EXPECT_EQ(Only(m_rec.Take(), {"aborted"}), (std::vector<std::string>{"aborted 1"}));
}

// A cast whose command ended before the server's "finished" instant is
// removed by that instant from the track it runs on, even when its
// record's header names the other track.
TEST_F(CharCliCharOrders, AFinishedInstantAfterTheCommandEndsRemovesTheCastFromItsOwnTrack) {
    Action(OGRE, ORDER_COMMAND_REPLACES | TRACK1, 300, 710, CAST);
    ASSERT_EQ(RunningKind(1), ORDER_KIND_SKILL);
    chartest::Advance(320);
    ASSERT_EQ(RunningKind(1), ORDER_KIND_SKILL) << "a completion before the instant leaves it running";
    m_rec.Take();
    Event(OGRE, EVENT | TRACK1, 710, {54, 0});
    EXPECT_EQ(Running(1), nullptr);
    EXPECT_EQ(Only(m_rec.Take(), {"completed"}), (std::vector<std::string>{"completed 1"}));
}

TEST_F(CharCliCharOrders, MessageSeventySevenPointsTheRunningCastAtItsNewTarget) {
    Monster(43);
    const auto retarget = [](uint32_t caster, uint32_t target, uint32_t value) {
        return MsgPeerWriter(177).Packed(caster).Packed(target).Packed(value).Bytes();
    };
    ASSERT_TRUE(Feed(retarget(OGRE, 43, 5)));  // no cast yet: nothing to point
    EXPECT_EQ(Only(m_rec.Take(), {"retarget"}), std::vector<std::string>{});
    Action(OGRE, ORDER_COMMAND_REPLACES | TRACK1, 3000, 700, CAST);
    ASSERT_EQ(m_ogre->GetOrders().GetCastingTarget(), FOE);
    ASSERT_TRUE(Feed(retarget(OGRE, 43, 5) + retarget(OGRE, 99, 6)));  // 99: no such character
    EXPECT_EQ(m_ogre->GetOrders().GetCastingTarget(), 43u);
    EXPECT_EQ(Only(m_rec.Take(), {"retarget"}), std::vector<std::string>{"retarget 43 5"});
}

TEST_F(CharCliCharOrders, ACastMarksItsSlotOnTheSkillBarWhileItRuns) {
    ASSERT_TRUE(m_ogre->CreateSkillbar());
    const CSkillbar* bar = m_ogre->GetSkillbar();
    Action(OGRE, ORDER_COMMAND_REPLACES | TRACK1, 3000, 700, CAST);  // slot 2
    ASSERT_EQ(RunningKind(1), ORDER_KIND_SKILL);
    EXPECT_TRUE(bar->IsSlotOrderRunning(2));
    RunCommand<CAgentCommandStop>(OGRE, TRACK1);
    EXPECT_FALSE(bar->IsSlotOrderRunning(2));
    // A cast without a slot (19) or past the bar marks nothing.
    for (const uint8_t slot : {uint8_t{19}, uint8_t{40}}) {
        std::vector<uint8_t> cast = CAST;
        cast[6] = slot;
        Action(OGRE, ORDER_COMMAND_REPLACES | TRACK1, 3000, 701u + slot, cast);
        EXPECT_EQ(RunningKind(1), ORDER_KIND_SKILL) << int{slot};
        for (uint32_t s = 0; s < CHAR_SKILLBAR_SLOTS; ++s)
            EXPECT_FALSE(bar->IsSlotOrderRunning(s)) << s;
        RunCommand<CAgentCommandStop>(OGRE, TRACK1);
    }
}

TEST_F(CharCliCharOrders, DeathAndDowningCancelEveryOrderBeforeTheListenersHear) {
    struct Case {
        uint8_t event;
        const char* heard;
    };
    for (const Case& c : {Case{37, "died"}, Case{38, "downed"}}) {
        SCOPED_TRACE(c.heard);
        // Back to life between the cases.
        Event(OGRE, EVENT, 900, {58, 0});
        Action(OGRE, ORDER_COMMAND_REPLACES, 5000, 901, EMOTE);
        Action(OGRE, TRACK1, 5000, 902, CAST);
        ASSERT_EQ(RunningKind(0), ORDER_KIND_EMOTE);
        ASSERT_EQ(RunningKind(1), ORDER_KIND_SKILL);
        m_rec.Take();
        std::vector<uint8_t> life(12, 0);
        life[0] = c.event;
        Event(OGRE, EVENT, 903, life);
        // The cast, cut off before its first event, leaves its recovery
        // in its place as any abort of it does.
        EXPECT_EQ(Running(0), nullptr);
        EXPECT_EQ(RunningKind(1), ORDER_KIND_RECOVERY);
        const std::vector<std::string> heard = Only(m_rec.Take(), {"emote over", c.heard});
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), c.heard);
        // Cancelled orders end without the abort notification.
        chartest::Advance(5100);
        EXPECT_EQ(Only(m_rec.Take(), {"aborted", "completed"}), std::vector<std::string>{});
    }
}

TEST_F(CharCliCharOrders, TheControlledCharacterOrdersAndItsMovementLink) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    ASSERT_TRUE(hero);
    EXPECT_TRUE(hero->GetOrders().IsControlled());
    EXPECT_FALSE(m_ogre->GetOrders().IsControlled());
    // The controlled character's empty track takes only replacing commands.
    Action(40, 0, 300, 1001, EMOTE);
    EXPECT_EQ(hero->GetOrders().GetActive(0), nullptr);
    Action(40, ORDER_COMMAND_REPLACES, 300, 1002, EMOTE);
    ASSERT_NE(hero->GetOrders().GetActive(0), nullptr);
    hero->SetControlled(false, 0);
    EXPECT_FALSE(hero->GetOrders().IsControlled());
    hero->SetControlled(true, 1);
    EXPECT_TRUE(hero->GetOrders().IsControlled());

    // The link knows its character; track 0 takes client commands once the
    // world's controlled agent is the character's, and account flag 59
    // keeps everyone from control.
    struct CContext final : IMovementLinkContext {
        bool CanControl(const CMoverRecord& mover) const override { return mover.character != nullptr; }
    } context;
    CharCliSetMovementLinkContext(&context);
    CCharMovementLink& link = hero->GetMovementLink();
    EXPECT_EQ(link.GetMover().character, hero);
    EXPECT_FALSE(link.CanControl());
    AgentContextGet()->type = CONTEXT_TYPE_CLIENT;
    AgentWorldGet()->SetControlledAgent(40);
    EXPECT_TRUE(link.CanControl());
    CTestWorld world;
    world.accountFlags.insert(59);
    CCharWorldQueryScope worldQuery(&world);
    EXPECT_FALSE(link.CanControl());
    worldQuery.Restore();
    AgentWorldGet()->SetControlledAgent(0);
    AgentContextGet()->type = CONTEXT_TYPE_UNSET;
    EXPECT_FALSE(link.CanControl());
    CharCliSetMovementLinkContext(nullptr);
}

}  // namespace charorderstest
