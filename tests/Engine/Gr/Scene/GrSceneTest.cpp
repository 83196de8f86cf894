// Scenes and cameras on the null device: area selection with half-open
// boxes, the object index with its capacity and filter, model lists, and
// the camera's captures with their view cuts, pass flags, scene cell and
// the snapped shadow view.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <string>
#include <vector>

#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrCompute.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Drives the scene and camera API through its public calls and checks the results in the returned
// values and in the scene, camera and compute fields. The fixture starts the scene system before
// it creates the device, pushes an identity matrix on each transform stack and sets one projection
// with far plane 100, which later tests rely on. Tests that need another eye or direction
// overwrite the view through View() and then capture. Each fixture test shares m_scene, and
// TearDown releases it before popping the stacks and ending the device. The compute tests count
// callback runs in one global counter, so they reset it first. The last test stands outside the
// fixture because it must see the device's hooks before the scene system starts.
class GrSceneTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        GrSceneStartup();
        ASSERT_TRUE(Create());
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t) {
            // The push keeps whatever the stack held before, so the identity load below changes
            // only the new top and TearDown's single pop per stack undoes it.
            GrTransPush(t);
            GrTransLoadIdentity(t);
        }
        const float rect[4] = {-100, -100, 100, 100};
        GrTransFrustum(GR_TRANSFORM_PROJECTION, rect, 1, 100);
        m_scene = GrSceneCreate();
    }
    void TearDown() override {
        m_scene->Release();
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
            GrTransPop(t, 1);
        GrDeviceTest::TearDown();
    }

    // A view whose eye is at (x, 0, 0) looking along dir (rows right, up,
    // forward; the forward row as given).
    static void View(float x, Coord3f dir) {
        // The fourth element of each row is minus the dot product of that row with the eye. With
        // the eye at (x, 0, 0) only the row's first element counts: -dir.y gives dir.y * x, and
        // dir.x gives -(dir.x * x).
        const float r0[4] = {0, 0, 1, 0}, r1[4] = {-dir.y, dir.x, 0, dir.y * x};
        const float r2[4] = {dir.x, dir.y, dir.z, -(dir.x * x)};
        GrTransLoadRows(GR_TRANSFORM_VIEW, r0, r1, r2);
    }

    GrScene* m_scene = nullptr;
};

// Tests the pointer's numeric value and never dereferences it, so the index test can store plain
// integers as objects.
bool OnlyEven(void*, void* object) { return reinterpret_cast<uintptr_t>(object) % 2 == 0; }

}  // namespace

TEST_F(GrSceneTest, AreasAreChosenByHalfOpenBoxesWithAreaZeroAsTheFallback) {
    const Coord3f anywhere = {5, 5, 5};
    EXPECT_EQ(GrSceneGetAreaAtPoint(m_scene, &anywhere), m_scene->m_areas[0]);
    GrSceneArea* room = MemNew<GrSceneArea>(MemCategoryGetGr());
    room->boxes.Add({{0, 0, 0}, {10, 10, 10}});
    m_scene->m_areas.Add(room);
    // The lower corner belongs to the box and the upper one does not, so x = 10 alone puts onMax
    // outside although its y and z are well within.
    const Coord3f onMin = {0, 0, 0}, onMax = {10, 5, 5};
    EXPECT_EQ(GrSceneGetAreaAtPoint(m_scene, &onMin), room);
    EXPECT_EQ(GrSceneGetAreaAtPoint(m_scene, &onMax), m_scene->m_areas[0]);
    // A GrBox holds half extents first and the centre second. The first spans 4 to 6 on each axis
    // and fits the room; the second spans -1 to 11 in x, sticks out on both sides and so falls
    // back to area 0.
    const GrBox inside = {{1, 1, 1}, {5, 5, 5}}, across = {{6, 1, 1}, {5, 5, 5}};
    EXPECT_EQ(GrSceneGetCellForBox(m_scene, &inside), room);
    EXPECT_EQ(GrSceneGetCellForBox(m_scene, &across), m_scene->m_areas[0]);
}

TEST_F(GrSceneTest, TheObjectIndexQueriesUnderItsCapacityAndFilter) {
    std::vector<void*> entries;
    for (uintptr_t i = 1; i <= 6; ++i) {
        // The boxes are centred at x = 10, 20 up to 60 with half extent 1. The stored objects are
        // 2, 4, 6, 9, 11 and 13: the added 1 for i above 3 makes the last three odd, for the
        // filter to reject.
        const GrBox box = {{1, 1, 1}, {static_cast<float>(i) * 10, 0, 0}};
        entries.push_back(GrSceneInsertObject(m_scene, &box, reinterpret_cast<void*>(i * 2 + (i > 3))));
    }
    // The range ends at x = 35, between the third box (29 to 31) and the fourth (39 to 41), which
    // gives the count of 3.
    const Coord3f min = {0, -5, -5}, max = {35, 5, 5};
    void* found[8];
    EXPECT_EQ(GrSceneQueryObjects(m_scene, &min, &max, found, 8, 1, nullptr, nullptr), 3u);
    EXPECT_EQ(GrSceneQueryObjects(m_scene, &min, &max, found, 8, 0, nullptr, nullptr), 0u) << "not enabled";
    CLogCapture log;
    // A capacity of 0 with three matches returns 0 and logs one line, rather than writing to the
    // array.
    EXPECT_EQ(GrSceneQueryObjects(m_scene, &min, &max, found, 0, 1, nullptr, nullptr), 0u);
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("RTree max object query count exceed"), std::string::npos);

    const GrBox moved = {{1, 1, 1}, {100, 0, 0}};
    // Moving and removing take the handle that the insert returned, not the object pointer stored
    // under it.
    GrSceneMoveObject(m_scene, entries[0], &moved);
    GrSceneRemoveObject(m_scene, entries[1]);
    GrSceneRemoveObject(m_scene, nullptr);
    // After the move object 2 sits at x = 100, still inside this range, and object 4 is gone. That
    // leaves 2, 6, 9, 11 and 13, of which the filter passes two.
    const Coord3f wide = {-1000, -5, -5}, far = {1000, 5, 5};
    TArray<void*> all;
    GrSceneQueryObjectsArray(m_scene, &wide, &far, &all, &OnlyEven, nullptr);
    EXPECT_EQ(all.Count(), 2u) << "2 and 6 left of the even ones";
}

TEST_F(GrSceneTest, CapturesCutTheViewAt120UnitsOrPast45Degrees) {
    GrCamera* camera = GrCameraCreateWithOcclusion();
    GrCameraSetScene(camera, m_scene);
    // The order of the steps matters, since each capture is compared with the one before it. The
    // step to 239.99 cuts because it lies 120 from 119.99, not because of its distance from the
    // origin.
    struct Step {
        const char* what;
        float x;
        Coord3f dir;
        uint32_t cut;
    } steps[] = {
        {"the first capture compares with the origin and +x", 0, {1, 0, 0}, 0},
        {"119.99 units", 119.99f, {1, 0, 0}, 0},
        {"120 more", 239.99f, {1, 0, 0}, 1},
        {"a turn to cosine 0.7071", 239.99f, {0.7071f, 0.7071f, 0}, 0},
        {"and back", 239.99f, {1, 0, 0}, 0},
        {"a turn a little further", 239.99f, {0.70709f, 0.70712f, 0}, 1},
    };
    for (const Step& s : steps) {
        View(s.x, s.dir);
        GrCameraCaptureFrustum(camera);
        EXPECT_EQ(camera->m_viewCut, s.cut) << s.what;
    }
    EXPECT_EQ(camera->m_occlusion->cell, m_scene->m_areas[0]);
    EXPECT_EQ(camera->m_occlusion->projection[6], 0.0f) << "perspective";
    float range[2];
    GrCameraGetDepthRange(range, camera);
    // The far distance comes from the projection set in SetUp, taken over by the captures above.
    EXPECT_EQ(range[1], 100.0f);

    GrCameraSetPassFlags(camera, 0x3);
    EXPECT_ASSERTION(GrCameraSetPassFlags(camera, 0x100),
                     "(flags == (unsigned)-1) || !(flags & ~GrSubmodelInfo::PASS_FLAG_MASK)");
    GrCamera* bare = GrCameraCreate();
    // A camera has no frustum until its first capture, so asking a fresh one for its depth range
    // asserts.
    EXPECT_ASSERTION(GrCameraGetDepthRange(range, bare), "frustum");
    bare->Release();
    camera->Release();
}

TEST_F(GrSceneTest, TheShadowViewSnapsToTexelsAndRestoresTheStacks) {
    GrCamera* shadow = GrCameraCreate();
    const GrMatrix* view = GrTransGetMatrix(GR_TRANSFORM_VIEW);
    const Coord3f light = {0, 0, -1};
    const float fraction[2] = {0.5f, 0.5f};
    float vp[16];
    // Focus points a fraction of a texel apart map the same world point to
    // the same place, give or take whole texels.
    const auto project = [&](Coord3f focus) {
        // Each call overwrites vp, so the lambda works out its result before the next capture.
        GrCameraCaptureShadowView(shadow, &focus, &light, 0.5f, 200, fraction, vp);
        const float p[4] = {3.3f, 7.1f, 0, 1};
        float x = 0;
        // The point is a row vector, so clip x is its product with the first column, elements 0,
        // 4, 8 and 12.
        for (int r = 0; r < 4; ++r)
            x += p[r] * vp[r * 4];
        return x;
    };
    const float a = project({10, 20, 0});
    const float b = project({10.1f, 20.05f, 0});
    // Clip x spans 2 over the map width (320 × 0.5 texels of 0.5): one
    // texel is 2 / 160.
    const float texel = 2.0f / 160;
    // The focus moves by 0.1 and 0.05 units against a texel of 0.5. Without snapping the quotient
    // would be a fraction of a texel; with it, a whole number, zero included.
    const float texels = (b - a) / texel;
    EXPECT_NEAR(texels, std::round(texels), 1e-3f);
    // This compares addresses and not the matrices' contents.
    EXPECT_EQ(GrTransGetMatrix(GR_TRANSFORM_VIEW), view) << "the stacks are back";
    EXPECT_EQ(GrFrustumIsOrthographic(shadow->m_frustum), GR_MATRIX_ORTHOGRAPHIC);
    shadow->Release();
}

namespace {

// Atomic because several threads trigger at once; relaxed order is enough, as the total is read
// only after the joins.
std::atomic<unsigned> s_runs{0};
void CountRun(void*) { s_runs.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

TEST_F(GrSceneTest, ComputesRunOncePerFrameWhateverTriggersThem) {
    s_runs = 0;
    GrCompute* compute = GrComputeCreate(&CountRun, nullptr, 0);
    EXPECT_TRUE(IGrComputeTriggerForPass(compute, 0)) << "a new compute runs at its first trigger";
    EXPECT_FALSE(IGrComputeTriggerForPass(compute, 0));
    GrComputeAdvanceFrame();
    // Racing triggers of one frame run it once.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                IGrComputeTriggerForPass(compute, 0);
        });
    for (std::thread& thread : threads)
        thread.join();
    // One run came from the first trigger and one from the 2000 racing triggers after the frame
    // advanced.
    EXPECT_EQ(s_runs.load(), 2u);
    EXPECT_TRUE(IGrDeviceTakeComputeActivity()) << "a run sets the device's activity flag";
    EXPECT_FALSE(IGrDeviceTakeComputeActivity());

    // Starting from the highest 32-bit value, one advance would wrap to 0, and the stamp goes on
    // to 1.
    GrComputeSetFrame(0xFFFFFFFF);
    GrComputeAdvanceFrame();
    EXPECT_EQ(GrComputeGetFrame(), 1u) << "the stamp skips 0";

    GrComputeSetFlags(compute, GR_COMPUTE_SKIP_SHADOW_PASSES | GR_COMPUTE_SKIP_BIT8_PASSES, true);
    // The compute has not yet run in frame 1, so these refusals come from its flags. The last
    // trigger succeeding proves that none of them used up the frame's run.
    EXPECT_FALSE(IGrComputeTriggerForPass(compute, 0x10));
    EXPECT_FALSE(IGrComputeTriggerInView(compute, 0x80, nullptr, 0));
    EXPECT_FALSE(IGrComputeTriggerForPass(compute, 0x100));
    EXPECT_TRUE(IGrComputeTriggerInView(compute, 0x100, nullptr, 0)) << "bit 2 is for gathers only";
    // The new frame makes the compute due again, so the refusal after the detach cannot be put
    // down to its having run already.
    GrComputeAdvanceFrame();
    GrComputeDetach(compute);
    EXPECT_FALSE(IGrComputeTriggerForPass(compute, 0));
    compute->Release();
}

TEST_F(GrSceneTest, TheScenesComputesRunForTheViewsThatSeeThem) {
    s_runs = 0;
    GrCompute* ahead = GrComputeCreate(&CountRun, nullptr, 0);
    GrCompute* behind = GrComputeCreate(&CountRun, nullptr, 0);
    GrCompute* skipped = GrComputeCreate(&CountRun, nullptr, 0x100);
    // The view is still the identity looking along +z with far plane 100, so z = 50 is in view and
    // z = -50 is behind the eye.
    const Coord3f a = {0, 0, 50}, b = {0, 0, -50};
    GrComputeSetSphere(ahead, &a, 1);
    GrComputeSetSphere(behind, &b, 1);
    GrComputeSetSphere(skipped, &a, 1);
    for (GrCompute* c : {ahead, behind, skipped})
        GrComputeSetScene(c, m_scene);
    GrComputeSetScene(ahead, m_scene);  // the same scene again: to the end
    EXPECT_EQ(m_scene->m_areas[0]->computes.Head(), behind);
    GrComputeAdvanceFrame();
    // The final mask 0x100 matches the flags that skipped was created with. It shares its sphere
    // with ahead, so only the mask can keep it from running.
    GrSceneRunComputes(m_scene, 0, GrTransGetFrustum(), 0x100);
    EXPECT_EQ(s_runs.load(), 1u);
    EXPECT_EQ(ahead->m_lastRun, GrComputeGetFrame());
    EXPECT_NE(behind->m_lastRun, GrComputeGetFrame());
    for (GrCompute* c : {ahead, behind, skipped})
        c->Release();
    // Releasing a compute takes it out of its area's list, even though none was detached from the
    // scene first.
    EXPECT_EQ(m_scene->m_areas[0]->computes.Head(), nullptr);
}

TEST_F(GrSceneTest, AComputesOcclusionObjectFollowsItsBoxAndScene) {
    GrCompute* compute = GrComputeCreate(&CountRun, nullptr, 0);
    const GrOcclusionObject* object = compute->m_occlusion;
    ASSERT_NE(object, nullptr);
    // The low bit of the pointer marks the owner as a compute, which works because alignment
    // leaves that bit clear in the address.
    EXPECT_EQ(object->user, reinterpret_cast<uintptr_t>(compute) + 1) << "tagged as a compute";
    EXPECT_EQ(object->flags, uint32_t{GrOcclusionObject::FLAG_OCCLUDER});
    const Coord3f lo = {1, 2, 3}, hi = {5, 6, 7};
    GrComputeSetBounds(compute, &lo, &hi);
    EXPECT_FLOAT_EQ(object->min[1], 2);
    EXPECT_FLOAT_EQ(object->max[2], 7);
    EXPECT_EQ(object->cell, nullptr) << "no scene yet";
    GrComputeSetScene(compute, m_scene);
    // The same volume as lo to hi, written as half extents and centre: 3 - 2 = 1 and 3 + 2 = 5 in
    // x.
    GrBox box = {{2, 2, 2}, {3, 4, 5}};
    EXPECT_EQ(object->cell, GrSceneGetCellForBox(m_scene, &box));
    const Coord3f centre = {0, 0, 20};
    GrComputeSetSphere(compute, &centre, 1);
    // The sphere replaces the earlier bounds with its enclosing box: 20 + 1 = 21 in z.
    EXPECT_FLOAT_EQ(object->max[2], 21);

    GrComputeRegisterOcclusionId(compute);
    EXPECT_EQ(compute->m_occlusionId, 0xFFFFFFFFu) << "no occlusion data to register with";
    EXPECT_ASSERTION(GrComputeRegisterOcclusionId(nullptr), "compute");
    EXPECT_ASSERTION(GrComputeReleaseOcclusionId(nullptr), "computePtr");
    compute->Release();
}

TEST_F(GrSceneTest, AComponentLeavesItsOldScenesListAndAnUnlistedOneStaysOut) {
    Dx9ShaderStartup();
    GrMaterialStartup();
    const Coord3f min = {0, 0, 0}, max = {1, 1, 1};
    GrGeoSet* box = GrBuildBox(&min, &max);
    // The geometry pointer is the box seen through another type, so the test releases the box
    // alone at the end.
    GrIdObject* geometry = GrGeoAsIdObject(box);
    GrMaterial* material = GrMaterialCreateBuiltin(Texture(4, 4), 0, 0);
    GrModel* model = GrModelCreate(1, &geometry, &material, 0, nullptr, nullptr, 0, nullptr);
    ASSERT_TRUE(model);
    GrScene* other = GrSceneCreate();
    auto listed = [](GrScene* scene) {
        TArray<GrModel*> models;
        GrSceneCollectModels(scene, &models);
        return models.Count();
    };
    GrModelSetScene(model, m_scene, 0);
    EXPECT_EQ(listed(m_scene), 1u);
    // Moving to another scene takes the model out of the first one's list.
    GrModelSetScene(model, other, 0);
    EXPECT_EQ(listed(m_scene), 0u);
    EXPECT_EQ(listed(other), 1u);
    GrSceneUnlinkComponent(other, model);
    EXPECT_EQ(listed(other), 0u);
    GrSceneUnlinkComponent(other, model);  // not in a list: nothing happens
    EXPECT_EQ(listed(other), 0u);
    GrModelSetScene(model, nullptr, 0);
    model->Release();
    material->Release();
    GrGeoRelease(box);
    other->Release();
}

// The scene's start-up fills the device's scene hooks; its end puts back
// the ones it found, so a device made after it calls nothing of the stopped
// model store (which asserted it was never started).
TEST(GrSceneStartupTest, TheScenesEndPutsBackTheDevicesHooksItFound) {
    const GrSceneHooks before = GrDeviceGetSceneHooks();
    // The mark is taken before the start-up so that Run() covers the scene's end, letting the test
    // compare the hooks while the process goes on.
    const TestExitMark exits;
    GrSceneStartup();
    EXPECT_NE(GrDeviceGetSceneHooks().modelStartup, nullptr);
    exits.Run();
    const GrSceneHooks after = GrDeviceGetSceneHooks();
    EXPECT_EQ(after.modelStartup, before.modelStartup);
    EXPECT_EQ(after.modelShutdown, before.modelShutdown);
    EXPECT_EQ(after.cameraScene, before.cameraScene);
}
