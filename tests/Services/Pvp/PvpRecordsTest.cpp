/*
 * Checks how PvpVara, PvpVaraMode, Arena and PvpMatch read themselves from XML, and how
 * PvpMatchChannelData follows set and clear entries. A test passes literal XML through the
 * fixture's Parse, hands the root node to a record's Read, then compares fields or, after a
 * refusal, the text of the last error. Read accepts either the record's own element as root or a
 * parent holding it, and both forms are used here. SetUp makes the error and PvP startup calls
 * that the readers and LastError rely on.
 */
#include "Services/Pvp/PvpMatch.h"
#include "Services/Pvp/PvpUtil.h"
#include "Services/Pvp/PvpVara.h"

#include "Core/Platform/Common/Startup.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetError/StsInetError.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestExitMark.h"

namespace {

// The two ids differ in their first eight hex digits, so a check of data1 alone (0x11111111 or
// 0x22222222) tells which one was read.
constexpr char REC_G1[] = "11111111-0000-0000-0000-000000000001";
constexpr char REC_G2[] = "22222222-0000-0000-0000-000000000002";

// GoogleTest builds a new fixture for each test, so the parser and its text are not carried from
// one test to the next.
class PvpRecords : public testing::Test {
protected:
    // Constructed with the fixture, so it exists before SetUp makes the startup calls. TearDown
    // calls its Run once the test body has ended.
    TestExitMark m_exits;
    void SetUp() override {
        StsInetErrorStartup();
        PvpStartup();
    }
    void TearDown() override { m_exits.Run(); }

    // The parser takes a writable pointer, so the XML is first copied into m_text, which outlives
    // the call. The next Parse overwrites that buffer, so finish with a node before parsing again;
    // the tests do this by reading the record in the same expression. A failed parse is reported
    // but null is still returned to the caller.
    const IXmlNode* Parse(const std::string& xml) {
        m_text = xml;
        const IXmlNode* root = m_parser.Parse(m_text.data());
        EXPECT_NE(root, nullptr) << xml;
        return root;
    }
    // Gives an empty string when there is no error or it has no text, so a comparison fails
    // normally instead of reading through null.
    static std::string LastError() {
        const StsError* error = StsErrorGetLast();
        return error && error->text ? error->text : "";
    }

    std::string m_text;
    XParser m_parser;
};

// The extra text is pasted unescaped after PortalId, so it must be well-formed sibling elements.
std::string Player(const char* portalId, const char* extra = "") {
    return std::string("<Player><PortalId>") + portalId + "</PortalId>" + extra + "</Player>";
}

// Sets the strict fields of a game apart from the lenient ones. A bad RosterId or GuildTeam does
// not stop the read, while GameFailures shows that a bad portal, map or season id does.
TEST_F(PvpRecords, GameReads) {
    const std::string xml = std::string("<Reply><Vara>") + Player(REC_G1, "<RosterId>junk</RosterId><TeamColor>Blue</TeamColor>"
                                                                     "<GuildTeam>bad</GuildTeam><Rank>7</Rank>") +
                            Player(REC_G2) +
                            "<Spectators/><AutoBalance/><MatchId>" + REC_G2 +
                            "</MatchId><MinPlayers>4</MinPlayers><Prediction>0.75</Prediction>"
                            "<RatingType>ranked</RatingType><RespawnTime>10s</RespawnTime><RespawnType>Wave</RespawnType>"
                            "<TimeLimit>15m</TimeLimit><Type>Arena</Type></Vara></Reply>";
    PvpVara game;
    ASSERT_TRUE(game.Read(Parse(xml)));
    ASSERT_EQ(game.Players.Count(), 2u);
    // The names become numbers: "Blue" is 2 here, and MatchReads gets the same 2 from "blue", so
    // case does not matter.
    EXPECT_EQ(game.Players[0].TeamColor, 2u);
    EXPECT_EQ(game.Players[0].Rank, 7);
    EXPECT_EQ(game.Players[0].RosterId.data1, 0u);
    // The second player has no TeamColor element, which leaves 0.
    EXPECT_EQ(game.Players[1].TeamColor, 0u);
    EXPECT_EQ(game.Flags, PVP_VARA_FLAG_SPECTATORS | PVP_VARA_FLAG_AUTO_BALANCE);
    EXPECT_EQ(game.MapId.data1, 0u);  // absent is accepted
    EXPECT_EQ(game.MatchId.data1, 0x22222222u);
    EXPECT_EQ(game.Prediction, 0.75);
    EXPECT_EQ(game.RatingType, 2u);
    // Durations are stored in milliseconds: "10s" is 10 * 1000, and "15m" below is 15 * 60 * 1000
    // = 900000.
    EXPECT_EQ(game.RespawnTime, 10000u);
    EXPECT_EQ(game.RespawnType, 2u);
    EXPECT_EQ(game.TimeLimit, 900000u);
    EXPECT_EQ(game.Type, 1u);
    Guid g2;
    GuidFromStr(REC_G2, &g2);
    // FindPlayer returns the address of the element inside Players, not of a copy, so the pointers
    // themselves can be compared.
    EXPECT_EQ(game.FindPlayer(g2), &game.Players[1]);
    game.Clear();
    EXPECT_EQ(game.Players.Count(), 0u);
}

TEST_F(PvpRecords, GameFailures) {
    struct Case {
        std::string xml;
        const char* error;
    };
    // Each input has one fault only. The first has a valid map id but no player, and the last two
    // have a valid player so that the optional id is what gets refused.
    const Case cases[] = {
        {std::string("<Vara><MapId>") + REC_G1 + "</MapId></Vara>", "PvpVara: missing players"},
        {"<Vara>" + Player("nope") + "</Vara>", "PvpVara: invalid portal id"},
        {"<Vara><Player><Rank>1</Rank></Player></Vara>", "PvpVara: missing portal id"},
        {"<Vara>" + Player(REC_G1) + "<MapId>x</MapId></Vara>", "PvpVara: invalid map id"},
        {"<Vara>" + Player(REC_G1) + "<SeasonId>x</SeasonId></Vara>", "PvpVara: invalid season id"},
    };
    for (const Case& c : cases) {
        PvpVara game;
        EXPECT_FALSE(game.Read(Parse(c.xml))) << c.xml;
        EXPECT_EQ(LastError(), c.error);
        // 7009 is the module number that PvpUtilTest also sees for PVP_MODULE_RECORDS.
        EXPECT_EQ(StsErrorGetLast()->module, 7009u);
    }
}

TEST_F(PvpRecords, ModeAndArena) {
    PvpVaraMode mode;
    ASSERT_TRUE(mode.Read(Parse("<Q><VaraMode mode='conquest'><Rank min='20'/></VaraMode></Q>")));
    EXPECT_EQ(mode.Mode, 3u);
    EXPECT_EQ(mode.MinRank, 20);
    // The rank is valid but there is no mode attribute, and that alone refuses the element.
    EXPECT_FALSE(PvpVaraMode().Read(Parse("<VaraMode><Rank min='2'/></VaraMode>")));
    EXPECT_EQ(LastError(), "PvpVara: invalid game mode");

    Arena arena;
    ASSERT_TRUE(arena.Read(Parse(std::string("<Arena id='") + REC_G1 + "'><MapId>" + REC_G1 + "</MapId><MapId>" + REC_G2 +
                                 "</MapId><UniqueMapId>" + REC_G2 + "</UniqueMapId><Flags><Spectators/></Flags>"
                                 "<Progression/><Timeout ready='soon' voting='1m'/><TeamSize>5</TeamSize>"
                                 "<RotationType>VoteRandom</RotationType><LadderType>competitive</LadderType></Arena>")));
    // Repeated MapId elements add up in order, and UniqueMapId fills a separate list.
    EXPECT_EQ(arena.MapIds.Count(), 2u);
    EXPECT_EQ(arena.UniqueMapIds.Count(), 1u);
    EXPECT_EQ(arena.Flags, PVP_VARA_FLAG_SPECTATORS);  // Progression outside Flags counts for nothing
    // A timeout that is present but unreadable becomes 0, while one that is absent takes its
    // default. So ready='soon' gives 0, and limbo, which is not in the XML, gives 300000 (five
    // minutes).
    EXPECT_EQ(arena.Timeouts.ready, 0u);
    EXPECT_EQ(arena.Timeouts.voting, 60000u);
    EXPECT_EQ(arena.Timeouts.limbo, 300000u);
    EXPECT_EQ(arena.TeamSize, 5);
    EXPECT_EQ(arena.RotationType, 4u);
    EXPECT_EQ(arena.LadderType, 1u);

    // An id is all an arena needs; every timeout then has its default.
    Arena plain;
    ASSERT_TRUE(plain.Read(Parse(std::string("<Arena id='") + REC_G1 + "'/>")));
    EXPECT_EQ(plain.Timeouts.disconnected, 120000u);
    EXPECT_EQ(plain.Timeouts.unconfirmed, 20000u);

    struct Case {
        std::string xml;
        const char* error;
    };
    // An all-zero id counts as no id. An empty MapId is an error here, although an arena without
    // any MapId is accepted above.
    const Case cases[] = {
        {"<Arena/>", "Arena: missing or invalid id"},
        {"<Arena id='00000000-0000-0000-0000-000000000000'/>", "Arena: missing or invalid id"},
        {std::string("<Arena id='") + REC_G1 + "'><MapId/></Arena>", "Arena: missing map id"},
        {std::string("<Arena id='") + REC_G1 + "'><UniqueMapId>x</UniqueMapId></Arena>", "Arena: invalid map id"},
    };
    for (const Case& c : cases) {
        Arena bad;
        EXPECT_FALSE(bad.Read(Parse(c.xml))) << c.xml;
        EXPECT_EQ(LastError(), c.error);
    }
}

// The game inside this match has no players. PvpVara::Read would refuse that with "missing
// players", so a match holds its games to looser rules. State occurs both in the Vara and directly
// in the Match, and each must reach its own record.
TEST_F(PvpRecords, MatchReads) {
    PvpMatch match;
    ASSERT_TRUE(match.Read(Parse(std::string("<R><Match><Id>") + REC_G1 +
                                 "</Id><Vara><MapId>" + REC_G2 + "</MapId><ScoreRed>500</ScoreRed><State>Done</State>"
                                 "<Winner>red</Winner><Date>2015-03-12T10:22:33Z</Date></Vara>"
                                 "<Team><Player><Name>Ab Cd</Name><Profession>Memser</Profession></Player>"
                                 "<TeamColor>blue</TeamColor></Team><Team/>"
                                 "<Duration>20m</Duration><State>Voting</State><Type>Tournament</Type></Match></R>")));
    ASSERT_EQ(match.Games.Count(), 1u);
    EXPECT_EQ(match.Games[0].ScoreRed, 500);
    EXPECT_EQ(match.Games[0].State, 5u);
    EXPECT_EQ(match.Games[0].Winner, 1u);
    // Times are counted in 100-nanosecond steps from the start of 1601: 13070629353 seconds to
    // this date, times 10000000.
    EXPECT_EQ(match.Games[0].Date, 130706293530000000ull);
    ASSERT_EQ(match.Teams.Count(), 2u);
    EXPECT_EQ(match.Teams[0].Players[0].Name, "Ab Cd");
    // "Memser" is accepted as another name for profession 7, which is written back as
    // "Illusionist".
    EXPECT_EQ(match.Teams[0].Players[0].Profession, 7u);
    EXPECT_EQ(match.Teams[0].TeamColor, 2u);
    // An empty Team element still adds a team, so positions in Teams match those in the XML.
    EXPECT_EQ(match.Teams[1].Players.Count(), 0u);
    EXPECT_EQ(match.Teams[1].TeamColor, 0u);
    EXPECT_EQ(match.Duration, 1200000u);
    EXPECT_EQ(match.State, 3u);
    EXPECT_EQ(match.Type, 2u);
    EXPECT_EQ(match.OwnerId.data1, 0u);

    EXPECT_FALSE(PvpMatch().Read(Parse("<Match><Type>Arena</Type></Match>")));
    EXPECT_EQ(LastError(), "PvpMatch: missing or invalid id");
    EXPECT_FALSE(PvpMatch().Read(Parse(std::string("<Match><Id>") + REC_G1 + "</Id><OwnerId>z</OwnerId></Match>")));
    EXPECT_EQ(LastError(), "PvpMatch: invalid owner id");
    // This match has no id either, yet the map id is the error reported. Changing the order of the
    // checks would change this text.
    EXPECT_FALSE(PvpMatch().Read(Parse("<Match><Vara><MapId>q</MapId></Vara></Match>")));
    EXPECT_EQ(LastError(), "PvpMatch: invalid map id");
}

// Votes carry the voter's id in the sub key. Keys with a single value leave it empty.
CRadEntry MatchEntry(uint32_t keyId, const char* value, const char* subKey = "") {
    CRadEntry entry;
    entry.keyId = keyId;
    entry.value.Assign(value);
    entry.subKey.Assign(subKey);
    return entry;
}

// Votes are kept one per voter, while the other keys hold a single value that is replaced or
// cleared.
TEST_F(PvpRecords, MatchChannel) {
    PvpMatchChannelData channel;
    channel.OnSet(MatchEntry(PVP_MATCH_KEY_VOTE, "3", REC_G1));
    // The second vote by the same voter replaces the 3 instead of adding an entry, and "0x5" shows
    // that hex is read. With the vote of REC_G2 that makes two entries.
    channel.OnSet(MatchEntry(PVP_MATCH_KEY_VOTE, "0x5", REC_G1));
    channel.OnSet(MatchEntry(PVP_MATCH_KEY_VOTE, "1", REC_G2));
    ASSERT_EQ(channel.Votes.Count(), 2u);
    EXPECT_EQ(channel.Votes[0].value, 5u);
    // Clearing a voter who has no entry changes nothing.
    channel.OnClear(MatchEntry(PVP_MATCH_KEY_VOTE, "", "33333333-0000-0000-0000-000000000003"));
    EXPECT_EQ(channel.Votes.Count(), 2u);
    // The value is empty, so the voter to remove is found by the sub key alone.
    channel.OnClear(MatchEntry(PVP_MATCH_KEY_VOTE, "", REC_G1));
    ASSERT_EQ(channel.Votes.Count(), 1u);
    EXPECT_EQ(channel.Votes[0].voter.data1, 0x22222222u);

    channel.OnSet(MatchEntry(PVP_MATCH_KEY_BUILD, "0x10"));
    EXPECT_EQ(channel.Build, 16u);
    channel.OnSet(MatchEntry(PVP_MATCH_KEY_MAP, REC_G2));
    EXPECT_EQ(channel.Map.data1, 0x22222222u);
    channel.OnClear(MatchEntry(PVP_MATCH_KEY_MAP, ""));
    EXPECT_EQ(channel.Map.data1, 0u);
    // Session is still zero from construction, so this shows that bad text puts nothing there.
    channel.OnSet(MatchEntry(PVP_MATCH_KEY_SESSION, "not a guid"));
    EXPECT_EQ(channel.Session.data1, 0u);
    channel.OnSet(MatchEntry(PVP_MATCH_KEY_STATE, "playing"));
    channel.OnSet(MatchEntry(PVP_MATCH_KEY_TYPE, "Sandbox"));
    EXPECT_EQ(channel.State, 5u);
    EXPECT_EQ(channel.Type, 3u);
}

}  // namespace
