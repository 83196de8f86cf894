/*
 * Sends crash mails to a small SMTP peer inside the test and compares what the peer received, byte
 * for byte where the format matters. MakeMail supplies a fixed sender, subject and recipient list,
 * so a test varies just the server, the report and the notes. After a send the test waits for the
 * peer's recorded session before looking at it. The last two tests need no connection: they check
 * how the server text is parsed and how the subject and headers are built.
 */
#include "Engine/Error/Linux/ErrLinuxMail.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "tests/Peers/SmtpPeer.h"

namespace {

// The recipient list mixes "; " and ";" on purpose: the sender has to split at the semicolon and
// drop the blank before the second address.
CrashMail MakeMail(const std::string& server, const char* report, const char* notes) {
    return CrashMail{server.c_str(), "first@a.invalid; second@b.invalid;third@c.invalid", "noreply@a.invalid",
                     "a.invalid", "Error:Assertion Vl2:7 (Main.cpp:12)", report, notes};
}

// A port on which nothing listens.
uint16_t ClosedPort() {
    // The zeroed address leaves the port at 0, so bind lets the kernel pick a free one and
    // getsockname tells which. The socket is closed without a listen, so a connection to that port
    // is refused.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace

TEST(ErrLinuxMail, SendsTheReportToEveryRecipient) {
    CSmtpPeer peer;
    const std::string server = peer.Server();
    const CrashMail mail = MakeMail(server, "*--> Crash <--*\r\nAssertion: x \r\n", "it broke\nwhen I jumped");
    ASSERT_TRUE(CrashMailSend(mail, 10000, nullptr));
    CSmtpPeer::Session session;
    ASSERT_TRUE(peer.WaitSession(&session, 10000));
    EXPECT_TRUE(session.serviceByte);
    EXPECT_EQ(session.helo, "a.invalid");
    EXPECT_EQ(session.from, "noreply@a.invalid");
    EXPECT_EQ(session.recipients, (std::vector<std::string>{"first@a.invalid", "second@b.invalid", "third@c.invalid"}));
    // The whole message in order: headers, empty line, report, sender, notes. The bare line feed
    // in the notes has become CR LF, and the closing dot stands on a line of its own.
    EXPECT_EQ(session.data,
              "From: noreply@a.invalid\r\n"
              "To: first@a.invalid; second@b.invalid;third@c.invalid\r\n"
              "Subject: Error:Assertion Vl2:7 (Main.cpp:12)\r\n"
              "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\n"
              "*--> Crash <--*\r\nAssertion: x \r\n"
              "\r\n*--> Email from <--*\r\nnoreply@a.invalid\r\n\r\n"
              "User notes:\r\nit broke\r\nwhen I jumped\r\n"
              "\r\n.\r\n");
    EXPECT_TRUE(session.quit);
}

TEST(ErrLinuxMail, NoLineOfTheTextEndsTheMessageEarly) {
    CSmtpPeer peer;
    const std::string server = peer.Server();
    // A lone "." line, a line starting with '.', and lone LF and CR line ends.
    const CrashMail mail = MakeMail(server, "one\n.\n.hidden\rtwo\r\n", ".\r\nquit");
    ASSERT_TRUE(CrashMailSend(mail, 10000, nullptr));
    CSmtpPeer::Session session;
    ASSERT_TRUE(peer.WaitSession(&session, 10000));
    // In SMTP a line holding a single dot ends the message, so a line that begins with a dot gets
    // a second one: "." arrives as ".." and ".hidden" as "..hidden". The lone LF and the lone CR
    // both arrive as CR LF; otherwise a dot behind one of them could escape the doubling.
    EXPECT_NE(session.data.find("\r\n\r\none\r\n..\r\n..hidden\r\ntwo\r\n\r\n*--> Email from"), std::string::npos)
        << session.data;
    EXPECT_NE(session.data.find("User notes:\r\n..\r\nquit\r\n\r\n.\r\n"), std::string::npos) << session.data;
    // The first match is also the last five bytes, so the end mark occurs once, after the notes.
    EXPECT_EQ(session.data.find("\r\n.\r\n"), session.data.size() - 5);
    EXPECT_TRUE(session.quit);
}

// The peer's reply to the message decides the result: 250 accepts it, while the permanent 554 and
// the temporary 452 both count as not sent. The first case also uses a greeting of several lines,
// which the sender has to read to its end.
TEST(ErrLinuxMail, OnlyAnAcceptedMessageCountsAsSent) {
    struct Case {
        const char* reply;
        bool multiLineGreeting;
        bool sent;
    } cases[] = {
        {"250 queued", true, true},
        {"554 rejected", false, false},
        {"452 try later", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        CSmtpPeer peer(c.reply, c.multiLineGreeting);
        const std::string server = peer.Server();
        EXPECT_EQ(CrashMailSend(MakeMail(server, "report", ""), 10000, nullptr), c.sent);
        CSmtpPeer::Session session;
        ASSERT_TRUE(peer.WaitSession(&session, 10000));
        EXPECT_EQ(session.quit, c.sent);
        // The message did arrive in the refused cases as well, so their failure comes from the
        // reply and not from an earlier break.
        EXPECT_FALSE(session.data.empty());
    }
}

// Three ways to fail: a refused connection, a port that is no number, and a cancel flag already
// set before the call. For the last the peer is up and reachable, which leaves the flag as the
// cause.
TEST(ErrLinuxMail, UnreachableOrCancelledSendsFail) {
    const std::string closed = "127.0.0.1:" + std::to_string(ClosedPort());
    EXPECT_FALSE(CrashMailSend(MakeMail(closed, "r", ""), 10000, nullptr));
    EXPECT_FALSE(CrashMailSend(MakeMail("127.0.0.1:port", "r", ""), 10000, nullptr));

    CSmtpPeer peer;
    const std::string server = peer.Server();
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(CrashMailSend(MakeMail(server, "r", ""), 10000, &cancel));
}

TEST(ErrLinuxMail, ServerTextGivesHostAndPort) {
    // Without a port 25 is used. The number's prefix picks its base: 0x17e8 is 6120 and 010 is
    // octal 8. An empty port, letters, 70000 (above 65535) and an empty host are refused.
    struct Case {
        const char* server;
        bool ok;
        const char* host;
        unsigned port;
    } cases[] = {
        {"mail.a.invalid", true, "mail.a.invalid", 25}, {"mail.a.invalid:6112", true, "mail.a.invalid", 6112},
        {"h:0x17e8", true, "h", 6120},                  {"h:010", true, "h", 8},
        {"h:", false, "h", 25},                          {"h:port", false, "h", 25},
        {"h:70000", false, "h", 25},                     {":25", false, "", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        char host[CRASH_MAIL_HOST_BYTES];
        unsigned port = 0;
        EXPECT_EQ(CrashMailParseServer(c.server, host, sizeof(host), &port), c.ok);
        // After a refusal the outputs are not compared, so host and port in those rows are not
        // checked.
        if (c.ok) {
            EXPECT_STREQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST(ErrLinuxMail, SubjectNamesTheFailureAndItsNotes) {
    char subject[CRASH_MAIL_SUBJECT_BYTES];
    CrashMailFormatSubject(subject, sizeof(subject), "Assertion", "Vl2", "4711", "Main.cpp", "12", false);
    EXPECT_STREQ(subject, "Error:Assertion Vl2:4711 (Main.cpp:12)");
    CrashMailFormatSubject(subject, sizeof(subject), "Exception", "Vl2\r\nBcc: x", "0", "a.cpp", "3", true);
    // CR and LF each become a blank, hence the two blanks before "Bcc": the text stays inside the
    // subject and starts no header.
    EXPECT_STREQ(subject, "Error:Exception Vl2  Bcc: x:0 (a.cpp:3) (notes)");

    // Values that would open a header or a command of their own lose their
    // line breaks and brackets.
    const CrashMail mail = {"h", "a@b.invalid>\r\nrcpt to:<evil@c.invalid", "s@b.invalid", "b.invalid", "subject",
                            "r", ""};
    TString<char> message;
    CrashMailBuildMessage(mail, &message);
    // In an address the line break and the brackets are removed, not replaced, so both parts run
    // together in one harmless "To:" line.
    EXPECT_NE(std::string(message.Str()).find("To: a@b.invalidrcpt to:evil@c.invalid\r\n"), std::string::npos)
        << message.Str();
}
