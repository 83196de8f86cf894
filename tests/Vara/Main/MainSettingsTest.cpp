// The graphics settings in the program's view, over the null device made
// through them: the view's start of its contexts applies every option to
// the engine, and the settings follow the window's mode after a change of
// its size (as Alt+Enter and the maximise box switch it) and a plain
// window's position after a move, telling their listeners. With the hooks
// the client's settings start fills, every option setter reaches the engine
// part that uses it (post-processing, agent views, cinematics, effects).

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/PostProc/PostProc.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxExtras.h"
#include "Vara/Main/MainFrames.h"
#include "Vara/Main/MainLayers.h"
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

// The engine parts keep what the settings gave them for the next test:
// back to their start values.
void ResetEngineParts() {
    PostProcSetAntiAliasing(POST_AA_NONE);
    PostProcSetQuality(2, false);
    PostProcSetRenderScale(1);
    PostProcShutdown();
    AgentView::AgentViewContextGet()->SetCharModelLimit(2);
    AgentView::AgentViewContextGet()->SetCharModelQuality(2);
    Cinema::CinemaContextGet()->SetQualityLevel(0);
}

// The client's hooks over the recording ones (the machine and the
// preferences stay the test's), a fresh post-processing manager whose
// capabilities the settings' device creation reads, and an effect context
// with its extras in this thread's slot.
class MainSettingsEngineTest : public GsTest {
protected:
    void SetUp() override {
        GsTest::SetUp();
        MainGraphicsSettingsSetHooks();
        m_context->ResetDefaults();
        m_context->EditOptions().flags = 0;
        m_context->EditOptions().screenMode = gs::SCREEN_MODE_WINDOWED;
        PostProcShutdown();
        uint32_t result = 0;
        D3d9NullSetSettings(m_settings);
        ASSERT_TRUE(m_context->CreateDevice(&result, DDI_OPEN_NO_RENDER_THREAD));
        m_device = IGrDeviceGet();  // released by the device fixture
        m_savedEffects = EffectClient::EffectClientContextGet();
        PropSet(EffectClient::PROP_SLOT_EFFECT_CLIENT, &m_effects);
        m_extras = EffectClient::EffectExtrasInstall(&m_effects);
    }
    void TearDown() override {
        EffectClient::EffectExtrasRemove(&m_effects);
        PropSet(EffectClient::PROP_SLOT_EFFECT_CLIENT, m_savedEffects);
        ResetEngineParts();
        GsTest::TearDown();
    }


public:  // the table's rows read them
    EffectClient::CContext m_effects;
    EffectClient::CContext* m_savedEffects = nullptr;
    EffectClient::CEffectExtras* m_extras = nullptr;
    static inline MainSettingsEngineTest* s_test = nullptr;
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

// Each row: an option set to a value its part does not hold yet, and where
// that part keeps it.
TEST_F(MainSettingsEngineTest, EveryOptionSetterReachesItsEnginePart) {
    s_test = this;
    EXPECT_TRUE(PostProcCapsRead()) << "the device's creation read its capabilities for the post-processing";
    ASSERT_NE(PostProcGetSupported(), 0u);
    const struct Row {
        const char* option;
        void (*set)(gs::CContext* context);
        bool (*reached)();
    } rows[] = {
        {"antiAliasing smaa_high", [](gs::CContext* c) { c->SetAntiAliasing(3); },
         [] { return PostProcGetAntiAliasing() == POST_AA_SMAA_HIGH; }},
        {"postProc medium", [](gs::CContext* c) { c->SetPostProc(1); },
         [] { return PostProcGetQuality() == 1 && !PostProcIsEnabled(POST_FEATURE_LIGHT_RAYS); }},
        {"sampling subsample", [](gs::CContext* c) { c->SetSampling(0); }, [] { return PostProcGetSampling() == 0; }},
        {"depthBlur on", [](gs::CContext* c) { c->SetFlag(gs::FLAG_DEPTH_BLUR, true); },
         [] { return PostProcIsEnabled(POST_FEATURE_DEPTH_BLUR); }},
        {"light adaptation on", [](gs::CContext* c) { c->SetFlag(gs::FLAG_LIGHT_ADAPTATION, true); },
         [] { return PostProcIsEnabled(POST_FEATURE_LIGHT_ADAPTATION); }},
        {"ambient occlusion on", [](gs::CContext* c) { c->SetFlag(gs::FLAG_SSAO, true); },
         [] { return PostProcIsEnabled(POST_FEATURE_SSAO); }},
        {"charModelLimit highest", [](gs::CContext* c) { c->SetCharModelLimit(4); },
         [] { return AgentView::AgentViewContextGet()->GetCharModelLimit() == 4; }},
        {"charModelQuality lowest", [](gs::CContext* c) { c->SetCharModelQuality(0); },
         [] { return AgentView::AgentViewContextGet()->GetCharModelQuality() == 0; }},
        {"cinema 1", [](gs::CContext* c) { c->SetCinema(1); },
         [] { return Cinema::CinemaContextGet()->GetQualityLevel() == 1; }},
        {"effectLod off", [](gs::CContext* c) { c->SetFlag(gs::FLAG_EFFECT_LOD, false); },
         [] { return !s_test->m_effects.GetEffectLod() && !s_test->m_extras->Budget().IsEnabled(); }},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(row.reached()) << row.option << " before its setter";
        row.set(m_context);
        EXPECT_TRUE(row.reached()) << row.option;
    }
    // An effect context made later takes the option when its extras come.
    EffectClient::CContext later;
    later.SetEffectLod(false);
    EffectClient::CEffectExtras* extras = EffectClient::EffectExtrasInstall(&later);
    EXPECT_FALSE(extras->Budget().IsEnabled());
    EffectClient::EffectExtrasRemove(&later);
    s_test = nullptr;
}

namespace {

// The stored switches are pushed before the device exists (the settings'
// start), when the post-processing supports nothing yet; the device's
// creation reads the device's defaults. The stored switches are what the
// manager holds after it, all on and all off.
class MainSettingsSwitchesTest : public GsTest {
protected:
    void TearDown() override {
        ResetEngineParts();
        GsTest::TearDown();
    }
    void Start(bool on) {
        MainGraphicsSettingsSetHooks();
        m_context->ResetDefaults();
        uint32_t flags = 0;
        for (uint32_t flag : FLAGS)
            flags |= on ? 1u << flag : 0;
        m_context->EditOptions().flags = flags;
        m_context->EditOptions().screenMode = gs::SCREEN_MODE_WINDOWED;
        PostProcShutdown();
        // As the settings' start applies them, before any device.
        for (uint32_t flag : FLAGS)
            m_context->SetFlag(flag, on);
        uint32_t result = 0;
        D3d9NullSetSettings(m_settings);
        ASSERT_TRUE(m_context->CreateDevice(&result, DDI_OPEN_NO_RENDER_THREAD));
        m_device = IGrDeviceGet();  // released by the device fixture
    }
    void Check(bool on) {
        Start(on);
        ASSERT_NE(PostProcGetSupported() & (POST_FEATURE_LIGHT_ADAPTATION | POST_FEATURE_SSAO), 0u);
        ExpectSwitches(on, "after the device's creation");
    }
    // The manager holds each switch as stored, where it is supported.
    static void ExpectSwitches(bool on, const char* when) {
        for (uint32_t bits : {POST_FEATURE_DEPTH_BLUR, POST_FEATURE_LIGHT_ADAPTATION, POST_FEATURE_SSAO})
            if (PostProcGetSupported() & bits) {
                EXPECT_EQ(PostProcIsEnabled(bits), on) << when << ": feature " << bits;
            }
    }
    static constexpr uint32_t FLAGS[] = {gs::FLAG_DEPTH_BLUR, gs::FLAG_LIGHT_ADAPTATION, gs::FLAG_SSAO};
};

TEST_F(MainSettingsSwitchesTest, StoredOnTheyReachThePostProcessingOnceTheDeviceIsMade) { Check(true); }

TEST_F(MainSettingsSwitchesTest, StoredOffTheyReachThePostProcessingOnceTheDeviceIsMade) { Check(false); }

}  // namespace
