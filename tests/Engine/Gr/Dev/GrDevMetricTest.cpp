// Device modes and metrics: defined values per mode, the pending bits that
// writes to the current mode set, and the writers' checks.

#include <vector>

#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/TestAssertion.h"

namespace {

// The hook lambdas below capture nothing, so they reach this log as a global. It holds what they
// were passed, in call order.
std::vector<int32_t> s_texture;

}  // namespace

TEST_F(GrDeviceTest, WritesToTheCurrentModeMarkTheirSettingsPending) {
    ASSERT_TRUE(Create());
    const uint32_t current = GrDeviceGetMode();
    ASSERT_EQ(current, GR_MODE_HIDDEN);
    struct Row {
        uint32_t metric;
        uint32_t pending;
    };
    // Settings can share a bit or own two: refresh rate and vsync both mark 0x400, and borderless
    // marks 0x2200, the height's 0x2000 together with window x's 0x200. The last two metrics are
    // stored but mark nothing.
    const Row rows[] = {{GR_METRIC_COLOR_BITS, 0x1},       {GR_METRIC_3, 0x4},           {GR_METRIC_GAMMA, 0x20},
                        {GR_METRIC_WINDOW_X, 0x200},        {GR_METRIC_REFRESH_RATE, 0x400}, {GR_METRIC_VSYNC, 0x400},
                        {GR_METRIC_SHADER_QUALITY, 0x1000}, {GR_METRIC_HEIGHT, 0x2000},   {GR_METRIC_STEREO, 0x4000},
                        {GR_METRIC_BEST_FILTERING, 0x8000}, {GR_METRIC_23, 0x20000},      {GR_METRIC_BORDERLESS, 0x2200},
                        {GR_METRIC_ANIMATION_QUALITY, 0},   {GR_METRIC_DEV_CAPS, 0}};
    for (const Row& row : rows) {
        // Cleared before the write, so the comparison sees the bits of this one metric and not
        // those of the row before.
        m_device->m_pendingChanges = 0;
        GrDeviceSetMetric(current, row.metric, 5);
        EXPECT_EQ(m_device->m_pendingChanges, row.pending) << row.metric;
        EXPECT_EQ(GrDeviceGetMetricValue(row.metric, false), 5) << row.metric;
        // Another mode stores the value and marks nothing.
        m_device->m_pendingChanges = 0;
        // The value differs from the 5 above, so the read below shows that the write landed in the
        // windowed mode's own table.
        GrDeviceSetMetric(GR_MODE_WINDOWED, row.metric, 6);
        EXPECT_EQ(m_device->m_pendingChanges, 0u) << row.metric;
        EXPECT_EQ(GrDeviceGetModeMetricValue(GR_MODE_WINDOWED, row.metric, false), 6) << row.metric;
    }
    // The multisample level is never written.
    GrDeviceSetMetricAllModes(GR_METRIC_MULTISAMPLE, 2);
    // A read of an undefined metric returns false and must leave the output as it was, which the
    // odd start value makes visible.
    int32_t value = -3;
    EXPECT_FALSE(GrDeviceGetMetric(GR_METRIC_MULTISAMPLE, &value, false));
    EXPECT_EQ(value, -3);
    // Changing to another mode marks every setting pending; a read with
    // refresh outside a frame applies them.
    m_device->m_pendingChanges = 0;
    // Hidden is already the current mode, so this is no change and the mask stays 0.
    GrDeviceSetMode(GR_MODE_HIDDEN);
    EXPECT_EQ(m_device->m_pendingChanges, 0u);
    GrDeviceEndFrame();
    GrDeviceSetMode(GR_MODE_WINDOWED);
    EXPECT_EQ(m_device->m_pendingChanges, 0xFFFFFFFFu);
    // 6 is what the loop stored for borderless in the windowed mode, now the current one. The
    // refresh argument also applies the pending changes and empties the mask.
    EXPECT_EQ(GrDeviceGetMetricValue(GR_METRIC_BORDERLESS, true), 6);
    EXPECT_EQ(m_device->m_pendingChanges, 0u);
}

TEST_F(GrDeviceTest, TextureMetricsReachTheTextureModule) {
    GrRenderHooks hooks = {};
    // Each hook shifts its value into a range of its own, so one list shows both which hook ran
    // and with what: limits as they are, quality from 100, streaming 200 or 201.
    hooks.tex2dSetLoadBufferLimit = [](int32_t value) { s_texture.push_back(value); };
    hooks.tex2dSetQuality = [](int32_t value) { s_texture.push_back(100 + value); };
    hooks.tex2dSetStreamingEnabled = [](bool enabled) { s_texture.push_back(enabled ? 201 : 200); };
    GrDeviceSetRenderHooks(hooks);
    ASSERT_TRUE(Create());
    // Creation may already have reported values through the hooks; they are dropped here.
    s_texture.clear();
    const uint32_t mode = GrDeviceGetMode();
    GrDeviceSetMetric(mode, GR_METRIC_TEXTURE_LOAD_LIMIT, 7);
    GrDeviceSetMetric(mode, GR_METRIC_TEXTURE_DETAIL, 2);
    GrDeviceSetMetric(mode, GR_METRIC_NO_TEXTURE_STREAMING, 1);
    GrDeviceSetMetric(mode, GR_METRIC_NO_TEXTURE_STREAMING, 0);
    // Fullscreen is not the current mode, so its detail of 1 is stored without a hook call: no 101
    // appears below. The metric for streaming is a negative, so 1 gives 200 (disabled) and 0 gives
    // 201.
    GrDeviceSetMetric(GR_MODE_FULLSCREEN, GR_METRIC_TEXTURE_DETAIL, 1);
    EXPECT_EQ(s_texture, (std::vector<int32_t>{7, 102, 200, 201}));
}

TEST_F(GrDeviceTest, TheTextureSizeMetricsAreTheDriversOnly) {
    ASSERT_TRUE(Create());
    // The internal setter accepts the size metric that the public setters refuse by assertion.
    IGrDeviceSetModeMetric(GR_MODE_HIDDEN, GR_METRIC_TEXTURE_MAX_CX, 4096, false);
    EXPECT_EQ(GrDeviceGetMetricValue(GR_METRIC_TEXTURE_MAX_CX, false), 4096);
    EXPECT_ASSERTION(GrDeviceSetMetric(GR_MODE_HIDDEN, GR_METRIC_TEXTURE_MAX_CX, 1),
                     "metric != GR_METRIC_TEXTURE_MAX_CX");
    EXPECT_ASSERTION(GrDeviceSetMetricAllModes(GR_METRIC_TEXTURE_MAX_CY, 1), "metric != GR_METRIC_TEXTURE_MAX_CY");
    // GR_MODES and GR_METRICS are counts, hence the first values out of range.
    EXPECT_ASSERTION(GrDeviceSetMetric(GR_MODES, 0, 1), "mode < GR_MODES");
    EXPECT_ASSERTION(GrDeviceGetMetricValue(GR_METRICS, false), "metric < GR_METRICS");
    EXPECT_ASSERTION(GrDeviceSetMode(GR_MODES), "mode < GR_MODES");
}
