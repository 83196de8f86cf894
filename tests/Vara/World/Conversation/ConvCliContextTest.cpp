// The conversation context through the world's messages (548-556): the
// current and pending conversations, pages with their countdown and kept
// texts, options only for the current page, speech, updates and the
// selection; and the player's choice and the ends as the loopback game peer
// reads them (177, 178).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/World/Conversation/ConvCliContext.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliJoin.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace ConvClient {
namespace {

// Drives the conversation context from both sides. The small builders encode server messages as
// bytes, which the first fixture feeds to the global context. A log registered with the context,
// and with a conversation once it starts, turns the callbacks into lines, so a test can check
// their order as well as the resulting state. The second fixture calls the context directly and
// compares what the loopback peer decoded. Options take some of their values from the page they
// belong to, so a page message has to be fed before its options.
std::string Start(uint32_t speaker, uint32_t id, uint32_t page, uint8_t kind, const std::u16string& title) {
    return MsgPeerWriter(550).Packed(speaker).Packed(id).Packed(page).Byte(kind).String(title);
}
// The numbers are spread out so that a test can tell which field landed where: the byte 7 and the
// values 21, 22, 23 and 5 turn up again in the page's options.
std::string Page(uint32_t id, uint32_t page, uint32_t timer, uint32_t flags, const std::u16string& text) {
    return MsgPeerWriter(552)
        .Packed(id).Packed(page).Packed(timer).Dword(0xDEAD).Byte(7).Packed(flags).Packed(21).Packed(22).Packed(23)
        .Byte(5).Packed(0).Packed(26).String(text).String(u"second").String(u"");
}
// 55, 66, 77 and 88 come back as value9, value7, value5 and value8 of the option, so the order on
// the wire is not the order of the field names.
std::string Option548(uint32_t id, uint32_t page, uint32_t optionId, const std::u16string& text) {
    return MsgPeerWriter(548)
        .Packed(id).Packed(page).Packed(optionId).Packed(0).Packed(55).Packed(66).Packed(77).Byte(88).String(text);
}
// With a flag of 1 the option's value1 and value2 come from the page (23 and 5), where a 548
// option ends up with a value2 of 2.
std::string Option549(uint32_t id, uint32_t page, uint32_t optionId, uint8_t flag) {
    return MsgPeerWriter(549).Packed(id).Packed(page).Packed(optionId).Packed(0).Packed(95).Byte(flag).String(u"Leave");
}
// The listeners are told value, while speech is kept in the conversation's speech record as its
// optionId: with 12 and 34 the log shows 12 and the record holds 34.
std::string Speech(uint32_t id, uint32_t page, uint32_t value, uint32_t speech) {
    return MsgPeerWriter(551).Packed(id).Packed(page).Packed(value).Packed(speech).Packed(3).Packed(4).String(u"Hail");
}
std::string Finish(uint32_t id, uint32_t page) { return MsgPeerWriter(553).Packed(id).Packed(page); }
std::string End(uint32_t id) { return MsgPeerWriter(554).Packed(id); }
std::string Update(uint32_t id, uint32_t page, uint32_t option, uint32_t value) {
    return MsgPeerWriter(555).Packed(id).Packed(page).Packed(option).Packed(value);
}
std::string Select(uint32_t id, uint32_t page, uint32_t value) {
    return MsgPeerWriter(556).Packed(id).Packed(page).Packed(value);
}

class CLog final : public IContextNotify, public IConversationNotify {
public:
    std::vector<std::string> lines;
    // Joins the conversation's own listeners from inside the start callback, so that later speech,
    // updates and selections are logged too.
    void OnConversationStarted(CConversation* c) override {
        lines.push_back("started " + std::to_string(c->GetId()));
        c->AddListener(this);
    }
    void OnConversationEnded(CConversation* c) override { lines.push_back("ended " + std::to_string(c->GetId())); }
    void OnSpeechChanged(CConversation*, uint32_t value) override { lines.push_back("speech " + std::to_string(value)); }
    void OnPageFinished(CConversation*) override { lines.push_back("finished"); }
    // Leaves the conversation's list while it is closing, which comes before the context reports
    // the end: the log shows "closing 1" and then "ended 1".
    void OnClosing(CConversation* c) override {
        lines.push_back("closing " + std::to_string(c->GetId()));
        c->RemoveListener(this);
    }
    void OnOptionUpdated(CConversation*, uint32_t option, uint32_t value) override {
        lines.push_back("update " + std::to_string(option) + " " + std::to_string(value));
    }
    void OnSelectionChanged(CConversation*, int32_t value) override {
        lines.push_back("selected " + std::to_string(value));
    }
};

class ConvCliContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        Context()->AddListener(&m_log);
    }
    // Ends the conversations while the log is still listening, so that OnClosing can take it off
    // their lists before m_log is destroyed with the fixture.
    void TearDown() override {
        Context()->EndAll();
        Context()->RemoveListener(&m_log);
        WorldContextTest::TearDown();
    }
    static CContext* Context() { return ConvCliContextGet(); }
    CLog m_log;
};

TEST_F(ConvCliContextTest, ANewConversationWaitsWhileOneIsCurrentAndEachEndIsTold) {
    ASSERT_TRUE(Feed(Start(40, 1, 100, 2, u"The Smith")));
    CConversation* first = Context()->GetCurrentConversation();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSpeaker(), 40u);
    EXPECT_EQ(first->GetPage(), 100u);
    EXPECT_EQ(first->GetKind(), 2u);
    EXPECT_EQ(std::u16string(first->GetTitle()), u"The Smith");
    // A second conversation ends the first and waits.
    ASSERT_TRUE(Feed(Start(41, 2, 200, 0, u"")));
    // The first is ended at once but the second is not promoted in its place, so for a while there
    // is a pending conversation and no current one.
    EXPECT_FALSE(Context()->HasCurrentConversation());
    ASSERT_NE(Context()->GetPendingConversation(), nullptr);
    EXPECT_EQ(Context()->GetPendingConversation()->GetTitle(), nullptr);
    EXPECT_EQ(Context()->GetPendingConversation()->GetId(), 2u);
    // A third before activation ends the pending second; with none current
    // it is current at once.
    ASSERT_TRUE(Feed(Start(42, 3, 300, 0, u"")));
    EXPECT_EQ(Context()->GetPendingConversation(), nullptr);
    Context()->ActivatePending();  // nothing pending: nothing changes
    ASSERT_NE(Context()->GetCurrentConversation(), nullptr);
    EXPECT_EQ(Context()->GetCurrentConversation()->GetId(), 3u);
    EXPECT_EQ(Context()->GetPendingConversation(), nullptr);
    // 554 of an unknown id changes nothing; of the current one ends it.
    ASSERT_TRUE(Feed(End(9)));
    EXPECT_TRUE(Context()->HasCurrentConversation());
    ASSERT_TRUE(Feed(End(3)));
    EXPECT_FALSE(Context()->HasCurrentConversation());
    // No "closing 2" comes before "ended 2": the log joins a conversation when it starts, and the
    // second one ended while it was still pending.
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"started 1", "closing 1", "ended 1", "ended 2", "started 3",
                                                     "closing 3", "ended 3"}));
    // SetUp has already added the log, and adding the same listener twice is a caller's error that
    // asserts.
    EXPECT_ASSERTION(Context()->AddListener(&m_log), "m_notifyArray[index] != notify");
}

TEST_F(ConvCliContextTest, PagesKeepTheirOptionsTextsAndCountdown) {
    ASSERT_TRUE(Feed(Start(40, 1, 100, 0, u"")));
    CConversation* c = Context()->GetCurrentConversation();
    // The options follow the page in the feed because a page without the keep flag empties the
    // option list, as page 103 does at the end of this test.
    ASSERT_TRUE(Feed(Page(1, 100, 1000, 0, u"Welcome") + Option548(1, 100, 5, u"Buy") + Option549(1, 100, 6, 1) +
                     Option548(1, 101, 7, u"Elsewhere")));
    EXPECT_EQ(c->GetTimerTotal(), 1000u);
    // The countdown starts 250 below the total: 1000 - 250 = 750.
    EXPECT_EQ(c->GetTimerLeft(), 750u);
    EXPECT_EQ(std::u16string(c->GetTexts()->text.Data()), u"Welcome");
    EXPECT_EQ(c->GetText3(), nullptr);
    EXPECT_EQ(c->GetPageValue5(), 5u);
    ASSERT_EQ(c->GetOptions().Count(), 2u);  // the option of page 101 was not for this page
    const ConvOption& buy = *c->GetOptions()[0];
    EXPECT_EQ(std::u16string(buy.GetText()), u"Buy");
    EXPECT_EQ(buy.optionId, 5u);
    EXPECT_EQ(buy.value7, 66u);
    EXPECT_EQ(buy.value5, 77u);
    EXPECT_EQ(buy.value8, 88u);
    EXPECT_EQ(buy.value9, 55u);
    EXPECT_EQ(buy.value2, 2u);
    EXPECT_EQ(buy.value3, 21u);  // the page's second value
    EXPECT_EQ(buy.value4, 7u);   // its first
    EXPECT_EQ(buy.value6, 22u);
    const ConvOption& leave = *c->GetOptions()[1];
    EXPECT_EQ(leave.value1, 23u);  // the flag takes the page's fourth and fifth values
    EXPECT_EQ(leave.value2, 5u);
    EXPECT_TRUE(c->AnyOptionHasValue7());
    // The result is the share of the total still left: 750 - 375 = 375, and 375 / 1000 = 0.375.
    // The next step is longer than what is left and stops at 0 instead of wrapping the unsigned
    // count.
    EXPECT_FLOAT_EQ(c->AdvanceTimer(375), 0.375f);
    EXPECT_FLOAT_EQ(c->AdvanceTimer(5000), 0.0f);
    EXPECT_EQ(c->GetTimerLeft(), 0u);
    // Speech, updates (also for an option the page lacks) and selection.
    ASSERT_TRUE(Feed(Speech(1, 100, 12, 34) + Update(1, 100, 6, 9) + Update(1, 100, 99, 1) + Select(1, 100, 3) +
                     Select(1, 101, 4) + Finish(1, 101) + Finish(1, 100)));
    EXPECT_EQ(c->GetSpeech()->optionId, 34u);
    EXPECT_EQ(c->GetSpeech()->value8, 10u);
    EXPECT_EQ(c->GetOptions()[1]->updateValue, 9u);
    EXPECT_EQ(c->GetSelected(), 3);
    EXPECT_TRUE(c->IsPageFinished());
    // A short timer starts at 0; a kept page keeps texts and options but
    // resets the selection.
    ASSERT_TRUE(Feed(Page(1, 102, 250, CONV_PAGE_KEEP, u"Ignored")));
    EXPECT_EQ(c->GetTimerLeft(), 0u);
    // -1 means no selection, which is why the value is signed. The reset comes without a callback;
    // the log at the end has no line for it.
    EXPECT_EQ(c->GetSelected(), -1);
    EXPECT_EQ(std::u16string(c->GetTexts()->text.Data()), u"Welcome");
    EXPECT_EQ(c->GetOptions().Count(), 2u);
    EXPECT_FALSE(c->IsPageFinished());
    ASSERT_TRUE(Feed(Page(1, 103, 0, 0, u"Farewell")));
    EXPECT_EQ(c->GetOptions().Count(), 0u);
    EXPECT_EQ(std::u16string(c->GetTexts()->text.Data()), u"Farewell");
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"started 1", "speech 12", "update 6 9", "update 99 1",
                                                     "selected 3", "finished"}));
}

TEST_F(ConvCliContextTest, MessagesOfNoConversationAreAcceptedAndIgnored) {
    // The feed succeeds even so: a message that names an unknown conversation is well formed, and
    // is dropped without an error.
    ASSERT_TRUE(Feed(Page(5, 1, 0, 0, u"x") + Option548(5, 1, 1, u"y") + Speech(5, 1, 1, 1) + Finish(5, 1) +
                     Update(5, 1, 1, 1) + Select(5, 1, 1) + End(5)));
    EXPECT_FALSE(Context()->HasCurrentConversation());
    EXPECT_TRUE(m_log.lines.empty());
}

// ---- The player's choice and the ends ----

const MsgPeerSchema& ConvPeerSchema() {
    // Built once, from a copy of the common game schema. The two entries give the peer the fields
    // to read: conversation id and choice for 177, the id alone for 178.
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField packed(PEER_PACKED);
        s[177] = {packed, packed};
        s[178] = {packed};
        return s;
    }();
    return schema;
}

class ConvRequestTest : public WorldRequestTest {
protected:
    ConvRequestTest() : WorldRequestTest(ConvPeerSchema()) {}
};

TEST_F(ConvRequestTest, TheChoiceAndEveryEndGoToTheServer) {
    CContext* context = ConvCliContextGet();
    const std::vector<std::string> sent = Sent([&] {
        // The id is the third argument here, after the page, whereas message 550 carries it before
        // the page.
        CConversation* first = context->StartConversation(40, 100, 300, 0, u"");
        // The choice is accepted although no options were fed, and the selection changes at once,
        // without waiting for a 556 from the server.
        EXPECT_TRUE(first->SelectOption(2));
        EXPECT_EQ(first->GetSelected(), 2);
        // The caller holds a reference of its own and has to give it back. The conversation lives
        // on in the context, which sends its end later.
        first->Release();
        context->StartConversation(41, 100, 301, 0, u"")->Release();  // ends 300
        context->StartConversation(42, 100, 302, 0, u"")->Release();  // ends the pending 301
        context->EndAll();                                            // ends 302
    });
    // A conversation that ends while pending is reported to the server just like a current one.
    EXPECT_EQ(sent, (std::vector<std::string>{"177 300 2", "178 300", "178 301", "178 302"}));
}

}  // namespace
}  // namespace ConvClient
