/*
 * Checks the ground cover's zone definitions from load to display. The fixture starts a test with
 * just the generic definition built; a test may then load a described chunk, and lookups by token
 * return either what was loaded or the generic definition. Two tests feed the loader probabilities
 * and values beyond its limits and read back what it kept. The others work on layers and batches
 * directly: the rules that depend on the density level, and the fade states a batch passes through
 * as its distance and the time change.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/Basics/DataCheck.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/Zones/ZnData.h"
#include "Engine/Map/Zones/ZnModel.h"
#include "Engine/Map/Zones/ZnZone.h"
#include "Services/Random/RandomGenerators.h"
#include "tests/Engine/Map/Zones/ZnTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

class ZnDataTest : public testing::Test {
protected:
    void SetUp() override {
        // The pool reference is taken before the first name can be pooled and given back after
        // Clear, so the definitions never outlive the pool.
        MapFileNamePoolAddRef();
        // The definitions only need a context to be set.
        m_data.BuildGeneric(reinterpret_cast<MapZoneContext*>(this), &m_names);
    }
    void TearDown() override {
        m_data.Clear();
        MapFileNamePoolRelease();
    }
    bool Load(zntest::ZoneChunk& chunk) { return m_data.LoadAll(chunk.Build()); }

    // Declared before m_data and so destroyed after it: the definitions point at names that this
    // pool hands out.
    MapZoneNamePool m_names;
    MapZoneData m_data;
};

TEST_F(ZnDataTest, ATokenWithoutADefinitionGetsTheGenericOne) {
    const MapZoneDef* def = m_data.FindDef(1234);
    ASSERT_EQ(def, &m_data.Generic());
    ASSERT_EQ(def->LayerCount(), 15u);
    for (unsigned l = 0; l < 15; ++l) {
        ASSERT_EQ(def->Layer(l)->models.Count(), 8u);
        for (const MapZoneLayerModel& model : def->Layer(l)->models)
            EXPECT_EQ(std::u16string(model.model), u"Temp/GenericModel.tmdl2");
        EXPECT_FLOAT_EQ(def->Layer(l)->total, 1.0f);
        EXPECT_EQ(def->Layer(l)->params.layerFlags, 0x8fu);
    }
    // One pooled name, whatever the case.
    EXPECT_EQ(m_names.Get(u"temp/genericmodel.TMDL2"), def->Layer(0)->models[0].model);
}

TEST_F(ZnDataTest, ModelsPastTheLayersProbabilityAreLeftOut) {
    zntest::ZoneChunk chunk;
    chunk.defs[0].layers[0].models = {u"a.tmdl2", u"b.tmdl2", u"c.tmdl2"};
    chunk.defs[0].layers[0].probabilities = {0.6f, 0.5f, 0.1f};
    // A refused model ends the definition: the second layer still counts in LayerCount, but its
    // slot stays null, so callers must test Layer(i).
    chunk.defs[0].layers.push_back(zntest::LayerDesc());  // never reached
    zntest::ZoneChunk even;
    even.defs[0].layers[0].models = {u"a.tmdl2", u"b.tmdl2"};
    // The sum is exactly 1.0, within the limit of 1.001, so both models stay.
    even.defs[0].layers[0].probabilities = {0.5f, 0.5f};
    ASSERT_TRUE(Load(chunk));
    const MapZoneDef* def = m_data.FindDef(5);
    ASSERT_NE(def, &m_data.Generic());
    ASSERT_EQ(def->LayerCount(), 2u);
    EXPECT_EQ(def->Layer(0)->models.Count(), 1u);  // 0.6 + 0.5 > 1.001: refused with all after it
    EXPECT_EQ(def->Layer(1), nullptr);
    EXPECT_EQ(m_data.NextToken(), 6u);
    // Both chunks define token 5, so the first definition goes before the second is loaded.
    m_data.Clear();
    ASSERT_TRUE(Load(even));
    EXPECT_EQ(m_data.FindDef(5)->Layer(0)->models.Count(), 2u);
}

// What the file may not say is mended at load, with a log line.
TEST_F(ZnDataTest, OutsideValuesAreClampedDroppedOrRefused) {
    zntest::ZoneChunk chunk;
    zntest::LayerDesc& layer = chunk.defs[0].layers[0];
    layer.tiling = 9;
    layer.flags = 0xffff;
    layer.models.assign(10, u"m.tmdl2");
    // Ten times 0.05 is only 0.5, so the cut to 8 models comes from the count and not from the
    // probability sum.
    layer.probabilities.assign(10, 0.05f);
    zntest::DefDesc tooMany;
    tooMany.token = 6;
    tooMany.layers.assign(16, zntest::LayerDesc());
    chunk.defs.push_back(tooMany);
    CLogCapture log;
    // Failures are compared with the count before the load, as earlier tests may have raised it.
    // The chunk breaks four rules: tiling, flags, model count and layer count.
    const unsigned failures = DataCheckGetFailures();
    ASSERT_TRUE(Load(chunk));
    EXPECT_GE(DataCheckGetFailures(), failures + 4);
    const MapZoneLayer* loaded = m_data.FindDef(5)->Layer(0);
    EXPECT_EQ(loaded->params.tiling, 4u);
    EXPECT_EQ(loaded->params.layerFlags, 0x3ffu);
    EXPECT_EQ(loaded->models.Count(), 8u);
    EXPECT_EQ(m_data.FindDef(6), &m_data.Generic());  // 16 layers: refused
    EXPECT_EQ(m_data.DefCount(), 1u);

    ZoneDensityLevelSet(7);
    EXPECT_EQ(ZoneDensityLevelGet(), 3);
    ZoneDensityLevelSet(-2);
    EXPECT_EQ(ZoneDensityLevelGet(), 0);
    // The level is global and outlives the test, so it is left at a valid value.
    ZoneDensityLevelSet(2);
}

TEST_F(ZnDataTest, LayerRulesFollowTheDensityLevel) {
    const struct {
        uint8_t tiling;
        // Indexed by density level 0 to 3: tiling 4 fills 2, 3, 4 and 4, so low levels thin out
        // the dense tilings while tiling 1 stays at 1.
        uint32_t counts[4];
    } cases[] = {{0, {0, 0, 0, 0}}, {1, {1, 1, 1, 1}}, {2, {1, 2, 2, 2}}, {3, {2, 3, 3, 3}}, {4, {2, 3, 4, 4}}};
    for (const auto& c : cases) {
        MapZoneLayerParams params;
        params.tiling = c.tiling;
        const MapZoneLayer layer(params);
        for (int level = 0; level < 4; ++level)
            EXPECT_EQ(layer.FillCount(level), c.counts[level]) << int{c.tiling} << " at " << level;
    }
    MapZoneLayerParams params;
    MapZoneLayer layer(params);
    // The level scales both distances: 0.85 x 7500 = 6375 at level 0, and 2 x 3000 = 6000 at level
    // 3.
    EXPECT_FLOAT_EQ(layer.FadeEnd(0), 0.85f * 7500.0f);
    EXPECT_FLOAT_EQ(layer.FadeBegin(3), 2.0f * 3000.0f);
    layer.AddModel({nullptr, 0, 0.5f, {}, {0, 0}});
    // The byte pair bounds the offset and runs downwards: 0 is +36 and 255 is -36. Equal bytes
    // leave nothing to chance, so the first two models give exact values.
    layer.AddModel({nullptr, 0, 0.5f, {}, {255, 255}});
    layer.AddModel({nullptr, 0, 0.0f, {}, {0, 255}});
    CRandom rng(5);
    EXPECT_FLOAT_EQ(layer.RandomZOffset(0, rng), 36.0f);
    EXPECT_FLOAT_EQ(layer.RandomZOffset(1, rng), -36.0f);
    for (int i = 0; i < 50; ++i) {
        const float z = layer.RandomZOffset(2, rng);
        EXPECT_TRUE(z <= 36.0f && z > -36.0f) << z;
    }
    // The type byte: 0 reads by tiling, 1..3 as 0..2.
    EXPECT_EQ(MapZoneLayerType(0, 1), 0u);
    EXPECT_EQ(MapZoneLayerType(0, 0), 2u);
    EXPECT_EQ(MapZoneLayerType(2, 0), 1u);
    // Model flags keep their client bits.
    EXPECT_EQ(MapZoneTranslateModelFlags(0x800000 | 0x1000 | 0x1), 0x100000u | 0x8000u | 0x1u);
    EXPECT_EQ(MapZoneTranslateModelFlags(0x1000000), 0u);
}

}  // namespace

namespace {

// Batches fade in when made, and with distance: in inside fadeEnd - 500, out
// past fadeEnd, one opacity unit a second.
TEST_F(ZnDataTest, BatchesFadeWithTheirLayersDistances) {
    MapZoneModelMgr manager;
    // The fade-in limit comes from the end distance, 3000 - 500 = 2500, and not from the 2000
    // given here: at 2800 the batch below changes nothing.
    MapZoneLayerSetup setup = {nullptr, 2000.0f, 3000.0f, 0, 0, 0, 1};
    MapZoneModelEmpty batch(&manager);
    CRandom rng(1);
    const TArray<MapZonePlacement> none;
    batch.Build(m_data, setup, none, rng, {true, 0, 0, nullptr, 0});
    EXPECT_FLOAT_EQ(batch.FadeEndSq(), 3000.0f * 3000.0f);
    EXPECT_TRUE(batch.State() & MapZoneModel::FADING_IN);  // made while shown
    batch.StepFade(0.5f);
    EXPECT_FLOAT_EQ(batch.Opacity(), 0.5f);
    // 0.5 + 0.7 would be 1.2; opacity stops at 1 and the fade flag clears in the same step.
    batch.StepFade(0.7f);
    EXPECT_FLOAT_EQ(batch.Opacity(), 1.0f);
    EXPECT_FALSE(batch.State() & MapZoneModel::FADING_IN);
    batch.SetDistance({0, 0, 0}, 2800.0f * 2800.0f, 0, true);  // between the two: nothing changes
    EXPECT_FALSE(batch.State() & (MapZoneModel::FADING_IN | MapZoneModel::FADING_OUT));
    // Distances are passed squared, and both limits are inclusive: exactly 3000 starts the fade
    // out, exactly 2500 the fade in.
    batch.SetDistance({0, 0, 0}, 3000.0f * 3000.0f, 0, true);
    EXPECT_TRUE(batch.State() & MapZoneModel::FADING_OUT);
    batch.StepFade(2.0f);
    EXPECT_FLOAT_EQ(batch.Opacity(), 0.0f);
    EXPECT_TRUE(batch.State() & MapZoneModel::FADE_HIDDEN);
    batch.SetDistance({0, 0, 0}, 2500.0f * 2500.0f, 0, true);
    EXPECT_TRUE(batch.State() & MapZoneModel::FADING_IN);
    // The batch counts as shown again from the first step that gives it some opacity, well before
    // the fade ends.
    batch.StepFade(0.25f);
    EXPECT_FALSE(batch.State() & MapZoneModel::FADE_HIDDEN);
    // Layers whose alpha is drawn at random switch at fadeEnd without fading.
    MapZoneModelEmpty random(&manager);
    setup.flags = MAP_ZONE_SETUP_TILED | MAP_ZONE_SETUP_RANDOM_ALPHA;
    random.Build(m_data, setup, none, rng, {true, 0, 0, nullptr, 0});
    // No StepFade follows: SetDistance itself sets the opacity to 1 or 0 for such layers, and
    // marks them HIDDEN, not FADE_HIDDEN.
    random.SetDistance({0, 0, 0}, 100.0f, 0, true);
    EXPECT_FLOAT_EQ(random.Opacity(), 1.0f);
    random.SetDistance({0, 0, 0}, 3001.0f * 3001.0f, 0, true);
    EXPECT_FLOAT_EQ(random.Opacity(), 0.0f);
    EXPECT_TRUE(random.State() & MapZoneModel::HIDDEN);
}

}  // namespace
