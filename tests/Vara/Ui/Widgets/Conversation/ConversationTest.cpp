// The conversation window over conversation records fed as the server's
// messages feed them: which panels a line makes, the answers' list and
// timer with their delays and fades, the player's choice and the server's
// selection, shared conversations, closing through the context (a newer
// conversation waits until the window has gone), and the answers' and
// small displays' rules, with the values from the server that the widgets
// refuse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Conversation/ConvDisplays.h"
#include "Vara/Ui/Widgets/Conversation/ConvInt.h"
#include "Vara/Ui/Widgets/Conversation/ConvLine.h"
#include "Vara/Ui/Widgets/Conversation/ConvResponse.h"
#include "Vara/Ui/Widgets/Conversation/Conversation.h"
#include "Vara/World/Conversation/ConvCliContext.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;
using ConvClient::CConversation;

// An answer of a line as the server gives it (message 548's values).
struct Answer {
    uint32_t id;
    const char16_t* text;
    // The defaults pass the answer's range checks: icon 27 means no icon, and cost type 2 is one
    // the cost display leaves blank without logging it. A test thus names just the values it is
    // about.
    uint32_t icon = 27, karma = 0, kind = 9, category = 10, cost = 0, costType = 2;
};

// A line's page values: role, shared, available, cost, cost type, flags.
struct Line {
    // The tests fill this by position, as in Line{5000, 0, 0, 0, 0, 2, flag}, so changing the
    // order of the fields changes their meaning there. A timer of 0 means no time limit.
    uint32_t timer = 0, role = 0, shared = 0, available = 0, cost = 0, costType = 2, flags = 0;
    const char16_t* text = u"Well met.";
};

// Drives a conversation from both ends: Page() plays the server's messages into the conversation,
// Open() shows it in a window, and the tests read the window's children. The fixture owns one
// window at a time and a reference to each conversation in m_held.
class ConversationTest : public UiCtlTest {
protected:
    void SetUp() override {
        // A static initialiser, so the context is started once per process however many tests run;
        // the comma expression merely supplies a value to store.
        static const bool registered = (ConvCliContextStartup(), true);
        (void)registered;
        TestRandomStartup();  // the attention animation of the answer taken
        UiCtlTest::SetUp();
        // The texts show where the parameters land. With 49341 as "[%str2%] %str1%" and 47308 as
        // "Plea", the answer "Buy" of category 0 reads "[Plea] Buy".
        for (auto [id, text] : std::initializer_list<std::pair<uint32_t, const char16_t*>>{
                 {49633, u"%str1%"}, {49341, u"[%str2%] %str1%"}, {46921, u"Short by %num1%"}, {47308, u"Plea"},
                 {49780, u"%num1%"}, {49789, u"-"}, {48231, u"Charm"}, {48310, u"+karma"}})
            m_strings.Set(0, id, text);
    }
    void TearDown() override {
        // The window goes before the conversations, because it holds a reference to the one it
        // shows. It may have gone by itself already, hence the validity check.
        if (m_window && FrameIsValid(m_window))
            FrameDestroy(m_window);
        for (CConversation* c : m_held)
            c->Release();
        // The context is shared by all tests of the process, so conversations still current or
        // pending are ended here and do not reach the next test.
        if (ConvClient::CContext* context = ConvCliContextGet())
            context->EndAll();
        UiCtlTest::TearDown();
    }

    CConversation* Make(uint32_t kind = 0, const char16_t* title = u"The mill") {
        auto* c = MemNew<CConversation>(MemCategoryGetUI(), 41, 1, 7, kind, title);
        // The fixture's own reference keeps the conversation usable after its window has gone;
        // TearDown() releases it.
        c->AddRef();
        m_held.push_back(c);
        return c;
    }
    // A page of the line with its answers, finished (the window's line).
    static void Page(CConversation* c, uint32_t page, const Line& line, std::initializer_list<Answer> answers) {
        ConvClient::ConvPage p;
        p.page = page;
        p.timer = line.timer;
        // The page's values have no telling names; this is where role, shared, available, cost and
        // cost type get their places, value1 to value5.
        p.value1 = line.role;
        p.flags = line.flags;
        p.value2 = line.shared;
        p.value3 = line.available;
        p.value4 = line.cost;
        p.value5 = line.costType;
        p.text = line.text;
        p.text2 = u"Bram";
        p.text3 = nullptr;
        // Page first, then its answers, then the finish with the same page number: the window is
        // to see a complete line.
        c->SetPage(p);
        for (const Answer& a : answers) {
            ConvClient::ConvOptionValues v;
            v.optionId = a.id;
            v.value7 = a.karma;
            v.value5 = a.kind;
            v.value8 = a.category;
            v.value1 = a.cost;
            v.value2 = a.costType;
            v.value9 = a.icon;
            v.text = a.text;
            c->AddOption(v);
        }
        c->FinishPage(page);
    }
    // Overwrites m_window without destroying an earlier window, so a test that loops must destroy
    // its window and clear the member first.
    uint32_t Open(CConversation* c) {
        m_window = FrameCreate(m_parent, 16, 12, ConversationProc, nullptr);
        FrameSetPosSize(m_window, Coord2f{100, 0}, Coord2f{800, 760});
        FrameSendMsg(m_window, CONVERSATION_MSG_SET, c, nullptr);
        return m_window;
    }
    Conversation* Window() const { return static_cast<Conversation*>(FrameGetInstance(m_window)); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_window, code); }
    // An answer is found in two steps, the list by its fixed code and then the answer by a code
    // computed from its id, since an id of 0 or below cannot serve as a child code itself.
    uint32_t AnswerFrame(uint32_t id) const { return FrameGetChild(Child(CONVERSATION_CHILD_LIST), ConvResponseChildCode(id)); }
    static ConvResponse* AnswerOf(uint32_t frame) { return static_cast<ConvResponse*>(FrameGetInstance(frame)); }
    // Advances in small steps so that delays and fades follow one another as in real frames. The
    // rounding of the sum can add one step, so it suits waiting until something has settled, not
    // exact timing.
    static void Run(float seconds, float step = 0.05f) {
        for (float t = 0; t < seconds; t += step)
            Step(step);
    }
    static std::u16string Text(uint32_t textFrame) {
        TArray<char16_t> text;
        CtlTextGetPlainText(textFrame, &text);
        // The count includes the terminator. An array without any element is handled apart, as 0 -
        // 1 would not give a length.
        return std::u16string(text.begin(), text.Count() ? text.Count() - 1 : 0);
    }

    // The pointer over a frame's middle, and a press and release there.
    void Hover(uint32_t frame) {
        const Rect2f r = FrameGetScreenRect(frame);
        MoveTo((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        Update();
    }
    void PressOn(uint32_t frame) {
        const Rect2f r = FrameGetScreenRect(frame);
        Down(0, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        // An update between press and release lets the frame handle the press before the button
        // comes up.
        Update();
        Up(0, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        Update();
    }

    uint32_t m_window = 0;
    // One entry per reference to give back: TearDown() releases each pointer once.
    std::vector<CConversation*> m_held;
};

TEST_F(ConversationTest, ALineMakesItsPanelsItsListAfterTheDelayAndItsTimerOnlyWithATimeLimit) {
    // Answers alone decide about the list. The timer needs a limit above 0 and page flag 2 unset,
    // and appears even for a line without answers.
    const struct {
        const char* name;
        Line line;
        bool answers, list, timer;
    } cases[] = {
        {"timed", Line{5000}, true, true, true},
        {"no answers", Line{5000}, false, false, true},
        {"time limit 0", Line{0}, true, true, false},
        {"flag bit 2", Line{5000, 0, 0, 0, 0, 2, ConvClient::CONV_PAGE_FLAG_2}, true, true, false},
    };
    for (const auto& c : cases) {
        CConversation* conversation = Make();
        Open(conversation);
        if (c.answers)
            Page(conversation, 1, c.line, {{1, u"Yes"}, {2, u"No"}});
        else
            Page(conversation, 1, c.line, {});
        EXPECT_NE(Child(CONVERSATION_CHILD_LINE), 0u) << c.name;
        EXPECT_NE(Child(CONVERSATION_CHILD_SPEAKER), 0u) << c.name;
        EXPECT_TRUE(FrameIsShown(Child(CONVERSATION_CHILD_CLOSE))) << c.name;
        // The list frame is there as soon as the page is finished; what waits for the delay is its
        // fade-in, so the opacity is read after the run.
        EXPECT_EQ(Child(CONVERSATION_CHILD_LIST) != 0, c.list) << c.name;
        // Longer than the delays and fades, yet shorter than the limit of 5000 ms, so the
        // countdown is still under way when it is read.
        Run(3.0f);
        EXPECT_EQ(Child(CONVERSATION_CHILD_TIMER) != 0, c.timer) << c.name;
        if (c.list) {
            // In once its delay is over: the answers show, at full opacity.
            EXPECT_FLOAT_EQ(FrameGetOpacity(AnswerFrame(1)), 1.0f) << c.name;
            EXPECT_EQ(Window()->GetListState(), 1u) << c.name;
        }
        if (c.timer) {
            EXPECT_GT(Window()->GetTimerReference(), 0u) << "full once it appeared";
            const auto* fill = static_cast<ConvTimerFill*>(FrameGetInstance(FrameGetChild(Child(CONVERSATION_CHILD_TIMER), 0)));
            EXPECT_LT(fill->GetFill(), 1.0f) << "the countdown runs";
        }
        // Clearing the member as well keeps TearDown() from looking at a destroyed frame.
        FrameDestroy(m_window);
        m_window = 0;
    }
}

TEST_F(ConversationTest, TheCountdownKeepsTheClocksPaceAtFrameTimesOfFractionalMilliseconds) {
    CConversation* c = Make();
    Open(c);
    Page(c, 1, Line{5000}, {{1, u"Yes"}});
    const uint32_t before = c->GetTimerLeft();
    for (int frame = 0; frame < 60; ++frame)
        Step(1.0f / 60.0f);  // 16.67 ms a frame: whole milliseconds alone would lose 40
    const uint32_t taken = before - c->GetTimerLeft();
    // Sixty frames of 1/60 s make 1000 ms. One less is accepted because the last fraction may
    // still be waiting to fill a millisecond.
    EXPECT_GE(taken, 999u);
    EXPECT_LE(taken, 1000u);
}

TEST_F(ConversationTest, TheFirstLineWipesInAndALaterLineReusesTheWindowAtOnceWithItsNewAnswers) {
    CConversation* c = Make();
    Open(c);
    // Without a time limit no timer bar joins in, so the window's changes come from the line and
    // its answers.
    Page(c, 1, Line{}, {{1, u"Go on"}});
    const auto* line = static_cast<ConvLine*>(FrameGetInstance(Child(CONVERSATION_CHILD_LINE)));
    EXPECT_FLOAT_EQ(line->GetTextOpacity(), 0.0f) << "the first line starts hidden";
    Run(1.0f);
    EXPECT_FLOAT_EQ(static_cast<ConvLine*>(FrameGetInstance(Child(CONVERSATION_CHILD_LINE)))->GetTextOpacity(), 1.0f);
    const uint32_t window = m_window;
    const uint32_t oldList = Child(CONVERSATION_CHILD_LIST);
    // The second line: a new panel, shown at once; the old list leaves fast.
    Page(c, 2, Line{}, {{5, u"Farewell"}});
    EXPECT_EQ(m_window, window);
    // The controller is looked up again, because the second line has a new panel and the pointer
    // taken above belonged to the first.
    EXPECT_FLOAT_EQ(static_cast<ConvLine*>(FrameGetInstance(Child(CONVERSATION_CHILD_LINE)))->GetTextOpacity(), 1.0f);
    // State 2 is a list on its way out; a list that has fully come in reports 1, as the first test
    // checks.
    EXPECT_EQ(Window()->GetListState(), 2u);
    EXPECT_FLOAT_EQ(Window()->GetListWipeOut().smooth, 0.02f);
    // Finer steps than usual, to match the short fade; 0.3 s are enough for the old list to go and
    // the new one to take its code.
    Run(0.3f, 0.02f);
    ASSERT_NE(Child(CONVERSATION_CHILD_LIST), 0u) << "the new line's list";
    EXPECT_NE(Child(CONVERSATION_CHILD_LIST), oldList);
    EXPECT_NE(AnswerFrame(5), 0u);
    EXPECT_EQ(AnswerFrame(1), 0u);
}

TEST_F(ConversationTest, ChoosingAnAnswerSendsItThroughTheConversationAndTheServersSelectionStopsTheTimerWithTimeLeft) {
    // A long limit leaves more than 1000 ms at the selection, a short one none.
    for (const uint32_t limit : {60000u, 1250u}) {
        CConversation* c = Make();
        Open(c);
        Page(c, 1, Line{limit}, {{1, u"Yes"}, {2, u"No"}});
        // Three seconds take at most about 3000 of the 60000 ms, leaving far more than 1000, while
        // the limit of 1250 is shorter than the run itself.
        Run(3.0f);
        ASSERT_NE(Child(CONVERSATION_CHILD_TIMER), 0u) << limit;
        // The click: the choice goes back; the others are disabled.
        FrameSendMsg(AnswerFrame(2), CONV_RESPONSE_MSG_CHOOSE, nullptr, nullptr);
        // The choice is recorded in the conversation before any reply, and the other answer is
        // locked at once, so a second choice cannot follow.
        EXPECT_EQ(c->GetSelected(), 2);
        EXPECT_FALSE(FrameIsEnabled(AnswerFrame(1)));
        EXPECT_TRUE(FrameIsEnabled(AnswerFrame(2)));
        // Plays the server's selection, the step that marks the answer as chosen and decides what
        // becomes of the timer.
        c->SetSelected(2);
        EXPECT_TRUE(AnswerOf(AnswerFrame(2))->IsChosen());
        Run(6.0f);
        if (limit > 1250) {
            EXPECT_EQ(Child(CONVERSATION_CHILD_TIMER), 0u) << "faded out, and not back for this line";
            EXPECT_TRUE(Window()->IsFillStopped());
        } else {
            EXPECT_NE(Child(CONVERSATION_CHILD_TIMER), 0u) << "1000 ms or less: the bar stays until the next line";
        }
        FrameDestroy(m_window);
        m_window = 0;
    }
}

TEST_F(ConversationTest, TheAnswerGivenRestsBesideTheResponderPortraitClearOfTheTimerAndTheNextLine) {
    CConversation* c = Make();
    Open(c);
    Page(c, 1, Line{60000}, {{1, u"I will walk it with a lantern."}, {2, u"No"}});
    Run(3.0f);
    FrameSendMsg(AnswerFrame(1), CONV_RESPONSE_MSG_CHOOSE, nullptr, nullptr);
    // The chosen words come back as a speech before the next page arrives. This order puts the
    // given answer beside the portrait while the window already builds the new line.
    c->SetSpeech(50, 1, 4, 3, u"I will walk it with a lantern.");
    Page(c, 2, Line{60000, 0, 0, 0, 0, 2, 0, u"Then take the east path."}, {{3, u"Thanks"}});
    Run(6.0f);  // the answer has slid home and the next line's timer is back
    const uint32_t given = Child(CONVERSATION_CHILD_PREVIOUS), timer = Child(CONVERSATION_CHILD_TIMER);
    const uint32_t text = FrameGetChild(Child(CONVERSATION_CHILD_LINE), CONV_LINE_CHILD_TEXT);
    ASSERT_NE(given, 0u);
    ASSERT_NE(timer, 0u);
    const Rect2f a = FrameGetScreenRect(given), portrait = FrameGetScreenRect(Child(CONVERSATION_CHILD_RESPONDER));
    // Strict comparisons, so rectangles that merely touch do not overlap: spans 0 to 10 and 10 to
    // 20 fail at 10 < 10.
    const auto overlaps = [](const Rect2f& p, const Rect2f& q) {
        return p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1;
    };
    // An answer without width could pass the checks below without being visible at all.
    EXPECT_GT(a.x1 - a.x0, 0.0f);
    EXPECT_FALSE(overlaps(a, FrameGetScreenRect(timer))) << "the timer bar";
    EXPECT_FALSE(overlaps(a, FrameGetScreenRect(text))) << "the line's text";
    EXPECT_FALSE(overlaps(a, portrait)) << "the responder's portrait";
    EXPECT_GE(a.x0, portrait.x1) << "right of the portrait";
    EXPECT_NEAR((a.y0 + a.y1) / 2, (portrait.y0 + portrait.y1) / 2, 0.5f) << "centred on it";
}

TEST_F(ConversationTest, InASharedConversationThePartyVotesTheCloseButtonHidesAndAWatcherCannotAnswer) {
    // Two values act independently. Shared decides the close button and the votes; role 1, the
    // watcher, locks the answers and shows the title. The four rows cover each combination of
    // shared or not and watcher or not.
    const struct {
        uint32_t shared, role;
        bool close, votes, locked, title;
    } cases[] = {
        {1, 1, false, true, true, true},
        {1, 2, false, true, false, false},
        {0, 1, true, false, true, true},
        {0, 0, true, false, false, false},
    };
    for (const auto& k : cases) {
        CConversation* c = Make();
        Open(c);
        Line line;
        line.shared = k.shared;
        line.role = k.role;
        Page(c, 1, line, {{1, u"Ring the bell"}});
        Run(1.0f);
        const std::string name = "shared " + std::to_string(k.shared) + " role " + std::to_string(k.role);
        EXPECT_EQ(FrameIsShown(Child(CONVERSATION_CHILD_CLOSE)), k.close) << name;
        const uint32_t answer = AnswerFrame(1);
        EXPECT_EQ(FrameGetChild(answer, CONV_RESPONSE_CHILD_VOTE) != 0, k.votes) << name;
        EXPECT_EQ(!FrameIsEnabled(answer), k.locked) << name;
        EXPECT_EQ(Child(CONVERSATION_CHILD_TITLE) != 0, k.title) << name;
        if (k.title) {
            EXPECT_EQ(Text(Child(CONVERSATION_CHILD_TITLE)), u"The mill") << name;
        }
        // Just the second row gets here, since it has votes and an answer that is not locked.
        if (k.votes && !k.locked) {
            // One's own vote counts at once; the server's count replaces it.
            FrameSendMsg(answer, CONV_RESPONSE_MSG_CHOOSE, nullptr, nullptr);
            const auto* vote =
                static_cast<ConvResponseVote*>(FrameGetInstance(FrameGetChild(answer, CONV_RESPONSE_CHILD_VOTE)));
            EXPECT_EQ(vote->GetVotes(), 1u);
            // The count from the server is a total and not an addition: after one's own vote the
            // display reads 3, not 4.
            c->UpdateOption(1, 3);
            EXPECT_EQ(vote->GetVotes(), 3u);
        }
        // The close key does nothing while the button hides.
        Press(CONVERSATION_KEY_CLOSE);
        // This holds in the unshared rows too, where the button shows: Make() builds the
        // conversation directly, without starting it in the context that the key turns to.
        EXPECT_FALSE(Window()->IsEnded()) << name;
        FrameDestroy(m_window);
        m_window = 0;
    }
}

TEST_F(ConversationTest, ANewConversationWaitsUntilTheWindowHasFadedAndTheCloseKeyEndsThroughTheContext) {
    ConvClient::CContext* context = ConvCliContextGet();
    ASSERT_NE(context, nullptr);
    // Started through the context, unlike those from Make(), because the test is about what the
    // context holds. It goes into m_held without AddRef(), so the reference that TearDown()
    // releases is the one StartConversation() left with the caller.
    CConversation* first = context->StartConversation(41, 1, 7, 0, u"First");
    m_held.push_back(first);
    Open(first);
    Page(first, 1, Line{}, {{1, u"Bye"}});
    Run(1.0f);
    // The server opens another: the first ends (178) and the new one waits.
    CConversation* second = context->StartConversation(42, 1, 8, 0, u"Second");
    m_held.push_back(second);
    // Starting the second conversation ends the first at once, but the window needs time to fade,
    // so the new one is merely pending for now.
    EXPECT_TRUE(Window()->IsEnded());
    EXPECT_EQ(context->GetPendingConversation(), second);
    Step(0.05f);
    EXPECT_TRUE(FrameIsValid(m_window)) << "still fading";
    // During the fade there is no current conversation at all: the first has ended and the second
    // is not yet promoted.
    EXPECT_EQ(context->GetCurrentConversation(), nullptr);
    Run(2.0f);
    EXPECT_FALSE(FrameIsValid(m_window)) << "gone once every fade settled";
    EXPECT_EQ(context->GetCurrentConversation(), second) << "then the pending one is current";
    // The reference left is the one in m_held, so neither the window nor the context still holds
    // the first conversation.
    EXPECT_EQ(first->GetRefCount(), 1u) << "the window gave its reference back";
    // The close key (Escape) asks the context to end the current one.
    Open(second);
    Page(second, 1, Line{}, {{1, u"Bye"}});
    Run(1.0f);
    Press(CONVERSATION_KEY_CLOSE);
    EXPECT_EQ(context->GetCurrentConversation(), nullptr);
    // The window has ended but still exists while it fades, so its controller can be asked here.
    EXPECT_TRUE(Window()->IsEnded());
}

TEST_F(ConversationTest, AnAnswerOutOfTheServersRangesShowsWithoutIconCannotBePressedAndIsLogged) {
    // The refused values lie just past accepted ones, icon 28 after 27 and kind 10 after 9. The
    // cost type matters only with a cost: type 3 is refused at cost 5 and accepted at cost 0.
    const struct {
        const char* name;
        Answer answer;
        bool valid;
    } cases[] = {
        {"plain", Answer{1, u"A", 3}, true},
        {"no icon", Answer{1, u"A", 27}, true},
        {"icon 28", Answer{1, u"A", 28}, false},
        {"kind 10", Answer{1, u"A", 3, 0, 10}, false},
        {"cost type 3", Answer{1, u"A", 3, 0, 9, 10, 5, 3}, false},
        {"cost type 3 without a cost", Answer{1, u"A", 3, 0, 9, 10, 0, 3}, true},
    };
    for (const auto& k : cases) {
        // The count of refusals runs on across cases and tests, so each case compares it with its
        // own starting value.
        const uint32_t before = ConvRefusedCount();
        // The list is made directly under the parent, without a window or conversation, so its
        // messages can carry values chosen by the test.
        const uint32_t list = FrameCreate(m_parent, 48, 20, ConvResponseListProc, nullptr);
        ConvResponseInfo info{k.answer.text, k.answer.id, nullptr, 0, k.answer.icon, 0, k.answer.karma,
                              k.answer.kind, k.answer.category, k.answer.cost, k.answer.costType, 0, 0};
        FrameSendMsg(list, CONV_LIST_MSG_ADD, &info, nullptr);
        const uint32_t frame = FrameGetChild(list, ConvResponseChildCode(1));
        ConvResponse* answer = AnswerOf(frame);
        EXPECT_EQ(answer->IsValid(), k.valid) << k.name;
        EXPECT_EQ(ConvRefusedCount() > before, !k.valid) << k.name;
        const auto* icon = static_cast<ConvResponseIcon*>(FrameGetInstance(FrameGetChild(frame, CONV_RESPONSE_CHILD_ICON)));
        if (!k.valid) {
            // One bad value removes the icon as a whole: the answer with kind 10 has the valid
            // icon 3 and still shows none.
            EXPECT_EQ(icon->GetIcon(), CONV_ICON_NONE) << k.name;
            FrameSendMsg(frame, CONV_RESPONSE_MSG_CHOOSE, nullptr, nullptr);
            EXPECT_FALSE(answer->IsChosen()) << k.name;
            EXPECT_TRUE(CtlTestNoticesOf(CONV_NOTIFY_CHOSEN).empty()) << k.name;
        }
        FrameDestroy(list);
    }
    // Ids out of both ranges make no answer (a child code could clash with
    // the background's).
    EXPECT_EQ(ConvResponseChildCode(0), 1u);
    EXPECT_EQ(ConvResponseChildCode(9999), 10000u);
    EXPECT_EQ(ConvResponseChildCode(static_cast<uint32_t>(-1)), 20001u);
    EXPECT_EQ(ConvResponseChildCode(static_cast<uint32_t>(-10000)), 10002u);
    EXPECT_EQ(ConvResponseChildCode(10000), 0u);
    EXPECT_EQ(ConvResponseChildCode(static_cast<uint32_t>(-20002)), 0u);
}

TEST_F(ConversationTest, AnAnswerShortOfKarmaOrCoinIsGreyTakesNoPressAndItsTooltipNamesTheShortfall) {
    const uint32_t list = FrameCreate(m_parent, 48, 20, ConvResponseListProc, nullptr);
    FrameSetPosSize(list, Coord2f{0, 0}, Coord2f{600, 300});
    // Karma 30 of 10 available; then 250 coin without a wallet.
    ConvResponseInfo karma{u"Insist", 1, nullptr, 0, 3, 10, 30, 4, 10, 0, 2, 0, 0};
    // Icon 3, kind 9, category 0, cost 250 of type 0. This answer fails on its price, the other on
    // karma, so the two reasons for refusing a press are tested apart.
    ConvResponseInfo coin{u"Buy", 2, nullptr, 0, 3, 0, 0, 9, 0, 250, 0, 0, 0};
    FrameSendMsg(list, CONV_LIST_MSG_ADD, &karma, nullptr);
    FrameSendMsg(list, CONV_LIST_MSG_ADD, &coin, nullptr);
    // Fully in and not yet out, the pair that ConvWipeOpacity() turns into 1. The list has to be
    // shown before the pointer can work on its answers.
    float wipe[2] = {1, 0};
    FrameSendMsg(list, CONV_LIST_MSG_WIPE, wipe, nullptr);
    Decode();
    const uint32_t locked = FrameGetChild(list, ConvResponseChildCode(1));
    const uint32_t dear = FrameGetChild(list, ConvResponseChildCode(2));
    // Missing karma and missing coin are separate states: the first makes the answer locked, the
    // second not affordable.
    EXPECT_TRUE(AnswerOf(locked)->IsLocked());
    EXPECT_FALSE(AnswerOf(dear)->IsAffordable());
    EXPECT_EQ(Text(FrameGetChild(dear, CONV_RESPONSE_CHILD_TEXT)), u"[Plea] Buy") << "category 0 names itself";
    for (uint32_t frame : {locked, dear}) {
        PressOn(frame);
        EXPECT_FALSE(AnswerOf(frame)->IsPressed());
        EXPECT_FALSE(AnswerOf(frame)->IsChosen());
    }
    // Hovering the locked one: its tooltip reads the shortfall.
    Hover(locked);
    const uint32_t tooltip = FrameGetChild(locked, CONV_RESPONSE_CHILD_TOOLTIP);
    ASSERT_NE(tooltip, 0u);
    // The tooltip came into being with the hover, after the earlier Decode(), so its text needs
    // decoding of its own.
    Decode();
    TArray<char16_t> plain;
    CtlTextGetPlainText(CtlTooltipGetContentFrame(tooltip), &plain);
    // 30 karma asked less 10 available leaves 20.
    EXPECT_EQ(std::u16string(plain.begin(), plain.Count() ? plain.Count() - 1 : 0), u"Short by 20");
    // Hovering the dear one still takes the hover colour; leaving gives it back.
    Hover(dear);
    EXPECT_TRUE(AnswerOf(dear)->IsHovered());
    // Well outside the list, which covers 600 by 300 from the origin.
    MoveTo(1000, 760);
    Update();
    EXPECT_FALSE(AnswerOf(dear)->IsHovered());
    FrameDestroy(list);
}

TEST_F(ConversationTest, WithDevelopmentFlag10TheFirstAnswerHasTheFocusAsTheFlagChanges) {
    Development::CContext* dev = DevelopmentContext();
    // The flag belongs to a context other tests use too, so its value is kept here and put back at
    // the end.
    const bool before = dev->GetFlag(10);
    dev->SetFlag(10, true);
    const uint32_t list = FrameCreate(m_parent, 48, 20, ConvResponseListProc, nullptr);
    for (uint32_t id : {1u, 2u, 3u}) {
        ConvResponseInfo info{u"Answer", id, nullptr, 0, 27, 0, 0, 9, 10, 0, 2, 0, 0};
        FrameSendMsg(list, CONV_LIST_MSG_ADD, &info, nullptr);
    }
    // Looks the answers up on each call, so the same check can run before and after the flag
    // changes.
    const auto hovered = [&] {
        std::vector<bool> out;
        for (uint32_t id : {1u, 2u, 3u})
            out.push_back(AnswerOf(FrameGetChild(list, ConvResponseChildCode(id)))->IsHovered());
        return out;
    };
    EXPECT_EQ(static_cast<ConvResponseList*>(FrameGetInstance(list))->GetFocusIndex(), 0);
    EXPECT_EQ(hovered(), (std::vector<bool>{true, false, false}));
    // The list that already exists reacts to the flag by itself; no message or update comes
    // between the change and the check.
    dev->SetFlag(10, false);
    EXPECT_EQ(hovered(), (std::vector<bool>{false, false, false}));
    // Destroyed before the flag is restored, so that change no longer reaches this list.
    FrameDestroy(list);
    dev->SetFlag(10, before);
}

TEST_F(ConversationTest, TheLinePanelsOverlayAndWipeAndThePortraitsArtComesBeforeItsAgent) {
    // Several kinds share one overlay art, and 0 means that a kind has none, as for 9.
    for (const auto& [kind, art] : std::initializer_list<std::pair<uint32_t, uint32_t>>{
             {0, 197429}, {2, 197429}, {3, 197429}, {1, 197431}, {5, 197431}, {6, 197431}, {4, 197430},
             {7, 197430}, {8, 197430}, {9, 0}, {12, 197428}})
        EXPECT_EQ(ConvLineOverlayArt(kind), art) << kind;
    // The first half of the wipe in shows nothing and the second runs from 0 to 1: 0.75 gives
    // (0.75 - 0.5) x 2 = 0.5. The wipe out is done at the half: 0.25 gives 1 - 0.25 x 2 = 0.5.
    for (const auto& [in, out, opacity] : std::initializer_list<std::tuple<float, float, float>>{
             {0.5f, 0, 0}, {0.75f, 0, 0.5f}, {1, 0, 1}, {1, 0.5f, 0}, {1, 0.25f, 0.5f}})
        EXPECT_FLOAT_EQ(ConvWipeOpacity(in, out), opacity) << in << " " << out;
    const uint32_t line = FrameCreate(m_parent, 0, 20, ConvLineProc, nullptr);
    FrameSetPosSize(line, Coord2f{0, 0}, Coord2f{1024, 512});
    // Kept in a variable because the message's struct points into its characters.
    const CtlArtName art = CtlArtFileName(197434);
    ConvLineText text{u"Hello", art.chars, 41};
    FrameSendMsg(line, CONV_LINE_MSG_SET, &text, nullptr);
    float wipe[2] = {1, 0};
    FrameSendMsg(line, CONV_LINE_MSG_WIPE, wipe, nullptr);
    ConvLineOverlay overlay{9, 1};
    FrameSendMsg(line, CONV_LINE_MSG_OVERLAY, &overlay, nullptr);
    Update();
    Update();
    EXPECT_NE(CtlArtFindPiece(line, 0, CONV_LINE_BACKGROUND_ART), nullptr);
    EXPECT_EQ(CountLayer(line, 1), 0u) << "kind 9: no overlay";
    const uint32_t portrait = FrameGetChild(line, CONV_LINE_CHILD_PORTRAIT);
    ASSERT_EQ(CtlArtFindPiece(portrait, 0, 197434) != nullptr, true) << "the art, not agent 41";
    // The same struct is sent again with another kind, so the overlay must also appear on a line
    // that had none.
    overlay.kind = 4;
    FrameSendMsg(line, CONV_LINE_MSG_OVERLAY, &overlay, nullptr);
    Update();
    EXPECT_NE(CtlArtFindPiece(line, 1, 197430), nullptr);
    FrameDestroy(line);
}

TEST_F(ConversationTest, TheTimerFillsFrom64To462UnitsCuttingItsArtAndTheCostDisplayShowsOnlyCoin) {
    // The width is 64 + 398 x fill, so 0.5 gives 64 + 199 = 263. Fills outside 0 to 1 are held at
    // the ends: -3 gives 64 and 7 gives 462.
    for (const auto& [fill, width] : std::initializer_list<std::pair<float, float>>{
             {0, 64}, {1, 462}, {0.5f, 263}, {-3, 64}, {7, 462}}) {
        const uint32_t timer = FrameCreate(m_parent, 0, 20, ConvTimerProc, nullptr);
        float value = fill;
        FrameSendMsg(timer, CONV_TIMER_MSG_FILL, &value, nullptr);
        // The fill is the timer's child 0. It is offered 1000 units, more than its largest width,
        // so the offer does not limit the result.
        EXPECT_FLOAT_EQ(FrameMeasure(FrameGetChild(timer, 0), Coord2f{1000, 100}).x, width) << fill;
        FrameDestroy(timer);
    }
    // Type 0 is the one that is drawn. Type 2 shows nothing and is accepted quietly, while 1 and 7
    // show nothing and are logged as refused.
    const struct {
        uint32_t costType;
        bool shown, logged;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}, {7, false, true}};
    for (const auto& k : cases) {
        const uint32_t before = ConvRefusedCount();
        const uint32_t cost = FrameCreate(m_parent, 16, 21, ConvCostProc, nullptr);
        ConvCostValue value{250, k.costType};
        FrameSendMsg(cost, CONV_COST_MSG_SET, &value, nullptr);
        EXPECT_EQ(FrameGetChild(cost, 1) != 0, k.shown) << k.costType;
        EXPECT_EQ(ConvRefusedCount() > before, k.logged) << k.costType;
        FrameSendMsg(cost, CONV_COST_MSG_PLAYER, nullptr, nullptr);  // ignored
        FrameDestroy(cost);
    }
}

}  // namespace
