// The graphics settings in the program's view, over the null device made
// through them: the view's start of its contexts applies every option to
// the engine, and the settings follow the window's mode after a change of
// its size (as Alt+Enter and the maximise box switch it) and a plain
// window's position after a move, telling their listeners.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Vara/Main/MainFrames.h"
#include "Vara/Main/MainViewSlots.h"
#include "Vara/View/ViewContext.h"
#include "tests/Vara/GraphicSettings/GsTestSupport.h"

namespace {

namespace gs = GraphicSettings;

class CModeListener final : public IGraphicSettingsNotify {
public:
    void OnScreenModeChanged(const uint32_t& mode, const uint32_t& old) override { changes.emplace_back(mode, old); }
    void OnDisplayOptionChanged() override {}
    std::vector<std::pair<uint32_t, uint32_t>> changes;
};

class MainSettingsTest : public GsTest {
protected:
    void SetUp() override {
        GsTest::SetUp();
        View::ViewClearSlots();
        m_context->ResetDefaults();
        m_context->EditOptions().flags = 0;
        m_context->EditOptions().screenMode = gs::SCREEN_MODE_WINDOWED;
        uint32_t result = 0;
        D3d9NullSetSettings(m_settings);
        ASSERT_TRUE(m_context->CreateDevice(&result, DDI_OPEN_NO_RENDER_THREAD));
        m_device = IGrDeviceGet();
        View::ViewServices services = {};
        services.settingsTakeScreenMode = MainFramesSettingsTakeScreenMode;
        services.settingsTakeWindowPos = MainFramesSettingsTakeWindowPos;
        m_view = View::ViewContextCreate(services);
        m_context->AddNotify(&m_listener);
    }
    void TearDown() override {
        m_context->RemoveNotify(&m_listener);
        MainViewSlotsRemove();
        View::ViewContextDestroy();
        View::ViewClearSlots();
        GsTest::TearDown();
    }

    View::CContext* m_view = nullptr;
    CModeListener m_listener;
};

}  // namespace

TEST_F(MainSettingsTest, TheViewsStartOfItsContextsAppliesEveryOption) {
    const View::ViewContextSlot& empty = View::ViewGetContextSlot(View::CTX_GRAPHICS_SETTINGS);
    EXPECT_EQ(empty.fn, nullptr);
    MainViewSlotsInstall();
    const View::ViewContextSlot& slot = View::ViewGetContextSlot(View::CTX_GRAPHICS_SETTINGS);
    ASSERT_NE(slot.fn, nullptr);
    Applied();
    slot.fn(slot.self, View::LIFE_GAME_LEFT);
    EXPECT_TRUE(Applied().empty());
    EXPECT_EQ(m_context->GetAppliedOptions(), 0u);
    slot.fn(slot.self, View::LIFE_START);
    const std::vector<std::string> started = Applied();
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.front(), "mapRefresh");
    EXPECT_EQ(m_context->GetAppliedOptions() & 0x7FFFF, 0x7FFFFu);
    // The listeners hear the screen mode the settings hold once.
    EXPECT_EQ(m_listener.changes, (std::vector<std::pair<uint32_t, uint32_t>>{{gs::SCREEN_MODE_WINDOWED, gs::SCREEN_MODE_WINDOWED}}));
}

TEST_F(MainSettingsTest, TheSettingsFollowTheWindowsModeAfterASizeChangeAndItsPositionAfterAMove) {
    const unsigned dirty = s_dirty;
    // Alt+Enter to full screen, the maximise box to windowed full screen
    // and back to a plain window: each size change tells the settings.
    const struct {
        uint32_t deviceMode;
        int32_t borderless;
        uint32_t screenMode;
    } steps[] = {
        {GR_MODE_FULLSCREEN, 0, gs::SCREEN_MODE_FULLSCREEN},
        {GR_MODE_WINDOWED, 1, gs::SCREEN_MODE_WINDOWED_FULLSCREEN},
        {GR_MODE_WINDOWED, 0, gs::SCREEN_MODE_WINDOWED},
    };
    uint32_t old = gs::SCREEN_MODE_WINDOWED;
    for (const auto& step : steps) {
        GrDeviceSetMetric(GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, step.borderless);
        GrDeviceSetMode(step.deviceMode);
        m_listener.changes.clear();
        m_view->OnWindowSize(800, 600);
        EXPECT_EQ(m_context->GetScreenMode(), step.screenMode);
        EXPECT_EQ(m_listener.changes, (std::vector<std::pair<uint32_t, uint32_t>>{{step.screenMode, old}}));
        old = step.screenMode;
    }
    // A size change in the same mode changes nothing and tells no one.
    m_listener.changes.clear();
    m_view->OnWindowSize(640, 480);
    EXPECT_TRUE(m_listener.changes.empty());
    EXPECT_GT(s_dirty, dirty) << "the changed mode is saved with the preferences";

    // A plain window's move is its new position; in full screen there is none.
    GrDeviceSetMetric(GR_MODE_WINDOWED, GR_METRIC_WINDOW_X, 40);
    GrDeviceSetMetric(GR_MODE_WINDOWED, GR_METRIC_WINDOW_Y, 30);
    m_view->OnWindowMove();
    gs::Pair pos = {};
    m_context->GetWindowPos(&pos);
    EXPECT_EQ(pos, (gs::Pair{40, 30}));
    GrDeviceSetMode(GR_MODE_FULLSCREEN);
    GrDeviceSetMetric(GR_MODE_WINDOWED, GR_METRIC_WINDOW_X, 0);
    m_view->OnWindowMove();
    m_context->GetWindowPos(&pos);
    EXPECT_EQ(pos, (gs::Pair{40, 30}));
}
