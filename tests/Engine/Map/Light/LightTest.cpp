/*
 * Tests the light module and the light classes without a renderer. The LightTest fixture installs
 * hooks that write each render request into a Recorder, and the tests compare that record with the
 * state of the lights. FakeLight is used where only the module's bookkeeping counts: queries,
 * entering, leaving and release. The real lights are built from packed records, either written out
 * in a test or read from a whole map file. The broadphase and the flag translations are tested
 * without the fixture, as they need no hooks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatLights.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Light/LightModule.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/Light/LightTestChunk.h"
#include "tests/Engine/Map/MapPackedValue.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Support/LogCapture.h"

namespace lightmoduletest {
namespace {

// Records what the lights ask of the render code.
struct Recorder {
    // One render light as the hooks last set it. The light at index i was handed out as the handle
    // 0x1001 + i.
    struct Light {
        unsigned kind;
        bool enabled = false;
        MapLightRender state = {};
        void* texture = nullptr;
    };
    // Grows only. A released render light keeps its entry, so the index held in a handle stays
    // right and new lights are found at the old size.
    std::vector<Light> lights;
    // The names in the order of loading; a name loaded twice is in here twice.
    std::vector<std::u16string> loads;
    std::vector<std::vector<uint16_t>> portalIndices;
    std::vector<std::vector<float>> constants;
    std::vector<MapLightVolumeRender> volumeStates;
    // Counts releases of lights, textures, models and volumes alike, since one hook serves them
    // all.
    int released = 0;
    // What the hook reports as the capability level. At 1 the module's query radius is 3072
    // instead of 15360.
    unsigned level = 0;
};
// The hooks capture nothing, so they find the recorder of the running test here. It is null
// outside a LightTest.
Recorder* s_rec = nullptr;

// Called after the new entry has been added, so i is at least 1 and the first light gets 0x1001.
uintptr_t Tag(size_t i, uintptr_t base) { return base + i; }

// The handles are made-up addresses that are never dereferenced. The setters subtract 0x1001 to
// get back to the index, so 0x1002 leads to lights[1]. That base has to follow the one used in
// lightCreate.
MapHooks MakeHooks() {
    MapHooks hooks = {};
    hooks.lightCreate = [](unsigned kind) -> void* {
        s_rec->lights.push_back({kind});
        return reinterpret_cast<void*>(Tag(s_rec->lights.size(), 0x1000));
    };
    hooks.lightSetEnabled = [](void* light, bool on) {
        s_rec->lights[reinterpret_cast<uintptr_t>(light) - 0x1001].enabled = on;
    };
    hooks.lightSet = [](void* light, const MapLightRender& state) {
        s_rec->lights[reinterpret_cast<uintptr_t>(light) - 0x1001].state = state;
    };
    hooks.lightSetTexture = [](void* light, void* texture) {
        s_rec->lights[reinterpret_cast<uintptr_t>(light) - 0x1001].texture = texture;
    };
    hooks.lightTextureLoad = [](const char16_t* name, uint32_t) -> void* {
        s_rec->loads.emplace_back(name);
        return reinterpret_cast<void*>(Tag(s_rec->loads.size(), 0x2000));
    };
    // A solid texture is not a file and leaves no entry in loads.
    hooks.lightTextureSolid = [](uint32_t) -> void* { return reinterpret_cast<void*>(0x3000); };
    hooks.lightVolumeCreate = []() -> void* { return reinterpret_cast<void*>(0x4000); };
    // Appends instead of overwriting, so that a test can see from the size whether a volume was
    // set again.
    hooks.lightVolumeSet = [](void*, const MapLightVolumeRender& state) { s_rec->volumeStates.push_back(state); };
    // Keeps a copy of the index list only; the vertices are not recorded.
    hooks.lightPortalModelCreate = [](const MapLightPortalVertex*, unsigned, const uint16_t* indices,
                                      unsigned count) -> void* {
        s_rec->portalIndices.emplace_back(indices, indices + count);
        return reinterpret_cast<void*>(0x5000);
    };
    // Which constant is meant is not recorded, so tests depend on the order of the calls.
    hooks.lightPortalModelSetConstant = [](void*, uint32_t, const float v[4]) {
        s_rec->constants.emplace_back(v, v + 4);
    };
    hooks.lightRelease = [](void*) { ++s_rec->released; };
    hooks.lightCapabilityLevel = []() { return s_rec->level; };
    return hooks;
}

// Gives each test an empty recorder and a clock at 0. Lights that are local to a test body are
// destroyed before TearDown, so the hooks they call on the way out still find the recorder.
class LightTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_rec = &m_rec;
        m_hooks = MakeHooks();
        MapHooksSet(&m_hooks);
        // The clock is global and outlives a test, so the time an earlier one left behind has to
        // be cleared.
        LightSetTime(0);
    }
    void TearDown() override {
        // The hooks go before the recorder does: a hook called with s_rec null would crash.
        MapHooksSet(nullptr);
        s_rec = nullptr;
    }
    Recorder m_rec;
    MapHooks m_hooks;
};

// A light the module handles as any other, with bounds of the test's choice.
class FakeLight final : public LiInt {
public:
    FakeLight(uint64_t guid, BpRect bounds) : m_bounds(bounds) {
        m_guid = guid;
        m_flags = LIGHT_STATE_OFF;
    }
    // A fade out ends only when the test has asked for it through finishNext, so the test picks
    // the frame in which the module sees a finished light.
    void Advance(const Coord3f&, float, float) override {
        ++advances;
        if (finishNext && (m_flags & LIGHT_STATE_FADING_OUT))
            m_flags = (m_flags & ~LIGHT_STATE_MASK) | LIGHT_STATE_FADED_OUT;
    }
    // Only the state bits under the mask are replaced; the other flags stay as they are. OnLeave,
    // Release and SetState do the same.
    void OnEnter() override {
        ++enters;
        m_flags = (m_flags & ~LIGHT_STATE_MASK) | LIGHT_STATE_FADING_IN;
    }
    void OnLeave() override {
        ++leaves;
        m_flags = (m_flags & ~LIGHT_STATE_MASK) | LIGHT_STATE_FADING_OUT;
    }
    // Counts and goes to off but does not delete the object, so the counters can be read after the
    // module has dropped the light from its lists.
    void Release() override {
        ++releases;
        m_flags = (m_flags & ~LIGHT_STATE_MASK) | LIGHT_STATE_OFF;
    }
    void GetBounds(BpRect* bounds) const override { *bounds = m_bounds; }
    void SetState(uint32_t state) { m_flags = (m_flags & ~LIGHT_STATE_MASK) | state; }

    int advances = 0, enters = 0, leaves = 0, releases = 0;
    bool finishNext = false;

private:
    BpRect m_bounds;
};

TEST_F(LightTest, TheTargetMustMoveMoreThan88UnitsOrTheRadiusChangeToQueryAgain) {
    CLightModule module(nullptr);
    module.Import(nullptr);
    auto* light = new FakeLight(1, {0, 0, 10, 10});
    ASSERT_TRUE(module.AddLight(light, false));
    module.Update({0, 0, 0}, 0.1f, 1);
    EXPECT_EQ(module.GetQueryCount(), 1u);
    EXPECT_EQ(module.GetActiveCount(), 1u);
    // Exactly 88 is not more than 88, so the last result is kept.
    module.Update({88, 0, 0}, 0.1f, 1);  // 88 from the last query's target
    EXPECT_EQ(module.GetQueryCount(), 1u);
    // This frame moves the target by 0.1 only. The distance is taken from the target of the last
    // query, at 0, and is now 88.1.
    module.Update({88.1f, 0, 0}, 0.1f, 1);
    EXPECT_EQ(module.GetQueryCount(), 2u);
    m_rec.level = 1;  // the radius shrinks from 15360 to 3072
    module.Update({88.1f, 0, 0}, 0.1f, 1);
    EXPECT_EQ(module.GetQueryCount(), 3u);
    module.Update({88.1f, 0, 0}, 0.1f, 1);
    EXPECT_EQ(module.GetQueryCount(), 3u);
    // One for each of the five updates: an active light is advanced whether or not the frame made
    // a query.
    EXPECT_EQ(light->advances, 5);
}

TEST_F(LightTest, LeavingLightsFinishTheirFadeAndAreReleasedUnlessTheyComeBack) {
    CLightModule module(nullptr);
    module.Import(nullptr);
    m_rec.level = 1;  // radius 3072
    auto* a = new FakeLight(1, {0, 0, 10, 10});
    auto* b = new FakeLight(2, {0, 0, 10, 10});
    auto* off = new FakeLight(3, {0, 0, 10, 10});
    ASSERT_TRUE(module.AddLight(a, false));
    ASSERT_TRUE(module.AddLight(b, false));
    ASSERT_TRUE(module.AddLight(off, false));
    EXPECT_FALSE(module.AddLight(new FakeLight(3, {0, 0, 1, 1}), false));  // the guid is taken
    module.Update({0, 0, 0}, 0.1f, 1);
    ASSERT_EQ(module.GetActiveCount(), 3u);
    off->SetState(LIGHT_STATE_OFF);       // leaves while off: released at once
    b->SetState(LIGHT_STATE_FADING_OUT);  // already finishing: not taken again
    // The target jumps past the radius of 3072, so all three lights leave in the same update, each
    // in a different state.
    module.Update({10000, 0, 0}, 0.1f, 1);
    EXPECT_EQ(module.GetActiveCount(), 0u);
    EXPECT_EQ(off->releases, 1);
    // b has left the active lights without OnLeave and without a place in the leaving list, which
    // holds a alone.
    EXPECT_EQ(b->leaves, 0);
    ASSERT_EQ(module.GetLeavingLights().Count(), 1u);
    EXPECT_EQ(module.GetLeavingLights()[0], a);
    EXPECT_EQ(a->leaves, 1);
    // Back before it finished: out of the leaving list and on again.
    module.Update({0, 0, 0}, 0.1f, 1);
    EXPECT_EQ(module.GetLeavingLights().Count(), 0u);
    EXPECT_EQ(a->enters, 2);
    // Leaves again and finishes: released and dropped.
    module.Update({10000, 0, 0}, 0.1f, 1);
    // All three were switched on again by the update before, so none of them is off or fading out
    // now and all three go through the list.
    EXPECT_EQ(module.GetLeavingLights().Count(), 3u);
    a->finishNext = true;
    // The target has not moved, so this update makes no new query, but it still advances the
    // leaving lights. That ends the fade of a, which is released and taken out while the other two
    // stay.
    module.Update({10000, 0, 0}, 0.1f, 1);
    ASSERT_EQ(module.GetLeavingLights().Count(), 2u);
    EXPECT_EQ(a->releases, 1);
    for (LiInt* light : module.GetLeavingLights())
        EXPECT_NE(light, a);
}

TEST(LightBroadphaseTest, ARemovedItemsIdGoesToTheNextItem) {
    struct Item final : IMapBroadItem {
        uint16_t id = 0;
        uint16_t GetBroadId() const override { return id; }
        void SetBroadId(uint16_t v) override { id = v; }
        void GetBounds(BpRect* b) const override { *b = {0, 0, 0, 0}; }  // degenerate: grown by 1
    } items[3];
    CMapBroadphase broadphase;
    // The table starts empty. Ids begin at 1, because an item with id 0 counts as not yet placed.
    broadphase.Init(0, nullptr, 0, nullptr);
    broadphase.UpdateItem(&items[0]);
    broadphase.UpdateItem(&items[1]);
    EXPECT_EQ(items[0].id, 1);
    EXPECT_EQ(items[1].id, 2);
    // The empty box at the origin is widened by 1 on every side, to (-1, -1) and (1, 1).
    const BpRect r = broadphase.GetBroadphase()->GetBox(1).rect;
    EXPECT_EQ(std::vector<float>({r.x0, r.y0, r.x1, r.y1}), std::vector<float>({-1, -1, 1, 1}));
    broadphase.RemoveItem(1);
    // The freed id 1 is handed out again before a new id 3 would be.
    EXPECT_EQ(broadphase.AddItem(&items[2], {0, 0, 5, 5}), 1);
    EXPECT_FALSE(broadphase.PlaceItem(&items[0], 2));  // taken
}

// A load places its items in one batch: what is read or changed while the
// batch is open sees the boxes placed before, as one box at a time would.
TEST(LightBroadphaseTest, ItemsPlacedInOneBatchAreFoundMovedAndRemovedAsOneByOne) {
    struct Item final : IMapBroadItem {
        uint16_t id = 0;
        BpRect bounds = {0, 0, 0, 0};
        uint16_t GetBroadId() const override { return id; }
        void SetBroadId(uint16_t v) override { id = v; }
        void GetBounds(BpRect* b) const override { *b = bounds; }
    } items[4];
    // Four boxes in a row, 5 wide and 10 apart: item 2 covers x from 20 to 25.
    for (int i = 0; i < 4; ++i) {
        const float x = 10.0f * static_cast<float>(i);
        items[i].bounds = {x, 0, x + 5, 5};
    }
    CMapBroadphase broadphase;
    broadphase.Init(0, nullptr, 8, nullptr);
    broadphase.BeginPlacing();
    ASSERT_TRUE(broadphase.PlaceItem(&items[0], 3));
    ASSERT_TRUE(broadphase.PlaceItem(&items[1], 5));
    broadphase.UpdateItem(&items[2]);  // no id: one past the table
    // The table was made for ids up to 8, so the item without an id gets 9.
    EXPECT_EQ(items[2].id, 9);
    // Moved while pending: found where it went.
    items[0].id = 3;
    items[0].bounds = {100, 0, 105, 5};
    broadphase.UpdateItem(&items[0]);
    ASSERT_TRUE(broadphase.PlaceItem(&items[3], 7));
    broadphase.RemoveItem(7);  // removed while pending
    // The box covers all the places used above. Item 0 is found at its new place, x = 100, and
    // item 3 is missing because id 7 was removed.
    broadphase.Query({-1, -1, 200, 6});
    TArray<uint32_t> ids;
    broadphase.CopyIds(&ids);
    std::vector<uint32_t> found(ids.begin(), ids.end());
    // The order of the ids is not part of the check, so they are sorted first.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, std::vector<uint32_t>({3, 5, 9}));
    EXPECT_EQ(broadphase.GetBroadphase()->GetBox(3).rect.x0, 100.0f);
    broadphase.EndPlacing();
    // Ends at x = 50, so the moved item 0 must drop out. Were its old box still there, id 3 would
    // be found near x = 0.
    broadphase.Query({-1, -1, 50, 6});
    ids.Clear();
    broadphase.CopyIds(&ids);
    found.assign(ids.begin(), ids.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, std::vector<uint32_t>({5, 9}));
}

TEST(LightRulesTest, FlagsAndCurveTypesTranslate) {
    struct Case {
        uint32_t record, flags;
    };
    // A record of 0 still gives 0x20. Bits 0x1, 0x2 and 0x10 add a flag to that, while 0x20 and
    // 0x40 replace it: 0x20 gives 0x4 alone.
    for (const Case c : {Case{0, 0x20}, Case{0x1, 0x21}, Case{0x2, 0x22}, Case{0x10, 0x28}, Case{0x20, 0x4},
                         Case{0x40, 0x10}})
        EXPECT_EQ(LightFlagsFromRecord(c.record), c.flags) << c.record;
    EXPECT_EQ(LightKindFlags(0x2 | 0x4 | 0x8 | 0x10), 0x1u | 0x2u | 0x10u | 0x4u);
    // The shape is the number of the bit that is set: 0x20000 is bit 17. With bits 1 and 3 both
    // set the higher one counts, giving 3. Bit 0x40000 is no shape but the flag that
    // LightCurveType adds when its second argument is true, and no bit at all gives shape 0.
    EXPECT_EQ(LightCurveShape(0), 0u);
    EXPECT_EQ(LightCurveShape(0x20000), 17u);
    EXPECT_EQ(LightCurveShape(0x40000 | 0x8 | 0x2), 3u);
    EXPECT_EQ(LightCurveType(17, false), 0x20000u);
    EXPECT_EQ(LightCurveType(3, true), 0x40008u);
    EXPECT_EQ(LightFormatFromPack(PackFourCC("DXT5")), 26u);
    // An unknown format gives 0.
    EXPECT_EQ(LightFormatFromPack(PackFourCC("XXXX")), 0u);
}

using lighttestchunk::Spot;

TEST_F(LightTest, SpotLightsPickTheNightTextureBeforeNoonAndIgnoreTheirCurveWithoutFlicker) {
    // Group 0 is the day and group 1 the night. Bit 0x2 in both turns the flicker off, so the
    // curve below adds nothing although its amplitude is 2.
    PackMapSpotLight groups[2] = {Spot(1.5f, 0x2, u"day.dds"), Spot(3.5f, 0x2, u"night.dds")};
    PackMapCurve curve = {1, 1, 1, 1, 0, 2, 0x4};
    PackMapSpotLightgroups record = {7, 2, groups, 1, &curve, 1};
    Matrix43 identity;
    identity.SetIdentity();
    CMapSpotLight light;
    ASSERT_TRUE(light.InitSpot(record, identity));
    light.Activate();
    // The time of day 0.3 is before noon, which picks the night texture and the weight 1 - 0.3 =
    // 0.7. The step of 0.5 seconds takes the fade half way.
    light.Update(0.5f, 0.3f);
    EXPECT_EQ(std::u16string(light.GetTextureName()), u"night.dds");
    // t = 0.7: 1.5 + 0.7 * 2 = 2.9 less nothing, plus one.
    EXPECT_NEAR(light.GetBrightness(), 3.9f, 1e-5f);
    ASSERT_EQ(m_rec.lights.size(), 1u);
    EXPECT_NEAR(m_rec.lights[0].state.strength, 3.9f * 0.5f, 1e-5f);  // half faded in
    EXPECT_NEAR(m_rec.lights[0].state.color[0], 1.0f, 1e-6f);
    // Exactly 0.5 already counts as day, so the other texture is loaded and set here.
    light.Update(0.1f, 0.5f);
    EXPECT_EQ(std::u16string(light.GetTextureName()), u"day.dds");
    EXPECT_EQ(m_rec.loads, (std::vector<std::u16string>{u"night.dds", u"day.dds"}));
    EXPECT_NE(m_rec.lights[0].texture, nullptr);
    PackMapSpotLightgroups one = record;
    // A light needs both its groups, since the night is read from index 1. With a count of 1,
    // InitSpot has to refuse the record.
    one.lightCount = 1;  // a count from the file that would index past the record
    CMapSpotLight bad;
    EXPECT_FALSE(bad.InitSpot(one, identity));
}

TEST_F(LightTest, FlickeringLightsFollowTheirCurveShape) {
    PackMapLight groups[2] = {{{0, 0, 0}, {0, 0, 0}, 0.0f, 1, 10, 0}, {{0, 0, 0}, {0, 0, 0}, 0.0f, 1, 10, 0}};
    // Only the shape: no gust, no noise; phase 4 s, amplitude 1.
    PackMapCurve curve = {0, 0, 0, 4, 0, 1, 0x1};
    PackMapPointLightgroups record = {1, 2, groups, 1, &curve, 1};
    CMapPointLight light;
    ASSERT_TRUE(light.InitPoint(record, {0, 0, 0}));
    light.Activate();
    // The curve reads this clock and not the step passed to Update, which runs the fade: 1 s into
    // a phase of 4 s is 0.25 of the curve, and 3 s is 0.75.
    LightSetTime(1);
    light.Update(0.01f, 1);
    EXPECT_NEAR(light.GetBrightness(), MathCurveEvaluate(0, 0.25f), 1e-5f);
    LightSetTime(3);
    light.Update(0.01f, 1);
    EXPECT_NEAR(light.GetBrightness(), MathCurveEvaluate(0, 0.75f), 1e-5f);
}

// The clock of a map's lights starts with the map: a flickering light is
// where its curve puts it after the map's own time, whatever the lights of
// an earlier map ran the clock up to.
TEST_F(LightTest, ANewMapsLightsRunTheirCurvesFromTheMapsStart) {
    PackMapLight groups[2] = {{{0, 0, 0}, {0, 0, 0}, 0.0f, 1, 10, 0}, {{0, 0, 0}, {0, 0, 0}, 0.0f, 1, 10, 0}};
    PackMapCurve curve = {0, 0, 0, 4, 0, 1, 0x2};  // the rising shape alone, phase 4 s
    PackMapPointLightgroups record = {1, 2, groups, 1, &curve, 1};
    // The starting time must make no difference. A clock left at 37.5 would put the curve 38.5 s
    // in, at 0.625 of its phase, instead of 0.25.
    for (const float earlier : {0.0f, 37.5f, 1000.25f}) {
        SCOPED_TRACE(earlier);
        LightSetTime(earlier);
        // Making the module and importing nothing puts the clock back to the start of a map. The
        // module's update then moves it by one second, while the light, which is not in the
        // module, is updated by hand.
        CLightModule module(nullptr);
        module.Import(nullptr);
        CMapPointLight light;
        ASSERT_TRUE(light.InitPoint(record, {0, 0, 0}));
        light.Activate();
        module.Update({0, 0, 0}, 1.0f, 1);  // one second of the map
        light.Update(0.01f, 1);
        EXPECT_NEAR(light.GetBrightness(), MathCurveEvaluate(1, 0.25f), 1e-5f);
    }
}

TEST_F(LightTest, ARenderLightGoesOffWhileItsBrightnessOffsetIsZeroAndComesBack) {
    // Shared groups, no flicker: brightness = intensity + 1.
    PackMapLight groups[2] = {{{0, 0, 0}, {0, 0, 0}, 0.0f, 1, 10, 0x3}, {{0, 0, 0}, {0, 0, 0}, 0.0f, 1, 10, 0x3}};
    PackMapCurve curve = {0, 0, 0, 1, 0, 1, 1};
    PackMapPointLightgroups record = {1, 2, groups, 1, &curve, 1};
    CMapPointLight light;
    ASSERT_TRUE(light.InitPoint(record, {0, 0, 0}));
    // The render light is made by InitPoint, before the light comes on.
    ASSERT_EQ(m_rec.lights.size(), 1u);
    EXPECT_FALSE(m_rec.lights[0].enabled);  // made while off
    light.Activate();
    EXPECT_TRUE(m_rec.lights[0].enabled);
    light.SetGroupIntensity(0, 0.0f);  // stored as -1: nothing to show
    light.Update(0.1f, 1);
    EXPECT_FALSE(m_rec.lights[0].enabled);
    // A second update must not switch it on again while the offset is still zero.
    light.Update(0.1f, 1);
    EXPECT_FALSE(m_rec.lights[0].enabled);
    // The groups are shared, so this edit of the night group reaches the day group too. 2 is
    // stored as 1, and the brightness is 1 + 1 = 2.
    light.SetGroupIntensity(1, 2.0f);
    light.Update(0.1f, 1);
    EXPECT_TRUE(m_rec.lights[0].enabled);
    // The two updates spent switched off count as well, so the fade stands at 3 * 0.1 and the
    // strength is 0.6.
    EXPECT_NEAR(m_rec.lights[0].state.strength, 2.0f * 0.3f, 1e-5f);  // 0.3 s into the fade
    light.FadeOut();
    // One second is enough to finish the fade from any point, but the render light is switched off
    // only by Deactivate.
    light.Update(1.0f, 1);
    EXPECT_EQ(light.GetState(), LIGHT_STATE_FADED_OUT);
    light.Deactivate();
    EXPECT_FALSE(m_rec.lights[0].enabled);
}

TEST_F(LightTest, AVolumeTooLargeIsClampedAboutItsCentreOnceAndALockedOneIgnoresNewBounds) {
    PackMapVolumeImage images[4] = {};
    for (PackMapVolumeImage& image : images)
        image = {u"vol.dds", {16, 16}, PackFourCC("DXT1"), 0, nullptr};
    PackMapVolumeLight record = {};
    record.guid = 9;
    record.extents[0] = record.extents[1] = record.extents[2] = 10;
    record.intensities[0] = 1;
    record.intensities[1] = 3;
    record.imageCount = 4;
    record.images = images;
    CMapVolumeLight light;
    ASSERT_TRUE(light.InitVolume(record, {0, 0, 0}, {10, 10, 10}));
    CLogCapture log;
    // The centre is (-4000 + 6000) / 2 = 1000. The half extent of 5000 is cut to 4608, so x runs
    // from -3608 to 5608, while y is within the limit and stays.
    ASSERT_TRUE(light.SetBounds({-4000, -100, -100}, {6000, 100, 100}));  // half extents (5000, 100, 100)
    EXPECT_EQ(std::vector<float>({light.GetMin().x, light.GetMax().x, light.GetMin().y, light.GetMax().y}),
              std::vector<float>({1000 - 4608, 1000 + 4608, -100, 100}));
    const auto lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Light Volume too large, extents size clamped. Was x=5000.000000"), std::string::npos);
    light.SetLocked(true);
    // A locked light reports the refusal and keeps its old bounds.
    EXPECT_FALSE(light.SetBounds({0, 0, 0}, {1, 1, 1}));
    EXPECT_EQ(light.GetMax().y, 100);
    light.Activate();  // the four files are loaded
    EXPECT_EQ(m_rec.loads.size(), 4u);
    light.Update(1, 0.25f);  // fully faded in, t = 0.75
    // From the intensities 1 and 3: 1 + 0.75 * 2 = 2.5.
    EXPECT_NEAR(light.GetStrength(), 2.5f, 1e-6f);
    // The copy shares the images array with the first record, so the format changed on the next
    // line reaches it as well. One unknown format among the four is enough to refuse the light.
    PackMapVolumeLight bad = record;
    images[2].format = PackFourCC("JPEG");
    CMapVolumeLight unknown;
    EXPECT_FALSE(unknown.InitVolume(bad, {0, 0, 0}, {10, 10, 10}));
}

TEST_F(LightTest, PortalsTriangulateOrFallBackToAQuadOnlyWhenTheyHaveFourPoints) {
    struct Case {
        std::vector<float> points;
        std::vector<std::vector<uint16_t>> indices;
    };
    // The square is cut into two triangles. Four points in a row enclose no area and get the fixed
    // quad 0 1 2, 2 3 0. Three points in a row get no model at all, yet the light can still be
    // made and switched on.
    const std::vector<Case> cases = {
        {{0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0}, {{3, 0, 1, 3, 1, 2}}},
        {{0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}, {{0, 1, 2, 2, 3, 0}}},  // in a row: the quad
        {{0, 0, 0, 1, 0, 0, 2, 0, 0}, {}},                              // too few for the quad
    };
    Matrix43 identity;
    identity.SetIdentity();
    for (const Case& c : cases) {
        m_rec.portalIndices.clear();
        PackMapPortalData data[2] = {{0.1f, 0.2f, 0.5f, 0.0f}, {0.3f, 0.4f, 1.0f, 0.5f}};
        std::vector<float> points = c.points;
        // The points are a flat list of floats, so their number is a third of its size: 12 floats
        // make 4 points.
        PackMapPortalLight record = {5, static_cast<uint32_t>(points.size() / 3),
                                     reinterpret_cast<float(*)[3]>(points.data()), 2, data, 1};
        CMapPortalLight light;
        ASSERT_TRUE(light.InitPortal(record, identity));
        light.Activate();
        EXPECT_EQ(m_rec.portalIndices, c.indices);
        if (c.indices.empty())
            continue;
        // Drops what Activate may have set, so that the two constants below come from this one
        // update.
        m_rec.constants.clear();
        light.Update(1, 0);  // night
        ASSERT_EQ(m_rec.constants.size(), 2u);
        // The first constant holds the finished fade. The second holds the night group, {0.3, 0.4,
        // 1.0, 0.5}, in another order: the last value, the third, then the first two.
        EXPECT_EQ(m_rec.constants[0], (std::vector<float>{1, 0, 0, 0}));
        EXPECT_EQ(m_rec.constants[1], (std::vector<float>{0.5f, 1.0f, 0.3f, 0.4f}));
    }
}

TEST_F(LightTest, TheChunkIsImportedAndDamagedLightsAreLeftOutWithALogLine) {
    IPackFile* pack = maptest::OpenTestPack(lighttestchunk::WriteLightMap());
    ASSERT_NE(pack, nullptr);
    CLogCapture log;
    CLightModule module(nullptr);
    ASSERT_TRUE(module.Import(pack));
    // From here on the module has to work without the caller's reference to the pack.
    pack->Release();
    EXPECT_EQ(module.GetLightCount(), 4u);
    for (const uint64_t guid : {11u, 21u, 31u, 41u})
        EXPECT_NE(module.FindLight(guid), nullptr) << guid;
    for (const uint64_t guid : {12u, 13u, 14u, 32u})
        EXPECT_EQ(module.FindLight(guid), nullptr) << guid;
    unsigned leftOut = 0;
    // The comparison adds 1 for each line that has the text. Four lines match the four guids that
    // are not found, so one damaged light costs one line and the rest still load.
    for (const std::string& line : CLogCapture::Take())
        leftOut += line.find("left out") != std::string::npos;
    EXPECT_EQ(leftOut, 4u);
    m_rec.level = 1;
    module.Update({0, 0, 0}, 0.5f, 1);
    EXPECT_EQ(module.GetActiveCount(), 4u);
    // The portal's model is made when the light comes on, so one model means one active portal.
    ASSERT_EQ(m_rec.portalIndices.size(), 1u);
    // The spot light's shadow texture is loaded when it comes on.
    EXPECT_NE(std::find(m_rec.loads.begin(), m_rec.loads.end(), u"shadow.dds"), m_rec.loads.end());
    // Stored parameters come back after an edit.
    auto* point = static_cast<CMapPointLight*>(module.FindLight(11));
    LightParams params = {};
    // Overwrites the light with zeros first, so the 2.0 read at the end can only come from the
    // stored parameters.
    point->ApplyParams(params);
    module.ReapplyParams();
    EXPECT_EQ(point->GetGroup(1).intensity, 2.0f);
}

TEST_F(LightTest, ANewGraphicsContextRemakesTheRenderObjectsOfLightsThatHaveThem) {
    IPackFile* pack = maptest::OpenTestPack(lighttestchunk::WriteLightMap());
    ASSERT_NE(pack, nullptr);
    Matrix43 identity;
    identity.SetIdentity();
    CMap map(u"lights", identity, 1, 0);
    map.SetModuleCount(MapModulesGetMaxId());
    CLightModule module(&map);
    map.SetModule(MAP_MODULE_LIGHT, &module);
    ASSERT_TRUE(module.Import(pack));
    pack->Release();
    // The load's broadcast only tells the lights their context.
    const int released = m_rec.released;
    const size_t made = m_rec.lights.size();
    // No light is active yet, so there is nothing to remake and the counts below must not move.
    // The second broadcast names the same context again and must change nothing either, even with
    // all four lights on.
    module.Broadcast(0xC1);
    m_rec.level = 1;
    module.Update({0, 0, 0}, 0.5f, 1);
    ASSERT_EQ(module.GetActiveCount(), 4u);
    const size_t loads = m_rec.loads.size();
    module.Broadcast(0xC1);
    EXPECT_EQ(m_rec.released, released);
    EXPECT_EQ(m_rec.lights.size(), made);

    // The map's context changes: point and spot lights get new render
    // lights (on, as the lights are), the spot its shadow texture again, the
    // portal a new model and the volume a new volume with its textures.
    map.SetGraphicsContext(reinterpret_cast<void*>(0xC2));
    // At least six objects go: the render lights of the point and the spot light, the spot's
    // shadow texture, the portal model, the volume and its texture.
    EXPECT_GE(m_rec.released, released + 6);
    // The old entries remain in the recorder, so the new render lights are at made and made + 1.
    ASSERT_EQ(m_rec.lights.size(), made + 2);
    EXPECT_TRUE(m_rec.lights[made].enabled);
    EXPECT_TRUE(m_rec.lights[made + 1].enabled);
    EXPECT_EQ(m_rec.portalIndices.size(), 2u);
    // Counting starts behind the loads made before the change, so the earlier load of the same
    // file is not included.
    EXPECT_EQ(std::count(m_rec.loads.begin() + loads, m_rec.loads.end(), u"shadow.dds"), 1);
    EXPECT_EQ(std::count(m_rec.loads.begin() + loads, m_rec.loads.end(), u"volume.dds"), 1);
    for (LiInt* light = module.GetNextLight(nullptr); light; light = module.GetNextLight(light)) {
        EXPECT_EQ(static_cast<CMapLight*>(light)->GetContext(), 0xC2u);
        // The remake does not start the fade again or change the state of a light.
        EXPECT_EQ(static_cast<CMapLight*>(light)->GetState(), LIGHT_STATE_FADING_IN);
    }
    // The next frame carries on the fade and gives the spot its texture.
    const size_t volumeStates = m_rec.volumeStates.size();
    module.Update({0, 0, 0}, 0.25f, 1);
    EXPECT_GT(m_rec.volumeStates.size(), volumeStates);
    // The new render light at made + 1 belongs to the spot light and gets its texture with this
    // update.
    EXPECT_NE(m_rec.lights[made + 1].texture, nullptr);
    // The module is a local that is destroyed before the map, so the map must let go of it first.
    map.SetModule(MAP_MODULE_LIGHT, nullptr);
}

TEST_F(LightTest, EditsChangeGroupsAndPlacesButALockedLightIgnoresThem) {
    PackMapLight groups[2] = {{{0, 0, 0}, {1, 1, 1}, 0.5f, 10, 15, 0x1}, {{0, 0, 0}, {2, 2, 2}, 0.5f, 10, 15, 0x1}};
    PackMapCurve curve = {0, 0, 0, 1, 0, 1, 1};
    PackMapPointLightgroups record = {1, 2, groups, 1, &curve, 1};
    CMapPointLight point;
    ASSERT_TRUE(point.InitPoint(record, {0, 0, 0}));
    // Shared groups (record bit 0): an edit of the night group writes both.
    point.SetGroup(1, {{5, 6, 7}, {9, 8, 7}, 2.0f, 1, 4, 0x1 | 0x10});
    EXPECT_EQ(point.GetGroup(0).position.y, 6);
    EXPECT_EQ(point.GetGroup(0).color[0], 9);
    point.SetGroupIntensity(0, 3.0f);
    // An intensity is stored less one: 3 is kept as 2, and through the shared groups it is found
    // in group 1 as well.
    EXPECT_EQ(point.GetGroup(1).intensity, 2.0f);
    const PackMapLight exported = point.ExportGroup(0);
    // The far distance was set to 4 with a near distance of 1, so the export raises it to 1 + 12.
    EXPECT_EQ(Val(exported.farDistance), 13.0f);          // at least near + 12
    EXPECT_EQ(Val(exported.flags), 0x1u | 0x10u | 0x4u);  // the kind bit of a point light
    point.SetLocked(true);
    point.SetGroup(0, {{0, 0, 0}, {0, 0, 0}, 0, 0, 0, 0});
    // Had the lock not held, the stored intensity would now be 8.
    point.SetGroupIntensity(0, 9.0f);
    EXPECT_EQ(point.GetGroup(0).position.y, 6);
    EXPECT_EQ(point.GetGroup(0).intensity, 2.0f);

    float square[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    PackMapPortalData data[2] = {};
    Matrix43 identity;
    identity.SetIdentity();
    CMapPortalLight portal;
    ASSERT_TRUE(portal.InitPortal({2, 4, square, 2, data, 1}, identity));
    portal.Move({100, 100, 0});
    EXPECT_EQ(portal.GetPosition().x, 100);
    portal.SetLocked(true);
    portal.Move({0, 0, 0});
    EXPECT_EQ(portal.GetPosition().x, 100);
}

TEST_F(LightTest, TheChunkIsCopiedForEveryMapTypeButTheServers) {
    IPackFile* source = maptest::OpenTestPack(lighttestchunk::WriteLightMap());
    ASSERT_NE(source, nullptr);
    for (const uint32_t type : {0u, 1u, 2u}) {
        IPackFile* target = PackFileCreateEmpty(MapFileType(1, 0));
        EXPECT_EQ(LightModuleCopy(&type, source, target), type != 2) << type;
        // -1 means that the target has no light chunk. For the other two types the chunk arrives
        // as version 17.
        EXPECT_EQ(target->GetChunkVersion(MAP_CHUNK_LGHT), type == 2 ? -1 : 17) << type;
        if (type == 1) {
            // The copy in an otherwise empty pack is complete enough to be imported by itself.
            CLightModule module(nullptr);
            EXPECT_TRUE(module.Import(target));
            EXPECT_EQ(module.GetLightCount(), 4u);
        }
        target->Release();
    }
    source->Release();
}

TEST_F(LightTest, TheMapUpdatesItsLightsAtTheViewTarget) {
    Matrix43 identity;
    identity.SetIdentity();
    CMap map(u"lights", identity, 1, 0);
    map.SetModuleCount(MapModulesGetMaxId());
    // Made with MemNew, so it has to go through MemDelete at the end, after the map has let go of
    // it.
    auto* module = MemNew<CLightModule>(MemCategoryGetMap(), &map);
    module->Import(nullptr);
    auto* light = new FakeLight(1, {0, 0, 10, 10});
    ASSERT_TRUE(module->AddLight(light, false));
    map.SetModule(MAP_MODULE_LIGHT, module);
    map.Update(0.1f, {0, 0, 100}, {5, 5, 0}, {0, 0, -1});
    EXPECT_EQ(module->GetQueryCount(), 1u);
    // The first update queries, switches the light on and advances it, all in the same frame.
    EXPECT_EQ(light->enters, 1);
    EXPECT_EQ(light->advances, 1);
    map.SetModule(MAP_MODULE_LIGHT, nullptr);
    MemDelete(module);
}

TEST_F(LightTest, AnOldChunkIsUpgradedAndKeepsItsPointAndSpotLightsApart) {
    IPackFile* pack = maptest::OpenTestPack(lighttestchunk::WriteOldLightMap());
    ASSERT_NE(pack, nullptr);
    CLightModule module(nullptr);
    ASSERT_TRUE(module.Import(pack));
    pack->Release();
    EXPECT_EQ(module.GetLightCount(), 3u);
    // The kind of light found under each guid is part of the check, so the cast is a dynamic one
    // that gives null for the wrong kind.
    ASSERT_NE(dynamic_cast<CMapPointLight*>(module.FindLight(3)), nullptr);
    auto* spot = dynamic_cast<CMapSpotLight*>(module.FindLight(4));  // the point light had guid 3
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->GetDirection(0).x, 1.0f);
    // Each light needs a broadphase id of its own; with a shared one, the box of one light would
    // stand for both.
    EXPECT_NE(spot->GetBroadId(), module.FindLight(3)->GetBroadId());
    EXPECT_NE(dynamic_cast<CMapPortalLight*>(module.FindLight(5)), nullptr);
}

}  // namespace
}  // namespace lightmoduletest
