// Geometry sets: creation over copied, caller-made and in-place buffers, the
// group counts of group streams, transform slots, the creation lock, and the
// refusal of model data that break the geoset's rules.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrGeoInt.h"
#include "Engine/Gr/GrId.h"
#include "tests/Engine/Gr/GrGeoTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Tests take this count before and after a step and compare the two, so blocks held elsewhere do
// not disturb the result.
uint32_t GeometryBlocks() { return MemCategoryRegistryGet()->GetStats(MemCategoryGetGrGeometry())->Blocks(); }

}  // namespace

// The geoset owns what it builds here: the test never sees pointers to the two buffers and gives
// back a single reference at the end.
TEST_F(GrGeoTest, CreationCopiesTheDataAndTheBuffersBecomeReadOnly) {
    // The format has to match the bytes written below: 12 for the position, 12 for the normal and
    // 8 for the pair of floats, 32 for each vertex.
    const uint32_t fvf = GR_FVF_POSITION | GR_FVF_NORMAL | 0x100;
    GeoVertices source;
    source.Vertex(1, 2, 3).F3(0, 0, 1).F2(0.5f, 0.5f);
    source.Vertex(4, 5, 6).F3(0, 1, 0).F2(1, 0);
    source.Vertex(7, 8, 9).F3(1, 0, 0).F2(0, 1);
    const std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 0};
    std::vector<uint8_t> bytes = source.b;
    GrGeoSet* geoset = GrGeoCreate(3, fvf, bytes.data(), 6, indices.data(), MemCategoryGetGrModel(), 1);
    ASSERT_NE(geoset, nullptr);
    // The size stays the same, so the vector keeps its storage and the zeros land in the very
    // bytes that creation was given. A geoset that had kept the pointer would fail the comparison
    // with source below.
    bytes.assign(bytes.size(), 0);

    EXPECT_EQ(GrGeoGetFvf(geoset), fvf);
    EXPECT_EQ(GrGeoGetVertexCount(geoset), 3u);
    EXPECT_EQ(GrGeoGetIndexCount(geoset), 6u);
    EXPECT_EQ(GrGeoGetGroupCount(geoset), 1u);
    // Without a group stream the single group takes in all the vertices.
    EXPECT_EQ(GrGeoGetGroupVertexCounts(geoset)[0], 3u);
    uint32_t ids[2];
    // The geoset's own id comes first, then the id of its one vertex buffer.
    GrGeoGetIds(geoset, ids);
    EXPECT_EQ(IGrIdDeref(DDI_ID_GEOSET, ids[0]), static_cast<GrIdObject*>(geoset));
    EXPECT_EQ(IGrIdDeref(DDI_ID_VERTEX_BUFFER, ids[1])->GetType(), DDI_ID_VERTEX_BUFFER);

    // Created buffers lock any number of times and hold the copy.
    uint32_t lockedFvf;
    void* vertices;
    uint16_t* lockedIndices;
    GrGeoLockGeometry(geoset, &lockedFvf, &vertices, &lockedIndices);
    GrGeoLockGeometry(geoset, &lockedFvf, &vertices, &lockedIndices);
    EXPECT_EQ(std::memcmp(vertices, source.b.data(), source.b.size()), 0);
    EXPECT_EQ(std::vector<uint16_t>(lockedIndices, lockedIndices + 6), indices);
    // Locks are paired, so the two locks above take two unlocks.
    GrGeoUnlockGeometry(geoset);
    GrGeoUnlockGeometry(geoset);

    const uint32_t blocks = GeometryBlocks();
    GrGeoRelease(geoset);
    EXPECT_EQ(GeometryBlocks(), blocks - 3) << "the geoset and its two buffers";
}

// The counts are of references, not of vertices. A weighted vertex counts once in each group that
// it weighs on, so the sum can exceed the number of vertices.
TEST_F(GrGeoTest, GroupStreamsCountTheVertexReferencesOfEachGroup) {
    // Unweighted: the whole group word is the index.
    GeoVertices unweighted;
    unweighted.Vertex(0, 0, 0).U32(0);
    unweighted.Vertex(1, 0, 0).U32(0);
    unweighted.Vertex(2, 0, 0).U32(1);
    GrGeoSet* geoset = Make(unweighted, GR_FVF_POSITION | GR_FVF_GROUP, 2);
    ASSERT_NE(geoset, nullptr);
    EXPECT_EQ(GrGeoGetGroupCount(geoset), 2u);
    EXPECT_EQ(GrGeoGetGroupVertexCounts(geoset)[0], 2u);
    EXPECT_EQ(GrGeoGetGroupVertexCounts(geoset)[1], 1u);
    GrGeoRelease(geoset);

    // Weighted: each pair of non-zero weight counts; a zero weight's group
    // byte (past it the first) is not read.
    GeoVertices weighted;
    // Four non-zero weights add one to each of the groups 0 to 3. The next vertex has only its
    // first weight and adds one more to group 3, which gives 1, 1, 1, 2. Its group bytes of 200
    // lie far past the four groups and would have the geoset refused if they were checked.
    weighted.Vertex(0, 0, 0).U8(10, 20, 30, 40).U8(0, 1, 2, 3);
    weighted.Vertex(1, 0, 0).U8(255, 0, 0, 0).U8(3, 200, 200, 200);
    geoset = Make(weighted, GR_FVF_POSITION | GR_FVF_WEIGHTS | GR_FVF_GROUP, 4);
    ASSERT_NE(geoset, nullptr);
    const uint32_t* counts = GrGeoGetGroupVertexCounts(geoset);
    EXPECT_EQ(std::vector<uint32_t>(counts, counts + 4), (std::vector<uint32_t>{1, 1, 1, 2}));
    GrGeoRelease(geoset);

    // A second stream may carry the groups.
    GeoVertices positions;
    positions.Vertex(0, 0, 0).Vertex(1, 1, 1);
    GeoVertices groups;
    groups.U32(1).U32(1);
    // Both streams have two vertices, because streams of different lengths are refused. The second
    // starts without data, which leaves it to be filled under the lock.
    GrGeoVertexBuffer* streams[2] = {
        GrGeoVertexBufferCreate(2, GR_FVF_POSITION, positions.b.data(), MemCategoryGetGrModel(), 1),
        GrGeoVertexBufferCreate(2, GR_FVF_POSITION_COMPRESSED | GR_FVF_GROUP, nullptr, MemCategoryGetGrModel(), 1)};
    // The second stream is written through its lock: position halves, group.
    uint8_t* second = static_cast<uint8_t*>(GrGeoVertexBufferLock(streams[1]));
    // A vertex of this stream takes 10 bytes, 6 for the three halves and 4 for the group word, so
    // two take 20. The group words then lie at 6 and at 10 + 6 = 16. The first offset is not a
    // multiple of four, hence the byte copies.
    std::memset(second, 0, 20);
    std::memcpy(second + 6, groups.b.data(), 4);
    std::memcpy(second + 16, groups.b.data() + 4, 4);
    GrGeoVertexBufferUnlock(streams[1]);
    const uint16_t tri[3] = {0, 1, 0};
    GrGeoIndexBuffer* indices = GrGeoIndexBufferCreate(3, tri, MemCategoryGetGrModel(), 1);
    geoset = GrGeoCreateFromBuffersEx(2, streams, indices, 2, nullptr, 0, nullptr, 1);
    ASSERT_NE(geoset, nullptr);
    // Both vertices name group 1, one in each of the two words.
    EXPECT_EQ(GrGeoGetGroupVertexCounts(geoset)[1], 2u);
    GrGeoRelease(geoset);
    // The geoset holds references of its own and does not take over the test's, so each buffer
    // still needs its release here.
    GrGeoVertexBufferRelease(streams[0]);
    GrGeoVertexBufferRelease(streams[1]);
    GrGeoIndexBufferRelease(indices);
}

TEST_F(GrGeoTest, TransformSlotsAndInPlaceMemory) {
    GeoVertices v;
    v.Vertex(0, 0, 0).U32(0).Vertex(1, 0, 0).U32(1).Vertex(2, 0, 0).U32(2);
    // These are the numbers of slots for each group, and their sum has to be the length of the
    // slot list: 1 + 2 + 1 = 4. Group 0 gets slot 5, group 1 gets slots 1 and 7, and group 2 gets
    // slot 2.
    const uint32_t counts[3] = {1, 2, 1};
    const uint32_t slots[4] = {5, 1, 7, 2};
    GrGeoSet* geoset = Make(v, GR_FVF_POSITION | GR_FVF_GROUP, 3, counts, 4, slots);
    ASSERT_NE(geoset, nullptr);
    uint32_t count;
    const uint32_t* list;
    GrGeoGetTransforms(geoset, &count, &list);
    // The count is three, as many as the groups, while the list behind it holds four slots.
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(std::vector<uint32_t>(list, list + 4), (std::vector<uint32_t>{5, 1, 7, 2}));
    // One more than the highest slot in use, 7 + 1, however few of the slots below it are used.
    EXPECT_EQ(GrGeoGetMatrixSlotCount(geoset), 8u);
    GrGeoRelease(geoset);

    // In place: the caller's memory is used and never freed.
    std::vector<uint8_t> memory = v.b;
    // Both vectors have to outlive the geoset and must not be resized meanwhile, as the geoset
    // points straight into them.
    std::vector<uint16_t> indices = {0, 1, 2};
    // No counts go with this list, so each of the three groups has one slot. The highest is 4,
    // which makes the slot count 5.
    const uint32_t inPlaceSlots[3] = {3, 4, 0};
    geoset = GrGeoCreateInPlace(3, GR_FVF_POSITION | GR_FVF_GROUP, memory.data(), 3, indices.data(), 3,
                                inPlaceSlots, MemCategoryGetGrModel(), 1);
    ASSERT_NE(geoset, nullptr);
    EXPECT_EQ(GrGeoGetMatrixSlotCount(geoset), 5u);
    uint32_t fvf;
    void* vertices;
    uint16_t* lockedIndices;
    GrGeoLockGeometry(geoset, &fvf, &vertices, &lockedIndices);
    // Equal addresses, not just equal contents, show that nothing was copied.
    EXPECT_EQ(vertices, memory.data());
    EXPECT_EQ(lockedIndices, indices.data());
    GrGeoUnlockGeometry(geoset);
    GrGeoRelease(geoset);
    memory[0] = 1;  // still ours
}

// Each row below goes through the same three checks: no geoset comes back, the number of blocks is
// what it was, and something was logged.
TEST_F(GrGeoTest, DamagedModelDataRefuseTheGeosetAndLeaveNothingBehind) {
    struct Case {
        const char* what;
        uint32_t fvf;
        uint32_t groupCount;
        std::vector<uint8_t> bytes;
        std::vector<uint16_t> indices;
        std::vector<uint32_t> transformCounts;
    };
    // Makes one 16-byte vertex at the origin for each group word.
    auto vertices = [](std::initializer_list<uint32_t> groupWords) {
        GeoVertices v;
        for (uint32_t word : groupWords)
            v.Vertex(0, 0, 0).U32(word);
        return v.b;
    };
    const uint32_t grouped = GR_FVF_POSITION | GR_FVF_GROUP;
    const uint32_t weighted = GR_FVF_POSITION | GR_FVF_WEIGHTS | GR_FVF_GROUP;
    GeoVertices zeroFirstWeight;
    // The first group byte is checked even though its weight is 0: 9 is past the two groups, while
    // the weight that counts names group 0.
    zeroFirstWeight.Vertex(0, 0, 0).U8(0, 255, 0, 0).U8(9, 0, 0, 0);
    GeoVertices weightedPast;
    // The second weight is only 1, but that is enough for its group byte to count, and group 2
    // does not exist when there are two.
    weightedPast.Vertex(0, 0, 0).U8(255, 1, 0, 0).U8(0, 2, 0, 0);
    // With a count of two the valid groups are 0 and 1, so the word 2 is just past the end. The
    // word 0x100 has a low byte of 0 and would pass if only that byte were looked at. The index 2
    // fails because there are two vertices. The transform counts 1 and 0 leave group 1 with
    // nothing to move it.
    const Case cases[] = {
        {"group past the count", grouped, 2, vertices({0, 2}), {0, 1, 0}, {}},
        {"group word above a byte", grouped, 2, vertices({0, 0x100}), {0, 1, 0}, {}},
        {"first group byte past the count at weight 0", weighted, 2, zeroFirstWeight.b, {0, 0, 0}, {}},
        {"weighted group past the count", weighted, 2, weightedPast.b, {0, 0, 0}, {}},
        {"groups without a group stream", GR_FVF_POSITION, 2, GeoVertices().Vertex(0, 0, 0).b, {0, 0, 0}, {}},
        {"index past the vertices", grouped, 1, vertices({0, 0}), {0, 1, 2}, {}},
        {"no position", GR_FVF_NORMAL, 1, GeoVertices().F3(0, 0, 1).b, {0, 0, 0}, {}},
        {"a texture byte that is not a run", GR_FVF_POSITION | 0x200, 1, std::vector<uint8_t>(28), {0, 0, 0}, {}},
        {"a reserved component", GR_FVF_POSITION | GR_FVF_RESERVED_25, 1, std::vector<uint8_t>(16), {0, 0, 0}, {}},
        {"a group without transforms", grouped, 2, vertices({0, 1}), {0, 1, 0}, {1, 0}},
        {"too many groups", grouped, 0x20000, vertices({0, 1}), {0, 1, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t blocks = GeometryBlocks();
        CLogCapture log;
        // An empty list is passed as null explicitly, since data() of an empty vector need not be
        // null.
        EXPECT_EQ(Make(c.bytes, c.fvf, c.groupCount, c.transformCounts.empty() ? nullptr : c.transformCounts.data(),
                       0, nullptr, c.indices),
                  nullptr);
        // Make has released its own buffers by now, so a surplus block would be one that the
        // refused geoset kept.
        EXPECT_EQ(GeometryBlocks(), blocks);
        EXPECT_FALSE(log.Take().empty());
    }

    // Two group streams, and streams of different lengths.
    GeoVertices one;
    one.Vertex(0, 0, 0).U32(0);
    GrGeoVertexBuffer* a = GrGeoVertexBufferCreate(1, grouped, one.b.data(), MemCategoryGetGrModel(), 1);
    GrGeoVertexBuffer* b = GrGeoVertexBufferCreate(1, grouped, one.b.data(), MemCategoryGetGrModel(), 1);
    GrGeoVertexBuffer* longer = GrGeoVertexBufferCreate(2, GR_FVF_NORMAL, nullptr, MemCategoryGetGrModel(), 1);
    const uint16_t tri[3] = {0, 0, 0};
    GrGeoIndexBuffer* indices = GrGeoIndexBufferCreate(3, tri, MemCategoryGetGrModel(), 1);
    // Both streams carry groups, which would leave two answers to which group a vertex is in.
    GrGeoVertexBuffer* twoGroups[2] = {a, b};
    GrGeoVertexBuffer* mismatched[2] = {a, longer};
    EXPECT_EQ(GrGeoCreateFromBuffers(2, twoGroups, indices, 1), nullptr);
    EXPECT_EQ(GrGeoCreateFromBuffers(2, mismatched, indices, 1), nullptr);
    // Refused buffers stay writable: a refused geoset never created them.
    GrGeoVertexBufferLock(a);
    GrGeoVertexBufferUnlock(a);
    for (GrGeoVertexBuffer* buffer : {a, b, longer})
        GrGeoVertexBufferRelease(buffer);
    GrGeoIndexBufferRelease(indices);

    // Sizes that cannot be allocated.
    const uint32_t blocks = GeometryBlocks();
    // The size needs more than 32 bits: 0x20000000 vertices of 12 bytes are 0x180000000, which
    // would wrap to 0x80000000 and look like a possible request.
    EXPECT_EQ(GrGeoVertexBufferCreate(0x20000000, GR_FVF_POSITION, nullptr, MemCategoryGetGrModel(), 1), nullptr);
    EXPECT_EQ(GrGeoCreate(0x0FFFFFFF, 0xFF09, nullptr, 3, tri, MemCategoryGetGrModel(), 1), nullptr);
    // The second call could have built some of its parts before it failed, so the count shows that
    // they went too.
    EXPECT_EQ(GeometryBlocks(), blocks);
}

// A buffer not yet created in the driver has a lock that is a plain flag. It neither nests nor may
// be released twice, unlike the lock of a created buffer.
TEST_F(GrGeoTest, TheCreationLockGuardsUncreatedBuffers) {
    GrGeoVertexBuffer* buffer = GrGeoVertexBufferCreate(1, GR_FVF_POSITION, nullptr, MemCategoryGetGrModel(), 1);
    GrGeoVertexBufferLock(buffer);
    EXPECT_ASSERTION(GrGeoVertexBufferLock(buffer), "!m_creationLock");
    GrGeoVertexBufferUnlock(buffer);
    EXPECT_ASSERTION(GrGeoVertexBufferUnlock(buffer), "m_creationLock");
    GrGeoVertexBufferRelease(buffer);
    // The comparison is strict, so a count equal to the maximum is refused as well.
    EXPECT_ASSERTION(GrGeoCreateStreams(4, nullptr, 1, 0, nullptr, 3, nullptr, MemCategoryGetGrModel(), 1),
                     "fvfCount < GR_GEOSET_MAX_VERTEX_BUFFERS");
}

// The bounds are computed on the first request and kept with the geoset until they are cleared or
// replaced. Peeking returns what is kept and computes nothing.
TEST_F(GrGeoTest, GroupBoundsAreComputedOnceWithAFloorOnTheirHalfExtents) {
    // Runs of an unweighted group stream: vertices 0 and 1, then 2.
    GeoVertices v;
    v.Vertex(0, 0, 0).U32(0).Vertex(4, 0.5f, 6).U32(0).Vertex(10, 10, 10).U32(1);
    std::vector<uint8_t> memory = v.b;
    std::vector<uint16_t> indices = {0, 1, 2};
    // The geoset is made in place so that the test can change the vertices behind its back further
    // down.
    GrGeoSet* geoset = GrGeoCreateInPlace(3, GR_FVF_POSITION | GR_FVF_GROUP, memory.data(), 3, indices.data(), 2,
                                          nullptr, MemCategoryGetGrModel(), 1);
    ASSERT_NE(geoset, nullptr);
    GrGeoPackedBox boxes[2];
    GrGeoGetGroupBounds(geoset, boxes);
    uint32_t count;
    const GrGeoGroupBound* cached = GrGeoPeekGroupBounds(geoset, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(std::vector<float>(cached[0].center, cached[0].center + 3), (std::vector<float>{2, 0.25f, 3}));
    // The middle axis spans 0 to 0.5, which is a half extent of 0.25, and the floor raises it to
    // 1.
    EXPECT_EQ(std::vector<float>(cached[0].halfExtent, cached[0].halfExtent + 3), (std::vector<float>{2, 1, 3}));
    // The radius is taken before the floor: it uses 0.25 squared, not 1, for the middle axis.
    EXPECT_FLOAT_EQ(cached[0].radius, std::sqrt(4 + 0.0625f + 9));
    // The packed box holds the centre and then the half extents as 16-bit floats: 2, 0.25, 3 and
    // 2, 1, 3.
    EXPECT_EQ(std::vector<uint16_t>(boxes[0].half, boxes[0].half + 6),
              (std::vector<uint16_t>{0x4000, 0x3400, 0x4200, 0x4000, 0x3c00, 0x4200}));
    // One point: its own centre, the unit box, radius 0.
    EXPECT_EQ(cached[1].center[2], 10);
    EXPECT_EQ(cached[1].halfExtent[0], 1);
    EXPECT_EQ(cached[1].radius, 0);

    // Cached: the vertices are not read again until the cache is cleared.
    std::memset(memory.data() + 16, 0, 12);
    // The bytes cleared above, 16 to 27, are the position of vertex 1. Its group word at 28 stays,
    // so the grouping is the same and only the box of group 0 would shrink.
    GrGeoPackedBox again[2];
    GrGeoGetGroupBounds(geoset, again);
    EXPECT_EQ(std::memcmp(again, boxes, sizeof boxes), 0);
    // A null list with a count of 0 clears the cache, and the next request reads the vertices
    // again.
    GrGeoSetGroupBounds(geoset, nullptr, 0);
    EXPECT_EQ(GrGeoPeekGroupBounds(geoset, &count), nullptr);
    GrGeoGetGroupBounds(geoset, again);
    EXPECT_NE(std::memcmp(again, boxes, sizeof boxes), 0);

    // Set by the caller, with the same floor.
    const GrGeoGroupBound given[2] = {{{1, 2, 3}, {0.5f, 5, 0}, 9}, {{0, 0, 0}, {2, 2, 2}, 4}};
    // The first group's half extent of 0.5 is raised to 1 and its 5 is kept. The given radius of 9
    // is stored as it is and not derived from the box.
    GrGeoSetGroupBounds(geoset, given, 2);
    GrGeoGetGroupBounds(geoset, boxes);
    EXPECT_EQ(boxes[0].half[3], 0x3c00);
    EXPECT_EQ(boxes[0].half[4], MathFloatToHalf(5));
    EXPECT_EQ(GrGeoPeekGroupBounds(geoset, &count)[0].radius, 9);
    GrGeoRelease(geoset);

    // Weighted: each group's box over the vertices that weigh on it; a group
    // none weighs on gets the unit box about the origin.
    GeoVertices w;
    // Group 0 is reached by the first two vertices and group 2 by the last two. The last vertex
    // also has a group byte of 0, but with a weight of 0, so it must not stretch the box of group
    // 0 up to y = 4.
    w.Vertex(0, 0, 0).U8(255, 0, 0, 0).U8(0, 0, 0, 0);
    w.Vertex(8, 0, 0).U8(128, 127, 0, 0).U8(0, 2, 0, 0);
    w.Vertex(8, 4, 0).U8(0, 255, 0, 0).U8(0, 2, 0, 0);
    geoset = Make(w, GR_FVF_POSITION | GR_FVF_WEIGHTS | GR_FVF_GROUP, 3);
    ASSERT_NE(geoset, nullptr);
    GrGeoPackedBox weighted[3];
    GrGeoGetGroupBounds(geoset, weighted);
    cached = GrGeoPeekGroupBounds(geoset, &count);
    EXPECT_EQ(std::vector<float>(cached[0].center, cached[0].center + 3), (std::vector<float>{4, 0, 0}));
    EXPECT_EQ(std::vector<float>(cached[0].halfExtent, cached[0].halfExtent + 3), (std::vector<float>{4, 1, 1}));
    // Here the radius is the length of the half extents after the floor, 16 + 1 + 1 under the
    // root, unlike the radius of an unweighted group.
    EXPECT_FLOAT_EQ(cached[0].radius, std::sqrt(18.0f));
    EXPECT_EQ(std::vector<float>(cached[1].center, cached[1].center + 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(std::vector<float>(cached[1].halfExtent, cached[1].halfExtent + 3), (std::vector<float>{1, 1, 1}));
    // The two vertices differ only in y, from 0 to 4, so x and z fall to the floor of 1.
    EXPECT_EQ(std::vector<float>(cached[2].center, cached[2].center + 3), (std::vector<float>{8, 2, 0}));
    EXPECT_EQ(std::vector<float>(cached[2].halfExtent, cached[2].halfExtent + 3), (std::vector<float>{1, 2, 1}));
    GrGeoRelease(geoset);
}
