// Lens flares: nothing behind the camera or at intensity 0, growth toward
// 90°, sprite-sheet cells with empty sizes, long-running frame times, and
// the quads drawn through the null device.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Gr/LensFlare/GrLensFlare.h"
#include "tests/Engine/Gr/GrTestEffectDraw.h"

namespace {

// Feeds a lens flare its elements, light, intensity and time, then checks the vertices and indices
// it writes for a camera at the origin. Build makes a new flare for a set of elements, applies the
// settings before asking for the geometry, returns the vertices and leaves the indices in
// m_indices. The flare stays in m_flare, so a test can go on stepping it, until the next Build or
// TearDown releases it. The last test skips Build and sends its flare through the device harness
// instead.
struct FlareTestVertex {
    float position[3];
    uint8_t color[4];
    float uv[2], uvNext[2], blend, zero;
};
// The flare writes into this array as raw memory, so the size must hold: 12 bytes of position, 4
// of colour and 24 of floats make 40.
static_assert(sizeof(FlareTestVertex) == 40);

class GrLensFlareTest : public GrEffectDrawTest {
protected:
    void TearDown() override {
        if (m_flare)
            GrLensFlareAsDynaset(m_flare)->Release();
        GrEffectDrawTest::TearDown();
    }
    // Camera at the origin looking along +z.
    std::vector<FlareTestVertex> Build(const std::vector<LensFlareElement>& elements, uint32_t flags,
                                       const Coord3f& light, float time = 0, float intensity = 1) {
        if (m_flare)
            GrLensFlareAsDynaset(m_flare)->Release();
        m_flare = GrLensFlareCreate(elements.data(), static_cast<uint32_t>(elements.size()), flags);
        GrLensFlareSetLightPosition(m_flare, light);
        GrLensFlareSetIntensity(m_flare, intensity);
        GrLensFlareAddTime(m_flare, time);
        std::vector<FlareTestVertex> vertices(4 * elements.size());
        // The 0xFFFF fill makes an index the flare failed to write stand out from a written 0.
        m_indices.assign(6 * elements.size(), 0xFFFF);
        GrLensFlareBuild(m_flare, vertices.data(), m_indices.data(), {0, 0, 0}, {0, 0, 1});
        return vertices;
    }
    // Corners 0 and 2 lie a full width apart. The length is taken in all three axes, so it holds
    // for a quad turned any way.
    static float HalfWidth(const std::vector<FlareTestVertex>& v) {
        const float dx = v[2].position[0] - v[0].position[0], dy = v[2].position[1] - v[0].position[1],
                    dz = v[2].position[2] - v[0].position[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
    }
    GrLensFlare* m_flare = nullptr;
    std::vector<uint16_t> m_indices;
};

TEST_F(GrLensFlareTest, NothingIsDrawnBehindTheCameraOrAtIntensityZero) {
    const LensFlareElement element;
    // Behind the camera, exactly 90° to the side (the dot product with the view direction is 0),
    // and straight ahead but with no intensity.
    struct Case {
        Coord3f light;
        float intensity;
    } const cases[] = {{{0, 0, -10}, 1}, {{10, 0, 0}, 1}, {{0, 0, 10}, 0}};
    for (const Case& c : cases) {
        const std::vector<FlareTestVertex> v = Build({element, element}, 0, c.light, 0, c.intensity);
        for (const FlareTestVertex& vertex : v)
            EXPECT_EQ(vertex.position[0] == 0 && vertex.position[2] == 0 && vertex.color[3] == 0 && vertex.uv[0] == 0,
                      true);
        // Triangles whose corners all use index 0 have no area, so they cover no pixels.
        for (uint16_t index : m_indices)
            EXPECT_EQ(index, 0);
    }
    EXPECT_TRUE(Build({}, 0, {0, 0, 10}).empty()) << "no elements: nothing written, no buffers needed";
    const std::vector<FlareTestVertex> lit = Build({element, element}, 0, {0, 0, 10});
    // The second quad repeats the pattern of the first with 4 added, and each quad's two triangles
    // share the edge 1–2.
    EXPECT_EQ(m_indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    EXPECT_EQ(lit[0].color[3], 255);
}

TEST_F(GrLensFlareTest, GrowingElementsReachThreeTimesTheirSizeAtNinetyDegrees) {
    LensFlareElement element;
    element.width = 2;
    EXPECT_FLOAT_EQ(HalfWidth(Build({element}, GR_LENS_FLARE_GROW, {0, 0, 10})), 2);
    // A hair short of 90°, because at exactly 90° nothing would be drawn. Three times the width of
    // 2 gives 6.
    const float nearly = HalfWidth(Build({element}, GR_LENS_FLARE_GROW, {1000, 0, 0.01f}));
    EXPECT_NEAR(nearly, 6, 1e-3);
    EXPECT_FLOAT_EQ(HalfWidth(Build({element}, 0, {1000, 0, 0.01f})), 2) << "without the flag";
}

TEST_F(GrLensFlareTest, SheetCellsEmptySizesAndLongRunningTimes) {
    LensFlareElement sheet;
    sheet.columns = 4;
    sheet.rows = 2;
    sheet.fps = 1;
    // Five seconds at 1 frame a second is frame 5: column 5 % 4 = 1 and row 5 / 4 = 1, so u runs
    // from 1/4 to 2/4 and v from 1/2 to 2/2.
    std::vector<FlareTestVertex> v = Build({sheet}, 0, {0, 0, 10}, 5);
    EXPECT_FLOAT_EQ(v[0].uv[0], 0.25f) << "frame 5: column 1";
    EXPECT_FLOAT_EQ(v[0].uv[1], 0.5f) << "row 1";
    EXPECT_FLOAT_EQ(v[3].uv[0], 0.5f);
    EXPECT_FLOAT_EQ(v[3].uv[1], 1.0f);
    EXPECT_FLOAT_EQ(v[0].uvNext[0], 0.5f);
    LensFlareElement empty;
    // Zero columns, rows and sizes are expected to act as 1.
    empty.columns = empty.rows = 0;
    empty.width = empty.height = 0;
    empty.fps = 3;
    v = Build({empty}, 0, {0, 0, 10}, 7.5f);
    EXPECT_EQ(v[3].uv[0], 1);
    EXPECT_EQ(v[3].uv[1], 1);
    EXPECT_FLOAT_EQ(HalfWidth(v), 1);
    // 7.5 s at 3 frames a second is 22.5 frames, half way to the next one.
    EXPECT_FLOAT_EQ(v[0].blend, 0.5f);
    // 40 hours at 30 frames a second: past where a float frame count fails.
    sheet.fps = 30;
    Build({sheet}, 0, {0, 0, 10});
    for (int hour = 0; hour < 40; ++hour)
        GrLensFlareAddTime(m_flare, 3600);
    // 40 × 3600 × 30 is 4,320,000 frames and 0.05 s adds 1.5, so the remainder by 8 is 1 with a
    // blend of 0.5.
    GrLensFlareAddTime(m_flare, 0.05f);
    std::vector<FlareTestVertex> late(4);
    std::vector<uint16_t> indices(6);
    // Called directly, since Build would make a new flare and lose the added hours.
    GrLensFlareBuild(m_flare, late.data(), indices.data(), {0, 0, 0}, {0, 0, 1});
    EXPECT_FLOAT_EQ(late[0].uv[0], 0.25f) << "frame 4,320,001 of an 8-frame sheet is frame 1";
    EXPECT_NEAR(late[0].blend, 0.5f, 1e-3);
}

TEST_F(GrLensFlareTest, TheQuadsDrawThroughTheNullDevice) {
    LensFlareElement a, b;
    b.position = 1;
    const LensFlareElement elements[2] = {a, b};
    m_flare = GrLensFlareCreate(elements, 2, GR_LENS_FLARE_GROW);
    GrLensFlareSetIntensity(m_flare, 0.5f);
    GrLensFlareSetLightPosition(m_flare, {5, 5, 100});
    EXPECT_EQ(DrawFrame(GrLensFlareAsDynaset(m_flare)), 1u);
    // Two elements of four vertices and two triangles.
    EXPECT_TRUE(DrewCounts(8, 4));
}

}  // namespace
