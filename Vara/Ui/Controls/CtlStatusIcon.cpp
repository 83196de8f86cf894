// The status icon.

#include "Vara/Ui/Controls/CtlStatusIcon.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"

namespace {

// Draws one tinted symbol cut from a square sheet of four cells a row, and opens a text tooltip
// when the pointer comes over it. The setters store the status, colour or text; the first two ask
// for a redraw, and the content message turns the stored state into a single quad.
constexpr float SHEET = 256, CELL = 64, SYMBOL_LOW = 16, SYMBOL_HIGH = 48;
constexpr float NATIVE = 32;

}  // namespace

Rect2f CtlStatusIconTextureRect(uint32_t index) {
    // Only the middle 32 texels of each cell are used. Index 5 is column 1, row 1: s runs from
    // 80/256 = 0.3125 to 0.4375, and t from 1 - 112/256 = 0.5625 to 0.6875.
    const float cx = static_cast<float>(index % 4) * CELL, cy = static_cast<float>(index / 4) * CELL;
    // Cells count from the sheet's top; t runs upward.
    return Rect2f{(cx + SYMBOL_LOW) / SHEET, 1 - (cy + SYMBOL_HIGH) / SHEET, (cx + SYMBOL_HIGH) / SHEET,
                  1 - (cy + SYMBOL_LOW) / SHEET};
}

void CtlStatusIcon::SetColor(uint32_t color) {
    m_color = color;
    FrameInvalidate(m_frameId);
}

void CtlStatusIcon::SetStatus(uint32_t index) {
    ASSERTMSG(index < CTL_STATUS_ICONS, "statusIcon < CTL_STATUS_ICONS");
    m_status = index;
    FrameInvalidate(m_frameId);
}

void CtlStatusIcon::SetToolTip(const char16_t* text) {
    CtlCopyText(&m_toolTip, text);
    // Without a text the icon asks for no mouse input at all, so no hover messages are needed.
    FrameSetMouseInput(m_frameId, m_toolTip.Count() ? uint32_t{FRAME_MOUSE_HOVER} : 0u);
}

// The icon is never registered with the key-binding context.
namespace {
constexpr const char* NO_BINDINGS = "CtlStatusIcon does not listen to key bindings";
}
// These five exist to satisfy the interface; reaching one is a programming error.
void CtlStatusIcon::OnActionActivate(uint32_t) { ASSERTMSG(false, NO_BINDINGS); }
void CtlStatusIcon::OnActionRelease(uint32_t) { ASSERTMSG(false, NO_BINDINGS); }
void CtlStatusIcon::OnRecordStart(uint32_t, uint32_t) { ASSERTMSG(false, NO_BINDINGS); }
void CtlStatusIcon::OnRecordEnd(uint32_t, uint32_t) { ASSERTMSG(false, NO_BINDINGS); }
void CtlStatusIcon::OnRecordUpdate(uint32_t, uint32_t) { ASSERTMSG(false, NO_BINDINGS); }

void CtlStatusIcon::OnDestroy() {
    m_toolTip.Free();
    CtlArtForget(m_frameId);
}

void CtlStatusIcon::OnMeasure(FrameMeasureRecord* record) {
    // Shrinks to the tighter side but never grows: room of 16 by 24 gives a scale of 0.5 and an
    // icon of 16 by 16, still square.
    const float scale = std::min({record->maxWidth / NATIVE, record->maxHeight / NATIVE, 1.0f});
    *record->nativeSize = Coord2f{NATIVE * scale, NATIVE * scale};
}

void CtlStatusIcon::OnArrange(FrameArrangeRecord* record) {
    (void)record;
    // The quad is built from the frame's rectangle, so a new layout needs new content.
    FrameInvalidate(m_frameId);
}

void CtlStatusIcon::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT) {
        CtlArtBeginContent(m_frameId);
        const auto* record = static_cast<const FrameContentRecord*>(in);
        FrameContentParams params;
        params.SetLayer(0);
        params.SetModelRect(record->rect);
        params.materialDims = Coord2f{SHEET, SHEET};
        params.SetColor(m_color);
        params.SetTextureRect(0, CtlStatusIconTextureRect(m_status));
        const uint32_t file = CTL_STATUS_ICON_SHEET;
        CtlArtAddQuad(m_frameId, &params, 2, &file, 1);
    } else if (msgId == FRAME_MSG_MOUSE_OVER && CtlMsgUnsigned(in) && m_toolTip.Count()) {
        // Only for a nonzero message value and a stored text.
        CtlTooltipCreateText(m_frameId, 0, CtlTooltipText{m_toolTip.begin(), 0});
    }
}

void CtlStatusIconProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlStatusIcon>::Proc(hdr, in, out);
}
