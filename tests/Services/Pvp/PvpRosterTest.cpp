/*
 * Checks how PvpRosterChannelData applies set and clear entries, and how a PvpSetRecord is turned
 * into text codes and back in three versions. Set builds a record and Members lists its bits
 * again, so a decoded record can be compared with its source. The encoders and decoders are
 * reached through the g_pvpSetCodeOps tables, indexed by version, or called directly where exact
 * bytes, limits or refusals matter.
 */
#include "Services/Pvp/PvpRoster.h"
#include "Services/Pvp/PvpSetCode.h"

#include "Core/Platform/Common/Startup.h"
#include "Services/Base64/Base64.h"
#include "Services/StsInetError/StsInetError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Support/TestExitMark.h"

namespace {

class PvpRoster : public testing::Test {
protected:
    // Constructed before SetUp runs, so it precedes the startup calls; TearDown calls Run after
    // the test body.
    TestExitMark m_exits;
    void SetUp() override {
        StsInetErrorStartup();
        PvpRosterStartup();
    }
    void TearDown() override { m_exits.Run(); }
};

CRadEntry RosterEntry(uint32_t keyId, const char* value) {
    CRadEntry entry;
    entry.keyId = keyId;
    entry.value.Assign(value);
    return entry;
}

// Entries are applied to one roster in sequence, so most checks depend on the values left by the
// steps before.
TEST_F(PvpRoster, ChannelValues) {
    PvpRosterChannelData roster;
    roster.OnSet(RosterEntry(PVP_ROSTER_KEY_MODE, "Conquest"));
    roster.OnSet(RosterEntry(PVP_ROSTER_KEY_MODE, "stronghold"));
    // Modes gather in a bit mask where mode n has bit n - 1. Conquest is mode 3 and gives 0x4,
    // stronghold gives 0x8, and together they make 0xC.
    EXPECT_EQ(roster.modes, 0xCu);
    // The clear entry names the mode, so only that bit goes.
    roster.OnClear(RosterEntry(PVP_ROSTER_KEY_MODE, "Conquest"));
    EXPECT_EQ(roster.modes, 0x8u);
    roster.OnSet(RosterEntry(PVP_ROSTER_KEY_PARTY, "party text"));
    roster.OnSet(RosterEntry(PVP_ROSTER_KEY_VOTE, "vote text"));
    EXPECT_EQ(roster.text, "vote text");
    // Party and vote share one text. The vote replaced the party text, and clearing the party key
    // still empties it.
    roster.OnClear(RosterEntry(PVP_ROSTER_KEY_PARTY, ""));
    EXPECT_TRUE(roster.text.IsEmpty());
    // Unknown names are read as 0 instead of being kept as text.
    roster.OnSet(RosterEntry(PVP_ROSTER_KEY_STATE, "Unheard"));
    roster.OnSet(RosterEntry(PVP_ROSTER_KEY_TYPE, "Raid"));
    EXPECT_EQ(roster.state, 0u);
    EXPECT_EQ(roster.type, 0u);
    roster.OnSet(RosterEntry(PVP_ROSTER_KEY_STATE, "submitted"));
    roster.OnSet(RosterEntry(PVP_ROSTER_KEY_TYPE, "Solo"));
    EXPECT_EQ(roster.state, uint32_t(PVP_ROSTER_STATE_SUBMITTED));
    EXPECT_EQ(roster.type, uint32_t(PVP_ROSTER_TYPE_SOLO));
    roster.OnSet(RosterEntry(PVP_ROSTER_KEY_BUILD, "0x10"));
    EXPECT_EQ(roster.build, 16u);
    roster.OnSet(RosterEntry(PVP_ROSTER_KEY_ARENA, "01234567-89AB-CDEF-0123-456789ABCDEF"));
    EXPECT_EQ(roster.arena.data1, 0x01234567u);
    // Bad text does not leave the earlier arena in place; it resets it to zero. The team below
    // behaves the same way.
    roster.OnSet(RosterEntry(PVP_ROSTER_KEY_ARENA, "garbage"));
    EXPECT_EQ(roster.arena.data1, 0u);
    // A team is a guid, a colon and the team number.
    roster.OnSet(RosterEntry(PVP_ROSTER_KEY_TEAM, "01234567-89AB-CDEF-0123-456789ABCDEF:4"));
    EXPECT_EQ(roster.team.teamNumber, 4u);
    roster.OnSet(RosterEntry(PVP_ROSTER_KEY_TEAM, "bad"));
    EXPECT_EQ(roster.team.teamNumber, 0u);
}

PvpSetRecord Set(uint64_t value, std::initializer_list<unsigned> members) {
    PvpSetRecord record;
    record.value = value;
    for (unsigned m : members)
        record.members.Set(m);
    return record;
}

// FindNextSet includes its starting position and returns a negative number when no bit is left.
// Each search therefore starts one past the last hit; starting at the hit itself would never end.
std::vector<unsigned> Members(const PvpSetRecord& record) {
    std::vector<unsigned> out;
    for (int m = record.members.FindNextSet(0); m >= 0; m = record.members.FindNextSet(unsigned(m) + 1))
        out.push_back(unsigned(m));
    return out;
}

TEST_F(PvpRoster, SetCodeRoundTrips) {
    // 49 is the last member version 0 can carry, 60 lies just past that limit, and 300 does not
    // fit in one byte.
    const PvpSetRecord source = Set(0x0123456789ABCDEFull, {0, 3, 49, 60, 300});
    struct Case {
        unsigned version;
        const char* prefix;
        std::vector<unsigned> members;
    };
    // Version 0 carries only the members below 50.
    const Case cases[] = {{0, "", {0, 3, 49}}, {1, "$1$", {0, 3, 49, 60, 300}}, {2, "$2$", {0, 3, 49, 60, 300}}};
    for (const Case& c : cases) {
        TString<char> code;
        ASSERT_TRUE(g_pvpSetCodeOps.encode[c.version](source, &code)) << c.version;
        // rfind with position 0 tests whether the code starts with the prefix. For version 0 the
        // prefix is empty, so this check says nothing there.
        ASSERT_EQ(std::string(code.Str()).rfind(c.prefix, 0), 0u) << code.Str();
        PvpSetRecord back;
        // The decoders expect the text after the version prefix, so it is skipped first.
        ASSERT_TRUE(g_pvpSetCodeOps.decode[c.version](code.Str() + std::string(c.prefix).size(), &back));
        EXPECT_EQ(back.value, source.value);
        EXPECT_EQ(Members(back), c.members) << c.version;
    }
}

TEST_F(PvpRoster, SetCodeWireForms) {
    // Version 1 of the empty set: id 0, the value, an empty array.
    TString<char> code;
    ASSERT_TRUE(PvpSetCodeEncode1(Set(5, {}), &code));
    // Two bytes of id, eight bytes of value with the low byte first (5), then the array's count of
    // 0: 11 bytes in all.
    const uint8_t empty1[] = {0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0};
    char expected[32];
    Base64Encode(sizeof empty1, empty1, sizeof expected, expected);
    EXPECT_EQ(std::string(code.Str()), std::string("$1$") + expected);

    // Version 0 of {3, 60}: the mask and one byte for 3 only.
    code.Clear();
    ASSERT_TRUE(PvpSetCodeEncode0(Set(1, {3, 60}), &code));
    // After the id and the value 1 comes an eight-byte mask, where 8 is 1 << 3 for member 3. Then
    // follow a count of 1 and the byte for that member. The 20 bytes make 28 Base64 characters,
    // which with the terminator fit the 32 of expected.
    const uint8_t v0[] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    Base64Encode(sizeof v0, v0, sizeof expected, expected);
    EXPECT_STREQ(code.Str(), expected);
}

TEST_F(PvpRoster, SetCodeLimitsAndBadText) {
    PvpSetRecord big;
    for (unsigned m = 0; m < 256; ++m)
        big.members.Set(m);
    TString<char> code;
    // 256 members are one more than a one-byte count can hold. A refused record leaves the output
    // empty.
    EXPECT_FALSE(PvpSetCodeEncode1(big, &code));
    EXPECT_TRUE(code.IsEmpty());
    // There is only one member here, but 70000 is past 65535, the largest 16-bit number.
    EXPECT_FALSE(PvpSetCodeEncode1(Set(0, {70000}), &code));
    // Version 2 reaches 255 blocks of 32 members, that is 0 to 8159. Member 8160 is refused and
    // 8159 is accepted.
    EXPECT_FALSE(PvpSetCodeEncode2(Set(0, {255 * 32}), &code));
    EXPECT_TRUE(code.IsEmpty());
    EXPECT_TRUE(PvpSetCodeEncode2(Set(0, {255 * 32 - 1}), &code));

    // The record starts with known contents because a refused decode must leave both value and
    // members as they were.
    PvpSetRecord record = Set(7, {1});
    for (const char* bad : std::initializer_list<const char*>{"", "!!!!", "AAAA", "AQAFAAAAAAAAAAAAAA==", nullptr}) {
        EXPECT_FALSE(PvpSetCodeDecode1(bad, &record)) << (bad ? bad : "null");
        EXPECT_FALSE(PvpSetCodeDecode0(bad, &record));
        EXPECT_EQ(record.value, 7u);
        EXPECT_EQ(Members(record), std::vector<unsigned>{1});
    }
}

}  // namespace
