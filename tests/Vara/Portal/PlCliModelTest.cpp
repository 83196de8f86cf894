// The portal model over the real portal client and the loopback portal peer:
// the peer pushes users, channels, groups, contacts and broadcasts; the glue
// packs them and posts them to the client context; the context applies them.

#include "Vara/Portal/Cli/PlCli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Event/Evt.h"
#include "Services/Msg/MsgPack.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhGroup.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Vara/Portal/PlGlue.h"
#include "Vara/Portal/PlGlueRequests.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Portal/Portal.h"
#include "Services/PortalCli/PortalCliAuth.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Vara/Portal/PlPeerFixture.h"
#include "tests/Services/Tls/TlsTestChain.h"
#include "tests/Services/StsLib/StsTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

using namespace PortalClient;

// The clientUserId hook returns this id, and pushed events and login replies that mean the client
// repeat it. The model tells the client's user from others by it, so a body with another id would
// only make an ordinary user.
constexpr char CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";

// Writes n as hex into the first and the last group, so the number can be read back from either
// end: 7001 gives 00001B59-0000-0000-0000-000000001B59. The 36 characters and the terminator fit
// the 40 bytes. The first group becomes Guid::data1, which is why a mode of Id(5) is heard as
// "mode 5".
std::string Id(unsigned n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-0000-0000-%012X", n, n);
    return text;
}

Guid ToGuid(const std::string& text) { return PlTestGuid(text.c_str()); }

// Cuts each UTF-16 unit down to one char, which is exact for the ASCII names used here and would
// garble anything else. A null pointer gives an empty string, the same as empty text does.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// What the panels hear, in order.
class CRecorder final : public IContextNotify, public IChannelNotify, public IGroupNotify {
public:
    // The interfaces share these names with other arguments: each keeps its own.
    using IContextNotify::OnChannelUpdateEnd;
    using IContextNotify::OnGroupUpdateEnd;
    using IGroupNotify::OnAppDataChanged;
    using IGroupNotify::OnAppDataRemoved;
    using IGroupNotify::OnMemberAppDataChanged;
    // One string per recorded callback, in the order of arrival. Tests compare whole strings and
    // sometimes positions, so a change to a format here must be made in the expectations too.
    // Tests clear it between phases when a string from the first phase would satisfy the wait of
    // the second.
    std::vector<std::string> heard;

    // Several tests wait for this string after a full client push, since by then the channels,
    // contacts and groups of that push can be checked.
    void OnUserMembershipsPruned(CUser* user) override { heard.push_back("pruned " + Narrow(user->GetName())); }
    void OnContactAdded(CContact* contact) override { heard.push_back("contact " + std::to_string(contact->GetState())); }
    void OnBroadcast(const Guid&, const char16_t* name, uint32_t kind, const IXmlNode* body) override {
        heard.push_back("broadcast " + Narrow(name) + " " + std::to_string(kind) + " " + body->Value());
    }
    // Of the reply only the line is kept, next to the transaction id that the request call
    // returned. Expectations such as "reply 12 1044" therefore read as id, then line.
    void OnTransactionReply(uint32_t id, const NetErrorInfo& reply) override {
        heard.push_back("reply " + std::to_string(id) + " " + std::to_string(reply.line));
    }
    void OnUserDestroying(CUser*) override { ++destroyedUsers; }
    void OnUserUpdateEnd(uint32_t tag, CUser* user) override {
        heard.push_back("user end " + std::to_string(tag) + " " + Narrow(user->GetName()) + " " +
                        std::to_string(user->GetStatus()));
    }
    void OnChannelCreated(CChannel* channel) override { heard.push_back("channel " + Narrow(channel->GetName())); }
    void OnChannelDeleted(CChannel* channel) override { heard.push_back("deleted " + Narrow(channel->GetName())); }
    // Joins and leaves are counted instead of written down, so a channel with hundreds of members
    // does not bury the strings whose order matters.
    void OnUserJoined(CChannel*, CUser*, uint32_t) override { ++joined; }
    void OnUserLeft(CChannel*, CUser*, uint32_t) override { ++left; }
    void OnClientJoined(CChannel* channel, CUser*, uint32_t) override {
        heard.push_back("client joined " + Narrow(channel->GetName()));
    }
    void OnGroupCreated(CGroup* group) override { heard.push_back("group " + Narrow(group->GetName())); }
    void OnRoleAdded(CGroup*, CPlRole* role) override { heard.push_back("role added " + Narrow(role->GetName())); }
    void OnRoleRemoved(CGroup*, CPlRole* role) override {
        heard.push_back("role removed " + Narrow(role->GetName()));
    }
    void OnRoleRankChanged(CPlRole* role, uint32_t oldRank) override {
        heard.push_back("rank " + Narrow(role->GetName()) + " " + std::to_string(oldRank) + "->" +
                        std::to_string(role->GetRank()));
    }
    void OnMemberJoined(CGroup*, CUser*, const char16_t*) override { ++groupJoined; }
    void OnMemberInvited(CGroup*, CUser*) override { ++groupInvited; }
    void OnGroupUpdateEnd(CGroup* group) override { heard.push_back("group end " + Narrow(group->GetName())); }
    // An entry holds only the id of its key, so the name is looked up in the key table of the
    // channel's own app data.
    void OnAppDataChanged(CChannel* channel, const CRadEntry& entry) override {
        heard.push_back("app data " + std::string(channel->AppData().KeyDefs()->FindName(entry.keyId)) + "=" +
                        entry.value.Str());
    }
    void OnAppDataRemoved(CChannel* channel, const CRadEntry& entry) override {
        heard.push_back("app data gone " + std::string(channel->AppData().KeyDefs()->FindName(entry.keyId)));
    }
    // Member entries are written with the bare key id, not its name: "member app data Rook 1=1" is
    // key 1 with the value 1.
    void OnMemberAppDataChanged(CChannel*, CUser* user, const CRadEntry& entry) override {
        heard.push_back("member app data " + Narrow(user->GetName()) + " " + std::to_string(entry.keyId) + "=" +
                        entry.value.Str());
    }
    void OnChannelUpdateEnd(CChannel* channel) override { heard.push_back("end " + Narrow(channel->GetName())); }
    void OnLfgValue(CChannel*, uint32_t lfg, const Guid& mode) override {
        heard.push_back("lfg " + std::to_string(lfg) + " mode " + std::to_string(mode.data1));
    }
    void OnLfgWord(CChannel*, uint32_t word, const Guid& mode) override {
        heard.push_back("lfg word " + std::to_string(word) + " mode " + std::to_string(mode.data1));
    }
    void OnLfgDescription(CChannel*, const char16_t* text, const Guid& mode) override {
        heard.push_back("lfg text " + Narrow(text) + " mode " + std::to_string(mode.data1));
    }
    void OnUserGameDataChanged(CUser* user, uint32_t change) override {
        heard.push_back("game " + Narrow(user->GetName()) + " " + std::to_string(change));
    }
    // A withdrawn vote arrives with a null voter and is written as "none", so the pointer has to
    // be tested before its name is read.
    void OnVote(CChannel*, const ChannelVote& vote) override {
        heard.push_back("vote " + Narrow(vote.member->GetName()) + " by " +
                        (vote.voter ? Narrow(vote.voter->GetName()) : std::string("none")) + " " +
                        std::to_string(vote.role));
    }
    void OnChatFromUser(CChannel*, CUser* sender, const char16_t* text) override {
        heard.push_back("chat from " + Narrow(sender->GetName()) + ": " + Narrow(text));
    }
    // A null character name is written as "-" and an empty one as nothing. "Lark/: hi 1" thus
    // means that the name came as an empty string; the final number is the important flag.
    void OnChatMessage(CChannel* channel, const Guid&, const char16_t* name, const char16_t* character,
                       const char16_t* text, uint32_t, uint8_t important) override {
        heard.push_back("chat " + Narrow(channel->GetName()) + " " + Narrow(name) + "/" +
                        (character ? Narrow(character) : std::string("-")) + ": " + Narrow(text) + " " +
                        std::to_string(important));
    }

    unsigned destroyedUsers = 0;
    unsigned joined = 0;
    unsigned left = 0;
    unsigned groupJoined = 0;
    unsigned groupInvited = 0;
};

// Party callbacks come through an interface of their own, so they are counted apart from the
// channel callbacks in CRecorder, which uses the same method names.
class CPartyRecorder final : public IPartyNotify {
public:
    void OnUserJoined(CChannel*, CUser*, uint32_t) override { ++joined; }
    void OnClientJoined(CChannel*, CUser*, uint32_t) override { ++clientJoined; }
    unsigned joined = 0;
    unsigned clientJoined = 0;
};

// Joins the real client and glue to a fresh context for each test. What the peer sends comes back
// through OnNet, which hands it to the context, and the context calls the recorders. Tests push or
// request something, pump until a recorded string or a model state shows up, and then check the
// rest.
class PortalModelTest : public PortalPeerTest {
protected:
    PortalModelTest() : PortalPeerTest(&OnNet) {}

    void SetUp() override {
        // Set before anything else, because OnNet is a plain function and the hooks capture
        // nothing: they reach the fixture only through this pointer.
        s_self = this;
        PortalPeerTest::SetUp();
        if (HasFatalFailure())
            return;
        ContextHooks hooks;
        hooks.clientUserId = [] { return ToGuid(CLIENT_ID); };
        hooks.sender = PlGlueRequestSender();
        hooks.requests = PlGluePortalRequests();
        // The context's time is a plain number, so a test reaches the next sweep by adding
        // SWEEP_PERIOD_MS and calling Update, without waiting.
        hooks.clock = [] { return s_self->m_clockMs; };
        // Stands in for the account data: the last count that the context reports is kept for the
        // gem vault test.
        hooks.gemCount = [](uint32_t count) { s_self->m_gems = count; };
        m_model = std::make_unique<CContext>(hooks);
        m_model->RegisterContextNotify(&m_recorder);
        m_model->RegisterChannelNotify(&m_recorder);
        m_model->RegisterGroupNotify(&m_recorder);
        m_model->RegisterPartyNotify(&m_party);
    }

    void TearDown() override {
        // Undoes SetUp backwards: the recorders are taken off while the context still exists, the
        // context goes before the base fixture, and s_self is cleared last.
        m_model->UnregisterContextNotify(&m_recorder);
        m_model->UnregisterChannelNotify(&m_recorder);
        m_model->UnregisterGroupNotify(&m_recorder);
        m_model->UnregisterPartyNotify(&m_party);
        m_model.reset();
        PortalPeerTest::TearDown();
        s_self = nullptr;
    }
    // Prints everything heard so far, which shows whether an expected string never came or came
    // with other values.
    void TellWhyNot() const override {
        for (const std::string& line : m_recorder.heard)
            std::fprintf(stderr, "heard: %s\n", line.c_str());
    }

    // Matches whole strings only. Where part of a string is not known beforehand, the tests walk
    // the list themselves and compare the beginning with rfind(prefix, 0) == 0.
    bool Heard(const std::string& text) const {
        for (const std::string& line : m_recorder.heard) {
            if (line == text)
                return true;
        }
        return false;
    }

    // The client user: 300 channels (a party, a squad and guild chat rooms),
    // two contacts (one followed), a guild it leads.
    std::string ClientUserBody() const {
        // NewBeginning makes this a full record and not a change to an earlier one. The party and
        // the squad are told from other channels by their Type, not by their name.
        std::string xml = std::string("<Event><UserId>") + CLIENT_ID +
                          "</UserId><UserName>Kestrel.4021</UserName><Status>online</Status><NewBeginning/>"
                          "<Aliases><Alias center='12'>Kes</Alias></Aliases><Channels>"
                          "<Channel><Name>vl2cn:party</Name><Type>vl2:Party.Ui?</Type><Role>admin</Role></Channel>"
                          "<Channel><Name>vl2cn:squad</Name><Type>vl2:Squad?</Type><Role>member</Role></Channel>";
        // With the party and the squad above, 298 rooms make the 300 channels that the tests
        // count. The paging test also relies on this total.
        for (unsigned i = 0; i < 298; ++i)
            xml += "<Channel><Name>room" + std::to_string(i) + "</Name><Type>grp:Member</Type><Role>member</Role></Channel>";
        // Rook's relation is Follow and Wren's only Keep, so just one of the two contacts makes
        // the model watch its target. The group's Name joins id and name as "$id;name".
        xml += "</Channels><Contacts>"
               "<User><UserId>" + Id(7001) + "</UserId><UserName>Rook</UserName><Relation><Follow/></Relation></User>"
               "<User><UserId>" + Id(7002) + "</UserId><UserName>Wren</UserName><Relation><Keep/></Relation></User>"
               "</Contacts><Groups><Group><Name>$" + Id(9000) + ";Night Watch</Name><Type>vl2:Guild</Type>"
               "<Role>leader</Role></Group></Groups></Event>";
        return xml;
    }

    // The event is a header followed directly by dataBytes bytes of payload. The header is copied
    // out, so the code does not depend on the alignment of data. The context gets each event,
    // whatever its sub type.
    static void OnNet(EvtArgs&, const void* data) {
        EventNet net;
        std::memcpy(&net, data, sizeof net);
        // Sub types below 42 are also kept as raw bytes, so that LoginEvent can read them back
        // later. The model's own data does not pile up here.
        if (net.subType < 42)
            s_self->m_loginEvents.push_back(
                {net.subType, std::string(static_cast<const char*>(data) + sizeof net, net.dataBytes)});
        s_self->m_model->OnPortalNetEvent(net.subType, static_cast<const uint8_t*>(data) + sizeof net, net.dataBytes);
    }

    // Finds the first kept event of the sub type that has at least sizeof(T) bytes and copies its
    // leading bytes to out. T must be plain data. Without a match out stays untouched. Later
    // events of the same sub type are not reached, since the list is searched from its start.
    template <class T>
    bool LoginEvent(uint32_t subType, T* out) const {
        for (const auto& event : m_loginEvents) {
            if (event.first == subType && event.second.size() >= sizeof(T)) {
                std::memcpy(out, event.second.data(), sizeof(T));
                return true;
            }
        }
        return false;
    }

    // The one fixture that is running. It is null between tests, so callbacks may only run from
    // SetUp to TearDown.
    static inline PortalModelTest* s_self = nullptr;
    uint32_t m_gems = 0;
    // Sub type and payload of the kept events, oldest first.
    std::vector<std::pair<uint32_t, std::string>> m_loginEvents;
    CRecorder m_recorder;
    CPartyRecorder m_party;
    std::unique_ptr<CContext> m_model;
};


// Builds the model by pushes alone and in stages: the client's own record, a party too large for
// one message, a guild, new guild rules and a broadcast. Later stages use channels and groups that
// the first one made, so their order matters.
TEST_F(PortalModelTest, PushedUserChannelGuildAndBroadcastBuildTheModel) {
    m_peer.SendEvent("Presence", "UserInfo", ClientUserBody());
    // Waiting only for the client user to exist would be too early: the checks below also need its
    // contacts and groups, which come after the 300 channels in the body.
    ASSERT_TRUE(Pump([&] { return Heard("pruned Kestrel.4021"); }));
    CUser* client = m_model->GetClientUser();
    ASSERT_TRUE(client);
    EXPECT_EQ(Narrow(client->GetAlias()), "Kes");
    EXPECT_EQ(Narrow(client->GetDisplayName()), "Kes");
    EXPECT_EQ(client->GetAliasCenter(), 12u);
    EXPECT_EQ(client->GetStatus(), PORTAL_STATUS_ONLINE);
    EXPECT_EQ(client->ChannelCount(), 300u);
    EXPECT_EQ(m_model->ChannelCount(), 300u);
    ASSERT_TRUE(m_model->GetClientParty());
    EXPECT_EQ(Narrow(m_model->GetClientParty()->GetName()), "vl2cn:party");
    EXPECT_EQ(Narrow(m_model->GetClientSquad()->GetName()), "vl2cn:squad");
    EXPECT_EQ(m_model->ContactCount(), 2u);
    ASSERT_TRUE(m_model->FindContact(ToGuid(Id(7001))));
    EXPECT_EQ(m_model->FindContact(ToGuid(Id(7001)))->GetState(), 5u);
    // A followed contact watches its target's status.
    EXPECT_EQ(m_model->FindUser(ToGuid(Id(7001)))->GetWatchFlags(), uint32_t{PORTAL_USER_WATCH_STATUS});
    CGroup* guild = m_model->FindGroup(ToGuid(Id(9000)));
    ASSERT_TRUE(guild);
    EXPECT_EQ(Narrow(client->GetGroupRole(guild)), "leader");
    // Channels are announced before the client's joins, the party first.
    const auto first = std::find(m_recorder.heard.begin(), m_recorder.heard.end(), "channel vl2cn:party");
    // The iterator is read one past the found entry below, so a missing string has to end the test
    // here.
    ASSERT_NE(first, m_recorder.heard.end());
    EXPECT_EQ(*(first + 1), "client joined vl2cn:party");

    // The party of a thousand members, the client among them: a message body
    // holds at most 64 KiB, so the portal names them in two updates.
    m_party.joined = 0;
    // Only the first half carries NewBeginning. With one in the second half too, that update would
    // count as a new full list and the first 500 members would go.
    for (unsigned half = 0; half < 2; ++half) {
        std::string party = std::string("<Event><Channel>vl2cn:party</Channel><Type>vl2:Party.Ui?</Type>") +
                            (half ? "" : "<NewBeginning/>") + "<Members>";
        if (!half)
            party += std::string("<User><UserId>") + CLIENT_ID + "</UserId><Role>admin</Role></User>";
        // The first half names the client and the numbers 1 to 499, the second 500 to 999: 1 + 499
        // + 500 = 1000 members.
        for (unsigned i = half ? 500 : 1; i < (half ? 1000u : 500u); ++i)
            party += "<User><UserId>" + Id(10000 + i) + "</UserId><Role>member</Role></User>";
        m_peer.SendEvent("Channel", "ChannelInfo", party + "</Members></Event>");
    }
    CChannel* partyChannel = m_model->FindChannel(u"vl2cn:party");
    ASSERT_TRUE(Pump([&] { return partyChannel->MemberCount() == 1000; }));
    // The counter was cleared before the two updates, so this is 499 + 500 other members. The
    // client was in the party since its own record and is not counted.
    EXPECT_EQ(m_party.joined, 999u);
    // Number 10500 is the first member of the second half. Its party place shows that the second
    // update reached the users as well as the channel's list.
    EXPECT_EQ(m_model->FindUser(ToGuid(Id(10500)))->GetExclusive(PLACE_PARTY), partyChannel);

    // The guild with its roles and three hundred members.
    std::string guildXml = "<Event><GroupId>" + Id(9000) + "</GroupId><Type>vl2:Guild</Type><GroupName>Night Watch"
                           "</GroupName><NewBeginning/><Rules><Roles><Role><Name>leader</Name><Rank>1</Rank><Flags>"
                           "<Admin/></Flags></Role><Role><Name>member</Name><Rank>5</Rank></Role></Roles></Rules><Members>";
    // Numbers divisible by three are invited: 0, 3, up to 297 make 100 invitations and leave 200
    // members. The joined count starts from the client's own membership, hence 201.
    for (unsigned i = 0; i < 300; ++i)
        guildXml += "<User><UserId>" + Id(20000 + i) + "</UserId><UserRole>" + (i % 3 ? "member" : "invited") +
                    "</UserRole></User>";
    guildXml += "</Members></Event>";
    m_peer.SendEvent("Group", "GroupInfo", guildXml);
    ASSERT_TRUE(Pump([&] { return Heard("group end Night Watch"); }));
    EXPECT_EQ(guild->RoleCount(), 2u);
    EXPECT_EQ(guild->FindRole(u"leader")->GetFlags(), uint32_t{PORTAL_ROLE_FLAG_ADMIN});
    EXPECT_TRUE(Heard("role added leader"));
    EXPECT_EQ(m_recorder.groupInvited, 100u);
    EXPECT_EQ(m_recorder.groupJoined, 201u);  // with the client's own membership
    // The full list did not name the client: its membership went with the end of the update.
    EXPECT_EQ(guild->MemberCount(), 300u);
    EXPECT_EQ(client->GroupCount(), 0u);

    // New rules: "member" goes, "leader" moves down a rank, "officer" comes.
    m_peer.SendEvent("Group", "GroupInfo",
                     "<Event><GroupId>" + Id(9000) + "</GroupId><Type>vl2:Guild</Type><Rules><MaxFullMembers>500"
                     "</MaxFullMembers><Roles><Role><Name>leader</Name><Rank>2</Rank><Flags><Admin/></Flags></Role>"
                     "<Role><Name>officer</Name><Rank>3</Rank></Role></Roles></Rules></Event>");
    // This event has no NewBeginning, yet its Roles list replaces the old one as a whole. The role
    // that it leaves out is removed, a kept one is compared by rank, and a new one is added, so
    // the count is two again.
    ASSERT_TRUE(Pump([&] { return Heard("role removed member"); }));
    EXPECT_TRUE(Heard("rank leader 1->2"));
    EXPECT_TRUE(Heard("role added officer"));
    EXPECT_EQ(guild->RoleCount(), 2u);
    // Word 0 of the group holds MaxFullMembers from the Rules.
    EXPECT_EQ(guild->GetWord(0), 500u);

    // A broadcast: its text is a document of its own.
    m_peer.SendEvent("Presence", "Broadcast",
                     "<Event><Text>&lt;M&gt;&lt;Type&gt;Megaphone&lt;/Type&gt;&lt;Body&gt;Servers restart"
                     "&lt;/Body&gt;&lt;/M&gt;</Text></Event>",
                     "f:$" + Id(42) + ";Staff\r\n");
    // The text is unescaped once by the outer document and then parsed again as <M> with a Type
    // and a Body. The sender's name comes from the f: header, behind the semicolon, and not from
    // the body.
    ASSERT_TRUE(Pump([&] { return Heard("broadcast Staff 0 Servers restart"); }));
}

// Follows a login through the glue: host name, password, one-time code, account choice and game
// token. The answers are set up beforehand because the client asks for the next step as soon as it
// has a reply, except for the code, which the test must enter.
TEST_F(PortalModelTest, ThreeStageLoginEndsInThePortalLoginResult) {
    const std::string token = "7E7E7E7E-0000-4000-8000-0000000000AA";
    m_peer.Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    m_peer.Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY, "<Reply><AuthType>Totp</AuthType></Reply>");
    m_peer.Answer("Auth/UpgradeSsoLogin", PORTAL_PEER_BODY,
                  std::string("<Reply><UserId>") + CLIENT_ID + "</UserId></Reply>");
    // Two accounts are offered, so the login has to choose. The preferred alias set below decides
    // for "second", and the body of the token request is checked for it.
    m_peer.Answer("Account/ListMyVaraAccounts", PORTAL_PEER_BODY, "<Reply><Alias>first</Alias><Alias>second</Alias></Reply>");
    m_peer.Answer("Auth/RequestVaraToken", PORTAL_PEER_BODY, "<Reply><Token>" + token + "</Token></Reply>");
    PlGlueSetPreferredAlias(u"second");
    NetVaraClientPortalLogin(u"ann@example.test", u"correct horse", 1, 7, nullptr);
    // The login waits for a code (auth type 6).
    uint32_t authState[3] = {};
    // The payload is read as three 32-bit words, of which the third is the auth type. The code may
    // be entered only once this event has come.
    ASSERT_TRUE(Pump([&] { return LoginEvent(16, &authState); }));
    EXPECT_EQ(authState[2], 6u);
    NetVaraClientPortalLoginText(u"493817", false);
    NetPortalLoginResult result = {};
    ASSERT_TRUE(Pump([&] { return LoginEvent(NET_EVENT_PORTAL_LOGIN, &result); }));
    EXPECT_EQ(result.error.line, 2065);
    EXPECT_TRUE(GuidEqual(result.portalUser, ToGuid(CLIENT_ID)));
    // The token text goes through ToGuid before the comparison because gameToken holds the 16
    // bytes of a Guid in memory, not the characters.
    const Guid expectedToken = ToGuid(token);
    EXPECT_EQ(std::memcmp(result.gameToken, &expectedToken, 16), 0);
    // This is the 7 given to NetVaraClientPortalLogin, handed back with the result, as the login
    // name is.
    EXPECT_EQ(result.datacenter, 7u);
    EXPECT_EQ(Narrow(result.loginName), "ann@example.test");
    EXPECT_STREQ(result.serverHost, "portal.test");
    EXPECT_TRUE(GuidEqual(PlGlueGetPortalUserId(), ToGuid(CLIENT_ID)));
    std::string body;
    ASSERT_TRUE(m_peer.WaitFor("RequestVaraToken", nullptr, &body));
    EXPECT_NE(body.find("second"), std::string::npos);

    // The logged-in state changed: the model makes the client user.
    const NetLoginStateEvent state = {1, {}};
    // Posted directly, without the portal. Sub type 91 is above the limit in OnNet, so only the
    // context sees it.
    EvtPostNetEvent(m_evt, 0, 91, &state, sizeof state);
    ASSERT_TRUE(Pump([&] { return m_model->GetClientUser() != nullptr; }));
    // No UserInfo was pushed in this test: the model knows the client by its id alone and shows
    // three dots for the name.
    EXPECT_EQ(Narrow(m_model->GetClientUser()->GetName()), "...");
}

// Here the first answer already names the user, so no code is asked for. The account list is
// empty, and the login has to end with an account error at that point; no answer for a token
// request is set up.
TEST_F(PortalModelTest, PortalAccountWithoutGameAccountEndsTheLogin) {
    m_peer.Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
    m_peer.Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                  std::string("<Reply><UserId>") + CLIENT_ID + "</UserId></Reply>");
    m_peer.Answer("Account/ListMyVaraAccounts", PORTAL_PEER_BODY, "<Reply/>");
    PlGlueSetPreferredAlias(u"");
    NetVaraClientPortalLogin(u"ann@example.test", u"correct horse", 1, 7, nullptr);
    NetAccountLoginResult result = {};
    ASSERT_TRUE(Pump([&] { return LoginEvent(NET_EVENT_ACCOUNT_LOGIN, &result); }));
    EXPECT_EQ(result.error.error, 1038);
    EXPECT_EQ(result.error.line, 2001);
    // Checked after the account result has come, to show that the login did not report a portal
    // result on the way.
    EXPECT_FALSE(LoginEvent(NET_EVENT_PORTAL_LOGIN, &result));
}

// An invite needs a party. Without one the model queues the invite, asks the portal for a party,
// and sends the invite only when the portal reports the client as a member. The reply to the
// creation alone is not enough.
TEST_F(PortalModelTest, InvitesWaitForTheNewPartyThenGoOut) {
    m_peer.Answer("Channel/Join", PORTAL_PEER_BODY, "<Reply><Channel>vl2cn:new</Channel></Reply>");
    m_peer.Answer("Channel/Invite", PORTAL_PEER_BODY, "<Reply/>");
    m_peer.SendEvent("Presence", "UserInfo",
                     std::string("<Event><UserId>") + CLIENT_ID + "</UserId><UserName>Kestrel</UserName></Event>");
    ASSERT_TRUE(Pump([&] { return m_model->GetClientUser() != nullptr; }));
    m_model->GetClientUser()->AddRef();  // a panel holds the client's user

    // The id is given out at once, though nothing is sent for the invite yet. The panel gets its
    // reply under this same id later.
    const uint32_t invite = m_model->InviteToPartyByName(u"Rook");
    ASSERT_NE(invite, 0u);
    EXPECT_EQ(m_model->QueuedInviteCount(), 1u);
    // One party creation, with the client as its admin; no invite yet.
    std::string body;
    ASSERT_TRUE(m_peer.WaitFor("Join", nullptr, &body));
    EXPECT_NE(body.find("admin"), std::string::npos) << body;
    // The creation takes the next id after the invite's, so its reply is heard under invite + 1.
    // The queue still holds the invite at this point.
    ASSERT_TRUE(Pump([&] { return Heard("reply " + std::to_string(invite + 1) + " 1087"); }));
    EXPECT_EQ(m_model->QueuedInviteCount(), 1u);

    // The portal reports the client in its new party: the invite goes out.
    m_peer.SendEvent("Channel", "ChannelInfo",
                     std::string("<Event><Channel>vl2cn:new</Channel><Type>vl2:Party.Ui?</Type><Members><User><UserId>") +
                         CLIENT_ID + "</UserId><Role>admin</Role></User></Members></Event>");
    // The membership is what releases the queue, so the model must have its party before the
    // invite can be expected at the peer.
    ASSERT_TRUE(Pump([&] { return m_model->GetClientParty() != nullptr; }));
    ASSERT_TRUE(m_peer.WaitFor("Invite", nullptr, &body));
    EXPECT_NE(body.find("Rook"), std::string::npos) << body;
    ASSERT_TRUE(Pump([&] { return Heard("reply " + std::to_string(invite) + " 1044"); }));
    EXPECT_EQ(m_model->QueuedInviteCount(), 0u);
    // Gives back the reference taken above while the context still exists.
    m_model->GetClientUser()->Release();
}

// The other outcome of the same queue: two invites wait for one creation, the portal refuses it,
// and neither invite may stay behind.
TEST_F(PortalModelTest, AFailedPartyCreationDropsTheQueuedInvites) {
    m_peer.Answer("Channel/Join", PORTAL_PEER_ERROR, "", 5);
    m_peer.SendEvent("Presence", "UserInfo",
                     std::string("<Event><UserId>") + CLIENT_ID + "</UserId><UserName>Kestrel</UserName></Event>");
    ASSERT_TRUE(Pump([&] { return m_model->GetClientUser() != nullptr; }));
    m_model->GetClientUser()->AddRef();
    // The first call starts the creation, which takes the id first + 1. The second call joins the
    // queue, by id instead of by name.
    const uint32_t first = m_model->InviteToPartyByName(u"Rook");
    const uint32_t second = m_model->InviteToPartyById(ToGuid(Id(77)));
    EXPECT_NE(first, second);
    EXPECT_EQ(m_model->QueuedInviteCount(), 2u);
    // The creation's failure empties the queue; its reply still reaches the panels.
    ASSERT_TRUE(Pump([&] { return m_model->QueuedInviteCount() == 0; }));
    bool passedOn = false;
    // Only the beginning is compared, since the line of the failure does not matter here. The
    // space after the id keeps "reply 12 " from matching "reply 120 ...".
    for (const std::string& line : m_recorder.heard)
        passedOn = passedOn || line.rfind("reply " + std::to_string(first + 1) + " ", 0) == 0;
    EXPECT_TRUE(passedOn);
    m_model->GetClientUser()->Release();
}

// The portal refuses the join with error 3008, and the model answers by sending an invite to the
// same user. The panels hear the invite's reply, not the refusal.
TEST_F(PortalModelTest, AJoinThatNeedsAnInvitationBecomesAnInvite) {
    m_peer.Answer("Channel/JoinExisting", PORTAL_PEER_ERROR, "", 3008);
    m_peer.Answer("Channel/Invite", PORTAL_PEER_BODY, "<Reply/>");
    m_peer.SendEvent("Presence", "UserInfo", ClientUserBody());
    ASSERT_TRUE(Pump([&] { return Heard("pruned Kestrel.4021"); }));
    const uint32_t join = m_model->JoinPartyOfUserById(ToGuid(Id(7001)));
    // While the first join is open, a second call returns the open one's id. Its own target is not
    // taken up, as the check of the invite's body for 7001 shows.
    EXPECT_EQ(m_model->JoinPartyOfUserById(ToGuid(Id(7002))), join);  // one join at a time
    std::string body;
    ASSERT_TRUE(Pump([&] { return Heard("reply " + std::to_string(join + 1) + " 1044"); }));
    ASSERT_TRUE(m_peer.WaitFor("Invite", nullptr, &body));
    EXPECT_NE(body.find(Id(7001)), std::string::npos) << body;
    // rfind returns 0 for a string that begins with the join's id, so the loop fails if the
    // refused join was passed on to the panels.
    for (const std::string& line : m_recorder.heard)
        EXPECT_NE(line.rfind("reply " + std::to_string(join) + " ", 0), 0u) << line;
}

TEST_F(PortalModelTest, ChannelAndMemberAppDataFollowFullUpdates) {
    const std::string squad = std::string("<Event><Channel>sq</Channel><Type>vl2:Squad2.Ui?</Type><NewBeginning/>") +
                              "<AppData><CrCnt scope='vl2cn'>3</CrCnt><Ldr scope='vl2cn'>Rook</Ldr>"
                              "<Ldr scope='other'>x</Ldr></AppData><Members><User><UserId>" + Id(61) +
                              "</UserId><UserName>Rook</UserName><Role>admin</Role><AppData><Ready scope='vl2cn'>1"
                              "</Ready></AppData></User></Members></Event>";
    m_peer.SendEvent("Channel", "ChannelInfo", squad);
    // The end string comes after the app data and the members of the same update, so the checks
    // below need no waits of their own.
    ASSERT_TRUE(Pump([&] { return Heard("end sq"); }));
    EXPECT_TRUE(Heard("app data CrCnt=3"));
    EXPECT_TRUE(Heard("app data Ldr=Rook"));
    EXPECT_TRUE(Heard("member app data Rook 1=1"));
    // Three entries were sent, but one has the scope "other" and is not kept. The other Ldr entry
    // has the right scope and keeps its value "Rook".
    EXPECT_EQ(m_model->FindChannel(u"sq")->AppData().Count(), 2u);
    // The next full update no longer names Ldr: it goes at the update's end.
    m_recorder.heard.clear();
    // The list was cleared because the "end sq" of the first update would otherwise end the next
    // wait at once.
    m_peer.SendEvent("Channel", "ChannelInfo",
                     std::string("<Event><Channel>sq</Channel><Type>vl2:Squad2.Ui?</Type><NewBeginning/>") +
                         "<AppData><CrCnt scope='vl2cn'>4</CrCnt></AppData><Members><User><UserId>" + Id(61) +
                         "</UserId><Role>admin</Role></User></Members></Event>");
    ASSERT_TRUE(Pump([&] { return Heard("end sq"); }));
    const auto changed = std::find(m_recorder.heard.begin(), m_recorder.heard.end(), "app data CrCnt=4");
    const auto gone = std::find(m_recorder.heard.begin(), m_recorder.heard.end(), "app data gone Ldr");
    ASSERT_NE(changed, m_recorder.heard.end());
    ASSERT_NE(gone, m_recorder.heard.end());
    // Both sides are positions in the same list: the removal must be heard before the end of the
    // update, so that a panel which redraws at the end sees the final data.
    EXPECT_LT(gone - m_recorder.heard.begin(), std::find(m_recorder.heard.begin(), m_recorder.heard.end(), "end sq") -
                                                   m_recorder.heard.begin());
    CChannel* channel = m_model->FindChannel(u"sq");
    EXPECT_EQ(channel->AppData().Count(), 1u);
}

// The looking-for-group values of a channel's app data: each change is
// reported once, with the channel's mode; a full update without them resets
// the record.
TEST_F(PortalModelTest, ChannelLookingForGroupDataIsKeptAndItsChangesReported) {
    // The callback reports the text without its first 37 characters, so only "come along" is
    // heard. GetLfgText still prints the whole string, and the comparison further down uses the
    // full description.
    const std::string description = std::string(37, 'p') + "come along";
    // CHG is the mode that the reports carry. SI holds an id with more text behind a comma, of
    // which the id is kept. In _W, four fields follow the V2 mark for each item: "Fire,A,B,1" and
    // "Ice,1,2,4", the last of them being the kind.
    const std::string lfg = "<AppData><LFG-ON scope='vl2cn'>7</LFG-ON><DSC scope='vl2cn'>" + description +
                            "</DSC><LNG scope='vl2cn'>2</LNG><MI scope='vl2cn'>m1</MI><WID scope='vl2cn'>1001</WID>"
                            "<CHG scope='vl2cn'>" + Id(5) + "</CHG><SI scope='vl2cn'>" + Id(6) + ",x</SI>"
                            "<_W scope='vl2cn'>V2,Fire,A,B,1,Ice,1,2,4</_W></AppData>";
    // Without NewBeginning, so the same body can be sent twice and the second time counts as an
    // update that brings equal values.
    const std::string party = "<Event><Channel>lfgparty</Channel><Type>vl2:Party.Ui?</Type>" + lfg +
                              "<Members><User><UserId>" + Id(62) + "</UserId><UserName>Wren</UserName><Role>admin"
                              "</Role></User></Members></Event>";
    m_peer.SendEvent("Channel", "ChannelInfo", party);
    ASSERT_TRUE(Pump([&] { return Heard("end lfgparty"); }));
    EXPECT_TRUE(Heard("lfg 7 mode 5"));
    EXPECT_TRUE(Heard("lfg text come along mode 5"));
    EXPECT_TRUE(Heard("lfg word 2 mode 5"));
    CChannel* channel = m_model->FindChannel(u"lfgparty");
    ASSERT_TRUE(channel);
    // A reference into the channel and not a copy: it is read before the next push, which could
    // change it.
    const ChannelLfg& record = channel->GetLfg();
    EXPECT_TRUE(channel->IsListed());
    EXPECT_EQ(record.worldId, 1001u);
    EXPECT_EQ(record.words.data1, 6u);
    // Items of kind 4 and above are not kept.
    ASSERT_EQ(record.items.Count(), 1u);
    EXPECT_EQ(Narrow(record.items[0].text.Str()), "Fire");
    // The field is read as a hex digit: A gives 10.
    EXPECT_EQ(record.items[0].value1, 10.0f);
    char text[256];
    channel->GetLfgText(text, sizeof text);
    EXPECT_EQ(std::string(text), "LfgData LFG:7 DSC:" + description + " MI:m1 WID:1001 MOD:" + Id(5));

    // The same values again change nothing.
    m_recorder.heard.clear();
    m_peer.SendEvent("Channel", "ChannelInfo", party);
    ASSERT_TRUE(Pump([&] { return Heard("end lfgparty"); }));
    // The reports begin with "lfg", while the end string begins with "end" and so is not counted.
    EXPECT_EQ(std::count_if(m_recorder.heard.begin(), m_recorder.heard.end(),
                            [](const std::string& line) { return line.rfind("lfg", 0) == 0 && line != "lfgparty"; }),
              0);
    // A full update whose app data holds none of them leaves the record reset.
    m_peer.SendEvent("Channel", "ChannelInfo",
                     "<Event><Channel>lfgparty</Channel><Type>vl2:Party.Ui?</Type><NewBeginning/><AppData/>"
                     "<Members><User><UserId>" + Id(62) + "</UserId><Role>admin</Role></User></Members></Event>");
    ASSERT_TRUE(Pump([&] { return !m_model->FindChannel(u"lfgparty")->IsListed(); }));
    m_model->FindChannel(u"lfgparty")->GetLfgText(text, sizeof text);
    // A reset record prints -1 for LFG, which goes with IsListed being false; texts are empty and
    // ids zero.
    EXPECT_EQ(std::string(text), "LfgData LFG:-1 DSC: MI: WID:0 MOD:00000000-0000-0000-0000-000000000000");
}

// Checks the text that developers read from the model. The output buffer is cleared between the
// calls, so each comparison sees one command's output.
TEST_F(PortalModelTest, DeveloperListingsPageThroughTheModel) {
    m_peer.SendEvent("Presence", "UserInfo", ClientUserBody());
    ASSERT_TRUE(Pump([&] { return Heard("pruned Kestrel.4021"); }));
    TString<char16_t> out;
    m_model->DebugEnum(u"Channels 0", &out);
    const std::string page = Narrow(out.Str());
    size_t entries = 0;
    // The listing prints "Name: " once per channel, so counting it gives the size of a page.
    for (size_t at = page.find("Name: "); at != std::string::npos; at = page.find("Name: ", at + 1))
        ++entries;
    EXPECT_EQ(entries, 5u);
    EXPECT_EQ(page.find("No more"), std::string::npos);
    EXPECT_NE(page.find("     DUser \n"), std::string::npos) << page;  // every channel has a member
    out.Clear();
    // The number is a page, not a channel: page 60 of five entries would begin at 60 * 5 = 300,
    // while the last channel has the index 299. The lower-case word shows that the command ignores
    // case.
    m_model->DebugEnum(u"channels 60", &out);  // past the 300th
    EXPECT_EQ(Narrow(out.Str()), "No more channels");
    out.Clear();
    // A beginning of a word is not taken for the word: "lead" gives the usage text and not the
    // leaders.
    m_model->DebugEnum(u"lead", &out);
    EXPECT_EQ(Narrow(out.Str()), "Usage: /.portalclient enum channels/users/groups/leaders/leaderboards num");
    out.Clear();
    // The instance the user is in comes with its app data.
    m_peer.SendEvent("Presence", "UserInfo",
                     std::string("<Event><UserId>") + CLIENT_ID + "</UserId><AppData><_IM scope='vl2cn'>44</_IM>"
                     "<_IG scope='vl2cn'>" + Id(45) + "</_IG></AppData></Event>");
    // The client exists already, so the wait has to be on the value itself.
    ASSERT_TRUE(Pump([&] { return m_model->GetClientUser()->GetGameData().iM == 44; }));
    // The identifier's case does not matter either: "kES" finds the client, whose alias is "Kes".
    m_model->DebugInfo(u"users kES", &out);
    const std::string info = Narrow(out.Str());
    EXPECT_NE(info.find("Whisper\nAppData:\n  Instance Guid: " + Id(45) + "\n  Instance Map Id: 44\n"
                        "Channel Memberships:\n"),
              std::string::npos)
        << info;
    EXPECT_EQ(info.rfind("User Name: Kestrel.4021\n", 0), 0u) << info;
    EXPECT_NE(info.find("Watches: Status Aliases Appdata Contacts Channels Groups Talk Whisper\n"), std::string::npos)
        << info;
    EXPECT_NE(info.find("  Channel Name: vl2cn:party\n    Role: admin\n"), std::string::npos);
    out.Clear();
    m_model->DebugInfo(u"channels x", &out);
    EXPECT_EQ(Narrow(out.Str()), "Usage: /.portalclient info users identifier");
    out.Clear();
    m_model->PartyCliCommand(u"", &out);
    EXPECT_EQ(Narrow(out.Str()), "PartyCli commands:\n  /.partycli info - Print client state\n");
}

// A request call returns 0 when nothing is sent. The cases here are a missing client user, a
// status that would not change and a group role without the right to invite; calls that do send
// return another value.
TEST_F(PortalModelTest, RequestsNeedTheirClientAndGroup) {
    EXPECT_EQ(m_model->ContactRequestByName(u"Rook", 8), 0u);  // no client user yet
    m_peer.SendEvent("Presence", "UserInfo",
                     std::string("<Event><UserId>") + CLIENT_ID + "</UserId><UserName>Kestrel</UserName><Status>online"
                     "</Status><Groups><Group><Name>$" + Id(9100) + ";Applied To</Name><Type>vl2:Guild</Type><Role>"
                     "applied</Role></Group></Groups></Event>");
    // The group comes last in the body, so once it is there the client and its status are there
    // too.
    ASSERT_TRUE(Pump([&] { return m_model->FindGroup(ToGuid(Id(9100))) != nullptr; }));
    // The status the client has already: nothing is sent.
    EXPECT_EQ(m_model->SetStatus(PORTAL_STATUS_ONLINE), 0u);
    EXPECT_NE(m_model->SetStatus(PORTAL_STATUS_AWAY), 0u);
    // An applicant may not invite.
    EXPECT_EQ(m_model->InviteToGroup(ToGuid(Id(9100)), ToGuid(Id(5)), nullptr), 0u);
    const uint32_t follow = m_model->ContactRequestByName(u"Rook", 8);
    ASSERT_NE(follow, 0u);
    std::string body;
    ASSERT_TRUE(m_peer.WaitFor("SetContactRelation", nullptr, &body));
    // The name goes out with the program's prefix in front of it, although the caller passed only
    // "Rook".
    EXPECT_NE(body.find("vl2cn:Rook"), std::string::npos) << body;
}

TEST_F(PortalModelTest, ChannelMessagesPassTheSenderChecks) {
    m_peer.SendEvent("Presence", "UserInfo", ClientUserBody());
    ASSERT_TRUE(Pump([&] { return Heard("pruned Kestrel.4021"); }));
    // Rook is known and silenced (its own app data), Wren is known, Lark is not.
    m_peer.SendEvent("Presence", "UserInfo",
                     "<Event><UserId>" + Id(7001) + "</UserId><UserName>Rook</UserName><AppData><Silenced>1</Silenced>"
                     "</AppData></Event>");
    // Sends one Talk event. The sender stands in the f: header as "$id;name" and the channel in
    // v:, while extra may add a g: header with the character's name. The Important element becomes
    // the 1 at the end of the recorded string.
    const auto talk = [&](unsigned id, const std::string& name, const std::string& extra, const std::string& text) {
        m_peer.SendEvent("Channel", "Talk", "<Event><Text>" + text + "</Text><Important/></Event>",
                         "f:$" + Id(id) + ";" + name + "\r\nv:vl2cn:party\r\n" + extra);
    };
    talk(7001, "Rook", "", "muted");
    talk(7002, "Wren", "g:name=Wrenna;\r\n", "hello");
    talk(7003, "Lark", "", "hi");
    // A message carrying the game's Silenced entry is not even packed.
    m_peer.SendEvent("Channel", "Talk", "<Event><Text>x</Text><AppData><Silenced scope='vl2cn'>1</Silenced></AppData></Event>",
                     "f:$" + Id(7002) + ";Wren\r\nv:vl2cn:party\r\n");
    ASSERT_TRUE(Pump([&] { return Heard("chat vl2cn:party Lark/: hi 1"); }));
    // A known sender is reported twice: once as a user with the text, and once as a message with
    // account and character name.
    EXPECT_TRUE(Heard("chat from Wren: hello"));
    EXPECT_TRUE(Heard("chat vl2cn:party Wren/Wrenna: hello 1"));
    for (const std::string& line : m_recorder.heard) {
        EXPECT_EQ(line.find("muted"), std::string::npos) << line;
        EXPECT_EQ(line.find(": x "), std::string::npos) << line;
    }
}

// A vote belongs to one membership in the channel. It is set by the member's entry and withdrawn
// when the membership is named again without it.
TEST_F(PortalModelTest, VotesAreKeptPerMemberUntilWithdrawn) {
    const auto member = [&](unsigned id, const std::string& name, const std::string& vote) {
        return "<User><UserId>" + Id(id) + "</UserId><UserName>" + name + "</UserName><Role>member</Role>" + vote +
               "</User>";
    };
    // The element stands in A's entry and names B: the model reports A as the member, B as the
    // voter and captain as role 2. B comes after A in the list, and still the report has B's name.
    const std::string voteForB = "<Vote><UserId>" + Id(82) + "</UserId><Role>captain</Role></Vote>";
    m_peer.SendEvent("Channel", "ChannelInfo",
                     "<Event><Channel>roster</Channel><Type>vl2:Roster?</Type><NewBeginning/><Members>" +
                         member(81, "A", voteForB) + member(82, "B", "") + "</Members></Event>");
    ASSERT_TRUE(Pump([&] { return Heard("vote A by B 2"); }));
    EXPECT_EQ(m_model->FindChannel(u"roster")->VoteCount(), 1u);
    // A's membership again without a vote: the vote is withdrawn.
    m_peer.SendEvent("Presence", "UserInfo",
                     "<Event><UserId>" + Id(81) + "</UserId><UserName>A</UserName><Channels><Channel><Name>roster"
                     "</Name><Type>vl2:Roster?</Type><Role>member</Role></Channel></Channels></Event>");
    // The update comes through the user this time, not through the channel. The repeated
    // membership has no Vote, which is reported with a null voter.
    ASSERT_TRUE(Pump([&] { return Heard("vote A by none 8"); }));
    EXPECT_EQ(m_model->FindChannel(u"roster")->VoteCount(), 0u);
}

// Being logged in is enough to give the client a gem vault. The model watches it, keeps it from
// being deleted, and passes its balance to the gemCount hook.
TEST_F(PortalModelTest, TheClientGemVaultIsWatchedAndItsCountReachesTheAccount) {
    const NetLoginStateEvent state = {1, {}};
    EvtPostNetEvent(m_evt, 0, 91, &state, sizeof state);
    ASSERT_TRUE(Pump([&] { return m_model->GetClientGemVault() != nullptr; }));
    EXPECT_FALSE(m_model->GetClientGemVault()->CanDelete());
    // The logged-in state only marks what is to be watched; the requests go out from Update.
    m_model->Update();
    std::string body;
    StsPeerMessage message;
    // The client user's watch goes first (its class is higher), then the vault's.
    ASSERT_TRUE(m_peer.WaitFor("SetWatch", &message, &body, 1));
    EXPECT_EQ(message.service, PhCommonGetProtocolName(PH_PROTOCOL_WALLET));
    EXPECT_NE(body.find("<Balance/>"), std::string::npos) << body;
    // Another account's count is not the client's; the client's reaches the account data.
    const std::string wallet = PhCommonGetProtocolName(PH_PROTOCOL_WALLET);
    m_peer.SendEvent(wallet, "WalletInfo", "<Event Key='" + Id(5) + "'><Balance>7</Balance></Event>");
    m_peer.SendEvent(wallet, "WalletInfo", std::string("<Event Key='") + CLIENT_ID + "'><Balance>450</Balance></Event>");
    // Waits for the hook's value, 450. The other account's 7 must neither reach the hook for good
    // nor leave a vault behind, which the last check of the test shows.
    ASSERT_TRUE(Pump([&] { return m_gems == 450; }));
    EXPECT_EQ(m_model->GetClientGemVault()->GetBalance(), 450u);
    EXPECT_FALSE(m_model->FindGemVault(ToGuid(Id(5))));
}

TEST_F(PortalModelTest, GameDataChangesAreReportedInTheirOrder) {
    m_peer.SendEvent("Presence", "UserInfo",
                     "<Event><UserId>" + Id(91) + "</UserId><UserName>Pip</UserName><AppData>"
                     "<x_CS>5,10,20,30,40,50,60,70,80,1,2,3,4</x_CS><x_IE>7</x_IE><x_M>12</x_M>"
                     "<x_TRN>" + Id(3) + "</x_TRN><x_GG>00112233445566778899AABBCCDDEEFF</x_GG></AppData></Event>");
    // 4096 is the last change of the event, so the others have been heard by then.
    ASSERT_TRUE(Pump([&] { return Heard("game Pip 4096"); }));
    std::vector<std::string> game;
    for (const std::string& line : m_recorder.heard) {
        if (line.rfind("game Pip ", 0) == 0)
            game.push_back(line.substr(9));
    }
    // The changes are bits, and one report can hold several: 6 is 2 and 4 together. The order is
    // fixed but not by value, so it has to be compared as a list.
    EXPECT_EQ(game, (std::vector<std::string>{"1", "6", "16384", "32768", "65536", "8", "16", "64", "128", "131072",
                                              "1024", "2048", "4096"}));
}

TEST_F(PortalModelTest, TheClientLeaderStandsOnItsBoards) {
    const NetLoginStateEvent state = {1, {}};
    EvtPostNetEvent(m_evt, 0, 91, &state, sizeof state);
    ASSERT_TRUE(Pump([&] { return m_model->GetClientLeader() != nullptr; }));
    m_model->Update();
    // The user, the gem vault, then the leader (in the order of their classes).
    StsPeerMessage message;
    // Index 2 is the third SetWatch.
    ASSERT_TRUE(m_peer.WaitFor("SetWatch", &message, nullptr, 2));
    EXPECT_EQ(message.service, "Ladder");
    const std::string board = "86000000-0000-0000-0000-000000000001";
    // Only the second Board has an id behind the prefix and becomes a leaderboard. The leader's id
    // has its kind in front, "User:" here and "Group:" in the event below.
    m_peer.SendEvent("Ladder", "LeaderInfo",
                     std::string("<Event><LeaderId>User:") + CLIENT_ID + "</LeaderId><Boards><Board id='vl2cn'/>"
                     "<Board id='vl2cn:" + board + "'><Window id='" + Id(1) + "' sessionId='4'><Rank>17</Rank>"
                     "<Reward tierId='" + Id(2) + "'/></Window></Board></Boards></Event>");
    // A leader without boards goes at the end of its event.
    m_peer.SendEvent("Ladder", "LeaderInfo", "<Event><LeaderId>Group:" + Id(44) + "</LeaderId></Event>");
    ASSERT_TRUE(Pump([&] { return m_model->FindLeaderboard(ToGuid(board)) != nullptr; }));
    CLeaderboard* leaderboard = m_model->FindLeaderboard(ToGuid(board));
    EXPECT_EQ(m_model->GetClientLeader()->RankOn(leaderboard), 17u);
    ASSERT_TRUE(Pump([&] { return m_model->LeaderCount() == 1; }));
    TString<char16_t> reasons;
    // The reasons are filled in when deletion is refused: the client stands on this board.
    EXPECT_FALSE(leaderboard->CanDelete(&reasons));
    EXPECT_EQ(Narrow(reasons.Str()), "DBoard contains client ");
    // A sweep would take a board that nothing holds. Moving the clock by a full period and
    // updating shows that the client's place keeps this one.
    m_clockMs += SWEEP_PERIOD_MS;
    m_model->Update();
    EXPECT_TRUE(m_model->FindLeaderboard(ToGuid(board)));
    TString<char16_t> out;
    m_model->DebugEnum(u"leaders", &out);
    EXPECT_NE(Narrow(out.Str()).find("LeaderType: Leader\n     Active Board DClient \n"), std::string::npos)
        << Narrow(out.Str());
}

// Users are not destroyed when they leave their last channel but by a later sweep, if nothing
// holds them by then. An empty channel goes at once.
TEST_F(PortalModelTest, SweepFreesWhatNothingHolds) {
    m_peer.SendEvent("Presence", "UserInfo", ClientUserBody());
    ASSERT_TRUE(Pump([&] { return Heard("pruned Kestrel.4021"); }));
    // A roster of strangers; a new full list without them empties it.
    std::string roster = "<Event><Channel>roster</Channel><Type>vl2:Roster?</Type><NewBeginning/><Members>";
    for (unsigned i = 0; i < 50; ++i)
        roster += "<User><UserId>" + Id(30000 + i) + "</UserId><Role>member</Role></User>";
    roster += "</Members></Event>";
    m_peer.SendEvent("Channel", "ChannelInfo", roster);
    // The channel does not exist until the push has been handled, so the pointer is tested before
    // its members are counted.
    ASSERT_TRUE(Pump([&] { return m_model->FindChannel(u"roster") && m_model->FindChannel(u"roster")->MemberCount() == 50; }));
    // Taken while the 50 strangers are in the roster, to be compared before and after the sweep.
    const unsigned users = m_model->UserCount();
    m_peer.SendEvent("Channel", "ChannelInfo",
                     "<Event><Channel>roster</Channel><Type>vl2:Roster?</Type><NewBeginning/><Members/></Event>");
    ASSERT_TRUE(Pump([&] { return Heard("deleted roster"); }));
    EXPECT_EQ(m_recorder.left, 50u);
    EXPECT_EQ(m_model->UserCount(), users);  // the users wait for the sweep
    const unsigned destroyedBefore = m_recorder.destroyedUsers;
    // Update sweeps only after a full period has passed on the context's clock, so the clock is
    // moved first.
    m_clockMs += SWEEP_PERIOD_MS;
    m_model->Update();
    // The difference is compared because users destroyed earlier in the test would be in the
    // counter too.
    EXPECT_EQ(m_recorder.destroyedUsers - destroyedBefore, 50u);
    EXPECT_EQ(m_model->UserCount(), users - 50);
    // The client, its contacts' targets and members of its channels stay.
    EXPECT_TRUE(m_model->GetClientUser());
    EXPECT_TRUE(m_model->FindUser(ToGuid(Id(7001))));
}

// A watch request has limited room, so a single Update has to split a thousand users over two
// requests without losing or repeating one.
TEST_F(PortalModelTest, AThousandWatchedUsersGoOutInTwoBatches) {
    // Two messages of 500 members keep each body under the size limit. Neither has NewBeginning,
    // so the second adds to the first.
    for (unsigned half = 0; half < 2; ++half) {
        std::string channel = "<Event><Channel>big</Channel><Type>grp:Member</Type><Members>";
        for (unsigned i = half * 500; i < half * 500 + 500; ++i)
            channel += "<User><UserId>" + Id(40000 + i) + "</UserId><Role>member</Role></User>";
        m_peer.SendEvent("Channel", "ChannelInfo", channel + "</Members></Event>");
    }
    ASSERT_TRUE(Pump([&] { return m_model->FindChannel(u"big") && m_model->FindChannel(u"big")->MemberCount() == 1000; }));
    CChannel* big = m_model->FindChannel(u"big");
    for (unsigned i = 0; i < big->MemberCount(); ++i)
        big->MemberAt(i).user->AddWatch(PORTAL_USER_WATCH_STATUS);
    m_model->Update();
    std::vector<size_t> counts;
    for (unsigned n = 0; n < 2; ++n) {
        std::string body;
        ASSERT_TRUE(m_peer.WaitFor("SetWatch", nullptr, &body, n));
        size_t count = 0;
        // Counts the users named in one request by their opening tags.
        for (size_t at = body.find("<UserId>"); at != std::string::npos; at = body.find("<UserId>", at + 1))
            ++count;
        counts.push_back(count);
    }
    // The first batch is closed at 513 users and the remaining 1000 - 513 = 487 go into the
    // second.
    EXPECT_EQ(counts, (std::vector<size_t>{513, 487}));
    // The flood charge is taken per request and not per user, so a thousand watches cost two
    // charges.
    EXPECT_EQ(m_model->TransactionMgr().Backlog(), 2 * CPlCliTransactionMgr::FLOOD_CHARGE_MS);
}

TEST_F(PortalModelTest, LookupRepliesFillTheModelAndStaleRepliesAreDropped) {
    m_peer.Answer("Presence/GetUserInfo", PORTAL_PEER_BODY,
                  "<Reply><UserId>" + Id(50000) + "</UserId><UserName>Lark</UserName><Status>away</Status></Reply>");
    // The returned id comes back twice: as the tag on the end of the user's update and as the id
    // of the final reply.
    const uint32_t id = m_model->WatchUserById(ToGuid(Id(50000)), PORTAL_USER_WATCH_STATUS);
    m_model->Update();
    ASSERT_TRUE(Pump([&] { return Heard("reply " + std::to_string(id) + " " + std::to_string(PL_GLUE_DONE_USER)); }));
    // The user's full record came first; nothing holds the user, so it went at its end.
    EXPECT_TRUE(Heard("user end " + std::to_string(id) + " Lark " + std::to_string(PORTAL_STATUS_AWAY)));
    EXPECT_FALSE(m_model->FindUser(ToGuid(Id(50000))));

    // A reply to an id issued before the reset is not taken for a new request's.
    const uint32_t before = m_model->NextTransactionId();
    // The recorder stays registered over the reset, so what it hears afterwards shows which of the
    // two ids the model still accepts.
    m_model->Reset();
    const uint32_t after = m_model->NextTransactionId();
    // The stale id is posted first. Once the reply to the new id has been heard, the stale one has
    // had its turn as well.
    for (uint32_t tag : {before, after}) {
#pragma pack(push, 1)
        // Packed to one byte, so the error follows the tag without padding, as in the bytes of a
        // real reply event. The 77 is the line that the recorder writes.
        struct {
            uint32_t tag;
            NetErrorInfo error;
        } reply = {tag, {0, 11, 4, 77}};
#pragma pack(pop)
        EvtPostNetEvent(m_evt, 0, NET_EVENT_PORTAL_REPLY, &reply, sizeof reply);
    }
    ASSERT_TRUE(Pump([&] { return Heard("reply " + std::to_string(after) + " 77"); }));
    EXPECT_FALSE(Heard("reply " + std::to_string(before) + " 77"));
}

// Sends four pieces of data that do not fit the model. Each has to count as a data check failure
// and leave contacts and channels as they were.
TEST_F(PortalModelTest, OutOfOrderPortalDataIsLoggedAndIgnored) {
    m_peer.SendEvent("Presence", "UserInfo", ClientUserBody());
    ASSERT_TRUE(Pump([&] { return Heard("pruned Kestrel.4021"); }));
    // The counter may already stand above zero, so the wait below is for four more than this
    // value: one for the contact, two for the broadcasts and one for the role.
    const unsigned failures = DataCheckGetFailures();
    // Removal of a contact that does not exist.
    m_peer.SendEvent("Presence", "UserInfo",
                     std::string("<Event><UserId>") + CLIENT_ID + "</UserId><Contacts><User><UserId>" + Id(7999) +
                         "</UserId></User></Contacts></Event>");
    // A broadcast whose text has no Type, one that is no XML at all.
    m_peer.SendEvent("Presence", "Broadcast", "<Event><Text>&lt;M&gt;&lt;Body/&gt;&lt;/M&gt;</Text></Event>");
    m_peer.SendEvent("Presence", "Broadcast", "<Event><Text>not xml &lt;</Text></Event>");
    // A membership with a role the model has no value for.
    m_peer.SendEvent("Presence", "UserInfo",
                     std::string("<Event><UserId>") + CLIENT_ID + "</UserId><Channels><Channel><Name>x</Name>"
                     "<Type>vl2:Party.Ui?</Type><Role>emperor</Role></Channel></Channels></Event>");
    ASSERT_TRUE(Pump([&] { return DataCheckGetFailures() >= failures + 4; }));
    // The model is as it was.
    EXPECT_EQ(m_model->ContactCount(), 2u);
    // The unknown role is refused before a channel is left behind, though the event names the
    // channel and its type correctly.
    EXPECT_FALSE(m_model->FindChannel(u"x"));
    EXPECT_EQ(m_model->GetClientUser()->ChannelCount(), 300u);
}

}  // namespace

namespace {

// Names an event for the watch request: event 3 of list 2 becomes type "ev3" and scope "list2".
// The test finds these names again in the request's body.
void GuildEventName(unsigned eventIndex, uint32_t value, TString<char>* type, TString<char>* scope) {
    type->Printf("ev%u", eventIndex);
    scope->Printf("list%u", value);
}

}  // namespace

// A group's watch asks for the events that modules reference, list by list;
// the watch goes out again when a list event gains its first reference or
// loses its last, and not for the references in between.
TEST_F(PortalModelTest, AGroupsWatchCarriesItsReferencedEventLists) {
    // The static makes the registration run once per process, also when the test is repeated. The
    // comma expression only serves to call the function in an initialiser.
    static const bool converter = (PhGroupRegisterHistoryConverter(PORTAL_GROUP_TYPE_GUILD, GuildEventName), true);
    (void)converter;
    m_peer.SendEvent("Group", "GroupInfo",
                     "<Event><GroupId>" + Id(9100) + "</GroupId><GroupName>Night Watch</GroupName>"
                     "<Type>vl2:Guild</Type></Event>");
    ASSERT_TRUE(Pump([&] { return m_model->FindGroup(ToGuid(Id(9100))) != nullptr; }));
    CGroup* guild = m_model->FindGroup(ToGuid(Id(9100)));
    const uint32_t first[] = {5, 3}, again[] = {5}, other[] = {1};
    guild->AddEventListRefs(2, 2, first);
    guild->AddEventListRefs(2, 1, again);
    guild->AddEventListRefs(7, 1, other);
    // Four references were added, but event 5 of list 2 was named twice, so three entries are
    // counted.
    EXPECT_EQ(guild->EventListRefCount(), 3u);
    m_model->Update();
    StsPeerMessage message;
    std::string body;
    ASSERT_TRUE(m_peer.WaitFor("SetWatch", &message, &body, 0));
    EXPECT_EQ(message.service, "Group");
    // Entries go out sorted by list and then by event, not in the order of the calls: 3 comes
    // before 5, although 5 was added first.
    EXPECT_NE(body.find("<Events type=\"ev3\" scope=\"list2\"/><Events type=\"ev5\" scope=\"list2\"/>"
                        "<Events type=\"ev1\" scope=\"list7\"/>"),
              std::string::npos)
        << body;
    // One of the two references of event 5 goes: nothing changes.
    guild->RemoveEventListRefs(2, 1, again);
    // Event 5 still has one reference, so this Update must send nothing. If it did, the request at
    // index 1 below would still name ev5 and the check would fail.
    m_model->Update();
    guild->RemoveEventListRefs(2, 1, again);
    m_model->Update();
    ASSERT_TRUE(m_peer.WaitFor("SetWatch", &message, &body, 1));
    EXPECT_EQ(body.find("ev5"), std::string::npos) << body;
    EXPECT_NE(body.find("<Events type=\"ev3\" scope=\"list2\"/><Events type=\"ev1\" scope=\"list7\"/>"),
              std::string::npos)
        << body;
    // A short wait for a third request that must not come: two changes of the referenced set make
    // two requests.
    EXPECT_FALSE(m_peer.WaitFor("SetWatch", nullptr, nullptr, 2, 300));
}
