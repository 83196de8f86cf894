// The squad leader's channel settings against the loopback portal: the
// members' admin right and the join modes go out as role requests of the
// logged-in account, the portal's answer comes back as the channel's roles,
// opening the squad brings in the suggested users and the applicants, and
// the portal refuses anyone but the leader.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlGlue.h"
#include "Vara/Portal/PlGlueRequests.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Squad/SquadCli.h"
#include "tests/Peers/PortalChannelRoles.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/Portal/PlPeerFixture.h"

namespace {

constexpr char LEADER[] = "C0000000-0000-0000-0000-0000000000C1";
constexpr char MATE[] = "70000000-0000-0000-0000-000000000071";
constexpr char SUGGESTED[] = "70000000-0000-0000-0000-000000000072";
constexpr char APPLICANT[] = "70000000-0000-0000-0000-000000000073";
constexpr char INVITED[] = "70000000-0000-0000-0000-000000000074";
constexpr char SQUAD[] = "vl2cn:squad";

class CSquadsOn final : public ICharWorldQuery {
public:
    bool IsCurrentMapNonDefaultMode() const override { return false; }
    bool IsCurrentMapWvw() const override { return false; }
    bool IsCurrentMapPublic() const override { return false; }
    bool IsCurrentMapTutorial() const override { return false; }
    bool HasConfigContext() const override { return false; }
    bool ConfigContextFlag1() const override { return false; }
    uint32_t GetServerValue(const char*) const override { return 0; }
    bool AccountConfigFlag(uint32_t flag) const override { return flag == 32; }
};

class CReplies final : public PortalClient::IContextNotify {
public:
    void OnTransactionReply(uint32_t id, const NetErrorInfo& reply) override {
        heard.push_back(std::to_string(id) + " " + std::to_string(reply.error));
    }
    std::vector<std::string> heard;
};

class CReadyChecks final : public SquadClient::ISquadBroadcastNotify {
public:
    void ReadyCheckEnded() override { ++ended; }
    int ended = 0;
};

class SquadJoinModeTest : public PortalPeerTest {
protected:
    SquadJoinModeTest() : PortalPeerTest(&OnNet) {}
    void StartServices() override {
        PortalClientContextStartup();
        CharCliContextStartup();
        MsCliContextStartup();
    }
    void SetUp() override {
        PortalPeerTest::SetUp();
        if (HasFatalFailure())
            return;
        PropContextSet(EvtContextGetPropContext(m_evt));
        m_query.Install(&m_squadsOn);
        // The leader logs in: the portal knows the connection as his.
        m_peer.Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
        m_peer.Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY, std::string("<Reply><UserId>") + LEADER + "</UserId></Reply>");
        m_peer.Answer("Account/ListMyVaraAccounts", PORTAL_PEER_BODY, "<Reply><Alias>only</Alias></Reply>");
        m_peer.Answer("Auth/RequestVaraToken", PORTAL_PEER_BODY,
                      "<Reply><Token>7E7E7E7E-0000-4000-8000-0000000000AA</Token></Reply>");
        NetVaraClientPortalLogin(u"lead@example.test", u"correct horse", 1, 7, nullptr);
        ASSERT_TRUE(Pump([] { return GuidEqual(PlGlueGetPortalUserId(), PlTestGuid(LEADER)); }));
        m_portal = PortalClientContextGet();
        ASSERT_NE(m_portal, nullptr);
        m_portal->RegisterContextNotify(&m_replies);
        m_squad.StartUp();
        // The squad takes applications; a suggested user, an applicant and
        // an invited one wait.
        m_channel.SetRole("admin", "Admin Join Listen Talk");
        m_channel.SetRole("member", "Join Listen Talk");
        m_channel.SetRole("selfinvited", "Listen Talk");
        m_channel.SetRole("applied", "Applied");
        m_channel.SetUser(LEADER, "admin");
        m_channel.SetUser(MATE, "member");
        m_channel.SetUser(SUGGESTED, "suggested?");
        m_channel.SetUser(APPLICANT, "applied");
        m_channel.SetUser(INVITED, "invited");
        m_channel.Announce();
        ASSERT_TRUE(Pump([&] {
            return m_squad.GetSquadChannel() && m_squad.GetJoinMode() == SquadClient::CContext::JOIN_MODE_APPLICATION;
        }));
    }
    void TearDown() override {
        // Logged out, so that the next test logs in afresh.
        m_peer.Answer("Auth/LogoutMyClient", PORTAL_PEER_PASS);
        NetVaraClientPortalLogout();
        EXPECT_TRUE(Pump([] { return GuidIsZero(PlGlueGetPortalUserId()); }));
        m_squad.ShutDown();
        if (m_portal)
            m_portal->UnregisterContextNotify(&m_replies);
        m_query.Restore();
        PortalPeerTest::TearDown();
    }
    static void OnNet(EvtArgs&, const void* data) {
        EventNet net;
        std::memcpy(&net, data, sizeof net);
        if (PortalClient::CContext* portal = PortalClientContextGet())
            portal->OnPortalNetEvent(net.subType, static_cast<const char*>(data) + sizeof net, net.dataBytes);
    }
    void TellWhyNot() const override {
        for (const std::string& line : m_seen)
            std::fprintf(stderr, "portal heard: %s\n", line.c_str());
        for (const std::string& line : m_replies.heard)
            std::fprintf(stderr, "reply: %s\n", line.c_str());
        std::fprintf(stderr, "pending %zu\n", m_squad.GetPendingRequestCount());
    }
    // Runs frames until the portal has heard n requests, and takes them.
    std::vector<std::string> Asked(size_t n) {
        EXPECT_TRUE(Pump([&] {
            for (const std::string& line : m_channel.Log())
                m_seen.push_back(line);
            return m_seen.size() >= n;
        }));
        for (int i = 0; i < 5; ++i)
            Frame();
        for (const std::string& line : m_channel.Log())
            m_seen.push_back(line);
        return std::exchange(m_seen, {});
    }
    // A user's role in the squad as the client knows it (0: none).
    uint32_t Role(const char* user) const {
        const PortalClient::CUser* found = m_portal->FindUser(PlTestGuid(user));
        return found && m_squad.GetSquadChannel() ? uint32_t(found->GetChannelRole(m_squad.GetSquadChannel())) : 0u;
    }
    std::string L(const std::string& rest) const { return std::string(LEADER) + " " + rest; }

    CSquadsOn m_squadsOn;
    CCharWorldQueryScope m_query;
    CPortalChannelRoles m_channel{&m_peer, SQUAD, "vl2:Squad2.Ui?"};
    PortalClient::CContext* m_portal = nullptr;
    SquadClient::CContext m_squad;
    CReplies m_replies;
    std::vector<std::string> m_seen;
};

TEST_F(SquadJoinModeTest, TheLeadersSettingsGoOutAsRoleRequestsAndComeBackAsTheChannelsRoles) {
    // Members become administrators; the self-invited role takes no
    // applications while the squad is not open.
    EXPECT_FALSE(m_squad.MembersHaveAdmin());
    m_squad.SetMembersAdmin(true);
    EXPECT_EQ(Asked(2), (std::vector<std::string>{L("SetRoleData member Admin Join Listen Talk"),
                                                  L("SetRoleData selfinvited Admin Listen Talk")}));
    ASSERT_TRUE(Pump([&] { return m_squad.MembersHaveAdmin(); }));
    m_squad.SetMembersAdmin(true);  // already so: nothing
    m_squad.SetJoinMode(7);         // no such mode: nothing
    EXPECT_TRUE(Asked(0).empty());

    // Invitation only: the users who asked or were suggested are dropped,
    // the invited one stays; applications stop.
    m_squad.SetJoinMode(SquadClient::CContext::JOIN_MODE_INVITATION);
    EXPECT_EQ(Asked(3), (std::vector<std::string>{L(std::string("SetRole ") + SUGGESTED + " none"),
                                                  L(std::string("SetRole ") + APPLICANT + " none"),
                                                  L("SetRoleData applied")}));
    EXPECT_EQ(m_channel.UserRole(INVITED), "invited");
    EXPECT_EQ(m_channel.UserRole(APPLICANT), "none");
    ASSERT_TRUE(Pump([&] {
        return m_squad.GetJoinMode() == SquadClient::CContext::JOIN_MODE_INVITATION && Role(APPLICANT) == 0 &&
               Role(SUGGESTED) == 0;
    }));

    // Open: a new suggested user is brought in by a forced invitation and a
    // new applicant accepted; the self-invited role takes applications once
    // the portal has answered every request of the change.
    m_channel.SetUser(SUGGESTED, "suggested?");
    m_channel.SetUser(APPLICANT, "applied");
    m_channel.SetRole("applied", "Applied");
    m_channel.Announce();
    ASSERT_TRUE(Pump([&] {
        return m_squad.GetJoinMode() == SquadClient::CContext::JOIN_MODE_APPLICATION &&
               Role(APPLICANT) == PORTAL_CHANNEL_ROLE_APPLIED && Role(SUGGESTED) == PORTAL_CHANNEL_ROLE_SUGGESTED;
    }));
    m_squad.SetJoinMode(SquadClient::CContext::JOIN_MODE_OPEN);
    EXPECT_EQ(m_squad.GetPendingRequestCount(), 2u);
    EXPECT_EQ(Asked(4), (std::vector<std::string>{L("SetRoleData applied"),
                                                  L(std::string("Invite ") + SUGGESTED + " forced"),
                                                  L(std::string("SetRole ") + APPLICANT + " member"),
                                                  L("SetRoleData selfinvited Applied Listen Talk")}));
    EXPECT_EQ(m_squad.GetPendingRequestCount(), 0u);
    EXPECT_EQ(m_channel.UserRole(SUGGESTED), "member");
    EXPECT_EQ(m_channel.UserRole(APPLICANT), "member");
    ASSERT_TRUE(Pump([&] { return m_squad.GetJoinMode() == SquadClient::CContext::JOIN_MODE_OPEN; }));
}

TEST_F(SquadJoinModeTest, OnlyTheLeaderChangesTheSquadsRoles) {
    // The mate leads now: the squad asks nothing of the portal.
    m_channel.SetUser(LEADER, "member");
    m_channel.SetUser(MATE, "admin");
    m_channel.Announce();
    ASSERT_TRUE(Pump([&] {
        return m_portal->GetLeaderMember(m_squad.GetSquadChannel()) == m_portal->FindUser(PlTestGuid(MATE));
    }));
    m_squad.SetMembersAdmin(true);
    m_squad.SetJoinMode(SquadClient::CContext::JOIN_MODE_OPEN);
    EXPECT_TRUE(Asked(0).empty());

    // A role request of the former leader all the same: the portal refuses
    // it, changes nothing, and the refusal reaches the portal's listeners.
    const uint32_t id =
        m_portal->SetChannelRoleFlags(m_squad.GetSquadChannel(), PORTAL_CHANNEL_ROLE_MEMBER, PORTAL_ROLE_FLAG_ADMIN);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Asked(1), (std::vector<std::string>{L("SetRoleData member Admin refused " +
                                                    std::to_string(PORTAL_CHANNEL_NOT_LEADER))}));
    EXPECT_EQ(m_channel.RoleFlags("member"), "Join Listen Talk");
    ASSERT_TRUE(Pump([&] {
        return std::find(m_replies.heard.begin(), m_replies.heard.end(),
                         std::to_string(id) + " " + std::to_string(PORTAL_CHANNEL_NOT_LEADER)) != m_replies.heard.end();
    }));
}

}  // namespace

namespace {

// The leader's client completes a ready check: the completion text goes to
// the squad's channel as the leader's important message.
TEST_F(SquadJoinModeTest, AReadyCheckTheLeaderCompletesPostsTheCompletionTextToTheSquadChannel) {
    m_peer.Answer("Channel/Talk", PORTAL_PEER_PASS);
    MissionClient::CContext* mission = MissionClientContext();
    ASSERT_NE(mission, nullptr);
    mission->SetPlayerFlags(MissionClient::CContext::PLAYER_FLAG_CONNECTED);
    m_squad.OnTextDecoded(SQUAD_TEXT_READY_NO_CHANNEL, u"not this one");
    m_squad.OnTextDecoded(SQUAD_TEXT_READY_COMPLETE, u"Ready check complete.");
    EXPECT_EQ(m_squad.GetCompletionText(), u"Ready check complete.");
    for (const char* user : {SUGGESTED, APPLICANT, INVITED})
        m_channel.SetUser(user, "none");
    m_channel.SetUserData(LEADER, "<Ready scope='vl2cn'>1</Ready>");
    m_channel.Announce();
    ASSERT_TRUE(Pump([&] { return m_squad.IsLeaderReady() && !m_squad.GetMemberState(PlTestGuid(MATE)).ready; }));
    m_channel.SetUserData(MATE, "<Ready scope='vl2cn'>1</Ready>");
    m_channel.Announce();
    StsPeerMessage talk;
    std::string body;
    ASSERT_TRUE(Pump([&] { return m_peer.WaitFor("Talk", &talk, &body, 0, 1); }));
    EXPECT_EQ(talk.headers["t"], std::string("$") + SQUAD);
    EXPECT_EQ(talk.headers["f"], std::string("$") + LEADER);
    EXPECT_NE(body.find("<Text>Ready check complete.</Text>"), std::string::npos) << body;
    EXPECT_NE(body.find("<Important"), std::string::npos) << body;
    EXPECT_EQ(body.find("Subgroup"), std::string::npos) << body;

    // A change of the leader's status ends the ready check; a mate's does not.
    CReadyChecks checks;
    m_squad.AddBroadcastNotify(&checks);
    m_squad.BeginReadyCheck();
    const auto status = [&](const char* user, const char* value) {
        m_peer.SendEvent("Presence", "UserInfo",
                         std::string("<Event><UserId>") + user + "</UserId><Status>" + value + "</Status></Event>");
    };
    status(MATE, "away");
    ASSERT_TRUE(Pump([&] { return m_portal->FindUser(PlTestGuid(MATE))->GetStatus() == PORTAL_STATUS_AWAY; }));
    EXPECT_EQ(checks.ended, 0);
    EXPECT_TRUE(m_squad.IsReadyCheckPending());
    status(LEADER, "away");
    ASSERT_TRUE(Pump([&] { return checks.ended == 1; }));
    EXPECT_FALSE(m_squad.IsReadyCheckPending());
    m_squad.RemoveBroadcastNotify(&checks);
}

}  // namespace
