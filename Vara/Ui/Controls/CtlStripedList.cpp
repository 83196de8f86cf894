// The divider line and the striped frame lists.

#include "Vara/Ui/Controls/CtlStripedList.h"

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMotion.h"

namespace {

// Draws a divider from one stretched texture and puts bands behind the rows of two frame lists.
// Striped sees a list's messages first, paints or invalidates on the way, and then hands each
// message to the engine's list procedure, which still does the list's own work. The bands are
// worked out again from the children's current rectangles at each content message, so no band is
// stored between calls.
constexpr float DIVIDER_NATIVE = 16;

void StripedContent(const FrameMsgHeader* hdr, void* in) {
    const auto* record = static_cast<const FrameContentRecord*>(in);
    CtlArtBeginContent(hdr->frameId);
    TArray<Rect2f> bands;
    CtlStripedListBands(hdr->frameId, record->rect, &bands);
    for (const Rect2f& band : bands)
        CtlArtAddFiles(hdr->frameId, 0, band, 0xFFFFFFFF, 2, {CTL_STRIPED_LIST_BAND_ART}, Coord2f{16, 16});
}

// An arrange can move the rows that the bands are taken from, so it invalidates the content to
// have them drawn again. The base call at the end is unconditional: the stripes take no message
// away from the list.
void Striped(FrameProc base, const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->param) {
        if (hdr->msgId == FRAME_MSG_CONTENT)
            StripedContent(hdr, in);
        else if (hdr->msgId == FRAME_MSG_ARRANGE)
            FrameInvalidate(hdr->frameId);
        else if (hdr->msgId == FRAME_MSG_DESTROY)
            CtlArtForget(hdr->frameId);
    }
    base(hdr, in, out);
}

}  // namespace

void CtlStripedListBands(uint32_t listId, const Rect2f& content, TArray<Rect2f>* bands) {
    bands->Clear();
    const uint32_t parity = FrameTestStyles(listId, CTL_STRIPED_LIST_STYLE_ODD) ? 1 : 0;
    const bool itemLeft = FrameTestStyles(listId, CTL_STRIPED_LIST_STYLE_ITEM_LEFT) != 0;
    const float width = FrameGetSize(listId).x;
    uint32_t n = 0;
    float lastY = 0, lastH = 0;
    for (uint32_t item = FrameGetRelated(listId, FRAME_REL_FIRST_CHILD, 0); item;
         item = FrameGetRelated(listId, FRAME_REL_NEXT_CHILD, item)) {
        // A hidden item takes no place in the count, so hiding a row does not bring two bands
        // together.
        if (!FrameIsShown(item))
            continue;
        const Rect2f r = FrameGetRect(item);
        lastY = r.y0;
        lastH = r.y1 - r.y0;
        if (n % 2 == parity) {
            const float left = itemLeft ? r.x0 : content.x0;
            bands->Add(Rect2f{left, r.y0, left + width, r.y1});
        }
        ++n;
    }
    // y grows upward, so the pattern goes on below by subtracting the last row's height. With the
    // content's bottom at 0 and the last row from 50 to 70, the next places are 30 to 50 and 10 to
    // 30, and the loop ends at 10. A zero height, as with no shown item, would never move lastY,
    // hence the first test.
    while (lastH > 0 && lastY > content.y0 + lastH) {
        lastY -= lastH;
        if (n % 2 == parity)
            bands->Add(Rect2f{content.x0, lastY, content.x0 + width, lastY + lastH});
        ++n;
    }
}

void CtlDividerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{DIVIDER_NATIVE, DIVIDER_NATIVE};
    } else if (hdr->msgId == FRAME_MSG_CONTENT) {
        const auto* record = static_cast<const FrameContentRecord*>(in);
        CtlArtBeginContent(hdr->frameId);
        FrameContentParams params;
        params.SetLayer(0);
        params.SetModelRect(record->rect);
        params.materialDims = Coord2f{512, 16};
        params.SetColor(hdr->styles & CTL_DIVIDER_STYLE_WHITE ? 0xFFFFFFFF : 0xFF000000);
        if (hdr->styles & CTL_DIVIDER_STYLE_VERTICAL)
            params.SetTextureTransforms(CtlUvRotate90(1));
        const uint32_t file = CTL_DIVIDER_ART;
        CtlArtAddQuad(hdr->frameId, &params, 2, &file, 1);
    } else if (hdr->msgId == FRAME_MSG_DESTROY) {
        CtlArtForget(hdr->frameId);
    }
}

void CtlStripedFrameListProc(const FrameMsgHeader* hdr, void* in, void* out) {
    Striped(CtlFrameListProc, hdr, in, out);
}

void CtlStripedFrameListSelectProc(const FrameMsgHeader* hdr, void* in, void* out) {
    Striped(CtlFrameListSelectProc, hdr, in, out);
}
