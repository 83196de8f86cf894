// The squad context: the portal's squad channel taken up, its members'
// subgroups and ready flags as their member values change, the server's
// markers (slots past the eighth dropped, the account's flags gating them),
// the squad window's "sqwd" chunk written and read back, and the requests
// it sends to the loopback game peer.

#include <gtest/gtest.h>

#include <utility>

#include "Vara/World/Frame/WldChat.h"

#include <algorithm>
#include <bit>

#include <cmath>
#include <string>
#include <vector>

#include "Services/Packfile/Packfile.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Squad/SquadCli.h"
#include "tests/Services/Msg/MsgTestSupport.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/World/AgentSelection/AsTestWorld.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"

namespace {

constexpr char CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";

Guid SquadMemberId(unsigned n) {
    Guid guid = {};
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-0000-0000-000000000000", n);
    GuidFromStr(text, &guid);
    return guid;
}

Guid Client() {
    Guid guid = {};
    GuidFromStr(CLIENT_ID, &guid);
    return guid;
}

class CSquadAccountFlags : public ICharWorldQuery {
public:
    bool IsCurrentMapNonDefaultMode() const override { return false; }
    bool IsCurrentMapWvw() const override { return false; }
    bool IsCurrentMapPublic() const override { return false; }
    bool IsCurrentMapTutorial() const override { return false; }
    bool HasConfigContext() const override { return false; }
    bool ConfigContextFlag1() const override { return false; }
    uint32_t GetServerValue(const char*) const override { return 0; }
    bool AccountConfigFlag(uint32_t flag) const override { return (flag == 32 && squads) || (flag == 33 && marks); }
    bool squads = true;
    bool marks = true;
};

// What the squad's listeners hear, one line each.
class CSquadLog : public SquadClient::ISquadBroadcastNotify, public SquadClient::ISquadUiNotify {
public:
    void SubgroupRemoved(uint32_t subgroup, uint32_t count) override {
        Add("removed " + std::to_string(subgroup) + " of " + std::to_string(count));
    }
    void SubgroupAdded(uint32_t subgroup, uint32_t count) override {
        Add("added " + std::to_string(subgroup) + " of " + std::to_string(count));
    }
    void MemberSubgroupChanged(const Guid& member, int32_t subgroup, int32_t previous) override {
        Add("member " + std::to_string(member.data1 >> 24) + " to " + std::to_string(subgroup) + " from " +
            std::to_string(previous));
    }
    void MemberLeftSubgroup(const Guid& member, uint32_t subgroup) override {
        Add("member " + std::to_string(member.data1 >> 24) + " left " + std::to_string(subgroup));
    }
    void LocationMarkerChanged(uint32_t value, uint32_t slot, const SquadVec4& at) override {
        Add("location " + std::to_string(value) + " " + std::to_string(slot) + " " + std::to_string(int(at.x)) + "," +
            std::to_string(int(at.y)) + "," + std::to_string(int(at.z)) + "/" + std::to_string(at.w));
    }
    void AgentMarkerChanged(uint32_t value, uint32_t slot, uint32_t agentId) override {
        Add("agent " + std::to_string(value) + " " + std::to_string(slot) + " " + std::to_string(agentId));
    }
    void MarkersReplaced(uint32_t value, const SquadMarkerState&) override { Add("markers " + std::to_string(value)); }
    void SquadCapacityChanged(uint32_t capacity) override { Add("capacity " + std::to_string(capacity)); }
    void ReadyCheckEnded() override { Add("ready check ended"); }
    void MemberReadyChanged(const Guid& member, int32_t subgroup) override {
        Add("ready " + std::to_string(member.data1 >> 24) + " in " + std::to_string(subgroup));
    }
    void LayoutChanged() override {}
    void Add(const std::string& line) { lines.push_back(line); }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

const MsgPeerSchema& SquadContextPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField byte(PEER_BYTE), word(PEER_WORD);
        const MsgPeerField guid(PEER_BYTES, 16);
        s[322] = {word};
        s[323] = {word, word};
        s[324] = {guid, byte};
        s[325] = {guid, word, word};
        const MsgPeerField packed(PEER_PACKED), dword(PEER_DWORD);
        s[326] = {packed};
        s[327] = {dword, dword, dword, dword, word};
        s[328] = {packed, word};
        return s;
    }();
    return schema;
}

struct SquadMate {
    unsigned id;
    const char* role;
    const char* values;  // the member's app data, as the portal writes it
};

class SquadCliTest : public WorldRequestTest {
protected:
    SquadCliTest() : WorldRequestTest(SquadContextPeerSchema()) {}
    void SetUp() override {
        PortalModelStartup();
        PortalClientContextStartup();
        PortalClient::ContextHooks hooks;
        hooks.clientUserId = [] { return Client(); };
        hooks.accountFlag32 = [] { return true; };
        PortalClientSetContextHooks(hooks);
        WorldRequestTest::SetUp();
        m_worldQuery.Install(&m_flags);
        m_portal = PortalClientContextGet();
        ASSERT_NE(m_portal, nullptr);
        Context()->StartUp();
        Context()->AddBroadcastNotify(&m_log);
        Context()->AddUiNotify(&m_log);
    }
    void TearDown() override {
        Context()->RemoveBroadcastNotify(&m_log);
        Context()->RemoveUiNotify(&m_log);
        Context()->ShutDown();
        m_worldQuery.Restore();
        WorldRequestTest::TearDown();
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
    static SquadClient::CContext* Context() { return SquadClientContext(); }

    // The squad channel as the portal announces it: the client (member 0xC0)
    // with its role and values, then the mates.
    // clientLast lists the client after the mates.
    void Squad(const char* clientRole, const char* clientValues, const std::vector<SquadMate>& mates,
               bool newBeginning = true, bool clientLast = false) {
        std::string xml = std::string("<Event><Channel>vl2cn:squad</Channel><Type>vl2:Squad2.Ui?</Type>") +
                          (newBeginning ? "<NewBeginning/>" : "") + "<Members>";
        if (!clientLast)
            xml += User(CLIENT_ID, clientRole, clientValues);
        for (const SquadMate& mate : mates) {
            char id[40];
            std::snprintf(id, sizeof id, "%08X-0000-0000-0000-000000000000", mate.id << 24);
            xml += User(id, mate.role, mate.values);
        }
        if (clientLast)
            xml += User(CLIENT_ID, clientRole, clientValues);
        xml += "</Members></Event>";
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        CTempHeap heap(1 << 16);
        PlEventPackChannel(parser.Parse(xml.data()), &buffer, &heap, 0, &Apply, m_portal);
    }
    static std::string User(const char* id, const char* role, const char* values) {
        return std::string("<User><UserId>") + id + "</UserId><Role>" + role + "</Role><AppData>" + values +
               "</AppData></User>";
    }
    static void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                      uint32_t count) {
        TArray<uint8_t> payload;
        PlEventMakePayload(arg, argBytes, bytes, count, &payload);
        static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
    }

    CSquadAccountFlags m_flags;
    CCharWorldQueryScope m_worldQuery;
    PortalClient::CContext* m_portal = nullptr;
    CSquadLog m_log;
};

TEST_F(SquadCliTest, TheSquadChannelsMembersFallIntoTheirSubgroupsAndFollowTheirValues) {
    // Member 7 is in subgroup 4 and ready; the client has no "Subgroup": 0.
    Squad("admin", "", {{7, "member", "<Subgroup scope='vl2cn'>4</Subgroup><Ready scope='vl2cn'>1</Ready>"}});
    ASSERT_EQ(Context()->GetSquadChannel(), m_portal->GetClientSquad());
    EXPECT_EQ(Context()->GetMemberSubgroup(Client()), 0);
    EXPECT_EQ(Context()->GetLocalSubgroup(), 0);
    EXPECT_EQ(Context()->GetMemberSubgroup(SquadMemberId(7u << 24)), 4);
    EXPECT_EQ(Context()->GetMemberState(SquadMemberId(7u << 24)).ready, 1u);
    EXPECT_EQ(Context()->GetSubgroups(), (std::vector<uint32_t>{0, 4}));
    EXPECT_FALSE(Context()->IsInLocalSubgroup(SquadMemberId(7u << 24)));
    const std::vector<std::string> taken = m_log.Take();
    EXPECT_NE(std::find(taken.begin(), taken.end(), "added 4 of 2"), taken.end());
    EXPECT_NE(std::find(taken.begin(), taken.end(), "capacity 50"), taken.end());
    EXPECT_NE(std::find(taken.begin(), taken.end(), "ready 7 in 4"), taken.end());

    // Member 7 moves to 0: subgroup 4, emptied, goes with the count left.
    Squad("admin", "", {{7, "member", "<Subgroup scope='vl2cn'>0</Subgroup><Ready scope='vl2cn'>1</Ready>"}});
    EXPECT_EQ(Context()->GetMemberSubgroup(SquadMemberId(7u << 24)), 0);
    EXPECT_FALSE(Context()->HasSubgroup(4));
    EXPECT_EQ(Context()->GetSubgroupCount(), 1u);
    EXPECT_EQ(Context()->GetLargestSubgroupSize(), 2u);
    EXPECT_TRUE(Context()->IsInLocalSubgroup(SquadMemberId(7u << 24)));
    const std::vector<std::string> moved = m_log.Take();
    EXPECT_NE(std::find(moved.begin(), moved.end(), "removed 4 of 1"), moved.end()) << moved.size();
}

// The portal's reset deletes the squad channel: the squad lets it go, and a
// user's later news does not read the deleted channel.
TEST_F(SquadCliTest, ASquadChannelThePortalDeletesIsLetGo) {
    Squad("admin", "", {{7, "member", ""}});
    ASSERT_NE(Context()->GetSquadChannel(), nullptr);
    m_portal->Reset();
    EXPECT_EQ(Context()->GetSquadChannel(), nullptr);
    Squad("admin", "", {{7, "member", ""}});
    EXPECT_EQ(Context()->GetSquadChannel(), m_portal->GetClientSquad());
}

TEST_F(SquadCliTest, MarkersFollowTheServerAndSlotsPastTheEighthAreDropped) {
    const SquadVec4 at{1.0f, 2.0f, 3.0f, 7};
    const auto location = [](uint32_t value, uint32_t slot, const SquadVec4& p) {
        return std::string(MsgPeerWriter(963).Packed(value).Word(static_cast<uint16_t>(slot))
                               .Dword(std::bit_cast<uint32_t>(p.x)).Dword(std::bit_cast<uint32_t>(p.y))
                               .Dword(std::bit_cast<uint32_t>(p.z)).Dword(p.w));
    };
    const auto agent = [](uint32_t value, uint32_t slot, uint32_t id) {
        return std::string(MsgPeerWriter(964).Packed(value).Word(static_cast<uint16_t>(slot)).Packed(id));
    };
    CMsgLocalConn conn(MSG_PROTOCOL_GAME);
    ASSERT_TRUE(conn.Setup().IsSuccess());
    const auto feed = [&](const std::string& m) { return conn.Feed(MsgTestRecord(m)).IsSuccess(); };

    ASSERT_TRUE(feed(location(9, 2, at)));
    EXPECT_EQ(Context()->GetMarkers().locations[2].w, 7u);
    // An agent holds at most one marker: 3 then 5 moves it, 5 again empties it.
    ASSERT_TRUE(feed(agent(1, 3, 44)));
    EXPECT_EQ(Context()->GetMarkers().agentIds[3], 44u);
    ASSERT_TRUE(feed(agent(1, 5, 44)));
    EXPECT_EQ(Context()->GetMarkers().agentIds[3], 0u);
    EXPECT_EQ(Context()->GetMarkers().agentIds[5], 44u);
    ASSERT_TRUE(feed(agent(1, 5, 44)));
    EXPECT_EQ(Context()->GetMarkers().agentIds[5], 0u);
    // Agent 44 is in no agent world here: its views hear of it when it
    // comes. Agent 0 empties a slot and is told.
    ASSERT_TRUE(feed(agent(2, 5, 0)));
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"location 9 2 1,2,3/7", "agent 2 5 0"}));

    const uint32_t dropped = WldMsgGetDropped();
    ASSERT_TRUE(feed(location(9, 8, at) + agent(1, 8, 0) + agent(1, 65535, 0)));
    EXPECT_EQ(WldMsgGetDropped() - dropped, 3u);
    EXPECT_TRUE(m_log.Take().empty());

    MsgPeerWriter all(965);
    all.Packed(4);
    for (uint32_t i = 0; i < 8; ++i)
        all.Packed(i == 6 ? 0 : 100 + i);
    for (uint32_t i = 0; i < 8; ++i)
        all.Dword(std::bit_cast<uint32_t>(float(i))).Dword(0).Dword(0).Dword(i);
    ASSERT_TRUE(feed(all));
    EXPECT_EQ(Context()->GetMarkers().agentIds[7], 107u);
    EXPECT_EQ(Context()->GetMarkers().agentIds[6], 0u);
    EXPECT_EQ(Context()->GetMarkers().locations[5].w, 5u);
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"markers 4"}));

    // Without the marks' flag the markers are taken and change nothing.
    m_flags.marks = false;
    ASSERT_TRUE(feed(agent(1, 0, 0) + location(1, 0, SquadMarkerState::EmptyLocation())));
    EXPECT_EQ(Context()->GetMarkers().agentIds[0], 100u);
    EXPECT_TRUE(m_log.Take().empty());
}

TEST_F(SquadCliTest, AnAgentViewWithoutAnAgentIsIgnoredAndOneWithAMarkerIsToldAgain) {
    SquadMarkerState state;
    state.agentIds[2] = 55;
    Context()->SetAllMarkers(0, state);
    m_log.Take();
    Context()->OnAgentViewChanged(0, true);
    Context()->OnAgentViewChanged(56, true);
    Context()->OnAgentViewChanged(55, true);
    Context()->OnAgentViewChanged(55, false);
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"agent 0 2 55", "agent 0 2 0"}));
}

TEST_F(SquadCliTest, TheWindowSizeIsWrittenRoundedAndClampedAndReadBack) {
    const struct {
        float width, height;
        uint16_t w, h;
    } cases[] = {{70000.0f, -3.0f, 65535, 0}, {250.4f, 250.6f, 250, 251}, {NAN, 65535.4f, 0, 65535}};
    for (const auto& c : cases) {
        Context()->SetWindowSize(c.width, c.height);
        IPackFile* writer = PackFileCreateEmpty(PackFourCC("acct"));
        IPrefNotify* prefs = Context();
        prefs->OnPrefExport(PREF_LOCATION_CHARACTER, writer, nullptr);  // not the squad's
        prefs->OnPrefExport(PREF_LOCATION_ACCOUNT, writer, nullptr);
        TArray<uint8_t> bytes;
        ASSERT_TRUE(writer->WriteToBuffer(&bytes, PACK_BITNESS_32));
        writer->Release();
        Context()->SetWindowSize(1, 1);
        IPackFile* pack = PackFileCreate(0, bytes.Count(), bytes.Data());
        ASSERT_NE(pack, nullptr);
        prefs->OnPrefImport(PREF_LOCATION_ACCOUNT, pack);
        pack->Release();
        float width = 0, height = 0;
        Context()->GetWindowSize(&width, &height);
        EXPECT_EQ(width, c.w) << c.width;
        EXPECT_EQ(height, c.h) << c.height;
    }
    // A pack without the chunk gives the default size.
    IPackFile* empty = PackFileCreateEmpty(PackFourCC("acct"));
    TArray<uint8_t> bytes;
    ASSERT_TRUE(empty->WriteToBuffer(&bytes, PACK_BITNESS_32));
    empty->Release();
    IPackFile* pack = PackFileCreate(0, bytes.Count(), bytes.Data());
    static_cast<IPrefNotify*>(Context())->OnPrefImport(PREF_LOCATION_ACCOUNT, pack);
    pack->Release();
    float width = 0, height = 0;
    Context()->GetWindowSize(&width, &height);
    EXPECT_EQ(width, 200.0f);
    EXPECT_EQ(height, 200.0f);
}

TEST_F(SquadCliTest, RequestsReachTheGamePeerAndAFullSquadHasNoFreeSubgroup) {
    // Fourteen mates in subgroups 1 to 14 and the client in 0: all fifteen
    // exist.
    std::vector<SquadMate> mates;
    static std::string values[15];
    for (unsigned i = 1; i < 15; ++i) {
        values[i] = "<Subgroup scope='vl2cn'>" + std::to_string(i) + "</Subgroup>";
        mates.push_back({i, "member", values[i].c_str()});
    }
    const std::vector<std::string> sent = Sent([&] {
        // Without a squad channel nobody may be moved.
        EXPECT_FALSE(Context()->MoveMemberToSubgroup(SquadMemberId(3u << 24), 2));
        // Everyone in 0: the lowest free one is 1, chosen.
        Squad("admin", "", {{3, "member", ""}});
        EXPECT_TRUE(Context()->MoveMemberToSubgroup(SquadMemberId(3u << 24), -1));
        Squad("admin", "", mates);
        EXPECT_EQ(Context()->GetSubgroupCount(), 15u);
        EXPECT_FALSE(Context()->MoveMemberToSubgroup(SquadMemberId(3u << 24), -1));
        EXPECT_FALSE(Context()->MoveMemberToSubgroup(SquadMemberId(3u << 24), 16));
        EXPECT_TRUE(Context()->MoveMemberToSubgroup(SquadMemberId(3u << 24), 15));
        Context()->SetSubgroupLocked(15, true);
        Context()->SetSubgroupLocked(16, true);  // no such subgroup: nothing
        Context()->ToggleReady();
        Context()->SetMemberLeech(SquadMemberId(2u << 24), true);
    });
    EXPECT_EQ(sent, (std::vector<std::string>{"325 00000003000000000000000000000000 1 1",
                                              "325 00000003000000000000000000000000 15 0", "323 15 1", "322 1",
                                              "324 00000002000000000000000000000000 1"}));
}

TEST_F(SquadCliTest, OnlyTheLeaderALieutenantOrTheMemberHimselfMovesASquadMember) {
    const struct {
        const char* clientRole;
        uint32_t member;
        bool sent;
    } cases[] = {
        {"admin", 3, true},    {"captain", 3, true}, {"member", 3, false},
        {"member", 1, true},   // the client himself (member 1 is the client's id below)
        {"admin", 9, false},   // not in the squad
        {"admin", 4, false},   // only invited
    };
    unsigned expected = 0;
    const std::vector<std::string> sent = Sent([&] {
        for (const auto& c : cases) {
            Squad(c.clientRole, "", {{3, "member", ""}, {4, "invited", ""}});
            const Guid member = c.member == 1 ? m_portal->GetClientUserId() : SquadMemberId(c.member << 24);
            EXPECT_EQ(Context()->MoveMemberToSubgroup(member, 6), c.sent) << c.clientRole << " " << c.member;
            expected += c.sent;
        }
    });
    // The moves that went out (the client's own role changes send 322 besides).
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& m) { return m.rfind("325 ", 0) == 0; }),
              static_cast<long>(expected));
}

// The first text id of each chat line, with its channel.
class CSquadChat final : public IWldChat {
public:
    void AddCoded(uint32_t channel, uint32_t, TextCoded coded, const char16_t*) override {
        uint32_t id = 0;
        for (const char16_t* w = coded.words; w && *w; ++w) {
            id = id * WORD_VALUE_RANGE + ((*w & ~WORD_BIT_MORE) - WORD_VALUE_BASE);
            if (!(*w & WORD_BIT_MORE))
                break;
        }
        lines.push_back(std::to_string(channel) + " " + std::to_string(id));
    }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

TEST_F(SquadCliTest, ThePlayersLeechingAndTheLieutenantsAreToldInChat) {
    CSquadChat chat;
    WldSetChat(&chat);
    const char* leech = "<Leech scope='vl2cn'>1</Leech>";
    Squad("admin", "", {{7, "member", ""}});
    chat.Take();
    // A mate's leech flag is not the player's business; the player's own is.
    Squad("admin", "", {{7, "member", leech}}, false);
    EXPECT_TRUE(chat.Take().empty());
    Squad("admin", leech, {{7, "member", leech}}, false);
    // The player's value goes (as the portal's store reports a removal).
    CRadEntry removed;
    removed.keyId = 2;
    static_cast<PortalClient::IChannelNotify*>(Context())
        ->OnMemberAppDataRemoved(m_portal->GetClientSquad(), m_portal->GetClientUser(), removed);
    // Member 7 becomes a lieutenant, then a member again.
    Squad("admin", "", {{7, "captain", leech}}, false);
    Squad("admin", "", {{7, "member", leech}}, false);
    EXPECT_EQ(chat.Take(), (std::vector<std::string>{"31 700592", "31 700935", "37 692067", "37 691394"}));
    WldSetChat(nullptr);
}

TEST_F(SquadCliTest, TheReadyCheckCompletesOnlyOnTheLeadersClientOnceEveryoneIsReady) {
    const char* ready = "<Ready scope='vl2cn'>1</Ready>";
    MissionClient::CContext* mission = MissionClientContext();
    ASSERT_NE(mission, nullptr);
    const uint32_t flags = mission->GetPlayerFlags();
    const std::vector<std::string> sent = Sent([&] {
        // Before the mission has the player's flags even the leader's
        // client completes nothing (the role change still takes its flag back).
        mission->SetPlayerFlags(flags & ~MissionClient::CContext::PLAYER_FLAG_CONNECTED);
        Squad("admin", ready, {{7, "member", ready}});
        mission->SetPlayerFlags(flags | MissionClient::CContext::PLAYER_FLAG_CONNECTED);
        // A member's client: everyone ready, nothing goes out.
        Squad("member", ready, {{7, "admin", ready}});
        EXPECT_TRUE(Context()->IsLeaderReady());
        // The leader's client: one member not ready yet, then everyone.
        Squad("admin", ready, {{7, "member", ""}});
        EXPECT_FALSE(Context()->GetMemberState(SquadMemberId(7u << 24)).ready);
        Squad("admin", ready, {{7, "member", ready}});
    });
    mission->SetPlayerFlags(flags);
    // The client's own role changes (to leader, and to leader again after
    // the member's client) take its flag back, and so does the completed
    // check; the member's client sent nothing.
    EXPECT_EQ(sent, (std::vector<std::string>{"322 0", "322 0", "322 0"}));
}

// The interface's option flags as the marker keys read them.
class CMarkerOptions final : public SquadClient::IMarkerOptions {
public:
    bool IsUiFlagSet(uint32_t flag) override { return std::count(on.begin(), on.end(), flag) != 0; }
    std::vector<uint32_t> on;
};

TEST_F(SquadCliTest, MarkerKeysMarkForTheLeaderAndLieutenantsWhereTheLeaderIsAndTellEveryoneElse) {
    CSquadChat chat;
    WldSetChat(&chat);
    CMarkerOptions options;
    SquadClient::SquadSetMarkerOptions(&options);
    // The selection's world: a wall 500 ahead of the camera, and two enemies;
    // in reticle mode the skill target (10) is the effective target, while
    // nothing is locked.
    astest::CTestWorld world;
    world.wallX = 500;
    world.controlled = 1;
    world.Character(1, Coord3f{-50, 0, 0}, 3, 0);
    world.Enemy(10, Coord3f{300, 300, 0});
    world.Enemy(11, Coord3f{400, 360, 0});
    AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext();
    selection->SetEnv(&world);
    selection->Activate();
    selection->SetReticleMode(true);
    selection->SetSkillTargetSelection(10);
    ASSERT_EQ(selection->GetTarget(), 10u);
    InputBinding::IContextNotify* keys = Context();
    const auto press = [&](uint32_t action) {
        selection->InvalidateCursorPick();
        keys->OnActionActivate(action);
    };
    const std::vector<std::string> sent = Sent([&] {
        // The leader: clears of one kind, then of both with flag 50.
        Squad("admin", "", {{7, "member", ""}}, true, true);
        chat.Take();
        press(131);
        press(140);
        options.on = {50};
        press(131);
        press(140);
        // A location marker where the cursor meets the wall; none with
        // nothing under the cursor.
        press(125);
        world.wallX = 0;
        press(130);
        // An agent marker: without a lock and auto-targeting nobody (no own
        // character here); with auto-targeting (flag 30) the effective target;
        // without it the locked one.
        press(132);
        options.on = {30};
        press(133);
        selection->SetLockedSelection(11);
        options.on = {};
        press(139);
        // The squad's own key and the broadcast keys are not the squad's business.
        press(122);
        press(142);
        // A lieutenant where the squad's leading member is marks too.
        Squad("captain", "", {{7, "admin", ""}}, true, true);
        press(131);
        // A plain member, and a lieutenant on another map than the leading
        // member, may not.
        Squad("member", "", {{7, "admin", ""}}, true, true);
        press(131);
        Squad("captain", "", {{7, "admin", ""}}, true, true);
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        std::string leader = "<Event><UserId>07000000-0000-0000-0000-000000000000</UserId><UserName>Wren</UserName>"
                             "<AppData><x_M>12</x_M></AppData></Event>";
        PlEventPackUser(parser.Parse(leader.data()), &buffer, 0, 0, &Apply, m_portal);
        press(131);
        press(136);
    });
    selection->SetSkillTargetSelection(0);
    selection->SetLockedSelection(0);
    selection->SetReticleMode(false);
    selection->Deactivate();
    selection->SetEnv(nullptr);
    SquadClient::SquadSetMarkerOptions(nullptr);
    WldSetChat(nullptr);
    // 327: x, y, z as float bits, the section, the slot. Each of the
    // client's own role changes takes its ready flag back (322 0).
    const auto bits = [](float f) { return std::to_string(std::bit_cast<uint32_t>(f)); };
    EXPECT_EQ(sent, (std::vector<std::string>{"326 1", "326 2", "326 3", "326 3",
                                              "327 " + bits(500) + " " + bits(0) + " " + bits(-75) + " 0 2",
                                              "328 10 1", "328 11 7", "322 0", "326 1", "322 0", "322 0"}));
    std::vector<std::string> info = chat.Take();
    std::erase_if(info, [](const std::string& line) { return line.rfind("31 ", 0) != 0; });
    EXPECT_EQ(info, (std::vector<std::string>{"31 690985", "31 690985", "31 690985"}));
}

}  // namespace
