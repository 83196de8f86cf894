/*
 * Tests message connections from key exchange to dispatch. The local tests feed enciphered bytes
 * straight into a connection and read what the handlers stored; the loopback tests talk over a
 * socket to a scripted peer. Incoming bytes are deciphered, split into records, decompressed where
 * needed, unpacked by the channel's field definitions and passed to a handler. Outgoing records
 * are packed into a fixed buffer that leaves when it is full, flushed or reached by a queue flush.
 * Handlers write to the static lists, which tests clear before they count, and the channels are
 * registered once for the process.
 */
#include "Services/Msg/MsgConn.h"

#include <gtest/gtest.h>
#include <lz4.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Services/Msg/MsgPerf.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Services/Msg/MsgTestSupport.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/LogCapture.h"

namespace {

// Each protocol has a channel of its own, so that flood hooks or a refusing handler on one can't
// affect the tests of another.
constexpr uint32_t PROTOCOL_LOGIN_LIKE = 121;
constexpr uint32_t PROTOCOL_FLOOD = 122;
constexpr uint32_t PROTOCOL_ARRAY = 123;
constexpr uint32_t PROTOCOL_SEND_KINDS = 124;

// A copy of what a handler was given. The text is copied because the record and what it points to
// last only for the dispatch.
struct Received {
    uint16_t id;
    uint32_t value;
    std::u16string text;
};
std::vector<Received> s_received;

#pragma pack(push, 1)
// The records follow their field definitions with no padding: the id first, then each field in
// order, with strings held as pointers. Packing matters because the pack and unpack code goes by
// the definition alone; a padded struct would shift every field after the id.
struct ValueText {
    uint16_t id;
    uint32_t value;
    const char16_t* text;
};
struct GameError {
    uint16_t id;
    uint32_t values[4];
};
// A variable buffer takes two fields in the record, a 16-bit count and a pointer to the bytes.
struct Blob {
    uint16_t id;
    uint16_t bytes;
    const uint8_t* data;
};
// Follows s_sendFlat1 field by field; a change in one needs the same change in the other.
// MP_DWORD3_PACKED takes four words here, not three.
struct Flat {
    uint16_t id;
    uint8_t byte;
    uint32_t packed;
    uint32_t words[4];
    uint64_t qword;
    const char16_t* text;
    const char* narrow;
    uint8_t bytes28[28];
    uint32_t raw;
};
// The small array has an 8-bit count where Quads has a 16-bit one. The packed value after it shows
// that packing carries on correctly behind out-of-line data.
struct Mixed {
    uint16_t id;
    const char16_t* text;
    uint8_t count;
    const uint16_t* words;
    uint32_t packed;
};
struct Quads {
    uint16_t id;
    uint16_t count;
    const uint32_t (*quads)[4];
};
#pragma pack(pop)

std::vector<std::vector<uint32_t>> s_quads;
// Flattens the array, so that word w of element i ends up at 4 * i + w.
bool OnQuads(void*, const void* record) {
    const auto* r = static_cast<const Quads*>(record);
    std::vector<uint32_t> values;
    for (uint16_t i = 0; i < r->count; ++i)
        values.insert(values.end(), r->quads[i], r->quads[i] + 4);
    s_quads.push_back(values);
    return true;
}

bool OnValueText(void*, const void* record) {
    const auto* r = static_cast<const ValueText*>(record);
    s_received.push_back({r->id, r->value, r->text});
    return true;
}
// Reads only the id, which every record starts with, so it can serve messages 1 and 5 although
// neither has the ValueText layout. Returning false is how a handler refuses a message.
bool OnRefuse(void*, const void* record) {
    s_received.push_back({static_cast<const ValueText*>(record)->id, 0, u"refused"});
    return false;
}

// The same layout three times: each of the three channels that receive message 2 registers an
// array of its own.
constinit MsgFieldDef s_valueText2[] = {MsgId(2), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 32), MsgEnd()};
constinit MsgFieldDef s_valueText2b[] = {MsgId(2), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 32), MsgEnd()};
constinit MsgFieldDef s_valueText2c[] = {MsgId(2), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 32), MsgEnd()};
constinit MsgFieldDef s_refused5[] = {MsgId(5), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_gameError1[] = {MsgId(1), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                        MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constexpr uint16_t QUADS_MAX = 500;  // 8,000 bytes: near the largest message
constinit MsgFieldDef s_quads3[] = {MsgId(3), MsgField(MP_ARRAY_VAR_LARGE, QUADS_MAX, g_msgElemDword4), MsgEnd()};
constinit MsgFieldDef s_sendText10[] = {MsgId(10), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 32), MsgEnd()};
constinit MsgFieldDef s_sendBlob11[] = {MsgId(11), MsgField(MP_BUFFER_VAR_LARGE, 2000), MsgEnd()};
// Sends of every fixed kind, and one that also holds out-of-line data.
constinit MsgFieldDef s_sendFlat1[] = {MsgId(1),
                                       MsgField(MP_BYTE),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD3_PACKED),
                                       MsgField(MP_QWORD),
                                       MsgField(MP_STRING, 16),
                                       MsgField(MP_CSTRING, 16),
                                       MsgField(MP_BYTE28),
                                       MsgField(MP_DWORD_RAW),
                                       MsgEnd()};
constinit MsgFieldDef s_sendMixed2[] = {MsgId(2), MsgField(MP_STRING, 16), MsgField(MP_ARRAY_VAR_SMALL, 4, g_msgElemWord),
                                        MsgField(MP_DWORD_PACKED), MsgEnd()};

// The limit for one window: five messages pass and the sixth trips the guard.
uint32_t FloodLimit() { return 5; }

// The peer's view of the test channel's client messages.
const MsgPeerSchema& TestSchema() {
    static const MsgPeerSchema schema = {
        {10, {{PEER_PACKED}, {PEER_STRING, 32}}},
        {11, {{PEER_BUFFER16, 2000}}},
    };
    return schema;
}

void RegisterTestChannels() {
    // The static's initializer runs once per process. Registering the same ids again would assert,
    // and both fixtures call this before every test.
    static const bool done = [] {
        MsgFieldDef* sends[] = {s_sendText10, s_sendBlob11};
        const MsgRecvDef game[] = {{s_gameError1, &OnRefuse}, {s_valueText2, &OnValueText}};
        MsgChannelRegister(MSG_PROTOCOL_GAME, 0, 2, sends, 2, game, 1);
        const MsgRecvDef login[] = {{s_valueText2b, &OnValueText}, {s_refused5, &OnRefuse}};
        MsgChannelRegister(PROTOCOL_LOGIN_LIKE, 0, 0, nullptr, 2, login, 2);
        const MsgRecvDef flood[] = {{s_valueText2c, &OnValueText}};
        MsgChannelRegister(PROTOCOL_FLOOD, 0, 0, nullptr, 1, flood, 3);
        // Only the limit hook is given; the other two stay null.
        MsgChannelSetFloodHooks(PROTOCOL_FLOOD, 0, {&FloodLimit, nullptr, nullptr});
        const MsgRecvDef array[] = {{s_quads3, &OnQuads}};
        MsgChannelRegister(PROTOCOL_ARRAY, 0, 0, nullptr, 1, array, 4);
        MsgFieldDef* kinds[] = {s_sendFlat1, s_sendMixed2, s_sendBlob11};
        MsgChannelRegister(PROTOCOL_SEND_KINDS, 0, 3, kinds, 0, nullptr, 5);
        // The connections get the parameters that belong to the test peer, so both ends can arrive
        // at the same key.
        const std::string& params = MsgPeerKeyParams();
        MsgSetKeyParams(static_cast<uint32_t>(params.size()), params.data());
        return true;
    }();
    (void)done;
}

std::string ValueTextMessage(uint32_t value, const std::u16string& text) {
    return MsgPeerWriter(2).Packed(value).String(text);
}

// Builds a compressed record: the packed size and the plain size, each as 16 bits with the low
// byte first, then the LZ4 block. Both sizes must stay below 65536, since higher bits are cut off.
std::string Lz4Record(const std::string& messages) {
    // The buffer is first given LZ4's worst-case size and then shrunk to what the compressor
    // wrote.
    std::string packed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(messages.size()))), '\0');
    packed.resize(static_cast<size_t>(LZ4_compress_default(messages.data(), packed.data(),
                                                           static_cast<int>(messages.size()),
                                                           static_cast<int>(packed.size()))));
    std::string record;
    record.push_back(static_cast<char>(packed.size()));
    record.push_back(static_cast<char>(packed.size() >> 8));
    record.push_back(static_cast<char>(messages.size()));
    record.push_back(static_cast<char>(messages.size() >> 8));
    return record + packed;
}

class MsgConnLocal : public testing::Test {
protected:
    void SetUp() override {
        RegisterTestChannels();
        s_received.clear();
    }
};

class MsgConnLoopback : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        RegisterTestChannels();
        s_received.clear();
    }
};

// The connection's first message once it is encrypted.
MsgResult SendHello(MsgDispatchValue* value, const NetErrorInfo* status) {
    // The same callback reports a refused connection and a finished key exchange; an error here
    // means there is no stream to send on.
    if (status->error)
        return MsgResult::Fail("refused", "test", __FILE__, __LINE__);
    // The value is the loopback connection that the test put in m_value, so it must be set before
    // the connection is pumped.
    auto* loopback = static_cast<CMsgLoopbackConn*>(*value);
    const ValueText hello = {10, 77, u"hello"};
    MsgConnSend(loopback->Conn(), sizeof hello, &hello);
    // Sending only fills the buffer; without the flush these few bytes would stay there and the
    // peer would go on waiting.
    MsgConnFlush(loopback->Conn());
    return MsgResult::Ok();
}

// Holds the last status passed to NoteRefusal. The callback itself returns Ok, so a failure that a
// test then sees comes from the dispatcher.
NetErrorInfo s_refusal;
MsgResult NoteRefusal(MsgDispatchValue*, const NetErrorInfo* status) {
    s_refusal = *status;
    return MsgResult::Ok();
}

}  // namespace

TEST_F(MsgConnLocal, AMessageSplitAtEveryByteIsHandledOnceWithTheSameRecord) {
    const std::string stream = MsgTestRecord(ValueTextMessage(300, u"split me"));
    // Cuts at 0 and at the full length are included, where one of the two pieces is empty and must
    // do no harm.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        s_received.clear();
        // A fresh connection for every cut, because the cipher and the stream position move on
        // with each byte fed.
        CMsgLocalConn conn(MSG_PROTOCOL_GAME);
        ASSERT_TRUE(conn.Setup().IsSuccess());
        ASSERT_TRUE(conn.Feed(stream.substr(0, cut)).IsSuccess()) << cut;
        ASSERT_TRUE(conn.Feed(stream.substr(cut)).IsSuccess()) << cut;
        ASSERT_EQ(s_received.size(), 1u) << cut;
        EXPECT_EQ(s_received[0].value, 300u);
        EXPECT_EQ(s_received[0].text, u"split me");
    }
}

// Every byte that arrives unpacks the message again from its start: a long
// message sent a byte at a time costs one record's memory, not one per byte.
TEST_F(MsgConnLocal, AMessageThatArrivesAByteAtATimeHoldsOneRecordsMemory) {
    // Reads the bytes now held in the message category, so the growth between two calls shows what
    // dispatching kept.
    auto heldBytes = [] { return MemCategoryRegistryGet()->GetStats(MemCategoryGetMsg())->Bytes(); };
    MsgPeerWriter writer(3);
    writer.Word(QUADS_MAX);
    for (uint32_t i = 0; i < QUADS_MAX; ++i)
        writer.Dword(i).Dword(i + 1).Dword(i + 2).Dword(~i);
    const std::string message = writer.Bytes();
    constexpr size_t DRIPPED = 1500;
    s_quads.clear();
    CMsgLocalConn conn(PROTOCOL_ARRAY);
    ASSERT_TRUE(conn.Setup().IsSuccess());
    // The first 8 bytes are the id, the count and the first dword, so the element count is already
    // known when the baseline is taken.
    ASSERT_TRUE(conn.Feed(MsgTestRecord(message.substr(0, 8))).IsSuccess());
    const uint32_t before = heldBytes();
    for (size_t at = 8; at < DRIPPED; ++at)
        ASSERT_TRUE(conn.Feed(MsgTestRecord(message.substr(at, 1))).IsSuccess()) << at;
    // One array of 500 sixteen-byte elements is 8,000 bytes; without the
    // rewind each of the 1,492 bytes held another (18 MB in all).
    EXPECT_LT(heldBytes() - before, 256u * 1024) << "bytes held by the message heap";
    // 1500 bytes are far from the whole array, so the handler must not have run yet.
    EXPECT_TRUE(s_quads.empty());
    ASSERT_TRUE(conn.Feed(MsgTestRecord(message.substr(DRIPPED))).IsSuccess());
    ASSERT_EQ(s_quads.size(), 1u);
    ASSERT_EQ(s_quads[0].size(), 4u * QUADS_MAX);
    // Element 499 is {499, 500, 501, ~499} and element 200 is {200, 201, 202, ~200}. Checking the
    // last element and one in the middle shows that starting over for each byte lost and doubled
    // nothing.
    EXPECT_EQ(s_quads[0][4 * 499 + 0], 499u);
    EXPECT_EQ(s_quads[0][4 * 499 + 3], ~499u);
    EXPECT_EQ(s_quads[0][4 * 200 + 2], 202u);
}

// A record lives for its dispatch: a stream of messages with no send
// between them holds one record's memory, not one per message.
TEST_F(MsgConnLocal, MessagesWithNoSendBetweenThemHoldOneRecordsMemory) {
    auto heldBytes = [] { return MemCategoryRegistryGet()->GetStats(MemCategoryGetMsg())->Bytes(); };
    MsgPeerWriter writer(3);
    writer.Word(QUADS_MAX);
    for (uint32_t i = 0; i < QUADS_MAX; ++i)
        writer.Dword(i).Dword(i + 1).Dword(i + 2).Dword(~i);
    const std::string record = MsgTestRecord(writer.Bytes());
    s_quads.clear();
    CMsgLocalConn conn(PROTOCOL_ARRAY);
    ASSERT_TRUE(conn.Setup().IsSuccess());
    ASSERT_TRUE(conn.Feed(record).IsSuccess());
    // Taken after the first message, so that memory which the connection keeps for reuse doesn't
    // count as growth.
    const uint32_t before = heldBytes();
    constexpr unsigned MESSAGES = 1000;
    for (unsigned i = 1; i < MESSAGES; ++i)
        ASSERT_TRUE(conn.Feed(record).IsSuccess()) << i;
    ASSERT_EQ(s_quads.size(), MESSAGES);
    // Each record holds an array of 8,000 bytes: 8 MB in all had they stayed.
    EXPECT_LT(heldBytes() - before, 256u * 1024) << "bytes held by the message heap";
}

TEST_F(MsgConnLocal, RecordsMayHoldManyMessagesOrPartsOfOne) {
    CMsgLocalConn conn(MSG_PROTOCOL_GAME);
    const std::string one = ValueTextMessage(1, u"first");
    const std::string two = ValueTextMessage(2, u"second");
    const std::string three = ValueTextMessage(3, u"a longer third message");
    std::string stream = MsgTestRecord("");                     // empty: consumed, nothing dispatched
    stream += MsgTestRecord(one + two);                         // two messages in one record
    stream += MsgTestRecord(three.substr(0, 5));                // one message over three records
    stream += MsgTestRecord(three.substr(5, 9));
    stream += MsgTestRecord(three.substr(14));
    stream += Lz4Record(ValueTextMessage(4, std::u16string(20, u'z')));  // compressed
    // Everything goes in with a single call, so the record sizes alone decide where messages are
    // joined or split.
    ASSERT_TRUE(conn.Feed(stream).IsSuccess());
    // Six records give four messages: none from the empty one, two from the second, one from the
    // next three together and one from the compressed record.
    ASSERT_EQ(s_received.size(), 4u);
    EXPECT_EQ(s_received[1].text, u"second");
    EXPECT_EQ(s_received[2].text, u"a longer third message");
    EXPECT_EQ(s_received[3].text, std::u16string(20, u'z'));
    EXPECT_EQ(MsgPerfGetTotal(1) > 0, true);
}

TEST_F(MsgConnLocal, MalformedStreamsFailAndCloseTheConnection) {
    CLogCapture log;
    const std::string good = ValueTextMessage(1, u"ok");
    std::string badLz4 = Lz4Record(good);
    badLz4[4] = static_cast<char>(0xFF);  // a token whose lengths run past the block
    std::string wrongSize = Lz4Record(good);
    // Byte 2 is the low byte of the plain size. The message is short, so adding 1 can't carry into
    // byte 3.
    wrongSize[2] = static_cast<char>(good.size() + 1);  // decodes to fewer bytes than stated
    // 80 bytes of 'x' make 40 two-byte characters with no terminator, more than the 32 that the
    // field allows.
    const std::string unterminated = MsgPeerWriter(2).Packed(1).Raw(std::string(80, 'x'));
    struct Case {
        const char* what;
        std::string stream;
        const char* code;
    } cases[] = {
        {"bad compressed body", badLz4, ERR_DISPATCH_FAILED},
        {"compressed size differs", wrongSize, ERR_DISPATCH_FAILED},
        {"unterminated string", MsgTestRecord(unterminated), ERR_DISPATCH_FAILED},
        {"unknown id", MsgTestRecord(MsgPeerWriter(77).Bytes()), ERR_NO_HANDLER},
    };
    for (const Case& c : cases) {
        s_received.clear();
        CMsgLocalConn conn(MSG_PROTOCOL_GAME);
        // Every case starts with a message that works, which proves that the connection was sound
        // before the bad bytes came.
        ASSERT_TRUE(conn.Feed(MsgTestRecord(good)).IsSuccess());
        const MsgResult result = conn.Feed(c.stream);
        EXPECT_STREQ(result.code, c.code) << c.what;
        EXPECT_FALSE(MsgConnIsOpen(conn.Get())) << c.what;
        EXPECT_EQ(s_received.size(), 1u) << c.what;  // the good message before it went through
        // After a failure the connection takes no more input, not even a well-formed message.
        EXPECT_STREQ(conn.Feed(MsgTestRecord(good)).code, "msgConn already closed") << c.what;
    }
}

TEST_F(MsgConnLocal, AnUnknownIdNamesItselfAndThePreviousMessage) {
    CMsgLocalConn conn(MSG_PROTOCOL_GAME);
    // Both messages share a record. The first is handled and becomes the previous message, 2, when
    // 600 finds no handler.
    const MsgResult result = conn.Feed(MsgTestRecord(ValueTextMessage(1, u"x") + MsgPeerWriter(600).Bytes()));
    EXPECT_STREQ(result.code, ERR_NO_HANDLER);
    EXPECT_STREQ(result.function, "Msg::DispatchStream");
    EXPECT_EQ(result.msgId, 600u);
    EXPECT_EQ(result.prevMsgId, 2u);
    // The connection keeps the reason and the id as well, for an owner who doesn't see the call's
    // result.
    uint32_t reason = 0;
    uint32_t lastMsgId = 0;
    MsgConnGetDisconnectInfo(conn.Get(), &reason, &lastMsgId);
    EXPECT_EQ(reason, DISCONNECT_MISSING_HANDLER);
    EXPECT_EQ(lastMsgId, 600u);
}

TEST_F(MsgConnLocal, RefusedMessagesCloseTheStreamYetSomeCallsSucceed) {
    // On a protocol other than the game's, a refusal closes the stream and
    // the call still succeeds; the owner sees it in the disconnect record.
    {
        CMsgLocalConn conn(PROTOCOL_LOGIN_LIKE);
        EXPECT_TRUE(conn.Feed(MsgTestRecord(MsgPeerWriter(5).Packed(1).Bytes())).IsSuccess());
        EXPECT_FALSE(MsgConnIsOpen(conn.Get()));
        uint32_t reason = 0;
        uint32_t lastMsgId = 0;
        MsgConnGetDisconnectInfo(conn.Get(), &reason, &lastMsgId);
        EXPECT_EQ(reason, DISCONNECT_DISPATCH_FAILED);
        EXPECT_EQ(lastMsgId, 5u);
    }
    // The game server's message 1 ends dispatching there but keeps the
    // connection open for the server to close.
    {
        s_received.clear();
        CMsgLocalConn conn(MSG_PROTOCOL_GAME);
        const std::string error = MsgPeerWriter(1).Packed(7).Packed(11).Packed(3).Packed(99);
        // Two messages go in and one entry comes out: the text behind the refused message 1 is not
        // dispatched, though the connection stays open.
        EXPECT_TRUE(conn.Feed(MsgTestRecord(error + ValueTextMessage(1, u"after"))).IsSuccess());
        EXPECT_TRUE(MsgConnIsOpen(conn.Get()));
        ASSERT_EQ(s_received.size(), 1u);
        EXPECT_EQ(s_received[0].text, u"refused");
    }
}

TEST_F(MsgConnLocal, SetupRecordsAreCheckedBeforeTheSwitch) {
    CLogCapture log;
    const std::string& params = MsgPeerKeyParams();
    // A set-up record is a type byte, a length that counts these two bytes as well, and a body. A
    // seed needs 2 + 20 = 22, or 0x16, so 0x15 and 0x17 are refused. An error needs 2 + 8 = 10 for
    // four 16-bit numbers, low byte first: 2A 00 is 42. The strings are given explicit lengths
    // because many contain zero bytes.
    struct Case {
        const char* what;
        std::string record;
    } cases[] = {
        {"type 0", std::string("\x00\x02", 2)},
        {"type 3", std::string("\x03\x02", 2)},
        {"length past the bytes", std::string("\x01\x16\x00", 3)},
        {"length 0", std::string("\x01\x00", 2)},
        {"one byte", std::string("\x01", 1)},
        {"seed of 21", std::string("\x01\x15", 2) + std::string(19, 'a')},
        {"seed of 23", std::string("\x01\x17", 2) + std::string(21, 'a')},
        {"short error", std::string("\x02\x09", 2) + std::string(7, 'a')},
        {"server error", std::string("\x02\x0A\x2A\x00\x0B\x00\x03\x00\x63\x00", 10)},
    };
    for (const Case& c : cases) {
        // Cleared for every case, so the checks after the loop see only the last one. The server
        // error must therefore stay at the end of the table.
        s_refusal = {};
        // Created directly and not through CMsgLocalConn, which would already have done the key
        // exchange; these records count only before it.
        MsgConn* conn = MsgConnCreate(nullptr, MSG_PROTOCOL_GAME, &NoteRefusal,
                                      static_cast<uint32_t>(params.size()), params.data(), 0, nullptr);
        ASSERT_NE(conn, nullptr);
        MsgDispatchValue value = nullptr;
        const MsgResult result =
            MsgConnDispatch(conn, c.record.data(), static_cast<uint32_t>(c.record.size()), &value);
        EXPECT_STREQ(result.code, "Raw dispatch failed") << c.what;
        // A bad record must not move the connection on to the encrypted stream.
        EXPECT_EQ(MsgConnGetMode(conn), MSGCONN_MODE_CLIENT_START) << c.what;
        MsgConnDestroy(conn, false, 0);
    }
    // The server's error reached the owner before the set-up failed.
    EXPECT_EQ(s_refusal.error, 42);
    EXPECT_EQ(s_refusal.product, 11);
    EXPECT_EQ(s_refusal.line, 99);
}

TEST_F(MsgConnLocal, ASecondSeedRecordIsStreamData) {
    CMsgLocalConn conn(MSG_PROTOCOL_GAME);
    ASSERT_EQ(MsgConnGetMode(conn.Get()), MSGCONN_MODE_ENCRYPTED);
    // Enciphered like everything else now: a record header that waits for
    // its body.
    EXPECT_TRUE(conn.Feed(std::string("\x01\x16", 2) + std::string(20, 'b')).IsSuccess());
    // The bytes fed have the exact form of a seed record, type 1 and length 22. The mode stays as
    // it was and no handler runs, so they were not taken for a second key exchange.
    EXPECT_EQ(MsgConnGetMode(conn.Get()), MSGCONN_MODE_ENCRYPTED);
    EXPECT_TRUE(s_received.empty());
}

TEST_F(MsgConnLocal, TheFloodGuardTripsPastTheChannelsLimit) {
    // Time stands still unless a test advances it, so the messages below fall into one window
    // however slowly the test runs.
    CFakeClock clock(5000);
    CLogCapture log;
    {
        CMsgLocalConn conn(PROTOCOL_FLOOD);
        std::string messages;
        for (int i = 0; i < 6; ++i)
            messages += ValueTextMessage(static_cast<uint32_t>(i), u"f");
        // Throws away the lines logged while connecting, so that the search below looks only at
        // what the feed wrote.
        CLogCapture::Take();
        // Off the game protocol the call succeeds and the connection closes.
        EXPECT_TRUE(conn.Feed(MsgTestRecord(messages)).IsSuccess());
        EXPECT_FALSE(MsgConnIsOpen(conn.Get()));
        EXPECT_EQ(s_received.size(), 5u);
        const std::vector<std::string> lines = CLogCapture::Take();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Debug:Flooding detected. Protocol: 122 Last message id: 2"),
                  lines.end());
    }
    // A new window allows the limit again.
    {
        s_received.clear();
        CMsgLocalConn conn(PROTOCOL_FLOOD);
        std::string five;
        for (int i = 0; i < 5; ++i)
            five += ValueTextMessage(static_cast<uint32_t>(i), u"f");
        EXPECT_TRUE(conn.Feed(MsgTestRecord(five)).IsSuccess());
        // Just over a second, which opens a new window. Together with the first five, the next
        // message makes six, one more than a single window would allow.
        CFakeClock::AdvanceMs(1001);
        EXPECT_TRUE(conn.Feed(MsgTestRecord(ValueTextMessage(9, u"g"))).IsSuccess());
        EXPECT_TRUE(MsgConnIsOpen(conn.Get()));
        EXPECT_EQ(s_received.size(), 6u);
    }
    // Without flood hooks, 100000 messages in one second all go through.
    s_received.clear();
    CMsgLocalConn conn(MSG_PROTOCOL_GAME);
    // A short message keeps the batches small: 2 bytes of id, 1 for the value and 2 for the empty
    // string's terminator make 5, so 16000 of them take 80000 bytes.
    const std::string message = ValueTextMessage(5, u"");
    std::string record;
    for (int i = 0; i < 16000; ++i)
        record += message;
    size_t fed = 0;
    for (int batch = 0; fed < 100000; ++batch) {
        // Six full batches make 96000, so the seventh holds the remaining 4000.
        const size_t count = std::min<size_t>(16000, 100000 - fed);
        std::string chunk;
        // 60000 bytes stay below what a 16-bit size can state, so a full batch goes out as two
        // records, of 60000 and 20000 bytes.
        for (size_t at = 0; at < count * message.size(); at += 60000)
            chunk += MsgTestRecord(record.substr(at, std::min<size_t>(60000, count * message.size() - at)));
        ASSERT_TRUE(conn.Feed(chunk).IsSuccess());
        fed += count;
    }
    EXPECT_EQ(s_received.size(), 100000u);
}

TEST_F(MsgConnLocal, KeyExchangeIsDeterministicForASeedAndRefusesUnsafeParameters) {
    CLogCapture log;
    const std::string good = MsgPeerKeyParams();
    // A fixed seed takes the place of random bytes, so two runs can be compared.
    const uint8_t seed[MSG_SEED_BYTES] = {9, 9, 9, 9};
    // Returns the key bytes that the connection holds after creation, or "refused" when creation
    // gives null. The connection is destroyed here, so the result is a copy.
    auto shared = [&](const std::string& params) -> std::string {
        MsgConn* conn = MsgConnCreate(nullptr, MSG_PROTOCOL_GAME, nullptr, static_cast<uint32_t>(params.size()),
                                      params.data(), sizeof seed, seed);
        if (!conn)
            return "refused";
        const std::string key(reinterpret_cast<const char*>(conn->seed), MSG_SEED_BYTES);
        MsgConnDestroy(conn, false, 0);
        return key;
    };
    const std::string key = shared(good);
    ASSERT_NE(key, "refused");
    EXPECT_EQ(shared(good), key);

    // The parameters are 136 bytes: the version at 0, the generator at 4, the 64-byte modulus at 8
    // and the 64-byte server value at 72. Numbers have their low byte first.
    auto withServerValue = [&](const std::string& value64) { return good.substr(0, 72) + value64; };
    std::string p = good.substr(8, 64);
    std::string pMinusOne = p;
    // An odd modulus has a lowest byte of at least 1, so taking 1 from it needs no borrow from the
    // next byte.
    pMinusOne[0] = static_cast<char>(pMinusOne[0] - 1);
    std::string zeroGenerator = good;
    zeroGenerator[4] = 1;
    std::string evenModulus = good;
    evenModulus[8] = static_cast<char>(evenModulus[8] & ~1);
    std::string version2 = good;
    version2[0] = 2;
    // With a server value of 0, 1, p - 1 or p, any secret power gives 0, 1 or p - 1, and the
    // shared key could be guessed without the secret. A generator of 1 likewise gives 1 for every
    // secret.
    struct Case {
        const char* what;
        std::string params;
    } cases[] = {
        {"server value 0", withServerValue(std::string(64, '\0'))},
        {"server value 1", withServerValue(std::string(1, '\1') + std::string(63, '\0'))},
        {"server value p - 1", withServerValue(pMinusOne)},
        {"server value p", withServerValue(p)},
        {"generator 1", zeroGenerator},
        {"even modulus", evenModulus},
        {"version 2", version2},
        {"135 bytes", good.substr(0, 135)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shared(c.params), "refused") << c.what;
}

TEST_F(MsgConnLocal, NoConnectionWithoutSecureRandomBytes) {
    const std::string& params = MsgPeerKeyParams();
    MsgRandomSetSourceForTests([](uint32_t, void*) { return false; });
    MsgConn* conn = MsgConnCreate(nullptr, MSG_PROTOCOL_GAME, nullptr, static_cast<uint32_t>(params.size()),
                                  params.data(), 0, nullptr);
    // The real source is put back before the first check, so a failed expectation can't leave
    // other tests without random bytes.
    MsgRandomSetSourceForTests(nullptr);
    EXPECT_EQ(conn, nullptr);
    uint8_t seed[MSG_SEED_BYTES] = {};
    EXPECT_TRUE(RandomBytes(sizeof seed, seed));
    // Shows that the buffer was really written; 20 random bytes that are all zero are too unlikely
    // to matter.
    EXPECT_NE(std::string(reinterpret_cast<char*>(seed), sizeof seed), std::string(sizeof seed, '\0'));
}

TEST_F(MsgConnLocal, SendsWaitForTheSwitchAndAFullBufferLeavesAtOnce) {
    const std::string& params = MsgPeerKeyParams();
    MsgConn* early = MsgConnCreate(nullptr, MSG_PROTOCOL_GAME, nullptr, static_cast<uint32_t>(params.size()),
                                   params.data(), 0, nullptr);
    MsgQueue* queue = MsgQueueCreate(0);
    MsgConnSetQueue(early, queue);
    const ValueText text = {10, 1, u"early"};
    MsgConnSend(early, sizeof text, &text);
    // Before the key exchange there is no cipher to send with, so the record is dropped: it is
    // neither buffered for later nor linked into the queue.
    EXPECT_EQ(early->sendCursor, 0u);
    EXPECT_FALSE(early->queueLink.IsLinked());
    MsgConnDestroy(early, false, 0);
    MsgConnSend(nullptr, sizeof text, &text);  // no connection: dropped too

    CMsgLocalConn conn(MSG_PROTOCOL_GAME);
    MsgConnSetQueue(conn.Get(), queue);
    std::vector<uint8_t> payload(1500);
    // The values repeat only every 256 bytes.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i);
    const Blob blob = {11, 1500, payload.data()};
    const uint32_t before = MsgPerfGetTotal(2);
    MsgConnSend(conn.Get(), sizeof blob, &blob);
    // 2 + 2 + 1500 bytes: the first 1460 left when the buffer filled.
    EXPECT_EQ(MsgPerfGetTotal(2) - before, MSG_SEND_BUFFER_BYTES);
    // Of the 1504 bytes, 1504 - 1460 = 44 are left, now at the start of the buffer.
    EXPECT_EQ(conn.Get()->sendCursor, 2u + 2u + 1500u - MSG_SEND_BUFFER_BYTES);
    // A connection with bytes left over links itself into its queue; that link is how the queue
    // flush finds it, and the flush takes it out again.
    EXPECT_TRUE(conn.Get()->queueLink.IsLinked());
    MsgQueueFlush(queue);
    EXPECT_EQ(MsgPerfGetTotal(2) - before, 1504u);
    EXPECT_FALSE(conn.Get()->queueLink.IsLinked());
    const uint32_t afterFlush = MsgPerfGetTotal(2);
    MsgQueueFlush(queue);  // an empty queue writes nothing
    EXPECT_EQ(MsgPerfGetTotal(2), afterFlush);
    MsgQueueDestroy(queue);
}

TEST_F(MsgConnLocal, SentRecordsMatchTheirBufferFormWhereverTheBufferEnds) {
    CMsgLocalConn conn(PROTOCOL_SEND_KINDS);
    ASSERT_TRUE(conn.Setup().IsSuccess());
    const uint16_t words[3] = {0x0102, 0x0304, 0x0506};
    Flat flat = {1, 0xAB, 300, {1, 2, 3, 0x40000005u}, 0x0102030405060708ull, u"wide text", "narrow", {}, 0xDEADBEEF};
    // The values run from 0x30 to 0x4B, all different, so a byte that is lost or moved changes the
    // comparison.
    for (uint8_t i = 0; i < sizeof flat.bytes28; ++i)
        flat.bytes28[i] = static_cast<uint8_t>(0x30 + i);
    // A null wide string and an empty narrow one must both pack, and 0x7FFFFFFF makes the packed
    // value a long one.
    const Flat emptyTexts = {1, 0, 0x7FFFFFFF, {}, 0, nullptr, "", {}, 0};
    const Mixed mixed = {2, u"mixed", 3, words, 1u << 28};
    struct Case {
        const char* name;
        MsgFieldDef* def;
        uint32_t recordBytes;
        const void* record;
    } cases[] = {
        {"every fixed kind", s_sendFlat1, sizeof flat, &flat},
        {"empty and missing texts", s_sendFlat1, sizeof emptyTexts, &emptyTexts},
        {"with an array", s_sendMixed2, sizeof mixed, &mixed},
    };
    std::vector<uint8_t> filler(MSG_SEND_BUFFER_BYTES);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TArray<uint8_t> packed;
        uint32_t size = 0;
        // The one-piece form of the record is the reference for everything the connection writes
        // below.
        ASSERT_NE(MsgPackToBuffer(&packed, c.def, c.recordBytes, c.record, &size), nullptr);
        const std::string expected(reinterpret_cast<const char*>(packed.Data()), size);
        // The record starts `room` bytes before the buffer's end: it fits,
        // fills the buffer exactly or goes on after the flush.
        for (uint32_t room = 1; room <= size + 1; ++room) {
            SCOPED_TRACE(room);
            // Empties the buffer, so that the cursor starts at 0 for every value of room.
            MsgConnFlush(conn.Get());
            // The id and the count take 4 bytes, so the filler brings the cursor to exactly room
            // bytes before the end: for room 10 it has 1446 bytes and the cursor stands at 1450.
            const Blob blob = {11, static_cast<uint16_t>(MSG_SEND_BUFFER_BYTES - room - 4), filler.data()};
            MsgConnSend(conn.Get(), sizeof blob, &blob);
            ASSERT_EQ(conn.Get()->sendCursor, MSG_SEND_BUFFER_BYTES - room);
            const uint32_t sentBefore = MsgPerfGetTotal(2);
            MsgConnSend(conn.Get(), c.recordBytes, c.record);
            const uint8_t* buffer = conn.Get()->sendBuffer;
            // A record that just fits still leaves a byte free. When room equals size the buffer
            // is full and leaves at once, which belongs to the other branch.
            if (room > size) {
                EXPECT_EQ(MsgPerfGetTotal(2), sentBefore);
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer) + MSG_SEND_BUFFER_BYTES - room, size),
                          expected);
            } else {
                EXPECT_EQ(MsgPerfGetTotal(2) - sentBefore, MSG_SEND_BUFFER_BYTES);
                ASSERT_EQ(conn.Get()->sendCursor, size - room);
                // The first room bytes have left with the full buffer, so its start now holds the
                // record from that offset on. When room equals size both strings are empty.
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), size - room), expected.substr(room));
            }
        }
    }
}

TEST_F(MsgConnLoopback, HandshakeAndRc4BothWaysAgainstThePeer) {
    CMsgPeer peer(TestSchema(), 16);
    const std::string text(200, 'q');
    std::u16string wide(text.begin(), text.end());
    // Cut to 30 characters to fit the 32 that message 2 allows.
    wide.resize(30);
    // The script runs in order: wait for the hello, send the compressed burst and the plain
    // message, then wait for the goodbye.
    CMsgPeerScript script;
    script.Expect(10, [](const MsgPeerMessage& m) {
        EXPECT_EQ(m.U(0), 77u);
        EXPECT_EQ(m.Text(1), u"hello");
    });
    // Compressed records cut across messages, written in small pieces.
    std::string burst;
    for (uint32_t i = 0; i < 40; ++i)
        burst += ValueTextMessage(i, wide);
    script.Send(burst, {true, 97, 61});
    script.Send(ValueTextMessage(1000, u"plain"), {false, 5, 3});
    script.Expect(10, [](const MsgPeerMessage& m) { EXPECT_EQ(m.Text(1), u"bye"); });
    peer.AddScript(std::move(script));

    CMsgLoopbackConn client(peer.Port(), MSG_PROTOCOL_GAME, &SendHello, std::string(16, '\x05'));
    // SendHello reads this pointer when the handshake ends, so it is set before the first pump.
    client.m_value = &client;
    // 40 messages from the burst and the plain one after them.
    ASSERT_TRUE(client.PumpUntil([] { return s_received.size() == 41; }));
    for (uint32_t i = 0; i < 40; ++i) {
        EXPECT_EQ(s_received[i].value, i);
        EXPECT_EQ(s_received[i].text, wide);
    }
    EXPECT_EQ(s_received[40].text, u"plain");
    const ValueText bye = {10, 2, u"bye"};
    MsgConnSend(client.Conn(), sizeof bye, &bye);
    MsgConnFlush(client.Conn());
    // The script must have finished before its result is read; the last step waits for the goodbye
    // flushed just above.
    ASSERT_TRUE(peer.WaitFinished(1));
    const MsgPeerResult result = peer.Result(0);
    EXPECT_TRUE(result.handshake);
    EXPECT_TRUE(result.failures.empty()) << result.failures[0];
    EXPECT_EQ(result.connectData, std::string(16, '\x05'));
}

TEST_F(MsgConnLoopback, TwoSendsInOneFrameLeaveInOneWriteAndQueuesFlushInSendOrder) {
    // The filters outlive the connections that hold them.
    std::mutex lock;
    std::vector<std::string> order;
    CMsgCountingFilter filterA("A", &order, &lock);
    CMsgCountingFilter filterB("B", &order, &lock);
    CMsgPeer peer(TestSchema(), 16);
    // One script for each of the two connections; both wait for the hello and then keep the link
    // open.
    for (int i = 0; i < 2; ++i) {
        CMsgPeerScript script;
        script.Expect(10).Serve({});
        peer.AddScript(std::move(script));
    }
    CMsgLoopbackConn a(peer.Port(), MSG_PROTOCOL_GAME, &SendHello, std::string(16, 'a'));
    a.m_value = &a;
    ASSERT_TRUE(a.PumpUntil([&] { return a.Conn() && MsgConnGetMode(a.Conn()) == MSGCONN_MODE_ENCRYPTED; }));
    CMsgLoopbackConn b(peer.Port(), MSG_PROTOCOL_GAME, &SendHello, std::string(16, 'b'));
    b.m_value = &b;
    ASSERT_TRUE(b.PumpUntil([&] { return b.Conn() && MsgConnGetMode(b.Conn()) == MSGCONN_MODE_ENCRYPTED; }));

    // Installed only after both hellos have been flushed, so the filters see nothing but the
    // writes of the queue flush.
    IoSocketSetFilter(a.Socket(), &filterA);
    IoSocketSetFilter(b.Socket(), &filterB);
    MsgQueue* queue = MsgQueueCreate(0);
    MsgConnSetQueue(a.Conn(), queue);
    MsgConnSetQueue(b.Conn(), queue);

    const ValueText one = {10, 1, u"one"};
    const ValueText two = {10, 2, u"two"};
    MsgConnSend(a.Conn(), sizeof one, &one);
    MsgConnSend(b.Conn(), sizeof one, &one);
    MsgConnSend(a.Conn(), sizeof two, &two);
    MsgQueueFlush(queue);
    // The second send on A moves it behind B, so the queue flushes in the order of each
    // connection's last send, not its first.
    EXPECT_EQ(order, std::vector<std::string>({"B", "A"}));
    // A's two messages went out in one write.
    ASSERT_EQ(filterA.Writes().size(), 1u);
    // Each message is 11 bytes: 2 of id, 1 for the small packed value and 8 for three characters
    // with their terminator.
    EXPECT_EQ(filterA.Writes()[0], 2u * (2u + 1u + 8u));
    MsgQueueDestroy(queue);
}

// A served link stays while its client is quiet for longer than one of the
// peer's waits (a real client keeps its link alive only every two minutes):
// the message after the quiet spell is answered on the same link.
TEST_F(MsgConnLoopback, AServedLinkOutlastsItsClientsQuietSpells) {
    // A setting shared by all peers; the last line of the test sets it to a long wait again.
    MsgPeerSetServeWaitMs(20);
    CMsgPeer peer(TestSchema(), 16);
    // Raised by the peer's handler while the test polls it, hence atomic.
    std::atomic<int> served{0};
    CMsgPeerScript script;
    script.Serve({{10, [&](CMsgPeerSession&, const MsgPeerMessage&) { ++served; }}});
    peer.AddScript(std::move(script));
    CMsgLoopbackConn client(peer.Port(), MSG_PROTOCOL_GAME, &SendHello, std::string(16, '\x05'));
    client.m_value = &client;
    const ValueText hello = {10, 1, u"one"};
    // The first message served is the hello that SendHello sends.
    ASSERT_TRUE(client.PumpUntil([&] { return served == 1; }));
    // Ten of the peer's waits without a word.
    const auto quietEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    // The condition can't come true, so this pumps for the full 200 ms; pumping goes on so that a
    // close by the peer would be noticed.
    EXPECT_FALSE(client.PumpUntil([] { return false; }, 200));
    EXPECT_GE(std::chrono::steady_clock::now(), quietEnd - std::chrono::milliseconds(5));
    MsgConnSend(client.Conn(), sizeof hello, &hello);
    MsgConnFlush(client.Conn());
    EXPECT_TRUE(client.PumpUntil([&] { return served == 2; }));
    EXPECT_FALSE(client.Disconnected());
    // A single accepted connection shows that the second answer came over the old link and not
    // after a new connect.
    EXPECT_EQ(peer.Accepted(), 1u);
    MsgPeerSetServeWaitMs(60000);
}

TEST_F(MsgConnLoopback, AServersErrorRecordFailsTheSetup) {
    CMsgPeer peer(TestSchema(), 16);
    CMsgPeerScript script;
    script.RefuseWithError(17, 11, 2, 620);
    peer.AddScript(std::move(script));
    // Another test may have left an error here, and the wait below would then end at once.
    s_refusal = {};
    CMsgLoopbackConn client(peer.Port(), MSG_PROTOCOL_GAME, &NoteRefusal, std::string(16, '\x01'));
    ASSERT_TRUE(client.PumpUntil([&] { return s_refusal.error != 0; }));
    EXPECT_EQ(s_refusal.error, 17);
    EXPECT_EQ(s_refusal.line, 620);
    EXPECT_STREQ(client.LastResult().code, "Raw dispatch failed");
    // The refusal comes in place of the seed, so the connection stays at its starting mode and the
    // stream is not switched to encryption.
    EXPECT_EQ(MsgConnGetMode(client.Conn()), MSGCONN_MODE_CLIENT_START);
}
