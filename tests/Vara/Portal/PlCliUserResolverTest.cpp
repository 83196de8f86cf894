// The portal user resolver over the portal model and the loopback portal
// peer: a user the model knows resolves at once without a lookup, an
// unknown one through the service's reply, a second resolve abandons the
// first lookup, a failing lookup reaches the owner, and a reset or a zero
// id leaves the resolver quiet.

#include "Vara/Portal/Cli/PlCliUserResolver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Services/Msg/MsgConn.h"
#include "Vara/Portal/PlGlueRequests.h"
#include "tests/Vara/Portal/PlPeerFixture.h"

namespace {

using namespace PortalClient;

constexpr char RESOLVER_CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";

// Writes n in hex into the first and last groups, so 7001 gives
// 00001B59-0000-0000-0000-000000001B59. The 36 characters and the terminator fit the 40.
std::string UserIdText(unsigned n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-0000-0000-%012X", n, n);
    return text;
}

class COwner final : public IPortalUserResolverOwner {
public:
    // Notes the result and the name as one string, such as "0 Rook", or "none" without a user.
    // Each character is narrowed to a char, so the test names must stay plain ASCII.
    void OnPortalUserResolved(uint32_t result, CUser* user) override {
        std::string name;
        for (const char16_t* c = user ? user->GetName() : nullptr; c && *c; ++c)
            name += static_cast<char>(*c);
        heard.push_back(std::to_string(result) + " " + (user ? name : "none"));
    }
    std::vector<std::string> heard;
};

class PortalUserResolverTest : public PortalPeerTest {
protected:
    PortalUserResolverTest() : PortalPeerTest(&OnNet) {}
    void SetUp() override {
        // OnNet and the clock hook carry no context and find the fixture through this pointer, so
        // it is set before the base starts anything.
        s_self = this;
        PortalPeerTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function; without this check
        // the model would be built on a peer that did not start.
        if (HasFatalFailure())
            return;
        ContextHooks hooks;
        hooks.clientUserId = [] { return PlTestGuid(RESOLVER_CLIENT_ID); };
        hooks.sender = PlGlueRequestSender();
        hooks.requests = PlGluePortalRequests();
        hooks.clock = [] { return s_self->m_clockMs; };
        m_model = std::make_unique<CContext>(hooks);
    }
    void TearDown() override {
        // The model goes first, while the peer and the clock it reads through s_self still exist.
        m_model.reset();
        PortalPeerTest::TearDown();
        s_self = nullptr;
    }
    static void OnNet(EvtArgs&, const void* data) {
        EventNet net;
        // The header is copied out, so the data need not be aligned for EventNet; the event's
        // bytes follow right behind it.
        std::memcpy(&net, data, sizeof net);
        s_self->m_model->OnPortalNetEvent(net.subType, static_cast<const uint8_t*>(data) + sizeof net, net.dataBytes);
    }
    void AnswerLookupsWith(unsigned id, const char* name) {
        // The body is fixed here and does not depend on the id a request asks for, so a test has
        // to resolve the same id it passes in.
        m_peer.Answer("Presence/GetUserInfo", PORTAL_PEER_BODY,
                      "<Reply><UserId>" + UserIdText(id) + "</UserId><UserName>" + name +
                          "</UserName><Status>online</Status></Reply>");
    }

    static inline PortalUserResolverTest* s_self = nullptr;
    std::unique_ptr<CContext> m_model;
    COwner m_owner;
};

TEST_F(PortalUserResolverTest, AKnownUserResolvesAtOnceAndAnUnknownOneThroughTheServicesReply) {
    // The client user's contact is a user the model keeps.
    m_peer.SendEvent("Presence", "UserInfo",
                     std::string("<Event><UserId>") + RESOLVER_CLIENT_ID +
                         "</UserId><UserName>Kestrel.4021</UserName><Status>online</Status><NewBeginning/><Contacts>"
                         "<User><UserId>" + UserIdText(7001) + "</UserId><UserName>Rook</UserName><Relation><Follow/>"
                         "</Relation></User></Contacts></Event>");
    ASSERT_TRUE(Pump([&] { return m_model->FindUser(PlTestGuid(UserIdText(7001).c_str())) != nullptr; }));
    CUser* known = m_model->FindUser(PlTestGuid(UserIdText(7001).c_str()));
    // Asking for an id uses it up. A lookup issued between this call and the one below would take
    // before + 1 and push the second answer higher.
    const uint32_t before = m_model->NextTransactionId();
    // The constructor resolves the id itself and, for a known user, calls the owner before it
    // returns, so the owner must be ready by then.
    CPortalUserResolver resolver(&m_owner, m_model.get(), PlTestGuid(UserIdText(7001).c_str()));
    EXPECT_EQ(m_owner.heard, std::vector<std::string>{"0 Rook"});
    EXPECT_EQ(resolver.GetUser(), known);
    EXPECT_EQ(resolver.GetPendingRequest(), 0u);
    EXPECT_EQ(m_model->NextTransactionId(), before + 1) << "no lookup was issued";

    AnswerLookupsWith(50000, "Lark");
    m_owner.heard.clear();
    resolver.Resolve(PlTestGuid(UserIdText(50000).c_str()));
    EXPECT_EQ(resolver.GetUser(), nullptr);
    EXPECT_NE(resolver.GetPendingRequest(), 0u);
    m_model->Update();
    ASSERT_TRUE(Pump([&] { return !m_owner.heard.empty(); }));
    EXPECT_EQ(m_owner.heard, std::vector<std::string>{"0 Lark"});
    EXPECT_EQ(resolver.GetPendingRequest(), 0u);
    // The reply that ends the lookup afterwards is not told again.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(m_owner.heard.size(), 1u);
}

TEST_F(PortalUserResolverTest, ASecondResolveAbandonsTheFirstLookup) {
    AnswerLookupsWith(50000, "Lark");
    // Neither id is known to the model, so both start a lookup, and the resolver goes on with the
    // second id alone.
    CPortalUserResolver resolver(&m_owner, m_model.get(), PlTestGuid(UserIdText(40000).c_str()));
    const uint32_t first = resolver.GetPendingRequest();
    ASSERT_NE(first, 0u);
    resolver.Resolve(PlTestGuid(UserIdText(50000).c_str()));
    const uint32_t second = resolver.GetPendingRequest();
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    m_model->Update();
    ASSERT_TRUE(Pump([&] { return !m_owner.heard.empty(); }));
    // The extra frames leave time for an answer to the abandoned lookup; it must not add a second
    // entry.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(m_owner.heard, std::vector<std::string>{"0 Lark"});
}

TEST_F(PortalUserResolverTest, AFailedLookupReachesTheOwnerAndAResetOrAZeroIdLeavesItQuiet) {
    CPortalUserResolver resolver(&m_owner, m_model.get(), PlTestGuid(UserIdText(40000).c_str()));
    const uint32_t pending = resolver.GetPendingRequest();
    ASSERT_NE(pending, 0u);
    // The service's failing answer to the lookup.
#pragma pack(push, 1)
    struct {
        // The tag holds the id of the waiting lookup, and the first error field, 3007, is the
        // result the owner hears. Packing keeps the error directly behind the tag.
        uint32_t tag;
        NetErrorInfo error;
    } reply = {pending, {3007, 11, 4, 77}};
#pragma pack(pop)
    // Posting on the client's own event queue stands in for the service, so the lookup need not
    // have been sent.
    EvtPostNetEvent(m_evt, 0, NET_EVENT_PORTAL_REPLY, &reply, sizeof reply);
    ASSERT_TRUE(Pump([&] { return !m_owner.heard.empty(); }));
    EXPECT_EQ(m_owner.heard, std::vector<std::string>{"3007 none"});

    m_owner.heard.clear();
    resolver.Resolve(PlTestGuid(UserIdText(40001).c_str()));
    ASSERT_NE(resolver.GetPendingRequest(), 0u);
    // Reset ends the pending lookup without telling the owner, and the zero id below starts none.
    // The list was cleared above, so any call from here on would show.
    m_model->Reset();
    EXPECT_EQ(resolver.GetPendingRequest(), 0u);
    resolver.Resolve(Guid{});
    EXPECT_EQ(resolver.GetPendingRequest(), 0u);
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_TRUE(m_owner.heard.empty());
}

}  // namespace
