// Competitive play over the real portal client and the loopback portal
// peer with the PvP service's answers: the context asks for queues, game
// modes and statistics, a queue is joined (247), then a roster and a match
// are followed through their channels until the match's game is entered
// (246) and both are left. What the listeners hear is compared with the
// golden transcript tests/Vara/World/Golden/pvp-external.txt.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Services/Pvp/PvpUtil.h"
#include "Vara/Portal/PlGlueRequests.h"
#include "Vara/World/PvpExternal/PexContext.h"
#include "Vara/World/PvpExternal/PexService.h"
#include "tests/Peers/PortalPvpAnswers.h"
#include "tests/Vara/Portal/PlPeerFixture.h"

namespace {

constexpr char PEX_CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";
constexpr char PEX_OTHER_ID[] = "C0000000-0000-0000-0000-000000000002";
constexpr char PEX_SESSION_ID[] = "7a000000-0000-4000-8000-0000000000e1";
constexpr uint32_t PEX_REGION = 5;

std::string PexHex(const std::string& bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += DIGITS[c >> 4];
        out += DIGITS[c & 15];
    }
    return out;
}

std::string PexText(const Guid& id) {
    char text[40];
    GuidToStr(id, text, sizeof text);
    return text;
}

class CPexTranscript final : public PvpExternalClient::IContextNotify {
public:
    std::vector<std::string> lines;
    void TolmsChanged() override { lines.push_back("queues changed"); }
    void VaraModesChanged() override { lines.push_back("game modes changed"); }
    void MatchCreated(PvpExternalClient::PexCliMatch*) override { lines.push_back("match created"); }
    void MatchRemoved(PvpExternalClient::PexCliMatch*) override { lines.push_back("match removed"); }
    void MatchMapChanged(PvpExternalClient::PexCliMatch* m) override { lines.push_back("match map " + PexText(m->Map)); }
    void MatchServerReceived(PvpExternalClient::PexCliMatch* m) override { lines.push_back("match server " + PexText(m->GetServerGuid())); }
    void MatchOwnerChanged(PvpExternalClient::PexCliMatch* m) override { lines.push_back("match owner " + PexText(m->Owner)); }
    void MatchMembersChanged(PvpExternalClient::PexCliMatch* m) override {
        lines.push_back("match members " + std::to_string(m->GetMemberCount()));
    }
    void MatchSessionChanged(PvpExternalClient::PexCliMatch* m) override { lines.push_back("match session " + PexText(m->Session)); }
    void MatchStateChanged(PvpExternalClient::PexCliMatch* m) override { lines.push_back("match state " + std::to_string(m->State)); }
    void MatchStartReceived(PvpExternalClient::PexCliMatch* m) override {
        lines.push_back("match start: elapsed " + std::to_string(m->GetElapsedMs()) + " ms");
    }
    void RosterCreated(PvpExternalClient::PexCliRoster*) override { lines.push_back("roster created"); }
    void RosterRemoved(PvpExternalClient::PexCliRoster*) override { lines.push_back("roster removed"); }
    void RosterValuesSettled(PvpExternalClient::PexCliRoster* r) override {
        lines.push_back(std::string("roster settled, queue ") + (r->GetTolm() ? "known" : "unknown"));
    }
    void RosterMembersChanged(PvpExternalClient::PexCliRoster*) override { lines.push_back("roster members"); }
    void RosterStateChanged(PvpExternalClient::PexCliRoster* r) override {
        lines.push_back("roster state " + std::to_string(r->state) + (r->IsSubmitted() ? " submitted" : ""));
    }
    void OwnStatsChanged() override { lines.push_back("own stats changed"); }
};

struct PexPortalWorld {
    std::vector<std::string> sent;
    bool pvpMap = false;
    bool matchEntry = true;
    uint32_t* clock = nullptr;
};
PexPortalWorld* s_portalWorld = nullptr;
PortalClient::CContext* s_portalModel = nullptr;

class PexPortalTest : public PortalPeerTest {
protected:
    PexPortalTest() : PortalPeerTest(&OnNet) {}

    void StartServices() override {
        static const bool started = [] {
            CPvpExternalClientSlot::Register();
            PvpStartup();
            PvpRosterStartup();
            return true;
        }();
        (void)started;
        PortalPeerAnswerPvp(&m_peer, PEX_REGION);
    }

    void SetUp() override {
        PortalPeerTest::SetUp();
        if (HasFatalFailure())
            return;
        s_portalWorld = &m_world;
        m_world.clock = &m_clockMs;
        PortalClient::ContextHooks portalHooks;
        portalHooks.clientUserId = [] { return PlTestGuid(PEX_CLIENT_ID); };
        portalHooks.sender = PlGlueRequestSender();
        portalHooks.requests = PlGluePortalRequests();
        portalHooks.clock = [] { return *s_portalWorld->clock; };
        m_model = std::make_unique<PortalClient::CContext>(portalHooks);
        s_portalModel = m_model.get();
        PvpExternalClient::PexHooks hooks;
        hooks.portal = [] { return s_portalModel; };
        hooks.region = [] { return PEX_REGION; };
        hooks.sendGame = [](uint32_t bytes, const void* record) {
            s_portalWorld->sent.emplace_back(static_cast<const char*>(record), bytes);
            return true;
        };
        hooks.isPvpMap = [] { return s_portalWorld->pvpMap; };
        hooks.isOtherModeMap = [] { return false; };
        hooks.mapAllowsMatchEntry = [] { return s_portalWorld->matchEntry; };
        hooks.inVara = [] { return true; };
        hooks.requestPvpMap = [] {
            s_portalWorld->sent.emplace_back("301");
            return true;
        };
        hooks.ms = [] { return *s_portalWorld->clock; };
        hooks.prefs = [] { return static_cast<CPrefContext*>(nullptr); };
        PvpExternalClient::PexSetHooks(hooks);
        Pex()->AddContextNotify(&m_transcript);
    }

    void TearDown() override {
        if (Pex()) {
            Pex()->RemoveContextNotify(&m_transcript);
            Pex()->ShutDown();
        }
        PvpExternalClient::PexSetHooks(PvpExternalClient::PexHooks{});
        m_model.reset();
        s_portalModel = nullptr;
        s_portalWorld = nullptr;
        PortalPeerTest::TearDown();
    }

    void TellWhyNot() const override {
        for (const std::string& line : m_transcript.lines)
            std::fprintf(stderr, "heard: %s\n", line.c_str());
    }

    static PvpExternalClient::CContext* Pex() { return PvpExternalClientContext(); }

    static void OnNet(EvtArgs&, const void* data) {
        EventNet net;
        std::memcpy(&net, data, sizeof net);
        if (s_portalModel)
            s_portalModel->OnPortalNetEvent(net.subType, static_cast<const uint8_t*>(data) + sizeof net, net.dataBytes);
    }

    bool Heard(const std::string& line) const {
        for (const std::string& heard : m_transcript.lines)
            if (heard == line)
                return true;
        return false;
    }
    // The game records sent, each as a transcript line.
    void TakeSent() {
        for (const std::string& record : m_world.sent)
            m_transcript.lines.push_back(record == "301" ? "send 301" : "send " + PexHex(record));
        m_world.sent.clear();
    }

    std::string Channel(const char* name, const char* type, const std::string& appData, bool withClient) const {
        std::string xml = std::string("<Event><Channel>") + name + "</Channel><Type>" + type +
                          "</Type><NewBeginning/><AppData>" + appData + "</AppData><Members>";
        if (withClient)
            xml += std::string("<User><UserId>") + PEX_CLIENT_ID + "</UserId><UserName>Kestrel.4021</UserName>"
                   "<Role>member</Role></User>";
        xml += std::string("<User><UserId>") + PEX_OTHER_ID + "</UserId><UserName>Rook.1180</UserName>"
               "<Role>member</Role></User></Members></Event>";
        return xml;
    }
    static std::string Value(const char* key, const std::string& value) {
        return std::string("<") + key + " scope='vl2cn'>" + value + "</" + key + ">";
    }

    void LogIn() {
        m_peer.SendEvent("Presence", "UserInfo",
                         std::string("<Event><UserId>") + PEX_CLIENT_ID +
                             "</UserId><UserName>Kestrel.4021</UserName><Status>online</Status><NewBeginning/></Event>");
        ASSERT_TRUE(Pump([&] { return m_model->GetClientUser() != nullptr; }));
    }
    unsigned SentCount(uint16_t id) const {
        unsigned count = 0;
        for (const std::string& record : m_world.sent) {
            uint16_t recordId = 301;
            if (record != "301")
                std::memcpy(&recordId, record.data(), sizeof recordId);
            count += recordId == id;
        }
        return count;
    }

    PexPortalWorld m_world;
    CPexTranscript m_transcript;
    std::unique_ptr<PortalClient::CContext> m_model;
};

TEST_F(PexPortalTest, AQueueJoinedAndAMatchAndRosterFollowedThroughTheirChannelsPrintTheGoldenTranscript) {
    m_clockMs = 500000;
    m_peer.SendEvent("Presence", "UserInfo",
                     std::string("<Event><UserId>") + PEX_CLIENT_ID +
                         "</UserId><UserName>Kestrel.4021</UserName><Status>online</Status><NewBeginning/></Event>");
    ASSERT_TRUE(Pump([&] { return m_model->GetClientUser() != nullptr; }));

    // The start asks for the queues, the game modes and the player's stats.
    Pex()->StartUp();
    ASSERT_TRUE(Pump([&] {
        return Heard("game modes changed") && Heard("own stats changed") && Pex()->TolmCount() == 2 &&
               Pex()->FindTolm(PlTestGuid(PORTAL_PVP_QUEUE_1))->GetWaitAverageMs() != 0 &&
               Pex()->FindTolm(PlTestGuid(PORTAL_PVP_QUEUE_2))->GetWaitAverageMs() != 0;
    }));
    PvpExternalClient::PexTolm* queue = Pex()->FindTolm(PlTestGuid(PORTAL_PVP_QUEUE_1));
    char line[200];
    std::snprintf(line, sizeof line, "queue 1: team size %u, %u maps, wait %u ms, season %s; wins %u, rating %u",
                  queue->Info().teamSize, queue->GetMapCount(), queue->GetWaitAverageMs(),
                  queue->IsSeasonVara() ? "yes" : "no", Pex()->GetAggregateStats().Wins,
                  Pex()->GetRatings().Count() ? Pex()->GetRatings()[0].Value : 0);
    m_transcript.lines.push_back(line);
    std::string body;
    ASSERT_TRUE(m_peer.WaitFor("Query", nullptr, &body));
    m_transcript.lines.push_back("stats request " + body);

    // Joining the queue off a PvP map asks for one; the join goes once it is loaded.
    queue->JoinSolo();
    m_world.pvpMap = true;
    Pex()->OnMapLoaded();
    TakeSent();

    // The roster: created with the client's join, settled once.
    const std::string roster = Value("Tolm", PORTAL_PVP_QUEUE_1) + Value("Mode", "Solo") + Value("State", "Submitted");
    m_peer.SendEvent("Channel", "ChannelInfo", Channel("vl2cn:roster", "vl2:Roster?", roster, true));
    ASSERT_TRUE(Pump([&] { return Heard("roster created") && Pex()->GetRoster() && Pex()->GetRoster()->IsSubmitted(); }));
    m_peer.SendEvent("Channel", "ChannelInfo", Channel("vl2cn:roster", "vl2:Roster?", roster, true));
    ASSERT_TRUE(Pump([&] { return m_model->FindChannel(u"vl2cn:roster")->MemberCount() == 2; }));
    // A join while the roster is held sends nothing.
    queue->JoinSolo();

    // The match: its values arrive, the game is entered with its map and session.
    const std::string match = Value("Id", PORTAL_PVP_MATCH) + Value("Type", "Arena") + Value("Owner", PORTAL_PVP_QUEUE_1) +
                              Value("State", "Playing") + Value("Map", PORTAL_PVP_MAP) + Value("Session", PEX_SESSION_ID);
    m_peer.SendEvent("Channel", "ChannelInfo", Channel("vl2cn:match", "vl2:Match?", match, true));
    ASSERT_TRUE(Pump([&] { return Heard("match created") && !m_world.sent.empty(); }));
    ASSERT_TRUE(Pump([&] { return Heard("match start: elapsed 120000 ms"); }));
    PvpExternalClient::PexCliMatch* held = Pex()->GetMatch();
    ASSERT_NE(held, nullptr);
    std::snprintf(line, sizeof line, "match: %u players at most, %u members, owner queue %s", held->GetMaxPlayers(),
                  held->GetMemberCount(), held->GetTolm() ? "known" : "unknown");
    m_transcript.lines.push_back(line);
    TakeSent();
    // A server reply of another match is dropped.
    PexSvcRequest other;
    other.code = PEX_SVC_MATCH_SERVER;
    other.id = PlTestGuid(PEX_SESSION_ID);
    TArray<uint8_t> buffer;
    uint32_t bytes = 0;
    ASSERT_TRUE(PexSvcConvert(other, nullptr, StsErrorPacked{}, &buffer, &bytes));
    ASSERT_TRUE(PexSvcDeliver(buffer.Data(), bytes));

    // Both are left: full updates without the client.
    m_peer.SendEvent("Channel", "ChannelInfo", Channel("vl2cn:match", "vl2:Match?", match, false));
    m_peer.SendEvent("Channel", "ChannelInfo", Channel("vl2cn:roster", "vl2:Roster?", roster, false));
    ASSERT_TRUE(Pump([&] { return !Pex()->GetMatch() && !Pex()->GetRoster(); }));

    std::ostringstream text;
    for (const std::string& heard : m_transcript.lines)
        text << heard << "\n";
    std::ifstream file(VL_WORLD_GOLDEN "/pvp-external.txt");
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(text.str(), golden.str());
}

TEST_F(PexPortalTest, ChannelRequestsWaitForTheirAnswerAndTheMatchAndRosterKeepTheirClocks) {
    m_clockMs = 500000;
    LogIn();
    Pex()->StartUp();
    ASSERT_TRUE(Pump([&] { return Pex()->TolmCount() == 2; }));

    // A channel of another type that the player joins is neither a match nor a roster.
    m_peer.SendEvent("Channel", "ChannelInfo", Channel("vl2cn:party", "vl2:Party.Ui?", "", true));
    ASSERT_TRUE(Pump([&] {
        const PortalClient::CChannel* party = m_model->FindChannel(u"vl2cn:party");
        return party && party->MemberCount() == 2;
    }));
    EXPECT_EQ(Pex()->GetMatch(), nullptr);
    EXPECT_EQ(Pex()->GetRoster(), nullptr);
    EXPECT_FALSE(Pex()->IsInRosterWithoutMatch());
    EXPECT_FALSE(Pex()->LeaveDropsMatch());

    // The roster's watch waits for a PvP map: 301, then the watch starts by itself.
    const std::string submitted = Value("Tolm", PORTAL_PVP_QUEUE_1) + Value("State", "Submitted");
    m_peer.SendEvent("Channel", "ChannelInfo", Channel("vl2cn:roster", "vl2:Roster?", submitted, true));
    ASSERT_TRUE(Pump([&] { return Pex()->GetRoster() && Pex()->GetRoster()->IsSubmitted(); }));
    PvpExternalClient::PexCliRoster* roster = Pex()->GetRoster();
    PortalClient::CChannel* rosterChannel = roster->GetChannel();
    // Queued and not playing: leaving would drop the match.
    EXPECT_TRUE(Pex()->IsMatchPending());
    EXPECT_TRUE(Pex()->IsInRosterWithoutMatch());
    EXPECT_TRUE(Pex()->LeaveDropsMatch());
    roster->WatchChannel();
    EXPECT_EQ(SentCount(301), 1u);
    EXPECT_TRUE(roster->IsWatchWaiting());
    EXPECT_EQ(rosterChannel->GetWatchFlags(), 0u);
    Pex()->OnMapLoaded();
    EXPECT_TRUE(roster->IsWatchWaiting());
    m_world.pvpMap = true;
    Pex()->OnMapLoaded();
    EXPECT_FALSE(roster->IsWatchWaiting());
    EXPECT_EQ(rosterChannel->GetWatchFlags(), PORTAL_CHANNEL_WATCH_MASK);
    // Submitted time runs on the clock; leaving Submitted resets it.
    const uint32_t submittedMs = roster->GetSubmittedMs();
    m_clockMs += 5000;
    EXPECT_EQ(roster->GetSubmittedMs(), submittedMs + 5000);
    m_peer.SendEvent("Channel", "ChannelInfo",
                     Channel("vl2cn:roster", "vl2:Roster?", Value("Tolm", PORTAL_PVP_QUEUE_1) + Value("State", "Ready"),
                             true));
    ASSERT_TRUE(Pump([&] { return roster->state == PVP_ROSTER_STATE_READY; }));
    EXPECT_EQ(roster->GetSubmittedMs(), 0u);

    // The match: a pending watch holds back the next channel request until
    // the channel's next full update answers it.
    const std::string pending = Value("Id", PORTAL_PVP_MATCH) + Value("State", "Pending");
    m_peer.SendEvent("Channel", "ChannelInfo", Channel("vl2cn:match", "vl2:Match?", pending, true));
    ASSERT_TRUE(Pump([&] { return Pex()->GetMatch() && Pex()->GetMatch()->State == PVP_MATCH_STATE_PENDING; }));
    // A match of its own, even one not played yet, ends the roster's wait.
    EXPECT_FALSE(Pex()->IsInRosterWithoutMatch());
    // The match's id asked the service when it started; its answer (two
    // minutes ago) comes in its own time and is waited for, so that it does
    // not land on the state's fresh start below.
    ASSERT_TRUE(Pump([&] { return Heard("match start: elapsed 120000 ms"); }));
    PvpExternalClient::PexCliMatch* match = Pex()->GetMatch();
    match->WatchChannel();
    ASSERT_TRUE(match->HasPendingRequest());
    const uint32_t watches = match->GetChannel()->GetWatchFlags();
    match->CreateSession();
    EXPECT_FALSE(roster->IsSessionRequested());
    m_clockMs += 3000;
    EXPECT_GE(match->GetElapsedMs(), 3000u);
    // The state alone: an update naming the id again would ask the service
    // once more, and its answer would set the time it tells.
    m_peer.SendEvent("Channel", "ChannelInfo",
                     Channel("vl2cn:match", "vl2:Match?", Value("State", "Pending"), true));
    ASSERT_TRUE(Pump([&] { return !match->HasPendingRequest(); }));
    // The state was set again: the elapsed time starts again.
    EXPECT_LT(match->GetElapsedMs(), 3000u);
    match->CreateSession();
    EXPECT_TRUE(match->HasPendingRequest());
    EXPECT_TRUE(roster->IsSessionRequested());
    EXPECT_EQ(match->GetChannel()->GetWatchFlags(), watches);

    // Playing on a map that never enters a match's game sends no 246; on
    // another map it does.
    m_world.matchEntry = false;
    const std::string playing = Value("Id", PORTAL_PVP_MATCH) + Value("State", "Playing") +
                                Value("Map", PORTAL_PVP_MAP) + Value("Session", PEX_SESSION_ID);
    m_peer.SendEvent("Channel", "ChannelInfo", Channel("vl2cn:match", "vl2:Match?", playing, true));
    ASSERT_TRUE(Pump([&] { return match->State == PVP_MATCH_STATE_PLAYING && roster->IsMatchPlaying(); }));
    EXPECT_FALSE(Pex()->IsMatchPending());
    // A match in play still asks before the game is left.
    EXPECT_TRUE(Pex()->LeaveDropsMatch());
    EXPECT_EQ(SentCount(246), 0u);
    m_world.matchEntry = true;
    Pex()->OnMapLoaded();
    EXPECT_EQ(SentCount(246), 1u);

    // Once the match is over, leaving drops nothing; its result is not in
    // the statistics the service sent.
    m_peer.SendEvent("Channel", "ChannelInfo", Channel("vl2cn:match", "vl2:Match?", Value("State", "Done"), true));
    ASSERT_TRUE(Pump([&] { return match->State == PVP_MATCH_STATE_DONE; }));
    EXPECT_FALSE(Pex()->LeaveDropsMatch());
    EXPECT_FALSE(Pex()->IsMatchRecorded());
    EXPECT_EQ(Pex()->GetMatchSecondsLeft(), 0u);
}

}  // namespace
