// History entries, the accumulating currency and collection records.
#include <gtest/gtest.h>

#include <string>

#include "Vara/Guild/GldHistory.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Guild/GldTestSupport.h"

namespace {

using namespace Guild;
using GuildClient::CHistoryEvent;

TEST(GldCurrencyTest, TheAmountGrowsAtItsRateUpToItsCapFasterWhileBoosted) {
    CAccumulatingCurrency currency;
    // Base 5 units at t=100, one unit every 1,000 s, cap 10.
    currency.Parse("1;5000000;100;1000000;10");
    EXPECT_EQ(currency.GetAmount(100, 0), 5u);
    EXPECT_EQ(currency.GetAmount(1100, 0), 6u);
    EXPECT_EQ(currency.GetAmount(1000000, 0), 10u);
    EXPECT_FLOAT_EQ(currency.GetRate(100, 0), 0.001f);
    // The server's clock 50 s ahead of this one: its start is 50 here.
    EXPECT_EQ(currency.GetAmount(1049, -50), 5u);
    EXPECT_EQ(currency.GetAmount(1050, -50), 6u);

    // A multiplier of 2 halves the period while the boost lasts (to t=600).
    currency.Parse("3;5000000;100;1000000;10;2.0;0;0;0;600");
    EXPECT_EQ(currency.ComputeValue(600, 0), 5000000u + 1000000u);
    EXPECT_EQ(currency.ComputeValue(1100, 0), 5000000u + 1000000u + 500000u);
    EXPECT_TRUE(currency.IsBoosted(599, 0));
    EXPECT_FALSE(currency.IsBoosted(600, 0));
    currency.Parse("3;5000000;100;1000000;10;1.0;0;0;0;600");
    EXPECT_EQ(currency.ComputeValue(600, 0), 5500000u);

    // A period of -1, 0 or below never accumulates.
    for (const char* text : {"1;5000000;100;-1;10", "1;5000000;100;0;10", "1;5000000;100;-7;10"}) {
        currency.Parse(text);
        EXPECT_EQ(currency.GetAmount(900000, 0), 5u) << text;
        EXPECT_EQ(currency.GetRate(900000, 0), 0.0f);
    }
    currency.Parse("");
    EXPECT_EQ(currency.GetCap(), 0u);
    EXPECT_EQ(currency.GetAmount(900000, 0), 0u);
    CLogCapture log;
    currency.Parse("1;5000000;100");
    EXPECT_EQ(currency.GetCap(), 0u);
}

TEST(GldCollectionTest, CollectionTextsReadTheirCountAndWriteVersion1) {
    struct Case {
        const char* text;
        uint32_t count, firstTime, secondValue;
    };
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

TEST(GldHistoryTest, EachEntryAnswersForItsOwnListAndTheGuildKeepsOnlyValidOnes) {
    CLogCapture log;
    const std::string roster =
        "setRole;" + gldtest::IdText(3) + ";officer;member;" + gldtest::IdText(4);
    const CHistoryEvent entry = Event(GUILD_HISTORY_LIST_TYPE_ROSTER, roster);
    ASSERT_TRUE(entry.GetRosterEvent());
    EXPECT_EQ(entry.GetRosterEvent()->eventType, 0u);
    EXPECT_EQ(entry.GetRosterEvent()->firstUser.data1, 3u);
    EXPECT_EQ(gldtest::Narrow(entry.GetRosterEvent()->firstRole.Str()), "officer");
    EXPECT_EQ(gldtest::Narrow(entry.GetRosterEvent()->secondRole.Str()), "member");
    EXPECT_EQ(entry.GetRosterEvent()->secondUser.data1, 4u);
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
    EXPECT_TRUE(GuildClient::GldHistoryEventIsNewer(&one, &wrapped));
    EXPECT_FALSE(GuildClient::GldHistoryEventIsNewer(&wrapped, &one));
    EXPECT_TRUE(GuildClient::GldHistoryEventIsNewer(&later, &one));
    EXPECT_FALSE(GuildClient::GldHistoryEventIsNewer(&one, &later));
    EXPECT_TRUE(GuildClient::GldHistoryEventIsNewer(nullptr, &one));
}

}  // namespace
