// The task region icon's fill, its complete art, the server's percentage
// kept within 0..100, and its sizes.

#include <gtest/gtest.h>

#include "Vara/Ui/Widgets/Common/TaskRegionIcon/TaskRegionIcon.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

// Builds icons under the fixture's parent frame, so that the tests can read back the measured
// size, the stored progress and the art pieces drawn for a frame.
class TaskRegionIconTest : public UiCtlTest {
protected:
    TaskRegionIcon* Make(uint32_t style, Coord2f size = {32, 32}) {
        TaskRegionIcon* icon = CtlInstanceCreateChild<TaskRegionIcon>(m_parent, style, 3, nullptr);
        FrameSetPosSize(icon->m_frameId, Coord2f{10, 10}, size);
        Update();
        Update();
        return icon;
    }
};

TEST_F(TaskRegionIconTest, TheIconFillsFromTheBottomInsetAndShowsTheCompleteArtAtOneHundred) {
    // On the 32-unit icon the fill starts 8 up and spans 15, so 50 gives (8 + 7.5) / 32 =
    // 0.484375. Negative progress, even near the int32 minimum, counts as 0.
    const struct {
        int32_t progress;
        float level;
    } large[] = {{0, 0.25f}, {50, 0.484375f}, {99, (8 + 15 * 0.99f) / 32}, {-40, 0.25f}, {-2147483647, 0.25f}};
    for (const auto& c : large)
        EXPECT_FLOAT_EQ(TaskRegionIconFillLevel(TASK_REGION_ICON_LARGE, c.progress), c.level) << c.progress;
    // The 16-unit icon starts at 4 / 16 and spans 7, which puts 100 at 11 / 16.
    EXPECT_FLOAT_EQ(TaskRegionIconFillLevel(TASK_REGION_ICON_SMALL, 0), 0.25f);
    EXPECT_FLOAT_EQ(TaskRegionIconFillLevel(TASK_REGION_ICON_SMALL, 100), 11.0f / 16);
    EXPECT_ASSERTION(TaskRegionIconFillLevel(2, 0), "No valid case for switch variable 'size'");

    TaskRegionIcon* icon = Make(0);
    // From 100 up, 250 included, the complete art takes the place of the fill shader's piece; it
    // is not laid over it, so the count stays 1.
    const struct {
        int32_t progress;
        uint32_t kind, file;
    } drawn[] = {{0, TASK_REGION_ICON_FILL_SHADER, 349086}, {100, 2, 129816}, {250, 2, 129816}};
    for (const auto& c : drawn) {
        icon->SetProgress(c.progress);
        Update();
        const std::vector<CtlArtPiece> pieces = Pieces(icon->m_frameId);
        ASSERT_EQ(pieces.size(), 1u) << c.progress;
        EXPECT_EQ(pieces[0].kind, c.kind) << c.progress;
        EXPECT_EQ(pieces[0].files[0], c.file) << c.progress;
    }
}

TEST_F(TaskRegionIconTest, ItsSizeComesFromItsStyleOrItsArrangedRoom) {
    // The 100 x 100 offered does not stretch the icon: the style alone decides.
    EXPECT_FLOAT_EQ(FrameMeasure(Make(0)->m_frameId, Coord2f{100, 100}).x, 32);
    EXPECT_FLOAT_EQ(FrameMeasure(Make(TASK_REGION_ICON_STYLE_SMALL)->m_frameId, Coord2f{100, 100}).x, 16);
    // The unequal sides show that the fit style keeps width and height apart.
    TaskRegionIcon* fit = Make(TASK_REGION_ICON_STYLE_FIT, Coord2f{48, 40});
    EXPECT_FLOAT_EQ(fit->GetSize().x, 48);
    EXPECT_FLOAT_EQ(fit->GetSize().y, 40);
    fit->SetSize(20, 20);
    EXPECT_FLOAT_EQ(FrameMeasure(fit->m_frameId, Coord2f{100, 100}).x, 20);

    // A task without an objective is still read: no player holds it here.
    fit->SetProgress(70);
    fit->SetTask(5, 0);
    EXPECT_EQ(fit->GetObjective(), nullptr);
    // The 70 set before must be gone, so SetTask replaces the earlier progress.
    EXPECT_EQ(fit->GetProgress(), 0);
}

}  // namespace
