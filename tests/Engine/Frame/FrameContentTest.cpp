// Frame content: rebuilds that ask the frame again, quads that snap to
// pixels and come back from the pool, visibility and opacity.

#include "tests/Engine/Frame/FrameContentSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Input/InputEvtOs.h"
#include "tests/Support/LogCapture.h"

namespace {

// Runs the frame system through updates and checks which models each frame holds in each layer,
// what opacity it ends up with and what reaches the draw list. Most tests describe content in
// g_frameQuads or through m_hook, which the fixture consults when a frame gets FRAME_MSG_CONTENT.
// A change to that content shows after FrameInvalidate and a FrameUpdate, and Settle comes first
// where new frames must be placed and drawn. The checks then read what the last update left: model
// lists, the pool count and g_frameLog. The tween tests also move g_tweenNow, a clock in
// milliseconds, by hand.
uint32_t g_tweenNow;

TEST_F(FrameContentTest, ADirtyFrameIsAskedForFillThenContentAndItsOldQuadsAreReused) {
    const uint32_t f = MakeAt(0, 10, 20, 100, 50);
    g_frameQuads[f] = {{0, {0, 0, 100, 50}}, {3, {5, 5, 20, 20}}};
    Settle();
    EXPECT_EQ(ModelCount(f, 0), 1u);
    EXPECT_EQ(ModelCount(f, 3), 1u);
    EXPECT_EQ(ModelCount(f, 1), 0u);
    // Fill comes first, with the frame-local rectangle, then the content.
    std::vector<uint32_t> order;
    // Settle runs two updates and may ask the frame more than once, so the checks below look at
    // just the last two messages.
    for (const FrameLogEntry& e : g_frameLog)
        if (e.frameId == f && (e.msgId == FRAME_MSG_CONTENT_FILL || e.msgId == FRAME_MSG_CONTENT))
            order.push_back(e.msgId);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], FRAME_MSG_CONTENT_FILL);
    EXPECT_EQ(order.back(), FRAME_MSG_CONTENT);

    GrModel* const* models = nullptr;
    FrameGetContentModels(f, 0, &models);
    // Kept for its address, to recognise the same model after the rebuild.
    GrModel* first = models[0];
    g_frameLog.clear();
    FrameUpdate(0.016f, 0, 0);
    EXPECT_TRUE(Got(FRAME_MSG_CONTENT).empty()) << "a clean frame is not rebuilt";

    FrameInvalidate(f);
    FrameUpdate(0.016f, 0, 0);
    ASSERT_EQ(Got(FRAME_MSG_CONTENT).size(), 1u);
    EXPECT_EQ(FrameGetPooledQuadCount(), 0u) << "both quads came back from the pool";
    GrModel* const* now = nullptr;
    FrameGetContentModels(f, 3, &now);
    // Copied out before the next call points now at layer 0's list.
    GrModel* const layer3 = now[0];
    FrameGetContentModels(f, 0, &now);
    // The pool may hand the two quads out in either order, so the old layer 0 model may now serve
    // layer 3.
    EXPECT_TRUE(now[0] == first || layer3 == first);
}

TEST_F(FrameContentTest, QuadsThatSnapToNothingAddNothing) {
    const uint32_t f = MakeAt(0, 0, 0, 100, 100);
    // An edge goes up to the next whole pixel unless it lies within 0.01 above one. So 10.2 and
    // 10.5 both become 11 and leave no width, 11.5 becomes 12 and leaves one pixel, and 3.001 and
    // 3.009 both stay at 3.
    const struct {
        Rect2f rect;
        uint32_t models;
    } cases[] = {
        {{10.2f, 0, 10.5f, 5}, 0},     // both edges snap to 11
        {{10.2f, 0, 11.5f, 5}, 1},
        {{0, 3.001f, 10, 3.009f}, 0},  // within the 0.01-pixel tolerance
        {{0, 0, 0, 10}, 0},
    };
    Settle();
    for (const auto& c : cases) {
        FrameInvalidate(f);
        // The list is read when FrameUpdate asks for content, so it can be set after the frame is
        // invalidated.
        g_frameQuads[f] = {{2, c.rect}};
        FrameUpdate(0.016f, 0, 0);
        EXPECT_EQ(ModelCount(f, 2), c.models) << c.rect.x0 << "," << c.rect.y0 << "," << c.rect.x1;
    }
}

TEST_F(FrameContentTest, HiddenFramesLoseTheirModelsAndShowingRebuildsTheSubtree) {
    const uint32_t parent = MakeAt(0, 0, 0, 200, 200);
    const uint32_t child = MakeAt(parent, 10, 10, 50, 50);
    g_frameQuads[parent] = {{0, {0, 0, 200, 200}}};
    g_frameQuads[child] = {{0, {0, 0, 50, 50}}};
    Settle();
    ASSERT_EQ(ModelCount(child, 0), 1u);

    // Hiding the parent alone must also take the child's models, though the child's own shown
    // state is not touched.
    FrameShow(parent, false);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_EQ(ModelCount(parent, 0), 0u);
    EXPECT_EQ(ModelCount(child, 0), 0u);
    EXPECT_EQ(FrameDrawListGet().modelCount, 0u);

    // The child is not invalidated by the test: showing the parent has to mark the whole subtree
    // for rebuilding.
    FrameShow(parent, true);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_EQ(ModelCount(parent, 0), 1u);
    EXPECT_EQ(ModelCount(child, 0), 1u);
    EXPECT_EQ(FrameDrawListGet().modelCount, 2u);
}

TEST_F(FrameContentTest, EffectiveOpacityStopsOnlyAtFramesThatArePopupsOrTooltipsThemselves) {
    const uint32_t a = MakeAt(0, 0, 0, 300, 300);
    const uint32_t tooltip = MakeAt(a, 0, 0, 100, 100, FRAME_STYLE_TOOLTIP);
    const uint32_t underTooltip = MakeAt(tooltip, 0, 0, 10, 10);
    const uint32_t plain = MakeAt(a, 0, 0, 100, 100);
    const uint32_t popupUnderPlain = MakeAt(plain, 0, 0, 10, 10, FRAME_STYLE_POPUP);
    FrameSetOpacity(a, 0.5f);
    FrameSetOpacity(tooltip, 0.8f);
    FrameSetOpacity(underTooltip, 0.5f);
    FrameSetOpacity(plain, 0.5f);
    // The effective value is the product of the opacities up the parent chain, ending at a frame
    // that has the popup or tooltip style itself. That gives plain 0.5 x 0.5 = 0.25, and
    // underTooltip 0.5 x 0.8 = 0.4 without a's 0.5. The popup was given no opacity and stays at 1
    // under a parent at 0.25.
    const struct {
        uint32_t id;
        float expected;
    } cases[] = {
        {a, 0.5f},
        {tooltip, 0.8f},       // a tooltip does not inherit
        {underTooltip, 0.4f},  // the tooltip's style does not stop its child
        {plain, 0.25f},
        {popupUnderPlain, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(FrameGetEffectiveOpacity(c.id), c.expected) << c.id;
    // Own opacity is clamped to [0, 1]; a value that is not a number is 0.
    const float inf = std::numeric_limits<float>::infinity();
    // Infinities clamp like any large value. Not-a-number needs its own case, because it compares
    // false with both limits and could slip through a plain clamp.
    const struct {
        float set, kept;
    } clamps[] = {{3.0f, 1.0f}, {-0.5f, 0.0f}, {inf, 1.0f}, {-inf, 0.0f}, {std::nanf(""), 0.0f}, {0.75f, 0.75f}};
    for (const auto& c : clamps) {
        FrameSetOpacity(plain, c.set);
        EXPECT_EQ(FrameGetOpacity(plain), c.kept) << c.set;
        // The factor 0.5 is the parent's opacity, so the product must use the clamped value and
        // not the one passed in.
        EXPECT_FLOAT_EQ(FrameGetEffectiveOpacity(plain), 0.5f * c.kept) << c.set;
    }
}

TEST_F(FrameContentTest, AFrameBelowOneStepOfAlphaIsTransparentAndNotDrawnUntilRaisedAgain) {
    const uint32_t parent = MakeAt(0, 0, 0, 200, 200);
    const uint32_t child = MakeAt(parent, 0, 0, 50, 50);
    g_frameQuads[parent] = {{0, {0, 0, 200, 200}}};
    g_frameQuads[child] = {{0, {0, 0, 50, 50}}};
    Settle();
    ASSERT_EQ(FrameDrawListGet().modelCount, 2u);

    // 0.0039 x 255 is 0.99, less than one step of an eight-bit alpha. The state bits change inside
    // this call, on the child too, while the models stay until the next update.
    FrameSetOpacity(parent, 0.0039f);  // just under 1/255
    EXPECT_TRUE(FrameGetState(parent) & FRAME_STATE_TRANSPARENT);
    EXPECT_TRUE(FrameGetState(child) & FRAME_STATE_TRANSPARENT);
    EXPECT_FALSE(FrameIsVisible(child));
    FrameUpdate(0.016f, 0, 0);
    EXPECT_EQ(ModelCount(child, 0), 0u);
    EXPECT_EQ(FrameDrawListGet().modelCount, 0u);

    // 0.004 x 255 is 1.02, which reaches the first step, so the whole subtree is drawn again after
    // an update.
    FrameSetOpacity(parent, 0.004f);  // just over
    EXPECT_FALSE(FrameGetState(child) & FRAME_STATE_TRANSPARENT);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_EQ(FrameDrawListGet().modelCount, 2u);
}

TEST_F(FrameContentTest, FramesThatApplyOpacityThemselvesHearTheEffectiveValue) {
    const uint32_t parent = MakeAt(0, 0, 0, 200, 200);
    const uint32_t child = MakeAt(parent, 0, 0, 50, 50);
    FrameSetOwnOpacity(child, true);
    std::vector<float> heard;
    // The hook refers to locals of the test body. That holds because the fixture's TearDown drops
    // the hooks before it shuts the frame system down, so no late message reaches variables that
    // are gone.
    m_hook = [&](const FrameMsgHeader* hdr, void* in, void*, int) {
        if (hdr->msgId == FRAME_MSG_OPACITY && hdr->frameId == child)
            heard.push_back(*static_cast<float*>(in));
        return false;
    };
    // The parent's change is reported to the child as 0.5 x 1 = 0.5, and the child's own change
    // then gives 0.5 x 0.5 = 0.25. Each call sends its message at once, with no update between.
    FrameSetOpacity(parent, 0.5f);
    FrameSetOpacity(child, 0.5f);
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 0.25f}));
}

// Replaces the tween clock with g_tweenNow, so the progress of a fade is exact and does not depend
// on how fast the test runs.
class FrameOpacityTweenTest : public FrameContentTest {
protected:
    void SetUp() override {
        FrameContentTest::SetUp();
        // The variable outlives each test, so it is set back to the same start every time.
        g_tweenNow = 1000;
        FrameSetTweenClock([] { return g_tweenNow; });
    }
    void TearDown() override {
        // The replacement clock is taken out before the base class shuts the frame system down.
        FrameSetTweenClock(nullptr);
        FrameContentTest::TearDown();
    }
};

TEST_F(FrameOpacityTweenTest, FadesMoveTheOwnOpacityAndRunTheirEndAction) {
    const uint32_t f = MakeAt(0, 0, 0, 100, 100);
    FrameTweenOpacity(f, 0.0f, 1.0f, 2.0f, 4);  // from the source
    EXPECT_EQ(FrameGetOpacity(f), 0.0f);
    // The clock and the elapsed time passed to FrameUpdate are kept in step: 500 ms here and 0.5 s
    // below. A quarter of the two-second fade has passed, which gives 0.25 on a linear path.
    g_tweenNow += 500;
    FrameUpdate(0.5f, 0, 0);
    EXPECT_NEAR(FrameGetOpacity(f), 0.25f, 1e-6f);
    g_tweenNow += 1500;
    FrameUpdate(1.5f, 0, 0);
    EXPECT_EQ(FrameGetOpacity(f), 1.0f);

    // Without flag 4 a fade starts from where the frame is.
    FrameTweenOpacity(f, 0.0f, 0.5f, 1.0f, 0);
    EXPECT_EQ(FrameGetOpacity(f), 1.0f);

    // A zero-second fade with flag 1 sets the target at once and destroys
    // the frame at the next tween step.
    const uint32_t g = MakeAt(0, 0, 0, 100, 100);
    FrameTweenOpacity(g, 1.0f, 0.0f, 0.0f, 1);
    EXPECT_EQ(FrameGetOpacity(g), 0.0f);
    EXPECT_TRUE(FrameIsValid(g));
    FrameUpdate(0.016f, 0, 0);
    EXPECT_FALSE(FrameIsValid(g));

    // Flag 2 hands the frame to the focus handler.
    uint32_t focused = 0;
    // The handler lambda captures nothing, so it reaches the local through this static pointer,
    // which is set again on each run.
    static uint32_t* s_focused;
    s_focused = &focused;
    FrameSetTweenFocusHandler([](uint32_t id) { *s_focused = id; });
    // Flags 1 and 2 together ask for both end actions, to show which one is carried out.
    FrameTweenOpacity(f, 1.0f, 0.5f, 0.0f, 3);
    FrameUpdate(0.016f, 0, 0);
    // Removed before the test ends, since the handler writes through a pointer to a local.
    FrameSetTweenFocusHandler(nullptr);
    EXPECT_EQ(focused, f);
    EXPECT_TRUE(FrameIsValid(f)) << "focus wins over destroy";
}

TEST_F(FrameOpacityTweenTest, ATweenWithTheRedrawFlagRebuildsItsOwnerEveryStep) {
    const uint32_t f = MakeAt(0, 0, 0, 100, 100);
    Settle();
    // The tween writes through this pointer and is still running when the test body ends, 300 ms
    // into its one second. A static stays valid until TearDown has shut the frames down; a plain
    // local would not.
    static float s_value;
    s_value = 0;
    FrameTweenStart(f, &s_value, 1.0f, 1.0f, FRAME_TWEEN_LINEAR, FRAME_TWEEN_FLAG_INVALIDATE, nullptr, nullptr);
    g_frameLog.clear();
    for (int i = 0; i < 3; ++i) {
        g_tweenNow += 100;
        FrameUpdate(0.1f, 0, 0);
    }
    // Each step queues the owner; the next update's content step rebuilds it.
    EXPECT_EQ(Got(FRAME_MSG_CONTENT).size(), 2u);
}

TEST_F(FrameContentTest, FlushingTheModelCacheEmptiesThePoolAndQuadsStillWorkAfterwards) {
    const uint32_t f = MakeAt(0, 0, 0, 100, 100);
    g_frameQuads[f] = {{0, {0, 0, 10, 10}}, {0, {20, 20, 30, 30}}};
    Settle();
    // Quads in use are not in the pool, so the frame is hidden first to give both back and leave
    // something to flush.
    FrameShow(f, false);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_EQ(FrameGetPooledQuadCount(), 2u);
    FrameFlushModelCache();
    EXPECT_EQ(FrameGetPooledQuadCount(), 0u);
    // The pool is empty now, so both quads have to be made from new.
    FrameShow(f, true);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_EQ(ModelCount(f, 0), 2u);
}

TEST_F(FrameContentTest, LayerWideSettersIgnoreLayersAFrameNeverUsed) {
    const uint32_t f = MakeAt(0, 0, 0, 100, 100);
    g_frameQuads[f] = {{1, {0, 0, 10, 10}}};
    Settle();
    const float value[4] = {1, 2, 3, 4};
    FrameSetContentLayerConstant(f, 1, value);
    // Layers 7 and 9 hold nothing for this frame. Setting a value there must neither fail nor
    // bring a model into being.
    FrameSetContentLayerConstant(f, 7, value);
    FrameSetContentLayerParam(f, 9, 2.0f);
    EXPECT_EQ(ModelCount(f, 7), 0u);
    EXPECT_EQ(ModelCount(f, 1), 1u);
}

TEST_F(FrameContentTest, UserModelsAreHeldByTheirEntryAndReleasedOnRebuild) {
    const uint32_t f = MakeAt(0, 0, 0, 100, 100);
    Settle();
    // One triangle, each vertex a position followed by texture coordinates.
    GrIdObject* geo = GrGeoAsIdObject([] {
        static constexpr float v[3][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
        static constexpr uint16_t i[3] = {0, 1, 2};
        return GrGeoCreate(3, 0x101, v, 3, i, MemCategoryGetUI(), 0);
    }());
    GrModel* model = GrModelCreate(1, &geo, &m_material, 1, nullptr, nullptr, 0, nullptr);
    FrameContentModelParams params;
    params.layer = 4;
    params.model = model;
    params.clearDepth = 1;
    // Added directly and not in answer to a content message, so the next rebuild will not add it
    // again. The count of 2 below is the test's reference plus the entry's.
    FrameAddContentUserModel(f, params);
    EXPECT_EQ(model->GetRefCount(), 2u);
    const FrameDrawList list = FrameDrawListGet();
    ASSERT_EQ(list.commandCount, 2u);
    EXPECT_EQ(list.commands[1].value, 1u) << "the clear-depth flag reaches the draw";
    // The rebuild drops the old entry and with it the entry's reference, which leaves the test's
    // own.
    FrameInvalidate(f);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_EQ(model->GetRefCount(), 1u);
    // The test gives up the model before the geometry that the model was built on.
    model->Release();
    GrGeoRelease(GrGeoFromIdObject(geo));
}

TEST_F(FrameContentTest, ContentParameterMisuseStops) {
    const uint32_t f = MakeAt(0, 0, 0, 100, 100);
    // One object serves all the checks. The setters that stop must leave its layer unset, or the
    // later check for a missing layer would not fire.
    FrameContentParams params;
    EXPECT_ASSERTION(params.SetLayer(10), "layer < FRAME_CONTENT_LAYERS");
    EXPECT_ASSERTION(params.SetModelRect(Rect2f{5, 0, 4, 1}), "MathRectIsValid(modelRect)");
    EXPECT_ASSERTION(params.SetModelRect(Rect2f{0, 0, 3e6f, 1}), "MathInRangeFirstLast(modelRect, -SIZE_LIMIT, SIZE_LIMIT)");
    EXPECT_ASSERTION(params.SetTextureRect(4, Rect2f{0, 0, 1, 1}), "textureIndex < arrsize(m_textureTransforms)");
    EXPECT_ASSERTION(params.SetTextureRect(0, Rect2f{0, 0, 1, 1}, Coord2f{8, 16}), "artworkDims.x >= artworkDims.y");
    EXPECT_ASSERTION(params.SetMaterialDefault(nullptr), "material");
    // The layer is missing here too, so this also fixes the order of the checks: the frame id is
    // looked at first.
    EXPECT_ASSERTION(FrameAddContentModel(0, params), "frameId");
    EXPECT_ASSERTION(FrameAddContentModel(f, params), "params.IsLayerSpecified()");
    EXPECT_ASSERTION(FrameTweenOpacity(f, 1.5f, 0, 1, 0), "sourceOpacity <= 1.0f");
}

TEST(FrameTextureRect, FlipsTheTAxis) {
    // The scales sit on the diagonal and the offsets in the last column. Here s = 0.5x + 0.25 and
    // t = 0.5y + 0, the 0 being 1 - 1.0.
    const Matrix43 m = FrameTextureRectTransform(Rect2f{0.25f, 0.5f, 0.75f, 1.0f});
    // The unit square's corner (0, 0) lands on (s0, 1 - t1) and (1, 1) on (s1, 1 - t0).
    EXPECT_FLOAT_EQ(m.m[0][0] * 0 + m.m[0][3], 0.25f);
    EXPECT_FLOAT_EQ(m.m[1][1] * 0 + m.m[1][3], 0.0f);
    EXPECT_FLOAT_EQ(m.m[0][0] * 1 + m.m[0][3], 0.75f);
    EXPECT_FLOAT_EQ(m.m[1][1] * 1 + m.m[1][3], 0.5f);
}

// A mesh is one model of its own geometry in its layer; a mesh with an
// index past its vertices, or a partial triangle, adds nothing.
TEST_F(FrameContentTest, MeshesOfColouredVerticesAreOneModelAndMalformedOnesNone) {
    const uint32_t f = MakeAt(0, 0, 0, 100, 100);
    const FrameContentMeshVertex vertices[4] = {{0, 0, 0, 0xFFFFFFFF, 0, 0},
                                                {50, 0, 0, 0x00FFFFFF, 1, 0},
                                                {0, 50, 0, 0x80FFFFFF, 0, 1},
                                                {50, 50, 0, 0x00FFFFFF, 1, 1}};
    // Two triangles that share the edge between vertices 1 and 2.
    const uint16_t good[6] = {0, 1, 2, 2, 1, 3};
    // Four vertices are numbered 0 to 3, so index 4 is the first one out of range.
    const uint16_t past[3] = {0, 1, 4};
    m_hook = [&](const FrameMsgHeader* hdr, void*, void*, int cls) {
        if (hdr->msgId == FRAME_MSG_CONTENT && cls == 0 && hdr->frameId == f) {
            // Each mesh has a layer of its own, so the counts below tell which of them was
            // accepted. The last passes five of the six good indices, one short of a second
            // triangle.
            FrameAddContentMesh(f, 3, m_material, vertices, 4, good, 6);
            FrameAddContentMesh(f, 5, m_material, vertices, 4, past, 3);
            FrameAddContentMesh(f, 6, m_material, vertices, 4, good, 5);
        }
        return false;
    };
    Settle();
    EXPECT_EQ(ModelCount(f, 3), 1u);
    EXPECT_EQ(ModelCount(f, 5), 0u);
    EXPECT_EQ(ModelCount(f, 6), 0u);
    FrameInvalidate(f);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_EQ(ModelCount(f, 3), 1u) << "made again with the frame's content";
    // The rebuild released the old mesh model and did not put it in the pool, which is for quads.
    EXPECT_EQ(FrameGetPooledQuadCount(), 0u);
}

}  // namespace

namespace {

TEST_F(FrameContentTest, TextContentAddsOneTextModelPerLineToLayerSix) {
    FrameRegisterTextStyle(0, 0, 0, 0, 16, 0xFFFFFFFF);
    const uint32_t f = MakeAt(0, 0, 0, 200, 100);
    m_hook = [&](const FrameMsgHeader* hdr, void*, void*, int cls) {
        if (hdr->msgId == FRAME_MSG_CONTENT && cls == 0 && hdr->frameId == f)
            FrameAddContentText(f, FrameTextContent{u"first\nsecond\n\nfourth", 0xFFFFFFFF, Rect2f{0, 0, 200, 100},
                                                    0, 0, nullptr});
        return false;
    };
    Settle();
    EXPECT_EQ(ModelCount(f, 6), 3u) << "the empty line makes no model";
    EXPECT_EQ(FrameDrawListGet().modelCount, 3u);
    FrameInvalidate(f);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_EQ(ModelCount(f, 6), 3u);
    EXPECT_EQ(FrameGetPooledQuadCount(), 0u) << "text models are not pooled";
}

}  // namespace

namespace {

TEST_F(FrameContentTest, ModalBackdropsFadeInBehindTheirFrameAndShareOneMaterial) {
    EXPECT_EQ(FrameContentGetBackdropMaterial(), nullptr);
    const uint32_t a = MakeAt(0, 100, 100, 200, 200, FRAME_STYLE_MODAL);
    const uint32_t b = MakeAt(0, 100, 100, 200, 200, FRAME_STYLE_MODAL);
    // The material lives as long as some modal frame does: there is none before the first, the
    // second shares it, and it goes with the last.
    GrMaterial* material = FrameContentGetBackdropMaterial();
    ASSERT_NE(material, nullptr);
    g_frameQuads[a] = {{0, {0, 0, 10, 10}}};
    // Alpha 0.2 x (1 - d^2) x 255 with d = (0.25 - elapsed) x 4, reaching 51.
    const struct {
        float elapsed;
        uint8_t alpha;
    } steps[] = {{0.05f, 18}, {0.05f, 33}, {0.05f, 43}, {0.05f, 49}, {0.05f, 51}, {0.5f, 51}};
    // The elapsed times add up. After 0.05 s d is 0.8 and the alpha 51 x 0.36 = 18.4, kept as 18;
    // after 0.10 s d is 0.6 and 51 x 0.64 = 32.6 is kept as 33. Past 0.25 s it holds at 51. There
    // is no Settle before this, since its two updates would already move the fade on.
    for (const auto& step : steps) {
        FrameUpdate(step.elapsed, 0, 0);
        EXPECT_EQ(FrameContentGetBackdropAlpha(a), step.alpha);
    }
    EXPECT_EQ(FrameContentGetBackdropMaterial(), material) << "made once";
    // The backdrop draws before the frame's layer 0.
    const FrameDrawList list = FrameDrawListGet();
    GrModel* const* models = nullptr;
    FrameGetContentModels(a, 0, &models);
    const std::vector<GrModel*> drawn(list.models, list.models + list.modelCount);
    const auto quad = std::find(drawn.begin(), drawn.end(), models[0]);
    ASSERT_NE(quad, drawn.end());
    // If the quad were first in the list, no backdrop could have been drawn before it.
    ASSERT_NE(quad, drawn.begin());
    EXPECT_EQ(drawn.size(), 3u) << "two backdrops and a's quad";

    // Frame b still needs the material, so destroying a must not release it.
    FrameDestroy(a);
    EXPECT_EQ(FrameContentGetBackdropMaterial(), material);
    FrameDestroy(b);
    EXPECT_EQ(FrameContentGetBackdropMaterial(), nullptr);
}

TEST_F(FrameContentTest, ExplicitQuadsSnapAndAreNotPooled) {
    const uint32_t f = MakeAt(0, 0, 0, 100, 100);
    m_hook = [&](const FrameMsgHeader* hdr, void*, void*, int cls) {
        if (hdr->msgId == FRAME_MSG_CONTENT && cls == 0 && hdr->frameId == f) {
            // The edges 0.2 and 10.5 snap to 1 and 11, so this quad survives. In the next one 5.2
            // and 5.6 both snap to 6, which leaves no width.
            FrameAddContentQuad(f, Rect2f{0.2f, 0.2f, 10.5f, 10.5f}, m_material, Coord2f{0.5f, 0.5f},
                                Coord2f{0.25f, 0}, 4);
            FrameAddContentQuad(f, Rect2f{5.2f, 0, 5.6f, 10}, m_material, Coord2f{1, 1}, Coord2f{0, 0}, 4);
        }
        return false;
    };
    Settle();
    EXPECT_EQ(ModelCount(f, 4), 1u) << "the second snaps to nothing";
    FrameInvalidate(f);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_EQ(FrameGetPooledQuadCount(), 0u);
    // Layers run from 0 to 9, so 10 is the first invalid one.
    EXPECT_ASSERTION(FrameAddContentQuad(f, Rect2f{0, 0, 1, 1}, m_material, Coord2f{1, 1}, Coord2f{0, 0}, 10),
                     "layer < FRAME_CONTENT_LAYERS");
}

}  // namespace

namespace {

TEST_F(FrameContentTest, TheDebugOverlayOutlinesEveryFrameAndLogsTheHoveredOneWithKeyTwo) {
    // The half pixel in the width shows that the overlay logs the frame's real size, 100.50, and
    // not a snapped one. The child made below is the one descendant in the logged line.
    const uint32_t f = MakeAt(0, 10, 20, 100.5f, 50);
    MakeAt(f, 0, 0, 10, 10);
    Settle();
    FrameSetDebugOverlay(true);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_EQ(ModelCount(FrameGetRootId(), 9), 1u);
    EXPECT_EQ(ModelCount(f, 9), 1u);

    // The capture has to exist before the update that writes the line. The key and the mouse focus
    // are also set first, because that update acts on both.
    CLogCapture log;
    const uint32_t key = 2;
    EvtOsNote(EVENT_KEY_DOWN, 4, &key);
    FrameStateChange(FrameFromId(f), FRAME_STATE_MOUSE_FOCUS, 0, 0);  // the mouse comes over it
    FrameUpdate(0.016f, 0, 0);
    // Clears the noted key so that it does not carry over into later updates.
    EvtOsReset();
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged = logged ||
                 line.find("ScreenPos:(10.00, 20.00)   Size:(100.50, 50.00)   DescendantCount:(1)") != std::string::npos;
    EXPECT_TRUE(logged);

    FrameSetDebugOverlay(false);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_EQ(ModelCount(f, 9), 0u);
}

}  // namespace

namespace {

TEST_F(FrameContentTest, WithTextDebugOnTheTextTrackedBitRedrawsItsFrame) {
    const uint32_t f = MakeAt(0, 0, 0, 100, 100);
    Settle();
    g_frameLog.clear();
    FrameSetTextTracked(f, false);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_TRUE(Got(FRAME_MSG_CONTENT).empty());
    FrameSetTextDebug(true);  // re-places and redraws everything once
    FrameUpdate(0.016f, 0, 0);
    // The second update uses up what is left of the full redraw. The log is then cleared, so the
    // last check sees just what the tracked bit caused.
    FrameUpdate(0.016f, 0, 0);
    g_frameLog.clear();
    FrameSetTextTracked(f, true);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_EQ(Got(FRAME_MSG_CONTENT), std::vector<uint32_t>{f});
    // The switch belongs to no single frame, so the test puts it back for those that follow.
    FrameSetTextDebug(false);
}

}  // namespace

namespace {

// The world transform's rows, against the identity's.
bool WorldIsIdentity() {
    float x[4], y[4], z[4];
    GrTransGetRows(GR_TRANSFORM_WORLD, x, y, z);
    // The three rows of a 3 x 4 matrix, with the translation in the last column. An exact
    // comparison is right: a transform that was put back holds exactly 0 and 1, and a near match
    // would hide a small leftover.
    const float rows[3][4] = {{x[0], x[1], x[2], x[3]}, {y[0], y[1], y[2], y[3]}, {z[0], z[1], z[2], z[3]}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (rows[r][c] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

// A frame's quads are placed through the world transform; what a model
// made after them takes as its transform (GrModelResetTransform) is the
// transform that was there before, not the last quad's: the interface's
// quads must not move the world's models built after them (the ground
// cover's cards, made with that reset, stood where the last quad of the
// interface's frame stood).
TEST_F(FrameContentTest, PlacingQuadsLeavesTheWorldTransformAsItWas) {
    const uint32_t f = MakeAt(0, 10, 20, 100, 50);
    // The second quad is 21 - 5 = 16 wide and 114 - 5 = 109 high, taller than its frame. Those
    // unusual sizes are what the model's own transform must show below.
    g_frameQuads[f] = {{0, {0, 0, 100, 50}}, {3, {5, 5, 21, 114}}};
    // A known start: whatever differs from the identity after Settle was left there by placing the
    // quads.
    GrTransLoadIdentity(GR_TRANSFORM_WORLD);
    Settle();
    ASSERT_EQ(ModelCount(f, 3), 1u);
    EXPECT_TRUE(WorldIsIdentity());
    GrModel* const* models = nullptr;
    FrameGetContentModels(f, 3, &models);
    Matrix43 quad;
    GrModelGetGroupTransform(models[0], 0, 0, &quad);
    EXPECT_FLOAT_EQ(quad.m[0][0], 16.0f) << "the quad keeps its own place";
    EXPECT_FLOAT_EQ(quad.m[1][1], 109.0f);
}

// A frame redrawn every update (a buff's clock) takes the texts of its last
// rebuild back when nothing its layout reads changed: the same models, so
// no new room on a glyph page goes to the GPU. A text whose characters,
// rectangle or colour changed is laid out anew, the others are still taken
// back, and a text the rebuild no longer draws is released.
TEST_F(FrameContentTest, ARebuildTakesBackItsUnchangedTextsAndLaysOutTheChangedOnes) {
    FrameTestLoadFonts();
    FrameRegisterTextStyle(0, 0, 0, FRAME_TEST_FONT_MONO, static_cast<uint32_t>(FRAME_TEST_MONO_LINE), 0xFF102030);
    const uint32_t f = MakeAt(0, 0, 0, 300, 100);
    struct Text {
        std::u16string chars;
        Rect2f rect;
        uint32_t color;
    };
    // The hook reads this list at every rebuild, so editing it and redrawing is all a case has to
    // do.
    std::vector<Text> texts = {{u"6", {0, 0, 50, 30}, 0xFFFFFFFF}, {u"4", {60, 0, 110, 30}, 0xFFFFFFFF}};
    m_hook = [&](const FrameMsgHeader* hdr, void*, void*, int cls) {
        if (hdr->msgId == FRAME_MSG_CONTENT && cls == 0 && hdr->frameId == f)
            for (const Text& t : texts)
                FrameAddContentText(f, t.chars.c_str(), static_cast<uint32_t>(t.chars.size()), t.rect, 0, 0, 16,
                                    t.color, nullptr, 0);
        return false;
    };
    Settle();
    const auto drawn = [&] {
        GrModel* const* models = nullptr;
        const uint32_t n = FrameGetContentModels(f, 0, &models);
        return std::vector<GrModel*>(models, models + n);
    };
    const auto redraw = [&] {
        FrameInvalidate(f);
        FrameUpdate(0.016f, 0, 0);
        return drawn();
    };
    std::vector<GrModel*> before = drawn();
    ASSERT_EQ(before.size(), 2u);
    // Comparing addresses tells a text taken back from one laid out again with the same look.
    EXPECT_EQ(redraw(), before) << "unchanged: both taken back";

    const struct {
        const char* what;
        void (*change)(Text*);
    } changes[] = {{"other characters", [](Text* t) { t->chars = u"7"; }},
                   {"another rectangle", [](Text* t) { t->rect.x1 += 4; }},
                   {"another colour", [](Text* t) { t->color = 0x80FFFFFF; }}};
    // The changes pile up on the first text, and before moves on after each, so every case is
    // compared with the rebuild just ahead of it. The second text stays the same throughout.
    for (const auto& c : changes) {
        c.change(&texts[0]);
        const std::vector<GrModel*> after = redraw();
        ASSERT_EQ(after.size(), 2u) << c.what;
        EXPECT_NE(after[0], before[0]) << c.what << ": laid out anew";
        EXPECT_EQ(after[1], before[1]) << c.what << ": the other text taken back";
        before = after;
    }

    // Dropped from the content: only the test's own reference is left.
    GrModel* gone = before[0];
    // An extra reference keeps the model alive after the frame lets go, so that its count can
    // still be read.
    gone->AddRef();
    // The second text moves up to the first place in the list and must still be taken back, so
    // matching cannot go by position.
    texts.erase(texts.begin());
    EXPECT_EQ(redraw(), std::vector<GrModel*>{before[1]});
    EXPECT_EQ(gone->Release(), 0u) << "the dropped text was released";
}

}  // namespace
