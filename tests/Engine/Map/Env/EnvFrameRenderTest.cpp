#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Env/EnvTargets.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Shape/MapShape.h"

namespace envframerendertest {
namespace {

// The tool-panel kit and the shaders as the lighting target drives them.
struct Panel {
    std::string title, prefKey;
    std::vector<std::string> groups, sliders;
    std::vector<float*> values;
    void (*changed)(void*) = nullptr;
    void* user = nullptr;
    std::string texts[4];
    int redraws = 0, opens = 0, closes = 0;
    float curve[4] = {};
};
Panel g_panel;

MapHooks PanelHooks() {
    MapHooks h = {};
    h.panelOpen = [](const char* title, const char* key) -> void* {
        ++g_panel.opens;
        g_panel.title = title;
        g_panel.prefKey = key;
        return &g_panel;
    };
    h.panelGroup = [](void*, const char* name) { g_panel.groups.push_back(name); };
    h.panelSlider = [](void*, const char* name, float lo, float hi, float* value, void (*changed)(void*), void* user) {
        g_panel.sliders.push_back(std::string(name) + " " + std::to_string(lo) + " " + std::to_string(hi));
        g_panel.values.push_back(value);
        g_panel.changed = changed;
        g_panel.user = user;
    };
    h.panelText = [](void*, unsigned line, const char* text) { g_panel.texts[line] = text; };
    h.panelRedraw = [](void*) { ++g_panel.redraws; };
    h.panelClose = [](void*) { ++g_panel.closes; };
    h.envLightReport = [](float v[2]) { v[0] = 0.25f, v[1] = 2.0f; };
    h.setShaderConstant = [](uint32_t token, const float v[4]) {
        if (token == ENV_LIGHT_CURVE_TOKEN)
            std::copy(v, v + 4, g_panel.curve);
    };
    return h;
}

class EnvLightingPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_panel = Panel();
        m_hooks = PanelHooks();
        MapHooksSet(&m_hooks);
    }
    void TearDown() override { MapHooksSet(nullptr); }
    MapHooks m_hooks;
};

EnvCharLighting CharOn(float sunScale) { return {1, 1.0f, sunScale, 0.0f, 1.0f, 0.0f}; }

void Frame(EnvLightingTarget* target, const EnvEnvironment& global, std::initializer_list<EnvEnvironment*> zones) {
    target->BeginFrame(1.0f);
    for (EnvEnvironment* zone : zones)
        target->Accumulate(global, *zone, 1.0f / static_cast<float>(zones.size()), -100, 1.0f, zone->Guid());
    target->Finish(global, false, 1.0f);
}

TEST_F(EnvLightingPanelTest, TheCurvePanelOpensOnceWithThreeSlidersAndShowsTheZoneState) {
    EnvContext context;
    EnvEnvironment& global = *context.Global();
    global.SetCharLighting(0, CharOn(1.0f));
    context.PrimeTargets();
    EnvEnvironment* a = context.CreateEnvironment(2, ENV_ZONE_SHAPE);
    EnvEnvironment* b = context.CreateEnvironment(3, ENV_ZONE_SHAPE);
    EnvLightingTarget& target = context.Targets().lighting;

    context.OpenLightingPanel();
    context.OpenLightingPanel();
    EXPECT_EQ(g_panel.opens, 1);
    EXPECT_EQ(g_panel.title, "Character lighting");
    EXPECT_EQ(g_panel.prefKey, "charLighting");
    ASSERT_EQ(g_panel.groups, std::vector<std::string>{"Curves"});
    ASSERT_EQ(g_panel.sliders.size(), 3u);
    EXPECT_EQ(g_panel.sliders[0], "A 0.000000 1.000000");
    EXPECT_EQ(g_panel.sliders[2], "C 0.000000 1.000000");
    EXPECT_EQ(g_panel.texts[2], "0.250000");
    EXPECT_EQ(g_panel.texts[3], "2.000000");

    struct Case {
        std::initializer_list<EnvEnvironment*> zones;
        const char* status;
    } cases[] = {
        {{}, "Disabled (no active zone, can't enable)"},
        {{a, b}, "Disabled (multiple zones active, can't enable)"},
        {{a}, "Disabled (drag sliders to enable zone override)"},
    };
    for (const Case& c : cases) {
        Frame(&target, global, c.zones);
        EXPECT_EQ(g_panel.texts[0], c.status);
    }
    // The same texts again: no redraw.
    const int redraws = g_panel.redraws;
    Frame(&target, global, {a});
    EXPECT_EQ(g_panel.redraws, redraws);
}

TEST_F(EnvLightingPanelTest, SlidersSetTheCurvesAndMakeTheSingleZonesOverride) {
    EnvContext context;
    EnvEnvironment& global = *context.Global();
    global.SetCharLighting(0, CharOn(1.0f));
    context.PrimeTargets();
    EnvEnvironment* zone = context.CreateEnvironment(2, ENV_ZONE_SHAPE);
    zone->AddFlags(ENV_DATA_LIGHTING_CHAR);
    zone->SetCharLighting(0, CharOn(3.0f));
    EnvLightingTarget& target = context.Targets().lighting;
    context.OpenLightingPanel();

    Frame(&target, global, {zone});
    EXPECT_FLOAT_EQ(target.CharLighting().sunScale, 3.0f);
    // The user drags A while one zone is active: the curves reach the
    // shaders and the record in effect (the global default: the zone has no
    // override yet) becomes the zone's override, which then wins over its
    // own record.
    *g_panel.values[0] = 0.3f;
    g_panel.changed(g_panel.user);
    EXPECT_FLOAT_EQ(g_panel.curve[0], 0.3f);
    EXPECT_FLOAT_EQ(g_panel.curve[1], 0.65f);
    ASSERT_NE(target.FindOverride(zone->Guid()), nullptr);
    EXPECT_EQ(g_panel.texts[0], "Enabled");
    Frame(&target, global, {zone});
    EXPECT_FLOAT_EQ(target.CharLighting().sunScale, 1.0f);
    // Values set by hand are no stock preset: they stay.
    EXPECT_FLOAT_EQ(target.Curves()[0], 0.3f);

    // Two zones: the default of the time of day is stored under guid 0.
    EnvEnvironment* other = context.CreateEnvironment(3, ENV_ZONE_SHAPE);
    Frame(&target, global, {zone, other});
    g_panel.changed(g_panel.user);
    ASSERT_NE(target.FindOverride(0), nullptr);
    EXPECT_FLOAT_EQ(target.FindOverride(0)->day.sunScale, 1.0f);
}

// Render instances as the drawing code would make them.
struct Rendered {
    EnvEnvironment* env;
    EnvChannel channel;
    float intensity;
};
std::vector<Rendered> g_rendered;
std::vector<Rendered> g_settings;  // intensity: the setting, 1 on
int g_instances = 0;
struct FakeInstance : IEnvRenderInstance {
    EnvEnvironment* env;
    EnvChannel channel;
    FakeInstance(EnvEnvironment* e, EnvChannel c) : env(e), channel(c) { ++g_instances; }
    ~FakeInstance() override { --g_instances; }
    void Render(const EnvRenderFrame&, float intensity) override { g_rendered.push_back({env, channel, intensity}); }
    void SetEnabled(bool enabled) override { g_settings.push_back({env, channel, enabled ? 1.0f : 0.0f}); }
};
IEnvRenderInstance* MakeInstance(EnvEnvironment* env, EnvChannel channel) {
    return MemNew<FakeInstance>(MemCategoryGetMapAssets(), env, channel);
}

struct FakeSky : IEnvSky {
    std::vector<std::string> calls;
    EnvSky sky = {};
    void UpdateSkybox(const EnvRenderFrame& frame) override {
        calls.push_back("skybox");
        sky = frame.sky;
    }
    void UpdateStars(const EnvRenderFrame&) override { calls.push_back("stars"); }
};

TEST(EnvRenderCallsTest, ZonesRenderTheirShareAndHandTheBoundTargetTheRest) {
    g_rendered.clear();
    EnvContext context;
    for (unsigned c = 0; c < ENV_RENDER_CHANNELS; ++c)
        context.SetInstanceFactory(static_cast<EnvChannel>(c), MakeInstance);
    FakeSky sky;
    context.SetSky(&sky);
    EnvEnvironment* zone = context.CreateEnvironment(2, ENV_ZONE_SHAPE);
    EnvEnvironment* script = context.CreateEnvironment(3, ENV_ZONE_SCRIPT);
    EnvCloudLayer layer = {};
    TArray<EnvCloudLayer> layers;
    layers.Add(layer);
    for (EnvEnvironment* env : {zone, script, context.Global()}) {
        env->AddFlags(ENV_DATA_CLOUDS | ENV_DATA_SKY);
        env->SetClouds(layers);
    }
    EnvSky zoneSky = ENV_SKY_DEFAULT;
    zoneSky.flags = 1;
    zoneSky.dayBrightness = 3;
    zone->SetSky(zoneSky);
    zone->SetShape(MemNew<CMapShapeSphere>(MemCategoryGetMapAssets(), Coord3f{0, 0, 0}, 500.0f, 1000.0f));
    zone->SetBindTarget(3);
    ASSERT_TRUE(context.LinkBindTargets());
    zone->SetBindWeight(0.0001f, 0.25f);

    context.Update(1, {0, 0, -100}, {1, 0, 0}, {0, 0, 0});
    // The zone renders what its target does not take; the script zone
    // gathers the share and renders it after the zones.
    // The global has nothing left to render: the zone's weight is 1.
    ASSERT_EQ(g_rendered.size(), 2u);
    EXPECT_EQ(g_rendered[0].env, zone);
    EXPECT_FLOAT_EQ(g_rendered[0].intensity, 0.75f);
    EXPECT_EQ(g_rendered[1].env, script);
    EXPECT_NEAR(g_rendered[1].intensity, 0.25f, 1e-6f);
    EXPECT_EQ(sky.calls, (std::vector<std::string>{"skybox", "stars"}));
    // The frame's sky: the zone's with the bound target's quarter (its
    // record from the defaults).
    EXPECT_FLOAT_EQ(sky.sky.dayBrightness, 0.75f * 3 + 0.25f * 1);
    EXPECT_FLOAT_EQ(context.SkyScale(), 0.75f);
    // In the zone's fade the global renders last with what the zone left.
    context.Update(1, {0, 0, -100}, {1, 0, 0}, {900, 0, 0});
    ASSERT_GE(g_rendered.size(), 5u);
    EXPECT_EQ(g_rendered.back().env, context.Global());
    EXPECT_NEAR(g_rendered.back().intensity, 1.0f - g_rendered[2].intensity / 0.75f, 1e-5f);
    g_rendered.clear();

    // Without flags bit 0 clouds render at 0.
    context.SetFlag(0, false);
    context.Update(1, {0, 0, -100}, {1, 0, 0}, {0, 0, 0});
    ASSERT_FALSE(g_rendered.empty());
    EXPECT_FLOAT_EQ(g_rendered[0].intensity, 0.0f);

    // Leaving the zone frees its instance; the global's takes the whole.
    ASSERT_NE(zone->Instance(ENV_CHANNEL_CLOUDS), nullptr);
    context.Update(1, {0, 0, -100}, {1, 0, 0}, {50000, 0, 0});
    EXPECT_EQ(zone->Instance(ENV_CHANNEL_CLOUDS), nullptr);
    EXPECT_NE(context.Global()->Instance(ENV_CHANNEL_CLOUDS), nullptr);
}

// The sky-card setting goes to the sky-card instances of the frame's zone
// query and of the global environment; an environment without a live
// instance drops it.
TEST(EnvRenderCallsTest, TheSkyCardSettingReachesTheQueriedZonesAndTheGlobalsCardInstances) {
    g_settings.clear();
    EnvContext context;
    for (unsigned c = 0; c < ENV_RENDER_CHANNELS; ++c)
        context.SetInstanceFactory(static_cast<EnvChannel>(c), MakeInstance);
    EnvEnvironment* zone = context.CreateEnvironment(2, ENV_ZONE_SHAPE);
    EnvEnvironment* bare = context.CreateEnvironment(3, ENV_ZONE_SHAPE);
    TArray<EnvSkyCard> cards;
    cards.Add(EnvSkyCard{});
    TArray<EnvCloudLayer> layers;
    layers.Add(EnvCloudLayer{});
    for (EnvEnvironment* env : {zone, context.Global()}) {
        env->AddFlags(ENV_DATA_SKY_CARDS | ENV_DATA_CLOUDS);
        env->SkyCards() = cards;
        env->SetClouds(layers);
    }
    zone->SetShape(MemNew<CMapShapeSphere>(MemCategoryGetMapAssets(), Coord3f{0, 0, 0}, 500.0f, 1000.0f));
    bare->SetShape(MemNew<CMapShapeSphere>(MemCategoryGetMapAssets(), Coord3f{0, 0, 0}, 500.0f, 1000.0f));
    // Half in the zone's fade: the zone and the global both show cards.
    context.Update(1, {0, 0, -100}, {1, 0, 0}, {800, 0, 0});
    ASSERT_NE(zone->Instance(ENV_CHANNEL_SKY_CARDS), nullptr);
    ASSERT_NE(context.Global()->Instance(ENV_CHANNEL_SKY_CARDS), nullptr);
    context.SetSkyCardsEnabled(false);
    ASSERT_EQ(g_settings.size(), 2u);
    EXPECT_EQ(g_settings[0].env, zone);
    EXPECT_EQ(g_settings[1].env, context.Global());
    for (const Rendered& r : g_settings) {
        EXPECT_EQ(r.channel, ENV_CHANNEL_SKY_CARDS);
        EXPECT_EQ(r.intensity, 0.0f);
    }
    g_settings.clear();
    // Out of the zones the global alone holds an instance.
    context.Update(1, {0, 0, -100}, {1, 0, 0}, {50000, 0, 0});
    context.SetSkyCardsEnabled(true);
    ASSERT_EQ(g_settings.size(), 1u);
    EXPECT_EQ(g_settings[0].env, context.Global());
    EXPECT_EQ(g_settings[0].intensity, 1.0f);
}

TEST(EnvRenderCallsTest, PhasesAdvanceByTheRateOfTheTimeOfDay) {
    EnvContext context;
    float* phase = context.GetPhase(1.0f, 3.0f);
    EXPECT_EQ(context.GetPhase(1.0f, 3.0f), phase);
    EXPECT_NE(context.GetPhase(3.0f, 1.0f), phase);
    EXPECT_FLOAT_EQ(*phase, 0.0f);
    context.SetTimeOfDay(0.25f);
    context.Update(2, {0, 0, -100}, {1, 0, 0}, {0, 0, 0});
    EXPECT_FLOAT_EQ(*phase, (1.0f + 2.0f * 0.25f) * 2);
    EXPECT_FLOAT_EQ(context.LastTimeOfDay(), 0.25f);
}

// What the frame hands post-processing, the model renderer and the
// graphics resources.
struct Outputs {
    float time[4] = {};
    uint32_t timeToken = 0;
    float eye[8] = {}, scales[2] = {};
    float key[4] = {};
    int keySets = 0;
};
Outputs g_out;

TEST(EnvFrameOutputsTest, TimeOfDayAndEyeAdaptationGoOut) {
    g_out = Outputs();
    MapHooks hooks = {};
    hooks.modelRenderConstant = [](uint32_t token, const float v[4]) {
        g_out.timeToken = token;
        std::copy(v, v + 4, g_out.time);
    };
    hooks.envPostEyeAdaptation = [](const float v[8]) { std::copy(v, v + 8, g_out.eye); };
    hooks.envPostEyeScales = [](float dark, float bright) { g_out.scales[0] = dark, g_out.scales[1] = bright; };
    MapHooksSet(&hooks);
    {
        EnvContext context;
        context.Global()->SetEyeAdaptation({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        context.SetTimeOfDay(0.3f);
        context.Update(0.1f, {0, 0, -100}, {1, 0, 0}, {0, 0, 0});
        EXPECT_EQ(g_out.timeToken, ENV_TIME_OF_DAY_CONSTANT);
        EXPECT_FLOAT_EQ(g_out.time[3], 0.3f);
        const float eye[8] = {4, 1, 2, 3, 5, 6, 7, 8};
        for (int i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ(g_out.eye[i], eye[i]) << i;
        EXPECT_FLOAT_EQ(g_out.scales[0], 10);
        EXPECT_FLOAT_EQ(g_out.scales[1], 9);

    }
    MapHooksSet(nullptr);
}

// Ahead, to the left and up of the view: the same light a caller's basis
// gives; a view straight up or down has no left or up and keeps only ahead.
TEST(EnvFrameOutputsTest, TheKeyLightGoesToTheDeviceEveryFrame) {
    g_out = Outputs();
    MapHooks hooks = {};
    hooks.setShaderConstant = [](uint32_t token, const float v[4]) {
        if (token == ENV_KEY_LIGHT_CONSTANT) {
            ++g_out.keySets;
            std::copy(v, v + 4, g_out.key);
        }
    };
    MapHooksSet(&hooks);
    {
        EnvContext context;
        const float c30 = std::cos(0.5235987901687622f), s40 = std::sin(0.6981316804885864f),
                    c40 = std::cos(0.6981316804885864f);
        struct Case {
            Coord3f direction, key;
        } cases[] = {
            {{1, 0, 0}, {c30 * s40, -c30 * c40, -0.5f}},
            {{0, 1, 0}, {c30 * c40, c30 * s40, -0.5f}},
            {{0, 0, -1}, {0, 0, -c30 * s40}},
        };
        for (const Case& c : cases) {
            context.Update(0.016f, {0, 0, -100}, c.direction, {0, 0, 0});
            const float want[4] = {c.key.x, c.key.y, c.key.z, 0};
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(g_out.key[i], want[i], 1e-6f) << c.direction.x << c.direction.y << " " << i;
            EXPECT_FLOAT_EQ(context.KeyLightDirection().x, g_out.key[0]);
        }
        EXPECT_EQ(g_out.keySets, 3);
        // The caller's basis of the first view: right (0, 1, 0), up (0, 0, -1).
        Coord3f basis;
        EnvComputeCharLightDirection(&basis, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
        EXPECT_NEAR(basis.x, c30 * s40, 1e-6f);
        EXPECT_NEAR(basis.y, -c30 * c40, 1e-6f);
        EXPECT_NEAR(basis.z, -0.5f, 1e-6f);
    }
    MapHooksSet(nullptr);
}

}  // namespace
}  // namespace envframerendertest
