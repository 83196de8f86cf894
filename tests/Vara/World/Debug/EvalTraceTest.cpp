// The evaluation trace through the server's messages: each line collected
// with its line feed and shown in the chat log, the results' wording, the
// paired texts in the server's order, and a clear that empties only the
// collection.

#include <gtest/gtest.h>

#include <string>

#include "Core/Basics/Str.h"
#include "Vara/World/Debug/EvalTrace.h"
#include "Vara/World/Frame/WldChat.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

class CChatCount : public IWldChat {
public:
    void AddCoded(uint32_t channel, uint32_t kind, TextCoded coded, const char16_t*) override {
        lines += channel == WLD_CHAT_CHANNEL_SYSTEM && kind == 0 && !coded.IsEmpty();
    }
    int lines = 0;
};

std::u16string Collected() { return EvalTraceClientContext()->GetText(); }

class EvalTraceTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        EvalTraceClientContext()->Clear();
        WldSetChat(&m_chat);
    }
    void TearDown() override {
        WldSetChat(nullptr);
        WorldContextTest::TearDown();
    }
    CChatCount m_chat;
};

TEST_F(EvalTraceTest, EveryTraceMessageAddsItsLineToTheCollectionAndTheChat) {
    ASSERT_TRUE(Feed(MsgPeerWriter(945).Packed(1).String(u"if x").Bytes() +
                     MsgPeerWriter(946).Packed(1).String(u"HasItem").Byte(7).Bytes() +
                     MsgPeerWriter(946).Packed(1).String(u"InCombat").Byte(0).Bytes() +
                     MsgPeerWriter(947).Packed(1).Byte(1).Bytes() +
                     MsgPeerWriter(948).Packed(1).String(u"a").String(u"b").Bytes() +
                     MsgPeerWriter(949).Packed(1).Bytes() + MsgPeerWriter(950).Packed(1).Packed(1500).Bytes()));
    EXPECT_EQ(Collected(), u"    if x\n"
                           u"        HasItem evaluated True\n"
                           u"        InCombat evaluated False\n"
                           u"    Condition block evaluated True\n"
                           u"b\n a\n"
                           u"    Sleep for 1500\n");
    EXPECT_EQ(m_chat.lines, 6);  // 949 adds no line
}

TEST_F(EvalTraceTest, AClearEmptiesTheCollectionWhileLinesKeepReachingTheChat) {
    ASSERT_TRUE(Feed(MsgPeerWriter(945).Packed(0).String(u"one").Bytes() + MsgPeerWriter(951).Bytes() +
                     MsgPeerWriter(945).Packed(0).String(u"two").Bytes()));
    EXPECT_EQ(Collected(), u"    two\n");
    EXPECT_EQ(m_chat.lines, 2);
    // The chat command's way of taking the trace out: an empty line, then
    // the text, then a clear.
    EvalTraceClientContext()->AppendLine(u"");
    EXPECT_EQ(Collected(), u"    two\n\n");
    EvalTraceClientContext()->Clear();
    EXPECT_EQ(Collected(), u"");
}

// A trace that runs for hours keeps only its newest lines, whole: the
// collection stays within its bound and ends with the last line.
TEST_F(EvalTraceTest, TheCollectionKeepsTheNewestWholeLinesWithinItsBound) {
    for (int i = 0; i < 6000; i += 100) {
        std::string messages;
        for (int j = i; j < i + 100; ++j) {
            char16_t line[32];
            StrPrintf(line, 32, u"step %d", j);
            messages += MsgPeerWriter(945).Packed(0).String(line).Bytes();
        }
        ASSERT_TRUE(Feed(messages));
    }
    const std::u16string text = Collected();
    EXPECT_LE(text.size() + 1, EVAL_TRACE_MAX_CHARS);
    EXPECT_GT(text.size() + 1, EVAL_TRACE_MAX_CHARS - 32) << "only what had to go went";
    EXPECT_EQ(text.substr(0, 4), u"    ") << "the first line kept is whole";
    EXPECT_EQ(text.substr(text.size() - 14), u"    step 5999\n");
    EXPECT_EQ(text.find(u"    step 0\n"), std::u16string::npos);
    EXPECT_EQ(m_chat.lines, 6000);
    // One line longer than the whole collection keeps its end.
    EvalTraceClientContext()->AppendLine(std::u16string(EVAL_TRACE_MAX_CHARS + 10, u'y').c_str());
    EXPECT_EQ(Collected().size() + 1, EVAL_TRACE_MAX_CHARS);
    EXPECT_EQ(Collected().back(), u'\n');
}

TEST_F(EvalTraceTest, TextsAtTheLimitArriveWholeAndLongerOnesAreRefused) {
    const std::u16string longest(EVAL_TRACE_TEXT_CHARS, u'x');
    ASSERT_TRUE(Feed(MsgPeerWriter(948).Packed(0).String(longest).String(longest).Bytes()));
    EXPECT_EQ(Collected(), longest + u"\n " + longest + u"\n");
    EvalTraceClientContext()->Clear();
    EXPECT_FALSE(Feed(MsgPeerWriter(945).Packed(0).String(longest + u"x").Bytes()));
    EXPECT_EQ(Collected(), u"");
}

}  // namespace
