// The login against the portal test server: StartTls in plain text, then
// OpenSSL's TLS server on the same connection, then the Auth conversation.

#include "Services/PortalCli/PortalCliAuth.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/srp.h>
#include <pugixml.hpp>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Services/Base64/Base64.h"
#include "Services/Crypt/CptProtect.h"
#include "Core/Platform/Common/Address.h"
#include "Services/PortalCli/PortalCliAuthRequests.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhStore.h"
#include "Services/StsLib/StsAddress.h"
#include "Services/StsLib/StsSocket.h"
#include "Services/TlsRsa/TrX509.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Services/StsLib/StsTestSupport.h"
#include "tests/Services/Tls/TlsTestChain.h"
#include "tests/Support/LogCapture.h"

namespace PortalCliAuthTestLocal {

namespace {

constexpr char USER_G[] = "ABCDEF01-2345-6789-ABCD-EF0001020304";
constexpr char16_t PASSWORD[] = u"s3cret-Pass";

// A login's result object: what it heard, as text lines.
class CAuthResult final : public IPortalCliAuthNotify {
public:
    // A test ends this object as soon as the release line or flag shows;
    // the portal thread may still be leaving Record then.
    ~CAuthResult() { std::lock_guard<std::mutex> lock(m_lock); }

    void Release() override { Record("release", true); }
    void OnDone(const PortalCliShortError& error) override { Record("done " + std::to_string(error.code)); }
    void OnError(const StsError& error) override { Record("error " + std::to_string(error.code)); }
    void OnLoggedIn(const Guid& userId, bool emailVerified, const char* host) override {
        char text[40];
        GuidToStr(userId, text, sizeof text);
        Record(std::string("in ") + text + " " + std::to_string(emailVerified) + " " + host);
    }
    void OnAuthState(uint32_t type) override { Record("state " + std::to_string(type)); }
    void OnPromptHeader(const char16_t*) override { Record("header"); }
    void OnPromptInput(const char16_t*, const Guid&) override { Record("input"); }
    void OnProvider(const char* provider) override { Record(std::string("provider ") + provider); }

    // Waits until a line starts with the prefix; all lines so far.
    std::vector<std::string> WaitFor(const std::string& prefix) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
            for (const std::string& line : heard)
                if (line.rfind(prefix, 0) == 0)
                    return true;
            return false;
        });
        return heard;
    }
    std::vector<std::string> heard;
    std::atomic<bool> released{false};

private:
    void Record(const std::string& line, bool release = false) {
        std::lock_guard<std::mutex> lock(m_lock);
        heard.push_back(line);
        if (release)
            released = true;
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
};

// Listens for its own life: a check that fails and ends the test early
// leaves no listener behind that the library would call after it is gone.
class CLoggedOut final : public IPortalCliEventNotify {
public:
    CLoggedOut() { PortalCliRegisterListener(this); }
    ~CLoggedOut() { PortalCliUnregisterListener(this); }
    void OnLoggedOut() override { loggedOut = true; }
    void OnResumed() override { resumed = true; }
    void OnLoginFailed(const PortalCliShortError& error) override { failedCode = error.code; }
    void OnPasswordToken(uint32_t tokenVersion, const uint8_t* bytes, unsigned count) override {
        std::lock_guard<std::mutex> lock(m_lock);
        version = tokenVersion;
        sealed.assign(reinterpret_cast<const char*>(bytes), count);
    }
    std::string Sealed() {
        std::lock_guard<std::mutex> lock(m_lock);
        return sealed;
    }
    std::atomic<bool> loggedOut{false};
    std::atomic<bool> resumed{false};
    std::atomic<int> failedCode{-1};
    std::atomic<uint32_t> version{99};

private:
    std::mutex m_lock;
    std::string sealed;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : " | ") + line;
    return text;
}

// Lets the reconnect delay pass on the test's clock, then waits without
// moving it. The delay counts from the start of the link's last connect,
// which came before this call: moved on by the delay once, the clock makes
// the reconnect due whenever the client notices that the link went. Moving
// it on further while the new link comes up (slowly, on a loaded machine)
// would run the login's own time-outs out.
template <class F>
bool PassReconnectDelay(F done) {
    CFakeClock::AdvanceMs(StsSocketGetRetrySpacing() + 1);
    StsTimerWake();
    return TestWaitUntil(done);
}

// A data home of its own: the password token is sealed with the user's key.
class PortalCliAuthTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        TlsTestStandardChain().Trust();
        Start();
    }
    void TearDown() override {
        Stop();
        TrTrustAnchorsClear();
    }
    // A fresh portal server and client link.
    void Start() {
        m_peerOwner = std::make_unique<CPortalPeer>();
        StsAppStartConsole(u"Vl");
        PhStoreSetBuildId(77);
        const std::string address = "127.0.0.1:" + std::to_string(m_peerOwner->Port());
        PortalCliInitialize(111, address.c_str(), 6112, false, "portal.test");
        ASSERT_TRUE(TestWaitUntil([] { return PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS) == 1; }));
        ASSERT_TRUE(TestWaitUntil([&] { return m_peerOwner->Connections() == 1; }));
    }
    void Stop() {
        StsTestShutdown();
        m_peerOwner.reset();
    }

    std::unique_ptr<CPortalPeer> m_peerOwner;
    CPortalPeer& Peer() { return *m_peerOwner; }
};

}  // namespace

TEST_F(PortalCliAuthTest, InputTooLongOrNoSessionAnswersAtOnce) {
    CAuthResult tooLong;
    PortalCliLogin(u"ann", std::u16string(101, u'p').c_str(), -1, &tooLong, nullptr);
    EXPECT_EQ(Joined(tooLong.heard), "error 51 | release");
    CAuthResult logout;
    PortalCliLogout(&logout);
    EXPECT_EQ(Joined(logout.heard), "done 7 | release");
}

TEST_F(PortalCliAuthTest, PasswordLoginOverTlsThenLogout) {
    CLogCapture logs;
    Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    Peer().Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                  std::string("<Reply><UserId>") + USER_G +
                      "</UserId><EmailVerified>1</EmailVerified><PasswordToken>AQID+g==</PasswordToken>"
                      "<PasswordTokenVersion>srp2</PasswordTokenVersion></Reply>");
    Peer().Answer("Auth/LogoutMyClient", PORTAL_PEER_PASS);
    CLoggedOut listener;

    CAuthResult login;
    PortalCliLogin(u"ann@example.test", PASSWORD, 1, &login, nullptr);
    const std::vector<std::string> heard = login.WaitFor("release");
    EXPECT_EQ(Joined(heard), std::string("provider Hx | in ") + USER_G + " 1 portal.test | release");
    EXPECT_EQ(Peer().TlsHandshakes(), 1);
    Guid loggedIn = PortalCliGetLoggedIn();
    char text[40];
    GuidToStr(loggedIn, text, sizeof text);
    EXPECT_STREQ(text, USER_G);

    // The login's requests reached the server through TLS, read as XML.
    std::string body;
    ASSERT_TRUE(Peer().WaitFor("GetHostname", nullptr, &body));
    EXPECT_EQ(body, "<Request><LoginName>ann@example.test</LoginName><Provider>Hx</Provider></Request>");
    ASSERT_TRUE(Peer().WaitFor("StartSsoLogin", nullptr, &body));
    char encoded[64];
    Base64Encode(11, "s3cret-Pass", sizeof encoded, encoded);
    EXPECT_NE(body.find(std::string("<Password>") + encoded + "</Password>"), std::string::npos) << body;

    // The new token reached the listeners sealed, and opens to its bytes.
    EXPECT_EQ(listener.version.load(), 1u);
    const std::string sealed = listener.Sealed();
    EXPECT_EQ(sealed.find(std::string("\x01\x02\x03\xfa", 4)), std::string::npos);
    TArray<uint8_t> opened;
    ASSERT_TRUE(CryptUnprotectBytes(sealed.data(), static_cast<unsigned>(sealed.size()), &opened));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(opened.Data()), opened.Count()),
              std::string("\x01\x02\x03\xfa", 4));

    CAuthResult logout;
    PortalCliLogout(&logout);
    EXPECT_EQ(Joined(logout.WaitFor("release")), "error 0 | release");
    EXPECT_TRUE(TestWaitUntil([&] { return listener.loggedOut.load(); }));

    // No secret in any log line, raw or in Base64.
    for (const std::string& line : CLogCapture::Take()) {
        EXPECT_EQ(line.find("s3cret-Pass"), std::string::npos) << line;
        EXPECT_EQ(line.find(encoded), std::string::npos) << line;
    }
}

namespace {

struct EndOrPause {
    const char* name;
    std::string hostname;  // the GetHostname reply body
    PortalPeerKind loginKind;
    std::string loginBody;
    int loginCode;
    std::string expected;  // lines heard up to the first that ends or pauses it
    std::string until;
    // A paused login when its link goes: code 7, or the transport's
    // time-out code for the request still on the wire.
    std::string closed = "error 7";
};

const std::string HOST_SAME = "<Reply><Hostname>portal.test</Hostname><Local/></Reply>";

const EndOrPause END_OR_PAUSE[] = {
    {"NoHostNamed", "<Reply/>", PORTAL_PEER_BODY, "", 0, "error 4 | release", "release"},
    {"HostIsNoDnsName", "<Reply><Hostname>evil host/..</Hostname></Reply>", PORTAL_PEER_BODY, "", 0,
     "error 4 | release", "release"},
    {"HostTooLongForTheRecord",
     "<Reply><Hostname>" + std::string(60, 'a') + "." + std::string(60, 'b') + "." + std::string(60, 'c') +
         "</Hostname></Reply>",
     PORTAL_PEER_BODY, "", 0, "error 4 | release", "release"},
    {"PortalErrorPassesUnchanged", HOST_SAME, PORTAL_PEER_ERROR, "", 3005, "provider Hx | error 3005 | release",
     "release"},
    {"NoUserId", HOST_SAME, PORTAL_PEER_BODY, "<Reply><UserId>nonsense</UserId></Reply>", 0,
     "provider Hx | error 4 | release", "release"},
    {"CodeAskedFor", HOST_SAME, PORTAL_PEER_BODY, "<Reply><AuthType>Totp</AuthType></Reply>", 0,
     "provider Hx | state 6", "state"},
    {"EmailWithInputIsACode", HOST_SAME, PORTAL_PEER_BODY,
     "<Reply><AuthType>Email</AuthType><AuthPromptInput/></Reply>", 0, "provider Hx | state 5", "state"},
    {"EmailWaitsOnItsRequest", HOST_SAME, PORTAL_PEER_BODY,
     "<Reply><AuthType>Email</AuthType><RequestId>r1</RequestId></Reply>", 0, "provider Hx | state 4", "state",
     "error 42"},
    {"ApprovalWithoutRequestId", HOST_SAME, PORTAL_PEER_BODY, "<Reply><AuthType>Smartphone</AuthType></Reply>", 0,
     "provider Hx | error 4 | release", "release"},
    {"UnknownAuthType", HOST_SAME, PORTAL_PEER_BODY, "<Reply><AuthType>Carrier</AuthType></Reply>", 0,
     "provider Hx | error 4 | release", "release"},
    {"Prompts", HOST_SAME, PORTAL_PEER_BODY,
     "<Reply><AuthPromptHeader>Answer</AuthPromptHeader><AuthPromptInput><Message>Pet?</Message><InputId>" +
         std::string(USER_G) +
         "</InputId></AuthPromptInput><AuthPromptInput><Message>x</Message><InputId>bad</InputId>"
         "</AuthPromptInput></Reply>",
     0, "provider Hx | header | input | state 7", "state"},
};

}  // namespace

// Each case on a fresh server and link: a failed login closes its link.
TEST_F(PortalCliAuthTest, RepliesThatEndOrPauseTheLogin) {
    for (const EndOrPause& c : END_OR_PAUSE) {
        if (&c != END_OR_PAUSE) {
            Stop();
            Start();
        }
        Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, c.hostname);
        Peer().Answer("Auth/StartSsoLogin", c.loginKind, c.loginBody, c.loginCode);
        Peer().Answer("Auth/WaitForSsoAuthz", PORTAL_PEER_SILENT);
        CAuthResult login;
        PortalCliLogin(u"ann", PASSWORD, -1, &login, nullptr);
        EXPECT_EQ(Joined(login.WaitFor(c.until)), c.expected) << c.name;
        if (c.closed == "error 42") {
            // The caller hears the state before the wait goes out: the link
            // closes once the wait is on the wire, so that the transport
            // ends it.
            std::string body;
            EXPECT_TRUE(Peer().WaitFor("WaitForSsoAuthz", nullptr, &body)) << c.name;
            EXPECT_EQ(body, "<Request><RequestId>r1</RequestId></Request>") << c.name;
        }
        if (c.until != "release") {
            PortalCliCloseSession();
            EXPECT_EQ(Joined(login.WaitFor("release")), c.expected + " | " + c.closed + " | release") << c.name;
        }
    }
}

TEST_F(PortalCliAuthTest, ACodeAnswerFinishesTheLogin) {
    Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    Peer().Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY, "<Reply><AuthType>SMS</AuthType></Reply>");
    Peer().Answer("Auth/UpgradeSsoLogin", PORTAL_PEER_BODY,
                  std::string("<Reply><UserId>") + USER_G + "</UserId></Reply>");
    CAuthResult login;
    PortalCliLogin(u"ann", PASSWORD, -1, &login, nullptr);
    login.WaitFor("state");
    PortalCliSubmitOtp(u"123456", true);
    EXPECT_EQ(Joined(login.WaitFor("release")),
              std::string("provider Hx | state 1 | in ") + USER_G + " 0 portal.test | release");
    std::string body;
    ASSERT_TRUE(Peer().WaitFor("UpgradeSsoLogin", nullptr, &body));
    EXPECT_EQ(body, "<Request><Otp>123456</Otp><WhitelistIp/></Request>");
}

TEST_F(PortalCliAuthTest, PromptAnswersFinishTheLogin) {
    Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    Peer().Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                  "<Reply><AuthPromptHeader>Answer</AuthPromptHeader><AuthPromptInput><Message>Pet?</Message>"
                  "<InputId>" + std::string(USER_G) + "</InputId></AuthPromptInput></Reply>");
    Peer().Answer("Auth/UpgradeSsoLogin", PORTAL_PEER_BODY,
                  std::string("<Reply><UserId>") + USER_G + "</UserId></Reply>");
    CAuthResult login;
    PortalCliLogin(u"ann", PASSWORD, -1, &login, nullptr);
    login.WaitFor("state");
    Guid input = {};
    GuidFromStr(USER_G, &input);
    const PortalCliPromptInput answers[] = {{input, u"Rex"}};
    PortalCliSubmitAuthPrompt(answers, 1, false);
    EXPECT_EQ(Joined(login.WaitFor("release")),
              std::string("provider Hx | header | input | state 7 | in ") + USER_G + " 0 portal.test | release");
    std::string body;
    ASSERT_TRUE(Peer().WaitFor("UpgradeSsoLogin", nullptr, &body));
    EXPECT_EQ(body, std::string("<Request><AuthPromptInput><InputId>") + USER_G +
                        "</InputId><InputValue>Rex</InputValue></AuthPromptInput></Request>");
}

namespace {

// How the portal takes the resume after a logged-in session's link went.
struct ResumeCase {
    const char* name;
    bool forgetSessions;     // the server no longer keeps the TLS session
    bool refuseSession;      // the server refuses the login its resumed session carries
    int resumedHandshakes;   // the resume's handshake resumed the session
    bool byToken;            // the resume token went out
};

const ResumeCase RESUME_CASES[] = {
    {"ByTlsSession", false, false, 1, false},
    {"TokenWhenTheServerForgotTheSession", true, false, 0, true},
    {"TokenWhenTheServerRefusesTheSession", false, true, 1, true},
};

}  // namespace

TEST_F(PortalCliAuthTest, ALoggedInSessionWhoseLinkGoesResumesByTlsSessionThenToken) {
    constexpr char RESUME_G[] = "11111111-2222-3333-4444-555555555555";
    // The reconnect delay passes on a clock the test moves.
    CFakeClock clock(TimeGetMs());
    for (const ResumeCase& c : RESUME_CASES) {
        if (&c != RESUME_CASES) {
            Stop();
            Start();
        }
        Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
        Peer().Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                      std::string("<Reply><UserId>") + USER_G + "</UserId><ResumeToken>" + RESUME_G +
                          "</ResumeToken></Reply>");
        // Only a connection that resumed the TLS session is logged in
        // without a credential.
        if (c.refuseSession)
            Peer().AnswerResumed("Auth/StartSsoLogin", PORTAL_PEER_ERROR, "", 3005);
        else
            Peer().AnswerResumed("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                                 std::string("<Reply><UserId>") + USER_G + "</UserId></Reply>");
        Peer().Answer("Auth/Resume", PORTAL_PEER_BODY, std::string("<Reply><UserId>") + USER_G + "</UserId></Reply>");
        CLoggedOut listener;
        CAuthResult login;
        PortalCliLogin(u"ann", PASSWORD, -1, &login, nullptr);
        login.WaitFor("release");
        ASSERT_EQ(Peer().TlsHandshakes(), 1) << c.name;
        if (c.forgetSessions)
            Peer().ForgetTlsSessions();

        Peer().Drop();
        // The link comes back after the reconnect delay, on the STS clock.
        EXPECT_TRUE(PassReconnectDelay([&] { return listener.resumed.load(); })) << c.name;
        EXPECT_EQ(Peer().TlsHandshakes(), 2) << c.name;
        EXPECT_EQ(Peer().TlsResumed(), c.resumedHandshakes) << c.name;
        std::string body;
        if (c.resumedHandshakes) {
            // The resumed TLS session says who this is: no credential.
            ASSERT_TRUE(Peer().WaitFor("StartSsoLogin", nullptr, &body, 1)) << c.name;
            EXPECT_EQ(body, "<Request><Provider>Hx</Provider><LoginName/><Scopes>_self full_economy</Scopes>"
                            "</Request>")
                << c.name;
        }
        EXPECT_EQ(Peer().WaitFor("Resume", nullptr, &body, 0, c.byToken ? 20000 : 200), c.byToken) << c.name;
        if (c.byToken) {
            EXPECT_EQ(body, std::string("<Request><UserId>") + USER_G + "</UserId><ResumeToken>" + RESUME_G +
                                "</ResumeToken><Scopes>_self full_economy</Scopes></Request>")
                << c.name;
        }
    }
}

TEST_F(PortalCliAuthTest, AResumeWithNothingSavedFailsAndALogoutLeavesNothingToResume) {
    CLoggedOut listener;
    PortalCliResume();
    EXPECT_EQ(listener.failedCode.load(), 7);

    Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    Peer().Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                  std::string("<Reply><UserId>") + USER_G +
                      "</UserId><ResumeToken>11111111-2222-3333-4444-555555555555</ResumeToken></Reply>");
    Peer().Answer("Auth/LogoutMyClient", PORTAL_PEER_PASS);
    CAuthResult login, logout;
    PortalCliLogin(u"ann", PASSWORD, -1, &login, nullptr);
    login.WaitFor("release");
    PortalCliLogout(&logout);
    EXPECT_EQ(Joined(logout.WaitFor("release")), "error 0 | release");
    listener.failedCode = -1;
    PortalCliResume();
    EXPECT_EQ(listener.failedCode.load(), 7);
    EXPECT_EQ(Peer().TlsHandshakes(), 1);
}

TEST_F(PortalCliAuthTest, ALinkThatGoesAtShutdownStartsNoResume) {
    Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    Peer().Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                  std::string("<Reply><UserId>") + USER_G +
                      "</UserId><ResumeToken>11111111-2222-3333-4444-555555555555</ResumeToken></Reply>");
    CAuthResult login;
    PortalCliLogin(u"ann", PASSWORD, -1, &login, nullptr);
    login.WaitFor("release");
    // The shutdown closes the logged-in link: a resume started then would
    // outlive the client and log in on the next one's link.
    Stop();
    Start();
    CAuthResult noSession;
    PortalCliCreateSsoAccount(u"Ann", 2, -1, &noSession);
    EXPECT_EQ(Joined(noSession.heard), "done 7 | release");
    EXPECT_FALSE(Peer().WaitFor("StartTls", nullptr, nullptr, 0, 300));
}

TEST_F(PortalCliAuthTest, StoredTokenLoginSendsTheOpenedTokenOrIsRefusedAtOnce) {
    const uint8_t plain[] = {1, 2, 3, 250};
    TArray<uint8_t> sealed;
    ASSERT_TRUE(CryptProtectBytes(plain, sizeof plain, &sealed));
    // Refused before anything is sent: an SSO token without provider, and
    // bytes that do not open.
    CAuthResult noProvider, damaged;
    PortalCliLoginWithToken(u"ann", 255, sealed.Data(), sealed.Count(), -1, &noProvider, nullptr);
    EXPECT_EQ(Joined(noProvider.heard), "done 11 | release");
    PortalCliLoginWithToken(u"ann", 1, "\x01garbage", 8, -1, &damaged, nullptr);
    EXPECT_EQ(Joined(damaged.heard), "done 11 | release");

    Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    Peer().Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                  std::string("<Reply><UserId>") + USER_G + "</UserId></Reply>");
    CAuthResult login;
    PortalCliLoginWithToken(u"ann", 1, sealed.Data(), sealed.Count(), -1, &login, nullptr);
    EXPECT_EQ(Joined(login.WaitFor("release")),
              std::string("provider Hx | in ") + USER_G + " 0 portal.test | release");
    std::string body;
    ASSERT_TRUE(Peer().WaitFor("StartSsoLogin", nullptr, &body));
    EXPECT_NE(body.find("<PasswordToken>AQID+g==</PasswordToken><PasswordType>srp2</PasswordType>"),
              std::string::npos)
        << body;
}

TEST_F(PortalCliAuthTest, AServerTheClientDoesNotTrustEndsTheLoginWithATlsError) {
    TrTrustAnchorsClear();
    TlsTestCertPlan plan;
    plan.commonName = "Someone Else";
    plan.ca = true;
    const TlsTestCert stranger = TlsTestMakeCert(plan, TlsTestSharedKey(3), nullptr, TlsTestSharedKey(3));
    const std::string pem = TlsTestPem(stranger.get());
    TrTrustAnchorsLoadPem(pem.data(), static_cast<uint32_t>(pem.size()));
    CAuthResult login;
    PortalCliLogin(u"ann", PASSWORD, -1, &login, nullptr);
    const std::vector<std::string> heard = login.WaitFor("release");
    ASSERT_EQ(heard.size(), 2u) << Joined(heard);
    EXPECT_EQ(heard[0], "error " + std::to_string(PortalCliAuthAlertError(42)));
    EXPECT_EQ(Peer().TlsHandshakes(), 0);
}

TEST_F(PortalCliAuthTest, ALoginWithoutALinkWaitsItsTimeOutThenFailsWith42) {
    Stop();
    {
        // A life of the library on a clock set by hand.
        CFakeClock clock(100000);
        // Nothing listens on port 1: the client keeps trying, the login waits.
        StsAppStartConsole(u"Vl");
        PortalCliInitialize(111, "127.0.0.1:1", 6112, false, "portal.test");
        CAuthResult login;
        PortalCliLogin(u"ann", PASSWORD, -1, &login, nullptr);
        StsTestAdvance(PORTAL_AUTH_TIMEOUT_MS - 1);
        EXPECT_EQ(Joined(login.heard), "");
        StsTestAdvance(2);
        EXPECT_EQ(Joined(login.WaitFor("release")), "error 42 | release");
        Stop();
    }
    Start();
}

TEST_F(PortalCliAuthTest, ALoginAfterAFailedOneWaitsForTheNextLink) {
    // The reconnect delay passes on a clock the test moves.
    CFakeClock clock(TimeGetMs());
    Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    Peer().Answer("Auth/StartSsoLogin", PORTAL_PEER_ERROR, "", 3005);
    CAuthResult first;
    PortalCliLogin(u"ann", PASSWORD, -1, &first, nullptr);
    EXPECT_EQ(Joined(first.WaitFor("release")), "provider Hx | error 3005 | release");

    // The failed login closes its link; the retry must not go into it.
    Peer().Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY, std::string("<Reply><UserId>") + USER_G + "</UserId></Reply>");
    CAuthResult second;
    PortalCliLogin(u"ann", PASSWORD, -1, &second, nullptr);
    EXPECT_TRUE(PassReconnectDelay([&] { return second.released.load(); }));
    EXPECT_EQ(Joined(second.heard), std::string("provider Hx | in ") + USER_G + " 0 portal.test | release");
    EXPECT_EQ(Peer().Connections(), 2u);
    EXPECT_EQ(Peer().TlsHandshakes(), 2);
}

namespace {

uint16_t s_movedPort;

// The host the portal names resolves to the test server.
void PortalMoveLookup(uint32_t* outId, const char16_t* host, uint16_t, IAddressLookupNotify* notify) {
    *outId = 1;
    NetAddress address;
    AddressParseA(&address, "127.0.0.1", s_movedPort);
    notify->OnLookup(host, 1, &address);
}
void PortalMoveCancel(uint32_t) {}

}  // namespace

TEST_F(PortalCliAuthTest, AHostOutsideThisLinkMovesTheLoginToANewLink) {
    s_movedPort = Peer().Port();
    StsAddressSetLookup(&PortalMoveLookup, &PortalMoveCancel);
    // Not local: the client connects to the named host, and TLS starts
    // again there.
    Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname></Reply>");
    Peer().Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY, std::string("<Reply><UserId>") + USER_G + "</UserId></Reply>");
    CAuthResult login;
    PortalCliLogin(u"ann", PASSWORD, -1, &login, nullptr);
    EXPECT_TRUE(PassReconnectDelay([&] { return login.released.load(); }));
    EXPECT_EQ(Joined(login.heard), std::string("provider Hx | in ") + USER_G + " 0 portal.test | release");
    // The host is asked once: asked again on the new link, the same answer
    // would move the login on and on.
    EXPECT_EQ(Peer().TlsHandshakes(), 2);
    EXPECT_TRUE(Peer().WaitFor("StartTls", nullptr, nullptr, 1));
    StsAddressSetLookup(nullptr, nullptr);
    // The old link closes after the new one came up: one link is counted,
    // whichever order the two took.
    EXPECT_TRUE(TestWaitUntil([] { return PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS) == 1; }))
        << PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS);
}

TEST_F(PortalCliAuthTest, RequestsThisClientAnswersItself) {
    CAuthResult refused, noSession;
    PortalCliRefuseRequest(&refused);
    EXPECT_EQ(Joined(refused.heard), "done 51 | release");
    PortalCliCreateSsoAccount(u"Ann", 2, -1, &noSession);
    EXPECT_EQ(Joined(noSession.heard), "done 7 | release");

    const uint8_t plain[] = {9, 8, 7};
    TArray<uint8_t> sealed;
    ASSERT_TRUE(CryptProtectBytes(plain, sizeof plain, &sealed));
    EXPECT_TRUE(PortalCliTokenIsReadable(sealed.Data(), sealed.Count()));
    sealed[sealed.Count() - 1] ^= 1;
    EXPECT_FALSE(PortalCliTokenIsReadable(sealed.Data(), sealed.Count()));
    EXPECT_FALSE(PortalCliTokenIsReadable("", 0));
}

TEST_F(PortalCliAuthTest, ADomainLoginWithoutPasswordOrTokenEndsWithAClearReason) {
    CLogCapture logs;
    Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    CAuthResult login;
    PortalCliLogin(u"CORP\\ann", u"", -1, &login, nullptr);
    EXPECT_EQ(Joined(login.WaitFor("release")), "error 51 | release");
    // A domain login is the portal's own provider.
    std::string body;
    ASSERT_TRUE(Peer().WaitFor("GetHostname", nullptr, &body));
    EXPECT_EQ(body, "<Request><LoginName>CORP\\ann</LoginName><Provider>Portal</Provider></Request>");
    bool said = false;
    for (const std::string& line : CLogCapture::Take())
        said = said || line.find("NTLM") != std::string::npos;
    EXPECT_TRUE(said);
}

namespace {

// A scripted integrated-authentication context (this system has no real
// one): its first token is "N1", it answers the portal's "S1" with "N2" and
// fails on anything else with code 1326.
class CScriptedNtlm final : public IPortalCliNtlmContext {
public:
    void Destroy() override { s_destroyed.fetch_add(1); }
    bool NextToken(const uint8_t* in, unsigned inBytes, TArray<uint8_t>* out) override {
        const std::string given(reinterpret_cast<const char*>(in), inBytes);
        const char* answer = !in ? "N1" : given == "S1" ? "N2" : nullptr;
        if (!answer)
            return false;
        out->Assign(reinterpret_cast<const uint8_t*>(answer), 2);
        return true;
    }
    uint32_t ErrorCode() const override { return 1326; }

    static inline std::atomic<int> s_destroyed{0};
    static inline std::string s_made;
};

IPortalCliNtlmContext* ScriptedNtlmCreate(const char* loginName, unsigned domainChars, const char* user) {
    static CScriptedNtlm context;
    CScriptedNtlm::s_made = std::string(loginName, domainChars) + "|" + user;
    return &context;
}

}  // namespace

TEST_F(PortalCliAuthTest, ADomainLoginSpeaksThroughTheIntegratedContextWhenTheSystemHasOne) {
    PortalCliSetNtlmFactory(ScriptedNtlmCreate);
    Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    // "S1", then the login's end; a second round gets "S2", which fails.
    Peer().Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY, "<Reply><KeyData>UzE=</KeyData></Reply>");
    Peer().Answer("Auth/UpgradeSsoLogin", PORTAL_PEER_BODY, std::string("<Reply><UserId>") + USER_G + "</UserId></Reply>");
    CScriptedNtlm::s_destroyed = 0;
    CAuthResult login;
    PortalCliLogin(u"CORP\\ann;x", u"", -1, &login, nullptr);
    EXPECT_EQ(Joined(login.WaitFor("release")), std::string("provider Portal | in ") + USER_G + " 0 portal.test | release");
    EXPECT_EQ(CScriptedNtlm::s_made, "CORP|ann");
    EXPECT_EQ(CScriptedNtlm::s_destroyed.load(), 1);
    std::string body;
    ASSERT_TRUE(Peer().WaitFor("StartSsoLogin", nullptr, &body));
    EXPECT_NE(body.find("<KeyData>TjE=</KeyData>"), std::string::npos) << body;
    ASSERT_TRUE(Peer().WaitFor("UpgradeSsoLogin", nullptr, &body));
    EXPECT_EQ(body, "<Request><KeyData>TjI=</KeyData></Request>");

    Stop();
    Start();
    Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    Peer().Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY, "<Reply><KeyData>UzI=</KeyData></Reply>");
    CAuthResult refused;
    PortalCliLogin(u"CORP\\ann", u"", -1, &refused, nullptr);
    EXPECT_EQ(Joined(refused.WaitFor("release")), "provider Portal | error 1326 | release");
    PortalCliSetNtlmFactory(nullptr);
}

TEST_F(PortalCliAuthTest, AnAccountCreatedDuringTheLoginFinishesIt) {
    Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    Peer().Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY, "<Reply><AuthType>Totp</AuthType></Reply>");
    Peer().Answer("Auth/CreateSsoAccount", PORTAL_PEER_BODY,
                  std::string("<Reply><UserId>") + USER_G + "</UserId></Reply>");
    CAuthResult login, account;
    PortalCliLogin(u"ann", PASSWORD, -1, &login, nullptr);
    login.WaitFor("state");
    PortalCliCreateSsoAccount(u"Ann", 2, 1, &account);
    EXPECT_EQ(Joined(account.heard), "done 0 | release");
    EXPECT_EQ(Joined(login.WaitFor("release")),
              std::string("provider Hx | state 6 | in ") + USER_G + " 0 portal.test | release");
    std::string body;
    ASSERT_TRUE(Peer().WaitFor("CreateSsoAccount", nullptr, &body));
    EXPECT_EQ(body, "<Request><UserCenter>2</UserCenter><UserName>Ann</UserName><Language>ko</Language></Request>");
}

}  // namespace PortalCliAuthTestLocal

namespace PortalCliAuthTestLocal {

namespace {

// ---- The password hashes as OpenSSL computes them ----

std::string OracleDigest(const EVP_MD* md, const std::string& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned bytes = 0;
    EVP_Digest(data.data(), data.size(), out, &bytes, md, nullptr);
    return std::string(reinterpret_cast<const char*>(out), bytes);
}

std::string OracleLower(std::string text) {
    for (char& c : text)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return text;
}

// The legacy hash: SHA-1 of the password, then the lower-case login name,
// as UTF-16LE (ASCII test texts), kept as the five state words each stored
// least significant byte first.
std::string OracleLegacyHash(const std::string& name, const std::string& password) {
    std::string wide;
    for (char c : password + OracleLower(name)) {
        wide += c;
        wide += '\0';
    }
    std::string digest = OracleDigest(EVP_sha1(), wide);
    for (size_t i = 0; i + 4 <= digest.size(); i += 4)
        std::reverse(digest.begin() + static_cast<long>(i), digest.begin() + static_cast<long>(i) + 4);
    return digest;
}

// The digest of (name, password) of each password type.
std::string OraclePasswordDigest(uint32_t type, const std::string& name, const std::string& password) {
    if (type == PH_PASSWORD_SRP)
        return OracleDigest(EVP_sha256(), name + ":" + password);
    return OracleDigest(EVP_sha1(), OracleLower(name) + ":" + password);
}

// The srp2 verifier of RFC 5054's 1024-bit group for the salt, by OpenSSL's
// SRP functions (deprecated in OpenSSL 3, kept as the reference here).
std::string OracleSrp2Verifier(const std::string& name, const std::string& password, const std::string& salt) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const SRP_gN* group = SRP_get_default_gN("1024");
    BIGNUM* s = BN_bin2bn(reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), nullptr);
    BIGNUM* v = nullptr;
    std::string out;
    if (group && SRP_create_verifier_BN(OracleLower(name).c_str(), password.c_str(), &s, &v, group->N, group->g)) {
        out.resize(static_cast<size_t>(BN_num_bytes(v)));
        BN_bn2bin(v, reinterpret_cast<unsigned char*>(out.data()));
    }
    BN_clear_free(v);
    BN_free(s);
#pragma GCC diagnostic pop
    return out;
}

std::string RequestElement(const std::string& xml, const char* name) {
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    return doc.child("Request").child(name).text().get();
}

std::string Unbase64(const std::string& text) {
    TArray<uint8_t> bytes;
    Base64DecodeToArray(&bytes, text.c_str(), static_cast<unsigned>(text.size()));
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
}

std::string Opened(const std::string& sealed) {
    TArray<uint8_t> plain;
    if (!CryptUnprotectBytes(sealed.data(), static_cast<unsigned>(sealed.size()), &plain))
        return "(does not open)";
    return std::string(reinterpret_cast<const char*>(plain.Data()), plain.Count());
}

class CPassFail final : public IPortalCliResultNotify {
public:
    void AddRef() override {}
    void Release() override {}
    void OnResult(const StsError& error) override { code = static_cast<int>(error.code); }
    std::atomic<int> code{-1};
};

}  // namespace

TEST_F(PortalCliAuthTest, PasswordHashesReachThePortalAsOpenSslComputesThem) {
    const std::string password = "s3cret-Pass";
    Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    // An srp token: the login upgrades the account to srp2.
    Peer().Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                  std::string("<Reply><UserId>") + USER_G +
                      "</UserId><PasswordToken>BQYH</PasswordToken><PasswordTokenVersion>srp</PasswordTokenVersion>"
                      "</Reply>");
    Peer().Answer("Auth/ChangeMyPassword", PORTAL_PEER_PASS);
    Peer().Answer("Auth/ChangeMyLoginName", PORTAL_PEER_PASS);
    CLoggedOut listener;
    PortalCliProvider provider;
    provider.name = "Portal";
    CAuthResult login;
    PortalCliLogin(u"Ann", PASSWORD, -1, &login, &provider);
    EXPECT_EQ(Joined(login.WaitFor("release")), std::string("provider Portal | in ") + USER_G + " 0 portal.test | release");

    std::string body;
    ASSERT_TRUE(Peer().WaitFor("ChangeMyPassword", nullptr, &body));
    EXPECT_EQ(RequestElement(body, "OldPasswordHash"), "BQYH");
    EXPECT_EQ(RequestElement(body, "OldPasswordType"), "srp");
    EXPECT_EQ(RequestElement(body, "PasswordType"), "srp2");
    const std::string salt = Unbase64(RequestElement(body, "Salt"));
    EXPECT_EQ(salt.size(), 8u);
    EXPECT_TRUE(Unbase64(RequestElement(body, "Verifier")) == OracleSrp2Verifier("Ann", password, salt));
    EXPECT_TRUE(Unbase64(RequestElement(body, "Vl1PasswordHash")) == OracleLegacyHash("Ann", password));
    // Once the portal agrees, the srp2 token is announced (sealed).
    EXPECT_TRUE(TestWaitUntil([&] { return listener.version.load() == PH_PASSWORD_SRP2; }));
    EXPECT_TRUE(Opened(listener.Sealed()) == OraclePasswordDigest(PH_PASSWORD_SRP2, "Ann", password));

    // A login name change carries the hashes of both names in the type asked.
    for (const uint32_t type : {PH_PASSWORD_SRP, PH_PASSWORD_SRP2}) {
        CPassFail rename;
        PortalCliChangeMyLoginName(u"Ann", PASSWORD, type, u"Bea", &rename);
        EXPECT_TRUE(TestWaitUntil([&] { return rename.code.load() == 0; })) << type;
        ASSERT_TRUE(Peer().WaitFor("ChangeMyLoginName", nullptr, &body, type == PH_PASSWORD_SRP ? 0 : 1)) << type;
        EXPECT_EQ(RequestElement(body, "LoginName"), "Bea");
        EXPECT_EQ(RequestElement(body, "PasswordType"), PhCommonGetPasswordTypeName(type));
        EXPECT_EQ(RequestElement(body, "OldPasswordType"), PhCommonGetPasswordTypeName(type));
        EXPECT_TRUE(Unbase64(RequestElement(body, "PasswordHash")) == OraclePasswordDigest(type, "Bea", password))
            << type;
        EXPECT_TRUE(Unbase64(RequestElement(body, "OldPasswordHash")) == OraclePasswordDigest(type, "Ann", password))
            << type;
        EXPECT_TRUE(Unbase64(RequestElement(body, "Vl1PasswordHash")) == OracleLegacyHash("Bea", password)) << type;
    }
}

TEST_F(PortalCliAuthTest, APasswordUpgradeTheServerRefusesIsLoggedAndAnnouncesNothing) {
    CLogCapture logs;
    Peer().Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    Peer().Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                  std::string("<Reply><UserId>") + USER_G +
                      "</UserId><PasswordToken>BQYH</PasswordToken><PasswordTokenVersion>vl1</PasswordTokenVersion>"
                      "</Reply>");
    Peer().Answer("Auth/ChangeMyPassword", PORTAL_PEER_ERROR, "", 3001);
    CLoggedOut listener;
    PortalCliProvider provider;
    provider.name = "Portal";
    CAuthResult login;
    PortalCliLogin(u"Ann", PASSWORD, -1, &login, &provider);
    login.WaitFor("release");
    std::string body;
    ASSERT_TRUE(Peer().WaitFor("ChangeMyPassword", nullptr, &body));
    EXPECT_EQ(RequestElement(body, "OldPasswordType"), "vl1");
    bool logged = false;
    EXPECT_TRUE(TestWaitUntil([&] {
        for (const std::string& line : CLogCapture::Take())
            logged = logged || line.find("Failed to upgrade password") != std::string::npos;
        return logged;
    }));
    // Only the token of the login reply was announced.
    EXPECT_EQ(listener.version.load(), PH_PASSWORD_VL1);
}

}  // namespace PortalCliAuthTestLocal
