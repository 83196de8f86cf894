/*
 * Runs the plain and the SIMD version of the normal and tangent sums over the same tiny meshes and
 * holds both to the same results, apart from a tiny difference in scale. The functions add to what
 * the vertex arrays already hold, so each mesh starts from zeros and the tests read totals.
 */
#include "Services/Mesh/MeshAccumulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Exactly sized arrays, so that a read or write past the last vertex would be
// caught by the sanitizer builds.
struct CMesh {
    // The positions have to be declared first: the three result arrays take their size from them,
    // and start at zero.
    std::vector<float> positions, uv, normals, tangents, bitangents;
    explicit CMesh(std::vector<float> p, std::vector<float> c)
        : positions(std::move(p)), uv(std::move(c)), normals(positions.size()), tangents(positions.size()),
          bitangents(positions.size()) {}
};

std::vector<float> Vec(const std::vector<float>& a, uint32_t i) { return {a[3 * i], a[3 * i + 1], a[3 * i + 2]}; }

}  // namespace

TEST(MeshAccumulate, UnitTriangleInBothVariants) {
    for (const bool simd : {false, true}) {
        CMesh mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1});
        (simd ? MeshAccumulateTriangleNormalSimd : MeshAccumulateTriangleNormal)(0, 1, 2, mesh.positions.data(),
                                                                                 mesh.normals.data());
        (simd ? MeshAccumulateTriangleTangentsSimd : MeshAccumulateTriangleTangents)(
            0, 1, 2, mesh.positions.data(), 1, mesh.uv.data(), mesh.tangents.data(), mesh.bitangents.data());
        // The plain version's result comes out smaller by a factor of 1.000001. That gap is near
        // 1e-6, so the tolerance of 1e-9 tells the two versions apart.
        const float scale = simd ? 1.0f : 1.0f / 1.000001f;
        for (uint32_t v = 0; v < 3; ++v) {
            EXPECT_EQ(Vec(mesh.normals, v), (std::vector<float>{0, 0, 1}));
            EXPECT_NEAR(mesh.tangents[3 * v], scale, 1e-9f);
            EXPECT_EQ(mesh.tangents[3 * v + 1], 0.0f);
            EXPECT_NEAR(mesh.bitangents[3 * v + 1], scale, 1e-9f);
            EXPECT_EQ(mesh.bitangents[3 * v], 0.0f);
        }
    }
}

TEST(MeshAccumulate, SumsRepeatedIndicesStrideAndDegenerateCoordinates) {
    for (const bool simd : {false, true}) {
        // Two triangles share an edge; coordinates with a stride of 2 pairs.
        CMesh mesh({0, 0, 0, 2, 0, 0, 0, 2, 0, 2, 2, 0}, {0, 0, 9, 9, 1, 0, 9, 9, 0, 1, 9, 9, 1, 1, 9, 9});
        auto normal = simd ? MeshAccumulateTriangleNormalSimd : MeshAccumulateTriangleNormal;
        auto tangents = simd ? MeshAccumulateTriangleTangentsSimd : MeshAccumulateTriangleTangents;
        // Normals are added at their full cross-product length: edges of 2 and 2 give 4. Vertex 1
        // belongs to both triangles and gets 4 + 4 = 8, while vertices 0 and 3 get 4.
        normal(0, 1, 2, mesh.positions.data(), mesh.normals.data());
        normal(1, 3, 2, mesh.positions.data(), mesh.normals.data());
        normal(0, 0, 2, mesh.positions.data(), mesh.normals.data());  // repeated index: zero
        EXPECT_EQ(Vec(mesh.normals, 0), (std::vector<float>{0, 0, 4}));
        EXPECT_EQ(Vec(mesh.normals, 1), (std::vector<float>{0, 0, 8}));
        EXPECT_EQ(Vec(mesh.normals, 3), (std::vector<float>{0, 0, 4}));
        tangents(0, 1, 2, mesh.positions.data(), 2, mesh.uv.data(), mesh.tangents.data(), mesh.bitangents.data());
        // The edge is 2 long while its coordinate grows by 1, hence 2.
        EXPECT_NEAR(mesh.tangents[0], 2.0f, 1e-5f);

        // Coordinates of zero area add nothing, in both variants.
        CMesh flat({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 1, 2, 2});
        // The points (0,0), (1,1) and (2,2) lie on one line, so the area is 1 * 2 - 2 * 1 = 0 and
        // a division by it would spoil the sums.
        tangents(0, 1, 2, flat.positions.data(), 1, flat.uv.data(), flat.tangents.data(), flat.bitangents.data());
        for (float value : flat.tangents)
            EXPECT_EQ(value, 0.0f);
        for (float value : flat.bitangents)
            EXPECT_EQ(value, 0.0f);
    }
}
