/*
 * Checks how the environments that apply in a frame are blended into the haze, light, effect,
 * water and wind values the renderer receives, and how the same weights share out clouds,
 * particles and spawns. Most blend tests call BeginFrame, then Accumulate for each zone with its
 * weight, then Finish, which fills the missing weight from the global environment and calls the
 * hooks. Others go through EnvContext::Update, which finds the zones around a focus point itself.
 * The last groups cover colour lookup tables, intensity requests and the grid that finds zones by
 * position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Map/Env/EnvTargets.h"
#include "Engine/Map/MapHooks.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Shape/MapShape.h"

namespace envtargetstest {
namespace {

// What the renderer received through the hooks.
struct Recorded {
    struct Light {
        float direction[3], colour[4], intensity;
    };
    std::vector<Light> lights;
    int lightClears = 0;
    // The shadow influence starts at a value the tests do not set, so a hook that was not called
    // shows up.
    float shadowInfluence = -1, sunFill = -1;
    float curve[4] = {};
    int hazeSets = 0;
    float hazeNear[4] = {}, hazeDist[2] = {};
    uint32_t tint = 0, tintTarget = 0;
    float rays[4] = {};
    float focus[2] = {};
    struct Material {
        // The pointer as it was handed over, not a copy of the text.
        const char16_t* file;
        unsigned textures;
        bool above;
    };
    std::vector<Material> materials;
    float wind[3] = {};
};
Recorded g_rec;

MapHooks RecordingHooks() {
    MapHooks h = {};
    // A clear starts a new set, so lights holds the directional lights of the latest frame and not
    // a running total.
    h.envLightClear = [] {
        g_rec.lights.clear();
        ++g_rec.lightClears;
    };
    h.envLightAddDirectional = [](const float d[3], const float c[4], float i) {
        g_rec.lights.push_back({{d[0], d[1], d[2]}, {c[0], c[1], c[2], c[3]}, i});
    };
    h.envLightSetShadowInfluence = [](float v) { g_rec.shadowInfluence = v; };
    h.envLightSetSunFill = [](const float*, float fill) { g_rec.sunFill = fill; };
    h.setShaderConstant = [](uint32_t token, const float v[4]) {
        // Other shader constants may pass through the same hook, so only the light curve is kept.
        if (token == ENV_LIGHT_CURVE_TOKEN)
            for (int i = 0; i < 4; ++i)
                g_rec.curve[i] = v[i];
    };
    // Only the near colour and the distance range are recorded, as these are the haze values the
    // tests compare.
    h.envHazeSet = [](const float nearColor[4], const float*, const float dist[2], const float*, const float*, float) {
        ++g_rec.hazeSets;
        for (int i = 0; i < 4; ++i)
            g_rec.hazeNear[i] = nearColor[i];
        g_rec.hazeDist[0] = dist[0], g_rec.hazeDist[1] = dist[1];
    };
    h.envPostTint = [](uint32_t tint, uint32_t target, float, float, float) {
        g_rec.tint = tint;
        g_rec.tintTarget = target;
    };
    h.envPostRays = [](float x, float y, float strength, float clock) {
        g_rec.rays[0] = x, g_rec.rays[1] = y, g_rec.rays[2] = strength, g_rec.rays[3] = clock;
    };
    h.envPostFocus = [](float depth, float range) { g_rec.focus[0] = depth, g_rec.focus[1] = range; };
    h.envWaterSetMaterial = [](const char16_t* file, unsigned count, const char16_t* const*, unsigned, const uint32_t*,
                               const float*, bool above) { g_rec.materials.push_back({file, count, above}); };
    h.envWindSet = [](const float w[3]) { g_rec.wind[0] = w[0], g_rec.wind[1] = w[1], g_rec.wind[2] = w[2]; };
    return h;
}

class EnvTargetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The record is global, so it is reset here to keep one test's calls out of the next.
        g_rec = Recorded();
        m_hooks = RecordingHooks();
        MapHooksSet(&m_hooks);
    }
    void TearDown() override { MapHooksSet(nullptr); }
    MapHooks m_hooks;
};

// The far distance works as a label: each record gets a different one, and the blended result then
// tells which records went in and with what share.
EnvHaze HazeRange(float nearD, float farD, float colour = 0.5f) {
    EnvHaze h = {};
    h.nearColor = {colour, colour, colour, 1};
    h.distRange[0] = nearD, h.distRange[1] = farD;
    return h;
}

// Each listed light gets the colour (1, 0.5, 0), intensity 2 and an azimuth of 90 degrees times
// its index, so light 3 stands at 270. Only light 0 gets an elevation, and the others stay level.
EnvLighting Lights(std::initializer_list<unsigned> present, float elevation0 = 30) {
    EnvLighting l = {};
    for (unsigned i : present) {
        l.present[i] = 1;
        l.colors[i] = {1.0f, 0.5f, 0.0f, 1};
        l.intensities[i] = 2.0f;
        l.azimuths[i] = 90.0f * static_cast<float>(i);
    }
    l.elevations[0] = elevation0;
    l.shadowInfluence = 0.75f;
    return l;
}

TEST_F(EnvTargetsTest, CategoriesResolveByWaterDayWeightParentAndBindWeight) {
    EnvContext context;
    EnvEnvironment& global = *context.Global();
    // The far distance is 100, 200 and 300 for the day, night and water groups, so a result that
    // comes from the global can be told from the zones' thousands.
    for (unsigned g = 0; g < ENV_GROUPS; ++g)
        global.SetHaze(g, HazeRange(0, 100 * static_cast<float>(g + 1)));
    EnvEnvironment* own = context.CreateEnvironment(5, ENV_ZONE_SHAPE);
    EnvEnvironment* plain = context.CreateEnvironment(6, ENV_ZONE_SHAPE);
    EnvEnvironment* script = context.CreateEnvironment(7, ENV_ZONE_SCRIPT);
    // The flag decides whether a zone's own record counts. The zone called plain has no haze flag
    // and therefore resolves to the global's values.
    own->AddFlags(ENV_DATA_HAZE);
    script->AddFlags(ENV_DATA_HAZE);
    own->SetHaze(MAP_ENV_GROUP_DAY, HazeRange(0, 1000));
    own->SetHaze(MAP_ENV_GROUP_NIGHT, HazeRange(0, 2000));
    own->SetHaze(MAP_ENV_GROUP_WATER, HazeRange(0, 3000));
    script->SetHaze(MAP_ENV_GROUP_DAY, HazeRange(0, 5000));
    script->SetHaze(MAP_ENV_GROUP_NIGHT, HazeRange(0, 7000));

    // Time 1 is full day and 0 full night. At 0.25 the own value is 0.25 x 1000 + 0.75 x 2000 =
    // 1750, and the global's at 0.5 is 150. Under water the water record is used alone, whatever
    // the time.
    struct Case {
        const EnvEnvironment* env;
        bool water;
        float time, far;
    } cases[] = {
        {own, false, 1.0f, 1000},  {own, false, 0.0f, 2000},   {own, false, 0.25f, 1750},
        {own, true, 0.25f, 3000},  {plain, false, 1.0f, 100},  {plain, false, 0.5f, 150},
        {plain, true, 1.0f, 300},
    };
    for (const Case& c : cases) {
        EnvHaze out;
        c.env->ResolveHaze(global, c.water, c.time, &out);
        EXPECT_FLOAT_EQ(out.distRange[1], c.far) << c.env->Guid() << " " << c.water << " " << c.time;
    }

    // Bound at half weight: half the own value, half the target's.
    own->SetBindTarget(7);
    ASSERT_TRUE(context.LinkBindTargets());
    // The first argument is the fade time and the second the weight to reach. With so short a time
    // the next Advance(1) arrives there at once.
    own->SetBindWeight(0.0001f, 0.5f);
    own->Advance(1);
    EnvHaze out;
    own->ResolveHaze(global, false, 1.0f, &out);
    EXPECT_FLOAT_EQ(out.distRange[1], 0.5f * 1000 + 0.5f * 5000);
    float day[2], night[2];
    own->ResolveHazeRanges(day, night);
    // The ranges mix day with day and night with night: 0.5 x 1000 + 0.5 x 5000 = 3000, and 0.5 x
    // 2000 + 0.5 x 7000 = 4500.
    EXPECT_FLOAT_EQ(day[1], 3000);
    EXPECT_FLOAT_EQ(night[1], 4500);
    // At full weight the target's value alone.
    own->SetBindWeight(0.0001f, 1.0f);
    own->Advance(1);
    own->ResolveHaze(global, false, 0.0f, &out);
    // At time 0 this is the script zone's night record. Nothing of the zone's own 2000 is left.
    EXPECT_FLOAT_EQ(out.distRange[1], 7000);
}

TEST_F(EnvTargetsTest, PresentLightsBecomeDirectionalLightsWithFillsOnlyForCharacterLighting) {
    EnvContext context;
    EnvEnvironment& global = *context.Global();
    for (unsigned g = 0; g < ENV_GROUPS; ++g)
        global.SetLighting(g, Lights({0, 3}));
    EnvLightingTarget target;
    target.Prime(1.0f, global.Lighting(0), {}, {});

    // Nothing active: the global lighting at full weight, plain colours.
    target.BeginFrame(1.0f);
    target.Finish(global, false, 1.0f);
    ASSERT_EQ(g_rec.lights.size(), 2u);
    EXPECT_FLOAT_EQ(g_rec.lights[0].intensity, 2.0f);
    EXPECT_FLOAT_EQ(g_rec.lights[1].colour[1], 0.5f);
    EXPECT_FLOAT_EQ(g_rec.shadowInfluence, 0.75f);
    EXPECT_FLOAT_EQ(g_rec.sunFill, -1.0f);
    // The sun is light 0; the rig's light shines against its direction.
    const float el = 30 * 0.01745329f;
    // Light 0 has azimuth 0 and elevation 30 degrees, so the sun direction is (cos 30, 0, sin 30),
    // pointing up toward the sun.
    EXPECT_NEAR(target.SunDirection().x, std::cos(el), 1e-5f);
    EXPECT_NEAR(target.SunDirection().z, std::sin(el), 1e-5f);
    EXPECT_NEAR(g_rec.lights[0].direction[2], -std::sin(el), 1e-5f);
    // The sun colour is already multiplied by the intensity: red 1 x 2 = 2.
    EXPECT_FLOAT_EQ(target.SunColor().x, 2.0f);
    EXPECT_EQ(target.Zones().Count(), 0u);

    // A zone with character lighting on: saturation pulls toward grey,
    // light 3 gets a fill along its direction.
    EnvEnvironment* zone = context.CreateEnvironment(9, ENV_ZONE_SHAPE);
    zone->AddFlags(ENV_DATA_LIGHTING_CHAR);
    // In order: switched on, saturation 0, sun scale 3, sun fill 0.4, ambient scale 0.5 and
    // ambient fill 0.25. The values differ so that a mix-up between them would show in the checks
    // below.
    zone->SetCharLighting(0, {1, 0.0f, 3.0f, 0.4f, 0.5f, 0.25f});
    target.BeginFrame(1.0f);
    target.Accumulate(global, *zone, 1.0f, -100, 1.0f, zone->Guid());
    target.Finish(global, false, 1.0f);
    ASSERT_EQ(g_rec.lights.size(), 3u);
    // The weighted brightness of (1, 0.5, 0), about 0.57. Blue adds nothing, and at saturation 0
    // the colour becomes this grey.
    const float grey = 0.2125f + 0.7154f * 0.5f;
    EXPECT_FLOAT_EQ(g_rec.lights[0].colour[0], grey);
    EXPECT_FLOAT_EQ(g_rec.lights[0].intensity, 2.0f * 3.0f);   // sunScale
    EXPECT_FLOAT_EQ(g_rec.lights[1].intensity, 2.0f * 0.5f);   // ambScale
    EXPECT_FLOAT_EQ(g_rec.lights[2].intensity, 2.0f * 0.25f);  // the fill, ambFill
    // The fill shines from the side opposite to its light, so the horizontal component changes
    // sign.
    EXPECT_FLOAT_EQ(g_rec.lights[2].direction[0], -g_rec.lights[1].direction[0]);
    EXPECT_FLOAT_EQ(g_rec.sunFill, 0.4f);
    // The sun colour stays unsaturated.
    EXPECT_FLOAT_EQ(target.SunColor().y, 1.0f);
    EXPECT_EQ(target.Zones().Count(), 1u);
}

TEST_F(EnvTargetsTest, StockCurvesFollowTheSunAndUnderWaterNightsDimTheLights) {
    EnvContext context;
    EnvEnvironment& global = *context.Global();
    // Two curves are stock ones. With the sun at 60 degrees the first becomes the second, and at
    // 20 degrees the second becomes the first. The last row is neither of them and passes through
    // unchanged even at 60 degrees.
    struct Case {
        float curve[3], elevation, expected[3];
    } cases[] = {
        {{0.5f, 0.65f, 1.0f}, 60, {0.62f, 0.76f, 1.0f}},
        {{0.62f, 0.76f, 1.0f}, 20, {0.5f, 0.65f, 1.0f}},
        {{0.55f, 0.65f, 1.0f}, 60, {0.55f, 0.65f, 1.0f}},
    };
    for (const Case& c : cases) {
        for (unsigned g = 0; g < ENV_GROUPS; ++g)
            global.SetLighting(g, Lights({0}, c.elevation));
        EnvLightingTarget target;
        target.SetCurves(c.curve[0], c.curve[1], c.curve[2]);
        target.BeginFrame(1.0f);
        target.Finish(global, false, 1.0f);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(g_rec.curve[i], c.expected[i]) << c.curve[0] << " at " << c.elevation;
        EXPECT_FLOAT_EQ(g_rec.curve[3], 0.0f);
    }

    // Under water at full night, lighting's night modifier 128 scales the lights.
    EnvEnvironment* zone = context.CreateEnvironment(4, ENV_ZONE_SHAPE);
    // Slot 0 scales the lights. The zone has no lighting flag, so the light itself still comes
    // from the global record while the modifier comes from the zone.
    zone->SetNightMod(0, 128);
    EnvLightingTarget target;
    target.BeginFrame(0.0f);
    // The height of 50 is under water and time 0 is full night, so the modifier applies in full: 2
    // x 128 / 255 is about 1.004.
    target.Accumulate(global, *zone, 1.0f, 50, 0.0f, zone->Guid());
    target.Finish(global, true, 0.0f);
    ASSERT_EQ(g_rec.lights.size(), 1u);
    EXPECT_NEAR(g_rec.lights[0].intensity, 2.0f * 128 / 255, 1e-5f);
}

TEST_F(EnvTargetsTest, HazeFillsWithTheGlobalAndDimsUnderWaterAtNight) {
    EnvContext context;
    EnvEnvironment& global = *context.Global();
    for (unsigned g = 0; g < ENV_GROUPS; ++g)
        global.SetHaze(g, HazeRange(0, 1000, 1.0f));
    EnvEnvironment* zone = context.CreateEnvironment(3, ENV_ZONE_SHAPE);
    zone->AddFlags(ENV_DATA_HAZE);
    for (unsigned g = 0; g < ENV_GROUPS; ++g)
        zone->SetHaze(g, HazeRange(0, 2000, 0.5f));
    // Slot 2 scales the haze colours, and 51 / 255 is 0.2. Zone and global carry the same byte, so
    // the expected value is the same whichever of them supplies it.
    zone->SetNightMod(2, 51);
    global.SetNightMod(2, 51);

    EnvHazeTarget haze;
    haze.BeginFrame();
    // The zone brings only 0.6, so Finish adds 0.4 of the global: 1200 + 400 = 1600 for the far
    // distance and 0.3 + 0.4 = 0.7 for the colour.
    haze.Accumulate(global, *zone, 0.6f, -100, 1.0f);
    haze.Finish(global, false, 1.0f);
    EXPECT_FLOAT_EQ(g_rec.hazeDist[1], 0.6f * 2000 + 0.4f * 1000);
    EXPECT_FLOAT_EQ(g_rec.hazeNear[0], 0.6f * 0.5f + 0.4f);
    EXPECT_FLOAT_EQ(haze.Second(), 3.9f);

    // Under water at full night: colours times 51 / 255, alpha kept.
    haze.BeginFrame();
    haze.Accumulate(global, *zone, 1.0f, 50, 0.0f);
    haze.Finish(global, true, 0.0f);
    EXPECT_NEAR(g_rec.hazeNear[0], 0.5f * 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(g_rec.hazeNear[3], 1.0f);
    // The count is taken before switching off, because a disabled target must not call the haze
    // hook at all.
    const int sets = g_rec.hazeSets;
    haze.SetEnabled(false);
    haze.BeginFrame();
    haze.Finish(global, false, 1.0f);
    EXPECT_EQ(g_rec.hazeSets, sets);
}

// A zone's resolved values are kept between frames: every change they
// depend on (its records, the parent's, its flags, the bind weight, the time
// of day) shows in the next frame.
TEST_F(EnvTargetsTest, KeptResolvesFollowRecordFlagBindAndTimeChanges) {
    EnvContext context;
    EnvEnvironment& global = *context.Global();
    for (unsigned g = 0; g < ENV_GROUPS; ++g)
        global.SetHaze(g, HazeRange(0, 1000));
    EnvEnvironment* zone = context.CreateEnvironment(3, ENV_ZONE_SHAPE);
    EnvEnvironment* script = context.CreateEnvironment(4, ENV_ZONE_SCRIPT);
    script->AddFlags(ENV_DATA_HAZE);
    script->SetHaze(MAP_ENV_GROUP_DAY, HazeRange(0, 9000));
    script->SetHaze(MAP_ENV_GROUP_NIGHT, HazeRange(0, 9000));
    zone->SetBindTarget(4);
    ASSERT_TRUE(context.LinkBindTargets());
    EnvHazeTarget haze;
    // Runs one whole frame with the zone at full weight and returns the blended far distance, so
    // each check below sees the records as they stand at that moment.
    auto far = [&](float time) {
        haze.BeginFrame();
        haze.Accumulate(global, *zone, 1.0f, -100, time);
        haze.Finish(global, false, time);
        return haze.Haze().distRange[1];
    };
    // The zone has no haze flag yet, so it follows the global. The global's next change shows for
    // the same reason.
    EXPECT_FLOAT_EQ(far(1.0f), 1000);
    global.SetHaze(MAP_ENV_GROUP_DAY, HazeRange(0, 3000));
    EXPECT_FLOAT_EQ(far(1.0f), 3000);
    // Setting the flag switches the zone from the global's records to its own, without any of its
    // records changing first.
    zone->AddFlags(ENV_DATA_HAZE);
    zone->SetHaze(MAP_ENV_GROUP_NIGHT, HazeRange(0, 5000));
    EXPECT_FLOAT_EQ(far(1.0f), 1000);  // its own day record: the global's when it was made
    EXPECT_FLOAT_EQ(far(0.0f), 5000);
    // The fade time is for a full change from 0 to 1. After 0.25 of 1 s the weight is therefore
    // 0.25, although the goal is only 0.5, and the result is 3750 + 2250 = 6000.
    zone->SetBindWeight(1, 0.5f);
    zone->Advance(0.25f);
    EXPECT_FLOAT_EQ(far(0.0f), 0.75f * 5000 + 0.25f * 9000);
}

// The frame keeps each zone's extras beside its resolved records (night
// scales, haze ranges, the winning water record, the eye adaptation and the
// resolved sky): every change they depend
// on shows in the next frame, as it does for targets fed one at a time.
TEST_F(EnvTargetsTest, KeptFrameExtrasFollowNightScalesBoundRangesBindAndWaterSide) {
    EnvContext context;
    EnvEnvironment* zone = context.CreateEnvironment(3, ENV_ZONE_SHAPE);
    EnvEnvironment* script = context.CreateEnvironment(4, ENV_ZONE_SCRIPT);
    // Starts from the default water and changes only the tile, which is not blended, so it names
    // the record that won.
    auto water = [](float tile) {
        EnvWater w = EnvDefaultWater();
        w.patternTile = tile;
        return w;
    };
    zone->AddFlags(ENV_DATA_HAZE | ENV_DATA_LIGHTING | ENV_DATA_WATER | ENV_DATA_SKY);
    // The script zone has haze and water but no lighting or sky, so binding can move only the
    // first two.
    script->AddFlags(ENV_DATA_HAZE | ENV_DATA_WATER);
    for (unsigned g = 0; g < ENV_GROUPS; ++g) {
        zone->SetHaze(g, HazeRange(0, 2000));
        zone->SetLighting(g, Lights({0}));
        zone->SetWater(g, water(2));
        script->SetHaze(g, HazeRange(0, 9000));
        script->SetWater(g, water(7));
    }
    zone->SetBindTarget(4);
    ASSERT_TRUE(context.LinkBindTargets());
    // Weight 1 at the focus: the global fills nothing.
    zone->SetShape(MemNew<CMapShapeSphere>(MemCategoryGetMapAssets(), Coord3f{0, 0, 0}, 500.0f, 1000.0f));
    // A reference into the context, so it shows the values of the latest Update without being
    // fetched again.
    const EnvFrameTargets& targets = context.Targets();
    // Updates the context with a time step, a camera position, a view direction and a focus point.
    // It returns the far end of the day range, which is asked for with time 1 whatever the time of
    // day is set to.
    auto frame = [&](float dt, float cameraZ) {
        context.Update(dt, {10, 10, cameraZ}, {1, 0, 0}, {10, 10, 0});
        float day[2];
        targets.haze.Ranges(1.0f, day);
        return day[1];
    };
    // Full night is where the night scales would work at full strength. The first frames are above
    // water, so the light stays at 2.0 all the same, and the haze's second value is the fixed 3.9.
    context.SetTimeOfDay(0.0f);
    EXPECT_FLOAT_EQ(frame(0, -100), 2000);
    EXPECT_FLOAT_EQ(targets.haze.Second(), 3.9f);
    EXPECT_FLOAT_EQ(targets.water.Water().patternTile, 2);
    ASSERT_FALSE(g_rec.lights.empty());
    EXPECT_FLOAT_EQ(g_rec.lights[0].intensity, 2.0f);
    // The eye adaptation and the sky are kept with them too.
    EnvEyeAdaptation eye = ENV_EYE_ADAPTATION_DEFAULT;
    eye.darkMax = 0.9f;
    zone->SetEyeAdaptation(eye);
    frame(0, -100);
    EXPECT_FLOAT_EQ(context.EyeAdaptation().darkMax, 0.9f);
    EnvSky sky = ENV_SKY_DEFAULT;
    sky.nightStarDensity = 4;
    zone->SetSky(sky);
    frame(0, -100);
    EXPECT_FLOAT_EQ(context.FrameSky().nightStarDensity, 4);

    // Under water the night scales apply, and follow their bytes.
    frame(0, 50);
    // Under water the second value comes from a byte that is 133 until it is set: 133 / 255 x 6.5
    // + 0.5 is about 3.89, close to the 3.9 above water, hence the exact formula here.
    EXPECT_FLOAT_EQ(targets.haze.Second(), 133 / 255.0f * 6.5f + 0.5f);
    EXPECT_FLOAT_EQ(g_rec.lights[0].intensity, 2.0f);
    // Slot 3 drives the haze's second value and slot 0 the lights. Byte 0 leaves just the 0.5, and
    // 51 / 255 brings the light from 2 down to 0.4.
    zone->SetNightMod(3, 0);
    zone->SetNightMod(0, 51);
    frame(0, 50);
    EXPECT_FLOAT_EQ(targets.haze.Second(), 0.5f);
    EXPECT_FLOAT_EQ(g_rec.lights[0].intensity, 2.0f * 51 / 255);
    frame(0, -100);
    EXPECT_FLOAT_EQ(targets.haze.Second(), 3.9f);
    EXPECT_FLOAT_EQ(g_rec.lights[0].intensity, 2.0f);

    // The bind fade moves the ranges toward the target's and, past half,
    // the winning water record to the target's; edits of the target's
    // records show too.
    zone->SetBindWeight(1, 1);
    // A quarter second of a one second fade gives weight 0.25: 1500 + 2250 = 3750.
    EXPECT_FLOAT_EQ(frame(0.25f, -100), 0.75f * 2000 + 0.25f * 9000);
    EXPECT_FLOAT_EQ(targets.water.Water().patternTile, 2);
    script->SetHaze(MAP_ENV_GROUP_DAY, HazeRange(0, 5000));
    // No time passes, so the weight is still 0.25 and only the edited record counts: 1500 + 1250 =
    // 2750.
    EXPECT_FLOAT_EQ(frame(0, -100), 0.75f * 2000 + 0.25f * 5000);
    // The weight is now 0.75, so the range is 500 + 3750 = 4250 and the script zone's water record
    // has the larger share.
    EXPECT_FLOAT_EQ(frame(0.5f, -100), 0.25f * 2000 + 0.75f * 5000);
    EXPECT_FLOAT_EQ(targets.water.Water().patternTile, 7);
    // The time of day is still full night, so the night record is the one that shows above water.
    // The water group keeps its 7, which is what the last check under water finds.
    script->SetWater(MAP_ENV_GROUP_NIGHT, water(11));
    frame(0, -100);
    EXPECT_FLOAT_EQ(targets.water.Water().patternTile, 11);
    frame(0, 50);
    EXPECT_FLOAT_EQ(targets.water.Water().patternTile, 7);  // the target's water record
}

// The zones met in a frame blend their day and night records by the
// frame's time of day, a zone counted twice both times alike.
TEST_F(EnvTargetsTest, TheFramesZonesBlendByItsTimeOfDay) {
    EnvContext context;
    for (unsigned g = 0; g < ENV_GROUPS; ++g)
        context.Global()->SetHaze(g, HazeRange(0, 1000));
    EnvEnvironment* zone = context.CreateEnvironment(3, ENV_ZONE_SHAPE);
    zone->AddFlags(ENV_DATA_HAZE);
    zone->SetHaze(MAP_ENV_GROUP_DAY, HazeRange(0, 2000));
    zone->SetHaze(MAP_ENV_GROUP_NIGHT, HazeRange(0, 6000));
    zone->SetShape(MemNew<CMapShapeSphere>(MemCategoryGetMapAssets(), Coord3f{0, 0, 0}, 500.0f, 1000.0f));
    // The twice column makes the zone enter the frame two times. Its far distance must come out as
    // if it had entered once: at 0.75 both times give 1500 + 1500 = 3000.
    struct Case {
        float time;
        bool twice;
        float far;
    } cases[] = {
        {1.0f, false, 2000},
        {0.0f, false, 6000},
        {0.25f, false, 0.25f * 2000 + 0.75f * 6000},
        {1.0f, true, 2000},
        {0.75f, true, 0.75f * 2000 + 0.25f * 6000},
    };
    for (const Case& c : cases) {
        // Only this one bit is switched, because the zone needs its haze flag in both states.
        zone->SetFlags(c.twice ? zone->Flags() | ENV_FLAG_DATA_BIT0 : zone->Flags() & ~ENV_FLAG_DATA_BIT0);
        context.SetTimeOfDay(c.time);
        context.Update(0, {10, 10, -100}, {1, 0, 0}, {10, 10, 0});
        EXPECT_NEAR(context.Targets().haze.Haze().distRange[1], c.far, 0.01f) << c.time << " " << c.twice;
        EXPECT_EQ(context.FrameZones().Count(), c.twice ? 2u : 1u);
    }
}

TEST_F(EnvTargetsTest, FogDistanceBlendsTowardTheTimeOfDayRangeNearTheSurface) {
    EnvContext context;
    // Far beyond the fog distances below, so that the view distance does not limit them.
    context.SetViewDistance(50000);
    EnvEnvironment& global = *context.Global();
    global.SetHaze(MAP_ENV_GROUP_DAY, HazeRange(1000, 5000));
    global.SetHaze(MAP_ENV_GROUP_NIGHT, HazeRange(1000, 5000));
    global.SetHaze(MAP_ENV_GROUP_WATER, HazeRange(1000, 9000));
    global.SetNightMod(3, 0);  // under water the second value is 0.5
    context.Update(0, {0, 0, 120}, {1, 0, 0}, {0, 0, 0});
    // The fog lies at near + (far - near) x 0.5. The camera is under water, so the frame's range
    // is the water one, 1000 to 9000, and the day range ends at 5000. Halfway between them, at
    // depth 120, the far end is 7000 and the fog 4000. From 240 down the frame's range stands
    // alone and gives 5000.
    struct Case {
        float z, fog;
    } cases[] = {
        {120, 1000 + 6000 * 0.5f},  // halfway between the day range and the blended range
        {240, 1000 + 8000 * 0.5f},  // the blended range alone
        {500, 5000},
        {-10, 5000},
        {0, 3600},  // 1000 + 4000 * 0.5, raised to the floor
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(context.GetFogDistance(c.z), c.fog) << c.z;
    // Without a range the view distance.
    global.SetHaze(MAP_ENV_GROUP_DAY, HazeRange(0, 0));
    context.Update(0, {0, 0, -120}, {1, 0, 0}, {0, 0, 0});
    EXPECT_FLOAT_EQ(context.GetFogDistance(-120), 50000);
    // A view distance below the fog caps it.
    global.SetHaze(MAP_ENV_GROUP_DAY, HazeRange(1000, 5000));
    context.SetViewDistance(8000);
    context.Update(0, {0, 0, -120}, {1, 0, 0}, {0, 0, 0});
    // Above water the factor is 3.9, so the fog would lie at 1000 + 4000 x 3.9 = 16600, and the
    // view distance of 8000 cuts it.
    EXPECT_FLOAT_EQ(context.GetFogDistance(-120), 8000);
}

TEST_F(EnvTargetsTest, EffectColoursAboveOneClampAndRaysFollowTheViewUnderWater) {
    EnvContext context;
    EnvEnvironment& global = *context.Global();
    EnvEffect effect = {};
    // The tints are packed with alpha on top, then red, green and blue. Red 1.5 is held at FF
    // instead of running over into another byte, 0.5 becomes 80 and 0 stays 00.
    effect.tint = {1.5f, 0.5f, 0.0f, 1};
    effect.tintTarget[0] = 2.0f;
    effect.focalDepth = 100;
    for (unsigned g = 0; g < ENV_GROUPS; ++g)
        global.SetEffect(g, effect);
    EnvEffectTarget target;
    target.BeginFrame();
    target.Finish(global, {1, 0, 0}, 0.5f, 0.8f, false, true, 1.0f);
    EXPECT_EQ(g_rec.tint, 0xFFFF8000u);
    EXPECT_EQ(g_rec.tintTarget, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(g_rec.rays[2], 0.0f);
    // The clock adds up the frame times, and this first frame brought 0.5.
    EXPECT_FLOAT_EQ(g_rec.rays[3], 0.5f);
    EXPECT_FLOAT_EQ(g_rec.focus[0], 100);

    // Under water, looking along y and level: the angle is (pi / 2) / (pi / 3) * -2.
    target.BeginFrame();
    target.Finish(global, {0, 1, 0}, 3600.0f, 0.8f, true, true, 1.0f);
    // Looking along y is a quarter turn. Divided by pi / 3 that is 1.5, and times -2 it gives -3.
    // A level view gives 0 for the other coordinate.
    EXPECT_NEAR(g_rec.rays[0], -3.0f, 1e-5f);
    EXPECT_NEAR(g_rec.rays[1], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(g_rec.rays[2], 0.2f);
    // 0.5 from the first frame plus 3600 goes past the limit.
    EXPECT_FLOAT_EQ(target.Clock(), 0.0f);  // passed 3600 and restarted

    // Switched off: the neutral values.
    target.SetEnabled(false, true);
    EXPECT_EQ(g_rec.tint, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(g_rec.focus[0], 6000);
    EXPECT_FLOAT_EQ(g_rec.focus[1], 4000);
}

TEST_F(EnvTargetsTest, TheWaterMaterialIsHandedOverOnChangeAndOncePerSide) {
    EnvContext context;
    EnvEnvironment& global = *context.Global();
    EnvWater water = {};
    water.material.file = u"sea.mtl";
    water.material.textures.Add(u"sea.dds");
    for (unsigned g = 0; g < ENV_GROUPS; ++g)
        global.SetWater(g, water);
    EnvWaterTarget target;
    // Three equal frames must lead to one handover, since the target hands the material on only
    // when something changed.
    for (int frame = 0; frame < 3; ++frame) {
        target.BeginFrame();
        target.Finish(global, false, 1.0f);
    }
    ASSERT_EQ(g_rec.materials.size(), 1u);
    EXPECT_EQ(g_rec.materials[0].file, water.material.file);
    EXPECT_EQ(g_rec.materials[0].textures, 1u);
    EXPECT_TRUE(g_rec.materials[0].above);
    // Under water the same material goes over once for that side.
    for (int frame = 0; frame < 2; ++frame) {
        target.BeginFrame();
        target.Finish(global, true, 1.0f);
    }
    ASSERT_EQ(g_rec.materials.size(), 2u);
    EXPECT_FALSE(g_rec.materials[1].above);

    // A heavier zone's material wins and is handed over; the global's comes back after.
    EnvEnvironment* zone = context.CreateEnvironment(2, ENV_ZONE_SHAPE);
    zone->AddFlags(ENV_DATA_WATER);
    EnvWater lake = {};
    lake.material.file = u"lake.mtl";
    lake.patternTile = 5;
    for (unsigned g = 0; g < ENV_GROUPS; ++g)
        zone->SetWater(g, lake);
    target.BeginFrame();
    // At 0.7 the zone outweighs the 0.3 left to the global. The material and the tile follow the
    // heavier side whole, so the tile is 5 and not a share of it.
    target.Accumulate(global, *zone, 0.7f, -100, 1.0f);
    target.Finish(global, false, 1.0f);
    ASSERT_EQ(g_rec.materials.size(), 3u);
    EXPECT_EQ(g_rec.materials[2].file, lake.material.file);
    EXPECT_FLOAT_EQ(target.Water().patternTile, 5.0f);
    target.BeginFrame();
    target.Finish(global, false, 1.0f);
    ASSERT_EQ(g_rec.materials.size(), 4u);
    // The global's material went over earlier, but the lake has replaced it since, so it counts as
    // a change and is sent again.
    EXPECT_EQ(g_rec.materials[3].file, water.material.file);
}

// The blend adds a zone's stored records straight into the target's sums;
// the values that follow the heaviest contributor are picked the way a
// resolved record would have them: the heavier of day and night (day on a
// tie), the bound target's when its weight is the larger share.
TEST_F(EnvTargetsTest, WaterWinnersAreTheHeaviestStoredRecordsAndSumsTheirShares) {
    EnvContext context;
    EnvEnvironment& global = *context.Global();
    EnvEnvironment* zone = context.CreateEnvironment(2, ENV_ZONE_SHAPE);
    EnvEnvironment* script = context.CreateEnvironment(3, ENV_ZONE_SCRIPT);
    // The three values show different rules: the tile follows the winner, the bump amount is
    // summed by weight, and the colour is blended channel by channel, here only in its blue byte.
    auto water = [](float tile, float bump, uint32_t deep) {
        EnvWater w = {};
        w.patternTile = tile;
        w.bumpAmount = bump;
        w.colors[0] = deep;
        return w;
    };
    zone->AddFlags(ENV_DATA_WATER);
    zone->SetWater(MAP_ENV_GROUP_DAY, water(2, 100, 0xFF000000));
    zone->SetWater(MAP_ENV_GROUP_NIGHT, water(5, 300, 0xFF0000FF));
    script->AddFlags(ENV_DATA_WATER);
    // Day and night are equal here, so the script zone's part depends on the bind weight alone.
    script->SetWater(MAP_ENV_GROUP_DAY, water(9, 1000, 0xFF000000));
    script->SetWater(MAP_ENV_GROUP_NIGHT, water(9, 1000, 0xFF000000));
    // In the first row night has 0.6 and wins, and blue is 0.6 x 255 = 153, or 99 in hex. In the
    // second a tie goes to day. In the third the bind target has 0.25 and loses: bump 150 + 250 =
    // 400, blue 0.375 x 255, about 96, or 60 in hex. At 0.75 the target wins: 50 + 750 = 800.
    struct Case {
        float time, bind, tile, bump;
        uint32_t deep;
    } cases[] = {
        {0.4f, 0, 5, 0.4f * 100 + 0.6f * 300, 0xFF000099},
        {0.5f, 0, 2, 200, 0xFF000080},
        {0.5f, 0.25f, 2, 0.75f * 200 + 0.25f * 1000, 0xFF000060},
        {0.5f, 0.75f, 9, 0.25f * 200 + 0.75f * 1000, 0xFF000020},
    };
    zone->SetBindTarget(3);
    ASSERT_TRUE(context.LinkBindTargets());
    EnvWaterTarget target;
    for (const Case& c : cases) {
        zone->SetBindWeight(0.0001f, c.bind);
        zone->Advance(1);
        target.BeginFrame();
        target.Accumulate(global, *zone, 1.0f, -100, c.time);
        target.Finish(global, false, c.time);
        EXPECT_FLOAT_EQ(target.Water().patternTile, c.tile) << c.time << " " << c.bind;
        EXPECT_NEAR(target.Water().bumpAmount, c.bump, 1e-3) << c.time << " " << c.bind;
        EXPECT_EQ(target.Water().colors[0], c.deep) << c.time << " " << c.bind;
        EnvWater resolved;
        // The resolved record takes another way to the same values, so both are held to the same
        // expectations and cannot drift apart.
        zone->ResolveWater(global, false, c.time, &resolved);
        EXPECT_FLOAT_EQ(resolved.patternTile, c.tile);
        EXPECT_EQ(resolved.colors[0], c.deep);
    }
}

TEST_F(EnvTargetsTest, WindWithoutGustFrequencyBlowsAlongItsAngles) {
    EnvContext context;
    EnvEnvironment& global = *context.Global();
    // azimuth, elevation, gust, gustFreq, gustSpeed, noise, speed
    for (unsigned g = 0; g < ENV_GROUPS; ++g)
        global.SetWind(g, {90, 0, 1, 0, 3, 0, 10});
    EnvWindTarget target;
    target.BeginFrame();
    target.Finish(global, 0.1f, 12.5f, false, 1.0f);
    EXPECT_NEAR(g_rec.wind[0], 0.0f, 1e-4f);
    EXPECT_NEAR(g_rec.wind[1], 3.0f, 1e-4f);
    EXPECT_NEAR(g_rec.wind[2], 0.0f, 1e-4f);
    // The noise term lengthens it by noise x (value + 0.01), the value in 0..1.
    for (unsigned g = 0; g < ENV_GROUPS; ++g)
        global.SetWind(g, {90, 0, 1, 0, 3, 2, 10});
    target.BeginFrame();
    target.Finish(global, 0.1f, 12.5f, false, 1.0f);
    // With noise 2 the length lies between 3 + 2 x 0.01 = 3.02 and 3 + 2 x 1.01 = 5.02. Only these
    // limits are checked, because the noise value itself is not fixed.
    const float length = std::sqrt(g_rec.wind[0] * g_rec.wind[0] + g_rec.wind[1] * g_rec.wind[1]);
    EXPECT_GE(length, 3.0f + 2 * 0.01f - 1e-4f);
    EXPECT_LE(length, 3.0f + 2 * 1.01f + 1e-4f);
    // gustFreq 1 leaves only the smoothed gust's part across the base.
    for (unsigned g = 0; g < ENV_GROUPS; ++g)
        global.SetWind(g, {0, 0, 1, 1, 1, 0, 10});
    target.BeginFrame();
    target.Finish(global, 0.5f, 2.0f, false, 1.0f);
    EXPECT_NEAR(g_rec.wind[0], 0.0f, 1e-4f);
}

}  // namespace
}  // namespace envtargetstest

namespace envclutstest {
namespace {

struct LookupFiles {
    // The tables in the order they were handed to the renderer. A null entry means the table was
    // taken away.
    static inline std::vector<const uint32_t*> handed;
    static inline int loads = 0;
};
// "a.lut" is all (10, 20, 30) in blue, green, red; "b.lut" all (110, 120, 130); others cannot be read.
bool LoadLookup(const char16_t* name, uint32_t texels[4096]) {
    // Counted before the name is checked, so attempts that fail count too.
    ++LookupFiles::loads;
    const std::u16string n = name;
    if (n != u"a.lut" && n != u"b.lut")
        return false;
    // Blue is the lowest byte and red the third, so 0x1E140A reads as red 30, green 20, blue 10.
    const uint32_t t = n == u"a.lut" ? 0x001E140Au : 0x0082786Eu;
    for (unsigned i = 0; i < ENV_CLUT_ENTRIES; ++i)
        texels[i] = t;
    return true;
}

class EnvClutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These are static members and outlive a test, so each test starts by emptying them.
        LookupFiles::handed.clear();
        LookupFiles::loads = 0;
        // The other hooks stay empty, so the effect target also runs here without the
        // post-processing hooks of the fixture above.
        m_hooks = {};
        m_hooks.envLookupImageLoad = LoadLookup;
        m_hooks.envPostLookupTable = [](const uint32_t* t) { LookupFiles::handed.push_back(t); };
        MapHooksSet(&m_hooks);
    }
    void TearDown() override { MapHooksSet(nullptr); }
    MapHooks m_hooks;
};

EnvEffect WithLookup(const char16_t* name) {
    EnvEffect e = {};
    e.clutTexture = name;
    return e;
}

TEST_F(EnvClutTest, ImagesBlendByWeightAndRecordsWithoutOneWeighAsTheIdentity) {
    static const char16_t a[] = u"a.lut", b[] = u"b.lut";
    EnvContext context;
    EnvEnvironment* zoneA = context.CreateEnvironment(1, ENV_ZONE_SHAPE);
    EnvEnvironment* zoneB = context.CreateEnvironment(2, ENV_ZONE_SHAPE);
    for (EnvEnvironment* zone : {zoneA, zoneB}) {
        zone->AddFlags(ENV_DATA_EFFECT);
        for (unsigned g = 0; g < ENV_GROUPS; ++g)
            zone->SetEffect(g, WithLookup(zone == zoneA ? a : b));
    }
    EnvEffectTarget target;
    auto frame = [&] {
        target.BeginFrame();
        // This target takes the height before the weight, the other way round from the haze,
        // lighting and water targets.
        target.Accumulate(*context.Global(), *zoneA, -100, 0.25f, 1.0f);
        target.Accumulate(*context.Global(), *zoneB, -100, 0.75f, 1.0f);
        target.Finish(*context.Global(), {1, 0, 0}, 0, 0, false, true, 1.0f);
    };
    frame();
    ASSERT_EQ(LookupFiles::handed.size(), 1u);
    // 0.25 x 10 + 0.75 x 110 = 85 blue, 95 green, 105 red.
    EXPECT_EQ(LookupFiles::handed[0][0], 0x00695F55u);
    EXPECT_EQ(LookupFiles::handed[0][4095], 0x00695F55u);
    EXPECT_TRUE(target.HasLookupTable());

    // The same list next frame: no blend, nothing handed over, no file read again.
    frame();
    // The blend counter stays at 1 because images and weights are the same as in the frame before.
    // The two loads are one for each image.
    EXPECT_EQ(target.LookupBlends(), 1u);
    EXPECT_EQ(LookupFiles::handed.size(), 1u);
    EXPECT_EQ(LookupFiles::loads, 2);

    // Half a record without an image, half "a": half the identity colours.
    uint32_t table[ENV_CLUT_ENTRIES];
    // Working space for the blend, four floats per entry. Being static keeps it off the stack.
    static float sums[ENV_CLUT_ENTRIES][4];
    uint32_t image[ENV_CLUT_ENTRIES];
    LoadLookup(a, image);
    TArray<EnvClutWeight> list;
    list.Add({image, 1.0f});
    // The first argument is the weight of records without an image. It equals the weight of "a",
    // so each entry is the mean of its identity colour and (10, 20, 30). Entry 0 is black in the
    // identity and comes out as blue 5, green 10, red 15.
    ASSERT_TRUE(EnvClutBlend(1.0f, list, sums, table));
    EXPECT_EQ(table[0], 0x000F0A05u);
    // Entry 4095 is white in the identity: (255 + 10) / 2 rounds to 133, and so on.
    EXPECT_EQ(table[4095], 0x008F8A85u);
    // Entry 1 has red 1 of 15: (17 + 30) / 2 = 23.5 rounds up.
    EXPECT_EQ(table[1] >> 16 & 0xFF, 24u);
    // With no weight and no images there is nothing to blend, and the return value says so.
    EXPECT_FALSE(EnvClutBlend(0, TArray<EnvClutWeight>(), sums, table));

    // Leaving every environment with an image releases the table; an image
    // that cannot be read weighs as none.
    target.BeginFrame();
    static const char16_t missing[] = u"missing.lut";
    target.AddLookupTexture(WithLookup(missing), 1.0f);
    target.Finish(*context.Global(), {1, 0, 0}, 0, 0, false, true, 1.0f);
    ASSERT_EQ(LookupFiles::handed.size(), 2u);
    // The renderer is told once, with a null pointer, that the table is gone.
    EXPECT_EQ(LookupFiles::handed[1], nullptr);
    EXPECT_FALSE(target.HasLookupTable());
}

TEST_F(EnvClutTest, BoundEnvironmentsShareTheirLookupWeightWithTheirTargets) {
    static const char16_t a[] = u"a.lut", b[] = u"b.lut";
    EnvContext context;
    EnvEnvironment* zone = context.CreateEnvironment(1, ENV_ZONE_SHAPE);
    EnvEnvironment* script = context.CreateEnvironment(2, ENV_ZONE_SCRIPT);
    zone->AddFlags(ENV_DATA_EFFECT);
    script->AddFlags(ENV_DATA_EFFECT);
    for (unsigned g = 0; g < ENV_GROUPS; ++g) {
        zone->SetEffect(g, WithLookup(a));
        script->SetEffect(g, WithLookup(b));
    }
    zone->SetBindTarget(2);
    ASSERT_TRUE(context.LinkBindTargets());
    zone->SetBindWeight(0.0001f, 0.75f);
    zone->Advance(1);
    EnvEffectTarget target;
    target.BeginFrame();
    // The bind target is handed in beside the zone, and its share of the weight is the zone's bind
    // weight of 0.75.
    const EnvEnvironment* pair[2] = {script, nullptr};
    target.Accumulate(*context.Global(), *zone, -100, 1.0f, 1.0f, pair);
    target.Finish(*context.Global(), {1, 0, 0}, 0, 0, false, true, 1.0f);
    ASSERT_EQ(LookupFiles::handed.size(), 1u);
    // 0.25 of "a", 0.75 of "b": 85, 95, 105.
    EXPECT_EQ(LookupFiles::handed[0][7], 0x00695F55u);
}

}  // namespace
}  // namespace envclutstest

namespace envintensitytest {
namespace {

TEST(EnvIntensityTest, ZonesTakeTheirWeightOfEachChannelAndTheGlobalTheRest) {
    EnvContext context;
    EnvEnvironment& global = *context.Global();
    TArray<EnvCloudLayer> layers;
    // One default layer is enough: what matters for an intensity is that there is something to
    // show.
    layers.Add(EnvCloudLayer{});
    global.AddFlags(ENV_DATA_CLOUDS | ENV_DATA_PARTICLE_FIELDS);
    global.SetClouds(layers);
    TArray<EnvParticleFieldDesc> fields;
    fields.Add(EnvParticleFieldDesc{});
    global.SetParticleFields(fields);
    EnvEnvironment* zone = context.CreateEnvironment(8, ENV_ZONE_SHAPE);
    zone->AddFlags(ENV_DATA_CLOUDS);  // clouds only: the particle share stays with the global
    zone->SetClouds(layers);
    // Full weight up to 10 units and none beyond 20. The focus used below lies 15 units out, which
    // must give a weight strictly between 0 and 1.
    zone->SetShape(MemNew<CMapShapeSphere>(MemCategoryGetMapAssets(), Coord3f{0, 0, 0}, 10.0f, 20.0f));

    context.Update(0, {0, 0, -100}, {1, 0, 0}, {15, 0, 0});
    ASSERT_EQ(context.FrameZones().Count(), 1u);
    // The weight is read back and not written as a number, so the test holds for whatever falloff
    // the shape uses.
    const float w = context.FrameZones()[0].weight;
    ASSERT_GT(w, 0.0f);
    ASSERT_LT(w, 1.0f);
    EXPECT_FLOAT_EQ(zone->CloudIntensity(), w);
    EXPECT_TRUE(zone->CloudsLive());
    EXPECT_FLOAT_EQ(global.CloudIntensity(), 1 - w);
    // The zone has no particle fields, so none of this channel is taken from the global.
    EXPECT_FLOAT_EQ(global.ParticleFieldIntensity(), 1.0f);
    EXPECT_TRUE(global.ParticleFieldsLive());
    EXPECT_FLOAT_EQ(zone->SpawnIntensity(), w);
    // Spawns are not shared out like clouds: the zone has its weight and the global still keeps
    // the full 1.
    EXPECT_FLOAT_EQ(global.SpawnIntensity(), 1.0f);

    // Leaving the zone: it shows nothing, the global everything.
    context.Update(0, {0, 0, -100}, {1, 0, 0}, {500, 0, 0});
    EXPECT_FLOAT_EQ(zone->CloudIntensity(), 0.0f);
    EXPECT_FALSE(zone->CloudsLive());
    EXPECT_FLOAT_EQ(global.CloudIntensity(), 1.0f);
    // Without anything to show the share is 0 and nothing is live.
    EnvEnvironment* bare = context.CreateEnvironment(9, ENV_ZONE_SHAPE);
    bare->AddFlags(ENV_DATA_SKY_CARDS);
    // The call succeeds because the flag is set, but without any cards the intensity stays 0.
    // Without the flag, as with the clouds below, the call itself returns false.
    EXPECT_TRUE(bare->SetSkyCardIntensity(0.8f));
    EXPECT_FLOAT_EQ(bare->SkyCardIntensity(), 0.0f);
    EXPECT_FALSE(bare->SkyCardsLive());
    EXPECT_FALSE(bare->SetCloudIntensity(0.8f));
}

TEST(EnvIntensityTest, ScriptZonesKeepTheLargestRequestAndHandTheirTargetTheBindShare) {
    EnvContext context;
    // Script zones do not show an intensity when it is set. They collect requests, pass a share to
    // their bind target and only then apply what is left, which is the order the calls below
    // follow.
    EnvEnvironment* outer = context.CreateEnvironment(1, ENV_ZONE_SCRIPT);
    EnvEnvironment* inner = context.CreateEnvironment(2, ENV_ZONE_SCRIPT);
    TArray<EnvCloudLayer> layers;
    layers.Add(EnvCloudLayer{});
    for (EnvEnvironment* zone : {outer, inner}) {
        zone->AddFlags(ENV_DATA_CLOUDS);
        zone->SetClouds(layers);
    }
    inner->SetBindTarget(1);
    ASSERT_TRUE(context.LinkBindTargets());
    inner->SetBindWeight(0.0001f, 0.25f);
    inner->Advance(1);
    inner->SetCloudIntensity(0.4f);
    inner->SetCloudIntensity(0.8f);
    // A later, smaller request must not lower the 0.8 already recorded, so the order of the
    // requests does not matter.
    inner->SetCloudIntensity(0.2f);
    EXPECT_FLOAT_EQ(inner->Requests()[0], 0.8f);
    EXPECT_FLOAT_EQ(inner->CloudIntensity(), 0.0f);  // nothing applied yet
    // Has to come before the requests are applied, since it changes both sides: 0.8 x 0.25 = 0.2
    // goes to the outer zone and 0.6 stays with the inner one.
    inner->TransferRequests();
    EXPECT_FLOAT_EQ(outer->Requests()[0], 0.2f);
    EXPECT_FLOAT_EQ(inner->Requests()[0], 0.6f);
    inner->ApplyRequests();
    outer->ApplyRequests();
    EXPECT_FLOAT_EQ(inner->CloudIntensity(), 0.6f);
    EXPECT_FLOAT_EQ(outer->CloudIntensity(), 0.2f);
    EXPECT_TRUE(outer->CloudsLive());
    inner->ClearRequests();
    EXPECT_FLOAT_EQ(inner->Requests()[0], 0.0f);
}

}  // namespace
}  // namespace envintensitytest

namespace envzonegridtest {
namespace {

// Full weight up to half the radius, at height 0. Only x, y and the outer radius matter to the
// grid.
CMapShape* Sphere(float x, float y, float radius) {
    return MemNew<CMapShapeSphere>(MemCategoryGetMapAssets(), Coord3f{x, y, 0}, radius / 2, radius);
}

TEST(EnvZoneGridTest, ZonesEnterTheCellsTheirBoundsTouchAndQueriesReturnEachOnce) {
    EnvContext context;
    EnvEnvironment* wide = context.CreateEnvironment(1, ENV_ZONE_SHAPE);
    // 3072 is a cell border on both axes, so bounds from 2972 to 3172 reach into two columns and
    // two rows.
    wide->SetShape(Sphere(3072, 3072, 100));  // on the corner of four cells
    EXPECT_EQ(context.GridEntries(), 4u);
    EnvEnvironment* small = context.CreateEnvironment(2, ENV_ZONE_SHAPE);
    small->SetShape(Sphere(-1000, 500, 10));  // cell (-1, 0)
    EnvEnvironment* script = context.CreateEnvironment(3, ENV_ZONE_SCRIPT);
    // A script zone is not entered in the grid even with a shape, so the count below is 4 for the
    // wide zone plus 1 for the small one.
    script->SetShape(Sphere(0, 0, 10));
    EXPECT_EQ(context.GridEntries(), 5u);

    TArray<EnvEnvironment*> found;
    context.QueryZones(3000, 3000, 3100, 3100, &found);  // four cells, the wide zone once
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_EQ(found[0], wide);
    // The query crosses the small zone's bounds in a cell that the wide zone does not touch.
    context.QueryZones(-1005, 495, -989, 511, &found);
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_EQ(found[0], small);
    // This position lies in another cell than the small zone at x -1000, so nothing is found until
    // the zone moves there.
    context.QueryZones(-5000, 100, -4984, 116, &found);
    EXPECT_EQ(found.Count(), 0u);

    // A new shape moves the zone; shapes from bad data are left out or clipped.
    small->SetShape(Sphere(-5000, 100, 10));
    context.QueryZones(-5000, 100, -4984, 116, &found);
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_EQ(found[0], small);
    // A centre that is not a number has no cells. The zone also leaves the ones it was in, and
    // only the wide zone's four entries remain.
    small->SetShape(Sphere(std::nanf(""), 0, 10));
    EXPECT_EQ(context.GridEntries(), 4u);
    small->SetShape(Sphere(0, 0, 1e12f));
    // Such huge bounds are clipped to 256 cells each way, which keeps the work and the number of
    // entries bounded at 65536 for one zone.
    EXPECT_EQ(context.GridEntries(), 4u + 256u * 256u);
    // Taking the shape away removes all of those entries again.
    small->SetShape(nullptr);
    EXPECT_EQ(context.GridEntries(), 4u);

    // The frame blends only zones of the focus's cells.
    context.Update(0, {0, 0, -100}, {1, 0, 0}, {3072, 3072, 0});
    ASSERT_EQ(context.FrameZones().Count(), 1u);
    EXPECT_EQ(context.FrameZones()[0].env, wide);
}

}  // namespace
}  // namespace envzonegridtest
