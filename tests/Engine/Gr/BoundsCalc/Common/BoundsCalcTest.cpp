// The bounds calculation on hand-built blob arrays: world-space groups,
// transforms moving one submodel, change bits, instances, submodels without
// geometry, the bad transform index, and the half-float encoder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/BoundsCalc/Common/BoundsCalc.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

class BoundsCalcTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        TestPlatformStartup();
    }
};

// Three centre values followed by three half extents, as half floats. Input casts an array of
// these to rows of six uint16_t, so the struct must hold nothing else.
struct Half6 {
    uint16_t v[6];
};

Half6 Box(float cx, float cy, float cz, float hx, float hy, float hz) {
    Half6 b;
    const float f[6] = {cx, cy, cz, hx, hy, hz};
    for (int i = 0; i < 6; ++i)
        b.v[i] = BoundsFloatToHalf(f[i]);
    return b;
}

// The offset goes into the fourth column, one component per row, over an identity rotation.
Matrix43 Translation(float x, float y, float z) {
    Matrix43 m;
    m.SetIdentity();
    m.m[0][3] = x, m.m[1][3] = y, m.m[2][3] = z;
    return m;
}

// Two submodels of one group each, the first placed by transform 0 and the
// second by transform 1 (or in world space when asked).
struct Blob {
    // One row per submodel: its first group and its number of groups. The third row has a count of
    // 0 and comes into play only when submodels is set to 3.
    uint16_t lookup[3][2] = {{0, 1}, {1, 1}, {2, 0}};
    Half6 groups[2] = {Box(0, 0, 0, 1, 1, 1), Box(10, 0, 0, 2, 2, 2)};
    // One bit per group: 0x2 puts group 1 in world space.
    uint32_t worldSpace[1] = {0};
    uint32_t transformIndex[2] = {0, 1};
    Matrix43 transforms[2] = {Translation(0, 0, 0), Translation(0, 0, 0)};
    // Eight floats per box: the centre at 0 to 2 and the half extents at 4 to 6.
    float submodelBounds[3][8] = {};
    float modelBounds[8] = {};
    uint32_t changed[1] = {0};
    uint32_t submodels = 2;

    // The input points into this blob, so the results land in its own fields and the blob must
    // outlive the call.
    BoundsCalcInput Input(GrModelInstanceData* instances = nullptr) {
        BoundsCalcInput in = {};
        in.submodelCount = submodels;
        in.transformCount = 2;
        in.groupCount = 2;
        in.instances = instances;
        in.worldTransforms = transforms;
        in.boundsLookup = lookup;
        in.groupBounds = reinterpret_cast<const uint16_t(*)[6]>(groups);
        in.worldSpace = worldSpace;
        in.groupTransform = transformIndex;
        in.submodelBounds = submodelBounds;
        in.modelBounds = modelBounds;
        in.changed = changed;
        in.changedSize = 4;
        return in;
    }
};

// The lists may hold three values or four. With four, the places after the centre and after the
// extents are checked too.
void ExpectBox(const float* b, std::initializer_list<float> centre, std::initializer_list<float> extent) {
    int i = 0;
    for (float c : centre)
        EXPECT_FLOAT_EQ(b[i++], c) << "centre " << i - 1;
    i = 4;
    for (float e : extent)
        EXPECT_FLOAT_EQ(b[i++], e) << "extent " << i - 5;
}

}  // namespace

TEST_F(BoundsCalcTest, TransformsPlaceGroupsAndMarkOnlyTheSubmodelsThatMoved) {
    Blob blob;
    BoundsCalc(blob.Input());
    // The stored bounds start at zero, so the first run changes both submodels and sets bits 0 and
    // 1.
    EXPECT_EQ(blob.changed[0], 0x3u);
    ExpectBox(blob.submodelBounds[1], {10, 0, 0}, {2, 2, 2});
    // On x the boxes span -1 to 1 and 8 to 12. Their union, -1 to 12, has centre 5.5 and half
    // extent 6.5.
    ExpectBox(blob.modelBounds, {5.5f, 0, 0}, {6.5f, 2, 2});

    // Cleared by hand, so that a bit seen after the next call was set by that call.
    blob.changed[0] = 0;
    BoundsCalc(blob.Input());
    EXPECT_EQ(blob.changed[0], 0u) << "unchanged inputs";

    blob.transforms[1] = Translation(0, 5, 0);
    BoundsCalc(blob.Input());
    EXPECT_EQ(blob.changed[0], 0x2u) << "only the second submodel moved";
    ExpectBox(blob.submodelBounds[1], {10, 5, 0}, {2, 2, 2});

    // A rotation of 90° about z swaps the extents.
    blob.transforms[1] = {{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}};
    // Unequal extents make the swap visible: (4, 1, 1) becomes (1, 4, 1), and the centre (10, 0,
    // 0) turns to (0, 10, 0).
    blob.groups[1] = Box(10, 0, 0, 4, 1, 1);
    BoundsCalc(blob.Input());
    ExpectBox(blob.submodelBounds[1], {0, 10, 0}, {1, 4, 1});

    // World-space groups ignore their transform.
    blob.worldSpace[0] = 0x2;
    // A large offset that would show at once if the transform were still applied.
    blob.transforms[1] = Translation(100, 100, 100);
    BoundsCalc(blob.Input());
    ExpectBox(blob.submodelBounds[1], {10, 0, 0}, {4, 1, 1});
}

TEST_F(BoundsCalcTest, SubmodelsWithoutGeometryStoreZeroAndStayOutOfTheUnion) {
    Blob blob;
    blob.submodels = 3;  // the third has no groups
    // A leftover value that the run must overwrite with 0.
    blob.submodelBounds[2][0] = 7;
    BoundsCalc(blob.Input());
    ExpectBox(blob.submodelBounds[2], {0, 0, 0, 0}, {0, 0, 0, 0});
    ExpectBox(blob.modelBounds, {5.5f, 0, 0}, {6.5f, 2, 2});
    // A union that met no box must not leave infinities or NaN behind in any of the eight values.
    for (float f : blob.modelBounds)
        EXPECT_TRUE(std::isfinite(f));

    // Now no submodel has a group, so the union is empty and the model bounds must be zero as
    // well.
    blob.lookup[0][1] = 0, blob.lookup[1][0] = 0, blob.lookup[1][1] = 0;
    BoundsCalc(blob.Input());
    ExpectBox(blob.modelBounds, {0, 0, 0, 0}, {0, 0, 0, 0});
}

TEST_F(BoundsCalcTest, InstancesPlaceTheLocalUnionAndKeepStoredBoundsWhenUnchanged) {
    Blob blob;
    Matrix43 placed[2] = {Translation(100, 0, 0), Translation(-100, 0, 0)};
    GrModelInstanceData data = {};
    data.capacity = 2;
    data.transforms = placed;
    // Asks for the instance bounds to be worked out again from the two placements.
    data.changed = 1;
    BoundsCalc(blob.Input(&data));
    // Submodel 0: the unit box at ±100; submodel 1: the union so far
    // (-1..12 in x) at ±100, added to what submodel 0 placed.
    ExpectBox(blob.submodelBounds[0], {0, 0, 0}, {101, 1, 1});
    ExpectBox(blob.submodelBounds[1], {5.5f, 0, 0}, {106.5f, 2, 2});
    // The far end of the local union, 12, moved by the instance at +100.
    EXPECT_FLOAT_EQ(data.boundsMax[0], 112);

    // With the flag at 0 the new placement at 1000 must go unnoticed. Both submodels now take the
    // whole stored range of -101 to 112, which is centre 5.5 and half extent 106.5.
    data.changed = 0;
    placed[0] = Translation(1000, 0, 0);
    BoundsCalc(blob.Input(&data));
    // The stored instance bounds are kept.
    ExpectBox(blob.submodelBounds[0], {5.5f, 0, 0}, {106.5f, 2, 2});
}

TEST_F(BoundsCalcTest, AGroupPlacedByAMissingTransformIsFatal) {
    Blob blob;
    blob.transformIndex[1] = 2;
    EXPECT_ASSERTION(BoundsCalc(blob.Input()), "worldMatrixIndex < transformCount");
    // Put back to a valid index so that the next check is the one that fails: first group 1 plus a
    // count of 2 ends at 3, past the 2 groups.
    blob.transformIndex[1] = 1;
    blob.lookup[1][1] = 2;
    EXPECT_ASSERTION(BoundsCalc(blob.Input()), "groupTerm <= groupCount");
}

TEST_F(BoundsCalcTest, HalfFloatsRoundTripThroughTheExtendedRange) {
    // These values survive exactly. IEEE half floats end at 65504 and keep the top exponent for
    // infinity and NaN; this encoding uses that exponent for numbers, which carries it up to
    // 131008. The small ones are 2^-14, the least normal value, and 2^-24, the least subnormal
    // one.
    const float exact[] = {0, 1, -2.5f, 0.000061035156f, 65504, 65536, 131008, 5.9604645e-8f};
    for (float f : exact)
        EXPECT_EQ(MathHalfToFloat(BoundsFloatToHalf(f)), f) << f;
    // Values past the range, infinity included, clamp to the largest magnitude and keep their
    // sign.
    EXPECT_EQ(MathHalfToFloat(BoundsFloatToHalf(1e9f)), 131008.0f);
    EXPECT_EQ(MathHalfToFloat(BoundsFloatToHalf(-INFINITY)), -131008.0f);
    // Between 2 and 4 neighbouring half floats lie 1/512, about 0.00195, apart, so the tolerance
    // covers one such gap.
    EXPECT_NEAR(MathHalfToFloat(BoundsFloatToHalf(3.14159f)), 3.14159f, 0.002f);
}
