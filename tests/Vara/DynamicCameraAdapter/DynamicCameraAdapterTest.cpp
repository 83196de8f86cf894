// The dynamic camera adapter over camera records written by the content
// writer: building, refusing damaged records, activation by id, input, the
// conditions and the world camera's hand-over.

#include <gtest/gtest.h>

#include <cmath>

#include "Core/Basics/DataCheck.h"
#include "Vara/DynamicCameraAdapter/DynamicCameraManagerAdapter.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/WorldView/Camera/WvCameraFakes.h"
#include "tools/DataGen/DataGen.h"

namespace {

using Builder = CContentPackBuilder;
using Blueprint = Builder::CameraBlueprint;

// Blueprint arguments are 32-bit words, so a float has to be stored by its bits.
uint32_t W(float f) { return Builder::FloatWord(f); }

// Builds a behaviour of type 4, free look, with its angles in degrees. The last word is 180 / pi,
// which cancels the conversion to radians: an input of 0.1 turns the camera by 0.1 radians.
Blueprint Free(float arc, float maxPitch, float minPitch) {
    return {4, {0, W(arc), W(maxPitch), W(minPitch), W(1.0f / 0.017453292f)}, {}, {}};
}

// Plays the game's side of the adapter. It counts the questions about stats, which shows whether a
// condition was evaluated at all, and keeps the values it is notified of.
class CHost final : public IDCSubjectHost {
public:
    bool GetStat(uint32_t, float* c, float* lo, float* hi) override {
        ++statCalls;
        *c = stat[0], *lo = stat[1], *hi = stat[2];
        return true;
    }
    void SetFacing(const Coord3f& d) override { facing = d; }
    void NotifyGameplay(uint32_t value) override { gameplay.push_back(value); }
    float stat[3] = {50, 0, 100};
    unsigned statCalls = 0;
    Coord3f facing = {};
    std::vector<uint32_t> gameplay;
};

// Tests first describe cameras with Add, then call LoadPack once to write and load the pack, and
// only then activate by id.
class DCAdapterTest : public ContentArchiveTest {
protected:
    void SetUp() override {
        ContentArchiveTest::SetUp();
        m_pack.SetStandardTypeInfo(Content::CONTENT_TYPE_DYNAMIC_CAMERA);
        m_pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    }
    void TearDown() override {
        // The cameras are removed while the content they were built from is still loaded; the base
        // class tears down after that.
        m_adapter.RemoveAllCameras();
        ContentArchiveTest::TearDown();
    }
    void Add(uint32_t id, const Builder::CameraDef& def) { m_pack.AddDynamicCamera(0, id, def); }
    void LoadPack() {
        WritePacks({&m_pack});
        ASSERT_TRUE(Load());
        m_adapter.SetHost(&m_host);
        // The position has to be set before Initialize, which takes the starting pose from the
        // agent.
        m_agent.position = {10, 20, 0};
        m_adapter.Initialize(&m_agent);
    }
    // Measured about -z, the up direction, from the +x forward of an unturned camera.
    float Yaw() {
        const Coord3f f = DCRotate({1, 0, 0}, m_adapter.Manager().Data().GetOrientation());
        return DCSignedAngle({1, 0, 0}, f, {0, 0, -1});
    }

    Builder m_pack{0};
    CHost m_host;
    wvtest::CFakeAgent m_agent;
    DynamicCameraManagerAdapter m_adapter;
};

// The same id at the same priority is refused, while another priority moves the camera: it gets a
// new handle, the old one reads -1 and the count stays at 1.
TEST_F(DCAdapterTest, ACameraFromItsRecordFollowsTheAgentAndIsActivatedOncePerPriority) {
    Builder::CameraDef def;
    def.name = u"Follow";
    def.behaviors = {{0, {}, {}, {}}};
    Builder::CameraStateDef state;
    state.activationTime = 100;
    def.states = {state};
    // The list {0} names the states the modifier acts in by their index, so it needs the one state
    // defined above.
    def.modifiers = {{0, 1, 100, 1, {0}, DC_MASK_DISTANCE}};
    Add(7, def);
    LoadPack();
    EXPECT_FALSE(m_adapter.HasActiveCamera());
    const uint32_t h = m_adapter.ActivateCamera(7, 0, 3);
    ASSERT_NE(h, DynamicCameraManagerAdapter::NO_HANDLE);
    EXPECT_EQ(m_adapter.ActivateCamera(7, 0, 3), DynamicCameraManagerAdapter::NO_HANDLE);
    const uint32_t moved = m_adapter.ActivateCamera(7, 0, 1);
    EXPECT_NE(moved, h);
    EXPECT_EQ(m_adapter.Manager().GetPriority(moved), 1);
    EXPECT_EQ(m_adapter.Manager().GetPriority(h), -1);
    EXPECT_EQ(m_adapter.CameraCount(), 1u);
    EXPECT_TRUE(m_adapter.HasActiveCamera());
    m_adapter.Update(16);
    Coord3f eye, up, target;
    float fov;
    m_adapter.GetOutput(&eye, &up, &target, &fov);
    EXPECT_NEAR(target.x, 10, 1e-3f);
    EXPECT_NEAR(target.y, 20, 1e-3f);
    EXPECT_NEAR(target.z, -100 - 50, 1e-3f);  // the pivot at the agent's height, raised by the offset
    // The adapter brings its own parameter list, in which the field of view starts at 45 degrees,
    // not at the 50 of the manager tests.
    EXPECT_NEAR(fov, 45 * 0.017453292f, 1e-5f);
    m_adapter.RemoveCamera(7);
    EXPECT_FALSE(m_adapter.HasActiveCamera());
    EXPECT_EQ(m_adapter.CameraCount(), 0u);
}

// Two inputs of 0.1 between updates add up to a turn of 0.2 radians. The third update gets no
// input and must leave the yaw where it was, which shows that the sum was used up.
TEST_F(DCAdapterTest, InputAddedBetweenUpdatesIsSeenByOneUpdate) {
    Builder::CameraDef def;
    def.behaviors = {Free(0, 80, -80)};
    Add(1, def);
    LoadPack();
    ASSERT_NE(m_adapter.ActivateCamera(1, 0, 0), DynamicCameraManagerAdapter::NO_HANDLE);
    m_adapter.Update(16);
    EXPECT_NEAR(Yaw(), 0, 1e-5f);
    m_adapter.AddInputDelta(0.1f, 0);
    m_adapter.AddInputDelta(0.1f, 0);
    m_adapter.Update(16);
    const float turned = Yaw();
    EXPECT_NEAR(std::fabs(turned), 0.2f, 1e-3f);
    m_adapter.Update(16);
    EXPECT_NEAR(Yaw(), turned, 1e-5f);
    // Free look told the view it began, and ends when the camera goes.
    EXPECT_EQ(m_host.gameplay, std::vector<uint32_t>{1});
}

TEST_F(DCAdapterTest, ConditionsPickTheState) {
    // State 0 (field of view 30) needs the stat's fraction within 0-100 %
    // and button B down, A either way; state 1 holds always.
    Builder::CameraDef def;
    Builder::CameraStateDef s0, s1;
    // Condition type 5 joins its children with and. The first child is the stat range, the second
    // the button rule, in which 2 means either way and 1 means down.
    s0.conditions = {{5, {}, {}, {{1, {0, W(0), W(100)}, {}, {}}, {0, {2, 1}, {}, {}}}}};
    // Behaviour type 6 sets parameter 0, the field of view, to 30. The bounds -2 and -3 are no
    // angles but stand for the parameter's current range.
    s0.behaviors = {{6, {0, W(30), W(-2), W(-3)}, {}, {}}};
    // The order matters: state 1 holds always, so state 0 can only win by being asked first.
    def.states = {s0, s1};
    Add(2, def);
    LoadPack();
    ASSERT_NE(m_adapter.ActivateCamera(2, 0, 0), DynamicCameraManagerAdapter::NO_HANDLE);
    struct Case {
        uint32_t buttons;
        float min, max;
        float fov;
    } cases[] = {
        {4, 0, 100, 30},  // B down, A up: either way
        {5, 0, 100, 30},  // B and A down
        {1, 0, 100, 45},  // B up
        {4, 0, 100, 30},
        {4, 70, 70, 45},  // a stat whose max equals its min
    };
    // One update per case has to be enough to change the state and show its field of view.
    for (const Case& c : cases) {
        m_adapter.SetButtons(c.buttons);
        m_host.stat[1] = c.min, m_host.stat[2] = c.max;
        m_adapter.Update(16);
        Coord3f eye, up, target;
        float fov;
        m_adapter.GetOutput(&eye, &up, &target, &fov);
        EXPECT_NEAR(fov / 0.017453292f, c.fov, 1e-3f) << c.buttons << " " << c.max;
    }
}

// The and condition asks its second child only when the first holds, the
// or condition only when the first fails (the stat condition's questions
// to the host show which were asked); button rules (1, 0) hold only with A
// down and B up, (2, 2) always.
TEST_F(DCAdapterTest, AndAndOrConditionsStopAtTheirFirstChildAndButtonRulesHoldAsTheySay) {
    // Used as the second child in both states, so the host's call count tells whether the second
    // child was asked.
    const Builder::CameraBlueprint stat = {1, {0, W(0), W(100)}, {}, {}};
    Builder::CameraDef def;
    Builder::CameraStateDef andState, orState;
    andState.conditions = {{5, {}, {}, {{0, {1, 0}, {}, {}}, stat}}};
    andState.behaviors = {{6, {0, W(30), W(-2), W(-3)}, {}, {}}};
    // The first child accepts any buttons, so this state holds whenever it is reached, without a
    // question to the host.
    orState.conditions = {{6, {}, {}, {{0, {2, 2}, {}, {}}, stat}}};
    orState.behaviors = {{6, {0, W(60), W(-2), W(-3)}, {}, {}}};
    def.states = {andState, orState};
    Add(3, def);
    LoadPack();
    ASSERT_NE(m_adapter.ActivateCamera(3, 0, 0), DynamicCameraManagerAdapter::NO_HANDLE);
    struct Case {
        uint32_t buttons;  // bit 0 A, bit 2 B
        float fov;
        unsigned statCalls;
    } cases[] = {
        {0, 60, 0},  // A up: the and stops there; the or holds by its first child
        {1, 30, 1},  // A down, B up: the and asks the stat too
        {5, 60, 0},  // B down as well
        {4, 60, 0},
    };
    for (const Case& c : cases) {
        m_adapter.SetButtons(c.buttons);
        // The host's counter keeps running between cases, so it starts from zero for each one.
        m_host.statCalls = 0;
        m_adapter.Update(16);
        Coord3f eye, up, target;
        float fov;
        m_adapter.GetOutput(&eye, &up, &target, &fov);
        EXPECT_NEAR(fov / 0.017453292f, c.fov, 1e-3f) << c.buttons;
        EXPECT_EQ(m_host.statCalls, c.statCalls) << c.buttons;
    }
}

// Each record breaks a single rule, so a refusal can be traced to that rule. Refusing means no
// handle and at least one more data check failure, and at the end no half-built camera may be
// left.
TEST_F(DCAdapterTest, DamagedRecordsAreRefusedWithALogLine) {
    struct Case {
        const char* what;
        Builder::CameraDef def;
    };
    std::vector<Case> cases(8);
    cases[0] = {"reversed pitch limits", {}};
    // The arguments are the maximum and then the minimum, so this asks for a maximum of -80 and a
    // minimum of 80.
    cases[0].def.behaviors = {Free(0, -80, 80)};
    cases[1] = {"a parameter past the list", {}};
    cases[1].def.behaviors = {{6, {9, W(1), W(0), W(2)}, {}, {}}};
    cases[2] = {"a state of another camera", {}};
    cases[2].def.states = {{}};
    // The camera has one state, index 0, so the modifier's state 5 does not exist.
    cases[2].def.modifiers = {{0, 1, 100, 1, {5}, 0}};
    cases[3] = {"an unordered stat range", {}};
    cases[3].def.states = {{}};
    // The range runs from 60 down to 40 percent.
    cases[3].def.states[0].conditions = {{1, {0, W(60), W(40)}, {}, {}}};
    cases[4] = {"an unknown behaviour", {}};
    cases[4].def.behaviors = {{9, {}, {}, {}}};
    cases[5] = {"an unknown finaliser", {}};
    cases[5].def.hasFinalizer = true;
    cases[5].def.finalizerType = 1;
    cases[6] = {"a comparison past the list", {}};
    cases[6].def.states = {{}};
    cases[6].def.states[0].conditions = {{4, {5, 0, W(1)}, {}, {}}};
    cases[7] = {"a condition type above 6", {}};
    cases[7].def.states = {{}};
    cases[7].def.states[0].conditions = {{7, {0, 0}, {}, {}}};
    for (uint32_t i = 0; i < cases.size(); ++i)
        Add(100 + i, cases[i].def);
    LoadPack();
    CLogCapture log;
    for (uint32_t i = 0; i < cases.size(); ++i) {
        const unsigned failures = DataCheckGetFailures();
        EXPECT_EQ(m_adapter.ActivateCamera(100 + i, 0, 0), DynamicCameraManagerAdapter::NO_HANDLE) << cases[i].what;
        EXPECT_GT(DataCheckGetFailures(), failures) << cases[i].what;
    }
    // No record has this id. It is refused as well, but the test demands no check failure for it.
    EXPECT_EQ(m_adapter.ActivateCamera(999, 0, 0), DynamicCameraManagerAdapter::NO_HANDLE);
    EXPECT_EQ(m_adapter.CameraCount(), 0u);
    EXPECT_FALSE(m_adapter.HasActiveCamera());
}

// Runs cameras 1 to 3 in turn at priorities 9, 8 and 7, so each one takes over from the one
// before. 30 frames of 16 ms are 480 ms and outlast the blend of 200 ms.
TEST_F(DCAdapterTest, TheGeneratedCamerasBuildAndRun) {
    DataGenFillCameras(&m_pack);
    LoadPack();
    const unsigned failures = DataCheckGetFailures();
    for (uint32_t id = 1; id <= 3; ++id) {
        ASSERT_NE(m_adapter.ActivateCamera(id, 200, static_cast<int>(10 - id)), DynamicCameraManagerAdapter::NO_HANDLE)
            << id;
        for (int frame = 0; frame < 30; ++frame) {
            m_adapter.AddInputDelta(0.05f, 0.02f);
            m_adapter.AddZoomSteps(1);
            // Climbs from 0 to 116 and so passes the host's maximum of 100, which makes the
            // cameras cope with a stat outside its range.
            m_host.stat[0] = static_cast<float>(frame * 4);
            m_agent.position.x += 5;
            m_adapter.Update(16);
        }
        Coord3f eye, up, target;
        float fov;
        m_adapter.GetOutput(&eye, &up, &target, &fov);
        EXPECT_TRUE(std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z)) << id;
        EXPECT_GT(fov, 0) << id;
    }
    EXPECT_EQ(DataCheckGetFailures(), failures);
    m_adapter.RemoveCamera(3);
    EXPECT_TRUE(m_adapter.HasActiveCamera());  // camera 2 takes over
    m_adapter.Update(16);
}

// The second Initialize must take the agent's new position and facing but keep parameter defaults
// changed in between: the 60 stays.
TEST_F(DCAdapterTest, InitializingAgainMovesThePoseOnly) {
    LoadPack();
    DCCameraParameter& fov = m_adapter.Manager().Data().GetParameters()[CAMERA_PARAMETER_FOV];
    fov.SetDefaultValue(60);
    m_agent.position = {500, 0, 0};
    m_agent.facing = {0, 1, 0};
    m_adapter.Initialize(&m_agent);
    EXPECT_NEAR(m_adapter.Manager().Data().GetPivot().x, 500, 1e-3f);
    EXPECT_NEAR(DCRotate({1, 0, 0}, m_adapter.Manager().Data().GetOrientation()).y, 1, 1e-4f);
    EXPECT_FLOAT_EQ(m_adapter.Manager().Data().GetParameters()[CAMERA_PARAMETER_FOV].DefaultValue(), 60);
}

TEST(DCWorldCameraTest, TheWorldCameraYieldsWhileADynamicCameraIsActive) {
    wvtest::CCameraWorld world;
    wvtest::CFakeAgent agent;
    agent.position = {10, 20, 0};
    world.Manager()->SetDynamicViewpoint(&agent);
    // Lets the world camera settle, so that its eye can serve as the reference at the end.
    world.Run(5);
    Coord3f ownEye, lookAt, up;
    float fov;
    world.Manager()->Get(false, &ownEye, &lookAt, &up, &fov);
    DynamicCameraManagerAdapter* adapter = DynamicCameraAdapter();
    ASSERT_TRUE(adapter->IsInitialized());
    // A camera built by hand stands in for a content camera.
    DCCamera* camera = MemNew<DCCamera>(MemCategoryGetVara());
    camera->Init(u"hand", nullptr, {}, &adapter->Subject(), 0);
    camera->AddBehavior(MemNew<DCFollowPivotBehavior>(MemCategoryGetVara()));
    const uint32_t handle = adapter->Manager().AddCamera(camera, 0, 0);
    world.Manager()->MouseLook(0, 0, 0);
    world.Run(0.1f);
    Coord3f eye;
    world.Manager()->Get(false, &eye, &lookAt, &up, &fov);
    // The adapter's default distance is 400, so the eye lies at 10 - 400 = -390.
    EXPECT_NEAR(eye.x, 10 - 400, 1e-2f);  // the dynamic camera's eye, not the world camera's
    EXPECT_NEAR(lookAt.y, 20, 1e-3f);
    EXPECT_NEAR(fov, 45 * 0.017453292f, 1e-5f);
    // RemoveCamera hands the pointer back without freeing it, so the caller destroys it. The
    // camera must be out of the manager before it is destroyed.
    DynamicCameraDestroy(adapter->Manager().RemoveCamera(handle));
    EXPECT_FALSE(adapter->HasActiveCamera());
    world.Run(5);
    world.Manager()->Get(false, &eye, &lookAt, &up, &fov);
    // The world camera has to glide back to its old place, so the check allows one unit of
    // difference.
    EXPECT_NEAR(eye.x, ownEye.x, 1.0f);
}

}  // namespace
