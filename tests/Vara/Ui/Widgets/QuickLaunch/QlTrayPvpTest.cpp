// The tray's PvP check reads the controlled player's progress: the record
// under the PvP progress GUID, set for the account, lifts the PvP button's
// level restriction; a record of another GUID, or one set for another
// lifetime only, does not.

#include <gtest/gtest.h>

#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

class QlTrayPvpTest : public CharCliContentTest {
protected:
    static constexpr uint32_t PVP = 90, OTHER = 91;
    void SetUp() override {
        CharCliContentTest::SetUp();
        Guid pvp{}, other{};
        ASSERT_TRUE(GuidFromStr(Ui::QL_PVP_PROGRESS_GUID, &pvp));
        ASSERT_TRUE(GuidFromStr("6F951DD8-9B81-485F-AA57-6CF1BD86A700", &other));
        Progress(PVP, Content::PROGRESS_DATA_TYPE_BIT, (1u << 8) | (1u << 2), 0, 0, &pvp);
        Progress(OTHER, Content::PROGRESS_DATA_TYPE_BIT, 1u << 8, 0, 0, &other);
        ASSERT_TRUE(LoadContent());
    }
};

TEST_F(QlTrayPvpTest, ThePvpRecordSetForTheAccountLiftsThePvpButton) {
    EXPECT_FALSE(Ui::QlTrayGatherFacts().pvpProgress) << "no player";
    JoinLocalPlayer(1, 40);
    EXPECT_FALSE(Ui::QlTrayGatherFacts().pvpProgress) << "no record";
    ASSERT_TRUE(FeedBits(OTHER, 1u << 8));
    EXPECT_FALSE(Ui::QlTrayGatherFacts().pvpProgress) << "another record";
    ASSERT_TRUE(FeedBits(PVP, 1u << 2));
    EXPECT_FALSE(Ui::QlTrayGatherFacts().pvpProgress) << "another lifetime";
    ASSERT_TRUE(FeedBits(PVP, (1u << 8) | (1u << 2)));
    const Ui::QlTrayFacts facts = Ui::QlTrayGatherFacts();
    EXPECT_TRUE(facts.pvpProgress);
    EXPECT_TRUE(Ui::QlTrayCheckPvpProgress(facts));
}

}  // namespace
