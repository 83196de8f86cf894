// What the device reads of a geoset by id, and the depth sort of its
// triangles for transparent draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/GrGeoDdi.h"
#include "tests/Engine/Gr/GrGeoTestSupport.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Checks what can be read back from a geoset through its id, and the sort that puts triangles in
// back-to-front order. Sort results are compared with hand-written orders and with Reference, a
// plain std::sort over the same keys. Depth comes from rows of four floats, one per vertex group:
// most calls pass this single row, which makes a vertex's z its depth, while the group test
// supplies rows through a device-wide scene hook that TearDown must reset.
const float DEPTH_IS_Z[1][4] = {{0, 0, 1, 0}};

uint32_t IdOf(GrGeoSet* geoset) {
    // The call fills an array, so there is room for two ids; the tests address a geoset by the
    // first.
    uint32_t ids[2];
    GrGeoGetIds(geoset, ids);
    return ids[0];
}

// The order the sort must give, by the definition: larger key first, then
// smaller indices.
std::vector<uint16_t> Reference(std::vector<uint16_t> indices, const std::vector<float>& depths, uint32_t flags) {
    // The flags are tested in a fixed order, nearest before sum, so a word with both set uses the
    // nearest vertex. With neither set the key is the farthest vertex.
    auto key = [&](const uint16_t* t) {
        const float a = depths[t[0]], b = depths[t[1]], c = depths[t[2]];
        if (flags & GR_GEO_SORT_NEAREST_VERTEX)
            return std::min({a, b, c});
        if (flags & GR_GEO_SORT_DEPTH_SUM)
            return a + b + c;
        return std::max({a, b, c});
    };
    // Whole triangles only: one or two leftover indices are not copied and keep their place at the
    // end of the list.
    std::vector<std::array<uint16_t, 3>> triangles(indices.size() / 3);
    std::memcpy(triangles.data(), indices.data(), triangles.size() * 6);
    std::sort(triangles.begin(), triangles.end(), [&](const auto& x, const auto& y) {
        const float kx = key(x.data()), ky = key(y.data());
        // Equal keys fall back to comparing the three indices in order, so (0, 2, 1) comes before
        // (1, 0, 2). Without this the result for ties would depend on the sort algorithm and could
        // not be compared exactly.
        return kx != ky ? kx > ky : x < y;
    });
    std::memcpy(indices.data(), triangles.data(), triangles.size() * 6);
    return indices;
}

class GrGeoDdiTest : public GrGeoTest {
protected:
    void TearDown() override {
        // The hooks are global to the device; left installed, they would carry over into later
        // tests.
        GrDeviceSetSceneHooks(GrSceneHooks{});
        GrGeoTest::TearDown();
    }

    // A position-only geoset at the depths (z), one triangle.
    static GrGeoSet* AtDepths(const std::vector<float>& depths) {
        GeoVertices v;
        for (float z : depths)
            v.Vertex(0, 0, z);
        return Make(v, GR_FVF_POSITION, 1);
    }

    // Takes the list by value, so callers can sort the same input again under another key. The
    // call must also report success for lists too short to sort.
    static std::vector<uint16_t> Sorted(GrGeoSet* geoset, std::vector<uint16_t> indices, uint32_t flags) {
        EXPECT_TRUE(IGrGeoSortTriangles(IdOf(geoset), DEPTH_IS_Z, 1, flags, GrGeoGetVertexCount(geoset),
                                        static_cast<uint32_t>(indices.size()), indices.data()));
        return indices;
    }
};

}  // namespace

TEST_F(GrGeoDdiTest, TheDeviceReadsIndicesStreamsAndCountsById) {
    GeoVertices v;
    v.Vertex(0, 0, 0).U32(1).Vertex(1, 0, 0).U32(0);
    GrGeoSet* geoset = Make(v, GR_FVF_POSITION | GR_FVF_GROUP, 2, nullptr, 0, nullptr, {0, 1, 1, 1, 0, 0});
    uint32_t indexCount, vertexCount, fvf;
    const uint16_t* indices = GrGeoDdiGetIndices(IdOf(geoset), &indexCount, &vertexCount);
    // The pointer refers to the geoset's data, so it is read before the release below.
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + indexCount), (std::vector<uint16_t>{0, 1, 1, 1, 0, 0}));
    EXPECT_EQ(vertexCount, 2u);
    EXPECT_EQ(GrGeoDdiGetGroupCount(IdOf(geoset)), 2u);
    EXPECT_EQ(GrGeoDdiGetMemCategory(IdOf(geoset)), MemCategoryGetGrGeometry());
    const void* data = GrGeoDdiGetStream(IdOf(geoset), &vertexCount, &fvf);
    EXPECT_EQ(std::memcmp(data, v.b.data(), v.b.size()), 0);
    EXPECT_EQ(fvf, GR_FVF_POSITION | GR_FVF_GROUP);
    GrGeoRelease(geoset);

    const uint32_t fvfs[2] = {GR_FVF_POSITION, GR_FVF_NORMAL};
    const uint16_t tri[3] = {0, 0, 0};
    // Six floats hold one vertex in two streams: three for the position, three for the normal.
    const float zero[6] = {};
    GrGeoSet* twoStreams = GrGeoCreateStreams(2, fvfs, 1, 0, zero, 3, tri, MemCategoryGetGrModel(), 1);
    // The single-stream getter asserts when the geoset has more than one stream.
    EXPECT_ASSERTION(GrGeoDdiGetStream(IdOf(twoStreams), &vertexCount, &fvf), "1 == count");
    GrGeoRelease(twoStreams);
}

TEST_F(GrGeoDdiTest, TrianglesSortFarthestFirstWithTiesByTheirIndices) {
    GrGeoSet* geoset = AtDepths({1, 2, 3, 4, 0, 6});
    // Sums: (0, 1, 2) = 6, (3, 4, 5) = 10, (2, 4, 1) = 5, (1, 0, 2) = 6,
    // (0, 2, 1) = 6: the ties order by their first, then second index.
    const std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 5, 2, 4, 1, 1, 0, 2, 0, 2, 1};
    EXPECT_EQ(Sorted(geoset, indices, GR_GEO_SORT_DEPTH_SUM),
              (std::vector<uint16_t>{3, 4, 5, 0, 1, 2, 0, 2, 1, 1, 0, 2, 2, 4, 1}));
    // The nearest-vertex key is tested before the others.
    EXPECT_EQ(Sorted(geoset, indices, GR_GEO_SORT_NEAREST_VERTEX | GR_GEO_SORT_DEPTH_SUM),
              Reference(indices, {1, 2, 3, 4, 0, 6}, GR_GEO_SORT_NEAREST_VERTEX));
    // Fewer than two triangles stay as they are.
    EXPECT_EQ(Sorted(geoset, {5, 4, 3, 2, 1}, GR_GEO_SORT_DEPTH_SUM), (std::vector<uint16_t>{5, 4, 3, 2, 1}));
    std::vector<uint16_t> one = {0, 1, 2};
    // 0x1 names no sort key. The assertion fires although one triangle needs no sorting, so the
    // key is checked even for short lists.
    EXPECT_ASSERTION(IGrGeoSortTriangles(IdOf(geoset), DEPTH_IS_Z, 1, 0x1, 6, 3, one.data()), "func");
    GrGeoRelease(geoset);

    // Many triangles over few depths, so that keys tie often: every key
    // gives the defined order.
    std::mt19937 rng(12);
    std::vector<float> depths(300);
    // Whole depths from 0 to 6 add up exactly in float, so sums that should tie do tie, whatever
    // the order of addition.
    for (float& z : depths)
        z = static_cast<float>(rng() % 7);
    geoset = AtDepths(depths);
    std::vector<uint16_t> random(3 * 2000);
    for (uint16_t& index : random)
        index = static_cast<uint16_t>(rng() % depths.size());
    for (const uint32_t flags : {GR_GEO_SORT_NEAREST_VERTEX, GR_GEO_SORT_DEPTH_SUM, GR_GEO_SORT_FARTHEST_VERTEX})
        EXPECT_EQ(Sorted(geoset, random, flags), Reference(random, depths, flags)) << std::hex << flags;
    GrGeoRelease(geoset);
}

TEST_F(GrGeoDdiTest, GroupedVerticesTakeTheirGroupsDepthRowFromTheFrustum) {
    // Vertex 0 in group 1, vertex 1 in group 0, vertex 2 in group 1.
    GeoVertices v;
    // With plain x as depth the order would be vertex 1, 2, 0 (5, 2, 1). The group rows make it 2,
    // 0, 1, so the expected result shows that each vertex used its own group's row.
    v.Vertex(1, 0, 0).U32(1).Vertex(5, 0, 0).U32(0).Vertex(2, 0, 0).U32(1);
    GrGeoSet* geoset = Make(v, GR_FVF_POSITION | GR_FVF_GROUP, 2);
    // Static, so that the lambda below can use it without a capture; a capturing lambda would not
    // convert to a plain function pointer.
    static const float rows[2][4] = {{1, 0, 0, 0}, {10, 0, 0, 0}};  // depth x, or 10 x
    GrSceneHooks hooks{};
    hooks.frustumDepthRows = [](uint32_t frustumId, uint32_t, uint32_t, uint32_t* count) -> const float* {
        *count = 2;
        // Only frustum 7 has rows. For others the count is still 2, so the null pointer alone
        // tells the sort that there is nothing to use.
        return frustumId == 7 ? &rows[0][0] : nullptr;
    };
    GrDeviceSetSceneHooks(hooks);
    // Depths 10, 5, 20.
    std::vector<uint16_t> indices = {1, 1, 1, 0, 0, 0, 2, 2, 2};
    GrGeoDdiSortTriangles(IdOf(geoset), 7, 0, 0, GR_GEO_SORT_FARTHEST_VERTEX, 3, 9, indices.data());
    EXPECT_EQ(indices, (std::vector<uint16_t>{2, 2, 2, 0, 0, 0, 1, 1, 1}));
    // No rows from the frustum: nothing changes.
    GrGeoDdiSortTriangles(IdOf(geoset), 8, 0, 0, GR_GEO_SORT_DEPTH_SUM, 3, 9, indices.data());
    EXPECT_EQ(indices, (std::vector<uint16_t>{2, 2, 2, 0, 0, 0, 1, 1, 1}));
    // Fewer rows than groups: refused, nothing changes.
    EXPECT_FALSE(IGrGeoSortTriangles(IdOf(geoset), rows, 1, GR_GEO_SORT_DEPTH_SUM, 3, 9, indices.data()));
    EXPECT_EQ(indices, (std::vector<uint16_t>{2, 2, 2, 0, 0, 0, 1, 1, 1}));
    GrGeoRelease(geoset);
}
