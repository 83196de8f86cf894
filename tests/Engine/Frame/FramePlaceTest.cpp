// Placement: placement records to screen rectangles, measures, margins,
// moves and clipping.

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "Engine/Gr/GrTrans.h"
#include "tests/Engine/Frame/FrameTestSupport.h"

namespace {

using V = std::vector<std::pair<uint32_t, int>>;

// Compares all four edges without stopping at the first that differs, and prints the name with
// each failure, so that a test running through a table of cases shows which one went wrong.
// EXPECT_FLOAT_EQ allows for rounding in the last bits, which sums of fractional positions need.
void ExpectRect(const Rect2f& r, float x0, float y0, float x1, float y1, const char* name) {
    EXPECT_FLOAT_EQ(r.x0, x0) << name;
    EXPECT_FLOAT_EQ(r.y0, y0) << name;
    EXPECT_FLOAT_EQ(r.x1, x1) << name;
    EXPECT_FLOAT_EQ(r.y1, y1) << name;
}

// The flags tie edges to the parent: 1 left, 2 bottom, 4 right, 8 top; an axis with neither flag
// is measured from the parent's centre. The four offsets follow in the order x0, y0, x1, y1. An
// axis whose size comes out as 0 takes the frame's native size and grows away from the edge it is
// tied to.
TEST_F(FrameTest, PlacementsInAParentOf300By200) {
    struct Case {
        const char* name;
        FramePosition position;
        Coord2f native;
        Rect2f expected;  // relative to the parent's lower-left corner
    };
    // For a centred axis the low offset counts down from the centre and the high one up: 150 - 50
    // and 150 + 50 give 100 to 200. With -30 twice the low edge would be 130 and the high edge 70,
    // so the axis collapses to 70 and the native height 15 takes it to 85. In the right-only case
    // the edges are 260 and 200, which collapse to 200, and the native width 60 gives 140.
    const Case cases[] = {
        {"no placement: native size at the lower-left", {3, 0, 0, 0, 0}, {30, 20}, {0, 0, 30, 20}},
        {"centred 100 wide", {0, 50, 0, 50, 0}, {0, 20}, {100, 100, 200, 120}},
        {"right only, size 0 grows leftward", {4 | 2, 0, 0, 0, 0}, {70, 20}, {230, 0, 300, 20}},
        {"top only, size 0 grows downward", {1 | 8, 0, 0, 0, 0}, {10, 40}, {0, 160, 10, 200}},
        {"stretch with insets", {15, 10, 20, 30, 40}, {0, 0}, {10, 20, 270, 160}},
        {"stretch past itself keeps size 0 at the left offset", {5 | 2, 200, 0, 200, 10}, {0, 0}, {200, 0, 200, 10}},
        {"right only: the offsets collapse and the native width grows leftward", {4 | 2, 40, 0, 100, 10}, {60, 0}, {140, 0, 200, 10}},
        {"centred axis of size 0 extends upward", {1, 0, -30, 5, -30}, {0, 15}, {0, 70, 5, 85}},
    };
    const uint32_t parent = Make(Make(0));
    // The parent is 300 by 200 and away from the origin, so a placement that forgot to add the
    // parent's corner would fail.
    FrameSetRect(parent, Rect2f{100, 50, 400, 250});
    for (const Case& c : cases) {
        const uint32_t id = Make(parent);
        g_frameNative[id] = c.native;
        FrameSetPlacement(id, c.position);
        FrameUpdate(0, 0, 0);
        const Rect2f e = c.expected;
        ExpectRect(FrameGetScreenRect(id), e.x0 + 100, e.y0 + 50, e.x1 + 100, e.y1 + 50, c.name);
        FrameDestroy(id);
    }
}

TEST_F(FrameTest, MovesBelowATenthSendNothingAndArrangeFollowsSizeChanges) {
    const uint32_t parent = Make(0);
    const uint32_t id = Make(parent);
    FrameSetRect(id, Rect2f{10, 10, 110, 60});
    FrameUpdate(0, 0, 0);
    // Parents are placed before their children, since a child's rectangle is worked out from the
    // parent's.
    EXPECT_EQ(Got(FRAME_MSG_MOVED), (V{{parent, 0}, {id, 0}}));
    EXPECT_EQ(Got(FRAME_MSG_ARRANGE), (V{{parent, 0}, {id, 0}}));
    g_frameLog.clear();
    // A shift of 0.05 on both edges is too small to report.
    FrameSetRect(id, Rect2f{10.05f, 10, 110.05f, 60});
    FrameUpdate(0, 0, 0);
    EXPECT_TRUE(Got(FRAME_MSG_MOVED).empty());
    // Moves the frame without changing its size of 100 by 50, so it is told of the move but not
    // asked to arrange its content. Widening it to 140 further down brings the arrange message.
    FrameSetRect(id, Rect2f{11, 10, 111, 60});
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(Got(FRAME_MSG_MOVED), (V{{id, 0}}));
    EXPECT_TRUE(Got(FRAME_MSG_ARRANGE).empty());
    FrameSetRect(id, Rect2f{11, 10, 151, 60});
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(Got(FRAME_MSG_ARRANGE), (V{{id, 0}}));
}

TEST_F(FrameTest, AFrameThatDiesInItsArrangeEndsItsPlacementEvenIfANewFrameTakesItsPlace) {
    const uint32_t parent = Make(0);
    const uint32_t doomed = Make(parent);
    FrameSetRect(doomed, Rect2f{0, 0, 10, 10});
    uint32_t successor = 0;
    g_frameHook = [&](const FrameMsgHeader* hdr, void*, void*, int) {
        if (hdr->msgId == FRAME_MSG_ARRANGE && hdr->frameId == doomed) {
            // The handler destroys the frame whose placement is running. The code that sent the
            // message must notice this on return and send the dead frame nothing more, even though
            // a new frame now exists.
            FrameDestroy(doomed);
            successor = Make(parent);
            FrameSetRect(successor, Rect2f{100, 100, 150, 150});
        }
        return false;
    };
    FrameUpdate(0, 0, 0);
    ASSERT_NE(successor, 0u);
    EXPECT_EQ(std::count_if(g_frameLog.begin(), g_frameLog.end(),
                            [&](const FrameLogEntry& e) { return e.msgId == FRAME_MSG_MOVED && e.frameId == doomed; }),
              0);
    // The new frame was made in the middle of the update and is still placed in it, exactly once.
    EXPECT_EQ(std::count_if(g_frameLog.begin(), g_frameLog.end(),
                            [&](const FrameLogEntry& e) { return e.msgId == FRAME_MSG_MOVED && e.frameId == successor; }),
              1);
    ExpectRect(FrameGetScreenRect(successor), 100, 100, 150, 150, "successor");
}

TEST_F(FrameTest, MeasuresAreCachedPerMaximum) {
    const uint32_t id = Make(0);
    // The test frames answer a measure request with the size stored here.
    g_frameNative[id] = Coord2f{12, 34};
    g_frameLog.clear();
    EXPECT_EQ(FrameMeasure(id, Coord2f{100, 100}).x, 12);
    EXPECT_EQ(FrameMeasure(id, Coord2f{100, 100}).y, 34);
    EXPECT_EQ(Got(FRAME_MSG_MEASURE).size(), 1u);
    // The maximum is part of what the cache goes by, so another maximum asks the frame again
    // although its answer is the same.
    FrameMeasure(id, Coord2f{0, 100});
    EXPECT_EQ(Got(FRAME_MSG_MEASURE).size(), 2u);
    FrameInvalidateMeasure(id);
    FrameMeasure(id, Coord2f{0, 100});
    EXPECT_EQ(Got(FRAME_MSG_MEASURE).size(), 3u);
    // Id 0 gives a zero size here instead of stopping with an assertion.
    EXPECT_EQ(FrameGetNativeSizeOrZero(0).x, 0);
    // A child that makes its parent measure drops the parent's cache too.
    const uint32_t child = Make(id, FRAME_STYLE_PARENT_MEASURES);
    // With the child in place, the measures from here on raise the count from 3 to 5, the last of
    // them because the child's invalidation reaches its parent.
    FrameMeasure(id, Coord2f{0, 100});
    FrameInvalidateMeasure(child);
    FrameMeasure(id, Coord2f{0, 100});
    EXPECT_EQ(Got(FRAME_MSG_MEASURE).size(), 5u);
}

TEST_F(FrameTest, APopupOffTheRightEdgeIsShiftedBeforeItIsAsked) {
    Rect2f requested{}, offered{};
    g_frameHook = [&](const FrameMsgHeader* hdr, void* in, void*, int) {
        if (hdr->msgId == FRAME_MSG_PLACE_ADJUST) {
            auto* record = static_cast<FramePlaceAdjustRecord*>(in);
            requested = record->requested;
            // Copied before the change below, so it keeps what the system offered and not what the
            // frame made of it. Both y edges are raised together, which leaves the height as it
            // was.
            offered = *record->applied;
            record->applied->y0 += 1;  // the frame may change it
            record->applied->y1 += 1;
        }
        return false;
    };
    const uint32_t parent = Make(0);
    const uint32_t popup = Make(parent, FRAME_STYLE_POPUP);
    FrameSetRect(popup, Rect2f{1000, 100, 1100, 150});
    FrameUpdate(0, 0, 0);
    ExpectRect(requested, 1000, 100, 1100, 150, "requested");
    // The screen is 1024 wide and the popup would end at 1100, so it is shifted left by 76 and
    // keeps its width of 100.
    ExpectRect(offered, 924, 100, 1024, 150, "offered");
    ExpectRect(FrameGetScreenRect(popup), 924, 101, 1024, 151, "applied");
}

TEST_F(FrameTest, ScrollingMovesChildrenAndClipsThem) {
    const uint32_t view = Make(Make(0));
    FrameSetRect(view, Rect2f{100, 100, 200, 200});
    const uint32_t row = Make(view);
    // Relative to the view this is above its top edge: on screen the row spans y 250 to 270, while
    // the view ends at 200.
    FrameSetRect(row, Rect2f{0, 150, 100, 170});
    FrameUpdate(0, 0, 0);
    EXPECT_TRUE(FrameIsVisible(row));  // the view does not clip yet
    // Setting a scroll position also turns clipping on. Rounding -60.5 away from zero would give
    // -61 and put the row at 189; with -60 its lower edge is 250 - 60 = 190, so 10 units of it
    // still show.
    FrameSetScrollPos(view, Coord2f{0, -60.5f});  // rounds to -60 (ties to even)
    FrameUpdate(0, 0, 0);
    ExpectRect(FrameGetScreenRect(row), 100, 190, 200, 210, "scrolled row");
    EXPECT_TRUE(FrameIsVisible(row));
    // A scroll position of zero does not turn clipping off again: the row is back above the view
    // and is now hidden.
    FrameSetScrollPos(view, Coord2f{0, 0});
    FrameUpdate(0, 0, 0);
    EXPECT_FALSE(FrameIsVisible(row));
    ExpectRect(FrameGetClipRect(row), 100, 100, 200, 200, "clip");
    EXPECT_EQ(FrameLocalToScreen(view, Coord2f{1, 2}).y, 102);
    EXPECT_EQ(FrameScreenToLocal(view, Coord2f{101, 102}).x, 1);
}

TEST_F(FrameTest, HitTestsInsideTheParentClipOnly) {
    const uint32_t panel = Make(Make(0));
    FrameSetRect(panel, Rect2f{0, 0, 100, 100});
    const uint32_t button = Make(panel);
    FrameSetRect(button, Rect2f{90, 10, 150, 20});
    // Needed although it scrolls nothing, because it makes the panel clip its children; the button
    // reaches 50 units beyond the panel.
    FrameSetScrollPos(panel, Coord2f{0, 0});
    FrameUpdate(0, 0, 0);
    // The point (100, 20) lies on the button's top edge and also on the right edge of the clip.
    // Points that are not finite must count as a miss and not slip through the comparisons.
    struct Case {
        Coord2f point;
        uint32_t hit;
    } const cases[] = {
        {{95, 15}, 1},
        {{120, 15}, 0},   // outside the panel's clip
        {{90, 10}, 1},    // lower-left edge is inside
        {{100, 20}, 0},   // upper edge is not
        {{NAN, 15}, 0},
        {{INFINITY, -INFINITY}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameHitTest(button, c.point), c.hit) << c.point.x << "," << c.point.y;
}

TEST_F(FrameTest, MarginsDockFramesAlongAnEdge) {
    const uint32_t parent = Make(0);
    const uint32_t a = Make(parent), b = Make(parent);
    g_frameNative[a] = Coord2f{40, 10};
    g_frameNative[b] = Coord2f{60, 10};
    Rect2f margins{0, 0, 200, 50};
    FrameMarginsParams params{};
    const uint32_t flags = FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_FILL_VERTICAL | FRAME_MARGINS_CONSUME_HORIZONTAL;
    // Each call places the frame in what is left of the margins and then takes its width off the
    // left side. The first uses 0 to 40, the second 40 to 100, so the order of the calls is the
    // order on screen.
    FrameSetMargins(a, flags, &margins, &params);
    EXPECT_EQ(params.x, 0);
    FrameSetMargins(b, flags, &margins, &params);
    EXPECT_EQ(params.x, 40);
    EXPECT_EQ(params.outHeight, 50);
    ExpectRect(margins, 100, 0, 200, 50, "margins");

    // The same two frames, now adding up the room they need: the widths 40 and 60 give 100, while
    // the height stays at 50 because they stand side by side.
    Coord2f occupied{0, 0};
    Rect2f measuring{0, 0, 200, 50};
    FrameSetMarginsOccupy(a, flags, &measuring, &occupied, nullptr);
    FrameSetMarginsOccupy(b, flags, &measuring, &occupied, nullptr);
    EXPECT_EQ(occupied.x, 100);
    EXPECT_EQ(occupied.y, 50);

    // The fixed width 30 replaces the native 40, and the minimum height 25 lifts the native 10.
    // Placed right, x is 200 - 30 = 170; centred, y is (50 - 25) / 2 = 12.5.
    FrameMarginsParams fixed{FrameMarginsParams::INPUT_WIDTH_FIXED | FrameMarginsParams::INPUT_HEIGHT_MIN, 30, 25};
    Rect2f box{0, 0, 200, 50};
    FrameSetMargins(a, FRAME_MARGINS_PLACE_RIGHT | FRAME_MARGINS_PLACE_CENTER, &box, &fixed);
    EXPECT_EQ(fixed.x, 170);
    EXPECT_EQ(fixed.outWidth, 30);
    EXPECT_EQ(fixed.outHeight, 25);
    EXPECT_FLOAT_EQ(fixed.y, 12.5f);

    Rect2f inset{0, 0, 20, 20};
    // An inset of 30 in a box of 20 stops at the opposite edge, so the box becomes empty but never
    // turns inside out.
    FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_TOP, &inset, 30);
    ExpectRect(inset, 20, 0, 20, 0, "inset past the edge");
    Coord2f removed{0, 0};
    Rect2f inset2{0, 0, 20, 20};
    // Reports what was taken off per axis, so an inset at the bottom counts in y only.
    FrameMarginsInsetOccupy(FRAME_MARGINS_PLACE_BOTTOM, &inset2, 5, &removed);
    EXPECT_EQ(removed.y, 5);
    EXPECT_EQ(removed.x, 0);
}

TEST_F(FrameTest, ScreenCentredAndFullReplacement) {
    const uint32_t dialog = Make(Make(0), FRAME_STYLE_SCREEN_CENTER);
    FrameSetPosSize(dialog, Coord2f{0, 0}, Coord2f{200, 100});
    FrameUpdate(0, 0, 0);
    // Centred on the screen and not on the parent: (1024 - 200) / 2 = 412 and (768 - 100) / 2 =
    // 334.
    ExpectRect(FrameGetScreenRect(dialog), 412, 334, 612, 434, "centred");
    // The dialog itself is not touched after this; the new screen size alone has to bring about
    // its new placement.
    FrameSetUiSize(2048, 864, 0.8f);
    FrameUpdate(0, 0, 0);
    ExpectRect(FrameGetScreenRect(dialog), 924, 382, 1124, 482, "centred after resize");
    // Both calls work in steps of 0.8, and 1.0 is 1.25 steps. The length goes up to two steps,
    // 1.6, while the point goes to one step, 0.8.
    EXPECT_FLOAT_EQ(FrameSnapToPixels(1.0f), 1.6f);
    EXPECT_FLOAT_EQ(FrameSnapPointToPixels(Coord2f{1.0f, 0.5f}).x, 0.8f);
}

TEST_F(FrameTest, AFrameCreatedDuringTheUpdateBroadcastIsPlacedInTheSameUpdate) {
    const uint32_t host = Make(0);
    FrameSubscribeMsg(host, FRAME_MSG_UPDATE);
    uint32_t created = 0;
    g_frameHook = [&](const FrameMsgHeader* hdr, void*, void*, int) {
        // The check on created keeps this to one new frame. The broadcast runs before frames are
        // placed, which is why the new frame can still be placed, last of all, in the same update.
        if (hdr->msgId == FRAME_MSG_UPDATE && !created)
            created = Make(host);
        return false;
    };
    FrameUpdate(0, 0, 0);
    ASSERT_NE(created, 0u);
    EXPECT_EQ(Got(FRAME_MSG_MOVED).back().first, created);
    EXPECT_TRUE(FrameGetState(created) & FRAME_STATE_PLACED);
}

TEST_F(FrameTest, RandomTreesPlaceIntoValidRectanglesWithinTheLimit) {
    // The fixed seed makes a failure repeatable with the same standard library; the distributions
    // may give other numbers with another one.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> offset(-3000, 3000);
    std::uniform_int_distribution<unsigned> pick(0, 15);
    std::vector<uint32_t> frames{Make(0)};
    for (int i = 0; i < 300; ++i) {
        // Parents come from the frames made so far, so the tree can grow deep and offsets can add
        // up along a branch, and no cycle can arise.
        const uint32_t parent = frames[random() % frames.size()];
        const uint32_t styles = (pick(random) == 0) ? uint32_t{FRAME_STYLE_POPUP} : (pick(random) == 1 ? uint32_t{FRAME_STYLE_SCREEN_CENTER} : 0u);
        const uint32_t id = Make(parent, styles);
        float a = offset(random), b = offset(random), c = offset(random), d = offset(random);
        // fmin and fmax put each pair of offsets in order, low before high. The flags cover all
        // sixteen combinations of tied edges.
        FramePosition p{pick(random), std::fmin(a, b), std::fmin(c, d), std::fmax(a, b), std::fmax(c, d)};
        FrameSetPlacement(id, p);
        g_frameNative[id] = Coord2f{std::fabs(offset(random)), std::fabs(offset(random))};
        if (pick(random) == 2)
            FrameSetScrollPos(id, Coord2f{offset(random), offset(random)});
        frames.push_back(id);
    }
    FrameUpdate(0, 0, 0);
    for (uint32_t id : frames) {
        const Rect2f r = FrameGetScreenRect(id);
        // Also catches values that are not numbers, since any comparison with one is false.
        EXPECT_TRUE(r.x0 <= r.x1 && r.y0 <= r.y1) << id;
        for (float v : {r.x0, r.y0, r.x1, r.y1})
            EXPECT_TRUE(std::fabs(v) <= SIZE_LIMIT) << id;
        EXPECT_TRUE(FrameGetState(id) & FRAME_STATE_PLACED) << id;
    }
}

TEST_F(FrameTest, TopLeftPlacementAndResizeKeepTheirAnchors) {
    const uint32_t parent = Make(Make(0));
    FrameSetRect(parent, Rect2f{100, 100, 500, 400});
    const uint32_t dialog = Make(parent);
    FrameSetRect(dialog, Rect2f{0, 0, 120, 80});
    FrameUpdate(0, 0, 0);
    // Measured down from the parent's top edge at 400: the dialog's top goes to 380, and its
    // height of 80 puts the bottom at 300.
    FrameSetPosTopLeft(dialog, Coord2f{30, 20});
    FrameUpdate(0, 0, 0);
    ExpectRect(FrameGetScreenRect(dialog), 130, 300, 250, 380, "top-left");
    EXPECT_EQ(FrameGetPosTopLeft(dialog).x, 30);
    EXPECT_EQ(FrameGetPosTopLeft(dialog).y, 20);

    struct Case {
        const char* name;
        FramePosition position;
        Coord2f size;
        Rect2f expected;  // relative to the parent
    } const cases[] = {
        {"left-bottom grows right and up", {3, 10, 10, 50, 30}, {100, 60}, {10, 10, 110, 70}},
        {"top-left keeps its top edge", {9, 10, 40, 50, 20}, {100, 60}, {10, 220, 110, 280}},
        {"centred keeps its centre", {0, 20, 10, 40, 10}, {100, 60}, {160, 120, 260, 180}},
        {"stretched stays", {15, 10, 10, 10, 10}, {5, 5}, {10, 10, 390, 290}},
        {"at least one unit", {3, 0, 0, 50, 50}, {0, -4}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        // Gives each case the same small frame to start from, so no size is left over from the
        // case before.
        FrameSetPlacement(dialog, FramePosition{3, 0, 0, 1, 1});
        FrameUpdate(0, 0, 0);
        // Placements whose high-edge offsets exceed the low ones come only
        // from the placement functions themselves.
        FrameSetPosSize(dialog, Coord2f{0, 0}, Coord2f{1, 1});
        FramePosition p = c.position;
        // In this case only the flags of the table's position are used; the offsets come from the
        // call below.
        if (p.flags == 9)
            FrameSetPosTopLeft(dialog, Coord2f{10, 20});
        else
            FrameSetPlacement(dialog, p);
        // No update runs between the placement and the resize, so the resize has to work from the
        // placement just set and not from the rectangle on screen.
        FrameResize(dialog, c.size);
        FrameUpdate(0, 0, 0);
        const Rect2f e = c.expected;
        ExpectRect(FrameGetScreenRect(dialog), e.x0 + 100, e.y0 + 100, e.x1 + 100, e.y1 + 100, c.name);
    }
}

TEST_F(FrameTest, TextMessagesCarryTheirRequestInOneRecord) {
    const uint32_t edit = Make(0);
    FrameTextMsgRecord seen{};
    g_frameHook = [&](const FrameMsgHeader* hdr, void* in, void*, int) {
        // The record is copied out because it is checked after the send has returned. The text it
        // points to is a literal and stays valid.
        if (hdr->msgId == FRAME_MSG_EX + 2)
            seen = *static_cast<FrameTextMsgRecord*>(in);
        return false;
    };
    FrameSendTextMsg(edit, FRAME_MSG_EX + 2, u"abc", 3, Rect2f{1, 2, 3, 4}, 0x10, 2, 3, 4);
    EXPECT_EQ(std::u16string(seen.text, seen.length), u"abc");
    EXPECT_EQ(seen.rect.y1, 4);
    EXPECT_EQ(seen.values[0], 0x10u);
    EXPECT_EQ(seen.values[3], 4u);
}

TEST_F(FrameTest, DrawSetupProjectsTheClipAndMovesToTheFrameOrigin) {
    // Taken for the length of the test because the transforms are read back below; the release at
    // the end must match it.
    GrTransAddRef();
    const uint32_t panel = Make(Make(0));
    FrameSetRect(panel, Rect2f{100.3f, 50, 300.2f, 250});
    FrameSetScrollPos(panel, Coord2f{0, 10});
    const uint32_t row = Make(panel);
    FrameSetRect(row, Rect2f{10.4f, 20, 60, 40});
    FrameUpdate(0, 0, 0);
    // The row's corner is at x 100.3 + 10.4 = 110.7, which rounds to 111, and at y 50 + 20 + 10
    // for the scroll position = 80. With clipOrigin set, the origin is the corner of the snapped
    // clip instead, (100, 50).
    struct Case {
        bool clipOrigin;
        Coord3f origin;
    } const cases[] = {{false, {111, 80, 1}}, {true, {100, 50, 1}}};  // the row's corner is at 110.7
    for (const Case& c : cases) {
        FrameDrawSetup(FrameFromId(row), 1, 2, c.clipOrigin);
        Coord3f corners[2] = {{100, 50, 1}, {301, 250, 1}};  // the clip snapped outward
        // The projection must map the clip exactly onto -1 to 1. The clip is snapped outward from
        // 100.3 and 300.2 to 100 and 301, so pixels it covers only in part are still drawn.
        GrTransTransformPoints(GR_TRANSFORM_PROJECTION, false, 2, corners);
        EXPECT_NEAR(corners[0].x, -1, 1e-5);
        EXPECT_NEAR(corners[0].y, -1, 1e-5);
        EXPECT_NEAR(corners[1].x, 1, 1e-5);
        EXPECT_NEAR(corners[1].y, 1, 1e-5);
        Coord3f local{0, 0, 0};
        GrTransTransformPoints(GR_TRANSFORM_VIEW, false, 1, &local);
        EXPECT_FLOAT_EQ(local.x, c.origin.x) << c.clipOrigin;
        EXPECT_FLOAT_EQ(local.y, c.origin.y) << c.clipOrigin;
        EXPECT_FLOAT_EQ(local.z, c.origin.z) << c.clipOrigin;
    }
    GrTransRelease();
}

// Gives the assertion tests for placement their own suite name and takes everything else from
// FrameTest.
class FramePlaceAssertTest : public FrameTest {};

TEST_F(FramePlaceAssertTest, BadPlacementsAndMarginFlagsStop) {
    Rect2f margins{0, 0, 100, 100};
    FrameMarginsParams fixed{FrameMarginsParams::INPUT_WIDTH_FIXED, 10, 10};
    // Filling the width contradicts a fixed width. The other cases break one condition each: no
    // horizontal flag, a negative size, an edge beyond SIZE_LIMIT, and an inset flag of 0x2 that
    // shares no bit with EDGE_FLAGS.
    EXPECT_ASSERTION(FrameSetMargins(Make(0), FRAME_MARGINS_FILL_HORIZONTAL | FRAME_MARGINS_PLACE_BOTTOM, &margins, &fixed),
                     "FRAME_MARGINS_FILL_HORIZONTAL may not be combined");
    EXPECT_ASSERTION(FrameSetMargins(Make(0), FRAME_MARGINS_PLACE_BOTTOM, &margins, nullptr),
                     "No horizontal placement flags were specified.");
    EXPECT_ASSERTION(FrameSetPosSize(Make(0), Coord2f{0, 0}, Coord2f{-1, 0}),
                     "MathInRangeFirstLast(size.x, 0, SIZE_LIMIT)");
    EXPECT_ASSERTION(FrameSetRect(Make(0), Rect2f{0, 0, 3e6f, 1}), "MathInRangeFirstLast(rect, -SIZE_LIMIT, SIZE_LIMIT)");
    EXPECT_ASSERTION(FrameMarginsInset(0x2, &margins, 1), "marginsFlags & EDGE_FLAGS");
}

}  // namespace
