// The hint context over a fake character: eligibility, one hint at a time,
// chains, dismissal and the seen record, suppression, modes, the queue, and
// the two built-in sources on a fake clock (a buff's hint, and the heal
// reminder that goes once the player has healed).

#include <gtest/gtest.h>

#include <set>

#include "Vara/World/Hint/HintContext.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using HintClient::HintDef;
using Lines = std::vector<std::string>;

// Drives the hint context with made-up player data and checks what it shows, records and
// announces. The fake host answers the context's questions from plain fields that a test may
// change at any point, and logs the calls that act on the outside. CHintRecorder turns the
// context's notifications into lines, which a test takes and compares in order. The two logs are
// separate, so the order between a host call and a notification is not checked. Time moves only
// when a test advances the fake clock, and timers are looked at when it then calls Advance on the
// context.
class CFakeHintHost : public HintClient::IHintHost {
public:
    bool HintsDisabled() override { return disabled; }
    bool HasControlledCharacter() override { return character; }
    // Fills both values even without a character; the return value tells the context whether they
    // count.
    bool GetPlayer(uint32_t* l, uint32_t* p) override {
        *l = level;
        *p = profession;
        return character;
    }
    // Answers for restriction 19 alone, so a context that asked about another number would not be
    // held back and the test would fail.
    bool IsLevelRestricted(uint32_t r) override { return r == 19 && restricted; }
    bool HasHintRecord() override { return character; }
    // Goes by id, not by address, so a test can mark a hint as seen without having its definition
    // at hand.
    bool HasSeen(const HintDef* hint) override { return seen.count(hint->id) != 0; }
    // Each call is logged, but only one with isSeen set changes what HasSeen answers. A plain
    // "record 1" leaves hint 1 unseen.
    void RecordShown(const HintDef* hint, bool isSeen) override {
        log.push_back("record " + std::to_string(hint->id) + (isSeen ? " seen" : ""));
        if (isSeen)
            seen.insert(hint->id);
    }
    void PresentText(const char16_t*) override { log.push_back("present"); }
    void HoldAudioCategory(uint32_t category, bool hold) override {
        log.push_back(std::string(hold ? "hold " : "release ") + std::to_string(category));
    }
    const HintDef* FindHealHint() override { return healHint; }

    bool disabled = false, character = true, restricted = false;
    uint32_t level = 10, profession = 2;
    std::set<uint32_t> seen;
    const HintDef* healHint = nullptr;
    Lines log;
};

// The context pointer stays null except in the last test. There the recorder takes itself off the
// list from within OnContextDestroyed, so the context has to bear a listener leaving while it
// notifies.
class CHintRecorder : public HintClient::IHintContextNotify, public CTestLines {
public:
    void OnModeChanged(uint32_t previous) override { lines.push_back("mode from " + std::to_string(previous)); }
    void OnHintQueued(const HintDef* h) override { lines.push_back("queued " + std::to_string(h->id)); }
    void OnHintDismissed(const HintDef* h, uint32_t flag) override {
        lines.push_back("dismissed " + std::to_string(h->id) + " flag " + std::to_string(flag));
    }
    void OnDisplaySlotChanged(uint32_t slot) override { lines.push_back("slot " + std::to_string(slot)); }
    void OnHintShown(const HintDef* h) override { lines.push_back("shown " + std::to_string(h->id)); }
    void OnHintAnnounced(const void*) override { lines.push_back("announced"); }
    void OnContextDestroyed() override {
        lines.push_back("destroyed");
        if (context)
            context->RemoveNotify(this);
    }
    HintClient::CContext* context = nullptr;
};

// Gives a hint of kind 1 without level, profession or prerequisite limits. Only the address of
// next is kept, so the following hint must be declared first and outlive this one.
HintDef Hint(uint32_t id, uint32_t kind = 1, const HintDef* next = nullptr, uint32_t chainMode = 1) {
    HintDef hint;
    hint.id = id;
    hint.text = u"\x0101\x0001";
    hint.kind = kind;
    hint.next = next;
    hint.chainMode = chainMode;
    return hint;
}

class HintContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        Context()->SetHost(&m_host);
        Context()->AddNotify(&m_recorder);
    }
    // Takes the host and the recorder out before the base class tears down, so the context keeps
    // no pointer to members of this fixture.
    void TearDown() override {
        Context()->RemoveNotify(&m_recorder);
        Context()->SetHost(nullptr);
        WorldContextTest::TearDown();
    }
    // Asked for anew at each call, because the result follows the current PropContext, which the
    // last test switches.
    static HintClient::CContext* Context() { return HintClientContext(); }

    // Being a member, the fake clock is in place before SetUp runs.
    CFakeClock m_clock{1000};
    CFakeHintHost m_host;
    CHintRecorder m_recorder;
};

TEST_F(HintContextTest, EligibilityFollowsLevelProfessionAndPrerequisites) {
    HintDef first = Hint(1);
    const HintDef* prerequisites[] = {&first};
    HintDef levelled = Hint(2), professional = Hint(3), chained = Hint(4);
    levelled.minLevel = 11;
    // The mask has one bit per profession. Profession 2 has bit 4 and misses the mask 8;
    // profession 3 matches it.
    professional.professionMask = 1u << 3;
    chained.prerequisites = prerequisites;
    chained.prerequisiteCount = 1;
    EXPECT_FALSE(Context()->HintIsEligible(nullptr));
    EXPECT_TRUE(Context()->HintIsEligible(&first));
    EXPECT_FALSE(Context()->HintIsEligible(&levelled));
    EXPECT_FALSE(Context()->HintIsEligible(&professional));
    EXPECT_FALSE(Context()->HintIsEligible(&chained));
    m_host.level = 11;
    m_host.profession = 3;
    // Having seen hint 1 is what meets the prerequisite of the chained hint.
    m_host.seen.insert(1);
    EXPECT_TRUE(Context()->HintIsEligible(&levelled));
    EXPECT_TRUE(Context()->HintIsEligible(&professional));
    EXPECT_TRUE(Context()->HintIsEligible(&chained));
    // Without a controlled player nothing holds a hint back.
    m_host.character = false;
    m_host.seen.clear();
    // Level 1 is below the required 11, so the hint passes only because there is no character.
    m_host.level = 1;
    EXPECT_TRUE(Context()->HintIsEligible(&chained));
    EXPECT_TRUE(Context()->HintIsEligible(&levelled));
}

TEST_F(HintContextTest, OneHintAtATimeAKindZeroHintReplacesAndTheFlagDisablesAll) {
    HintDef waiting = Hint(1), urgent = Hint(2, 0), other = Hint(3);
    waiting.displaySlot = 5;
    waiting.flags = HintClient::HINT_FLAG_HOLD_AUDIO;
    Context()->TryHint(&waiting);
    Context()->TryHint(&other);  // waits: a hint is shown
    EXPECT_EQ(Context()->GetCurrentHint(), &waiting);
    EXPECT_TRUE(Context()->IsDisplaySlot(5));
    Context()->TryHint(&urgent);
    EXPECT_EQ(Context()->GetCurrentHint(), &urgent);
    // The second hint leaves no line, since it only waits. Slot 5 is reported twice, when the
    // first hint takes it and when that hint is replaced.
    EXPECT_EQ(m_recorder.Take(), (Lines{"slot 5", "shown 1", "slot 5", "dismissed 1 flag 1", "shown 2"}));
    // The replaced hint is recorded without "seen", so it may come up again, and its audio hold is
    // released before the urgent text is presented.
    EXPECT_EQ(m_host.log, (Lines{"present", "hold 11", "record 1", "release 11", "present"}));
    // Unlike a replacement, this dismissal counts as seen.
    Context()->DismissCurrent(0);
    EXPECT_TRUE(m_host.seen.count(2));
    // Command-line flag 67: no hint of any kind.
    m_host.disabled = true;
    Context()->TryHint(&urgent);
    Context()->TryHint(&other);
    EXPECT_EQ(Context()->GetCurrentHint(), nullptr);
    // Level restriction 19 holds back all but kind 0.
    m_host.disabled = false;
    m_host.restricted = true;
    Context()->TryHint(&other);
    EXPECT_EQ(Context()->GetCurrentHint(), nullptr);
}

TEST_F(HintContextTest, ChainsFollowAtDismissOrWaitForTheReadyState) {
    HintDef second = Hint(2), later = Hint(4);
    // Chain mode 1 brings the next hint up at the dismissal; mode 0 holds it until StateReady(0).
    HintDef first = Hint(1, 1, &second, 1), early = Hint(3, 1, &later, 0);
    Context()->HintShow(&first);
    Context()->Dismiss(&first);
    EXPECT_EQ(Context()->GetCurrentHint(), &second);
    Context()->Dismiss(&second);
    Context()->HintShow(&early);
    Context()->Dismiss(&early);
    EXPECT_EQ(Context()->GetCurrentHint(), nullptr);
    // State 3 is not the one the chain waits for, so nothing appears yet.
    Context()->StateReady(3);
    EXPECT_EQ(Context()->GetCurrentHint(), nullptr);
    Context()->StateReady(0);
    EXPECT_EQ(Context()->GetCurrentHint(), &later);
    // Hint 4 is absent because it is still on display and has not been dismissed.
    EXPECT_EQ(m_host.seen, (std::set<uint32_t>{1, 2, 3}));
    // A second dismiss of a hint already seen records it without "seen".
    m_host.log.clear();
    Context()->HintShow(&first);
    EXPECT_EQ(Context()->GetCurrentHint(), &later);  // kind 1 waits behind the shown hint
    Context()->DismissCurrentForced();
    // The forced dismissal records hint 4 without "seen". Hint 1 adds no line, as it was never
    // presented here.
    EXPECT_EQ(m_host.log, (Lines{"record 4"}));
}

TEST_F(HintContextTest, SuppressionModesAndTheQueue) {
    HintDef normal = Hint(1), always = Hint(2, 0);
    Context()->HintShow(&normal);
    // Suppression takes the shown kind 1 hint away at once and then refuses it, while kind 0 still
    // gets through.
    Context()->HintSetSuppressed(true);
    EXPECT_EQ(Context()->GetCurrentHint(), nullptr);
    Context()->TryHint(&normal);
    EXPECT_EQ(Context()->GetCurrentHint(), nullptr);
    Context()->TryHint(&always);
    EXPECT_EQ(Context()->GetCurrentHint(), &always);
    m_recorder.Take();
    Context()->HintSetMode(HintClient::HINT_MODE_INITIAL);  // unchanged: nothing
    Context()->SetModeText(u"Tutorial");
    Context()->SetModeText(u"Again");  // mode 13 always notifies
    // The mode change removed even the kind 0 hint, and without a "dismissed" line, as the list at
    // the end shows.
    EXPECT_EQ(Context()->GetCurrentHint(), nullptr);
    EXPECT_EQ(std::u16string(Context()->GetModeText()), u"Again");
    Context()->Queue(&normal);
    Context()->Queue(&always);
    EXPECT_TRUE(Context()->IsQueued(&always));
    // The cursor starts at 0 and is moved on by each call; null marks the end. Hints come out in
    // the order they were queued.
    uint32_t cursor = 0;
    EXPECT_EQ(Context()->GetNextQueuedHint(&cursor), &normal);
    EXPECT_EQ(Context()->GetNextQueuedHint(&cursor), &always);
    EXPECT_EQ(Context()->GetNextQueuedHint(&cursor), nullptr);
    Context()->ClearQueue();
    EXPECT_EQ(Context()->GetQueuedHintCount(), 0u);
    EXPECT_EQ(m_recorder.Take(), (Lines{"mode from 11", "mode from 13", "queued 1", "queued 2"}));
}

// A buff that carries the heal hint shows it after a second; the reminder
// then stays while the health climbs to 70% and goes past 75%.
TEST_F(HintContextTest, TheHealReminderFromABuffEvent) {
    HintDef heal = Hint(9);
    // Set before the implementations are created, so that the heal hint can be found among the
    // registered ones right afterwards.
    m_host.healHint = &heal;
    Context()->HintCreateImplementations();
    uint32_t cursor = 0;
    EXPECT_EQ(Context()->GetNextRegisteredHint(HintClient::HINT_CATEGORY_ALL, &cursor), &heal);
    HintClient::CHintBuffSpecific* buffs = Context()->GetBuffSpecific();
    HintClient::CHintHealReminder* reminder = Context()->GetHealReminder();
    // Only the address matters; it stands for the combatant whose buffs are followed.
    const int combatant = 0;
    buffs->Attach(&combatant);
    Context()->EnableBuffHints(true);
    buffs->OnBuffAdded(&combatant, 2, &heal, nullptr);  // a record of another type
    buffs->OnBuffAdded(&combatant, 1, &heal, nullptr);
    // No time has passed since the buff was added, so its one-second delay still holds the hint
    // back.
    Context()->Advance();
    EXPECT_EQ(Context()->GetCurrentHint(), nullptr);
    CFakeClock::AdvanceMs(1000);
    Context()->Advance();
    EXPECT_EQ(Context()->GetCurrentHint(), &heal);
    EXPECT_TRUE(reminder->IsAttached());
    reminder->OnHealthChanged(50, 70, 100, false);
    EXPECT_EQ(Context()->GetCurrentHint(), &heal);
    // 76 of 100 is past the 75% limit. The hint goes and the reminder detaches with it.
    reminder->OnHealthChanged(70, 76, 100, false);
    EXPECT_EQ(Context()->GetCurrentHint(), nullptr);
    EXPECT_FALSE(reminder->IsAttached());
    EXPECT_EQ(m_recorder.Take(), (Lines{"announced", "shown 9", "dismissed 9 flag 1"}));

    // Seen already: the buff's hint is not shown again. Unseen, the 30 s
    // timer takes it away.
    m_host.seen.insert(9);
    buffs->OnBuffAdded(&combatant, 1, &heal, nullptr);
    CFakeClock::AdvanceMs(1000);
    Context()->Advance();
    EXPECT_EQ(Context()->GetCurrentHint(), nullptr);
    m_host.seen.clear();
    Context()->HintShow(&heal);
    // One millisecond short of 30000 the hint must still stand; the next step reaches the limit
    // exactly.
    CFakeClock::AdvanceMs(29999);
    Context()->Advance();
    EXPECT_EQ(Context()->GetCurrentHint(), &heal);
    CFakeClock::AdvanceMs(1);
    Context()->Advance();
    EXPECT_EQ(Context()->GetCurrentHint(), nullptr);
    // Disabled buff hints wait on the 5 s timer until they are enabled.
    Context()->EnableBuffHints(false);
    m_recorder.Take();
    // The event is kept while buff hints are off. Nothing comes after the first 5000 ms; once
    // enabled, another 5000 ms and then the usual 1000 ms bring it up from this single call.
    buffs->OnBuffAdded(&combatant, 1, &heal, nullptr);
    CFakeClock::AdvanceMs(5000);
    Context()->Advance();
    EXPECT_TRUE(m_recorder.Take().empty());
    Context()->EnableBuffHints(true);
    CFakeClock::AdvanceMs(5000);
    Context()->Advance();
    CFakeClock::AdvanceMs(1000);
    Context()->Advance();
    EXPECT_EQ(m_recorder.Take(), (Lines{"announced", "shown 9"}));
    // A changed skillbar ends the reminder too, without any healing.
    reminder->OnSkillbarChanged();
    EXPECT_EQ(Context()->GetCurrentHint(), nullptr);
}

TEST_F(HintContextTest, TheContextTellsItsListenersWhenItGoes) {
    CHintRecorder tidy;
    PropContext* other = PropContextCreate(0);
    PropContextSet(other);
    tidy.context = Context();
    tidy.context->AddNotify(&tidy);
    // The fixture's own context is made current again before the other one is destroyed, because
    // TearDown works on the current context.
    PropContextSet(m_context);
    PropContextDestroy(other);
    EXPECT_EQ(tidy.Take(), (Lines{"destroyed"}));
}

}  // namespace
