#include "Services/PortalCli/PortalCliAuthRequests.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <functional>
#include <string>

#include "Core/Platform/Common/Startup.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "tests/Services/PortalHelpers/PhTestSplit.h"

#include "tests/Support/TestExitMark.h"

namespace {

constexpr Guid AUTH_G = {0x0A0B0C0D, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
const std::string AUTH_GT = "0A0B0C0D-1111-2222-0102-030405060708";

std::string AuthBase64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

size_t AuthDecodedBytes(const std::string& base64) {
    std::string out(base64.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(base64.data()), int(base64.size()));
    size_t pad = 0;
    while (pad < base64.size() && base64[base64.size() - 1 - pad] == '=')
        ++pad;
    return n < 0 ? 0 : size_t(n) - pad;
}

// The text of the first element of that name in a canonical body.
std::string AuthElement(const std::string& body, const std::string& name) {
    const size_t open = body.find("<" + name + ">");
    if (open == std::string::npos)
        return "(none)";
    const size_t from = open + name.size() + 2;
    return body.substr(from, body.find("</" + name + ">", from) - from);
}

void AuthFixedRandom(unsigned bytes, void* buffer) { memset(buffer, 0x5A, bytes); }

class PortalCliAuthRequests : public testing::Test {
protected:
    TestExitMark m_exits;
    void SetUp() override { PhCommonStartup(); }
    void TearDown() override { m_exits.Run(); }
};

TEST_F(PortalCliAuthRequests, SecretsAreSizedForEveryCharacterAndRefusedWhenTooLong) {
    // 100 characters of three bytes each: all 300 bytes are kept.
    const std::u16string longest(PORTAL_PASSWORD_CHARS, u'\u20AC');
    CPortalSecret secret;
    ASSERT_TRUE(secret.AssignWide(longest.c_str(), PORTAL_PASSWORD_CHARS));
    EXPECT_EQ(secret.Bytes(), 300u);
    EXPECT_EQ(std::string(secret.Str()), [&] {
        std::string text;
        for (size_t i = 0; i < PORTAL_PASSWORD_CHARS; ++i)
            text += "\xE2\x82\xAC";
        return text;
    }());
    EXPECT_FALSE(secret.AssignWide((longest + u"x").c_str(), PORTAL_PASSWORD_CHARS));
    EXPECT_TRUE(secret.IsEmpty());
    TString<char> name;
    EXPECT_TRUE(PortalCliAuthUtf8(&name, std::u16string(64, u'\u00e9').c_str(), PORTAL_LOGIN_NAME_CHARS));
    EXPECT_EQ(name.Length(), 128u);
    EXPECT_FALSE(PortalCliAuthUtf8(&name, std::u16string(65, u'a').c_str(), PORTAL_LOGIN_NAME_CHARS));
}

TEST_F(PortalCliAuthRequests, HostNamesThatMayNameTheTlsPeer) {
    const struct {
        std::string host;
        bool ok;
    } cases[] = {
        {"login.portal.test", true},
        {"login-2.portal.test.", true},
        {"a", true},
        {std::string(63, 'a') + ".test", true},
        {std::string(64, 'a') + ".test", false},
        {std::string(60, 'a') + "." + std::string(60, 'b') + ".test", true},
        {std::string(63, 'a') + "." + std::string(63, 'b') + ".test", false},  // 133 characters
        {"", false},
        {"bad..test", false},
        {".test", false},
        {"-bad.test", false},
        {"bad-.test", false},
        {"bad host.test", false},
        {"evil.test/path", false},
        {"127.0.0.1:443", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortalCliAuthCheckHostname(c.host.c_str()), c.ok) << c.host;
    EXPECT_FALSE(PortalCliAuthCheckHostname(nullptr));
}

TEST_F(PortalCliAuthRequests, LoginConversationBodies) {
    CPortalSecret password;
    ASSERT_TRUE(password.AssignWide(u"p\u00e4ss", PORTAL_PASSWORD_CHARS));
    const uint8_t token[] = {1, 2, 3, 250};
    PortalCliCredential byPassword;
    byPassword.password = &password;
    PortalCliCredential byToken;
    byToken.token = token;
    byToken.tokenBytes = sizeof token;
    byToken.tokenVersion = PH_PASSWORD_SRP2;
    PortalCliCredential bySsoToken = byToken;
    bySsoToken.tokenVersion = PH_PASSWORD_SSO_TOKEN;
    const std::string tokenText = AuthBase64(std::string(reinterpret_cast<const char*>(token), sizeof token));
    const PortalCliPromptInput inputs[] = {{AUTH_G, u"answer"}};
    const struct {
        const char* name;
        std::function<void(CInetMsgOut*)> build;
        std::string line, body;
    } cases[] = {
        {"start tls", [](CInetMsgOut* m) { PortalCliAuthBuildStartTls(m); }, "Auth/StartTls", "<Request/>"},
        {"hostname", [](CInetMsgOut* m) { PortalCliAuthBuildGetHostname(m, "ann", ""); }, "Auth/GetHostname",
         "<Request><LoginName>ann</LoginName></Request>"},
        {"resume", [](CInetMsgOut* m) { PortalCliAuthBuildResume(m, AUTH_G, AUTH_G); }, "Auth/Resume",
         "<Request><UserId>" + AUTH_GT + "</UserId><ResumeToken>" + AUTH_GT +
             "</ResumeToken><Scopes>_self full_economy</Scopes></Request>"},
        {"password", [&](CInetMsgOut* m) { PortalCliAuthBuildStartSsoLogin(m, "", "ann", 0, byPassword, true); },
         "Auth/StartSsoLogin",
         "<Request><Provider>Portal</Provider><LoginName>ann</LoginName><Scopes>_self full_economy</Scopes>"
         "<Language>en</Language><Password>" + AuthBase64("p\xC3\xA4ss") + "</Password><SavePassword/></Request>"},
        {"token", [&](CInetMsgOut* m) { PortalCliAuthBuildStartSsoLogin(m, "Hx", "ann", -1, byToken, false); },
         "Auth/StartSsoLogin",
         "<Request><Provider>Hx</Provider><LoginName>ann</LoginName><Scopes>_self full_economy</Scopes>"
         "<PasswordToken>" + tokenText + "</PasswordToken><PasswordType>srp2</PasswordType></Request>"},
        {"sso token", [&](CInetMsgOut* m) { PortalCliAuthBuildStartSsoLogin(m, "Hx", "ann", -1, bySsoToken, false); },
         "Auth/StartSsoLogin",
         "<Request><Provider>Hx</Provider><LoginName>ann</LoginName><Scopes>_self full_economy</Scopes>"
         "<PasswordToken>" + tokenText + "</PasswordToken></Request>"},
        {"otp", [](CInetMsgOut* m) { PortalCliAuthBuildUpgradeOtp(m, u"123456", true); }, "Auth/UpgradeSsoLogin",
         "<Request><Otp>123456</Otp><WhitelistIp/></Request>"},
        {"prompt", [&](CInetMsgOut* m) { PortalCliAuthBuildUpgradePrompt(m, inputs, 1, false); },
         "Auth/UpgradeSsoLogin",
         "<Request><AuthPromptInput><InputId>" + AUTH_GT +
             "</InputId><InputValue>answer</InputValue></AuthPromptInput></Request>"},
        {"wait", [](CInetMsgOut* m) { PortalCliAuthBuildWaitForSsoAuthz(m, "r-1"); }, "Auth/WaitForSsoAuthz",
         "<Request><RequestId>r-1</RequestId></Request>"},
        {"create", [](CInetMsgOut* m) { PortalCliAuthBuildCreateSsoAccount(m, 2, u"Ann", -1); },
         "Auth/CreateSsoAccount", "<Request><UserCenter>2</UserCenter><UserName>Ann</UserName></Request>"},
        {"logout", [](CInetMsgOut* m) { PortalCliAuthBuildLogout(m); }, "Auth/LogoutMyClient", "<Request/>"},
    };
    for (const auto& c : cases) {
        CInetMsgOut msg;
        c.build(&msg);
        const PhSplit split = PhSplitMsg(msg);
        EXPECT_EQ(split.line, "P /" + c.line + " STS/1.0") << c.name;
        EXPECT_EQ(split.body, c.body) << c.name;
    }
}

TEST_F(PortalCliAuthRequests, PasswordChangesCarryFreshVerifiersAndTheLegacyHash) {
    CPortalSecret password;
    ASSERT_TRUE(password.AssignWide(u"secret", PORTAL_PASSWORD_CHARS));
    const uint8_t token[] = {9, 9, 9};
    CInetMsgOut upgrade;
    PortalCliAuthBuildChangeMyPassword(&upgrade, token, sizeof token, PH_PASSWORD_SRP, "ann", password,
                                       AuthFixedRandom);
    const std::string body = PhSplitMsg(upgrade).body;
    EXPECT_EQ(AuthElement(body, "OldPasswordHash"), "CQkJ");
    EXPECT_EQ(AuthElement(body, "OldPasswordType"), "srp");
    EXPECT_EQ(AuthElement(body, "PasswordType"), "srp2");
    EXPECT_EQ(AuthDecodedBytes(AuthElement(body, "Vl1PasswordHash")), 20u);
    EXPECT_GT(AuthDecodedBytes(AuthElement(body, "Salt")), 0u);
    EXPECT_GT(AuthDecodedBytes(AuthElement(body, "Verifier")), 32u);
    EXPECT_EQ(body.find("secret"), std::string::npos);

    CInetMsgOut rename;
    PortalCliAuthBuildChangeMyLoginName(&rename, "ann", password, PH_PASSWORD_SRP2, "bea", AuthFixedRandom);
    const std::string renamed = PhSplitMsg(rename).body;
    EXPECT_EQ(AuthElement(renamed, "LoginName"), "bea");
    EXPECT_EQ(AuthElement(renamed, "PasswordType"), "srp2");
    EXPECT_EQ(AuthElement(renamed, "OldPasswordType"), "srp2");
    // Each hash binds its own login name.
    EXPECT_NE(AuthElement(renamed, "PasswordHash"), AuthElement(renamed, "OldPasswordHash"));
    EXPECT_EQ(AuthDecodedBytes(AuthElement(renamed, "Vl1PasswordHash")), 20u);
    EXPECT_EQ(renamed.find("secret"), std::string::npos);
}

}  // namespace
