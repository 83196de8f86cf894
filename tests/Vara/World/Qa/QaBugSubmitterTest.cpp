// A bug report on its way out: the screenshot uploaded to a loopback HTTP
// server in chunks with the identifier the server names carried from answer
// to request, then the texts, the identifier and the world state in pieces
// of message 317 read by the loopback game peer; answers that end the
// upload early (a refusal, a head that never ends, an identifier that could
// change the next request line) still let the report go, without a
// screenshot identifier.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Vara/World/Qa/QaCliBugSubmitter.h"
#include "tests/Peers/HttpPeer.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"

namespace {

using QaClient::CBugSubmitter;

const MsgPeerSchema& QaPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        s[317] = {MsgPeerField(PEER_BYTE), MsgPeerField(PEER_STRING, 384), MsgPeerField(PEER_BYTE)};
        return s;
    }();
    return schema;
}

// The server's answer to one upload request: the identifier it names.
HttpPeerRoute Named(const std::string& identifier) {
    HttpPeerRoute route;
    route.headers = {"VL2-Screenshot-Identifier: " + identifier};
    return route;
}

class QaBugSubmitterTest : public WorldRequestTest {
protected:
    QaBugSubmitterTest() : WorldRequestTest(QaPeerSchema()) {}

    // Runs one report through; the pieces of 317 the game peer read, as
    // "kind length final".
    std::vector<std::string> Submit(const std::u16string& subject, uint32_t screenshotBytes) {
        std::vector<std::string> pieces;
        const std::string screenshot(screenshotBytes, '\x5a');
        const std::u16string host = u"127.0.0.1";
        const QaClient::BugReportTexts texts{subject.c_str(), u"it fell through the floor", u"",
                                             u"account: standard"};
        for (const MsgPeerMessage& message : SentTo(m_worldGame, [&] {
                 CBugSubmitter submitter(texts, screenshot.data(), screenshotBytes, host.c_str(), m_http.Port());
                 submitter.SetNotify(&m_ended);
                 submitter.Start();
                 const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                 while (!submitter.Advance() && std::chrono::steady_clock::now() < until)
                     std::this_thread::sleep_for(std::chrono::milliseconds(2));
                 m_identifier = submitter.GetIdentifier();
             }))
            if (message.id == 317)
                pieces.push_back(std::to_string(message.U(0)) + " " + std::to_string(message.fields[1].text.size()) +
                                 " " + std::to_string(message.U(2)));
        return pieces;
    }
    // How the submitter said each report ended.
    struct Ended final : QaClient::IBugReportNotify {
        void OnBugReportEnded(bool sent) override { told.push_back(sent); }
        std::vector<bool> told;
    };
    CHttpPeer m_http;
    std::string m_identifier;
    Ended m_ended;
};

TEST_F(QaBugSubmitterTest, TheScreenshotGoesInChunksUnderTheServersIdentifierThenTheReportInPieces) {
    int calls = 0;
    m_http.SetAnswerProc([&](const std::string&, const std::string&) { return Named(calls++ ? "shot-7_B" : "shot-7_A"); });
    const std::vector<std::string> pieces = Submit(std::u16string(800, u's'), 65536);
    const std::vector<std::string> heads = m_http.Heads();
    const std::vector<std::string> bodies = m_http.Bodies();
    ASSERT_EQ(heads.size(), 3u);
    EXPECT_EQ(heads[0].substr(0, heads[0].find("\r\n")), "POST /screenshot/post//0/ HTTP/1.1");
    EXPECT_EQ(heads[1].substr(0, heads[1].find("\r\n")), "POST /screenshot/post/shot-7_A/0/ HTTP/1.1");
    EXPECT_EQ(heads[2].substr(0, heads[2].find("\r\n")), "POST /screenshot/post/shot-7_B/32768/ HTTP/1.1");
    EXPECT_NE(heads[1].find("\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\nContent-Length: 32768\r\n"),
              std::string::npos);
    EXPECT_EQ(bodies, (std::vector<std::string>{"", std::string(32768, '\x5a'), std::string(32768, '\x5a')}));
    EXPECT_EQ(m_identifier, "shot-7_B");
    EXPECT_EQ(m_ended.told, std::vector<bool>{true});
    // 800 characters make pieces of 383, 383 and 34; the empty third text
    // sends nothing; only the world state's last piece is final.
    ASSERT_GE(pieces.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.begin() + 6),
              (std::vector<std::string>{"0 383 0", "0 383 0", "0 34 0", "1 25 0", "3 17 0", "4 8 0"}));
    for (size_t i = 6; i + 1 < pieces.size(); ++i)
        EXPECT_EQ(pieces[i].substr(0, 2) + pieces[i].substr(pieces[i].size() - 2), "5  0");
    EXPECT_EQ(pieces.back().substr(0, 2), "5 ");
    EXPECT_EQ(pieces.back().substr(pieces.back().size() - 2), " 1");
}

TEST_F(QaBugSubmitterTest, WithoutAScreenshotTheReportGoesAtOnce) {
    const std::vector<std::string> pieces = Submit(u"crash", 0);
    EXPECT_EQ(m_http.Requests(), 0u);
    ASSERT_GE(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], "0 5 0");
    EXPECT_EQ(pieces[3].substr(0, 2), "5 ");  // no identifier piece: it is empty
}

class QaBugSubmitterBadAnswer : public QaBugSubmitterTest, public testing::WithParamInterface<int> {};

TEST_P(QaBugSubmitterBadAnswer, EndsTheUploadAndTheReportGoesWithoutAnIdentifier) {
    HttpPeerRoute route = Named("fine");
    switch (GetParam()) {
    case 0:  // refused
        route.status = 503;
        route.reason = "Service Unavailable";
        break;
    case 1:  // a head that never ends within the limit
        route.interim = std::string(QaClient::BUG_ANSWER_HEAD_MAX_BYTES + 100, 'x');
        break;
    case 2:  // an identifier that would reach into the next request line
        route = Named("a b/../x HTTP/1.0");
        break;
    case 3:  // an identifier longer than any the server names
        route = Named(std::string(QaClient::BUG_IDENTIFIER_MAX_CHARS + 1, 'a'));
        break;
    default:  // no identifier header at all
        route = HttpPeerRoute();
        break;
    }
    m_http.SetAnswerProc([route](const std::string&, const std::string&) { return route; });
    const std::vector<std::string> pieces = Submit(u"subject", 40000);
    EXPECT_EQ(m_http.Requests(), 1u);
    EXPECT_EQ(m_identifier, "");
    ASSERT_GE(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], "0 7 0");
    EXPECT_EQ(pieces[3].substr(0, 2), "5 ");  // the identifier piece is empty: none sent
    EXPECT_EQ(m_ended.told, std::vector<bool>{true}) << "the report went, without its picture";
}

INSTANTIATE_TEST_SUITE_P(Answers, QaBugSubmitterBadAnswer, testing::Range(0, 5));

TEST(QaBugSubmitterOffline, AReportWithoutAGameConnectionIsDroppedAndSaysSo) {
    struct Ended final : QaClient::IBugReportNotify {
        void OnBugReportEnded(bool sent) override { told.push_back(sent); }
        std::vector<bool> told;
    } ended;
    const QaClient::BugReportTexts texts{u"a", u"b", u"", u""};
    CBugSubmitter submitter(texts, nullptr, 0, u"127.0.0.1", 1);
    submitter.SetNotify(&ended);
    submitter.Start();
    EXPECT_TRUE(submitter.Advance());
    EXPECT_EQ(ended.told, std::vector<bool>{false});
    EXPECT_TRUE(submitter.Advance());
    EXPECT_EQ(ended.told.size(), 1u) << "told once";
}

TEST(QaBugSubmitterPieces, TextsAreCutInto383CharacterPieces) {
    // Counted without a connection: the pieces are made, none is sent.
    EXPECT_EQ(QaClient::BugSendText(0, u"", false), 0u);
    EXPECT_EQ(QaClient::BugSendText(0, std::u16string(383, u'a').c_str(), false), 1u);
    EXPECT_EQ(QaClient::BugSendText(0, std::u16string(384, u'a').c_str(), true), 2u);
}

TEST(QaBugSubmitterAnswer, NothingOrAFewBytesYetIsAnIncompleteAnswer) {
    // No bytes may come as no buffer at all; a few bytes are shorter than the
    // blank line that ends a head.
    char identifier[QaClient::BUG_IDENTIFIER_MAX_CHARS + 1];
    EXPECT_EQ(QaClient::BugReadAnswer(nullptr, 0, identifier), QaClient::BugAnswer::Incomplete);
    const std::vector<char> few = {'H', 'T', '\r'};
    EXPECT_EQ(QaClient::BugReadAnswer(few.data(), few.size(), identifier), QaClient::BugAnswer::Incomplete);
    EXPECT_STREQ(identifier, "");
}

}  // namespace

TEST(QaBugSubmitterUploadServer, TheConfiguredServerIsAHostNameAndAnOptionalPort) {
    struct Case {
        const char16_t* text;
        bool ok;
        std::u16string host;
        uint16_t port;
    };
    const Case cases[] = {
        {u"127.0.0.1:40123", true, u"127.0.0.1", 40123},
        {u"shots.example-host.test", true, u"shots.example-host.test", 80},
        {u"host:65535", true, u"host", 65535},
        {u"", false, u"", 80},
        {nullptr, false, u"", 80},
        {u":8080", false, u"", 80},
        {u"host:", false, u"", 80},
        {u"host:0", false, u"", 80},
        {u"host:65536", false, u"", 80},
        {u"host:80x", false, u"", 80},
        {u"host:99999999999", false, u"", 80},
        // A Host line with more in it than a host.
        {u"host\r\nX-Injected: 1", false, u"", 80},
        {u"a b", false, u"", 80},
        {u"host/path", false, u"", 80},
    };
    for (const Case& c : cases) {
        char16_t host[QaClient::BUG_UPLOAD_HOST_MAX_CHARS + 1] = u"stale";
        uint16_t port = 1;
        EXPECT_EQ(QaClient::BugParseUploadServer(c.text, host, &port), c.ok);
        EXPECT_EQ(std::u16string(host), c.host);
        EXPECT_EQ(port, c.port);
    }
    // A host longer than a host name can be.
    const std::u16string longHost(QaClient::BUG_UPLOAD_HOST_MAX_CHARS + 1, u'a');
    char16_t host[QaClient::BUG_UPLOAD_HOST_MAX_CHARS + 1];
    uint16_t port = 0;
    EXPECT_FALSE(QaClient::BugParseUploadServer(longHost.c_str(), host, &port));
    EXPECT_EQ(host[0], u'\0');
    const std::u16string longest(QaClient::BUG_UPLOAD_HOST_MAX_CHARS, u'a');
    EXPECT_TRUE(QaClient::BugParseUploadServer(longest.c_str(), host, &port));
    EXPECT_EQ(std::u16string(host), longest);
}
