/*
 * Tests a particle field from its description to what reaches the graphics layer. The first tests
 * call SkyParticlesBuildVertices directly and inspect the vertex and index arrays. The fixture
 * tests put descriptions into an EnvContext, run EnvParticleField::Update and read weights,
 * visibility, constants and materials back through m_rec. Field() supplies an acceptable
 * description that tests alter as needed, and many asserted ranges follow from its numbers.
 * Descriptions are set on the environment before Update, and a field has to be gone before
 * ExpectAllReleased checks for leftovers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Sky/SkyParticles.h"
#include "tests/Engine/Map/Sky/SkyFakeHooks.h"
#include "tests/Support/LogCapture.h"

namespace skyparticlestest {
namespace {

using skytest::SkyTest;

// The brace initialiser zeroes whatever is not set here, so clustering, clusterCount, type and
// texFPS start at 0. The build refuses a field with no blend bit, and 0x20 supplies one. Opacity
// and both scales have different low and high ends, which gives the random draws a range that the
// tests can check.
EnvParticleFieldDesc Field(uint32_t count = 100, uint32_t seed = 7) {
    EnvParticleFieldDesc f = {};
    f.particleCount = count;
    f.seed = seed;
    f.extent = 200;
    f.flags = 0x20 | SKY_PFIELD_DAY | SKY_PFIELD_NIGHT;
    f.opacity[0] = 0.2f, f.opacity[1] = 0.9f;
    f.scaleX[0] = 1, f.scaleX[1] = 2;
    f.scaleY[0] = 3, f.scaleY[1] = 4;
    f.texColumns = 2, f.texRows = 2;
    f.fieldDirection[2] = 5;
    return f;
}

// The count test comes first so that memcmp never reads past a shorter b. Comparing raw bytes is
// stricter than comparing values: 0.0 and -0.0 would count as different.
bool SameBytes(const TArray<SkyParticleVertex>& a, const TArray<SkyParticleVertex>& b) {
    return a.Count() == b.Count() && std::memcmp(a.Data(), b.Data(), a.Count() * sizeof(SkyParticleVertex)) == 0;
}

TEST(SkyParticleBuildTest, TheSameSeedGivesTheSameBytes) {
    TArray<SkyParticleVertex> a, b, c;
    TArray<uint16_t> ia, ib, ic;
    EnvParticleFieldDesc f = Field();
    f.clustering[0] = 0.2f, f.clustering[1] = 0.7f;
    f.clusterCount = 3;
    ASSERT_TRUE(SkyParticlesBuildVertices(f, &a, &ia));
    ASSERT_TRUE(SkyParticlesBuildVertices(f, &b, &ib));
    EXPECT_TRUE(SameBytes(a, b));
    // Only the seed changes, so a difference in c can come from nothing but the random sequence.
    f.seed = 8;
    ASSERT_TRUE(SkyParticlesBuildVertices(f, &c, &ic));
    EXPECT_FALSE(SameBytes(a, c));
    // Each of the 100 particles takes 4 vertices and 6 indices.
    ASSERT_EQ(a.Count(), 400u);
    ASSERT_EQ(ia.Count(), 600u);
    // Particle 1: its four corners share everything but the corner bytes and code.
    const uint16_t second[6] = {4, 5, 6, 6, 5, 7};
    // Particle 1 owns indices 6 to 11 and vertices 4 to 7. Its triangles 4,5,6 and 6,5,7 run the
    // shared edge in opposite directions, so both wind the same way.
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(ia[6 + i], second[i]);
    const float codes[4] = {0.25f, 0.75f, -0.25f, -0.75f};
    const uint8_t corners[4][2] = {{0, 0}, {0, 255}, {255, 0}, {255, 255}};
    for (unsigned k = 0; k < 4; ++k) {
        const SkyParticleVertex& v = a[4 + k];
        // The sign of the code follows cornerX and its size follows cornerY: 0.25 and 0.75 at X 0,
        // -0.25 and -0.75 at X 255.
        EXPECT_EQ(v.corner, codes[k]);
        EXPECT_EQ(v.cornerX, corners[k][0]);
        EXPECT_EQ(v.cornerY, corners[k][1]);
        EXPECT_EQ(v.position[0], a[4].position[0]);
        EXPECT_EQ(v.width, a[4].width);
    }
    for (const SkyParticleVertex& v : a) {
        for (const float p : v.position) {
            EXPECT_GE(p, 0.0f);
            EXPECT_LE(p, 1.0f);
        }
        EXPECT_LT(v.phase, 255);
        // Opacity is held as a byte: 0.2 x 255 = 51 and 0.9 x 255 = 229.5, so drawn values lie
        // from 51 to 229.
        EXPECT_GE(v.opacity, 51);
        EXPECT_LE(v.opacity, 229);
        EXPECT_GE(v.width, 1.0f);
        EXPECT_LT(v.width, 2.0f);
        EXPECT_GE(v.height, 3.0f);
        // 2 columns x 2 rows make 4 frames, numbered from 0.
        EXPECT_LT(v.frame, 4.0f);
    }
}

TEST(SkyParticleBuildTest, ClustersPullParticlesTheShortWayRound) {
    TArray<SkyParticleVertex> none, one, pulled, flat;
    TArray<uint16_t> indices;
    EnvParticleFieldDesc f = Field(50);
    // No clustering: no centre is picked and no count of centres matters.
    ASSERT_TRUE(SkyParticlesBuildVertices(f, &none, &indices));
    // Field leaves the count at 0, so this compares 0 centres with 1. Equal bytes also show that
    // the count does not shift the random sequence while clustering is 0.
    f.clusterCount = 1;
    ASSERT_TRUE(SkyParticlesBuildVertices(f, &one, &indices));
    EXPECT_TRUE(SameBytes(none, one));
    // A full pull lands every particle on the one centre (count 0 counts as 1).
    f.clusterCount = 0;
    // Both ends of the range are 1, so whatever is drawn between them is a full pull.
    f.clustering[0] = f.clustering[1] = 1;
    ASSERT_TRUE(SkyParticlesBuildVertices(f, &pulled, &indices));
    for (const SkyParticleVertex& v : pulled)
        for (unsigned axis = 0; axis < 3; ++axis) {
            // Positions wrap at the field's edge, so 0 and 1 are the same place. A particle at
            // 0.99999 and one at 0.00001 have met although they differ by almost 1; hence both
            // distances are accepted.
            const float d = std::fabs(v.position[axis] - pulled[0].position[axis]);
            EXPECT_TRUE(d < 1e-5f || std::fabs(d - 1) < 1e-5f) << axis;
        }
    // Flag 0x100 leaves the height alone: heights spread as they were drawn.
    f.flags |= SKY_PFIELD_FLAT_CLUSTER;
    ASSERT_TRUE(SkyParticlesBuildVertices(f, &flat, &indices));
    bool spread = false;
    for (const SkyParticleVertex& v : flat) {
        EXPECT_NEAR(v.position[0], flat[0].position[0], 1e-5f);
        // One vertex more than 0.01 away from the first is enough: had the height been pulled too,
        // they would all agree.
        spread = spread || std::fabs(v.position[2] - flat[0].position[2]) > 0.01f;
    }
    EXPECT_TRUE(spread);
}

TEST(SkyParticleBuildTest, OutsideCountsAreCappedAndUndrawableFieldsRefused) {
    CLogCapture log;
    TArray<SkyParticleVertex> v;
    TArray<uint16_t> i;
    EnvParticleFieldDesc f = Field(20000);
    f.texColumns = f.texRows = 0;  // no frames: one frame
    f.clusterCount = 0xFFFFFFFF;
    f.clustering[0] = f.clustering[1] = 0.5f;
    ASSERT_TRUE(SkyParticlesBuildVertices(f, &v, &i));
    EXPECT_EQ(v.Count(), SKY_PARTICLES_MAX * 4);
    EXPECT_EQ(i.Count(), SKY_PARTICLES_MAX * 6);
    // The last corner of the last particle is 4 x 16384 - 1 = 65535, the largest value a 16-bit
    // index can hold. A higher cap would need wider indices.
    EXPECT_EQ(i[i.Count() - 1], 65535);
    for (const SkyParticleVertex& p : v)
        ASSERT_EQ(p.frame, 0.0f);
    const auto lines = CLogCapture::Take();
    EXPECT_EQ(lines.size(), 2u);
    f = Field();
    // Each refusal starts from a fresh Field(), so type and the blend bits are tested apart.
    f.type = 4;
    EXPECT_FALSE(SkyParticlesBuildVertices(f, &v, &i));
    f = Field();
    f.flags &= ~SKY_PFIELD_BLEND;
    EXPECT_FALSE(SkyParticlesBuildVertices(f, &v, &i));
    // One line per refusal. The count is 2 and not 4 because the earlier Take has already removed
    // the first two lines.
    EXPECT_EQ(CLogCapture::Take().size(), 2u);
}

class SkyParticlesTest : public SkyTest {};

TEST_F(SkyParticlesTest, VisibilityFollowsTheTimeTheCameraHeightAndTheDevice) {
    struct Case {
        uint32_t flags;
        float cameraZ, timeOfDay, intensity;
        float scaleHigh;
        uint32_t metric;
        float weight;
    } cases[] = {
        {0x20 | 0x2 | 0x4, -20, 0.3f, 1, 2, 2, 1.0f},    // day and night: whole at any time
        {0x20 | 0x2, -20, 0.3f, 1, 2, 2, 0.3f},          // by day
        {0x20 | 0x4, -20, 0.3f, 1, 2, 2, 0.7f},          // by night
        {0x20 | 0x2 | 0x4, -5, 1, 1, 2, 2, 0.25f},       // near the surface it fades
        {0x20 | 0x2 | 0x10, -5, 1, 1, 2, 2, 1.0f},       // unless told not to
        {0x20 | 0x2 | 0x4, 0, 1, 1, 2, 2, 0.0f},         // at z = 0 without 0x8
        {0x20 | 0x8, 20, 1, 1, 2, 2, 1.0f},              // under water with 0x8
        {0x20 | 0x2 | 0x4, -20, 1, 0.4f, 2, 2, 0.4f},    // the intensity caps
        {0x20 | 0x2 | 0x4, -20, 1, 1, 60, 1, 0.0f},      // large sprites on a small device
        {0x20 | 0x2 | 0x4, -20, 1, 1, 60, 2, 1.0f},
    };
    // Each case gets its own context and field, so no weight or clock carries over from the case
    // before. The day share equals timeOfDay and the night share is the rest: at 0.3 they are 0.3
    // and 0.7, and a field with both bits gets 1. Negative z is above the surface; the fade gives
    // 0.25 at z = -5 and 1 at z = -20, in line with -z / 20.
    for (const Case& c : cases) {
        EnvContext context;
        context.SetTimeOfDay(c.timeOfDay);
        EnvEnvironment& env = *context.Global();
        EnvParticleFieldDesc f = Field(4);
        f.flags = c.flags;
        f.scaleY[1] = c.scaleHigh;
        TArray<EnvParticleFieldDesc> fields;
        fields.Add(f);
        env.SetParticleFields(fields);
        m_rec.metric = c.metric;
        EnvParticleField field(&context, &env);
        field.Update(0.1f, c.intensity, {0, 0, c.cameraZ}, {1, 0, 0});
        EXPECT_NEAR(field.Weight(0), c.weight, 1e-6f) << c.flags << " z " << c.cameraZ;
        // A weight of exactly 0 hides the model; a small one such as 0.25 still shows it.
        EXPECT_EQ(m_rec.Model(field.Model(0)).visible, c.weight != 0);
    }
}

TEST_F(SkyParticlesTest, ShownFieldsGetTheirOriginFrameAndDirection) {
    EnvContext context;
    EnvEnvironment& env = *context.Global();
    TArray<EnvParticleFieldDesc> fields;
    EnvParticleFieldDesc animated = Field(4);
    animated.texFPS = 2;
    animated.flags |= SKY_PFIELD_PHASE;
    animated.altitude = 30;
    animated.deviation = 50;
    fields.Add(animated);
    EnvParticleFieldDesc still = Field(4);
    still.flags = 0x80 | 0x2;
    fields.Add(still);
    env.SetParticleFields(fields);
    {
        // The inner scope destroys the field before ExpectAllReleased runs below, while the
        // context it points to is still alive.
        EnvParticleField field(&context, &env);
        field.Update(0.25f, 1, {1000, 0, -50}, {1, 0, 0});
        // The clock starts at 100, not 0, so one step of 0.25 gives 100.25.
        EXPECT_DOUBLE_EQ(field.Time(), 100.25);
        // With P = 1000, E = 200 and D = 1 on x, the origin is 1065.053825 / 200, about 5.325. On
        // z the direction is 0, so only (P - E/2) / E = -0.75 remains.
        const skytest::FakeModel& a = m_rec.Model(field.Model(0));
        // (P - E/2 + D (E/2 + 65.053825)) / E on each axis.
        EXPECT_FLOAT_EQ(a.constants.at(SKY_TOKEN_PFIELD_ORIGIN)[0], (1000 - 100 + 165.053825f) / 200);
        EXPECT_FLOAT_EQ(a.constants.at(SKY_TOKEN_PFIELD_ORIGIN)[2], (-50 - 100.0f) / 200);
        EXPECT_FLOAT_EQ(a.constants.at(SKY_TOKEN_PFIELD_ORIGIN)[3], 100.25f);
        EXPECT_FLOAT_EQ(a.constants.at(SKY_TOKEN_PFIELD_EXTENT)[2], 0.25f);
        // The altitude is sent with its sign turned, as z points down.
        EXPECT_FLOAT_EQ(a.constants.at(SKY_TOKEN_PFIELD_EXTENT)[3], -30);
        // The direction (0, 0, 5) arrives with unit length.
        EXPECT_FLOAT_EQ(a.constants.at(SKY_TOKEN_PFIELD_DIRECTION)[2], 1);
        // The animation position is time x texFPS = 100.25 x 2 = 200.5. Its whole part, 200, goes
        // out as the frame and the remaining 0.5 as the phase.
        EXPECT_FLOAT_EQ(a.constants.at(SKY_TOKEN_PFIELD_FRAME)[0], 200);
        EXPECT_FLOAT_EQ(a.constants.at(SKY_TOKEN_PFIELD_PHASE)[3], 0.5f);
        EXPECT_EQ(a.renderState[0], 0x1081u);
        EXPECT_EQ(m_rec.Material(a.material).builtin, &MapSkyBuiltinMaterial(MAP_SKY_MAT_PARTICLE));
        // No animation: frame and phase stay 0; the other blend mode.
        const skytest::FakeModel& b = m_rec.Model(field.Model(1));
        EXPECT_EQ(b.constants.at(SKY_TOKEN_PFIELD_FRAME)[0], 0);
        EXPECT_EQ(b.constants.at(SKY_TOKEN_PFIELD_PHASE)[3], 0);
        EXPECT_EQ(b.renderState[0], 0xC32A0AB3u);
        EXPECT_EQ(b.renderState[1], 0xA0u);
        // Without a texture of its own a field shows the red default.
        EXPECT_EQ(m_rec.Texture(m_rec.Material(b.material).textures[0]).colour, 0xFFFF0000u);
        // A new field count rebuilds, and the clock starts again.
        fields.SetCount(1);
        env.SetParticleFields(fields);
        field.Update(0.5f, 1, {1000, 0, -50}, {1, 0, 0});
        EXPECT_EQ(field.FieldCount(), 1u);
        // The 0.25 from the first update is gone: 100 + 0.5, not 100.75.
        EXPECT_DOUBLE_EQ(field.Time(), 100.5);
    }
    ExpectAllReleased();
}

TEST_F(SkyParticlesTest, OfSevenCutoutsTheOneAroundTheCameraIsAlwaysSent) {
    EnvContext context;
    EnvEnvironment& env = *context.Global();
    TArray<EnvParticleFieldDesc> fields;
    fields.Add(Field(4));
    env.SetParticleFields(fields);
    TArray<EnvCutout> boxes;
    // Boxes of half-size 10 along +x ahead of the camera, the last far behind it, around the camera.
    for (unsigned i = 0; i < 7; ++i) {
        EnvCutout& c = boxes.New();
        c.box.SetIdentity();
        // The matrix takes a world point into box space, where the box reaches from -1 to 1. A
        // diagonal of 0.1 therefore means a half-size of 10, and the offset is -centre x 0.1: -3
        // for the centre at 30, -15.5 for 155 and 500 for -5000. The tests below recognise boxes
        // by that offset.
        for (unsigned r = 0; r < 3; ++r)
            c.box.m[r][r] = 0.1f;
        const float centre = i < 6 ? 30.0f + 25.0f * static_cast<float>(i) : -5000.0f;
        c.box.m[0][3] = -centre * 0.1f;
    }
    env.SetCutouts(boxes);
    EnvParticleField field(&context, &env);
    Matrix43 sent[SKY_CUTOUTS_SENT];
    // In box space the camera is at -5000 x 0.1 + 500 = 0 on x and -0.5 on z, so it is inside the
    // seventh box. Seven boxes compete for six places, and this one must win although it was added
    // last.
    ASSERT_EQ(field.SelectCutouts({-5000, 0, -5}, {1, 0, 0}, sent), 6u);
    EXPECT_FLOAT_EQ(sent[0].m[0][3], 500.0f);  // the camera's own box first
    // Ahead: the nearer of the faced boxes scores higher.
    ASSERT_EQ(field.SelectCutouts({0, 0, 0}, {1, 0, 0}, sent), 6u);
    EXPECT_FLOAT_EQ(sent[0].m[0][3], -3.0f);
    // The six boxes ahead fill the places from nearest to farthest, and the box behind the camera
    // is the one dropped.
    EXPECT_FLOAT_EQ(sent[5].m[0][3], -15.5f);
    field.Update(0.1f, 1, {-5000, 0, -5}, {1, 0, 0});
    const skytest::FakeModel& m = m_rec.Model(field.Model(0));
    // Update makes the same choice: the first constant holds the number of boxes sent, and the
    // first row of the first box has the camera's own offset.
    EXPECT_EQ(m.constants.at(SKY_TOKEN_PFIELD_CUTOUTS)[0], 6);
    EXPECT_FLOAT_EQ(m.constants.at(SKY_TOKEN_PFIELD_CUTOUT_ROWS[0][0])[3], 500.0f);
}

}  // namespace
}  // namespace skyparticlestest
