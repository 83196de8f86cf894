// The login context: its login and logout states, the notifications its
// network events give, and the secrets it keeps and wipes.

#include "Vara/Login/Login.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Platform/Common/Registry.h"
#include "Vara/Login/LoginRemember.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"
#include "Vara/Param/ParamInt.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"

using namespace LoginClient;

namespace {

// Drives the login context by hand and compares two text logs: the calls it made on the
// connection, and the notifications its listener got. No real connection stands behind the
// services, so a login moves on when the test feeds in the next network event: Login, then
// Progress, then LoginState. The recording services find the running test's log through s_conn,
// which the fixture sets before each test and clears after it. Texts are narrowed by keeping one
// byte of each character, so names, passwords and paths here must be ASCII; a null text becomes an
// empty string.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// What the context asked of the connection.
struct Connection {
    std::vector<std::string> calls;
    // Stays all zero until continueLogin copies the context's secret in.
    uint8_t secret[LOGIN_SECRET_BYTES] = {};
    bool rememberOption = false;
};
// The recording services capture nothing and write through this pointer, so they may run only
// between SetUp and TearDown.
Connection* s_conn = nullptr;

LoginServices RecordingServices() {
    LoginServices services{};
    services.beginLogin = [](const char16_t* name, const char16_t* password, const uint8_t*, unsigned hashBytes,
                             uint32_t flags, uint32_t, bool remember) {
        s_conn->calls.push_back("login " + Narrow(name) + " " + (password ? Narrow(password) : "#" + std::to_string(hashBytes)) +
                                " " + std::to_string(flags) + (remember ? " remember" : ""));
    };
    // The secret comes as a reference to an array, not a pointer, so sizeof covers all
    // LOGIN_SECRET_BYTES.
    services.continueLogin = [](const uint8_t (&secret)[LOGIN_SECRET_BYTES]) {
        std::memcpy(s_conn->secret, secret, sizeof secret);
        s_conn->calls.push_back("continue");
    };
    services.cancelLogin = [] { s_conn->calls.push_back("cancel"); };
    services.logout = [] { s_conn->calls.push_back("logout"); };
    services.uiOption = [](unsigned option) { return option == LOGIN_OPTION_REMEMBER_PASSWORD && s_conn->rememberOption; };
    // Only feature 4 is on, which lets a test tell HasFeature4 from HasFeature2.
    services.feature = [](unsigned number) { return number == 4; };
    services.territory = [] { return 2u; };
    services.acceptedTerritory = [] { return 2u; };
    return services;
}

class CRecordingListener final : public INotify {
public:
    std::vector<std::string> seen;

    void OnAuthBegin(uint32_t type) override { seen.push_back("auth " + std::to_string(type)); }
    void OnAuthEmailBegin() override { seen.push_back("email"); }
    void OnAuthSmsBegin() override { seen.push_back("sms"); }
    void OnAuthTotpBegin() override { seen.push_back("totp"); }
    void OnAuthOther(uint32_t type) override { seen.push_back("other " + std::to_string(type)); }
    void OnAuthPrompts(const LoginPrompt* prompts, const char16_t* header, unsigned count) override {
        std::string text = "prompts " + Narrow(header);
        for (unsigned i = 0; i < count; ++i)
            text += " " + Narrow(prompts[i].id) + "=" + Narrow(prompts[i].text);
        seen.push_back(text);
    }
    void OnNoLinkedPortalAccount() override { seen.push_back("no link"); }
    void OnTransactionResult(const ErrorRecord& result, const char16_t* name) override {
        seen.push_back("result " + std::to_string(result.error) + " " + Narrow(name));
    }
    void OnLoginBegin() override { seen.push_back("begin"); }
    void OnLoginCancel() override { seen.push_back("cancelled"); }
    // The line holds the error, the block reason and the block minutes, in that order: "error 5 3
    // 60".
    void OnLoginError(const ErrorRecord& error, uint32_t reason, uint32_t minutes) override {
        seen.push_back("error " + std::to_string(error.error) + " " + std::to_string(reason) + " " +
                       std::to_string(minutes));
    }
    void OnLoginSuccess() override { seen.push_back("success"); }
    void OnLogoutBegin() override { seen.push_back("logout begin"); }
    void OnLogoutComplete() override { seen.push_back("logout complete"); }
    void OnPasswordExpired(bool softNag) override { seen.push_back(softNag ? "expired soft" : "expired"); }
};

class LoginContext : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        s_conn = &m_conn;
        // The services are set after s_conn, since they write through it.
        LoginClientSetServices(RecordingServices());
        m_context.AddListener(&m_listener);
    }
    void TearDown() override {
        m_context.RemoveListener(&m_listener);
        LoginClientSetServices({});
        // Erased while the test's data home is still set up, so nothing remembered here reaches
        // the next test.
        LoginRememberEraseToken();
        LoginRememberErasePassword();
        s_conn = nullptr;
        TestDataHome::TearDown();
    }

    // Answers a running login; error 0 means it may go on. The secret block is filled with 0xA0,
    // 0xA1 and so on, a pattern a test can recognise when the context passes it to continueLogin.
    void Progress(uint16_t error, uint32_t blockReason = 0, uint32_t blockMinutes = 0) {
        NetAccountLoginResult result{};
        result.error = {error, NET_PRODUCT_CLIENT, 2, 100};
        result.status[0] = blockReason;
        result.status[1] = blockMinutes;
        for (unsigned i = 0; i < sizeof result.block1; ++i)
            result.block1[i] = static_cast<uint8_t>(0xA0 + i);
        EXPECT_TRUE(m_context.OnNetEvent(LOGIN_EVENT_PROGRESS, &result, sizeof result));
    }
    // State 1 completes a login; state 0 says the account is logged out, with the reason as its
    // error.
    void LoginState(uint32_t state, uint16_t reason = 0) {
        const NetLoginStateEvent event{state, {reason, NET_PRODUCT_CLIENT, 1, 5}};
        EXPECT_TRUE(m_context.OnNetEvent(LOGIN_EVENT_LOGIN_STATE, &event, sizeof event));
    }
    // The token announcement: the record claims claimed bytes, sent carry.
    void PasswordToken(uint32_t claimed, uint32_t sent) {
        // The claimed length goes into the record and the sent length sizes the payload, so the
        // two can disagree. The bytes run from 0x30 to 0x6F and then repeat: a 20 byte token
        // starts with the characters "0123456789:;" and ends with 0x43.
        std::vector<uint8_t> payload(sizeof(LoginPasswordTokenEvent) + sent);
        const LoginPasswordTokenEvent event{1, claimed};
        std::memcpy(payload.data(), &event, sizeof event);
        for (uint32_t i = 0; i < sent; ++i)
            payload[sizeof event + i] = static_cast<uint8_t>(0x30 + i % 64);
        EXPECT_TRUE(m_context.OnNetEvent(LOGIN_EVENT_PASSWORD_TOKEN, payload.data(),
                                         static_cast<uint32_t>(payload.size())));
    }
    // Reads the user settings as they lie on disk, so a test can search them for text that must
    // not be there.
    std::string SettingsFile() {
        char16_t path[512];
        EXPECT_TRUE(RegGetRootFile(REG_ROOT_USER, 512, path));
        std::ifstream in(Narrow(path), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Members are destroyed in reverse order: the context goes first, while the listener and the
    // call record still exist.
    Connection m_conn;
    CRecordingListener m_listener;
    CContext m_context;
};

TEST_F(LoginContext, ALoginHandsOverItsSecretForTheConnectionAndWipesItOnSuccess) {
    m_conn.rememberOption = true;
    m_context.Login(u"ann@example.org", u"pw", LOGIN_FLAGS_LAUNCHER);
    EXPECT_TRUE(m_context.IsLoggingIn());
    Progress(0);
    EXPECT_EQ(m_conn.secret[0], 0xA0);
    // The context keeps its own copy after handing the secret over, until the login state arrives.
    EXPECT_TRUE(m_context.HoldsSecret());
    LoginState(1);
    EXPECT_FALSE(m_context.IsBusy());
    EXPECT_FALSE(m_context.HoldsSecret());
    EXPECT_TRUE(m_context.HasFeature4());
    EXPECT_FALSE(m_context.HasFeature2());
    EXPECT_EQ(m_conn.calls, (std::vector<std::string>{"login ann@example.org pw 3 remember", "continue"}));
    EXPECT_EQ(m_listener.seen, (std::vector<std::string>{"begin", "success"}));
    EXPECT_TRUE(m_context.IsAgreementAccepted());
}

TEST_F(LoginContext, ACancelTurnsOnlyTheCancelErrorsIntoACancel) {
    const struct {
        uint16_t error;
        const char* seen;
    } cases[] = {{1, "cancelled"}, {7, "cancelled"}, {42, "cancelled"}, {5, "error 5 3 60"}};
    // Each round starts a new login on the same context, so a cancel from one round must not carry
    // into the next.
    for (const auto& c : cases) {
        m_listener.seen.clear();
        m_context.Login(u"a", u"b", 0);
        m_context.CancelLogin();
        m_context.CancelLogin();  // once only
        Progress(c.error, 3, 60);
        EXPECT_EQ(m_listener.seen, (std::vector<std::string>{"begin", c.seen})) << c.error;
        EXPECT_FALSE(m_context.IsBusy());
    }
    // Four rounds with two CancelLogin calls each give four cancels, so the second call of a round
    // never reaches the connection.
    EXPECT_EQ(std::count(m_conn.calls.begin(), m_conn.calls.end(), "cancel"), 4);
    // Without a cancel the same error is a login error.
    m_listener.seen.clear();
    m_context.Login(u"a", u"b", 0);
    Progress(7);
    EXPECT_EQ(m_listener.seen, (std::vector<std::string>{"begin", "error 7 0 0"}));
}

TEST_F(LoginContext, TheTokenIsRememberedSealedOnlyWithTheOptionAndARefusedPasswordErasesIt) {
    // The option is still off, so a well-formed token is not kept.
    PasswordToken(20, 20);
    EXPECT_FALSE(LoginRememberHasToken());
    m_conn.rememberOption = true;
    PasswordToken(20, 20);
    ASSERT_TRUE(LoginRememberHasToken());
    uint32_t version = 0;
    TArray<uint8_t> token;
    ASSERT_TRUE(LoginRememberGetToken(&version, &token));
    EXPECT_EQ(version, 1u);
    ASSERT_EQ(token.Count(), 20u);
    EXPECT_EQ(token[19], 0x30 + 19);
    // Neither the bytes nor their Base64 form are in the settings in the clear.
    const std::string settings = SettingsFile();
    EXPECT_NE(settings.find("PasswordToken"), std::string::npos);
    // This is the Base64 form of the token's first twelve bytes. Twelve is a multiple of three, so
    // those 16 characters would stand unchanged at the start of the whole token's encoding.
    EXPECT_EQ(settings.find("MDEyMzQ1Njc4OTo7"), std::string::npos);
    EXPECT_EQ(settings.find("0123456789:;"), std::string::npos);

    // Lengths the payload does not hold, none, or past the limit: dropped,
    // and what was kept stays.
    CLogCapture log;
    // Three different failures: one byte more claimed than sent, an empty token, and a token whose
    // length is true but one past the limit. Each logs one line, and the 20 byte token from before
    // survives.
    PasswordToken(21, 20);
    PasswordToken(0, 0);
    PasswordToken(LOGIN_TOKEN_MAX_BYTES + 1, LOGIN_TOKEN_MAX_BYTES + 1);
    EXPECT_EQ(CLogCapture::Take().size(), 3u);
    ASSERT_TRUE(LoginRememberGetToken(&version, &token));
    EXPECT_EQ(token.Count(), 20u);
    // The longest token is kept whole.
    PasswordToken(LOGIN_TOKEN_MAX_BYTES, LOGIN_TOKEN_MAX_BYTES);
    ASSERT_TRUE(LoginRememberGetToken(&version, &token));
    EXPECT_EQ(token.Count(), LOGIN_TOKEN_MAX_BYTES);

    // Error 11 as the answer to a login erases the remembered token, although the option is still
    // on.
    m_context.Login(u"a", u"", 0);
    Progress(11);
    EXPECT_FALSE(LoginRememberHasToken());
}

TEST_F(LoginContext, AuthChallengesAndPromptsReachTheListeners) {
    // Types 4, 2 and 6 have a notification of their own and 5 falls to OnAuthOther. Each is
    // followed by the general OnAuthBegin, so four events give eight lines.
    const uint32_t types[] = {4, 2, 6, 5};
    for (uint32_t type : types) {
        const LoginAuthStateEvent event{{0, 0, 0, 0}, type};
        EXPECT_TRUE(m_context.OnNetEvent(LOGIN_EVENT_AUTH_STATE, &event, sizeof event));
    }
    EXPECT_EQ(m_listener.seen, (std::vector<std::string>{"email", "auth 4", "sms", "auth 2", "totp", "auth 6",
                                                           "other 5", "auth 5"}));
    m_listener.seen.clear();

    LoginPromptsEvent prompts{};
    prompts.count = 2;
    // The byte counts include the terminator: "Verify" is 7 characters of 2 bytes, 14 in all.
    std::memcpy(prompts.header, u"Verify", 14);
    std::memcpy(prompts.prompts[0].id, u"q1", 6);
    std::memcpy(prompts.prompts[0].text, u"Pet", 8);
    std::memcpy(prompts.prompts[1].id, u"q2", 6);
    std::memcpy(prompts.prompts[1].text, u"Town", 10);
    EXPECT_TRUE(m_context.OnNetEvent(LOGIN_EVENT_PROMPTS, &prompts, sizeof prompts));
    CLogCapture log;
    // A count of LOGIN_PROMPTS_MAX is still taken as handled but gives no second notification.
    prompts.count = LOGIN_PROMPTS_MAX;
    EXPECT_TRUE(m_context.OnNetEvent(LOGIN_EVENT_PROMPTS, &prompts, sizeof prompts));
    EXPECT_EQ(m_listener.seen, (std::vector<std::string>{"prompts Verify q1=Pet q2=Town"}));

    m_listener.seen.clear();
    m_context.Login(u"a", u"b", 0);
    // An auth state that carries an error ends up as a login error, and the listener gets 30, not
    // the 9 in the record.
    const LoginAuthStateEvent failed{{9, 1, 2, 3}, 4};
    m_context.OnNetEvent(LOGIN_EVENT_AUTH_STATE, &failed, sizeof failed);
    EXPECT_EQ(m_listener.seen, (std::vector<std::string>{"begin", "error 30 0 0"}));
}

TEST_F(LoginContext, TruncatedEventsAreDroppedWithAReason) {
    m_context.Login(u"a", u"b", 0);
    m_listener.seen.clear();
    // The first four bytes read as the number 1, so a login state taken without checking its
    // length would pass for a success.
    const uint8_t bytes[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    CLogCapture log;
    const uint32_t subTypes[] = {LOGIN_EVENT_PROGRESS, LOGIN_EVENT_AUTH_STATE, LOGIN_EVENT_PROMPTS,
                                 LOGIN_EVENT_TRANSACTION, LOGIN_EVENT_PASSWORD_AGE, LOGIN_EVENT_PASSWORD_TOKEN,
                                 LOGIN_EVENT_LOGIN_STATE};
    // A known event that is too short still counts as handled: it logs one line, tells the
    // listener nothing and leaves the login running. Only an unknown number such as 77 returns
    // false.
    for (uint32_t subType : subTypes)
        EXPECT_TRUE(m_context.OnNetEvent(subType, bytes, 4));
    EXPECT_EQ(CLogCapture::Take().size(), std::size(subTypes));
    EXPECT_TRUE(m_listener.seen.empty());
    EXPECT_TRUE(m_context.IsLoggingIn());
    EXPECT_FALSE(m_context.OnNetEvent(77, bytes, sizeof bytes));
}

TEST_F(LoginContext, PasswordsOlderThanTheCutOffMustBeChanged) {
    // The cut-off itself is recent enough: the first time lies one unit below it and gives the
    // notice, the second lies exactly on it and gives none.
    const LoginPasswordAgeEvent old{129918816000000000ull - 1, 1, 0};
    const LoginPasswordAgeEvent recent{129918816000000000ull, 0, 0};
    m_context.OnNetEvent(LOGIN_EVENT_PASSWORD_AGE, &old, sizeof old);
    m_context.OnNetEvent(LOGIN_EVENT_PASSWORD_AGE, &recent, sizeof recent);
    EXPECT_EQ(m_listener.seen, (std::vector<std::string>{"expired soft"}));
}

TEST_F(LoginContext, ALostLoginReportsItsReasonAndEndsALoginOrALogout) {
    m_context.Login(u"a", u"b", 0);
    Progress(0);
    // Reason 0 ends the login too, and the secret kept since Progress is wiped just as on success.
    LoginState(0, 0);  // the server ended the login before it finished
    EXPECT_FALSE(m_context.IsBusy());
    EXPECT_FALSE(m_context.HoldsSecret());

    m_listener.seen.clear();
    m_context.Logout();
    // The reason is reported between the start and the end of the logout.
    LoginState(0, 58);
    EXPECT_EQ(m_listener.seen,
              (std::vector<std::string>{"logout begin", "result 58 AuthDisconnect", "logout complete"}));
    EXPECT_FALSE(m_context.IsBusy());
    // This event has no payload, so null with length 0 is valid.
    EXPECT_TRUE(m_context.OnNetEvent(LOGIN_EVENT_SERVER_FLAG, nullptr, 0));
    EXPECT_FALSE(m_context.IsServerFlagClear());
}

TEST_F(LoginContext, TheCommandLineLoginNeedsTheScriptedLogin) {
    // The parameters are shared by the whole process, so they are reset before and after.
    ParamReset();
    ParamSetString(PARAM_STRING_EMAIL, u"bob@example.org");
    ParamSetString(PARAM_STRING_PASSWORD, u"secret");
    EXPECT_FALSE(m_context.AutoLogin());
    // The unnamed flag 10 is another mode's, not the login's.
    ParamSetFlag(10, 1);
    EXPECT_FALSE(m_context.AutoLogin());
    EXPECT_TRUE(m_conn.calls.empty());
    // Cleared again so that the scripted login alone is what lets AutoLogin through.
    ParamSetFlag(10, 0);
    ParamSetScriptedLogin(true);
    EXPECT_TRUE(m_context.AutoLogin());
    EXPECT_EQ(m_conn.calls, (std::vector<std::string>{"login bob@example.org secret 0"}));
    EXPECT_TRUE(ParamIsPasswordProtected());
    ParamReset();
}

TEST_F(LoginContext, StartingALoginWhileOneRunsIsAnAssertion) {
    m_context.Login(u"a", u"b", 0);
    // The expected text is the asserted condition itself, so rewording that condition in the
    // context means changing it here.
    EXPECT_ASSERTION(m_context.Login(u"a", u"b", 0), "!m_flags.TestBit(LOGIN_BIT_LOGGING_IN)");
    EXPECT_ASSERTION(m_context.Logout(), "!m_flags.TestBit(LOGIN_BIT_LOGGING_IN)");
    // Ends the login still running with an error, so the context is idle at teardown.
    Progress(5);
}

}  // namespace
