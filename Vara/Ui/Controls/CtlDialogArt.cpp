// The game dialog's artwork tables and the drawing of its chrome.

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Core/Basics/Assert.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialogInt.h"
#include "Vara/Ui/Services/Common/Common.h"

namespace {

// Indexed by background type, so position carries the meaning and the ids need not ascend (entries
// 5 and 6 are 197246 and 197245). Append a new type at the end and raise the count in the header
// with it, since a count raised alone would leave zero ids at the tail.
constexpr uint32_t BASE_FILES[DIALOG_BACKGROUND_BASE_TYPES] = {
    197240, 197241, 197242, 197243, 197244, 197246, 197245, 197257, 307578, 197258, 197259,
    197260, 197261, 197262, 197264, 197263, 197265, 197266, 197267, 197268, 197274, 197275,
    197276, 197277, 197278, 197279, 197280, 197281, 197282, 876717, 197283, 197285, 197286,
    197254, 197293, 197287, 589790, 197288, 197294, 197295, 197296, 197297};
constexpr uint32_t MASK_FILES[DIALOG_BACKGROUND_MASK_TYPES] = {0, 197247, 197248, 197249, 197250, 197251, 197253};
constexpr uint32_t WIPE_FILES[DIALOG_BACKGROUND_WIPE_TYPES] = {197255, 197256, 589791};
constexpr uint32_t CORNER_ICON_FILES[DIALOG_CORNER_ICON_TYPES] = {
    197303, 197316, 197304, 197305, 197306, 574249, 197307, 197308, 197309, 197310, 197311,
    197312, 197313, 197314, 197315, 197317, 197318, 197319, 197320, 197321, 197322, 465793,
    197323, 197329, 197325, 197326, 197324, 197328, 197330, 197333, 444841};
// Draw keeps only the low 24 bits and puts the fade in the top byte, so types 1 and 3 draw alike.
// Type 0 draws no border.
constexpr uint32_t BORDER_COLORS[DIALOG_BORDER_TYPES] = {0, 0xff000000, 0xffffffff, 0xff000000, 0xff6699cc};

// Each kind goes with a fixed number of textures: one, two or four files in the order they are
// passed.
constexpr uint32_t KIND_SINGLE = 2, KIND_TWO = 10, KIND_FOUR = 17;
constexpr float ART_TITLE_BAND = 32;

// Alpha must lie in 0 to 255: 0x6699cc with 128 gives 0x806699cc, while 256 would shift out and
// leave 0.
uint32_t WithAlpha(uint32_t color, uint32_t alpha) { return (color & 0x00FFFFFF) | (alpha << 24); }

}  // namespace

uint32_t CtlDialogBackgroundBaseFile(uint32_t type) {
    ASSERTMSG(type < DIALOG_BACKGROUND_BASE_TYPES, "type < DIALOG_BACKGROUND_BASE_TYPES");
    return BASE_FILES[type];
}
uint32_t CtlDialogBackgroundMaskFile(uint32_t type) {
    ASSERTMSG(type < DIALOG_BACKGROUND_MASK_TYPES, "type < DIALOG_BACKGROUND_MASK_TYPES");
    return MASK_FILES[type];
}
uint32_t CtlDialogBackgroundWipeFile(uint32_t type) {
    ASSERTMSG(type < DIALOG_BACKGROUND_WIPE_TYPES, "type < DIALOG_BACKGROUND_WIPE_TYPES");
    return WIPE_FILES[type];
}
uint32_t CtlDialogCornerIconFile(uint32_t type) {
    ASSERTMSG(type < DIALOG_CORNER_ICON_TYPES, "type < DIALOG_CORNER_ICON_TYPES");
    return CORNER_ICON_FILES[type];
}
uint32_t CtlDialogBorderColor(uint32_t type) {
    ASSERTMSG(type < DIALOG_BORDER_TYPES, "type < DIALOG_BORDER_TYPES");
    return BORDER_COLORS[type];
}

// Y grows upward, so y1 is the top edge. One fade value sets the opacity of each piece, and the
// pieces take layers from 0 for the background up to 9 for the close button and corner icon.
void CtlDialogCtl::Draw(const FrameContentRecord* record) {
    CtlArtBeginContent(m_frameId);
    const float fade = Fade();
    const uint32_t alpha = static_cast<uint32_t>(std::lround(fade * 255));
    const uint32_t white = WithAlpha(0xFFFFFFFF, alpha);
    // The part under the mouse as the frame system tracks it.
    uint32_t pressed = 0, hit = record->trackElement;
    // The record's element wins; the frame is asked only when the record names none.
    if (!hit)
        FrameGetDialogElements(m_frameId, &pressed, &hit);
    const bool titled = FrameTestStyles(m_frameId, CTL_DIALOG_STYLE_TITLE) != 0;
    const bool interior = FrameTestStyles(m_frameId, CTL_DIALOG_STYLE_INTERIOR) != 0;
    const bool hasTabs = FrameGetChild(m_frameId, CTL_DIALOG_CHILD_TAB_GROUP) != 0;
    const bool strips = hasTabs || FrameGetChild(m_frameId, CTL_DIALOG_CHILD_SIDEBAR) != 0;
    const Rect2f& d = m_rect;
    // A titled dialog's background area stops below the 32-unit title band. The art still reaches
    // 24 units above that, into the band.
    const Rect2f bg{d.x0, d.y0, d.x1, titled ? d.y1 - ART_TITLE_BAND : d.y1};
    auto add = [&](uint32_t layer, const Rect2f& rect, uint32_t color, uint32_t kind,
                   std::initializer_list<uint32_t> files, Coord2f dims) {
        CtlArtAddFiles(m_frameId, layer, rect, color, kind, files, dims);
    };

    // 1. Background.
    if (interior) {
        Ui::UiCommonAddBackdrop(m_frameId, 0, 1, bg, fade);
    } else {
        // The base art covers at least 1024 by 1024 units, so small panels show it unscaled. With
        // s at 30 and x0 at 0, a 400-wide panel spans -30 to 994; past a width of 920 the right
        // edge follows the panel and the art stretches, and past a height of 1000 so does the
        // bottom.
        const float s = strips ? 40.0f : 30.0f;
        const float xl = bg.x0 - s, yt = bg.y1 + 24;
        const float xr = std::max(bg.x0 - s + 1024, bg.x1 + 74);
        const float yb = std::min(bg.y0, bg.y1 - 1000);
        // Both masks must be set, because the four-texture path needs the pair; one alone is not
        // drawn. Count is tested before the first character is read.
        const bool masks = m_mask.Count() > 1 && m_mask[0] && m_mask2.Count() > 1 && m_mask2[0];
        // With masks the quad ends 64 units beyond the bottom and right edges, half a mask band,
        // so that each band is centred on its edge.
        const Rect2f quad{xl, masks ? bg.y0 - 64 : yb, masks ? bg.x1 + 64 : xr, yt};
        const uint32_t base = CtlArtFileId(m_base.begin()), wipe = CtlArtFileId(m_wipeFile.begin());
        FrameContentParams params;
        params.SetLayer(0);
        params.SetModelRect(quad);
        params.SetColor(white);
        params.materialDims = Coord2f{1024, 1024};
        // The wipe's tweens drive the shader's reveal.
        MaterialParams wipeParams;
        m_wipe.GetParams(&wipeParams);
        params.SetInnerRect(wipeParams.AsRect());
        if (masks) {
            // Each texture by its own coordinates over the quad (u across
            // from Xl, v down from Yt; t runs down the texture): the base
            // over Xl..Xr and Yt..Yb, the first mask a 128-unit band on the
            // bottom edge, the second (turned a quarter) one on the right
            // edge, the wipe over its larger square.
            const float qw = quad.x1 - quad.x0, qh = quad.y1 - quad.y0;
            const float wx = std::max(bg.x0 + 1024, xr) - xl, wy = yt - std::min(bg.y1 - 1024, yb);
            // The first matrix row yields s and the second t, each as a factor of u, a factor of v
            // and an offset.
            const auto lay = [&](uint32_t texture, float su, float sv, float s0, float tu, float tv, float t0,
                                 Coord2f dims) {
                Matrix43 m;
                m.SetIdentity();
                m.m[0][0] = su, m.m[0][1] = sv, m.m[0][3] = s0;
                m.m[1][0] = tu, m.m[1][1] = tv, m.m[1][3] = t0;
                params.SetTextureTransform(texture, m, dims);
            };
            constexpr float BAND = 128, LENGTH = 1024;
            // Dividing by the base's full extent keeps the art at the scale it has without masks:
            // a 400-wide panel without strips has a 494-wide quad and shows 494/1024 of the
            // texture's width.
            lay(0, qw / (xr - xl), 0, 0, 0, qh / (yt - yb), 0, Coord2f{1024, 1024});
            // t is 0 at 64 units above the bottom edge, 0.5 on it and 1 at 64 below; farther up it
            // is negative.
            lay(1, qw / LENGTH, 0, 0, 0, qh / BAND, (bg.y0 + BAND / 2 - yt) / BAND, Coord2f{LENGTH, BAND});
            // Here s runs down the panel and t across it, reaching 0.5 on the right edge.
            lay(2, 0, qh / LENGTH, 0, qw / BAND, 0, (xl - (bg.x1 - BAND / 2)) / BAND, Coord2f{LENGTH, BAND});
            lay(3, qw / wx, 0, 0, 0, qh / wy, 0, Coord2f{256, 256});
            // The order must match the texture indices given to lay above.
            const uint32_t files[] = {base, CtlArtFileId(m_mask.begin()), CtlArtFileId(m_mask2.begin()), wipe};
            CtlArtAddQuad(m_frameId, &params, KIND_FOUR, files, 4);
        } else {
            const uint32_t files[] = {base, wipe};
            CtlArtAddQuad(m_frameId, &params, KIND_TWO, files, 2);
        }
    }

    // 2. Border.
    if (m_borderType != 0 && !hasTabs && !titled && !interior) {
        const uint32_t color = (CtlDialogBorderColor(m_borderType) & 0x00FFFFFF) |
                               (static_cast<uint32_t>(fade * 255) << 24);
        Ui::UiCommonAddTiledBorder(m_frameId, bg, color, 2);
    }

    // 3. Corner piece: texel square (96, 0)-(128, 32) over the grip square.
    if (titled) {
        uint32_t file = 0;
        // Resizable is tested first, so the no-corner style matters only for dialogs of fixed
        // size.
        if (FrameTestStyles(m_frameId, CTL_DIALOG_STYLE_RESIZABLE))
            file = hit == FRAME_ELEMENT_BOTTOM_RIGHT ? DIALOG_ART_GRIP_HOVER : DIALOG_ART_GRIP;
        else if (!FrameTestStyles(m_frameId, CTL_DIALOG_STYLE_NO_CORNER))
            file = DIALOG_ART_CORNER;
        if (file)
            add(4, Rect2f{d.x1 - 128, d.y0, d.x1, d.y0 + 128}, white, KIND_SINGLE, {file}, Coord2f{128, 128});
    }

    // 6. Title bar, ending at the band's right edge, and its end cap.
    if (titled) {
        const Rect2f band{d.x0, d.y1 - ART_TITLE_BAND, d.x1, d.y1};
        const uint32_t bar = CtlArtFileId(m_titleArt[hit == FRAME_ELEMENT_CAPTION ? 1 : 0].begin());
        FrameContentParams params;
        params.SetLayer(7);
        params.SetModelRect(Rect2f{band.x0, band.y0 - 16, band.x0 + 1024, band.y1 + 16});
        params.SetColor(white);
        params.materialDims = Coord2f{1024, 64};
        // The quad stays 1024 wide whatever the dialog's width, and this fraction tells where the
        // bar ends: 0.5 for a 512-wide dialog.
        params.SetInnerRect(Rect2f{(band.x1 - band.x0) / 1024, 0, 0, 0});
        const uint32_t files[] = {bar, DIALOG_ART_TITLE_MASK};
        CtlArtAddQuad(m_frameId, &params, KIND_TWO, files, 2);
        // The cap straddles the bar's end, from 110 units inside the right edge to 18 outside, one
        // layer after the bar.
        add(8, Rect2f{band.x1 - 110, band.y0 - 16, band.x1 + 18, band.y1 + 16}, white, KIND_SINGLE,
            {CtlArtFileId(m_titleArt[2].begin())}, Coord2f{128, 64});
    }

    // 7. Close button.
    if (titled && FrameTestStyles(m_frameId, CTL_DIALOG_STYLE_CLOSE))
        add(9, CloseRect(), white, KIND_SINGLE,
            {hit == FRAME_ELEMENT_CLOSE ? DIALOG_ART_CLOSE_HOVER : DIALOG_ART_CLOSE}, Coord2f{32, 32});

    // 8. Corner icon.
    if (const uint32_t icon = CtlArtFileId(m_cornerIcon.begin())) {
        // The icon's centre lies near the top left corner, so the 128-unit square extends 44 units
        // left of the dialog and 52 above it. Untitled dialogs draw it too.
        const float cx = d.x0 + 20, cy = d.y1 - 12;
        add(9, Rect2f{cx - 64, cy - 64, cx + 64, cy + 64}, white, KIND_SINGLE, {icon}, Coord2f{128, 128});
    }
}
