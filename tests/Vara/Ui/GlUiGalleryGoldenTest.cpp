// The controls of the game-controls gallery's first tab drawn through the
// OpenGL back end (Mesa's software rasteriser) with the generated interface
// art through the material cache, read back and compared with a PNG golden
// at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again).
//
// On a dark blue clear: at the left the grid of 1,000 rows, sorted by
// group and then number, under the header arrows of its two sortable
// columns (the sorted group column's light, the number column's dimmed)
// and beside the grey scroll bar at the list's right; every other row lies
// on a dark striped band: "Row 502 0 28", "Row 59 0 55", "Row 371 0 61" ...
// (group 0, numbers rising). At the right the pie: its shaded face cut by
// the wedge mask into a red, a blue and a green wedge, a dark radius along
// each wedge's edge. Across the bottom three bars over their dark grooves
// with their fraction texts, each under its border: "30 / 100", "100 /
// 100" (its overfill mark at the right end) and "2 / 4" cut in quarters by
// three bright dividers.

#include <string>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Controls/CtlGridView.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Controls/CtlSamples.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

constexpr uint32_t GALLERY_WIDTH = GlUiGoldenTest::WIDTH, GALLERY_HEIGHT = GlUiGoldenTest::HEIGHT;
constexpr int GALLERY_TOLERANCE = GlUiGoldenTest::TOLERANCE;

void GalleryTabPageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{380, 240};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// The generated interface art through the material cache, as the game draws.
class GlUiGalleryGolden : public GlUiArtGoldenTest {
protected:
    void StopArtUi() override {
        FrameDestroy(m_page);
    }
    uint32_t m_page = 0;
};

TEST_F(GlUiGalleryGolden, TheFirstTabsGridPieAndBars) {
    m_strings.Set(0, 49787, u"%str1%");  // the samples' plain texts
    const uint32_t page = m_page = FrameCreate(FrameGetRootId(), 0, 3, GalleryTabPageProc, nullptr);
    FrameSetPosSize(page, Coord2f{0, 0}, Coord2f{480, 320});
    const uint32_t grid = CtlSampleGridView(page, 1, 1000);
    FrameSetPosSize(grid, Coord2f{10, 80}, Coord2f{240, 230});
    const uint32_t pie = CtlSamplePie(page, 2);
    FrameSetPosSize(pie, Coord2f{280, 110}, Coord2f{180, 180});
    const uint32_t values[3][3] = {{30, 100, 0}, {120, 100, 0}, {2, 4, 3}};
    for (uint32_t i = 0; i < 3; ++i) {
        const float y = 56.0f - 22.0f * static_cast<float>(i);
        CtlProgressBuildSample(page, 3 + i, Rect2f{10, y, 470, y + 17}, values[i][0], values[i][1], values[i][2]);
    }
    GlUiGeneratedArt::Settle();
    ASSERT_EQ(CtlGridViewGet(grid)->GetSortColumn(), 1u);

    const TestImage frame = GlUiRenderFrame(GALLERY_WIDTH, GALLERY_HEIGHT);
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-gallery", GALLERY_TOLERANCE));
    // Rows from the top.
    EXPECT_EQ(frame.At(2, 5)[2], 0x40) << "the clear, above the grid's left end";
    EXPECT_GE(frame.At(144, 25)[0], 0xE0) << "the sorted column's arrow";
    EXPECT_LT(frame.At(198, 25)[0], 0x80) << "the dimmed arrow of the number column";
    EXPECT_LT(frame.At(100, 50)[2], 0x30) << "the first row's dark band";
    EXPECT_EQ(frame.At(100, 66)[2], 0x40) << "the clear between two bands";
    const uint8_t* red = frame.At(400, 60);
    const uint8_t* blue = frame.At(430, 150);
    const uint8_t* green = frame.At(300, 150);
    EXPECT_GT(red[0], 3 * red[1]) << "the pie's red wedge";
    EXPECT_GT(blue[2], 3 * blue[0]) << "its blue wedge";
    EXPECT_GT(green[1], 2 * green[0]) << "its green wedge";
    EXPECT_LT(frame.At(370, 110)[0], 0x40) << "the radii meeting at the pie's middle";
    EXPECT_GE(frame.At(60, 254)[0], 0xC0) << "the first bar's fill";
    EXPECT_LT(frame.At(300, 254)[0], 0x40) << "the first bar's groove past its 30 of 100";
    EXPECT_GE(frame.At(125, 298)[0], 0xF0) << "the first divider of the quarters bar";
}

}  // namespace
