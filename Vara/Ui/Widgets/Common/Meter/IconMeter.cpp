// The icon meter and the number badge.

#include "Vara/Ui/Widgets/Common/Meter/IconMeter.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"

namespace Ui {

namespace {

// Draws a number with an icon in a square box at its right end, for two widgets that differ in how
// they are driven: one by messages, the other by direct calls. The shared base creates the text
// child, sizes and places it, and draws the icon when the frame asks for content. Both widgets end
// in ShowNumber, which codes the text and asks for a new measure, so the width follows the digits.
// The tooltip text is kept in the base and opened from the mouse-over message.
constexpr uint32_t NUMBER_TEXT_STYLE = 0x830;
constexpr uint32_t NUMBER_TEXT_DRAW_FLAGS = 16;
constexpr uint32_t NUMBER_ICON_SHADER = 2;

}  // namespace

// The count includes the terminator, so a count of 1 is an empty text and opens nothing. Leaving
// with the mouse also does nothing here.
void WidgetHoverTextTooltip(uint32_t frameId, bool hovered, const TArray<char16_t>& tooltip) {
    if (!hovered || tooltip.Count() <= 1 || !tooltip[0])
        return;
    CtlTooltipCreateText(frameId, ICON_NUMBER_CHILD_TOOLTIP, CtlTooltipText{tooltip.Data(), 0});
}

// ---- shared ----

void IconNumberBase::OnCreate(void* createParam) {
    (void)createParam;
    const uint32_t text = FrameCreate(m_frameId, NUMBER_TEXT_STYLE, ICON_NUMBER_CHILD_TEXT, CtlTextProc, nullptr);
    CtlTextSetDrawFlags(text, NUMBER_TEXT_DRAW_FLAGS);
}

void IconNumberBase::OnDestroy() { CtlArtForget(m_frameId); }

// Read from the style at each call, so measure and drawing agree on the side without storing it.
float IconNumberBase::IconSide() const { return FrameTestStyles(m_frameId, ICON_NUMBER_STYLE_LARGE) ? 32.0f : 16.0f; }

// The icon is no child frame, so its side and the gap are added by hand. A 30 x 14 text with the
// small icon gives 30 + 2 + 16 = 48 wide and max(14, 16) = 16 high.
void IconNumberBase::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f text = FrameGetNativeSizeOrZero(Text());
    const float c = IconSide();
    *record->nativeSize = Coord2f{text.x + ICON_NUMBER_GAP + c, std::max(text.y, c)};
}

void IconNumberBase::OnArrange(FrameArrangeRecord* record) {
    // At the left edge, vertically centred, at its own width; the icon is
    // drawn, not arranged.
    const uint32_t text = Text();
    if (!text)
        return;
    // In content 20 high, a text 14 high starts 3 above y0, since (20 - 14) / 2 = 3. Its width is
    // cut to the content's, its height is not.
    const Coord2f size = FrameGetNativeSize(text);
    const Rect2f r = record->content;
    FrameSetPosSize(text, Coord2f{r.x0, r.y0 + (r.y1 - r.y0 - size.y) / 2},
                    Coord2f{std::min(size.x, r.x1 - r.x0), size.y});
}

void IconNumberBase::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        const float w = static_cast<const FrameContentRecord*>(in)->size.x;
        const float c = IconSide();
        CtlArtAddFiles(m_frameId, 0, Rect2f{w - c, 0, w, c}, 0xFFFFFFFF, NUMBER_ICON_SHADER, {m_file}, m_material);
        return;
    }
    case FRAME_MSG_MOUSE_OVER:
        WidgetHoverTextTooltip(m_frameId, CtlMsgUnsigned(in) != 0, m_tooltip);
        return;
    default: return;
    }
}

// The style is tested at each call, so changing it on a live widget shows only with the next
// number.
void IconNumberBase::ShowNumber(uint32_t number) {
    const uint32_t textId = FrameTestStyles(m_frameId, ICON_NUMBER_STYLE_ALT_TEXT) ? ICON_NUMBER_TEXT_ALT
                                                                                     : ICON_NUMBER_TEXT;
    TArray<char16_t> text;
    TextSetBufferStrWithParams(&text, textId, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, number)});
    CtlTextSetCodedText(Text(), text.Data());
    FrameInvalidateMeasure(m_frameId);
}

// Mouse input follows the stored text: it is switched on while there is a character to show and
// off again when the text is emptied.
void IconNumberBase::SetToolTipText(const char16_t* text) {
    CtlCopyText(&m_tooltip, text);
    FrameSetMouseInput(m_frameId, HasToolTip() ? 0x100u : 0u);
}

// ---- icon meter ----

void IconMeter::OnCreate(void* createParam) {
    // The assert demands that the frame was created without the preset-instance style.
    ASSERTMSG(!FrameTestStyles(m_frameId, FRAME_STYLE_INSTANCE_PRESET), "0");
    IconNumberBase::OnCreate(createParam);
}

void IconMeter::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case MONEY_METER_MSG_SET_AMOUNT: ShowNumber(CtlMsgUnsigned(in)); return;
    case MONEY_METER_MSG_SET_COLOR:
        // A null colour leaves the present one in place.
        if (in)
            CtlTextSetColor(Text(), *static_cast<const uint32_t*>(in));
        return;
    case MONEY_METER_MSG_SET_FONT: CtlTextSetFont(Text(), CtlMsgInt(in)); return;
    case MONEY_METER_MSG_SET_TOOLTIP: SetToolTipText(static_cast<const char16_t*>(in)); return;
    default: return;
    }
}

void IconMeterProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<IconMeter>::Proc(hdr, in, out); }

// ---- number badge ----

void NumberBadge::SetColor(uint32_t color) {
    // The text child comes from OnCreate, so colour and font can be set only once the frame has
    // been created.
    ASSERTMSG(Text(), "ptr");
    CtlTextSetColor(Text(), color);
}

void NumberBadge::SetFont(int32_t font) {
    ASSERTMSG(Text(), "ptr");
    CtlTextSetFont(Text(), font);
}

void NumberBadgeProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<NumberBadge>::Proc(hdr, in, out); }

// Returns null for frame id 0 and for a frame of another class; the class check is what makes the
// cast valid.
NumberBadge* NumberBadgeGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, NumberBadgeProc) ? static_cast<NumberBadge*>(FrameGetInstance(frameId))
                                                               : nullptr;
}

}  // namespace Ui
