// The retro HUD's counters read the controlled player's lives from its
// progress entry under the lives GUID (field 4) and show 0 without a player,
// an entry or the orbs' item.

#include <gtest/gtest.h>

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Widgets/AgentStatus/AsDeathPenalty.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace Ui::AgentStatus {
namespace {

class AsLivesOrbs : public CharCliContentTest {
protected:
    static constexpr uint32_t LIVES = 3101, OTHER = 3102;
};

TEST_F(AsLivesOrbs, TheLivesAreFieldFourOfTheEntryUnderTheirGuid) {
    // Lifetimes 0 and 4 counted; another counter with the same lifetimes
    // under no GUID.
    constexpr uint32_t LIFETIMES = 1u << 0 | 1u << AS_LIVES_PROGRESS_FIELD;
    m_content.Progress(LIVES, Content::PROGRESS_DATA_TYPE_COUNTER, LIFETIMES, 99, 0, &AS_LIVES_PROGRESS_GUID);
    m_content.Progress(OTHER, Content::PROGRESS_DATA_TYPE_COUNTER, LIFETIMES, 99);
    ASSERT_TRUE(LoadContent());
    EXPECT_EQ(AsLivesValue(), 0);  // no player
    EXPECT_EQ(AsOrbsValue(), 0);
    JoinLocalPlayer(1, 40);
    ASSERT_NE(CharClientContext()->GetControlledPlayer(), nullptr);
    EXPECT_EQ(AsLivesValue(), 0);  // no entry yet
    ASSERT_TRUE(FeedCounts(OTHER, {5, 9}));
    EXPECT_EQ(AsLivesValue(), 0);
    ASSERT_TRUE(FeedCounts(LIVES, {2, 7}));
    EXPECT_EQ(AsLivesValue(), 7);
    // The counter draws what it reads within its two digits.
    uint32_t digits[2] = {};
    AsCounterDigits(AsLivesValue(), 2, digits);
    EXPECT_EQ(digits[0], 0u);
    EXPECT_EQ(digits[1], 7u);
    // Without the orbs' item in the content the orbs read 0.
    EXPECT_EQ(AsOrbsValue(), 0);
}

}  // namespace
}  // namespace Ui::AgentStatus
