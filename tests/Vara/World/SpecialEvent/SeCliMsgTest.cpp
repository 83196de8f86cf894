// The special-event messages over a local game connection: each reaches its
// context operation with its fields in order, whatever the context makes of
// them; overlong texts and lists never arrive; and the context keeps its
// events through messages for events it does not have.

#include <gtest/gtest.h>

#include "Core/Common/Prop.h"
#include "Vara/World/SpecialEvent/SeCliContext.h"
#include "Vara/World/SpecialEvent/SeCliMsg.h"
#include "tests/Peers/VaraSpecialEventPeer.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

// Feeds messages 956 to 962 to a local game connection and checks what the special-event client
// makes of them. The tests observe this in two ways: some put a recorder in the context's slot, so
// that each decoded message becomes one line of text, and others leave the real context there and
// read its events, drop counts and log. Small builders write the messages' bytes in wire order.
// The fixture keeps the displaced context and puts it back at teardown, so the recorder has to go
// in before the first message whose line is wanted.
std::string SeUtf8(const char16_t* text) {
    std::string out;
    // Each UTF-16 unit is narrowed to one char, which keeps the text only for ASCII; the texts fed
    // here are all ASCII.
    for (; *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

// Stands in the slot for the test and writes one line per operation.
class CSeRecorder : public SeCliContext, public CTestLines {
public:
    void SetObjectives(uint32_t eventId, uint32_t count, const uint32_t* ids) override {
        // The count is written ahead of the ids, so an empty list still leaves a line of its own:
        // "objectives 9 n0".
        std::string line = "objectives " + std::to_string(eventId) + " n" + std::to_string(count);
        for (uint32_t i = 0; i < count; ++i)
            line += " " + std::to_string(ids[i]);
        lines.push_back(line);
    }
    void SetDirectiveMask(uint32_t eventId, uint32_t bits) override {
        lines.push_back("mask " + std::to_string(eventId) + " " + std::to_string(bits));
    }
    // The last value is written as the number it came as, not as a yes or no, so a byte of 200
    // must arrive as 200.
    void SetDirectiveEnabled(uint32_t eventId, uint32_t index, uint32_t disabled) override {
        lines.push_back("directive " + std::to_string(eventId) + " " + std::to_string(index) + " " +
                        std::to_string(disabled));
    }
    void AddEvent(uint32_t eventId, uint32_t flags, uint32_t value, uint32_t setId) override {
        lines.push_back("add " + std::to_string(eventId) + " " + std::to_string(flags) + " " + std::to_string(value) +
                        " " + std::to_string(setId));
    }
    void SetEventReady(uint32_t eventId) override { lines.push_back("ready " + std::to_string(eventId)); }
    void SetEventText(uint32_t eventId, const char16_t* text) override {
        lines.push_back("text " + std::to_string(eventId) + " [" + SeUtf8(text) + "]");
    }
    void RemoveEvent(uint32_t eventId) override { lines.push_back("remove " + std::to_string(eventId)); }
};

// Writes the event, a count byte and then the entries. The count is cast to a byte, so a list may
// hold at most 255 entries here.
std::string SeList(uint32_t eventId, const std::vector<uint32_t>& entries) {
    MsgPeerWriter writer(956);
    writer.Packed(eventId).Byte(static_cast<uint8_t>(entries.size()));
    for (uint32_t entry : entries)
        writer.Packed(entry);
    return writer;
}
// The kind byte is what the context receives as the event's flags; 500 is its value and 77 its
// directive set.
std::string SeAdd(uint32_t eventId, uint8_t kind = 1) {
    return MsgPeerWriter(959).Packed(eventId).Byte(kind).Packed(500).Packed(77);
}
// For the messages whose only field is the event id: 960 (ready) and 962 (remove).
std::string SeEvent(uint16_t msgId, uint32_t eventId) { return MsgPeerWriter(msgId).Packed(eventId); }

class SeCliMsgTest : public WorldContextTest {
protected:
    // The recorder is a member of the fixture and dies with it, so the slot must stop pointing to
    // it first. A test that never called Record() has no saved context and leaves the slot alone.
    void TearDown() override {
        if (m_saved)
            PropSet(PROP_SLOT_SPECIAL_EVENT_CLIENT, m_saved);
        WorldContextTest::TearDown();
    }
    // Call it once per test: a second call would save the recorder as the context to restore.
    void Record() {
        m_saved = SeCliContextGet();
        PropSet(PROP_SLOT_SPECIAL_EVENT_CLIENT, &m_recorder);
    }
    // A connection of its own for a message that must fail it.
    bool FeedAlone(const std::string& message) {
        m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
        return m_conn->Setup().IsSuccess() && Feed(message);
    }

    CSeRecorder m_recorder;
    SeCliContext* m_saved = nullptr;
};

TEST_F(SeCliMsgTest, EveryMessageHandsItsFieldsInOrderToItsOperation) {
    Record();
    // Sixteen ids are the longest list that is taken, as seventeen fail below. The last id has all
    // 32 bits set, to show that none is lost on the way.
    const std::vector<uint32_t> sixteen = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xFFFFFFFFu};
    const struct {
        std::string message;
        const char* line;
    } cases[] = {
        {SeList(9, {70000, 0, 3}), "objectives 9 n3 70000 0 3"},
        {SeList(9, {}), "objectives 9 n0"},
        {SeList(9, sixteen), "objectives 9 n16 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 4294967295"},
        {MsgPeerWriter(957).Packed(9).Packed(123456), "mask 9 123456"},
        {MsgPeerWriter(958).Packed(9).Byte(255).Byte(200), "directive 9 255 200"},
        {SeAdd(0x80000001u, 250), "add 2147483649 250 500 77"},
        {SeEvent(960, 4), "ready 4"},
        {MsgPeerWriter(961).Packed(9).String(u"Harvest"), "text 9 [Harvest]"},
        {MsgPeerWriter(961).Packed(9).String(u""), "text 9 []"},
        {SeEvent(962, 12), "remove 12"},
    };
    for (const auto& c : cases) {
        // The counter runs on across messages, so each case compares it with its value just before
        // the feed.
        const uint32_t handled = WldMsgGetHandled();
        ASSERT_TRUE(Feed(c.message)) << c.line;
        EXPECT_EQ(WldMsgGetHandled(), handled + 1) << c.line;
        EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{c.line});
    }
}

TEST_F(SeCliMsgTest, TheSevenMessagesAreTheModulesOnTheGameChannel) {
    uint32_t maxSize = 0;
    MsgChannel* channel = MsgChannelOpen(MSG_PROTOCOL_GAME, 0, &maxSize);
    ASSERT_NE(channel, nullptr);
    for (uint32_t id = SE_MSG_FIRST; id <= SE_MSG_LAST; ++id) {
        const MsgRecvEntry* entry = MsgChannelGetRecv(channel, id);
        ASSERT_NE(entry, nullptr) << id;
        // An id registered by another module would still give an entry, hence the check of the
        // owner too.
        EXPECT_EQ(entry->moduleId, SE_MSG_MODULE) << id;
    }
    MsgChannelRelease(channel);
}

TEST_F(SeCliMsgTest, OverlongTextsAndListsFailUnpackingAndReachNoOperation) {
    Record();
    std::vector<uint32_t> seventeen(17, 1);
    // Eight characters are one too many: the seven of "Harvest" pass at the end of this test.
    EXPECT_FALSE(FeedAlone(MsgPeerWriter(961).Packed(9).String(u"Harvest!")));
    EXPECT_FALSE(FeedAlone(SeList(9, seventeen)));
    EXPECT_TRUE(m_recorder.lines.empty());
    // FeedAlone() also returns false when the connection cannot be set up; this success shows that
    // setup works and that the length made the difference.
    EXPECT_TRUE(FeedAlone(MsgPeerWriter(961).Packed(9).String(u"Harvest")));
}

TEST_F(SeCliMsgTest, TheContextKeepsItsEventsAndDropsMessagesForEventsItCannotTake) {
    SeCliContext* events = SeCliContextGet();
    ASSERT_NE(events, nullptr);
    // The add comes first because the other messages need their event to exist. The recorder is
    // not installed here, so the real context takes them.
    ASSERT_TRUE(Feed(SeAdd(3) + SeList(3, {5, 6}) + MsgPeerWriter(957).Packed(3).Packed(40).Bytes() +
                     MsgPeerWriter(958).Packed(3).Byte(2).Byte(9).Bytes() +
                     MsgPeerWriter(961).Packed(3).String(u"Night").Bytes() + SeEvent(960, 3)));
    const SeCliEvent* event = events->FindEvent(3);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetFlags(), 1u);
    EXPECT_EQ(event->GetValue(), 500u);
    EXPECT_EQ(event->GetDirectives(), nullptr);  // the content has no set 77
    EXPECT_EQ(event->GetObjectiveCount(), 2u);
    EXPECT_EQ(event->GetObjectiveId(1), 6u);
    EXPECT_EQ(std::u16string(event->GetText()), u"Night");
    EXPECT_TRUE(event->IsReady());

    // Messages for an event not there, a second add and a second ready: each
    // is dropped with a line, and the event is as it was.
    const std::string bad[] = {SeList(4, {1}), MsgPeerWriter(957).Packed(4).Packed(1),
                               MsgPeerWriter(958).Packed(4).Byte(0).Byte(1), SeAdd(3, 2), SeEvent(960, 3),
                               SeEvent(960, 4), MsgPeerWriter(961).Packed(4).String(u"x"), SeEvent(962, 4)};
    for (const std::string& message : bad) {
        // Empties the log, so that what is found after the feed was written for this message
        // alone.
        m_log.Take();
        // The feed succeeds even though the message is dropped: a drop does not fail the
        // connection, and the next message can use it.
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(message)); }), 1u);
        EXPECT_FALSE(m_log.Take().empty());
    }
    EXPECT_EQ(events->GetEventCount(), 1u);
    // The second add carried flags 2, so a 1 here shows that it did not overwrite the event.
    EXPECT_EQ(events->FindEvent(3)->GetFlags(), 1u);

    ASSERT_TRUE(Feed(SeEvent(962, 3)));
    EXPECT_EQ(events->FindEvent(3), nullptr);
    // Event 3 was dropped for a second ready before; now it is dropped because the event is gone.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(SeEvent(960, 3))); }), 1u);
}

}  // namespace

namespace {

// At namespace scope, since the sink's lambda captures nothing and could not reach a local list.
std::vector<std::string> g_seReceived;

TEST_F(SeCliMsgTest, TheGameServersSevenMessagesArePrintedAsTheyArriveAndRunTheEventThrough) {
    SeCliSetReceivedSink([](const char* line) { g_seReceived.push_back(line); });
    g_seReceived.clear();
    SeCliContext* events = SeCliContextGet();
    ASSERT_NE(events, nullptr);
    ASSERT_TRUE(Feed(GamePlayPeerSpecialEventMessages()));
    // Cleared before the checks, so that the message fed at the end finds no sink.
    SeCliSetReceivedSink(nullptr);
    // The lines stand in order of arrival, not of message id: 959 creates the event that the
    // others act on, and 962 ends it.
    EXPECT_EQ(g_seReceived, (std::vector<std::string>{
                                "special event 959: event 7 added, flags 0x01, value 100, directive set 9",
                                "special event 956: event 7, 2 objectives",
                                "special event 957: event 7, directive mask 0x28",
                                "special event 958: event 7, directive 2 disabled",
                                "special event 961: event 7, text \"Harvest\"",
                                "special event 960: event 7 ready",
                                "special event 962: event 7 removed",
                            }));
    EXPECT_EQ(events->FindEvent(7), nullptr);  // the last one ended it
    Feed(MsgPeerWriter(960).Packed(7));
    EXPECT_EQ(g_seReceived.size(), 7u);  // no sink, no line
}

}  // namespace
