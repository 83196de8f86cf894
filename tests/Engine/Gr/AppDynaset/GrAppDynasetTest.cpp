// App dynasets: the lock protocol with its reuse and resizing, trims, whole
// replacement, the conversion test, record ids, and frames that draw one
// through the null device.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Engine/Gr/AppDynaset/GrAppDynaset.h"
#include "Engine/Gr/GrFvf.h"
#include "tests/Engine/Gr/GrTestEffectDraw.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Corners symmetric about the origin: the centre derived from them is 0 on x, y and z, and the
// half extents are 1, 2 and 3.
const float MIN_CORNER[4] = {-1, -2, -3, 0};
const float MAX_CORNER[4] = {1, 2, 3, 0};

class GrAppDynasetTest : public GrEffectDrawTest {};

// Locks exactly as many indices as the list holds, copies them in and unlocks again, so the caller
// can take the next lock straight away.
void FillIndices(GrAppDynaset* dynaset, std::initializer_list<uint16_t> values) {
    uint16_t* indices = GrAppDynasetLockIndices(dynaset, static_cast<uint32_t>(values.size()));
    std::copy(values.begin(), values.end(), indices);
    GrAppDynasetUnlockIndices(dynaset);
}

// Reads through the peek pointer, which needs no lock, and copies the values out. The vector
// therefore stays usable after a later lock or SetData replaces the array.
std::vector<uint16_t> Indices(GrAppDynaset* dynaset) {
    const uint16_t* at = GrAppDynasetPeekIndices(dynaset);
    return std::vector<uint16_t>(at, at + GrAppDynasetGetIndexCount(dynaset));
}

TEST_F(GrAppDynasetTest, RelockingKeepsTheArrayAndResizingKeepsTheCommonPrefix) {
    GrAppDynaset* dynaset = GrAppDynasetCreate(GR_FVF_POSITION, 0);
    // A position-only vertex is three floats, so two vertices give the six floats that the loop
    // fills with 0 to 5.
    float* vertices = static_cast<float*>(GrAppDynasetLockVertices(dynaset, 2));
    for (int i = 0; i < 6; ++i)
        vertices[i] = static_cast<float>(i);
    GrAppDynasetUnlockVertices(dynaset, MIN_CORNER, MAX_CORNER);
    // Locking the same count again must hand back the same memory with its contents. That is also
    // why the old pointer may still be read on the next line.
    EXPECT_EQ(GrAppDynasetLockVertices(dynaset, 2), vertices);
    EXPECT_EQ(vertices[5], 5.0f);
    GrAppDynasetUnlockVertices(dynaset, MIN_CORNER, MAX_CORNER);
    // Centre x is (-1 + 1) / 2 = 0 and the half extent on z is (3 - -3) / 2 = 3, both derived from
    // the corners given to the unlock.
    EXPECT_EQ(dynaset->BoundsCenter()[0], 0.0f);
    EXPECT_EQ(dynaset->BoundsHalfExtents()[2], 3.0f);
    EXPECT_FALSE(dynaset->IsWorldSpace());

    FillIndices(dynaset, {1, 2, 3, 4});
    // Growing from 4 to 6 keeps the first four values, so only the two new places are written
    // here.
    uint16_t* grown = GrAppDynasetLockIndices(dynaset, 6);
    grown[4] = 5;
    grown[5] = 6;
    GrAppDynasetUnlockIndices(dynaset);
    EXPECT_EQ(Indices(dynaset), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));
    // Nothing is written during this shorter lock. The four values found afterwards can only come
    // from the kept prefix.
    GrAppDynasetLockIndices(dynaset, 4);
    GrAppDynasetUnlockIndices(dynaset);
    EXPECT_EQ(Indices(dynaset), (std::vector<uint16_t>{1, 2, 3, 4}));
    dynaset->Release();
}

TEST_F(GrAppDynasetTest, TrimsKeepAPrefixAndSetDataReplacesOrEmptiesBothArrays) {
    // The last argument is the alignment in bytes that the vertex array is checked for after
    // SetData below.
    GrAppDynaset* dynaset = GrAppDynasetCreateAligned(GR_FVF_POSITION | GR_FVF_DIFFUSE, 0, 64);
    FillIndices(dynaset, {7, 8, 9});
    const uint16_t* before = GrAppDynasetPeekIndices(dynaset);
    GrAppDynasetLockIndices(dynaset, 3);
    // A trim stands in for the unlock and ends the lock, which is why the next lock can follow
    // with no unlock in between. Trimming to the full locked count leaves the array where it was.
    GrAppDynasetTrimIndices(dynaset, 3);
    EXPECT_EQ(GrAppDynasetPeekIndices(dynaset), before);  // no reallocation
    GrAppDynasetLockIndices(dynaset, 3);
    GrAppDynasetTrimIndices(dynaset, 1);
    EXPECT_EQ(Indices(dynaset), (std::vector<uint16_t>{7}));
    GrAppDynasetLockVertices(dynaset, 5);
    // Trimming to 0 is allowed and also ends the lock. The vertex trim takes the bounds, just as
    // the vertex unlock does.
    GrAppDynasetTrimVertices(dynaset, 0, MIN_CORNER, MAX_CORNER);
    EXPECT_EQ(GrAppDynasetGetVertexCount(dynaset), 0u);

    // Position plus diffuse is 16 bytes, so three vertices are 12 floats. The 0 that ends each
    // group of four fills the colour's place.
    const float source[12] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    const uint16_t indices[3] = {0, 1, 2};
    GrAppDynasetSetData(dynaset, 3, MIN_CORNER, MAX_CORNER, source, 3, indices);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GrAppDynasetPeekVertices(dynaset)) % 64, 0u);
    EXPECT_EQ(std::memcmp(GrAppDynasetPeekVertices(dynaset), source, sizeof source), 0);
    EXPECT_EQ(Indices(dynaset), (std::vector<uint16_t>{0, 1, 2}));
    const float far[4] = {10, 10, 10, 0};
    // Zero counts with null sources empty both arrays, yet the bounds are still taken: centre x
    // becomes (-1 + 10) / 2 = 4.5.
    GrAppDynasetSetData(dynaset, 0, MIN_CORNER, far, nullptr, 0, nullptr);
    EXPECT_EQ(GrAppDynasetPeekVertices(dynaset), nullptr);
    EXPECT_EQ(GrAppDynasetPeekIndices(dynaset), nullptr);
    EXPECT_EQ(GrAppDynasetGetVertexCount(dynaset) + GrAppDynasetGetIndexCount(dynaset), 0u);
    EXPECT_EQ(dynaset->BoundsCenter()[0], 4.5f);
    dynaset->Release();
}

TEST_F(GrAppDynasetTest, MisusedLocksFailTheirChecks) {
    GrAppDynaset* dynaset = GrAppDynasetCreate(GR_FVF_POSITION, 0);
    EXPECT_ASSERTION(
        {
            GrAppDynasetLockIndices(dynaset, 3);
            GrAppDynasetLockIndices(dynaset, 3);
        },
        "!(m_data->flags & APP_DYNASET_FLAG_INDICES_LOCKED)");
    // No vertex lock is held at this point, so the unlock itself has to fail.
    EXPECT_ASSERTION(GrAppDynasetUnlockVertices(dynaset, MIN_CORNER, MAX_CORNER),
                     "m_data->flags & APP_DYNASET_FLAG_VERTICES_LOCKED");
    // Two indices are locked and three are asked to be kept. The block expects the text of the
    // trim's check, so it relies on the lock from the first block not being in force here.
    EXPECT_ASSERTION(
        {
            GrAppDynasetLockIndices(dynaset, 2);
            GrAppDynasetTrimIndices(dynaset, 3);
        },
        "trimCount <= m_data->indexCount");
    dynaset->Release();
}

// Builds a dynaset in one format and asks whether converting it to another would lose data. Adding
// a normal or keeping the same format is no loss; dropping the group is.
TEST_F(GrAppDynasetTest, TheConversionTestFlagsOnlyDroppedGroups) {
    struct Case {
        uint32_t own, target;
        bool loses;
    };
    const Case cases[] = {
        {GR_FVF_POSITION | GR_FVF_GROUP, GR_FVF_POSITION | GR_FVF_GROUP, false},
        {GR_FVF_POSITION, GR_FVF_POSITION | GR_FVF_NORMAL, false},
        {GR_FVF_POSITION | GR_FVF_GROUP, GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL, false},
        {GR_FVF_POSITION | GR_FVF_GROUP, GR_FVF_POSITION, true},
    };
    for (const Case& c : cases) {
        GrAppDynaset* dynaset = GrAppDynasetCreate(c.own, 0);
        EXPECT_EQ(dynaset->LosesInformation(c.target), c.loses) << c.own << " " << c.target;
        dynaset->Release();
    }
}

TEST_F(GrAppDynasetTest, RecordIdsAreReusedLastReleasedFirstEvenWhenReleasedOnAnotherThread) {
    GrAppDynaset* a = GrAppDynasetCreate(GR_FVF_POSITION, 0);
    GrAppDynaset* b = GrAppDynasetCreate(GR_FVF_POSITION, 0);
    // The ids are read while both dynasets are alive, because they are compared after the two have
    // been released.
    const uint32_t idA = GrAppDynasetGetRecordId(a), idB = GrAppDynasetGetRecordId(b);
    a->Release();
    std::thread renderThread([b] { b->Release(); });
    // The join makes sure that b is released before c is created. The release order is then a, b,
    // and reuse runs backwards: c gets b's id and d gets a's.
    renderThread.join();
    GrAppDynaset* c = GrAppDynasetCreate(GR_FVF_POSITION, 0);
    GrAppDynaset* d = GrAppDynasetCreate(GR_FVF_POSITION, 0);
    EXPECT_EQ(GrAppDynasetGetRecordId(c), idB);
    EXPECT_EQ(GrAppDynasetGetRecordId(d), idA);
    c->Release();
    d->Release();
}

TEST_F(GrAppDynasetTest, FramesDrawTheCurrentArraysThroughTheDevice) {
    const uint32_t groups[1] = {1};
    GrAppDynaset* dynaset = GrAppDynasetCreateEx(GR_FVF_POSITION, 1, groups, 1, nullptr, MemCategoryGetGr());
    // Four corners of three floats each. The indices split them into triangles 0 1 2 and 0 2 3,
    // and the first of these needs only the first three vertices.
    const float quad[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    unsigned calls = 0;
    GrAppDynasetSetCallback(dynaset, [](uint32_t) {}, 0);
    // A null dynaset and a null callback are passed here, and the frames below must still draw as
    // usual.
    GrAppDynasetSetCallback(nullptr, nullptr, 0);
    for (uint32_t frame = 0; frame < 3; ++frame) {
        // Even frames send 4 vertices and 6 indices, so 2 triangles; odd frames send 3 and 3, so 1
        // triangle. Changing the counts every frame shows that the device draws the current arrays
        // and not those of the frame before.
        GrAppDynasetSetData(dynaset, 4 - frame % 2, MIN_CORNER, MAX_CORNER, quad, 6 - 3 * (frame % 2), indices);
        calls += DrawFrame(dynaset);
        EXPECT_TRUE(DrewCounts(4 - frame % 2, 2 - frame % 2)) << frame;
    }
    EXPECT_EQ(calls, 3u);
    // The device's read left both locks.
    GrAppDynasetLockIndices(dynaset, 6);
    GrAppDynasetUnlockIndices(dynaset);
    dynaset->Release();
}

TEST_F(GrAppDynasetTest, OutputCopiesItsOwnFormatAndConvertsAnother) {
    GrAppDynaset* dynaset = GrAppDynasetCreate(GR_FVF_POSITION | GR_FVF_DIFFUSE, 0);
    const struct {
        float position[3];
        uint32_t color;
    } source[2] = {{{1, 2, 3}, 0xFF00FF00}, {{4, 5, 6}, 0x80FFFFFF}};
    const uint16_t indices[3] = {0, 1, 1};
    GrAppDynasetSetData(dynaset, 2, MIN_CORNER, MAX_CORNER, source, 3, indices);
    struct Case {
        uint32_t fvf;
        uint32_t stride;
    };
    // The first row asks for the dynaset's own 16-byte format. The second leaves out the diffuse
    // colour, so its vertices are packed at 12 bytes.
    const Case cases[] = {{GR_FVF_POSITION | GR_FVF_DIFFUSE, 16}, {GR_FVF_POSITION, 12}};
    for (const Case& c : cases) {
        std::vector<uint8_t> vertices(2 * c.stride);
        uint16_t written[3] = {};
        // Starts at 7 so that the 0 expected below proves that Output wrote the value.
        uint32_t transformed = 7;
        Matrix43 view;
        view.SetIdentity();
        const GrDynasetOutputArgs args{2, vertices.data(), c.fvf, 3, written, nullptr, 0, nullptr, &view,
                                       &transformed, 0, nullptr, true};
        dynaset->Output(args);
        EXPECT_EQ(transformed, 0u);
        // Reads the second vertex at the stride of the requested format. If the colour had stayed
        // in the 12-byte case, these bytes would hold the colour, 4 and 5, and the last value
        // would not be 6.
        float second[3];
        std::memcpy(second, vertices.data() + c.stride, sizeof second);
        EXPECT_EQ(second[2], 6.0f) << c.fvf;
        EXPECT_EQ(written[1], 1u);
    }
    // The device's read left both locks: they lock again.
    GrAppDynasetLockVertices(dynaset, 2);
    GrAppDynasetUnlockVertices(dynaset, MIN_CORNER, MAX_CORNER);
    dynaset->Release();
}

}  // namespace
