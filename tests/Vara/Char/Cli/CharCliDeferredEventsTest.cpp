// Skill events of other agents: shown at once, or held by the gate until
// their stamps are reached, in queue order, with stamps that wrap.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliDeferredEvents.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

using namespace CharClient;

// The 22 bytes of an event from agent `source` with values a and b.
std::string EventBytes(uint32_t source, uint8_t stamp1, uint8_t stamp2, uint32_t a, uint32_t b = 0) {
    // The writer puts a two-byte message id in front, so substr(2) keeps only the payload. The
    // sizes add up as 1 leading byte, 4 for the source, 4 for skill 88, 1 for each stamp, 4 for a,
    // 4 for b, 2 for the 300 and 1 at the end: 22.
    std::string bytes = std::string(1, '\x07') + MsgPeerWriter(0).Dword(source).Dword(88).Bytes().substr(2) +
                        std::string(1, static_cast<char>(stamp1)) + std::string(1, static_cast<char>(stamp2)) +
                        MsgPeerWriter(0).Dword(a).Dword(b).Word(300).Byte(1).Bytes().substr(2);
    return bytes;
}

// Records both notifications that a shown event causes, in the order they arrive, so each event
// leaves a pair of lines. The stamps of the second notification are signed: a second stamp of 255
// reads as 255 in the first line and as -1 in the other.
class CEventsShown final : public ICharacterNotify {
public:
    void OnSkillEventShown(CCharacter*, const CharSkillEventShown& e) override {
        shown.push_back(std::to_string(static_cast<int>(e.valueA)) + " (" + std::to_string(e.stamp1) + "," +
                        std::to_string(e.stamp2) + ") from " + std::to_string(e.sourceAgentId));
    }
    void OnCharacterEvent14(CCharacter*, float a, float, const void*, int32_t s1, int32_t s2, CAgent* source, uint8_t,
                            uint16_t) override {
        // The source is null when its agent cannot be found, and is then printed as 0.
        shown.push_back("event " + std::to_string(static_cast<int>(a)) + " (" + std::to_string(s1) + "," +
                        std::to_string(s2) + ") from " + std::to_string(source ? source->GetAgentId() : 0));
    }
    std::vector<std::string> Take() { return std::exchange(shown, {}); }
    std::vector<std::string> shown;
};

// Holds every event it is asked about.
class CHoldAll final : public ICharEventGate {
public:
    // A null source is never held, so an event whose agent is unknown is shown at once. 88 is the
    // skill id that EventBytes writes.
    bool HoldEvent(const CCharacter* source, uint32_t skillId, uint8_t, uint8_t) override {
        return source && skillId == 88;
    }
};

class CharCliDeferredEvents : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        m_hero = JoinLocalPlayer(1, 40);
        m_hero->AddNotify(&m_shown);
        Monster(41)->FinalizeCreate();
        // The gate is a member of this fixture but is registered globally, so TearDown has to
        // unset it before the fixture goes.
        CharSetEventGate(&m_gate);
    }
    void TearDown() override {
        CharSetEventGate(nullptr);
        // Looked up again instead of using m_hero, because a test may have removed the character
        // by now.
        if (CCharacter* hero = Context()->CharacterGet(40))
            hero->RemoveNotify(&m_shown);
        CharCliLocalTest::TearDown();
    }
    void Handle(uint32_t source, uint8_t s1, uint8_t s2, uint32_t a) {
        const std::string bytes = EventBytes(source, s1, s2, a);
        EXPECT_TRUE(m_hero->GetDeferredEvents().HandleEvent(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                             static_cast<uint32_t>(bytes.size())));
    }

    CCharacter* m_hero = nullptr;
    CEventsShown m_shown;
    CHoldAll m_gate;
};

TEST_F(CharCliDeferredEvents, HeldEventsAreReleasedInOrderOnceTheirStampsAreReached) {
    CDeferredEvents& events = m_hero->GetDeferredEvents();
    Handle(41, 1, 9, 1);
    Handle(41, 2, 6, 2);
    Handle(41, 2, 5, 3);
    Handle(41, 4, 255, 4);  // no second stamp: at once
    Handle(77, 1, 1, 5);    // no such source: at once
    EXPECT_EQ(m_shown.Take(), (std::vector<std::string>{"4 (4,255) from 41", "event 4 (4,-1) from 41",
                                                        "5 (1,1) from 0", "event 5 (1,1) from 0"}));
    EXPECT_EQ(events.GetQueuedCount(), 3u);
    // A first stamp below 2 is due whatever its second one is, so (1,9) goes. At 2 the second
    // stamp decides: (2,5) goes and (2,6) stays, without holding back the record queued after it.
    events.ReleaseEvents(2, 5);
    EXPECT_EQ(m_shown.Take(), (std::vector<std::string>{"1 (1,9) from 41", "event 1 (1,9) from 41",
                                                        "3 (2,5) from 41", "event 3 (2,5) from 41"}));
    EXPECT_EQ(events.GetQueuedCount(), 1u);
    // A record marked done leaves unseen; one whose source went is shown without it.
    Handle(41, 3, 0, 6);
    // Marks the two records queued so far, (2,6) and (3,0). Event 7 is queued later and stays
    // unmarked, so the release at (3,1), which all three have reached, shows it alone.
    events.MarkSourceDone(41);
    Handle(41, 3, 1, 7);
    Context()->CharacterRemove(Context()->CharacterGet(41));
    events.ReleaseEvents(3, 1);
    EXPECT_EQ(m_shown.Take(), (std::vector<std::string>{"7 (3,1) from 0", "event 7 (3,1) from 0"}));
    EXPECT_EQ(events.GetQueuedCount(), 0u);
}

TEST_F(CharCliDeferredEvents, TheAgentsCombatEventIsHeldByTheGateUntilItsStampsAreReached) {
    // Agent event 36 carries the event's 22 bytes.
    const std::string held = EventBytes(41, 3, 4, 10);
    const std::string now = EventBytes(41, 3, 255, 11);
    for (const std::string& bytes : {held, now}) {
        uint8_t event[CHAR_EVENT_BYTES];
        std::memcpy(event, bytes.data(), sizeof event);
        // EventBytes leads with 7. The agent event needs its own number in that place, while the
        // other bytes stay as they are.
        event[0] = 36;
        chartest::PostEvent(40, 0x10, event, sizeof event);
    }
    EXPECT_EQ(m_shown.Take(), (std::vector<std::string>{"11 (3,255) from 41", "event 11 (3,-1) from 41"}));
    EXPECT_EQ(m_hero->GetDeferredEvents().GetQueuedCount(), 1u);
    m_hero->GetDeferredEvents().ReleaseEvents(3, 4);
    EXPECT_EQ(m_shown.Take(), (std::vector<std::string>{"10 (3,4) from 41", "event 10 (3,4) from 41"}));
}

TEST_F(CharCliDeferredEvents, StampsWrapSoOldRecordsAreStillDueAfterTheCounterPassesZero) {
    CDeferredEvents& events = m_hero->GetDeferredEvents();
    Handle(41, 250, 0, 1);
    Handle(41, 254, 3, 2);
    Handle(41, 5, 0, 3);
    // The other two records still lie ahead of 250: 254 by 4, and 5 by 11 when counted through
    // zero (5 + 256 - 250).
    events.ReleaseEvents(250, 0);  // equal pair: due
    events.ReleaseEvents(2, 0);    // 254 is behind 2 once the counter wrapped
    EXPECT_EQ(m_shown.Take(), (std::vector<std::string>{"1 (250,0) from 41", "event 1 (250,0) from 41",
                                                        "2 (254,3) from 41", "event 2 (254,3) from 41"}));
    EXPECT_EQ(events.GetQueuedCount(), 1u);
    events.ReleaseEvents(200, 255);  // 200 lies 61 behind 5: the record is newer
    EXPECT_EQ(events.GetQueuedCount(), 1u);
    events.ReleaseEvents(6, 0);
    EXPECT_EQ(events.GetQueuedCount(), 0u);
    EXPECT_EQ(m_shown.Take(), (std::vector<std::string>{"3 (5,0) from 41", "event 3 (5,0) from 41"}));
}

TEST_F(CharCliDeferredEvents, ShortEventsAreRefusedAndTheQueueLeavesWithTheCharacter) {
    const unsigned failures = DataCheckGetFailures();
    // One byte less than an event needs; the refusal must also count as exactly one data check
    // failure.
    const uint8_t shortEvent[21] = {};
    EXPECT_FALSE(m_hero->GetDeferredEvents().HandleEvent(shortEvent, sizeof shortEvent));
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    Handle(41, 9, 9, 1);
    EXPECT_EQ(m_hero->GetDeferredEvents().GetQueuedCount(), 1u);
    // The recorder has to leave while the character still exists; TearDown will find no character
    // 40 to detach it from.
    m_hero->RemoveNotify(&m_shown);
    Context()->CharacterRemove(m_hero);  // the queue goes with it, unshown
    EXPECT_TRUE(m_shown.Take().empty());
}

}  // namespace
