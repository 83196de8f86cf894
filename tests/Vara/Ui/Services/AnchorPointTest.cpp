// The anchor points: one notification per written anchor per flush, the two
// screen anchors, anchors never written, ids from content past the table,
// and the game controls' writer.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "tests/Engine/Frame/FrameTestSupport.h"

namespace Ui {
namespace {

struct AnchorListener final : IAnchorPointNotify {
    std::vector<std::pair<uint32_t, uint32_t>> heard;  // id, flags
    IAnchorPointNotify* dropAtCall = nullptr;
    void OnAnchorPointChanged(const AnchorPointRecord& anchor, uint32_t id) override {
        heard.emplace_back(id, anchor.flags);
        if (dropAtCall)
            AnchorPointUnregister(std::exchange(dropAtCall, nullptr));
    }
};

class AnchorPointTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        FrameShutdown();
        FrameStartForClient(1920, 1080);
        AnchorPointReset();
        AnchorPointFlush();
    }
    void TearDown() override {
        AnchorPointUnregister(&m_a);
        AnchorPointUnregister(&m_b);
        AnchorPointReset();
        FrameTest::TearDown();
    }
    AnchorListener m_a, m_b;
};

TEST_F(AnchorPointTest, EachWrittenAnchorIsToldOncePerFlushInIdOrder) {
    AnchorPointRegister(&m_a);
    AnchorPointRegister(&m_a);  // once only
    AnchorPointRegister(&m_b);
    AnchorPointSetWithFlags(40, Coord2f{10, 20}, ANCHOR_POINT_FLAG_USABLE);
    AnchorPointSet(3, Coord2f{1, 2});
    AnchorPointSet(3, Coord2f{5, 6});
    AnchorPointSetArrowDirection(3, 2);
    AnchorPointSetFlags(40, 0);  // unusable, still told
    AnchorPointFlush();
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{3, 0}, {40, 0}};
    EXPECT_EQ(m_a.heard, expected);
    EXPECT_EQ(m_b.heard, expected);
    EXPECT_FLOAT_EQ(AnchorPointGetPoint(3).x, 5);
    EXPECT_EQ(AnchorPointGetArrowDirection(3), 2u);

    // Nothing written: nothing told. A listener that leaves during the walk
    // takes the next one with it only from the next anchor on.
    m_a.heard.clear();
    m_b.heard.clear();
    AnchorPointFlush();
    EXPECT_TRUE(m_a.heard.empty());
    m_a.dropAtCall = &m_b;
    AnchorPointSet(1, Coord2f{0, 0});
    AnchorPointSet(2, Coord2f{0, 0});
    AnchorPointFlush();
    EXPECT_EQ(m_a.heard.size(), 2u);
    EXPECT_TRUE(m_b.heard.empty());
}

TEST_F(AnchorPointTest, TheScreenAnchorsAnchorsNeverWrittenAndIdsPastTheTable) {
    const unsigned failures = DataCheckGetFailures();
    struct Case {
        uint32_t id;
        Coord2f point;
        uint32_t flags, direction;
    };
    const Case cases[] = {
        {0, {0, 0}, 0, 0},        {94, {0, 0}, 0, 0},
        {95, {960, 540}, 1, 4},   {96, {960, 756}, 1, 4},
        {97, {0, 0}, 0, 0},       {0xFFFFFFFF, {0, 0}, 0, 0},  // content's ids past 96: an unusable zero anchor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_FLOAT_EQ(AnchorPointGetPoint(c.id).x, c.point.x);
        EXPECT_FLOAT_EQ(AnchorPointGetPoint(c.id).y, c.point.y);
        EXPECT_EQ(AnchorPointGetFlags(c.id), c.flags);
        EXPECT_EQ(AnchorPointGetArrowDirection(c.id), c.direction);
        const Rect2f r = AnchorPointGetRect(c.id);
        EXPECT_EQ(r.x0 + r.y0 + r.x1 + r.y1, 0.0f);
    }
    EXPECT_GT(DataCheckGetFailures(), failures);

    // Writes past the stored ids and out-of-range flags or directions store
    // nothing unusable.
    AnchorPointRegister(&m_a);
    AnchorPointSet(95, Coord2f{1, 1});
    AnchorPointSetFlags(500, 1);
    AnchorPointSetFlags(7, 0xFF);
    AnchorPointSetArrowDirection(7, 99);
    AnchorPointFlush();
    EXPECT_FLOAT_EQ(AnchorPointGetPoint(95).x, 960);
    EXPECT_EQ(AnchorPointGetFlags(7), ANCHOR_POINT_FLAG_USABLE);
    EXPECT_EQ(AnchorPointGetArrowDirection(7), UI_ARROW_DIRECTIONS);
    ASSERT_EQ(m_a.heard.size(), 1u);
    EXPECT_EQ(m_a.heard[0].first, 7u);
}

TEST_F(AnchorPointTest, FramesAndTheGameControlsPublishTheirScreenPlaces) {
    const uint32_t parent = Make(Make(0));
    FrameSetRect(parent, Rect2f{100, 200, 500, 500});
    const uint32_t child = Make(parent, 0, 5);
    FrameSetRect(child, Rect2f{10, 20, 50, 50});
    FrameUpdate(0, 0, 0);

    AnchorPointSetFromFrameWithFlags(parent, 10, Coord2f{5, 5}, 1);
    EXPECT_FLOAT_EQ(AnchorPointGetPoint(10).x, 105);
    EXPECT_FLOAT_EQ(AnchorPointGetPoint(10).y, 205);
    EXPECT_EQ(AnchorPointGetFlags(10), 1u);
    AnchorPointSetRectFromChild(parent, 11, 5);
    const Rect2f r = AnchorPointGetRect(11);
    EXPECT_FLOAT_EQ(r.x0, 110);
    EXPECT_FLOAT_EQ(r.y0, 220);
    EXPECT_FLOAT_EQ(r.x1, 150);
    EXPECT_FLOAT_EQ(r.y1, 250);

    // The controls' hook (the icon buttons, the dialog tabs) writes the centre
    // and the rectangle.
    CtlUiSetAnchorPoints(AnchorPointControls());
    CtlUiAnchorPointSetFromFrame(12, child);
    CtlUiAnchorPointSetFlags(12, 1);
    CtlUiSetAnchorPoints(nullptr);
    EXPECT_FLOAT_EQ(AnchorPointGetPoint(12).x, 130);
    EXPECT_FLOAT_EQ(AnchorPointGetPoint(12).y, 235);
    EXPECT_FLOAT_EQ(AnchorPointGetRect(12).x1, 150);
    EXPECT_EQ(AnchorPointGetFlags(12), 1u);
}

}  // namespace
}  // namespace Ui
