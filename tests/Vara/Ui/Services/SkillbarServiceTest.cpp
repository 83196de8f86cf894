// The interface's use of the skill bar over the character client with the
// skill bar's test content: slots by key index, target validity by attitude,
// death and range, and the activation's target choice.

#include <gtest/gtest.h>

#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Services/Skillbar/Skillbar.h"
#include "tests/Vara/Char/Cli/CharCliSkillContent.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

constexpr uint32_t BAR_HERO = 40, BAR_WOLF = 41;

struct CSelection final : Ui::ISkillbarSelection {
    uint32_t GetFlags() override { return flags; }
    CAgent* GetLockedSelection() override { return locked; }
    CAgent* FindBestTarget() override { return best; }
    void SetSkillTargetSelection(CAgent* agent) override { skillTarget = agent; }
    uint32_t flags = 0;
    CAgent* locked = nullptr;
    CAgent* best = nullptr;
    CAgent* skillTarget = nullptr;
};

class SkillbarService : public CharCliLocalTest {
protected:
    void SetUp() override {
        ContentTestStartup();
        CharCliLocalTest::SetUp();
        ASSERT_TRUE(m_content.Open(m_root));
        ASSERT_TRUE(m_content.Load());
        JoinLocalPlayer(1, BAR_HERO);
        ASSERT_TRUE(Feed(One(452, BAR_HERO)));  // the skill bar
        wolf = chartest::CreateChar(BAR_WOLF, CHAR_KEY_MONSTER | 55);
        ASSERT_TRUE(Feed(One(136, BAR_WOLF)));
        Context()->CharacterGet(BAR_WOLF)->SetAttitude(1);
        Ui::SkillbarSetSelection(&selection);
    }
    void TearDown() override {
        Ui::SkillbarSetSelection(nullptr);
        CharCliLocalTest::TearDown();
        m_content.Close();
    }
    SkillContent::CArchive m_content;
    CAgent* wolf = nullptr;
    CSelection selection;
};

}  // namespace

TEST(SkillbarKeys, KeyIndexesMapToTheirSlots) {
    const uint32_t slots[] = {5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 18};
    for (uint32_t key = 0; key < 11; ++key)
        EXPECT_EQ(Ui::SkillbarKeyIndexToSlot(key), slots[key]) << key;
    EXPECT_EQ(Ui::SkillbarKeyIndexToSlot(11), Ui::SKILLBAR_NO_SLOT);
}

TEST_F(SkillbarService, ATargetIsValidByAttitudeLifeAndRangeAndASkillWithoutRangeNeedsNone) {
    const void* bolt = SkillContent::Skill(SkillContent::BOLT);
    const void* heal = SkillContent::Skill(SkillContent::HEAL);
    ASSERT_TRUE(bolt && heal);
    EXPECT_TRUE(Ui::SkillbarSkillNeedsTarget(bolt));
    EXPECT_FALSE(Ui::SkillbarSkillNeedsTarget(heal));
    EXPECT_TRUE(Ui::SkillbarIsTargetValid(nullptr, Ui::SKILLBAR_SCREEN_ANY, heal, Ui::SKILLBAR_RANGE_REACH));
    EXPECT_FALSE(Ui::SkillbarIsTargetValid(nullptr, Ui::SKILLBAR_SCREEN_ANY, bolt, Ui::SKILLBAR_RANGE_ANY));
    // Distance to the wolf's edge equal to the range fails; just within it holds.
    const float edge = SkillContent::ATTACK_RANGE + wolf->GetRadius();
    chartest::SetPosition(wolf, edge, 0.0f);
    EXPECT_FALSE(Ui::SkillbarIsTargetValid(wolf, Ui::SKILLBAR_SCREEN_ANY, bolt, Ui::SKILLBAR_RANGE_REACH));
    EXPECT_TRUE(Ui::SkillbarIsTargetValid(wolf, Ui::SKILLBAR_SCREEN_ANY, bolt, Ui::SKILLBAR_RANGE_ANY));
    chartest::SetPosition(wolf, edge - 1.0f, 0.0f);
    EXPECT_TRUE(Ui::SkillbarIsTargetValid(wolf, Ui::SKILLBAR_SCREEN_ANY, bolt, Ui::SKILLBAR_RANGE_REACH));
    // A friend (attitude 0) and a dead wolf are no targets.
    Context()->CharacterGet(BAR_WOLF)->SetAttitude(0);
    Context()->Advance(16);  // attitudes are kept for a frame
    EXPECT_FALSE(Ui::SkillbarIsTargetValid(wolf, Ui::SKILLBAR_SCREEN_ANY, bolt, Ui::SKILLBAR_RANGE_ANY));
    Context()->CharacterGet(BAR_WOLF)->SetAttitude(2);
    Context()->Advance(16);
    uint8_t dead[12] = {37};
    ASSERT_TRUE(chartest::PostEvent(BAR_WOLF, 0x10, dead, sizeof dead));
    EXPECT_FALSE(Ui::SkillbarIsTargetValid(wolf, Ui::SKILLBAR_SCREEN_ANY, bolt, Ui::SKILLBAR_RANGE_ANY));
}

TEST_F(SkillbarService, ActivationUsesTheLockedSelectionOrNoneWhenTheSelectionSaysSo) {
    CharClient::CSkillbar* bar = Context()->GetControlledCharacter()->GetSkillbar();
    ASSERT_NE(bar, nullptr);
    chartest::SetPosition(wolf, 100.0f, 0.0f);
    selection.locked = wolf;
    // A key press takes the locked selection as it is.
    EXPECT_EQ(Ui::SkillbarActivateSlot(1, true), wolf);
    bar->ReleaseActivationInput(1);
    // With the no-target flag every activation is untargeted.
    selection.flags = Ui::SKILLBAR_SELECTION_NO_TARGET;
    EXPECT_EQ(Ui::SkillbarActivateSlot(1, false), nullptr);
    EXPECT_TRUE(Ui::SkillbarReleaseSlot(1));
}
