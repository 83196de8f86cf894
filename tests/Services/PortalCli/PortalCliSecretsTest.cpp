/*
 * Sends login, upgrade, resume and rename requests that carry known secrets to a local peer, then
 * searches everything that was logged for those secrets. The peer answers with errors, broken XML,
 * an empty reply or an unexpected body, so the paths that log failures run with secrets in hand.
 * Captured log lines and message log files go into one string, which is read only after the client
 * has shut down. Two checks keep the search meaningful: the peer must have received the password,
 * and the log must not be empty.
 */
#include "Services/PortalCli/PortalCli.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalCli/PortalCliAuthRequests.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/StsInetSocket/StsInetInt.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Services/StsLib/StsTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestTempFolder.h"

namespace {

// Three input bytes become four characters, rounded up, and one more byte is reserved for the NUL
// that EVP_EncodeBlock writes. For 12 bytes the buffer is 17 long and is then cut to the returned
// length of 16.
std::string SecretBase64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    out.resize(size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()))));
    return out;
}

// Release only counts and deletes nothing, because the test owns these objects. Both members are
// atomic, so the test can poll them while callbacks arrive.
class CSecretResult final : public IPortalCliResultNotify {
public:
    void AddRef() override { refs.fetch_add(1); }
    void Release() override { refs.fetch_sub(1); }
    void OnResult(const StsError&) override { done.store(true); }
    void OnReply(CInetMsg*, const IXmlNode*) override { done.store(true); }
    std::atomic<int> refs{0};
    std::atomic<bool> done{false};
};

TEST(PortalCliSecrets, NoSecretReachesALogOrAMessageLogFile) {
    CTestTempFolder folder;
    CLogCapture capture;
    TestPlatformStartup();
    StsAppStartConsole(u"Vl");
    StsInetLogSetFolder(TestWide(folder.Path() + "/").c_str());
    StsInetLogSetInterval(0);
    CPortalPeer peer;
    const std::string address = "127.0.0.1:" + std::to_string(peer.Port());
    PortalCliInitialize(111, address.c_str(), 6112, false, "portal.test");
    ASSERT_TRUE(TestWaitUntil([] { return PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS) == 1; }));

    // The same password as the wide literals below, spelled as UTF-8 bytes; the Base64 check on
    // the peer's message depends on the two spellings matching.
    const std::string password = "Sw0rdf1sh-\xC3\xA4";
    const std::string otp = "918273";
    const std::string resume = "77665544-3322-1100-AABB-CCDDEEFF0011";
    const uint8_t token[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x42, 0x42, 0x42, 0x42};
    const std::string tokenBytes(reinterpret_cast<const char*>(token), sizeof token);
    CPortalSecret secret;
    ASSERT_TRUE(secret.AssignWide(u"Sw0rdf1sh-\u00e4", PORTAL_PASSWORD_CHARS));
    Guid resumeId = {};
    GuidFromStr(resume.c_str(), &resumeId);
    PortalCliCredential byPassword, byToken;
    byPassword.password = &secret;
    byToken.token = token;
    byToken.tokenBytes = sizeof token;
    byToken.tokenVersion = PH_PASSWORD_SRP2;

    // Every answer the peer can give, each to a request that carries secrets.
    const struct {
        const char* command;
        PortalPeerKind kind;
        const char* body;
    } answers[] = {
        {"StartSsoLogin", PORTAL_PEER_ERROR, ""},
        {"UpgradeSsoLogin", PORTAL_PEER_BODY, "<Reply><Open></Reply>"},
        {"Resume", PORTAL_PEER_EMPTY, ""},
        {"ChangeMyLoginName", PORTAL_PEER_BODY, "<Reply/>"},  // not a pass/fail answer
    };
    for (const auto& a : answers)
        peer.Answer(std::string("Auth/") + a.command, a.kind, a.body, 3039);
    // Sized once for all five requests, since the client is handed pointers to the elements. They
    // must stay in place until the loop below has seen each one released.
    std::vector<CSecretResult> results(5);
    {
        CInetMsgOut msg;
        PortalCliAuthBuildStartSsoLogin(&msg, "", "ann", 0, byPassword, false);
        PortalCliSendTransaction(&msg, PORTAL_CLI_REPLY_ANY, &results[0]);
    }
    {
        CInetMsgOut msg;
        PortalCliAuthBuildStartSsoLogin(&msg, "", "ann", 0, byToken, false);
        PortalCliSendTransaction(&msg, PORTAL_CLI_REPLY_ANY, &results[1]);
    }
    {
        CInetMsgOut msg;
        PortalCliAuthBuildUpgradeOtp(&msg, u"918273", false);
        PortalCliSendTransaction(&msg, PORTAL_CLI_REPLY_ONE, &results[2]);
    }
    {
        CInetMsgOut msg;
        PortalCliAuthBuildResume(&msg, resumeId, resumeId);
        PortalCliSendTransaction(&msg, PORTAL_CLI_REPLY_ONE, &results[3]);
    }
    PortalCliChangeMyLoginName(u"ann", u"Sw0rdf1sh-\u00e4", PH_PASSWORD_SRP2, u"bea", &results[4]);
    // A result may be told before its last reference is dropped, so both conditions are awaited
    // before the test goes on.
    for (CSecretResult& result : results)
        EXPECT_TRUE(TestWaitUntil([&] { return result.done.load() && result.refs.load() == 0; }));
    // The peer saw the secrets: the search below would find them.
    StsPeerMessage message;
    ASSERT_TRUE(peer.WaitFor("StartSsoLogin", &message));
    EXPECT_NE(message.body.find(SecretBase64(password)), std::string::npos);
    // Shutting down first means that whatever is logged on the way out is searched as well.
    StsTestShutdown();
    StsInetLogSetFolder(nullptr);

    std::string logged;
    for (const std::string& line : CLogCapture::Take())
        logged += line + "\n";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        logged += text.str();
    }
    EXPECT_FALSE(logged.empty());  // the failures above were logged
    // The last entry is the plain ASCII start of the password. It still matches if the final
    // letter was logged in another encoding or cut off.
    const std::string secrets[] = {password, SecretBase64(password), otp, resume, SecretBase64(tokenBytes),
                                   "Sw0rdf1sh"};
    for (const std::string& text : secrets)
        EXPECT_EQ(logged.find(text), std::string::npos) << text << " in:\n" << logged;
}

}  // namespace
