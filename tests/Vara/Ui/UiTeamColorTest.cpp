// The teams' colour records as the content tools write them, found by
// their Guids through the content database.

#include <gtest/gtest.h>

#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/UiConst.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tools/DataGen/DataGen.h"

namespace {

// Both tests write a content pack, load it, and only then ask the UI lookups for a team's record
// and for the team of a record. One takes its records from the data generator; the other puts an
// item record under a team's Guid to get the lookups' answers for a failed search.
class UiTeamColorTest : public ContentArchiveTest {};

TEST_F(UiTeamColorTest, EachTeamFindsItsColourAndAColourItsTeam) {
    CContentPackBuilder pack(0);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    DataGenFillTeamColors(&pack);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    // Only the lowest byte of the RGB value is compared: team 0's record must give 200 after the
    // mask with 0xFF, whatever its other bytes hold.
    const uint32_t reds[UI_TEAMS] = {200, 40, 48, 128};
    for (uint32_t team = 0; team < UI_TEAMS; ++team) {
        const void* record = UiConstTeamColorGet(team);
        ASSERT_NE(record, nullptr) << team;
        EXPECT_EQ(U32(record, ContentSchema::TEAM_COLOR_RGB) & 0xFF, reds[team]) << team;
        EXPECT_EQ(UiConstTeamFromColor(record), team);
    }
    EXPECT_EQ(UiConstPvpDefaultTeamColor(), UiConstTeamColorGet(3));
    EXPECT_EQ(ContentContext()->GetDef320(2), UiConstTeamColorGet(1));
    EXPECT_ASSERTION(UiConstTeamColorGet(4), "No valid case for switch variable 'team' of value 4");
}

// A record under a team's Guid that is not a colour record is no colour.
TEST_F(UiTeamColorTest, ARecordOfAnotherTypeUnderATeamsGuidIsNoColour) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_ITEM);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    Guid guid;
    std::memcpy(&guid, UI_TEAM_COLOR_GUID_WORDS[1], sizeof guid);
    pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, 0, &guid, 0, 5, u"Items.Banner", nullptr);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    const void* item = ContentContext()->FindByGuid(guid);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(UiConstTeamColorGet(1), nullptr);
    EXPECT_EQ(UiConstTeamColorGet(0), nullptr);  // absent
    // UI_TEAMS is one past the last valid team, so it can stand for "no team" without clashing
    // with a real one.
    EXPECT_EQ(UiConstTeamFromColor(item), UI_TEAMS);
    EXPECT_EQ(UiConstTeamFromColor(nullptr), UI_TEAMS);
}

}  // namespace
