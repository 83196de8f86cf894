// Clouds and their emitters: what a definition becomes, the setters,
// curves, reservations with the cloud's cap, and the activity decision.

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Gr/Model/GrModel.h"
#include "tests/Engine/Gr/Cloud/GrCloudTestSupport.h"
#include "tests/Engine/Gr/GrTestEffectDraw.h"
#include "tests/Support/LogCapture.h"

namespace {

// Feeds definitions, properties, curves and transforms to clouds through the public functions,
// then reads the stored result back through GrCloudGetData. The order of calls carries through the
// tests: create a cloud, add an emitter, then set its transform, which decides activity and gives
// an active emitter its particle storage. Bad input is expected to be clamped, refused or ignored,
// with a CLogCapture placed around the call where a message matters. The fixture owns the clouds
// made by its helper, and after the flush it expects no live block to remain.
class GrCloudTest : public GrEffectDrawTest {
protected:
    void TearDown() override {
        for (GrCloud* cloud : m_clouds)
            cloud->Release();
        GrCloudFlushReleased();
        // Must follow the flush, since released blocks still count until then. A test that creates
        // a cloud without the helper and forgets to release it fails here.
        EXPECT_EQ(GrCloudLiveBlockCount(), 0u);
        GrEffectDrawTest::TearDown();
    }
    GrCloud* Cloud(uint32_t fvf = GR_FVF_POSITION, uint32_t capacity = 4) {
        m_clouds.push_back(GrTestCloud(fvf, capacity));
        return m_clouds.back();
    }
    std::vector<GrCloud*> m_clouds;
};

TEST_F(GrCloudTest, ADefinitionBecomesRangesBytesAndAFlippedTextureRectangle) {
    GrCloud* cloud = Cloud();
    GrCloudEmitterData d = GrTestEmitter();
    // Stored as minimum and width: base 2, range 5 - 2 = 3.
    d.spawnRadius = {2, 5};
    d.colorBegin[0] = 1;
    d.colorBegin[1] = 0.5f;
    d.colorBegin[2] = 0;
    d.colorBegin[3] = 1;
    d.colorEnd[0] = 20000;  // saturates instead of failing the conversion
    d.colorEnd[1] = -3;
    d.texCoordRect[0] = 0;
    d.texCoordRect[1] = 0.25f;
    d.texCoordRect[2] = 0.5f;
    d.texCoordRect[3] = 0.75f;
    // Definitions give probability and wind influence in percent; the record holds fractions.
    d.spawnProbability = 50;
    d.windInfluence = 30;
    const uint32_t index = GrCloudAddEmitter(cloud, d);
    const GrCloudEmitterRecord& emitter = GrCloudGetData(cloud)->emitters[index];
    EXPECT_EQ(emitter.advance->spawnRadius.base, 2.0f);
    EXPECT_EQ(emitter.advance->spawnRadius.range, 3.0f);
    EXPECT_FLOAT_EQ(emitter.advance->spawnProbability, 0.5f);
    EXPECT_FLOAT_EQ(emitter.advance->windInfluence, 0.3f);
    // Alpha, red, green and blue from the top byte down. Green is 0.5 * 255 = 127.5, cut to 0x7F.
    EXPECT_EQ(emitter.render->colorBegin, 0xFFFF7F00u);
    // The green byte: -3 is held at 0 and does not wrap round.
    EXPECT_EQ(emitter.render->colorEnd >> 8 & 0xFF, 0u);
    const float rect[4] = {0, 0.25f, 0.5f, 0.75f};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(emitter.render->texRect[i], rect[i]) << i;

    // A null pointer leaves that end of the radius as it is. From {2, 5}, a maximum of 4 gives
    // base 2 and range 2, and a minimum of 1 gives base 1 and range 4, so moving the minimum must
    // recompute the range too.
    struct Case {
        const float* maximum;
        const float* minimum;
        float base, range;
    };
    const float four = 4, one = 1;
    const Case cases[] = {{&four, nullptr, 2, 2}, {nullptr, &one, 1, 4}};
    for (const Case& c : cases) {
        // Restores {2, 5}, or the second case would start from the first one's maximum of 4. The
        // emitter reference stays good because the record is rewritten in place.
        GrCloudSetEmitter(cloud, index, d);
        GrCloudEmitterProperties properties{};
        properties.spawnRadiusMax = c.maximum;
        properties.spawnRadiusMin = c.minimum;
        GrCloudSetEmitterProperties(cloud, index, properties);
        EXPECT_EQ(emitter.advance->spawnRadius.base, c.base);
        EXPECT_EQ(emitter.advance->spawnRadius.range, c.range);
    }
}

TEST_F(GrCloudTest, OutOfRangeDefinitionValuesAreClampedAndLogged) {
    struct Case {
        float period, stored;
    };
    const Case cases[] = {{0, 1e-6f}, {-5, 1e-6f}, {NAN, 1e-6f}, {5000, 1000}, {0.5f, 0.5f}};
    for (const Case& c : cases) {
        GrCloudEmitterData d = GrTestEmitter();
        d.spawnPeriod = c.period;
        CLogCapture log;
        GrCloud* cloud = Cloud();
        const uint32_t index = GrCloudAddEmitter(cloud, d);
        EXPECT_EQ(GrCloudGetData(cloud)->emitters[index].advance->spawnPeriod, c.stored) << c.period;
        // A period above the maximum is cut to 1000 without a message; the log is for zero,
        // negative and NaN. NaN > 0 is false, so that row expects a message as well.
        EXPECT_EQ(log.Take().empty(), c.period > 0) << c.period;
    }
    GrCloud* cloud = Cloud();
    GrCloudEmitterData d = GrTestEmitter();
    d.spawnShape = 9;
    CLogCapture log;
    GrCloudAddEmitter(cloud, d);
    EXPECT_FALSE(log.Take().empty());
    // Preset 18 is past the end and falls back to 0, the constant 1. The scale preset below shows
    // that 17 is still accepted.
    GrCloudSetOpacityPreset(cloud, 0, 18);
    EXPECT_EQ(GrCloudGetData(cloud)->emitters[0].render->opacityPreset, 0u);
    GrCloudSetScalePreset(cloud, 0, 17);
    EXPECT_EQ(GrCloudGetData(cloud)->emitters[0].render->scalePreset, 17u);
    // A vertex format the clouds cannot write is refused.
    EXPECT_EQ(GrCloudCreate({0, 0, 0}, {0, 0, 0}, 0, GR_FVF_POSITION | GR_FVF_GROUP, 1), nullptr);
    // A tangent on its own is refused. Refused formats return null, so there is nothing to
    // release.
    EXPECT_EQ(GrCloudCreate({0, 0, 0}, {0, 0, 0}, 0, GR_FVF_POSITION | GR_FVF_TANGENT, 1), nullptr);
}

TEST_F(GrCloudTest, CurvesEvaluateByModeAndBakeIntoTablesThatBeatPresets) {
    const GrCloudCurveKey keys[2] = {{0, 0}, {1, 1}};
    EXPECT_FLOAT_EQ(GrCloudEvalCurve(GR_CLOUD_CURVE_LINEAR, 0.25f, 2, keys), 0.25f);
    // A step curve holds the value of the key before t, here the 0 at time 0.
    EXPECT_FLOAT_EQ(GrCloudEvalCurve(GR_CLOUD_CURVE_STEP, 0.25f, 2, keys), 0.0f);
    EXPECT_FLOAT_EQ(GrCloudEvalCurve(GR_CLOUD_CURVE_LINEAR, 3.0f, 2, keys), 1.0f);
    EXPECT_FLOAT_EQ(GrCloudEvalCurve(GR_CLOUD_CURVE_CATMULL_ROM, 0.5f, 2, keys), 0.5f);
    // An unknown mode and an empty key list both give 1, which leaves the scaled value unchanged.
    // With no keys the null pointer is not read.
    EXPECT_FLOAT_EQ(GrCloudEvalCurve(7, 0.5f, 2, keys), 1.0f);
    EXPECT_FLOAT_EQ(GrCloudEvalCurve(GR_CLOUD_CURVE_LINEAR, 0.5f, 0, nullptr), 1.0f);
    struct Preset {
        uint32_t number;
        float t, value;
    };
    const Preset presets[] = {{0, 0.3f, 1}, {1, 0.3f, 0.3f}, {9, 0.5f, 0.25f}, {18, 0.3f, 1}, {0xFFFFFFFF, 0.3f, 1}};
    for (const Preset& p : presets)
        EXPECT_FLOAT_EQ(GrCloudEvalCurvePreset(p.number, p.t), p.value) << p.number;

    uint8_t table[32];
    GrCloudBakeCurve(GR_CLOUD_CURVE_LINEAR, 2, keys, table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[31], 255);
    // Entries 15 and 16 lie on either side of 0.5 at about 0.48 and 0.52, so neither alone is
    // within 0.01; the sample has to blend them.
    EXPECT_NEAR(GrCloudSampleTable(table, 32, 0.5f), 0.5f, 0.01f);
    EXPECT_EQ(GrCloudSampleTable(table, 0, 0.5f), 1.0f);
    // Keys out of range bake clamped, NaN keys to 0.
    const GrCloudCurveKey wild[2] = {{0, NAN}, {1, 40}};
    GrCloudBakeCurve(GR_CLOUD_CURVE_LINEAR, 2, wild, table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[31], 255);

    GrCloud* cloud = Cloud();
    GrCloudAddEmitter(cloud, GrTestEmitter());
    GrCloudSetScalePreset(cloud, 0, 9);
    GrCloudSetScaleCurve(cloud, 0, GR_CLOUD_CURVE_LINEAR, 2, keys);
    EXPECT_EQ(GrCloudGetData(cloud)->emitters[0].render->scaleTableLength, 32u);
    CLogCapture log;
    // Three keys are announced but the pointer is null, so the emitter keeps having no opacity
    // table.
    GrCloudSetOpacityCurve(cloud, 0, GR_CLOUD_CURVE_LINEAR, 3, nullptr);  // refused, logged
    EXPECT_EQ(GrCloudGetData(cloud)->emitters[0].render->opacityTable, nullptr);
    EXPECT_FALSE(log.Take().empty());
}

TEST_F(GrCloudTest, ReservationsFollowLifetimePeriodAndGroupWithinTheCloudsCap) {
    // The reservation is the longest lifetime over the period, times the largest group, plus a
    // half, then rounded. For the second row: 2.1 / 0.5 * 3 + 0.5 = 13.1, which gives 13.
    struct Case {
        float lifetimeMax, period, groupMax;
        uint32_t flags;
        uint16_t reserved;
    };
    const Case cases[] = {
        {2, 0.5f, 3, 0, 12},                      // 12.5 rounds to even
        {2.1f, 0.5f, 3, 0, 13},
        {1, 1, 8, GR_CLOUD_EMITTER_BURST, 8},     // burst: the group maximum
        {1000, 1e-6f, 10, 0, 16383},              // capped
    };
    for (const Case& c : cases) {
        // A new cloud for each row, because emitters of one cloud draw on the same cap.
        GrCloud* cloud = Cloud();
        GrCloudEmitterData d = GrTestEmitter();
        d.lifetime = {1, c.lifetimeMax};
        d.spawnPeriod = c.period;
        d.spawnGroupSize = {3, c.groupMax};
        d.emitterFlags = c.flags;
        GrCloudAddEmitter(cloud, d);
        GrCloudSetEmitterTransform(cloud, 0, GrTestTranslation(0, 0, 0), GR_TEST_ACTIVE);
        EXPECT_EQ(GrCloudGetData(cloud)->emitters[0].advance->maxParticleCount, c.reserved) << c.lifetimeMax;
    }
    // Three emitters that each want 10,000 share the cap.
    GrCloud* cloud = Cloud(GR_FVF_POSITION, 3);
    GrCloudEmitterData d = GrTestEmitter();
    d.lifetime = {1000, 1000};
    d.spawnPeriod = 0.1f;
    uint32_t total = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        GrCloudAddEmitter(cloud, d);
        GrCloudSetEmitterTransform(cloud, i, GrTestTranslation(0, 0, 0), GR_TEST_ACTIVE);
        total += GrCloudGetData(cloud)->emitters[i].advance->maxParticleCount;
    }
    // Together they want 30,000. The sum has to land exactly on the cap, so room left by one
    // emitter is not wasted on the next.
    EXPECT_EQ(total, GR_CLOUD_MAX_PARTICLES);
}

TEST_F(GrCloudTest, PropertiesMarkOnlyColourChannelsThatDifferAndRefuseAgeScalesThatAreNotPositive) {
    GrCloud* cloud = Cloud();
    GrCloudAddEmitter(cloud, GrTestEmitter());
    // The first value is one float step above 1, close enough to count as unchanged, so red stays
    // unmarked.
    const float nearOne = 1.0000001f, less = 0.9f;
    GrCloudEmitterProperties properties{};
    properties.red = &nearOne;
    properties.green = &less;
    GrCloudSetEmitterProperties(cloud, 0, properties);
    GrCloudSetEmitterProperties(cloud, 99, properties);  // ignored
    const float zero = 0, half = 0.5f;
    GrCloudEmitterProperties ages{};
    ages.ageScale = &half;
    // A valid scale goes in first, so the refused zero can be seen to leave 0.5 in place. The
    // capture starts after it and hears the zero alone.
    GrCloudSetEmitterProperties(cloud, 0, ages);
    ages.ageScale = &zero;
    CLogCapture log;
    GrCloudSetEmitterProperties(cloud, 0, ages);
    EXPECT_FALSE(log.Take().empty());
    EXPECT_EQ(GrCloudGetData(cloud)->emitters[0].advance->ageScale, 0.5f);
    const uint32_t state = GrCloudGetData(cloud)->emitters[0].state;
    EXPECT_FALSE(state & GR_CLOUD_EMITTER_RED);
    EXPECT_TRUE(state & GR_CLOUD_EMITTER_GREEN);
}

TEST_F(GrCloudTest, ActivityFollowsTiersNightAndTheKillPlanes) {
    struct Case {
        uint32_t emitterFlags;
        uint32_t activity;
        float night;
        float z;
        bool active;
    };
    const Case cases[] = {
        {0, GR_TEST_ACTIVE, 0, 0, true},
        {0, GR_CLOUD_ACTIVE_DETAIL_HIGH, 0, 0, false},  // not allowed to spawn
        {GR_CLOUD_EMITTER_DISABLED, GR_TEST_ACTIVE, 0, 0, false},
        {GR_CLOUD_EMITTER_DETAIL_LOW, GR_TEST_ACTIVE, 0, 0, false},
        {GR_CLOUD_EMITTER_DETAIL_LOW_MEDIUM, GR_CLOUD_ACTIVE_SPAWN | GR_CLOUD_ACTIVE_DETAIL_MEDIUM, 0, 0, true},
        {GR_CLOUD_EMITTER_NIGHT_ONLY, GR_TEST_ACTIVE, 0, 0, false},
        {GR_CLOUD_EMITTER_NIGHT_ONLY, GR_TEST_ACTIVE, 1, 0, true},
        {GR_CLOUD_EMITTER_DAY_ONLY, GR_TEST_ACTIVE, 1, 0, false},
        {GR_CLOUD_EMITTER_NIGHT_ONLY | GR_CLOUD_EMITTER_DAY_ONLY, GR_TEST_ACTIVE, 0, 0, true},
        {GR_CLOUD_EMITTER_KILL_ABOVE_ZERO, GR_TEST_ACTIVE, 0, 10, false},  // 10 - 7.07 > 0
        {GR_CLOUD_EMITTER_KILL_ABOVE_ZERO, GR_TEST_ACTIVE, 0, 7, true},
        {GR_CLOUD_EMITTER_KILL_AT_OR_BELOW_ZERO, GR_TEST_ACTIVE, 0, -7.1f, false},
    };
    for (const Case& c : cases) {
        const float night[4] = {c.night, 0, 0, 0};
        // Set before the transform, whose activity decision reads it. The constant is global and
        // outlasts the cloud, so each row writes its own value.
        GrModelSetGlobalShaderConstant(GR_CLOUD_NIGHT_TOKEN, night);
        GrCloud* cloud = Cloud();
        GrCloudEmitterData d = GrTestEmitter();
        d.emitterFlags = c.emitterFlags;
        d.spawnRadius = {0, 5};
        GrCloudAddEmitter(cloud, d);
        GrCloudSetEmitterTransform(cloud, 0, GrTestTranslation(0, 0, c.z), c.activity);
        GrCloudSetEmitterTransform(cloud, 7, GrTestTranslation(0, 0, c.z), c.activity);  // ignored
        const GrCloudEmitterRecord& emitter = GrCloudGetData(cloud)->emitters[0];
        EXPECT_EQ(!(emitter.state & GR_CLOUD_EMITTER_INACTIVE), c.active) << c.emitterFlags << " " << c.z;
        // Particle storage exists exactly when the emitter is active, so inactive emitters cost no
        // particle memory.
        EXPECT_EQ(emitter.particles.groups != nullptr, c.active);
    }
}

TEST_F(GrCloudTest, BlocksLiveUntilTheFlushAndTheirIdsComeBackLastReleasedFirst) {
    // Empties whatever earlier work left waiting, so the counts and ids below belong to these two
    // clouds.
    GrCloudFlushReleased();
    // Created without the helper because the test releases both itself, and TearDown would release
    // them a second time.
    GrCloud* a = GrTestCloud(GR_FVF_POSITION, 8);
    GrCloud* b = GrTestCloud(GR_FVF_POSITION, 8);
    GrCloudAddEmitter(a, GrTestEmitter());
    GrCloudAddEmitter(a, GrTestEmitter());
    GrCloudSetFlipbook(a, 1, false, 2, 2, 0, 4, 5);
    GrCloudSetEmitterTransform(a, 0, GrTestTranslation(0, 0, 0), GR_TEST_ACTIVE);
    // Read now, since the data is gone once the flush has run.
    const uint32_t idA = GrCloudGetData(a)->id, idB = GrCloudGetData(b)->id;
    EXPECT_NE(idA, 0u);
    const uint32_t live = GrCloudLiveBlockCount();
    a->Release();
    b->Release();
    EXPECT_EQ(GrCloudLiveBlockCount(), live);
    GrCloudFlushReleased();
    // One block for each cloud, even though the first also has two emitters, a flipbook and
    // particle storage.
    EXPECT_EQ(GrCloudLiveBlockCount(), live - 2);
    GrCloud* c = Cloud();
    GrCloud* d = Cloud();
    // The ids form a stack: a went back first and b last, so the next cloud takes b's id and the
    // one after it takes a's.
    EXPECT_EQ(GrCloudGetData(c)->id, idB);
    EXPECT_EQ(GrCloudGetData(d)->id, idA);
}

}  // namespace
