// The PvP game client context driven by the server's messages: the game's
// states, clock and countdowns on the agent world's clock; players and
// teams; the configuration; custom values; the team rules the requests
// follow; and what the context drops.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Hash.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Tournament/TournCliContext.h"
#include "tests/Vara/World/Pvp/PvpTestSupport.h"

namespace pvptest {
namespace {

using PvpVaraClient::CTeam;

// ---- States and the clock ----

TEST_F(PvpTest, TheClockRunsOnItsOwnOnlyWithoutATimeLimitAndOvertimeAddsAtMostFiveMinutes) {
    Pvp()->Config().TimeLimit = 60000;
    // No time limit in state 4: the server's clock, moved on by the frames.
    ASSERT_TRUE(Feed(State(4, 0, 5000)));
    EXPECT_EQ(Pvp()->GetVaraTime(), 5000u);
    Pvp()->Advance(300);
    EXPECT_EQ(Pvp()->GetVaraTime(), 5300u);
    // Entering state 4 again with a limit: the game counts up to it, frames add nothing.
    ASSERT_TRUE(Feed(State(4, 60000)));
    Step(20000);
    Pvp()->Advance(300);
    EXPECT_NEAR(Pvp()->GetVaraTime(), 20000.0, 200.0);
    EXPECT_NEAR(Pvp()->GetStateTimeRemaining(), 40000.0, 200.0);
    // Overtime longer than five minutes: it starts at the limit and adds at most 300000.
    ASSERT_TRUE(Feed(State(5, 400000)));
    EXPECT_EQ(Pvp()->GetVaraTime(), 60000u);
    Step(150000);
    EXPECT_NEAR(Pvp()->GetVaraTime(), 110000.0, 200.0);
    Step(260000);
    EXPECT_EQ(Pvp()->GetVaraTime(), 360000u);
    EXPECT_TRUE(Pvp()->IsInPlay());
    // An earlier state is dropped and changes nothing.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(State(3) + State(8))); }), 2u);
    EXPECT_EQ(Pvp()->GetVaraState(), 5u);
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"state 4", "state 4", "state 5"}));
}

TEST_F(PvpTest, RespawnWavesStartWithTheGameAndRepeatThroughLaterStatesUntilTheReset) {
    Pvp()->Config().RespawnType = PvpVaraCommon::RESPAWN_TYPE_WAVE;
    Pvp()->Config().RespawnTime = 1000;
    ASSERT_TRUE(Feed(State(2, 5000)));
    EXPECT_FALSE(Pvp()->IsWaveRunning());
    ASSERT_TRUE(Feed(State(4, 60000)));
    EXPECT_EQ(Pvp()->GetWaveRemaining(), 1000u);
    Step(2500);
    ASSERT_TRUE(Feed(State(6, 1000) + State(7)));
    EXPECT_NEAR(Pvp()->GetWaveRemaining(), 500.0, 100.0);
    Step(1000);
    EXPECT_NEAR(Pvp()->GetWaveRemaining(), 500.0, 100.0);
    Pvp()->ResetVara();
    EXPECT_FALSE(Pvp()->IsWaveRunning());
    m_lines.Take();
}

TEST_F(PvpTest, ATeamsLookFollowsTheConfigurationWordSoEveryClientPicksTheSameOne) {
    const auto look = [](uint32_t word, uint32_t team, const TArray<const void*>& taken) {
        return PvpContentUid(PvpVaraClient::PvpChooseAppearance(PvpVaraClient::PvpTeamSeed(word, team), taken));
    };
    const TArray<const void*> none;
    std::vector<uint32_t> picked;
    for (uint32_t word = 0; word < 16; ++word) {
        // Two clients of one game: the same word and team give the same look.
        EXPECT_EQ(look(word, TEAM_1, none), look(word, TEAM_1, none));
        picked.push_back(look(word, TEAM_1, none));
        EXPECT_GE(picked.back(), LOOK_FIRST);
        EXPECT_LT(picked.back(), LOOK_FIRST + LOOKS);
    }
    // Different words spread over the looks.
    std::sort(picked.begin(), picked.end());
    EXPECT_GT(std::unique(picked.begin(), picked.end()) - picked.begin(), 1);
    // The looks the other teams hold are not drawn; with all taken there is none.
    TArray<const void*> taken;
    for (uint32_t id = LOOK_FIRST; id < LOOK_FIRST + LOOKS - 1; ++id)
        taken.Add(PvpContentRecord(PVP_CONTENT_TYPE_APPEARANCE, id));
    EXPECT_EQ(look(3, TEAM_2, taken), LOOK_FIRST + LOOKS - 1);
    taken.Add(PvpContentRecord(PVP_CONTENT_TYPE_APPEARANCE, LOOK_FIRST + LOOKS - 1));
    EXPECT_EQ(look(3, TEAM_2, taken), 0u);
    // The seed hashes the word, then the team.
    EXPECT_NE(PvpVaraClient::PvpTeamSeed(1, 2), PvpVaraClient::PvpTeamSeed(2, 1));
}

TEST_F(PvpTest, ACountdownStartsExpiresOrStopsAndStoppingNoneTellsNothing) {
    const std::string stop = MsgPeerWriter(914).Packed(0).Bytes();
    ASSERT_TRUE(Feed(stop));
    EXPECT_TRUE(m_lines.Take().empty());
    ASSERT_TRUE(Feed(MsgPeerWriter(914).Packed(500).Bytes()));
    EXPECT_EQ(Pvp()->GetCountdownRemaining(), 500u);
    Step(600);
    ASSERT_TRUE(Feed(MsgPeerWriter(914).Packed(500).Bytes() + stop + stop));
    EXPECT_EQ(m_lines.Take(),
              (std::vector<std::string>{"countdown", "countdown expired", "countdown", "countdown stopped"}));
}

// ---- The tournament configuration ----

struct ConfigCase {
    const char* name;
    const char* xml;
    bool parsed;
    uint32_t flags;
    int32_t teamSize;
    uint32_t timeLimit, respawnTime, respawnType;
    int32_t scoreLimit;
    uint32_t type;
};

TEST_F(PvpTest, ATournamentConfigurationSetsFlagsLimitsAndAdminsFromItsMatchAndGame) {
    const ConfigCase cases[] = {
        {"no glory: stats off; spectators in hex, waves, the game's time limit",
         R"(<T TeamSize="3" TournamentType="Rented"><Match Autobalance="1" Spectators="0x1" RespawnType="Wave" )"
         R"(RespawnTime="10" TimeLimit="12" ScoreLimit="300"/><Vara TimeLimit="15"/></T>)",
         true, 0x401, 3, 15 * 60000, 10000, 2, 300, 3},
        {"glory: stats count; locked gear; defaults", R"(<T Glory="1" TournamentType="Auto"><Match LockGear="1"/><Vara/></T>)",
         true, 0xC0, 5, 0, 0, 1, 500, 1},
        {"glory 0 and disabled stats; ready button in octal, then cleared",
         R"(<T Glory="0"><Match DisableStats="1" ReadyButton="010" Spectators="0"/><Vara ScoreLimit="x"/></T>)", true,
         0x100, 5, 0, 0, 1, 500, 0},
        {"an unknown type, a huge team and a time limit past 32 bits",
         R"(<T TeamSize="100000" TournamentType="Odd"><Match TimeLimit="100000"/><Vara/></T>)", true, 0, 100,
         0xFFFFFFFFu, 0, 1, 500, 0},
        {"no match", R"(<T><Vara/></T>)", false, 0, 5, 0, 0, 0, 0, 0},
        {"no game", R"(<T><Match TimeLimit="2"/></T>)", false, 0, 5, 120000, 0, 1, 500, 0},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pvp()->ResetVara();
        std::string text = c.xml;
        XParser parser;
        const IXmlNode* root = parser.Parse(text.data());
        ASSERT_TRUE(root);
        const unsigned failures = DataCheckGetFailures();
        EXPECT_EQ(Pvp()->ParseTournamentConfig(root), c.parsed);
        EXPECT_EQ(DataCheckGetFailures(), failures + (c.parsed ? 0 : 1));
        const PvpVara& config = Pvp()->GetConfig();
        EXPECT_EQ(config.Flags, c.flags);
        EXPECT_EQ(config.TeamSize, c.teamSize);
        EXPECT_EQ(config.TimeLimit, c.timeLimit);
        EXPECT_EQ(config.RespawnTime, c.respawnTime);
        EXPECT_EQ(config.RespawnType, c.respawnType);
        EXPECT_EQ(config.ScoreLimit, c.scoreLimit);
        EXPECT_EQ(config.Type, c.type);
    }
    m_log.Take();
}

TEST_F(PvpTest, TheOwnerAndListedAdminsAreAdminsAndTheTournamentIdIsKept) {
    const char* owner = "00000009-0000-0000-0000-000000000000";
    const std::string xml = std::string(R"(<T OwnerId=")") + owner + R"(" TournId="01020304-0506-0708-090A-0B0C0D0E0F10">)" +
                            R"(<Match/><Vara/><Admins><Player>00000007-0000-0000-0000-000000000000</Player>)" +
                            R"(<Player>not a guid</Player></Admins></T>)";
    ASSERT_TRUE(Feed(Player(1, 7) + Player(2, 8) + Player(3, 9) + Config(xml)));
    EXPECT_EQ(Pvp()->GetTournamentId().data1, 0x01020304u);
    EXPECT_EQ(Pvp()->GetOwnerId().data1, 9u);
    EXPECT_TRUE(Pvp()->GetPlayer(1)->IsAdmin());
    EXPECT_FALSE(Pvp()->GetPlayer(2)->IsAdmin());
    EXPECT_TRUE(Pvp()->GetPlayer(3)->IsAdmin());
    // A player who comes later is an admin as it arrives.
    ASSERT_TRUE(Feed(Player(4, 7)));
    EXPECT_TRUE(Pvp()->GetPlayer(4)->IsAdmin());
}

TEST_F(PvpTest, AConfigurationMakesTheNeutralTeamAndOneThatDoesNotParseKeepsTheOldOne) {
    ASSERT_TRUE(Feed(Config(R"(<T TeamSize="4"><Match Spectators="1"/><Vara/></T>)", 77, 1)));
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"config"}));
    ASSERT_TRUE(Pvp()->GetNeutral());
    EXPECT_TRUE(Pvp()->GetNeutral()->IsNeutralTeam());
    EXPECT_EQ(Pvp()->GetTeamByDef(Team(NEUTRAL)), Pvp()->GetNeutral());
    EXPECT_EQ(Pvp()->GetConfigWord(), 77u);
    EXPECT_EQ(PvpContentUid(Pvp()->GetGameDef()), GAME);
    EXPECT_FALSE(Pvp()->IsClientFlag1Clear());
    const uint32_t drops = DropsDuring([&] {
        ASSERT_TRUE(Feed(Config("<T TeamSize=\"9\"><Match", 5, 0) + Config("<T><Vara/></T>", 5, 0)));
    });
    EXPECT_EQ(drops, 2u);
    EXPECT_EQ(Pvp()->GetConfig().TeamSize, 4);
    EXPECT_EQ(Pvp()->GetConfigWord(), 77u);
    EXPECT_TRUE(m_lines.Take().empty());
    m_log.Take();
}

// ---- Players and teams ----

TEST_F(PvpTest, TeamsSortByNumberAndPlayersMoveBetweenThemOnceEach) {
    ASSERT_TRUE(Feed(TeamValue(TEAM_2, 4) + TeamValue(TEAM_1, 5) + TeamValue(TEAM_2, 6)));
    ASSERT_EQ(Pvp()->GetTeamCount(), 2u);
    EXPECT_EQ(Uid(Pvp()->GetTeam(0)), "11");
    EXPECT_EQ(Uid(Pvp()->GetTeam(1)), "12");
    EXPECT_EQ(Pvp()->GetTeam(1)->GetTeamInfoValue(), 6u);
    ASSERT_TRUE(Feed(Player(1, 1) + Player(2, 2) + Player(3, 3) + Move(3, TEAM_1) + Move(3, TEAM_1) + Move(3, TEAM_2)));
    EXPECT_EQ(Pvp()->GetTeam(0)->GetPlayerCount(), 0u);
    EXPECT_EQ(Pvp()->GetTeam(1)->GetPlayer(0), Pvp()->GetPlayer(3));
    // Removing the first of three puts the last in its place.
    ASSERT_TRUE(Feed(MsgPeerWriter(919).Packed(1).Bytes() + MsgPeerWriter(919).Packed(1).Bytes()));
    EXPECT_EQ(Pvp()->GetPlayerAt(0).uniqueId, 3u);
    EXPECT_EQ(Pvp()->GetPlayerAt(1).uniqueId, 2u);
    // Removing a player takes it off its team.
    ASSERT_TRUE(Feed(MsgPeerWriter(919).Packed(3).Bytes()));
    EXPECT_EQ(Pvp()->GetTeam(1)->GetPlayerCount(), 0u);
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"team-value 12 4 31", "team-value 11 5 31",
                                                        "team-value 12 6 31", "added 1", "added 2", "added 3",
                                                        "moved 3 11", "moved 3 12", "removed 1", "moved 3 none",
                                                        "removed 3"}));
}

TEST_F(PvpTest, ABotStaysOffTheNeutralTeamAndATeamOnNoRecordIsNoTeam) {
    ASSERT_TRUE(Feed(Config("<T><Match/><Vara/></T>") + TeamValue(TEAM_1) + Player(1, 1, true) + Player(2, 2)));
    m_lines.Take();
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Move(1, NEUTRAL))); }), 1u);
    EXPECT_EQ(Pvp()->GetPlayer(1)->GetTeam(), nullptr);
    ASSERT_TRUE(Feed(Move(1, TEAM_1) + Move(2, NEUTRAL) + Move(2, 99)));
    EXPECT_EQ(Uid(Pvp()->GetPlayer(1)->GetClientTeam()), "11");
    EXPECT_EQ(Pvp()->GetPlayer(2)->GetTeam(), nullptr);
    // 930 on no team record is dropped; no team is made.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(TeamValue(99))); }), 1u);
    EXPECT_EQ(Pvp()->GetTeamCount(), 1u);
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"moved 1 11", "moved 2 13", "moved 2 none"}));
    m_log.Take();
}

TEST_F(PvpTest, PlayerMessagesReachTheirPlayerAndThoseForNobodyAreIgnored) {
    ASSERT_TRUE(Feed(Player(1, 1)));
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Player(1, 9))); }), 1u);
    EXPECT_EQ(Pvp()->GetPlayer(1)->GetIdentity().data1, 1u);
    const std::string info = MsgPeerWriter(917).Packed(40).String(u"Ada").Packed(6).Byte(2).Packed(1).Bytes();
    ASSERT_TRUE(Feed(info));
    const PvpVaraClient::CPlayer* one = Pvp()->GetPlayer(1);
    EXPECT_EQ(std::u16string(one->GetName()), u"Ada");
    EXPECT_EQ(one->GetAgentId(), 40u);
    EXPECT_EQ(one->GetPlayerId(), 6u);
    EXPECT_EQ(one->GetNameFlag(), 2u);
    ASSERT_TRUE(Feed(MsgPeerWriter(922).Packed(1).Byte(1).Bytes() + MsgPeerWriter(923).Packed(1).Byte(1).Bytes() +
                     MsgPeerWriter(925).Packed(1).Byte(3).Packed(4).Packed(5).Packed(6).Bytes() +
                     MsgPeerWriter(926).Packed(8).Packed(1).Packed(STAT_A).Bytes() +
                     MsgPeerWriter(924).Packed(1).Packed(1000).Bytes()));
    EXPECT_EQ(one->GetFlags() & 0xC, 0xCu);
    EXPECT_EQ(one->GetValueA(), 3u);
    EXPECT_EQ(one->GetValueD(), 6u);
    EXPECT_EQ(one->GetStat(Stat(STAT_A)), 8u);
    EXPECT_FALSE(one->IsRespawnIdle());
    Step(1100);
    EXPECT_TRUE(one->IsRespawnIdle());
    // Cleared (920): no name, no ids; the player stays.
    ASSERT_TRUE(Feed(MsgPeerWriter(920).Packed(1).Bytes()));
    EXPECT_FALSE(one->IsPresent());
    EXPECT_EQ(std::u16string(one->GetName()), u"");
    // For nobody: ignored, no drop.
    EXPECT_EQ(DropsDuring([&] {
                  ASSERT_TRUE(Feed(MsgPeerWriter(920).Packed(5).Bytes() + MsgPeerWriter(922).Packed(5).Byte(1).Bytes() +
                                   MsgPeerWriter(919).Packed(5).Bytes()));
              }),
              0u);
    // A stat on no stat record is dropped.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(926).Packed(8).Packed(1).Packed(99).Bytes())); }), 1u);
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"added 1", "info 1", "bit2 1", "bit3 1", "values 1", "stat 1 21",
                                                        "respawn 1", "respawned 1", "info 1"}));
    m_log.Take();
}

TEST_F(PvpTest, TeamStatsOnlyOnListedTeamsTheVictorOnceAndCustomValuesUntilTheGameEnds) {
    ASSERT_TRUE(Feed(TeamValue(TEAM_1) + TeamValue(UNLISTED)));
    m_lines.Take();
    ASSERT_TRUE(Feed(MsgPeerWriter(915).Packed(9).Packed(STAT_A).Packed(TEAM_1).Bytes() +
                     MsgPeerWriter(915).Packed(9).Packed(STAT_A).Packed(UNLISTED).Bytes() +
                     MsgPeerWriter(916).Word(3).Packed(STAT_B).Byte(2).Bytes() +
                     MsgPeerWriter(921).Word(2).Packed(60).Bytes()));
    EXPECT_EQ(Pvp()->GetTeamStat(Pvp()->GetTeamByDef(Team(TEAM_1)), Stat(STAT_A)), 9u);
    EXPECT_EQ(Pvp()->GetTeamStat(Pvp()->GetTeamByDef(Team(UNLISTED)), Stat(STAT_A)), 0u);
    EXPECT_EQ(Pvp()->GetDisplayKind(), 2u);
    EXPECT_EQ(Pvp()->GetDisplayValue(), 60u);
    const std::string custom = MsgPeerWriter(932).Packed(TEAM_1).Word(1).Word(2).Packed(10).Bytes();
    ASSERT_TRUE(Feed(custom + MsgPeerWriter(932).Packed(TEAM_1).Word(1).Word(2).Packed(20).Bytes() +
                     MsgPeerWriter(932).Packed(TEAM_1).Word(2).Word(1).Packed(30).Bytes()));
    ASSERT_TRUE(Pvp()->GetCustomValue(Team(TEAM_1), 1, 2));
    EXPECT_EQ(*Pvp()->GetCustomValue(Team(TEAM_1), 1, 2), 20u);
    EXPECT_EQ(Pvp()->GetCustomValueCount(), 2u);
    EXPECT_EQ(Pvp()->GetCustomValue(Team(TEAM_2), 1, 2), nullptr);
    // The victor once: a second naming is dropped and the first stays.
    ASSERT_TRUE(Feed(MsgPeerWriter(931).Packed(TEAM_1).Bytes()));
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(931).Packed(UNLISTED).Bytes())); }), 1u);
    EXPECT_EQ(Uid(Pvp()->GetVictorTeam()), "11");
    // The game's end (state 7) clears the custom values.
    ASSERT_TRUE(Feed(State(7)));
    EXPECT_EQ(Pvp()->GetCustomValueCount(), 0u);
    EXPECT_TRUE(Pvp()->IsFinished());
    EXPECT_EQ(m_lines.Take(),
              (std::vector<std::string>{"team-stat 11 21 9", "team-stat 11 21 9", "team-stat 14 21 9", "announced 2 3 22",
                                        "display", "custom 11 1 2 10", "custom 11 1 2 20", "custom 11 2 1 30",
                                        "victor 11", "state 7"}));
    m_log.Take();
}

TEST_F(PvpTest, CustomValuesWhoseWordsHashAlikeKeepTheirOwnValues) {
    // Two (a, b) pairs of team 11 whose three words hash to the same 32 bits.
    std::unordered_map<uint32_t, uint32_t> seen;
    uint32_t first = 0, second = 0;
    for (uint32_t pair = 0; pair < 0x40000 && first == second; ++pair) {
        const uint32_t words[3] = {TEAM_1, pair & 0xFFFF, pair >> 16};
        const auto [at, added] = seen.emplace(HashBytes(words, sizeof words), pair);
        if (!added)
            first = at->second, second = pair;
    }
    ASSERT_NE(first, second);
    const auto custom = [](uint32_t pair, uint32_t value) {
        return MsgPeerWriter(932).Packed(TEAM_1).Word(pair & 0xFFFF).Word(pair >> 16).Packed(value).Bytes();
    };
    ASSERT_TRUE(Feed(custom(first, 1) + custom(second, 2)));
    const auto stored = [](uint32_t pair) {
        return Pvp()->GetCustomValue(Team(TEAM_1), static_cast<uint16_t>(pair & 0xFFFF), static_cast<uint16_t>(pair >> 16));
    };
    ASSERT_TRUE(stored(first) && stored(second));
    EXPECT_EQ(*stored(first), 1u);
    EXPECT_EQ(*stored(second), 2u);
    m_lines.Take();
}

// ---- The team rules of the local player's requests ----

TEST_F(PvpTest, JoiningATeamFollowsItsSizeTheBalanceAndTheSpectatorRule) {
    // The local player (identity 5), two others on team 1 and one on team 2.
    ASSERT_TRUE(Feed(Config("<T TeamSize=\"3\"><Match/><Vara/></T>") + TeamValue(TEAM_1) + TeamValue(TEAM_2)));
    ASSERT_TRUE(Feed(Player(1, 1) + Player(2, 2) + Player(3, 3) + Player(5, 5) + Move(1, TEAM_1) + Move(2, TEAM_1) +
                     Move(3, TEAM_2)));
    const CTeam* one = Pvp()->GetTeamByNumber(1);
    const CTeam* two = Pvp()->GetTeamByNumber(2);
    const CTeam* neutral = Pvp()->GetNeutral();
    EXPECT_FALSE(Pvp()->CanJoinTeam(two));  // no local player yet
    CharPlayer(50, 5, true);
    ASSERT_EQ(Pvp()->GetLocalPlayer(), Pvp()->GetPlayer(5));
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t teamSize;
        bool one, two, neutral;
    };
    const Case cases[] = {
        {"free choice", 0, 3, true, true, false},
        {"team 1 full", 0, 2, false, true, false},
        {"auto-balance: only the smaller team", PvpVaraCommon::CONFIG_AUTOBALANCE, 5, false, true, false},
        {"spectators with more than one player", PvpVaraCommon::CONFIG_SPECTATORS, 5, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pvp()->Config().Flags = c.flags;
        Pvp()->Config().TeamSize = c.teamSize;
        EXPECT_EQ(Pvp()->CanJoinTeam(one), c.one);
        EXPECT_EQ(Pvp()->CanJoinTeam(two), c.two);
        EXPECT_EQ(Pvp()->CanJoinTeam(neutral), c.neutral);
    }
    // On team 2 with auto-balance: only to a team smaller than team 2 (now 2 players).
    Pvp()->Config().Flags = PvpVaraCommon::CONFIG_AUTOBALANCE;
    ASSERT_TRUE(Feed(Move(5, TEAM_2)));
    EXPECT_FALSE(Pvp()->CanJoinTeam(two));
    EXPECT_FALSE(Pvp()->CanJoinTeam(one));
    EXPECT_FALSE(Pvp()->CanSwitchTeam());
    ASSERT_TRUE(Feed(Move(1, TEAM_2)));
    EXPECT_TRUE(Pvp()->CanJoinTeam(one));
    EXPECT_TRUE(Pvp()->CanSwitchTeam());
    // A game that keeps players on their team.
    Pvp()->Config().Flags = PvpVaraCommon::CONFIG_NO_TEAM_CHANGE;
    EXPECT_FALSE(Pvp()->CanJoinTeam(one));
}

TEST_F(PvpTest, OnlyPlayersOffTheNeutralTeamWithAPlayerRecordCanBeSpectated) {
    ASSERT_TRUE(Feed(Config("<T><Match Spectators=\"1\"/><Vara/></T>") + Player(1, 1) + Player(2, 2) +
                     Move(1, NEUTRAL) + Move(2, NEUTRAL)));
    for (uint32_t id : {1u, 2u})
        ASSERT_TRUE(Feed(MsgPeerWriter(917).Packed(0).String(u"").Packed(60 + id).Byte(0).Packed(id).Bytes()));
    CharPlayer(61, 1, false);
    CharPlayer(62, 2, false);
    // Everybody neutral: nobody to watch (nothing is sent either way without a game connection).
    EXPECT_FALSE(Pvp()->SpectateRandomPlayer());
    EXPECT_EQ(std::u16string(Pvp()->GetPlayer(1)->GetName()), u"Someone");
}

// The match shown to its observer: off until turned on, told once per
// change, off again when the game is left; a camera whose request did not
// go out is not the one watched from.
TEST_F(PvpTest, TheMatchViewIsToldOnChangesAndEndsWithTheGameAndAnUnsentCameraIsNotWatched) {
    struct : PvpVaraClient::IContextNotify {
        void OnMatchViewChanged(bool on) override { told.push_back(on); }
        std::vector<bool> told;
    } listener;
    Pvp()->AddNotify(&listener);
    EXPECT_FALSE(Pvp()->IsMatchView());
    Pvp()->SetMatchView(true);
    Pvp()->SetMatchView(true);
    EXPECT_TRUE(Pvp()->IsMatchView());
    const void* camera = PvpContentRecord(PVP_CONTENT_TYPE_CAMERA, CAMERA);
    ASSERT_TRUE(camera);
    EXPECT_FALSE(Pvp()->SelectCamera(camera));  // no game connection
    EXPECT_EQ(Pvp()->GetObservedCamera(), nullptr);
    Pvp()->Detach();
    EXPECT_FALSE(Pvp()->IsMatchView());
    EXPECT_EQ(listener.told, (std::vector<bool>{true, false}));
    Pvp()->RemoveNotify(&listener);
}

// ---- The controlled character ----

class PvpCharacterTest : public PvpTest {
protected:
    void SetUp() override {
        chartest::AgentsStartup();  // before the fixture makes its property context
        PvpTest::SetUp();
        chartest::UsePlacedControllers();
    }
    void TearDown() override {
        Pvp()->Detach();
        chartest::RemoveAll();
        chartest::Collect();
        PvpTest::TearDown();
    }
};

TEST_F(PvpCharacterTest, TheControlledCharactersHoldAndItsEndRefreshTheGameUntilItIsGone) {
    CharClient::CContext* characters = CharClientContext();
    ASSERT_NE(chartest::CreateChar(50, 2u << 28 | 55), nullptr);
    CharClient::CCharacter* hero = characters->CharacterGet(50);
    ASSERT_TRUE(hero && hero->FinalizeCreate());
    characters->SetControlledCharacter(hero);
    Pvp()->EnterMap();
    EXPECT_EQ(Pvp()->GetControlledCharacter(), hero);
    EXPECT_EQ(m_lines.refreshes, 1u);
    // Off a PvP map, a free character may leave; PvP rules do not apply there.
    EXPECT_TRUE(Pvp()->CanLeave());
    EXPECT_FALSE(Pvp()->CanRequest291());
    hero->SetState20(true);
    EXPECT_FALSE(Pvp()->CanLeave());
    hero->SetState20(false);
    EXPECT_EQ(m_lines.refreshes, 3u);
    // Its other changes are not the game's business.
    hero->SetState200(4);
    EXPECT_EQ(m_lines.refreshes, 3u);
    characters->SetControlledCharacter(nullptr);
    ASSERT_TRUE(chartest::Remove(50));
    chartest::Collect();
    EXPECT_EQ(Pvp()->GetControlledCharacter(), nullptr);
    EXPECT_EQ(m_lines.refreshes, 4u);
}

// The view at the origin; a point's screen position is its x and y over
// 1000; the listed points are out of sight.
class CFakeView final : public PvpVaraClient::ISpectatorView {
public:
    bool GetViewPosition(float out[3]) override {
        out[0] = out[1] = out[2] = 0;
        return true;
    }
    bool GetScreenPoint(const float world[3], float out[2]) override {
        out[0] = world[0] / 1000, out[1] = world[1] / 1000;
        return true;
    }
    bool HasLineOfSight(const float*, const float to[3]) override {
        for (float x : blocked)
            if (to[0] == x)
                return false;
        return true;
    }
    void MoveViewTo(const float at[3]) override { moved = at[0]; }
    std::vector<float> blocked;
    float moved = -1;
};

// Entering a map builds the game's stat tables: the points of the map's
// stats, and which stat each progress definition counts, the PvP
// definition's lists too. An old map record without the stat list reads as
// none, not as the bytes of the record after it.
TEST_F(PvpTest, EnteringAMapTakesItsStatPointsAndWhichStatEachProgressCounts) {
    const auto progress = [](uint32_t id) { return ContentContext()->FindByDataId(PVP_CONTENT_TYPE_PROGRESS, id); };
    const auto enter = [this](uint32_t map) {
        return Feed(MsgPeerWriter(810).Packed(77).Packed(map).Packed(2004).Packed(3).Byte(1).Byte(0).Bytes());
    };
    const unsigned failures = DataCheckGetFailures();
    ASSERT_TRUE(enter(MAP_SHORT));
    ASSERT_NE(MissionCliGetMapDef(), nullptr);
    Pvp()->EnterMap();
    EXPECT_EQ(Pvp()->GetStatValue(Stat(STAT_A)), 0u);
    EXPECT_EQ(Pvp()->GetStatValue(Stat(STAT_B)), 0u);
    EXPECT_EQ(Pvp()->GetProgressStat(progress(PROGRESS_A)), nullptr);
    EXPECT_EQ(Pvp()->GetProgressStat(progress(PROGRESS_B)), Stat(STAT_B));
    EXPECT_EQ(Pvp()->GetProgressStat(progress(PROGRESS_C)), Stat(STAT_C));
    ASSERT_TRUE(enter(MAP_STATS));
    Pvp()->EnterMap();
    EXPECT_EQ(Pvp()->GetStatValue(Stat(STAT_A)), 3u);
    EXPECT_EQ(Pvp()->GetStatValue(Stat(STAT_B)), 5u);
    EXPECT_EQ(Pvp()->GetStatValue(Stat(STAT_C)), 0u);
    for (const auto& [id, stat] : {std::pair{PROGRESS_A, STAT_A}, {PROGRESS_B, STAT_B}, {PROGRESS_C, STAT_C}})
        EXPECT_EQ(Pvp()->GetProgressStat(progress(id)), Stat(stat)) << id;
    EXPECT_EQ(DataCheckGetFailures(), failures);
    // A player's score weighs his stats by the map's points: 2 x 3 + 1 x 5.
    ASSERT_TRUE(Feed(Player(1, 5) + MsgPeerWriter(926).Packed(2).Packed(1).Packed(STAT_A).Bytes() +
                     MsgPeerWriter(926).Packed(1).Packed(1).Packed(STAT_B).Bytes()));
    ASSERT_NE(Pvp()->FindPlayer(1u), nullptr);
    EXPECT_EQ(Pvp()->FindPlayer(1u)->GetStatScore(), 11u);
}

TEST_F(PvpCharacterTest, TheSpectatorKeysTakeTheNearestCameraInSightAndThePlayerNearestTheScreensMark) {
    CFakeView view;
    EXPECT_EQ(Pvp()->FindNearestCamera(), nullptr);  // no view yet
    PvpVaraClient::PvpSetSpectatorView(&view);
    view.blocked = {50};
    EXPECT_EQ(PvpContentUid(Pvp()->FindNearestCamera()), CAMERA);
    view.blocked = {50, 100};
    EXPECT_EQ(Pvp()->FindNearestCamera(), nullptr);  // the other one is too far
    // Players 1 to 5 on characters 50 to 54; player 3 is neutral, 4 too far, 5 off screen.
    ASSERT_TRUE(Feed(Config("<T><Match Spectators=\"1\"/><Vara/></T>") + TeamValue(TEAM_1)));
    const float at[][2] = {{400, 400}, {600, 500}, {500, 500}, {3900, 500}, {1500, 0}};
    for (uint32_t i = 0; i < 5; ++i) {
        CAgent* agent = chartest::CreateChar(50 + i, 2u << 28 | 55);
        ASSERT_TRUE(agent && CharClientContext()->CharacterGet(50 + i)->FinalizeCreate());
        chartest::SetPosition(agent, at[i][0], at[i][1]);
        CharPlayer(61 + i, static_cast<uint8_t>(i + 1), false)->SetCharOwned(50 + i);
        ASSERT_TRUE(Feed(Player(i + 1, static_cast<uint8_t>(i + 1)) + Move(i + 1, i == 2 ? NEUTRAL : TEAM_1) +
                         MsgPeerWriter(917).Packed(0).String(u"").Packed(61 + i).Byte(0).Packed(i + 1).Bytes()));
    }
    view.blocked = {};
    const CharClient::CPlayer* watched = Pvp()->FindPlayerInView();
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->GetPlayerId(), 62u);
    view.blocked = {600};
    EXPECT_EQ(Pvp()->FindPlayerInView()->GetPlayerId(), 61u);
    // Nobody on screen and in sight: nobody.
    view.blocked = {600, 400};
    EXPECT_EQ(Pvp()->FindPlayerInView(), nullptr);
    PvpVaraClient::PvpSetSpectatorView(nullptr);
    m_log.Take();
}

// ---- Texts ----

TEST_F(PvpTest, FixedRecordsAreFoundByTheirGuidsAndOfTheirTypeOnly) {
    EXPECT_EQ(PvpContentUid(PvpGetNeutralTeamDef()), NEUTRAL);
    EXPECT_EQ(PvpTeamNumberOf(Team(TEAM_2)), 2u);
    EXPECT_EQ(PvpTeamNumberOf(Team(UNLISTED)), 0u);
    EXPECT_EQ(PvpContentUid(PvpGetFixedRecord(true)), 0u);  // its Guid names a record of another type
    EXPECT_EQ(PvpGetFixedRecord(false), nullptr);
    EXPECT_EQ(PvpContentUid(PvpGetSpecialRecord()), VALUE_RECORD);
    EXPECT_EQ(PvpContentUid(PvpFindLinkedRecord(5, 6)), 72u);
    EXPECT_EQ(PvpFindLinkedRecord(6, 5), nullptr);
    EXPECT_NE(PvpGetTeamColourSet(1), nullptr);
    EXPECT_EQ(PvpGetTeamColourSet(2), nullptr);  // the content has none
}

TEST_F(PvpTest, TheTournamentPanelsListTheirDescriptionRecordsOneFourTwoThree) {
    const unsigned failures = DataCheckGetFailures();
    // Record 4 is not in the content: logged, none.
    const uint32_t expected[4] = {101, 0, 102, 103};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(PvpContentUid(TournamentClient::CContext::GetDescription(i)), expected[i]) << i;
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    EXPECT_EQ(TournamentClient::CContext::GetDescription(4), nullptr);
    EXPECT_EQ(PvpGetTournamentDescription(0), nullptr);
    EXPECT_EQ(DataCheckGetFailures(), failures + 2);
    m_log.Take();
}

TEST(PvpConstTest, UnknownValuesAnswerTheirTablesGenericText) {
    EXPECT_EQ(PvpTypeTextId(9), PvpTypeTextId(0));
    EXPECT_EQ(PvpTypeTextId(6), PvpPairTextAId(3));
    EXPECT_EQ(PvpTypeTextId(10), PvpPairTextAId(4));
    EXPECT_NE(PvpPairTextBId(3), PvpPairTextAId(3));
    EXPECT_EQ(PvpPairTextBId(7), PvpTypeTextId(0));
    std::vector<uint32_t> own;
    for (uint32_t type : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 10u, 11u, 12u, 13u})
        own.push_back(PvpTypeTextId(type));
    std::sort(own.begin(), own.end());
    EXPECT_EQ(std::unique(own.begin(), own.end()), own.end());
    EXPECT_EQ(std::count(own.begin(), own.end(), PVP_TEXT_TYPE_GENERIC), 0);
    EXPECT_EQ(PvpFlagTextId(3, false), PvpFlagTextId(1, true));
    EXPECT_EQ(PvpFlagTextId(4, false), PvpFlagTextId(2, false));
    EXPECT_NE(PvpFlagTextId(3, true), PvpFlagTextId(1, true));
    EXPECT_EQ(PvpFlagTextId(0, false), PvpFlagTextId(9, true));
    const unsigned failures = DataCheckGetFailures();
    EXPECT_EQ(PvpTypeTextId(14), PVP_TEXT_TYPE_GENERIC);
    EXPECT_EQ(PvpProfessionCheck(9), 9u);
    EXPECT_EQ(PvpProfessionCheck(10), 0u);
    EXPECT_EQ(DataCheckGetFailures(), failures + 2);
    EXPECT_EQ(PvpGetTeamColourSet(0), nullptr);
}

// ---- Names and emblems ----

std::u16string PvpWordsOf(TextCoded coded) { return coded.words ? coded.words : u""; }

std::u16string PvpLiteral(const char16_t* name) {
    TArray<char16_t> buffer;
    return PvpWordsOf(TextSetBufferStrWithParams(&buffer, WLD_TEXT_LITERAL,
                                              {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(name))}));
}

// 918 for a player of a guild team: the guild's first byte and the team number.
std::string PvpGuildPlayer(uint32_t uniqueId, uint8_t identity, uint8_t guild, uint32_t guildTeam) {
    std::string head(16, '\0'), guildId(16, '\0');
    head[4] = static_cast<char>(identity);
    guildId[0] = static_cast<char>(guild);
    return MsgPeerWriter(918)
        .Raw(guildId)
        .Packed(guildTeam)
        .Byte(0)
        .Raw(head)
        .Packed(0)
        .Raw(std::string(16, '\0'))
        .Packed(uniqueId)
        .Bytes();
}

Guid PvpGuildId(uint8_t first) {
    uint8_t bytes[16] = {first};
    Guid guid;
    std::memcpy(&guid, bytes, sizeof guid);
    return guid;
}

void PvpPackEvent(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
}

// The game with the portal's users beside it.
class PvpPortalTest : public PvpTest {
protected:
    static constexpr char CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";
    void SetUp() override {
        PortalModelStartup();
        PortalClientContextStartup();
        PortalClient::ContextHooks hooks;
        hooks.clientUserId = [] {
            Guid guid = {};
            GuidFromStr(CLIENT_ID, &guid);
            return guid;
        };
        PortalClientSetContextHooks(hooks);
        PvpTest::SetUp();
    }
    void TearDown() override {
        PvpTest::TearDown();
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
};

TEST_F(PvpPortalTest, APlayerShowsTheServersNameThenHisPlayersThenHisAccountsElseTheNamelessText) {
    PortalClient::CContext* portal = PortalClientContextGet();
    ASSERT_NE(portal, nullptr);
    // Player 7's account (identity 3) is known to the portal by its account
    // name, as one of the client's contacts.
    CharClientContext()->PlayerCreate(6, u"Someone", Identity(2), 0);
    CharClientContext()->PlayerCreate(7, u"", Identity(3), 0);
    char text[40];
    GuidToStr(Identity(3), text, sizeof text);
    const std::string user = std::string("<Event><UserId>") + CLIENT_ID +
                             "</UserId><UserName>Me.1000</UserName><NewBeginning/><Contacts><User><UserId>" + text +
                             "</UserId><UserName>Kestrel.4021</UserName><Relation><Follow/></Relation></User>"
                             "</Contacts></Event>";
    XParser parser(1 << 16, 1 << 16);
    TArray<uint8_t> buffer;
    portal->OnPortalNetEvent(91, nullptr, 0);  // logged in
    PlEventPackUser(parser.Parse(const_cast<char*>(user.data())), &buffer, 0, 0, &PvpPackEvent, portal);
    ASSERT_NE(portal->FindUser(Identity(3)), nullptr);
    const auto info = [](uint32_t uniqueId, const char16_t* name, uint32_t playerId) {
        return MsgPeerWriter(917).Packed(0).String(name).Packed(playerId).Byte(0).Packed(uniqueId).Bytes();
    };
    ASSERT_TRUE(Feed(Player(1, 1) + Player(2, 2) + Player(3, 3) + Player(4, 4) + info(1, u"Ada", 6) + info(2, u"", 6) +
                     info(3, u"", 7) + info(4, u"", 99)));
    TArray<char16_t> words;
    char16_t shown[72];
    PlUtilGetUserDisplayName(u"Kestrel.4021", shown, 72, false);
    ASSERT_NE(shown[0], 0);
    const struct {
        uint32_t uniqueId;
        std::u16string expected;
    } cases[] = {
        {1, PvpLiteral(u"Ada")},      // the server's name first
        {2, PvpLiteral(u"Someone")},  // then the character model's player's
        {3, PvpLiteral(shown)},       // then his account's, as the portal shows it
        {4, PvpWordsOf(TextEncodeStr(PvpVaraClient::PVP_TEXT_PLAYER_NAMELESS))},  // nobody known
    };
    for (const auto& c : cases)
        EXPECT_EQ(PvpWordsOf(Pvp()->GetPlayer(c.uniqueId)->GetNameText(&words)), c.expected) << c.uniqueId;
    m_lines.Take();
}

TEST_F(PvpTest, ATeamIsNamedForTheGuildOfMostOfItsPlayersElseForItsFirstPlayer) {
    GuildClient::CContext* guilds = GuildClientContext();
    ASSERT_NE(guilds, nullptr);
    guilds->FindOrCreateGuild(PvpGuildId(0x41))->SetNameAndTag(u"Night Watch", u"NW");
    TArray<char16_t> words, expected;
    const std::u16string nightWatch = PvpWordsOf(guilds->FindGuild(PvpGuildId(0x41))->GetNameText(&expected));
    ASSERT_TRUE(Feed(TeamValue(TEAM_1) + TeamValue(TEAM_2)));
    const CTeam* one = Pvp()->GetTeamByNumber(1);
    const CTeam* two = Pvp()->GetTeamByNumber(2);
    ASSERT_TRUE(one && two);
    // No players: no name, no guild.
    EXPECT_EQ(PvpWordsOf(one->GetNameText(&words)), u"");
    // Team 1: a player of an unknown guild (0x42) first, two of the Night
    // Watch's guild team 3 after him: two of three is most.
    ASSERT_TRUE(Feed(PvpGuildPlayer(1, 1, 0x42, 1) + PvpGuildPlayer(2, 2, 0x41, 3) + PvpGuildPlayer(3, 3, 0x41, 3) +
                     Move(1, TEAM_1) + Move(2, TEAM_1) + Move(3, TEAM_1)));
    EXPECT_EQ(PvpWordsOf(one->GetNameText(&words)), nightWatch);
    // The team's guild team is its first player's: a guild nobody knows.
    Guid guild;
    uint32_t number = 0;
    ASSERT_TRUE(one->GetGuildTeam(&guild, &number));
    EXPECT_EQ(guild.data1, 0x42u);
    EXPECT_EQ(number, 1u);
    EXPECT_EQ(PvpWordsOf(one->GetGuildText(&words)), u"");
    // Team 2: two of the Night Watch among four is not most; the first
    // player (named by the server) names the team. Its guild text is the
    // first player's guild.
    ASSERT_TRUE(Feed(PvpGuildPlayer(4, 4, 0x41, 3) + PvpGuildPlayer(5, 5, 0, 0) + PvpGuildPlayer(6, 6, 0x41, 3) +
                     PvpGuildPlayer(7, 7, 0, 0) + MsgPeerWriter(917).Packed(0).String(u"Bo").Packed(0).Byte(0).Packed(4).Bytes() +
                     Move(4, TEAM_2) + Move(5, TEAM_2) + Move(6, TEAM_2) + Move(7, TEAM_2)));
    EXPECT_EQ(PvpWordsOf(two->GetNameText(&words)), PvpLiteral(u"Bo"));
    EXPECT_EQ(PvpWordsOf(two->GetGuildText(&words)), nightWatch);
    m_lines.Take();
}

TEST_F(PvpTest, ATeamsEmblemIsItsGuildsElseDrawnFromItsLookTheSameOnEveryClient) {
    ASSERT_TRUE(Feed(Config("<T><Match/><Vara/></T>", 7) + TeamValue(TEAM_1) + PvpGuildPlayer(1, 1, 0x41, 3) + Move(1, TEAM_1)));
    CTeam* one = Pvp()->GetTeamByNumber(1);
    ASSERT_NE(one, nullptr);
    PvpVaraClient::PvpTeamEmblem emblem;
    // Without a guild emblem and without a look: none.
    EXPECT_FALSE(one->GetAppearance(&emblem));
    // A look: drawn from the content's backgrounds and team 1's colours,
    // with the emblem colour in the second or third place, by the seed of
    // the configuration word and the team.
    one->SetAppearanceDef(PvpContentRecord(PVP_CONTENT_TYPE_APPEARANCE, LOOK_FIRST + 1));
    ASSERT_TRUE(one->GetAppearance(&emblem));
    EXPECT_EQ(emblem.emblem, LOOK_FIRST + 1 + 100);
    EXPECT_GE(emblem.background, 91u);
    EXPECT_LE(emblem.background, 93u);
    EXPECT_GE(emblem.colours[0], 81u);
    EXPECT_LE(emblem.colours[0], 84u);
    EXPECT_TRUE((emblem.colours[1] == 89u) != (emblem.colours[2] == 89u));
    EXPECT_LT(emblem.flipFlags, 8u);
    // Another client (the same word) draws the same; the draws of other
    // words are not all the same one.
    PvpVaraClient::PvpTeamEmblem again;
    ASSERT_TRUE(one->GetAppearance(&again));
    EXPECT_EQ(again, emblem);
    bool differs = false;
    for (uint32_t word = 8; word < 16 && !differs; ++word) {
        ASSERT_TRUE(Feed(Config("<T><Match/><Vara/></T>", word)));
        ASSERT_TRUE(one->GetAppearance(&again));
        differs = !(again == emblem);
    }
    EXPECT_TRUE(differs);
    // The team's guild has an emblem: it is the team's.
    GuildClient::CGuild* guild = GuildClientContext()->FindOrCreateGuild(PvpGuildId(0x41));
    const int32_t colours[3] = {5, 6, 7};
    guild->GetEmblem().Set(12, 34, colours, 3);
    ASSERT_TRUE(one->GetAppearance(&emblem));
    EXPECT_EQ(emblem, (PvpVaraClient::PvpTeamEmblem{12, 34, {5, 6, 7}, 3}));
    m_lines.Take();
    m_log.Take();
}

}  // namespace
}  // namespace pvptest
