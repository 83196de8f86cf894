// The downed HUD's VIP skill badge: when it may be used, what a press does
// during a cool-down and out of it, and what the cool-down shows.

#include <gtest/gtest.h>

#include "Vara/Ui/Widgets/EconRestrictDialog/DwnVipSkill.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace DwnVipSkillTestFile {

struct Account {
    uint32_t cooldown = 0;
    uint32_t state = 2;
    int uses = 0;
};
inline Account g_account;

class DwnVipSkillTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_account = Account{};
        DwnVipSkillSources sources;
        sources.hasPlayer = [] { return true; };
        sources.cooldownSeconds = [] { return g_account.cooldown; };
        sources.characterState = [] { return g_account.state; };
        sources.use = [] {
            ++g_account.uses;
            return true;
        };
        DwnVipSkillSetSources(sources);
    }
    void TearDown() override {
        FrameDestroyIfValid(m_badge);
        DwnVipSkillSetSources({});
        UiCtlTest::TearDown();
    }
    void Make() {
        m_badge = FrameCreate(m_parent, 0x10, 6, DwnVipSkillProc, nullptr);
        FrameSetPosSize(m_badge, Coord2f{300, 300}, FrameGetNativeSize(m_badge));
        Step(0);
    }
    bool Shown(uint32_t code) const {
        const uint32_t child = FrameGetChild(m_badge, code);
        return child && FrameIsShown(child);
    }
    void Press() {
        MoveTo(339, 339);
        Step(0);
        Down(0, 339, 339);
        Step(0);
    }
    uint32_t m_badge = 0;
};

TEST_F(DwnVipSkillTest, UsableOnlyWhileDownedOrDefeatedAndNoCooldownRuns) {
    struct Case {
        uint32_t cooldown, state;
        bool usable;
    };
    const Case cases[] = {
        {0, 2, true},    // downed
        {0, 1, true},    // defeated
        {0, 3, true},    // no character
        {0, 0, false},   // alive: never
        {90, 2, false},  // a cool-down runs
        {90, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cooldown << " " << c.state);
        g_account.cooldown = c.cooldown, g_account.state = c.state;
        EXPECT_EQ(DwnVipSkillIsUsable(), c.usable);
        Make();
        EXPECT_EQ(DwnVipSkillBadgeColor(m_badge), c.usable ? DWN_VIP_SKILL_USABLE_COLOR : DWN_VIP_SKILL_GREY_COLOR);
        EXPECT_EQ(Shown(DWN_VIP_SKILL_CHILD_CLOCK), c.cooldown != 0);
        EXPECT_EQ(Shown(DWN_VIP_SKILL_CHILD_CLOCK_FRAME), c.cooldown != 0);
        FrameDestroy(std::exchange(m_badge, 0u));
    }
}

TEST_F(DwnVipSkillTest, APressUsesTheSkillAndShowsThePressedLookUntilRelease) {
    Make();
    Press();
    EXPECT_EQ(g_account.uses, 1);
    EXPECT_TRUE(Shown(DWN_VIP_SKILL_CHILD_PRESSED));
    EXPECT_TRUE(Shown(DWN_VIP_SKILL_CHILD_HOVER));
    Up(0, 339, 339);
    Step(0);
    EXPECT_FALSE(Shown(DWN_VIP_SKILL_CHILD_PRESSED));
}

TEST_F(DwnVipSkillTest, APressDuringACooldownDoesNothingAndHoverShowsNoHighlight) {
    g_account.cooldown = 30;
    Make();
    Press();
    EXPECT_EQ(g_account.uses, 0);
    EXPECT_FALSE(Shown(DWN_VIP_SKILL_CHILD_PRESSED));
    EXPECT_FALSE(Shown(DWN_VIP_SKILL_CHILD_HOVER));
    // The cool-down ends: the badge is told and may be used again.
    g_account.cooldown = 0;
    DwnVipSkillUpdate(m_badge);
    EXPECT_EQ(DwnVipSkillBadgeColor(m_badge), DWN_VIP_SKILL_USABLE_COLOR);
    EXPECT_TRUE(Shown(DWN_VIP_SKILL_CHILD_HOVER));
    EXPECT_FALSE(Shown(DWN_VIP_SKILL_CHILD_CLOCK));
}

}  // namespace DwnVipSkillTestFile
