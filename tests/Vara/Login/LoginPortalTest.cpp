// The login context with the client's own services against the loopback
// portal and login server: the portal checks the password (over TLS) and
// hands out the game token, the login server takes the account login with
// it. Second factors and the stored password token go the same way.

#include "Vara/Login/LoginPortal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Basics/Language.h"
#include "Services/Crypt/CptProtect.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsSocket.h"
#include "Services/TlsRsa/TrX509.h"
#include "Vara/Launcher/Launcher.h"
#include "Vara/Login/Login.h"
#include "Vara/Login/LoginRemember.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Vara/Launcher/LauncherRecordingView.h"
#include "tests/Services/Tls/TlsTestChain.h"
#include "tests/Vara/Net/NetTestSupport.h"

using namespace LoginClient;

namespace {

constexpr char USER_G[] = "5E1EC7ED-0000-4000-8000-00000000A11C";
constexpr char TOKEN_G[] = "70CE0000-1111-4222-8333-444455556666";
const std::string LOGGED_IN = std::string("<Reply><UserId>") + USER_G +
                              "</UserId><EmailVerified>1</EmailVerified><PasswordToken>AQID+g==</PasswordToken>"
                              "<PasswordTokenVersion>srp2</PasswordTokenVersion></Reply>";

// What the login context told its listeners, as text lines.
class CHeard final : public INotify {
public:
    void OnLoginSuccess() override { Add("success"); }
    void OnLoginError(const ErrorRecord& error, uint32_t, uint32_t) override {
        Add("error " + std::to_string(error.error));
    }
    void OnAuthTotpBegin() override { Add("totp"); }
    void OnAuthPrompts(const LoginPrompt*, const char16_t*, unsigned count) override {
        Add("prompts " + std::to_string(count));
    }
    void OnLogoutComplete() override { Add("logged out"); }
    void OnLoginCancel() override { Add("cancelled"); }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }
    bool Has(const std::string& line) {
        for (const std::string& heard : Lines())
            if (heard == line)
                return true;
        return false;
    }

private:
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.push_back(line);
    }
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// The portal's announcement of a new stored password token, sealed.
class CTokenListener final : public IPortalCliEventNotify {
public:
    void OnPasswordToken(uint32_t tokenVersion, const uint8_t* bytes, unsigned count) override {
        std::lock_guard<std::mutex> lock(m_lock);
        version = tokenVersion;
        sealed.assign(reinterpret_cast<const char*>(bytes), count);
    }
    std::string Sealed() {
        std::lock_guard<std::mutex> lock(m_lock);
        return sealed;
    }
    std::atomic<uint32_t> version{0};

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

class LoginPortalTest : public NetClientTest {
protected:
    void SetUp() override {
        StsSocketSetRetrySpacing(PORTAL_PEER_RETRY_SPACING_MS);
        NetClientTest::SetUp();
        LanguageStartup();
        LoginClientStartup();
        LoginClientSetServices(LoginClientGetClientServices());
        // The client's own glue logs the portal out with the account.
        NetVaraClientSettings settings = {};
        settings.programId = 111;
        settings.buildId = 62094;
        settings.hooks.portalLogout = LoginPortalLogout;
        settings.hooks.portalRelogin = LoginPortalRelogin;
        NetVaraClientConfigure(settings);
        LoginClientGet()->AddListener(&m_heard);
        LoginClientGet()->Start();
        // The launcher page listens as well.
        LauncherSetServices(LauncherGetClientServices());
        m_launcher = LauncherCreate(&m_view);
        m_launcher->SetState(LAUNCHER_STATE_LAUNCHER);
        const std::string trust = m_root + "/authority.pem";
        std::ofstream(trust) << TlsTestPem(TlsTestStandardChain().authority.get());
        m_portal = std::make_unique<CPortalPeer>();
        m_portal->Answer("Auth/GetHostname", PORTAL_PEER_BODY,
                         "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
        m_portal->Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY, LOGGED_IN);
        m_portal->Answer("Auth/LogoutMyClient", PORTAL_PEER_PASS);
        m_portal->Answer("Auth/RequestVaraToken", PORTAL_PEER_BODY,
                         std::string("<Reply><Token>") + TOKEN_G + "</Token></Reply>");
        const std::string address = "127.0.0.1:" + std::to_string(m_portal->Port());
        ASSERT_TRUE(LoginPortalStart(111, address.c_str(), "portal.test", Utf16(trust).c_str()));
        PortalCliRegisterListener(&m_tokens);
    }
    void TearDown() override {
        LauncherRelease(m_launcher);
        LauncherSetServices({});
        LoginClientGet()->Stop();
        LoginClientGet()->RemoveListener(&m_heard);
        PortalCliUnregisterListener(&m_tokens);
        LoginPortalStop();
        LoginRememberEraseToken();
        StsAppReset();
        TrTrustAnchorsClear();
        m_portal.reset();
        LoginClientSetServices({});
        NetClientTest::TearDown();
        StsSocketSetRetrySpacing(STS_SOCKET_RETRY_MS);
    }
    // Frames until the login ended one way or the other.
    bool Finished() {
        return Pump([&] { return !LoginClientGet()->IsBusy(); });
    }
    // The game token of each account login the login server received.
    std::vector<std::string> AccountLoginTokens() {
        std::vector<std::string> tokens;
        for (const MsgPeerMessage& m : m_login.Received())
            if (m.id == 10)
                tokens.push_back(m.Bytes(2));
        return tokens;
    }
    // The launcher page's login handler.
    bool PageLogin(const char16_t* name, const char16_t* password) {
        TRef<TwWebObject> object = TwWebNewObject();
        object->SetString(u"name", name);
        object->SetString(u"password", password);
        TRef<TwWebArray> args = TwWebNewArray();
        args->InsertObject(object.Get(), TW_WEB_END);
        char16_t error[128];
        return m_launcher->OnPageCall("login", args.Get(), error, 128);
    }
    static std::string GuidBytes(const char* text) {
        Guid guid = {};
        EXPECT_TRUE(GuidFromStr(text, &guid));
        return std::string(reinterpret_cast<const char*>(&guid), sizeof guid);
    }

    // The page's loginSuccess fields: "verified authType email".
    std::string PageSuccess() {
        TwWebObject* args = m_view.Last("loginSuccess");
        if (!args)
            return "none";
        bool verified = false;
        TString<char16_t> type, email;
        args->GetBool(u"hasVerifiedEmail", &verified);
        args->GetString(u"authType", &type);
        args->GetString(u"email", &email);
        return std::to_string(verified) + " " + std::string(type.Str(), type.Str() + type.Length()) + " " +
               std::string(email.Str(), email.Str() + email.Length());
    }

    CHeard m_heard;
    CTokenListener m_tokens;
    CLauncherRecordingView m_view;
    CLauncher* m_launcher = nullptr;
    std::unique_ptr<CPortalPeer> m_portal;
};

TEST_F(LoginPortalTest, ThePortalChecksThePasswordAndItsTokenLogsTheAccountIn) {
    m_portal->Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                     std::string("<Reply><UserId>") + USER_G + "</UserId><EmailVerified>0</EmailVerified></Reply>");
    LoginClientGet()->Login(u"ann@example.test", u"s3cret-Pass", LOGIN_FLAGS_LAUNCHER);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Joined(m_heard.Lines()), "success");
    EXPECT_TRUE(NetVaraClientAccountIsLoggedIn());
    std::string body;
    ASSERT_TRUE(m_portal->WaitFor("StartSsoLogin", nullptr, &body));
    EXPECT_NE(body.find("<LoginName>ann@example.test</LoginName>"), std::string::npos) << body;
    EXPECT_EQ(m_portal->TlsHandshakes(), 1);
    // The login server saw the portal's user and token.
    const std::vector<MsgPeerMessage> received = m_login.Received();
    ASSERT_EQ(AccountLoginTokens(), std::vector<std::string>{GuidBytes(TOKEN_G)});
    for (const MsgPeerMessage& m : received) {
        if (m.id != 10)
            continue;
        EXPECT_EQ(m.Bytes(1), GuidBytes(USER_G));
    }
    char16_t name[NET_LOGIN_NAME_CHARS];
    LoginClientGet()->GetDisplayName(name, NET_LOGIN_NAME_CHARS);
    EXPECT_EQ(std::u16string(name), u"ann@example.test");
    // The page learns that the address still needs verifying.
    EXPECT_EQ(PageSuccess(), "0 None ann@example.test");
}

// Refusals end the login with the portal's record or at once with the
// client's own; no account login is tried.
TEST_F(LoginPortalTest, ARefusedOrMissingPasswordEndsTheLoginWithoutAnAccountLogin) {
    m_portal->Answer("Auth/StartSsoLogin", PORTAL_PEER_ERROR, "", 11);
    LoginClientGet()->Login(u"ann@example.test", u"wrong", LOGIN_FLAGS_LAUNCHER);
    ASSERT_TRUE(Finished());
    LoginClientGet()->Login(u"ann@example.test", u"", LOGIN_FLAGS_LAUNCHER);
    ASSERT_TRUE(Finished());
    const uint8_t hash[4] = {1, 2, 3, 4};
    LoginClientGet()->LoginWithHash(u"ann@example.test", hash, sizeof hash, LOGIN_FLAGS_LAUNCHER);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Joined(m_heard.Lines()), "error 11 | error 11 | error 11");
    EXPECT_TRUE(AccountLoginTokens().empty());
    EXPECT_FALSE(NetVaraClientAccountIsLoggedIn());
    // Only the first reached the portal.
    EXPECT_TRUE(m_portal->WaitFor("StartSsoLogin", nullptr));
    EXPECT_FALSE(m_portal->WaitFor("StartSsoLogin", nullptr, nullptr, 1, 200));
}

// The login server refuses the first account login with a retry error:
// the retry asks the portal for a new game token and logs in with it.
TEST_F(LoginPortalTest, AnAccountLoginRetryTakesANewTokenFromThePortal) {
    m_login.SetAccountLoginErrors({42});
    LoginClientGet()->Login(u"ann@example.test", u"s3cret-Pass", LOGIN_FLAGS_LAUNCHER);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Joined(m_heard.Lines()), "success");
    EXPECT_EQ(AccountLoginTokens().size(), 2u);
    EXPECT_TRUE(m_portal->WaitFor("RequestVaraToken", nullptr, nullptr, 1));
    EXPECT_FALSE(m_portal->WaitFor("StartSsoLogin", nullptr, nullptr, 1, 200));
}

// A cancel while the portal has not answered ends the login at once; a
// new login then goes through on a new link.
TEST_F(LoginPortalTest, ACancelWhileThePortalWaitsEndsTheLoginAndANewOneGoesThrough) {
    m_portal->Answer("Auth/StartSsoLogin", PORTAL_PEER_SILENT);
    LoginClientGet()->Login(u"ann@example.test", u"s3cret-Pass", LOGIN_FLAGS_LAUNCHER);
    StsPeerMessage request;
    ASSERT_TRUE(m_portal->WaitFor("StartSsoLogin", &request));
    LoginClientGet()->CancelLogin();
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Joined(m_heard.Lines()), "cancelled");
    // A fresh login goes through.
    m_portal->Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY, LOGGED_IN);
    LoginClientGet()->Login(u"ann@example.test", u"s3cret-Pass", LOGIN_FLAGS_LAUNCHER);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Joined(m_heard.Lines()), "cancelled | success");
    EXPECT_EQ(AccountLoginTokens().size(), 1u);
}

// The portal asks for an authenticator code: the launcher's answer goes to
// the portal, whose login then finishes as the account login.
TEST_F(LoginPortalTest, ASecondFactorCodeFromTheLauncherFinishesTheLogin) {
    m_portal->Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY, "<Reply><AuthType>Totp</AuthType></Reply>");
    m_portal->Answer("Auth/UpgradeSsoLogin", PORTAL_PEER_BODY, LOGGED_IN);
    LoginClientGet()->Login(u"ann@example.test", u"s3cret-Pass", LOGIN_FLAGS_LAUNCHER);
    ASSERT_TRUE(Pump([&] { return m_heard.Has("totp"); }));
    EXPECT_TRUE(LoginClientGet()->IsBusy());
    LauncherGetClientServices().answerAuth("totp", u"493817", true);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Joined(m_heard.Lines()), "totp | success");
    EXPECT_EQ(PageSuccess(), "1 Totp ");
    std::string body;
    ASSERT_TRUE(m_portal->WaitFor("UpgradeSsoLogin", nullptr, &body));
    EXPECT_EQ(body, "<Request><Otp>493817</Otp><WhitelistIp/></Request>");
    EXPECT_EQ(AccountLoginTokens().size(), 1u);
}

// The portal's prompts reach the page with their header; the page's answers
// go back under the prompts' ids and finish the login. Answers that do not
// match the prompts one for one are not sent.
TEST_F(LoginPortalTest, PromptAnswersFromTheLauncherFinishTheLogin) {
    const char input[] = "1D000000-0000-4000-8000-0000000000AA";
    m_portal->Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                     std::string("<Reply><AuthPromptHeader>Answer this</AuthPromptHeader><AuthPromptInput>"
                                 "<Message>First pet?</Message><InputId>") + input +
                         "</InputId></AuthPromptInput></Reply>");
    m_portal->Answer("Auth/UpgradeSsoLogin", PORTAL_PEER_BODY, LOGGED_IN);
    LoginClientGet()->Login(u"ann@example.test", u"s3cret-Pass", LOGIN_FLAGS_LAUNCHER);
    ASSERT_TRUE(Pump([&] { return m_heard.Has("prompts 1"); }));
    Guid inputId = {};
    ASSERT_TRUE(GuidFromStr(input, &inputId));
    char16_t key[LOGIN_PROMPT_ID_CHARS];
    GuidToStr(inputId, key, LOGIN_PROMPT_ID_CHARS);
    TwWebObject* shown = m_view.Last("loginAuthBegin");
    ASSERT_NE(shown, nullptr);
    TString<char16_t> header, text;
    int32_t count = 0;
    EXPECT_TRUE(shown->GetString(u"header", &header) && shown->GetString(key, &text) &&
                shown->GetInt(u"promptCount", &count));
    EXPECT_EQ(std::u16string(header.Str()), u"Answer this");
    EXPECT_EQ(std::u16string(text.Str()), u"First pet?");
    EXPECT_EQ(count, 1);

    const char16_t* two[] = {u"Rex", u"Tib"};
    LoginPortalSubmitPrompts(two, 2, false);
    TRef<TwWebObject> answer = TwWebNewObject();
    answer->SetInt(u"promptCount", 1);
    answer->SetBool(u"whitelist", true);
    answer->SetString(key, u"Rex & Tib");
    TRef<TwWebArray> args = TwWebNewArray();
    args->InsertObject(answer.Get(), TW_WEB_END);
    char16_t error[128];
    ASSERT_TRUE(m_launcher->OnPageCall("promptAuth", args.Get(), error, 128));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Joined(m_heard.Lines()), "prompts 1 | success");
    std::string body;
    ASSERT_TRUE(m_portal->WaitFor("UpgradeSsoLogin", nullptr, &body));
    EXPECT_EQ(body, std::string("<Request><AuthPromptInput><InputId>") + input +
                        "</InputId><InputValue>Rex &amp; Tib</InputValue></AuthPromptInput><WhitelistIp/></Request>");
    EXPECT_FALSE(m_portal->WaitFor("UpgradeSsoLogin", nullptr, &body, 1, 200));
    EXPECT_EQ(AccountLoginTokens().size(), 1u);
}

// A prompt challenge without prompts cannot be answered: the login ends.
TEST_F(LoginPortalTest, APromptChallengeWithoutPromptsEndsTheLogin) {
    m_portal->Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                     "<Reply><AuthType>MultiInput</AuthType><RequestId>r1</RequestId></Reply>");
    LoginClientGet()->Login(u"ann@example.test", u"s3cret-Pass", LOGIN_FLAGS_LAUNCHER);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Joined(m_heard.Lines()), "error 4");
    EXPECT_TRUE(AccountLoginTokens().empty());
}

// The token the portal announced after a password login logs in again
// without the password; a token that does not open is refused at once.
TEST_F(LoginPortalTest, TheAnnouncedPasswordTokenLogsInAgainAndADamagedOneIsRefused) {
    LoginClientGet()->Login(u"ann@example.test", u"s3cret-Pass", LOGIN_FLAGS_LAUNCHER);
    ASSERT_TRUE(Finished());
    ASSERT_TRUE(Pump([&] { return !m_tokens.Sealed().empty(); }));
    const std::string sealed = m_tokens.Sealed();
    EXPECT_EQ(sealed.find(std::string("\x01\x02\x03\xfa", 4)), std::string::npos);
    LoginClientGet()->Logout();
    ASSERT_TRUE(Finished());
    EXPECT_FALSE(NetVaraClientAccountIsLoggedIn());

    LoginClientGet()->LoginWithToken(u"ann@example.test", m_tokens.version.load(), sealed.data(),
                                     static_cast<unsigned>(sealed.size()), LOGIN_FLAGS_LAUNCHER);
    ASSERT_TRUE(Finished());
    std::string body;
    ASSERT_TRUE(m_portal->WaitFor("StartSsoLogin", nullptr, &body, 1));
    EXPECT_NE(body.find("<PasswordToken>AQID+g==</PasswordToken>"), std::string::npos) << body;
    EXPECT_EQ(body.find("<Password>"), std::string::npos) << body;

    LoginClientGet()->LoginWithToken(u"ann@example.test", 1, "\x01garbage", 8, LOGIN_FLAGS_LAUNCHER);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Joined(m_heard.Lines()), "success | logged out | success | error 11");
    EXPECT_EQ(AccountLoginTokens().size(), 2u);
    EXPECT_FALSE(m_portal->WaitFor("StartSsoLogin", nullptr, nullptr, 2, 200));
}

// "Remember password" on the page: the portal is asked to save the password,
// the token it announces is kept sealed, and the next login from the page
// without a password goes with the token. Without the option nothing is
// asked for and nothing kept.
TEST_F(LoginPortalTest, WithRememberPasswordThePageLogsInAgainWithTheKeptToken) {
    ASSERT_TRUE(PageLogin(u"ann@example.test", u"s3cret-Pass"));
    ASSERT_TRUE(Finished());
    std::string body;
    ASSERT_TRUE(m_portal->WaitFor("StartSsoLogin", nullptr, &body));
    EXPECT_EQ(body.find("SavePassword"), std::string::npos) << body;
    ASSERT_TRUE(Pump([&] { return !m_tokens.Sealed().empty(); }));
    Frame();
    EXPECT_FALSE(LoginRememberHasToken());
    LoginClientGet()->Logout();
    ASSERT_TRUE(Finished());

    m_launcher->SetUiOption(LOGIN_OPTION_REMEMBER_PASSWORD, true);
    ASSERT_TRUE(PageLogin(u"ann@example.test", u"s3cret-Pass"));
    ASSERT_TRUE(Finished());
    ASSERT_TRUE(m_portal->WaitFor("StartSsoLogin", nullptr, &body, 1));
    EXPECT_NE(body.find("<SavePassword/>"), std::string::npos) << body;
    ASSERT_TRUE(Pump([&] { return LoginRememberHasToken(); }));
    LoginClientGet()->Logout();
    ASSERT_TRUE(Finished());

    ASSERT_TRUE(PageLogin(u"ann@example.test", u""));
    ASSERT_TRUE(Finished());
    ASSERT_TRUE(m_portal->WaitFor("StartSsoLogin", nullptr, &body, 2));
    EXPECT_NE(body.find("<PasswordToken>AQID+g==</PasswordToken>"), std::string::npos) << body;
    EXPECT_EQ(body.find("<Password>"), std::string::npos) << body;
    EXPECT_EQ(Joined(m_heard.Lines()), "success | logged out | success | logged out | success");
    EXPECT_EQ(AccountLoginTokens().size(), 3u);
}

}  // namespace
