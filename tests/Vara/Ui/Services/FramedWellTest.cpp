// The framed well's five layers: the tiled ground in its own offset and
// tint colour, the fill, the two frames and the twice-drawn shade.

#include <gtest/gtest.h>

#include <vector>

#include "Vara/Ui/Services/MaterialIndex/ItemHelpers.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

class FramedWell : public UiCtlTest {};

}  // namespace

TEST_F(FramedWell, FiveLayersFromTheGroundToTheShade) {
    const uint32_t frame = FrameCreate(m_parent, 0, 40, UiTestPageProc, nullptr);
    CtlArtBeginContent(frame);
    Ui::UiDrawFramedWell(frame, Rect2f{10, 20, 110, 80}, 0.5f, 0, 0.5f, 0xFF203040, 0xFF0000FF);
    const std::vector<CtlArtPiece> pieces = Pieces(frame);
    ASSERT_EQ(pieces.size(), 1u + 1u + 9u + 9u + 2u);
    // The ground: white halfway to the tint colour.
    EXPECT_EQ(pieces[0].layer, 0u);
    EXPECT_EQ(pieces[0].kind, 3u);
    EXPECT_EQ(pieces[0].files[0], Ui::UI_WELL_TILE_FILE);
    EXPECT_EQ(pieces[0].color, 0xFF8080FFu);
    EXPECT_EQ(pieces[1].layer, 1u);
    EXPECT_EQ(pieces[1].kind, 44u);
    for (int i = 2; i < 11; ++i) {
        EXPECT_EQ(pieces[i].layer, 2u);
        EXPECT_EQ(pieces[i].kind, 46u);
        EXPECT_EQ(pieces[i].files[0], Ui::UI_WELL_FRAME_FILE);
    }
    // The inner frame spans the rect 5 units in: its top-left corner first.
    EXPECT_EQ(pieces[11].files[0], Ui::UI_WELL_INNER_FILE);
    EXPECT_FLOAT_EQ(pieces[11].rect.x0, 15);
    EXPECT_FLOAT_EQ(pieces[11].rect.y1, 75);
    // The shade: twice, a square of the inner rect's height at its left, up to its top.
    for (int i : {20, 21}) {
        EXPECT_EQ(pieces[i].layer, 4u);
        EXPECT_EQ(pieces[i].files[0], Ui::UI_WELL_SHADE_FILE);
        EXPECT_FLOAT_EQ(pieces[i].rect.x0, 15);
        EXPECT_FLOAT_EQ(pieces[i].rect.x1, 65);
        EXPECT_FLOAT_EQ(pieces[i].rect.y0, 25);
        EXPECT_FLOAT_EQ(pieces[i].rect.y1, 75);
    }

    // Too small for the inset: the inner rect is a line, the shade nothing wide.
    CtlArtBeginContent(frame);
    Ui::UiDrawFramedWell(frame, Rect2f{0, 0, 6, 30}, 0, 0, 0, 0xFF000000, 0xFFFFFFFF);
    const std::vector<CtlArtPiece> small = Pieces(frame);
    ASSERT_FALSE(small.empty());
    EXPECT_EQ(small[0].color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(small.back().rect.x0, 3);
    EXPECT_FLOAT_EQ(small.back().rect.x1, 3);
    CtlArtForget(frame);
    FrameDestroy(frame);
}

TEST_F(FramedWell, EachFrameStartsItsGroundAtAStableOffsetOfItsOwn) {
    float u1 = 0, v1 = 0, u2 = 0, v2 = 0, again = 0, againV = 0;
    Ui::UiFramedWellOffset(7, &u1, &v1);
    Ui::UiFramedWellOffset(7, &again, &againV);
    Ui::UiFramedWellOffset(8, &u2, &v2);
    EXPECT_EQ(u1, again);
    EXPECT_EQ(v1, againV);
    EXPECT_TRUE(u1 != u2 || v1 != v2);
    for (uint32_t id : {0u, 1u, 0xFFFFFFFFu}) {
        float u = 0, v = 0;
        Ui::UiFramedWellOffset(id, &u, &v);
        EXPECT_GE(u, 0.0f);
        EXPECT_LT(u, 1.0f);
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
    }
}
