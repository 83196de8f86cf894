// The communication module through the server's messages: JSON messages
// assembled across fragments and handed over once, a second header in the
// middle of an assembly refused, assemblies held to their cap, clipboard
// lines copied with their notice, developer notices relayed to the
// development context, audio cues, and the helpers' edge cases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Services/Clipboard/Clipboard.h"
#include "Vara/World/Comm/CommCli.h"
#include "Vara/World/Development/DevContext.h"
#include "Vara/World/Frame/WldChat.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

// Server messages built by hand go in through Feed, and what the communication module does with
// them comes out as text lines to compare. A single recorder is registered as message sink, chat
// and developer listener, and its callbacks append to the same list, so Take() checks content and
// order across these outlets at once. The fixture registers it before a test and takes it out
// afterwards. Text passes through CommNarrow for comparison: a null pointer gives an empty string,
// and a unit of 0x80 or above becomes '?'.
std::string CommNarrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

class CCommRecorder : public ICommSinks, public IWldChat, public Development::IContextNotify, public CTestLines {
public:
    void DispatchJson(const CommStringPair& message) override {
        lines.push_back("json [" + CommNarrow(message.m_header.Str()) + "] " + CommNarrow(message.m_json.Str()));
    }
    void AudioCue(uint32_t id, uint32_t a, uint32_t b) override {
        lines.push_back("cue " + std::to_string(id) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    // The coded text is not recorded, so a chat line shows channel, kind and the literal.
    void AddCoded(uint32_t channel, uint32_t kind, TextCoded, const char16_t* literal) override {
        lines.push_back("chat " + std::to_string(channel) + "/" + std::to_string(kind) + " " + CommNarrow(literal));
    }
    // The payload is read as zero-terminated UTF-16, which holds for the notices fed here; one
    // carrying other data would need its own handling.
    void OnNotify1(uint32_t a, const void* b) override {
        lines.push_back("dev " + std::to_string(a) + " " + CommNarrow(static_cast<const char16_t*>(b)));
    }
};

class CommCliTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        // The assembly buffer is shared module state that outlives a fixture. Resetting it here
        // and in TearDown keeps a half-built message out of the next test.
        CommReset();
        CommSetSinks(&m_recorder);
        WldSetChat(&m_recorder);
        DevelopmentContext()->AddNotify(&m_recorder);
    }
    void TearDown() override {
        // The registrations hold the address of a fixture member, so they are undone before the
        // fixture is destroyed.
        DevelopmentContext()->RemoveNotify(&m_recorder);
        WldSetChat(nullptr);
        CommSetSinks(nullptr);
        CommReset();
        WorldContextTest::TearDown();
    }
    // Flags 0 means more fragments follow and 1 marks the last. Message 542 carries a header and
    // the first text, 543 further text alone.
    static std::string Json(uint8_t flags, const std::u16string& header, const std::u16string& text) {
        return MsgPeerWriter(542).Byte(flags).String(header).String(text).Bytes();
    }
    static std::string More(uint8_t flags, const std::u16string& text) {
        return MsgPeerWriter(543).Byte(flags).String(text).Bytes();
    }
    // Kinds 0 and 1 add a line, kind 2 adds the last one and completes the copy.
    static std::string Clip(uint8_t kind, const std::u16string& text) {
        return MsgPeerWriter(544).Byte(kind).String(text).Bytes();
    }
    CCommRecorder m_recorder;
};

TEST_F(CommCliTest, JsonFragmentsAreAssembledAndHandedOverOnceAtTheLast) {
    // Four messages give two results: the first three join into one text, and the fourth is first
    // and last fragment at once, handed over even with an empty header.
    ASSERT_TRUE(Feed(Json(0, u"event", u"{\"a\":") + More(0, u"1,") + More(1, u"\"b\":2}") + Json(1, u"", u"{}")));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"json [event] {\"a\":1,\"b\":2}", "json [] {}"}));
    EXPECT_TRUE(CommGetJsonBuffer().m_json.IsEmpty());
}

TEST_F(CommCliTest, AHeaderInTheMiddleOfAnAssemblyIsDroppedAndTheAssemblyGoesOn) {
    const uint32_t dropped = DropsDuring([&] {
        // Feed still succeeds when a message is dropped, so the refusal shows only in the drop
        // count.
        ASSERT_TRUE(Feed(Json(0, u"first", u"[1,") + Json(0, u"second", u"9") + More(1, u"2]")));
    });
    EXPECT_EQ(dropped, 1u);
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"json [first] [1,2]"});
}

TEST_F(CommCliTest, AnAssemblyThatWouldPassItsCapIsDroppedAndTheNextStartsClean) {
    const std::u16string piece(COMM_TEXT_CHARS - 1, u'x');
    // No fragment here is marked last. The loop ends once the characters sent exceed the cap, so
    // at least one append must be refused.
    for (unsigned added = 0; added <= COMM_ASSEMBLY_MAX_CHARS; added += piece.size())
        ASSERT_TRUE(Feed(More(0, piece)));
    EXPECT_LT(CommGetJsonBuffer().m_json.Length(), COMM_ASSEMBLY_MAX_CHARS);
    // Clears what the unfinished fragments left, so the next header opens an assembly instead of
    // landing inside one.
    CommReset();
    ASSERT_TRUE(Feed(Json(1, u"h", u"ok")));
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"json [h] ok"});
}

TEST_F(CommCliTest, ClipboardLinesAreJoinedAsTheyAreAndReported) {
    // Kind 3 adds neither text nor count: three lines are reported, not four.
    ASSERT_TRUE(Feed(Clip(0, u"a,") + Clip(1, u"b,") + Clip(3, u"ignored") + Clip(2, u"c")));
    TArray<char16_t> text;
    ClipboardGetText(64, &text);
    EXPECT_EQ(CommNarrow(text.Data()), "a,b,c");
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"chat 14/6 Copied (3) lines to clipboard!"});
    // The count starts over after a completed copy, so this reports 1 and not 4.
    ASSERT_TRUE(Feed(Clip(2, u"alone")));
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"chat 14/6 Copied (1) lines to clipboard!"});
    ClipboardSetText(u"");
}

TEST_F(CommCliTest, DeveloperNoticesOfCode25AndAudioCuesArePassedOn) {
    // The code 24 notice sits between the two accepted messages and must leave no line.
    ASSERT_TRUE(Feed(MsgPeerWriter(545).Word(25).String(u"shown").Bytes() +
                     MsgPeerWriter(545).Word(24).String(u"not").Bytes() +
                     MsgPeerWriter(561).Packed(77).Dword(1).Dword(0xFFFFFFFF).Bytes()));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"dev 5 shown", "cue 77 1 4294967295"}));
}

TEST(CommCliHelpers, NoticeCategoriesAndChatLinks) {
    const struct {
        uint64_t flags;
        uint32_t category;
    } cases[] = {{0, 5}, {0x2000, 4}, {0x800, 4}, {1 | 1ull << 21, 0}, {1ull << 21, 2}, {1ull << 15, 1},
                 {1ull << 10, 3}, {1ull << 22, 5}};
    // Order matters when bits combine: bit 21 alone gives 2, but with bit 0 also set the result is
    // 0. Bit 22 gives 5, the same as no flags.
    for (const auto& c : cases)
        EXPECT_EQ(CommGetNoticeCategory(c.flags), c.category) << c.flags;
    // Six units hold five characters and the terminator, so the link is cut before "d" and loses
    // its closing bracket.
    char16_t buffer[6];
    CommWrapChatLink(u"AbCd", buffer, 6);
    EXPECT_EQ(CommNarrow(buffer), "[&AbC");
    char16_t whole[16];
    CommWrapChatLink(u"AbCd", whole, 16);
    EXPECT_EQ(CommNarrow(whole), "[&AbCd]");
}

}  // namespace
