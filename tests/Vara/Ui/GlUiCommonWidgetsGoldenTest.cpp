// The second page of the common widgets (vl2-ui-dump --widgets) drawn
// through the OpenGL back end (Mesa's software rasteriser) with the
// generated interface art, read back and compared with PNG goldens at
// 2/255 a channel (VL_UPDATE_GOLDENS=1 writes them again).
//
// On a dark blue clear, along the top: the vault's money panel idle (its
// balance 123 g 45 s 67 c with the coins, Deposit and Withdraw) and one
// entering a deposit (the balance, the amount's three fields with their
// coins, Deposit and Cancel); below them the money edit meter's three
// empty fields and two count-downs held at 1:02:03 and 3 min 20 s; then
// the bonus summary (+15% and +3%), the gem, currency and item count meters
// and a number at 50; along the bottom a spark in flight a third of a
// second after its launch from the left, and in the second golden the
// spark landed at the right with its flash. In the third the idle panel
// was told Withdraw: it enters a withdrawal (the amount's fields and
// Cancel beside Withdraw), the other panel still entering its deposit.

#include <cstdlib>
#include <string>

#include "Core/Common/Random.h"
#include "Engine/Controls/CtlBtn.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpCommonWidgetsScene.h"

namespace {

class GlUiCommonWidgetsGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        TestRandomStartup();
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        for (size_t i = 0; i < UI_COMMON_WIDGETS_TEXT_COUNT; ++i)
            m_strings.Set(0, UI_COMMON_WIDGETS_TEXTS[i].id, UI_COMMON_WIDGETS_TEXTS[i].text);
        RandomSeed(132, 7);  // the spark's turn and sparkles
        UiCommonWidgetsSceneBuild(&m_scene, nullptr);
    }
    void StopArtUi() override { UiCommonWidgetsSceneDestroy(&m_scene); }
    // The sparks move with the UI root's advance: here the test's own.
    static void Fly(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
            Ui::FlyToManagerGet()->Advance(0.05f);
            FrameUpdate(0.05f, 0, 0);
        }
    }
    bool Near(const TestImage& frame, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        return GlUiNear(frame, x, y, r, g, b);
    }
    // The pixels other than the clear within the square about the spark's
    // goal (image rows run downwards).
    int LitAtGoal(const TestImage& frame, int half) {
        const int cx = static_cast<int>(UI_COMMON_WIDGETS_SPARK_TO_X), cy = static_cast<int>(320 - UI_COMMON_WIDGETS_SPARK_Y);
        int lit = 0;
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x)
                if (x >= 0 && x < 480 && y >= 0 && y < 320 && !Near(frame, x, y, 16, 32, 64))
                    ++lit;
        return lit;
    }
    UiCommonWidgetsScene m_scene;
};

TEST_F(GlUiCommonWidgetsGolden, TheVaultPanelsTimesMetersAndASparkInFlight) {
    GlUiGeneratedArt::Settle();  // a second of frames, the spark held at its start
    const Rect2f start = FrameGetRect(m_scene.spark);
    EXPECT_NEAR((start.x0 + start.x1) / 2, UI_COMMON_WIDGETS_SPARK_FROM_X, 0.5f) << "not advanced yet";
    Fly(0.3f);
    const Rect2f r = FrameGetRect(m_scene.spark);
    const float x = (r.x0 + r.x1) / 2;
    EXPECT_GT(x, UI_COMMON_WIDGETS_SPARK_FROM_X + 20);
    EXPECT_LT(x, UI_COMMON_WIDGETS_SPARK_TO_X - 100);
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-common-widgets"));
    // The clear shows about the spark's goal: nothing there yet.
    EXPECT_EQ(LitAtGoal(frame, 30), 0);
    EXPECT_FALSE(Near(frame, static_cast<int>(x), static_cast<int>(320 - (r.y0 + r.y1) / 2), 16, 32, 64))
        << "the spark's glow where it flies";
}

TEST_F(GlUiCommonWidgetsGolden, TheSparkLandsWithItsFlash) {
    GlUiGeneratedArt::Settle();
    for (int i = 0; i < 100 && !m_scene.owner.arrived; ++i)
        Fly(0.05f);
    ASSERT_EQ(m_scene.owner.arrived, 1u);
    Fly(0.2f);  // the flash under way
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-common-widgets-landed"));
    EXPECT_GT(LitAtGoal(frame, 30), 200) << "the flash where it landed";
}

TEST_F(GlUiCommonWidgetsGolden, TheIdlePanelEntersAWithdrawal) {
    FrameNotify(m_scene.idle->Child(Ui::MONEY_TRANSFER_CHILD_WITHDRAW), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    ASSERT_EQ(m_scene.idle->GetState(), Ui::MONEY_TRANSFER_WITHDRAW);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-common-widgets-withdraw"));
}

}  // namespace
