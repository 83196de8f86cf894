// The dynamic camera manager: priorities, blends, timed activation of
// cameras and states, parameter blending and the output pose.

#include <gtest/gtest.h>

#include <memory>

#include "Vara/DynamicCamera/DCCamera.h"
#include "Vara/DynamicCamera/DCCameraManager.h"
#include "tests/Vara/DynamicCamera/DCTestSupport.h"

namespace {

using dctest::CFlag;
using dctest::CPlace;
using dctest::CRecorder;
using dctest::CSubject;

// AddBehavior is given the addresses of the recorder and of the CPlace, so a TestCamera must stay
// where it was built. Make therefore puts each one on the heap.
struct TestCamera {
    DCCamera camera;
    CRecorder recorder;
    std::unique_ptr<CPlace> place;
    explicit TestCamera(IDCSubject* subject, Coord3f pivot = {0, 0, 0}, float distance = 300)
        : place(new CPlace(pivot, distance)) {
        camera.Init(u"test", nullptr, {}, subject, 0);
        camera.AddBehavior(&recorder);
        camera.AddBehavior(place.get());
    }
};

// Members are destroyed in reverse order, so m_manager goes before the cameras it was given.
// TearDown has by then taken every recorded handle out of it.
class DCManagerTest : public ::testing::Test {
protected:
    void SetUp() override { dctest::InitManager(&m_manager); }
    void TearDown() override {
        // A handle the test has already removed does no harm here, because RemoveCamera returns
        // null for a handle it no longer knows.
        for (uint32_t h : m_handles)
            m_manager.RemoveCamera(h);
    }
    // Cameras live in the fixture, so that TearDown can still remove them.
    TestCamera& Make(Coord3f pivot = {0, 0, 0}, float distance = 300) {
        // The vector holds pointers, so the references returned for earlier cameras stay valid
        // when it grows. Tests that call Make several times in one declaration rely on this.
        m_cameras.push_back(std::make_unique<TestCamera>(&m_subject, pivot, distance));
        return *m_cameras.back();
    }
    // Goes through the manager and notes the handle for TearDown. A lower priority number wins;
    // equal numbers leave the camera already active in place.
    uint32_t Add(TestCamera* c, uint32_t time, int priority) {
        const uint32_t h = m_manager.AddCamera(&c->camera, time, priority);
        m_handles.push_back(h);
        return h;
    }
    CSubject m_subject;
    std::vector<std::unique_ptr<TestCamera>> m_cameras;
    DCCameraManager m_manager;
    std::vector<uint32_t> m_handles;
};

// All three cameras share priority 5. The first stays active while it exists, and when it is
// removed the last one added, c, takes over rather than b, which has waited longer.
TEST_F(DCManagerTest, EqualPriorityStaysOffAndRemovalActivatesTheNewest) {
    TestCamera &a = Make(), &b = Make(), &c = Make();
    const uint32_t ha = Add(&a, 0, 5);
    Add(&b, 0, 5);
    Add(&c, 0, 5);
    EXPECT_TRUE(a.camera.IsActivated());
    EXPECT_TRUE(b.camera.IsDeactivated());
    EXPECT_TRUE(c.camera.IsDeactivated());
    EXPECT_EQ(m_manager.GetPriority(ha), 5);
    EXPECT_EQ(m_manager.RemoveCamera(ha), &a.camera);
    // A removed handle reads as priority -1, and a second removal yields null instead of the
    // camera.
    EXPECT_EQ(m_manager.GetPriority(ha), -1);
    EXPECT_EQ(m_manager.RemoveCamera(ha), nullptr);
    EXPECT_TRUE(c.camera.IsActivated());
    EXPECT_TRUE(b.camera.IsDeactivated());
}

TEST_F(DCManagerTest, RemovingAnInactiveCameraActivatesNoOther) {
    TestCamera &a = Make(), &b = Make(), &c = Make();
    Add(&a, 0, 5);
    const uint32_t hb = Add(&b, 0, 5);
    const uint32_t hc = Add(&c, 1000, 1);  // a blends out
    // 100 of the 1000 ms have passed, so a is still fading out when the removals begin.
    m_manager.Update(100);
    ASSERT_TRUE(a.camera.IsDeactivating());
    // b waits at the same priority as a but is not active. Taking it out must not start a new
    // choice of camera, so a keeps fading.
    EXPECT_EQ(m_manager.RemoveCamera(hb), &b.camera);
    EXPECT_TRUE(a.camera.IsDeactivating());
    EXPECT_EQ(m_manager.RemoveCamera(hc), &c.camera);
    EXPECT_TRUE(a.camera.IsActivated());  // the top's newest camera takes over
    m_handles = {m_handles[0]};
}

// The time given with the new camera drives both sides of the blend. After step 1 of 250 ms the
// weights are 0.25 and 0.75, so the pivot is 100 * 0.25 = 25 and the distance 200 * 0.75 + 400 *
// 0.25 = 250.
TEST_F(DCManagerTest, AHigherCameraBlendsInWhileTheOldOneBlendsOutWithWeightsSummingToOne) {
    TestCamera &a = Make({0, 0, 0}, 200), &b = Make({100, 0, 0}, 400);
    Add(&a, 0, 5);
    m_manager.Update(16);
    EXPECT_FLOAT_EQ(m_manager.Data().GetPivot().x, 0);
    Add(&b, 1000, 1);
    EXPECT_TRUE(a.camera.IsDeactivating());
    EXPECT_FLOAT_EQ(b.camera.GetActivationPercent(), 0);
    for (int step = 1; step <= 3; ++step) {
        m_manager.Update(250);
        const float w = 0.25f * static_cast<float>(step);
        EXPECT_FLOAT_EQ(b.camera.GetActivationPercent(), w);
        EXPECT_FLOAT_EQ(a.camera.GetActivationPercent(), 1 - w);
        EXPECT_NEAR(m_manager.Data().GetPivot().x, 100 * w, 1e-3f) << step;
        EXPECT_NEAR(m_manager.Data().GetDistance(), 200 + 200 * w, 1e-2f) << step;
    }
    // The one update counted is the 16 ms one before b was added. The three blend steps use the
    // pose that a had reached without running its behaviours again.
    EXPECT_EQ(a.recorder.updates, 1);  // a blending camera holds still
    // The fourth step completes the 1000 ms, so a must be switched off in this very update and
    // told so exactly once.
    m_manager.Update(250);
    EXPECT_TRUE(a.camera.IsDeactivated());
    EXPECT_EQ(a.recorder.deactivations, 1);
    EXPECT_NEAR(m_manager.Data().GetPivot().x, 100, 1e-3f);
    EXPECT_TRUE(m_manager.HasActiveCamera());
}

TEST_F(DCManagerTest, ZeroTimesActAtOnce) {
    TestCamera &a = Make(), &b = Make({50, 0, 0});
    Add(&a, 0, 5);
    // No time passes here, yet an activation time of 0 must read as complete, not as a share of
    // zero.
    m_manager.Update(0);
    EXPECT_FLOAT_EQ(a.camera.GetActivationPercent(), 1.0f);
    Add(&b, 0, 1);  // a blend-out time of 0 cuts the old camera
    EXPECT_TRUE(a.camera.IsDeactivated());
    EXPECT_EQ(a.recorder.deactivations, 1);
    m_manager.Update(0);
    EXPECT_FLOAT_EQ(m_manager.Data().GetPivot().x, 50);
    // An update of 0 ms right after a timed activation still has weight.
    TestCamera& c = Make();
    Add(&c, 500, 0);
    m_manager.Update(0);
    EXPECT_GT(c.camera.GetActivationPercent(), 0);
}

// Adding c interrupts the blend from a to b after 100 ms. Both older cameras are fading right
// after the call, and the next update has to end one of them.
TEST_F(DCManagerTest, OnlyOneCameraBlendsOutAtATime) {
    TestCamera &a = Make(), &b = Make(), &c = Make();
    Add(&a, 0, 5);
    Add(&b, 1000, 3);
    m_manager.Update(100);
    Add(&c, 1000, 1);
    EXPECT_TRUE(a.camera.IsDeactivating());
    EXPECT_TRUE(b.camera.IsDeactivating());
    m_manager.Update(100);
    // Comparing the two flags with != demands that exactly one camera is off, without fixing which
    // one.
    EXPECT_TRUE(a.camera.IsDeactivated() != b.camera.IsDeactivated());
    // At most two poses may be queued for blending: the new camera and the single one still fading
    // out.
    EXPECT_LE(m_manager.Data().PendingTransforms(), 2u);
}

TEST_F(DCManagerTest, OutputComesFromPoseAndParameters) {
    TestCamera& a = Make({10, 0, 0}, 300);
    Add(&a, 0, 0);
    m_manager.Update(16);
    Coord3f eye, up, target;
    float fov;
    // The field of view comes out in radians: the parameter's default of 50 degrees is multiplied
    // by pi / 180. The eye lies 300 behind the pivot along forward, at x = -290.
    m_manager.GetOutput(&eye, &up, &target, &fov);
    // Identity orientation: forward +x, up -z; eye and target raised by 50.
    EXPECT_NEAR(eye.x, 10 - 300, 1e-3f);
    EXPECT_NEAR(eye.z, -50, 1e-3f);
    EXPECT_NEAR(target.x, 10, 1e-3f);
    EXPECT_NEAR(target.z, -50, 1e-3f);
    EXPECT_NEAR(up.z, -1, 1e-6f);
    EXPECT_NEAR(fov, 50 * 0.017453292f, 1e-6f);
}

// Contributions are averaged by weight. With weights 1 and 3 the minimum is (0 * 1 + 2 * 3) / 4 =
// 1.5, the maximum (4 * 1 + 8 * 3) / 4 = 7 and the value (2 * 1 + 6 * 3) / 4 = 5.
TEST(DCParameterTest, RangesFromContributions) {
    DCCameraParameter p;
    p.InitRange(0, 10, 20);
    EXPECT_FLOAT_EQ(p.GetValue(), 10);  // clamped to the range
    float lo, hi, v;
    p.AddContribution(2, 0, 4, 1);
    p.AddContribution(6, 2, 8, 3);
    p.GetRange(&lo, &hi, &v);
    EXPECT_FLOAT_EQ(lo, 1.5f);
    EXPECT_FLOAT_EQ(hi, 7);
    EXPECT_FLOAT_EQ(v, 5);
    p.Reset();
    EXPECT_FLOAT_EQ(p.DefaultValue(), 5);  // the next update starts from the blend
    // Weights that sum to 0 give a zero range.
    p.AddContribution(3, 1, 9, 0);
    p.AddContribution(4, 1, 9, 0);
    p.GetRange(&lo, &hi, &v);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    EXPECT_EQ(v, 0);
    // Effective values: value × (1 + offset) × multiplier.
    p.Reset();
    p.AddOffset(0.5f);
    p.ScaleMultiplier(2);
    p.Finalize();
    // The value is 0 because Reset carried the zero blend above over as the new default, so offset
    // and multiplier have nothing to scale.
    EXPECT_FLOAT_EQ(p.GetEffectiveValue(), 0 * 1.5f * 2);
    DCCameraParameter q;
    q.InitRange(0, 100, 10);
    q.AddOffset(0.5f);
    q.ScaleMultiplier(2);
    q.Finalize();
    // 10 * (1 + 0.5) * 2 = 30, which lies within the range of 0 to 100.
    EXPECT_FLOAT_EQ(q.GetEffectiveValue(), 30);
    q.Reset();
    q.ScaleMultiplier(0);
    q.Finalize();
    EXPECT_EQ(q.GetEffectiveValue(), 0);
}

// Neither camera touches the field of view, so half way through the blend it must still be 50
// degrees. A blend that summed multipliers without their weights would scale it.
TEST_F(DCManagerTest, BlendingKeepsNeutralMultipliersNeutral) {
    TestCamera &a = Make(), &b = Make();
    Add(&a, 0, 5);
    m_manager.Update(16);
    Add(&b, 1000, 1);
    m_manager.Update(500);
    Coord3f eye, up, target;
    float fov;
    m_manager.GetOutput(&eye, &up, &target, &fov);
    EXPECT_NEAR(fov, 50 * 0.017453292f, 1e-5f);
}

// Reversing a fade keeps the share already reached. From 1, 700 of 1000 ms of fading leave 0.3.
// Activating again then needs only the missing 700 ms, and after 350 of them the share is 1 - 350
// / 1000 = 0.65.
TEST(DCStateTest, AStateTurnedBackAtThirtyPercentResumesWithSeventyPercentLeft) {
    CSubject subject;
    DCCameraData data;
    DCCameraState state;
    state.Init({}, {}, nullptr, 1000, 0, 0);
    state.Activate(&data, &subject);
    state.Update(1000, &subject, &data);
    EXPECT_FLOAT_EQ(state.GetActivationPercent(), 1);
    state.Deactivate(false, &subject, &data);
    ASSERT_TRUE(state.IsDeactivating());
    state.Update(700, &subject, &data);
    EXPECT_NEAR(state.GetActivationPercent(), 0.3f, 1e-6f);
    state.Activate(&data, &subject);
    EXPECT_EQ(state.GetActivationRemaining(), 700u);
    state.Update(350, &subject, &data);
    EXPECT_NEAR(state.GetActivationPercent(), 0.65f, 1e-6f);
}

// State 0 stops qualifying when the flag drops, but its delay of 500 ms keeps it active at 200 and
// 400 ms. At 600 ms it is cut, and state 1 comes in with the update after that. State 1 has no
// conditions, so nothing but the delay holds it back.
TEST(DCStateTest, ADeactivationDelayHoldsTheStateAndBlocksTheSwitch) {
    CSubject subject;
    DCCameraManager manager;
    dctest::InitManager(&manager);
    bool first = true;
    CFlag flag(&first);
    CRecorder r0, r1;
    DCCameraState s0, s1;
    TArray<IDCBehavior*> b0, b1;
    b0.Add(&r0);
    b1.Add(&r1);
    TArray<IDCCondition*> c0;
    c0.Add(&flag);
    s0.Init(b0, c0, nullptr, 0, 500, 0);
    s1.Init(b1, {}, nullptr, 0, 0, 1);
    DCCamera camera;
    camera.Init(u"delay", nullptr, {}, &subject, 0);
    camera.AddState(s0);
    camera.AddState(s1);
    const uint32_t h = manager.AddCamera(&camera, 0, 0);
    manager.Update(16);
    EXPECT_EQ(camera.GetActiveState(), 0);
    first = false;
    for (int i = 0; i < 2; ++i) {
        manager.Update(200);
        EXPECT_EQ(camera.GetActiveState(), 0) << i;
        EXPECT_EQ(r1.activations, 0);
    }
    manager.Update(200);  // past the delay: state 0 is cut
    EXPECT_EQ(r0.deactivations, 1);
    manager.Update(16);
    EXPECT_EQ(camera.GetActiveState(), 1);
    EXPECT_EQ(r1.activations, 1);
    EXPECT_EQ(camera.Data().GetOrientationMode(), 1u);
    // The camera is declared after the manager and is destroyed first, so it must be taken out
    // before the scope ends. Removal also deactivates the state that is active.
    manager.RemoveCamera(h);
    EXPECT_EQ(r1.deactivations, 1);
}

TEST(DCDirectionTest, HelpersAgreeWithTheWorldBasis) {
    const Coord3f f = {1, 0, 0}, up = {0, 0, -1};
    // Equal directions span no plane to turn in, so the helper must still return a usable
    // rotation, one that leaves f unchanged.
    const Quaternion same = DCDirectionInterpolation(f, f, 0.5f, up);
    const Coord3f back = DCRotate(f, same);
    EXPECT_NEAR(back.x, 1, 1e-5f);
    const Coord3f y = {0, 1, 0};
    // Half of the quarter turn from x to y is 45 degrees, which gives both components the square
    // root of 0.5.
    const Coord3f half = DCRotate(f, DCDirectionInterpolation(f, y, 0.5f, up));
    EXPECT_NEAR(half.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(half.y, std::sqrt(0.5f), 1e-4f);
    // Signed angles about -z: x to y is negative, y to x positive.
    EXPECT_NEAR(DCSignedAngle(f, y, up), -MATH_HALF_PI, 1e-5f);
    EXPECT_NEAR(DCSignedAngle(y, f, up), MATH_HALF_PI, 1e-5f);
    // up has no part in the plane perpendicular to itself, so there is no angle to measure and the
    // result is exactly 0.
    EXPECT_EQ(DCSignedAngle(f, up, up), 0);  // degenerate projection
}

}  // namespace
