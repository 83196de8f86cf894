// The striped frame lists' bands (alternation over shown items, the
// pattern carried below the last item) and the divider's art.

#include <gtest/gtest.h>

#include "Engine/Controls/CtlFrameList.h"
#include "Vara/Ui/Controls/CtlStripedList.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// An item as high as its create parameter says.
void StripedItemProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        FrameSetUserData(hdr->frameId, in ? *static_cast<void**>(in) : nullptr);
    } else if (hdr->msgId == FRAME_MSG_MEASURE) {
        const float h = static_cast<float>(reinterpret_cast<intptr_t>(FrameGetUserData(hdr->frameId)));
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{10, h};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

class CtlStripedListTest : public UiCtlTest {
protected:
    uint32_t MakeList(uint32_t styles, std::initializer_list<intptr_t> heights) {
        const uint32_t list = FrameCreate(m_parent, styles, 6, CtlStripedFrameListProc, nullptr);
        FrameSetPosSize(list, Coord2f{0, 0}, Coord2f{200, 100});
        uint32_t code = 0;
        for (intptr_t h : heights)
            CtlFrameListAddItem(list, 0, code++, StripedItemProc, reinterpret_cast<void*>(h));
        Update();
        Update();
        return list;
    }
};

TEST_F(CtlStripedListTest, BandsAlternateOverShownItemsAndCarryOnBelowTheLast) {
    struct Case {
        uint32_t styles;
        bool hideSecond;
        std::vector<float> bandBottoms;
    };
    // Items 20, 30, 10 high from the top (y 80, 50, 40); below them rows of
    // 10 while one still fits above the bottom.
    const Case cases[] = {
        {0, false, {80, 40, 20}},
        {CTL_STRIPED_LIST_STYLE_ODD, false, {50, 30, 10}},
        // The hidden item neither gets a band nor counts: items 20 and 10
        // high at y 80 and 70, bands on the first and from the third
        // position on, in rows of the last item's 10.
        {0, true, {80, 60, 40, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.styles + c.hideSecond);
        const uint32_t list = MakeList(c.styles, {20, 30, 10});
        if (c.hideSecond) {
            CtlFrameListShowItem(list, 1, false);
            Update();
            Update();
        }
        TArray<Rect2f> bands;
        CtlStripedListBands(list, Rect2f{0, 0, 200, 100}, &bands);
        std::vector<float> bottoms;
        for (const Rect2f& b : bands) {
            bottoms.push_back(b.y0);
            EXPECT_FLOAT_EQ(b.x1 - b.x0, 200);
        }
        EXPECT_EQ(bottoms, c.bandBottoms);
        EXPECT_EQ(Pieces(list).size(), bands.Count());
        FrameDestroy(list);
    }
}

TEST_F(CtlStripedListTest, AnEmptyListDrawsNoBands) {
    const uint32_t list = MakeList(0, {});
    TArray<Rect2f> bands;
    CtlStripedListBands(list, Rect2f{0, 0, 200, 100}, &bands);
    EXPECT_EQ(bands.Count(), 0u);
    EXPECT_TRUE(Pieces(list).empty());
}

TEST_F(CtlStripedListTest, TheDividerStretchesItsTextureButMeasures16) {
    const uint32_t dark = FrameCreate(m_parent, 0, 7, CtlDividerProc, nullptr);
    const uint32_t white = FrameCreate(m_parent, CTL_DIVIDER_STYLE_WHITE | CTL_DIVIDER_STYLE_VERTICAL, 8,
                                       CtlDividerProc, nullptr);
    FrameSetPosSize(dark, Coord2f{0, 0}, Coord2f{300, 4});
    FrameSetPosSize(white, Coord2f{0, 10}, Coord2f{4, 300});
    Update();
    Update();
    const Coord2f native = FrameGetNativeSize(dark);
    EXPECT_FLOAT_EQ(native.x, 16);
    EXPECT_FLOAT_EQ(native.y, 16);
    ASSERT_EQ(Pieces(dark).size(), 1u);
    EXPECT_EQ(Pieces(dark)[0].files[0], CTL_DIVIDER_ART);
    EXPECT_EQ(Pieces(dark)[0].color, 0xFF000000u);
    EXPECT_FLOAT_EQ(Pieces(dark)[0].rect.x1, 300);
    EXPECT_EQ(Pieces(white)[0].color, 0xFFFFFFFFu);
}

}  // namespace
