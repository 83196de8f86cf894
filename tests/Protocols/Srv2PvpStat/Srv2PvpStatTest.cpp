/*
 * Checks the PvpStat requests and the records that come back in replies. Most reply tests start
 * from s_reply: Parse turns it into a node tree, Reply reads the records out of the tree, and the
 * records are then inspected, written back to XML through Written, or converted to their message
 * forms and back. Other tests feed malformed XML and compare the last error's text and code, or
 * call Add and Decay directly to check how stacks, durations and timeouts are computed, including
 * at the limits of their integer widths.
 */
#include "Protocols/Srv2PvpStat/Srv2PvpStat.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Startup.h"
#include "Services/Guild/GuildTeam.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/Pvp/PvpUtil.h"
#include "Services/RapidXml/XBuilder.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetError/StsInetError.h"
#include "Services/TempHeap/TempHeap.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <string>

#include "tests/Support/TestExitMark.h"

namespace {

constexpr char SEASON1[] = "51515151-0000-0000-0000-000000000001";
constexpr char SEASON2[] = "52525252-0000-0000-0000-000000000002";
constexpr char GAME1[] = "61616161-0000-0000-0000-000000000001";

class Srv2PvpStat : public testing::Test {
protected:
    TestExitMark m_exits;
    void SetUp() override {
        StsInetErrorStartup();
        PvpStartup();
    }
    void TearDown() override { m_exits.Run(); }

    // The parser gets the mutable buffer of m_text, which is a member so that it outlives this
    // call. The next Parse overwrites that buffer, so finish reading one tree before parsing
    // another text. A failed parse is recorded here and the null root is still returned.
    const IXmlNode* Parse(const std::string& xml) {
        m_text = xml;
        const IXmlNode* root = m_parser.Parse(m_text.data());
        EXPECT_NE(root, nullptr) << xml;
        return root;
    }
    // Gives an empty string when there is no error or the error has no text, so a comparison fails
    // with a message instead of reading a null pointer.
    static std::string LastError() {
        const StsError* error = StsErrorGetLast();
        return error && error->text ? error->text : "";
    }
    // Runs the writer inside a Reply element, so several records share one root and the result can
    // go straight back into Parse. Newlines are removed to let the text be compared with a
    // one-line literal.
    template <class F>
    static std::string Written(F write) {
        TArray<uint8_t> bytes;
        CXBuilderArray out(&bytes);
        out.BeginElement("Reply");
        write(&out);
        out.EndElement();
        std::string text(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
        std::erase(text, '\n');
        return text;
    }

    std::string m_text;
    XParser m_parser;
};

std::string MessageText(CInetMsgOut& msg) {
    TArray<uint8_t> bytes;
    msg.CopyBytes(&bytes);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
}

TEST_F(Srv2PvpStat, QueryRequests) {
    CInetMsgOut query;
    Srv2PvpStatRequestQuery(&query, SRV2PVPSTAT_PART_SEASON | SRV2PVPSTAT_PART_AGGREGATE | SRV2PVPSTAT_PART_TEAM_NAME |
                                        SRV2PVPSTAT_PART_DISHONOR_CONFIG, 3);
    std::string text = MessageText(query);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It compares the request line with its line end, which shows that nothing follows the
    // version.
    EXPECT_EQ(text.rfind("P /Vara.vl2cn.PvpStat.3/Query STS/1.0\r\n", 0), 0u) << text;
    EXPECT_EQ(text.find("\r\nt:"), std::string::npos);
    pugi::xml_document body;
    ASSERT_TRUE(body.load_string(text.substr(text.find("\r\n\r\n") + 4).c_str()));
    // Joins the child names in document order and would mark a child that has content with "+".
    // The expected text therefore shows four empty elements, in an order that differs from the one
    // in which the parts were combined above.
    std::string names;
    for (pugi::xml_node child : body.child("Request").children())
        names += std::string(child.name()) + (child.first_child() ? "+" : "") + " ";
    EXPECT_EQ(names, "Aggregate DishonorConfig Season TeamName ");

    GuildTeamId team;
    ASSERT_TRUE(GuildTeamIdFromStr(&team, "01234567-89AB-CDEF-0123-456789ABCDEF:2"));
    CInetMsgOut teamQuery;
    Srv2PvpStatRequestTeamQuery(&teamQuery, team, SRV2PVPSTAT_PART_LADDER, 63);
    text = MessageText(teamQuery);
    EXPECT_EQ(text.rfind("P /PvpStat/TeamQuery STS/1.0\r\n", 0), 0u) << text;
    // The target is "$" and then the team id in the same text form it was parsed from, with ":2"
    // kept after the Guid.
    EXPECT_NE(text.find("\r\nt:$01234567-89AB-CDEF-0123-456789ABCDEF:2\r\n"), std::string::npos) << text;
    ASSERT_TRUE(body.load_string(text.substr(text.find("\r\n\r\n") + 4).c_str()));
    EXPECT_TRUE(body.child("Request").child("Ladder"));

    EXPECT_STREQ(Srv2PvpStatPartName(SRV2PVPSTAT_PART_SEASON_CONFIG), "SeasonConfig");
    EXPECT_STREQ(Srv2PvpStatPartName(3), "Invalid");
    // 39 is the last command with a name; the numbers just past it and 0 both give "Invalid".
    EXPECT_STREQ(Srv2PvpStatCommandName(39), "SeasonDecay");
    EXPECT_STREQ(Srv2PvpStatCommandName(40), "Invalid");
    EXPECT_STREQ(Srv2PvpStatCommandName(0), "Invalid");
}

// The sample holds cases the tests rely on. One penalty reason is "afk" in lower case while the
// history has "AFK", and both must read as 6. The first ladder has no Elo, the profession's ladder
// has one. The second season has nothing but its id.
const char s_reply[] =
    "<Reply><Aggregate><Wins>5</Wins><Losses>2</Losses><Buys>1</Buys><Timestamp>130706293530000000</Timestamp></Aggregate>"
    "<Dishonor><Stacks>2</Stacks><DishonorDuration>40m</DishonorDuration><TimeoutDuration>10m</TimeoutDuration>"
    "<Timestamp>130706293530000000</Timestamp></Dishonor>"
    "<DishonorConfig><Enabled/><StackDuration>20m</StackDuration><TimeoutDuration>1m</TimeoutDuration>"
    "<TimeoutExponent>1.5</TimeoutExponent><TimeoutRound>30s</TimeoutRound>"
    "<Penalty><Reason>Abandon</Reason><Stacks>2</Stacks></Penalty><Penalty><Reason>afk</Reason><Stacks>1</Stacks></Penalty>"
    "</DishonorConfig>"
    "<Season><SeasonId>51515151-0000-0000-0000-000000000001</SeasonId><Date>5</Date>"
    "<Ladder><Type>Competitive</Type><Points>12</Points><Aggregate><Wins>3</Wins></Aggregate></Ladder>"
    "<Profession><Type>Thief</Type><Rating><Type>Ranked</Type><Value>1500</Value><Deviation>40</Deviation>"
    "<Volatility>0.06</Volatility></Rating><Ladder><Type>Competitive</Type><Elo>1400</Elo></Ladder></Profession>"
    "</Season>"
    "<Season><SeasonId>52525252-0000-0000-0000-000000000002</SeasonId></Season>"
    "<Vara><VaraId>61616161-0000-0000-0000-000000000001</VaraId><Result>Victory</Result><Profession>Memser</Profession>"
    "<PointBreakdown><Points>8</Points><ComeBackBonus>1</ComeBackBonus><WinStreakBonus>2</WinStreakBonus></PointBreakdown>"
    "<Scores><Red>500</Red><Blue>320</Blue><MaxScore>500</MaxScore></Scores><Duration>12m</Duration></Vara>"
    "<DishonorHistory><MatchId>61616161-0000-0000-0000-000000000001</MatchId><Reason>AFK</Reason><Stacks>1</Stacks>"
    "</DishonorHistory></Reply>";

struct Reply {
    PvpStatAggregate aggregate;
    PvpStatDishonor dishonor;
    PvpStatDishonorConfig config;
    PvpStatSeasons seasons;
    PvpStatVaraList games;
    PvpStatDishonorHistoryList history;

    // Stops at the first record that fails and leaves the later ones unread, so the last error
    // belongs to that record. A section missing from the reply is no failure, which lets the
    // malformed cases below contain just one section.
    bool Read(const IXmlNode* root) {
        return aggregate.Read(root) && dishonor.Read(root) && config.Read(root) && seasons.Read(root) &&
               PvpStatVaraReadList(&games, root) && PvpStatDishonorHistoryReadList(&history, root);
    }
};

TEST_F(Srv2PvpStat, ReplyReads) {
    Reply reply;
    ASSERT_TRUE(reply.Read(Parse(s_reply))) << LastError();
    // The count is wins, losses and buys together, 5 + 2 + 1 = 8. A buy also counts as a win, so
    // the next line expects 5 + 1 = 6.
    EXPECT_EQ(reply.aggregate.VaraCount(), 8u);
    EXPECT_EQ(reply.aggregate.WinCount(), 6u);
    EXPECT_EQ(reply.aggregate.LossCount(), 2u);
    // Durations are read into milliseconds: "40m" is 40 * 60 * 1000 = 2400000, and "12m" further
    // down is 720000.
    EXPECT_EQ(reply.dishonor.DishonorDuration, 2400000u);
    EXPECT_TRUE(reply.config.Enabled);
    EXPECT_EQ(reply.config.TimeoutExponent, 1.5);
    ASSERT_EQ(reply.config.Penalties.Count(), 2u);
    EXPECT_EQ(reply.config.Penalties[1].Reason, 6u);
    ASSERT_EQ(reply.seasons.seasons.Count(), 2u);
    Guid id;
    GuidFromStr(SEASON1, &id);
    const PvpStatSeason* season = reply.seasons.seasons.Get(id);
    ASSERT_NE(season, nullptr);
    ASSERT_EQ(season->Ladders.Count(), 1u);
    EXPECT_EQ(season->Ladders[0].Elo, 1337u);  // absent Elo
    EXPECT_EQ(season->Ladders[0].Aggregate.Wins, 3u);
    ASSERT_EQ(season->Professions.Count(), 1u);
    EXPECT_EQ(season->Professions[0].Type, 5u);
    // The find helpers go by type number: 2 is the "Ranked" rating and 1 the "Competitive" ladder.
    // A type that is not in the list gives null, as the ladder search for 2 shows.
    EXPECT_EQ(PvpStatRatingFind(season->Professions[0].Ratings, 2)->Value, 1500u);
    EXPECT_EQ(PvpStatLadderFind(season->Professions[0].Ladders, 1)->Elo, 1400u);
    EXPECT_EQ(PvpStatLadderFind(season->Ladders, 2), nullptr);
    ASSERT_EQ(reply.games.Count(), 1u);
    EXPECT_EQ(reply.games[0].Profession, 7u);
    EXPECT_EQ(reply.games[0].Scores.Blue, 320u);
    EXPECT_EQ(reply.games[0].PointBreakdown.WinStreakBonus, 2u);
    EXPECT_EQ(reply.games[0].Duration, 720000u);
    GuidFromStr(GAME1, &id);
    // An entry must match both the match id and the reason; the right id with reason 1 finds
    // nothing.
    EXPECT_NE(PvpStatDishonorHistoryFind(reply.history, id, 6), nullptr);
    EXPECT_EQ(PvpStatDishonorHistoryFind(reply.history, id, 1), nullptr);

    // The aggregate read from a node without an "Aggregate" element takes the node's own children.
    PvpStatAggregate direct;
    ASSERT_TRUE(direct.Read(Parse("<X><Wins>4</Wins></X>")));
    EXPECT_EQ(direct.Wins, 4u);
}

TEST_F(Srv2PvpStat, WriteThenRead) {
    Reply reply;
    ASSERT_TRUE(reply.Read(Parse(s_reply)));
    // Games and history are not written here. The second Read accepts the reply without them, so
    // nothing is checked on those two lists.
    const std::string text = Written([&](CXBuilderBase* out) {
        reply.aggregate.Write(out);
        reply.dishonor.Write(out);
        reply.config.Write(out);
        reply.seasons.Write(out);
    });
    Reply again;
    ASSERT_TRUE(again.Read(Parse(text))) << text;
    EXPECT_EQ(again.aggregate.Timestamp, reply.aggregate.Timestamp);
    EXPECT_EQ(again.dishonor.TimeoutDuration, reply.dishonor.TimeoutDuration);
    EXPECT_EQ(again.config.TimeoutRound, 30000u);
    EXPECT_EQ(again.config.Penalties.Count(), 2u);
    ASSERT_EQ(again.seasons.seasons.Count(), 2u);
    Guid id;
    GuidFromStr(SEASON1, &id);
    const PvpStatSeason* season = again.seasons.seasons.Get(id);
    ASSERT_NE(season, nullptr);
    EXPECT_EQ(season->Date, 5u);
    EXPECT_EQ(season->Professions[0].Ratings[0].Volatility, 0.06);
    EXPECT_EQ(season->Ladders[0].Elo, 1337u);
    // The Elo that was absent from the sample is written out as a value, so the 1337 above is read
    // from the text and does not depend on the reader's default.
    EXPECT_NE(text.find("<Elo>1337</Elo>"), std::string::npos);
}

TEST_F(Srv2PvpStat, WriterLeavesOutEmptyRecords) {
    PvpStatAggregate zero;
    PvpStatDishonor quiet;
    // The duration alone does not get the record written; its Stacks are still 0.
    quiet.DishonorDuration = 5000;
    PvpStatLadder noType;
    PvpStatRating rating;
    rating.Type = 2;
    rating.Value = 0;
    rating.Deviation = 7;
    PvpStatRating valued = rating;
    valued.Value = 1200;
    // Both ratings shrink to their type, for different reasons. The first is written with true but
    // has Value 0, so its Deviation of 7 is dropped too; the second has Value 1200 but is written
    // with false. The aggregate, the dishonor record and the ladder without a type leave no
    // element.
    EXPECT_EQ(Written([&](CXBuilderBase* out) {
                  zero.Write(out);
                  quiet.Write(out);
                  noType.Write(out);
                  rating.Write(out, true);
                  valued.Write(out, false);
              }),
              "<Reply><Rating><Type>Ranked</Type></Rating><Rating><Type>Ranked</Type></Rating></Reply>");
}

TEST_F(Srv2PvpStat, MalformedRecords) {
    struct Case {
        std::string xml;
        const char* error;
        uint32_t code;
    };
    // A row breaks one section, and the expected text names the field at fault. The code depends
    // on the section: 10 for the two DishonorHistory rows, 4 for the others.
    const Case cases[] = {
        {"<R><Vara><Result>Victory</Result></Vara></R>", "Srv2PvpStat: missing or invalid game id", 4},
        {std::string("<R><Vara><VaraId>") + GAME1 + "</VaraId><MapId>m</MapId></Vara></R>",
         "Srv2PvpStat: invalid map id", 4},
        {std::string("<R><Vara><VaraId>") + GAME1 + "</VaraId><SeasonId>s</SeasonId></Vara></R>",
         "Srv2PvpStat: invalid season id", 4},
        {"<R><Season><Date>1</Date></Season></R>", "Srv2PvpStat: missing or invalid season id", 4},
        {std::string("<R><Season><SeasonId>") + SEASON1 + "</SeasonId><Profession><Type>Bard</Type></Profession></Season></R>",
         "Srv2PvpStat: invalid profession", 4},
        {"<R><DishonorConfig><Penalty><Stacks>1</Stacks></Penalty></DishonorConfig></R>",
         "Srv2PvpStat: missing or invalid reason", 4},
        {"<R><DishonorHistory><MatchId>x</MatchId><Reason>AFK</Reason></DishonorHistory></R>",
         "Srv2PvpStat: invalid match id", 10},
        {"<R><DishonorHistory><Reason>Dancing</Reason></DishonorHistory></R>",
         "Srv2PvpStat: missing or invalid reason", 10},
    };
    for (const Case& c : cases) {
        // A fresh Reply keeps records read by an earlier row out of this one.
        Reply reply;
        EXPECT_FALSE(reply.Read(Parse(c.xml))) << c.xml;
        EXPECT_EQ(LastError(), c.error) << c.xml;
        EXPECT_EQ(StsErrorGetLast()->code, c.code) << c.xml;
    }
    // A later season with the same id replaces the earlier one.
    PvpStatSeasons seasons;
    ASSERT_TRUE(seasons.Read(Parse(std::string("<R><Season><SeasonId>") + SEASON2 + "</SeasonId><Date>1</Date></Season>"
                                   "<Season><SeasonId>" + SEASON2 + "</SeasonId><Date>2</Date></Season></R>")));
    // Must stop the test on failure: with an empty map the loop below would run no checks and
    // pass.
    ASSERT_EQ(seasons.seasons.Count(), 1u);
    for (auto& entry : seasons.seasons)
        EXPECT_EQ(entry.value.Date, 2u);
}

TEST_F(Srv2PvpStat, MessageFormsRoundTrip) {
    Reply reply;
    ASSERT_TRUE(reply.Read(Parse(s_reply)));
    // A list message is a count and a reference, and the conversions take this heap for what they
    // refer to. Keep it alive until the last message has been read back.
    CTempHeap heap(1, MemCategoryGetServices());
    PvpStatDishonorConfigMsg configMsg;
    reply.config.ToMsg(&configMsg, &heap);
    PvpStatListMsg<PvpStatSeasonMsg> seasonsMsg;
    reply.seasons.ToMsg(&seasonsMsg, &heap);
    PvpStatListMsg<PvpStatVaraMsg> gamesMsg;
    PvpStatVaraListToMsg(reply.games, &gamesMsg, &heap);
    PvpStatListMsg<PvpStatDishonorHistoryMsg> historyMsg;
    PvpStatDishonorHistoryToMsg(reply.history, &historyMsg, &heap);

    PvpStatDishonorConfig config;
    ASSERT_TRUE(config.FromMsg(configMsg));
    EXPECT_EQ(config.TimeoutExponent, 1.5);
    EXPECT_EQ(config.Penalties.Count(), 2u);
    PvpStatSeasons seasons;
    ASSERT_TRUE(seasons.FromMsg(seasonsMsg));
    Guid id;
    GuidFromStr(SEASON1, &id);
    const PvpStatSeason* season = seasons.seasons.Get(id);
    ASSERT_NE(season, nullptr);
    // The message form keeps a season's first ladder only, and no date or professions.
    EXPECT_EQ(season->Ladders.Count(), 1u);
    EXPECT_EQ(season->Ladders[0].Points, 12);
    EXPECT_EQ(season->Professions.Count(), 0u);
    EXPECT_EQ(season->Date, 0u);
    GuidFromStr(SEASON2, &id);
    // A season without ladders must come back without one, not with a default ladder in its place.
    EXPECT_EQ(seasons.seasons.Get(id)->Ladders.Count(), 0u);
    PvpStatVaraList games;
    ASSERT_TRUE(PvpStatVaraListFromMsg(&games, gamesMsg));
    EXPECT_EQ(games[0].PointBreakdown.Points, 8u);
    EXPECT_EQ(games[0].PointBreakdown.WinStreakBonus, 0u);  // not carried
    EXPECT_EQ(games[0].Scores.Red, 0u);                      // not carried
    EXPECT_EQ(games[0].Result, 1u);
    PvpStatDishonorHistoryList history;
    ASSERT_TRUE(PvpStatDishonorHistoryFromMsg(&history, historyMsg));
    EXPECT_EQ(history[0].Reason, 6u);

    // Professions with their ratings.
    PvpStatListMsg<PvpStatProfessionMsg> professionsMsg;
    PvpStatProfessionList professions;
    // The id was last set to SEASON2, which has no professions, so it has to be set back before
    // the lookup.
    GuidFromStr(SEASON1, &id);
    PvpStatProfessionListToMsg(reply.seasons.seasons.Get(id)->Professions, &professionsMsg, &heap);
    ASSERT_TRUE(PvpStatProfessionListFromMsg(&professions, professionsMsg));
    ASSERT_EQ(professions.Count(), 1u);
    EXPECT_EQ(professions[0].Ratings[0].Value, 1500u);

    // A game without id, and a count that comes with no reference, fail.
    PvpStatVaraMsg empty{};
    EXPECT_FALSE(PvpStatVara().FromMsg(empty));
    PvpStatListMsg<PvpStatVaraMsg> broken{3, nullptr};
    EXPECT_FALSE(PvpStatVaraListFromMsg(&games, broken));
    PvpStatListMsg<PvpStatSeasonMsg> brokenSeasons{1, nullptr};
    EXPECT_FALSE(seasons.FromMsg(brokenSeasons));

    // Lists past 255 are cut.
    PvpStatDishonorHistoryList longList;
    longList.SetCount(300);
    PvpStatDishonorHistoryToMsg(longList, &historyMsg, &heap);
    // 300 cut to eight bits would be 44, so 255 shows that the list is limited and the count does
    // not wrap.
    EXPECT_EQ(historyMsg.count, 255u);
}

// Durations and the rounding step are in milliseconds. The two penalties are fixed: reason 1 costs
// 2 stacks and reason 6 costs 0. Another reason has no penalty, and the tests use 3 for that.
PvpStatDishonorConfig Config(uint32_t stackMs, uint32_t timeoutMs, double exponent, uint32_t round) {
    PvpStatDishonorConfig config;
    config.StackDuration = stackMs;
    config.TimeoutDuration = timeoutMs;
    config.TimeoutExponent = exponent;
    config.TimeoutRound = round;
    config.Penalties.Add({1, 2});
    config.Penalties.Add({6, 0});
    return config;
}

// 60 seconds of 10,000,000 units each. Timestamps use this unit while durations are in
// milliseconds, so Decay has to convert between the two.
constexpr uint64_t MINUTE = 600000000;  // in 100-ns units

TEST_F(Srv2PvpStat, DishonorArithmetic) {
    struct Case {
        uint32_t round;
        uint64_t timeout;
    };
    // The timeout is 60000 * 2^1 = 120000 for 2 stacks, then rounded to the nearest multiple of
    // the step. With 50000 that is 2.4 steps, so 2 and 100000; with 70000 it is about 1.7 steps,
    // so 2 and 140000. A step of 0 means no rounding.
    for (const Case& c : {Case{0, 120000}, Case{50000, 100000}, Case{70000, 140000}}) {
        PvpStatDishonor dishonor;
        PvpStatDishonorHistory entry;
        dishonor.Add(&entry, Config(60000, 60000, 1.0, c.round), Guid{}, 1, 1000 * MINUTE);
        EXPECT_EQ(entry.TimeoutDuration, c.timeout) << c.round;
        EXPECT_EQ(dishonor.TimeoutDuration, c.timeout);
        EXPECT_EQ(dishonor.Stacks, 2u);
        EXPECT_EQ(entry.DishonorDuration, 120000u);
    }
    // No penalty for the reason, or one of 0 stacks: nothing changes.
    PvpStatDishonor dishonor;
    PvpStatDishonorHistory entry;
    // A marker value: it would be overwritten if Add filled the entry. The dishonor's Timestamp
    // staying 0 shows in the same way that the time 5 was not stored.
    entry.Stacks = 99;
    dishonor.Add(&entry, Config(60000, 60000, 1.0, 0), Guid{}, 6, 5);
    dishonor.Add(&entry, Config(60000, 60000, 1.0, 0), Guid{}, 3, 5);
    EXPECT_EQ(entry.Stacks, 99u);
    EXPECT_EQ(dishonor.Timestamp, 0u);

    // Decay: 90 minutes on 60 leaves nothing; 30 minutes on 60 with 20-minute stacks leaves 2 stacks.
    PvpStatDishonor decaying;
    decaying.DishonorDuration = 3600000;
    decaying.TimeoutDuration = 600000;
    decaying.Timestamp = 1000 * MINUTE;
    // Taken before the first Decay, which changes the record in place, so both cases start from
    // the same 60 minutes.
    PvpStatDishonor copy = decaying;
    decaying.Decay(Config(1200000, 0, 1, 0), 1090 * MINUTE);
    EXPECT_EQ(decaying.DishonorDuration, 0u);
    EXPECT_EQ(decaying.Stacks, 0u);
    EXPECT_EQ(decaying.TimeoutDuration, 0u);
    copy.Decay(Config(1200000, 0, 1, 0), 1030 * MINUTE);
    EXPECT_EQ(copy.DishonorDuration, 1800000u);
    // The remaining 30 minutes are 1.5 stacks of 20 minutes, and the part stack counts as a whole
    // one.
    EXPECT_EQ(copy.Stacks, 2u);
    // A stack duration of 0 counts no stacks instead of dividing by it.
    copy.Decay(Config(0, 0, 1, 0), 1031 * MINUTE);
    EXPECT_EQ(copy.Stacks, 0u);
}

TEST_F(Srv2PvpStat, DishonorExtremesStayInRange) {
    struct Case {
        double exponent;
        uint32_t timeoutMs;
        uint32_t round;
        uint64_t timeout;
    };
    // These use 2 stacks, so the exponent -1 gives 60000 / 2 = 30000. In the third row the capped
    // value is rounded to 18446744072000000000, the highest multiple of the step that fits in 64
    // bits. Adding half a step to the cap before dividing would pass 64 bits and wrap to a small
    // timeout.
    const Case cases[] = {
        {NAN, 60000, 0, 0},                       // NaN becomes 0
        {1000.0, 60000, 0, ~uint64_t{0}},         // far past 64 bits: the top
        {1000.0, 60000, 4000000000u, ~uint64_t{0} / 4000000000u * 4000000000u},  // rounding does not wrap
        {-1.0, 60000, 0, 30000},
    };
    for (const Case& c : cases) {
        PvpStatDishonor dishonor;
        PvpStatDishonorHistory entry;
        dishonor.Add(&entry, Config(60000, c.timeoutMs, c.exponent, c.round), Guid{}, 1, 1000 * MINUTE);
        EXPECT_EQ(entry.TimeoutDuration, c.timeout) << c.exponent;
    }
    // Stacks and the product of the stack duration stay within their widths.
    PvpStatDishonorConfig config = Config(0xFFFFFFFFu, 1, 1, 0);
    config.Penalties[0].Stacks = 0xFFFFFFF0u;
    PvpStatDishonor dishonor;
    // The penalty is 15 below the 32-bit maximum, so adding it to 100 would wrap to 84; the sum
    // has to stop at the maximum.
    dishonor.Stacks = 100;
    // A null history entry is allowed and the dishonor record is still updated.
    dishonor.Add(nullptr, config, Guid{}, 1, 1000 * MINUTE);
    EXPECT_EQ(dishonor.Stacks, 0xFFFFFFFFu);
    // The added duration uses the penalty's own stacks, not the capped total. A product of two
    // 32-bit values fits in 64 bits, provided it is computed at that width.
    EXPECT_EQ(dishonor.DishonorDuration, uint64_t{0xFFFFFFFFu} * 0xFFFFFFF0u);
}

}  // namespace
