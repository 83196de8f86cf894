/*
 * Feeds literal byte strings to pooled messages and checks what the parser stores, which code a
 * malformed input yields, and how messages are built by hand. Most tests use a small wrapper that
 * takes a message from the pool, keeps its own copy of the input and puts the message back at
 * scope exit. Input goes in either whole, as exactly one message, or as a stream in pieces, where
 * the caller moves on by the count the parser reports as used. Error codes are read out of the
 * error text, so the numbers in that text are part of what is checked.
 */
#include "Services/InetMsg/InetMsg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Support/LogCapture.h"

namespace {

// A pooled message for one test.
class PooledMsg {
public:
    PooledMsg() : m_msg(InetMsgPoolGet()) {}
    // Runs on every way out of a test, including the early return of a failed ASSERT, so a message
    // is not lost to the pool.
    ~PooledMsg() { InetMsgPoolPut(m_msg); }
    CInetMsg* operator->() const { return m_msg; }
    CInetMsg* Get() const { return m_msg; }

    // The bytes in one call; they must hold exactly one message.
    bool ParseWhole(const std::string& bytes) {
        // Callers pass temporaries. The copy lives as long as the wrapper, so a pointer into the
        // input that the message may hand out stays usable after this call.
        m_bytes = bytes;
        return m_msg->ParseWhole(reinterpret_cast<const uint8_t*>(m_bytes.data()), Count(m_bytes));
    }
    // The bytes in calls of `step` bytes; returns the parse result and
    // whether the message completed with the last byte.
    bool ParseInSteps(const std::string& bytes, size_t step, bool* complete) {
        m_bytes = bytes;
        *complete = false;
        // Counts the bytes the parser has used, not the bytes offered. What a call leaves unused
        // is offered again at the start of the next piece.
        size_t at = 0;
        while (at < m_bytes.size()) {
            // The last piece is cut to what is left: 10 bytes in steps of 7 go in as 7 and then 3,
            // if each call uses all it gets.
            const size_t count = std::min(step, m_bytes.size() - at);
            uint32_t used = 0;
            if (!m_msg->ParseStream(complete, &used, reinterpret_cast<const uint8_t*>(m_bytes.data() + at),
                                    static_cast<uint32_t>(count)))
                return false;
            // Progress depends on this: a call that succeeds without using a byte would leave the
            // position where it was and repeat the same piece.
            EXPECT_GT(used, 0u);
            at += used;
            if (*complete)
                break;
        }
        // False when the message completed early and bytes are left over. True says only that all
        // bytes were used, so callers must check `complete` as well.
        return at == m_bytes.size();
    }
    std::string Error() const { return m_msg->GetError() ? m_msg->GetError() : ""; }
    // The code in the error text ("..., line %u, ...").
    unsigned ErrorCode() const {
        const std::string error = Error();
        const size_t at = error.find(", line ");
        return at == std::string::npos ? 0 : static_cast<unsigned>(std::stoul(error.substr(at + 7)));
    }
    std::vector<std::string> Values(const char* name) const {
        // A header that is absent gives an empty list, while a header with an empty value gives a
        // list holding an empty string. The text is copied by its length, so a terminator is not
        // relied on.
        std::vector<std::string> values;
        if (const InetHeaderEntry* entry = m_msg->FindHeader(name)) {
            for (const InetHeaderValue* value = entry->first; value; value = value->next)
                values.emplace_back(value->text, value->length);
        }
        return values;
    }

private:
    static uint32_t Count(const std::string& bytes) { return static_cast<uint32_t>(bytes.size()); }

    CInetMsg* m_msg;
    std::string m_bytes;
};

using Strings = std::vector<std::string>;

}  // namespace

// STS takes the two-digit status 42, whereas the table of malformed messages below expects HTTP to
// refuse 99.
TEST(InetMsg, StatusLinesOfBothProtocols) {
    PooledMsg sts;
    // The one-letter name l is the compact form of Content-Length. With 0 the message is complete
    // right after the blank line.
    ASSERT_TRUE(sts.ParseWhole("STS/1.0 200 OK\r\nl:0\r\n\r\n")) << sts.Error();
    EXPECT_FALSE(sts->IsRequest());
    EXPECT_FALSE(sts->IsHttp());
    EXPECT_EQ(sts->GetStatusCode(), 200u);
    EXPECT_STREQ(sts->GetReason(), "OK");
    EXPECT_STREQ(sts->GetProtocol(), "STS/1.0");
    EXPECT_TRUE(sts->IsComplete());

    PooledMsg low;
    ASSERT_TRUE(low.ParseWhole("STS/1.0 42 Low\r\n\r\n")) << low.Error();
    EXPECT_EQ(low->GetStatusCode(), 42u);

    PooledMsg http;
    // The three body bytes must be present, because the whole-message call accepts exactly one
    // complete message.
    ASSERT_TRUE(http.ParseWhole("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc")) << http.Error();
    EXPECT_TRUE(http->IsHttp());
    EXPECT_EQ(http->GetMinorVersion(), 1u);
    EXPECT_EQ(http->GetContentLength(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(http->GetBody()), http->GetBodyLength()), "abc");
}

// Dot segments are resolved while the path is split. For "/a/./b/../c", a is kept, the single dot
// is dropped, b is removed again by the double dot, and c follows, which leaves a and c. A
// trailing dot segment leaves an empty last segment, and ".." at the root does not climb above it.
// Query and fragment keep their leading "?" and "#", and are empty strings, not null, when absent.
TEST(InetMsg, RequestTargetsAreDecodedIntoSegments) {
    const struct {
        const char* target;
        Strings segments;
        const char* query;
        const char* fragment;
    } cases[] = {
        {"/a/./b/../c", {"a", "c"}, "", ""},
        {"/", {""}, "", ""},
        {"/a//b", {"a", "", "b"}, "", ""},
        {"/a/.", {"a", ""}, "", ""},
        {"/a/..", {""}, "", ""},
        {"/..", {""}, "", ""},
        {"/Auth/Login%20Now?x=1&y#top", {"Auth", "Login Now"}, "?x=1&y", "#top"},
        {"http://host.example:80/p?q", {"p"}, "?q", ""},
    };
    for (const auto& c : cases) {
        PooledMsg msg;
        ASSERT_TRUE(msg.ParseWhole(std::string("GET ") + c.target + " HTTP/1.1\r\n\r\n")) << c.target << msg.Error();
        Strings segments;
        for (unsigned i = 0; i < msg->GetPathSegmentCount(); ++i)
            segments.emplace_back(msg->GetPathSegment(i));
        EXPECT_EQ(segments, c.segments) << c.target;
        EXPECT_STREQ(msg->GetQuery(), c.query) << c.target;
        EXPECT_STREQ(msg->GetFragment(), c.fragment) << c.target;
        EXPECT_STREQ(msg->GetMethod(), "GET");
    }
    PooledMsg sts;
    // In an STS request the first path segment is the service and the second the command.
    ASSERT_TRUE(sts.ParseWhole("P /Auth/CreateSsoAccount STS/1.0\r\n\r\n"));
    EXPECT_STREQ(sts->GetService(), "Auth");
    EXPECT_STREQ(sts->GetCommand(), "CreateSsoAccount");
    EXPECT_STREQ(sts->GetUrl(), "/Auth/CreateSsoAccount");
    PooledMsg host;
    // The URL is kept as it was sent, with %2F still escaped, although path segments are given out
    // decoded.
    ASSERT_TRUE(host.ParseWhole("GET http://h.example/a%2Fb.xml HTTP/1.0\r\n\r\n"));
    EXPECT_STREQ(host->GetHost(), "h.example");
    EXPECT_STREQ(host->GetUrl(), "http://h.example/a%2Fb.xml");
    EXPECT_STREQ(host->GetExtension(nullptr), ".xml");
}

TEST(InetMsg, MalformedMessagesGiveTheirCodes) {
    // At 2101 characters this path is too long. The code tells which delimiter ended it: 1675 when
    // a query follows, 1687 when a fragment follows.
    const std::string longTarget = "/" + std::string(2100, 'a');
    // Each row pairs an input with the code of the check that must refuse it, so a row should
    // break one rule only. Several faults share a code: an empty length, one with a trailing
    // letter and one too large to hold all give 1407. Content-Length followed by l gives 1403,
    // since both names mean the same header. When adding a control byte as a \x escape, the next
    // character must not be a hex digit, or it becomes part of the escape.
    const struct {
        std::string bytes;
        unsigned code;
    } cases[] = {
        {"STS/1.0 200 OK\r\nbad\x01line\r\n\r\n", 1119},
        {"STS/1.0 200 OK\rX\r\n\r\n", 1127},
        {"STS/1.0 200 OK\r\n\x02x\r\n\r\n", 1150},
        {"STS/1.0 200 OK\r\n\rX", 1161},
        {"STS/1.0 200 OK\r\nNoColon\r\n\r\n", 1390},
        {"STS/1.0 200 OK\r\nName x\r\n\r\n", 1394},
        {"STS/1.0 200 OK\r\nContent-Length: 1\r\nl:1\r\n\r\nx", 1403},
        {"STS/1.0 200 OK\r\nl:12x\r\n\r\n", 1407},
        {"STS/1.0 200 OK\r\nl:\r\n\r\n", 1407},
        {"STS/1.0 200 OK\r\nl:99999999999999999999\r\n\r\n", 1407},
        {"STS/1.0 200 OK\r\ns:5 \r\n\r\n", 1420},
        {"STS/1.0 200 OK\r\ns:5x\r\n\r\n", 1420},
        {"STS/1.0 200 OK\r\ns:99999999999\r\n\r\n", 1420},
        {"STS/1.0 200 OK\r\na:\"open\r\n\r\n", 1493},
        {"STS/1.0 200 OK\r\na:x\"open\r\n\r\n", 1514},
        {"STS/1.0x 200 OK\r\n\r\n", 1546},
        {"HTTP/1.1 99 Low\r\n\r\n", 1552},
        {"HTTP/1.1 1000 High\r\n\r\n", 1552},
        {"STS/1.0 200\r\n\r\n", 1554},
        {"STS/1.0 200 " + std::string(200, 'r') + "\r\n\r\n", 1561},
        {"HTTP/2.0 200 OK\r\n\r\n", 1575},
        {"get / HTTP/1.1\r\n\r\n", 1575},
        {"ABCDEFGHIJK / HTTP/1.1\r\n\r\n", 1578},
        {"GET http://ho st/ HTTP/1.1\r\n\r\n", 1602},
        {"GET http://h<st/ HTTP/1.1\r\n\r\n", 1592},
        {"GET a HTTP/1.1\r\n\r\n", 1602},
        {"GET /%zz HTTP/1.1\r\n\r\n", 1623},
        {"GET /a\"b HTTP/1.1\r\n\r\n", 1628},
        {"GET /a?q\r\n\r\n", 1671},
        {"GET " + longTarget + "?q HTTP/1.1\r\n\r\n", 1675},
        {"GET /a#f\r\n\r\n", 1683},
        {"GET " + longTarget + "#f HTTP/1.1\r\n\r\n", 1687},
        {"GET /a\r\n\r\n", 1694},
        {"GET /a FTP/1.0\r\n\r\n", 1694},
        {"GET /a HTTP/1.1 x\r\n\r\n", 1696},
    };
    // The checks in this loop do not stop the test, so one wrong row does not hide the results of
    // the rows after it.
    for (const auto& c : cases) {
        PooledMsg msg;
        EXPECT_FALSE(msg.ParseWhole(c.bytes)) << c.bytes;
        EXPECT_EQ(msg.ErrorCode(), c.code) << c.bytes << " -> " << msg.Error();
    }
}

TEST(InetMsg, TheErrorTextNamesThePlaceAndTheBytesBeforeIt) {
    PooledMsg msg;
    EXPECT_FALSE(msg.ParseWhole("GET /%zz HTTP/1.1\r\n\r\n"));
    // The position counts from zero: in "GET /%zz" index 6 is the first z, the character that
    // broke the escape, and it ends the quoted text. The quoted bytes are themselves escaped, with
    // the space shown as "+" and "%" as "%25".
    EXPECT_EQ(msg.Error(), "InetMsg {char 6}: parsing error, line 1623, last char of {GET+/%25z}");
    EXPECT_EQ(msg->GetBody(), nullptr);
}

TEST(InetMsg, TransactionHeaders) {
    // The value reads as an id, an optional r or R, an optional sequence number and then
    // parameters: "12R3;timeout=5000" gives id 12, an upper-case mark, sequence 3 and timeout
    // 5000. Absent parts read as zero or false, and an unknown parameter such as other=1 is passed
    // over. A space before the id is accepted, unlike the one after it that the malformed table
    // refuses with 1420.
    const struct {
        const char* line;
        uint32_t id;
        bool mark;
        bool upper;
        uint32_t sequence;
        uint32_t timeout;
        uint32_t options;
    } cases[] = {
        {"s:12R3;timeout=5000", 12, true, true, 3, 5000, 0},
        {"s:7", 7, false, false, 0, 0, 0},
        {"s:9r", 9, true, false, 0, 0, 0},
        {"s: 4;toProxy;other=1;timeout=10", 4, false, false, 0, 10, INET_TXN_OPTION_TO_PROXY},
        {"Subject: 8R;toProxy", 8, true, true, 0, 0, INET_TXN_OPTION_TO_PROXY},
    };
    for (const auto& c : cases) {
        PooledMsg msg;
        ASSERT_TRUE(msg.ParseWhole(std::string("STS/1.0 200 OK\r\n") + c.line + "\r\n\r\n")) << c.line << msg.Error();
        EXPECT_EQ(msg->GetTxnId(), c.id) << c.line;
        EXPECT_EQ(msg->HasReplyMark(), c.mark) << c.line;
        EXPECT_EQ(msg->IsReplyMarkUpper(), c.upper) << c.line;
        EXPECT_EQ(msg->GetReplySeq(), c.sequence) << c.line;
        EXPECT_EQ(msg->GetTxnTimeout(), c.timeout) << c.line;
        EXPECT_EQ(msg->GetTxnOptions(), c.options) << c.line;
        // The transaction header goes into the message's own fields and does not appear in the
        // header list.
        EXPECT_EQ(msg->FirstHeader(), nullptr) << c.line;
    }
}

TEST(InetMsg, HeaderValuesByType) {
    // Capture starts before the parse, so that the line about the duplicate header is caught.
    CLogCapture log;
    PooledMsg msg;
    ASSERT_TRUE(msg.ParseWhole("STS/1.0 200 OK\r\n"
                               "Accept: a, \"b,c\" , d\r\n"
                               "a: e,,\r\n"
                               "Set-Cookie: x=1, y=2\r\n"
                               "set-cookie: z=3\r\n"
                               "Content-Type: text/xml\r\n"
                               "Content-Type: text/plain\r\n"
                               "X-Own:  spaced value  \r\n"
                               "Via: first\r\n"
                               "  folded\r\n"
                               "To: \"q\\\"uote\"\r\n"
                               "Refer-To: raw\"a,b\"tail , x\r\n"
                               "\r\n"))
        << msg.Error();
    // The Accept line and the a line feed one list. A comma inside quotes does not split, and
    // "e,," yields e and two empty values.
    EXPECT_EQ(msg.Values("Accept"), (Strings{"a", "b,c", "d", "e", "", ""}));
    // Commas do not split this header, so each line stays one value. The second line joins the
    // first although its name differs in case.
    EXPECT_EQ(msg.Values("Set-Cookie"), (Strings{"x=1, y=2", "z=3"}));
    // This header holds a single value: the first one stays, and the second is dropped with a log
    // line.
    EXPECT_EQ(msg.Values("c"), (Strings{"text/xml"}));
    // Spaces before the value are skipped, but the two after it are kept.
    EXPECT_EQ(msg.Values("x-own"), (Strings{"spaced value  "}));
    // Folding puts a space in place of both CR and LF and keeps the line's own indent: 2 + 2 makes
    // the four spaces here.
    EXPECT_EQ(msg.Values("Via"), (Strings{"first    folded"}));
    // A value that starts with a quote loses its outer quotes, and the escaped quote inside
    // becomes a plain one.
    EXPECT_EQ(msg.Values("t"), (Strings{"q\"uote"}));
    // When the quote comes later in the value, the quotes stay in the text but still shield the
    // comma. The space before the separating comma is kept too.
    EXPECT_EQ(msg.Values("r"), (Strings{"raw\"a,b\"tail ", "x"}));
    EXPECT_EQ(msg->GetContentLength(), 0);
    // Compact headers are stored under their letters, in order of first appearance.
    std::string names;
    for (const InetHeaderEntry* entry = msg->FirstHeader(); entry; entry = entry->next)
        names += std::string(entry->name, entry->nameLength) + " ";
    // The second Accept line and the second cookie line add no new entry. A name without a compact
    // letter keeps the spelling of its first appearance.
    EXPECT_EQ(names, "a Set-Cookie c X-Own v t r ");
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("InetMsg: duplicate header {c: text/plain}") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(InetMsg, ParametersAndJoinedValues) {
    PooledMsg msg;
    ASSERT_TRUE(msg.ParseWhole("STS/1.0 200 OK\r\n"
                               "t: *1.2.3.4:6112 5;protocol=Sts; flag ;n=\"a;b\"; hex = 0x10\r\n"
                               "Accept: plain, \"with,comma\"\r\n"
                               "Content-Type: \"quoted lead\"; charset=utf-8\r\n"
                               "\r\n"));
    const InetHeaderValue* value = msg->FindHeader(INET_TO)->first;
    // A null name asks for the leading part, the text before the first semicolon.
    EXPECT_STREQ(msg->FindParam(value, nullptr)->value, "*1.2.3.4:6112 5");
    EXPECT_STREQ(msg->GetParam(value, "protocol"), "Sts");
    ASSERT_NE(msg->FindParam(value, "flag"), nullptr);
    // A parameter without "=" is found, but its value is null. The integer getter then falls back
    // to the default it was given, here -1.
    EXPECT_EQ(msg->FindParam(value, "flag")->value, nullptr);
    EXPECT_STREQ(msg->GetParam(value, "n"), "a;b");
    // The 0x prefix is understood, so 0x10 reads as 16.
    EXPECT_EQ(msg->GetParamInt(value, "hex", -1), 16);
    EXPECT_EQ(msg->GetParamInt(value, "flag", -1), -1);
    // Parameter names are matched by case, unlike header names.
    EXPECT_EQ(msg->GetParam(value, "Protocol"), nullptr);
    const InetHeaderValue* type = msg->FindHeader(INET_CONTENT_TYPE)->first;
    EXPECT_STREQ(msg->FindParam(type, nullptr)->value, "quoted lead");
    EXPECT_STREQ(msg->GetParam(type, "charset"), "utf-8");
    // Joining puts the quotes back round a value that contains a comma, so the result can be split
    // again into the same values. No space follows the separating comma.
    EXPECT_STREQ(msg->GetHeaderJoined(msg->FindHeader("a")), "plain,\"with,comma\"");
}

TEST(InetMsg, LengthsAndBodies) {
    PooledMsg chunked;
    // Chunked encoding overrides the stated length of 5: the length reads as 0 and the message
    // completes without body bytes. The length header is still reported as present, which sets
    // this case apart from a message that has none.
    ASSERT_TRUE(chunked.ParseWhole("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n"));
    EXPECT_EQ(chunked->GetContentLength(), 0);
    EXPECT_TRUE(chunked->HasLengthHeader());
    PooledMsg none;
    ASSERT_TRUE(none.ParseWhole("HTTP/1.1 200 OK\r\n\r\n"));
    EXPECT_EQ(none->GetContentLength(), 0);
    EXPECT_FALSE(none->HasLengthHeader());

    // The stream limit: 65536 passes, 65537 is refused.
    for (const uint32_t size : {65536u, 65537u}) {
        PooledMsg msg;
        const std::string bytes = "STS/1.0 200 OK\r\nl:" + std::to_string(size) + "\r\n\r\n" + std::string(size, 'x');
        bool complete = false;
        // The step covers all the bytes, so they are offered in one piece. The limit therefore
        // belongs to the stream call and does not depend on the input being split.
        const bool parsed = msg.ParseInSteps(bytes, bytes.size(), &complete);
        EXPECT_EQ(parsed, size == 65536u) << size;
        EXPECT_EQ(complete, size == 65536u) << size;
        if (size > 65536u) {
            EXPECT_EQ(msg.ErrorCode(), 1086u);
        }
    }
    // The whole-message call is not held to the stream limit, so a body of 70000 bytes passes.
    PooledMsg whole;
    EXPECT_TRUE(whole.ParseWhole("STS/1.0 200 OK\r\nl:70000\r\n\r\n" + std::string(70000, 'y')));
    EXPECT_EQ(whole->GetBodyLength(), 70000u);
}

TEST(InetMsg, AnyPiecingGivesTheSameMessage) {
    const std::string bytes =
        "P /Svc/Cmd STS/1.0\r\ns:77;timeout=100\r\nAccept: a,b\r\nX-Long: value\r\n continued\r\nl:11\r\n\r\n"
        "hello world";
    // A step of 1 cuts between every pair of bytes, including CR and LF and the start of the
    // folded line. The message has 97 bytes, so a step of 64 still needs more than one call and
    // only 1000 delivers it at once.
    for (const size_t step : {1u, 2u, 3u, 7u, 64u, 1000u}) {
        PooledMsg msg;
        bool complete = false;
        ASSERT_TRUE(msg.ParseInSteps(bytes, step, &complete)) << step << msg.Error();
        EXPECT_TRUE(complete);
        EXPECT_EQ(msg->GetTxnId(), 77u);
        EXPECT_EQ(msg.Values("Accept"), (Strings{"a", "b"}));
        EXPECT_EQ(msg.Values("X-Long"), (Strings{"value   continued"}));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(msg->GetBody()), msg->GetBodyLength()), "hello world");
        const uint8_t* raw = nullptr;
        uint32_t rawLength = 0;
        // The raw bytes can be had only when the whole message came in a single call.
        EXPECT_EQ(msg->GetRawBytes(&raw, &rawLength), step >= bytes.size()) << step;
    }
}

TEST(InetMsg, TwoMessagesInOneStreamAreReadOneAfterTheOther) {
    const std::string bytes = "STS/1.0 200 OK\r\nl:2\r\n\r\nabSTS/1.0 201 Created\r\nl:1\r\n\r\nc";
    PooledMsg msg;
    bool complete = false;
    uint32_t used = 0;
    ASSERT_TRUE(msg->ParseStream(&complete, &used, reinterpret_cast<const uint8_t*>(bytes.data()),
                                 static_cast<uint32_t>(bytes.size())));
    EXPECT_TRUE(complete);
    EXPECT_EQ(msg->GetStatusCode(), 200u);
    // Needed before the next message, since a completed one refuses further bytes.
    msg->Reset();
    // Worked out before the next call overwrites `used`. The first message takes 25 of the 54
    // bytes, so 29 remain and the second call starts at offset 25.
    const uint32_t rest = static_cast<uint32_t>(bytes.size()) - used;
    ASSERT_TRUE(msg->ParseStream(&complete, &used, reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size() - rest,
                                 rest));
    EXPECT_TRUE(complete);
    EXPECT_EQ(used, rest);
    EXPECT_EQ(msg->GetStatusCode(), 201u);
    // A complete message takes no more bytes.
    EXPECT_FALSE(msg->ParseStream(&complete, &used, reinterpret_cast<const uint8_t*>("x"), 1));
    EXPECT_EQ(msg.ErrorCode(), 1279u);
}

TEST(InetMsg, AHeadAcrossCallsIsBounded) {
    const std::string head = "STS/1.0 200 OK\r\nX-Big: " + std::string(33000, 'v') + "\r\n\r\n";
    PooledMsg split;
    bool complete = false;
    // The head is refused for its size only because it has to be carried from call to call. The
    // same bytes in a single call are accepted below.
    EXPECT_FALSE(split.ParseInSteps(head, 1460, &complete));
    EXPECT_EQ(split.ErrorCode(), 1189u);
    PooledMsg whole;
    EXPECT_TRUE(whole.ParseWhole(head)) << whole.Error();
}

TEST(InetMsg, XmlBodies) {
    PooledMsg msg;
    // The 17 bytes are 16 of markup and the final line feed, which must be there for the body to
    // be read as XML.
    ASSERT_TRUE(msg.ParseWhole("STS/1.0 200 OK\r\nl:17\r\n\r\n<Reply>5</Reply>\n"));
    // Has to come before the XML call: once the parse succeeds the body reads as null, and later
    // calls return the same tree.
    ASSERT_NE(msg->GetBody(), nullptr);
    const IXmlNode* xml = msg->GetXml();
    ASSERT_NE(xml, nullptr);
    EXPECT_STREQ(xml->Name(), "Reply");
    EXPECT_EQ(msg->GetBody(), nullptr);
    EXPECT_EQ(msg->GetXml(), xml);

    PooledMsg bad;
    ASSERT_TRUE(bad.ParseWhole("STS/1.0 200 OK\r\nl:8\r\n\r\n<a><b>\n\n"));
    EXPECT_EQ(bad->GetXml(), nullptr);
    // A reverse search limited to position 0 tests for a prefix. The rest of the text is left
    // open.
    EXPECT_EQ(bad.Error().rfind("Error (char ", 0), 0u) << bad.Error();

    PooledMsg noLineFeed;
    ASSERT_TRUE(noLineFeed.ParseWhole("STS/1.0 200 OK\r\nl:4\r\n\r\n<a/>"));
    // Without a final line feed the body is not treated as XML: the result is null, no error is
    // set, and the body stays available.
    EXPECT_EQ(noLineFeed->GetXml(), nullptr);
    EXPECT_EQ(noLineFeed->GetError(), nullptr);
    EXPECT_NE(noLineFeed->GetBody(), nullptr);
}

TEST(InetMsg, BuiltByHand) {
    PooledMsg msg;
    // The command comes first and the service second, the reverse of their order in the URL.
    msg->SetRequest("Login", "Auth");
    msg->AddHeaderByLetter('a', "x");
    // Added by full name, this joins the value added by letter, so both end up under one header.
    msg->AddHeader("Accept", STR_ALL, "y");
    msg->AddHeader("X-Mine", STR_ALL, "1");
    msg->AddHeader("x-mine", STR_ALL, "2");
    EXPECT_STREQ(msg->GetMethod(), "P");
    EXPECT_STREQ(msg->GetUrl(), "/Auth/Login");
    EXPECT_EQ(msg.Values("a"), (Strings{"x", "y"}));
    EXPECT_EQ(msg.Values("X-MINE"), (Strings{"1", "2"}));
    const InetHeaderValue* first = msg->FindHeader("x-mine")->first;
    // Removal returns the value after the removed one, so a caller can go on walking the list.
    // Removing the last value returns null and takes the header entry with it.
    EXPECT_EQ(msg->RemoveHeaderValue("X-Mine", first), first->next);
    EXPECT_EQ(msg->RemoveHeaderValue("X-Mine", msg->FindHeader("x-mine")->first), nullptr);
    EXPECT_EQ(msg->FindHeader("X-Mine"), nullptr);
    msg->RemoveHeaderByLetter('a');
    EXPECT_EQ(msg->FirstHeader(), nullptr);
    // Turns the request into a reply without a reset. With a null reason, the text is filled in
    // from the status code.
    msg->SetReply(404, nullptr);
    EXPECT_FALSE(msg->IsRequest());
    EXPECT_STREQ(msg->GetReason(), "Not Found");
    msg->SetBody("<x/>\n", 5);
    ASSERT_NE(msg->GetXml(), nullptr);
}

TEST(InetMsg, ContentRangesAndNames) {
    uint64_t first = 0, last = 0, total = 0;
    EXPECT_TRUE(InetParseContentRange("bytes 0-65535/65537", &first, &last, &total));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 65535u);
    EXPECT_EQ(total, 65537u);
    // The unit is matched by case, and the total and both ends are required. Nothing may follow
    // the total, and the last row does not fit in 64 bits.
    for (const char* bad : {"Bytes 0-1/2", "bytes 0-1", "bytes -1/2", "bytes 0-1/2x", "bytes 1-2/99999999999999999999"})
        EXPECT_FALSE(InetParseContentRange(bad, &first, &last, &total)) << bad;

    char name[64];
    // The three arguments after the id are the mark, whether it is upper case, and the sequence
    // number, which makes "12r3". With id 0 and no mark, as in the next call, the "#" part is left
    // out.
    InetMsgFormatName(name, sizeof name, "Get Info", "Auth", 12, true, false, 3);
    EXPECT_STREQ(name, "/Auth/Get%20Info#12r3");
    InetMsgFormatName(name, sizeof name, "Ping", "Sts", 0, false, false, 0);
    EXPECT_STREQ(name, "/Sts/Ping");
    // Six bytes hold five characters and the terminator, so the name is cut instead of running
    // past the buffer.
    InetMsgFormatName(name, 6, "Ping", "Sts", 0, false, false, 0);
    EXPECT_STREQ(name, "/Sts/");

    PooledMsg msg;
    ASSERT_TRUE(msg.ParseWhole("P /Sts/Ping STS/1.0\r\ns:4\r\nt:a, b\r\n\r\n"));
    TArray<char> summary;
    InetMsgSummarize(&summary, msg.Get());
    EXPECT_STREQ(summary.Data(), "/Sts/Ping#4 - [t a b]");
}

TEST(InetMsg, ThePoolReusesMessages) {
    CInetMsg* first = InetMsgPoolGet();
    const uint8_t bytes[] = "STS/1.0 200 OK\r\n\r\n";
    bool complete = false;
    uint32_t used = 0;
    // The size is reduced by one to leave out the literal's terminating zero, which is not part of
    // the message.
    ASSERT_TRUE(first->ParseStream(&complete, &used, bytes, sizeof bytes - 1));
    InetMsgPoolPut(first);
    CInetMsg* second = InetMsgPoolGet();
    // The message put back last is the next one handed out, and it must come back in its initial
    // state, with nothing left of the parsed reply.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->GetState(), static_cast<uint32_t>(INET_STATE_LINE));
    EXPECT_EQ(second->GetProtocol(), nullptr);
    {
        CInetMsgHolder holder;
        // A holder takes nothing from the pool when it is constructed. As `second` is still out,
        // the message it then gets must be a different one.
        EXPECT_FALSE(holder.IsTaken());
        EXPECT_NE(holder.Get(), second);
    }
    InetMsgPoolPut(second);
}
