// Special events over the controlled player's progress: the directives of an
// event's directive set, placed on their steps and moved on as the progress
// manager records steps complete; the context's listeners from an event's
// readiness on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Vara/World/SpecialEvent/SeCliContext.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"
#include "tests/Vara/World/SpecialEvent/SeTestContent.h"

namespace {

namespace DS = SeDirectiveSchema;
using SpecialEventClient::CDirectiveList;
using SpecialEventClient::DIRECTIVE_NO_STEP;

// Writes the directive list's notifications as lines. The two numbers of a "progressed" line are
// bit masks with one bit for each directive, printed in decimal: "progressed 0 4" means that
// directive 2 finished and none moved to a further step.
class CSeDirectiveRecorder final : public SpecialEventClient::IEventDirectiveListNotify, public CTestLines {
public:
    void OnDirectiveChanged(CDirectiveList* list, unsigned index) override {
        // The on or off is read back from the list during the callback, so the list must have
        // stored the new state before it tells anyone.
        lines.push_back("changed " + std::to_string(index) + (list->GetDirective(index).IsEnabled() ? " on" : " off"));
    }
    void OnDirectivesProgressed(CDirectiveList*, uint32_t advanced, uint32_t finished) override {
        lines.push_back("progressed " + std::to_string(advanced) + " " + std::to_string(finished));
    }
};

// Keeps a pointer to the context so that the removal callback can look the event up again and
// record whether it can still be found at that moment.
class CSeEventRecorder final : public SpecialEventClient::IContextNotify, public CTestLines {
public:
    explicit CSeEventRecorder(SeCliContext* events) : m_events(events) {}
    void OnEventReady(uint32_t id) override { lines.push_back("ready " + std::to_string(id)); }
    void OnEventTextChanged(uint32_t id) override { lines.push_back("text " + std::to_string(id)); }
    void OnEventRemoved(uint32_t id) override {
        // The event is still there while its listeners hear of its end.
        lines.push_back("removed " + std::to_string(id) + (m_events->FindEvent(id) ? " (held)" : " (gone)"));
    }

private:
    SeCliContext* m_events;
};

// Progress flags 501 to 509 (one lifetime), steps naming them, and directive
// sets: 20 with directives {501, 502}, {503} and {504}; 21 with one of
// three steps {505, 506, 507}; 22 with 40 one-step directives on 508; 23
// whose directive has a step without a record, then one on 509.
class SeCliDirectives : public CharCliContentTest {
protected:
    // The content types are declared before any record is written, and the pack is loaded last,
    // once the flags and directive sets are all in it.
    void SetUp() override {
        CharCliContentTest::SetUp();
        setest::DeclareTypes(m_content.pack);
        for (uint32_t id = 501; id <= 509; ++id)
            setest::WriteProgressFlag(m_content.pack, id);
        Set(20, {{501, 502}, {503}, {504}});
        Set(21, {{505, 506, 507}});
        Set(22, std::vector<std::vector<uint32_t>>(40, {508}));
        // Flag id 0 stands for the step without a record; 509 comes after it, so a chain that
        // wrongly went on would stop there.
        Set(23, {{0, 509}});
        ASSERT_TRUE(LoadContent());
    }

    void Set(uint32_t id, const std::vector<std::vector<uint32_t>>& directives) {
        // Passes the same step id counter for each set, starting from 1000, so the sets draw their
        // step ids from one sequence.
        setest::WriteDirectiveSet(m_content.pack, id, directives, &m_stepIds);
    }
    static const void* FindSet(uint32_t id) {
        return ContentContext()->FindByDataId(DS::CONTENT_TYPE_DIRECTIVE_SET, id);
    }
    // Reports bit 0 of the given progress flag as set, which is enough to complete a step that
    // names this flag.
    bool Complete(uint32_t progressId) { return FeedBits(progressId, 0x1); }
    static std::vector<int32_t> Steps(const CDirectiveList& list) {
        std::vector<int32_t> steps;
        for (unsigned i = 0; i < list.GetCount(); ++i)
            steps.push_back(list.GetDirective(i).GetStepIndex());
        return steps;
    }

    uint32_t m_stepIds = 1000;
    CSeDirectiveRecorder m_recorder;
};

// Follows set 20 through its whole life: directives 0 and 2 enabled, their steps completed one by
// one, and directive 1 enabled only after its step is done.
TEST_F(SeCliDirectives, EnabledDirectivesFollowTheirStepsAsTheyAreCompleted) {
    JoinLocalPlayer(1, 40);
    CDirectiveList list(FindSet(20));
    list.AddNotify(&m_recorder);
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(Steps(list), (std::vector<int32_t>{0, 0, 0}));

    // Mask 5 is binary 101, so directives 0 and 2 go on and directive 1 stays off without a line.
    list.SetEnabledMask(5);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"changed 0 on", "changed 2 on"}));
    list.SetEnabledMask(5);  // nothing differs
    list.SetEnabled(7, true);  // no such directive
    EXPECT_TRUE(m_recorder.Take().empty());

    ASSERT_TRUE(Complete(501));
    // Flag 501 is the first of directive 0's two steps: it moves from step 0 to step 1, which sets
    // bit 0 in the advanced mask and nothing in the finished one.
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"progressed 1 0"});
    EXPECT_EQ(list.GetDirective(0).GetStepIndex(), 1);
    // The current step of a disabled directive, and a step nobody is on.
    ASSERT_TRUE(Complete(503));
    ASSERT_TRUE(Complete(509));
    EXPECT_TRUE(m_recorder.Take().empty());
    EXPECT_EQ(list.GetDirective(1).GetStepIndex(), 0);

    ASSERT_TRUE(Complete(504));
    ASSERT_TRUE(Complete(502));
    // Flag 504 was directive 2's only step (bit 2, value 4), and 502 the last one of directive 0
    // (bit 0, value 1). A directive that runs out of steps counts as finished, not as advanced.
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"progressed 0 4", "progressed 0 1"}));
    EXPECT_EQ(Steps(list), (std::vector<int32_t>{DIRECTIVE_NO_STEP, 0, DIRECTIVE_NO_STEP}));

    // Enabled late, directive 1 is placed past its step at once; a second
    // evaluation finds nothing moved.
    list.SetEnabled(1, true);
    // The move past the completed step is part of enabling, so it brings only the "changed" line
    // and no "progressed" one.
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"changed 1 on"});
    EXPECT_EQ(list.GetDirective(1).GetStepIndex(), DIRECTIVE_NO_STEP);
    list.ReevaluateAll();
    EXPECT_TRUE(m_recorder.Take().empty());
    list.RemoveNotify(&m_recorder);
}

TEST_F(SeCliDirectives, ADirectiveWhoseStepsAreAllCompleteIsFinishedWhenEnabledAndReportsNoMore) {
    JoinLocalPlayer(1, 40);
    // All the steps are completed before the list exists, so the list has to read the recorded
    // progress and cannot rely on hearing of each completion.
    ASSERT_TRUE(Complete(505) && Complete(506) && Complete(507));
    CDirectiveList list(FindSet(21));
    list.AddNotify(&m_recorder);
    list.SetEnabled(0, true);
    EXPECT_EQ(list.GetDirective(0).GetStepIndex(), DIRECTIVE_NO_STEP);
    EXPECT_EQ(list.GetDirective(0).GetStep(), nullptr);
    // Flag 507 is reported a second time. With no current step left, neither this nor the
    // evaluation after it may add a line to the one from enabling.
    ASSERT_TRUE(Complete(507));
    list.ReevaluateAll();
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"changed 0 on"});

    // A step without its record ends the chain there.
    CDirectiveList cut(FindSet(23));
    // The first step has no record, so the directive has no step from construction on, although
    // 509 behind it is still incomplete.
    EXPECT_EQ(Steps(cut), std::vector<int32_t>{DIRECTIVE_NO_STEP});
    list.RemoveNotify(&m_recorder);
}

TEST_F(SeCliDirectives, ASetOfMoreThan32DirectivesKeepsTheFirst32) {
    JoinLocalPlayer(1, 40);
    // The failure count keeps running over the process, so the test compares against its value
    // from before. It grows by one for the whole set, not by one for each of the eight directives
    // left out.
    const unsigned checks = DataCheckGetFailures();
    CDirectiveList list(FindSet(22));
    EXPECT_EQ(list.GetCount(), 32u);
    EXPECT_EQ(DataCheckGetFailures(), checks + 1);
    list.AddNotify(&m_recorder);
    // Enables the first and the last directive kept, bits 0 and 31. Both wait on flag 508, so one
    // completion finishes both in a single notification, whose mask 0x80000001 prints as
    // 2147483649.
    list.SetEnabledMask(0x80000001u);
    m_recorder.Take();
    ASSERT_TRUE(Complete(508));
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"progressed 0 2147483649"});
    list.RemoveNotify(&m_recorder);
}

TEST_F(SeCliDirectives, WithoutAPlayerNothingIsEvaluatedAndAPlayerThatGoesIsLeft) {
    {
        // Built before anyone has joined, so the list has no player and no progress to read; its
        // directives stay without a step even after being enabled and evaluated.
        CDirectiveList alone(FindSet(20));
        EXPECT_EQ(alone.GetPlayer(), nullptr);
        alone.SetEnabledMask(7);
        alone.ReevaluateAll();
        EXPECT_EQ(Steps(alone), (std::vector<int32_t>{DIRECTIVE_NO_STEP, DIRECTIVE_NO_STEP, DIRECTIVE_NO_STEP}));
    }
    JoinLocalPlayer(1, 40);
    CDirectiveList list(FindSet(20));
    ASSERT_NE(list.GetPlayer(), nullptr);
    // Removing the characters takes the player away while the list lives on, so the list must let
    // go of its pointer by itself.
    Context()->RemoveAll();
    EXPECT_EQ(list.GetPlayer(), nullptr);
}

TEST_F(SeCliDirectives, TheContextTellsOfReadyEventsTextsAndRemovalsAndDrivesTheEventsDirectives) {
    JoinLocalPlayer(1, 40);
    SeCliContext events;
    CSeEventRecorder recorder(&events);
    events.AddNotify(&recorder);
    events.AddEvent(7, 0x81, 300, 20);
    // An unknown directive set does not stop the event from being added: it exists like event 9,
    // which names set 0, and both have no directive list.
    events.AddEvent(8, 0, 0, 99);  // no such set
    events.AddEvent(9, 0, 0, 0);
    const SeCliEvent* event = events.FindEvent(7);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetFlags(), 0x81);
    EXPECT_EQ(event->GetValue(), 300u);
    ASSERT_NE(event->GetDirectives(), nullptr);
    EXPECT_EQ(events.FindEvent(8)->GetDirectives(), nullptr);
    EXPECT_EQ(events.FindEvent(9)->GetDirectives(), nullptr);
    // Without directives, the directive messages change nothing.
    events.SetDirectiveMask(8, 7);
    events.SetDirectiveEnabled(8, 0, 0);

    // A text before readiness is silent; after it, it is news.
    events.SetEventText(7, u"Harvest");
    EXPECT_TRUE(recorder.Take().empty());
    events.SetEventReady(7);
    events.SetEventText(7, u"");
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"ready 7", "text 7"}));
    EXPECT_EQ(std::u16string(event->GetText()), u"");

    CDirectiveList* directives = event->GetDirectives();
    directives->AddNotify(&m_recorder);
    // Mask 2 turns on directive 1 alone.
    events.SetDirectiveMask(7, 2);
    // The last argument of SetDirectiveEnabled runs opposite to what the name suggests: 0 turns
    // the directive on and 1 turns it off, as the expected lines show. Index 40 lies past the
    // set's three directives and changes nothing.
    events.SetDirectiveEnabled(7, 0, 0);
    events.SetDirectiveEnabled(7, 1, 1);
    events.SetDirectiveEnabled(7, 40, 0);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"changed 1 on", "changed 0 on", "changed 1 off"}));
    // The recorder leaves the list before event 7 is removed further down.
    directives->RemoveNotify(&m_recorder);

    // Sixteen objectives replace an older list of any length.
    const uint32_t two[] = {4, 5};
    uint32_t sixteen[16];
    for (uint32_t i = 0; i < 16; ++i)
        sixteen[i] = 100 + i;
    // Goes from two objectives to sixteen and back to two, so the list is seen both to grow and to
    // shrink, with 100 + 15 = 115 as the last id.
    events.SetObjectives(7, 2, two);
    events.SetObjectives(7, 16, sixteen);
    EXPECT_EQ(event->GetObjectiveCount(), 16u);
    EXPECT_EQ(event->GetObjectiveId(15), 115u);
    events.SetObjectives(7, 2, two);
    EXPECT_EQ(event->GetObjectiveCount(), 2u);

    events.RemoveEvent(7);
    // During the callback FindEvent still returns the event, so listeners can read it one last
    // time; once RemoveEvent has returned it is gone.
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"removed 7 (held)"});
    EXPECT_EQ(events.FindEvent(7), nullptr);
    // Events 8 and 9 are still held here. They were never made ready, and they go without a line.
    events.Reset();
    EXPECT_EQ(events.GetEventCount(), 0u);
    EXPECT_TRUE(recorder.Take().empty());
    events.RemoveNotify(&recorder);
}

}  // namespace
