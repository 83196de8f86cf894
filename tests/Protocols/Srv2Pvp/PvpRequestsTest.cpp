/*
 * Builds requests for the Pvp, PvpQuery and TrnSrch services and checks the text they produce. A
 * request function fills a CInetMsgOut, Split cuts its bytes into request line, target and XML
 * body, and the tests compare these with literals. Two tests do so through a table of message
 * pointers and expected parts, so a new request needs a message, a call and a row. The fixture
 * starts TrnSrch before a test body and runs the exit mark after it. Name lookups are checked
 * beside the requests.
 */
#include "Protocols/Srv2Pvp/Srv2Pvp.h"
#include "Protocols/Srv2PvpQuery/Srv2PvpQuery.h"
#include "Protocols/TrnSrch/TrnSrch.h"

#include "Core/Platform/Common/Startup.h"
#include "Services/InetMsg/InetMsgOut.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>
#include <string>

#include "tests/Support/TestExitMark.h"

namespace {

struct Request {
    std::string line;    // the request line
    std::string target;  // the "t" header's value, or empty
    std::string body;    // the body as pugixml writes it back, without formatting
};

// Works on a copy of the message bytes. The line ends at the first CR LF and the body starts after
// the first blank line; headers other than "t" are ignored. A body that does not parse is reported
// with the whole message text, but the test goes on.
Request Split(CInetMsgOut& msg) {
    TArray<uint8_t> bytes;
    msg.CopyBytes(&bytes);
    const std::string text(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    Request out;
    out.line = text.substr(0, text.find("\r\n"));
    // The CR LF belongs to the search, so a "t:" inside the request line or at the end of a longer
    // header name does not match. The 4 skipped below is the length of CR LF, "t" and ":"; the
    // value is taken from right after the colon.
    const size_t t = text.find("\r\nt:");
    if (t != std::string::npos)
        out.target = text.substr(t + 4, text.find("\r\n", t + 4) - t - 4);
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text.substr(text.find("\r\n\r\n") + 4).c_str())) << text;
    std::ostringstream body;
    // Raw output without a declaration gives an empty element one spelling, "<Request/>", however
    // the builder wrote it, so the expected bodies can be plain literals.
    doc.save(body, "", pugi::format_raw | pugi::format_no_declaration);
    out.body = body.str();
    return out;
}

constexpr Guid G1 = {0x11111111, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr Guid G2 = {0x22222222, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
constexpr char G1_TEXT[] = "11111111-0000-0000-0000-000000000001";
constexpr char G2_TEXT[] = "22222222-0000-0000-0000-000000000002";

class PvpRequests : public testing::Test {
protected:
    // As a member it is constructed before SetUp, and so before the startup call there.
    TestExitMark m_exits;
    void SetUp() override { TrnSrchStartup(); }
    void TearDown() override { m_exits.Run(); }
};

TEST_F(PvpRequests, PvpAndQueryServices) {
    CInetMsgOut arena, match, vote, arenas, modes;
    // The last number shapes the path: 5 gives "/Vara.vl2cn.Pvp.5/ArenaQuery", while 63 gives the
    // short "/Pvp/MatchQuery". The first Guid becomes the target with a "$" before it; the vote's
    // second Guid goes into the body as MapId. The two list requests have no target.
    Srv2PvpRequestArenaQuery(&arena, G1, 5);
    Srv2PvpRequestMatchQuery(&match, G2, 63);
    Srv2PvpRequestMatchVote(&vote, G1, G2, 5);
    Srv2PvpQueryRequestListArenas(&arenas, 63);
    Srv2PvpQueryRequestListVaraModes(&modes, 7);
    const struct {
        CInetMsgOut* msg;
        std::string line, target, body;
    } cases[] = {
        {&arena, "P /Vara.vl2cn.Pvp.5/ArenaQuery STS/1.0", std::string("$") + G1_TEXT, "<Request/>"},
        {&match, "P /Pvp/MatchQuery STS/1.0", std::string("$") + G2_TEXT, "<Request/>"},
        {&vote, "P /Vara.vl2cn.Pvp.5/MatchVote STS/1.0", std::string("$") + G1_TEXT,
         std::string("<Request><MapId>") + G2_TEXT + "</MapId></Request>"},
        {&arenas, "P /PvpQuery/ListArenas STS/1.0", "", "<Request/>"},
        {&modes, "P /Vara.vl2cn.PvpQuery.7/ListVaraModes STS/1.0", "", "<Request/>"},
    };
    for (const auto& c : cases) {
        const Request r = Split(*c.msg);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.target, c.target) << c.line;
        EXPECT_EQ(r.body, c.body) << c.line;
    }
    // Both sides of the table's end: 46 still has a name and 47 does not. In the PvpQuery table 0
    // is no command either.
    EXPECT_STREQ(Srv2PvpCommandName(46), "BracketTestSuspend");
    EXPECT_STREQ(Srv2PvpCommandName(47), "Invalid");
    EXPECT_STREQ(Srv2PvpQueryCommandName(5), "ListTournaments");
    EXPECT_STREQ(Srv2PvpQueryCommandName(0), "Invalid");
}

TEST_F(PvpRequests, TournamentSearches) {
    CInetMsgOut byZeroOwner, byOwner, bulk, byName, byConfig, noConfig;
    // A zero owner is still written out as a Guid of zeros. With no parts asked for, the body has
    // neither Parts nor IncludeExpiring.
    TrnSrchRequestByOwner(&byZeroOwner, 9, Guid{}, 0);
    TrnSrchRequestByOwner(&byOwner, 9, G1, TRNSRCH_PART_MEMBERS | TRNSRCH_PART_METRICS);
    const Guid ids[] = {G1, G2};
    TrnSrchRequestBulkFind(&bulk, 2, ids, 2);
    // The UTF-16 name must arrive as UTF-8, so U+00E9 becomes the bytes C3 A9, and the ampersand
    // must be escaped.
    TrnSrchRequestByName(&byName, 2, u"Caf\u00E9 & co", 10, 20);
    TrnSrchRequestByConfig(&byConfig, 2, {TRNSRCH_CONFIG_GLORY_ENABLED, 0, 50});
    // 7 matches no configuration, so its element is left out while StartIndex and Limit are still
    // written.
    TrnSrchRequestByConfig(&noConfig, 2, {7, 1, 2});
    const struct {
        CInetMsgOut* msg;
        std::string line, body;
    } cases[] = {
        {&byZeroOwner, "P /Vara.vl2cn.TrnSrch.9/Search STS/1.0",
         "<Request><OwnerId>00000000-0000-0000-0000-000000000000</OwnerId></Request>"},
        {&byOwner, "P /Vara.vl2cn.TrnSrch.9/Search STS/1.0",
         std::string("<Request><OwnerId>") + G1_TEXT +
             "</OwnerId><IncludeExpiring/><Parts><Members/><Metrics/></Parts></Request>"},
        {&bulk, "P /Vara.vl2cn.TrnSrch.2/BulkFind STS/1.0",
         std::string("<Request><Tournaments><Tournament>") + G1_TEXT + "</Tournament><Tournament>" + G2_TEXT +
             "</Tournament></Tournaments></Request>"},
        {&byName, "P /Vara.vl2cn.TrnSrch.2/Search STS/1.0",
         "<Request><Name>Caf\xC3\xA9 &amp; co</Name><StartIndex>10</StartIndex><NumResults>20</NumResults></Request>"},
        {&byConfig, "P /Vara.vl2cn.TrnSrch.2/Search STS/1.0",
         "<Request><GloryEnabled/><StartIndex>0</StartIndex><Limit>50</Limit></Request>"},
        {&noConfig, "P /Vara.vl2cn.TrnSrch.2/Search STS/1.0",
         "<Request><StartIndex>1</StartIndex><Limit>2</Limit></Request>"},
    };
    for (const auto& c : cases) {
        const Request r = Split(*c.msg);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.target, "");
        EXPECT_EQ(r.body, c.body);
    }
}

TEST_F(PvpRequests, TournamentSearchBySettings) {
    TrnSrchSearch search;
    search.startIndex = 4;
    search.limit = 25;
    // Spectators is in both masks to show which one wins: the body has Spectators 1. Password, in
    // flagsOn alone, gives 1, and Autobalance, in flagsOff alone, gives 0.
    search.flagsOn = TRNSRCH_FLAG_PASSWORD | TRNSRCH_FLAG_SPECTATORS;
    search.flagsOff = TRNSRCH_FLAG_SPECTATORS | TRNSRCH_FLAG_AUTOBALANCE;
    // The search holds a pointer and a count, so the Guids must outlive the request call. Excluded
    // maps are written first with Desired 0, then the desired ones with 1.
    search.desiredMaps = &G2;
    search.desiredCount = 1;
    search.excludedMaps = &G1;
    search.excludedCount = 1;
    search.respawnChoice = 2;
    search.teamSize = {2, 5};
    CInetMsgOut msg;
    TrnSrchRequestSearch(&msg, 3, search);
    const Request r = Split(msg);
    EXPECT_EQ(r.body, std::string("<Request><StartIndex>4</StartIndex><Limit>25</Limit><RandomSeed>0</RandomSeed><Maps>"
                                  "<Map><MapId>") + G1_TEXT + "</MapId><Desired>0</Desired></Map><Map><MapId>" +
                          G2_TEXT + "</MapId><Desired>1</Desired></Map></Maps>"
                                    "<Autobalance>0</Autobalance><Password>1</Password><Spectators>1</Spectators>"
                                    "<RespawnTypes><RespawnType>Individual</RespawnType><RespawnType>Wave</RespawnType>"
                                    "</RespawnTypes><ReservedSlotsMax>0</ReservedSlotsMax><ReservedSlotsMin>0"
                                    "</ReservedSlotsMin><RespawnTimeMax>0</RespawnTimeMax><RespawnTimeMin>0"
                                    "</RespawnTimeMin><ScoreLimitMax>0</ScoreLimitMax><ScoreLimitMin>0</ScoreLimitMin>"
                                    "<TeamSizeMax>5</TeamSizeMax><TeamSizeMin>2</TeamSizeMin><TimeLimitMax>0"
                                    "</TimeLimitMax><TimeLimitMin>0</TimeLimitMin></Request>");

    // The choice is not a bit mask: 0 is Individual, 1 is Wave, 2 (tested above) is both, and 3
    // leaves an empty list. An empty Maps element is still written when no maps are given.
    for (const auto& [choice, types] : {std::pair{0u, "<RespawnTypes><RespawnType>Individual</RespawnType></RespawnTypes>"},
                                        std::pair{1u, "<RespawnTypes><RespawnType>Wave</RespawnType></RespawnTypes>"},
                                        std::pair{3u, "<RespawnTypes/>"}}) {
        TrnSrchSearch plain;
        plain.respawnChoice = choice;
        CInetMsgOut m;
        TrnSrchRequestSearch(&m, 3, plain);
        const std::string body = Split(m).body;
        EXPECT_NE(body.find(types), std::string::npos) << body;
        EXPECT_NE(body.find("<Maps/>"), std::string::npos) << body;
    }

    EXPECT_EQ(TrnSrchStateFromStr("inactive"), 1u);
    EXPECT_EQ(TrnSrchStateFromStr("gone"), 2u);
    EXPECT_STREQ(TrnSrchFlagToStr(TRNSRCH_FLAG_FORCE_RESPAWN), "ForceRespawn");
    // The lookup names one flag at a time; 3 has two bits set and gets no name.
    EXPECT_STREQ(TrnSrchFlagToStr(3), "Invalid");
}

}  // namespace
