// The context's account, store and tournament requests and the glue's
// account side over the real portal client and the loopback portal peer:
// each request is checked as the peer receives it, and its answer as the
// context reports it.

#include "Vara/Portal/PlGlueRequests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Core/Common/Prop.h"
#include "Protocols/TrnSrch/TrnSrch.h"
#include "Engine/Event/Evt.h"
#include "Services/Crypt/CptProtect.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/PortalCli/PortalCliAuth.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhGroup.h"
#include "Services/PortalHelpers/PhStore.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlGlue.h"
#include "Vara/Portal/Portal.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Vara/Portal/PlPeerFixture.h"
#include "tests/Services/StsLib/StsTestSupport.h"
#include "tests/Services/Tls/TlsTestChain.h"
#include "tests/Support/LogCapture.h"

namespace {

using namespace PortalClient;

constexpr char ACCOUNT_CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";
constexpr char ACCOUNT_GUILD_ID[] = "9A000000-0000-0000-0000-000000000009";

class CAccountReplies final : public IContextNotify {
public:
    void OnTransactionReply(uint32_t id, const NetErrorInfo& reply) override { replies.push_back({id, reply}); }
    void OnLoginInfo(uint32_t tag, const Guid&, uint32_t authType) override {
        heard.push_back("login " + std::to_string(tag) + " type " + std::to_string(authType));
    }
    void OnStoreItem(const PlEvStoreItem& item) override {
        heard.push_back("item " + std::to_string(item.dataId) + " price " + std::to_string(item.price) + " flags " +
                        std::to_string(item.flags));
    }
    void OnChannelListingStart(const char16_t*) override { heard.push_back("listing"); }
    void OnChannelListed(const ChannelListed& listed) override {
        std::string name;
        for (const char16_t* c = listed.entry->name; c && *c; ++c)
            name += static_cast<char>(*c);
        heard.push_back("listed " + name + " lfg " + std::to_string(listed.entry->lfgOn));
    }
    std::vector<std::string> heard;
    const NetErrorInfo* Find(uint32_t id) const {
        for (const auto& reply : replies)
            if (reply.first == id)
                return &reply.second;
        return nullptr;
    }
    std::vector<std::pair<uint32_t, NetErrorInfo>> replies;
};

class PortalAccountTest : public PortalPeerTest {
protected:
    PortalAccountTest() : PortalPeerTest(&OnNet) {}

    void SetUp() override {
        s_self = this;
        PortalPeerTest::SetUp();
        if (HasFatalFailure())
            return;
        ContextHooks hooks;
        hooks.clientUserId = [] { return PlTestGuid(ACCOUNT_CLIENT_ID); };
        hooks.sender = PlGlueRequestSender();
        hooks.requests = PlGluePortalRequests();
        hooks.account = PlGlueAccountRequests();
        hooks.loginName = [] { return u"ann@example.test"; };
        hooks.homeWorldId = [] { return 3005u; };
        hooks.currentGuild = [](Guid* guild) {
            *guild = s_self->m_guild;
            return !GuidIsZero(s_self->m_guild);
        };
        m_model = std::make_unique<CContext>(hooks);
        m_model->RegisterContextNotify(&m_replies);
    }

    void TearDown() override {
        m_model->UnregisterContextNotify(&m_replies);
        m_model.reset();
        PortalPeerTest::TearDown();
        s_self = nullptr;
    }
    void StartServices() override {
        PortalClientContextStartup();
        CharCliContextStartup();
    }

    // The events of a sub-type, their payloads in order.
    std::vector<std::string> Events(uint32_t subType) const {
        std::vector<std::string> out;
        for (const auto& event : m_events)
            if (event.first == subType)
                out.push_back(event.second);
        return out;
    }

    static void OnNet(EvtArgs&, const void* data) {
        EventNet net;
        std::memcpy(&net, data, sizeof net);
        const char* payload = static_cast<const char*>(data) + sizeof net;
        s_self->m_events.push_back({net.subType, std::string(payload, net.dataBytes)});
        s_self->m_model->OnPortalNetEvent(net.subType, payload, net.dataBytes);
    }

    static inline PortalAccountTest* s_self = nullptr;
    std::vector<std::pair<uint32_t, std::string>> m_events;
    Guid m_guild = {};
    CAccountReplies m_replies;
    std::unique_ptr<CContext> m_model;
};

// Each request goes out as the portal expects it and its answer comes back
// to the listeners under the id the request returned, failures with the
// portal's code.
TEST_F(PortalAccountTest, AccountRequestsReachThePortalAndAnswerByTheirIds) {
    struct Case {
        const char* path;
        std::function<uint32_t()> call;
        std::vector<std::string> inBody;
        PortalPeerKind answer;
        int code;
    };
    const Case cases[] = {
        {"Auth/ResendMail", [&] { return m_model->ResendMail(); }, {"<Request/>"}, PORTAL_PEER_ERROR, 3003},
        {"Auth2f/PhoneRegisterStart", [&] { return m_model->PhoneRegisterStart(u"+15550100", PL_PHONE_CONTACT_SMS); },
         {"<PhoneNumber>+15550100</PhoneNumber>", "<ContactType>ContactSms</ContactType>"}, PORTAL_PEER_PASS, 0},
        {"Auth2f/PhoneRegisterStart", [&] { return m_model->PhoneRegisterStart(u"+15550101", 7); },
         {"<ContactType>Invalid</ContactType>"}, PORTAL_PEER_ERROR, 11},
        {"Auth2f/PhoneRegisterFinish", [&] { return m_model->PhoneRegisterFinish(u"493817"); },
         {"<Otp>493817</Otp>"}, PORTAL_PEER_PASS, 0},
        // The present login name comes from the account; the password only as hashes.
        {"Auth/ChangeMyLoginName", [&] { return m_model->ChangeMyLoginName(u"new@example.test", u"s3cret-Pass", 1); },
         {"<LoginName>new@example.test</LoginName>", "<OldPasswordHash>", "<PasswordType>srp2</PasswordType>"},
         PORTAL_PEER_PASS, 0},
        // Tournament searches go to the home region: world 3005 is region 3.
        {"Vara.vl2cn.TrnSrch.3/Search", [&] { return m_model->SearchTournamentsByName(u"Cup", 20, 10); },
         {"<Name>Cup</Name>", "<StartIndex>20</StartIndex>", "<NumResults>10</NumResults>"}, PORTAL_PEER_BODY, 0},
        {"Vara.vl2cn.TrnSrch.3/Search",
         [&] {
             const uint32_t values[14] = {5, 25, 77, 8, 2, 30, 10, 500, 100, 6, 4, 20, 5, 1};
             return m_model->SearchTournaments(values);
         },
         {"<StartIndex>5</StartIndex><Limit>25</Limit><RandomSeed>77</RandomSeed>",
          "<ReservedSlotsMax>8</ReservedSlotsMax><ReservedSlotsMin>2</ReservedSlotsMin>",
          "<TimeLimitMax>20</TimeLimitMax><TimeLimitMin>5</TimeLimitMin>", "<RespawnType>Wave</RespawnType>"},
         PORTAL_PEER_BODY, 0},
        {"Vara.vl2cn.TrnSrch.3/Search", [&] { return m_model->SearchTournamentsByOwner(true, 0x3); },
         {std::string("<OwnerId>") + ACCOUNT_CLIENT_ID + "</OwnerId>", "<IncludeExpiring/>", "<Settings/><Members/>"},
         PORTAL_PEER_ERROR, 42},
    };
    std::map<std::string, unsigned> sent;  // requests per command so far
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_peer.Answer(c.path, c.answer, c.answer == PORTAL_PEER_BODY ? "<Reply/>" : "", c.code);
        const uint32_t id = c.call();
        ASSERT_NE(id, 0u);
        const std::string path = c.path;
        const std::string service = path.substr(0, path.find('/'));
        const std::string command = path.substr(path.find('/') + 1);
        StsPeerMessage message;
        std::string body;
        ASSERT_TRUE(m_peer.WaitFor(command, &message, &body, sent[command]++));
        EXPECT_EQ(message.service, service);
        for (const std::string& part : c.inBody)
            EXPECT_NE(body.find(part), std::string::npos) << part << " in " << body;
        EXPECT_EQ(body.find("s3cret"), std::string::npos) << body;
        ASSERT_TRUE(Pump([&] { return m_replies.Find(id) != nullptr; }));
        EXPECT_EQ(m_replies.Find(id)->error, c.code);
    }
}

// A store query: every item of the answer reaches the listeners as a record
// of its own, priced for one against the account's purchase limits, before
// the reply ends the request; an item that does not pack is logged. The
// login information reaches them with the request's tag.
TEST_F(PortalAccountTest, StoreItemsAndLoginInformationReachTheListenersBeforeTheReply) {
    const char limitId[] = "11111111-0000-4000-8000-000000000001";
    m_peer.Answer("Vara.vl2cn.DodOrero/GetLimits", PORTAL_PEER_BODY,
                  std::string("<Reply><Limits><Limit><LimitId>") + limitId +
                      "</LimitId><Count>2</Count></Limit></Limits></Reply>");
    const std::string listings = std::string("<Quantities><Quantity><Count>1</Count><Listings><Listing><Price>50") +
                                 "</Price><LimitId>" + limitId + "</LimitId><AccountLimit>2</AccountLimit>"
                                 "<TotalRemaining>9</TotalRemaining></Listing><Listing><Price>100</Price></Listing>"
                                 "</Listings></Quantity></Quantities>";
    m_peer.Answer("Vara.vl2cn.ItemSearch/DodOreroSearch", PORTAL_PEER_BODY,
                  "<Items><Item><TypeId>7</TypeId><DataId>901</DataId>" + listings +
                      "</Item><Item><TypeId>7</TypeId><DataId>902</DataId></Item>"
                      "<Item><TypeId>70000</TypeId></Item><Item><TypeId>2</TypeId><DataId>904</DataId></Item></Items>");
    const uint32_t query = m_model->QueryStoreItems(4);
    ASSERT_TRUE(Pump([&] { return m_replies.Find(query) != nullptr; }));
    EXPECT_EQ(m_replies.Find(query)->error, 0);
    // The limited listing is used up (2 of 2 bought): the item costs the other one.
    EXPECT_EQ(m_replies.heard, (std::vector<std::string>{"item 901 price 100 flags " +
                                                             std::to_string(PL_STORE_ITEM_PRICED),
                                                         "item 902 price 4294967295 flags 0",
                                                         "item 904 price 4294967295 flags 0"}));
    std::string body;
    ASSERT_TRUE(m_peer.WaitFor("DodOreroSearch", nullptr, &body));
    EXPECT_NE(body.find("<Category>4</Category>"), std::string::npos) << body;
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged = logged || line.find("1 of 4 items") != std::string::npos;
    EXPECT_TRUE(logged);

    m_replies.heard.clear();
    m_peer.Answer("Auth2f/Check", PORTAL_PEER_BODY, "<Reply><AuthTypeName>SMS</AuthTypeName><HasPhone/></Reply>");
    const uint32_t info = m_model->RequestLoginInfo();
    ASSERT_TRUE(Pump([&] { return m_replies.Find(info) != nullptr; }));
    EXPECT_EQ(m_replies.Find(info)->error, 0);
    ASSERT_EQ(m_replies.heard.size(), 1u);
    EXPECT_EQ(m_replies.heard[0], "login " + std::to_string(info) + " type " + std::to_string(PH_AUTH_TYPE_SMS));
}

// A tournament search's answer goes to the tournament module's packer with
// the request's id, and its records arrive before the reply; an error
// answer gives only the reply.
TEST_F(PortalAccountTest, ATournamentSearchsAnswerReachesTheTournamentPackerBeforeTheReply) {
    VaraPortalEventRegisterTournSearchPacker([](const IXmlNode* body, uint32_t value, PlEventSink sink, void* user) {
        const uint8_t found = XmlChild(body, "Tournaments") != nullptr;
        sink(user, 77, nullptr, 0, &found, 1);
        sink(user, 80, nullptr, 0, reinterpret_cast<const uint8_t*>(&value), sizeof value);
    });
    m_peer.Answer("Vara.vl2cn.TrnSrch.3/Search", PORTAL_PEER_BODY, "<Reply><Tournaments/></Reply>");
    const uint32_t search = m_model->SearchTournamentsOfOwner(PlTestGuid(ACCOUNT_GUILD_ID), TRNSRCH_PART_SETTINGS);
    ASSERT_TRUE(Pump([&] { return m_replies.Find(search) != nullptr; }));
    std::vector<uint32_t> kinds;
    for (const auto& event : m_events)
        if (event.first == 77 || event.first == 80 || event.first == 75)
            kinds.push_back(event.first);
    EXPECT_EQ(kinds, (std::vector<uint32_t>{77, 80, 75}));
    ASSERT_EQ(Events(77).size(), 1u);
    EXPECT_EQ(Events(77)[0].back(), 1);  // the packer saw the answer's body
    uint32_t named = 0;
    std::memcpy(&named, Events(80)[0].data() + Events(80)[0].size() - 4, 4);
    EXPECT_EQ(named, search);
    std::string body;
    ASSERT_TRUE(m_peer.WaitFor("Search", nullptr, &body));
    EXPECT_NE(body.find(std::string("<OwnerId>") + ACCOUNT_GUILD_ID + "</OwnerId>"), std::string::npos) << body;

    m_events.clear();
    m_peer.Answer("Vara.vl2cn.TrnSrch.3/Search", PORTAL_PEER_ERROR, "", 42);
    const uint32_t failed = m_model->SearchTournamentsByName(u"Cup", 0, 5);
    ASSERT_TRUE(Pump([&] { return m_replies.Find(failed) != nullptr; }));
    EXPECT_EQ(m_replies.Find(failed)->error, 42);
    EXPECT_TRUE(Events(77).empty());
    VaraPortalEventClearPackers();
}

// The account's own record reports the password age; a value that is not a
// number, and a failed lookup, are only logged.
TEST_F(PortalAccountTest, TheOwnUserRecordReportsThePasswordAge) {
    m_peer.Answer("Auth/GetUserInfo", PORTAL_PEER_BODY,
                  "<Reply><LastPasswordChange>129000000000000000</LastPasswordChange>"
                  "<DisableForcePasswordChange>true</DisableForcePasswordChange></Reply>");
    m_model->GetOwnUserInfo();
    ASSERT_TRUE(Pump([&] { return Events(NET_EVENT_PORTAL_PASSWORD_AGE).size() == 1; }));
    const std::string age = Events(NET_EVENT_PORTAL_PASSWORD_AGE)[0];
    ASSERT_EQ(age.size(), 16u);
    uint64_t changed = 0;
    uint32_t softNag = 0;
    std::memcpy(&changed, age.data(), 8);
    std::memcpy(&softNag, age.data() + 8, 4);
    EXPECT_EQ(changed, 129000000000000000ull);
    EXPECT_EQ(softNag, 1u);
    std::string body;
    StsPeerMessage message;
    ASSERT_TRUE(m_peer.WaitFor("GetUserInfo", &message, &body));
    EXPECT_EQ(message.headers.count("t"), 0u);  // the account itself, no target

    CLogCapture::Take();
    m_peer.Answer("Auth/GetUserInfo", PORTAL_PEER_BODY, "<Reply><LastPasswordChange>soon</LastPasswordChange></Reply>");
    m_model->GetOwnUserInfo();
    ASSERT_TRUE(m_peer.WaitFor("GetUserInfo", nullptr, nullptr, 1));
    m_peer.Answer("Auth/GetUserInfo", PORTAL_PEER_ERROR, "", 5);
    m_model->GetOwnUserInfo();
    ASSERT_TRUE(m_peer.WaitFor("GetUserInfo", nullptr, nullptr, 2));
    unsigned lines = 0;
    ASSERT_TRUE(Pump([&] {
        for (const std::string& line : CLogCapture::Take())
            lines += line.find("soon") != std::string::npos || line.find("Error retrieving user info") != std::string::npos;
        return lines == 2;
    }));
    EXPECT_EQ(Events(NET_EVENT_PORTAL_PASSWORD_AGE).size(), 1u);
}

// Guild invites need the controlled player's guild and the client's place
// in it; a channel listing needs the client user.
TEST_F(PortalAccountTest, GuildInvitesAndListingsNeedTheirPlayerGuildAndClient) {
    EXPECT_EQ(m_model->InviteToGuildByName(u"Rook"), 0u);
    EXPECT_EQ(m_model->ListChannels(1, 2, 0, 0), 0u);
    m_guild = PlTestGuid(ACCOUNT_GUILD_ID);
    // The client user, a member of the guild.
    m_peer.SendEvent("Presence", "UserInfo",
                     std::string("<Event><UserId>") + ACCOUNT_CLIENT_ID + "</UserId><UserName>Kestrel</UserName>"
                     "<Aliases><Alias center='12'>Kes</Alias></Aliases><Groups><Group><Name>$" + ACCOUNT_GUILD_ID +
                     ";Night Watch</Name><Type>vl2:Guild</Type><Role>member</Role></Group></Groups></Event>");
    ASSERT_TRUE(Pump([&] { return m_model->GetClientUser() && m_model->FindGroup(m_guild); }));
    m_peer.Answer("Group/Invite", PORTAL_PEER_PASS);
    const uint32_t invite = m_model->InviteToGuildByName(u"Rook");
    ASSERT_NE(invite, 0u);
    std::string body;
    StsPeerMessage message;
    ASSERT_TRUE(m_peer.WaitFor("Invite", &message, &body));
    EXPECT_EQ(message.service, "Group");
    ASSERT_TRUE(Pump([&] { return m_replies.Find(invite) != nullptr; }));

    m_peer.Answer("Index/SetWatch", PORTAL_PEER_BODY, "<Reply/>");
    // The client's alias centre goes with the query.
    const uint32_t listing = m_model->ListChannels(7, 3005, 0, PH_INDEX_PART_APP_DATA);
    ASSERT_NE(listing, 0u);
    ASSERT_TRUE(m_peer.WaitFor("SetWatch", &message, &body));
    EXPECT_EQ(message.service, "Index");
    EXPECT_NE(body.find("<Center>12</Center>"), std::string::npos) << body;
    ASSERT_TRUE(Pump([&] { return m_replies.Find(listing) != nullptr; }));
    EXPECT_EQ(m_replies.Find(listing)->error, 0);
    // The index answers with the listed channels; group channels and
    // channels without app data are not listed.
    m_replies.heard.clear();
    m_peer.SendEvent("Index", "IndexInfo",
                     "<Event><Query>near</Query><NewBeginning/><Objects>"
                     "<Channel><Name>grp:hall</Name><AppData><LFG-ON>1</LFG-ON></AppData></Channel>"
                     "<Channel><Name>bare</Name></Channel>"
                     "<Channel><Name>Raid</Name><AppData><LFG-ON>4</LFG-ON></AppData></Channel></Objects></Event>");
    ASSERT_TRUE(Pump([&] { return m_replies.heard.size() == 2; }));
    EXPECT_EQ(m_replies.heard, (std::vector<std::string>{"listing", "listed Raid lfg 4"}));
}

// The login with a stored token and the integrated login end like the
// password login: a portal login result, or a failed account login.
TEST_F(PortalAccountTest, TokenAndIntegratedLoginsEndLikeThePasswordLogin) {
    const std::string token = "7E7E7E7E-0000-4000-8000-0000000000AA";
    m_peer.Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    m_peer.Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY, std::string("<Reply><UserId>") + ACCOUNT_CLIENT_ID + "</UserId></Reply>");
    m_peer.Answer("Account/ListMyVaraAccounts", PORTAL_PEER_BODY, "<Reply><Alias>only</Alias></Reply>");
    m_peer.Answer("Auth/RequestVaraToken", PORTAL_PEER_BODY, "<Reply><Token>" + token + "</Token></Reply>");
    const uint8_t plain[4] = {1, 2, 3, 0xFA};
    TArray<uint8_t> sealed;
    ASSERT_TRUE(CryptProtectBytes(plain, sizeof plain, &sealed));
    NetVaraClientPortalLoginWithToken(u"ann@example.test", 1, sealed.Data(), sealed.Count(), 1, 7, nullptr);
    ASSERT_TRUE(Pump([&] { return Events(NET_EVENT_PORTAL_LOGIN).size() == 1; }));
    std::string body;
    ASSERT_TRUE(m_peer.WaitFor("StartSsoLogin", nullptr, &body));
    EXPECT_NE(body.find("<PasswordToken>AQID+g==</PasswordToken>"), std::string::npos) << body;
    EXPECT_TRUE(GuidEqual(PlGlueGetPortalUserId(), PlTestGuid(ACCOUNT_CLIENT_ID)));
    EXPECT_EQ(std::u16string(NetVaraClientGetPortalLoginName()), u"ann@example.test");

    // The portal's logout clears the account's portal user and login name.
    m_peer.Answer("Auth/LogoutMyClient", PORTAL_PEER_PASS);
    NetVaraClientPortalLogout();
    ASSERT_TRUE(m_peer.WaitFor("LogoutMyClient", nullptr));
    ASSERT_TRUE(Pump([&] { return GuidIsZero(PlGlueGetPortalUserId()); }));
    EXPECT_EQ(std::u16string(NetVaraClientGetPortalLoginName()), u"");

    // This system has no integrated login: the login ends with the portal
    // client's refusal.
    NetVaraClientPortalLoginDefault(u"CORP\\ann", 1, 7);
    ASSERT_TRUE(Pump([&] { return Events(NET_EVENT_ACCOUNT_LOGIN).size() == 1; }));
    NetAccountLoginResult result = {};
    ASSERT_GE(Events(NET_EVENT_ACCOUNT_LOGIN)[0].size(), sizeof result);
    std::memcpy(&result, Events(NET_EVENT_ACCOUNT_LOGIN)[0].data(), sizeof result);
    EXPECT_EQ(result.error.error, 51);
    EXPECT_EQ(Events(NET_EVENT_PORTAL_LOGIN).size(), 1u);
}

// A linked session: its id with the glue's completion, or the failure with
// an empty id.
TEST_F(PortalAccountTest, ALinkedSessionAnswersWithItsIdOrTheFailure) {
    const char session[] = "5E551000-0000-4000-8000-000000000001";
    m_peer.Answer("Session/CreateLinked", PORTAL_PEER_BODY, std::string("<Reply><SessionId>") + session +
                                                                "</SessionId></Reply>");
    NetVaraClientPortalSessionRequest();
    ASSERT_TRUE(Pump([&] { return Events(NET_EVENT_PORTAL_SESSION).size() == 1; }));
    m_peer.Answer("Session/CreateLinked", PORTAL_PEER_ERROR, "", 9);
    NetVaraClientPortalSessionRequest();
    ASSERT_TRUE(Pump([&] { return Events(NET_EVENT_PORTAL_SESSION).size() == 2; }));
    struct {
        NetErrorInfo error;
        Guid id;
    } answer[2];
    static_assert(sizeof answer[0] == 24);
    for (unsigned i = 0; i < 2; ++i) {
        ASSERT_EQ(Events(NET_EVENT_PORTAL_SESSION)[i].size(), 24u);
        std::memcpy(&answer[i], Events(NET_EVENT_PORTAL_SESSION)[i].data(), 24);
    }
    EXPECT_EQ(answer[0].error.error, 0);
    EXPECT_EQ(answer[0].error.line, PL_GLUE_DONE_SESSION);
    EXPECT_TRUE(GuidEqual(answer[0].id, PlTestGuid(session)));
    EXPECT_EQ(answer[1].error.error, 9);
    EXPECT_TRUE(GuidIsZero(answer[1].id));
}

// A text sent to a session comes back to its channel's listeners with how
// the sending ended; a long text is cut, not lost, and a channel the model
// does not hold hears nothing.
TEST_F(PortalAccountTest, ASessionTextComesBackToItsChannelWithHowTheSendingEnded) {
    struct CTexts final : IChannelNotify {
        void OnChannelText(CChannel* channel, const char16_t* text, const NetErrorInfo& result) override {
            std::string line;
            for (const char16_t* c = channel->GetName(); *c; ++c)
                line += static_cast<char>(*c);
            line += " " + std::to_string(std::char_traits<char16_t>::length(text)) + " ";
            for (const char16_t* c = text; *c && c < text + 12; ++c)
                line += static_cast<char>(*c);
            heard.push_back(line + " " + std::to_string(result.error));
        }
        std::vector<std::string> heard;
    } texts;
    m_model->RegisterChannelNotify(&texts);
    // The client's party: its membership keeps the channel.
    m_peer.SendEvent("Channel", "ChannelInfo",
                     std::string("<Event><Channel>vl2cn:party</Channel><Type>vl2:Party.Ui?</Type><NewBeginning/>"
                                 "<Members><User><UserId>") + ACCOUNT_CLIENT_ID +
                         "</UserId><Role>admin</Role></User></Members></Event>");
    ASSERT_TRUE(Pump([&] { return m_model->FindChannel(u"vl2cn:party") != nullptr; }));

    m_peer.Answer("Session/CreateLinked", PORTAL_PEER_PASS);
    NetVaraClientPortalSendMessage(u"vl2cn:gone", u"lost", -1, false);
    NetVaraClientPortalSendMessage(u"vl2cn:party", u"ready <now> & go", 3, true);
    std::string body;
    ASSERT_TRUE(m_peer.WaitFor("CreateLinked", nullptr, &body, 1));
    for (const char* part : {"<Subgroup>3</Subgroup>", "<Important", "<Text>ready &lt;now&gt; &amp; go</Text>"})
        EXPECT_NE(body.find(part), std::string::npos) << part << " in " << body;
    ASSERT_TRUE(Pump([&] { return texts.heard.size() == 1; }));
    EXPECT_EQ(texts.heard[0], "vl2cn:party 16 ready <now>  0");

    m_peer.Answer("Session/CreateLinked", PORTAL_PEER_ERROR, "", 9);
    NetVaraClientPortalSendMessage(u"vl2cn:party", std::u16string(600, u'x').c_str(), -1, false);
    ASSERT_TRUE(m_peer.WaitFor("CreateLinked", nullptr, &body, 2));
    EXPECT_EQ(body.find("Subgroup"), std::string::npos) << body;
    ASSERT_TRUE(Pump([&] { return texts.heard.size() == 2; }));
    EXPECT_EQ(texts.heard[1], "vl2cn:party " + std::to_string(PL_SESSION_TEXT_CHARS - 1) + " xxxxxxxxxxxx 9");
    m_model->UnregisterChannelNotify(&texts);
}

// Every client context has its own portal client context, which takes the
// portal's events while its handler is registered; unregistering empties it.
TEST_F(PortalAccountTest, TheThreadsContextTakesPortalEventsWhileItsHandlerIsRegistered) {
    CContext* slot = PortalClientContextGet();
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot, m_model.get());
    struct CUpdates final : IContextNotify {
        void OnUserCreated(CUser*) override { ++count; }
        void OnReset() override { ++resets; }
        unsigned count = 0;
        unsigned resets = 0;
    } model, thread;
    m_model->RegisterContextNotify(&model);
    slot->RegisterContextNotify(&thread);
    const std::string user = "<Event><UserId>70000000-0000-0000-0000-000000000007</UserId><UserName>Rook</UserName></Event>";
    m_peer.SendEvent("Presence", "UserInfo", user);
    ASSERT_TRUE(Pump([&] { return model.count == 1; }));
    EXPECT_EQ(thread.count, 0u);

    slot->RegisterNetHandler();
    slot->RegisterNetHandler();  // once is enough
    m_peer.SendEvent("Presence", "UserInfo", user);
    ASSERT_TRUE(Pump([&] { return model.count == 2; }));
    EXPECT_EQ(thread.count, 1u);
    slot->UnregisterNetHandler();
    EXPECT_FALSE(slot->IsNetHandlerRegistered());
    EXPECT_EQ(thread.resets, 1u);
    m_peer.SendEvent("Presence", "UserInfo", user);
    ASSERT_TRUE(Pump([&] { return model.count == 3; }));
    EXPECT_EQ(thread.count, 1u);
    m_model->UnregisterContextNotify(&model);
    slot->UnregisterContextNotify(&thread);
}

// Users are bound to the character context's players that name them: at
// their creation, and while the context is started when a player comes; a
// player that goes leaves its user, which goes too unless something holds it.
TEST_F(PortalAccountTest, UsersAreBoundToThePlayersThatNameThem) {
    CharClient::CContext* characters = CharClientContext();
    ASSERT_NE(characters, nullptr);
    ContextHooks hooks;
    hooks.clientUserId = [] { return PlTestGuid(ACCOUNT_CLIENT_ID); };
    hooks.characters = CharClientContext;
    hooks.playerGuildValue = [](const CharClient::CPlayer* player) { return player->GetPlayerId() * 100; };
    m_model->UnregisterContextNotify(&m_replies);
    m_model = std::make_unique<CContext>(hooks);
    struct CHeard final : IContextNotify {
        void OnUserPlayerGuild(CUser* user, uint32_t value) override {
            lines.push_back("guild " + std::to_string(user->GetName()[0]) + " " + std::to_string(value));
        }
        void OnClientPlayerGuild(uint32_t value) override { lines.push_back("client guild " + std::to_string(value)); }
        std::vector<std::string> lines;
    } heard;
    m_model->RegisterContextNotify(&heard);
    const Guid rookId = PlTestGuid("70000000-0000-0000-0000-000000000007");
    const Guid clientId = PlTestGuid(ACCOUNT_CLIENT_ID);
    CharClient::CPlayer* rookPlayer = characters->PlayerCreate(1, u"Rook", rookId, 0);
    CharClient::CPlayer* clientPlayer = characters->PlayerCreate(2, u"Kestrel", clientId, 0);
    ASSERT_TRUE(rookPlayer && clientPlayer);

    // Users made while their players exist are bound at once.
    m_peer.SendEvent("Presence", "UserInfo", std::string("<Event><UserId>") + ACCOUNT_CLIENT_ID +
                                                 "</UserId><UserName>Kestrel</UserName><Channels><Channel><Name>"
                                                 "vl2cn:party</Name><Type>vl2:Party.Ui?</Type><Role>admin</Role>"
                                                 "</Channel></Channels></Event>");
    m_peer.SendEvent("Presence", "UserInfo",
                     "<Event><UserId>70000000-0000-0000-0000-000000000007</UserId><UserName>Rook</UserName><Channels>"
                     "<Channel><Name>vl2cn:party</Name><Type>vl2:Party.Ui?</Type><Role>member</Role></Channel>"
                     "</Channels></Event>");
    ASSERT_TRUE(Pump([&] { return m_model->FindUser(rookId) && m_model->GetClientUser(); }));
    CUser* rook = m_model->FindUser(rookId);
    EXPECT_EQ(m_model->GetUserPlayer(rook), rookPlayer);
    EXPECT_EQ(m_model->GetUserPlayer(m_model->GetClientUser()), clientPlayer);
    // Guild changes of the bound players; the client's also for the client.
    rookPlayer->SetThirdId(PlTestGuid(ACCOUNT_GUILD_ID));
    clientPlayer->SetThirdId(PlTestGuid(ACCOUNT_GUILD_ID));
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"guild 82 100", "guild 75 200", "client guild 200"}));

    // Not started: players that come and go are not followed.
    characters->PlayerRemove(rookPlayer);
    EXPECT_EQ(m_model->GetUserPlayer(rook), nullptr);
    rookPlayer = characters->PlayerCreate(3, u"Rook", rookId, 0);
    EXPECT_EQ(m_model->GetUserPlayer(rook), nullptr);
    // Started: a player that comes is bound; one that goes leaves a user
    // that something holds (the party) bound to nothing.
    m_model->Start();
    characters->PlayerRemove(rookPlayer);
    rookPlayer = characters->PlayerCreate(4, u"Rook", rookId, 0);
    EXPECT_EQ(m_model->GetUserPlayer(rook), rookPlayer);
    // A second player naming the same account is the server's fault: logged,
    // the first keeps the user.
    CLogCapture::Take();
    CharClient::CPlayer* twin = characters->PlayerCreate(9, u"Twin", rookId, 0);
    EXPECT_EQ(m_model->GetUserPlayer(rook), rookPlayer);
    EXPECT_EQ(CLogCapture::Take().size(), 1u);
    characters->PlayerRemove(twin);
    EXPECT_EQ(m_model->GetUserPlayer(rook), rookPlayer);
    characters->PlayerRemove(rookPlayer);
    ASSERT_EQ(m_model->FindUser(rookId), rook);
    EXPECT_EQ(m_model->GetUserPlayer(rook), nullptr);
    // A user that nothing holds goes with its player.
    rookPlayer = characters->PlayerCreate(5, u"Rook", rookId, 0);
    m_peer.SendEvent("Channel", "ChannelInfo",
                     std::string("<Event><Channel>vl2cn:party</Channel><Type>vl2:Party.Ui?</Type><NewBeginning/>"
                                 "<Members><User><UserId>") + ACCOUNT_CLIENT_ID + "</UserId><Role>admin</Role></User>"
                                 "<User><UserId>70000000-0000-0000-0000-000000000007</UserId><Role>member</Role></User>"
                                 "</Members></Event>");
    ASSERT_TRUE(Pump([&] { return m_model->FindChannel(u"vl2cn:party") &&
                                  m_model->FindChannel(u"vl2cn:party")->MemberCount() == 2; }));
    m_peer.SendEvent("Channel", "ChannelInfo",
                     std::string("<Event><Channel>vl2cn:party</Channel><Type>vl2:Party.Ui?</Type><NewBeginning/>"
                                 "<Members><User><UserId>") + ACCOUNT_CLIENT_ID + "</UserId><Role>admin</Role></User>"
                                 "</Members></Event>");
    ASSERT_TRUE(Pump([&] { return m_model->FindChannel(u"vl2cn:party")->MemberCount() == 1; }));
    characters->PlayerRemove(rookPlayer);
    EXPECT_EQ(m_model->FindUser(rookId), nullptr);
    m_model->Stop();
    m_model->UnregisterContextNotify(&heard);
    characters->RemoveAll();
    m_model->RegisterContextNotify(&m_replies);
}

}  // namespace

// The portal's gem count of the client's vault reaches the account data, and
// the wallet of the player whose portal user id names the vault while that
// player is in play; another account's vault is not the client's.
TEST_F(PortalAccountTest, TheClientsGemCountReachesTheAccountDataAndItsPlayersWallet) {
    CharClient::CContext* characters = CharClientContext();
    ASSERT_NE(characters, nullptr);
    static std::vector<std::string> s_wallet;
    s_wallet.clear();
    ContextHooks hooks;
    hooks.clientUserId = [] { return PlTestGuid(ACCOUNT_CLIENT_ID); };
    hooks.sender = PlGlueRequestSender();
    hooks.characters = CharClientContext;
    hooks.gemCount = PortalClientGetGlueHooks().gemCount;
    hooks.playerGems = [](CharClient::CPlayer* player, uint32_t count) {
        s_wallet.push_back(std::to_string(player->GetPlayerId()) + " " + std::to_string(count));
    };
    m_model->UnregisterContextNotify(&m_replies);
    m_model = std::make_unique<CContext>(hooks);
    m_model->RegisterContextNotify(&m_replies);
    NetVaraClientAccountSetGemCount(0);
    const NetLoginStateEvent state = {1, {}};
    EvtPostNetEvent(m_evt, 0, 91, &state, sizeof state);
    ASSERT_TRUE(Pump([&] { return m_model->GetClientGemVault() != nullptr; }));
    const std::string wallet = PhCommonGetProtocolName(PH_PROTOCOL_WALLET);
    const std::string other = "70000000-0000-0000-0000-000000000007";
    // Without the player, the count still reaches the account data.
    m_peer.SendEvent(wallet, "WalletInfo", std::string("<Event Key='") + ACCOUNT_CLIENT_ID + "'><Balance>120</Balance></Event>");
    ASSERT_TRUE(Pump([] { return NetVaraClientAccountGetGemCount() == 120; }));
    EXPECT_TRUE(s_wallet.empty());

    CharClient::CPlayer* otherPlayer = characters->PlayerCreate(1, u"Rook", PlTestGuid(other.c_str()), 0);
    CharClient::CPlayer* client = characters->PlayerCreate(2, u"Kestrel", PlTestGuid(ACCOUNT_CLIENT_ID), 0);
    ASSERT_TRUE(otherPlayer && client);
    m_peer.SendEvent(wallet, "WalletInfo", "<Event Key='" + other + "'><Balance>7</Balance></Event>");
    m_peer.SendEvent(wallet, "WalletInfo", std::string("<Event Key='") + ACCOUNT_CLIENT_ID + "'><Balance>450</Balance></Event>");
    ASSERT_TRUE(Pump([] { return NetVaraClientAccountGetGemCount() == 450; }));
    EXPECT_EQ(s_wallet, std::vector<std::string>{"2 450"});
    EXPECT_FALSE(m_model->FindGemVault(PlTestGuid(other.c_str())));

    characters->PlayerRemove(client);
    characters->PlayerRemove(otherPlayer);
    m_peer.SendEvent(wallet, "WalletInfo", std::string("<Event Key='") + ACCOUNT_CLIENT_ID + "'><Balance>30</Balance></Event>");
    ASSERT_TRUE(Pump([] { return NetVaraClientAccountGetGemCount() == 30; }));
    EXPECT_EQ(s_wallet, std::vector<std::string>{"2 450"});
}

namespace {

// What a lower slot's object asks of the portal while the thread's context
// goes: the slots go from the highest down, the portal's (58) before those
// below it, whose destructors ask for the portal (the group finder takes
// its listener off): they find none, not the freed portal.
TEST(PortalClientSlot, ContextsDestroyedAfterThePortalFindNone) {
    PortalClientContextStartup();
    constexpr unsigned LOWER_SLOT = 1;
    static bool s_destroyed = false;
    static const PortalClient::CContext* s_seen = nullptr;
    s_destroyed = false;
    PropRegisterCreator(LOWER_SLOT, []() -> void* {
        static int object;
        return &object;
    });
    PropRegisterDestroyer(LOWER_SLOT, [](void*) {
        s_destroyed = true;
        s_seen = PortalClientContextGet();
    });
    PropContext* remembered = PropContextGet();
    PropContext* context = PropContextCreate(PROP_CONTEXT_CLIENT);
    PropContextSet(context);
    EXPECT_NE(PortalClientContextGet(), nullptr);
    PropContextSet(remembered);
    PropContextDestroy(context);
    PropRegisterCreator(LOWER_SLOT, nullptr);
    PropRegisterDestroyer(LOWER_SLOT, nullptr);
    EXPECT_TRUE(s_destroyed);
    EXPECT_EQ(s_seen, nullptr);
}

}  // namespace
