// The draw list: draw-order numbers, batches by layer, viewport and custom
// commands, excluded frames and the replay on the device.

#include "tests/Engine/Frame/FrameContentSupport.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>

namespace {

TEST_F(FrameContentTest, TwentySiblingsWithTwoLayersDrawAllBackgroundsThenAllTextsInOneCall) {
    const uint32_t list = MakeAt(0, 0, 0, 400, 600);
    std::vector<uint32_t> rows;
    for (int i = 0; i < 20; ++i) {
        rows.push_back(MakeAt(list, 0, 20.0f * i, 400, 20));
        // Layer 1 stays empty in each row, so the text in layer 2 is the row's second non-empty
        // layer.
        g_frameQuads[rows.back()] = {{0, {0, 0, 400, 20}}, {2, {2, 2, 100, 18}}};
    }
    Settle();
    // One batch: its first non-empty layers, then its second ones, merged
    // into one draw because they share the clear flag.
    const FrameDrawList drawList = FrameDrawListGet();
    ASSERT_EQ(drawList.commandCount, 2u);
    EXPECT_EQ(drawList.commands[0].type, uint32_t{FRAME_DRAW_VIEWPORT});
    EXPECT_EQ(drawList.commands[1].type, uint32_t{FRAME_DRAW_MODELS});
    // 20 rows with two non-empty layers each make 40 models in a single command.
    EXPECT_EQ(drawList.commands[1].count, 40u);
    // Models 0 to 19 are the backgrounds in row order and 20 to 39 the texts, so no row's
    // background can cover the text of another.
    for (uint32_t i = 0; i < 20; ++i) {
        GrModel* const* models = nullptr;
        FrameGetContentModels(rows[i], 0, &models);
        EXPECT_EQ(drawList.models[i], models[0]);
        FrameGetContentModels(rows[i], 2, &models);
        EXPECT_EQ(drawList.models[20 + i], models[0]);
    }

    FrameRender();
    ASSERT_EQ(g_frameDrawn.size(), 1u);
    EXPECT_EQ(g_frameDrawn[0].models.size(), 40u);
    EXPECT_EQ(g_frameDrawn[0].flags, FRAME_RENDER_FLAGS);
}

// Within a batch a frame's layer goes to the list numbered by how many of its
// layers below it hold models, so empty layers leave no gap; a rebuild with
// fewer layers moves the rest down.
TEST_F(FrameContentTest, EachLayerJoinsTheListCountedByTheFramesNonEmptyLayersBelowIt) {
    const uint32_t a = MakeAt(0, 0, 0, 100, 100);
    const uint32_t b = MakeAt(0, 200, 0, 100, 100);
    g_frameQuads[a] = {{1, {0, 0, 10, 10}}, {3, {0, 0, 10, 10}}};
    g_frameQuads[b] = {{0, {0, 0, 10, 10}}, {3, {0, 0, 10, 10}}, {5, {0, 0, 10, 10}}};
    Settle();
    // Gives null for a layer that holds no models, which the check after the rebuild relies on.
    auto model = [](uint32_t frame, uint32_t layer) {
        GrModel* const* models = nullptr;
        return FrameGetContentModels(frame, layer, &models) ? models[0] : nullptr;
    };
    auto drawn = [] {
        const FrameDrawList list = FrameDrawListGet();
        return std::vector<GrModel*>(list.models, list.models + list.modelCount);
    };
    // a's layers 1 and 3 go to lists 0 and 1, b's layers 0, 3 and 5 to lists 0, 1 and 2. Read list
    // by list, that is a1 b0, then a3 b3, then b5.
    EXPECT_EQ(drawn(), (std::vector<GrModel*>{model(a, 1), model(b, 0), model(a, 3), model(b, 3), model(b, 5)}));

    g_frameQuads[b] = {{3, {0, 0, 10, 10}}, {5, {0, 0, 10, 10}}};
    FrameInvalidate(b);
    Settle();
    ASSERT_EQ(model(b, 0), nullptr);
    // Without its layer 0, b's layer 3 moves down to list 0 and its layer 5 to list 1: a1 b3, then
    // a3 b5.
    EXPECT_EQ(drawn(), (std::vector<GrModel*>{model(a, 1), model(b, 3), model(a, 3), model(b, 5)}));
}

TEST_F(FrameContentTest, ADeeperSiblingAndItsSubtreeDrawAboveTheOther) {
    const uint32_t low = MakeAt(0, 0, 0, 100, 100);
    const uint32_t lowChild = MakeAt(low, 0, 0, 50, 50);
    const uint32_t lowGrandchild = MakeAt(lowChild, 0, 0, 10, 10);
    const uint32_t high = MakeAt(0, 0, 0, 100, 100);
    const uint32_t highChild = MakeAt(high, 0, 0, 50, 50);
    const uint32_t same = MakeAt(0, 0, 0, 100, 100);
    FrameSetDepth(high, 1);
    Settle();
    // The root is 0 and the siblings of depth 0 share 1. Numbers then climb through low's subtree,
    // 2 and 3, and high, one depth up, starts above the highest number used so far: 4, with its
    // child at 5.
    EXPECT_EQ(FrameDrawListGetOrder(FrameGetRootId()), 0u);
    EXPECT_EQ(FrameDrawListGetOrder(low), 1u);
    EXPECT_EQ(FrameDrawListGetOrder(same), 1u) << "equal depth, equal number";
    EXPECT_EQ(FrameDrawListGetOrder(lowChild), 2u);
    EXPECT_EQ(FrameDrawListGetOrder(lowGrandchild), 3u);
    EXPECT_EQ(FrameDrawListGetOrder(high), 4u);
    EXPECT_EQ(FrameDrawListGetOrder(highChild), 5u);

    // A depth change re-numbers.
    FrameSetDepth(high, 0);
    // No update runs in between, so the numbers are worked out again when asked for. Back at depth
    // 0, high is level with low and same.
    EXPECT_EQ(FrameDrawListGetOrder(high), 1u);
}

TEST_F(FrameContentTest, PopupsAndTheTooltipDrawAboveTheTree) {
    const uint32_t panel = MakeAt(0, 0, 0, 100, 100);
    // Two levels below the panel, so it has the highest number of the ordinary frames here, which
    // the pop-up has to exceed although it is a direct child of the panel.
    const uint32_t deep = MakeAt(MakeAt(panel, 0, 0, 50, 50), 0, 0, 10, 10);
    const uint32_t popup = MakeAt(panel, 0, 0, 60, 60, FRAME_STYLE_POPUP);
    const uint32_t tooltip = MakeAt(panel, 0, 0, 60, 60, FRAME_STYLE_TOOLTIP);
    Settle();
    EXPECT_GT(FrameDrawListGetOrder(popup), FrameDrawListGetOrder(deep));
    EXPECT_GT(FrameDrawListGetOrder(tooltip), FrameDrawListGetOrder(popup));
    const std::vector<uint32_t> listed = Listed();
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(listed[listed.size() - 2], popup);
    EXPECT_EQ(listed.back(), tooltip);
    // The modal style takes a frame into the mouse order.
    const uint32_t modal = MakeAt(0, 0, 0, 10, 10, FRAME_STYLE_MODAL);
    uint32_t count = 0;
    const uint32_t* mouse = FrameDrawListGetMouseFrames(&count);
    // The pop-up and the tooltip are absent: neither style puts a frame into the mouse order by
    // itself. The modal frame is found without another Settle.
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(mouse[0], modal);
}

TEST_F(FrameContentTest, AClipChangeStartsABatchWithAViewportEvenAtEqualOrder) {
    const uint32_t a = MakeAt(0, 0, 0, 100, 100);
    const uint32_t scroller = MakeAt(0, 200, 0, 100, 100);
    const uint32_t inside = MakeAt(scroller, 0, 0, 50, 50);
    const uint32_t b = MakeAt(0, 400, 0, 100, 100);
    FrameSetScrollPos(scroller, Coord2f{0, 0});  // clips its children
    for (uint32_t id : {a, scroller, inside, b})
        g_frameQuads[id] = {{0, {0, 0, 10, 10}}};
    Settle();
    // The premise of the test: with equal numbers, only the change of clip can have split the
    // batches.
    ASSERT_EQ(FrameDrawListGetOrder(a), FrameDrawListGetOrder(b));
    std::vector<uint32_t> types;
    for (const FrameDrawCommand& c : Commands())
        types.push_back(c.type);
    // The walk is depth first: a; the scroller and its child under the
    // scroller's clip (one draw: the viewport stays); b back under the screen.
    EXPECT_EQ(types, (std::vector<uint32_t>{FRAME_DRAW_VIEWPORT, FRAME_DRAW_MODELS, FRAME_DRAW_VIEWPORT,
                                            FRAME_DRAW_MODELS, FRAME_DRAW_VIEWPORT, FRAME_DRAW_MODELS}));
    const FrameDrawList list = FrameDrawListGet();
    ASSERT_EQ(list.commandCount, 6u);
    // A viewport command's index leads to the frame whose clip it sets, here the scroller and, two
    // commands later, b.
    EXPECT_EQ(list.frames[list.commands[2].index], scroller);
    EXPECT_EQ(list.commands[3].count, 2u);
    EXPECT_EQ(list.frames[list.commands[4].index], b);
}

TEST_F(FrameContentTest, CustomRenderFramesGetTheViewportInForce) {
    const uint32_t f = MakeAt(0, 0, 0, 100, 100);
    FrameSetCustomRender(f, true);
    std::vector<Rect2f> heard;
    FrameSubscribeMsg(f, FRAME_MSG_REFRESH);
    m_hook = [&](const FrameMsgHeader* hdr, void* in, void*, int) {
        if (hdr->msgId == FRAME_MSG_CACHE_RENDER)
            heard.push_back(*static_cast<Rect2f*>(in));
        return false;
    };
    Settle();
    FrameRender();
    // One message for one render: the hook was already in place during Settle, so the updates
    // there sent none.
    ASSERT_EQ(heard.size(), 1u);
    // The viewport is given in fractions of the screen, so a frame that nothing clips hears 1 for
    // the right and bottom edges, not pixels.
    EXPECT_EQ(heard[0].x1, 1.0f);
    EXPECT_EQ(heard[0].y1, 1.0f);
    EXPECT_FALSE(Got(FRAME_MSG_REFRESH).empty());
}

TEST_F(FrameContentTest, ABatchWhoseViewportIsRejectedIsNotDrawn) {
    const uint32_t a = MakeAt(0, 0, 0, 100, 100);
    const uint32_t b = MakeAt(0, 0, 0, 100, 100);
    FrameSetDepth(b, 1);
    g_frameQuads[a] = {{0, {0, 0, 10, 10}}};
    g_frameQuads[b] = {{0, {0, 0, 10, 10}}};
    Settle();
    // A clip rectangle beyond the screen's right edge.
    FrameFromId(b)->clip = Rect2f{2000, 0, 2100, 100};
    FrameInvalidate(b);
    FrameUpdate(0.016f, 0, 0);
    // Capturing starts after the update, so the message looked for below has to come from
    // rendering.
    CLogCapture log;
    FrameRender();
    ASSERT_EQ(g_frameDrawn.size(), 1u) << "only a's batch";
    GrModel* const* models = nullptr;
    FrameGetContentModels(a, 0, &models);
    EXPECT_EQ(g_frameDrawn[0].models[0], models[0]);
    bool logged = false;
    // In the printed rectangle the left edge, 2, lies beyond the right edge, 1, which is what
    // makes it invalid.
    for (const std::string& line : CLogCapture::Take())
        logged = logged || line.find("FrCache: ignored invalid viewport rect (2,0,1,0)") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Picking walks the frames with a mouse-input mask and the modal ones, in
// draw order; a mask set or cleared joins or leaves the list at once.
TEST_F(FrameContentTest, TheMouseListHoldsFramesWithAMouseMaskOrTheModalStyleInDrawOrder) {
    const uint32_t back = MakeAt(0, 0, 0, 100, 100);
    const uint32_t plain = MakeAt(back, 0, 0, 10, 10);
    const uint32_t front = MakeAt(back, 20, 0, 10, 10);
    FrameSetDepth(front, 1);
    const uint32_t modal = MakeAt(0, 0, 0, 50, 50, FRAME_STYLE_MODAL);
    // The masks are set front first and back second, yet the list starts with back: its order
    // comes from the tree, not from the calls.
    FrameSetMouseInput(front, FRAME_MOUSE_HOVER);
    FrameSetMouseInput(back, FRAME_MOUSE_ALL);
    Settle();
    auto mouseFrames = [] {
        uint32_t count = 0;
        const uint32_t* ids = FrameDrawListGetMouseFrames(&count);
        return std::vector<uint32_t>(ids, ids + count);
    };
    // The list follows the depth-first walk, so front comes out with its parent's subtree, before
    // modal. plain has no mask yet and is left out.
    EXPECT_EQ(mouseFrames(), (std::vector<uint32_t>{back, front, modal}));
    FrameSetMouseInput(front, 0);
    FrameSetMouseInput(plain, FRAME_MOUSE_WHEEL);
    EXPECT_EQ(mouseFrames(), (std::vector<uint32_t>{back, plain, modal}));
}

TEST_F(FrameContentTest, ExcludableFramesLeaveBothListsWhileExcludedButTheirChildrenStay) {
    const uint32_t f = MakeAt(0, 0, 0, 100, 100, FRAME_STYLE_MODAL);
    const uint32_t child = MakeAt(f, 0, 0, 10, 10);
    // With its parent excludable and itself not, the child shows that exclusion is decided frame
    // by frame and not inherited.
    FrameSetExcludable(child, false);  // frames start excludable
    g_frameQuads[f] = {{0, {0, 0, 10, 10}}};
    Settle();
    auto listed = [&](uint32_t id) {
        const std::vector<uint32_t> ids = Listed();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    EXPECT_TRUE(listed(f));
    FrameSetExcludedVisible(false);
    EXPECT_FALSE(FrameGetExcludedVisible());
    EXPECT_FALSE(listed(f));
    EXPECT_TRUE(listed(child));
    // Starts at 1 so that the 0 expected below must have been written by the call.
    uint32_t count = 1;
    FrameDrawListGetMouseFrames(&count);
    EXPECT_EQ(count, 0u);
    // The child is still listed but has no models of its own, so nothing is left to draw.
    EXPECT_EQ(FrameDrawListGet().modelCount, 0u);
    FrameSetExcludedVisible(true);
    // No update runs after the switch: f's models were kept while it was excluded and return with
    // it.
    EXPECT_TRUE(listed(f));
    EXPECT_EQ(FrameDrawListGet().modelCount, 2u) << "its backdrop and its quad";
}

TEST_F(FrameContentTest, ClearDepthFlagsSplitBatchesAndClearBeforeTheirDraw) {
    const uint32_t a = MakeAt(0, 0, 0, 100, 100);
    const uint32_t b = MakeAt(0, 0, 0, 100, 100);
    FrameSetDepth(b, 1);
    g_frameQuads[a] = {{0, {0, 0, 10, 10}}};
    Settle();
    GrModel* const* models = nullptr;
    FrameGetContentModels(a, 0, &models);
    FrameContentModelParams params;
    params.layer = 0;
    // Borrows a's model, so both frames draw the same one and the two draws differ in their clear
    // flag.
    params.model = models[0];
    params.clearDepth = 1;
    FrameAddContentUserModel(b, params);
    const std::vector<FrameDrawCommand> commands = Commands();
    // The viewport, then one draw for each clear flag. The value of a draw command carries that
    // flag, 0 for a and 1 for b, and models with different flags cannot share a command.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[1].value, 0u);
    EXPECT_EQ(commands[2].value, 1u);
    FrameRender();
    EXPECT_EQ(g_frameDrawn.size(), 2u);
}

}  // namespace

namespace {

TEST_F(FrameContentTest, TheRenderTargetSetsTheContentDepthRangeAndARangeChangeRebuildsEverything) {
    const uint32_t f = MakeAt(0, 0, 0, 100, 100);
    Settle();
    g_frameLog.clear();
    GrTexture* target = Texture(64, 64);
    // Counted before the target is set, so the checks compare against whatever references the
    // texture already has.
    const uint32_t refs = target->GetRefCount();
    FrameSetRenderTarget(target, 0.5f, 4.0f, 7);
    EXPECT_EQ(target->GetRefCount(), refs + 1);
    EXPECT_EQ(FrameGetRenderCursorValue(), 7u);
    FrameUpdate(0.016f, 0, 0);
    // The range went from the default (1, 2) to (0.5, 4), so f is asked for its content again,
    // once, at the next update.
    EXPECT_EQ(Got(FRAME_MSG_CONTENT), std::vector<uint32_t>{f});
    g_frameLog.clear();
    // Setting the same target again must not keep a second reference either: the single reset
    // below brings the count back to where it began.
    FrameSetRenderTarget(target, 0.5f, 4.0f, 7);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_TRUE(Got(FRAME_MSG_CONTENT).empty()) << "the same range rebuilds nothing";
    // Without a target the range passed in is ignored, so this counts as a change from (0.5, 4)
    // and f's content is rebuilt once more.
    FrameSetRenderTarget(nullptr, 0.5f, 4.0f, 0);  // back to (1, 2)
    EXPECT_EQ(target->GetRefCount(), refs);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_EQ(Got(FRAME_MSG_CONTENT), std::vector<uint32_t>{f});
}

}  // namespace
