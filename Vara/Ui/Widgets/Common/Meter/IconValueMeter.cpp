// The gem, currency and item count meters.

#include "Vara/Ui/Widgets/Common/Meter/IconValueMeter.h"

#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemInt.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"

namespace Ui {

namespace {

// Shows an amount beside an icon for several kinds of value, each described by a constant art
// record that gives the icon files, the part of the texture to use, the text colour and which
// options the meter honours. Text, measure and arrangement come from IconNumberBase, while content
// drawing is replaced here so that the icon can differ by size or come from an item. Amounts
// arrive by message 77 or SetAmount and are kept in m_amount as well as shown.
constexpr uint32_t ICON_VALUE_SHADER = 2;
// The files are 0 because the picture comes from the item's icon name; without an item no icon is
// drawn. Colour 0 keeps the text's default, and the last false means that tooltip messages are
// ignored.
constexpr IconValueMeterArt ITEM_COUNT_METER_ART{0, 0, {64, 64}, {64, 64}, {0, 0, 64, 64}, {0, 0, 64, 64}, 0, true,
                                                 false};

}  // namespace

void GemMeterProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<GemMeter>::Proc(hdr, in, out); }
void CurrencyIconMeterProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CurrencyIconMeter>::Proc(hdr, in, out);
}
void ItemCountMeterProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ItemCountMeter>::Proc(hdr, in, out);
}

void IconValueMeter::OnCreate(void* createParam) {
    // The base goes first: it creates the text child that the colour and the number are written
    // to.
    IconNumberBase::OnCreate(createParam);
    if (m_art.color)
        CtlTextSetColor(Text(), m_art.color);
    ShowNumber(0);
}

uint32_t IconValueMeter::GetIconFile() const {
    return FrameTestStyles(m_frameId, ICON_NUMBER_STYLE_LARGE) ? m_art.largeFile : m_art.smallFile;
}

void IconValueMeter::SetAmount(uint32_t amount) {
    m_amount = amount;
    // Only a meter that takes the cost style reads it.
    if (!m_art.costStyle && FrameTestStyles(m_frameId, ICON_NUMBER_STYLE_ALT_TEXT)) {
        // Coded here instead of through ShowNumber, which would pick the cost text from the style
        // alone.
        TArray<char16_t> text;
        TextSetBufferStrWithParams(&text, ICON_NUMBER_TEXT, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, amount)});
        CtlTextSetCodedText(Text(), text.Data());
        FrameInvalidateMeasure(m_frameId);
        return;
    }
    ShowNumber(amount);
}

void IconValueMeter::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    switch (hdr->msgId) {
    case MONEY_METER_MSG_SET_AMOUNT: SetAmount(CtlMsgUnsigned(in)); return;
    case MONEY_METER_MSG_SET_COLOR:
        if (in)
            CtlTextSetColor(Text(), *static_cast<const uint32_t*>(in));
        return;
    case MONEY_METER_MSG_SET_FONT: CtlTextSetFont(Text(), CtlMsgInt(in)); return;
    case MONEY_METER_MSG_SET_TOOLTIP:
        if (m_art.tooltip)
            SetToolTipText(static_cast<const char16_t*>(in));
        return;
    default: return;
    }
}

void IconValueMeter::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    // With an item, hovering shows the item's tooltip and the base's text tooltip is never
    // reached. The child test keeps a second tooltip from being created under the same id while
    // one is open.
    if (msgId == FRAME_MSG_MOUSE_OVER && m_itemDef) {
        if (CtlMsgUnsigned(in) && !FrameGetChild(m_frameId, ITEM_COUNT_METER_CHILD_TOOLTIP))
            ItemIntShowItemDefTooltipParams(m_frameId, ITEM_COUNT_METER_CHILD_TOOLTIP, m_itemDef, nullptr, 1, 0, 0);
        return;
    }
    // Content must not reach the base, which holds only the large file and its size.
    if (msgId != FRAME_MSG_CONTENT) {
        IconNumberBase::OnFrameMsg(msgId, in, out);
        return;
    }
    CtlArtBeginContent(m_frameId);
    const float w = static_cast<const FrameContentRecord*>(in)->size.x;
    const float c = IconSide();
    const bool large = FrameTestStyles(m_frameId, ICON_NUMBER_STYLE_LARGE) != 0;
    const Coord2f dims = large ? m_art.largeDims : m_art.smallDims;
    const Rect2f r = large ? m_art.largeRect : m_art.smallRect;
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(Rect2f{w - c, 0, w, c});
    params.materialDims = dims;
    // Texture rectangles are fractions of the texture: the gem's 4 to 28 of 32 becomes 0.125 to
    // 0.875, which cuts off the border.
    params.SetTextureRects(Rect2f{r.x0 / dims.x, r.y0 / dims.y, r.x1 / dims.x, r.y1 / dims.y});
    // An item's icon name takes precedence over the files in the art record.
    if (m_iconName) {
        WidgetArtAddQuad(m_frameId, &params, ICON_VALUE_SHADER, &m_iconName, 1);
        return;
    }
    // File id 0 means there is no icon, and the box stays empty.
    const uint32_t file = GetIconFile();
    if (file)
        CtlArtAddQuad(m_frameId, &params, ICON_VALUE_SHADER, &file, 1);
}

ItemCountMeter::ItemCountMeter() : IconValueMeter(ITEM_COUNT_METER_ART) {}

void ItemCountMeter::OnCreate(void* createParam) {
    // The record and the icon name are held as pointers, not copied, so both must outlive the
    // meter. A null item is allowed and gives a bare count with no hover.
    m_itemDef = createParam;
    m_iconName = m_itemDef ? ItemIntDefIcon(m_itemDef, nullptr) : nullptr;
    IconValueMeter::OnCreate(createParam);
    FrameSetMouseInput(m_frameId, m_itemDef ? 0x100u : 0u);
}

}  // namespace Ui
