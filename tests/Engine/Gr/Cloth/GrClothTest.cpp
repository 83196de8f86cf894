// Cloth: set-up and its checks on model data, the fixed-rate step with
// placement following, colliders, welds, levels of detail, the vertex output
// and drawing it through the device.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/Cloth/GrClothInt.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrObstacle.h"
#include "tests/Engine/Gr/Cloth/GrClothTestSupport.h"
#include "tests/Engine/Gr/GrTestEffectDraw.h"

namespace {

// One display frame, half as long as the cloth's fixed step.
constexpr float FRAME_60 = 1.0f / 60.0f;

// An obstacle that can live on the stack: its reference count is only a number that the tests
// read, and reaching 0 deletes nothing. A cloth that holds it must therefore be released before it
// goes out of scope.
class CTestObstacle final : public IGrObstacle {
public:
    CTestObstacle(uint32_t shape, float radius, float length, const Matrix43& place) {
        std::memset(&m_record, 0, sizeof m_record);
        m_record.shape = shape;
        m_record.radius = radius;
        // The length travels as the raw bits of the float inside an integer field. A plain
        // conversion would store 10 as the integer 10 and not as the bits of 10.0f.
        m_record.reserved = std::bit_cast<uint32_t>(length);
        m_record.toWorld = place;
    }
    void Release() override { --m_refs; }
    void AddRef() override { ++m_refs; }
    uint32_t GetMask() const override { return 0; }
    const GrObstacleRecord& GetRecord() const override { return m_record; }
    int m_refs = 1;
    GrObstacleRecord m_record;
};

float Distance(const Coord3f& a, const Coord3f& b) {
    const Coord3f d = a - b;
    return std::sqrt(MathDot(d, d));
}

class GrClothTest : public GrEffectDrawTest {
protected:
    void SetUp() override {
        GrEffectDrawTest::SetUp();
        GrMaterialStartup();
        m_material = GrMaterialCreateBuiltin(Texture(4, 4), 0, 0);
        // The switch and the skinning callback are shared by all cloths, not kept per cloth. They
        // are reset both here and in TearDown, so that a test that changes them does not affect
        // the next one.
        GrClothSetEnabled(true);
        GrClothSetSkinningProc(nullptr);
    }
    // Releases what the test left behind. A test that releases the model or the cloth itself must
    // set the member to null, or it would be released a second time here. The shaders are purged
    // after the material is let go and before the base class tears down.
    void TearDown() override {
        if (m_model)
            m_model->Release();
        if (m_cloth)
            GrClothRelease(m_cloth);
        if (m_material)
            m_material->Release();
        GrClothSetEnabled(true);
        GrClothSetSkinningProc(nullptr);
        GrModelBoundsPassBegin();
        GrMaterialPurgeShaders(true);
        GrEffectDrawTest::TearDown();
    }

    // The cloth of the patch as the only submodel of a model.
    GrCloth* Make(GrTestClothPatch& patch) {
        // Stored in the member before the check, so a refused patch gives the caller null and
        // leaves TearDown no cloth to release.
        m_cloth = patch.Create();
        if (!m_cloth)
            return nullptr;
        // The model takes the cloth through its dynaset, as submodel 0; Update and Write pass that
        // same index. The test keeps its own references to both and releases them separately.
        GrIdObject* geometry = GrClothAsDynaset(m_cloth);
        m_model = GrModelCreate(1, &geometry, &m_material, 0, nullptr, nullptr, 0, nullptr);
        return m_cloth;
    }
    void Update(float seconds, const Matrix43& place, Coord3f wind = {0, 0, 0}) {
        GrClothUpdate(m_cloth, m_model, seconds, 0, wind, place);
    }
    void Write() { GrClothWriteVertices(m_cloth, m_model, 0); }
    // The point set of the level in use now. The result refers to another set once GrClothSetLod
    // has changed the level, so the tests call this afresh.
    ClothPointSet& Level() { return m_cloth->m_cps[m_cloth->m_lodLevel]; }
    // Returns vertex i as floats: position at 0, normal at 3, then tangent at 6 and bitangent at 9
    // where the format has them, and texture coordinates last. The check makes sure that the
    // vertex ends inside the output.
    const float* OutputVertex(uint32_t i) {
        uint32_t bytes = 0;
        const uint8_t* out = GrClothGetOutput(m_cloth, &bytes);
        EXPECT_LE((i + 1) * GrClothGetStride(m_cloth), bytes);
        return reinterpret_cast<const float*>(out + i * GrClothGetStride(m_cloth));
    }

    GrMaterial* m_material = nullptr;
    GrCloth* m_cloth = nullptr;
    GrModel* m_model = nullptr;
    const Matrix43 m_origin = GrTestClothPlacement(0, 0, 0);
};

TEST_F(GrClothTest, ParametersClampToTheirRanges) {
    GrTestClothPatch patch;
    ASSERT_TRUE(Make(patch));
    struct Case {
        int iterations;
        float stretch, compression, follow, damping, wind;
        int wantIterations;
        float wantStretch, wantCompression, wantFollow, wantDamping, wantWind;
    };
    // Stretch and compression go in as give and come out as stiffness, 1 minus the value, then
    // clamped. Stretch 0.25 gives 0.75 and 1.5 gives 0; compression 0.9 would give 0.1 but is held
    // at 0.3. Iterations stay within 1 to 8 and the wind scale within -2 to 2.
    const Case cases[] = {
        {0, 1.5f, 0.9f, 3, -1, 5, 1, 0, 0.3f, 1, 0, 2},
        {20, -1, 0, -2, 2, -5, 8, 1, 1, 0, 1, -2},
        {4, 0.25f, 0.5f, 0.5f, 0.5f, 1, 4, 0.75f, 0.5f, 0.5f, 0.5f, 1},
    };
    for (const Case& c : cases) {
        // The arguments run in a different order from the fields of Case: damping comes second.
        // The fixed values 9, 0 and 7 are out of range too and come back as gravity scale 2,
        // inertia time 1 and end bias 1.
        GrClothSetParams(m_cloth, c.iterations, c.damping, 9, 0, c.stretch, c.compression, 7, c.follow, c.wind);
        const GrClothParams p = GrClothGetParams(m_cloth);
        EXPECT_EQ(p.iterations, c.wantIterations);
        EXPECT_FLOAT_EQ(p.stretchStiffness, c.wantStretch);
        EXPECT_FLOAT_EQ(p.compressionStiffness, c.wantCompression);
        EXPECT_FLOAT_EQ(p.follow, c.wantFollow);
        EXPECT_FLOAT_EQ(p.damping, c.wantDamping);
        EXPECT_FLOAT_EQ(p.windScale, c.wantWind);
        EXPECT_FLOAT_EQ(p.gravityScale, 2);
        EXPECT_FLOAT_EQ(p.inertiaTime, 1);
        EXPECT_FLOAT_EQ(p.endBias, 1);
    }
}

TEST_F(GrClothTest, FormatStrideAndDoubleSidedCounts) {
    struct Case {
        uint32_t uvSets, flags, fvf, stride;
    };
    // Position and normal take 24 bytes, a tangent and a bitangent add 24 more, and two texture
    // sets add 16 to the plain format.
    const Case cases[] = {
        {0, 0, GR_FVF_POSITION | GR_FVF_NORMAL, 24},
        {0, GR_CLOTH_TANGENT_FRAME, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT, 48},
        {2, GR_CLOTH_DOUBLE_SIDED, GR_FVF_POSITION | GR_FVF_NORMAL | 0x300, 40},
    };
    for (const Case& c : cases) {
        GrTestClothPatch patch;
        patch.uvSets = c.uvSets;
        patch.flags = c.flags;
        GrCloth* cloth = patch.Create();
        ASSERT_TRUE(cloth);
        GrDynaset* dynaset = GrClothAsDynaset(cloth);
        EXPECT_EQ(dynaset->GetFvf(), c.fvf);
        EXPECT_EQ(GrClothGetStride(cloth), c.stride);
        // The patch is 4 by 4 vertices, so 9 squares of 2 triangles make 54 indices. Two sides
        // double both counts.
        const uint32_t sides = c.flags & GR_CLOTH_DOUBLE_SIDED ? 2 : 1;
        EXPECT_EQ(dynaset->GetVertexCount(), 16 * sides);
        EXPECT_EQ(dynaset->GetIndexCount(), 54 * sides);
        GrClothRelease(cloth);
    }
    // The back faces index the second copy with the winding reversed, and
    // the second copy's normals point the other way.
    GrTestClothPatch patch;
    patch.flags = GR_CLOTH_DOUBLE_SIDED;
    ASSERT_TRUE(Make(patch));
    const TArray<uint16_t>& indices = m_cloth->m_indices[0];
    // Index 54 is the first one after the front faces. The first back triangle takes the front's
    // corners in the order 2, 1, 0, each moved on by the 16 vertices of the first copy.
    EXPECT_EQ(indices[54], patch.indices[2] + 16);
    EXPECT_EQ(indices[55], patch.indices[1] + 16);
    EXPECT_EQ(indices[56], patch.indices[0] + 16);
    Update(0.1f, m_origin);
    Write();
    for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(OutputVertex(i)[k], OutputVertex(i + 16)[k]);
            EXPECT_EQ(OutputVertex(i)[3 + k], -OutputVertex(i + 16)[3 + k]);
        }
    // Normals of zero would pass the sign comparison above, since 0 equals -0. This makes sure
    // that there is a real normal to compare.
    EXPECT_GT(std::fabs(OutputVertex(5)[5]), 0.5f);
}

TEST_F(GrClothTest, TangentFrameFollowsTheTextureDirections) {
    // u grows along +x and v along -y over the patch: at rest the tangent is
    // +x, the bitangent -y and the normal +z. Without a texture set there is
    // no direction: the tangents stay 0 and nothing turns NaN.
    for (const uint32_t uvSets : {1u, 0u}) {
        GrTestClothPatch patch;
        patch.uvSets = uvSets;
        patch.flags = GR_CLOTH_TANGENT_FRAME;
        ASSERT_TRUE(Make(patch));
        Update(0.1f, m_origin);
        Write();
        // Vertex 9 is in the third row, second column, so it rests at (1, -2, 0).
        const float* v = OutputVertex(9);
        const float expected[12] = {1, -2, 0, 0, 0, 1, uvSets ? 1.0f : 0.0f, 0, 0, 0, uvSets ? -1.0f : 0.0f, 0};
        for (uint32_t k = 0; k < 12; ++k)
            EXPECT_NEAR(v[k], expected[k], 1e-5f) << uvSets << " " << k;
        if (uvSets) {
            EXPECT_FLOAT_EQ(v[12], 0.25f) << "then the texture coordinates";
        }
        // Make overwrites both members on the next pass, so this pass's objects are released here.
        // They are set to null because TearDown would otherwise release the last pair again.
        m_model->Release();
        m_model = nullptr;
        GrClothRelease(m_cloth);
        m_cloth = nullptr;
    }
}

TEST_F(GrClothTest, RefusesRecordsThatDoNotHoldTogether) {
    // Each case names a fault and the function that puts it into a good record. The functions are
    // lambdas without captures, because they are stored as plain function pointers; the arrays
    // they use are static for that reason.
    struct Case {
        const char* what;
        void (*spoil)(GrClothCreateData&);
    };
    // The patch has 16 vertices, so 16 is the first index out of range.
    static const uint16_t badIndex[3] = {0, 1, 16};
    static const GrClothAttraction badAttraction{99, 1};
    static const uint32_t hugeSlot = 0xFFFFFFFF;
    const Case cases[] = {
        {"five texture sets", [](GrClothCreateData& d) { d.uvSets = 5; }},
        {"no vertices", [](GrClothCreateData& d) { d.vertexCount = 0; }},
        {"too many vertices", [](GrClothCreateData& d) { d.vertexCount = 0x10001; }},
        {"double-sided past 16 bits",
         [](GrClothCreateData& d) {
             // 0x8001 vertices fit 16-bit indices on their own, but the second side doubles them
             // to 65538, past the 65536 that such an index can reach.
             d.vertexCount = 0x8001;
             d.flags |= GR_CLOTH_DOUBLE_SIDED;
         }},
        {"index past the vertices",
         [](GrClothCreateData& d) {
             d.indices = badIndex;
             // A whole triangle, so the index range is what is wrong here and not the count.
             d.indexCount = 3;
         }},
        {"partial triangle", [](GrClothCreateData& d) { d.indexCount = 4; }},
        {"null indices", [](GrClothCreateData& d) { d.indices = nullptr; }},
        {"more locked than vertices", [](GrClothCreateData& d) { d.lockedCount = 17; }},
        {"fewer groups than locked vertices", [](GrClothCreateData& d) { d.groupCount = 3; }},
        {"attraction past the vertices",
         [](GrClothCreateData& d) {
             d.attractions = &badAttraction;
             d.attractionCount = 1;
             // Four locked vertices and one attraction make five, which keeps the group count in
             // step and leaves the vertex number as the fault.
             d.groupCount = 5;
         }},
        {"bone slot past the table",
         [](GrClothCreateData& d) {
             d.boneSlots = &hugeSlot;
             d.boneCount = 1;
         }},
        {"tangents without bitangents",
         [](GrClothCreateData& d) {
             static const uint32_t packed[4] = {};
             d.flags |= GR_CLOTH_TANGENT_FRAME;
             // Normals and tangents are supplied while the bitangents are left out, although the
             // flag asks for the whole frame.
             d.restNormals = d.restTangents = packed;
         }},
    };
    for (const Case& c : cases) {
        // A fresh patch for every case keeps the faults from adding up.
        GrTestClothPatch patch;
        GrClothCreateData d = patch.Build();
        c.spoil(d);
        const unsigned failures = DataCheckGetFailures();
        EXPECT_EQ(GrClothCreate(d), nullptr) << c.what;
        // Exactly one more failure: the first failed check ends the set-up, and one bad record is
        // reported once.
        EXPECT_EQ(DataCheckGetFailures(), failures + 1) << c.what;
    }
}

TEST_F(GrClothTest, ConstraintListsAreCheckedWhole) {
    GrTestClothPatch patch;
    ASSERT_TRUE(Make(patch));
    const uint32_t before = Level().constraints.Count();
    const uint16_t one = MathFloatToHalfIeee(1);
    // The rest length is stored as a half float. Welds have to come after the distance
    // constraints, so this order is refused; the same two records the other way round are accepted
    // below.
    const GrClothConstraintRecord weldFirst[2] = {{0, GR_CLOTH_CONSTRAINT_WELD, 1, 2},
                                                  {one, GR_CLOTH_CONSTRAINT_DISTANCE, 2, 3}};
    // Vertex 16 is one past the last vertex of the patch.
    const GrClothConstraintRecord pastEnd[1] = {{one, GR_CLOTH_CONSTRAINT_DISTANCE, 2, 16}};
    const GrClothConstraintRecord badType[1] = {{one, 3, 2, 3}};
    EXPECT_FALSE(GrClothSetConstraints(m_cloth, 0, 2, weldFirst));
    EXPECT_FALSE(GrClothSetConstraints(m_cloth, 0, 1, pastEnd));
    EXPECT_FALSE(GrClothSetConstraints(m_cloth, 0, 1, badType));
    EXPECT_FALSE(GrClothSetConstraints(m_cloth, 1, 1, badType)) << "no coarse level";
    // A refused list leaves the constraints that were there before untouched.
    EXPECT_EQ(Level().constraints.Count(), before);
    const GrClothConstraintRecord ok[2] = {weldFirst[1], weldFirst[0]};
    EXPECT_TRUE(GrClothSetConstraints(m_cloth, 0, 2, ok));
    // One distance constraint comes first, so the welds start at entry 1.
    EXPECT_EQ(Level().weldStart, 1u);
    EXPECT_EQ(Level().constraints[0].index[1], 3);
}

TEST_F(GrClothTest, OneStepPerTwoFramesAtSixtyAndOnePerSlowFrame) {
    GrTestClothPatch patch;
    ASSERT_TRUE(Make(patch));
    std::vector<uint32_t> steps;
    std::vector<float> remaining;
    for (int frame = 0; frame < 6; ++frame) {
        Update(FRAME_60, m_origin);
        steps.push_back(GrClothGetStepCount(m_cloth));
        remaining.push_back(GrClothGetStepRemaining(m_cloth));
    }
    // The first update steps at once; from then on every second one does,
    // and the output factor R = 1 - remaining / step runs 0, 0.5, 0, ...
    EXPECT_EQ(steps, (std::vector<uint32_t>{1, 2, 2, 3, 3, 4}));
    // Frame 0 is left out because the first update steps at once and does not follow the pattern.
    // After that, odd frames have just stepped and have a full step remaining, which gives 0; even
    // frames are halfway, which gives 0.5.
    for (int frame = 1; frame < 6; ++frame)
        EXPECT_NEAR(1 - remaining[frame] / GR_CLOTH_STEP_SECONDS, frame % 2 ? 0.0f : 0.5f, 1e-4f) << frame;
    // A frame of 0.1 s is longer than the step, yet it takes a single step and carries no time
    // over. The count goes from 4 to 7 and never tries to catch up.
    for (int frame = 0; frame < 3; ++frame) {
        Update(0.1f, m_origin);
        EXPECT_EQ(GrClothGetStepRemaining(m_cloth), 0.0f);
    }
    EXPECT_EQ(GrClothGetStepCount(m_cloth), 7u);
}

TEST_F(GrClothTest, GravityPullsTheFreeRowsWhileTheLockedRowHolds) {
    GrTestClothPatch patch;
    ASSERT_TRUE(Make(patch));
    // Four iterations, no damping, gravity and inertia time 1, no give in stretch or compression,
    // full following and no wind. What moves the free rows is gravity alone.
    GrClothSetParams(m_cloth, 4, 0, 1, 1, 0, 0, 0, 1, 0);
    const Matrix43 place = GrTestClothPlacement(10, 0, 0);
    for (int frame = 0; frame < 30; ++frame)
        Update(GR_CLOTH_STEP_SECONDS, place);
    Write();
    // Vertex 1 rests at x = 1 in the locked top row, and the placement adds 10.
    EXPECT_FLOAT_EQ(OutputVertex(1)[0], 11) << "locked to the placement";
    EXPECT_FLOAT_EQ(OutputVertex(1)[2], 0);
    const Coord3f* p = GrClothGetPositions(m_cloth);
    EXPECT_GT(p[13].z, 0.5f) << "gravity pulls along +z";
    // Vertices 9 and 13 are neighbours in one column, 1 apart at rest. Below 1.5 means that the
    // pull of 30 steps was taken up by the constraints.
    EXPECT_LT(Distance(p[9], p[13]), 1.5f) << "the constraints hold the rows together";
}

TEST_F(GrClothTest, PlacementJumpsOverFortyAreFollowedWithoutInertia) {
    GrTestClothPatch patch;
    // With the top row locked, the placement would drag the cloth along through its constraints.
    // Free vertices show only the following and the inertia.
    patch.lockTopRow = false;
    ASSERT_TRUE(Make(patch));
    GrClothSetParams(m_cloth, 1, 0, 0, 1, 0, 0, 0, 0, 0);  // follow 0
    Update(0.1f, m_origin);                                 // placed, at rest
    struct Case {
        float jump;
        bool followed;
    };
    float x = 0;
    // The two jumps lie on either side of the limit of 40. For 39 in 0.1 s the speed is 390, and
    // times the step of 1/30 s squared this gives a push back of about 0.433.
    for (const Case c : {Case{41, true}, Case{39, false}}) {
        const Coord3f before = GrClothGetPositions(m_cloth)[5];
        // Placements add up, 41 and then 80, since a jump is measured from the placement before
        // it.
        x += c.jump;
        Update(0.1f, GrTestClothPlacement(x, 0, 0));
        const float moved = GrClothGetPositions(m_cloth)[5].x - before.x;
        if (c.followed)
            EXPECT_NEAR(moved, c.jump, 1e-3f) << "moved with the model, no inertia";
        else
            // Left behind, and pushed back by the inertia of the move.
            EXPECT_NEAR(moved, -c.jump / 0.1f * GR_CLOTH_STEP_SECONDS * GR_CLOTH_STEP_SECONDS, 1e-3f);
    }
}

TEST_F(GrClothTest, HiddenSubmodelFreezesAndSnapsBackWithoutSwing) {
    GrTestClothPatch patch;
    patch.lockTopRow = false;
    ASSERT_TRUE(Make(patch));
    GrClothSetParams(m_cloth, 1, 0, 1, 1, 0, 0, 0, 0, 0);
    Update(0.1f, m_origin);
    Update(0.1f, m_origin);
    GrModelSetSubmodelVisible(m_model, 0, false);
    // Kept by value, because the positions behind the pointer change once the cloth is visible
    // again.
    const Coord3f frozen = GrClothGetPositions(m_cloth)[5];
    const uint32_t steps = GrClothGetStepCount(m_cloth);
    // While the submodel is hidden no step is taken and no point moves. The cloth only notes that
    // a reset is due when it shows again.
    Update(0.1f, GrTestClothPlacement(5, 0, 0));
    EXPECT_EQ(GrClothGetStepCount(m_cloth), steps);
    EXPECT_EQ(GrClothGetPositions(m_cloth)[5].x, frozen.x);
    EXPECT_TRUE(GrClothGetState(m_cloth) & GR_CLOTH_STATE_RESET_PENDING);
    GrModelSetSubmodelVisible(m_model, 0, true);
    Update(0.1f, GrTestClothPlacement(10, 0, 0));
    EXPECT_FALSE(GrClothGetState(m_cloth) & GR_CLOTH_STATE_RESET_PENDING);
    const Coord3f* p = GrClothGetPositions(m_cloth);
    const Coord3f* q = GrClothGetPreviousPositions(m_cloth);
    // The placement went from 0 over 5 to 10 while the cloth stood still at 0, so it has to catch
    // up the whole 10 and not just the last 5.
    EXPECT_NEAR(p[5].x - frozen.x, 10, 1e-3f) << "followed fully despite follow 0";
    // The velocity is the difference between the current and the previous position, so equal
    // positions mean that the cloth starts again at rest.
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(Distance(p[i], q[i]), 0.0f) << "velocity zeroed";
}

TEST_F(GrClothTest, SwitchOffChangesNothingAndShowsNothing) {
    GrTestClothPatch patch;
    ASSERT_TRUE(Make(patch));
    GrClothSetEnabled(false);
    // The first update of this cloth arrives with the switch off. It neither steps nor places the
    // cloth, and the counts of 0 leave a renderer nothing to draw.
    Update(0.1f, GrTestClothPlacement(3, 0, 0));
    EXPECT_EQ(GrClothGetStepCount(m_cloth), 0u);
    EXPECT_TRUE(GrClothGetState(m_cloth) & GR_CLOTH_STATE_NOT_PLACED);
    EXPECT_EQ(GrClothAsDynaset(m_cloth)->GetVertexCount(), 0u);
    EXPECT_EQ(GrClothAsDynaset(m_cloth)->GetIndexCount(), 0u);
}

TEST_F(GrClothTest, ColliderShapesPushFreePointsOut) {
    GrTestClothPatch patch;
    // A single pair of free points is enough, since the cases move point 1 by hand.
    patch.columns = 2;
    patch.rows = 1;
    patch.lockTopRow = false;
    ASSERT_TRUE(Make(patch));
    // Axis A is the negated third column: these matrices point it along +x.
    Matrix43 alongX{};
    alongX.m[2][0] = 1;
    alongX.m[1][1] = 1;
    alongX.m[0][2] = -1;
    struct Case {
        const char* what;
        uint32_t shape;
        float radius, length;
        Coord3f point, expected;
    };
    // The capsule's start cap is a sphere whose centre lies one radius along the axis, at (1, 0,
    // 0). The point (0.5, 0, 0.5) is pushed away from there to distance 1, so to (1 - 0.7071, 0,
    // 0.7071). Points before the start or past the end of the capsule are left alone. The cylinder
    // also has a start, but it still pushes at 50 although its length is 10.
    const Case cases[] = {
        {"sphere inside", GR_CLOTH_COLLIDER_SPHERE, 2, 0, {1, 0, 0}, {2, 0, 0}},
        {"sphere on its surface", GR_CLOTH_COLLIDER_SPHERE, 2, 0, {0, 2, 0}, {0, 2, 0}},
        {"sphere outside", GR_CLOTH_COLLIDER_SPHERE, 2, 0, {3, 0, 0}, {3, 0, 0}},
        {"plane behind", GR_CLOTH_COLLIDER_PLANE, 0, 0, {-1, 5, 0}, {0, 5, 0}},
        {"plane in front", GR_CLOTH_COLLIDER_PLANE, 0, 0, {1, 5, 0}, {1, 5, 0}},
        {"capsule middle", GR_CLOTH_COLLIDER_CAPSULE, 1, 10, {5, 0.5f, 0}, {5, 1, 0}},
        {"capsule start cap", GR_CLOTH_COLLIDER_CAPSULE, 1, 10, {0.5f, 0, 0.5f}, {0.29289f, 0, 0.70711f}},
        {"behind a capsule", GR_CLOTH_COLLIDER_CAPSULE, 1, 10, {-0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}},
        {"beyond a capsule", GR_CLOTH_COLLIDER_CAPSULE, 1, 10, {10.5f, 0.5f, 0}, {10.5f, 0.5f, 0}},
        {"cylinder far along", GR_CLOTH_COLLIDER_CYLINDER, 1, 10, {50, 0, 0.5f}, {50, 0, 1}},
        {"behind a cylinder", GR_CLOTH_COLLIDER_CYLINDER, 1, 10, {-1, 0, 0.5f}, {-1, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        CTestObstacle obstacle(c.shape, c.radius, c.length, alongX);
        // Written straight into the current positions, and the collision is called directly, so no
        // step, gravity or constraint takes part in the result.
        Level().Current()[1] = c.point;
        GrClothCollide(m_cloth, obstacle);
        const Coord3f got = Level().Current()[1];
        EXPECT_LT(Distance(got, c.expected), 1e-4f) << c.what << ": " << got.x << " " << got.y << " " << got.z;
    }
    // A scaled collider scales its radius; an unknown shape is skipped.
    Matrix43 doubled = alongX;
    // The first column now has length 2, so the radius of 1 counts as 2 and the point at 1 is
    // pushed out to 2.
    doubled.m[2][0] = 2;
    CTestObstacle big(GR_CLOTH_COLLIDER_SPHERE, 1, 0, doubled);
    Level().Current()[1] = {1, 0, 0};
    GrClothCollide(m_cloth, big);
    EXPECT_NEAR(Level().Current()[1].x, 2, 1e-4f);
    // Were shape 7 taken for a sphere, its radius of 5 would push the point from 2 out to 5. It
    // stays at 2.
    CTestObstacle odd(7, 5, 0, alongX);
    GrClothCollide(m_cloth, odd);
    EXPECT_NEAR(Level().Current()[1].x, 2, 1e-4f);
}

TEST_F(GrClothTest, CollidersAreHeldUntilTheClothGoes) {
    GrTestClothPatch patch;
    CTestObstacle obstacle(GR_CLOTH_COLLIDER_SPHERE, 1, 0, GrTestClothPlacement(0, 0, 0));
    // Created without Make, because the cloth is released inside the test to see the count fall
    // from 2 back to 1.
    GrCloth* cloth = patch.Create();
    ASSERT_TRUE(cloth);
    GrClothAddCollider(cloth, &obstacle);
    EXPECT_EQ(obstacle.m_refs, 2);
    GrClothRelease(cloth);
    EXPECT_EQ(obstacle.m_refs, 1);
}

TEST_F(GrClothTest, EndBiasSharesTheCorrection) {
    struct Case {
        float bias;
        float moveA, moveB;  // along x, the pair stretched to length 2
    };
    // The pair has rest length 1 and is stretched to 2, and one iteration takes back 0.8 in both
    // cases. With bias 0 the second vertex moves the whole way; with bias 1 the two share it, 0.4
    // each.
    for (const Case c : {Case{0, 0, -0.8f}, Case{1, 0.4f, -0.4f}}) {
        GrTestClothPatch patch;
        patch.columns = 2;
        patch.rows = 1;
        patch.lockTopRow = false;
        GrCloth* cloth = patch.Create();
        ASSERT_TRUE(cloth);
        const GrClothConstraintRecord biased{MathFloatToHalfIeee(1), GR_CLOTH_CONSTRAINT_BIASED, 0, 1};
        ASSERT_TRUE(GrClothSetConstraints(cloth, 0, 1, &biased));
        // One iteration with gravity 0, so that the movement comes from this one constraint.
        GrClothSetParams(cloth, 1, 0, 0, 1, 0, 0, c.bias, 1, 0);
        ClothPointSet& cps = cloth->m_cps[0];
        // The previous position is set along with the current one. Otherwise the stretch would
        // count as velocity and the step would carry the point further.
        cps.Current()[1] = cps.Previous()[1] = {2, 0, 0};
        ClothSkin skin{{}, &cloth->m_placement};
        GrClothStep(cloth, skin, {0, 0, 0}, false);
        EXPECT_NEAR(cps.Current()[0].x, c.moveA, 1e-5f) << c.bias;
        EXPECT_NEAR(cps.Current()[1].x, 2 + c.moveB, 1e-5f) << c.bias;
        GrClothRelease(cloth);
    }
}

TEST_F(GrClothTest, WeldedVerticesShareOnePositionAndNormal) {
    GrTestClothPatch patch;
    ASSERT_TRUE(Make(patch));
    std::vector<GrClothConstraintRecord> list = patch.constraints;
    // Appended at the end because welds must follow the distance constraints. Vertices 6 and 9 lie
    // diagonally across a square, so at rest they are apart and the weld has something to do.
    list.push_back({0, GR_CLOTH_CONSTRAINT_WELD, 6, 9});
    ASSERT_TRUE(GrClothSetConstraints(m_cloth, 0, static_cast<uint32_t>(list.size()), list.data()));
    GrClothSetParams(m_cloth, 2, 0, 1, 1, 0, 0, 0, 1, 0);
    for (int frame = 0; frame < 5; ++frame)
        Update(0.1f, m_origin, {50, 0, 0});
    Write();
    // The first six floats are the position and the normal. They are compared exactly, since
    // welded vertices must not differ even by rounding or a seam would show.
    for (uint32_t k = 0; k < 6; ++k)
        EXPECT_EQ(OutputVertex(6)[k], OutputVertex(9)[k]) << k;
    EXPECT_EQ(Distance(m_cloth->m_normals[6], m_cloth->m_normals[9]), 0.0f);
}

TEST_F(GrClothTest, CoarseLevelDropsAndRebuildsTheFineVertices) {
    GrTestClothPatch patch;
    ASSERT_TRUE(Make(patch));
    // The coarse level: the top two rows; the bottom rows hang off them.
    const uint16_t coarseIndices[6] = {0, 4, 1, 1, 4, 5};
    // Three weights and three parents for each of the vertices 8 to 15 that the coarse level
    // drops. Vertex 8 is built from 4, 0 and 7 with weights 0.5, 0.25 and 0.25, which add up to 1.
    std::vector<float> weights;
    std::vector<uint16_t> parents;
    for (uint32_t i = 8; i < 16; ++i) {
        weights.insert(weights.end(), {0.5f, 0.25f, 0.25f});
        parents.insert(parents.end(), {static_cast<uint16_t>(i % 4 + 4), static_cast<uint16_t>(i % 4), 7});
    }
    // Three vertices would cut into the top row, whose four vertices are locked.
    EXPECT_FALSE(GrClothSetCoarseLod(m_cloth, 3, 6, coarseIndices, weights.data(), parents.data()))
        << "fewer than the locked vertices";
    ASSERT_TRUE(GrClothSetCoarseLod(m_cloth, 8, 6, coarseIndices, weights.data(), parents.data()));
    EXPECT_FALSE(GrClothSetCoarseLod(m_cloth, 8, 6, coarseIndices, weights.data(), parents.data()))
        << "a second coarse level";
    Update(0.1f, m_origin);
    GrClothSetLod(m_cloth, 5);
    EXPECT_EQ(GrClothGetLod(m_cloth), 1u) << "clamped to the last level";
    Update(0.05f, m_origin);
    const float remaining = GrClothGetStepRemaining(m_cloth);
    GrClothSetLod(m_cloth, 1);
    EXPECT_EQ(GrClothGetStepRemaining(m_cloth), remaining) << "the current level changes nothing";
    Write();
    EXPECT_EQ(GrClothAsDynaset(m_cloth)->GetVertexCount(), 8u);
    EXPECT_EQ(GrClothAsDynaset(m_cloth)->GetIndexCount(), 6u);
    // Level 1 shows the last step's normals without interpolation.
    for (uint32_t i = 4; i < 8; ++i)
        for (uint32_t k = 0; k < 3; ++k)
            EXPECT_EQ(OutputVertex(i)[3 + k], (&m_cloth->m_normals[i].x)[k]);
    const Coord3f* coarse = GrClothGetPositions(m_cloth);
    // Copied by value before the level changes, because the positions are fetched anew for the
    // fine level afterwards.
    const Coord3f p4 = coarse[4], p0 = coarse[0], p7 = coarse[7];
    GrClothSetLod(m_cloth, 0);
    EXPECT_EQ(GrClothGetStepRemaining(m_cloth), 0.0f);
    const Coord3f* fine = GrClothGetPositions(m_cloth);
    // The same blend that the weights and parents describe for vertex 8, worked out from the
    // coarse positions just before the switch.
    const Coord3f expected = p4 * 0.5f + p0 * 0.25f + p7 * 0.25f;
    EXPECT_LT(Distance(fine[8], expected), 1e-5f);
    EXPECT_EQ(Distance(GrClothGetPreviousPositions(m_cloth)[8], expected), 0.0f) << "rebuilt at rest";
    // The fine level needs a normal for each of its 16 vertices again.
    EXPECT_EQ(m_cloth->m_normals.Count(), 16u);
}

// What the debug drawing hands its hooks.
struct DebugCounts {
    int lines = 0, boxes = 0, welds = 0;
    float longest = 0;
};
// Lives outside the test because the hooks are lambdas without captures and have no other place to
// leave their counts.
DebugCounts s_debug;

TEST_F(GrClothTest, DebugDrawingGoesToTheHooks) {
    GrTestClothPatch patch;
    patch.flags = GR_CLOTH_TANGENT_FRAME;
    ASSERT_TRUE(Make(patch));
    std::vector<GrClothConstraintRecord> list = patch.constraints;
    list.push_back({0, GR_CLOTH_CONSTRAINT_WELD, 6, 9});
    ASSERT_TRUE(GrClothSetConstraints(m_cloth, 0, static_cast<uint32_t>(list.size()), list.data()));
    CTestObstacle capsule(GR_CLOTH_COLLIDER_CAPSULE, 1, 10, GrTestClothPlacement(0, 0, 5));
    GrClothAddCollider(m_cloth, &capsule);
    GrClothSetParams(m_cloth, 1, 0, 1, 1, 0, 0, 0, 1, 0);
    Update(0.1f, m_origin);
    Update(0.1f, m_origin);
    GrClothSetDebugHooks({[](const Coord3f& a, const Coord3f& b, uint32_t) {
                              ++s_debug.lines;
                              s_debug.longest = std::fmax(s_debug.longest, Distance(a, b));
                          },
                          [](const Coord3f&, float halfSize, uint32_t) {
                              ++s_debug.boxes;
                              // Welds are told apart by the size of their box, half a side being
                              // 0.15. The bool adds 1 for each one found.
                              s_debug.welds += halfSize == 0.15f;
                          }});
    struct Case {
        uint32_t flags;
        int lines, boxes, welds;
        float longest;
    };
    const uint32_t distances = static_cast<uint32_t>(patch.constraints.size());  // 24, rest length 1
    // The 4 by 4 patch has 12 horizontal and 12 vertical constraints. Each draws a line and two
    // boxes, and the weld adds one box, so 49. With a tangent frame every vertex draws three lines
    // of length 1, so 48. The capsule draws one line along its length of 10 and a box at either
    // end.
    const Case cases[] = {
        {GR_CLOTH_DEBUG_CONSTRAINTS, 24, 2 * 24 + 1, 1, 1},
        {GR_CLOTH_DEBUG_NORMALS, 3 * 16, 0, 0, 1},
        {GR_CLOTH_DEBUG_COLLIDERS, 1, 2, 0, 10},
    };
    EXPECT_EQ(distances, 24u);
    for (const Case& c : cases) {
        // Reset before each case, or the counts of the previous flag would be added in.
        s_debug = {};
        GrClothDebugDraw(m_cloth, c.flags);
        EXPECT_EQ(s_debug.lines, c.lines) << c.flags;
        EXPECT_EQ(s_debug.boxes, c.boxes) << c.flags;
        EXPECT_EQ(s_debug.welds, c.welds) << c.flags;
        EXPECT_NEAR(s_debug.longest, c.longest, 1e-3f) << c.flags;
    }
    // The hooks outlast this test, so they are cleared before another one can draw into these
    // counters.
    GrClothSetDebugHooks({});
    // TearDown runs only after the locals of the test are gone, which would be too late for a
    // cloth that still holds the capsule. Setting both members to null keeps TearDown from
    // releasing them again.
    GrClothRelease(m_cloth);  // before the obstacle goes
    m_cloth = nullptr;
    m_model->Release();
    m_model = nullptr;
}

// Skinning from the model runtime: the locked row follows its bone, and
// attraction entries blend the output toward the skinned pose.
Matrix43 s_bones[1];
const uint32_t s_remap[1] = {0};
// Answers for any model and submodel with one bone matrix and a table that maps slot 0 to bone 0.
// Both arrays are static, so the pointers stay valid after the call.
bool FakeSkinning(GrModel*, uint32_t, GrModelSkinning* out) {
    *out = {s_bones, 1, s_remap, 1};
    return true;
}

TEST_F(GrClothTest, LockedVerticesFollowTheirBonesAndAttractionBlends) {
    GrTestClothPatch patch;
    patch.attractions = {{4, 1.0f}};  // the first free vertex is pulled fully onto its skinned rest
    ASSERT_TRUE(Make(patch));
    // The bone stands at x = 3 while the placement stays at the origin, so the x of a vertex tells
    // which of the two it followed.
    s_bones[0] = GrTestClothPlacement(3, 0, 0);
    GrClothSetSkinningProc(&FakeSkinning);
    GrClothSetParams(m_cloth, 1, 0, 1, 1, 0, 0, 0, 1, 0);
    for (int frame = 0; frame < 4; ++frame)
        Update(0.1f, m_origin);
    Write();
    // Vertex 2 rests at x = 2 and the bone adds 3. With the placement it would still be at 2.
    EXPECT_FLOAT_EQ(OutputVertex(2)[0], 5) << "locked vertex on its bone";
    // Vertex 4 rests at (0, -1, 0), so its skinned rest is (3, -1, 0). The full weight puts the
    // output exactly there although the vertex is free and gravity is on.
    EXPECT_FLOAT_EQ(OutputVertex(4)[0], 3);
    EXPECT_FLOAT_EQ(OutputVertex(4)[1], -1);
    EXPECT_FLOAT_EQ(OutputVertex(4)[2], 0) << "attracted vertex on its skinned rest";
    EXPECT_GT(OutputVertex(13)[2], 0.1f) << "free vertices fall";
}

// The device draws the cloth's indexed triangles from its written vertices
// every frame; the null device checks every index against the vertices
// given. (The model's part is what GrClothUpdate reads of it.)
using GrClothDrawTest = GrEffectDrawTest;

TEST_F(GrClothDrawTest, DrawsBothSidesEveryFrame) {
    GrTestClothPatch patch;
    patch.flags = GR_CLOTH_DOUBLE_SIDED;
    GrCloth* cloth = patch.Create();
    ASSERT_TRUE(cloth);
    // A hand-made view takes the place of a model, which lets the test drive GrClothAdvance and
    // GrClothWrite directly.
    const ClothModelView view{nullptr, 0, true, 0};
    const Matrix43 place = GrTestClothPlacement(0, 0, 0);
    // Advance, write and draw run in this order, since the device reads the vertices just written.
    // At 60 frames a second the third of these frames takes no step, yet it must still be written
    // and drawn.
    for (int frame = 0; frame < 4; ++frame) {
        GrClothAdvance(cloth, view, FRAME_60, {0, 0, 0}, place);
        GrClothWrite(cloth, view);
        EXPECT_EQ(DrawFrame(GrClothAsDynaset(cloth)), 1u) << frame;
        // Both sides together have 2 * 16 = 32 vertices and 2 * 54 = 108 indices, which are 36
        // triangles.
        EXPECT_TRUE(DrewCounts(32, 36)) << frame;
    }
    EXPECT_TRUE(GrClothAsDynaset(cloth)->IsWorldSpace());
    GrClothRelease(cloth);
}

}  // namespace
