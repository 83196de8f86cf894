#include "Services/InetMsg/InetMsgOut.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/LogCapture.h"

namespace {

std::string Bytes(CInetMsgOut& out) {
    TArray<uint8_t> bytes;
    out.CopyBytes(&bytes);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
}

std::string Head(CInetMsgOut& out) {
    TArray<char> head;
    out.CopyHead(&head);
    return std::string(head.Data() ? head.Data() : "", head.Count());
}

bool Logged(const std::string& text) {
    bool found = false;
    for (const std::string& line : CLogCapture::Take())
        found |= line.find(text) != std::string::npos;
    return found;
}

// Parses what a writer made.
class Parsed {
public:
    explicit Parsed(CInetMsgOut& out) : m_msg(InetMsgPoolGet()) {
        TArray<uint8_t> bytes;
        out.CopyBytes(&bytes);
        m_bytes.assign(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
        ok = m_msg->ParseWhole(reinterpret_cast<const uint8_t*>(m_bytes.data()), static_cast<uint32_t>(m_bytes.size()));
    }
    ~Parsed() { InetMsgPoolPut(m_msg); }
    CInetMsg* operator->() const { return m_msg; }
    CInetMsg* Get() const { return m_msg; }
    bool ok;

private:
    CInetMsg* m_msg;
    std::string m_bytes;
};

}  // namespace

TEST(InetMsgOut, StsAndHttpRequestsOfOneCall) {
    CInetMsgOut sts;
    sts.SetRequest("CreateSsoAccount", "Auth");
    sts.SetTxn(5, 0);
    sts.EndHead();
    EXPECT_EQ(Bytes(sts), "P /Auth/CreateSsoAccount STS/1.0\r\ns:5\r\nl:0\r\n\r\n");

    CInetMsgOut http(INET_OUT_HTTP);
    http.SetRequest("CreateSsoAccount", "Auth");
    http.SetTxn(5, 0);
    http.EndHead();
    EXPECT_EQ(Bytes(http), "POST /Auth/CreateSsoAccount HTTP/1.1\r\nSubject: 5\r\nContent-Length: 0\r\n\r\n");
}

// The request target is escaped and then cut to 199 characters, wherever
// that falls (inside an escape too); a start line too long for the writer's
// stack buffer and a repeated header line with a long name come out whole.
TEST(InetMsgOut, LongTargetsAreCutAndLongLinesAndNamesStayWhole) {
    const std::string spaces(70, ' ');
    const std::string cs(300, 'c');
    std::string escaped;
    for (unsigned i = 0; i < 66; ++i)
        escaped += "%20";
    const struct {
        std::string service;
        std::string command;
        std::string target;
    } cases[] = {
        {"Svc", cs, "/Svc/" + std::string(194, 'c')},
        {spaces, "Cmd", "/" + escaped},
        {"a" + spaces, "Cmd", "/a" + escaped.substr(0, 195) + "%2"},
        {"", "", "//"},
    };
    for (const auto& c : cases) {
        CInetMsgOut out;
        out.SetRequest(c.command.c_str(), c.service.c_str());
        EXPECT_EQ(Head(out), "P " + c.target + " STS/1.0\r\n") << c.service;
    }

    const std::string target = "/" + std::string(300, 't');
    const std::string name = "X-" + std::string(100, 'n');
    CInetMsgOut http(INET_OUT_HTTP);
    http.StartRequest("GET", target.c_str());
    http.StartHeader(name.c_str());
    http.AddValue("1");
    http.AddValue("2");
    http.EndHeader();
    http.StartHeader("bad name");
    http.AddValue("3");
    http.AddValue("4");
    http.EndHeader();
    EXPECT_EQ(Head(http), "GET " + target + " HTTP/1.1\r\n" + name + ": 1\r\n" + name + ": 2\r\n: 3\r\n: 4\r\n");
}

TEST(InetMsgOut, ReplyLinesAndReasons) {
    const struct {
        uint32_t flags;
        uint32_t code;
        const char* line;
    } cases[] = {
        {INET_OUT_HTTP, 404, "HTTP/1.1 404 Not Found\r\n"},
        {INET_OUT_HTTP, 299, "HTTP/1.1 299 Successful\r\n"},
        {INET_OUT_STS, 999, "STS/1.0 999 Server Error\r\n"},
        {INET_OUT_STS, 7, "STS/1.0 7 Server Error\r\n"},
    };
    for (const auto& c : cases) {
        CInetMsgOut out(c.flags);
        out.StartReply(c.code);
        EXPECT_EQ(Head(out), c.line);
    }
    CInetMsgOut reply;
    reply.StartReply(200);
    reply.SetTxnReply(5, true, 0, 0);
    reply.EndHead();
    EXPECT_EQ(Bytes(reply), "STS/1.0 200 OK\r\ns:5R\r\nl:0\r\n\r\n");
    CInetMsgOut partial;
    partial.StartReply(200);
    partial.SetTxnReply(7, false, 2, INET_TXN_OPTION_TO_PROXY);
    EXPECT_EQ(Head(partial), "STS/1.0 200 OK\r\ns:7r2;toProxy\r\n");
}

TEST(InetMsgOut, ListValuesAreQuotedWhenTheyMustBe) {
    CLogCapture log;
    const struct {
        const char* value;
        const char* written;
        bool logged;
    } cases[] = {
        {"a,b", "\"a,b\"", false},
        {"\"a,b\"", "\"a,b\"", false},
        {"plain", "plain", false},
        {"open\"quote", "\"open\\\"quote\"", false},
        {"back\\slash,", "\"back\\\\slash,\"", false},
        {"ctl\x01", "\"\"", true},
    };
    for (const auto& c : cases) {
        CInetMsgOut out;
        out.StartReply(200);
        out.StartHeaderByLetter('a');
        out.AddValue(c.value);
        out.EndHeader();
        EXPECT_EQ(Head(out), std::string("STS/1.0 200 OK\r\na:") + c.written + "\r\n") << c.value;
        EXPECT_EQ(Logged("InetMsgOut: unquotable content"), c.logged) << c.value;
    }
    // A single value with such a byte is left out.
    CInetMsgOut single;
    single.StartReply(200);
    single.AddHeaderByLetter('c', "bad\x01");
    EXPECT_EQ(Head(single), "STS/1.0 200 OK\r\nc:\r\n");
    EXPECT_TRUE(Logged("InetMsgOut: invalid header text, {bad%01}"));
}

TEST(InetMsgOut, HeadersOfEveryKind) {
    CInetMsgOut out(INET_OUT_HTTP);
    out.StartReply(200);
    out.StartHeader("Accept");
    out.AddValue("a");
    out.AddListValue("b;c");
    out.AddParam("q", "0,5");
    out.EndHeader();
    out.StartHeader("Set-Cookie");
    out.AddValue("x=1, y");
    out.AddValue("z=2");
    out.EndHeader();
    out.StartHeader("X-Empty");
    out.EndHeader();  // no value: no trace
    out.AddHeaderInt('z', -12);
    out.EndHead();
    EXPECT_EQ(Bytes(out),
              "HTTP/1.1 200 OK\r\nAccept: a,\"b;c\";q=\"0,5\"\r\nSet-Cookie: x=1, y\r\nSet-Cookie: z=2\r\n"
              "Timestamp: -12\r\nContent-Length: 0\r\n\r\n");
}

// A compact header added in one call writes what the step-by-step calls
// write, with the same later patching: STS and HTTP, open and closed heads,
// the length and transaction headers, list values that need quotes, bad
// bytes, empty and over-long values, upper-case letters, a letter without a
// long name.
TEST(InetMsgOut, OneCallHeadersMatchTheStepByStepCalls) {
    CLogCapture log;
    const std::string longValue(300, 'v');
    const struct {
        char letter;
        std::string value;
    } headers[] = {
        {'t', "$party-lobby"}, {'t', "a,b"}, {'t', "say \"hi\""}, {'t', "a;b"},
        {'c', "x,y;z"},        {'c', "bad\x01"}, {'T', "up"},     {'p', ""},
        {'q', "unknown"},      {'k', longValue},  {'s', "7"},      {'l', "3"},
        {'l', "3x"},           {'u', "no long name"},
    };
    for (const uint32_t kind : {INET_OUT_STS, INET_OUT_HTTP}) {
        for (const bool afterEnd : {false, true}) {
            for (const auto& h : headers) {
                if (h.letter == 'l' && afterEnd)
                    continue;  // the closed head has its length line already
                CInetMsgOut one(kind);
                CInetMsgOut steps(kind);
                for (CInetMsgOut* out : {&one, &steps}) {
                    out->SetRequest("Cmd", "Svc");
                    out->Write("abc", 3);
                    if (afterEnd)
                        out->EndHead();
                }
                one.AddHeaderByLetter(h.letter, h.value.c_str());
                steps.StartHeaderByLetter(h.letter);
                steps.AddValue(h.value.c_str());
                steps.EndHeader();
                const std::string what = std::string(1, h.letter) + ":" + h.value.substr(0, 20) +
                                         (kind == INET_OUT_HTTP ? " http" : " sts") + (afterEnd ? " after" : "");
                EXPECT_EQ(Head(one), Head(steps)) << what;
                EXPECT_EQ(one.HasHeader(h.letter), steps.HasHeader(h.letter)) << what;
                // The length and transaction headers are patched where the one call left them.
                for (CInetMsgOut* out : {&one, &steps}) {
                    out->EndHead();
                    out->SetTxn(123456, 0);
                }
                EXPECT_EQ(Bytes(one), Bytes(steps)) << what;
                if (h.value == "3x")
                    continue;  // a length line the reader refuses, as written
                Parsed parsed(one);
                EXPECT_TRUE(parsed.ok) << what;
            }
        }
    }
}

TEST(InetMsgOut, TheTransactionHeaderIsPatchedInPlace) {
    CInetMsgOut out;
    out.SetRequest("Cmd", "Svc");
    out.SetTxn(5, 0);
    out.Write("body", 4);
    out.EndHead();
    EXPECT_EQ(Bytes(out), "P /Svc/Cmd STS/1.0\r\ns:5\r\nl:4\r\n\r\nbody");
    out.SetTxn(1234, 0);
    EXPECT_EQ(Bytes(out), "P /Svc/Cmd STS/1.0\r\ns:1234\r\nl:4\r\n\r\nbody");
    out.SetTxn(9, 30000);
    // A header after the end moves the end.
    out.AddHeaderByLetter('p', "*route");
    out.SetContentRange(0, 3, 4);
    EXPECT_EQ(Bytes(out), "P /Svc/Cmd STS/1.0\r\ns:9;timeout=30000\r\nl:4\r\np:*route\r\nn:bytes 0-3/4\r\n\r\nbody");
    EXPECT_TRUE(out.HasHeader('n'));
    EXPECT_TRUE(out.HasHeader(INET_SUBJECT));
    EXPECT_FALSE(out.HasHeader('q'));
    Parsed parsed(out);
    ASSERT_TRUE(parsed.ok) << parsed->GetError();
    EXPECT_EQ(parsed->GetTxnId(), 9u);
    EXPECT_EQ(parsed->GetTxnTimeout(), 30000u);
    EXPECT_STREQ(parsed->GetHeaderValue(INET_REPLY_TO), "*route");
}

TEST(InetMsgOut, SizeChecks) {
    const struct {
        uint32_t headPad;
        uint32_t body;
        bool fits;
        bool near;
    } cases[] = {
        {30000, 100, true, true},
        {100, 70000, false, true},
        {100, 100, true, false},
        {100, 58982, true, true},
        {33000, 0, false, true},
    };
    for (const auto& c : cases) {
        CInetMsgOut out;
        out.StartReply(200);
        out.AddHeader("X-Pad", std::string(c.headPad, 'p').c_str());
        const std::string body(c.body, 'b');
        out.Write(body.data(), c.body);
        out.EndHead();
        bool near = false;
        EXPECT_EQ(out.CheckSize(&near), c.fits) << c.headPad << " " << c.body;
        EXPECT_EQ(near, c.near) << c.headPad << " " << c.body;
    }
}

TEST(InetMsgOut, HttpChunks) {
    CInetMsgOut first(INET_OUT_HTTP_CHUNK);
    first.StartReply(200);
    first.Write("hello", 5);
    first.EndHead();
    CInetMsgOut middle(INET_OUT_HTTP_CHUNK);
    middle.Write("0123456789abcdef!", 17);
    middle.EndHead();
    CInetMsgOut last(INET_OUT_HTTP_CHUNK);
    last.StartHeader("X-Trailer");
    last.AddValue("t");
    last.EndHeader();
    last.EndHead();
    EXPECT_EQ(Bytes(first) + Bytes(middle) + Bytes(last),
              "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n11\r\n0123456789abcdef!\r\n"
              "0\r\nX-Trailer: t\r\n\r\n");
    CInetMsgOut empty(INET_OUT_HTTP_CHUNK);
    empty.StartReply(200);
    empty.EndHead();
    EXPECT_EQ(Bytes(empty), "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    CInetMsgOut piece(INET_OUT_STS_CHUNK);
    piece.Write("raw", 3);
    piece.EndHead();
    EXPECT_EQ(Bytes(piece), "raw");
}

TEST(InetMsgOut, RoundTripsEveryMessageKind) {
    // Request with a body, reply with a sequence, error reply, HTTP request and reply.
    CInetMsgOut request;
    request.SetRequest("Login Now", "Auth");
    request.SetTxn(77, 5000);
    request.AddHeaderByLetter('t', "*1.2.3.4:6112 1 2 3 4");
    request.BeginElement("Request");
    request.Element("Name", "a & b");
    request.EndElement();
    request.EndHead();
    {
        Parsed parsed(request);
        ASSERT_TRUE(parsed.ok) << parsed->GetError();
        EXPECT_STREQ(parsed->GetMethod(), "P");
        EXPECT_STREQ(parsed->GetCommand(), "Login Now");
        EXPECT_EQ(parsed->GetTxnId(), 77u);
        EXPECT_EQ(parsed->GetTxnTimeout(), 5000u);
        EXPECT_STREQ(parsed->GetHeaderValue(INET_TO), "*1.2.3.4:6112 1 2 3 4");
        const IXmlNode* xml = parsed->GetXml();
        ASSERT_NE(xml, nullptr);
        EXPECT_STREQ(xml->ChildValue("Name"), "a & b");
    }
    const struct {
        uint32_t flags;
        uint32_t code;
        bool upper;
        uint32_t sequence;
    } replies[] = {{INET_OUT_STS, 200, false, 3}, {INET_OUT_STS, 400, true, 0}, {INET_OUT_HTTP, 500, true, 1}};
    for (const auto& r : replies) {
        CInetMsgOut reply(r.flags);
        reply.StartReply(r.code);
        reply.SetTxnReply(9, r.upper, r.sequence, 0);
        reply.Write("payload", 7);
        reply.EndHead();
        Parsed parsed(reply);
        ASSERT_TRUE(parsed.ok) << parsed->GetError();
        EXPECT_EQ(parsed->GetStatusCode(), r.code);
        EXPECT_EQ(parsed->IsHttp(), r.flags == INET_OUT_HTTP);
        EXPECT_EQ(parsed->IsReplyMarkUpper(), r.upper);
        EXPECT_EQ(parsed->GetReplySeq(), r.sequence);
        EXPECT_EQ(parsed->GetBodyLength(), 7u);
        // Written again from the parsed message, the bytes are the same.
        CInetMsgOut again(r.flags);
        again.Write("payload", 7);
        again.CopyFromMessage(parsed.Get());
        again.EndHead();
        EXPECT_EQ(Bytes(again), Bytes(reply));
    }
}

TEST(InetMsgOut, RemovedHeadersLeaveThePatchedHeadersInPlace) {
    // Every line of the header goes, under its letter or its name; the
    // transaction and length headers around it can still be patched.
    CInetMsgOut out;
    out.SetRequest("Cmd", "Svc");
    out.AddHeaderByLetter('p', "*first");
    out.SetTxn(5, 0);
    out.AddHeader("X-Custom", "1");
    out.AddHeader("Reply-To", "*second");
    out.Write("body", 4);
    out.EndHead();
    EXPECT_EQ(out.RemoveHeader(INET_REPLY_TO), 2u);
    EXPECT_FALSE(out.HasHeader(INET_REPLY_TO));
    EXPECT_EQ(out.RemoveHeader("x-custom"), 1u);
    EXPECT_EQ(out.RemoveHeader(INET_TO), 0u);
    out.SetTxn(1234, 100);
    out.StartHeaderByLetter('p');
    out.AddValue("*third");
    out.AddParam("protocol", "Chat");
    out.EndHeader();
    EXPECT_EQ(Bytes(out), "P /Svc/Cmd STS/1.0\r\ns:1234;timeout=100\r\nl:4\r\np:*third;protocol=Chat\r\n\r\nbody");
    Parsed parsed(out);
    ASSERT_TRUE(parsed.ok) << parsed->GetError();
    EXPECT_EQ(parsed->GetTxnId(), 1234u);

    // A wrapped message is rebuilt first; an HTTP head keeps its full names.
    const std::string received = "P /Svc/Cmd STS/1.0\r\ns:4\r\np:*peer;protocol=P\r\nAccept: x\r\nl:3\r\n\r\nabc";
    CInetMsg* msg = InetMsgPoolGet();
    ASSERT_TRUE(msg->ParseWhole(reinterpret_cast<const uint8_t*>(received.data()), static_cast<uint32_t>(received.size())));
    {
        CInetMsgOut copy(msg, INET_OUT_STS);
        EXPECT_EQ(copy.RemoveHeader(INET_REPLY_TO), 1u);
        EXPECT_EQ(Bytes(copy), "P /Svc/Cmd STS/1.0\r\na:x\r\ns:4\r\nl:3\r\n\r\nabc");
    }
    {
        CInetMsgOut http(msg, INET_OUT_HTTP);
        EXPECT_EQ(http.RemoveHeader("p"), 1u);
        EXPECT_EQ(Bytes(http), "P /Svc/Cmd STS/1.0\r\nAccept: x\r\nSubject: 4\r\nContent-Length: 3\r\n\r\nabc");
    }
    InetMsgPoolPut(msg);
}

TEST(InetMsgOut, CopyModeSendsTheReceivedBytesUntilAHeaderChanges) {
    const std::string received = "P /Svc/Cmd STS/1.0\r\ns:4;timeout=100\r\nAccept: x\r\nl:3\r\n\r\nabc";
    CInetMsg* msg = InetMsgPoolGet();
    ASSERT_TRUE(msg->ParseWhole(reinterpret_cast<const uint8_t*>(received.data()), static_cast<uint32_t>(received.size())));
    {
        CInetMsgOut copy(msg, INET_OUT_STS);
        EXPECT_TRUE(copy.GetFlags() & INET_OUT_FLAG_COPY);
        EXPECT_TRUE(copy.HasHeader('a'));
        EXPECT_TRUE(copy.HasHeader('s'));
        TArray<SocketBuffer> pieces;
        copy.GetBuffers(&pieces);
        ASSERT_EQ(pieces.Count(), 1u);
        EXPECT_EQ(pieces[0].data, received.data());
        EXPECT_EQ(Bytes(copy), received);
        copy.SetTxn(5, 0);
        EXPECT_FALSE(copy.GetFlags() & INET_OUT_FLAG_COPY);
        EXPECT_EQ(Bytes(copy), "P /Svc/Cmd STS/1.0\r\na:x\r\ns:5\r\nl:3\r\n\r\nabc");
    }
    {
        CInetMsgOut http(msg, INET_OUT_HTTP);
        EXPECT_EQ(Bytes(http), "P /Svc/Cmd STS/1.0\r\nAccept: x\r\nSubject: 4;timeout=100\r\nContent-Length: 3\r\n\r\nabc");
    }
    InetMsgPoolPut(msg);
}

TEST(InetMsgOut, FragmentsCopyTheHeadWithoutItsLength) {
    CInetMsgOut whole;
    whole.SetRequest("Put", "Store");
    whole.SetTxn(3, 0);
    whole.AddHeaderByLetter('c', "text/plain");
    whole.Write("0123456789", 10);
    whole.EndHead();
    CInetMsgOut piece;
    piece.CopyFrom(whole);
    piece.Write("01234", 5);
    piece.SetContentRange(0, 4, 10);
    piece.EndHead();
    EXPECT_EQ(Bytes(piece), "P /Store/Put STS/1.0\r\ns:3\r\nc:text/plain\r\nn:bytes 0-4/10\r\nl:5\r\n\r\n01234");
    piece.SetTxn(12, 0);
    EXPECT_EQ(Head(piece), "P /Store/Put STS/1.0\r\ns:12\r\nc:text/plain\r\nn:bytes 0-4/10\r\nl:5\r\n\r\n");
}

TEST(InetMsgOut, FormattedForALog) {
    CInetMsg* msg = InetMsgPoolGet();
    const std::string bytes = "STS/1.0 200 OK\r\ns:4R\r\nl:16\r\n\r\n<a><b>1</b></a>\n";
    ASSERT_TRUE(msg->ParseWhole(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    TArray<char> text;
    InetMsgFormatText(&text, msg, "title");
    const std::string shown = text.Data();
    EXPECT_EQ(shown.rfind("title\r\nSTS/1.0 200 OK\r\ns:4R\r\nl:", 0), 0u) << shown;
    EXPECT_NE(shown.find("<b>1</b>"), std::string::npos) << shown;
    InetMsgPoolPut(msg);
}

TEST(InetMsgOut, ParseFromOutKeepsTheBody) {
    CInetMsgOut out;
    out.SetRequest("Ping", "Sts");
    out.Write("<x/>\n", 5);
    out.EndHead();
    CInetMsg* msg = InetMsgPoolGet();
    msg->ParseFromOut(&out);
    EXPECT_TRUE(msg->IsComplete());
    EXPECT_STREQ(msg->GetCommand(), "Ping");
    EXPECT_NE(msg->GetXml(), nullptr);
    InetMsgPoolPut(msg);
}
