// The morph region through recording map hooks that keep every draw's vertex
// and index bytes: splat counts along segments, the wrap of splats over the
// texture's edges, their weights, scene objects, the quality and device
// rules, the ping-pong targets and constants, draws of at most 16,384 splats,
// and the brush, decoded by the image library.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapMorphRegion.h"
#include "Engine/Map/MapThunk.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

// One morphDraw call, copied out of the pointers the hook receives so that a test can look at it
// after Update has returned.
struct MorphDraw {
    std::vector<MorphVertex> vertices;
    std::vector<uint16_t> indices;
};
// Stands in for the graphics device: the tests set caps, altMode, resets and objects, and the
// hooks record the rest. The default caps set bits 25 and 8, which is enough for the region to run
// at automatic quality.
struct MorphDevice {
    uint32_t caps = 0x2000000 | 0x100;
    bool altMode = false;
    uint32_t resets = 0;
    int created = 0, released = 0, clears = 0;
    uint32_t size = 0, format = 0;
    std::vector<uint8_t> brush;
    std::vector<uint32_t> targets;
    float pass[4] = {}, consumer[4] = {};
    std::vector<MorphDraw> draws;
    std::vector<MapMorphObject> objects;
};
// The hooks are plain function pointers and their lambdas capture nothing, so they reach the
// running test's device through this pointer.
MorphDevice* s_device = nullptr;
// Its address serves as the non-null handle that MorphCreate returns; the value itself is not
// used.
int s_resources = 0;

// Keeps a copy of the brush bytes, which the brush test decodes after the update that created the
// resources.
void* MorphCreate(uint32_t size, uint32_t format, const uint8_t* brush, uint32_t bytes) {
    ++s_device->created;
    s_device->size = size;
    s_device->format = format;
    s_device->brush.assign(brush, brush + bytes);
    return &s_resources;
}

// Installs the recording hooks for each test and undoes them afterwards. MorphRegionGet() hands
// out one region shared by all tests, so sources, resources and quality must be put back or they
// would leak into the next test.
class MapMorphRegionTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        s_device = &m_device;
        m_hooks.deviceCaps = [] { return s_device->caps; };
        m_hooks.deviceAltMode = [] { return s_device->altMode; };
        m_hooks.deviceResetCount = [] { return s_device->resets; };
        m_hooks.morphCreate = &MorphCreate;
        m_hooks.morphRelease = [](void*) { ++s_device->released; };
        m_hooks.morphClear = [](void*) { ++s_device->clears; };
        // Targets pile up over the frames, while the draws are emptied here. After several updates
        // a test therefore sees the whole sequence of targets but just the last frame's draws and
        // pass constants.
        m_hooks.morphBegin = [](void*, uint32_t target, const float constants[4]) {
            s_device->targets.push_back(target);
            std::memcpy(s_device->pass, constants, sizeof(s_device->pass));
            s_device->draws.clear();
        };
        m_hooks.morphDraw = [](void*, const float* vertices, unsigned vertexCount, const uint16_t* indices,
                               unsigned indexCount) {
            MorphDraw draw;
            draw.vertices.resize(vertexCount);
            std::memcpy(draw.vertices.data(), vertices, vertexCount * sizeof(MorphVertex));
            draw.indices.assign(indices, indices + indexCount);
            s_device->draws.push_back(std::move(draw));
        };
        m_hooks.morphEnd = [](void*, const float consumer[4]) {
            std::memcpy(s_device->consumer, consumer, sizeof(s_device->consumer));
        };
        // Hands out at most capacity objects and returns how many were written, whatever the
        // bounds it is asked about.
        m_hooks.sceneMorphObjects = [](const float*, const float*, MapMorphObject* out, unsigned capacity) {
            unsigned n = 0;
            for (; n < s_device->objects.size() && n < capacity; ++n)
                out[n] = s_device->objects[n];
            return n;
        };
        MapHooksSet(&m_hooks);
        MorphRegionSetQuality(MORPH_QUALITY_AUTO);
    }
    // The order matters: releasing the resources calls morphRelease, which writes through
    // s_device, so the hooks and the pointer are dropped after it.
    void TearDown() override {
        for (MorphSource* source : m_sources)
            MemDelete(source);
        MorphRegionGet().ReleaseResources();
        MorphRegionSetQuality(MORPH_QUALITY_AUTO);
        MapHooksSet(nullptr);
        s_device = nullptr;
        TestPlatformFixture::TearDown();
    }
    // The fixture keeps the source and deletes it in TearDown. A test that wants it gone earlier
    // calls Clear and must not delete it.
    MorphSource* Source(const Coord3f& p0, const Coord3f& p1, float radius, float strength) {
        MorphSource* source = MorphRegionGet().CreateSource();
        source->Set(p0, p1, radius, strength);
        m_sources.push_back(source);
        return source;
    }
    // Runs one enabled frame. The view direction defaults to +x, so a splat on that side of the
    // focus is in front of the viewer.
    void Update(const Coord3f& focus, const Coord3f& direction = {1, 0, 0}, float time = 1.0f) {
        MorphRegionGet().Update(time, focus, direction, true);
    }
    // Every splat quad drawn this frame, from the draws.
    std::vector<MorphVertex> Quads() const {
        // A splat is four vertices in a row, so taking every fourth one gives its first corner,
        // (cx - r, cy + r). A splat repeated across an edge counts once for each copy.
        std::vector<MorphVertex> corners;
        for (const MorphDraw& draw : m_device.draws)
            for (size_t q = 0; q < draw.vertices.size(); q += 4)
                corners.push_back(draw.vertices[q]);
        return corners;
    }

    MorphDevice m_device;
    MapHooks m_hooks{};
    std::vector<MorphSource*> m_sources;
};

TEST_F(MapMorphRegionTest, SegmentsBecomeRowsOfSplatsWithinTheRadiusOnly) {
    // The radius reads 0 until an update has created the resources; after the cases below it is
    // 3072, half of the 6144 units the texture covers.
    EXPECT_EQ(MorphRegionGet().GetRadius(), 0.0f);  // before the resources exist
    struct Case {
        const char* name;
        Coord3f p0, p1;
        float radius;
        size_t splats;
    };
    const Coord3f focus{3000, 3000, 0};
    const Case cases[] = {
        // 1.4 r = 33.6 apart over 340 units: 11 splats, from the near end.
        {"a row", {3340, 3000, 0}, {3000, 3000, 0}, 24, 11},
        {"a point", {3100, 3000, 0}, {3100, 3000, 0}, 24, 1},
        {"a radius under the minimum takes the minimum", {3340, 3000, 0}, {3000, 3000, 0}, 5, 11},
        // The far end just beyond R.
        {"just beyond the radius", {3000 + 3072.5f, 3000, 0}, {3000, 3000, 0}, 24, 0},
        {"zero strength", {3100, 3000, 0}, {3000, 3000, 0}, 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name picks the strength: 0 for "zero strength", 1 for the others.
        MorphSource* source = Source(c.p0, c.p1, c.radius, std::string(c.name) == "zero strength" ? 0.0f : 1.0f);
        Update(focus);
        EXPECT_EQ(Quads().size(), c.splats);
        if (c.splats > 1) {
            // The focus lies on p1, so the row starts there although p0 was given first: the first
            // corner is at 3000 - 24 = 2976 and the second at 3009.6.
            const std::vector<MorphVertex> q = Quads();
            // First from the end nearer the focus; the next 1.4 r further.
            EXPECT_NEAR(q[0].x, 3000 - 24, 1e-2f);
            EXPECT_NEAR(q[1].x - q[0].x, 33.6f, 1e-2f);
        }
        // Cleared sources add no splats, so the next case counts its own alone even though the
        // source itself lives on until TearDown.
        source->Clear();
    }
    EXPECT_EQ(MorphRegionGet().GetRadius(), 3072.0f);
}

TEST_F(MapMorphRegionTest, SplatsOverTheTexturesEdgesAreDrawnOnceMoreAcrossEachEdge) {
    struct Case {
        const char* name;
        Coord3f point;
        size_t copies;
        float secondX, secondY;  // the shifted copy's centre
    };
    // Copies are shifted by 6144, the texture's extent. A splat at 6143.9 reappears at -0.1. The
    // world position -6144 * 3 + 10 first wraps to 10, and its copy lies at 10 + 6144 = 6154. Near
    // a corner both axes overlap, which gives 2 x 2 = 4 quads.
    const Case cases[] = {
        {"inside", {1000, 1000, 0}, 1, 0, 0},
        {"at x 6143.9", {6143.9f, 1000, 0}, 2, -0.1f, 1000},
        {"a wrapped world position", {-6144.0f * 3 + 10, 1000, 0}, 2, 6154, 1000},
        {"near a corner", {6143.9f, 6143.9f, 0}, 4, 6143.9f, -0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MorphSource* source = Source(c.point, c.point, 24, 1);
        // The focus stands 100 units beyond the point and looks back at it, so neither distance
        // nor facing can drop the splat.
        Update({c.point.x + 100, c.point.y, 0}, {-1, 0, 0});
        const std::vector<MorphVertex> quads = Quads();
        ASSERT_EQ(quads.size(), c.copies);
        if (c.copies > 1) {
            // The quad's first corner is (cx - r, cy + r).
            EXPECT_NEAR(quads[1].x + 24, c.secondX, 1e-2f);
            EXPECT_NEAR(quads[1].y - 24, c.secondY, 1e-2f);
        }
        source->Clear();
    }
    // Every quad: four corners with the brush's coordinates and six indices.
    Source({6143.9f, 6143.9f, 0}, {6143.9f, 6143.9f, 0}, 24, 1);
    Update({6100, 6100, 0}, {1, 1, 0});
    // The corner splat's four copies share one draw: 4 quads of 4 vertices make 16.
    ASSERT_EQ(m_device.draws.size(), 1u);
    const MorphDraw& draw = m_device.draws[0];
    ASSERT_EQ(draw.vertices.size(), 16u);
    EXPECT_EQ(draw.vertices[3].u, 1.0f);
    EXPECT_EQ(draw.vertices[3].v, 1.0f);
    // The second quad's six indices are the first quad's pattern 0, 1, 2, 2, 1, 3 moved on by its
    // four vertices.
    EXPECT_EQ(std::vector<uint16_t>(draw.indices.begin() + 6, draw.indices.begin() + 12),
              (std::vector<uint16_t>{4, 5, 6, 6, 5, 7}));
}

TEST_F(MapMorphRegionTest, WeightsFadeWithDistanceHeightAndFacing) {
    const Coord3f focus{3000, 3000, 0};
    struct Case {
        const char* name;
        Coord3f point, direction;
        float strength;
        float weight;  // 0: no splat
    };
    // d = 500, f = 524 / 3072; h = 0.5; in front: facing 1.
    const float f = 524.0f / 3072.0f;
    // The factors multiply. In the first case the height 512 is half of the 1024 falloff, giving 1
    // - 0.5 * 0.5 = 0.75, and 0.75 * 0.9709 * 0.5 is about 0.364. Facing is full up to a right
    // angle and falls to 0 straight behind; at 135 degrees it is 1 - 0.7071 = 0.2929, whatever the
    // length of the view vector.
    const Case cases[] = {
        {"in front, half way up", {3500, 3000, 512}, {1, 0, 0}, 0.5f, 0.75f * (1 - f * f) * 0.5f},
        {"beside the viewer", {3500, 3000, 0}, {0, 1, 0}, 1.0f, 1 - f * f},
        {"behind the viewer", {3500, 3000, 0}, {-1, 0, 0}, 1.0f, 0},
        // Towards a target 141 units away, half turned from the splat.
        {"a view vector of any length", {3500, 3000, 0}, {-100, 100, 0}, 1.0f, (1 - 0.70710678f) * (1 - f * f)},
        {"a full falloff height above", {3500, 3000, 1024}, {1, 0, 0}, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MorphSource* source = Source(c.point, c.point, 24, c.strength);
        Update(focus, c.direction);
        const std::vector<MorphVertex> quads = Quads();
        // A weight of 0 must yield no quad at all, not a quad that draws nothing.
        if (c.weight == 0.0f) {
            EXPECT_TRUE(quads.empty());
        } else {
            ASSERT_EQ(quads.size(), 1u);
            EXPECT_NEAR(quads[0].weight, c.weight, 1e-5f);
        }
        source->Clear();
    }
}

TEST_F(MapMorphRegionTest, SceneObjectsPushByHowFarTheyMovedWithTheirRadiusClamped) {
    const Coord3f focus{3000, 3000, 0};
    // Together these give 0 + 1 + 3 = 4 quads. The third object moved 100 units with splats 33.6
    // apart, so its splats lie at 0, 33.6 and 67.2 along the path.
    m_device.objects = {
        {{3100, 3000, 0}, {3100, 3000, 0}, 50},      // did not move: strength 0
        {{3300, 3000, 0}, {3250, 3000, 0}, 2000},    // 50 units: strength 0.5, radius 768
        {{3000, 3400, 0}, {3000, 3300, 0}, 1},       // radius 24
    };
    Update(focus, {-1, 0, 0});  // looking back along the objects' paths
    const std::vector<MorphVertex> quads = Quads();
    ASSERT_EQ(quads.size(), 4u);
    // The second object's splats are 1.4 x 768 apart: one over its 50 units.
    EXPECT_NEAR(quads[0].x, 3250 - 768, 1e-2f);
    // The end nearer the focus is 250 units away. With the clamped radius the falloff is (250 +
    // 768) / 3072 = 0.3314, and the weight is (1 - 0.1098) * 0.5, about 0.445.
    const float d = 250.0f, fall = (d + 768) / 3072;
    EXPECT_NEAR(quads[0].weight, (1 - fall * fall) * 0.5f, 1e-4f);
    // The third's, r = 24, 33.6 apart over its 100 units.
    EXPECT_NEAR(quads[1].x, 3000 - 24, 1e-2f);
    EXPECT_NEAR(quads[3].y - quads[1].y, 67.2f, 1e-2f);
}

TEST_F(MapMorphRegionTest, QualityAndTheDeviceDecideWhetherTheRegionRunsAndInWhichFormat) {
    struct Case {
        const char* name;
        uint32_t caps;
        bool altMode;
        int quality;
        bool created;
        uint32_t format;
    };
    // Bit 25 goes with format 11 and bit 26 with format 12. An explicit quality of 2 does not help
    // when the capability word is 1 or when the alternative mode has neither bit.
    const Case cases[] = {
        {"bit 25: quality 1", 0x2000000 | 2, false, MORPH_QUALITY_AUTO, true, 11},
        {"bit 26: quality 2", 0x4000000 | 2, false, MORPH_QUALITY_AUTO, true, 12},
        {"neither bit resolves to 0: off", 0x100, false, MORPH_QUALITY_AUTO, false, 0},
        {"quality 0 set: off", 0x2000000, false, 0, false, 0},
        {"a capability word of 1: off", 1, false, 2, false, 0},
        {"the alternative mode without either bit: off", 0x100, true, 2, false, 0},
        {"the alternative mode with bit 26", 0x4000000, true, 2, true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The device is reset in place, so s_device stays valid while the counters start again at
        // 0.
        m_device = MorphDevice{};
        m_device.caps = c.caps;
        m_device.altMode = c.altMode;
        MorphRegionSetQuality(c.quality);
        Update({0, 0, 0});
        EXPECT_EQ(MorphRegionGet().IsCreated(), c.created);
        EXPECT_EQ(m_device.created, c.created ? 1 : 0);
        if (c.created) {
            EXPECT_EQ(m_device.format, c.format);
            EXPECT_EQ(m_device.size, 512u);
        }
        // Without this the region would still hold the previous case's resources, and the next
        // case could not count its own creation.
        MorphRegionGet().ReleaseResources();
    }
    // A device that stops being usable takes the resources with it.
    m_device = MorphDevice{};
    MorphRegionSetQuality(MORPH_QUALITY_AUTO);
    Update({0, 0, 0});
    ASSERT_TRUE(MorphRegionGet().IsCreated());
    // The resources exist at this point; the next update alone has to notice the loss and release
    // them.
    m_device.caps = 0;
    Update({0, 0, 0});
    EXPECT_FALSE(MorphRegionGet().IsCreated());
    EXPECT_EQ(m_device.released, 1);
    // Not enabled: nothing at all.
    m_device.caps = 0x2000000;
    MorphRegionGet().Update(0.0f, {0, 0, 0}, {1, 0, 0}, false);
    EXPECT_FALSE(MorphRegionGet().IsCreated());
}

// The first update creates and clears the textures, the second writes the other target, and the
// third sees a new reset count and clears again. Targets therefore run A, B, A with two clears.
TEST_F(MapMorphRegionTest, FramesAlternateTargetsClearOnResetAndPassTheirConstants) {
    Update({0, 0, 0}, {1, 0, 0}, 2.5f);
    Update({0, 0, 0});
    m_device.resets = 1;
    Update({0, 0, 0});
    ASSERT_EQ(m_device.targets.size(), 3u);
    EXPECT_NE(m_device.targets[0], m_device.targets[1]);
    EXPECT_EQ(m_device.targets[0], m_device.targets[2]);
    EXPECT_EQ(m_device.clears, 2);  // the new textures, then the reset
    // The constants hold the inverse of the 6144 units covered and of the 512 texels, and the
    // third one carries the time. The consumer gets the same world scale first and the texture
    // size last.
    EXPECT_FLOAT_EQ(m_device.pass[0], 1.0f / 6144);
    EXPECT_FLOAT_EQ(m_device.pass[1], 1.0f / 512);
    EXPECT_FLOAT_EQ(m_device.consumer[0], 1.0f / 6144);
    EXPECT_FLOAT_EQ(m_device.consumer[3], 512.0f);
    Update({0, 0, 0}, {1, 0, 0}, 7.0f);
    EXPECT_FLOAT_EQ(m_device.pass[2], 7.0f);
}

TEST_F(MapMorphRegionTest, ManySplatsGoOutInDrawsWhoseIndicesReachTheirVerticesAndTheBudgetHolds) {
    // Rows of 90 splats from the focus out to 3000 units: 190 rows pass one
    // draw's 16,384 splats.
    const Coord3f focus{3072, 3072, 0};
    // A row of 3000 units with splats 33.6 apart has 90 of them, so 190 rows give about 17,100.
    // Steps of 0.0331 radians spread those 190 rows over almost one full turn. Rows stay within 72
    // to 6072 on both axes, clear of the edges, so no copies blur the count.
    auto rows = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const float a = static_cast<float>(i) * 0.0331f;
            Source(focus, {focus.x + 3000 * std::cos(a), focus.y + 3000 * std::sin(a), 0}, 24, 1);
        }
    };
    rows(190);
    Update(focus);
    ASSERT_GE(m_device.draws.size(), 2u);
    size_t splats = 0;
    for (const MorphDraw& draw : m_device.draws) {
        // 16,384 quads of four vertices are 65,536, the most that 16-bit indices can address.
        // Indices start again at 0 in each draw, which is why they are checked against that draw's
        // own vertices.
        ASSERT_LE(draw.vertices.size(), 16384u * 4);
        ASSERT_EQ(draw.indices.size(), draw.vertices.size() / 4 * 6);
        for (uint16_t index : draw.indices)
            ASSERT_LT(index, draw.vertices.size());
        splats += draw.vertices.size() / 4;
    }
    // The draws together must cover the region's whole vertex buffer, so that no splat is lost
    // where one draw ends and the next begins.
    EXPECT_EQ(splats, MorphRegionGet().Vertices().Count() / 4);
    EXPECT_GT(splats, 16384u);
    // Past 10,000,000 bytes of vertices further splats are dropped and logged.
    rows(1400);
    CLogCapture capture;
    Update(focus);
    // The limit may be overrun by 16 vertices, which is what one splat writes when it is drawn
    // with all four wrap copies.
    EXPECT_LE(size_t{MorphRegionGet().Vertices().Count()} * sizeof(MorphVertex), 10000000u + 4 * sizeof(MorphVertex) * 4);
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("MorphRegion: Exceeded morpher vertex buffer size") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(MapMorphRegionTest, TheThunksFrameUpdatesTheRegionUnderItsMarkerAndItsTeardownReleasesIt) {
    // Static, so that the hook's lambda can reach it without a capture; cleared because it would
    // keep its entries if the test ran again in the same process.
    static std::vector<std::string> s_markers;
    s_markers.clear();
    m_hooks.perfBegin = [](const char* name) { s_markers.push_back(name); };
    MapHooksSet(&m_hooks);
    MapThunkReset();
    // The view vector works out as (0, -1000, 0), so the splat at +x is beside the viewer and
    // keeps its full facing.
    Source({3100, 3000, 0}, {3100, 3000, 0}, 24, 1);
    // The view direction is the vector from the position to the target.
    MapThunkUpdate({3000, 3000, 0}, {3000, 2000, 0}, 0.25f, {0, 0, -1}, true);
    ASSERT_EQ(m_device.targets.size(), 1u);
    EXPECT_FLOAT_EQ(m_device.pass[2], 0.25f);
    EXPECT_EQ(Quads().size(), 1u);
    ASSERT_FALSE(s_markers.empty());
    EXPECT_EQ(s_markers[0], "MapMorphRegion");
    // The target list does not grow, which shows that morphBegin was not reached.
    MapThunkUpdate({3000, 3000, 0}, {3000, 2000, 0}, 0.25f, {0, 0, -1}, false);  // the flag off: no frame
    EXPECT_EQ(m_device.targets.size(), 1u);
    MapThunkDestroy();
    EXPECT_FALSE(MorphRegionGet().IsCreated());
    EXPECT_EQ(m_device.released, 1);
}

TEST_F(MapMorphRegionTest, TheBrushIsA756ByteDxt5TtexOfASoftRoundSplat) {
    ImgStartup();
    Update({0, 0, 0});
    ASSERT_EQ(m_device.brush.size(), 756u);
    // The file starts with its type and format as eight plain characters, which is checked before
    // any decoding.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m_device.brush.data()), 8), "TTEXDXT5");
    ImgDecoder d{};
    d.in = m_device.brush.data();
    d.inAvail = static_cast<uint32_t>(m_device.brush.size());
    d.fileSize = d.inAvail;
    d.platform = TARGET_PLATFORM_WIN32;
    ImgDecodeInit(&d);
    ImgBits image = nullptr;
    uint32_t result;
    // The decoder stops at the header so that the caller can allocate an image from the format and
    // size it has just read. The loop then goes on until a result other than header or progress,
    // be it the end or an error.
    while ((result = ImgDecode(&d)) == IMG_DECODE_HEADER || result == IMG_DECODE_PROGRESS)
        if (result == IMG_DECODE_HEADER) {
            image = ImgMemAllocEx(d.format, {d.width, d.height}, d.levels, 0, 1, true);
            d.bits = image;
        }
    ASSERT_EQ(result, IMG_DECODE_DONE) << (d.message ? d.message : "");
    EXPECT_EQ(d.format, uint32_t{GR_FORMAT_DXT5});
    EXPECT_EQ(d.width, 32u);
    EXPECT_EQ(d.height, 32u);
    // Alpha of the block at the centre is high, of a corner block 0.
    std::vector<uint32_t> argb(32 * 32);
    const uint8_t* source[1] = {image[0]};
    uint8_t* dest[1] = {reinterpret_cast<uint8_t*>(argb.data())};
    // The pitch is in bytes: 32 pixels of 4 bytes make 128 a row.
    const uint32_t pitch[1] = {32 * 4};
    ImgBltImage(dest, GR_FORMAT_ARGB_8888, pitch, source, GR_FORMAT_DXT5, nullptr, {32, 32}, 1, 0, nullptr);
    // Pixel (16, 16) is entry 16 * 32 + 16 = 528, and the shift by 24 leaves the alpha byte. Entry
    // 0 is the top left corner, which the round splat must not touch.
    EXPECT_GT(argb[16 * 32 + 16] >> 24, 200u);
    EXPECT_EQ(argb[0] >> 24, 0u);
    // The test allocated the image itself, so it frees it separately from the decoder's own state.
    ImgDecodeFree(&d);
    ImgMemFree(image);
}

}  // namespace
