/*
 * Checks the guild team records: the text form of team IDs, team numbers taken from names, and the
 * data objects that follow key/value entries. Entry builds those entries, and the tests feed them
 * to OnSet and OnClear and then read the fields. Limits per team type and the token lookup behind
 * the type names are checked directly. The fixture calls GuildTeamStartup before each test and
 * runs its exit mark afterwards.
 */
#include "Services/Guild/GuildTeam.h"

#include "Core/Platform/Common/Startup.h"
#include "Services/TokenTable/TokenTable.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestExitMark.h"

namespace {

class GuildTeam : public testing::Test {
protected:
    // As a member it is constructed before SetUp runs, so it exists before GuildTeamStartup is
    // called.
    TestExitMark m_exits;
    void SetUp() override { GuildTeamStartup(); }
    void TearDown() override { m_exits.Run(); }
};

// subKey matters only for the paired values in FmsPairs, where it carries the pair's key.
CRadEntry Entry(uint32_t keyId, const char* value, const char* subKey = "") {
    CRadEntry entry;
    entry.keyId = keyId;
    entry.value.Assign(value);
    entry.subKey.Assign(subKey);
    return entry;
}

constexpr char GUID_TEXT[] = "01234567-89AB-CDEF-0123-456789ABCDEF";

TEST_F(GuildTeam, IdText) {
    struct Case {
        std::string text;
        bool result;
        uint32_t number;
        bool guidRead;
    };
    // The GUID and the number are read separately, so a failed parse can still leave the GUID
    // filled in, as it does when the number is missing or 0. Callers must go by the result, not by
    // the fields.
    const Case cases[] = {
        {std::string(GUID_TEXT) + ":7", true, 7, true},
        {std::string(GUID_TEXT) + ":0", false, 0, true},
        {std::string(GUID_TEXT), false, 0, true},
        {std::string(GUID_TEXT) + ":", false, 0, true},
        {"not a guid at all, not at all.......:3", false, 0, false},
        {"0123", false, 0, false},
        {"00000000-0000-0000-0000-000000000000:4", false, 4, false},
    };
    for (const Case& c : cases) {
        GuildTeamId id;
        EXPECT_EQ(GuildTeamIdFromStr(&id, c.text.c_str()), c.result) << c.text;
        EXPECT_EQ(id.teamNumber, c.number) << c.text;
        // 0x01234567 is the first group of GUID_TEXT, which shows whether that GUID was read.
        EXPECT_EQ(id.guild.data1 == 0x01234567, c.guidRead) << c.text;
    }
    GuildTeamId id;
    EXPECT_FALSE(GuildTeamIdFromStr(&id, nullptr));
    ASSERT_TRUE(GuildTeamIdFromStr(&id, (std::string(GUID_TEXT) + ":12").c_str()));
    char text[GUILD_TEAM_ID_CHARS];
    GuildTeamIdToStr(id, text, sizeof text);
    EXPECT_STREQ(text, (std::string(GUID_TEXT) + ":12").c_str());
    GuildTeamId other = id;
    EXPECT_FALSE(other != id);
    other.teamNumber = 13;
    EXPECT_TRUE(other != id);
}

TEST_F(GuildTeam, NumberFromName) {
    struct Case {
        const char* name;
        bool result;
        int32_t number;
    };
    // The prefix is case-sensitive and at least one digit must follow it. Reading stops at the
    // first non-digit, so "Team12abc" gives 12. A failure writes -1 instead of leaving the output
    // alone.
    const Case cases[] = {{"Team3", true, 3},   {"team3", false, -1}, {"Team", false, -1},
                          {"Teamx", false, -1}, {"Team12abc", true, 12}, {nullptr, false, -1}};
    for (const Case& c : cases) {
        int32_t number = 99;
        EXPECT_EQ(GuildTeamNumberFromName(c.name, &number), c.result) << (c.name ? c.name : "null");
        EXPECT_EQ(number, c.number);
    }
}

TEST_F(GuildTeam, TeamRecordFollowsAppData) {
    GuildTeamData team;
    team.OnSet(Entry(GUILD_TEAM_KEY_TYPE, "delvane"));
    EXPECT_EQ(team.type, TEAM_TYPE_DELVANE);
    team.OnSet(Entry(GUILD_TEAM_KEY_TYPE, "Arena"));
    // An unknown name doesn't keep the earlier type; it sets TEAM_TYPES, the value that stands for
    // no type.
    EXPECT_EQ(team.type, TEAM_TYPES);
    team.OnSet(Entry(GUILD_TEAM_KEY_STATE, "ACTIVE"));
    EXPECT_EQ(team.state, TEAM_STATE_ACTIVE);
    // The number may be written in hexadecimal: 0x10 is read as 16.
    team.OnSet(Entry(GUILD_TEAM_KEY_TRANSACTION, "0x10"));
    EXPECT_EQ(team.transaction, 16u);
    // The value arrives as UTF-8 and is kept as UTF-16, so the two bytes C3 A9 become the single
    // unit U+00E9.
    team.OnSet(Entry(GUILD_TEAM_KEY_NAME, "Caf\xC3\xA9"));
    EXPECT_EQ(std::u16string(team.name.Str()), u"Caf\u00E9");
    team.OnSet(Entry(4711, "ignored"));
    team.OnClear(Entry(GUILD_TEAM_KEY_NAME, ""));
    EXPECT_TRUE(team.name.IsEmpty());
    // Clearing the name also gives up its buffer, not just its length.
    EXPECT_EQ(team.name.Alloc(), 0u);
    team.OnClear(Entry(GUILD_TEAM_KEY_TRANSACTION, ""));
    team.OnClear(Entry(GUILD_TEAM_KEY_STATE, ""));
    EXPECT_EQ(team.transaction, 0u);
    EXPECT_EQ(team.state, TEAM_STATES);

    GuildTeamMemberData member;
    member.OnSet(Entry(GUILD_TEAM_KEY_ROLE, "captain"));
    EXPECT_EQ(member.role, TEAM_ROLE_CAPTAIN);
    member.OnClear(Entry(GUILD_TEAM_KEY_ROLE, ""));
    EXPECT_EQ(member.role, TEAM_ROLES);
}

TEST_F(GuildTeam, FmsPairs) {
    GuildTeamFmsList list;
    list.OnSet(Entry(GUILD_TEAM_KEY_FMS, "5", "3"));
    // Setting a key that is already present replaces its value, so three calls leave two pairs and
    // key 3 holds -8.
    list.OnSet(Entry(GUILD_TEAM_KEY_FMS, "-8", "3"));
    list.OnSet(Entry(GUILD_TEAM_KEY_FMS, "1", "9"));
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Find(3)->value, -8);
    list.OnClear(Entry(GUILD_TEAM_KEY_FMS, "", "3"));
    // Clearing a key that is already gone changes nothing.
    list.OnClear(Entry(GUILD_TEAM_KEY_FMS, "", "3"));
    EXPECT_EQ(list.Count(), 1u);
    // Next moves this index forward itself, so it must start at 0 and be passed back unchanged.
    // Null marks the end.
    unsigned index = 0;
    EXPECT_EQ(list.Next(&index)->key, 9u);
    EXPECT_EQ(list.Next(&index), nullptr);
}

TEST_F(GuildTeam, LimitsOfAnUnknownTypeAreZero) {
    EXPECT_EQ(GuildTeamGetMaxMembers(TEAM_TYPE_PVP), 5u);
    EXPECT_EQ(GuildTeamGetMinPresent(TEAM_TYPE_DELVANE), 3u);
    // TEAM_TYPES and a number far outside the range both give 0, so callers can pass an
    // unrecognised type without checking it first.
    EXPECT_EQ(GuildTeamGetMaxMembers(TEAM_TYPES), 0u);
    EXPECT_EQ(GuildTeamGetMinPresent(77), 0u);
}

TEST_F(GuildTeam, TokenLookupCutsTheText) {
    // The last argument limits how many characters are compared: 3 cuts "Pvpxyz" to "Pvp", which
    // matches. Without it the whole text has to match, and the fallback 9 comes back, as it does
    // for null text.
    EXPECT_EQ(TokenFindIdOr("Pvpxyz", GuildTeamTypeTokens(), 9, 3), int32_t(TEAM_TYPE_PVP));
    EXPECT_EQ(TokenFindIdOr("Pvpxyz", GuildTeamTypeTokens(), 9), 9);
    EXPECT_EQ(TokenFindIdOr(nullptr, GuildTeamTypeTokens(), 9), 9);
}

}  // namespace
