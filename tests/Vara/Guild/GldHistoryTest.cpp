// History entries, the accumulating currency and collection records.
#include <gtest/gtest.h>

#include <string>

#include "Vara/Guild/GldHistory.h"
#include "Vara/Guild/GldMissions.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Guild/GldTestSupport.h"

namespace {

using namespace Guild;
using GuildClient::CHistoryEvent;

TEST(GldCurrencyTest, TheAmountGrowsAtItsRateUpToItsCapFasterWhileBoosted) {
    // One object is parsed again for each scenario, so every later expectation also relies on
    // Parse replacing the values left by the text before it.
    CAccumulatingCurrency currency;
    // Base 5 units at t=100, one unit every 1,000 s, cap 10.
    currency.Parse("1;5000000;100;1000000;10");
    // The second field is in millionths of a unit and GetAmount gives whole units, so 5000000
    // reads as 5. The period is in milliseconds: 1000000 is 1,000 s, which is also why the rate
    // per second is 0.001.
    EXPECT_EQ(currency.GetAmount(100, 0), 5u);
    EXPECT_EQ(currency.GetAmount(1100, 0), 6u);
    // Uncapped growth would pass 10 units at t=5100, so this late time shows the clamp.
    EXPECT_EQ(currency.GetAmount(1000000, 0), 10u);
    EXPECT_FLOAT_EQ(currency.GetRate(100, 0), 0.001f);
    // The server's clock 50 s ahead of this one: its start is 50 here.
    EXPECT_EQ(currency.GetAmount(1049, -50), 5u);
    // The offset is added to the stored start, 100 - 50 = 50, so the first whole unit is complete
    // at 50 + 1000 = 1050. One second earlier the fraction is dropped.
    EXPECT_EQ(currency.GetAmount(1050, -50), 6u);

    // A multiplier of 2 halves the period while the boost lasts (to t=600).
    currency.Parse("3;5000000;100;1000000;10;2.0;0;0;0;600");
    // 500 s at double speed add 1000000 millionths, as much as 1,000 s would without the boost.
    EXPECT_EQ(currency.ComputeValue(600, 0), 5000000u + 1000000u);
    // The span is split at the boost's end: 500 s boosted give 1000000, then 500 s at the plain
    // rate give 500000.
    EXPECT_EQ(currency.ComputeValue(1100, 0), 5000000u + 1000000u + 500000u);
    EXPECT_TRUE(currency.IsBoosted(599, 0));
    // The end time is exclusive, so the boost is already over at t=600 itself.
    EXPECT_FALSE(currency.IsBoosted(600, 0));
    currency.Parse("3;5000000;100;1000000;10;1.0;0;0;0;600");
    // With a multiplier of 1.0 the same 500 s add only 500000, although the boost's end time is
    // unchanged.
    EXPECT_EQ(currency.ComputeValue(600, 0), 5500000u);

    // A period of -1, 0 or below never accumulates.
    for (const char* text : {"1;5000000;100;-1;10", "1;5000000;100;0;10", "1;5000000;100;-7;10"}) {
        currency.Parse(text);
        EXPECT_EQ(currency.GetAmount(900000, 0), 5u) << text;
        EXPECT_EQ(currency.GetRate(900000, 0), 0.0f);
    }
    // Empty text clears the record: the cap of 10 and the 5 units from the last loop pass must not
    // survive it.
    currency.Parse("");
    EXPECT_EQ(currency.GetCap(), 0u);
    EXPECT_EQ(currency.GetAmount(900000, 0), 0u);
    CLogCapture log;
    // This text stops before the period and the cap, and the cap then reads as 0.
    currency.Parse("1;5000000;100");
    EXPECT_EQ(currency.GetCap(), 0u);
}

TEST(GldCollectionTest, CollectionTextsReadTheirCountAndWriteVersion1) {
    struct Case {
        const char* text;
        uint32_t count, firstTime, secondValue;
    };
    // Counts saturate at 65535 and negative ones become 0. Numbers follow C prefixes, so 010 is
    // octal 8 and 0x10 is 16. A bare number and v0 carry a count alone, v1 fills the other fields
    // too, and v2 leaves everything at 0.
    const Case cases[] = {{"", 0, 0, 0},         {"42", 42, 0, 0},          {"70000", 65535, 0, 0},
                          {"010", 8, 0, 0},      {"-3", 0, 0, 0},           {"v0,12", 12, 0, 0},
                          {"v1,5,0x10,3,4,9", 5, 16, 9}, {"v2,5,16,3,4,9", 0, 0, 0}};
    for (const Case& c : cases) {
        CollectionRecord record;
        GldParseCollection(c.text, &record);
        EXPECT_EQ(record.count, c.count) << c.text;
        EXPECT_EQ(record.firstTime, c.firstTime) << c.text;
        EXPECT_EQ(record.secondValue, c.secondValue) << c.text;
    }
    CollectionRecord record;
    GldParseCollection("v1,65000,1,2,3,4", &record);
    TString<char> text;
    // The second argument is added to the stored count: 65000 + 1000 = 66000, which is clamped to
    // 65535, while the other four fields are written back unchanged.
    GldWriteCollection(record, 1000, &text);
    EXPECT_STREQ(text.Str(), "v1,65535,1,2,3,4");
}

CHistoryEvent Event(uint32_t list, const std::string& text, uint32_t time = 0, uint32_t change = 0) {
    HistoryEventRecord record;
    record.time = time;
    record.changeId = change;
    record.text = text.c_str();
    return CHistoryEvent(list, record);
}

bool UpgradeSixtyKnown(uint32_t id) { return id == 60; }

TEST(GldMissionTextTest, VersionsFourToSixReadAndEveryOtherFormIsInvalid) {
    using GuildClient::MissionRecord;
    const std::string a = gldtest::IdText(0xA), b = gldtest::IdText(0xB);
    // The rows show how the layout grew: v5 has no extra field, which then reads as UINT32_MAX,
    // and v4 also lacks the first Guid, which reads as 0. An empty Guid field is accepted as 0,
    // but malformed Guid text rejects the record. Type 17 is what a record holds when nothing
    // valid was read, and a text that gives 17 itself is refused.
    const struct {
        std::string text;
        GuildClient::EMissionParse result;
        uint32_t type, extra, targets;
        unsigned op, second;  // the Guids' first words
    } cases[] = {
        {"v6,3,100,200,77,2,9," + a + "," + b + ",2,11,12", GuildClient::MISSION_PARSE_OK, 3, 9, 2, 0xA, 0xB},
        {"v5,3,100,200,77,2," + a + "," + b + ",1,11", GuildClient::MISSION_PARSE_OK, 3, UINT32_MAX, 1, 0xA, 0xB},
        {"v4,3,100,200,77,2," + b + ",1,11", GuildClient::MISSION_PARSE_OK, 3, UINT32_MAX, 1, 0, 0xB},
        // A record that names more targets than it gives keeps those given.
        {"v6,3,100,200,77,2,9,,,5,11", GuildClient::MISSION_PARSE_OK, 3, 9, 1, 0, 0},
        {"", GuildClient::MISSION_PARSE_EMPTY, 17, UINT32_MAX, 0, 0, 0},
        {"3,100,200,77,2,9," + a + "," + b + ",0", GuildClient::MISSION_PARSE_INVALID, 17, UINT32_MAX, 0, 0, 0},
        {"v3,3,100,200,77,2," + b + ",0", GuildClient::MISSION_PARSE_INVALID, 17, UINT32_MAX, 0, 0, 0},
        {"v7,3,100,200,77,2,9," + a + "," + b + ",0", GuildClient::MISSION_PARSE_INVALID, 17, UINT32_MAX, 0, 0, 0},
        {"v6,17,100,200,77,2,9," + a + "," + b + ",0", GuildClient::MISSION_PARSE_INVALID, 17, UINT32_MAX, 0, 0, 0},
        {"v6,3,100,200,77,2,9,not-a-guid," + b + ",0", GuildClient::MISSION_PARSE_INVALID, 17, UINT32_MAX, 0, 0, 0},
        {"v6,3,100", GuildClient::MISSION_PARSE_INVALID, 17, UINT32_MAX, 0, 0, 0},
    };
    CLogCapture log;
    for (const auto& c : cases) {
        // A fresh record for each row keeps one row's fields from passing as the next row's
        // defaults.
        MissionRecord record;
        EXPECT_EQ(GuildClient::GldParseMission(c.text.c_str(), &record), c.result) << c.text;
        EXPECT_EQ(record.type, c.type) << c.text;
        EXPECT_EQ(record.extra, c.extra) << c.text;
        EXPECT_EQ(record.targets.Count(), c.targets) << c.text;
        EXPECT_EQ(record.missionOp.data1, c.op) << c.text;
        EXPECT_EQ(record.secondId.data1, c.second) << c.text;
    }
    // Written in version 6 and read back the same.
    MissionRecord record, back;
    ASSERT_EQ(GuildClient::GldParseMission(cases[0].text.c_str(), &record), GuildClient::MISSION_PARSE_OK);
    TString<char> text;
    GuildClient::GldWriteMission(record, &text);
    ASSERT_EQ(GuildClient::GldParseMission(text.Str(), &back), GuildClient::MISSION_PARSE_OK) << text.Str();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It stops before the Guids and leaves their written form out of the comparison.
    EXPECT_EQ(std::string(text.Str()).rfind("v6,3,100,200,77,2,9,", 0), 0u) << text.Str();
    EXPECT_EQ(back.generationKey, 77u);
    EXPECT_EQ(back.targets[1], 12u);
    EXPECT_EQ(back.secondId.data1, 0xBu);

    // Reward stamps and cooldowns.
    uint64_t stamp = 1;
    EXPECT_TRUE(GuildClient::GldParseMissionReward("v1,12345678901", &stamp));
    // The stamp is larger than 32 bits can hold, so a narrower read would lose its upper part.
    EXPECT_EQ(stamp, 12345678901u);
    EXPECT_TRUE(GuildClient::GldParseMissionReward("7,8", &stamp));  // the older form
    // The unversioned form succeeds but yields 0, replacing the stamp read just before.
    EXPECT_EQ(stamp, 0u);
    EXPECT_FALSE(GuildClient::GldParseMissionReward("v0,5", &stamp));
    uint32_t cooldown = 1;
    EXPECT_TRUE(GuildClient::GldParseMissionCooldown("v1,10", &cooldown));
    EXPECT_EQ(cooldown, 10u);
    // Cooldowns are stricter than rewards: a bare number fails here. Failure must also write 0,
    // which the first pass proves because the value was still 10.
    for (const char* text : {"v2,10", "10", "v0,10", ""}) {
        EXPECT_FALSE(GuildClient::GldParseMissionCooldown(text, &cooldown)) << text;
        EXPECT_EQ(cooldown, 0u) << text;
    }
    // The buffer still holds the mission text, so the exact match below also shows that writing
    // replaces the contents and does not append.
    GuildClient::GldWriteMissionCooldown(10, &text);
    EXPECT_STREQ(text.Str(), "v1,10");
    GuildClient::GldWriteMissionReward(5, &text);
    EXPECT_STREQ(text.Str(), "v1,5");
}

TEST(GldHistoryTest, EachEntryAnswersForItsOwnListAndTheGuildKeepsOnlyValidOnes) {
    CLogCapture log;
    const std::string roster =
        "setRole;" + gldtest::IdText(3) + ";officer;member;" + gldtest::IdText(4);
    const CHistoryEvent entry = Event(GUILD_HISTORY_LIST_TYPE_ROSTER, roster);
    // The lines below dereference this pointer, so a null must end the test here.
    ASSERT_TRUE(entry.GetRosterEvent());
    EXPECT_EQ(entry.GetRosterEvent()->eventType, 0u);
    EXPECT_EQ(entry.GetRosterEvent()->firstUser.data1, 3u);
    EXPECT_EQ(gldtest::Narrow(entry.GetRosterEvent()->firstRole.Str()), "officer");
    EXPECT_EQ(gldtest::Narrow(entry.GetRosterEvent()->secondRole.Str()), "member");
    EXPECT_EQ(entry.GetRosterEvent()->secondUser.data1, 4u);
    // An entry answers null for every list but its own.
    EXPECT_FALSE(entry.GetMotdEvent() || entry.GetEscrowEvent() || entry.GetInfluenceEvent() ||
                 entry.GetInfluenceCombinedEvent() || entry.GetUpgradeEvent());
    EXPECT_EQ(Event(GUILD_HISTORY_LIST_TYPE_ROSTER, "kick;x").GetRosterEvent()->eventType, 1u);
    // A first token past the 256 bytes of its buffer reads as nothing.
    EXPECT_EQ(Event(GUILD_HISTORY_LIST_TYPE_ROSTER, std::string(300, 's')).GetRosterEvent()->eventType, 1u);

    const CHistoryEvent combined = Event(GUILD_HISTORY_LIST_TYPE_INFLUENCE_COMBINED, "1;1;2;-5;3;4;7;");
    EXPECT_EQ(combined.GetEventCount(), 6u);
    EXPECT_EQ(combined.GetInfluenceDelta(), 2);
    EXPECT_EQ(Event(GUILD_HISTORY_LIST_TYPE_INFLUENCE_COMBINED, "").GetEventCount(), 0u);

    struct Case {
        uint32_t list;
        std::string text;
        bool valid;
    };
    // An influence entry passes with 10 in its second field but not 11, and fails with 0 in its
    // first. For upgrades the second field is looked up when the third is 2, so 61 fails, but not
    // when it is 4. The last three lists accept even empty or junk text.
    const Case cases[] = {
        {GUILD_HISTORY_LIST_TYPE_INFLUENCE_SINGLE, "1;10;1;2;3;", true},
        {GUILD_HISTORY_LIST_TYPE_INFLUENCE_SINGLE, "1;11;1;2;3;", false},
        {GUILD_HISTORY_LIST_TYPE_INFLUENCE_SINGLE, "0;1;1;2;3;", false},
        {GUILD_HISTORY_LIST_TYPE_UPGRADES, "1;60;2;5;" + gldtest::IdText(1), true},
        {GUILD_HISTORY_LIST_TYPE_UPGRADES, "1;61;2;5;" + gldtest::IdText(1), false},
        {GUILD_HISTORY_LIST_TYPE_UPGRADES, "1;61;4;5;" + gldtest::IdText(1), true},
        {GUILD_HISTORY_LIST_TYPE_MOTD, "", true},
        {GUILD_HISTORY_LIST_TYPE_ESCROW, "junk", true},
        {GUILD_HISTORY_LIST_TYPE_INFLUENCE_COMBINED, "junk", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Event(c.list, c.text).IsValid(&UpgradeSixtyKnown), c.valid) << c.list << " " << c.text;
}

TEST(GldHistoryTest, NewerIsTheLaterTimeOrAChangeIdAheadAsASignedDifference) {
    const CHistoryEvent one = Event(2, "", 100, 1);
    const CHistoryEvent wrapped = Event(2, "", 100, 0xFFFFFFFF);
    const CHistoryEvent later = Event(2, "", 101, 0);
    // The times are equal, so the change ids decide: 1 - 0xFFFFFFFF wraps to 2, which is positive,
    // and the entry after the wrap is the newer one.
    EXPECT_TRUE(GuildClient::GldHistoryEventIsNewer(&one, &wrapped));
    EXPECT_FALSE(GuildClient::GldHistoryEventIsNewer(&wrapped, &one));
    // Time outranks the change id: id 0 is behind id 1, yet the entry at 101 is newer than the one
    // at 100.
    EXPECT_TRUE(GuildClient::GldHistoryEventIsNewer(&later, &one));
    EXPECT_FALSE(GuildClient::GldHistoryEventIsNewer(&one, &later));
    // A null first argument counts as newer than a real entry.
    EXPECT_TRUE(GuildClient::GldHistoryEventIsNewer(nullptr, &one));
}

}  // namespace
