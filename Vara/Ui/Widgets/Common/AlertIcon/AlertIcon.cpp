// The alert icon.

#include "Vara/Ui/Widgets/Common/AlertIcon/AlertIcon.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"

namespace Ui {

// Draws a small coloured disc with a number or an exclamation mark and shows a text tooltip on
// hover. The colour, count and symbol setters store state and invalidate the frame; the disc
// itself is drawn later, when the content message arrives. The number or mark lives in a child
// text frame under code 0, which OnCreate makes and GetText looks up on each use. Drawing depends
// on m_content, so a colour alone shows nothing until a nonzero count or a symbol is set.
void AlertIconProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<AlertIcon>::Proc(hdr, in, out); }

void AlertIcon::OnCreate(void*) {
    const uint32_t text = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, 0, CtlTextProc, nullptr);
    if (text)
        CtlTextSetFont(text, ALERT_ICON_FONT);
    FrameSetMouseInput(m_frameId, 0);
}

void AlertIcon::OnDestroy() { CtlArtForget(m_frameId); }

void AlertIcon::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{ALERT_ICON_SIZE, ALERT_ICON_SIZE};
}

void AlertIcon::OnArrange(FrameArrangeRecord* record) {
    // Centred in the rectangle less 2 at the right: the number sits one
    // unit left of the disc's centre.
    Rect2f area = record->content;
    // Taking 2 off the right edge moves the centre left by 1: a 24-wide area centres at 11 instead
    // of 12.
    area.x1 -= 2;
    FrameMarginsParams params{};
    if (const uint32_t text = GetText())
        FrameSetMargins(text, FRAME_MARGINS_PLACE_CENTER, &area, &params);
}

void AlertIcon::SetColor(uint32_t color) {
    ASSERTMSG(color < COLORS, "color < IAlertIcon::COLORS");
    m_color = color;
    FrameInvalidate(m_frameId);
}

void AlertIcon::SetCount(uint32_t count) {
    if (const uint32_t text = GetText()) {
        const TextCoded coded = count ? TextEncodeStrWithParams(ALERT_ICON_TEXT_NUMBER, {TextParam::Number(1, count)})
                                      : TextEncodeStr(ALERT_ICON_TEXT_EMPTY);
        CtlTextSetCodedText(text, coded.words);
    }
    // A count of 0 puts in the empty text and clears m_content, so the disc goes along with the
    // number.
    m_content = count != 0;
    FrameInvalidate(m_frameId);
}

void AlertIcon::SetSymbol(ESymbol symbol) {
    switch (symbol) {
    case SYMBOL_EXCLAMATION:
        if (const uint32_t text = GetText())
            CtlTextSetRawText(text, u"!");
        m_content = 1;
        break;
    default: ASSERTMSG(false, "No valid case for switch variable 'ESymbol'"); return;
    }
    FrameInvalidate(m_frameId);
}

void AlertIcon::SetTooltip(const char16_t* text) {
    CtlCopyText(&m_tooltip, text);
    // The count takes in the terminator, so 1 means an empty text, and such an icon asks for no
    // mouse input.
    FrameSetMouseInput(m_frameId, m_tooltip.Count() > 1 ? uint32_t{FRAME_MOUSE_HOVER} : 0u);
}

void AlertIcon::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        ASSERTMSG(m_color < COLORS, "m_color < IAlertIcon::COLORS");
        // The colour is tested again after the assertion because it indexes ALERT_ICON_COLORS
        // below.
        if (!m_content || m_color >= COLORS)
            return;
        const Coord2f size = FrameGetSize(m_frameId);
        FrameContentParams params;
        params.SetLayer(0);
        params.SetModelRect(Rect2f{0, 0, size.x, size.y});
        params.materialDims = Coord2f{ALERT_ICON_SIZE, ALERT_ICON_SIZE};
        params.SetColor(ALERT_ICON_COLORS[m_color]);
        const uint32_t file = ALERT_ICON_ART;
        CtlArtAddQuad(m_frameId, &params, ALERT_ICON_SHADER, &file, 1);
        return;
    }
    case FRAME_MSG_MOUSE_OVER:
        if (CtlMsgUnsigned(in) && m_tooltip.Count() > 1)
            CtlTooltipCreateText(m_frameId, 1, CtlTooltipText{m_tooltip.Data(), 0});
        return;
    default: return;
    }
}

void AlertIconPlace(uint32_t iconFrameId, const Rect2f& rect) {
    // y grows upwards, so the area is widened down and to the right: for a rectangle of (0, 0, 40,
    // 40) it is (0, -5, 45, 40), and the 24 x 24 icon lands on (21, -5, 45, 19).
    Rect2f area{rect.x0, rect.y0 - ALERT_ICON_OVERHANG, rect.x1 + ALERT_ICON_OVERHANG, rect.y1};
    FrameMarginsParams params{};
    FrameSetMargins(iconFrameId, FRAME_MARGINS_PLACE_BOTTOM | FRAME_MARGINS_PLACE_RIGHT, &area, &params);
}

}  // namespace Ui
