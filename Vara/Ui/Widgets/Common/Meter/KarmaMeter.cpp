// The karma meter.

#include "Vara/Ui/Widgets/Common/Meter/KarmaMeter.h"

#include <algorithm>

#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"

namespace Ui {

namespace {

// Shows one amount in a text child with a fixed icon drawn at the right, in a box of 16 or 32
// units. SetAmount codes the number and requests both a new measure and a new arrangement;
// OnMeasure, OnArrange and the content drawing then all take the box side from the same style
// test, so the text and the icon keep apart. Colour, font and tooltip arrive as messages.
constexpr uint32_t KARMA_METER_TEXT_NUMBER = 49780, KARMA_METER_TEXT_COST = 49784;
constexpr uint32_t KARMA_METER_CHILD_TEXT = 0, KARMA_METER_CHILD_TOOLTIP = 6;
constexpr float KARMA_METER_GAP = 2;

}  // namespace

void KarmaMeter::OnCreate(void* createParam) {
    // The child must exist before SetAmount below, which looks it up to write the text.
    const uint32_t text = FrameCreate(m_frameId, 0x830, KARMA_METER_CHILD_TEXT, CtlTextProc, nullptr);
    FrameSetMouseInput(text, 0);
    CtlTextSetDrawFlags(text, 16);
    CtlTextSetColor(text, KARMA_METER_COLOR);
    // The meter ignores the mouse until a tooltip text arrives by message.
    FrameSetMouseInput(m_frameId, 0);
    // The create parameter points to the first amount, unlike the amount message, whose in-data is
    // the number itself. Null starts at 0.
    SetAmount(createParam ? *static_cast<const uint32_t*>(createParam) : 0);
}

void KarmaMeter::OnDestroy() { CtlArtForget(m_frameId); }

float KarmaMeter::Box() const { return FrameTestStyles(m_frameId, KARMA_METER_STYLE_LARGE) ? 32.0f : 16.0f; }

void KarmaMeter::SetAmount(uint32_t amount) {
    m_amount = amount;
    const uint32_t textId = FrameTestStyles(m_frameId, KARMA_METER_STYLE_COST) ? KARMA_METER_TEXT_COST : KARMA_METER_TEXT_NUMBER;
    CtlTextSetCodedText(FrameGetChild(m_frameId, KARMA_METER_CHILD_TEXT),
                        TextEncodeStrWithParams(textId, {TextParam::Number(1, amount)}).words);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// The text is measured in the width left by the box and the gap, never below 0: with 100 allowed
// and the small box, 100 - 16 - 2 = 82. A text of 40 x 14 then gives a meter of 58 x 16.
void KarmaMeter::OnMeasure(FrameMeasureRecord* record) {
    const float box = Box();
    const Coord2f text = FrameMeasureOrZero(FrameGetChild(m_frameId, KARMA_METER_CHILD_TEXT),
                                            Coord2f{std::max(0.0f, record->maxWidth - box - KARMA_METER_GAP), record->maxHeight});
    *record->nativeSize = Coord2f{text.x + KARMA_METER_GAP + box, std::max(text.y, box)};
}

void KarmaMeter::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    // Keeps the box and the gap free at the right. Content from 0 to 60 with the large box leaves
    // 0 to 26; content only 20 wide would end at -14, so it is held at x0 and the text area is
    // empty.
    area.x1 = std::max(area.x0, area.x1 - Box() - KARMA_METER_GAP);
    FrameMarginsParams params{};
    FrameSetMargins(FrameGetChild(m_frameId, KARMA_METER_CHILD_TEXT), 0x86, &area, &params);
}

void KarmaMeter::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    const uint32_t text = FrameGetChild(m_frameId, KARMA_METER_CHILD_TEXT);
    switch (hdr->msgId) {
    case MONEY_METER_MSG_SET_AMOUNT:
        SetAmount(CtlMsgUnsigned(in));
        break;
    case MONEY_METER_MSG_SET_COLOR:
        // Both a null pointer and a colour of 0 bring back the meter's own colour.
        CtlTextSetColor(text, in && *static_cast<const uint32_t*>(in) ? *static_cast<const uint32_t*>(in)
                                                                       : KARMA_METER_COLOR);
        break;
    case MONEY_METER_MSG_SET_FONT:
        CtlTextSetFont(text, static_cast<int32_t>(CtlMsgUnsigned(in)));
        // Another font changes the text's size, so the old measure no longer holds.
        FrameInvalidateMeasure(m_frameId);
        break;
    case MONEY_METER_MSG_SET_TOOLTIP:
        CtlCopyText(&m_tooltip, static_cast<const char16_t*>(in));
        // A count of 1 is the terminator alone, so an empty text turns the mouse off again.
        FrameSetMouseInput(m_frameId, m_tooltip.Count() > 1 ? 0x100 : 0);
        break;
    default:
        break;
    }
}

void KarmaMeter::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_MOUSE_OVER) {
        if (CtlMsgUnsigned(in) && m_tooltip.Count() > 1)
            CtlTooltipCreateText(m_frameId, KARMA_METER_CHILD_TOOLTIP, CtlTooltipText{m_tooltip.Data(), 0});
        return;
    }
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
    const float box = Box();
    // A frame narrower than the box squeezes the icon: at 10 wide with the small box it is drawn
    // 10 x 16 instead of reaching past the left edge.
    CtlArtAddFiles(m_frameId, 0, Rect2f{std::max(r.x0, r.x1 - box), r.y0, r.x1, r.y0 + box}, 0xFFFFFFFF, 2,
                   {KARMA_METER_ICON_FILE}, Coord2f{64, 64});
}

void KarmaMeterProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<KarmaMeter>::Proc(hdr, in, out); }

}  // namespace Ui
