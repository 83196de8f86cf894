// The controls of the game-controls gallery's first tab drawn through the
// OpenGL back end (Mesa's software rasteriser), read back and compared
// with a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it
// again). Art files are white placeholders here.
//
// On a dark blue clear: at the left the grid of 1,000 rows, sorted by
// group and then number, under the header arrows of its two sortable
// columns (the sorted group column's white, the number column's dimmed)
// and beside the grey scroll bar at the list's right; every other row is a white band that
// hides its text, the rows between show "Row 59 0 55", "Row 578 0 62",
// "Row 544 0 71" ... (group 0, numbers rising). At the right the pie, its
// three wedges white placeholders clipped by the wedge masks into a
// star. Across the bottom three bars with their fraction texts, each under
// its border: strips as thick as the border art (black placeholders) along
// its four edges, through whose one-unit gap the white fill shows: "30 /
// 100", "100 / 100" (its overfill mark under the right strip) and "2 / 4"
// cut in quarters by three white dividers.

#include <string>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Controls/CtlGridView.h"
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

using GlUiGalleryGolden = GlUiGoldenTest;

TEST_F(GlUiGalleryGolden, TheFirstTabsGridPieAndBars) {
    m_strings.Set(0, 49787, u"%str1%");  // the samples' plain texts
    const uint32_t page = FrameCreate(FrameGetRootId(), 0, 3, GalleryTabPageProc, nullptr);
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
    for (int i = 0; i < 30; ++i) {
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
    ASSERT_EQ(CtlGridViewGet(grid)->GetSortColumn(), 1u);

    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t clear = 0xFF102040;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
    FrameRender();
    const TestImage frame = FrameGlReadBack(GALLERY_WIDTH, GALLERY_HEIGHT);
    const std::string golden = std::string(VL_SOURCE_DIR) + "/tests/Vara/Ui/Golden/gl-ui-gallery.png";
    EXPECT_TRUE(TestMatchesGolden(frame, golden, GALLERY_TOLERANCE, 0.0, "/tmp/vl-gl-ui-gallery-seen.png"));
    // Rows from the top.
    EXPECT_EQ(frame.At(2, 5)[2], 0x40) << "the clear, above the grid's left end";
    EXPECT_EQ(frame.At(140, 20)[0], 0xFF) << "the sorted column's arrow";
    EXPECT_LT(frame.At(200, 20)[0], 0xC0) << "the dimmed arrow of the number column";
    EXPECT_EQ(frame.At(100, 50)[0], 0xFF) << "the first row's white band";
    EXPECT_EQ(frame.At(100, 66)[2], 0x40) << "the clear between two bands";
    EXPECT_EQ(frame.At(370, 110)[0], 0xFF) << "the middle of the pie";
    EXPECT_EQ(frame.At(60, 250)[0], 0x00) << "the first bar's border strip";
    EXPECT_EQ(frame.At(60, 254)[0], 0xFF) << "its fill, seen between the strips";
    EXPECT_LT(frame.At(300, 254)[0], 0x40) << "the first bar past its 30 of 100";
    EXPECT_EQ(frame.At(125, 298)[0], 0xFF) << "the first divider of the quarters bar";
    EXPECT_EQ(frame.At(60, 302)[0], 0x00) << "the quarters bar's border strip left of its first divider";
}

}  // namespace
