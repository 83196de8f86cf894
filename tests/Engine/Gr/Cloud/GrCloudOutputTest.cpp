// The cloud's geometry: quad corners and texture corners, edge anchors,
// flipbook cells with blending, the colour period, tables over presets,
// back-to-front indices, and frames drawn through the null device; each
// alignment's axes and the shared colour's multipliers.

#include <gtest/gtest.h>

#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "tests/Engine/Gr/Cloud/GrCloudTestSupport.h"
#include "tests/Engine/Gr/GrTestEffectDraw.h"

namespace {

// Places particles by hand at chosen ages, lets the cloud write its quads into plain vectors and
// compares corners, texture coordinates and colours with worked values. A cloud needs an emitter
// and then an active transform before particles can be placed in it. Output reads the vertex
// format from the cloud, so the vertex struct a test asks for must match the format it created the
// cloud with. Vertices come four to a particle in placement order, so particle n starts at vertex
// 4 * n. The last test goes through whole frames and the device instead.
constexpr uint32_t FVF_UV = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD_SET;
constexpr uint32_t FVF_UV3 = GR_FVF_POSITION | GR_FVF_DIFFUSE | 0x700;

// Mirrors FVF_UV3 without padding. When cells blend, the first uv pair addresses the current cell,
// the second the next one, and the third carries the blend fraction in its first component.
struct Vertex3 {
    float position[3];
    uint32_t color;
    float uv[3][2];
};

class GrCloudOutputTest : public GrEffectDrawTest {
protected:
    // The order matters: releasing a cloud leaves its block waiting for the flush, and the base
    // fixture is taken down last.
    void TearDown() override {
        for (GrCloud* cloud : m_clouds)
            cloud->Release();
        GrCloudFlushReleased();
        GrEffectDrawTest::TearDown();
    }
    // The cloud has room for one emitter. It is stored before anything else happens, so TearDown
    // releases it even when a test stops early. The active transform gives the emitter its
    // particle storage.
    GrCloud* Cloud(uint32_t fvf, const GrCloudEmitterData& d) {
        m_clouds.push_back(GrTestCloud(fvf, 1));
        GrCloudAddEmitter(m_clouds.back(), d);
        GrCloudSetEmitterTransform(m_clouds.back(), 0, GrTestTranslation(0, 0, 0), GR_TEST_ACTIVE);
        return m_clouds.back();
    }
    // The cloud's output under an identity orthographic view.
    template <class V>
    std::vector<V> Output(GrCloud* cloud, uint32_t renderFlags = 0, std::vector<uint16_t>* indices = nullptr) {
        const uint32_t total = GrCloudGetParticleTotal(cloud);
        // Four vertices and six indices a particle. The indices are 16 bits wide, which suffices
        // because a cloud holds at most 16383 particles: 4 * 16383 = 65532.
        std::vector<V> vertices(4 * total);
        std::vector<uint16_t> written(6 * total);
        Matrix43 view;
        view.SetIdentity();
        uint32_t transformed = 0;
        const GrDynasetOutputArgs args{4 * total, vertices.data(), GrCloudAsDynaset(cloud)->GetFvf(), 6 * total,
                                       written.data(), nullptr, 0, nullptr, &view, &transformed, renderFlags,
                                       nullptr, false};
        GrCloudAsDynaset(cloud)->Output(args);
        // The vectors start zeroed, so a call that wrote nothing could pass for a quad at the
        // origin; this count exposes it.
        EXPECT_EQ(transformed, 1u);
        if (indices)
            *indices = written;
        return vertices;
    }
    std::vector<GrCloud*> m_clouds;
};

// Mirrors FVF_UV without padding; both structs must follow the order position, colour, texture
// coordinates.
struct VertexUv {
    float position[3];
    uint32_t color;
    float uv[2];
};

TEST_F(GrCloudOutputTest, ACameraFacingQuadAndItsEdgeAnchoredTwin) {
    for (const bool anchored : {false, true}) {
        GrCloudEmitterData d = GrTestEmitter();
        d.flags = anchored ? GR_CLOUD_PARTICLE_EDGE_ANCHOR : 0;
        GrCloud* cloud = Cloud(FVF_UV, d);
        GrTestPlace(cloud, 0, {0, 0, 0}, 10, 10);
        const std::vector<VertexUv> v = Output<VertexUv>(cloud);
        // Anchoring moves the left edge onto the particle's position and leaves the right edge at
        // 1, so the quad becomes half as wide while the texture still spans it completely.
        const float x0 = anchored ? 0.0f : -1.0f;
        // Vertex order runs clockwise from the upper left, seen with y up.
        const float corners[4][2] = {{x0, 1}, {1, 1}, {1, -1}, {x0, -1}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (unsigned i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(v[i].position[0], corners[i][0]) << anchored << i;
            EXPECT_FLOAT_EQ(v[i].position[1], corners[i][1]) << anchored << i;
            EXPECT_FLOAT_EQ(v[i].uv[0], uv[i][0]) << i;
            EXPECT_FLOAT_EQ(v[i].uv[1], uv[i][1]) << i;
        }
        EXPECT_EQ(v[0].color, 0xFFFFFFFFu);
    }
}

// Each alignment's axes for a particle of rotation 0 and half size 1
// under the identity view: corners in vertex order, and whether the
// quad's texture runs upside down.
TEST_F(GrCloudOutputTest, EachAlignmentBuildsItsAxes) {
    struct Case {
        uint32_t alignment, flags;
        Coord3f at, velocity;
        // In terms of a side and an up axis the corners are -side + up, side + up, side - up and
        // -side - up, each added to the position. For side y and up x the first is (1, -1, 0).
        float corners[4][3];
        bool flipped;
    };
    const Case cases[] = {
        // Along the emitter's direction (0, 0, 1): side y, up x.
        {GR_CLOUD_ALIGN_DIRECTION, 0, {0, 0, 0}, {0, 0, 0}, {{1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}}, false},
        // Along the velocity x, against the reference axis (0, 0, -1): side
        // y, up -z; reversed, side -y.
        {GR_CLOUD_ALIGN_VELOCITY, 0, {0, 0, 0}, {2, 0, 0}, {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}}, false},
        {GR_CLOUD_ALIGN_VELOCITY_REVERSED, 0, {0, 0, 0}, {2, 0, 0},
         {{0, 1, -1}, {0, -1, -1}, {0, -1, 1}, {0, 1, 1}}, false},
        // The screen velocity turns the quad's first axis up.
        {GR_CLOUD_ALIGN_SCREEN_VELOCITY, 0, {0, 0, 0}, {0, 2, 0}, {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}},
         false},
        {GR_CLOUD_ALIGN_SCREEN_VELOCITY, GR_CLOUD_PARTICLE_FLIP_BACKFACING, {0, 0, 0}, {-2, 0, 0},
         {{1, -1, 0}, {-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}, true},
        // Facing along the velocity, turned towards the eye at the origin.
        {GR_CLOUD_ALIGN_VELOCITY_FACING, 0, {0, 0, 5}, {1, 0, 0}, {{-1, 1, 5}, {1, 1, 5}, {1, -1, 5}, {-1, -1, 5}},
         false},
        {GR_CLOUD_ALIGN_VELOCITY_FACING, GR_CLOUD_PARTICLE_FLIP_BACKFACING, {0, 0, 5}, {-1, 0, 0},
         {{1, -1, 5}, {-1, -1, 5}, {-1, 1, 5}, {1, 1, 5}}, true},
        {GR_CLOUD_ALIGN_CAMERA, GR_CLOUD_PARTICLE_WORLD_QUAD, {0, 0, 0}, {0, 0, 0},
         {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alignment " << c.alignment << " flags " << c.flags);
        GrCloudEmitterData d = GrTestEmitter();
        d.alignmentType = c.alignment;
        d.flags = c.flags;
        GrCloud* cloud = Cloud(FVF_UV, d);
        GrTestPlace(cloud, 0, c.at, 10, 10, c.velocity);
        const std::vector<VertexUv> v = Output<VertexUv>(cloud);
        // The axes come from normalized vectors, so components that should be zero may carry a
        // small rounding error.
        for (unsigned i = 0; i < 4; ++i)
            for (unsigned a = 0; a < 3; ++a)
                EXPECT_NEAR(v[i].position[a], c.corners[i][a], 1e-6f) << "corner " << i << " axis " << a;
        // A velocity towards -x turns the quad by half a circle, which would put the image on its
        // head. Swapping v between the top and bottom vertices turns it upright again: vertex 0
        // now lies at y -1 and takes v 1.
        EXPECT_EQ(v[0].uv[1], c.flipped ? 1.0f : 0.0f);
        EXPECT_EQ(v[2].uv[1], c.flipped ? 0.0f : 1.0f);
    }
}

// Without a colour period every particle shares the emitter's colour; the
// channel multipliers scale it, the opacity preset then scales the alpha.
TEST_F(GrCloudOutputTest, ChannelMultipliersAndOpacityScaleTheSharedColour) {
    GrCloud* cloud = Cloud(FVF_UV, GrTestEmitter());
    GrCloudSetOpacityPreset(cloud, 0, 2);  // 1 - age
    GrCloudEmitterRecord& emitter = GrCloudGetData(cloud)->emitters[0];
    emitter.render->colorMultiplier[0] = 0.5f;  // red
    emitter.render->colorMultiplier[2] = 2.0f;  // blue: clamped
    // A multiplier takes effect through its channel's state bit. Writing the multipliers directly
    // bypasses the setter that marks the channels, so red and blue are marked here.
    emitter.state |= GR_CLOUD_EMITTER_RED | (GR_CLOUD_EMITTER_RED << 2);
    GrTestPlace(cloud, 0, {0, 0, 0}, 10, 10);
    // Remaining life 2.5 of 10 is age 0.75, so the preset gives 0.25.
    GrTestPlace(cloud, 0, {0, 0, 0}, 10, 2.5f);
    const std::vector<VertexUv> v = Output<VertexUv>(cloud);
    // Red is 255 * 0.5 = 127.5, cut to 0x7F. Blue would be 510 and stays at 0xFF.
    EXPECT_EQ(v[0].color, 0xFF7FFFFFu);
    EXPECT_EQ(v[4].color, 0x3F7FFFFFu);  // alpha 255 * 0.25
}

TEST_F(GrCloudOutputTest, FlipbookCellsBlendIntoTheNextOne) {
    GrCloudEmitterData d = GrTestEmitter();
    d.flags = GR_CLOUD_PARTICLE_FLIPBOOK_BLEND;
    GrCloud* cloud = Cloud(FVF_UV3, d);
    // Four columns by two rows, eight cells from cell 0, ten cells a second. An age of 0.35
    // seconds gives 3.5: cell 3, halfway into cell 4.
    GrCloudSetFlipbook(cloud, 0, false, 4, 2, 0, 8, 10);
    GrTestPlace(cloud, 0, {0, 0, 0}, 10, 10 - 0.35f);
    const std::vector<Vertex3> v = Output<Vertex3>(cloud);
    // Cell 3: column 3, row 0; cell 4: column 0, row 1.
    EXPECT_FLOAT_EQ(v[0].uv[0][0], 0.75f);
    EXPECT_FLOAT_EQ(v[0].uv[0][1], 0.0f);
    EXPECT_FLOAT_EQ(v[2].uv[0][0], 1.0f);
    EXPECT_FLOAT_EQ(v[2].uv[0][1], 0.5f);
    EXPECT_FLOAT_EQ(v[0].uv[1][0], 0.0f);
    EXPECT_FLOAT_EQ(v[0].uv[1][1], 0.5f);
    // Looser than the other checks, because 10 - 0.35 and the way back to an age both round.
    EXPECT_NEAR(v[0].uv[2][0], 0.5f, 1e-4f);
    // Blending asked of a format with one texture set writes the cell alone.
    GrCloud* single = Cloud(FVF_UV, d);
    GrCloudSetFlipbook(single, 0, false, 4, 2, 0, 8, 10);
    GrTestPlace(single, 0, {0, 0, 0}, 10, 10 - 0.35f);
    EXPECT_FLOAT_EQ(Output<VertexUv>(single)[0].uv[0], 0.75f);
    // Grids too large for 32 bits, huge rates: no fault.
    GrCloudSetFlipbook(single, 0, true, 0x10000, 0x10000, 7, 3, 1e30f);
    Output<VertexUv>(single);
}

TEST_F(GrCloudOutputTest, TheColourPeriodCountsInFractionsOfTheLifetime) {
    GrCloudEmitterData d = GrTestEmitter();
    d.colorBegin[0] = d.colorBegin[1] = d.colorBegin[2] = 0;
    d.colorEnd[0] = d.colorEnd[1] = d.colorEnd[2] = 1;
    // The colour runs to its end at half the lifetime and back again. With a lifetime of 4 a
    // period in seconds would show up: ages of 1, 2, 3 and 4 seconds would all be whole periods
    // and share one colour.
    d.colorPeriod = 0.5f;
    d.colorFalloff = {0, 1};
    GrCloud* cloud = Cloud(FVF_UV, d);
    const float ages[] = {0, 0.25f, 0.5f, 0.75f, 1};
    const uint32_t blues[] = {0, 127, 255, 127, 0};
    for (float age : ages)
        GrTestPlace(cloud, 0, {0, 0, 0}, 4, 4 - 4 * age);
    const std::vector<VertexUv> v = Output<VertexUv>(cloud);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_NEAR(static_cast<int>(v[4 * i].color & 0xFF), static_cast<int>(blues[i]), 1) << ages[i];
}

TEST_F(GrCloudOutputTest, AScaleTableBeatsThePreset) {
    GrCloudEmitterData d = GrTestEmitter();
    GrCloud* cloud = Cloud(FVF_UV, d);
    // Two equal keys make the table constant, so the half size is 0.5 at whatever age is sampled.
    // The tolerance covers the table's byte precision.
    const GrCloudCurveKey keys[2] = {{0, 0.5f}, {1, 0.5f}};
    GrCloudSetScalePreset(cloud, 0, 9);  // would give 0 at age 0
    GrCloudSetScaleCurve(cloud, 0, GR_CLOUD_CURVE_LINEAR, 2, keys);
    GrTestPlace(cloud, 0, {0, 0, 0}, 10, 10);
    EXPECT_NEAR(Output<VertexUv>(cloud)[1].position[0], 0.5f, 0.01f);
}

TEST_F(GrCloudOutputTest, SortedOutputIndexesFarthestFirstOnTheStackAndOnTheHeap) {
    for (const uint32_t count : {5u, 2048u, 3000u}) {
        GrCloudEmitterData d = GrTestEmitter();
        // Long lives and a short period reserve about 10,000 slots, enough for the largest count.
        d.lifetime = {100, 100};
        d.spawnPeriod = 0.01f;
        GrCloud* cloud = Cloud(FVF_UV, d);
        for (uint32_t i = 0; i < count; ++i)
            GrTestPlace(cloud, 0, {0, 0, static_cast<float>((i * 7919) % count)}, 10, 10);
        std::vector<uint16_t> indices;
        const std::vector<VertexUv> v = Output<VertexUv>(cloud, GR_CLOUD_RENDER_SORT_BITS, &indices);
        // Follows the first index of each quad to its depth. One corner is enough, since a quad
        // facing this view has the same z at all four.
        for (uint32_t n = 1; n < count; ++n)
            ASSERT_GE(v[indices[6 * (n - 1)]].position[2], v[indices[6 * n]].position[2]) << count << " " << n;
    }
}

TEST_F(GrCloudOutputTest, FramesDrawEveryLiveParticleThroughTheDevice) {
    GrCloudEmitterData d = GrTestEmitter();
    d.flags = GR_CLOUD_PARTICLE_FLAT_NORMALS;
    GrCloud* cloud = GrTestCloud(FVF_UV | GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT, 2);
    // Built without the Cloud helper, which makes room for a single emitter, so it is handed to
    // TearDown here.
    m_clouds.push_back(cloud);
    GrCloudAddEmitter(cloud, d);
    d.alignmentType = GR_CLOUD_ALIGN_VELOCITY;
    d.velocity[0] = {1, 1};
    d.velocity[3] = {2, 2};
    GrCloudAddEmitter(cloud, d);
    for (uint32_t frame = 0; frame < 10; ++frame) {
        for (uint32_t e = 0; e < 2; ++e)
            GrCloudSetEmitterTransform(cloud, e, GrTestTranslation(0, 0, static_cast<float>(frame)), GR_TEST_ACTIVE);
        GrTestAdvance(cloud, 1.0f / 30);
        const uint32_t total = GrCloudGetParticleTotal(cloud);
        // Early frames may have no particles yet, and then there is no draw to count.
        if (!total)
            continue;
        EXPECT_EQ(DrawFrame(GrCloudAsDynaset(cloud), frame % 2 ? GR_CLOUD_RENDER_SORT_BITS : 0), 1u) << frame;
        EXPECT_TRUE(DrewCounts(4 * total, 2 * total)) << frame;
    }
    // Guards against a loop that skipped its way through without drawing.
    EXPECT_GT(GrCloudGetParticleTotal(cloud), 4u);
    EXPECT_TRUE(GrCloudAsDynaset(cloud)->IsWorldSpace());
}

}  // namespace
