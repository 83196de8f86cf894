// The map progress bar of a reward coordinator: a pip at the end of each
// tier, the next pip of a kind past the value, the icon by index, and the
// participation timer's fields.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Ui/Widgets/MapInfo/MiProgressBar.h"
#include "tests/Engine/Controls/CtlTestSupport.h"

namespace {

using namespace Ui::MapInfo;

class MiProgressBarTest : public CtlTest {
protected:
    CMiProgressBar* Make(bool first, const std::vector<MiCoordinatorTier>& tiers) {
        CMiProgressBar* bar = MapProgressBarCreate(m_parent, 4, 0);
        bar->InitRewardCoordinator(first, tiers.data(), static_cast<unsigned>(tiers.size()));
        FrameSetPosSize(FrameGetChild(m_parent, 4), {0, 0}, {338, 40});
        FrameUpdate(0, 0, 0);
        return bar;
    }
};

TEST_F(MiProgressBarTest, TiersOfTenTwentyAndThirtyGetPipsAtTenThirtyAndSixtyAndTheNextPipIsTheFirstPastTheValue) {
    CMiProgressBar* bar = Make(true, {{10, 0}, {20, 0}, {30, 0}});
    ASSERT_EQ(bar->GetPips().Count(), 3u);
    EXPECT_EQ(bar->GetPips()[0].position, 10.0f);
    EXPECT_EQ(bar->GetPips()[1].position, 30.0f);
    EXPECT_EQ(bar->GetPips()[2].position, 60.0f);
    // Value → the next pip of kind 0 (a value on a pip has passed it).
    const struct {
        float value;
        int32_t next;
    } cases[] = {{0, 0}, {10, 1}, {25, 1}, {30, 2}, {59.9f, 2}, {60, -1}, {70, -1}};
    for (const auto& c : cases) {
        bar->SetProgress(c.value, 60, -1, 0);
        EXPECT_EQ(bar->GetNextPip(), c.next) << c.value;
    }
    // The pips sit along the bar by their share of the range.
    FrameUpdate(0, 0, 0);
    const Rect2f first = FrameGetRect(FrameGetChild(FrameGetChild(m_parent, 4), MI_BAR_CHILD_PIP_FIRST));
    const Rect2f last = FrameGetRect(FrameGetChild(FrameGetChild(m_parent, 4), MI_BAR_CHILD_PIP_FIRST + 2));
    EXPECT_NEAR((last.x0 + last.x1) / 2 - (first.x0 + first.x1) / 2, (338.0f - 38.0f) * 50 / 60, 0.01f);
    // Past every pip no highlight shows, even with the pointer on the icon;
    // before the last one it does.
    bar->SetIconHover(true);
    EXPECT_FALSE(FrameGetChild(FrameGetChild(m_parent, 4), MI_BAR_CHILD_OVERLAY));
    bar->SetProgress(40, 60, -1, 0);
    EXPECT_TRUE(FrameGetChild(FrameGetChild(m_parent, 4), MI_BAR_CHILD_OVERLAY));
    // Pip kind 3 leaves the pips and the range alone.
    bar->SetProgress(5, 100, 120, MI_BAR_PIP_KIND_KEEP);
    EXPECT_EQ(bar->GetNextPip(), 2);
    EXPECT_EQ(bar->GetPipRange(), 60.0f);
}

TEST_F(MiProgressBarTest, PipKindsFollowTheTiersAndMoreThanAThousandTiersGetAThousandPips) {
    CMiProgressBar* bar = Make(true, {{5, 0}, {5, 1}, {5, 7}, {5, 0}});
    std::vector<uint32_t> kinds;
    for (const MiPip& pip : bar->GetPips())
        kinds.push_back(pip.kind);
    EXPECT_EQ(kinds, (std::vector<uint32_t>{0, 2, 2, 0}));
    FrameDestroyChildren(m_parent);
    std::vector<MiCoordinatorTier> many(1200, MiCoordinatorTier{1, 0});
    EXPECT_EQ(Make(true, many)->GetPips().Count(), MI_BAR_MAX_PIPS);
    // The second bar has no pips.
    FrameDestroyChildren(m_parent);
    EXPECT_EQ(Make(false, many)->GetPips().Count(), 0u);
}

TEST_F(MiProgressBarTest, TheIconFollowsItsIndexAndAnIndexPastTheIconsShowsNone) {
    CMiProgressBar* bar = Make(true, {{10, 0}});
    const struct {
        uint32_t index, icon;
    } cases[] = {{1, 781361}, {10, 781370}, {0, 0}, {11, 0}, {4000, 0}};
    for (const auto& c : cases) {
        bar->SetIconIndex(c.index);
        EXPECT_EQ(bar->GetIcon(), c.icon) << c.index;
    }
    FrameDestroyChildren(m_parent);
    EXPECT_EQ(Make(false, {})->GetIcon(), MI_BAR_ICON_COORDINATOR_SECOND);
}

TEST(MiTimerFields, NothingLeftOrAFrozenTimerShowsDashes) {
    const struct {
        uint32_t ms;
        bool frozen;
        const char *minutes, *seconds;
    } cases[] = {{0, false, "--", "--"},    {999, false, "--", "--"}, {61000, false, "01", "01"},
                 {61000, true, "--", "--"}, {5000, false, "00", "05"}, {600000, false, "10", "00"}};
    for (const auto& c : cases) {
        char minutes[8], seconds[8];
        MiTimerFields(c.ms, c.frozen, minutes, seconds);
        EXPECT_STREQ(minutes, c.minutes) << c.ms;
        EXPECT_STREQ(seconds, c.seconds) << c.ms;
    }
}

}  // namespace
