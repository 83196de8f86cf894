// Competitive play outside the world: the service's replies converted from
// XML, packed, delivered and taken by the context; the queue bits of the
// join requests and the "pex" chunk written and read back; the dishonor
// clock; the requests that must not go out.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Event/Evt.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/Packfile/Packfile.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/Pvp/PvpUtil.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/World/PvpExternal/PexCliMsg.h"
#include "Vara/World/Pvp/PvpConst.h"
#include "Vara/World/PvpExternal/PexContext.h"
#include "Vara/World/PvpExternal/PexService.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

// The surroundings the context sees through its hooks. Tests set region, map, character value and
// time as inputs, and read the sent records, the request count and the chat lines as results.
struct PexWorld {
    // Raw bytes of each record in sending order. The request for a PvP map has no bytes to keep,
    // so it is stored as the text "301".
    std::vector<std::string> sent;  // game records
    unsigned serviceRequests = 0;
    // Any value from 1 to 63 lets service requests out; 5 is just a valid default.
    uint32_t region = 5;
    bool pvpMap = false;
    // All bits set stands for having no character.
    uint32_t pvpValue = 0xFFFFFFFF;
    // Counts in units of 100 nanoseconds, so a test moves it by milliseconds times 10000.
    uint64_t now = 130000000000000000ull;
    std::vector<std::string> chat;
};
// The hooks capture nothing and reach the running test's world through this pointer, so it has to
// be set for as long as they are installed.
PexWorld* s_pexWorld = nullptr;

// Records notifications as lines in order, so a test can check both what was told and that nothing
// else was.
class CPexRecorder final : public PvpExternalClient::IContextNotify {
public:
    std::vector<std::string> lines;
    void TolmsChanged() override { lines.push_back("tolms"); }
    void DishonorExpired() override { lines.push_back("dishonor expired"); }
    void VaraModesChanged() override { lines.push_back("modes"); }
    void ServerNotice(uint64_t value) override { lines.push_back("notice " + std::to_string(value)); }
    void OwnStatsChanged() override { lines.push_back("own stats"); }
    // A team key with number 2 and 9 wins gives "team 2 wins 9"; the key's Guid is left out of the
    // line.
    void TeamStatsReceived(const PvpExternalClient::StatsKey& key, const PvpExternalClient::TeamStats& stats) override {
        lines.push_back("team " + std::to_string(key.number) + " wins " + std::to_string(stats.aggregate.Wins));
    }
};

// Different numbers give different Guids through data1 alone; the last byte only repeats the low
// eight bits. 900 is 0x384, so data1 is 900 and the last byte 0x84. Number 0 would give the
// all-zero Guid.
Guid PexId(unsigned n) {
    Guid id{};
    id.data1 = n;
    id.data4[7] = static_cast<uint8_t>(n);
    return id;
}

// By value: the sent records are packed, so their Guids are copied out.
bool PexSameId(Guid a, Guid b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// 40 characters hold a Guid's text with braces, 38, and the terminator.
std::string PexIdText(unsigned n) {
    char text[40];
    GuidToStr(PexId(n), text, sizeof text);
    return text;
}

// Runs the context with hooks in place of the portal, the game connection, the clock and the chat.
// Service answers do not come by themselves: a test builds each one as XML and passes it through
// Reply().
class PexContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        // A function-local static, so the two startups run once per process however many tests use
        // the fixture.
        static const bool started = [] {
            PvpStartup();
            PvpRosterStartup();
            return true;
        }();
        (void)started;
        WorldContextTest::SetUp();
        s_pexWorld = &m_world;
        PvpExternalClient::PexHooks hooks;
        hooks.portal = [] { return static_cast<PortalClient::CContext*>(nullptr); };
        hooks.region = [] { return s_pexWorld->region; };
        // The bytes are copied, so a test can still read the record after the call that sent it
        // has returned.
        hooks.sendGame = [](uint32_t bytes, const void* record) {
            s_pexWorld->sent.emplace_back(static_cast<const char*>(record), bytes);
            return true;
        };
        // The request is only counted; its content and the notify object are dropped, so no answer
        // ever follows from it.
        hooks.sendService = [](CInetMsgOut*, IPortalCliResultNotify*) { ++s_pexWorld->serviceRequests; };
        hooks.isPvpMap = [] { return s_pexWorld->pvpMap; };
        hooks.isOtherModeMap = [] { return false; };
        hooks.localPvpValue = [] { return s_pexWorld->pvpValue; };
        // Answers true like a request that went out; the map itself changes only when a test sets
        // pvpMap.
        hooks.requestPvpMap = [] {
            s_pexWorld->sent.emplace_back("301");
            return true;
        };
        hooks.fileTimeUtc = [] { return s_pexWorld->now; };
        hooks.chatLine = [](const char* text) { s_pexWorld->chat.emplace_back(text); };
        hooks.prefs = [] { return static_cast<CPrefContext*>(nullptr); };
        PvpExternalClient::PexSetHooks(hooks);
        Context()->AddContextNotify(&m_recorder);
    }
    // The order matters. The recorder leaves before ShutDown, so closing tells it nothing. The
    // hooks are replaced before s_pexWorld is cleared, because they dereference it and ShutDown
    // may still call them.
    void TearDown() override {
        Context()->RemoveContextNotify(&m_recorder);
        Context()->ShutDown();
        PvpExternalClient::PexSetHooks(PvpExternalClient::PexHooks{});
        s_pexWorld = nullptr;
        WorldContextTest::TearDown();
    }
    static PvpExternalClient::CContext* Context() { return PvpExternalClientContext(); }

    // The reply body converted on "the portal thread" and delivered here.
    static bool Reply(const PexSvcRequest& request, std::string xml, int16_t status = 0) {
        // The parser and the by-value xml have to live until the conversion is done, because the
        // body's nodes belong to them.
        XParser parser;
        const IXmlNode* body = xml.empty() ? nullptr : parser.Parse(xml.data());
        StsErrorPacked packed = {};
        packed.code = status;
        TArray<uint8_t> buffer;
        uint32_t bytes = 0;
        return PexSvcConvert(request, body, packed, &buffer, &bytes) && PexSvcDeliver(buffer.Data(), bytes);
    }
    // Leaves id and number at their defaults; tests for wait times and team stats fill them in,
    // since those replies need to say whom they are about.
    static PexSvcRequest Request(uint16_t code, uint32_t mask = 0) {
        PexSvcRequest request;
        request.code = code;
        request.mask = mask;
        return request;
    }
    // Only the Activity rank, mode 2, varies; Conquest, mode 3, stays at 3, so a character value
    // between the two separates them.
    static std::string Modes(unsigned mode2Rank) {
        return "<Reply><VaraMode mode='Activity'><Rank min='" + std::to_string(mode2Rank) +
               "'/></VaraMode><VaraMode mode='Conquest'><Rank min='3'/></VaraMode></Reply>";
    }
    // The map and the unique map get different ids, 900 and 901, so a mix-up of the two shows. The
    // extra text goes inside the element, after the common children.
    static std::string Tolm(unsigned n, const std::string& extra = "") {
        return "<Arena id='" + PexIdText(n) + "'><MapId>" + PexIdText(900) + "</MapId><UniqueMapId>" + PexIdText(901) +
               "</UniqueMapId><TeamSize>5</TeamSize><Flags><SeasonVara/></Flags><Timeout pending='30s'/>" + extra +
               "</Arena>";
    }
    // The queue bits of the last 247.
    uint32_t Last247Bits() const {
        for (auto it = m_world.sent.rbegin(); it != m_world.sent.rend(); ++it)
            if (it->size() == sizeof(PexMsgCli247)) {
                PexMsgCli247 msg;
                std::memcpy(&msg, it->data(), sizeof msg);
                return msg.queueBits;
            }
        return 0;
    }
    // A record starts with its 16-bit id. The "301" marker is text and is checked first, as its
    // leading characters would otherwise be read as an id.
    unsigned Sent(uint16_t id) const {
        unsigned count = 0;
        for (const std::string& record : m_world.sent) {
            uint16_t recordId = 0;
            if (record == "301")
                recordId = 301;
            else
                std::memcpy(&recordId, record.data(), sizeof recordId);
            count += recordId == id;
        }
        return count;
    }

    PexWorld m_world;
    CPexRecorder m_recorder;
};

TEST_F(PexContextTest, TheQueueBitsLeaveOutModesAboveTheCharacterAndThePexChunkKeepsModesThreeAndFour) {
    // Activity now asks for 50 and Conquest for 3; Stronghold is not in the reply and stays at 0.
    ASSERT_TRUE(Reply(Request(PEX_SVC_MODES), Modes(50)));
    EXPECT_EQ(Context()->GetVaraMode(PVP_VARA_MODE_ACTIVITY), 50u);
    EXPECT_EQ(Context()->GetVaraMode(PVP_VARA_MODE_STRONGHOLD), 0u);
    // No character: every preferred bit goes.
    Context()->JoinQueue(PexId(7));
    EXPECT_EQ(Last247Bits(), 0xFFFFFFFFu);
    // A character below mode 2's value (and above mode 3's) loses bit 1 only.
    m_world.pvpValue = 10;
    Context()->JoinQueue(PexId(7));
    // 10 is below 50, so mode 2's bit, 0x2, is cleared; it is above 3, so mode 3's bit stays. The
    // result is 0xFFFFFFFD.
    EXPECT_EQ(Last247Bits(), 0xFFFFFFFFu & ~0x2u);
    PexMsgCli247 msg;
    std::memcpy(&msg, m_world.sent.back().data(), sizeof msg);
    EXPECT_TRUE(PexSameId(msg.game, PexId(7)));
    // The braces copy the packed field into a temporary, since EXPECT_EQ takes references and a
    // packed field cannot safely be bound to one.
    EXPECT_EQ(uint32_t{msg.joinValue}, 0u);

    // Written to the account pack and read back: only modes 3 and 4 stay.
    Context()->SetQueuePrefs(0xFFFFFFFF);
    IPackFile* writer = PackFileCreateEmpty(PackFourCC("acct"));
    IPrefNotify* prefs = Context();
    // Both locations are exported into the same file, but only the account's is imported below.
    prefs->OnPrefExport(PREF_LOCATION_CHARACTER, writer, nullptr);
    prefs->OnPrefExport(PREF_LOCATION_ACCOUNT, writer, nullptr);
    TArray<uint8_t> bytes;
    ASSERT_TRUE(writer->WriteToBuffer(&bytes, PACK_BITNESS_32));
    writer->Release();
    // Cleared first, so whatever bits are there at the end can only have come from the file.
    Context()->SetQueuePrefs(0);
    IPackFile* pack = PackFileCreate(0, bytes.Count(), bytes.Data());
    ASSERT_NE(pack, nullptr);
    prefs->OnPrefImport(PREF_LOCATION_ACCOUNT, pack);
    pack->Release();
    // All 32 bits were set before the export and just these two return.
    EXPECT_EQ(Context()->GetQueuePrefs(), PvpVaraModeToMask(3) | PvpVaraModeToMask(4));
}

TEST_F(PexContextTest, TheRequestCounterSkipsZeroAndRegionsOutsideOneTo63SendNothing) {
    // One step before the wrap: the next id is 0xFFFFFFFF, and the one after would be 0 and
    // becomes 1 instead.
    Context()->SetRequestCounter(0xFFFFFFFE);
    const PvpExternalClient::StatsKey team = {PexId(3), 2};
    EXPECT_EQ(Context()->RequestTeamStats(team), 0xFFFFFFFFu);
    EXPECT_EQ(Context()->RequestTeamStats(team), 1u);
    EXPECT_EQ(m_world.serviceRequests, 2u);
    // 0 and 64 are the nearest values on either side of the accepted range.
    for (uint32_t region : {0u, 64u}) {
        m_world.region = region;
        m_world.serviceRequests = 0;
        Context()->RequestAllStats();
        Context()->RequestVaraModes();
        EXPECT_FALSE(PexSvcRequestWaitTimes(PexId(1)));
        EXPECT_EQ(m_world.serviceRequests, 0u) << region;
    }
    // The last accepted region. The count is still 0 from the loop's final pass, so the 2 below
    // comes from this one call.
    m_world.region = 63;
    Context()->RequestVaraModes();  // the queue list goes first
    EXPECT_EQ(m_world.serviceRequests, 2u);
}

TEST_F(PexContextTest, EveryReplyCodeIsConvertedFromXmlAndAFailedStatusChangesNothing) {
    // A failed reply of each code reaches the context and is ignored.
    for (uint16_t code : {PEX_SVC_QUEUES, PEX_SVC_WAIT_TIMES, PEX_SVC_MODES, PEX_SVC_STATS})
        ASSERT_TRUE(Reply(Request(code, PvpExternalClient::STATS_STORED), "", 1)) << code;
    // The four failed replies were accepted for delivery, yet none of them notified or created a
    // queue.
    EXPECT_TRUE(m_recorder.lines.empty());
    EXPECT_EQ(Context()->TolmCount(), 0u);

    // 99: the queue list; a second list keeps the objects and updates them.
    ASSERT_TRUE(Reply(Request(PEX_SVC_QUEUES), "<Reply>" + Tolm(1) + Tolm(2) + "</Reply>"));
    ASSERT_EQ(Context()->TolmCount(), 2u);
    PvpExternalClient::PexTolm* first = Context()->FindTolm(PexId(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Info().teamSize, 5u);
    // The pending timeout is entry 2 of the array, and 30s is kept as 30000 milliseconds.
    EXPECT_EQ(first->Info().timeouts[2], 30000u);
    EXPECT_TRUE(first->IsSeasonVara());
    // Only the UniqueMapId counts here; 900 is the queue's plain MapId and must not match.
    EXPECT_TRUE(first->HasUniqueMap(PexId(901)));
    EXPECT_FALSE(first->HasUniqueMap(PexId(900)));
    EXPECT_EQ(m_world.serviceRequests, 2u);  // each new queue asks for its wait times
    // The second list names queue 1 only. Queue 1 keeps its address, so held pointers stay valid;
    // queue 2 is not dropped for being absent; and no wait times are asked for, as no queue is
    // new.
    ASSERT_TRUE(Reply(Request(PEX_SVC_QUEUES), "<Reply>" + Tolm(1, "<MaxGames>7</MaxGames>") + "</Reply>"));
    EXPECT_EQ(Context()->FindTolm(PexId(1)), first);
    EXPECT_EQ(first->Info().maxGames, 7u);
    EXPECT_EQ(Context()->TolmCount(), 2u);
    EXPECT_EQ(m_world.serviceRequests, 2u);
    // The cursor starts at 0 and is moved on by each call; after the two queues the walk ends with
    // null.
    uint32_t cursor = 0;
    EXPECT_EQ(Context()->NextTolm(&cursor), first);
    EXPECT_NE(Context()->NextTolm(&cursor), nullptr);
    EXPECT_EQ(Context()->NextTolm(&cursor), nullptr);

    // 100: wait times in seconds, kept in milliseconds.
    PexSvcRequest wait = Request(PEX_SVC_WAIT_TIMES);
    wait.id = PexId(1);
    ASSERT_TRUE(Reply(wait, "<Reply><WaitAverage>42</WaitAverage><WaitMin>3</WaitMin><WaitMax>99</WaitMax></Reply>"));
    EXPECT_EQ(first->GetWaitAverageMs(), 42000u);
    EXPECT_EQ(first->GetWaitMinMs(), 3000u);
    EXPECT_EQ(first->GetWaitMaxMs(), 99000u);

    // 101: game modes.
    ASSERT_TRUE(Reply(Request(PEX_SVC_MODES), Modes(8)));
    EXPECT_EQ(Context()->GetVaraMode(PVP_VARA_MODE_CONQUEST), 3u);

    // 106: the local player's stats; a guild team's are told, not kept.
    ASSERT_TRUE(Reply(Request(PEX_SVC_STATS, PvpExternalClient::STATS_STORED),
                      "<Reply><Aggregate><Wins>5</Wins><Losses>2</Losses></Aggregate><Rating><Type>Ranked</Type>"
                      "<Value>1500</Value></Rating><Season><SeasonId>" + PexIdText(77) +
                          "</SeasonId><Aggregate><Wins>1</Wins></Aggregate></Season></Reply>"));
    EXPECT_EQ(Context()->GetAggregateStats().Wins, 5u);
    ASSERT_EQ(Context()->GetRatings().Count(), 1u);
    EXPECT_EQ(Context()->GetRatings()[0].Value, 1500u);
    EXPECT_EQ(Context()->GetSeasonStats().seasons.Count(), 1u);
    PexSvcRequest teamStats = Request(PEX_SVC_STATS, PvpExternalClient::STATS_TEAM);
    teamStats.id = PexId(3);
    teamStats.number = 2;
    ASSERT_TRUE(Reply(teamStats, "<Reply><Aggregate><Wins>9</Wins></Aggregate></Reply>"));
    // Still 5 and not 9: the guild team's wins went to the listener without touching the player's
    // own.
    EXPECT_EQ(Context()->GetAggregateStats().Wins, 5u);

    // 103 and 104 without a match are dropped quietly.
    ASSERT_TRUE(Reply(Request(PEX_SVC_MATCH_SERVER), ""));
    ASSERT_TRUE(Reply(Request(PEX_SVC_MATCH_START), "<Reply><Match><State>Playing</State></Match></Reply>"));
    // One "tolms" for each of the two lists. The wait times and the two match replies leave no
    // line.
    EXPECT_EQ(m_recorder.lines,
              (std::vector<std::string>{"tolms", "tolms", "modes", "own stats", "team 2 wins 9"}));
}

TEST_F(PexContextTest, AQueuesMapsAreTheContentsMapRecordsAndNothingElse) {
    // The content holds map 900 and an item record under 902; 903 is unknown.
    CContentPackBuilder pack(0);
    // The item's type is registered as well, so record 902 is really in the content and is turned
    // down for its type, not for being unknown.
    const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
    pack.SetStandardTypeInfo(25);
    const Guid map = PexId(900), item = PexId(902);
    pack.AddStandardRecord(Content::CONTENT_TYPE_MAP, ns, &map, 0, 1, nullptr, nullptr);
    pack.AddStandardRecord(25, ns, &item, 0, 2, nullptr, nullptr);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    ASSERT_TRUE(Reply(Request(PEX_SVC_QUEUES), "<Reply><Arena id='" + PexIdText(1) + "'><MapId>" + PexIdText(900) +
                                                   "</MapId><MapId>" + PexIdText(902) + "</MapId><MapId>" +
                                                   PexIdText(903) + "</MapId></Arena></Reply>"));
    const PvpExternalClient::PexTolm* tolm = Context()->FindTolm(PexId(1));
    ASSERT_NE(tolm, nullptr);
    // Ids that lead to no map still take their place, so an index keeps matching the order of the
    // reply.
    ASSERT_EQ(tolm->GetMapCount(), 3u);
    EXPECT_EQ(tolm->GetMap(0), ContentContext()->FindByGuid(map));
    EXPECT_NE(tolm->GetMap(0), nullptr);
    EXPECT_EQ(tolm->GetMap(1), nullptr);  // not a map record
    EXPECT_EQ(tolm->GetMap(2), nullptr);  // not in the content
    EXPECT_EQ(tolm->GetMap(3), nullptr);  // past the list
}

// Each queue shows its rating type: the four the service names have their
// own texts, a queue without one (or with a type the client does not know)
// the general one.
TEST_F(PexContextTest, AQueuesTypeTextFollowsItsRatingType) {
    // Row i becomes queue PexId(i + 1), which keeps the ids clear of the all-zero Guid. The last
    // two rows, no rating type and an unknown one, expect the same text.
    const struct {
        const char* rating;
        uint32_t textId;
    } CASES[] = {{"<RatingType>Unranked</RatingType>", PVP_TEXT_QUEUE_UNRANKED},
                 {"<RatingType>Ranked</RatingType>", PVP_TEXT_QUEUE_RANKED},
                 {"<RatingType>TeamArenaRated</RatingType>", PVP_TEXT_QUEUE_TEAM_RATED},
                 {"<RatingType>SoloArenaRated</RatingType>", PVP_TEXT_QUEUE_SOLO_RATED},
                 {"", PVP_TEXT_QUEUE_OTHER},
                 {"<RatingType>Casual</RatingType>", PVP_TEXT_QUEUE_OTHER}};
    std::string reply = "<Reply>";
    for (unsigned i = 0; i < std::size(CASES); ++i)
        reply += Tolm(i + 1, CASES[i].rating);
    ASSERT_TRUE(Reply(Request(PEX_SVC_QUEUES), reply + "</Reply>"));
    for (unsigned i = 0; i < std::size(CASES); ++i) {
        const PvpExternalClient::PexTolm* tolm = Context()->FindTolm(PexId(i + 1));
        ASSERT_NE(tolm, nullptr) << i;
        const std::u16string shown(tolm->GetTypeText().words);
        // Both sides are copied into strings, so the words are compared and not the pointers.
        EXPECT_EQ(shown, std::u16string(TextEncodeStr(CASES[i].textId).words)) << CASES[i].rating;
    }
    EXPECT_EQ(PvpQuadTextId(5), PVP_TEXT_QUEUE_OTHER);
}

TEST_F(PexContextTest, ServiceValuesOutsideAByteDropTheirEntryAndMalformedRecordsAreRefused) {
    // A team size of 300 and a negative one fail the narrowing: only queue 3 is kept.
    ASSERT_TRUE(Reply(Request(PEX_SVC_QUEUES), "<Reply>" + Tolm(1, "<MaxRoster>300</MaxRoster>") +
                                                   Tolm(2, "<MinRank>-1</MinRank>") + Tolm(3) +
                                                   "<Arena id='not-a-guid'/></Reply>"));
    // Queue 3 alone remains: 300 is above 255, -1 is below 0, and the fourth entry's id cannot be
    // read as a Guid.
    EXPECT_EQ(Context()->TolmCount(), 1u);
    EXPECT_NE(Context()->FindTolm(PexId(3)), nullptr);
    // Exactly two log lines are expected, one for each value that did not fit; the entry with the
    // bad id does not count among them.
    unsigned narrowed = 0;
    for (const std::string& line : CLogCapture::Take())
        narrowed += line.find("does not fit in a byte") != std::string::npos;
    EXPECT_EQ(narrowed, 2u);
    // A reply without bytes, one of an unknown code and one cut short.
    EXPECT_FALSE(PexSvcDeliver(nullptr, 0));
    // Starts with 102, which is not a reply code the delivery knows.
    const uint8_t unknown[] = {102, 0, 0};
    EXPECT_FALSE(PexSvcDeliver(unknown, sizeof unknown));
    TArray<uint8_t> buffer;
    uint32_t bytes = 0;
    // A null body is still converted for a known code, which gives a well-formed buffer to cut;
    // delivering it three bytes short has to fail. 105 already fails at the conversion.
    ASSERT_TRUE(PexSvcConvert(Request(PEX_SVC_WAIT_TIMES), nullptr, StsErrorPacked{}, &buffer, &bytes));
    EXPECT_FALSE(PexSvcDeliver(buffer.Data(), bytes - 3));
    EXPECT_FALSE(PexSvcConvert(Request(105), nullptr, StsErrorPacked{}, &buffer, &bytes));
}

TEST_F(PexContextTest, DishonorExpiresOnTheClockAndAMaskFourReplyWithoutItEmptiesIt) {
    const std::string dishonor = "<Reply><Dishonor><Stacks>2</Stacks><TimeoutDuration>10s</TimeoutDuration>"
                                 "</Dishonor></Reply>";
    ASSERT_TRUE(Reply(Request(PEX_SVC_STATS, PvpExternalClient::STATS_DISHONOR), dishonor));
    EXPECT_EQ(Context()->GetDishonorStats().Stacks, 2u);
    EXPECT_EQ(Context()->GetDishonorRemainingMs(), 10000u);
    // 4000 milliseconds in the clock's units, which leaves 6000 of the 10000.
    m_world.now += 4000 * 10000ull;
    EXPECT_EQ(Context()->GetDishonorRemainingMs(), 6000u);
    Context()->Advance();
    EXPECT_EQ(m_world.serviceRequests, 0u);
    // Now the time left is exactly 0, and that already counts as expired.
    m_world.now += 6000 * 10000ull;
    Context()->Advance();
    Context()->Advance();  // told once
    // The expiry sends one request. It also sets the duration to 0, so the second Advance finds
    // nothing left to expire.
    EXPECT_EQ(m_world.serviceRequests, 1u);
    EXPECT_EQ(Context()->GetDishonorStats().TimeoutDuration, 0u);

    // Dishonor asked for and not in the reply: the held record empties.
    ASSERT_TRUE(Reply(Request(PEX_SVC_STATS, PvpExternalClient::STATS_DISHONOR), "<Reply/>"));
    EXPECT_EQ(Context()->GetDishonorStats().Stacks, 0u);
    // One more penalty under the configuration: a reason without one gives -1.
    ASSERT_TRUE(Reply(Request(PEX_SVC_STATS, PvpExternalClient::STATS_DISHONOR_CONFIG),
                      "<Reply><DishonorConfig><Enabled/><TimeoutDuration>1m</TimeoutDuration><TimeoutExponent>1"
                      "</TimeoutExponent><Penalty><Reason>AFK</Reason><Stacks>1</Stacks></Penalty></DishonorConfig>"
                      "</Reply>"));
    EXPECT_EQ(Context()->GetDishonorConfigValue(), 1u);
    // The held stacks are 0 after the empty reply, so one AFK penalty adds up to one stack and
    // costs the configured minute, 60000 milliseconds.
    EXPECT_EQ(Context()->GetDishonorPenalty(PvpDishonorReasonFromStr("AFK", 0)), 60000);
    EXPECT_EQ(Context()->GetDishonorPenalty(99), -1);
    // Three stats replies and the single expiry between the first and the second.
    EXPECT_EQ(m_recorder.lines,
              (std::vector<std::string>{"own stats", "dishonor expired", "own stats", "own stats"}));
}

TEST_F(PexContextTest, AStatsDumpWritesTheKindsOfTheReplyIntoTheChatLogOnce) {
    // The mask is remembered until a reply comes; the request alone writes nothing to the chat.
    Context()->RequestStatsDump(PvpExternalClient::STATS_AGGREGATE | PvpExternalClient::STATS_LADDER);
    EXPECT_EQ(Context()->GetDumpMask(), PvpExternalClient::STATS_AGGREGATE | PvpExternalClient::STATS_LADDER);
    ASSERT_TRUE(Reply(Request(PEX_SVC_STATS, PvpExternalClient::STATS_AGGREGATE | PvpExternalClient::STATS_LADDER),
                      "<Reply><Aggregate><Wins>4</Wins></Aggregate></Reply>"));
    ASSERT_EQ(m_world.chat.size(), 1u);
    std::string dump;
    // Line breaks and spaces are removed, so the check does not depend on how the dump is
    // indented.
    for (char c : m_world.chat[0])
        if (c != '\n' && c != ' ')
            dump += c;
    // The ladder was asked for but is not in the reply, so it appears as an empty element.
    EXPECT_EQ(dump, "<PvpStats><m_statsAggregate><Aggregate><Wins>4</Wins></Aggregate></m_statsAggregate>"
                    "<m_statsLadder/></PvpStats>");
    EXPECT_EQ(Context()->GetDumpMask(), 0u);
    // The mask was cleared by the first dump, so this reply is taken without another chat line.
    ASSERT_TRUE(Reply(Request(PEX_SVC_STATS, PvpExternalClient::STATS_AGGREGATE), "<Reply/>"));
    EXPECT_EQ(m_world.chat.size(), 1u);
}

TEST_F(PexContextTest, AJoinOffAPvpMapAsksForOneAndSendsOnceAfterTheMapLoads) {
    ASSERT_TRUE(Reply(Request(PEX_SVC_QUEUES), "<Reply>" + Tolm(1) + "</Reply>"));
    PvpExternalClient::PexTolm* tolm = Context()->FindTolm(PexId(1));
    ASSERT_NE(tolm, nullptr);
    const GuildTeamId team = {PexId(40), 3};
    // Off a PvP map the join is held back: the map request goes out and the 247 waits.
    tolm->Join(&team);
    EXPECT_EQ(Sent(301), 1u);
    EXPECT_EQ(Sent(247), 0u);
    Context()->OnMapLoaded();  // not yet a PvP map
    EXPECT_EQ(Sent(247), 0u);
    m_world.pvpMap = true;
    // The first call on a PvP map sends the waiting join and clears it, so the second has nothing
    // left to send.
    Context()->OnMapLoaded();
    Context()->OnMapLoaded();
    ASSERT_EQ(Sent(247), 1u);
    PexMsgCli247 msg;
    std::memcpy(&msg, m_world.sent.back().data(), sizeof msg);
    EXPECT_TRUE(PexSameId(msg.game, PexId(1)));
    // The guild team's Guid and number travel as join and joinValue, which is how the server can
    // tell this from a solo join.
    EXPECT_TRUE(PexSameId(msg.join, PexId(40)));
    EXPECT_EQ(uint32_t{msg.joinValue}, 3u);
    // On a PvP map a solo join goes at once.
    tolm->JoinSolo();
    EXPECT_EQ(Sent(247), 2u);
}

TEST_F(PexContextTest, TheServerNoticeIsToldOnlyWithANonZeroFirstWord) {
    // The low 16 bits decide. 0x12340000 has none set there and is dropped, although the value is
    // not 0; 0x10005 has 5 there and is passed on whole, as 65541.
    ASSERT_TRUE(Feed(MsgPeerWriter(933).Qword(0x12340000ull)));
    ASSERT_TRUE(Feed(MsgPeerWriter(933).Qword(0x10005ull)));
    EXPECT_EQ(m_recorder.lines, (std::vector<std::string>{"notice 65541"}));
}

}  // namespace
