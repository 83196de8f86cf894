// Frustum objects on the null device: one object per view, spares reused
// oldest first with fresh ids, the planes, corners and footprint of
// perspective and orthographic frustums, the readers, culling against a
// captured frustum, and the override frustum rebuilt on every set.

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrTrans.h"
#include "tests/Engine/Gr/GrTransStacks.h"
#include "tests/Engine/Gr/GrTestSupport.h"

namespace {


// Builds frustums from the view and projection stacks and checks their geometry, their lifetime
// and the override object. The fixture pushes an identity matrix on every stack, so a test changes
// only its own level, and TearDown pops them again before it releases the stacks and the device.
// GrTransGetFrustum returns one cached object until the view or the projection changes; the next
// call then builds from the current matrices. The remaining tests read that object through its
// fields, its id or the reader functions.
class GrFrustumTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        ASSERT_NE(Create(), nullptr);
        GrTransAddRef();
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t) {
            GrTransPush(t);
            GrTransLoadIdentity(t);
        }
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the pushed levels go first, then the reference on the stacks,
        // then the device.
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
            GrTransPop(t, 1);
        GrTransRelease();
        GrDeviceTest::TearDown();
    }

    // View identity; the frustum through the far rectangle (−1, −1, 1, 1)
    // at depth far.
    static void Perspective(float nearDist, float farDist) {
        // The rectangle lies at the far distance, so the near one is scaled by near / far: with
        // 0.5 and 1 its edges are at -0.5 and 0.5.
        const float rect[4] = {-1, -1, 1, 1};
        GrTransLoadIdentity(PROJ);
        GrTransFrustum(PROJ, rect, nearDist, farDist);
    }
};

// Compares only as many elements as the list holds, so the array must be at least that long.
// Callers pass the address of a corner's x, which reads x, y and z as consecutive floats.
void ExpectNear(const float* a, std::initializer_list<float> b, float tolerance = 1e-4f) {
    int i = 0;
    for (float v : b) {
        EXPECT_NEAR(a[i], v, tolerance) << "element " << i;
        ++i;
    }
}

}  // namespace

TEST_F(GrFrustumTest, OneObjectUntilTheProjectionOrViewChanges) {
    Perspective(0.5f, 1);
    GrFrustum* f = GrTransGetFrustum();
    EXPECT_EQ(f->GetType(), DDI_ID_MATRIX);
    EXPECT_EQ(GrTransGetFrustum(), f);
    const Coord3f t = {1, 0, 0};
    GrTransTranslate(WORLD, &t);
    EXPECT_EQ(GrTransGetFrustum(), f) << "the world stack does not touch it";
    EXPECT_FLOAT_EQ(f->m_corners[0].x, 0);
    GrTransTranslate(VIEW, &t);
    // The dropped object was the spare the rebuild takes again.
    GrFrustum* g = GrTransGetFrustum();
    // Moving the view by +1 in x shifts the world past the eye, so the eye itself, corner 0, lands
    // at world x = -1.
    EXPECT_FLOAT_EQ(g->m_corners[0].x, -1) << "built from the new view";

    // A load is a change too: the new object sees the loaded view.
    const float r0[4] = {1, 0, 0, -7}, r1[4] = {0, 1, 0, 0}, r2[4] = {0, 0, 1, 0};
    // The fourth element of each row is the translation; -7 in x puts the eye at +7.
    GrTransLoadRows(VIEW, r0, r1, r2);
    GrFrustum* h = GrTransGetFrustum();
    EXPECT_FLOAT_EQ(h->m_corners[0].x, 7);
}

TEST_F(GrFrustumTest, HeldFrustumsGoToTheSpareListAndAreReusedOldestFirst) {
    Perspective(0.5f, 1);
    GrFrustum* a = GrTransGetFrustum();
    a->AddRef();  // a camera holds it
    const Coord3f t = {1, 0, 0};
    GrTransTranslate(VIEW, &t);
    // The cache and the camera held one reference each; the view change dropped the cache's, which
    // leaves the camera's.
    EXPECT_EQ(a->GetRefCount(), 1u) << "the cache let go";
    EXPECT_EQ(a->GetType(), DDI_ID_MATRIX) << "still registered for its holder";
    GrFrustum* b = GrTransGetFrustum();
    b->AddRef();
    GrTransTranslate(VIEW, &t);
    GrTransReleaseFrustum(a);
    // The last release takes the object out of the id registry, so its old id no longer leads to
    // it, but the object itself stays allocated as a spare.
    EXPECT_EQ(a->GetId(), DDI_INVALID_ID);
    EXPECT_EQ(a->GetType(), DDI_IDS);
    // The second view change already made the cache drop b, so this release frees its last
    // reference and queues it behind a.
    GrTransReleaseFrustum(b);

    GrFrustum* c = GrTransGetFrustum();
    EXPECT_EQ(c, a) << "oldest spare first";
    EXPECT_EQ(c->GetType(), DDI_ID_MATRIX);
    EXPECT_NE(c->GetId(), DDI_INVALID_ID);
    // Two view translations of +1 have been applied by now, so the eye is at -2; the old contents
    // of a must not show through.
    EXPECT_FLOAT_EQ(c->m_corners[0].x, -2) << "rebuilt from the current view";
    GrTransTranslate(VIEW, &t);
    // Dropping c puts it at the end of the spares, behind b, so b is now the oldest.
    EXPECT_EQ(GrTransGetFrustum(), b);
}

TEST_F(GrFrustumTest, PerspectivePlanesCornersAndExtents) {
    Perspective(0.5f, 1);
    const GrFrustum* f = GrTransGetFrustum();
    // Corner 0 is the apex of a perspective frustum, and corners 1 to 4 are those of the far
    // rectangle.
    ExpectNear(&f->m_corners[0].x, {0, 0, 0});
    ExpectNear(&f->m_corners[1].x, {-1, -1, 1});
    ExpectNear(&f->m_corners[3].x, {1, 1, 1});
    // The plane normals point outwards, so a point inside gives negative values. The side planes
    // lean at 45 degrees because the far half width equals the far distance, hence 1 / sqrt(2) =
    // 0.7071.
    ExpectNear(f->m_planes[0], {-0.7071f, 0, -0.7071f, 0});
    ExpectNear(f->m_planes[1], {0, -0.7071f, -0.7071f, 0});
    ExpectNear(f->m_planes[2], {0.7071f, 0, -0.7071f, 0});
    ExpectNear(f->m_planes[3], {0, 0.7071f, -0.7071f, 0});
    ExpectNear(f->m_planes[4], {0, 0, 1, -1});
    ExpectNear(GrFrustumGetFootprint(f), {-1, -1, 1, 1});

    float n, fa, l, r, t, b;
    uint32_t perspective;
    GrMatrix view;
    GrFrustumGetProjectionInfo(f, &n, &fa, &l, &r, &t, &b, &perspective, &view);
    const float info[6] = {n, fa, l, r, t, b};
    // The four edges come back at the near distance in the order left, right, top, bottom: 1 * 0.5
    // / 1 = 0.5.
    ExpectNear(info, {0.5f, 1, -0.5f, 0.5f, 0.5f, -0.5f});
    EXPECT_EQ(perspective, 1u);
    EXPECT_EQ(GrFrustumIsOrthographic(f), 0u);

    // Every corner lies on the planes that pass through it.
    for (int p = 0; p < 4; ++p)
        for (const Coord3f& c : {f->m_corners[0], f->m_corners[p + 1]})
            EXPECT_NEAR(f->m_planes[p][0] * c.x + f->m_planes[p][1] * c.y + f->m_planes[p][2] * c.z +
                            f->m_planes[p][3],
                        0, 1e-5f);
}

TEST_F(GrFrustumTest, OrthographicCornerZeroIsTheNearFaceCentre) {
    const float rect[4] = {0, 0, 4, 2};
    GrTransLoadIdentity(PROJ);
    GrTransOrtho(PROJ, rect, 0, 10);
    const GrFrustum* f = GrTransGetFrustum();
    // The answer is the matrix flag itself, not 1, so callers should test for nonzero.
    EXPECT_EQ(GrFrustumIsOrthographic(f), GR_MATRIX_ORTHOGRAPHIC);
    // Parallel sides have no apex, so corner 0 holds the middle of the rectangle at the near
    // depth: (0 + 4) / 2 = 2 and (0 + 2) / 2 = 1.
    ExpectNear(&f->m_corners[0].x, {2, 1, 0});
    ExpectNear(&f->m_corners[1].x, {0, 0, 10});
    ExpectNear(&f->m_corners[3].x, {4, 2, 10});
    ExpectNear(f->m_planes[0], {-1, 0, 0, 0});
    ExpectNear(f->m_planes[2], {1, 0, 0, -4});
    ExpectNear(f->m_planes[3], {0, 1, 0, -2});
    ExpectNear(f->m_planes[4], {0, 0, 1, -10});
    float n, fa, l, r, t, b;
    uint32_t perspective;
    GrFrustumGetProjectionInfo(f, &n, &fa, &l, &r, &t, &b, &perspective, nullptr);
    const float info[4] = {l, r, t, b};
    ExpectNear(info, {0, 4, 2, 0});
    EXPECT_EQ(perspective, 0u);
}

TEST_F(GrFrustumTest, CapturedFrustumCullsBounds) {
    // 90° wide, near 1, far 100.
    const float rect[4] = {-100, -100, 100, 100};
    GrTransLoadIdentity(PROJ);
    GrTransFrustum(PROJ, rect, 1, 100);
    uint32_t id;
    const float(*planes)[4];
    float depth;
    GrFrustumGetPlanes(GrTransGetFrustum(), &id, &planes, &depth);
    // The depth is the distance between the near and the far plane: 100 - 1 = 99.
    EXPECT_FLOAT_EQ(depth, 99);
    GrBound b;
    const float sphere[4] = {0, 0, 10, 1};
    GrBoundSetSphere(&b, sphere);
    float nearDepth = 0;
    ASSERT_TRUE(GrBoundCullFrustum(&b, planes, depth, &nearDepth));
    // The nearest point of the sphere is at z = 10 - 1 = 9, which is 8 past the near plane: 8 / 99
    // = 0.0808.
    EXPECT_NEAR(nearDepth, 0.0808f, 1e-4f);
    // The sphere now begins at z = 101.5 - 1 = 100.5, wholly beyond the far plane at 100.
    b.m_center.z = 101.5f;
    EXPECT_FALSE(GrBoundCullFrustum(&b, planes, depth, nullptr));
}

TEST_F(GrFrustumTest, MatricesByIdAndViewProjection) {
    Perspective(1, 10);
    const Coord3f eye = {3, 0, 0};
    const Coord3f shift = {-3, 0, 0};
    GrTransTranslate(VIEW, &shift);
    const GrFrustum* f = GrTransGetFrustum();
    float view44[16], proj44[16], range[2], info[6];
    Coord3f at;
    GrFrustumGetMatricesById(f->GetId(), view44, proj44, &at, range, info);
    EXPECT_NEAR(at.x, eye.x, 1e-5f);
    EXPECT_EQ(range[1], 10.0f);
    EXPECT_NEAR(info[2], -0.1f, 1e-6f);  // the near rectangle: far one scaled by n/f

    // A world point on the far plane, straight ahead: clip (0, 0, w, w).
    float vp[16];
    // The matrix is laid out for row vectors: each clip component sums the point times one column.
    // The far plane must map to z / w = 1.
    GrFrustumGetViewProjection44(f, vp);
    const float p[4] = {3, 0, 10, 1};
    float clip[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            clip[c] += p[r] * vp[r * 4 + c];
    EXPECT_NEAR(clip[0], 0, 1e-5f);
    EXPECT_NEAR(clip[2] / clip[3], 1, 1e-5f);

    // Mirrored in z = 0: the point below the ground maps where p does.
    GrFrustumGetMirroredViewProjection44(f, vp);
    const float mirrored[4] = {3, 0, -10, 1};
    float clip2[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            clip2[c] += mirrored[r] * vp[r * 4 + c];
    EXPECT_NEAR(clip2[2] / clip2[3], 1, 1e-5f);
}

TEST_F(GrFrustumTest, TheOverrideFrustumIsRebuiltOnEverySet) {
    Perspective(1, 100);
    // Without an override the id passed in comes back unchanged, as it does later when the second
    // argument is false or the override is switched off.
    EXPECT_EQ(GrTransSelectFrustumId(42, true), 42u) << "none yet";
    const Coord3f up = {0, 1, 0}, eyeA = {0, 0, 0}, targetA = {0, 0, 1};
    GrTransSetOverrideFrustum(&eyeA, &targetA, &up);
    GrTransSetUseOverrideFrustum(true);
    const uint32_t id = GrTransSelectFrustumId(42, true);
    EXPECT_NE(id, 42u);
    EXPECT_EQ(GrTransSelectFrustumId(42, false), 42u);
    const GrFrustum* o = static_cast<const GrFrustum*>(IGrIdDeref(DDI_ID_MATRIX, id));
    EXPECT_EQ(GrFrustumGetDepthRange(o)[1], 16384.0f);

    // Looking back along -z from (0, 0, 50): the apex and the far plane move.
    const Coord3f eyeB = {0, 0, 50}, targetB = {0, 0, 0};
    GrTransSetOverrideFrustum(&eyeB, &targetB, &up);
    EXPECT_EQ(GrTransSelectFrustumId(42, true), id) << "the same object";
    ExpectNear(&o->m_corners[0].x, {0, 0, 50});
    // The plane -z - 50 = 0 lies at z = -50, which is 100 in front of the eye at z = 50, the far
    // distance of the projection.
    ExpectNear(o->m_planes[4], {0, 0, -1, -50});
    EXPECT_NEAR(o->m_corners[1].z, -50, 1e-3f);
    GrTransSetUseOverrideFrustum(false);
    EXPECT_EQ(GrTransSelectFrustumId(42, true), 42u);
}
