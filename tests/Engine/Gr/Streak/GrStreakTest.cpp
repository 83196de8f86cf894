// The streak builder: quads between rows with shared or own vertices, the
// joins and gaps that end none, ring wrap, fades, depth order, bounded
// writes against wrong counts, and frames drawn through the null device.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/Streak/GrStreak.h"
#include "tests/Engine/Gr/GrTestEffectDraw.h"
#include "tests/Support/LogCapture.h"

namespace {

// VertexAt reads the built bytes through the Vertex struct, so this layout and that struct have to
// change together.
constexpr uint32_t FVF = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD_SET;
const float IDENTITY[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// A built vertex under FVF is 12 bytes of position, 4 of colour and 8 of texture coordinates, 24
// in all. The struct fits only while the streak's fvf is exactly FVF; tests that add normals
// change the stride and must not read vertices through it.
struct Vertex {
    float position[3];
    uint32_t color;
    float uv[2];
};

// A streak of emitters × rows points on a grid (x = emitter, z = row), the
// heads one row further; the ring may start anywhere.
class CTestStreak {
public:
    // A capacity of 0 means exactly as many slots as live points. Both allocations ask for at
    // least one element, so an empty streak still gets valid blocks. The grid is filled last
    // because Point needs the ring fields and the live count.
    CTestStreak(uint16_t emitters, uint16_t rows, uint16_t capacity = 0, uint16_t start = 0) {
        GrStreakPlatformCreate(&m_common, &m_advance);
        capacity = capacity ? capacity : static_cast<uint16_t>(emitters * rows);
        m_common->points = static_cast<GrStreakPoint*>(MEM_ALLOC_ZERO(sizeof(GrStreakPoint) * (capacity ? capacity : 1),
                                                                       MemCategoryGetGrGeometry()));
        m_common->heads = static_cast<uint8_t*>(
            MEM_ALLOC_ZERO(size_t{GR_STREAK_HEAD_STRIDE} * (emitters ? emitters : 1), MemCategoryGetGrGeometry()));
        m_common->emitterCount = emitters;
        m_common->ringCapacity = capacity;
        m_common->ringStart = start;
        m_common->liveCount = static_cast<uint16_t>(emitters * rows);
        m_common->fvf = FVF;
        m_common->streakFlags = GR_STREAK_NO_LENGTH_FADE;
        // The count covers the live points plus one head per emitter. With three emitters, i = 7
        // gives x = 7 % 3 = 1 and z = 7 / 3 = 2. With no emitters the loop does not run, so the
        // modulo never divides by zero.
        for (uint32_t i = 0; i < m_common->liveCount + emitters; ++i) {
            GrStreakPoint& p = Point(i);
            p.position = {static_cast<float>(i % emitters), 0, static_cast<float>(i / emitters)};
            p.colorA = 0xFF204060;
            p.colorB = 0xFFFFFFFF;
            p.lifetime = 1;
            p.fadeExponent = 1;
            p.u = static_cast<float>(i / emitters);
        }
    }
    ~CTestStreak() { GrStreakPlatformDestroy(m_common, m_advance); }

    // Point i in build order: the live rows, then the heads.
    GrStreakPoint& Point(uint32_t i) {
        // With capacity 6 and start 4, points 0, 1 and 2 land in slots 4, 5 and 0. An empty ring
        // never reaches the modulo, since each index then names a head.
        if (i < m_common->liveCount)
            return m_common->points[(m_common->ringStart + i) % m_common->ringCapacity];
        // Heads lie outside the ring and are stepped in bytes by their own stride, which need not
        // equal the size of a point.
        return *reinterpret_cast<GrStreakPoint*>(const_cast<uint8_t*>(m_common->heads) +
                                                 size_t{i - m_common->liveCount} * GR_STREAK_HEAD_STRIDE);
    }
    // Takes the counts from the builder's counting pass and stores them where Build sizes its
    // buffers. Call it again after any change to point flags, streak flags or stop, or the buffers
    // will be sized for the old shape. Each quad takes six indices, two triangles.
    void Publish() {
        uint32_t quads = 0, vertices = 0;
        GrStreakPlatformCount(m_common, &quads, &vertices);
        m_common->quadCount = quads;
        m_common->vertexCount = vertices;
        m_common->indexCount = 6 * quads;
    }
    // Builds into buffers with guard words behind them.
    bool Build(uint32_t flags = 0, const float (*matrix)[4] = IDENTITY) {
        // The stride comes from the current fvf, so the guard bytes begin right behind the last
        // published vertex even when normals are switched on.
        const uint32_t stride = GrFvfCalcStride(m_common->fvf);
        m_vertexBytes.assign(size_t{m_common->vertexCount} * stride + 64, 0xAB);
        m_indices.assign(m_common->indexCount + 16, 0xABAB);
        return GrStreakPlatformBuild(m_common, matrix, flags, m_vertexBytes.data(), m_indices.data());
    }
    // The vertex tail is the 64 bytes Build added, the index tail whatever lies past indexCount.
    // The counts must therefore stay as they were during Build.
    bool GuardsIntact() const {
        const size_t used = m_vertexBytes.size() - 64;
        for (size_t i = used; i < m_vertexBytes.size(); ++i)
            if (m_vertexBytes[i] != 0xAB)
                return false;
        for (size_t i = m_common->indexCount; i < m_indices.size(); ++i)
            if (m_indices[i] != 0xABAB)
                return false;
        return true;
    }
    const Vertex& VertexAt(uint32_t i) const { return reinterpret_cast<const Vertex*>(m_vertexBytes.data())[i]; }

    GrStreakCommon* m_common = nullptr;
    GrStreakAdvanceRecord* m_advance = nullptr;
    std::vector<uint8_t> m_vertexBytes;
    std::vector<uint16_t> m_indices;
};

class GrStreakTest : public GrEffectDrawTest {};

// Quads number (emitters - 1) * rows. Shared vertices number emitters * (rows + 1), own vertices
// four per quad. For 3x2 that is 2 * 2 = 4 quads and 3 * 3 = 9 vertices; 2x2 with own vertices
// gives 2 * 4 = 8.
TEST_F(GrStreakTest, QuadsJoinNeighbouringRowsAndShareVerticesUnlessAskedNotTo) {
    struct Case {
        uint16_t emitters, rows;
        uint32_t streakFlags;
        uint32_t quads, vertices;
    };
    // rows counts the live rows; the heads add one more.
    const Case cases[] = {
        {1, 5, 0, 0, 0},                          // one emitter: no quads
        {2, 1, 0, 1, 4},
        {2, 2, 0, 2, 6},
        {3, 2, 0, 4, 9},
        {2, 2, GR_STREAK_OWN_VERTICES, 2, 8},
        {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CTestStreak streak(c.emitters, c.rows);
        // The flag is added to the one from the constructor, and before Publish, because own
        // vertices change the vertex count.
        streak.m_common->streakFlags |= c.streakFlags;
        streak.Publish();
        EXPECT_EQ(streak.m_common->quadCount, c.quads) << c.emitters << "x" << c.rows;
        EXPECT_EQ(streak.m_common->vertexCount, c.vertices) << c.emitters << "x" << c.rows;
        EXPECT_TRUE(streak.Build());
        EXPECT_TRUE(streak.GuardsIntact());
    }
    // Two emitters, one live row and the heads: the quad's corners.
    CTestStreak streak(2, 1);
    streak.Publish();
    streak.Build();
    // Vertices 0 and 1 are the live row, 2 and 3 the heads. The two triangles share the edge
    // between 1 and 2, and vertex 3 is the head of the second emitter at x = 1, z = 1.
    const std::vector<uint16_t> expected = {0, 1, 2, 2, 1, 3};
    EXPECT_EQ(std::vector<uint16_t>(streak.m_indices.begin(), streak.m_indices.begin() + 6), expected);
    EXPECT_FLOAT_EQ(streak.VertexAt(3).position[0], 1);
    EXPECT_FLOAT_EQ(streak.VertexAt(3).position[2], 1);
}

TEST_F(GrStreakTest, JoinsGapsAndAWrappedRingShapeTheQuads) {
    // No join to the right of the middle point of the second row.
    CTestStreak noJoin(3, 2);
    // With three emitters, point 4 is column 1 of row 1. One of the four quads of a 3x2 streak
    // goes and three remain.
    noJoin.Point(4).flags = GR_STREAK_POINT_NO_JOIN;
    noJoin.Publish();
    EXPECT_EQ(noJoin.m_common->quadCount, 3u);
    // A gap ends no quad and is invisible.
    CTestStreak gap(2, 2);
    // Point 3 is the second emitter's point in the last live row. Of the two quads of a 2x2 streak
    // one is left.
    gap.Point(3).flags = GR_STREAK_POINT_GAP;
    gap.Publish();
    EXPECT_EQ(gap.m_common->quadCount, 1u);
    gap.Build();
    bool sawInvisible = false;
    // Alpha is the top byte of the colour; one vertex with zero alpha is enough.
    for (uint32_t i = 0; i < gap.m_common->vertexCount; ++i)
        sawInvisible |= (gap.VertexAt(i).color >> 24) == 0;
    EXPECT_TRUE(sawInvisible);
    // A ring that wraps is read in ring order: the same quads as unwrapped.
    CTestStreak straight(2, 3);
    // Six slots starting at 4 put the points in slots 4, 5, 0, 1, 2, 3. The constructor fills them
    // through Point, so both streaks hold the same points in build order and their output can be
    // compared byte for byte.
    CTestStreak wrapped(2, 3, 6, 4);
    straight.Publish();
    wrapped.Publish();
    straight.Build();
    wrapped.Build();
    EXPECT_EQ(straight.m_vertexBytes, wrapped.m_vertexBytes);
    EXPECT_EQ(straight.m_indices, wrapped.m_indices);
    // The stop flag leaves the heads out.
    wrapped.m_common->stop = 1;
    // The counts must be taken again once stop is set: three live rows without heads have two
    // steps between them, hence two quads instead of three.
    wrapped.Publish();
    EXPECT_EQ(wrapped.m_common->quadCount, 2u);
}

TEST_F(GrStreakTest, ColoursFadeTowardsTheSecondColourWithAge) {
    CTestStreak streak(2, 1);
    // The four points are two live ones and two heads. Age 0.5 of lifetime 1 with exponent 1 is
    // halfway, so blue goes from 0 to about 127.5 and the check allows for either rounding. Both
    // colours have alpha 0xFF, so alpha must not move.
    for (uint32_t i = 0; i < 4; ++i) {
        streak.Point(i).flags = GR_STREAK_POINT_BLEND;
        streak.Point(i).colorA = 0xFF000000;
        streak.Point(i).colorB = 0xFF0000FF;
        streak.Point(i).age = 0.5f;
    }
    streak.Publish();
    streak.Build();
    EXPECT_NEAR(static_cast<int>(streak.VertexAt(0).color & 0xFF), 127, 1);
    EXPECT_EQ(streak.VertexAt(0).color >> 24, 0xFFu);
}

TEST_F(GrStreakTest, DepthSortedQuadsComeFarthestFirst) {
    CTestStreak streak(2, 6);
    streak.Publish();
    streak.Build(GR_STREAK_BUILD_SORT_BITS);
    // Under the identity matrix depth is plain z. The first index of each group of six stands for
    // its quad, and equal depths are allowed.
    for (uint32_t q = 1; q < streak.m_common->quadCount; ++q) {
        const float before = streak.VertexAt(streak.m_indices[6 * (q - 1)]).position[2];
        const float after = streak.VertexAt(streak.m_indices[6 * q]).position[2];
        EXPECT_GE(before, after) << q;
    }
}

TEST_F(GrStreakTest, RandomFramesWriteExactlyThePublishedCountsAndWrongCountsStayInBounds) {
    // The fixed seed gives the same frames on each run, so a frame number in a failure can be
    // reproduced.
    std::mt19937 random(54);
    CLogCapture log;
    unsigned mismatches = 0;
    for (int frame = 0; frame < 10000; ++frame) {
        const uint16_t emitters = static_cast<uint16_t>(1 + random() % 4);
        const uint16_t rows = static_cast<uint16_t>(random() % 6);
        const uint16_t capacity = static_cast<uint16_t>(emitters * rows + random() % 3);
        // Zero capacity comes up when there are no rows and no spare slots; the start is then 0,
        // as a modulo by zero is undefined.
        CTestStreak streak(emitters, rows, capacity, static_cast<uint16_t>(capacity ? random() % capacity : 0));
        static const uint32_t FLAGS[] = {0, 0, 0, GR_STREAK_POINT_NO_JOIN, GR_STREAK_POINT_GAP,
                                         GR_STREAK_POINT_FACE_CAMERA, GR_STREAK_POINT_BLEND};
        // The range takes in the heads as well as the live rows, so flags on heads are exercised
        // too.
        for (uint32_t i = 0; i < uint32_t{emitters} * (rows + 1u); ++i) {
            streak.Point(i).flags = FLAGS[random() % 7];
            streak.Point(i).position.y = static_cast<float>(random() % 5);
        }
        streak.m_common->streakFlags = random() % 2 ? GR_STREAK_OWN_VERTICES : 0;
        // The larger vertex layout changes the stride and with it the place of the guards.
        streak.m_common->fvf = FVF | (random() % 2 ? GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT : 0);
        streak.m_common->stop = random() % 5 == 0;
        streak.Publish();
        const bool wrong = frame % 10 == 0;
        if (wrong) {
            // A module that miscounted by a few in either direction.
            const int delta = static_cast<int>(random() % 5) - 2;
            // The sum is clamped as a signed number; a negative count turned unsigned would ask
            // for an enormous buffer.
            streak.m_common->quadCount = static_cast<uint32_t>(std::max(0, int(streak.m_common->quadCount) + delta));
            streak.m_common->vertexCount = static_cast<uint32_t>(std::max(0, int(streak.m_common->vertexCount) + delta));
            streak.m_common->indexCount = 6 * streak.m_common->quadCount;
        }
        const bool exact = streak.Build(frame % 3 ? 0 : GR_STREAK_BUILD_SORT_BITS);
        ASSERT_TRUE(streak.GuardsIntact()) << frame;
        if (!wrong) {
            ASSERT_TRUE(exact) << frame;
        }
        mismatches += !exact;
        // Each published index must have been written, even on a wrong count: a slot left at
        // 0xABAB is 43947, far above the vertex counts made here. With no vertices at all, index 0
        // is accepted.
        for (uint32_t i = 0; i < streak.m_common->indexCount; ++i)
            ASSERT_LT(streak.m_indices[i], std::max(1u, streak.m_common->vertexCount)) << frame;
    }
    EXPECT_GT(mismatches, 0u);
}

// The streak object of the render extras is not built yet: a dynaset of
// streak type that builds its rows when the device draws it.
class CStreakDynaset final : public GrDynaset {
public:
    // The reference taken here is the one the test gives back with Release. The streak is borrowed
    // and has to outlive the dynaset.
    explicit CStreakDynaset(CTestStreak* streak) : GrDynaset(0, GR_DYNASET_STREAK), m_streak(streak) { AddRef(); }
    uint32_t GetFvf() override { return m_streak->m_common->fvf; }
    bool LosesInformation(uint32_t) override { return true; }
    uint32_t GetIndexCount() override { return m_streak->m_common->indexCount; }
    uint32_t GetVertexCount() override { return m_streak->m_common->vertexCount; }
    uint32_t Output(const GrDynasetOutputArgs& args) override {
        // The view supplies three rows of four values. The fourth row is filled in as 0, 0, 0, 1
        // to make the full matrix the builder takes.
        float matrix[4][4] = {};
        for (unsigned r = 0; r < 3; ++r)
            for (unsigned c = 0; c < 4; ++c)
                matrix[r][c] = args.view->m[r][c];
        matrix[3][3] = 1;
        GrStreakPlatformBuild(m_streak->m_common, matrix, args.renderFlags, args.vertices, args.indices);
        *args.transformed = 1;
        return 1;
    }

private:
    friend struct ::MemAccess;
    // A private destructor rules out stack objects and a plain delete; the friend above has the
    // access needed to end the object.
    ~CStreakDynaset() override = default;
    CTestStreak* m_streak;
};

TEST_F(GrStreakTest, FramesDrawTheRowsThroughTheDevice) {
    CTestStreak streak(3, 4);
    streak.m_common->fvf = FVF | GR_FVF_NORMAL;
    streak.Publish();
    CStreakDynaset* dynaset = MemNew<CStreakDynaset>(MemCategoryGetGrStreak(), &streak);
    // The same dynaset is drawn unsorted and then sorted, and sorting must not change the counts:
    // 3x4 gives 15 vertices and 8 quads, so 16 triangles.
    for (const uint32_t flags : {0u, GR_STREAK_BUILD_SORT_BITS}) {
        EXPECT_EQ(DrawFrame(dynaset, flags), 1u);
        EXPECT_TRUE(DrewCounts(streak.m_common->vertexCount, 2 * streak.m_common->quadCount));
    }
    dynaset->Release();
}

}  // namespace
