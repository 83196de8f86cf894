// A list reordered by dragging, drawn through the OpenGL back end (Mesa's
// software rasteriser) with the generated interface art, read back and
// compared with a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes
// it again).
//
// On a dark blue clear, five coloured rows stacked from the top (red,
// orange, yellow, green, blue): the blue one (entry 4) is being dragged
// with the pointer over the lower half of the orange one (entry 1), so the
// rows make room: red, orange, then blue in the third place, yellow and
// green one place down; the white drop line lies along the orange row's
// lower edge.

#include <cstdlib>
#include <string>

#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/Common/DragLogic/DragLogic.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

constexpr uint32_t DRAG_GOLDEN_ROWS = 5;
constexpr float DRAG_GOLDEN_ROW_H = 40, DRAG_GOLDEN_TOP = 280;
constexpr uint32_t DRAG_GOLDEN_COLORS[DRAG_GOLDEN_ROWS] = {0xFFC03030, 0xFFE08020, 0xFFE0D030, 0xFF30B040,
                                                           0xFF3050D0};

struct GoldenRow final : Ui::IDragLogicFrameNotify {
    uint32_t frame = 0;
    Ui::DragLogicFrameInt* logic = nullptr;
    void Place(int32_t place) const {
        FrameSetPosSize(frame, Coord2f{40, DRAG_GOLDEN_TOP - DRAG_GOLDEN_ROW_H * static_cast<float>(place + 1)},
                        Coord2f{300, DRAG_GOLDEN_ROW_H - 4});
    }
    void OnPreview(int32_t place, uint32_t) override { Place(place); }
    void OnDragReset(uint32_t) override { Place(logic->GetIndex()); }
};

class GlUiDragGolden : public GlUiArtGoldenTest {
protected:
    void StopArtUi() override {
        if (m_manager)
            m_manager->Destroy();
        m_manager = nullptr;
        FrameDestroyIfValid(m_page);
    }
    static void Mouse(unsigned eventId, Coord2f ui, uint32_t held) {
        const Coord2f screen = FrameGetScreenSize();
        FrameMouseEvent e{eventId == EVENT_MOUSE_MOVE ? 20u : 0u, 0, ui.x / screen.x, ui.y / screen.y, held, 0};
        FrameDispatchInput(eventId, &e, sizeof e);
    }
    Coord2f At(uint32_t row, float share) const {
        const Rect2f r = FrameGetScreenRect(m_rows[row].frame);
        return Coord2f{(r.x0 + r.x1) / 2, r.y0 + (r.y1 - r.y0) * share};
    }

    uint32_t m_page = 0;
    Ui::DragLogicManagerInt* m_manager = nullptr;
    GoldenRow m_rows[DRAG_GOLDEN_ROWS];
};

TEST_F(GlUiDragGolden, AnEntryHeldOverTheLowerHalfOfAnother) {
    if (!m_started)
        GTEST_SKIP();
    m_page = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
    FrameSetRect(m_page, Rect2f{0, 0, 480, 320});
    m_manager = Ui::DragLogicManagerCreate(Ui::DRAG_LOGIC_MODE_HALF, Ui::DRAG_LOGIC_VERTICAL);
    for (uint32_t i = 0; i < DRAG_GOLDEN_ROWS; ++i) {
        GoldenRow& row = m_rows[i];
        Ui::SimpleImage* fill = CtlInstanceCreateChild<Ui::SimpleImage>(m_page, 0, i, nullptr);
        fill->SetColor(DRAG_GOLDEN_COLORS[i]);
        fill->SetFill();
        row.frame = fill->m_frameId;
        row.Place(static_cast<int32_t>(i));
        row.logic = CtlInstanceCreateChild<Ui::DragLogicFrameInt>(row.frame, FRAME_STYLE_FILL_PARENT, 0,
                                                              static_cast<Ui::IDragLogicFrameNotify*>(&row));
        m_manager->AddFrame(row.logic->m_frameId);
    }
    GlUiGeneratedArt::Settle();
    const Coord2f from = At(4, 0.5f), over = At(1, 0.25f);
    Mouse(EVENT_MOUSE_MOVE, from, 0);
    Mouse(EVENT_MOUSE_DOWN, from, 1);
    m_rows[4].logic->StartDrag();
    Mouse(EVENT_MOUSE_MOVE, over, 1);
    GlUiGeneratedArt::Settle();
    ASSERT_EQ(m_manager->GetTargetIndex(), 2);

    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-drag"));
    // Pixel rows from the top: place k of the list spans y 40k+44 .. 40k+80.
    auto near = [&](int x, int y, uint32_t argb) {
        return GlUiNear(frame, x, y, argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF);
    };
    EXPECT_TRUE(near(190, 140, DRAG_GOLDEN_COLORS[4])) << "the dragged blue row shown third";
    EXPECT_TRUE(near(190, 180, DRAG_GOLDEN_COLORS[2])) << "yellow one place down";
    EXPECT_TRUE(near(190, 118, 0xFFFFFFFF)) << "the drop line along orange's lower edge";
    EXPECT_TRUE(near(190, 100, DRAG_GOLDEN_COLORS[1])) << "orange where it was";
    Mouse(EVENT_MOUSE_UP, over, 0);
}

}  // namespace
