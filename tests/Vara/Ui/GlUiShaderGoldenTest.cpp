// The interface's built-in shaders drawn through the OpenGL back end
// (Mesa's software rasteriser) over the generated interface art, read back
// and compared with a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1
// writes it again), one cell of 80 x 40 for each case of the table.
//
// On the dark blue clear, rows from the top: the push button's plate drawn
// plainly (square corners), through its mask (rounded corners) and masked
// and disabled (grey); the plate wiped in over its left half, wiped out
// from the middle (both ends left), and the hover shade wiped in over the
// masked plate; the spinner's ring swept from the top to 60% of its turn,
// and from 30% to the whole turn; the plate tinted at rest, lit (lighter)
// and disabled (grey); an orange bar filled to 30%; the plate revealed
// over half its width and height from the picture's top-left corner, the
// cell's, as a list background shows the share of its picture (anchored at
// its top left) that its list covers.

#include <string>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

constexpr uint32_t CELL_W = 80, CELL_H = 40, COLUMNS = 3, ROWS = 5;
constexpr uint32_t AREA_W = CELL_W * COLUMNS, AREA_H = CELL_H * ROWS;
constexpr uint32_t PLATE = 0x01030659, HOVER = 0x0103065A, MASK = 0x0103065C, WIPE_ACROSS = 0x0103065D,
                   WIPE_OUT = 0x0103065E, RING = 0x01030701, SWEEP = 0x01030702, BAR_FILL = 0x010306FC;

constexpr Coord2f PLATE_DIMS{256, 128}, RING_DIMS{64, 64}, BAR_DIMS{256, 32};

struct ShaderCase {
    const char* what;
    uint32_t shader;
    uint32_t files[3];
    MaterialParams params;
    uint32_t color;
    bool underPlate;  // the masked plate drawn first, under the case
    Coord2f dims;     // the first texture's size
};

using C = CMaterialCache;
const ShaderCase CASES[] = {
    {"plain plate", 2, {PLATE}, {}, 0xFFFFFFFF, false, PLATE_DIMS},
    {"masked plate", 37, {PLATE, MASK}, C::MakeUnitParams(0), 0xFFFFFFFF, false, PLATE_DIMS},
    {"masked plate, disabled", 37, {PLATE, MASK}, C::MakeUnitParams(1), 0xFFA0A0A0, false, PLATE_DIMS},
    {"plate wiped in to half", 39, {PLATE, MASK, WIPE_ACROSS}, C::MakePairParamsA(0.5f, 0), 0xFFFFFFFF, false,
     PLATE_DIMS},
    {"plate wiped out from the middle", 39, {PLATE, MASK, WIPE_OUT}, C::MakePairParamsA(1, 0.5f), 0xFFFFFFFF,
     false, PLATE_DIMS},
    {"hover shade wiped in", 39, {HOVER, MASK, WIPE_ACROSS}, C::MakePairParamsA(0.6f, 0), 0xFFFFFFFF, true, PLATE_DIMS},
    {"ring swept to 60%", 10, {RING, SWEEP}, C::MakePairParamsB(0.6f, 0), 0xFFFFFFFF, false, RING_DIMS},
    {"ring swept out to 30%", 10, {RING, SWEEP}, C::MakePairParamsB(1, 0.3f), 0xFFFFFFFF, false, RING_DIMS},
    {"tint at rest", 3, {PLATE}, C::MakeTintParams(0, 0, 0, 1), 0xFFFFFFFF, false, PLATE_DIMS},
    {"tint lit", 3, {PLATE}, C::MakeTintParams(1.5f, 0, 0, 1), 0xFFFFFFFF, false, PLATE_DIMS},
    {"tint disabled", 3, {PLATE}, C::MakeTintParams(0, 0, 1, 1), 0xFFFFFFFF, false, PLATE_DIMS},
    {"bar filled to 30%", 16, {BAR_FILL}, C::MakeValueParamsB(0.3f), 0xFFF08020, false, BAR_DIMS},
    {"plate revealed to half", 40, {PLATE, MASK, WIPE_ACROSS}, MaterialParams{0.5f, 0.5f, 0, 0}, 0xFFFFFFFF, false,
     PLATE_DIMS},
};
constexpr uint32_t CASE_COUNT = sizeof(CASES) / sizeof(CASES[0]);

// The cell of case i, in the frame's units (y up, the first row on top).
Rect2f Cell(uint32_t i) {
    const float x = static_cast<float>(i % COLUMNS * CELL_W) + 4;
    const float y = static_cast<float>(AREA_H - (i / COLUMNS + 1) * CELL_H) + 4;
    return Rect2f{x, y, x + CELL_W - 8, y + CELL_H - 8};
}

void ShaderTableProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId != FRAME_MSG_CONTENT) {
        FrameDefaultProc(hdr, in, out);
        return;
    }
    CtlArtBeginContent(hdr->frameId);
    for (uint32_t i = 0; i < CASE_COUNT; ++i) {
        const ShaderCase& c = CASES[i];
        if (c.underPlate) {
            FrameContentParams plate;
            plate.SetLayer(0);
            plate.SetModelRect(Cell(i));
            plate.SetInnerRect(C::MakeUnitParams(0).AsRect());
            plate.materialDims = PLATE_DIMS;
            const uint32_t files[] = {PLATE, MASK};
            CtlArtAddQuad(hdr->frameId, &plate, 37, files, 2);
        }
        FrameContentParams params;
        params.SetLayer(1);
        params.SetModelRect(Cell(i));
        params.SetColor(c.color);
        params.SetInnerRect(c.params.AsRect());
        params.materialDims = c.dims;
        CtlArtAddQuad(hdr->frameId, &params, c.shader, c.files, MaterialShaderTextureCount(c.shader));
    }
}

class GlUiShaderGolden : public GlUiArtGoldenTest {
protected:
    void StopArtUi() override {
        if (m_frame) {
            CtlArtForget(m_frame);
            FrameDestroy(m_frame);
        }
    }
    uint32_t m_frame = 0;
};

// The table's area (the bottom-left of the device) from the read-back.
TestImage Area(const TestImage& frame) {
    TestImage area;
    area.width = AREA_W;
    area.height = AREA_H;
    area.rgb.resize(size_t{AREA_W} * AREA_H * 3);
    for (uint32_t y = 0; y < AREA_H; ++y)
        for (uint32_t x = 0; x < AREA_W; ++x)
            for (int c = 0; c < 3; ++c)
                area.rgb[(size_t{y} * AREA_W + x) * 3 + c] =
                    frame.At(static_cast<int>(x), static_cast<int>(GlUiGoldenTest::HEIGHT - AREA_H + y))[c];
    return area;
}

TEST_F(GlUiShaderGolden, MasksWipesTintsAndFillsDrawAsTheirParametersSay) {
    m_frame = FrameCreate(FrameGetRootId(), 0, 3, ShaderTableProc, nullptr);
    FrameSetPosSize(m_frame, Coord2f{0, 0}, Coord2f{AREA_W, AREA_H});
    GlUiGeneratedArt::Settle();
    EXPECT_EQ(MaterialCacheGet()->FailedFileCount(), 0u);
    const TestImage area = Area(GlUiRenderFrame());
    EXPECT_TRUE(GlUiMatchesGolden(area, "gl-ui-shaders"));

    // A point of a cell (0..1 across, 0..1 down) in the image.
    const auto at = [&](uint32_t i, float u, float v) {
        const Rect2f r = Cell(i);
        const int x = static_cast<int>(r.x0 + (r.x1 - r.x0) * u);
        const int y = static_cast<int>(AREA_H - (r.y1 - (r.y1 - r.y0) * v));
        return area.At(x, y);
    };
    const auto isClear = [](const uint8_t* p) { return p[0] == 0x10 && p[1] == 0x20 && p[2] == 0x40; };
    // The mask cuts the plate's corners; the plain plate keeps them.
    EXPECT_FALSE(isClear(at(0, 0.02f, 0.05f))) << "plain plate's corner";
    EXPECT_TRUE(isClear(at(1, 0.02f, 0.05f))) << "masked plate's corner";
    EXPECT_FALSE(isClear(at(1, 0.5f, 0.5f))) << "masked plate's middle";
    // Disabled: grey (its channels close together), lit: lighter than at rest.
    const uint8_t* grey = at(2, 0.5f, 0.5f);
    EXPECT_LT(std::abs(grey[0] - grey[2]), 12) << "disabled plate is grey";
    const uint8_t* plate = at(1, 0.5f, 0.5f);
    EXPECT_GT(plate[0] - plate[2], 30) << "the plate is warm";
    // Wipes.
    EXPECT_FALSE(isClear(at(3, 0.3f, 0.5f))) << "wiped in left of half";
    EXPECT_TRUE(isClear(at(3, 0.7f, 0.5f))) << "not yet right of half";
    EXPECT_TRUE(isClear(at(4, 0.5f, 0.5f))) << "wiped out in the middle";
    EXPECT_FALSE(isClear(at(4, 0.1f, 0.5f))) << "the ends stay";
    EXPECT_GT(at(5, 0.3f, 0.5f)[0], at(5, 0.8f, 0.5f)[0]) << "the hover shade lightens only what it reached";
    // The ring (radius 0.36 of the cell's 32 rows) at three o'clock (25%)
    // and nine o'clock (75%).
    const auto ring = [&](uint32_t i, float turn) {
        const Rect2f r = Cell(i);
        const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2, radius = (r.y1 - r.y0) * 0.36f;
        const float a = turn * 6.2831853f;
        return area.At(static_cast<int>(cx + radius * std::sin(a) * (r.x1 - r.x0) / (r.y1 - r.y0)),
                       static_cast<int>(AREA_H - (cy + radius * std::cos(a))));
    };
    EXPECT_FALSE(isClear(ring(6, 0.25f))) << "swept to 60%: three o'clock drawn";
    EXPECT_TRUE(isClear(ring(6, 0.75f))) << "swept to 60%: nine o'clock not";
    EXPECT_TRUE(isClear(ring(7, 0.25f))) << "swept out to 30%: three o'clock gone";
    EXPECT_FALSE(isClear(ring(7, 0.75f))) << "swept out to 30%: nine o'clock stays";
    // Tints.
    const uint8_t *rest = at(8, 0.5f, 0.5f), *lit = at(9, 0.5f, 0.5f), *dim = at(10, 0.5f, 0.5f);
    EXPECT_NEAR(rest[0], plate[0], 3) << "the tint at rest draws the plate as it is";
    EXPECT_GT(lit[2], rest[2] + 20) << "lit is lighter";
    EXPECT_LT(std::abs(dim[0] - dim[2]), 12) << "disabled tint is grey";
    // The fill.
    EXPECT_GT(at(11, 0.2f, 0.5f)[0], 0xA0) << "filled part";
    EXPECT_TRUE(isClear(at(11, 0.5f, 0.5f))) << "past the fill";
    // The reveal: only the top-left quarter, whatever the wipe's order.
    EXPECT_FALSE(isClear(at(12, 0.25f, 0.25f))) << "revealed top-left";
    EXPECT_TRUE(isClear(at(12, 0.75f, 0.25f))) << "not revealed right of half";
    EXPECT_TRUE(isClear(at(12, 0.25f, 0.75f))) << "not revealed below half";
}

}  // namespace
