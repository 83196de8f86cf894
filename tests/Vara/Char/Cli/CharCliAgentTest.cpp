// The character's side of the combat context and the agent: the combatant
// role and its listeners, the break bar, the combat event, agent state 61,
// the renown and skill-challenge markers and the inventory's timer.

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliAgentMarkers.h"
#include "Vara/Char/Cli/CharCliCombatLog.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliMsgFeature.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliTask.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"
#include "tests/Vara/Char/CharTestAgents.h"

using namespace CharClient;
using namespace CombatClient;

namespace {

// The explicit size keeps zero bytes inside the value, so floats and GUIDs can be put into a
// message exactly as they lie in memory.
std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

// The width written is the size of T, which is why callers passing a plain literal name the type:
// Put<uint32_t>(start + 1, 7) fills bytes 1 to 4. The caller must have that much room at the
// address.
template <class T>
void Put(uint8_t* at, T value) {
    // Copying bytes instead of storing through a cast pointer allows odd offsets such as start +
    // 1, where a direct uint32_t store would be misaligned.
    std::memcpy(at, &value, sizeof value);
}

// The combat context and a combatant listener as records of calls.
class CCombatRecord final : public ICombatContext, public ICombatantNotify, public CTestLines {
public:
    // The handle is the combatant's own address under another type. That lets ReleaseCombatant
    // find its set entry without a lookup table and lets a test compare GetCombatHandle() with the
    // combatant. The character must already know its agent id here, since the line is built from
    // it.
    CombatHandle* RegisterCombatant(ICombatant* combatant) override {
        registered.insert(combatant);
        lines.push_back("register " + std::to_string(combatant->GetCharacter()->GetAgentId()));
        return reinterpret_cast<CombatHandle*>(combatant);
    }
    // The pointer is used as a key and is not dereferenced, so releasing needs nothing from the
    // combatant any more. For that reason the line carries no agent id.
    void ReleaseCombatant(CombatHandle* handle) override {
        auto* combatant = reinterpret_cast<ICombatant*>(handle);
        registered.erase(combatant);
        lines.push_back("release");
    }
    bool GetHandleState(const CombatHandle*, uint32_t) const override { return false; }

    void OnCombatantAttitudeChanged(uint32_t attitude) override { Add("attitude", attitude); }
    // Reads the bar through the combatant, so the line shows what a listener finds at the moment
    // of the call. The bar must exist here. The value is cut to an integer, 12.0 giving "12".
    void OnBreakBarChanged(ICombatant* c) override {
        const BreakBar* bar = c->GetBreakBar();
        lines.push_back("bar " + std::to_string(bar->id) + " " + std::to_string(bar->kind) + " " +
                        std::to_string(bar->state) + " " + std::to_string(static_cast<int>(bar->value)));
    }
    // Records whether the bar is still reachable during the callback: 0 means it was already
    // cleared when the listeners were told.
    void OnBreakBarRemoved(ICombatant* c) override { Add("bar-removed", c->GetBreakBar() != nullptr); }
    void OnStatusKeyOn(ICombatant*, uint32_t key) override { Add("event7", key); }
    // The id is read through the combatant, so the character must still be usable at this point.
    // The listener then takes itself off the list from inside the callback, which the notifying
    // loop has to tolerate.
    void OnCombatantDestroyed(ICombatant* c) override {
        Add("destroyed", c->GetCharacter()->GetAgentId());
        c->RemoveCombatantNotify(this);
    }

    std::set<ICombatant*> registered;

private:
    void Add(const char* what, uint32_t value) { lines.push_back(std::string(what) + " " + std::to_string(value)); }
};

class CAgentRecord final : public ICharacterNotify, public CTestLines {
public:
    // Both floats are cut to integers. A missing skill prints "none" and a missing source prints
    // 0, so null arguments stay visible in the line. Note that e is printed before f, as in the
    // parameter list, although the event stores them the other way round.
    void OnCharacterEvent14(CCharacter*, float a, float b, const void* skill, int32_t c, int32_t d, CAgent* source,
                            uint8_t e, uint16_t f) override {
        lines.push_back("event14 " + std::to_string(static_cast<int>(a)) + " " + std::to_string(static_cast<int>(b)) +
                        (skill ? " skill " : " none ") + std::to_string(c) + " " + std::to_string(d) + " " +
                        std::to_string(source ? source->GetAgentId() : 0) + " " + std::to_string(e) + " " +
                        std::to_string(f));
    }
    void OnCharacterEvent96(CCharacter*, uint8_t b) override { lines.push_back("event96 " + std::to_string(b)); }
    void OnCharacterEvent97(CCharacter*, uint8_t b) override { lines.push_back("event97 " + std::to_string(b)); }
    // Prints the two ends of the 16-byte record, enough to show that it starts at the right offset
    // and is passed whole. The record is read without a null check, so both the start and the end
    // form must supply one.
    void OnAgentState61(CCharacter*, bool started, uint32_t value, const uint8_t* record) override {
        lines.push_back(std::string(started ? "61 start " : "61 end ") + std::to_string(value) + " " +
                        std::to_string(record[0]) + " " + std::to_string(record[15]));
    }
    // The previous locale comes as the argument and the new one from the character, so "0->1" also
    // proves that the change was stored before listeners were told.
    void OnLocaleChanged(CCharacter* c, uint32_t previous) override {
        lines.push_back("locale " + std::to_string(previous) + "->" + std::to_string(c->GetLocale()));
    }
    void OnCharacterEvent79(CCharacter*, uint32_t state) override { lines.push_back("state " + std::to_string(state)); }
    void OnCharacterDestroyed(CCharacter* c) override { c->RemoveNotify(this); }
};

class CharCliCombatant : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CombatSetContext(&m_combat);
    }
    // The base teardown runs while the context is still installed, so a combatant destroyed there
    // can still release its handle. Clearing the context afterwards keeps the global pointer from
    // outliving m_combat.
    void TearDown() override {
        CharCliLocalTest::TearDown();
        CombatSetContext(nullptr);
    }
    CCombatRecord m_combat;
};

TEST_F(CharCliCombatant, TheCombatContextHoldsEachCharacterWhileItLives) {
    JoinLocalPlayer(1, 40);
    CCharacter* ogre = Monster(41);
    ASSERT_TRUE(Feed(One(136, 41)));
    ICombatant* combatant = ogre->GetCombatant();
    EXPECT_EQ(m_combat.registered.count(combatant), 1u);
    EXPECT_EQ(ogre->GetCombatHandle(), reinterpret_cast<CombatHandle*>(combatant));

    // Without core stats every stat is 0 and the level 1.
    EXPECT_EQ(combatant->GetStat2(), 0u);
    EXPECT_EQ(combatant->GetLevel(), 1u);
    CCoreStats* stats = ogre->CreateCoreStats();
    ASSERT_TRUE(stats);
    ASSERT_TRUE(stats->SetLevel(30));
    // Indexed by attribute number, with index 0 and the last entry as padding. Attributes 3 and 4
    // stay 0 and are left out of the comparison below. The other values differ from one another,
    // so two swapped getters would show.
    const uint32_t values[] = {0, 11, 100000, 0, 0, 55, 66, 77, 88, 99, 0};
    for (uint32_t a = 1; a <= 9; ++a)
        ASSERT_TRUE(stats->SetAttributeValue(a, values[a]));
    EXPECT_EQ((std::vector<uint32_t>{combatant->GetStat1(), combatant->GetStat2(), combatant->GetStat5(),
                                     combatant->GetStat6(), combatant->GetStat7(), combatant->GetStat8(),
                                     combatant->GetStat9()}),
              (std::vector<uint32_t>{11, 100000, 55, 66, 77, 88, 99}));
    EXPECT_EQ(combatant->GetLevel(), 30u);
    // A monster's stat 2 is capped by the monster table of its level.
    EXPECT_EQ(combatant->GetCappedStat2(), static_cast<uint32_t>(ConstGetMonsterAttribute(30)));
    // 100000 above was far over the table's cap, so the cap came back. 3 lies below it and is
    // returned unchanged: the result is the smaller of the two.
    ASSERT_TRUE(stats->SetAttributeValue(2, 3));
    EXPECT_EQ(combatant->GetCappedStat2(), 3u);
    EXPECT_FLOAT_EQ(combatant->GetLevelScale(), ConstGetCriticalDefense(30));
    EXPECT_EQ(combatant->GetAgent(), ogre->GetAgent());

    EXPECT_TRUE(combatant->AddCombatantNotify(&m_combat));
    // Adding the same listener twice is refused, so one change yields one line below rather than
    // two.
    EXPECT_FALSE(combatant->AddCombatantNotify(&m_combat));
    // Empties the record of the registration lines, so the next comparison covers just the two
    // events that follow.
    m_combat.Take();
    ASSERT_TRUE(Feed(Pair(127, 41, 2)));
    combatant->ForwardEvent(7, 5);
    EXPECT_EQ(m_combat.Take(), (std::vector<std::string>{"attitude 2", "event7 5"}));

    // The going-away notification comes before the handle is released.
    chartest::Remove(41);
    EXPECT_EQ(m_combat.Take(), (std::vector<std::string>{"destroyed 41", "release"}));
    // The controlled character's combatant is still registered: removing agent 41 released that
    // agent's handle alone.
    EXPECT_TRUE(m_combat.registered.count(Context()->GetControlledCharacter()->GetCombatant()));
}

TEST_F(CharCliCombatant, TheBreakBarComesFromEventsAndMessage133) {
    JoinLocalPlayer(1, 40);
    CCharacter* ogre = Monster(41);
    ASSERT_TRUE(ogre->GetCombatant()->AddCombatantNotify(&m_combat));
    m_combat.Take();
    // The start event is ten bytes: the code 32, a 32-bit id at byte 1, the kind at byte 5 and a
    // 32-bit state at byte 6. The values 7, 2 and 900 come back as "bar 7 2 900 0", the last 0
    // being the bar's initial value.
    uint8_t start[10] = {32};
    Put<uint32_t>(start + 1, 7);
    start[5] = 2;
    Put<uint32_t>(start + 6, 900);
    // The update event is six bytes, with the new state as 32 bits at byte 1 and one more byte at
    // 5.
    uint8_t update[6] = {34};
    Put<uint32_t>(update + 1, 450);
    update[5] = 3;
    const uint8_t end[1] = {33};

    chartest::PostEvent(41, 0x10, update, sizeof update);  // no bar yet: nothing
    chartest::PostEvent(41, 0x10, start, 9);               // short: dropped
    chartest::PostEvent(41, 0x10, start, sizeof start);
    chartest::PostEvent(41, 0x10, update, sizeof update);
    // The state has moved from 900 to 450, yet the list checked at the end has no line for it:
    // this event updates the bar without telling the listeners.
    EXPECT_EQ(ogre->GetBreakBar()->state, 450u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN goes first so that a wrongly accepted value would add a line ahead of the valid one. The
    // dropped message counts as one drop, but Feed still succeeds, so the stream goes on after bad
    // data.
    for (float value : {nan, 12.0f}) {
        // Message 133 carries the agent, the value as a raw float, the kind and the state. It
        // changes the existing bar and keeps its id, so 12.0, 1 and 8 give "bar 7 1 8 12".
        std::string message = MsgPeerWriter(133).Packed(41).Raw(Bytes(&value, 4)).Byte(1).Packed(8);
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(message)); }), std::isnan(value) ? 1u : 0u);
    }
    chartest::PostEvent(41, 0x10, end, sizeof end);
    // The second end finds no bar and stays silent, which is why one "bar-removed" line is
    // expected for two events.
    chartest::PostEvent(41, 0x10, end, sizeof end);
    EXPECT_EQ(m_combat.Take(), (std::vector<std::string>{"bar 7 2 900 0", "bar 7 1 8 12", "bar-removed 0"}));
    EXPECT_EQ(ogre->GetBreakBar(), nullptr);
    ogre->GetCombatant()->RemoveCombatantNotify(&m_combat);
}

// Agent state 61 and the flag events that depend on it.
class CharCliAgentState : public CharCliLocalTest {
protected:
    // Builds the 22-byte event: code at byte 0, flags at 1, a 32-bit value at 2 to 5 and a 16-byte
    // record at 6 to 21. The arguments first and last therefore arrive as record[0] and
    // record[15]. Bit 0 of the flags selects the start form; without it the event is an end.
    static std::vector<uint8_t> State61(uint8_t flags, uint32_t value, uint8_t first = 0, uint8_t last = 0) {
        std::vector<uint8_t> event(22);
        event[0] = 61;
        event[1] = flags;
        Put(event.data() + 2, value);
        event[6] = first;
        event[21] = last;
        return event;
    }
    // The posted length is the vector's own size, so a shorter vector also tests the receiver's
    // length check.
    void Post(uint32_t agentId, const std::vector<uint8_t>& event) {
        chartest::PostEvent(agentId, 0x10, event.data(), static_cast<uint32_t>(event.size()));
    }
    CAgentRecord m_rec;
};

TEST_F(CharCliAgentState, StartAndEndRunOnceAndGateTheFlagEvents) {
    JoinLocalPlayer(1, 40);
    CCharacter* ogre = Monster(41);
    ASSERT_TRUE(Feed(One(136, 41)));
    ogre->AddNotify(&m_rec);
    const std::vector<uint8_t> flag42 = {42, 1}, flag43 = {43, 1};
    Post(41, flag42);  // ignored before a start
    Post(41, State61(0x3, 77, 9, 8));
    // A start while the state runs must change nothing: the value stays 77 and the begin count
    // stays 1.
    Post(41, State61(0x1, 78));  // already running
    EXPECT_EQ(ogre->GetSequenceValue(), 77u);
    EXPECT_EQ(ogre->GetSequenceBegins(), 1u);
    // Event 42 was ignored before the start and has not been sent again, so this flag was set by
    // the start event itself, whose flags were 0x3.
    EXPECT_TRUE(ogre->GetFlags() & CCharacter::FLAG_AGENT_4000000);
    Post(41, flag43);
    EXPECT_TRUE(ogre->GetFlags() & CCharacter::FLAG_AGENT_8000000);
    Post(41, State61(0x0, 0));
    Post(41, State61(0x0, 0));  // not running: ignored
    // The end cleared the flags and closed the gate again, so this event neither sets its flag nor
    // adds a second "event97" line.
    Post(41, flag43);
    EXPECT_FALSE(ogre->GetFlags() &
                 (CCharacter::FLAG_AGENT_2000000 | CCharacter::FLAG_AGENT_4000000 | CCharacter::FLAG_AGENT_8000000));
    EXPECT_FALSE(ogre->IsSequenceRunning());
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"61 start 77 9 8", "event97 1", "61 end 0 0 0"}));
    // A short event is logged and dropped.
    const unsigned failures = DataCheckGetFailures();
    // One byte short of the full 22. The flags ask for a start, so the unchanged begin count shows
    // that the length is checked before the event takes effect. The temporary vector lives until
    // the end of the whole statement, which keeps the pointer valid during the call.
    chartest::PostEvent(41, 0x10, State61(0x1, 5).data(), 21);
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    EXPECT_EQ(ogre->GetSequenceBegins(), 1u);
}

TEST_F(CharCliAgentState, TheControlledCharacterStartsOnlyInStatesFourAndFive) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    hero->AddNotify(&m_rec);
    Post(40, State61(0x1, 5));  // state 1, standing
    // The movement state must be set before the start event is posted, since the start is judged
    // by the state at that moment. This call also produces the "state 4" line.
    chartest::SetMovementState(hero->GetAgent(), 4);
    // 0x5 is bit 0, the start, together with bit 2. The movement state is already right here, so
    // bit 2 alone is what refuses it; the next event differs in having 0x1 and is accepted.
    Post(40, State61(0x5, 6));  // bit 2: not for the controlled character
    Post(40, State61(0x1, 7));
    EXPECT_EQ(hero->GetSequenceValue(), 7u);
    // The end form hands over the wardrobe's current record.
    CWardrobeMgr& wardrobe = hero->GetWardrobeMgr();
    // The end event posted below has a record full of zeros. Seeing 170 (0xAA) and 85 (0x55) in
    // the end line proves that the bytes came from the wardrobe and not from the event.
    wardrobe.GetCurrentRecord()[0] = 0xAA;
    wardrobe.GetCurrentRecord()[15] = 0x55;
    Post(40, State61(0x0, 0));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"state 4", "61 start 7 0 0", "61 end 0 170 85"}));
    EXPECT_EQ(hero->FindWardrobeMgr(), &wardrobe);
}

// The timed movement state's reserve: the client's request enters the
// state, the character's timer drains the reserve while it runs and an empty
// one leaves it; after it the reserve fills again. The HUD animation state
// follows the state's start (1) and end (2), each change told once.
TEST_F(CharCliAgentState, TheTimedStatesReserveDrainsWhileItRunsEndsItEmptyAndFillsAfter) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    // A local listener, so it must be removed before the test returns: the character lives on
    // until the fixture's teardown and would otherwise keep a dangling pointer.
    struct CHudRecord final : ICharacterNotify {
        void OnHudAnimationStateChanged(CCharacter* c, uint32_t previous) override {
            states.push_back(std::to_string(previous) + "->" + std::to_string(c->GetHudAnimationState()));
        }
        std::vector<std::string> states;
    } record;
    hero->AddNotify(&record);
    EXPECT_FLOAT_EQ(hero->GetMeterValue(), 1.0f);
    hero->GetOrders().RequestCommand4(false);
    ASSERT_TRUE(hero->IsBusy());
    // Asked again while in the state: nothing more.
    hero->GetOrders().RequestCommand4(false);
    EXPECT_EQ(hero->GetSequenceBegins(), 1u);
    // Half of the reserve is gone after 1500 ms, so a full one lasts about 3000 ms. The tolerance
    // of 0.05 equals 150 ms of draining.
    chartest::Advance(1500);
    EXPECT_NEAR(hero->GetMeterValue(), 0.5f, 0.05f);
    EXPECT_TRUE(hero->IsBusy());
    // The total is now 3100 ms, just past empty. The 100 ms left over may already have refilled a
    // little, at most about 0.02 at the slower filling rate, hence a limit of 0.05 and not an
    // exact 0.
    chartest::Advance(1600);
    EXPECT_FALSE(hero->IsBusy());
    EXPECT_LT(hero->GetMeterValue(), 0.05f);
    // Filling takes twice as long as draining.
    chartest::Advance(3000);
    EXPECT_NEAR(hero->GetMeterValue(), 0.5f, 0.05f);
    // 6500 ms of filling exceed the roughly 6000 ms needed from empty, so the exact 1.0 shows that
    // the reserve stops at full.
    chartest::Advance(3500);
    EXPECT_FLOAT_EQ(hero->GetMeterValue(), 1.0f);
    // The server's start of the state drains it the same way; its end
    // stops the drain.
    chartest::SetMovementState(hero->GetAgent(), 4);
    Post(40, State61(0x1, 7));
    chartest::Advance(600);
    Post(40, State61(0x0, 0));
    const float left = hero->GetMeterValue();
    // 600 ms of a 3000 ms drain take away 0.2, leaving 0.8.
    EXPECT_NEAR(left, 0.8f, 0.05f);
    chartest::Advance(200);
    EXPECT_GT(hero->GetMeterValue(), left);
    // Two runs give two pairs. The second begins from 2, not 0, so the animation state keeps its
    // end value while the reserve refills.
    EXPECT_EQ(record.states, (std::vector<std::string>{"0->1", "1->2", "2->1", "1->2"}));
    hero->RemoveNotify(&record);
}

// A monster's state moves no reserve: only the controlled character steps it.
TEST_F(CharCliAgentState, OnlyTheControlledCharactersReserveMoves) {
    JoinLocalPlayer(1, 40);
    CCharacter* ogre = Monster(41);
    ASSERT_TRUE(Feed(One(136, 41)));
    Post(41, State61(0x1, 77));
    ASSERT_TRUE(ogre->IsBusy());
    chartest::Advance(1000);
    // The same second would take about a third of the controlled character's reserve. The
    // animation state below still becomes 1, so that part is not limited to the controlled
    // character.
    EXPECT_FLOAT_EQ(ogre->GetMeterValue(), 1.0f);
    EXPECT_EQ(ogre->GetHudAnimationState(), 1u);
    // The client enters no state for another character.
    EXPECT_FALSE(ogre->EnterTimedState(false));
}

TEST_F(CharCliAgentState, TheLocaleFollowsTheAgentsMotionState) {
    JoinLocalPlayer(1, 40);
    CCharacter* ogre = Monster(41);
    ASSERT_TRUE(Feed(One(136, 41)));
    ogre->AddNotify(&m_rec);
    EXPECT_EQ(ogre->GetLocale(), 0u);
    // The order matters: 4 and 5 come right after 6, so a state that wrongly reset the locale
    // would add a line before the last step.
    for (uint32_t state : {6u, 4u, 5u, 0u})  // swimming, two states that keep it, on land
        chartest::SetMovementState(ogre->GetAgent(), state);
    // Each locale line stands before the line of the state that caused it, so a listener told of a
    // movement state already sees the matching locale. States 4 and 5 have no locale line.
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"locale 0->1", "state 6", "state 4", "state 5", "locale 1->0",
                                                       "state 0"}));
}

// The events that only notify, each with what a listener hears.
class CEventRecord final : public ICharacterNotify, public CTestLines {
public:
    // The number in a method's name is the listener's slot, not the event code: code 31 arrives
    // here in slot 3, for instance. The table in the test below pairs the two.
    void OnCharacterEvent3(CCharacter*, const void* r, CAgent* a) override { Rec("3", r, a); }
    void OnCharacterEvent32(CCharacter*, const void* r, CAgent* a) override { Rec("32", r, a); }
    void OnCharacterEvent49(CCharacter*, const void* r, CAgent* a) override { Rec("49", r, a); }
    void OnCharacterEvent51(CCharacter*, const void* r, CAgent* a) override { Rec("51", r, a); }
    void OnCharacterEvent69(CCharacter*, const void* r, CAgent* a) override { Rec("69", r, a); }
    void OnCharacterEvent70(CCharacter*, const void* r, CAgent* a) override { Rec("70", r, a); }
    void OnCharacterEvent29(CCharacter*) override { lines.push_back("29"); }
    void OnCharacterEvent30(CCharacter*) override { lines.push_back("30"); }
    void OnCharacterEvent48(CCharacter*) override { lines.push_back("48"); }
    void OnCharacterEvent52(CCharacter*) override { lines.push_back("52"); }
    void OnCharacterEvent53(CCharacter*) override { lines.push_back("53"); }
    void OnCharacterEvent54(CCharacter*) override { lines.push_back("54"); }
    void OnCharacterEvent65(CCharacter*) override { lines.push_back("65"); }
    void OnCharacterEvent66(CCharacter*) override { lines.push_back("66"); }
    void OnCharacterEvent113(CCharacter*) override { lines.push_back("113"); }
    void OnCharacterEvent88(CCharacter*, uint8_t v, CAgent* a) override {
        lines.push_back("88 " + std::to_string(v) + " " + std::to_string(a ? a->GetAgentId() : 0));
    }
    void OnCharacterEvent68(CCharacter*, const void* r, uint32_t v) override {
        lines.push_back(std::string("68 ") + (r ? "record " : "none ") + std::to_string(v));
    }
    void OnCharacterEvent132(CCharacter*, const void* r, uint32_t v) override {
        lines.push_back(std::string("132 ") + (r ? "record " : "none ") + std::to_string(v));
    }
    void OnCharacterDestroyed(CCharacter* c) override { c->RemoveNotify(this); }

private:
    // Separates the two lookups that can fail: an unresolved record prints "none" and a missing
    // agent prints 0, so "49 none 40" means the agent was found but the reference was not.
    void Rec(const char* slot, const void* record, CAgent* agent) {
        lines.push_back(std::string(slot) + (record ? " record " : " none ") +
                        std::to_string(agent ? agent->GetAgentId() : 0));
    }
};

TEST_F(CharCliAgentState, NotifyingEventsReachTheListenersWithTheirRecordAndAgent) {
    // Just the address matters, as a non-null result for the resolver. It is static so that the
    // lambda can use it without a capture.
    static int s_record = 0;
    CharCliSetContentResolver([](uint32_t reference) -> const void* { return reference == 9 ? &s_record : nullptr; });
    CCharacter* hero = JoinLocalPlayer(1, 40);
    CCharacter* ogre = Monster(41);
    ASSERT_TRUE(Feed(One(136, 41)));
    CEventRecord rec;
    ogre->AddNotify(&rec);
    // One recorder listens to both characters and its lines don't say which one spoke, so a case
    // relies on its agentId to choose the character under test.
    hero->AddNotify(&rec);
    // Agent 40 at byte 1, reference 9 (or 0) at byte 5.
    const auto record = [](uint8_t code, uint8_t agent, uint8_t reference) {
        return std::vector<uint8_t>{code, agent, 0, 0, 0, reference, 0, 0, 0};
    };
    // An empty heard list means that the event must reach no listener. References 7, 3 and 0 are
    // unknown to the resolver above, which is why their cases expect "none".
    const struct {
        uint32_t agentId;
        std::vector<uint8_t> event;
        std::vector<std::string> heard;
    } cases[] = {
        {41, record(31, 40, 9), {"3 record 40"}},
        {41, record(41, 99, 9), {"32 record 0"}},  // the agent is gone: null
        {41, record(45, 40, 0), {"49 none 40"}},
        {41, record(46, 40, 7), {"51 none 40"}},
        {41, record(51, 40, 9), {"69 record 40"}},
        {41, record(52, 99, 9), {}},  // only when the agent exists
        {41, record(52, 40, 9), {"70 record 40"}},
        {41, {31, 40, 0, 0}, {}},  // too short for its record: dropped
        {41, {44}, {"48"}},
        {41, {49, 1}, {"53"}},
        {41, {48}, {"52"}},
        {41, {50}, {"54"}},
        {40, {49}, {}},  // the controlled character ignores 48 to 50
        {41, {55}, {"113"}},
        {41, {57, 40, 0, 0, 0, 6}, {"88 6 40"}},
        {41, {69}, {"29", "30"}},
        {41, {82, 0, 0}, {"65", "66"}},
        {41, {85, 3, 0, 0, 0}, {"68 none 1"}},
        {41, {104, 3, 0, 0, 0}, {"132 none 1"}},
    };
    for (const auto& c : cases) {
        chartest::PostEvent(c.agentId, 0x10, c.event.data(), static_cast<uint32_t>(c.event.size()));
        // Taking the lines after each post keeps the cases independent. The code is converted to
        // unsigned because a uint8_t would be printed as a character.
        EXPECT_EQ(rec.Take(), c.heard) << unsigned(c.event[0]);
    }
    EXPECT_FALSE(ogre->GetFlags() & CCharacter::FLAG_STATE_800);
    EXPECT_FALSE(hero->GetFlags() & CCharacter::FLAG_STATE_800);
    // The recorder is a local and both characters outlive it, so it has to come off both lists
    // here. The resolver is global state and is reset for the next test.
    ogre->RemoveNotify(&rec);
    hero->RemoveNotify(&rec);
    CharCliSetContentResolver(nullptr);
}

// Content with a skill and renown sub-regions, the marker context and the
// chat of the combat log.
class CharCliAgentContent : public CharCliContentTest {
protected:
    // The content has to be described completely before LoadContent() reads it, so that call comes
    // last. Sub-regions 6 and 7 exist afterwards, while an id such as 99 stays unknown. The chat
    // lines are static and would carry over from an earlier test without the clear.
    void SetUp() override {
        CharCliContentTest::SetUp();
        s_chat.clear();
        CombatLogSetChatSink([](uint32_t, const char16_t* text) { s_chat.emplace_back(text); });
        CombatLogSetSkillNameQuery([](const void*) -> const char16_t* { return TextEncodeStr(3000).words; });
        CharCliSetAgentMarkers(&m_markers);
        m_content.pack.SetStandardTypeInfo(Content::CONTENT_TYPE_SKILL);
        m_content.Record(Content::CONTENT_TYPE_SKILL, 9, ContentSchema::SKILL_RECORD_BYTES, &SKILL_GUID);
        for (uint32_t id : {6u, 7u})
            m_content.SubRegion(id, 0);
        ASSERT_TRUE(LoadContent());
    }
    // The hooks are global and two of them are installed by single tests, so all are reset here
    // whatever the test used. The base teardown comes first, so characters that go away in it
    // still find the marker context, which must not outlive m_markers.
    void TearDown() override {
        CharCliContentTest::TearDown();
        CombatLogSetChatSink(nullptr);
        CombatLogSetSkillNameQuery(nullptr);
        CharCliSetContentResolver(nullptr);
        CharCliSetAgentMarkers(nullptr);
        CharCliSetChallengeQuery(nullptr);
    }

    // The marker context as the set of shown markers and the calls.
    class CMarkers final : public IAgentMarkers, public CTestLines {
    public:
        bool HasMarker(uint32_t agentId, uint32_t kind) const override { return shown.count({agentId, kind}) != 0; }
        void AddMarker(uint32_t agentId, uint32_t kind, bool) override {
            shown.insert({agentId, kind});
            lines.push_back("add " + std::to_string(agentId) + " " + std::to_string(kind));
        }
        // Adds a third number to the line, so "add 41 13 6" can come from this method alone and
        // AddMarker would be told apart by its shorter line.
        void AddMarkerWithValue(uint32_t agentId, uint32_t kind, uint32_t value) override {
            shown.insert({agentId, kind});
            lines.push_back("add " + std::to_string(agentId) + " " + std::to_string(kind) + " " +
                            std::to_string(value));
        }
        void RemoveMarker(uint32_t agentId, uint32_t kind) override {
            shown.erase({agentId, kind});
            lines.push_back("remove " + std::to_string(agentId) + " " + std::to_string(kind));
        }
        void PreloadModel(uint32_t, bool) override {}
        void ReleaseModel(uint32_t) override {}
        std::set<std::pair<uint32_t, uint32_t>> shown;
    };

    // The last word is the common id, here the sub-region that the region message opens: passing 6
    // leads to a marker with value 6.
    static std::string Region(uint32_t regionId, uint32_t value, uint16_t commonId) {
        return MsgPeerWriter(483).Packed(1).Packed(regionId).Packed(value).Byte(2).Packed(11).Packed(12)
            .String(u"North").String(u"").Word(commonId);
    }

    static constexpr Guid SKILL_GUID = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
    static constexpr Guid CHALLENGE_GUID = {0x99, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    // Static so that the chat sink, a lambda without captures, can append to it.
    static inline std::vector<std::u16string> s_chat;
    CMarkers m_markers;
    CAgentRecord m_rec;
};

TEST_F(CharCliAgentContent, ACombatEventReachesTheListenersAndTheCombatLog) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    Monster(41);
    // The agent world names the skill by reference 0x5151.
    CharCliSetContentResolver([](uint32_t reference) {
        return reference == 0x5151 ? ContentContext()->FindByGuid(SKILL_GUID) : nullptr;
    });
    hero->AddNotify(&m_rec);
    // The 22-byte event holds the source agent at byte 1, the skill reference at 5, two single
    // bytes at 9 and 10, two 32-bit amounts at 11 and 15, a 16-bit word at 19 and a last byte at
    // 21. Byte 9 is read as signed, so 255 is heard as -1. 513 needs both bytes of its word, so a
    // one-byte read would show.
    uint8_t event[22] = {36};
    Put<uint32_t>(event + 1, 41);
    Put<uint32_t>(event + 5, 0x5151);
    event[9] = 255;
    event[10] = 3;
    Put<uint32_t>(event + 11, 100);
    Put<uint32_t>(event + 15, 20);
    Put<uint16_t>(event + 19, 513);
    event[21] = 6;
    chartest::PostEvent(40, 0x10, event, sizeof event);
    // A skill the content lacks and a source that is gone: no line.
    Put<uint32_t>(event + 1, 99);
    chartest::PostEvent(40, 0x10, event, sizeof event);
    // The source is restored to 41, so in this third event the unknown skill is the sole
    // difference from the first.
    Put<uint32_t>(event + 1, 41);
    Put<uint32_t>(event + 5, 0x5152);
    chartest::PostEvent(40, 0x10, event, sizeof event);
    // Listeners hear all three events, with null for what could not be found. The log is stricter
    // and writes a line for the first one alone.
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"event14 100 20 skill -1 3 41 6 513",
                                                      "event14 100 20 skill -1 3 0 6 513",
                                                      "event14 100 20 none -1 3 41 6 513"}));
    // The log holds a line back for this delay, so without advancing the clock the sink would have
    // received nothing yet.
    chartest::Advance(CCombatLog::LINE_DELAY_MS);
    ASSERT_EQ(s_chat.size(), 1u);
    const std::u16string head = TextEncodeStr(114776).words;  // the controlled character was hit
    // Compares just the opening words, which identify the chosen sentence; the names and numbers
    // after them are covered by the validity check on the whole line.
    EXPECT_EQ(s_chat[0].compare(0, head.size(), head), 0);
    EXPECT_TRUE(TextValidateCoded(s_chat[0].c_str()));
}

TEST_F(CharCliAgentContent, RenownMarkersWaitForTheControlledPlayerAndFollowItsTasks) {
    Monster(41);
    // Unknown sub-region: dropped. Known: kept, waiting for a player.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Pair(280, 41, 99))); }), 1u);
    ASSERT_TRUE(Feed(Pair(280, 41, 6)));
    CCharacter* npc = Context()->CharacterGet(41);
    EXPECT_TRUE(npc->GetFlags() & CCharacter::FLAG_CONTEXT_PENDING);
    // Sub-region 7 exists, so this drop is due to the NPC already having one. The first assignment
    // stays, as the later markers with value 6 show.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Pair(280, 41, 7))); }), 1u);  // a second one

    JoinLocalPlayer(1, 40);
    EXPECT_FALSE(npc->GetFlags() & CCharacter::FLAG_CONTEXT_PENDING);
    EXPECT_TRUE(npc->GetFlags() & CCharacter::FLAG_TASK_MGR_HAS_REGISTERED);
    // The NPC is now registered with the player's task manager, but the sub-region is not open
    // yet, so there is nothing to mark.
    EXPECT_TRUE(m_markers.Take().empty());
    // The region opens the sub-region: marker 13; completing it: 15.
    ASSERT_TRUE(Feed(MsgPeerWriter(477).Packed(1).Packed(100).Byte(3).Bytes() + Region(100, 31, 6)));
    EXPECT_EQ(m_markers.Take(), (std::vector<std::string>{"add 41 13 6"}));
    ASSERT_TRUE(Feed(MsgPeerWriter(480).Packed(1).Word(9).Packed(100).Word(6)));
    // The old marker is removed before the new one is added, so the agent never shows both.
    EXPECT_EQ(m_markers.Take(), (std::vector<std::string>{"remove 41 13", "add 41 15 6"}));
    // The player (and its task manager) going first lets the NPC go cleanly.
    ASSERT_TRUE(Feed(One(315, 1)));
    EXPECT_FALSE(npc->GetFlags() & CCharacter::FLAG_TASK_MGR_HAS_REGISTERED);
    chartest::Remove(41);
}

TEST_F(CharCliAgentContent, SkillChallengeMarkersAskTheInstalledQuery) {
    // Static so that the query, a lambda without captures, can read the current answer when it is
    // called.
    static bool s_done = false;
    CharCliSetChallengeQuery([](CPlayer&, const Guid&) { return s_done; });
    Monster(41);
    Monster(42);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(281).Packed(41).Raw(std::string(16, '\0')))); }), 1u);
    ASSERT_TRUE(Feed(MsgPeerWriter(281).Packed(41).Raw(Bytes(&CHALLENGE_GUID, 16))));
    EXPECT_TRUE(m_markers.Take().empty());
    s_done = true;
    ASSERT_TRUE(Feed(MsgPeerWriter(281).Packed(42).Raw(Bytes(&CHALLENGE_GUID, 16))));
    // The answer was true when agent 42's message came in and is false again before the player
    // joins. Both agents then get marker 21 and not 23, so the query's answer at the join decides,
    // not the one at the message.
    s_done = false;
    JoinLocalPlayer(1, 40);
    // 42 asked while pending too; when the player arrives both update.
    const std::vector<std::string> lines = m_markers.Take();
    // Compared as a set because the order in which the two waiting agents are updated is not part
    // of the contract.
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()),
              (std::set<std::string>{"add 41 21 0", "add 42 21 0"}));
    s_done = true;
    // Changing the answer moves no marker by itself; sending the message again asks the query anew
    // and swaps 21 for 23. Agent 42 gets no message and keeps its marker.
    ASSERT_TRUE(Feed(MsgPeerWriter(281).Packed(41).Raw(Bytes(&CHALLENGE_GUID, 16))));
    EXPECT_EQ(m_markers.Take(), (std::vector<std::string>{"remove 41 21", "add 41 23 0"}));
    chartest::Remove(41);
    chartest::Remove(42);
}

// The inventory's timer on the character's agent clock.
class CharCliInventoryTimer : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CharCliSetItemContext(&m_items);
    }
    void TearDown() override {
        CharCliLocalTest::TearDown();
        CharCliSetItemContext(nullptr);
    }
    // The period travels as a raw float in seconds, so values that are not finite can be sent as
    // well.
    static std::string Period(uint32_t agentId, float seconds) {
        return MsgPeerWriter(217).Packed(agentId).Raw(Bytes(&seconds, 4)).Byte(0);
    }
    CInvItemStore m_items;
};

TEST_F(CharCliInventoryTimer, RunsWithTheStoredPeriodUntilToggledOff) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    // The order counts: 208 comes first for the inventory, 217 stores the period and 219 starts
    // the timer with it. Message 219 works as a toggle, so the same bytes sent again below stop
    // it.
    ASSERT_TRUE(Feed(One(208, 40) + Period(40, 2.5f) + Flag(219, 40, 0)));
    EXPECT_TRUE(hero->IsInventoryTimerPending());
    // 2.5 seconds are exactly 2500 ms, so the timer has run out once. Still being pending
    // afterwards means that it was restarted.
    chartest::Advance(2500);
    EXPECT_TRUE(hero->IsInventoryTimerPending());  // started again with the period
    ASSERT_TRUE(Feed(Flag(219, 40, 0)));
    EXPECT_FALSE(hero->IsInventoryTimerPending());
    // A period that is not finite or longer than the clock takes: not started.
    for (float period : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1e12f}) {
        const unsigned failures = DataCheckGetFailures();
        ASSERT_TRUE(Feed(Period(40, period) + Flag(219, 40, 0)));
        EXPECT_FALSE(hero->IsInventoryTimerPending()) << period;
        EXPECT_EQ(DataCheckGetFailures(), failures + 1) << period;
        // The toggle flips even when the period was refused, so it is sent once more to return to
        // off. Without this the next round's message would switch off and its bad period would not
        // be tried.
        ASSERT_TRUE(Feed(Flag(219, 40, 0)));
    }
    // A monster's inventory never runs one.
    CCharacter* ogre = Monster(41);
    // The period of 1 second is valid here, so what keeps the timer from starting is that the
    // owner is a monster.
    ASSERT_TRUE(Feed(One(208, 41) + Period(41, 1.0f) + Flag(219, 41, 0)));
    EXPECT_FALSE(ogre->IsInventoryTimerPending());
}

}  // namespace
