// Animation controls, layers and the sample state over a small hand-made
// skeleton: ease windows and play durations, the play range of a control,
// poses checked against hand-computed values, markers across a loop's wrap,
// the deferred control's replay and the sample state's block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/Token/Token.h"
#include "tests/Engine/Model/Kit/KitFixture.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// ---- Time arithmetic -----------------------------------------------------------------

TEST(ModelAnimTimeTest, EaseWindowsFollowOnFromTheCurrentFactor) {
    // A clock well away from 0 tells window ends given as clock times from ends given as plain
    // durations.
    const double c = 10.0;
    // Easing out over [c - 0.75, c + 0.25] stands at 0.25 at c.
    ModelAnimEaseWindows ease;
    ease.easeOut = true;
    ease.out0 = c - 0.75;
    ease.out1 = c + 0.25;
    ASSERT_FLOAT_EQ(ModelAnimEaseFactor(ease, c), 0.25f);
    // A 0.5 s ease in from there starts 0.5 / 0.75 * 0.25 s back and ends 0.5 s on.
    EXPECT_DOUBLE_EQ(ModelAnimEaseInAt(&ease, c, 0.5, true), c + 0.5);
    // The ease in has the remaining 0.75 to climb in 0.5 s, so a full ramp at that slope takes
    // 0.667 s. Ending at 10.5 it must begin at 9.833, and at clock 10 it stands at 0.167 / 0.667 =
    // 0.25, where the ease out was. This is what avoids a jump.
    EXPECT_DOUBLE_EQ(ease.in0, c - 0.5 / 0.75 * 0.25);
    EXPECT_DOUBLE_EQ(ease.in1, c + 0.5);
    // The old ease out is switched off. Left on, its window ending at 10.25 would still pull the
    // factor down while the ease in raises it.
    EXPECT_FALSE(ease.easeOut);
    EXPECT_FLOAT_EQ(ModelAnimEaseFactor(ease, c), 0.25f);
    EXPECT_FLOAT_EQ(ModelAnimEaseFactor(ease, c + 0.5), 1.0f);

    struct Case {
        const char* what;
        ModelAnimEaseWindows ease;
        double clock;
        float factor;
    };
    // The window values read easeIn, easeOut, in0, in1, out0, out1. With both windows set, their
    // order in time decides: an ease out over 1 to 2 followed by an ease in over 5 to 6 gives 0 at
    // clock 4, 0.5 at 5.5 and 1 at 7.
    const Case cases[] = {
        {"empty ease-in window at its start", {true, false, 2.0, 2.0, 0.0, 0.0}, 2.0, 1.0f},
        {"before an empty ease-in window", {true, false, 2.0, 2.0, 0.0, 0.0}, 1.0, 0.0f},
        {"half way out", {false, true, 0.0, 0.0, 1.0, 3.0}, 2.0, 0.5f},
        {"ease in after ease out: between them", {true, true, 5.0, 6.0, 1.0, 2.0}, 4.0, 0.0f},
        {"ease in after ease out: half way in", {true, true, 5.0, 6.0, 1.0, 2.0}, 5.5, 0.5f},
        {"ease in after ease out: after both", {true, true, 5.0, 6.0, 1.0, 2.0}, 7.0, 1.0f},
        {"ease in then out: in the ease out", {true, true, 0.0, 1.0, 4.0, 6.0}, 5.0, 0.5f},
    };
    for (const Case& k : cases)
        EXPECT_FLOAT_EQ(ModelAnimEaseFactor(k.ease, k.clock), k.factor) << k.what;

    // From a factor of 0 an ease out is the empty window at c.
    ModelAnimEaseWindows off;
    off.easeOut = true;
    // An empty window that already lies in the past gives a factor of 0 at clock 3. There is
    // nothing left to fade, so the one-second ease out asked for next ends at 3 and not at 4.
    off.out0 = off.out1 = 0.0;
    ModelAnimEaseOutAt(&off, 3.0, 1.0, true);
    EXPECT_EQ(off.out0, 3.0);
    EXPECT_EQ(off.out1, 3.0);
}

TEST(ModelAnimTimeTest, DurationsOfAPlayNeverDivideByAZeroOrBrokenLength) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double loop, play, speed, total;
    };
    // The play length is rounded up to whole loops and divided by the size of the speed: 2.5 s of
    // a one-second loop become 3 loops, which take 1.5 s at speed -2. A loop length that is zero,
    // NaN or infinite gives a total of 0, so no NaN reaches the clocks computed from it.
    const Case totals[] = {
        {1.0, 0.0, 1.0, 1.0},     // 0 plays one loop
        {1.0, 2.5, 1.0, 3.0},     // loops rounded up
        {1.0, 2.5, -2.0, 1.5},    // at twice the speed, backwards
        {1.0, -1.0, 1.0, INF},    // no end
        {1.0, 1.0, 0.0, INF},     // standing still
        {0.0, 1.0, 1.0, 0.0},     // no length
        {nan, 1.0, 1.0, 0.0},     // a broken length
        {INF, 1.0, 1.0, 0.0},
        {1e-30, 1e30, 1.0, INF},  // more loops than can be counted
    };
    for (const Case& k : totals)
        EXPECT_EQ(ModelAnimTotalDuration(k.loop, k.play, k.speed), k.total)
            << k.loop << " " << k.play << " " << k.speed;

    struct Remaining {
        double loop, play, speed, local, remaining;
    };
    // The local time is not wrapped, so it can run over several loops. Forwards the rest is
    // divided by the speed: (3 - 1.5) / 2 = 0.75. Backwards what remains is the time already
    // covered, and past the end the answer is 0, not a negative time.
    const Remaining left[] = {
        {1.0, 3.0, 1.0, 0.25, 2.75},
        {1.0, 3.0, 2.0, 1.5, 0.75},
        {1.0, 1.0, 1.0, 1.5, 0.0},    // past its last loop
        {2.0, 4.0, -1.0, 3.0, 3.0},   // backwards: what lies before
        {0.0, 1.0, 1.0, 0.5, 0.0},
        {1.0, -1.0, 1.0, 0.5, INF},
    };
    for (const Remaining& k : left)
        EXPECT_DOUBLE_EQ(ModelAnimRemainingTime(k.loop, k.play, k.speed, k.local), k.remaining)
            << k.loop << " " << k.play << " " << k.speed << " " << k.local;
}

// ---- Controls and layers over a small skeleton ---------------------------------------

// Bones: root at the origin, L at +x, R at -x.
class ModelAnimTest : public TestPlatformFixture {
protected:
    // A bone names its parent by index, so the root is added first and the two others refer to it
    // as 0. The skeleton is taken only after all three are in.
    void SetUp() override {
        TestPlatformFixture::SetUp();
        m_kit.AddBone("root", -1, 0, 0, 0);
        m_kit.AddBone("L", 0, 1, 0, 0);
        m_kit.AddBone("R", 0, -1, 0, 0);
        m_skeleton = m_kit.Skeleton();
    }
    // The layers go before the base class is torn down, because they were allocated from the
    // memory system that the platform fixture looks after.
    void TearDown() override {
        for (ModelAnimLayer* layer : m_layers)
            MemDelete(layer);
        TestPlatformFixture::TearDown();
    }
    // The layer's id is its place in m_layers, so ids run 0, 1, 2 in the order of creation, which
    // is also the order in which Pose samples them. The fixture owns the layer and frees it in
    // TearDown.
    ModelAnimLayer* Layer() {
        auto* layer = MemNew<ModelAnimLayer>(MemCategoryGetModelGranny(), static_cast<uint32_t>(m_layers.size()),
                                             nullptr);
        // The layer is given the address of the fixture's member, not a copy, and gets it before
        // anything is played on it.
        layer->SetSkeleton(&m_skeleton);
        m_layers.push_back(layer);
        return layer;
    }
    // A one-second animation moving bone from a to b.
    const KitAnimation* Move(const char* bone, std::vector<float> a, std::vector<float> b, float duration = 1.0f) {
        // Joins the two positions into one list of six floats, read as two knots of three at times
        // 0 and duration. Passing the same position twice makes a bone that is driven but stands
        // still, which keeps the expected values free of time.
        std::vector<float> values = a;
        values.insert(values.end(), b.begin(), b.end());
        return m_kit.Animation(duration, {m_kit.Track(bone, m_kit.Curve(3, {0.0f, duration}, values))});
    }
    // Fills by hand the entry that a bank lookup would otherwise supply, then plays it. The clock
    // is the layer's present time, so a test that has already advanced by 0.25 passes 0.25 to have
    // the play start at its local time 0.
    IModelAnimControl* Play(ModelAnimLayer* layer, const KitAnimation* animation, const ModelAnimPlayDesc& request,
                            const ModelAnimationDataV33* data = nullptr, double clock = 0.0,
                            const KitMirrorData* mirror = nullptr) {
        ModelAnimEntry entry;
        // Ids come from one counter for all layers and begin at 1, so no two controls of a test
        // share an id.
        entry.controlId = ++m_nextId;
        // Without data of its own a play uses m_plain, whose fields are all zero: not additive and
        // with no markers or properties.
        entry.animations[0] = data ? data : &m_plain;
        entry.kitAnimations[0] = animation;
        IModelAnimControl* out = nullptr;
        layer->Play(clock, 1, &request, &entry, &out, mirror);
        return out;
    }
    // Fading other controls is off unless asked for, so two plays on one layer stay side by side
    // and can be blended.
    static ModelAnimPlayDesc Request(uint32_t fadeOthers = 0) {
        ModelAnimPlayDesc request;
        request.Init(1);
        request.fadeOthers = fadeOthers;
        return request;
    }
    // The local pose after sampling the layers in order.
    std::vector<KitTransform> Pose() {
        CAnimSampleStateControl state;
        ModelAnimSampleSetup setup{};
        setup.layerCount = static_cast<uint32_t>(m_layers.size());
        setup.boneCount = m_skeleton.BoneCount();
        setup.sampleBoneCount = setup.boneCount;
        // Setup only works out the layout and its size. The memory comes from the thread's scratch
        // block and is laid out by Build, so the two calls have to come in this order.
        const size_t bytes = state.Setup(setup);
        state.Build(bytes, ModelAnimScratch(bytes));
        // Writes the rest pose first, because the layers fill in only the bones they drive. A bone
        // that no animation touches then keeps its rest place, such as L at (1, 0, 0).
        KitLocalPoseRest(m_skeleton, 0, setup.boneCount, state.CurrentPose());
        for (size_t i = 0; i < m_layers.size(); ++i) {
            // The state starts out at the first layer, so it is moved on only between layers.
            // Doing so before the first would leave an empty layer underneath.
            if (i)
                state.AdvanceLayer();
            m_layers[i]->Sample(&state);
        }
        const KitLocalPose* pose = state.CurrentPose();
        // Copied before the state is destroyed, since the pose lies in the scratch block that the
        // next call of Pose will use again.
        std::vector<KitTransform> out(pose->transforms, pose->transforms + pose->boneCount);
        state.Destroy();
        return out;
    }
    void Advance(float dt) {
        // Markers that fire are appended to m_fired, so a test that looks at single steps has to
        // clear it before each one.
        for (ModelAnimLayer* layer : m_layers)
            layer->Advance(dt, &m_fired);
    }

    CKitFixture m_kit;
    // Empty until SetUp has added the bones and can build the real skeleton.
    CKitSkeleton m_skeleton{nullptr};
    std::vector<ModelAnimLayer*> m_layers;
    ModelAnimationDataV33 m_plain{};
    TArray<ModelAnimMarkerFire> m_fired;
    uint32_t m_nextId = 0;
};

void ExpectPosition(const KitTransform& t, float x, float y, float z, const char* what) {
    EXPECT_NEAR(t.position[0], x, 1e-5f) << what;
    EXPECT_NEAR(t.position[1], y, 1e-5f) << what;
    EXPECT_NEAR(t.position[2], z, 1e-5f) << what;
}

TEST_F(ModelAnimTest, PosesMatchHandComputedValues) {
    // A two-key translation at t = 0.25.
    ModelAnimLayer* layer = Layer();
    Play(layer, Move("root", {0, 0, 0}, {4, 0, 0}), Request());
    // A quarter of the way from 0 to 4 is 1, since the animation lasts one second.
    Advance(0.25f);
    ExpectPosition(Pose()[0], 1.0f, 0.0f, 0.0f, "two-key translation");
    layer->StopAll();
    // The first step after StopAll still keeps the control for one more sample, and the second
    // removes it. With one step alone the count below would not yet be 0.
    Advance(0.0f);
    Advance(0.0f);
    ASSERT_EQ(layer->ControlCount(), 0u);

    // A half turn about z over one second is a quarter turn at half time.
    const KitAnimation* turn = m_kit.Animation(
        1.0f, {m_kit.Track("root", nullptr, m_kit.Curve(4, {0.0f, 1.0f}, {0, 0, 0, 1, 0, 0, 1, 0}))});
    // Starts at clock 0.25, the time the layer has reached by now, so the step of 0.5 below brings
    // the play to its middle.
    Play(layer, turn, Request(), nullptr, 0.25);
    Advance(0.5f);
    const KitTransform turned = Pose()[0];
    // A quarter turn about z is the quaternion (0, 0, sin 45, cos 45), and both of these are the
    // square root of one half.
    EXPECT_NEAR(turned.orientation[2], std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(turned.orientation[3], std::sqrt(0.5f), 1e-5f);
}

TEST_F(ModelAnimTest, ARootTransformCarriesTheRootBone) {
    // A quarter turn about z and 5 units along z: rows of a 3 x 4 matrix.
    const float root[12] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 5};
    ModelAnimPlayDesc request = Request();
    request.rootTransform = root;
    // The last column of the matrix is the offset. The point (2, 0, 0) gives x = 0 * 2 = 0, y = 1
    // * 2 = 2 and z = 0 + 5 = 5. The matrix goes into the root's local transform only; the
    // children follow by way of their parent.
    Play(Layer(), Move("root", {2, 0, 0}, {2, 0, 0}), request);
    Advance(0.1f);
    const std::vector<KitTransform> pose = Pose();
    ExpectPosition(pose[0], 0, 2, 5, "(2, 0, 0) turned a quarter, then lifted");
    ExpectPosition(pose[1], 1, 0, 0, "a child keeps its own transform");
}

TEST_F(ModelAnimTest, ControlsOfALayerBlendByWeight) {
    ModelAnimLayer* layer = Layer();
    IModelAnimControl* a = Play(layer, Move("root", {4, 0, 0}, {4, 0, 0}), Request());
    IModelAnimControl* b = Play(layer, Move("root", {8, 0, 0}, {8, 0, 0}), Request());
    // The weights add up to 1, so the blend is 1 + 6 = 7. Both controls are on one layer, where
    // they mix, unlike a second layer, which goes over the first.
    a->SetWeight(0.25f);
    b->SetWeight(0.75f);
    Advance(0.1f);
    ExpectPosition(Pose()[0], 0.25f * 4 + 0.75f * 8, 0, 0, "weights 0.25 / 0.75");
}

TEST_F(ModelAnimTest, AnAdditiveLayerAddsItsDifferenceFromRestOnTop) {
    Play(Layer(), Move("root", {4, 0, 0}, {4, 0, 0}), Request());
    ModelAnimationDataV33 additive{};
    // The mark is in the animation's data and not in the play request, so the same request plays
    // either way depending on its animation.
    additive.isAdditive = 1;
    ModelAnimLayer* top = Layer();
    Play(top, Move("L", {1, 2, 0}, {1, 2, 0}), Request(), &additive);
    Advance(0.1f);
    std::vector<KitTransform> pose = Pose();
    ExpectPosition(pose[0], 4, 0, 0, "root from the layer below");
    ExpectPosition(pose[1], 1, 2, 0, "L: rest (1, 0, 0) plus (0, 2, 0)");
    // At half weight the layer adds half its difference.
    top->SetWeight(0.5f);
    // Sampled again without advancing: the layer weight is taken into account when sampling. Half
    // of the difference (0, 2, 0) is (0, 1, 0), which on top of the rest place gives (1, 1, 0).
    pose = Pose();
    ExpectPosition(pose[1], 1, 1, 0, "L at layer weight 0.5");
}

TEST_F(ModelAnimTest, AMirroredControlPlaysEachBoneFromItsPartnerReflected) {
    // Mirror data: partners root-root, L-R; every axis x.
    std::vector<uint8_t> mirror(16 + 6 + 3);
    // Three bones, partners from byte 16 and axes from byte 22: a 16-byte header, three 2-byte
    // partners and three single bytes, which is the 16 + 6 + 3 above. The axis bytes are never
    // written and stay 0, the x axis.
    const uint32_t header[4] = {0, 3, 16, 22};
    std::memcpy(mirror.data(), header, sizeof(header));
    // The list must work in both directions: L at 1 names 2 and R at 2 names 1, while the root is
    // its own partner.
    const uint16_t partners[3] = {0, 2, 1};
    std::memcpy(mirror.data() + 16, partners, sizeof(partners));
    const KitMirrorData data{mirror.data(), static_cast<uint32_t>(mirror.size())};
    ModelAnimPlayDesc request = Request();
    request.flags = ANIM_PLAY_MIRROR;
    // Only R has a track. L takes R's (-1, 3, 0) with x turned round, giving (1, 3, 0), and R
    // takes the rest place of L, (1, 0, 0), as (-1, 0, 0).
    Play(Layer(), Move("R", {-1, 3, 0}, {-1, 3, 0}), request, nullptr, 0.0, &data);
    Advance(0.1f);
    const std::vector<KitTransform> pose = Pose();
    ExpectPosition(pose[1], 1, 3, 0, "L from R reflected");
    ExpectPosition(pose[2], -1, 0, 0, "R from L's rest reflected");
}

TEST_F(ModelAnimTest, TheStartOffsetStaysInsideThePlayRange) {
    // A three-second animation started at clock 0.
    struct Case {
        const char* what;
        float duration, offset;
        uint32_t flags;
        double expectOffset, expectCompletion;
    };
    // With a duration the play ends at that time whatever the offset; with 0 it ends when the
    // three seconds run out, so an offset of 1 leaves 2. The offset is held at least 0.0334 before
    // the end of the range, so something is left to play, but not below 0: a range of 0.01 starts
    // at 0.
    const Case cases[] = {
        {"to the end from 1.0", 0.0f, 1.0f, 0, 1.0, 2.0},
        {"two seconds from 0.5", 2.0f, 0.5f, 0, 0.5, 2.0},
        {"an offset past the length", 2.0f, 2.5f, 0, 2.0 - 0.0334, 2.0},
        {"an offset past the end", 0.0f, 5.0f, 0, 3.0 - 0.0334, 0.0334},
        {"start at the end", 0.0f, 0.0f, ANIM_PLAY_START_AT_END, 3.0 - 0.0334, 0.0334},
        {"a short play started at its end", 0.01f, 0.0f, ANIM_PLAY_START_AT_END, 0.0, 0.01},
        {"no end", -1.0f, 0.5f, 0, 0.5, CModelAnimStandardControl::kNever},
    };
    const KitAnimation* animation = Move("root", {0, 0, 0}, {3, 0, 0}, 3.0f);
    for (const Case& k : cases) {
        ModelAnimPlayDesc request = Request();
        request.duration = k.duration;
        request.startOffset = k.offset;
        request.flags = k.flags;
        // The start offset is read through the concrete class. The cast is sound here because a
        // play of a single animation makes a standard control.
        auto* control = static_cast<CModelAnimStandardControl*>(Play(Layer(), animation, request));
        ASSERT_NE(control, nullptr) << k.what;
        EXPECT_NEAR(control->StartOffset(), k.expectOffset, 1e-5) << k.what;
        EXPECT_NEAR(control->GetCompletionTime(), k.expectCompletion, 1e-5) << k.what;
        // Read before any advance, so the local time is exactly the place where the play began.
        EXPECT_NEAR(control->GetLocalTime(true), k.expectOffset, 1e-5) << k.what;
    }
}

TEST_F(ModelAnimTest, EasingOutAtTheEndNeverOutlastsThePlay) {
    ModelAnimLayer* layer = Layer();
    ModelAnimPlayDesc request = Request();
    request.duration = 1.0f;
    IModelAnimControl* control = Play(layer, Move("root", {0, 0, 0}, {1, 0, 0}), request);
    Advance(0.8f);
    // At 0.8 only 0.2 s remain, and an ease of 0.5 s would run to 1.3. The window is cut to what
    // is left: the factor is still 1 now, lies between 0 and 1 at 0.9, and the end stays at 1.0.
    control->EaseOutAtEnd(0.5, true);
    EXPECT_NEAR(control->GetCompletionTime(), 1.0, 1e-6);
    EXPECT_NEAR(control->GetEaseFactor(), 1.0f, 1e-6f);
    Advance(0.1f);
    EXPECT_GT(control->GetEaseFactor(), 0.0f);
    EXPECT_LT(control->GetEaseFactor(), 1.0f);

    // On an endless loop it ends at the end of the current loop.
    IModelAnimControl* loop = Play(Layer(), Move("root", {0, 0, 0}, {1, 0, 0}), Request(), nullptr, 0.9);
    Advance(0.35f);  // local time 0.35
    loop->EaseOutAtEnd(0.25, true);
    // The clock stands at 1.25 and the loop has 0.65 s to go, so the play ends at 1.9. The ease of
    // 0.25 s fits inside that time and does not move the end.
    EXPECT_NEAR(loop->GetCompletionTime(), 0.9 + 0.35 + 0.65, 1e-6);
    // Marks that a play without an end of its own has now been given one.
    EXPECT_TRUE(loop->m_flags & ANIM_CONTROL_FINISHING);
}

TEST_F(ModelAnimTest, ACompletedControlIsSampledOnceMoreThenRemovedUnlessHeld) {
    ModelAnimLayer* layer = Layer();
    ModelAnimPlayDesc once = Request();
    // A duration of 0 means one pass through the animation, one second here, not an empty play.
    once.duration = 0.0f;
    Play(layer, Move("root", {0, 0, 0}, {2, 0, 0}), once);
    // Goes 0.5 s past the end in one step. The control must still show its last frame afterwards,
    // or a long step would drop the final pose.
    Advance(1.5f);
    Advance(0.0f);  // completes: flagged, still there
    EXPECT_EQ(layer->ControlCount(), 1u);
    ExpectPosition(Pose()[0], 2, 0, 0, "last frame of the finished play");
    // Removal takes one step more than completion, which is what gives the finished play its last
    // sample.
    Advance(0.0f);
    EXPECT_EQ(layer->ControlCount(), 0u);

    ModelAnimPlayDesc held = once;
    held.flags = ANIM_PLAY_HOLD;
    // Starts at 1.5, the time the layer has reached. The request is the same as before except for
    // the hold flag.
    Play(layer, Move("root", {0, 0, 0}, {0, 4, 0}), held, nullptr, 1.5);
    // As many steps as it took to remove the control above, and far more time than the one-second
    // play needs. It stays and keeps giving its last frame.
    for (int i = 0; i < 3; ++i)
        Advance(1.0f);
    ASSERT_EQ(layer->ControlCount(), 1u);
    ExpectPosition(Pose()[0], 0, 4, 0, "held last frame");
}

TEST_F(ModelAnimTest, FadeOthersFadesEarlierControlsButNotHeldCompletedOnes) {
    ModelAnimLayer* layer = Layer();
    IModelAnimControl* first = Play(layer, Move("root", {4, 0, 0}, {4, 0, 0}), Request());
    ModelAnimPlayDesc fade = Request(1);
    fade.easeIn = 0.5f;
    Play(layer, Move("root", {8, 0, 0}, {8, 0, 0}), fade, nullptr, 1.0);
    // The earlier control fades for as long as the new one eases in: a play at clock 1.0 with an
    // ease in of 0.5 ends it at 1.5, so one takes over from the other.
    EXPECT_NEAR(first->GetCompletionTime(), 1.5, 1e-6);
    ModelAnimPlayDesc noFade = Request();
    // The flag protects this control from later plays. The next one asks to fade the others, and
    // this one still gets no completion time.
    noFade.flags = ANIM_PLAY_NO_FADE;
    IModelAnimControl* kept = Play(layer, Move("L", {1, 0, 0}, {1, 0, 0}), noFade, nullptr, 1.0);
    Play(layer, Move("root", {8, 0, 0}, {8, 0, 0}), fade, nullptr, 1.0);
    EXPECT_FALSE(kept->IsCompletionSet());
}

TEST_F(ModelAnimTest, MarkersFireInsideTheStepAndAcrossTheLoopsWrap) {
    ModelAnimationDataV33 data{};
    float times[] = {0.05f, 0.5f, 0.95f};
    uint64_t tokens[] = {5, 50, 95};
    // Times and tokens are two arrays read by the same index, so their counts have to agree.
    data.triggerTimes = times;
    data.triggerTimesCount = 3;
    data.triggerTokens = tokens;
    data.triggerTokensCount = 3;
    Play(Layer(), Move("root", {0, 0, 0}, {1, 0, 0}), Request(), &data);
    struct Step {
        float dt;
        std::vector<uint64_t> fired;
    };
    // The steps add up to clock 1.2 on a one-second loop. In the wrapping step 0.95 is passed
    // before 0.05, yet the tokens come out as 5, 95: within one step they follow the order of the
    // table, not of time.
    const Step steps[] = {
        {0.3f, {5}},       // 0 to 0.3
        {0.6f, {50}},      // 0.3 to 0.9
        {0.2f, {5, 95}},   // 0.9 wraps to 0.1: 0.95 and 0.05, not 0.5
        {0.1f, {}},        // 0.1 to 0.2
    };
    for (const Step& step : steps) {
        // Firings are appended, so the list is emptied to leave only those of the present step.
        m_fired.Clear();
        Advance(step.dt);
        std::vector<uint64_t> got;
        for (const ModelAnimMarkerFire& fire : m_fired)
            got.push_back(fire.token);
        EXPECT_EQ(got, step.fired) << "step " << step.dt;
    }
}

TEST_F(ModelAnimTest, ACompoundPlaysItsStartLoopAndEndInSegments) {
    // The three parts move in ranges of their own: 0 to 1 for the start, 10 to 12 for the loop and
    // 20 to 21 for the end. One x value therefore tells which part was sampled and how far into
    // it.
    const KitAnimation* parts[3] = {Move("root", {0, 0, 0}, {1, 0, 0}, 1.0f), Move("root", {10, 0, 0}, {12, 0, 0}, 2.0f),
                                    Move("root", {20, 0, 0}, {21, 0, 0}, 1.0f)};
    struct Sample {
        double clock;
        float x;
        uint32_t segment;
    };
    struct Case {
        const char* what;
        float duration;
        uint32_t flags;
        std::vector<Sample> samples;
        double completion;
    };
    // With a duration of 0 the parts play once each, 1 + 2 + 1 = 4 s. With 5 s the end takes the
    // last second and the loop fills clock 1 to 4; at 3.5 it is 2.5 s in, which wraps to 0.5 and
    // gives 10.5. A length of 1.5 leaves no room for a loop, so the end follows the start
    // directly.
    const Case cases[] = {
        {"start, one loop, end", 0.0f, 0, {{0.5, 0.5f, 0}, {1.5, 10.5f, 1}, {3.5, 20.5f, 2}}, 4.0},
        {"a length inside the start", 0.5f, 0, {{0.25, 0.25f, 0}}, 0.5},
        {"a length not past the end: no loop", 1.5f, 0, {{0.5, 0.5f, 0}, {1.25, 20.25f, 2}}, 1.5},
        {"a loop and a half between", 5.0f, 0, {{2.5, 11.5f, 1}, {3.5, 10.5f, 1}, {4.5, 20.5f, 2}}, 5.0},
        // The prepared end's completion until the loop is ended.
        {"an endless loop", 0.0f, ANIM_PLAY_COMPOUND_END, {{0.5, 0.5f, 0}, {5.5, 10.5f, 1}}, 1.0},
    };
    ModelAnimationDataV33 data[3] = {};
    for (const Case& k : cases) {
        ModelAnimLayer* layer = Layer();
        ModelAnimPlayDesc request = Request();
        request.duration = k.duration;
        request.flags = k.flags;
        // Built here and not through Play, which fills only the first slot of an entry.
        ModelAnimEntry entry;
        entry.compound = true;
        entry.controlId = ++m_nextId;
        for (int i = 0; i < 3; ++i) {
            entry.animations[i] = &data[i];
            entry.kitAnimations[i] = parts[i];
        }
        IModelAnimControl* control = nullptr;
        layer->Play(0.0, 1, &request, &entry, &control, nullptr);
        ASSERT_NE(control, nullptr) << k.what;
        EXPECT_STREQ(control->TypeName(), "Compound");
        double now = 0.0;
        for (const Sample& sample : k.samples) {
            // Advances by the difference from the last sample, because the table holds clock times
            // while the layer takes steps.
            layer->Advance(static_cast<float>(sample.clock - now), nullptr);
            now = sample.clock;
            EXPECT_NEAR(Pose()[0].position[0], sample.x, 1e-4f) << k.what << " at " << sample.clock;
            EXPECT_EQ(control->GetActiveSegment(), sample.segment) << k.what << " at " << sample.clock;
        }
        EXPECT_NEAR(control->GetCompletionTime(), k.completion, 1e-5) << k.what;
        if (k.flags & ANIM_PLAY_COMPOUND_END) {
            // Ending the loop: it plays to the end of its pass, then the end.
            auto* compound = static_cast<CModelAnimCompoundControl*>(control);
            ASSERT_NE(compound->Part(CModelAnimCompoundControl::PREPARED_END), nullptr);
            // The end exists from the start but is not active, since nobody knows yet when the
            // loop will stop. Until then the total length is given as -1.
            EXPECT_FALSE(compound->Part(CModelAnimCompoundControl::PREPARED_END)->GetActive());
            EXPECT_EQ(control->GetTotalDuration(), -1.0);
            control->EaseOutAtEnd(0.0, true);
            // At clock 5.5 the loop is 4.5 s in, half a second into its third pass. That pass ends
            // at 1 + 3 * 2 = 7, and the end's one second brings completion to 8.
            EXPECT_NEAR(control->GetCompletionTime(), 8.0, 1e-5);
            layer->Advance(1.0f, nullptr);  // 6.5: the loop's last half second
            EXPECT_NEAR(Pose()[0].position[0], 11.5f, 1e-4f);
            layer->Advance(1.0f, nullptr);  // 7.5: half way through the end
            EXPECT_NEAR(Pose()[0].position[0], 20.5f, 1e-4f);
            EXPECT_EQ(control->GetActiveSegment(), 2u);
        }
        // The layer is deleted and taken off the list as well. Left there it would be sampled
        // together with the next case's layer and freed again in TearDown.
        MemDelete(layer);
        m_layers.pop_back();
    }
}

// A named value of a compound moves on by the loop's own duration each
// loop (2 s here), not by the start, loop and end together; a flagged value
// stays where it was set.
TEST_F(ModelAnimTest, ACompoundsNamedValuesMoveOnByItsLoopsDuration) {
    const KitAnimation* parts[3] = {Move("root", {0, 0, 0}, {1, 0, 0}, 1.0f), Move("root", {10, 0, 0}, {12, 0, 0}, 2.0f),
                                    Move("root", {20, 0, 0}, {21, 0, 0}, 1.0f)};
    ModelAnimationDataV33 data[3] = {};
    ModelAnimLayer* layer = Layer();
    ModelAnimPlayDesc request = Request();
    ModelAnimEntry entry;
    entry.compound = true;
    entry.controlId = ++m_nextId;
    for (int i = 0; i < 3; ++i) {
        entry.animations[i] = &data[i];
        entry.kitAnimations[i] = parts[i];
    }
    IModelAnimControl* control = nullptr;
    layer->Play(0.0, 1, &request, &entry, &control, nullptr);
    ASSERT_NE(control, nullptr);
    // The length of the whole compound is 1 + 2 + 1 = 4. Had the named values moved on by this
    // number, loop 2 would give 8.5 below.
    EXPECT_NEAR(control->GetLoopDuration(), 4.0, 1e-6);
    control->SetNamedValue(30, 0.5f, 0);
    // The last argument is the flag, and 1 makes the value stay at 0.25 in whatever loop it is
    // asked for.
    control->SetNamedValue(31, 0.25f, 1);
    struct Case {
        uint64_t token;
        int64_t loop;
        float value;
    };
    // Loop 2 gives 0.5 + 2 * 2 = 4.5. A negative loop index adds nothing, so the value is not
    // taken back below the one that was set.
    for (const Case& c : {Case{30, 0, 0.5f}, Case{30, 2, 4.5f}, Case{30, -1, 0.5f}, Case{31, 3, 0.25f}}) {
        float value = 0;
        // Starts at 9, which is no valid result, so the check below shows that the call wrote the
        // flag even when it is 0.
        uint32_t flag = 9;
        ASSERT_TRUE(control->GetNamedValue(c.token, c.loop, &value, &flag));
        EXPECT_NEAR(value, c.value, 1e-5f) << c.token << " loop " << c.loop;
        EXPECT_EQ(flag, c.token == 31 ? 1u : 0u);
    }
}

TEST_F(ModelAnimTest, TheFirstLayerAssertingAPropertyGivesItsValueUntilItsControlEnds) {
    auto property = [](float value) {
        ModelAnimPropertyDataV25 p{};
        p.id = 77;
        p.type = 1;
        p.time = 0.1f;
        // The field holds the float's bit pattern, not its number, so the bits are copied over. A
        // plain assignment would convert 5.0 to the integer 5.
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        p.val = bits;
        return p;
    };
    ModelAnimPropertyDataV25 five = property(5.0f), nine = property(9.0f);
    ModelAnimationDataV33 a{}, b{};
    a.properties = &five;
    a.propertiesCount = 1;
    b.properties = &nine;
    b.propertiesCount = 1;
    ModelAnimLayer* low = Layer();
    ModelAnimLayer* high = Layer();
    // A weight different from the lower layer's makes it visible, when the value changes hands,
    // whose weight is passed along.
    high->SetWeight(0.5f);
    ModelAnimPlayDesc shortPlay = Request(), longPlay = Request();
    shortPlay.duration = 0.5f;
    longPlay.duration = 1.0f;
    Play(low, Move("root", {0, 0, 0}, {1, 0, 0}), shortPlay, &a);
    Play(high, Move("L", {1, 0, 0}, {2, 0, 0}), longPlay, &b);
    // The states are carried from step to step and remember who asserts the property. The events
    // describe a single step and are cleared at the start of each.
    TArray<ModelAnimControlState> states;
    ModelAnimEventState events;
    auto step = [&](float dt) {
        events.apply.Clear();
        events.revert.Clear();
        high->Advance(dt, nullptr, &events, &states);  // the model advances its layers last to first
        low->Advance(dt, nullptr, &events, &states);
    };
    step(0.2f);
    ASSERT_EQ(states.Count(), 2u);
    EXPECT_EQ(states[0].layerId, 0u);  // by layer id within the property
    ASSERT_EQ(events.apply.Count(), 1u);
    EXPECT_FLOAT_EQ(events.apply[0].value, 5.0f);  // the lower layer's
    // At 0.6 the short play is past its end at 0.5, but its control is still there for its last
    // sample. The property therefore keeps its value and no event is raised.
    step(0.4f);
    EXPECT_EQ(events.apply.Count(), 0u);  // nothing fired or ended
    // The short play's control goes in this step, so the next layer that asserts the property
    // takes over, with its own value and its layer weight.
    step(0.1f);  // the short play is over
    ASSERT_EQ(events.apply.Count(), 1u);
    EXPECT_FLOAT_EQ(events.apply[0].value, 9.0f);
    EXPECT_FLOAT_EQ(events.apply[0].weight, 0.5f);
    EXPECT_EQ(states.Count(), 1u);
    step(0.4f);
    // At 1.1 the long play was over but still present; this step removes it. With no state left
    // the property is reverted, and the revert list gets its id.
    step(0.1f);  // the long play is over: nothing asserts the property
    EXPECT_EQ(states.Count(), 0u);
    EXPECT_EQ(events.revert.Count(), 1u);
    // The count check above does not stop the test, so an empty list is guarded against before its
    // first entry is read.
    EXPECT_EQ(events.revert.Count() ? events.revert[0] : 0u, 77u);
}

// ---- Animated effect properties ------------------------------------------------------

// Stands for a model with one light on bone 1 and one bone constraint on bone 2.
class CFakeTargets final : public IModelAnimEffectTargets {
public:
    // The first field is the slot the test reads back later with GetBoneConstraint(0), and the
    // last is the bone whose mask weight applies. Any other token gives an empty target, and its
    // properties are skipped.
    ModelAnimTarget FindBoneConstraint(uint64_t token) override { return token == 30 ? ModelAnimTarget{0, -1, 2} : None(); }
    ModelAnimTarget FindLight(uint64_t token) override { return token == 10 ? ModelAnimTarget{0, -1, 1} : None(); }
    ModelAnimTarget FindLightning(uint64_t) override { return None(); }
    ModelAnimTarget FindCloud(uint64_t) override { return None(); }
    ModelAnimTarget FindWind(uint64_t) override { return None(); }
    void FindStreakAnchors(uint64_t, uint64_t, TArray<ModelAnimTarget>*) override {}
    uint32_t FindUvTargets(uint32_t, const uint64_t**) override { return 0; }
    uint32_t MaterialTokenMaps(const ModelAnimMaterialTokenMap**) override { return 0; }
    uint32_t TargetsVersion() const override { return 0; }

private:
    static ModelAnimTarget None() { return {}; }
};

// A group and track of ~0u mean that no curve drives the property, which then holds the initial
// value as a constant. The initial value also serves when the track asked for does not exist.
ModelTrackTypeDataV25 Property(uint8_t type, uint32_t group, uint32_t track, float initial) {
    ModelTrackTypeDataV25 p{};
    p.type = type;
    p.trackGroupIndex = group;
    p.vectorTrackIndex = track;
    p.initialValue[0] = initial;
    return p;
}

TEST_F(ModelAnimTest, EffectPropertiesSampleIntoTheirTargetsByWeight) {
    // glow runs from 0 to 10 in one second, so it gives 2.5 at 0.25 s. smile has no knots and is a
    // constant 0.5.
    KitVectorTrack vectors[2] = {{"glow", m_kit.Curve(1, {0.0f, 1.0f}, {0.0f, 10.0f})},
                                 {"smile", m_kit.Curve(1, {}, {0.5f})}};
    const KitAnimation* animation = m_kit.Animation(1.0f, {m_kit.Track("root", nullptr)});
    // The group is handed out as const, but the test has to hang its own vector tracks on it after
    // the animation is made. The tracks are local, so the animation may be sampled only inside
    // this test.
    KitTrackGroup* group = const_cast<KitTrackGroup*>(KitTrackGroupAt(*animation, 0));
    group->vectorTrackCount = 2;
    group->vectorTracks = vectors;

    ModelTrackTypeDataV25 light[] = {Property(0, 0, 0, 0.0f), Property(1, ~0u, ~0u, 3.0f),
                                     Property(6, ~0u, ~0u, 1.0f) /* past the light's 6 types: skipped */,
                                     Property(2, ~0u, ~0u, 3.0f) /* same constant: shares a sampler */};
    ModelTrackTypeDataV25 constraint[] = {Property(5, ~0u, ~0u, 180.0f), Property(0, 0, 7, 2.0f) /* no track 7 */};
    ModelBoneTrackListV25 lights[2] = {};
    lights[0].bone = 10;
    lights[0].tracks = light;
    lights[0].tracksCount = 4;
    lights[1].bone = 11;  // a light the model lacks: skipped
    lights[1].tracks = light;
    lights[1].tracksCount = 1;
    ModelBoneTrackListV25 constraints[1] = {};
    constraints[0].bone = 30;
    constraints[0].tracks = constraint;
    constraints[0].tracksCount = 2;
    // The first two numbers, 4 and 9, form the key the constant is found under later, in the order
    // 9, 4. No track is named, so the four values are constants.
    ModelMatConstAnimV25 material{4, 9, ~0u, ~0u, {1, 2, 3, 4}};
    uint16_t morphGroups[] = {0};
    ModelAnimationDataV33 data{};
    data.lightAnimData = lights;
    data.lightAnimDataCount = 2;
    data.bcAnim = constraints;
    data.bcAnimCount = 1;
    data.matConstAnim = &material;
    data.matConstAnimCount = 1;
    data.morphTrackGroups = morphGroups;
    data.morphTrackGroupsCount = 1;

    CFakeTargets targets;
    ModelAnimSubControlData effects;
    // Made before the build so that it catches the lines written there. The light the model lacks
    // adds no line of its own.
    CLogCapture capture;
    effects.Build(data, animation, &targets, nullptr, &m_skeleton, 0.0, 1.0, false);
    EXPECT_EQ(capture.Take().size(), 2u);  // the type past its count, the missing track
    // glow, 3, 180, 2, the material's constant and smile.
    EXPECT_EQ(effects.SamplerCount(), 6u);

    CKitModelInstance* instance = KitInstantiateModel(m_skeleton);
    CKitControl* control = KitPlayControl(KitControlDesc{animation, 0.0, instance});
    control->SetLoopCount(0);
    control->SetClock(0.25);
    // A weight below 1 shows that values come back normalised: glow still reads 2.5, while the 0.5
    // turns up in the channel's weight.
    control->SetWeight(0.5f);
    const int32_t lightBones[] = {1}, constraintBones[] = {2};
    struct Case {
        const char* what;
        float maskL;
        float light0, light1;
        bool lit;
    };
    // The second row takes bone 1 out of the mask, which silences the light that hangs on it. The
    // constraint on bone 2, the material constant and the morph are unaffected and are checked in
    // both rows.
    const Case cases[] = {{"unmasked", 1.0f, 2.5f, 3.0f, true}, {"the light's bone masked out", 0.0f, 0.0f, 0.0f, false}};
    for (const Case& k : cases) {
        ModelAnimSampleSetup setup{};
        setup.layerCount = 1;
        setup.boneCount = 3;
        setup.sampleBoneCount = 3;
        setup.lights = {1, lightBones};
        setup.boneConstraints = {1, constraintBones};
        CAnimSampleStateControl state;
        const size_t bytes = state.Setup(setup);
        state.Build(bytes, ModelAnimScratch(bytes));
        KitTrackMask* mask = KitTrackMaskCreate(3, 1.0f);
        KitTrackMaskSet(mask, 1, k.maskL);
        effects.Sample(*control, mask, &state);
        KitTrackMaskFree(mask);
        float value = -1.0f;
        // Get answers false when nothing was added to the channel, which differs from a value of
        // 0.
        EXPECT_EQ(state.GetLight(0)->Get(0, &value), k.lit) << k.what;
        if (k.lit) {
            EXPECT_FLOAT_EQ(value, k.light0) << k.what;  // glow at 0.25 s
            EXPECT_FLOAT_EQ(state.GetLight(0)->weights[0], 0.5f) << k.what;
            ASSERT_TRUE(state.GetLight(0)->Get(1, &value));
            EXPECT_FLOAT_EQ(value, k.light1) << k.what;
        }
        ASSERT_TRUE(state.GetBoneConstraint(0)->Get(5, &value)) << k.what;
        EXPECT_NEAR(value, 3.14159265f, 1e-5f) << k.what;  // degrees become radians
        ModelAnimMaterialEntry* constant = state.FindOrAddMaterialConstant({{9, 4}});
        // The entry holds weighted sums, so the value is divided by the weight to get the 3 back.
        // Had the build not sampled this key, the call would add an empty entry and the comparison
        // would fail.
        EXPECT_FLOAT_EQ(constant->values[2] / constant->weight, 3.0f) << k.what;
        const uint64_t smile = Token64("smile").Bits();
        // Morph keys are the 64-bit token split into its low and high 32 bits. This lookup adds
        // nothing, so an absent key shows as null and is asserted first.
        ModelAnimMorphEntry* morph = state.FindMorphWeight({{static_cast<uint32_t>(smile), static_cast<uint32_t>(smile >> 32)}});
        ASSERT_NE(morph, nullptr) << k.what;
        EXPECT_FLOAT_EQ(morph->value / morph->weight, 0.5f) << k.what;
        state.Destroy();
    }
    KitFreeModelInstance(instance);
}

// ---- The deferred control -------------------------------------------------------------

// A real control that records what reaches it.
class CRecordingControl final : public IModelAnimControl {
public:
    explicit CRecordingControl(std::vector<std::string>* log)
        : IModelAnimControl(nullptr, 7, Req(), 0.0), m_log(log) {}
    // Static because the constructor calls it for the base class, at a time when this object's own
    // members do not exist yet.
    static ModelAnimPlayDesc Req() {
        ModelAnimPlayDesc r;
        r.Init(1);
        return r;
    }
    // The log belongs to the test, and the control keeps only a pointer to it. The list must
    // outlive the control.
    void Log(const std::string& line) { m_log->push_back(line); }
    void SetWeight(float w) override { Log("weight " + std::to_string(w)); }
    float GetWeight() const override { return 1.0f; }
    float GetEffectiveWeight() const override { return 1.0f; }
    void SetActive(bool a) override { Log(a ? "active" : "inactive"); }
    bool GetActive() const override { return true; }
    // Keeps the clock without logging it, so the clock brought over by a replay is checked with
    // GetClock and not in the list of calls.
    void AdvanceTo(double clock) override { m_clock = clock; }
    void SetLocalTime(double) override {}
    double GetLocalTime(bool) const override { return 0.0; }
    double GetUnwrappedLocalTime() const override { return 0.0; }
    double GetLoopDuration() const override { return 1.0; }
    int64_t GetLoopIndex() const override { return 0; }
    // Logs whether the ease starts from the current factor, so a replay that loses or invents this
    // choice shows up in the text.
    double EaseIn(double s, bool from) override {
        Log("ease in " + std::to_string(s) + (from ? " from current" : ""));
        return 0.0;
    }
    double EaseOut(double s, bool from) override {
        Log("ease out " + std::to_string(s) + (from ? " from current" : ""));
        return 0.0;
    }
    float GetEaseFactor() const override { return 1.0f; }
    bool IsCompletionSet() const override { return false; }
    bool IsComplete() const override { return false; }
    double GetCompletionTime() const override { return 0.0; }
    void SetCompletionTime(double t) override { Log("completion " + std::to_string(t)); }
    double GetTotalDuration() const override { return 0.0; }
    double GetRemainingTime() const override { return 0.0; }
    void EaseOutAtEnd(double, bool) override {}
    void CompleteWithEaseOut(double) override {}
    void CompleteWithEaseOutAtTime(double, double) override {}
    void SetTrackMask(uint32_t count, const ModelAnimTrackMaskEntry*) override {
        Log("track mask " + std::to_string(count));
    }
    void ClearTrackMask() override {}
    void SetNamedValue(uint64_t token, float v, uint32_t) override {
        Log("named " + std::to_string(token) + " " + std::to_string(v));
    }
    void RemoveNamedValue(uint64_t) override {}
    bool GetNamedValue(uint64_t, int64_t, float*, uint32_t*) const override { return false; }
    void AddBone(uint64_t token) override { Log("bone " + std::to_string(token)); }
    void RemoveBone(uint64_t) override {}
    float GetMoveSpeed() const override { return 0.0f; }
    void SetRootTransform(const float*) override { Log("transform"); }
    const ModelAnimationDataV33* GetAnimationData() const override { return nullptr; }
    const char* TypeName() const override { return "Recording"; }
    bool HasBoneEntries() const override { return false; }

private:
    std::vector<std::string>* m_log;
};

TEST(ModelAnimDeferredTest, RequestsMadeWhileLoadingReplayInOrderOnceEach) {
    ModelAnimPlayDesc request;
    request.Init(1);
    request.duration = 2.0f;
    // The last two arguments are the length of one loop, 1 s, and the start clock 10. They explain
    // the numbers below: a local time of 0.25 at clock 10.25, and two loops that add 2 to a named
    // value.
    CModelAnimSmartDeferredControl deferred(nullptr, 3, request, nullptr, 1.0, 10.0);
    EXPECT_TRUE(deferred.IsPending());
    // While it waits the control answers 4, which differs from the segments 0, 1 and 2 that the
    // tests see from a compound.
    EXPECT_EQ(deferred.GetActiveSegment(), 4u);
    EXPECT_TRUE(deferred.IsCompletionSet());  // a play length of 2
    EXPECT_EQ(deferred.GetTotalDuration(), 2.0);

    // What a caller asks while the animation loads.
    deferred.AddBone(40);
    deferred.SetNamedValue(30, 0.5f, 0);
    deferred.SetNamedValue(31, 0.25f, 1);
    deferred.SetNamedValue(30, 0.75f, 0);  // overwrites
    const ModelAnimTrackMaskEntry mask[2] = {{20, 0.5f}, {21, 1.0f}};
    deferred.SetTrackMask(2, mask);
    deferred.SetWeight(0.5f);
    deferred.EaseIn(0.5, false);
    deferred.SetCompletionTime(12.0);
    // The requests are made in an order unlike that of the replay, with one value overwritten and
    // one bone added twice, so the log tells order and duplicates apart.
    deferred.SetActive(false);
    deferred.AddBone(40);  // once
    deferred.AdvanceTo(10.25);
    EXPECT_DOUBLE_EQ(deferred.GetLocalTime(false), 0.25);
    // Half of the 0.5 s ease in has passed at 10.25, so the control answers for itself before any
    // real one exists. The effective weight is the set weight times this factor, 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(deferred.GetEaseFactor(), 0.5f);
    EXPECT_FLOAT_EQ(deferred.GetEffectiveWeight(), 0.25f);
    float value = 0;
    uint32_t flag = 0;
    ASSERT_TRUE(deferred.GetNamedValue(30, 2, &value, &flag));
    EXPECT_FLOAT_EQ(value, 2.75f);  // plus two loops
    ASSERT_TRUE(deferred.GetNamedValue(31, 2, &value, &flag));
    EXPECT_FLOAT_EQ(value, 0.25f);  // flagged: as stored

    std::vector<std::string> log;
    auto* real = MemNew<CRecordingControl>(MemCategoryGetModelGranny(), &log);
    deferred.Replay(real);
    // The order is the replay's own and not that of the calls: the bone, asked for first, comes
    // last. The ease in is passed on with the 0.25 s still left of its 0.5, and the value 30 and
    // the bone 40 arrive once each.
    const std::vector<std::string> expected = {
        "inactive", "completion 12.000000", "weight 0.500000", "ease in 0.250000", "track mask 2",
        "named 30 0.750000", "named 31 0.250000", "bone 40"};
    EXPECT_EQ(log, expected);
    // The real control is brought to the present clock as well; otherwise it would begin as if no
    // time had passed while the animation loaded.
    EXPECT_DOUBLE_EQ(real->GetClock(), 10.25);
    EXPECT_TRUE(deferred.IsResolved());
    EXPECT_TRUE(deferred.Wraps(real));
    // From now on everything goes straight through.
    log.clear();
    deferred.SetWeight(1.0f);
    EXPECT_EQ(log, std::vector<std::string>{"weight 1.000000"});
}

TEST(ModelAnimDeferredTest, AskingForAnUnsetCompletionLogsAndAnswersInfinity) {
    ModelAnimPlayDesc request;
    request.Init(1);
    // The request keeps the duration Init gave it, which has no end, so no completion time is set.
    // The query must still give a usable number and not fail.
    CModelAnimSmartDeferredControl deferred(nullptr, 3, request, nullptr, 1.0, 0.0);
    CLogCapture capture;
    EXPECT_EQ(deferred.GetCompletionTime(), INF);
    const std::vector<std::string> lines = capture.Take();
    // Exactly one line, counted before the total duration is asked for.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("SmartDeferredControl::GetCompletionTime called when complete not set, returning #INF."),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(deferred.GetTotalDuration(), INF);  // no end
    EXPECT_FALSE(deferred.IsComplete());
}

// ---- The sample state ------------------------------------------------------------------

TEST(ModelAnimSampleStateTest, TheBlockHoldsEveryPieceForItsLayersAndEffects) {
    // These are counts for each effect and not bones: the first cloud has 2 emitters and the
    // second 3. The block must therefore hold their sum, which is why the expected size adds them
    // up.
    const uint32_t emitters[] = {2, 3};
    const uint32_t bolts[] = {1};
    const uint32_t anchors[] = {4, 1, 2};
    const int32_t bones[] = {0, 1, 2, 3};
    struct Case {
        uint32_t layers, bones, constraints, lights, winds, clouds, lightnings, streaks;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 0, 0, 0, 0}, {3, 64, 0, 0, 0, 0, 0, 0}, {2, 256, 4, 2, 3, 2, 1, 3}, {1, 100, 1, 1, 1, 1, 0, 2},
    };
    for (const Case& k : cases) {
        ModelAnimSampleSetup setup{};
        setup.layerCount = k.layers;
        setup.boneCount = k.bones;
        setup.boneConstraints = {k.constraints, bones};
        setup.lights = {k.lights, bones};
        setup.winds = {k.winds, bones};
        setup.clouds = {k.clouds, emitters, nullptr};
        setup.lightnings = {k.lightnings, bolts, nullptr};
        setup.streaks = {k.streaks, anchors, nullptr};
        setup.sampleBoneCount = k.bones;
        CAnimSampleStateControl state;
        const size_t bytes = state.Setup(setup);
        // There are at most two sets of channels however many layers are sampled, since later
        // layers use the same two in turn. Three layers of 64 bones therefore need two sets and
        // three poses.
        const size_t l = std::min(k.layers, 2u);
        // Each pose is rounded up to a multiple of 16 bytes, so whatever follows it keeps that
        // alignment.
        const size_t pose = (KitLocalPoseBytes(k.bones) + 15) / 16 * 16;
        auto sum = [](const uint32_t* counts, uint32_t n) {
            size_t s = 0;
            for (uint32_t i = 0; i < n; ++i)
                s += counts[i];
            return s;
        };
        // Each bone takes 8 bytes of visibility, a value and a weight. In the third case each set
        // has 2 + 1 + 3 = 6 pointers, with 2 + 3 = 5 emitters, 1 bolt and 4 + 1 + 2 = 7 anchors
        // behind them, and the total doubles for the two sets.
        const size_t expected = pose * (l + 1) + l * (sizeof(CFloatAccumulator) + 8 * k.bones) +
                                l * 152 * k.constraints + l * 48 * k.lights + l * 24 * k.winds +
                                l * sizeof(void*) * (k.clouds + k.lightnings + k.streaks) +
                                l * 80 * sum(emitters, k.clouds) + l * 216 * sum(bolts, k.lightnings) +
                                l * 64 * sum(anchors, k.streaks);
        EXPECT_EQ(bytes, expected) << k.layers << " layers, " << k.bones << " bones";
        void* block = ModelAnimScratch(bytes);
        std::memset(block, 0xCD, bytes);  // the build zeroes what it lays out
        state.Build(bytes, block);
        float value = 0.0f;
        // Asks for the last bone, which is the first to go wrong if the zeroing stops short. Bytes
        // still at 0xCD would count as a weight, and Get would answer true.
        EXPECT_FALSE(state.GetVisibility()->Get(k.bones - 1, &value));
        if (k.streaks) {
            // Writes to the last anchor of the last streak, near the far end of the layout. The
            // value 3 added with weight 0.5 reads back as 3 because Get divides by the weight.
            state.GetAnchor(k.streaks - 1, anchors[k.streaks - 1] - 1)->Accumulate(7, 3.0f, 0.5f);
            EXPECT_TRUE(state.GetAnchor(k.streaks - 1, anchors[k.streaks - 1] - 1)->Get(7, &value));
            EXPECT_FLOAT_EQ(value, 3.0f);
        }
        if (k.winds) {
            // Winds are looked up by bone, and here wind i sits on bone i. Bone 2 has one only in
            // the case with three winds; with a single wind the lookup gives null.
            EXPECT_EQ(state.FindWind(2), k.winds > 2 ? state.GetWind(2) : nullptr);
        }
        state.Destroy();
    }
}

TEST(ModelAnimSampleStateTest, EachThreadKeepsItsOwnScratchBlockOffItsStack) {
    // A pass's block can pass 2 MiB: it comes from the thread's scratch.
    constexpr size_t BIG = 3u << 20;
    void* block = ModelAnimScratch(BIG);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    std::memset(block, 0, BIG);
    // A smaller request returns the same address, so a second request on a thread takes over the
    // memory of the first. Whatever lies in the block must be finished with before asking again.
    EXPECT_EQ(ModelAnimScratch(1024), block);  // reused, never shrunk
    void* other = nullptr;
    std::thread worker([&] { other = ModelAnimScratch(BIG); });
    // Joined before the pointer is read, since the worker writes it. Only the address is compared
    // afterwards; the other thread's memory is not touched.
    worker.join();
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, block);
}

TEST(ModelAnimSampleStateTest, ALaterLayerBlendsItsChannelsOverTheBase) {
    struct Case {
        float baseValue, baseWeight, curValue, curWeight, w, value, weight;
    };
    // Values and weights are running sums, so each side is divided first: 4 / 2 = 2 and 6 / 1 = 6.
    // A quarter of the way from 2 to 6 is 3, stored with a weight of 1. With no base there is
    // nothing to blend with and the sums stay as they are.
    const Case cases[] = {
        {4, 2, 6, 1, 0.25f, 3.0f, 1.0f},  // base 2, cur 6: a quarter of the way
        {4, 2, 0, 0, 0.5f, 2.0f, 1.0f},   // nothing sampled on top: the base
        {0, 0, 6, 2, 0.5f, 6.0f, 2.0f},   // no base: the raw sums stay
    };
    for (const Case& k : cases) {
        // Copies, because the function writes its results over the current layer's value and
        // weight.
        float value = k.curValue, weight = k.curWeight;
        ModelAnimBlendChannel(&value, &weight, k.baseValue, k.baseWeight, k.w);
        EXPECT_FLOAT_EQ(value, k.value);
        EXPECT_FLOAT_EQ(weight, k.weight);
    }

    // Two layers: morph keys line up in both buffers; visibility per bone
    // follows the mask.
    ModelAnimSampleSetup setup{};
    setup.layerCount = 2;
    setup.boneCount = 2;
    setup.sampleBoneCount = 2;
    CAnimSampleStateControl state;
    const size_t bytes = state.Setup(setup);
    state.Build(bytes, ModelAnimScratch(bytes));
    state.GetVisibility()->Accumulate(0, 1.0f, 1.0f);
    state.GetVisibility()->Accumulate(1, 1.0f, 1.0f);
    ModelAnimMorphEntry* morph = state.FindOrAddMorphWeight({{1, 2}});
    morph->value += 0.2f;
    morph->weight += 1.0f;
    // The first layer is flattened at full weight and without a mask before the state moves on, so
    // its result is the base that the second layer is blended over.
    state.Flatten(1.0f, nullptr, false);
    state.AdvanceLayer();
    state.GetVisibility()->Accumulate(0, 0.0f, 1.0f);
    state.GetVisibility()->Accumulate(1, 0.0f, 1.0f);
    ASSERT_NE(state.FindMorphWeight({{1, 2}}), nullptr);  // the key waits in the next buffer
    // The key already waits in this buffer, so the call returns that entry and does not add a
    // second. The sums go on from there.
    morph = state.FindOrAddMorphWeight({{1, 2}});
    morph->value += 1.0f;
    morph->weight += 1.0f;
    KitTrackMask* mask = KitTrackMaskCreate(2, 1.0f);
    KitTrackMaskSet(mask, 1, 0.0f);
    // Half weight on the whole layer, and bone 1 masked out. The mask works for each bone, so it
    // touches the visibility but not the morph weight, which belongs to no bone.
    state.Flatten(0.5f, mask, false);
    KitTrackMaskFree(mask);
    float value = 0.0f;
    ASSERT_TRUE(state.GetVisibility()->Get(0, &value));
    // Halfway from the base's 1 to this layer's 0.
    EXPECT_FLOAT_EQ(value, 0.5f);
    ASSERT_TRUE(state.GetVisibility()->Get(1, &value));
    EXPECT_FLOAT_EQ(value, 1.0f);  // masked: the base
    // Halfway from the base's 0.2 to this layer's 1: 0.2 + 0.5 * 0.8 = 0.6.
    EXPECT_FLOAT_EQ(state.FindMorphWeight({{1, 2}})->value, 0.6f);
    state.Destroy();
}

// Misuse by the caller is an assertion with the text the model reports.
class ModelAnimAssertions : public TestDataHome {};

TEST_F(ModelAnimAssertions, MisuseIsAnAssertion) {
    CKitFixture kit;
    kit.AddBone("root", -1, 0, 0, 0);
    const CKitSkeleton skeleton = kit.Skeleton();
    const KitAnimation* move =
        kit.Animation(1.0f, {kit.Track("root", kit.Curve(3, {0.0f, 1.0f}, {0, 0, 0, 1, 0, 0}))});
    ModelAnimationDataV33 data{};
    ModelAnimPlayDesc request;
    request.Init(1);
    // Each call makes an instance of its own, so a play that stops on an assertion leaves nothing
    // behind that the next call would use.
    auto play = [&](const ModelAnimPlayDesc& r) {
        CKitModelInstance* instance = KitInstantiateModel(skeleton);
        return CModelAnimStandardControl::Create(nullptr, 1, r, &data, move, instance, nullptr, 0.0);
    };
    const float matrix[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    ModelAnimPlayDesc rooted = request;
    rooted.rootTransform = matrix;
    // The play already brought a root transform with its request. Setting one afterwards is
    // refused instead of replacing it.
    EXPECT_ASSERTION(play(rooted)->SetRootTransform(matrix), "!m_rootTransform");
    ModelAnimPlayDesc badMode = request;
    // 4 is a value that the switch over the modes has no case for, so the play stops there and
    // does not fall back to some default.
    badMode.quaternionMode = 4;
    EXPECT_ASSERTION(play(badMode), "No valid case for switch variable 'animation.quaternionMode'");
    const ModelAnimationDataV33* parts[3] = {&data, &data, &data};
    // A compound needs a loop and at least one of start and end. A loop alone fails this
    // condition.
    const KitAnimation* loopOnly[3] = {nullptr, move, nullptr};
    EXPECT_ASSERTION(CModelAnimCompoundControl::Create(nullptr, 1, request, parts, loopOnly,
                                                       KitInstantiateModel(skeleton), nullptr, 0.0, nullptr),
                     "loop && (start || end)");
    CModelAnimSmartDeferredControl deferred(nullptr, 1, request, nullptr, 1.0, 0.0);
    std::vector<std::string> log;
    // The first replay is in order and gives the deferred control its real one. The second, with
    // another control, must be refused, since a deferred control is tied only once.
    deferred.Replay(MemNew<CRecordingControl>(MemCategoryGetModelGranny(), &log));
    EXPECT_ASSERTION(deferred.Replay(MemNew<CRecordingControl>(MemCategoryGetModelGranny(), &log)), "!m_control");
    // All fields are zero, so there are neither layers nor bones to lay out.
    ModelAnimSampleSetup setup{};
    CAnimSampleStateControl state;
    EXPECT_ASSERTION(state.Setup(setup), "layerCount > 0 && boneCount > 0");
}

// An additive animation made for another skeleton drives only the bones both
// skeletons share: the rest are masked out, whatever mask the caller sets.
TEST_F(ModelAnimAssertions, AdditiveSetupMasksBonesTheAnimationLacks) {
    // Bone names are tokens, which keep letters only.
    auto name = [](int i) {
        // Makes a distinct three-letter name for each index: 0 gives baa, 26 gives bba and 33
        // gives bbh.
        return std::string{'b', static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)};
    };
    // 34 bones so the effective-bone set needs a second word.
    CKitFixture ours;
    for (int i = 0; i < 34; ++i)
        ours.AddBone(name(i).c_str(), i ? 0 : -1, 0, 0, 0);
    const CKitSkeleton skeleton = ours.Skeleton();
    const KitAnimation* move =
        ours.Animation(1.0f, {ours.Track(name(0).c_str(), ours.Curve(3, {0.0f, 1.0f}, {0, 0, 0, 1, 0, 0}))});
    ModelAnimationDataV33 additive{};
    additive.isAdditive = 1;
    ModelAnimationDataV33 plain{};
    struct Case {
        std::vector<std::string> animBones;  // includes bones we do not have
        std::vector<uint32_t> shared;
        std::vector<uint32_t> bits;  // starting from {0x80000000}
    };
    // Each word holds 32 bones. Bones 0 and 2 set the bits 0x5 beside the 0x80000000 that was
    // there, and bone 33 sets bit 1 of a second word. The list grows only when a bone needs it, so
    // the other cases keep one word, and bits already set are never cleared.
    const Case cases[] = {
        {{name(0), name(2), "extra", name(33)}, {0, 2, 33}, {0x80000005u, 0x2u}},
        {{name(1), "other"}, {1}, {0x80000002u}},
        {{"nothing"}, {}, {0x80000000u}},
    };
    for (const Case& c : cases) {
        CKitFixture theirs;
        for (size_t i = 0; i < c.animBones.size(); ++i)
            theirs.AddBone(c.animBones[i].c_str(), i ? 0 : -1, 0, 0, 0);
        ModelAnimPlayDesc request;
        request.Init(1);
        CKitModelInstance* instance = KitInstantiateModel(skeleton);
        // Playing an additive animation readies it against our own skeleton.
        CModelAnimStandardControl* played = CModelAnimStandardControl::Create(
            nullptr, 1, request, &additive, move, instance, nullptr, 0.0, KitTrackMaskCreate(34, 1.0f));
        ASSERT_NE(played, nullptr);
        // A retargeter exists at once, which shows that Create has done the set-up for an additive
        // animation. A further call is therefore one too many and asserts.
        EXPECT_NE(played->Retargeter(), nullptr);
        EXPECT_ASSERTION(played->AdditiveSetup(theirs.Skeleton()), "AdditiveSetup called more than once");

        // Plays data that is not additive, so Create leaves the set-up undone. The test can then
        // run it against a skeleton of its own choosing, one with foreign bones.
        CModelAnimStandardControl* control = CModelAnimStandardControl::Create(
            nullptr, 1, request, &plain, move, instance, nullptr, 0.0, KitTrackMaskCreate(34, 1.0f));
        TArray<uint32_t> bits;
        bits.Add(0x80000000u);
        // Asking before the set-up is an assertion. The same array is used again after it, and the
        // comparison below includes the bit it started with.
        EXPECT_ASSERTION(control->AddEffectiveBones(&bits), "AddEffectiveBones called on non-additive ready control");
        control->AdditiveSetup(theirs.Skeleton());
        control->AddEffectiveBones(&bits);
        ASSERT_EQ(bits.Count(), c.bits.size()) << c.animBones[0];
        for (uint32_t w = 0; w < bits.Count(); ++w)
            EXPECT_EQ(bits[w], c.bits[w]) << c.animBones[0] << " word " << w;

        // Weight of each bone: 0 unless shared, changedWeight for name(1)
        // once the mask was changed.
        auto expectMask = [&](float changedWeight, const char* when) {
            for (uint32_t bone = 0; bone < skeleton.BoneCount(); ++bone) {
                // Goes over all 34 bones and not only the shared ones, because the bones that
                // should be silent are the ones that matter.
                const bool shared = std::find(c.shared.begin(), c.shared.end(), bone) != c.shared.end();
                const float want = !shared ? 0.0f : bone == 1 ? changedWeight : 1.0f;
                EXPECT_FLOAT_EQ(KitTrackMaskGet(*control->TrackMask(), bone), want)
                    << c.animBones[0] << " bone " << bone << " " << when;
            }
        };
        expectMask(1.0f, "after set-up");
        // A mask change cannot bring back a bone the animation lacks.
        const ModelAnimTrackMaskEntry entries[] = {{Token64(name(1).c_str()).Bits(), 0.5f},
                                                   {Token64(name(5).c_str()).Bits(), 0.75f}};
        // Bone 5 is shared in none of the cases, so its 0.75 must never show. Bone 1 is shared
        // only in the second case, and only there does its 0.5 take effect.
        control->SetTrackMask(2, entries);
        expectMask(0.5f, "after a change");
        // A change with no entries goes back to the mask as it was after the set-up, with the
        // missing bones still at 0 and not a full mask of ones.
        control->SetTrackMask(0, nullptr);
        expectMask(1.0f, "after reset");
        // Changes the mask once more, so that the clear has something to undo; after the reset it
        // would already be in the expected state.
        control->SetTrackMask(2, entries);
        control->ClearTrackMask();
        expectMask(1.0f, "after clear");
        // Both controls play on the instance, so they are deleted before it is freed.
        MemDelete(control);
        MemDelete(played);
        KitFreeModelInstance(instance);
    }
}

}  // namespace
