// Grids of equal cells and rows of children: the columns that fit, the
// last row centred, hidden children, a rect narrower than a cell; rows
// aligned left, right and centred, overflowing, and the per-child rules.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Services/Sizing/Sizing.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace Ui {
namespace {

// Children that measure at a fixed size and remember the limits they got.
std::map<uint32_t, Coord2f> g_native;
// Keyed by frame id and overwritten at each measure, so it holds the limits of the last measure a
// child answered, which the row test reads back.
std::map<uint32_t, Coord2f> g_limits;
void SizedProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // The measure message is answered here in full and returns before the default handler, so a
    // child's size is the one the test registered and nothing else.
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        auto* record = static_cast<FrameMeasureRecord*>(in);
        g_limits[hdr->frameId] = Coord2f{record->maxWidth, record->maxHeight};
        *record->nativeSize = g_native[hdr->frameId];
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

class SizingTest : public UiCtlTest {
protected:
    // The maps outlive a test, so they are emptied before each one; otherwise a frame id handed
    // out again would find the size or limits of an earlier test's child.
    void SetUp() override {
        UiCtlTest::SetUp();
        g_native.clear();
        g_limits.clear();
        m_panel = FrameCreate(m_parent, 0, 60, UiTestPageProc, nullptr);
        FrameSetPosSize(m_panel, Coord2f{0, 0}, Coord2f{1000, 700});
    }
    void TearDown() override {
        FrameDestroyIfValid(m_panel);
        UiCtlTest::TearDown();
    }
    // The code is how the sizing calls find a child of the panel. The size can be stored only
    // after creation, since the id is the map's key; a measure before that would read a zero size.
    uint32_t Child(uint32_t code, Coord2f native = {64, 64}) {
        const uint32_t id = FrameCreate(m_panel, 0, code, SizedProc, nullptr);
        g_native[id] = native;
        return id;
    }
    static Coord2f Pos(uint32_t id) { return FrameGetPos(id); }
    uint32_t m_panel = 0;
};

// Four cells take 4 x 64 + 3 x 8 = 280 of the 300 units, and a fifth would need 352. Seven cells
// therefore make two rows, 2 x 64 + 8 = 136 high.
TEST_F(SizingTest, SevenCellsInThreeHundredMakeTwoRowsOfFour) {
    std::vector<uint32_t> kids;
    for (uint32_t code = 10; code < 17; ++code)
        kids.push_back(Child(code));
    const Rect2f rect{20, 100, 320, 600};
    Coord2f size{};
    // The code range excludes its end: 10 to 17 covers the seven children 10 to 16.
    SizingGridMeasure(&size, m_panel, 10, 17, Coord2f{64, 64}, rect, 8, 8, true);
    EXPECT_FLOAT_EQ(size.x, 280);
    EXPECT_FLOAT_EQ(size.y, 136);
    for (uint32_t id : kids)
        EXPECT_FLOAT_EQ(Pos(id).x, 0) << "measuring places nothing";

    SizingGridArrange(&size, m_panel, 10, 17, Coord2f{64, 64}, rect, 8, 8, true);
    EXPECT_FLOAT_EQ(size.x, 280);
    EXPECT_FLOAT_EQ(size.y, 136);
    // Y grows upwards and the grid fills from the rect's top: the first row sits at 600 - 64 =
    // 536, the second one pitch of 72 lower at 464. Columns start at 20 and step by 72.
    const Coord2f want[7] = {{20, 536}, {92, 536}, {164, 536}, {236, 536}, {20, 464}, {92, 464}, {164, 464}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(Pos(kids[i]).x, want[i].x) << i;
        EXPECT_FLOAT_EQ(Pos(kids[i]).y, want[i].y) << i;
        EXPECT_FLOAT_EQ(FrameGetSize(kids[i]).x, 64);
    }
    // The last row of three centred: (300 - (72 x 3 - 8)) / 2 = 46 in.
    SizingGridArrange(&size, m_panel, 10, 17, Coord2f{64, 64}, rect, 8, 8, true, false, true);
    EXPECT_FLOAT_EQ(Pos(kids[4]).x, 20 + 46);
    EXPECT_FLOAT_EQ(Pos(kids[6]).x, 20 + 46 + 144);
    EXPECT_FLOAT_EQ(Pos(kids[0]).x, 20) << "full rows stay at the left";
}

// The flag after the gaps decides whether only shown children count. A code without a child takes
// no cell either way, so counting all gives three cells of 50, not four.
TEST_F(SizingTest, HiddenChildrenTakeACellOnlyWhenAllCount) {
    const uint32_t a = Child(1), b = Child(2), c = Child(4);  // code 3 has no child
    FrameShow(b, false);
    Coord2f size{};
    SizingGridArrange(&size, m_panel, 1, 5, Coord2f{50, 20}, Rect2f{0, 0, 500, 100}, 0, 0, true);
    EXPECT_FLOAT_EQ(size.x, 100) << "two shown children";
    EXPECT_FLOAT_EQ(Pos(c).x, 50);
    SizingGridArrange(&size, m_panel, 1, 5, Coord2f{50, 20}, Rect2f{0, 0, 500, 100}, 0, 0, false);
    EXPECT_FLOAT_EQ(size.x, 150) << "the hidden one takes its cell";
    EXPECT_FLOAT_EQ(Pos(b).x, 50);
    EXPECT_FLOAT_EQ(Pos(c).x, 100);
    EXPECT_FLOAT_EQ(Pos(a).y, 80);
}

TEST_F(SizingTest, AGridNarrowerThanACellPlacesNothing) {
    const uint32_t a = Child(1);
    FrameSetPosSize(a, Coord2f{7, 9}, Coord2f{1, 1});
    // Starts at 1 so that the zeros expected below must have been written by the call. The width
    // of 60 is less than one cell of 64, so no column fits and the child stays at 7.
    Coord2f size{1, 1};
    SizingGridArrange(&size, m_panel, 1, 2, Coord2f{64, 64}, Rect2f{0, 0, 60, 300}, 8, 8, false);
    EXPECT_FLOAT_EQ(size.x, 0);
    EXPECT_FLOAT_EQ(size.y, 0);
    EXPECT_FLOAT_EQ(Pos(a).x, 7);
    SizingGridMeasure(&size, m_panel, 5, 9, Coord2f{64, 64}, Rect2f{0, 0, 600, 300}, 8, 8, false);
    EXPECT_FLOAT_EQ(size.x, 0) << "no children";
}

// The row is 100 + 50 + 80 wide plus two gaps of 10, so 250, and as high as its tallest child, 30.
// In a rect of 400 that leaves 150: all of it before a right-aligned row, 75 before a centred one.
TEST_F(SizingTest, ARowAlignsInItsRectAndOverflowsOnTheOpenSide) {
    const uint32_t a = Child(1, {100, 20}), b = Child(2, {50, 30}), c = Child(3, {80, 10});
    const uint32_t codes[] = {1, 2, 3};
    const struct {
        float rectWidth;
        uint32_t flag;
        float x[3];
    } cases[] = {
        {400, FRAME_MARGINS_PLACE_LEFT, {0, 110, 170}},
        {400, FRAME_MARGINS_PLACE_RIGHT, {150, 260, 320}},
        {400, FRAME_MARGINS_PLACE_CENTER, {75, 185, 245}},
        // Wider than its rect (250 in 200): left runs out on the right,
        // right on the left, centred on both sides by half.
        {200, FRAME_MARGINS_PLACE_LEFT, {0, 110, 170}},
        {200, FRAME_MARGINS_PLACE_RIGHT, {-50, 60, 120}},
        {200, FRAME_MARGINS_PLACE_CENTER, {-25, 85, 145}},
    };
    for (const auto& k : cases) {
        Coord2f size{};
        SizingStackChildren(&size, m_panel, Rect2f{0, 100, k.rectWidth, 160}, codes, 3, FRAME_MARGINS_PLACE_BOTTOM,
                            k.flag, 10, false);
        EXPECT_FLOAT_EQ(size.x, 250);
        EXPECT_FLOAT_EQ(size.y, 30);
        const uint32_t ids[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(Pos(ids[i]).x, k.x[i]) << k.rectWidth << " flag " << k.flag << " child " << i;
            // Holds for the rect of 200 too: a row that does not fit runs over and its children
            // keep their measured widths.
            EXPECT_FLOAT_EQ(FrameGetSize(ids[i]).x, g_native[ids[i]].x);
        }
        // Bottom: the row's band is the rect's lowest 30, each child centred in it.
        EXPECT_FLOAT_EQ(Pos(b).y, 100);
        EXPECT_FLOAT_EQ(Pos(a).y, 105);
    }
    // Past the rect's width the later children are measured without a limit.
    Coord2f size{};
    // The first child takes 100 of the 120, so the second is offered 20; the gap of 10 is not
    // taken off. The second's 50 then uses up the rest.
    SizingStackMeasure(&size, m_panel, Rect2f{0, 0, 120, 60}, codes, 3, 10, false);
    EXPECT_FLOAT_EQ(size.x, 250);
    EXPECT_FLOAT_EQ(g_limits[b].x, 20);
    EXPECT_GT(g_limits[c].x, 10000) << "a zero width left: unlimited";
}

TEST_F(SizingTest, RowRulesBoundWidthsAndFixHeights) {
    const uint32_t a = Child(1, {40, 20}), b = Child(2, {60, 50}), hidden = Child(3, {500, 500});
    FrameShow(hidden, false);
    FrameMarginsParams minAndFixed{FrameMarginsParams::INPUT_WIDTH_MIN | FrameMarginsParams::INPUT_WIDTH_FIXED, 70, 0};
    FrameMarginsParams fixedHeight{FrameMarginsParams::INPUT_HEIGHT_FIXED, 0, 12};
    // One entry for each code, in the same order; null means the child has no rule.
    FrameMarginsParams* rules[] = {&minAndFixed, &fixedHeight, nullptr};
    const uint32_t codes[] = {1, 2, 3};
    Coord2f size{};
    SizingStackChildren(&size, m_panel, Rect2f{0, 0, 400, 100}, codes, 3, FRAME_MARGINS_PLACE_TOP,
                        FRAME_MARGINS_PLACE_LEFT, 5, true, rules);
    EXPECT_FLOAT_EQ(size.x, 70 + 5 + 60) << "the minimum wins over the fixed width; the hidden child is left out";
    EXPECT_FLOAT_EQ(size.y, 20) << "the fixed height, not the measured 50";
    EXPECT_FLOAT_EQ(FrameGetSize(a).x, 70);
    EXPECT_FLOAT_EQ(Pos(b).x, 75);
    EXPECT_FLOAT_EQ(FrameGetSize(b).y, 12);
    // The row's height is the larger of 20 and the fixed 12, so the band starts at 100 - 20 = 80
    // and the first child fills it.
    EXPECT_FLOAT_EQ(Pos(a).y, 80) << "top: the band is the rect's highest 20";

    TArray<uint32_t> list;
    for (uint32_t code : codes)
        list.Add(code);
    Coord2f measured{};
    // The list form gets the same rect, gap and rules as the arranging call above, so both must
    // come to the same width of 135.
    SizingStackMeasureList(&measured, m_panel, Rect2f{0, 0, 400, 100}, list, 5, true, rules);
    EXPECT_FLOAT_EQ(measured.x, size.x);
    SizingStackMeasure(&measured, m_panel, Rect2f{0, 0, 400, 100}, codes, 0, 5, true);
    EXPECT_FLOAT_EQ(measured.x, 0) << "no codes";
}

// The display the device names, from back-buffer pixels into the root's
// units; the whole interface without one. Out of play the flag that spans
// all monitors changes nothing.
TEST_F(SizingTest, TheDisplayRectIsTheDevicesDisplayScaledToTheInterface) {
    const int32_t width = GrDeviceGetMetricValue(GR_METRIC_WIDTH, false);
    ASSERT_GT(width, 0);
    const Rect2f ui{0, 0, 1024, 768};
    // One factor, taken from the widths, scales both axes: the expected rects use it for y as
    // well, and the interface's height of 768 plays no part.
    const float k = 1024.0f / static_cast<float>(width);
    struct Case {
        const char* name;
        int32_t display[4];
        uint32_t spanAll;
        Rect2f expected;
    };
    // Displays are given as left, top, right, bottom. The empty one has its left and right both at
    // 100, so it has no width and counts as no display.
    const Case cases[] = {
        {"no display", {0, 0, 0, 0}, 0, ui},
        {"an empty display", {100, 50, 100, 400}, 0, ui},
        {"the centre display", {200, 100, 600, 400}, 0, Rect2f{200 * k, 100 * k, 600 * k, 400 * k}},
        {"spanning, out of play", {200, 100, 600, 400}, 1, Rect2f{200 * k, 100 * k, 600 * k, 400 * k}},
    };
    for (const Case& c : cases) {
        IGrDeviceSetWindowRect(c.display);
        ParamSetFlag(PARAM_FLAG_UISPANALLMONITORS, c.spanAll);
        Rect2f out{-1, -1, -1, -1};
        SizingGetUiDisplayRect(&out, ui);
        EXPECT_FLOAT_EQ(out.x0, c.expected.x0) << c.name;
        EXPECT_FLOAT_EQ(out.y0, c.expected.y0) << c.name;
        EXPECT_FLOAT_EQ(out.x1, c.expected.x1) << c.name;
        EXPECT_FLOAT_EQ(out.y1, c.expected.y1) << c.name;
    }
    // The window rect and the flag are global state, so both go back to zero for the tests that
    // follow.
    const int32_t none[4] = {};
    IGrDeviceSetWindowRect(none);
    ParamSetFlag(PARAM_FLAG_UISPANALLMONITORS, 0);
}

}  // namespace
}  // namespace Ui
