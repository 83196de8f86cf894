/*
 * Checks how a triangle mesh is split for texture projection and how a scrolling tile window is
 * kept up to date. The mesh tests build a small soup, pass its arguments through Project and
 * follow the output indices back to vertices, so they do not depend on the order in which vertices
 * are emitted. Ground must come out unchanged, while a wall gets one texture coordinate replaced,
 * which forces copies of vertices shared by differently facing walls. The tile tests stand apart
 * and use only plain rectangles and tile coordinates.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Services/TextureProjection.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"

namespace {

// Position and two half texture sets.
constexpr uint32_t PROJ_FVF = GR_FVF_POSITION | GR_FVF_TEXCOORD_F16_SET | GR_FVF_TEXCOORD_F16_SET << 1;
#pragma pack(push, 1)
struct ProjVertex {
    float x, y, z;
    uint16_t uv[2][2];
};
#pragma pack(pop)
// Project copies raw output bytes into ProjVertex, so the struct must match the stride computed
// from the format flags: 12 bytes of position and two sets of two halves, 20 in all.
static_assert(sizeof(ProjVertex) == GrFvfCalcStride(PROJ_FVF));

struct Point {
    float x, y, z;
};

// A triangle soup standing in for a terrain mesh: corners at one position
// share one vertex, whose texture sets name its number.
class CTerrainSoup {
public:
    // The corner order is kept in the indices, and the tests rely on it: swapping b and c turns
    // the normal round and flips the sign expected on a wall.
    void Triangle(Point a, Point b, Point c) {
        for (const Point& p : {a, b, c})
            indices.push_back(VertexAt(p));
    }
    // Two triangles a b c, a c d.
    void Quad(Point a, Point b, Point c, Point d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // The arguments hold pointers into the two vectors, so the soup has to outlive them and must
    // not grow while they are in use. Only set 0 is selected, which leaves set 1 as a control.
    TextureProjectionArgs Args() const {
        TextureProjectionArgs args{};
        args.vertices = vertices.data();
        args.vertexCount = static_cast<uint32_t>(vertices.size());
        args.fvf = PROJ_FVF;
        args.indices = indices.data();
        args.indexCount = static_cast<uint32_t>(indices.size());
        args.selected[0] = true;
        args.tileSizes[0] = 1000;
        args.factors[0] = 1;
        return args;
    }
    std::vector<ProjVertex> vertices;
    std::vector<uint16_t> indices;

private:
    // Positions are compared exactly, so corners are shared only when their floats are equal. The
    // linear search is fine for a handful of vertices; ProjLargeMesh fills the vector directly
    // instead.
    uint16_t VertexAt(const Point& p) {
        for (size_t i = 0; i < vertices.size(); ++i) {
            if (vertices[i].x == p.x && vertices[i].y == p.y && vertices[i].z == p.z)
                return static_cast<uint16_t>(i);
        }
        const auto n = static_cast<uint16_t>(vertices.size());
        // The numbers are stored as raw half bits, not converted. Vertex 3 carries 3, 103 in set 0
        // and 203, 303 in set 1, so a kept coordinate tells both its vertex and its place.
        vertices.push_back({p.x, p.y, p.z, {{n, uint16_t(n + 100)}, {uint16_t(n + 200), uint16_t(n + 300)}}});
        return n;
    }
};

struct ProjOutput {
    std::vector<ProjVertex> vertices;
    std::vector<uint16_t> indices;
};

// The output is copied whatever the result, which lets the refusal test see that a failed run
// leaves nothing behind.
bool Project(const TextureProjectionArgs& args, ProjOutput* out) {
    TArray<uint8_t> vertices;
    TArray<uint16_t> indices;
    const bool ok = TextureProjectionRun(args, &vertices, &indices);
    // The vertex array counts bytes, so the count is divided by the stride to get vertices.
    out->vertices.resize(vertices.Count() / sizeof(ProjVertex));
    // An empty array may have no storage, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (vertices.Count())
        std::memcpy(out->vertices.data(), vertices.Data(), vertices.Count());
    out->indices.assign(indices.begin(), indices.end());
    return ok;
}

// At height 4000 with tiles of 1000 and factor 1: trunc(129) * sign.
const uint16_t HALF_PLUS = MathFloatToHalfIeee(129.0f);
const uint16_t HALF_MINUS = MathFloatToHalfIeee(-129.0f);

TEST(TextureProjectionTest, AFlatMeshIsCopiedOnceWithItsCoordinatesKept) {
    CTerrainSoup soup;
    for (float y = 0; y < 2; ++y)
        for (float x = 0; x < 2; ++x)
            soup.Quad({x, y, 5}, {x + 1, y, 5}, {x + 1, y + 1, 5}, {x, y + 1, 5});
    // A gentle slope (normal z about 0.7) and a face turned away still count as ground.
    soup.Quad({2, 0, 5}, {3, 0, 6}, {3, 1, 6}, {2, 1, 5});
    // This is the first corner of the grid with its winding reversed, so the normal points down.
    // It adds no positions: the soup stays at 11 vertices, and treating the face differently from
    // its neighbours would show up as extra copies.
    soup.Triangle({0, 0, 5}, {0, 1, 5}, {1, 0, 5});
    ProjOutput out;
    ASSERT_TRUE(Project(soup.Args(), &out));
    EXPECT_EQ(out.vertices.size(), soup.vertices.size());
    ASSERT_EQ(out.indices.size(), soup.indices.size());
    // Triangles and corners must keep their order, but the vertices may be renumbered, so each
    // corner is compared through its own index.
    for (size_t i = 0; i < soup.indices.size(); ++i)
        EXPECT_EQ(std::memcmp(&out.vertices[out.indices[i]], &soup.vertices[soup.indices[i]], sizeof(ProjVertex)), 0)
            << i;
}

// The larger horizontal part of the normal picks the coordinate. For the steep slope the edges
// (0.5, 1, 0) and (0, 0, -1000) give the normal (-1000, 500, 0), so x wins and coordinate 0 is
// replaced. The signs differ between the axes: +x gives the positive value, but so does -y. A
// degenerate triangle has a zero normal and is expected to come out like a wall facing -y.
TEST(TextureProjectionTest, EachWallReplacesOneCoordinateOfTheSelectedSetWithItsHeight) {
    // One triangle per case; its first corner is read back.
    struct Case {
        const char* what;
        Point a, b, c;
        int component;  // -1: kept
        uint16_t value;
    } const cases[] = {
        {"facing +x", {0, 0, 4000}, {0, 0, 3000}, {0, 1, 4000}, 0, HALF_PLUS},
        {"facing -x (turned away)", {0, 0, 4000}, {0, 1, 4000}, {0, 0, 3000}, 0, HALF_MINUS},
        {"facing -y", {0, 0, 4000}, {0, 0, 3000}, {1, 0, 4000}, 1, HALF_PLUS},
        {"facing +y", {0, 0, 4000}, {1, 0, 4000}, {0, 0, 3000}, 1, HALF_MINUS},
        {"steep slope facing -x", {0, 0, 4000}, {0.5f, 1, 4000}, {0, 0, 3000}, 0, HALF_MINUS},
        {"degenerate", {0, 0, 4000}, {1, 1, 4000}, {2, 2, 4000}, 1, HALF_PLUS},
        {"ground", {0, 0, 4000}, {1, 0, 4000}, {0, 1, 4000}, -1, 0},
    };
    for (const Case& c : cases) {
        CTerrainSoup soup;
        soup.Triangle(c.a, c.b, c.c);
        ProjOutput out;
        ASSERT_TRUE(Project(soup.Args(), &out)) << c.what;
        ASSERT_EQ(out.vertices.size(), 3u) << c.what;
        // The first corner is at height 4000 in each case, the height for which the two expected
        // constants hold.
        const ProjVertex& got = out.vertices[out.indices[0]];
        const ProjVertex& source = soup.vertices[0];
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(got.uv[0][k], k == c.component ? c.value : source.uv[0][k]) << c.what << " " << k;
        // The set that was not selected is untouched.
        EXPECT_EQ(got.uv[1][0], source.uv[1][0]) << c.what;
        EXPECT_EQ(got.uv[1][1], source.uv[1][1]) << c.what;
    }
}

TEST(TextureProjectionTest, AVertexOnTwoWallsIsEmittedOncePerWall) {
    // A wall facing +x and one facing -y meet along the edge x = y = 0.
    CTerrainSoup soup;
    soup.Quad({0, 0, 4000}, {0, 0, 3000}, {0, 1, 3000}, {0, 1, 4000});
    soup.Quad({0, 0, 4000}, {0, 0, 3000}, {1, 0, 3000}, {1, 0, 4000});
    // The quads have eight corners but share the two at x = y = 0, so the soup stores six
    // vertices. Each shared one needs a version per wall, which makes the eight expected below.
    ASSERT_EQ(soup.vertices.size(), 6u);
    ProjOutput out;
    ASSERT_TRUE(Project(soup.Args(), &out));
    EXPECT_EQ(out.vertices.size(), 8u);
    // The corner (0, 0, 4000): index 0 of the first wall, index 6 of the second.
    const ProjVertex& onX = out.vertices[out.indices[0]];
    const ProjVertex& onY = out.vertices[out.indices[6]];
    EXPECT_NE(out.indices[0], out.indices[6]);
    // Each copy has only its own wall's coordinate replaced; the other one still carries the
    // number of the source vertex.
    EXPECT_EQ(onX.uv[0][0], HALF_PLUS);
    EXPECT_EQ(onX.uv[0][1], soup.vertices[0].uv[0][1]);
    EXPECT_EQ(onY.uv[0][0], soup.vertices[0].uv[0][0]);
    EXPECT_EQ(onY.uv[0][1], HALF_PLUS);
}

// A mesh of count vertices: all but the last three in flat triangles, the
// last three a wall, wound both ways when twoSided (two more copies each).
CTerrainSoup ProjLargeMesh(uint32_t count, bool twoSided) {
    CTerrainSoup soup;
    // Filling the vector directly keeps vertices distinct even where positions repeat, as the
    // wall's lower corners do with grid points, and avoids a search through tens of thousands of
    // entries per corner.
    soup.vertices.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        soup.vertices[i] = {float(i % 256), float(i / 256), 0, {{0, 0}, {0, 0}}};
    const uint32_t flat = count - 3;
    // Tracks which grid vertices some triangle uses, so that the expected output count does not
    // hang on how unreferenced vertices are treated.
    std::vector<bool> covered(flat);
    auto add = [&soup, &covered](uint32_t a, uint32_t b, uint32_t c) {
        soup.indices.insert(soup.indices.end(), {uint16_t(a), uint16_t(b), uint16_t(c)});
        covered[a] = covered[b] = covered[c] = true;
    };
    for (uint32_t i = 0; i + 256 < flat; ++i) {
        // The last column is skipped because i + 1 would be the first vertex of the next row.
        if (i % 256 != 255)
            add(i, i + 1, i + 256);
    }
    // Picks up what the grid loop missed. With 65,535 vertices flat is 65,532 and the last row is
    // short, which leaves only vertex 65,279; it gets the triangle 65279, 65278, 65023. The first
    // row is already covered by then, so v - 256 stays in range.
    for (uint32_t v = 0; v < flat; ++v) {
        if (!covered[v])
            add(v, v % 256 ? v - 1 : v + 1, v - 256);
    }
    soup.vertices[flat] = {0, 0, 10, {}};
    soup.vertices[flat + 1] = {0, 0, 0, {}};
    soup.vertices[flat + 2] = {0, 1, 0, {}};
    soup.indices.insert(soup.indices.end(), {uint16_t(flat), uint16_t(flat + 1), uint16_t(flat + 2)});
    // The same three vertices wound the other way face -x instead of +x and need copies of their
    // own. That alone separates the mesh that just fits from the one that is refused.
    if (twoSided)
        soup.indices.insert(soup.indices.end(), {uint16_t(flat), uint16_t(flat + 2), uint16_t(flat + 1)});
    return soup;
}

TEST(TextureProjectionTest, MeshesThatCannotBeProjectedAreRefusedAndLogged) {
    // The cases below keep pointers into this soup and the larger ones, so all of them are
    // declared outside the loop.
    CTerrainSoup walls;
    walls.Quad({0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0});
    ProjOutput out;
    const CTerrainSoup full = ProjLargeMesh(0xFFFF, false);
    EXPECT_TRUE(Project(full.Args(), &out));
    EXPECT_EQ(out.vertices.size(), 0xFFFFu);
    const CTerrainSoup over = ProjLargeMesh(0xFFFF, true);
    struct Case {
        const char* what;
        TextureProjectionArgs args;
    } cases[] = {
        {"past 65,535 vertices after the split", over.Args()},
        {"not triangles", walls.Args()},
        {"index past the vertices", walls.Args()},
        {"no float position", walls.Args()},
        {"eight texture sets", walls.Args()},
    };
    // Five indices do not divide into triangles.
    cases[1].args.indexCount = 5;
    // The quad has four vertices, so index 9 is out of range while the count of three is valid.
    const uint16_t bad[] = {0, 1, 9};
    cases[2].args.indices = bad;
    cases[2].args.indexCount = 3;
    cases[3].args.fvf = GR_FVF_POSITION_COMPRESSED | GR_FVF_TEXCOORD_F16_SET;
    cases[4].args.fvf = GR_FVF_POSITION | GR_FVF_TEXCOORD_F16_BITS;
    for (const Case& c : cases) {
        // A fresh capture per case ties the message to this refusal and not to an earlier one.
        CLogCapture log;
        EXPECT_FALSE(Project(c.args, &out)) << c.what;
        EXPECT_TRUE(out.vertices.empty() && out.indices.empty()) << c.what;
        EXPECT_FALSE(log.Take().empty()) << c.what;
    }
}

class TextureProjectionGeoTest : public GrTexTest {};

TEST_F(TextureProjectionGeoTest, BuildMakesOneGeometrySetOfTheSplitVertices) {
    CTerrainSoup soup;
    soup.Quad({0, 0, 4000}, {0, 1, 4000}, {0, 1, 3000}, {0, 0, 3000});
    soup.Quad({0, 0, 4000}, {0, 0, 3000}, {1, 0, 3000}, {1, 0, 4000});
    GrGeoSet* geoset = TextureProjectionBuild(soup.Args(), MemCategoryGetUncategorizedGeo());
    ASSERT_NE(geoset, nullptr);
    EXPECT_EQ(GrGeoGetVertexCount(geoset), 8u);
    EXPECT_EQ(GrGeoGetIndexCount(geoset), 12u);
    // The test owns the set it was given and has to release it.
    GrGeoRelease(geoset);
    TextureProjectionArgs odd = soup.Args();
    odd.indexCount = 4;
    CLogCapture log;
    EXPECT_EQ(TextureProjectionBuild(odd, MemCategoryGetUncategorizedGeo()), nullptr);
}

// --- Tile window ----------------------------------------------------------------

std::vector<std::pair<int, int>> TilePairs(const TArray<Coord2i>& tiles) {
    std::vector<std::pair<int, int>> out;
    for (const Coord2i& tile : tiles)
        out.emplace_back(tile.x, tile.y);
    return out;
}

// y1 is exclusive, like the far edges of the tile rectangles.
std::vector<std::pair<int, int>> TileColumn(int x, int y0, int y1) {
    std::vector<std::pair<int, int>> out;
    for (int y = y0; y < y1; ++y)
        out.emplace_back(x, y);
    return out;
}

TEST(TileWindowTest, AMovedWindowListsTheTilesThatLeaveAndEnter) {
    using Pairs = std::vector<std::pair<int, int>>;
    const TileRectI window{0, 0, 5, 5};
    // The column that is left behind comes first and includes the corner (0, 0); the row then
    // starts at x = 1 so that the corner is not listed twice. That gives 5 + 4 = 9 tiles, and
    // entering mirrors it.
    Pairs diagonalLeaving = TileColumn(0, 0, 5);
    for (int x = 1; x < 5; ++x)
        diagonalLeaving.emplace_back(x, 0);
    Pairs diagonalEntering = TileColumn(5, 1, 6);
    for (int x = 1; x < 5; ++x)
        diagonalEntering.emplace_back(x, 5);
    struct Case {
        const char* what;
        TileRectI moved;
        Pairs leaving, entering;
    } const cases[] = {
        {"one right", {1, 0, 6, 5}, TileColumn(0, 0, 5), TileColumn(5, 0, 5)},
        {"one left", {-1, 0, 4, 5}, TileColumn(4, 0, 5), TileColumn(-1, 0, 5)},
        {"one down", {0, 1, 5, 6}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}},
        {"diagonal", {1, 1, 6, 6}, diagonalLeaving, diagonalEntering},
        {"unmoved", window, {}, {}},
    };
    for (const Case& c : cases) {
        TArray<Coord2i> leaving, entering;
        TileRectDiff(window, c.moved, &leaving, &entering);
        EXPECT_EQ(TilePairs(leaving), c.leaving) << c.what;
        EXPECT_EQ(TilePairs(entering), c.entering) << c.what;
    }
    // Disjoint: everything goes and everything comes, row by row.
    TArray<Coord2i> leaving, entering;
    TileRectDiff({0, 0, 2, 2}, {10, 10, 12, 12}, &leaving, &entering);
    EXPECT_EQ(TilePairs(leaving), (Pairs{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    EXPECT_EQ(TilePairs(entering), (Pairs{{10, 10}, {11, 10}, {10, 11}, {11, 11}}));
}

TEST(TileWindowTest, SlotsWrapAndRectanglesMapBetweenWorldAndTiles) {
    CTileWindow window;
    // World bounds of -320 to 320 with tiles of 64 give tiles -5 up to 5, while the store has only
    // 4 by 3 slots, so distant tiles share a slot.
    window.Init({-320, -320, 320, 320}, {4, 3}, 64);
    EXPECT_EQ(window.Bounds(), (TileRectI{-5, -5, 5, 5}));
    EXPECT_EQ(window.TileSlot({-5, -5}), 0u);
    EXPECT_EQ(window.TileSlot({-5 + 4, -5}), window.TileSlot({-5, -5}));
    EXPECT_EQ(window.TileSlot({-3, -5 + 3}), window.TileSlot({-3, -5}));
    // Two columns and one row from the minimum tile, with four slots to a row.
    EXPECT_EQ(window.TileSlot({-3, -4}), 2u + 4u);
    // Below the minimum the slots keep wrapping, also on a store height that
    // does not divide 2^32.
    EXPECT_EQ(window.TileSlot({-6, -5}), 3u);
    // One row below the minimum must wrap to row 2. Taking -1 as an unsigned 32-bit number modulo
    // 3 would give row 0 instead.
    EXPECT_EQ(window.TileSlot({-5, -6}), 4u * 2u);
    EXPECT_EQ(window.TileSlot({-5, -8}), window.TileSlot({-5, -5}));
    // Both corners are divided by 64, rounded down and then held within the bounds: 100 gives 1,
    // and 1000 gives 15, cut to 5. Rounding is down for negatives too, so -65 in the next check
    // gives -2.
    EXPECT_EQ(window.ClampRect({-1000, 10, 100, 1000}), (TileRectI{-5, 0, 1, 5}));
    EXPECT_EQ(window.ClampRect({-65, -1, 63.9f, 64}), (TileRectI{-2, -1, 0, 1}));
    const float origin[2] = {1000, 2000};
    // The origin is the world position of the minimum tile (-5, -5), so tile x = -4 starts one
    // tile further on, at 1000 + 64.
    const TileWorldRect rect = window.TileRect({-4, -5}, origin);
    EXPECT_EQ(rect.x0, 1064);
    EXPECT_EQ(rect.y0, 2000);
    EXPECT_EQ(rect.x1, 1128);
    EXPECT_EQ(rect.y1, 2064);
    // Offsets add up over calls: 2 + 1 and -1 + 0.
    window.AddOffset(2, -1);
    window.AddOffset(1, 0);
    EXPECT_EQ(window.Offset().x, 3);
    EXPECT_EQ(window.Offset().y, -1);
}

}  // namespace
