// The glue's login and logout with the network client: the three-stage
// portal login starts the account login at the loopback login server, and
// the portal's end of the session ends the account's logged-in state while
// the login server's connection is still up.

#include <gtest/gtest.h>

#include <string>

#include "Services/PortalCli/PortalCli.h"
#include "Services/StsLib/StsMain.h"
#include "Vara/Net/NetInt.h"
#include "Vara/Portal/PlGlue.h"
#include "Vara/Portal/PlGlueRequests.h"
#include "Vara/Portal/Portal.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Services/StsLib/StsTestSupport.h"
#include "tests/Services/Tls/TlsTestChain.h"
#include "tests/Vara/Net/NetTestSupport.h"

namespace {

constexpr char LOGOUT_USER_ID[] = "C0000000-0000-0000-0000-0000000000CC";

class PortalGlueLogoutTest : public NetClientTest {
protected:
    void SetUp() override {
        NetClientTest::SetUp();
        TlsTestStandardChain().Trust();
        StsAppStartConsole(u"Vl");
        PortalModelStartup();
        const std::string address = "127.0.0.1:" + std::to_string(m_portal.Port());
        PortalCliInitialize(111, address.c_str(), 6112, false, "portal.test");
        ASSERT_TRUE(TestWaitUntil([&] { return m_portal.Connections() == 1; }));
        PlGlueStart(m_context);
    }
    void TearDown() override {
        PlGlueStop();
        StsTestShutdown();
        NetClientTest::TearDown();
    }

    CPortalPeer m_portal;
};

TEST_F(PortalGlueLogoutTest, ThePortalsLogoutEndsTheLoginWhileTheLoginServerStaysConnected) {
    m_portal.Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    m_portal.Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                    std::string("<Reply><UserId>") + LOGOUT_USER_ID + "</UserId></Reply>");
    m_portal.Answer("Account/ListMyVaraAccounts", PORTAL_PEER_BODY, "<Reply><Alias>only</Alias></Reply>");
    m_portal.Answer("Auth/RequestVaraToken", PORTAL_PEER_BODY,
                    "<Reply><Token>7E7E7E7E-0000-4000-8000-0000000000AA</Token></Reply>");
    m_portal.Answer("Auth/LogoutMyClient", PORTAL_PEER_PASS);
    NetVaraClientPortalLogin(u"ann@example.test", u"s3cret-Pass", 1, 0, nullptr);
    ASSERT_TRUE(Pump([&] { return NetVaraClientAccountIsLoggedIn(); }));
    EXPECT_EQ(m_login.AccountLogins(), 1u);

    NetVaraClientPortalLogout();
    ASSERT_TRUE(Pump([&] { return !NetVaraClientAccountIsLoggedIn(); }));
    // The change is posted to the client context as it happens and reaches
    // its handlers in a later frame: the last logged-in change says 0; the
    // login server was not left.
    ASSERT_TRUE(Pump([&] {
        const std::vector<NetTestEvent> states = Events(NET_EVENT_LOGIN_STATE);
        return !states.empty() && states.back().As<NetLoginStateEvent>().state == 0u;
    }));
    EXPECT_TRUE(GcAuthHasActive());
    EXPECT_EQ(std::u16string(NetVaraClientGetPortalLoginName()), u"");
}

}  // namespace
